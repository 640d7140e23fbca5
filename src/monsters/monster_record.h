// The monster record: what a monster unit keeps in its custom-data area, and its flag bits.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ec_matrix.h"
#include "units/g_units.h"

// ---- The monster record ---------------------------------------------------------------------------
//
// The first 2112 bytes of a monster unit's custom data, saved byte for byte with the unit, so
// every offset is part of the save format. Ids are unit or particle ids, invalid_id when unset.
// Every byte not written by creation is zero; the 28 trailing dwords are all invalid_id.
// boss_* fields mean what the kind's own set-up and behaviour make of them.

constexpr int num_boss_vars = 8;
// Sets the length of snake_list: 128 vectors of 8 bytes take 1024 bytes, from 360 to 1383. Another
// length would move base_stats and all that follows, and the offset checks below would stop the
// build.
constexpr int max_snake_list = 128;
constexpr int num_monster_particles = 8;

// Fields can't be inserted, reordered or resized freely: one more int32_t at the front would shift
// each later field by 4 bytes and make existing saves read wrongly. New data has to take its space
// from a reserved range.
struct monster_custom_data {
  uint32_t flags;  // monster_flags_*
  int32_t spawn_tile_x;
  int32_t spawn_tile_y;
  uint32_t room_id;  // room of the level generator, invalid_id none
  float velocity_factor;
  uint32_t fire_emitter_id;  // the flames of a burning monster, invalid_id none (reset on load)
  // Slots are unset one by one, so a loop over the eight must test each for invalid_id. They fill
  // bytes 24 to 55.
  uint32_t particle_ids[num_monster_particles];
  int32_t hit_flash_ticks;
  int32_t reserved_60;
  int32_t wander_mode;
  int32_t seek_mode;
  int32_t reserved_72;
  // Compare with invalid_id before looking the unit up; 0 does not mean "no target".
  uint32_t target_id;
  int32_t lost_sight_timer;
  int32_t wall_walk_state;
  int32_t attack_timer;
  int32_t attack_rate;
  vector2d end_of_wand;
  vector2d wand_direction;
  float wand_angle;
  int32_t idle_timer;
  int32_t wander_range;
  float bob_angle;
  float bob_offset;
  int32_t fly_timer;
  int32_t spawn_count;
  int32_t max_hit_points;
  int32_t hp_bar_ticks;
  uint32_t hp_bar;
  vector2d hp_bar_position;
  uint32_t hp_bar_black;
  vector2d hp_bar_black_position;
  int32_t regen_interval;
  // num_boss_vars sizes all five boss arrays together: 8 + 32 + 32 + 64 + 32 = 168 bytes, from 176
  // to 343. The eight one-byte entries end at 184, a multiple of 4, so no padding comes before
  // boss_ints.
  uint8_t boss_bools[num_boss_vars];
  int32_t boss_ints[num_boss_vars];
  float boss_floats[num_boss_vars];
  vector2d boss_vectors[num_boss_vars];
  uint32_t boss_dwords[num_boss_vars];
  uint32_t name_string_ids[3];
  int32_t unique_power;  // 0..9
  vector2d snake_list[max_snake_list];
  // A whole unit_stats held by value, 472 bytes from 1384 to 1855. A change to the size of
  // unit_stats therefore changes this record and its save layout too.
  unit_stats base_stats;
  int32_t nightmare_value;
  vector2d yank_direction;
  float yank_speed;
  int32_t yank_saved_flag;
  int32_t reserved_1876;
  int32_t spray_ticks;
  int32_t saved_buff_count;
  // Room for new fields: if this array shrinks by as much as a new field takes, force_draw_next
  // stays at 1984. Such a field reads as zero in existing records.
  uint8_t reserved_1888[96];
  uint32_t force_draw_next;
  uint32_t idle_sound_channel;
  uint32_t knockback_source_id;
  uint32_t master_id;
  // 28 ids of 4 bytes fill 2000 to 2111. Unlike reserved_1888 they hold invalid_id, not zero, so a
  // field taken from here suits an id, and a counter would not start at 0.
  uint32_t reserved_ids[28];  // all invalid_id
};
static_assert(sizeof(monster_custom_data) == 2112);
// The record lies over the unit's custom-data area; a larger one would run past its end into other
// memory.
static_assert(sizeof(monster_custom_data) <= unit_custom_data_size);
// reserved_60, reserved_72 and reserved_1876 have no check of their own, but their neighbours pin
// them: hit_flash_ticks at 56 and wander_mode at 64 leave exactly 4 bytes for reserved_60.
static_assert(offsetof(monster_custom_data, flags) == 0);
static_assert(offsetof(monster_custom_data, spawn_tile_x) == 4);
static_assert(offsetof(monster_custom_data, spawn_tile_y) == 8);
static_assert(offsetof(monster_custom_data, room_id) == 12);
static_assert(offsetof(monster_custom_data, velocity_factor) == 16);
static_assert(offsetof(monster_custom_data, fire_emitter_id) == 20);
static_assert(offsetof(monster_custom_data, particle_ids) == 24);
static_assert(offsetof(monster_custom_data, hit_flash_ticks) == 56);
static_assert(offsetof(monster_custom_data, wander_mode) == 64);
static_assert(offsetof(monster_custom_data, seek_mode) == 68);
static_assert(offsetof(monster_custom_data, target_id) == 76);
static_assert(offsetof(monster_custom_data, lost_sight_timer) == 80);
static_assert(offsetof(monster_custom_data, wall_walk_state) == 84);
static_assert(offsetof(monster_custom_data, attack_timer) == 88);
static_assert(offsetof(monster_custom_data, attack_rate) == 92);
static_assert(offsetof(monster_custom_data, end_of_wand) == 96);
static_assert(offsetof(monster_custom_data, wand_direction) == 104);
static_assert(offsetof(monster_custom_data, wand_angle) == 112);
static_assert(offsetof(monster_custom_data, idle_timer) == 116);
static_assert(offsetof(monster_custom_data, wander_range) == 120);
static_assert(offsetof(monster_custom_data, bob_angle) == 124);
static_assert(offsetof(monster_custom_data, bob_offset) == 128);
static_assert(offsetof(monster_custom_data, fly_timer) == 132);
static_assert(offsetof(monster_custom_data, spawn_count) == 136);
static_assert(offsetof(monster_custom_data, max_hit_points) == 140);
static_assert(offsetof(monster_custom_data, hp_bar_ticks) == 144);
static_assert(offsetof(monster_custom_data, hp_bar) == 148);
static_assert(offsetof(monster_custom_data, hp_bar_position) == 152);
static_assert(offsetof(monster_custom_data, hp_bar_black) == 160);
static_assert(offsetof(monster_custom_data, hp_bar_black_position) == 164);
static_assert(offsetof(monster_custom_data, regen_interval) == 172);
static_assert(offsetof(monster_custom_data, boss_bools) == 176);
static_assert(offsetof(monster_custom_data, boss_ints) == 184);
static_assert(offsetof(monster_custom_data, boss_floats) == 216);
static_assert(offsetof(monster_custom_data, boss_vectors) == 248);
static_assert(offsetof(monster_custom_data, boss_dwords) == 312);
static_assert(offsetof(monster_custom_data, name_string_ids) == 344);
static_assert(offsetof(monster_custom_data, unique_power) == 356);
static_assert(offsetof(monster_custom_data, snake_list) == 360);
static_assert(offsetof(monster_custom_data, base_stats) == 1384);
static_assert(offsetof(monster_custom_data, nightmare_value) == 1856);
static_assert(offsetof(monster_custom_data, yank_direction) == 1860);
static_assert(offsetof(monster_custom_data, yank_speed) == 1868);
static_assert(offsetof(monster_custom_data, yank_saved_flag) == 1872);
static_assert(offsetof(monster_custom_data, spray_ticks) == 1880);
static_assert(offsetof(monster_custom_data, saved_buff_count) == 1884);
static_assert(offsetof(monster_custom_data, reserved_1888) == 1888);
static_assert(offsetof(monster_custom_data, force_draw_next) == 1984);
static_assert(offsetof(monster_custom_data, idle_sound_channel) == 1988);
static_assert(offsetof(monster_custom_data, knockback_source_id) == 1992);
static_assert(offsetof(monster_custom_data, master_id) == 1996);
static_assert(offsetof(monster_custom_data, reserved_ids) == 2000);

