// Rooms during play, the room and portal queries, and the corruption band.
#include "world/g_dungeon_rooms.h"

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/g_objects.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_messages.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"
#include "world/g_rlg.h"
#include "world/world_local.h"

namespace {

// Turns kills, scrolls and world steps into changes of the tile worlds. Room calls take an id,
// test it with room_ok and then use the entry in dungeon_rooms; a room's monster counter has to
// reach zero before its chest or boss exit can appear. The corruption calls share
// corruption_state, corruption_timer and two edge columns, which lie on a ring of irlg_width
// columns and wrap by masking. Random choices go through one shared picker list, so each user
// empties it with picker_size = 0 before filling it.
constexpr uint32_t rare_chest_attribute = 0x1000000u;
constexpr int32_t string_room_chest = string_id_msg_room_chest;
constexpr uint32_t sound_room_chest = sound_wand_fire;
constexpr uint32_t chest_dust_colour = 0xFFFFEE79u;
constexpr int32_t max_scroll_candidates = 32;
constexpr int32_t scroll_row_reach = 63;
constexpr int32_t scroll_mapped_percent = 15;
constexpr int32_t quest_corruption = 8, quest_corruption_shared_town = 46;
constexpr int32_t corruption_spawn_level = 3;
// Tries of the corruption monster's fallback search before it gives up.
constexpr int32_t max_corruption_monster_tries = 100000;

// The rooms the table holds: the generator's count, never more than the table's slots.
uint32_t rooms_held() {
  const int32_t n = rlg_data.num_rooms;
  if (n <= 0) return 0;
  // Too large a count is reported and cut to the table's size, which keeps loops and id checks
  // built on it inside dungeon_rooms.
  if (!KVT_ASSERT_TEXT(n <= max_dungeon_rooms, "rlg_data.num_rooms <= max_rooms")) return max_dungeon_rooms;
  return (uint32_t)n;
}

bool room_ok(uint32_t room_id) {
  if (!KVT_ASSERT_TEXT(room_id != invalid_id, "room_id != invalid_id")) return false;
  return KVT_ASSERT_TEXT(room_id < rooms_held(), "room_id < (dword)rlg_data.num_rooms");
}

// Places the chest of a room at the standing position of its chest location; its id.
uint32_t place_room_chest(const dungeon_room &room) {
  // The player is used here without a null test; dungeon_room_monster_killed makes that test
  // before it calls.
  const unit *player = player_get_unit();
  const int32_t d = KVT_RAND();
  // The chance is out of 100 and compared with the last two digits of the draw: 117 leaves 17, a
  // rare chest with the attribute (17 < 25) and an ordinary one without it (17 >= 10).
  const int32_t chance = (player->stats.attribute2_flags & rare_chest_attribute) ? 25 : 10;
  const int32_t object_class = d % 100 < chance ? object_class_closed_rare_chest : object_class_closed_chest;
  const vector2d spot = dungeon_standing_position(room.chest_location.x, room.chest_location.y);
  const uint32_t chest_id = object_create(room.world, &spot, object_class, 0);
  KVT_ASSERT_TEXT(chest_id != invalid_id, "chest_id != invalid_id");
  ui_message_add_id(string_room_chest, 0xFFFFFFFFu, 0);
  channel_play(sound_room_chest, 1.0f);
  dust(room.world, &spot, 10, chest_dust_colour, false, 60);
  return chest_id;
}

// Looks at the row under the chest: for a chest at (100, 50) the tiles are (101, 51), (100, 51)
// and (99, 51). One platform or block is enough, and a tile that cannot be found gives no support.
bool chest_has_floor(uint32_t world_id, ivector2d c) {
  for (int32_t dx = 1; dx >= -1; dx--) {
    const dungeon_location *t = dungeon_tile(world_id, c.x + dx, c.y + 1);
    if (t && ((t->flags & dbits_platforms) || tile_id_is_block(t->tile[tile_layer_fore]))) return true;
  }
  return false;
}

int32_t mapped_percent(uint32_t world_id, const ibox &b) {
  const int32_t w = b.lr.x - b.ul.x, h = b.lr.y - b.ul.y;
  // An empty or inverted box counts as fully mapped, which avoids a division by zero and keeps
  // such a room above the scroll's 15 percent limit.
  if (w <= 0 || h <= 0) return 100;
  int32_t mapped = 0;
  for (int32_t y = b.ul.y; y < b.lr.y; y++)
    for (int32_t x = b.ul.x; x < b.lr.x; x++) {
      const dungeon_location *t = dungeon_tile(world_id, x, y);
      if (t && (t->flags & dbits_mapped)) mapped++;
    }
  // Rounds down: a box of 20 by 10 tiles with 31 mapped gives 3100 / 200 = 15 and still passes the
  // scroll's limit, while 32 gives 16 and does not.
  return (int32_t)((int64_t)mapped * 100 / ((int64_t)w * h));
}

int32_t room_centre_row(const ibox &b) { return b.ul.y + (int32_t)((uint32_t)(b.lr.y - b.ul.y) / 2); }

// Whether columns x - 1..x + 1 of rows y - 3..y lie in the world and hold no solid tile.
bool corruption_box_free(int32_t x, int32_t y) {
  for (int32_t row = y - 3; row <= y; row++) {
    // The row test has to come first because the tile pointer below is used without a null test. A
    // y under 3 fails here, since the box reaches three rows up.
    if (row < 0 || row >= irlg_height) return false;
    for (int32_t dx = -1; dx <= 1; dx++)
      if (dungeon_tile(world_main, x + dx, row)->flags & dbits_collide) return false;
  }
  return true;
}

unit *monster_of_class_in(unit *list, int32_t monster_class) {
  int32_t walked = 0;
  for (unit *u = list; u; u = u->type_next) {
    // The walk is bounded so that a list linked into a loop ends with a report and null instead of
    // hanging.
    if (!KVT_ASSERT_TEXT(walked++ < max_units, "monster list ends")) return nullptr;
    if (u->unit_class == monster_class) return u;
  }
  return nullptr;
}

bool npc_of_class_exists(int32_t npc_class) {
  int32_t walked = 0;
  for (unit *u = npc_list; u; u = u->type_next) {
    if (!KVT_ASSERT_TEXT(walked++ < max_units, "npc list ends")) return false;
    if (u->unit_class == npc_class) return true;
  }
  return false;
}

// The corruption NPC's spot in column x: its first open grass-prop row 7..319 when the three
// columns around stand open there on solid ground; -1 when there is none.
int32_t corruption_npc_row(int32_t x) {
  for (int32_t y = 7; y < zone_height; y++) {
    const dungeon_location *t = dungeon_tile(world_main, x, y);
    if (!(t->flags & dbits_grass_prop) || (t->flags & dbits_collide)) continue;
    for (int32_t dx = -1; dx <= 1; dx++) {
      const dungeon_location *at = dungeon_tile(world_main, x + dx, y);
      const dungeon_location *below = dungeon_tile(world_main, x + dx, y + 1);
      // The first open grass-prop row decides for the whole column: one unit, solid tile or gap in
      // the ground gives the column up instead of trying a lower row.
      if (at->unit_list || (at->flags & dbits_collide) || !(below->flags & dbits_collide)) return -1;
    }
    return y;
  }
  return -1;
}

void spawn_corruption_npc() {
  picker_size = 0;
  for (int32_t x = 0; x < irlg_width; x++) {
    const int32_t y = corruption_npc_row(x);
    // Packs the pair into one picker value, the column in the high 16 bits: x = 5, y = 100 becomes
    // 327780. Rows stay below zone_height, so they fit the low half.
    if (y >= 0) picker_add(x << 16 | y);
  }
  if (picker_size == 0) return;
  const int32_t spot = picker_choose();
  picker_remove_value(spot);
  const vector2d position = dungeon_standing_position(spot >> 16, spot & 0xFFFF);
  npc_spawn(world_main, &position, npc_class_corruption);
}

unit *create_corruption_monster(const vector2d &position) {
  const uint32_t id = monster_create(monster_class_corruption, world_main, &position, -1, corruption_spawn_level);
  return id == invalid_id ? nullptr : unit_from_id(id);
}

// Rescans the band from the centre column: the outermost corrupted columns, corrupting the
// centre pair first when neither is.
void find_band(int32_t *left_out, int32_t *right_out) {
  const int32_t start_left = corruption_centre.x & (irlg_width - 1);
  const int32_t start_right = (start_left + 1) & (irlg_width - 1);
  int32_t left = corruption_left = start_left, right = corruption_right = start_right;
  bool wrapped = false;
  while (!wrapped && dungeon_column_is_corrupted(left)) {
    // Steps outward to the first clean column, moving the global edge along with the local one.
    // The wrapped flag ends the walk when both sides meet; on a fully corrupted ring it would not
    // end otherwise.
    left = corruption_left = (left - 1) & (irlg_width - 1);
    wrapped = left == right;
  }
  while (!wrapped && dungeon_column_is_corrupted(right)) {
    right = corruption_right = (right + 1) & (irlg_width - 1);
    wrapped = right == left;
  }
  if (!wrapped && left == start_left && right == start_right) {
    dungeon_corrupt_column(left);
    dungeon_corrupt_column(right);
  } else if (!wrapped) {
    // Both walks stopped one column outside the band, so step back in: with 98 to 103 corrupted
    // around centre 100 they stop at 97 and 104 and give 98 and 103. With only column 100
    // corrupted both results are 100.
    left = (left + 1) & (irlg_width - 1);
    right = (right - 1) & (irlg_width - 1);
  }
  *left_out = left;
  *right_out = right;
}

}  // namespace

