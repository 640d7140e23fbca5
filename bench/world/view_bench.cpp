// Lighting and the terrain mesh of one 1920 x 1080 view: the sunlight, tile and unit lights of a
// view deep in a cave world, and the rebuild of the view's terrain rows into the row models on
// the offscreen OpenGL device; then both as one frame would run them.
// Run by hand: SDL_VIDEODRIVER=offscreen ./world_view_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/app_image.h"
#include "core/ec_config.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_geo.h"
#include "world/g_dungeon_light.h"
#include "world/world_defs.h"

namespace {

// The engine's table pointers are set to these arrays, which therefore need static lifetime.
// Static storage also zeroes the fields that start leaves alone.
tile_definition_data bench_tiles[num_rlg_tiles];
block_texture_definition_data bench_textures[num_block_textures];
prop_definition_data bench_props[80];

// Row numbers in bench_tiles; tile 0 stands for open space.
constexpr int32_t ground = 1, torch = 2, rock = 3;
// Only these 160 rows are filled, and the focus row 380 lies in their middle, so the view has 80
// filled rows on either side.
constexpr int32_t first_row = 300, end_row = 460;
const vector2d focus{256.0f, 380.0f};

// A cave world: rock with winding open tunnels, a background wall everywhere, torches on the
// tunnel floors, and a few monsters carrying lights.
void make_world() {
  uint32_t seed = 12345;
  // A small generator with a fixed seed, so each run gets the same caves. The comma steps the seed
  // first and then returns bits 16 to 30, a value from 0 to 32767.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int32_t y = first_row; y < end_row; y++)
    for (int32_t x = 0; x < irlg_width; x++) {
      // The pattern makes stepped tunnels: at row 306, columns 10 to 14 give 2 + 102 = 104, a
      // multiple of 4, and are open. The random test opens about one in seven of the other tiles.
      // It draws a number only where the pattern fails, so swapping the two tests would change the
      // whole world.
      const bool open = ((x / 5 + y / 3) % 4 == 0) || (next() % 7 == 0);
      // About a third of the solid tiles become rock and the rest ground.
      int32_t fore = open ? 0 : (next() % 3 == 0 ? rock : ground);
      if (open && next() % 40 == 0) fore = torch;
      dungeon_init_location(world_main, x, y, fore, ground, ground, false);
    }
  // A second pass, so that overlays and surround flags are worked out on the finished grid and not
  // beside rows still to be filled.
  for (int32_t y = first_row; y < end_row; y++)
    for (int32_t x = 0; x < irlg_width; x++) {
      dungeon_calc_dirt_overlay(world_main, x, y);
      calculate_surround_flags(world_main, x, y, 0);
      calculate_surround_flags(world_main, x, y, 1);
    }
  for (int i = 0; i < 8; i++) {
    unit *u = unit_new(unit_type_monster, 0, world_main);
    // The eight monsters run from column 236 to 271 and stay within rows 372 to 380, close to the
    // focus.
    u->position = vector2d{focus.x - 20.0f + 5.0f * (float)i, focus.y - 8.0f + 2.0f * (float)(i % 5)};
    u->collision_shape = unit_collision_shape_circle;
    u->radius = 0.5f;
    // Alternates between -6 and 8, so that light radii of both signs are measured.
    u->light_radius = i % 2 ? 8.0f : -6.0f;
    u->light_intensity = 220.0f;
    u->light_color = 0xFFFFC080u;
    dungeon_place_unit(u);
  }
}

bool start() {
  KVT_image_init();
  memory_system_reset();
  clients_init();
  config.fullscreen = false;
  config.window_width = 1920;
  config.window_height = 1080;
  config.camera_dist = 30.0f;
  config.quality_lighting = 1;
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || !vro_create_app_window()) return false;
  vro_choose_windowed_size(1920, 1080);
  vro_apply_window_mode();
  if (!create_device_resources()) return false;
  vro_view_init();
  vro_modules_init();
  // Starts at 1, so tile 0 keeps its zeroed row. Texture numbers cycle through 0 to 3: tile 6 uses
  // texture 2.
  for (int32_t i = 1; i < num_rlg_tiles; i++) {
    bench_tiles[i].hp = 10;
    bench_tiles[i].texture_top = bench_tiles[i].texture_side = bench_tiles[i].texture_bottom = i % 4;
    bench_tiles[i].texture_front = i % 4;
  }
  // These overrides come after the loop that fills the common fields.
  bench_tiles[torch].light = 220;
  bench_tiles[rock].blocks_ambient = 1;
  for (block_texture_definition_data &t : bench_textures) t.alternates = 4;
  for (prop_definition_data &p : bench_props) p.pixel_width = p.pixel_height = 8;
  tile_definitions = bench_tiles;
  num_tile_definitions = num_rlg_tiles;
  block_texture_definitions = bench_textures;
  num_block_texture_definitions = num_block_textures;
  prop_definitions = bench_props;
  num_prop_definitions = 80;
  // The sheets are not in a pack here: the materials go without a texture.
  vro_material_safe_new(&block_material, 1, invalid_id, block_rendering_layer);
  vro_material_safe_new(&overlay_material, 2, invalid_id, overlay_rendering_layer);
  // Runs after the block texture table has been published above.
  dungeon_fill_block_texture_uvs();
  if (!world_allocate_memory() || !units_get_memory() || !init_units()) return false;
  // Units need the table that was allocated just above. The player stands at the focus and becomes
  // the local client.
  unit *player = unit_new(unit_type_player, 0, world_main);
  player->position = focus;
  client_add(player);
  game_globals.client = &client[0];
  // Needs the world memory, the unit table and the tile definitions, so it follows all three. The
  // row models and the focus come after it.
  make_world();
  dungeon_create_row_models();
  dungeon_set_view_focus(world_main, &focus, false);
  // Printed so that a reader can check that the view lies inside the filled rows 300 to 459.
  const ibox v = view_tile_boxes[0].box;
  std::printf("view box: columns %d..%d, rows %d..%d\n", v.ul.x, v.lr.x, v.ul.y, v.lr.y);
  return true;
}

// The result is kept, failure included: if the first start fails, the other benchmarks skip
// without trying again.
bool ready() {
  static const bool ok = start();
  return ok;
}

void BM_LightView(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no device");
  for (auto _ : state) {
    // Clearing is timed too. Without it, each pass would start from the light of the pass before.
    dungeon_clear_lighting();
    dungeon_lighting();
  }
}
BENCHMARK(BM_LightView)->Unit(benchmark::kMicrosecond);

void BM_TerrainMesh(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no device");
  // The view is lit once outside the loop, so the timing covers the mesh alone.
  dungeon_clear_lighting();
  dungeon_lighting();
  for (auto _ : state) dungeon_draw_rows();
  int32_t vertices = 0;
  for (const dungeon_row_model &m : dungeon_row_models)
    if (m.model_ids[0] != invalid_id) vertices += models[m.model_ids[0]].num_vertices;
  state.counters["block_vertices"] = vertices;
}
BENCHMARK(BM_TerrainMesh)->Unit(benchmark::kMicrosecond);

void BM_LightAndMesh(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("no device");
  // Runs the two stages in frame order, because the mesh is built from the light just computed.
  for (auto _ : state) {
    dungeon_clear_lighting();
    dungeon_lighting();
    dungeon_draw_rows();
  }
}
BENCHMARK(BM_LightAndMesh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
