// Mixing cost: 32 busy voices for one second of 48 kHz stereo output, in device-sized buffers.
// Cases: 16-bit WAV at the output rate, WAV resampled from 22,050 Hz, and Ogg Vorbis streams.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "snd_mixer.h"

namespace {

// Builds a PCM WAV in memory, header and samples, so the WAV cases need no fixture file. Both
// channels carry the same sine, peaking at 3000.
std::vector<uint8_t> tone_wav(uint32_t rate, uint32_t frames) {
  std::vector<uint8_t> b;
  auto u16 = [&](uint32_t v) {
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto id = [&](const char *s) {
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)s[i]);
  };
  id("RIFF");
  // The RIFF size counts what follows this field: the 44-byte header less 8, plus 4 bytes a frame.
  // For 48,000 frames that is 192,036.
  u32(36 + frames * 4);
  id("WAVE");
  id("fmt ");
  u32(16);
  u16(1);
  u16(2);
  u32(rate);
  u32(rate * 4);
  u16(4);
  u16(16);
  id("data");
  u32(frames * 4);
  for (uint32_t i = 0; i < frames; i++) {
    int16_t s = (int16_t)(3000 * std::sin(i * 0.05));
    u16((uint16_t)s);
    u16((uint16_t)s);
  }
  return b;
}

void mix_one_second(benchmark::State &state, const std::vector<uint8_t> &file) {
  FMOD_SYSTEM *sys = nullptr;
  FMOD_System_Create(&sys);
  snd_create_info info{};
  info.cbsize = sizeof info;
  info.length = (uint32_t)file.size();
  FMOD_SOUND *sound = nullptr;
  // Looping keeps the voices busy, since the tone is shorter than the many seconds a run mixes.
  FMOD__System__createSound(sys, file.data(), snd_mode_default | snd_mode_loop, &info, &sound);
  if (!sound) {
    state.SkipWithError("sound not created");
    return;
  }
  for (int i = 0; i < 32; i++) {
    FMOD_CHANNEL *v = nullptr;
    FMOD__System__playSound(sys, sound, nullptr, false, &v);
    // 32 equal voices at 0.03 add up to 0.96 of one voice, so the sum stays below full scale.
    FMOD__ChannelControl__setVolume(v, 0.03f);
  }
  std::vector<float> buffer(snd_mixer_buffer_frames * 2);
  // Rounded up so that at least one whole second is mixed: buffers of 1,024 frames at 48,000 Hz
  // would give 47, or 48,128 frames.
  const int buffers = (snd_mixer_rate + snd_mixer_buffer_frames - 1) / snd_mixer_buffer_frames;
  for (auto _ : state) {
    // Calling the callback directly leaves out the device's pacing. Its length is in bytes, 4 per
    // float sample.
    for (int b = 0; b < buffers; b++) audio_callback(nullptr, (uint8_t *)buffer.data(), (int)buffer.size() * 4);
    benchmark::DoNotOptimize(buffer.data());
  }
  // Seconds of sound mixed per second of run time, using the rounded-up buffer count: one second
  // mixed in 10 ms reads as about 100.
  state.counters["x_realtime"] = benchmark::Counter(
      (double)buffers * snd_mixer_buffer_frames / snd_mixer_rate * state.iterations(), benchmark::Counter::kIsRate);
  FMOD__Sound__release(sound);
  snd_mixer_shutdown();
}

void BM_Mix32Wav48k(benchmark::State &state) { mix_one_second(state, tone_wav(48000, 48000)); }
void BM_Mix32Wav22k(benchmark::State &state) { mix_one_second(state, tone_wav(22050, 22050)); }
void BM_Mix32Ogg(benchmark::State &state) {
  std::ifstream in(KVT_SOUND_FIXTURES "/tone48.ogg", std::ios::binary);
  mix_one_second(state, std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

BENCHMARK(BM_Mix32Wav48k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32Wav22k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32Ogg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