bool dungeon_corruption_state_valid(int32_t state) { return state >= 0 && state <= corrupt_state_stop; }

// ---- rooms --------------------------------------------------------------------------------------

void dungeon_open_boss_room(uint32_t room_id) {
  if (!room_ok(room_id)) return;
  const dungeon_room &room = dungeon_rooms[room_id];
  // The count must already be down to zero, so the last kill has to be entered before the room is
  // opened.
  if (!KVT_ASSERT_TEXT(room.monsters == 0, "dungeon_rooms[room_id].num_monsters == 0")) return;
  if (!KVT_ASSERT_TEXT(room.flags & room_flag_boss, "dungeon_rooms[room_id].flags & rlg_output_room_flag_boss")) return;
  if (room.world != world_secret) return;
  const int32_t ex = room.boss_exit.x, ey = room.boss_exit.y;
  if (!KVT_ASSERT_TEXT(ex != 0, "dx != 0")) return;
  if (!KVT_ASSERT_TEXT(ey != 0, "dy != 0")) return;
  for (int32_t i = -3; i <= 3; i++)
    dungeon_try_place_block(world_secret, ex + i, ey + 1, 0, tile_boss_exit_floor, true);
  const vector2d exit = dungeon_standing_position(ex, ey);
  object_create(world_secret, &exit, object_class_boss_exit, 0);
}

