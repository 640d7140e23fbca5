// The day clock, the seasons, the sky light and the environment record.
#include "environment/g_environment.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_bytes.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/g_leaves.h"
#include "environment/g_objects.h"
#include "environment/g_sky.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "monsters/g_monsters_spawn.h"
#include "player/g_player_clock.h"
#include "player/g_player_quests.h"
#include "ui/g_ui_messages.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_populate.h"
#include "world/g_dungeon_rooms.h"

// Advances the day clock one step at a time, hangs the hourly, daily and seasonal events on it,
// works out the surface light, and writes and reads the environment record.
// environment_update_time drives the clock: it counts current_time up and runs new_hour at
// next_hour_time, which runs new_day when the hour passes 23, which in turn runs advance_season
// once fifteen days are over. The state is plain globals, filled by init_environmental_sound and
// then overwritten by environment_load for a saved game. A load leaves fields its record lacks as
// they were, so the start has to come first.
KVT_STATE int32_t current_time;
KVT_STATE int32_t next_hour_time;
KVT_STATE int32_t current_hour;
KVT_STATE int32_t current_day;
KVT_STATE int32_t current_season;
KVT_STATE int32_t current_season_day;
KVT_STATE int32_t current_ambient_light;
KVT_STATE int32_t moon_phase;
KVT_STATE bool new_day_pending;
KVT_STATE int32_t night_spawn_timer;
KVT_STATE int32_t night_spawn_count;

