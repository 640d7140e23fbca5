// Software mixer over SDL audio (see snd_mixer.h). The device and voice tables are ordinary
// globals: the audio thread owns them, so they stay outside the game image.
#include "port/snd_mixer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ec_bytes.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "core/ec_memory.h"
#include "native/native_input.h"

namespace {

// Sample rates above this are not audio; capping the step keeps a bad file from costing the
// audio thread millions of wraps or decodes per output frame.
constexpr uint32_t max_source_rate = 768000;

// App modes in which a voice started during a network session is mixed as silence.
constexpr int32_t app_mode_main_menu = 2;
constexpr int32_t app_mode_char_select = 6;
constexpr int32_t app_mode_local_input = 8;

uint32_t no_game_step() { return 0; }
int32_t no_app_mode() { return -1; }

snd_system the_system;
SDL_AudioDeviceID device;
snd_voice voices[max_snd_voices];
snd_sound *all_sounds[max_snd_sounds];
int all_sounds_count;
KVT_snd_step_query game_step = no_game_step;
KVT_snd_app_mode_query game_app_mode = no_app_mode;

void lock_device() {
  if (device) SDL_LockAudioDevice(device);
}
void unlock_device() {
  if (device) SDL_UnlockAudioDevice(device);
}

bool is_voice(const snd_voice *voice) {
  if (!voice) return false;
  uintptr_t p = (uintptr_t)voice, base = (uintptr_t)voices;
  if (p < base || p >= base + sizeof voices) return false;
  return (p - base) % sizeof(snd_voice) == 0;
}

void register_sound(snd_sound *sound) {
  if (all_sounds_count < max_snd_sounds) all_sounds[all_sounds_count++] = sound;
}

void unregister_sound(snd_sound *sound) {
  for (int i = 0; i < all_sounds_count; i++) {
    if (all_sounds[i] != sound) continue;
    all_sounds[i] = all_sounds[--all_sounds_count];
    all_sounds[all_sounds_count] = nullptr;
    return;
  }
}

void free_sound_record(snd_sound *sound) {
  free(sound->samples);
  free(sound->file);
  free(sound);
}

// Reads a RIFF/WAVE file of 16- or 32-bit samples into the sound's float samples.
bool parse_wav(snd_sound *sound, const uint8_t *data, uint32_t length) {
  if (length < 44 || memcmp(data, "RIFF", 4) != 0 || memcmp(data + 8, "WAVE", 4) != 0) return false;
  uint32_t format_tag = 0, channels = 0, rate = 0, bits = 0;
  size_t at = 12;
  while (length - at >= 8) {
    const uint8_t *chunk = data + at;
    size_t remain = length - at - 8;
    size_t size = read_u32(chunk + 4);
    if (size > remain) size = remain;
    if (memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format_tag = read_u16(chunk + 8);
      channels = read_u16(chunk + 10);
      rate = read_u32(chunk + 12);
      bits = read_u16(chunk + 22);
    } else if (memcmp(chunk, "data", 4) == 0 && channels > 0 && (bits == 16 || bits == 32)) {
      uint32_t bytes = bits / 8;
      uint32_t sample_count = (uint32_t)(size / bytes);
      uint32_t frames = sample_count / channels;
      if (frames == 0) return false;
      size_t count = (size_t)frames * channels;
      float *samples = (float *)kvt_malloc(count * sizeof(float));
      if (!samples) return false;
      const uint8_t *src = chunk + 8;
      for (size_t i = 0; i < count; i++) {
        float v;
        if (bits == 16) {
          v = (float)(int16_t)read_u16(src + i * 2) * (1.0f / 32768.0f);
        } else if (format_tag == 3) {
          uint32_t word = read_u32(src + i * 4);
          memcpy(&v, &word, 4);
          if (!std::isfinite(v)) v = 0.0f;  // a non-number would poison every mix it is added to
        } else {
          v = (float)((double)(int32_t)read_u32(src + i * 4) * (1.0 / 2147483648.0));
        }
        samples[i] = v;
      }
      sound->channels = (int32_t)channels;
      sound->rate = rate;
      sound->frames = frames;
      sound->samples = samples;
      return true;
    }
    size_t next = 8 + size + (size & 1);
    if (next > length - at) break;
    at += next;
  }
  return false;
}

// The decoder frees an uninitialised comment table, or indexes a missing one, when the comment
// header's counts and lengths run past the packet; it also reads bytes past the file's end as
// zeros. Only a file whose first page holds the 30-byte identification packet and whose comment
// packet lies on whole pages inside the file, with every count and length fitting, is handed to
// it; anything else counts as a decoder that cannot be opened.
struct ogg_packet_reader {
  const uint8_t *data;
  uint32_t size;
  size_t at = 0;                      // start of the next page
  const uint8_t *segments = nullptr;  // lacing values of the current page
  int count = 0, next = 0;            // segments on the page, next one to enter
  const uint8_t *byte = nullptr;      // next payload byte
  size_t left = 0;                    // bytes left in the current segment
  bool last = false;                  // the current segment ends the packet

