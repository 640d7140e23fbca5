// Shared set-up of the player action tests and the fixture's world services.
#include "player/player_actions_fixture.h"

#include <cmath>
#include <cstring>

#include "core/ec_config.h"
#include "player/g_player_move.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// Stands in for the game's tile, digging and cursor services and builds the world the player tests
// run in. The wrapped functions answer from the tile records and from this one shared object,
// where tests set the answers beforehand and read the recorded calls afterwards. SetUp must run
// before make_player, which binds the new unit to client 0; move then needs that player.
player_fixture_world fixture_world;

// The tile queries by the tile record: solid by the collision flag (rows outside are solid),
// liquid by the liquid byte.
extern "C" bool __wrap__Z25dungeon_location_is_solidjii(uint32_t world, int32_t x, int32_t y) {
  if (y < 0 || y >= irlg_height) return true;
  // The row test above must come first, since only columns wrap: the mask turns x = -1 into the
  // last column.
  return (world_list[world].dungeon[y][x & (irlg_width - 1)].flags & dbits_collide) != 0;
}

extern "C" uint32_t __wrap__Z24dungeon_get_liquid_leveljff(uint32_t world, float x, float y) {
  // Floor, not a bare cast: -0.5 must become row -1 and be rejected, where truncation would give
  // row 0.
  int32_t row = (int32_t)std::floor(y);
  if (row < 0 || row >= irlg_height) return 0;
  return world_list[world].dungeon[row][(int32_t)std::floor(x) & (irlg_width - 1)].liquid_level & 0xFF;
}

extern "C" bool __wrap__Z11dungeon_digjiiiiiibibi(uint32_t, int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t,
                                                  bool, int32_t, bool, int32_t) {
  // Recorded before the answer is known, so refused tiles also show up in the order tried.
  fixture_world.dig_calls.push_back({x, y});
  for (auto &t : fixture_world.diggable)
    if (t.first == x && t.second == y) return true;
  return false;
}

extern "C" bool __wrap__Z26dungeon_block_dig_selectedjiiibibj(uint32_t, int32_t, int32_t, int32_t, bool, int32_t, bool,
                                                              uint32_t) {
  fixture_world.dig_selected_calls++;
  return true;
}

extern "C" bool __wrap__Z25dungeon_block_select_tillj(uint32_t) { return fixture_world.tillable; }

extern "C" bool __wrap__Z27dungeon_block_till_selectedj(uint32_t) {
  fixture_world.till_calls++;
  return false;
}

extern "C" void __wrap__Z17vro_view_to_worldj9ivector2dP8vector3d(uint32_t, ivector2d, vector3d *world) {
  *world = vector3d{fixture_world.cursor_world.x, fixture_world.cursor_world.y, 0.0f};
}

void ActionWorld::SetUp() {
  CombatWorld::SetUp();
  // A fresh object drops the calls and answers left by the previous test.
  fixture_world = player_fixture_world{};
  clients_init();
  config.auto_walk_up_one = true;
  config.screen_shake = false;
  player_autoup_active = false;
}

void ActionWorld::TearDown() {
  game_globals.client = nullptr;
  clients_init();
  CombatWorld::TearDown();
}

void ActionWorld::make_player(float x, float y, bool floor) {
  player = CombatWorld::player(x, y, 200);
  player->width = 1.1f;
  // With feet at 99.9999, half this height puts the punch point at 98.67, hence row 98 in the
  // punch test.
  player->height = 2.65f;
  player->forces = vector2d{1.0f, 0.0f};
  player->level = 1;
  player->light_intensity = 32.0f;
  unit_set_collision_box(player);
  pcd = reinterpret_cast<pcd_data *>(player->custom_data);
  pcd->max_hit_points = 200;
  pcd->energy = pcd->max_energy = 40000;
  pcd->hotbar_selection = 0;
  for (uint32_t &slot : pcd->inventory) slot = invalid_id;
  pcd->mouse_item_id = invalid_id;
  pcd->melee_frame = 64;
  pcd->chop_phase = true;
  pcd->back_layer_frame = invalid_id;
  pcd->weapon_flash_offset = vector2d{26.0f, 21.0f};
  client[0].player_id = player->id;
  game_globals.client = &client[0];
  // Feet at 99.9999 give row 100, but exactly 100.0 gives 101. The qualifier is needed because the
  // parameter hides the method.
  if (floor) ActionWorld::floor((int32_t)std::floor(y) + 1);
}

// Both ends are inclusive; columns wrap, but rows are not checked and must lie inside the world.
void ActionWorld::liquid(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t y = y0; y <= y1; y++)
    for (int32_t x = x0; x <= x1; x++) world_list[world_main].dungeon[y][x & (irlg_width - 1)].liquid_level = 64;
}

void ActionWorld::move(uint32_t keys) {
  // The client keeps only the low 16 bits, while player_move gets the full word.
  client[0].key_flags = (uint16_t)keys;
  player_move(player, keys);
}
