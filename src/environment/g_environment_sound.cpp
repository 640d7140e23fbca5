// The ambient loop of the current player's place and the music with its fades.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_matrix.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "player/g_player.h"
#include "sound/ec_fmod.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"

// Keeps one ambient loop and one music track going for the current player's place. Each step,
// update_environmental_sound first handles the ambient loop, cross-fading through a second channel
// when the depth zone changes, and then runs the music through silence, fade-in, playing and
// fade-out. The two meet in music_mode, which lowers the ambient loop while music is active.
// Channel ids are -1 when unset, and environment_sound_start refuses to run until the ambient and
// music ids are.
KVT_STATE int32_t ambient_channel;
KVT_STATE int32_t ambient_zone;
KVT_STATE int32_t ambient_world;
KVT_STATE float ambient_volume;
KVT_STATE float ambient_duck;
KVT_STATE int32_t old_ambient_channel;
KVT_STATE float old_ambient_volume;
KVT_STATE int32_t old_ambient_fade;
KVT_STATE int32_t music_channel;
KVT_STATE int32_t music_mode;
KVT_STATE int32_t music_id;
KVT_STATE int32_t next_music_id;
KVT_STATE float music_volume;
KVT_STATE float music_fade_step;
KVT_STATE int32_t music_timer;
KVT_STATE int32_t boss_music_quiet_steps;