// Bits of monster_custom_data.flags.
// clang-format off
constexpr uint32_t monster_flags_aggravated    = 0x00000001u;
constexpr uint32_t monster_flags_wall_walker   = 0x00000002u;
constexpr uint32_t monster_flags_special       = 0x00000004u;
constexpr uint32_t monster_flags_unselectable  = 0x00000008u;
constexpr uint32_t monster_flags_no_hp_bar     = 0x00000010u;
constexpr uint32_t monster_flags_sees_walls    = 0x00000020u;
constexpr uint32_t monster_flags_places_blocks = 0x00000040u;
constexpr uint32_t monster_flags_digger        = 0x00000080u;
// A four-bit number, not a single flag: kind 3 is stored as 0x300 and read back with (flags &
// mask) >> 8. It has room for 0 to 15, and the old bits must be cleared before another kind is
// stored, or the two would mix.
constexpr uint32_t monster_flags_nightmare     = 0x00000F00u;  // nightmare kind << 8
// Bits 12 to 25 and bit 28 have no name in this list. The flags are saved with the unit, so moving
// a named bit would change the meaning of existing saves.
constexpr uint32_t monster_flags_unique_minion = 0x04000000u;
constexpr uint32_t monster_flags_named         = 0x08000000u;
constexpr uint32_t monster_flags_invader       = 0x20000000u;
constexpr uint32_t monster_flags_unique        = 0x40000000u;
constexpr uint32_t monster_flags_boss          = 0x80000000u;
// clang-format on