namespace {

constexpr int32_t new_game_time = 5400;  // 09:00
constexpr int32_t new_game_hour = 9;
constexpr int32_t noon = 12;
constexpr int32_t invasion_roll_hour = 20;
constexpr int32_t string_new_day = string_id_season_day;
constexpr int32_t string_season_name = string_id_season_spring;
constexpr int32_t string_season_starts = string_id_season_first_day;
constexpr int32_t string_season_late = string_id_season_late;
constexpr int32_t string_season_ends = string_id_season_last_day;
constexpr uint32_t colour_white = 0xFFFFFFFFu;
constexpr uint32_t colour_yellow = 0xFFFFFF00u;
constexpr int32_t rain_chance_range = 1000;
constexpr int32_t rain_chance_hits = 14;  // r <= 14: 15 chances in 1000
constexpr float rain_light_factor = 0.34999999f;
constexpr double light_pi = 3.1415925;

// Covers steps 25200 to 43199, the same span as the night half in environment_light_at.
bool is_night_hour(int32_t hour) { return hour >= 20 || hour <= 5; }

// Every object of the active object list passed to a test; true when any answered true.
template <typename F>
bool for_active_objects(F test) {
  // The walk goes on after a hit because the tests also do work on their object. type_next is read
  // after the test, so a test must leave its unit allocated and linked.
  bool any = false;
  for (unit *u = object_active_list; u; u = u->type_next) {
    if (!KVT_ASSERT_TEXT(u->unit_type == unit_type_object, "object->unit_type == unit_type_object")) continue;
    if (test(u)) any = true;
  }
  return any;
}

void advance_season() {
  const int32_t old_season = current_season;
  // The new season is stored before the refresh calls; the old number is kept because the grass
  // call takes the season to be replaced. Winter wraps to spring: (3 + 1) % 4 = 0.
  current_season = (old_season + 1) % num_seasons;
  dungeon_replace_season_grass(old_season);
  objects_update_seasons_gfx();
  for_active_objects([](unit *u) {
    object_change_season(u, current_season);
    return false;
  });
  rain_fade_volume = rain_intensity;
}

// Runs at midnight, which is step 32400, not at the wrap of the cycle at 06:00. The growth tests
// come before the season can change, so those at the end of a season still run under the old one.
void new_day() {
  current_day += 1;
  current_hour = 0;
  // Only marks the day: environment_update_time announces it later in the same step, when day and
  // season are both up to date.
  new_day_pending = true;
  for_active_objects([](unit *u) {
    object_test_grow(u);
    return false;
  });
  current_season_day += 1;
  if (current_season_day >= season_num_days) {
    current_season_day = 0;
    advance_season();
  }
}

// Rolls only while the rain is waiting, so a shower in progress is left alone. A hit sets
// rain_timer to 60..1859 and does not touch rain_mode. The second draw is made only on a hit, so
// the use of the random source depends on the outcome.
void roll_rain() {
  if (!config.rain || rain_mode != rain_mode_waiting) return;
  const int32_t r = KVT_RAND() % rain_chance_range;
  if (r <= rain_chance_hits) rain_timer = KVT_RAND() % 1800 + 60;
}

void noon_ripening() {
  if (for_active_objects([](unit *u) { return object_test_blossom(u); })) ui_message_add_crops_ready();
  // The phase moves on at noon, not midnight; environment_load relies on this when it derives the
  // phase again. Day 8 gives 7 % 6 = 1.
  moon_phase = (current_day - 1) % 6;
}

void surface_growth() {
  // The mask picks the hours: 7 lets 0, 8 and 16 through, 15 only 0 and 16, so plants grow twice a
  // day instead of three times once corruption has started.
  const int32_t mask = corruption_state == corruption_state_started ? 15 : 7;
  if ((current_hour & mask) == 0) surface_grow_plants();
}

// Rolls at 20:00 for an invasion in the coming night and launches it when its hour arrives. The
// chance, hour and flag live with the player, so they are fetched first and stored back at the end
// of each hourly pass.
void invasions() {
  if (game_style == 1) return;
  int32_t chance = 0, hour = -1, happening = 0;
  if (!player_get_invasion(&chance, &hour, &happening)) return;
  if (current_hour == invasion_roll_hour && player_okay_for_invasions()) {
    happening = 0;
    hour = -1;
    if (invaders_left == 0) {
      if (kvt_rand() % 100 < chance) {
        // The hour is 0..5, so it can't match the current hour 20, and the launch waits until
        // after midnight.
        hour = kvt_rand() % 6;
        happening = 1;
        chance = 0;
      } else {
        // Each failed roll adds 10 points: from 0 the chance reaches 100 after ten failures, and
        // the next roll must succeed. With invaders still left there is no roll and the chance
        // stays.
        chance += 10;
      }
    }
  }
  if (happening) {
    if (hour == -1)
      happening = 0;
    else if (hour == current_hour)
      monster_nightime_invasion();
  }
  player_set_invasion(chance, hour, happening);
}

// The day changes first so that the events below see hour 0 rather than 24. Rain rolls before
// invasions, and as both draw random numbers, swapping them would change the results of a given
// sequence.
void new_hour() {
  current_hour += 1;
  if (current_hour > 23) new_day();
  next_hour_time += hour_time;
  roll_rain();
  if (current_hour == noon) noon_ripening();
  surface_growth();
  invasions();
}

// The story flag silences only the messages; the pending mark is cleared and the vendors are
// refreshed either way.
void announce_new_day() {
  if (player_get_story_flags() & 1u) {
    safestring_create_from_id(&scratch_string, string_new_day);
    safestring_concat_int(&scratch_string, current_day);
    ui_message_add_str(&scratch_string, colour_white, 0);
    if (current_season_day == 0 || current_season_day == season_num_days - 1) {
      environment_season_fill_safestring_info(&scratch_string, false);
      ui_message_add_str(&scratch_string, colour_yellow, 3);
    }
  }
  new_day_pending = false;
  player_set_vendor_refresh(true);
}

// The timer runs down only during night hours, so a rest left at dawn carries over to the next
// evening. It is set again even when the cap of 50 or the killed gatekeeper prevents the spawn.
void night_spawn() {
  if (!is_night_hour(current_hour)) return;
  night_spawn_timer -= 1;
  if (night_spawn_timer > 0) return;
  if (!player_has_killed_gatekeeper() && night_spawn_count <= max_night_spawns - 1) {
    monster_nighttime_spawn();
    night_spawn_count += 1;
  }
  int32_t base = 600, spread = 120;
  // Early days get longer gaps. Day 1 has base 2400 and spread 480, giving 2160..2639 steps; day 4
  // has base 600 and spread 120, giving 540..659, the same as later days.
  if (current_day <= 4) {
    base = (5 - current_day) * 600;
    spread = base / 5;
  }
  night_spawn_timer = base - base / 10 + (spread > 0 ? kvt_rand() % spread : 0);
}

}  // namespace