void dungeon_room_monster_killed(uint32_t room_id) {
  if (!room_ok(room_id)) return;
  dungeon_room &room = dungeon_rooms[room_id];
  if (!KVT_ASSERT_TEXT(room.monsters > 0, "dungeon_rooms[ room_id ].num_monsters > 0")) return;
  // Only the kill that takes the count from 1 to 0 goes on to the chest. The count stays lowered
  // when a check below fails, so a later kill does not try the chest again.
  if (--room.monsters > 0) return;
  const ivector2d c = room.chest_location;
  // Location (0, 0) stands for a room without a chest.
  if (c.x == 0 && c.y == 0) return;
  if (!KVT_ASSERT(room.world < (uint32_t)num_worlds) || !world_list) return;
  if (!KVT_ASSERT_TEXT(player_get_unit() != nullptr, "player")) return;
  const uint32_t chest_id = place_room_chest(room);
  if (chest_has_floor(room.world, c)) return;
  unit *chest = chest_id == invalid_id ? nullptr : unit_from_id(chest_id);
  if (!KVT_ASSERT_TEXT(chest, "chest")) return;
  object_fall(chest, true);
}

bool dungeon_scroll_room_location(uint32_t world_id, const vector2d *position) {
  if (!dungeon_world_ok(world_id) || !KVT_ASSERT(position)) return false;
  const int32_t r = dungeon_floor(position->y);
  if (r < 0 || r > world_get_end_zones((int)world_id, game_globals.difficulty)) return false;
  uint32_t candidates[max_scroll_candidates];
  int32_t found = 0;
  const uint32_t n = rooms_held();
  for (uint32_t i = 0; i < n && found < max_scroll_candidates; i++) {
    const dungeon_room &room = dungeon_rooms[i];
    const int32_t centre = room_centre_row(room.bounds);
    // Keeps unchained rooms whose centre row is within 63 rows of the position: row 500 accepts
    // centres 437 to 563. The loop stops at 32 finds, in table order, so the array cannot
    // overflow.
    if ((room.flags & room_flag_chained) || centre < r - scroll_row_reach || centre > r + scroll_row_reach) continue;
    candidates[found++] = i;
  }
  picker_size = 0;
  for (int32_t k = 0; k < found; k++)
    if (mapped_percent(world_id, dungeon_rooms[candidates[k]].bounds) <= scroll_mapped_percent)
      picker_add((int)candidates[k]);
  if (picker_size == 0) return false;
  const int32_t reveal = picker_choose();
  if (!KVT_ASSERT_TEXT(reveal >= 0 && (uint32_t)reveal < n, "reveal_room_id < rlg_data.num_rooms")) return false;
  const ibox &b = dungeon_rooms[reveal].bounds;
  for (int32_t y = b.ul.y; y < b.lr.y; y++)
    for (int32_t x = b.ul.x; x < b.lr.x; x++)
      if (y >= 0 && y < irlg_height) dungeon_set_mapped(world_id, x, y, true);
  return true;
}

uint32_t dungeon_get_room_id(uint32_t world_id, int32_t x, int32_t y) {
  const dungeon_location *t = world_tile_checked(world_id, x, y);
  return t ? t->room_id : invalid_id;
}

uint32_t dungeon_room_get_world_id(uint32_t room_id) {
  if (!room_ok(room_id)) return 0;
  return dungeon_rooms[room_id].world;
}

