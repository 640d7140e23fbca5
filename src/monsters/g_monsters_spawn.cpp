// Monster spawning: the classes of each zone, unique monsters with their minions, the single
// night monsters near the surface and the night-time town invasion.
#include "monsters/g_monsters_spawn.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "game/g_loading.h"
#include "items/item_defs.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/g_npcs.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "ui/g_ui_messages.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_rooms.h"
#include "world/g_rlg.h"

// Indexed by world, then zone. Each create function below rewrites the row of its own world and
// leaves the others as they are.
KVT_STATE monster_spawn_group monster_spawn_groups[num_spawn_group_worlds][num_spawn_group_zones];

namespace {
constexpr int32_t num_first_names = 14, num_second_names = 14, num_third_names = 9;
// clang-format off
const uint32_t unique_first_names[num_first_names] = {
  1130, 1131, 1132, 1133, 1134, 1135, 1136, 1137, 1138, 4057, 4058, 4059, 4066, 4067};
const uint32_t unique_second_names[num_second_names] = {
  1139, 1140, 1141, 1142, 1143, 1144, 1145, 1146, 1147, 4060, 4061, 4062, 4068, 4069};
const uint32_t unique_third_names[num_third_names] = {1148, 1149, 1150, 1151, 1152, 1153, 4063, 4064, 4065};
// Tried in cyclic order from a random start by minion_position; all of them keep the unique's
// height.
const vector2d minion_offsets[4] = {{-2.0f, 0.0f}, {2.0f, 0.0f}, {-1.0f, 0.0f}, {1.0f, 0.0f}};
const int32_t night_classes[3] = {2, 0, 1};
// clang-format on
constexpr uint32_t minion_third_name = 3661;
constexpr float spot_width = 1.2f, spot_height = 2.75f;
// Bounds the tries for one spot and also sizes the list of invaders made, so the number of
// attempts must not exceed it.
constexpr int32_t max_invasion_attempts = 20;

// Fills the groups of the zones of one world from the class rows' zone field (zone_of) or, with
// random groups, four classes with a nightmare kind per zone, none twice.
void fill_groups(monster_spawn_group *groups, int32_t num_zones, int32_t random_groups,
                 int32_t (*zone_of)(const monster_definition_data &)) {
  // Clears every zone of the world, also those beyond num_zones, so unused zones and early returns
  // leave empty groups instead of old ones.
  for (int32_t z = 0; z < num_spawn_group_zones; z++) groups[z].num_monster_types = 0;
  if (!monster_definitions) return;
  if (random_groups) {
    picker_size = 0;
    for (int32_t c = 0; c < num_monster_definitions; c++)
      if (monster_definitions[c].nightmare) picker_add(c);
    // Removing each choice keeps classes unique across all zones, which takes four nightmare
    // classes per zone. When the picker runs dry the slot holds invalid_id, yet the count is still
    // 4.
    for (int32_t z = 0; z < num_zones; z++) {
      for (int32_t i = 0; i < 4; i++) {
        int32_t c = (int32_t)invalid_id;
        if (KVT_ASSERT_TEXT(picker_size > 0, "picker_size > 0")) {
          c = picker_choose();
          picker_remove_value(c);
        }
        groups[z].monster_types[i] = c;
      }
      groups[z].num_monster_types = 4;
    }
    return;
  }
  for (int32_t z = 0; z < num_zones; z++) {
    int32_t index = 0;
    for (int32_t c = 0; c < num_monster_definitions; c++) {
      if (zone_of(monster_definitions[c]) != z) continue;
      // Leaving here keeps the count of this zone and of the later ones at 0, because a count is
      // written only after its zone is complete.
      if (!KVT_ASSERT_TEXT(index < max_monster_types_per_zone, "index < max_monster_types_per_zone")) return;
      groups[z].monster_types[index++] = c;
    }
    groups[z].num_monster_types = index;
  }
}

// The first row of a column of the main world, from row 2 down, whose tile is not empty.
int32_t ground_row(int32_t column) {
  // A missing tile ends the search like a filled one. A column empty all the way down returns
  // irlg_height.
  int32_t r = 2;
  for (; r < irlg_height; r++) {
    const dungeon_location *t = dungeon_tile(world_main, column, r);
    if (!t || t->tile[0] != 0) break;
  }
  return r;
}

bool spot_blocked(const vector2d &p) {
  return dungeon_test_box_area(world_main, &p, spot_width, spot_height, solid_tile_mask) != 0;
}

// The columns around the corrupted band, into the picker.
void fill_surface_columns() {
  picker_size = 0;
  const int32_t end = (corruption_right + 7) & (world_columns_count - 1);
  // Runs from corruption_left - 8 to corruption_right + 6, the end being exclusive: 100 and 120
  // give columns 92 to 126. The mask wraps past the seam and needs a power of two as the column
  // count; the loop tests != because a wrapped end can be smaller than the start.
  for (int32_t c = (corruption_left - 8) & (world_columns_count - 1); c != end; c = (c + 1) & (world_columns_count - 1))
    picker_add(c);
}

int32_t night_level(float y) {
  const int32_t depth = (int32_t)std::floor(y);
  const int32_t rows = world_get_end_zones(world_main, game_globals.difficulty);
  if (!KVT_ASSERT_TEXT(depth < rows, "depth < world_end_zones") || rows <= 0) return 3;
  const int32_t range = world_level_range[world_main];
  // Scales depth to the world's level range: depth 10 of 50 rows with range 20 gives 4 + 1 = 5,
  // added to the world's first level. The product is 64-bit so that it cannot overflow.
  const int32_t by_depth = (int32_t)((int64_t)depth * range / rows) + 1;
  const int32_t level = (by_depth < range ? by_depth : range) + world_level_start[world_main];
  return level < 3 ? 3 : (level > 100 ? 100 : level);
}

void name_unique(monster_custom_data *mcd) {
  // Three independent draws, 14 x 14 x 9 = 1764 combinations, so two uniques can share a name.
  mcd->name_string_ids[0] = unique_first_names[KVT_RAND() % num_first_names];
  mcd->name_string_ids[1] = unique_second_names[KVT_RAND() % num_second_names];
  mcd->name_string_ids[2] = unique_third_names[KVT_RAND() % num_third_names];
}

void refresh_unique_hit_points(unit *m, monster_custom_data *mcd) {
  // Order matters: the unique's stats come first, then the base hit points set both maximum and
  // current health, then the final stats are worked out. Callers set the flags and unique_power
  // beforehand.
  monster_unique_stats(m);
  mcd->max_hit_points = m->stats.hit_points = monster_calculate_base_max_hps(m);
  monster_calc_stats(m);
}

vector2d minion_position(uint32_t world_id, const vector2d &around) {
  // Start 2 tries offsets 2, 3, 0, 1. If all four are blocked the minion shares the unique's own
  // position.
  const int32_t r = kvt_rand() % 4;
  for (int32_t k = 0; k < 4; k++) {
    const vector2d &o = minion_offsets[(r + k) % 4];
    const vector2d p{around.x + o.x, around.y + o.y};
    if (dungeon_test_box_area(world_id, &p, 2.0f, 3.0f, solid_tile_mask) == 0) return p;
  }
  return around;
}
}  // namespace