  // Reads the page at `at` whole (header, lacing values, payload), all inside the file.
  bool page(uint8_t *flag) {
    constexpr size_t page_header = 27;
    if (size - at < page_header || memcmp(data + at, "OggS", 4) != 0 || data[at + 4] != 0) return false;
    *flag = data[at + 5];
    count = data[at + 26];
    if (size - at - page_header < (size_t)count) return false;
    segments = data + at + page_header;
    size_t body = 0;
    for (int i = 0; i < count; i++) body += segments[i];
    size_t start = at + page_header + (size_t)count;
    if (size - start < body) return false;
    byte = data + start;
    at = start + body;
    next = 0;
    left = 0;
    last = false;
    return true;
  }
  // Steps over n bytes of the packet, entering further segments and continued pages.
  bool skip(size_t n, uint8_t *out = nullptr) {
    while (n > 0) {
      if (left == 0) {
        if (last) return false;
        if (next == count) {
          uint8_t flag = 0;
          if (!page(&flag) || !(flag & 1)) return false;
          continue;
        }
        left = segments[next++];
        last = left < 255;
        continue;
      }
      size_t step = n < left ? n : left;
      if (out) {
        memcpy(out, byte, step);
        out += step;
      }
      byte += step;
      left -= step;
      n -= step;
    }
    return true;
  }
  bool word(uint32_t *value) {
    uint8_t b[4];
    if (!skip(4, b)) return false;
    *value = read_u32(b);
    return true;
  }
};

bool vorbis_headers_sound(const uint8_t *data, uint32_t size) {
  ogg_packet_reader r{data, size};
  uint8_t flag = 0;
  if (!r.page(&flag) || r.count != 1 || r.segments[0] != 30) return false;
  if (!r.page(&flag)) return false;  // the comment packet starts on the second page
  uint8_t type[7];
  uint32_t vendor = 0, comments = 0;
  if (!r.skip(7, type) || type[0] != 3 || !r.word(&vendor) || !r.skip(vendor) || !r.word(&comments)) return false;
  // Each comment takes at least its 4-byte length: a count the file could not hold is refused
  // before it is walked.
  if (comments > size / 4) return false;
  for (uint32_t i = 0; i < comments; i++) {
    uint32_t n = 0;
    if (!r.word(&n) || !r.skip(n)) return false;
  }
  return true;
}

// Expires voices whose end step has come, so their slot can be reused.
void expire_voice(snd_voice &v) {
  if (v.playing && !v.game_paused && !v.endless && game_step() >= v.end_step) v.playing = false;
}

bool muted_now() {
  int32_t mode = game_app_mode();
  return KVT_input_net_session() &&
         (mode == app_mode_main_menu || mode == app_mode_char_select || mode == app_mode_local_input);
}

void clear_voice(snd_voice &v) {
  if (v.decoder) stb_vorbis_close(v.decoder);
  v.decoder = nullptr;
  v.sound = nullptr;
  v.active.store(false, std::memory_order_relaxed);
  v.paused.store(false, std::memory_order_relaxed);
  v.loop_count.store(0, std::memory_order_relaxed);
  v.volume.store(0.0f, std::memory_order_relaxed);
  v.position = 0;
  v.rate = 0;
  v.decoded_count = 0;
  v.carry[0] = v.carry[1] = 0.0f;
  memset(v.decoded, 0, sizeof v.decoded);
  v.playing = v.game_paused = v.endless = v.muted = false;
  v.end_step = v.pause_step = v.length_in_steps = 0;
}

// Decodes the next block of an Ogg voice; false when the stream ended for good (voice over).
bool refill_vorbis(snd_voice &v) {
  float block[snd_decode_block_frames * 2];
  memset(block, 0, sizeof block);
  int got = stb_vorbis_get_samples_float_interleaved(v.decoder, 2, block, snd_decode_block_frames * 2);
  if (got <= 0) {
    int32_t loops = v.loop_count.load(std::memory_order_relaxed);
    if (loops == 0) return false;
    if (loops > 0) v.loop_count.store(loops - 1, std::memory_order_relaxed);
    stb_vorbis_seek_start(v.decoder);
    got = stb_vorbis_get_samples_float_interleaved(v.decoder, 2, block, snd_decode_block_frames * 2);
    if (got <= 0) return false;
  }
  if (got > snd_decode_block_frames) got = snd_decode_block_frames;
  // The decoder leaves the second channel of a mono stream silent; play it on both sides.
  if (stb_vorbis_get_info(v.decoder).channels == 1)
    for (int i = 0; i < got; i++) block[i * 2 + 1] = block[i * 2];
  if (v.decoded_count > 0) {
    v.carry[0] = v.decoded[(v.decoded_count - 1) * 2];
    v.carry[1] = v.decoded[(v.decoded_count - 1) * 2 + 1];
  }
  memcpy(v.decoded, block, (size_t)got * 2 * sizeof(float));
  v.decoded_count = got;
  return true;
}

void mix_voice(snd_voice &v, float *out, int frames) {
  const snd_sound *s = v.sound;
  if (!s) return;
  double step = (double)v.rate / (double)snd_mixer_rate;
  for (int n = 0; n < frames; n++) {
    float left, right;
    if (s->is_vorbis) {
      if (!v.decoder) {
        v.active.store(false, std::memory_order_relaxed);
        return;
      }
      while (v.position >= (double)v.decoded_count) {
        v.position -= (double)v.decoded_count;
        if (!refill_vorbis(v)) {
          v.active.store(false, std::memory_order_relaxed);
          return;
        }
      }
      int i = (int)v.position;
      float f = (float)(v.position - (double)i);
      const float *before = i == 0 ? v.carry : &v.decoded[(i - 1) * 2];
      const float *at = &v.decoded[i * 2];
      left = (1.0f - f) * before[0] + f * at[0];
      right = (1.0f - f) * before[1] + f * at[1];
    } else {
      if (v.position >= (double)s->frames) {
        int32_t loops = v.loop_count.load(std::memory_order_relaxed);
        if (loops == 0 && !s->loops) {
          v.active.store(false, std::memory_order_relaxed);
          return;
        }
        if (loops > 0) v.loop_count.store(loops - 1, std::memory_order_relaxed);
        v.position -= (double)s->frames;
        if (v.position >= (double)s->frames) v.position = std::fmod(v.position, (double)s->frames);
      }
      uint32_t i = (uint32_t)v.position;
      float f = (float)(v.position - (double)i);
      uint32_t next = i + 1 < s->frames ? i + 1 : i;
      int32_t c = s->channels;
      const float *smp = s->samples;
      left = (1.0f - f) * smp[(size_t)i * c] + f * smp[(size_t)next * c];
      right = c > 1 ? (1.0f - f) * smp[(size_t)i * c + 1] + f * smp[(size_t)next * c + 1] : left;
    }
    float volume = v.muted ? 0.0f : v.volume.load(std::memory_order_relaxed);
    out[n * 2] += left * volume;
    out[n * 2 + 1] += right * volume;
    v.position += step;
  }
}

}  // namespace

