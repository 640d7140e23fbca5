// Player movement, drawing and composition: cost of one movement step of a walking player, one
// rebuild of a player's model with every layer, and one composition of a look from the layer
// sheets of the project's pack (KVT.zdp in the working folder; without it the sheets are empty).
// Run by hand from the build folder: ./player_actions_bench
#include <benchmark/benchmark.h>

#include "app/app_image.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "gfx/vro_sprite.h"
#include "player/g_player.h"
#include "player/g_player_draw.h"
#include "player/g_player_gfx.h"
#include "player/g_player_move.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"

namespace {

bool done = false;       // the world, the player and the sheets are set up (harness state)
unit *player = nullptr;  // harness state

bool ready() {
  if (done) return true;
  KVT_image_init();
  memory_system_reset();
  if (!units_get_memory() || !world_allocate_memory() || !init_units()) return false;
  packfile_load_from("KVT.zdp");
  vro_rz6_init();
  player_load_gfx();
  for (int32_t x = 0; x < irlg_width; x++) world_list[world_main].dungeon[100][x].flags = dbits_collide;
  clients_init();
  player = unit_new(unit_type_player, 0, world_main);
  player->position = vector2d{100.5f, 99.9999f};
  player->width = 1.1f;
  player->height = 2.65f;
  player->forces = vector2d{1.0f, 0.0f};
  player->collision_shape = unit_collision_shape_rectangle;
  player->stats.hit_points = 100;
  player->model_id = 0;
  unit_set_collision_box(player);
  dungeon_place_unit(player);
  client[0].player_id = player->id;
  game_globals.client = &client[0];
  pcd_data *pcd = player_get_pcd(player);
  pcd->energy = 40000;
  pcd->mouse_item_id = invalid_id;
  for (uint32_t &slot : pcd->inventory) slot = invalid_id;
  done = true;
  return true;
}

void BM_MoveStep(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  float direction = 1.0f;
  for (auto _ : state) {
    player_move(player, direction > 0 ? key_flag_right : key_flag_left);
    if (player->position.x > 400.0f) direction = -1.0f;
    if (player->position.x < 100.0f) direction = 1.0f;
  }
}
BENCHMARK(BM_MoveStep);

void BM_GeometryAllLayers(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  uint32_t kept = player->flags;
  player->flags |= 0x20000 | 0x10000 | 0x2000 | 0x200000;
  player_get_pcd(player)->melee_frame = 93;
  for (auto _ : state) {
    player_create_geometry(player);
    benchmark::DoNotOptimize(num_player_verts);
  }
  player->flags = kept;
}
BENCHMARK(BM_GeometryAllLayers);

void BM_ComposeLook(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no memory");
  player_look_data look{};
  look.skin_color = 1;
  look.hair_color = 2;
  look.head_choice = 1;
  look.hair_choice = 3;
  look.overlay_choice = 1;
  look.helm_look = 0;
  look.chest_look = look.arms_look = look.legs_look = look.feet_look = 5;
  look.back_look = 2;
  for (auto _ : state) {
    update_texture(0, &look);
    benchmark::DoNotOptimize(player_gfx[0].texture_data[0]);
  }
}
BENCHMARK(BM_ComposeLook);

}  // namespace

BENCHMARK_MAIN();