void create_main_spawn_groups(int32_t random_groups) {
  fill_groups(monster_spawn_groups[world_main], num_spawn_group_zones, random_groups,
              [](const monster_definition_data &d) { return d.zone; });
}

void create_badlands_spawn_groups(int32_t random_groups) {
  // Fills only the badlands' own zones; the remaining groups of that world stay empty.
  fill_groups(monster_spawn_groups[world_badlands], num_badlands_spawn_zones, random_groups,
              [](const monster_definition_data &d) { return d.badlands_zone; });
}

// ---- uniques ------------------------------------------------------------------------------------------

void monster_make_unique_minion(uint32_t minion_id, uint32_t unique_id) {
  if (!KVT_ASSERT_TEXT(minion_id != invalid_id, "monster_id != invalid_id")) return;
  unit *minion = nullptr, *unique = nullptr;
  monster_custom_data *mcd = monster_id_get_custom_data(minion_id, &minion);
  if (!KVT_ASSERT_TEXT(minion, "monster") || !KVT_ASSERT_TEXT(mcd, "mcd")) return;
  if (!KVT_ASSERT_TEXT(unique_id != invalid_id, "unique_id != invalid_id")) return;
  monster_custom_data *bcd = monster_id_get_custom_data(unique_id, &unique);
  if (!KVT_ASSERT_TEXT(unique, "boss") || !KVT_ASSERT_TEXT(bcd, "bcd")) return;
  mcd->flags |= monster_flags_unique_minion | monster_flags_named;
  // The first two name parts and the power come from the unique, so it must be named before its
  // minions are made; the third part is the same for all minions.
  mcd->name_string_ids[0] = bcd->name_string_ids[0];
  mcd->name_string_ids[1] = bcd->name_string_ids[1];
  mcd->name_string_ids[2] = minion_third_name;
  mcd->unique_power = bcd->unique_power;
  refresh_unique_hit_points(minion, mcd);
}

