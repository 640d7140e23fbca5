// Game sound channels over the software mixer (see ec_fmod.h).
#include "sound/ec_fmod.h"

#include <cstdio>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_matrix.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "sound/sound_defs.h"

// Plays the game's sounds on a fixed table of channels, where a channel id is an index into the
// table and -1 means none. sound_system_start creates the mixer system, sounds_load_all then fills
// the handle table, and channel_play and channel_loop pick a free channel, draw an alternative and
// start it. A channel stores its voice with the generation it had at the start, and later calls
// compare the two before touching the voice. sounds_update frees finished one-shot channels, while
// loops hold theirs until they are stopped.
KVT_STATE sound_game_import_table sound_game_imports;
KVT_STATE channel_data channels[max_channels];
// Recounted by sounds_update, so a start or stop in between does not show until the next update.
KVT_STATE int32_t num_active_channels;
KVT_STATE FMOD_SOUND *fmod_sound[max_sound_definitions][max_sound_alts];
KVT_STATE FMOD_SYSTEM *fmod_system;
KVT_STATE bool sound_paused;

namespace {

constexpr uint32_t min_sound_version = 0x11005;
constexpr int32_t string_sound_create_failed = string_id_fatal_sound_create;
constexpr int32_t string_sound_version_failed = string_id_fatal_sound_version;
constexpr int32_t string_sound_init_failed = string_id_fatal_sound_init;

// The volume setting of a sound type: 0 effect, 1 music, 2 combat.
float type_volume(int32_t stype) {
  // Other values fall through to the effect volume; the callers check the type's range first.
  if (stype == 1) return config.music_volume;
  if (stype == 2) return config.combat_volume;
  return config.sfx_volume;
}

const char *alt_filename(const sound_definition_data &row, int alt) {
  switch (alt) {
    case 0:
      return row.filename1;
    case 1:
      return row.filename2;
    case 2:
      return row.filename3;
    default:
      return row.filename4;
  }
}

// The channel's voice while it still plays this channel's sound; null when the channel is free
// or its finished voice was taken by a newer play.
FMOD_CHANNEL *own_voice(const channel_data &ch) {
  // The mixer can hand a finished voice to a newer play, so the pointer alone proves nothing.
  // Without the generation check, stopping or changing this channel would act on someone else's
  // sound.
  if (!ch.fmod_channel || snd_mixer_voice_generation(ch.fmod_channel) != ch.voice_generation) return nullptr;
  return ch.fmod_channel;
}

uint32_t game_step() { return game_tick_count; }
int32_t game_app_mode() { return current_app_mode; }

// Returns the lowest free index, or -1 when the table is full. A finished one-shot still occupies
// its channel until sounds_update clears it.
int32_t first_free_channel() {
  for (int32_t i = 0; i < max_channels; i++)
    if (!channels[i].fmod_channel) return i;
  return -1;
}

// The effective volume of a play of the row, or 0 when its type is muted; false for a bad type.
bool effective_volume(const sound_definition_data &row, float volume, float *out) {
  int32_t stype = row.sound_type;
  if (!KVT_ASSERT_TEXT(stype >= 0, "stype >= 0")) return false;
  if (!KVT_ASSERT_TEXT(stype < num_sound_types, "stype < num_sound_types")) return false;
  // The three factors multiply: a type setting of 0.5, a play volume of 0.8 and a row modifier of
  // 0.5 give 0.2.
  float tv = type_volume(stype);
  *out = tv == 0.0f ? 0.0f : tv * volume * row.volume_mod;
  return true;
}

// Starts the chosen alternative paused on the channel, sets it up and resumes it.
int32_t start_on_channel(int32_t channel_id, uint32_t sound_id, int32_t choice, float volume, bool looping) {
  FMOD_SOUND *sound = fmod_sound[sound_id][choice];
  FMOD_CHANNEL *voice = nullptr;
  // The fourth argument starts the voice paused, so that volume and loop count are in place before
  // anything is heard.
  FMOD_RESULT result = FMOD__System__playSound(fmod_system, sound, nullptr, true, &voice);
  if (!KVT_ASSERT_TEXT(result == FMOD_OK, "result == FMOD_OK")) return -1;
  channel_data &ch = channels[channel_id];
  ch.fmod_channel = voice;
  // Taken right after the start, while the voice surely belongs to this play; own_voice compares
  // against it later.
  ch.voice_generation = snd_mixer_voice_generation(voice);
  ch.sound_id = sound_id;
  ch.volume = volume;
  // Marks a one-shot so that channel_play refuses the same sound until the next sounds_update.
  // Loops do not take part in this check.
  ch.started_this_update = !looping;
  result = FMOD__ChannelControl__setVolume(voice, volume);
  if (!KVT_ASSERT_TEXT(result == FMOD_OK, "result == FMOD_OK")) return -1;
  ch.looping = looping;
  if (looping) {
    // A loop count of -1 repeats without end.
    result = FMOD__Channel__setLoopCount(voice, -1);
    if (!KVT_ASSERT_TEXT(result == FMOD_OK, "result == FMOD_OK")) return -1;
  }
  result = FMOD__ChannelControl__setPaused(voice, false);
  if (!KVT_ASSERT_TEXT(result == FMOD_OK, "result == FMOD_OK")) return -1;
  return channel_id;
}

// Draws the alternative (always one draw, also for a single one) and checks that it was loaded.
bool choose_alternative(uint32_t sound_id, int line, int32_t *choice) {
  // The count is used as a divisor below, so callers check that it is above 0 before calling.
  int32_t num_alts = sound_definitions[sound_id].num_alts;
  *choice = KVT_rand_at("ec_fmod.c", line) % num_alts;
  // Rows past the handle table or alternatives past four were never loaded.
  bool loaded = sound_id < (uint32_t)max_sound_definitions && *choice < max_sound_alts &&
                fmod_sound[sound_id][*choice] != nullptr;
  return KVT_ASSERT_TEXT(loaded, "fmod_sound[sound_id][choice]");
}

void pause_channel(int32_t channel_id, bool pause) {
  // An id of -1 stands for no channel and is skipped without a report; other ids outside the table
  // are reported.
  if (channel_id == -1) return;
  // The unsigned cast turns negative ids into huge values, so one comparison covers both ends of
  // the range.
  if (!KVT_ASSERT_TEXT((uint32_t)channel_id < (uint32_t)max_channels, "channel_id < max_channels")) return;
  FMOD_CHANNEL *voice = own_voice(channels[channel_id]);
  if (voice) FMOD__ChannelControl__setPaused(voice, pause);
}

}  // namespace

