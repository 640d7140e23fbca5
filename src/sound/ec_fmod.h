// Game sound channels: game code plays sounds by id through 32 channels. This layer creates every
// sound of the sound table once at load time, picks one of up to four recorded alternatives at
// random for each play, scales the volume by the sound's type setting and its own factor, refuses
// a second start of the same sound within one update, places sounds in the world by their
// distance from the current client's player, and frees finished channels once per pass.
//
// Whether a sound plays (and so whether it draws its random alternative) depends only on game
// state, the step counter and the volume settings, never on the audio thread, so two machines of
// a network session make the same draws.
//
// The listener and the long-running channels belong to the game: it hands them in through
// sound_game_imports during the image set-up (without them no sound is placed in the world and
// pausing touches no channel).
//
// Use: int32_t ch = channel_play(sound_id, 1.0f);   // -1 when nothing plays
//      ch = channel_loop(sound_id, 0.5f); ... channel_stop(ch);
//      sounds_update();                               // once per pass of a mode that plays sounds
// A channel id is 0..31; -1 (invalid_id) means none and is accepted (ignored) by stop and volume.
#pragma once
#include "core/ec_types.h"
#include "port/snd_mixer.h"
#include "sound/sound_defs.h"

struct vector2d;

constexpr int max_channels = 32;
constexpr int max_sound_definitions = 138;  // rows that have room for sound handles

// One game channel. A finished one-shot voice may be taken by a newer play before the next
// sounds_update frees its channel, so a channel controls its voice only while the voice's
// generation is still the one its own play got.
struct channel_data {
  FMOD_CHANNEL *fmod_channel;  // the voice playing here; null when the channel is free
  uint32_t voice_generation;   // the voice's generation when this channel's play started it
  uint32_t sound_id;           // row of the sound playing (-1 after a reset)
  bool looping;                // started by channel_loop
  float volume;                // effective volume last set
  bool started_this_update;    // set by channel_play, cleared by the next sounds_update
};

constexpr int max_long_running_channels = 4;

// What the channels ask the game.
struct sound_game_import_table {
  // World id of the listener (the current client's player); its position through position.
  int32_t (*listener_position)(vector2d *position);
  // The x of a world point as the listener sees it (across the world's seam).
  float (*listener_view_x)(float x);
  // The channels channel_pause pauses and resumes, in order (-1 entries allowed); their count,
  // at most max_long_running_channels.
  int32_t (*long_running_channels)(int32_t ids[max_long_running_channels]);
};

extern sound_game_import_table sound_game_imports;  // set by the game's image set-up
extern channel_data channels[max_channels];
extern int32_t num_active_channels;                                    // channels found playing by the last update
extern FMOD_SOUND *fmod_sound[max_sound_definitions][max_sound_alts];  // handles per row and alternative
extern FMOD_SYSTEM *fmod_system;                                       // the sound system, null before start
extern bool sound_paused;                                              // the long-running channels are paused

// Resets the channels (no voice, sound -1, flags clear), the active count and every sound handle.
void channels_reset();
// Image set-up of this module (channel sound ids to -1).
void ec_fmod_image_init();

// Hands the mixer the game's step counter and app mode (sound_system_start does it first).
void sound_connect_mixer();
// Starts the sound system; 0 on success (also without an audio device: the game then runs
// silent), else the string-table id of the fatal text (82 create, 83 version, 84 init), or -1
// when the system was already started (reported; no text).
int32_t sound_system_start();
// Closes and releases the sound system when it was started.
void sound_system_stop();

// Creates every alternative of every sound row from the packed data file (once, while loading).
void sounds_load_all();
// Stops the voice of every channel that holds one and frees the channel (quitting).
void channels_stop_all();
// Releases every loaded sound handle of the table (quitting).
void sounds_free_all();

// Plays the sound once; channel id or -1.
int32_t channel_play(uint32_t sound_id, float volume);
// Plays the sound once at a volume falling with its squared distance from the current client's
// player (full up to 4, silent from 48); -1 in another world.
int32_t channel_play_at_position(uint32_t sound_id, int32_t world_id, float x, float y);
// The volume of a positional sound at squared distance d: 1 up to 16, falling to 0.5 at 256 and
// to 0 at 2304 (distance 48) and beyond.
float sound_distance_volume(float d);
// Plays the sound on a channel until stopped; channel id or -1.
int32_t channel_loop(uint32_t sound_id, float volume);
// Sets a playing channel's volume (scaled by type and sound); -1 is ignored.
void channel_set_volume(int32_t channel_id, float volume);
// Stops the channel and frees it; -1 is ignored.
void channel_stop(int32_t channel_id);
// Whether the channel still plays by the step counter; false for a free or bad channel.
bool channel_is_playing(int32_t channel_id);
// Pauses (true) or resumes (false) the environment's long-running channels; repeats do nothing.
void channel_pause(bool pause);
// Frees finished one-shot channels, counts the playing ones, opens the next once-per-update window.
void sounds_update();