void audio_callback(void *, uint8_t *stream, int len) {
  if (!stream || len <= 0) return;
  memset(stream, 0, (size_t)len);
  int frames = len / 8;
  float *out = (float *)stream;
  for (snd_voice &v : voices) {
    if (!v.active.load(std::memory_order_relaxed) || v.paused.load(std::memory_order_relaxed)) continue;
    mix_voice(v, out, frames);
  }
  // A volume factor from the sound table may be infinite or not a number; such a sum is no sample
  // and is sent as silence (the device's conversion to integers has no answer for it).
  for (int i = 0; i < frames * 2; i++) {
    if (out[i] > 1.0f)
      out[i] = 1.0f;
    else if (out[i] < -1.0f)
      out[i] = -1.0f;
    else if (out[i] != out[i])
      out[i] = 0.0f;
  }
}

FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM **system) {
  if (!system) return FMOD_ERR;
  *system = &the_system;
  return FMOD_OK;
}

FMOD_RESULT FMOD__System__getVersion(FMOD_SYSTEM *, uint32_t *version) {
  if (!version) return FMOD_ERR;
  *version = snd_mixer_version;
  return FMOD_OK;
}

FMOD_RESULT FMOD__System__init(FMOD_SYSTEM *, int32_t, uint32_t, void *) {
  if (device) return FMOD_OK;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    fprintf(stderr, "sound: no audio device (%s); the game runs silent\n", SDL_GetError());
    return FMOD_OK;
  }
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = snd_mixer_rate;
  want.format = AUDIO_F32LSB;
  want.channels = 2;
  want.samples = snd_mixer_buffer_frames;
  want.callback = audio_callback;
  SDL_AudioSpec have;
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device) {
    fprintf(stderr, "sound: no audio device (%s); the game runs silent\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return FMOD_OK;
  }
  SDL_PauseAudioDevice(device, 0);
  return FMOD_OK;
}