// Only forgets the records: no voice is stopped and no sound released here. Handles still loaded
// would be lost, so run channels_stop_all and sounds_free_all first when sounds are in use.
void channels_reset() {
  for (channel_data &ch : channels) {
    ch.fmod_channel = nullptr;
    ch.voice_generation = 0;
    ch.sound_id = invalid_id;
    ch.looping = false;
    ch.volume = 0.0f;
    ch.started_this_update = false;
  }
  num_active_channels = 0;
  memset(fmod_sound, 0, sizeof fmod_sound);
}

void ec_fmod_image_init() { channels_reset(); }

void sound_connect_mixer() { KVT_snd_mixer_set_game_queries(game_step, game_app_mode); }

// Returns 0 on success, -1 when a system already exists, or else the string id of the message for
// the step that failed. A failure after creation leaves fmod_system set, so sound_system_stop has
// to run before another start.
int32_t sound_system_start() {
  if (!KVT_ASSERT_TEXT(fmod_system == nullptr, "fmod_system == NULL")) return -1;
  sound_connect_mixer();
  if (FMOD_System_Create(&fmod_system) != FMOD_OK) return string_sound_create_failed;
  uint32_t version = 0;
  if (FMOD__System__getVersion(fmod_system, &version) != FMOD_OK || version < min_sound_version)
    return string_sound_version_failed;
  if (FMOD__System__init(fmod_system, max_channels, 0, nullptr) != FMOD_OK) return string_sound_init_failed;
  return 0;
}

