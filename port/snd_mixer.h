// Software mixer: the small FMOD-shaped sound interface the game is written against, implemented
// over one SDL audio device. Sounds are created from WAV or Ogg Vorbis data in memory; up to 64
// voices are mixed into 48 kHz stereo floats on SDL's audio thread. The play state the game sees
// (playing or finished) is kept on the main thread from the game's step counter, never from the
// audio thread's progress, so game decisions that depend on it are the same on every machine and
// with or without an audio device.
//
// Use: FMOD_System_Create(&sys); FMOD__System__init(sys, 32, 0, nullptr);
//      snd_create_info info{}; info.cbsize = sizeof info; info.length = n;
//      FMOD__System__createSound(sys, data, snd_mode_default, &info, &sound);
//      FMOD__System__playSound(sys, sound, nullptr, true, &voice); ... setPaused(voice, false);
// Every call answers FMOD_OK (0) or 1 for an error. The device and voice state are ordinary
// globals owned by the audio thread, outside the game image. The mixer learns the game's step
// counter and app mode only through the queries the sound layer hands in at start-up
// (KVT_snd_mixer_set_game_queries); before that it sees step 0 and no app mode.
//
// Threads: every function here is called on the main thread except audio_callback, which SDL
// runs on its audio thread with the device lock held. The main thread takes that lock only to
// start a voice, to release a sound and to forget all voices (and to close the device); the
// other channel operations are single-word writes the audio thread reads without a lock.
#pragma once
#include <SDL.h>

#include <atomic>
#include <cstdint>

typedef int32_t FMOD_RESULT;
constexpr FMOD_RESULT FMOD_OK = 0;
constexpr FMOD_RESULT FMOD_ERR = 1;

constexpr uint32_t snd_mixer_version = 0x20000;
constexpr int snd_mixer_rate = 48000;          // output frames per second
constexpr int snd_mixer_buffer_frames = 1024;  // frames per device buffer
constexpr int max_snd_voices = 64;
constexpr int max_snd_sounds = 8192;           // registry size (for the network snapshot)
constexpr int snd_decode_block_frames = 2048;  // Ogg frames decoded at a time
constexpr double snd_steps_per_second = 62.5;  // game steps of 16 ms

// Mode bits of createSound.
constexpr uint32_t snd_mode_default = 1;
constexpr uint32_t snd_mode_loop = 2;

// Extra information of createSound: 148 bytes, of which only the length is read.
struct snd_create_info {
  int32_t cbsize;   // size of this record (148)
  uint32_t length;  // bytes of the data in memory
  uint8_t unused[140];
};
static_assert(sizeof(snd_create_info) == 148);

struct stb_vorbis;

// One created sound.
struct snd_sound {
  bool is_vorbis;
  bool loops;        // created with the loop bit
  bool in_snapshot;  // part of the network start state: never freed
  int32_t channels;  // WAV: channels per frame
  uint32_t rate;     // WAV: frames per second
  uint32_t frames;   // WAV: number of frames
  float *samples;    // WAV: all samples, interleaved
  uint8_t *file;     // Ogg: private copy of the whole file
  uint32_t file_size;
};

// One voice. Fields shared between the threads are atomics; the decoder state belongs to the
// audio thread once the voice is started.
struct snd_voice {
  snd_sound *sound;
  std::atomic<bool> active;         // the audio thread mixes this voice
  std::atomic<bool> paused;         // the audio thread skips this voice
  std::atomic<int32_t> loop_count;  // -1 endless, 0 once, n more repetitions
  std::atomic<float> volume;
  double position;        // in source frames
  stb_vorbis *decoder;    // open while an Ogg sound plays
  uint32_t rate;          // source frames per second
  int32_t decoded_count;  // frames in the decoded block
  float carry[2];         // last frame of the previous decoded block
  float decoded[snd_decode_block_frames * 2];
  // Game-side state (main thread only).
  uint32_t generation;  // plays started on this voice; a handle kept from an older play is stale
  bool playing;
  bool game_paused;
  bool endless;
  bool muted;
  uint32_t end_step;    // from this step on the voice counts as finished
  uint32_t pause_step;  // step at the start or at the last pause
  uint32_t length_in_steps;
};