FMOD_RESULT FMOD__System__update(FMOD_SYSTEM *) { return FMOD_OK; }

FMOD_RESULT FMOD__System__close(FMOD_SYSTEM *) {
  if (device) SDL_PauseAudioDevice(device, 1);
  return FMOD_OK;
}

FMOD_RESULT FMOD__System__release(FMOD_SYSTEM *) { return FMOD_OK; }

FMOD_RESULT FMOD__System__createSound(FMOD_SYSTEM *, const void *data, uint32_t mode, const snd_create_info *info,
                                      FMOD_SOUND **out) {
  if (!out) return FMOD_ERR;
  *out = nullptr;
  uint32_t length = info ? info->length : 0;
  snd_sound *sound = (snd_sound *)kvt_malloc(sizeof(snd_sound));
  if (!sound) return FMOD_ERR;
  *sound = snd_sound{};
  register_sound(sound);
  sound->loops = (mode & snd_mode_loop) != 0;
  const uint8_t *bytes = (const uint8_t *)data;
  bool ok = false;
  if (bytes && length >= 4 && memcmp(bytes, "OggS", 4) == 0) {
    sound->file = (uint8_t *)kvt_malloc(length);
    if (sound->file) {
      memcpy(sound->file, bytes, length);
      sound->file_size = length;
      sound->is_vorbis = true;
      ok = true;
    }
  } else if (bytes) {
    ok = parse_wav(sound, bytes, length);
  }
  if (!ok) {
    fprintf(stderr, "sound: a sound of %u bytes is neither WAV nor Ogg Vorbis\n", length);
    unregister_sound(sound);
    free_sound_record(sound);
    return FMOD_ERR;
  }
  *out = sound;
  return FMOD_OK;
}

FMOD_RESULT FMOD__System__playSound(FMOD_SYSTEM *, FMOD_SOUND *sound, FMOD_CHANNELGROUP *, bool paused,
                                    FMOD_CHANNEL **out) {
  if (out) *out = nullptr;
  if (!sound) return FMOD_ERR;
  lock_device();
  snd_voice *taken = nullptr;
  for (snd_voice &v : voices) {
    expire_voice(v);
    if (!taken && !v.playing) taken = &v;
  }
  bool active = false;
  if (taken) {
    snd_voice &v = *taken;
    clear_voice(v);
    v.generation++;  // handles of the voice's earlier plays no longer control it
    v.sound = sound;
    v.volume.store(1.0f, std::memory_order_relaxed);
    v.paused.store(paused, std::memory_order_relaxed);
    v.muted = muted_now();
    int32_t loops = sound->loops ? -1 : 0;
    v.loop_count.store(loops, std::memory_order_relaxed);
    v.rate = sound->rate;
    double seconds = 0.0;
    if (sound->is_vorbis) {
      int error = 0;
      if (vorbis_headers_sound(sound->file, sound->file_size))
        v.decoder = stb_vorbis_open_memory(sound->file, (int)sound->file_size, &error, nullptr);
      if (v.decoder) {
        v.rate = stb_vorbis_get_info(v.decoder).sample_rate;
        seconds = stb_vorbis_stream_length_in_seconds(v.decoder);
        active = true;
      }
    } else {
      seconds = sound->rate ? (double)sound->frames / (double)sound->rate : 0.0;
      active = true;
    }
    if (v.rate > max_source_rate) v.rate = max_source_rate;
    if (active) {
      double steps = seconds * snd_steps_per_second;
      // A length beyond the counter's range would make the conversion undefined.
      if (!(steps >= 0.0)) steps = 0.0;
      if (steps > 4294967294.0) steps = 4294967294.0;
      v.length_in_steps = (uint32_t)steps + 1;
      v.playing = true;
      v.game_paused = paused;
      v.pause_step = game_step();
      v.end_step = v.pause_step + v.length_in_steps;
      v.endless = loops < 0;
      v.active.store(true, std::memory_order_relaxed);
    }
  }
  unlock_device();
  if (!taken || !active) return FMOD_ERR;
  if (out) *out = taken;
  return FMOD_OK;
}