// Does nothing without a system. Clearing the pointer lets sound_system_start pass its check
// again; the handles in fmod_sound are not touched here.
void sound_system_stop() {
  if (!fmod_system) return;
  FMOD__System__close(fmod_system);
  FMOD__System__release(fmod_system);
  fmod_system = nullptr;
}

// Needs a started system and an empty handle table. Loading runs in row order and ends at the
// first failure, keeping what was loaded before it.
void sounds_load_all() {
  if (!KVT_ASSERT_TEXT(num_sound_definitions > 0, "num_sound_definitions > 0")) return;
  if (!KVT_ASSERT(sound_definitions != nullptr)) return;
  for (int32_t i = 0; i < num_sound_definitions; i++) {
    const sound_definition_data &row = sound_definitions[i];
    // The handle table has room for a fixed number of rows; more would write past it.
    if (!KVT_ASSERT_TEXT(i < max_sound_definitions, "i < max_sound_definitions")) return;
    if (!KVT_ASSERT_TEXT(row.num_alts >= 1, "sound_definitions[i].num_alts >= 1")) return;
    if (!KVT_ASSERT_TEXT(row.num_alts <= max_sound_alts, "sound_definitions[i].num_alts <= max_sound_alts")) return;
    for (int32_t a = 0; a < row.num_alts; a++) {
      // A second load without sounds_free_all in between ends here instead of overwriting live
      // handles.
      if (!KVT_ASSERT_TEXT(fmod_sound[i][a] == nullptr, "fmod_sound[i][a] == NULL")) return;
      const char *stem = alt_filename(row, a);
      int stem_length = (int)strnlen(stem, sizeof row.filename1);  // table text need not end in 0
      char name[96];
      // Type 1 is music and comes from ogg files, the other types from wav: a music row with the
      // stem "theme" loads music\theme.ogg.
      if (row.sound_type == 1)
        snprintf(name, sizeof name, "music\\%.*s.ogg", stem_length, stem);
      else
        snprintf(name, sizeof name, "audio\\%.*s.wav", stem_length, stem);
      uint32_t size = 0;
      void *data = pack_file_load(name, &size);
      snd_create_info info{};
      info.cbsize = (int32_t)sizeof info;
      info.length = data ? size : 0;
      uint32_t mode = snd_mode_default + (row.loops ? 1 : 0);
      FMOD_RESULT result = FMOD__System__createSound(fmod_system, data, mode, &info, &fmod_sound[i][a]);
      // Given back before the result is checked, so the early return below does not leak the file
      // data.
      if (data) pack_file_close(data);
      if (!KVT_ASSERT_TEXT(result == FMOD_OK, "result == FMOD_OK")) return;
    }
  }
}

void channels_stop_all() {
  for (channel_data &ch : channels) {
    if (!ch.fmod_channel) continue;
    // A voice already taken by a newer play is left alone, but the channel is freed either way.
    if (FMOD_CHANNEL *voice = own_voice(ch)) FMOD__ChannelControl__stop(voice);
    ch.fmod_channel = nullptr;
  }
}

void sounds_free_all() {
  if (!sound_definitions) return;
  for (int32_t i = 0; i < num_sound_definitions && i < max_sound_definitions; i++) {
    int32_t alts = sound_definitions[i].num_alts;
    if (alts > max_sound_alts) alts = max_sound_alts;
    for (int32_t a = 0; a < alts; a++) {
      // Loading fills the table in this same order and stops at its first failure, so after a
      // partial load the first empty handle marks the end of what there is to release.
      if (!KVT_ASSERT_TEXT(fmod_sound[i][a] != nullptr, "fmod_sound[i][a]")) return;
      FMOD__Sound__release(fmod_sound[i][a]);
      fmod_sound[i][a] = nullptr;
    }
  }
}