namespace {

// clang-format off
constexpr uint32_t ambient_main[num_zones]              = {31, 36, 37, 38, 39, 110};
// These tables are indexed by row / zone_rows. Each needs an entry for every zone, as a shorter
// list would leave sound id 0 at its end.
constexpr uint32_t ambient_badlands[num_badlands_zones] = {111, 112, 113, 114};
constexpr uint32_t music_main[num_zones]                = {30, 30, 90, 90, 89, 89};
constexpr uint32_t music_badlands[num_badlands_zones]   = {30, 90, 90, 89};
// clang-format on
constexpr float music_full_volume = 0.8f;
constexpr float boss_quiet_volume = 0.4f;
constexpr int32_t boss_quiet_limit = 900;
constexpr int32_t ambient_fade_steps = 300;
constexpr double ambient_fade_rate = 0.0033333334;
constexpr float ambient_start_volume = 0.05f;

bool is_map_difficulty() { return game_globals.difficulty >= 4 && game_globals.difficulty <= 11; }

// The current player's row (rounded down) and world; false without a player.
bool player_place(int32_t *row, uint32_t *world) {
  // Without a player the outputs are not written. The floor matters above row 0: -0.5 becomes row
  // -1, where plain truncation would give 0.
  const unit *player = player_get_unit();
  if (!player) return false;
  *row = kvt_ftol(std::floor((double)player->position.y));
  *world = player->world_id;
  return true;
}

// Gives 3600..14399 steps.
int32_t new_silence_timer() { return KVT_RAND() % 10800 + 3600; }

void music_silence() {
  // The test is for exactly zero, so the timer must be set to at least 1 on entering silence; the
  // shortest value given here is 300.
  if (--music_timer != 0) return;  // the timer was 1
  if (!KVT_ASSERT_TEXT(music_channel == -1, "music_channel == invalid_id")) return;
  music_id = get_music_id_to_play();
  next_music_id = -1;
  music_channel = channel_play((uint32_t)music_id, music_full_volume);
  music_mode = music_mode_playing;
}

void music_playing() {
  const bool boss = music_id == (int32_t)boss_music_id;
  // A track refused a channel counts as playing, except the boss track: it ends at once, so the
  // boss asks for it again and, once the boss is gone, the silence timer runs as after any track.
  if ((music_channel == -1 && !boss) || (music_channel != -1 && channel_is_playing(music_channel))) {
    // Outside the main world the boss track plays in full and the quiet count restarts. In the
    // main world, or without a player, it drops to half volume, and 900 such steps in a row begin
    // a fade-out of about 80 steps (0.4 / 0.005).
    if (!boss) return;
    const unit *player = player_get_unit();
    if (player && player->world_id != world_main) {
      channel_set_volume(music_channel, music_full_volume);
      boss_music_quiet_steps = 0;
    } else {
      channel_set_volume(music_channel, boss_quiet_volume);
      if (++boss_music_quiet_steps >= boss_quiet_limit) {
        music_mode = music_mode_fade_out;
        music_volume = boss_quiet_volume;
        music_fade_step = 0.005f;
      }
    }
    return;
  }
  music_channel = -1;
  music_mode = music_mode_silence;
  music_id = -1;
  next_music_id = -1;
  music_timer = new_silence_timer();
}

// Lowers the volume until it reaches zero, then starts the queued track or goes to silence.
void music_fade_out() {
  music_volume -= music_fade_step;
  if (music_volume > 0.0f) return;
  channel_stop(music_channel);
  music_channel = -1;
  if (next_music_id != -1) {
    music_id = next_music_id;
    next_music_id = -1;
    // The track starts at full volume, but music_step sets the channel to 0.02 before it returns.
    // From there the fade-in takes about 40 steps to reach 0.8.
    music_channel = channel_play((uint32_t)music_id, music_full_volume);
    music_mode = music_mode_fade_in;
    music_volume = music_fade_step = 0.02f;
  } else {
    music_id = -1;
    music_mode = music_mode_silence;
    music_timer = new_silence_timer();
  }
}

void music_step() {
  // Cases that change music_volume break out to the volume call at the end; silence and playing
  // return, because they handle the channel themselves.
  switch (music_mode) {
    case music_mode_silence:
      music_silence();
      return;
    case music_mode_fade_in:
      music_volume += music_fade_step;
      if (music_volume >= music_full_volume) {
        music_mode = music_mode_playing;
        music_volume = music_full_volume;
      }
      break;
    case music_mode_playing:
      music_playing();
      return;
    case music_mode_fade_out:
      music_fade_out();
      break;
    default:
      return;
  }
  if (music_channel != -1) channel_set_volume(music_channel, music_volume);
}

// The fade ends when its 300 steps are used up or the volume drops under 0.05, whichever is first.
// At 1/300 a step, a loop that was at 0.5 stops after about 135 steps.
void fade_old_ambient() {
  if (old_ambient_fade < 1) return;
  old_ambient_fade -= 1;
  if (old_ambient_fade == 0) {
    channel_stop(old_ambient_channel);
    old_ambient_channel = -1;
    return;
  }
  old_ambient_volume = (float)((double)old_ambient_volume - ambient_fade_rate);
  if (old_ambient_volume < 0.05f) {
    channel_stop(old_ambient_channel);
    old_ambient_channel = -1;
    old_ambient_fade = 0;
  } else {
    channel_set_volume(old_ambient_channel, old_ambient_volume);
  }
}

uint32_t ambient_sound_for(int32_t row, uint32_t world, int32_t zone) {
  // On these difficulties only the main world's surface has a fixed loop. Elsewhere one draw picks
  // the main or badlands table evenly and a second picks the entry, so the zone plays no part.
  if (is_map_difficulty()) {
    if (world == world_main && row >= -319 && row <= 319) return ambient_main[0];
    if (KVT_RAND() % 100 >= 50) return ambient_main[1 + KVT_RAND() % 5];
    return ambient_badlands[KVT_RAND() % 4];
  }
  if (world != world_badlands) {
    if (!KVT_ASSERT_TEXT(zone >= 0, "ambient_zone >= 0") ||
        !KVT_ASSERT_TEXT(zone < num_zones, "ambient_zone < num_zones"))
      return 36;
    return ambient_main[zone];
  }
  if (!KVT_ASSERT_TEXT(zone >= 0, "ambient_zone >= 0") ||
      !KVT_ASSERT_TEXT(zone < num_badlands_zones, "ambient_zone < num_badlands_zones"))
    return 111;
  return ambient_badlands[zone];
}

void change_ambient(int32_t row, uint32_t world, int32_t zone) {
  // There is only one slot for a fading loop, so one still fading is cut off before the current
  // loop takes its place.
  if (old_ambient_fade > 0) channel_stop(old_ambient_channel);
  old_ambient_channel = ambient_channel;
  old_ambient_fade = ambient_fade_steps;
  old_ambient_volume = ambient_volume;
  ambient_channel = channel_loop(ambient_sound_for(row, world, zone), ambient_start_volume);
  if (ambient_channel != -1) {
    ambient_zone = zone;
    ambient_volume = ambient_start_volume;
    ambient_world = (int32_t)world;
  } else {
    // When no channel is given, the next step finds ambient_channel at -1 and starts the surface
    // loop; a player in another zone then triggers a new change.
    ambient_zone = -1;
    ambient_world = 0;
  }
}

}  // namespace

int32_t environment_long_running_channels(int32_t ids[max_long_running_channels]) {
  int32_t n = 0;
  ids[n++] = music_channel;
  ids[n++] = ambient_channel;
  ids[n++] = old_ambient_channel;
  // Up to four ids are written, so the array needs that room. The first three are included even
  // when they are -1.
  if (rain_mode != rain_mode_waiting) ids[n++] = rain_channel;
  return n;
}

void environment_sound_connect() {
  sound_game_imports.listener_position = player_get_position;
  sound_game_imports.listener_view_x = dungeon_wrap_view_x;
  sound_game_imports.long_running_channels = environment_long_running_channels;
}