// Two half sine waves meet at 100: the sun half rises to 250 at step 12600 (13:00), the night half
// dips to 40 at step 34200 (01:00). Adding 0.5 before the floor rounds to nearest.
int32_t environment_light_at(int32_t time) {
  int32_t amplitude = 150, length = sun_time, t = time;
  if (time >= sun_time) {
    amplitude = -60;
    length = night_time;
    t = time - sun_time;
  }
  const float fraction = (float)t / (float)length;
  const float angle = (float)(light_pi * (double)fraction);
  return kvt_ftol(std::floor((double)amplitude * kvt_sin((double)angle) + 100.0 + 0.5));
}

void environment_update_time() {
  current_time += 1;
  if (current_time >= next_hour_time) new_hour();
  // The wrap follows the hour check because step 43200 is also the start of hour 6; wrapping first
  // would reset next_hour_time and lose that hour.
  if (current_time >= total_day_time) {
    current_time = 0;
    next_hour_time = hour_time;
  }
  if (new_day_pending) announce_new_day();
  current_ambient_light = environment_light_at(current_time);
  night_spawn();
}

int32_t environment_get_ambient_light(uint32_t world_id, int32_t zone) {
  if (world_id == world_secret && zone <= 0) return 192;
  if (zone > 0) return 0;
  int32_t light = current_ambient_light;
  // Full rain takes 35 percent: 200 becomes 130. The result can fall below 40, but
  // current_ambient_light itself stays undimmed, so the saved value still passes the range check
  // on loading.
  if (rain_mode != rain_mode_waiting) {
    const float factor = (float)(rain_intensity * rain_light_factor);
    light -= kvt_ftol(std::floor((float)light * factor + 0.5f));
  }
  return light;
}

// The first and last day of a season have their own wording and get no day number, even with
// with_day set. A season out of range leaves text untouched.
void environment_season_fill_safestring_info(safestring *text, bool with_day) {
  if (!KVT_ASSERT_TEXT(current_season >= 0 && current_season < num_seasons, "season_id != invalid_id")) return;
  const int32_t name = string_season_name + current_season, d = current_season_day;
  if (d == 0 || d == season_num_days - 1) {
    safestring_create_from_id(text, d == 0 ? string_season_starts : string_season_ends);
    safestring_concat_from_id(text, name);
    return;
  }
  // Season days 11 to 13 count as late. The number shown starts at 1, so season day 11 reads as
  // 12.
  if (d >= 11) {
    safestring_create_from_id(text, string_season_late);
    safestring_concat_from_id(text, name);
  } else {
    safestring_create_from_id(text, name);
  }
  if (with_day) {
    safestring_concat_from_id(text, string_new_day);
    safestring_concat_int(text, d + 1);
  }
}

// ---- start and free -----------------------------------------------------------------------------

void init_environmental_sound() {
  sky_create_models();
  clouds_set_unit();
  clouds_create(true);
  current_day = 1;
  current_hour = new_game_hour;
  current_time = new_game_time;
  next_hour_time = new_game_time + hour_time;
  // Makes the first clock step announce day 1; environment_load clears it again for a saved game.
  new_day_pending = true;
  night_spawn_count = 0;
  // The same 2160..2639 range that night_spawn gives on day 1.
  night_spawn_timer = KVT_RAND() % 480 + 2160;
  environment_sound_start();
  leaves_and_fireworks_reset();
  rain_mode = rain_mode_waiting;
  rain_timer = 0;
  rain_channel = -1;
  current_season = season_spring;
  current_season_day = 0;
  objects_update_seasons_gfx();
}