// Returns the channel id, or -1 when nothing was started. A muted type, a repeat within one update
// and a full table all leave before the alternative is drawn, so they use up no random number.
int32_t channel_play(uint32_t sound_id, float volume) {
  if (!KVT_ASSERT_TEXT(volume >= 0.0f, "volume >= 0.0f")) return -1;
  if (!KVT_ASSERT_TEXT(volume <= 1.0f, "volume <= 1.0f")) return -1;
  if (sound_id == invalid_id) return -1;
  if (!KVT_ASSERT_TEXT(sound_id < (uint32_t)num_sound_definitions, "sound_id < (dword)num_sound_definitions"))
    return -1;
  if (volume == 0.0f || !sound_definitions) return -1;
  const sound_definition_data &row = sound_definitions[sound_id];
  float effective = 0.0f;
  if (!effective_volume(row, volume, &effective) || effective == 0.0f) return -1;
  // One sound starts at most once between two updates, so many equal hits in one step do not pile
  // up into one loud noise.
  for (const channel_data &ch : channels)
    if (ch.fmod_channel && ch.sound_id == sound_id && ch.started_this_update) return -1;
  int32_t channel_id = first_free_channel();
  if (channel_id < 0) return -1;
  if (!KVT_ASSERT_TEXT(row.num_alts > 0, "sound_definitions[ sound_id ].num_alts > 0")) return -1;
  int32_t choice = 0;
  if (!choose_alternative(sound_id, 283, &choice)) return -1;
  return start_on_channel(channel_id, sound_id, choice, effective, false);
}

// Unlike channel_play, it does not look for the same sound on another channel, so two loops of one
// sound can run side by side. The caller must keep the id, as the loop lasts until channel_stop or
// channels_stop_all.
int32_t channel_loop(uint32_t sound_id, float volume) {
  if (sound_id == invalid_id) return -1;
  if (!KVT_ASSERT_TEXT(sound_id < (uint32_t)num_sound_definitions, "sound_id < (dword)num_sound_definitions"))
    return -1;
  if (volume == 0.0f || !sound_definitions) return -1;
  const sound_definition_data &row = sound_definitions[sound_id];
  float effective = 0.0f;
  if (!effective_volume(row, volume, &effective) || effective == 0.0f) return -1;
  int32_t channel_id = first_free_channel();
  if (channel_id < 0) return -1;
  if (!KVT_ASSERT_TEXT(row.num_alts > 0, "sound_definitions[ sound_id ].num_alts > 0")) return -1;
  int32_t choice = 0;
  if (!choose_alternative(sound_id, 491, &choice)) return -1;
  return start_on_channel(channel_id, sound_id, choice, effective, true);
}

float sound_distance_volume(float d) {
  if (d >= 2304.0f) return 0.0f;
  if (d <= 16.0f) return 1.0f;
  if (d <= 256.0f) return ((d - 16.0f) / -240.0f) * 0.5f + 1.0f;
  return (d - 256.0f) * -0.00048828125f * 0.5f + 0.5f;
}

int32_t channel_play_at_position(uint32_t sound_id, int32_t world_id, float x, float y) {
  // Without both hooks bound there is no listener to measure from, so no positional sound plays.
  if (!sound_game_imports.listener_position || !sound_game_imports.listener_view_x) return -1;
  vector2d player{0.0f, 0.0f};
  int32_t player_world = sound_game_imports.listener_position(&player);
  if (player_world != world_id) return -1;
  float dx = player.x - sound_game_imports.listener_view_x(x);
  float dy = player.y - y;
  // Left squared, as sound_distance_volume expects, which saves the square root.
  float d = dx * dx + dy * dy;
  if (d >= 2304.0f) return -1;
  return channel_play(sound_id, sound_distance_volume(d));
}

