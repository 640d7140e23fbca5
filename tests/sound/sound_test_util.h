// Helpers of the sound tests: WAV files built in memory, sounds created from them, and a mixing
// buffer read back as stereo frames.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "snd_mixer.h"

namespace sound_test {

inline void put_u16(std::vector<uint8_t> &b, uint32_t v) {
  b.push_back((uint8_t)v);
  b.push_back((uint8_t)(v >> 8));
}
inline void put_u32(std::vector<uint8_t> &b, uint32_t v) {
  put_u16(b, v & 0xFFFF);
  put_u16(b, v >> 16);
}
inline void put_id(std::vector<uint8_t> &b, const char *id) {
  for (int i = 0; i < 4; i++) b.push_back((uint8_t)id[i]);
}

inline std::vector<uint8_t> fmt_chunk(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits) {
  std::vector<uint8_t> b;
  put_id(b, "fmt ");
  put_u32(b, 16);
  put_u16(b, tag);
  put_u16(b, channels);
  put_u32(b, rate);
  put_u32(b, rate * channels * bits / 8);
  put_u16(b, channels * bits / 8);
  put_u16(b, bits);
  return b;
}

// A data chunk whose stated size is the payload's unless given.
inline std::vector<uint8_t> data_chunk(const std::vector<uint8_t> &payload, int64_t stated = -1) {
  std::vector<uint8_t> b;
  put_id(b, "data");
  put_u32(b, stated < 0 ? (uint32_t)payload.size() : (uint32_t)stated);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}

inline std::vector<uint8_t> riff(const std::vector<std::vector<uint8_t>> &chunks) {
  std::vector<uint8_t> body;
  for (const auto &c : chunks) body.insert(body.end(), c.begin(), c.end());
  std::vector<uint8_t> b;
  put_id(b, "RIFF");
  put_u32(b, (uint32_t)(body.size() + 4));
  put_id(b, "WAVE");
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

inline std::vector<uint8_t> pcm16(const std::vector<int16_t> &samples) {
  std::vector<uint8_t> b;
  for (int16_t s : samples) put_u16(b, (uint16_t)s);
  return b;
}

// A 16-bit WAV file of the given interleaved samples.
inline std::vector<uint8_t> wav16(const std::vector<int16_t> &samples, uint32_t channels = 1, uint32_t rate = 48000) {
  return riff({fmt_chunk(1, channels, rate, 16), data_chunk(pcm16(samples))});
}

// A mono 16-bit WAV of n frames all at one value.
inline std::vector<uint8_t> wav_constant(int16_t value, uint32_t frames, uint32_t rate = 48000) {
  return wav16(std::vector<int16_t>(frames, value), 1, rate);
}

inline FMOD_SOUND *create(const std::vector<uint8_t> &file, uint32_t mode = snd_mode_default) {
  FMOD_SYSTEM *sys = nullptr;
  FMOD_System_Create(&sys);
  snd_create_info info{};
  info.cbsize = sizeof info;
  info.length = (uint32_t)file.size();
  FMOD_SOUND *sound = nullptr;
  FMOD__System__createSound(sys, file.data(), mode, &info, &sound);
  return sound;
}

inline FMOD_CHANNEL *play(FMOD_SOUND *sound, bool paused = false) {
  FMOD_SYSTEM *sys = nullptr;
  FMOD_System_Create(&sys);
  FMOD_CHANNEL *voice = nullptr;
  FMOD__System__playSound(sys, sound, nullptr, paused, &voice);
  return voice;
}

// Runs the callback for n frames and answers the interleaved output.
inline std::vector<float> mix(int frames) {
  std::vector<float> out((size_t)frames * 2, 123.0f);
  audio_callback(nullptr, (uint8_t *)out.data(), frames * 8);
  return out;
}

inline std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace sound_test