void environment_image_init() {
  environment_sound_image_init();
  sky_image_init();
  current_day = 1;
  current_hour = new_game_hour;
  current_time = new_game_time;
  next_hour_time = new_game_time + hour_time;
  // Gives the light a valid value before the first clock step computes it.
  current_ambient_light = environment_light_at(new_game_time);
  leaves_and_fireworks_reset();
}

// ---- the environment record -----------------------------------------------------------------

namespace {

// Record fields by offset.
enum env_field : int32_t {
  // Older records are prefixes of this layout, so existing offsets must stay and a new field can
  // only go at the end.
  env_day = 0,
  env_time = 4,
  env_hour = 8,
  env_next_hour = 12,
  env_light = 16,
  env_night_spawn = 20,
  env_rain_mode = 24,
  env_rain_timer = 28,
  env_season = 32,
  env_season_day = 36
};

int32_t field(const uint8_t *data, env_field at) { return (int32_t)read_u32(data + at); }

void put(uint8_t *data, env_field at, int32_t value) {
  const uint32_t v = (uint32_t)value;
  data[at] = (uint8_t)v;
  data[at + 1] = (uint8_t)(v >> 8);
  data[at + 2] = (uint8_t)(v >> 16);
  data[at + 3] = (uint8_t)(v >> 24);
}

// Each value is stored before its check, so a failure leaves the globals partly overwritten. Step
// 43200 is accepted, and the next clock step wraps it.
bool read_time_part(const uint8_t *data) {
  current_time = field(data, env_time);
  if (!KVT_ASSERT_TEXT(current_time <= total_day_time, "current_time <= total_day_time")) return false;
  current_hour = field(data, env_hour);
  if (!KVT_ASSERT_TEXT(current_hour < 24, "current_hour < 24")) return false;
  next_hour_time = field(data, env_next_hour);
  current_ambient_light = field(data, env_light);
  if (!KVT_ASSERT_TEXT(current_ambient_light >= max_nighttime_ambient,
                       "current_ambient_light >= max_nighttime_ambient"))
    return false;
  return KVT_ASSERT_TEXT(current_ambient_light <= max_daytime_ambient, "current_ambient_light <= max_daytime_ambient");
}

bool read_day(const uint8_t *data, const char *check) {
  current_day = field(data, env_day);
  return KVT_ASSERT_TEXT(current_day >= 1, check);
}

// The rain fields; the timer is kept within what its mode can hold, so a damaged record cannot
// leave a ramp that never ends or an intensity outside 0..1.
bool read_rain(const uint8_t *data) {
  rain_mode = field(data, env_rain_mode);
  if (!KVT_ASSERT_TEXT(rain_mode >= 0, "rain_mode >= 0")) return false;
  if (!KVT_ASSERT_TEXT(rain_mode < num_rain_modes, "rain_mode < num_rain_modes")) return false;
  // The mode must have passed its range check by now, since it selects the timer's limits.
  const int32_t lowest = rain_mode == rain_mode_waiting ? 0 : 1;
  rain_timer = field(data, env_rain_timer);
  if (rain_timer < lowest) rain_timer = lowest;
  if (rain_timer > rain_timer_limit(rain_mode)) rain_timer = rain_timer_limit(rain_mode);
  if (rain_mode != rain_mode_waiting) rain_set_sound_and_clouds();
  return true;
}

bool read_season(const uint8_t *data) {
  current_season = field(data, env_season);
  if (!KVT_ASSERT_TEXT(current_season >= 0, "current_season >= 0")) return false;
  if (!KVT_ASSERT_TEXT(current_season < num_seasons, "current_season < num_seasons")) return false;
  current_season_day = field(data, env_season_day);
  if (!KVT_ASSERT_TEXT(current_season_day >= 0, "current_season_day >= 0")) return false;
  return KVT_ASSERT_TEXT(current_season_day < season_num_days, "current_season_day < season_num_days");
}

// This shortest record ends at the night timer, so rain and season keep what the start set.
bool env_load_v0(const uint8_t *data) {
  if (!read_day(data, "current_day >= 1") || !read_time_part(data)) return false;
  night_spawn_timer = field(data, env_night_spawn);
  return true;
}

// Takes versions 1 to 7, not just 1 and 2. They hold no season, so it is derived from the day: day
// 47 gives season 47 / 15 = 3 and season day 47 % 15 = 2.
bool env_load_v1_and_2(const uint8_t *data) {
  if (!read_day(data, "env_save->current_day >= 1") || !read_time_part(data)) return false;
  night_spawn_timer = field(data, env_night_spawn);
  if (!read_rain(data)) return false;
  current_season = (current_day / season_num_days) % num_seasons;
  current_season_day = current_day % season_num_days;
  return true;
}

// With an account town the record is split over two loads: the town supplies time and season, the
// world supplies day, night timer and rain. Each load must leave the other's fields alone.
bool env_load_v3(const uint8_t *data, int32_t part) {
  if (part != environment_load_world && !read_time_part(data)) return false;
  if (part != environment_load_town) {
    if (!read_day(data, "env_save->current_day >= 1")) return false;
    night_spawn_timer = field(data, env_night_spawn);
    if (!read_rain(data)) return false;
  }
  return part == environment_load_world || read_season(data);
}

void restore_season_look(uint32_t version) {
  if (version < environment_art_version) {
    // The loop skips the current season, so version 1 needs this extra call for autumn grass to be
    // replaced when autumn is current.
    if (version == 1) dungeon_replace_season_grass(season_autumn);
    for (int32_t s = 0; s < num_seasons; s++)
      if (s != current_season) dungeon_replace_season_grass(s);
  }
  objects_update_seasons_gfx();
}

}  // namespace