// Takes the unscaled volume from 0 to 1; the type setting and row modifier are applied again here,
// as at the start. Passing an already scaled value would apply them twice.
void channel_set_volume(int32_t channel_id, float volume) {
  if (channel_id == -1) return;
  if (!KVT_ASSERT_TEXT((uint32_t)channel_id < (uint32_t)max_channels, "channel_id < max_channels")) return;
  channel_data &ch = channels[channel_id];
  if (!KVT_ASSERT_TEXT(ch.fmod_channel != nullptr, "channels[ channel_id ].fmod_channel")) return;
  if (!KVT_ASSERT_TEXT(volume >= 0.0f, "volume >= 0.0f")) return;
  if (!KVT_ASSERT_TEXT(volume <= 1.0f, "volume <= 1.0f")) return;
  uint32_t id = ch.sound_id;
  if (!KVT_ASSERT_TEXT(id < (uint32_t)num_sound_definitions, "id < (dword)num_sound_definitions")) return;
  if (!sound_definitions) return;
  const sound_definition_data &row = sound_definitions[id];
  int32_t stype = row.sound_type;
  if (!KVT_ASSERT_TEXT(stype >= 0, "stype >= 0")) return;
  if (!KVT_ASSERT_TEXT(stype < num_sound_types, "stype < num_sound_types")) return;
  float tv = type_volume(stype);
  if (tv == 0.0f) return;
  ch.volume = tv * volume * row.volume_mod;
  if (FMOD_CHANNEL *voice = own_voice(ch)) FMOD__ChannelControl__setVolume(voice, ch.volume);
}

// After this the id is free and may be handed to the next sound, so the caller should forget it.
// Stopping a channel that is already free is reported, while -1 is ignored.
void channel_stop(int32_t channel_id) {
  if (channel_id == -1) return;
  if (!KVT_ASSERT_TEXT((uint32_t)channel_id < (uint32_t)max_channels, "channel_id < max_channels")) return;
  channel_data &ch = channels[channel_id];
  if (!KVT_ASSERT_TEXT(ch.fmod_channel != nullptr, "channels[channel_id].fmod_channel")) return;
  if (FMOD_CHANNEL *voice = own_voice(ch)) FMOD__ChannelControl__stop(voice);
  ch.fmod_channel = nullptr;
}

bool channel_is_playing(int32_t channel_id) {
  // Here -1 is reported, unlike in the stop, volume and pause calls, so callers must test for it
  // first.
  if (!KVT_ASSERT_TEXT(channel_id != -1, "channel_id != invalid_id")) return false;
  if (!KVT_ASSERT_TEXT((uint32_t)channel_id < (uint32_t)max_channels, "channel_id < max_channels")) return false;
  FMOD_CHANNEL *voice = own_voice(channels[channel_id]);
  if (!voice) return false;  // free, or its voice finished and was taken by a newer play
  bool playing = false;
  FMOD__ChannelControl__isPlaying(voice, &playing);
  return playing;
}

// Acts only on a change of state, and only on the channels the game lists as long running; other
// sounds play on to their end.
void channel_pause(bool pause) {
  if (pause == sound_paused) return;
  sound_paused = pause;
  if (!sound_game_imports.long_running_channels) return;
  int32_t ids[max_long_running_channels];
  int32_t count = sound_game_imports.long_running_channels(ids);
  // The second bound keeps the loop inside ids even if the hook returns a larger count.
  for (int32_t i = 0; i < count && i < max_long_running_channels; i++) pause_channel(ids[i], pause);
}

void sounds_update() {
  FMOD__System__update(fmod_system);
  num_active_channels = 0;
  for (channel_data &ch : channels) {
    if (!ch.fmod_channel) continue;
    // Loops count as active without asking the voice, and are not freed here.
    if (ch.looping) {
      num_active_channels++;
      continue;
    }
    ch.started_this_update = false;
    bool playing = false;
    // When the voice has gone to a newer play, playing stays false and the channel is freed below.
    if (FMOD_CHANNEL *voice = own_voice(ch)) FMOD__ChannelControl__isPlaying(voice, &playing);
    if (!playing)
      ch.fmod_channel = nullptr;
    else
      num_active_channels++;
  }
}
