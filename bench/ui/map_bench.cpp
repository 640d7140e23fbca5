// One map pass as the game step runs it with the large map shown: the player's ring, a grave and
// 63 invader rings painted into world 0's pixels, the 256-row window uploaded to the map texture
// on the headless device, and the icons taken out again. Against the 16 ms of a game step.
// Run by hand: cmake -DKVT_BENCH=ON ... && ninja ui_map_bench &&
//              SDL_VIDEODRIVER=offscreen ./ui_map_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "monsters/g_monsters.h"
#include "monsters/monster_record.h"
#include "native_window.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "ui/g_ui_map.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vro_gl_backend.h"
#include "vro_gl_core.h"
#include "world/g_dungeon_create.h"

namespace {
// Serves both as the number of monsters created and as the game's invaders_left, so the two agree.
constexpr int num_invaders = 63;

// Prepares the device, world 0's map and the units around the player. The order matters: video
// comes before the window, the window before the device, and the device before the textures. Any
// failed step returns false and leaves the earlier ones in place.
bool set_up() {
  KVT_image_init();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  if (!__wrap_SDL_CreateWindow("map bench", 0, 0, 640, 360, SDL_WINDOW_HIDDEN)) return false;
  gl_object *swap_chain = nullptr, *device = nullptr, *context = nullptr;
  vro_gl_create_device(nullptr, 1, nullptr, 0, nullptr, 0, 7, nullptr, &swap_chain, &device, nullptr, &context);
  vro_textures_init();
  ui_map_image_init();
  map_world_data &w = map_worlds[0];
  w.texture_data = static_cast<uint32_t *>(KUV_MALLOC(map_texture_width * map_texture_rows * 4, "map bench"));
  if (!w.texture_data) return false;
  // Each pixel gets a full top byte and its own index below, so the map is not one flat colour.
  for (int i = 0; i < map_texture_width * map_world_rows; i++) w.texture_data[i] = 0xFF000000u | (uint32_t)i;
  // The texture holds only the window's rows, while the pixel buffer holds the world's, so a pass
  // has to choose which rows to upload.
  vro_texture_safe_new_from_raw(&w.texture_id, w.texture_data, map_texture_width, map_window_rows);
  if (w.texture_id == invalid_id) return false;
  if (!unit_hash_table && !units_get_memory()) return false;
  if (!init_units()) return false;
  clients_init();
  unit *player = unit_new(unit_type_player, 0, 0);
  if (!player) return false;
  player->position = vector2d{250.5f, 1000.0f};
  client[0].player_id = player->id;
  game_globals.client = &client[0];
  pcd_data *pcd = player_get_pcd(player);
  pcd->world_boss_id = invalid_id;
  pcd->death_world = 0;
  // The grave lies 10 columns and 10 rows from the player, in the same world, so both icons fall
  // close together.
  pcd->death_location = ivector2d{260, 1010};
  invaders_left = num_invaders;
  monster_active_list = monster_inactive_list = nullptr;
  for (int i = 0; i < num_invaders; i++) {
    unit *m = unit_new(unit_type_monster, 0, 0);
    if (!m) return false;
    // Columns run from 0 to 434 in steps of 7, and rows cycle through 950, 970, 990, 1010 and
    // 1030, within 50 rows of the player's 1000.
    m->position = vector2d{7.0f * (float)i, 950.0f + (float)(i % 5) * 20.0f};
    reinterpret_cast<monster_custom_data *>(m->custom_data)->flags |= monster_flags_invader;
    // Pushes onto the front of the list: the old head must be linked before it is replaced, or the
    // earlier monsters drop out.
    m->type_next = monster_active_list;
    monster_active_list = m;
  }
  map_display_state[0].map_state = map_state_large;
  return true;
}

bool ready() {
  // The static runs the set-up once per process, though the library may call a benchmark function
  // several times. A failure is kept too and not tried again.
  static bool ok = set_up();
  if (!ok) fprintf(stderr, "ui_map_bench: set-up failed\n");
  return ok;
}

void BM_map_pass_with_icons_and_upload(benchmark::State &state) {
  if (!ready()) {
    state.SkipWithError("set-up failed");
    return;
  }
  for (auto _ : state) {
    ui_process_map(true, true);
    uint32_t pixel = 0;
    // Reading a pixel back makes OpenGL finish the queued work. Without it the loop could time
    // only the queueing of the upload.
    gl.ReadPixels(0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);  // waits for the device
    benchmark::DoNotOptimize(pixel);
  }
  benchmark::DoNotOptimize(map_worlds[0].texture_data[0]);
}
BENCHMARK(BM_map_pass_with_icons_and_upload)->Unit(benchmark::kMicrosecond);

void BM_map_pass_icons_only(benchmark::State &state) {
  if (!ready()) {
    state.SkipWithError("set-up failed");
    return;
  }
  // With the second argument false there is no read-back either, so the gap to the other case is
  // the upload plus the wait.
  for (auto _ : state) ui_process_map(true, false);
}
BENCHMARK(BM_map_pass_icons_only)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