ibox *dungeon_get_room_bounds(uint32_t room_id) {
  if (!room_ok(room_id)) return nullptr;
  return &dungeon_rooms[room_id].bounds;
}

ivector2d *dungeon_get_portal_location(uint32_t world_id, int32_t zone) {
  if (!KVT_ASSERT_TEXT(world_id < (uint32_t)num_portal_worlds, "world_id < portal_worlds")) return nullptr;
  if (!KVT_ASSERT(zone >= 0)) return nullptr;
  if (!KVT_ASSERT(zone < num_zones)) return nullptr;
  return &portal_locations[world_id][zone];
}

// ---- corruption ---------------------------------------------------------------------------------

bool dungeon_column_is_corrupted(int32_t x) {
  // Looks one tile below the surface, so the kind of the top tile itself does not decide.
  const int32_t s = dungeon_get_surface_row(x, tile_layer_fore);
  const int32_t f = dungeon_get_foreground_tile(world_main, x, s + 1);
  return f == tile_flesh_top || f == tile_flesh_deep;
}

void dungeon_start_corruption() {
  if (game_globals.difficulty < 4 || game_globals.difficulty > 11) {
    unit *player = player_get_unit();
    if (KVT_ASSERT_TEXT(player, "player"))
      mark_objective(player, game_globals.uses_shared_town ? quest_corruption_shared_town : quest_corruption, 4, 7);
  }
  // Set before the early returns below, so the band is started even when no NPC is placed.
  corruption_state = corruption_state_started;
  if (game_globals.uses_shared_town || !world_list) return;
  if (npc_of_class_exists(npc_class_corruption)) return;
  spawn_corruption_npc();
}

unit *dungeon_spawn_corruption_monster() {
  if (!dungeon_world_ok(world_main)) return nullptr;
  const int32_t c = corruption_spawn_location.x;
  const int32_t y = dungeon_get_column_ground(world_main, c & (irlg_width - 1), tile_layer_fore);
  // An existing monster, active or inactive, is reused only with more than one local player; with
  // one player the call goes straight on to making another.
  if (num_local_players > 1) {
    unit *existing = monster_of_class_in(monster_active_list, monster_class_corruption);
    if (!existing) existing = monster_of_class_in(monster_inactive_list, monster_class_corruption);
    if (existing) return existing;
  }
  const float bottom = (float)y + 1.0f;
  // Stands the monster just inside the ground row: y = 200 gives about 200.9999, where 201 would
  // already be the row below.
  if (corruption_box_free(c, y)) return create_corruption_monster(vector2d{(float)c, bottom - 0.0001f});
  picker_size = 0;
  // Falls back to the columns from two left of the band up to one right of it, as the end is not
  // included: edges 100 and 110 give 98 to 111. The mask carries the range from column 511 on to
  // 0.
  const int32_t first = (corruption_left - 2) & (irlg_width - 1), end = (corruption_right + 2) & (irlg_width - 1);
  for (int32_t k = first; k != end; k = (k + 1) & (irlg_width - 1)) picker_add(k);
  if (picker_size == 0) return nullptr;
  for (int32_t tries = 0; tries < max_corruption_monster_tries; tries++) {
    const int32_t k = picker_choose();
    const int32_t ground = dungeon_get_column_ground(world_main, k, tile_layer_fore);
    if (corruption_box_free(k, ground)) return create_corruption_monster(dungeon_standing_position(k, ground));
  }
  KVT_ASSERT_TEXT(false, "corruption monster spot found");
  return nullptr;
}

void dungeon_update_corruption() {
  if (!world_list) return;
  int32_t left, right;
  if (corruption_state == corruption_state_started) {
    // With no invaders left the started band stands still and its timer keeps its value.
    if (invaders_left == 0) return;
    // Cuts a longer wait down to the started interval and counts one step: 5000 becomes 2699.
    corruption_timer = (corruption_timer < corruption_started_timer ? corruption_timer : corruption_started_timer) - 1;
    if (corruption_timer > 0) return;
    corruption_timer = corruption_started_timer;
    // Only the started state measures the band afresh from the tiles; the other branch goes on
    // from the stored edges.
    find_band(&left, &right);
  } else {
    if (--corruption_timer > 0) return;
    corruption_timer = corruption_start_timer;
    left = corruption_left;
    right = corruption_right;
  }
  // The mask measures across the seam: left 500 and right 10 give a span of 22. A span of 409
  // still grows, to 411, and the next interval then stops.
  if (left != right && ((right - left) & (irlg_width - 1)) > corruption_max_span) return;
  corruption_left = (left - 1) & (irlg_width - 1);
  dungeon_corrupt_column(corruption_left);
  corruption_right = (right + 1) & (irlg_width - 1);
  dungeon_corrupt_column(corruption_right);
}