void environment_sound_image_init() {
  environment_sound_connect();
  ambient_channel = -1;
  ambient_zone = -1;
  old_ambient_channel = -1;
  music_channel = -1;
  music_id = -1;
  next_music_id = -1;
  rain_channel = -1;
  ambient_duck = 1.0f;
}

void environment_sound_start() {
  // The checks come before the draw, so a refused start uses no random number.
  if (!KVT_ASSERT_TEXT(ambient_channel == -1, "ambient_channel == invalid_id")) return;
  if (!KVT_ASSERT_TEXT(music_channel == -1, "music_channel == invalid_id")) return;
  const int32_t r = KVT_RAND();
  music_mode = music_mode_silence;
  music_id = -1;
  next_music_id = -1;
  music_volume = 0.0f;
  music_fade_step = 0.0f;
  ambient_duck = 1.0f;
  boss_music_quiet_steps = 0;
  music_timer = r % 3300 + 300;
}

void choose_ambient_sound() {
  int32_t row = 0;
  uint32_t world = 0;
  if (!player_place(&row, &world)) return;
  fade_old_ambient();
  // Division truncates towards zero, so rows -319 to 319 all fall in zone 0.
  const int32_t zone = row / zone_rows;
  // Zone numbers repeat between worlds; the second test catches an entry into the badlands at the
  // same zone number.
  if (zone != ambient_zone || (world == world_badlands && ambient_world != (int32_t)world_badlands))
    change_ambient(row, world, zone);
  if (world == world_main && row >= -319 && row <= 319) {
    // On the main surface the loop fades with depth: full at row 0 and above, 0.5 at row 160, and
    // held at 0.05 near row 319. Elsewhere it rises by 1/300 a step, from 0.05 to full in about
    // 285 steps.
    ambient_volume = (float)(zone_rows - row) / (float)zone_rows;
    if (ambient_volume < 0.05f) ambient_volume = 0.05f;
    if (ambient_volume > 1.0f) ambient_volume = 1.0f;
  } else {
    ambient_volume = (float)((double)ambient_volume + ambient_fade_rate);
    if (ambient_volume > 1.0f) ambient_volume = 1.0f;
  }
  if (music_mode != music_mode_silence) {
    // Ducking is quicker than recovery: about 75 steps down to 0.25 and 150 back up. The factor is
    // applied only to the channel, so ambient_volume keeps its unducked value.
    ambient_duck -= 0.01f;
    if (ambient_duck < 0.25f) ambient_duck = 0.25f;
  } else {
    ambient_duck += 0.005f;
    if (ambient_duck > 1.0f) ambient_duck = 1.0f;
  }
  channel_set_volume(ambient_channel, ambient_volume * ambient_duck);
}

int32_t get_music_id_to_play() {
  int32_t row = 0;
  uint32_t world = 0;
  if (!player_place(&row, &world)) return (int32_t)music_main[0];
  // Rows -319 to 1919 map to zones 0 to 5, the bounds of music_main; the badlands table is shorter
  // and has its own check below.
  if (!KVT_ASSERT_TEXT(row >= -319, "zone >= 0")) return (int32_t)music_main[0];
  if (!KVT_ASSERT_TEXT(row <= 1919, "zone < num_zones")) return (int32_t)music_main[0];
  if (is_map_difficulty()) {
    if (world == world_main && row <= 319) return (int32_t)music_main[0];
    return KVT_RAND() % 100 < 50 ? 90 : 89;
  }
  const int32_t zone = row / zone_rows;
  if (world == world_badlands) {
    if (!KVT_ASSERT_TEXT(zone < num_badlands_zones, "zone < num_badlands_zones")) return (int32_t)music_main[0];
    return (int32_t)music_badlands[zone];
  }
  return (int32_t)music_main[zone];
}

void update_environmental_sound() {
  // Returning here also holds the silence timer and the fades until the sounds resume.
  if (sound_paused) return;
  if (ambient_channel == -1) {
    // Starts with the surface loop wherever the player is; choose_ambient_sound corrects the zone
    // on the next step. A refused channel stays -1, so the start is tried again.
    ambient_channel = channel_loop(ambient_main[0], ambient_volume);
    ambient_volume = 1.0f;
    ambient_zone = 0;
    old_ambient_fade = 0;
    old_ambient_channel = -1;
  } else {
    choose_ambient_sound();
  }
  music_step();
}

void environment_stop_channels() {
  channel_stop(ambient_channel);
  channel_stop(old_ambient_channel);
  channel_stop(rain_channel);
  channel_stop(music_channel);
  // Clearing the ids lets environment_sound_start pass its checks. The music mode and timer keep
  // their values until that call resets them.
  ambient_channel = old_ambient_channel = rain_channel = music_channel = -1;
  rain_mode = rain_mode_waiting;
}