uint32_t monster_create_unique_in_room(int32_t unique_index, int32_t zone, const vector2d *position, uint32_t room_id,
                                       int32_t level, int32_t *num_minions) {
  if (!KVT_ASSERT(unique_index >= 0) || !KVT_ASSERT(unique_index < max_unique_monsters)) return invalid_id;
  if (!KVT_ASSERT(zone >= 0) || !KVT_ASSERT_TEXT(zone < num_spawn_group_zones, "zone < num_zones")) return invalid_id;
  if (!KVT_ASSERT_TEXT(position, "position")) return invalid_id;
  picker_size = 0;
  for (int32_t c = 0; monster_definitions && c < num_monster_definitions; c++)
    if (monster_definitions[c].can_be_unique) picker_add(c);
  const uint32_t world_id = dungeon_room_get_world_id(room_id);
  const int32_t monster_class = picker_choose();
  const uint32_t unique_id = monster_create(monster_class, world_id, position, (int32_t)room_id, level);
  unit *unique = nullptr;
  monster_custom_data *mcd = monster_id_get_custom_data(unique_id, &unique);
  // A failure here does not end the function: the minions are still created, but
  // monster_make_unique_minion refuses each one without a valid unique, and they stay ordinary
  // monsters.
  if (KVT_ASSERT_TEXT(unique_id != invalid_id, "monster_id != invalid_id") && KVT_ASSERT_TEXT(unique, "monster") &&
      KVT_ASSERT_TEXT(mcd, "mcd")) {
    mcd->flags |= monster_flags_unique | monster_flags_named;
    create_unique_texture(unique_index, monster_class);
    // The model id is read from the slot that create_unique_texture has just filled, so the two
    // lines cannot be swapped.
    unique->model_id = unique_gfx[unique_index].model_id;
    name_unique(mcd);
    mcd->unique_power = KVT_RAND() % max_unique_monsters_power;
    refresh_unique_hit_points(unique, mcd);
  }
  // Three to five minions. The caller is told the number planned, even if some creations fail.
  const int32_t n = KVT_RAND() % 3 + 3;
  if (num_minions) *num_minions = n;
  const vector2d around = unique ? unique->position : *position;
  for (int32_t i = 0; i < n; i++) {
    const vector2d p = minion_position(world_id, around);
    const uint32_t minion = monster_create(monster_class, world_id, &p, (int32_t)room_id, level);
    monster_make_unique_minion(minion, unique_id);
  }
  return unique_id;
}

// ---- the night ---------------------------------------------------------------------------------------

void monster_nighttime_spawn() {
  fill_surface_columns();
  const int32_t monster_class = night_classes[KVT_RAND() % 3];
  if (picker_size <= 0) return;  // no columns: no spot, nothing made
  const monster_definition_data *def =
      (monster_definitions && monster_class < num_monster_definitions) ? &monster_definitions[monster_class] : nullptr;
  // The first free spot gets the one monster. Blocked columns stay in the picker and may be drawn
  // again; after six blocked tries nothing spawns.
  for (int32_t attempt = 0; attempt < 6; attempt++) {
    const int32_t c = picker_entries[kvt_rand() % picker_size];
    const int32_t r = ground_row(c);
    // The middle of the column, a hair above the ground tile so that the box does not touch it:
    // ground row 12 gives y 11.9999, or 7.4999 for a flier.
    const vector2d spot{(float)c + 0.5f, (float)r - 0.0001f - ((def && def->flies) ? 4.5f : 0.0f)};
    if (spot_blocked(spot)) continue;
    const uint32_t id = monster_create(monster_class, world_main, &spot, -1, night_level(spot.y));
    monster_custom_data *mcd = monster_id_get_custom_data(id, nullptr);
    if (KVT_ASSERT_TEXT(mcd, "monster")) {
      mcd->flags |= monster_flags_aggravated;
      dust(world_main, &spot, 10, 0xFF2C221Bu, true, 30);
    }
    return;
  }
}