struct snd_system {
  int32_t unused;
};

typedef snd_system FMOD_SYSTEM;
typedef snd_sound FMOD_SOUND;
typedef snd_voice FMOD_CHANNEL;
struct FMOD_CHANNELGROUP;

// The game's step counter and current app mode, asked by the mixer (main thread).
typedef uint32_t (*KVT_snd_step_query)();
typedef int32_t (*KVT_snd_app_mode_query)();
// Sets both queries (null: step 0, no app mode). Main thread, before the first play.
void KVT_snd_mixer_set_game_queries(KVT_snd_step_query step, KVT_snd_app_mode_query app_mode);

// Hands out the one static system object.
FMOD_RESULT FMOD_System_Create(FMOD_SYSTEM **system);
// Answers the mixer's version, 0x20000.
FMOD_RESULT FMOD__System__getVersion(FMOD_SYSTEM *system, uint32_t *version);
// Starts SDL audio and opens the device; without one prints the "runs silent" line and still
// answers FMOD_OK. The channel count and flags are not used (always 64 voices).
FMOD_RESULT FMOD__System__init(FMOD_SYSTEM *system, int32_t max_channels, uint32_t flags, void *extra);
// Does nothing.
FMOD_RESULT FMOD__System__update(FMOD_SYSTEM *system);
// Pauses the device.
FMOD_RESULT FMOD__System__close(FMOD_SYSTEM *system);
// Does nothing.
FMOD_RESULT FMOD__System__release(FMOD_SYSTEM *system);
// Creates a sound from WAV or Ogg Vorbis data in memory (length from info); 1 and a null sound
// when the data is neither.
FMOD_RESULT FMOD__System__createSound(FMOD_SYSTEM *system, const void *data, uint32_t mode, const snd_create_info *info,
                                      FMOD_SOUND **sound);
// Starts a sound on the first free voice, paused when asked; 1 when no voice is free or an Ogg
// decoder cannot be opened. Takes the device lock.
FMOD_RESULT FMOD__System__playSound(FMOD_SYSTEM *system, FMOD_SOUND *sound, FMOD_CHANNELGROUP *group, bool paused,
                                    FMOD_CHANNEL **channel);
// Stops every voice of the sound and frees it (a sound of the network snapshot is kept). Takes
// the device lock.
FMOD_RESULT FMOD__Sound__release(FMOD_SOUND *sound);
// Sets the voice's volume factor.
FMOD_RESULT FMOD__ChannelControl__setVolume(FMOD_CHANNEL *channel, float volume);
// Pauses or resumes the voice; a resume moves its end step by the steps spent paused.
FMOD_RESULT FMOD__ChannelControl__setPaused(FMOD_CHANNEL *channel, bool paused);
// Stops the voice.
FMOD_RESULT FMOD__ChannelControl__stop(FMOD_CHANNEL *channel);
// Whether the voice still plays by the step counter (false for a bad handle).
FMOD_RESULT FMOD__ChannelControl__isPlaying(FMOD_CHANNEL *channel, bool *playing);
// Sets the repetitions: -1 endless, n > 0 extends the end step by n lengths.
FMOD_RESULT FMOD__Channel__setLoopCount(FMOD_CHANNEL *channel, int32_t count);

// Marks every registered sound as part of the network start state.
void snd_mixer_snapshot();
// Makes every voice inactive, not playing and not paused (a session starts or restores). Takes
// the device lock.
void snd_mixer_forget_all();
// Plays started on the voice so far (0 for a bad handle): a channel keeps the number its play
// got and controls the voice only while it is unchanged. Main thread.
uint32_t snd_mixer_voice_generation(const FMOD_CHANNEL *voice);

// The mixing callback of the device: fills len bytes of stereo floats. Audio thread (tests call
// it directly while no device is open).
void audio_callback(void *user_data, uint8_t *stream, int len);

// The open device (0 when none).
SDL_AudioDeviceID snd_mixer_device();
// The voice table (read by tests and the debug overlay).
snd_voice *snd_mixer_voices();
// Registered sounds.
int snd_mixer_sound_count();
// Closes the device and SDL audio, forgets every voice (tests and a full shutdown).
void snd_mixer_shutdown();