FMOD_RESULT FMOD__Sound__release(FMOD_SOUND *sound) {
  if (!sound) return FMOD_OK;
  lock_device();
  for (snd_voice &v : voices) {
    if (v.sound != sound) continue;
    v.active.store(false, std::memory_order_relaxed);
    if (v.decoder) stb_vorbis_close(v.decoder);
    v.decoder = nullptr;
    v.sound = nullptr;
  }
  unlock_device();
  if (sound->in_snapshot) return FMOD_OK;
  unregister_sound(sound);
  free_sound_record(sound);
  return FMOD_OK;
}

FMOD_RESULT FMOD__ChannelControl__setVolume(FMOD_CHANNEL *channel, float volume) {
  if (!is_voice(channel)) return FMOD_ERR;
  channel->volume.store(volume, std::memory_order_relaxed);
  return FMOD_OK;
}

FMOD_RESULT FMOD__ChannelControl__setPaused(FMOD_CHANNEL *channel, bool paused) {
  if (!is_voice(channel)) return FMOD_ERR;
  snd_voice &v = *channel;
  v.paused.store(paused, std::memory_order_relaxed);
  if (paused && !v.game_paused) v.pause_step = game_step();
  if (!paused && v.game_paused) v.end_step += game_step() - v.pause_step;
  v.game_paused = paused;
  return FMOD_OK;
}

FMOD_RESULT FMOD__ChannelControl__stop(FMOD_CHANNEL *channel) {
  if (!is_voice(channel)) return FMOD_ERR;
  channel->playing = false;
  channel->active.store(false, std::memory_order_relaxed);
  return FMOD_OK;
}

FMOD_RESULT FMOD__ChannelControl__isPlaying(FMOD_CHANNEL *channel, bool *playing) {
  if (!is_voice(channel)) {
    if (playing) *playing = false;
    return FMOD_ERR;
  }
  expire_voice(*channel);
  if (playing) *playing = channel->playing;
  return FMOD_OK;
}

FMOD_RESULT FMOD__Channel__setLoopCount(FMOD_CHANNEL *channel, int32_t count) {
  if (!is_voice(channel)) return FMOD_ERR;
  snd_voice &v = *channel;
  v.loop_count.store(count, std::memory_order_relaxed);
  v.endless = count < 0;
  if (count > 0) v.end_step += (uint32_t)count * v.length_in_steps;
  return FMOD_OK;
}

void snd_mixer_snapshot() {
  for (int i = 0; i < all_sounds_count; i++) all_sounds[i]->in_snapshot = true;
}

void snd_mixer_forget_all() {
  lock_device();
  for (snd_voice &v : voices) {
    v.active.store(false, std::memory_order_relaxed);
    v.playing = false;
    v.game_paused = false;
  }
  unlock_device();
}

void KVT_snd_mixer_set_game_queries(KVT_snd_step_query step, KVT_snd_app_mode_query app_mode) {
  game_step = step ? step : no_game_step;
  game_app_mode = app_mode ? app_mode : no_app_mode;
}

uint32_t snd_mixer_voice_generation(const FMOD_CHANNEL *voice) { return is_voice(voice) ? voice->generation : 0; }

SDL_AudioDeviceID snd_mixer_device() { return device; }
snd_voice *snd_mixer_voices() { return voices; }
int snd_mixer_sound_count() { return all_sounds_count; }

void snd_mixer_shutdown() {
  if (device) {
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  for (snd_voice &v : voices) clear_voice(v);
}