namespace {
int32_t invasion_level() {
  // The highest level among the players present, and never below 3.
  int32_t level = 3;
  for (const client_data &slot : client) {
    if (slot.player_id == invalid_id) continue;
    unit *p = (slot.player_id & ~unit_id_mask) ? nullptr : unit_from_id(slot.player_id);
    if (!KVT_ASSERT_TEXT(p && p->unit_type == unit_type_player, "player")) continue;
    if (p->level > level) level = p->level;
  }
  return level;
}

int32_t invader_class(int32_t attempt, int32_t level) {
  // The first attempt has classes of its own: 5, or from level 50 on an even chance of 55.
  if (attempt == 0) return (level >= 50 && kvt_rand() % 1000 < 500) ? 55 : 5;
  const int32_t v = kvt_rand();
  if (level <= 24) return v % 1000 < 500 ? 11 : 6;
  if (level <= 74) {
    // Three equal shares of 300: 0 to 299 gives 11, 300 to 599 gives 53, 600 to 899 gives 6.
    if (v % 900 < 300) return 11;
    return v % 900 > 599 ? 6 : 53;
  }
  const int32_t w = v % 1000;
  return w < 250 ? 11 : (w < 500 ? 53 : (w < 750 ? 56 : 6));
}

// A free spot on the surface for an invader; false after twenty blocked tries.
bool invader_spot(bool flies, vector2d *spot, int32_t *column) {
  for (int32_t tries = 0; tries < max_invasion_attempts; tries++) {
    if (picker_size <= 0) return false;
    const int32_t c = picker_choose();
    const int32_t r = ground_row(c);
    // The row above the ground, but at least 10: ground row 20 gives y 19.9999, while ground row 5
    // gives 10.9999, which may lie inside the ground and lead to the search below.
    const int32_t g = r - 1 > 10 ? r - 1 : 10;
    vector2d p{(float)c + 0.5f, (float)(g + 1) - 0.0001f - (flies ? 4.5f : 0.0f)};
    if (spot_blocked(p)) {
      if (g > 79) continue;
      // Goes down by 3 until the box is free, then by 1 until it is blocked, and back up by 1 to
      // stand on that floor: 10.9999 blocked, 13.9999 and 14.9999 free, 15.9999 blocked gives
      // 14.9999. The guards end both loops if no change is found.
      for (int32_t guard = 0; guard < irlg_height && spot_blocked(p); guard++) p.y += 3.0f;
      for (int32_t guard = 0; guard < irlg_height && !spot_blocked(p); guard++) p.y += 1.0f;
      p.y -= 1.0f;
    }
    *spot = p;
    *column = c;
    return true;
  }
  return false;
}
}  // namespace

void monster_nightime_invasion() {
  const int32_t level = invasion_level();
  fill_surface_columns();
  // 15 to 20 attempts, which just fits the made array.
  const int32_t attempts = KVT_RAND() % 6 + 15;
  uint32_t made[max_invasion_attempts];
  int32_t j = 0;
  for (int32_t attempt = 0; attempt < attempts; attempt++) {
    const int32_t monster_class = invader_class(attempt, level);
    const bool flies =
        monster_definitions && monster_class < num_monster_definitions && monster_definitions[monster_class].flies;
    vector2d spot;
    int32_t column = 0;
    // A failed search still uses up the attempt; if it was the first, this invasion has no invader
    // of the first attempt's kind.
    if (!invader_spot(flies, &spot, &column)) continue;
    // Taking the column out keeps later invaders from landing in the same one.
    picker_remove_value(column);
    const uint32_t id = monster_create(monster_class, world_main, &spot, -1, level);
    monster_custom_data *mcd = monster_id_get_custom_data(id, nullptr);
    if (!KVT_ASSERT_TEXT(mcd, "monster")) {
      // The invasion does not start: the invaders made so far are ordinary monsters, never
      // flagged invaders that no count knows of.
      for (int32_t i = 0; i < j; i++) {
        monster_custom_data *other = monster_id_get_custom_data(made[i], nullptr);
        if (other) other->flags &= ~monster_flags_invader;
      }
      return;
    }
    mcd->flags |= monster_flags_invader | monster_flags_aggravated;
    made[j++] = id;
  }
  if (KVT_ASSERT_TEXT(j > 0, "invader_count > 0") && KVT_ASSERT_TEXT(j < 50, "invader_count < 50")) {
    // Added to the count instead of replacing it, so invaders still left from before remain
    // counted.
    invaders_left += j;
    npcs_start_invasion(j);
  }
  ui_message_add_id(97, 0xFFFF0000u, 3);
  // Picks one of the four texts 98 to 101 at random.
  ui_message_add_monster_msg_id(137, 98 + kvt_rand() % 4);
}