int32_t environment_record_size_for_version(uint32_t version) {
  if (version == 0) return environment_record_size_v0;
  return version < environment_full_version ? environment_record_size_v1 : environment_record_size;
}

// Writes the full 40 bytes in the newest layout; the caller's buffer must have room for them, as
// no size is passed.
int32_t environment_save(uint8_t *data) {
  if (!KVT_ASSERT_TEXT(data != nullptr, "save_data")) return 0;
  put(data, env_day, current_day);
  put(data, env_time, current_time);
  put(data, env_hour, current_hour);
  put(data, env_next_hour, next_hour_time);
  put(data, env_light, current_ambient_light);
  put(data, env_night_spawn, night_spawn_timer);
  put(data, env_rain_mode, rain_mode);
  put(data, env_rain_timer, rain_timer);
  put(data, env_season, current_season);
  put(data, env_season_day, current_season_day);
  return environment_record_size;
}

bool environment_load(const uint8_t *data, int32_t size, uint32_t version, int32_t part) {
  if (!KVT_ASSERT_TEXT(data != nullptr, "load_data")) return false;
  if (!KVT_ASSERT_TEXT(size >= environment_record_size_for_version(version), "size >= env_save_size")) return false;
  bool okay;
  if (version == 0)
    okay = env_load_v0(data);
  else if (version < environment_full_version)
    okay = env_load_v1_and_2(data);
  else
    okay = env_load_v3(data, part);
  if (!KVT_ASSERT(okay)) return false;
  new_day_pending = false;
  rain_fade_volume = rain_intensity;
  const int32_t phase = (current_day - 1) % 6;
  // Before noon the phase is still the previous day's, and adding 5 steps back by one without
  // going negative: day 1 at 09:00 gives 5. Day and hour can come from separate loads, so this is
  // worked out again after each.
  moon_phase = current_hour >= noon ? phase : (phase + 5) % 6;
  // The world part brings no season, so the season's look is left to the load that does.
  if (part == environment_load_world) return true;
  restore_season_look(version);
  return true;
}
