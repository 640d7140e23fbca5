// One game step and one whole frame of a real game: the engine is started on the headless drivers
// with the test pack, test keys create a character with seed 7 and enter the world (as kvt-game
// does with KVT_TEST_KEYS), then the player is moved into the cave zone with the most monsters,
// more monsters of that zone and a few dozen items are put around it, and a few seconds of frames
// wake everything near the view. Measured, each on its own:
//   BM_GameLogicStep   the game logic of one step for one player: its interface input, the world
//                      step, process_player, the quest timer, the interface step, the removal of
//                      the flagged units and the view focus that wakes the units near the view
//                      (the per-part times are counters, in microseconds per step);
//   BM_ProcessClients  game_process_clients with a step due: the above plus lighting and sounds;
//   BM_WholeFrame      appmode_game_frame with a step due, until the offscreen device has drawn;
//   BM_DrawOnlyFrame   appmode_game_frame without a due step (drawing and presenting only).
// The player's hit points are refilled before every step so that the scene stays the same; the
// counters say how many monsters and items were live and near the player.
// Run by hand from the build folder: ./game_step_bench (it plays in a scratch folder with a copy of
// the build's KVT.zdp, or of the pack KVT_BENCH_PACK names). KVT_BENCH_WINDOW=1280x720 sets the
// window's size; KVT_NULL_DEVICE=1 measures the game's own work of a frame, with nothing drawn.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/app_image.h"
#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_debug_log.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "environment/g_ambient.h"
#include "environment/g_objects.h"
#include "game/g_game_controller.h"
#include "game/g_game_frame.h"
#include "game/g_game_world.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_spawn.h"
#include "player/g_player.h"
#include "player/g_player_step.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_selection.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_light.h"
#include "world/g_dungeon_query.h"

namespace {

using bench_clock = std::chrono::steady_clock;

// (the Escape after the play entry leaves the intro before the character creation)
constexpr const char *enter_game_keys = "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X";
constexpr int extra_monsters = 24;
constexpr int extra_items = 40;
constexpr float near_tiles = 40.0f;  // "near the player" in the counters
constexpr uint32_t start_limit_ms = 180000;

void (*gl_finish)() = nullptr;  // glFinish of the driver (harness state)

unit *player() {
  game_globals.client = &client[0];
  return player_get_unit();
}

float wrapped_dx(float a, float b) {
  float dx = std::fabs(a - b);
  return dx > dungeon_width_f / 2 ? dungeon_width_f - dx : dx;
}

bool near(const unit &u, const unit &p, float tiles) {
  return u.world_id == p.world_id && wrapped_dx(u.position.x, p.position.x) <= tiles &&
         std::fabs(u.position.y - p.position.y) <= tiles;
}

struct scene_counts {
  int monsters_active, monsters_inactive, monsters_near, items_near, items_active, units;
};

scene_counts count_scene() {
  scene_counts n{};
  monsters_count_lists(&n.monsters_active, &n.monsters_inactive);
  for (unit *i = item_active_list; i; i = i->type_next) n.items_active++;
  const unit *p = player();
  for (int32_t slot = 0; p && slot < max_units; slot++) {
    if (!unit_slot_is_live(slot)) continue;
    const unit &u = unit_hash_table[slot];
    n.units++;
    if (u.unit_type == unit_type_monster && near(u, *p, near_tiles)) n.monsters_near++;
    if (u.unit_type == unit_type_item && near(u, *p, near_tiles)) n.items_near++;
  }
  return n;
}

void put_counters(benchmark::State &state) {
  const scene_counts n = count_scene();
  state.counters["monsters_active"] = n.monsters_active;
  state.counters["monsters_near"] = n.monsters_near;
  state.counters["items_near"] = n.items_near;
  state.counters["units"] = n.units;
}

// A free standing place for a box of width x height with its bottom on solid ground, searched
// outwards from (x, y) of the world; false when there is none within the radius.
bool standing_place(uint32_t world, int32_t x, int32_t y, float width, float height, int32_t radius, vector2d *out) {
  for (int32_t r = 0; r <= radius; r++)
    for (int32_t dy = -r; dy <= r; dy++)
      for (int32_t dx = -r; dx <= r; dx++) {
        if (std::abs(dx) != r && std::abs(dy) != r) continue;  // the ring of radius r only
        const int32_t gx = (x + dx) & (irlg_width - 1), gy = y + dy;
        if (gy < zone_height || gy >= irlg_height - 2) continue;
        if (!dungeon_location_is_solid(world, gx, gy) || dungeon_location_is_solid(world, gx, gy - 1)) continue;
        const vector2d p{(float)gx + 0.5f, (float)gy - 0.001f};
        if (dungeon_test_box_area(world, &p, width, height, dbits_collide) != boxcollide_hit_none) continue;
        *out = p;
        return true;
      }
  return false;
}

// The cave spot (zones 1 and 2 of the main world) with the most generated monsters around it.
bool densest_cave_spot(int32_t *x, int32_t *y) {
  int32_t best = -1;
  for (unit *list : {monster_active_list, monster_inactive_list})
    for (unit *m = list; m; m = m->type_next) {
      if (m->world_id != world_main || m->position.y < zone_height || m->position.y >= 3 * zone_height) continue;
      int32_t around = 0;
      for (unit *other : {monster_active_list, monster_inactive_list})
        for (unit *o = other; o; o = o->type_next)
          if (near(*o, *m, 24.0f)) around++;
      if (around > best) {
        best = around;
        *x = (int32_t)m->position.x;
        *y = (int32_t)m->position.y;
      }
    }
  return best > 0;
}

// The attribute that leaves a player at one hit point where a hit would kill: a level-one player
// among the cave's monsters can take more than its hit points within one step.
constexpr uint32_t attribute_cannot_die = 0x400;

void keep_player_alive() {
  unit *p = player();
  if (!p) return;
  p->stats.hit_points = player_get_max_hit_points(p);
  p->stats.attribute_flags |= attribute_cannot_die;
}

void step_due() { game_clock.last_step_time = SDL_GetTicks() - (uint32_t)game_step_ms; }
void no_step_due() { game_clock.last_step_time = SDL_GetTicks(); }

void frame_with_step() {
  keep_player_alive();
  step_due();
  appmode_game_frame();
  if (gl_finish) gl_finish();
}

bool populate_scene() {
  unit *p = player();
  if (!p) return false;
  int32_t cx = 0, cy = 0;
  if (!densest_cave_spot(&cx, &cy)) return false;
  vector2d at{};
  if (!standing_place(world_main, cx, cy, p->width, p->height, 20, &at)) return false;
  if (p->world_id != world_main)
    dungeon_unit_transfer_worlds(p, &at, world_main);
  else
    dungeon_warp_unit(p, &at);
  const int32_t zone = cy / zone_height;
  const monster_spawn_group &group = monster_spawn_groups[world_main][zone];
  int made = 0;
  for (int i = 0; i < 400 && made < extra_monsters && group.num_monster_types > 0; i++) {
    const int32_t x = (int32_t)at.x + ((i * 7) % 48) - 24, y = (int32_t)at.y + ((i * 5) % 24) - 12;
    vector2d spot{};
    if (!standing_place(world_main, x, y, 1.0f, 2.0f, 3, &spot)) continue;
    const int32_t monster_class = group.monster_types[made % group.num_monster_types];
    if (monster_create(monster_class, world_main, &spot, -1, 0) != invalid_id) made++;
  }
  int items = 0;
  for (int i = 0; i < 2000 && items < extra_items; i++) {
    // Gold, potions, crystals and a spread of the other classes, on the ground 4 to 30 tiles off.
    const int32_t item_class = i % 4 == 0   ? item_type_gold
                               : i % 4 == 1 ? item_type_generic_health_potion
                               : i % 4 == 2 ? item_type_generic_crystal
                                            : 1 + (i * 37) % (num_item_definitions - 1);
    const int32_t side = i % 2 ? 1 : -1, x = (int32_t)at.x + side * (4 + (i * 3) % 27), y = (int32_t)at.y;
    vector2d spot{};
    if (!standing_place(world_main, x, y, 0.5f, 0.5f, 4, &spot)) continue;
    const uint32_t id = item_create(world_main, item_class, 10, 0, (int32_t)spot.y);
    if (id == invalid_id) continue;
    if (item_place_in_dungeon(id, &spot, true)) items++;
  }
  fprintf(stderr, "game_step_bench: player at %.1f,%.1f (zone %d), %d monsters and %d items added\n", (double)at.x,
          (double)at.y, zone, made, items);
  // A few seconds of play wake the units near the view, light it and let the items settle.
  for (int i = 0; i < 240; i++) frame_with_step();
  return true;
}

char scratch_folder[] = "/tmp/game_step_bench.XXXXXX";  // harness state

// The scratch folder goes at exit (the game keeps its files under it).
void remove_scratch_folder() {
  const std::string remove = std::string("rm -rf '") + scratch_folder + "'";
  if (system(remove.c_str()) != 0) fprintf(stderr, "game_step_bench: %s is left\n", scratch_folder);
}

bool start_game(const char *pack) {
  char *folder = mkdtemp(scratch_folder);
  if (!folder) return false;
  atexit(remove_scratch_folder);
  const std::string copy = std::string("cp '") + pack + "' '" + folder + "/KVT.zdp'";
  if (system(copy.c_str()) != 0 || chdir(folder) != 0) {
    fprintf(stderr, "game_step_bench: no pack at %s\n", pack);
    return false;
  }
  fprintf(stderr, "game_step_bench: working in %s\n", folder);
  // KVT_BENCH_WINDOW=<width>x<height>: the game's window size (the headless driver gives at most
  // 1024 x 768; a larger one needs an X server, SDL_VIDEODRIVER=x11 under Xvfb).
  const char *window = getenv("KVT_BENCH_WINDOW");
  int width = 0, height = 0;
  if (window && sscanf(window, "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
    if (system("mkdir -p 'native_appdata/Mirrowdel Games/Cinderdeep'") != 0) return false;
    FILE *file = fopen("native_appdata/Mirrowdel Games/Cinderdeep/kvt_config.txt", "wb");
    if (!file) return false;
    fprintf(file, "window_width %d\r\nwindow_height %d\r\n", width, height);
    fclose(file);
  }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  setenv("KVT_SEED", "1234", 1);  // seed 7's new character starts beside two uniques' packs
  setenv("KVT_TEST_KEYS", enter_game_keys, 1);
  unsetenv("KVT_FRAMES");
  // What kvt-game's start-up does before its main loop.
  KVT_image_init();
  assert_reset_sites();
  memory_system_reset();
  if (!packfile_load()) return false;
  read_data_excel_file();
  debug_log_start();
  save_memory_allocate();
  clients_init();
  config_load();
  config.vsync = false;
  if (!engine_start()) return false;
  gl_finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  const uint32_t started = SDL_GetTicks();
  uint32_t entered_at = 0;
  while (SDL_GetTicks() - started < start_limit_ms) {
    if (gdi_main_pass()) return false;
    if (current_app_mode != appmode_game) continue;
    if (entered_at == 0) entered_at = game_tick_count;
    // The script's last key (Escape, the intro's skip) is behind us well within 90 steps.
    if (game_tick_count - entered_at > 90 && client[0].game_state == game_state_playing) return populate_scene();
  }
  fprintf(stderr, "game_step_bench: the game was not reached (app mode %d)\n", current_app_mode);
  return false;
}

bool ready() {
  static const bool started = [] {
    const char *pack = getenv("KVT_BENCH_PACK");
    return start_game(pack ? pack : KVT_BINARY_DIR "/KVT.zdp");
  }();
  if (!started || !player()) return false;
  // A long run can open a window (a quest's dialog, state 1); the steps stay the same.
  const int32_t game_state = client[0].game_state;
  if (game_state == game_state_playing || game_state == game_state_window_open) return true;
  fprintf(stderr, "game_step_bench: the player's game state is %d\n", game_state);
  return false;
}

double micros(bench_clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// client_steps of the game frame for one client and one due step, each part timed.
void BM_GameLogicStep(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("the game did not start");
  bench_clock::duration input{}, world{}, own{}, interface {
  }, removal{}, focus{};
  for (auto _ : state) {
    keep_player_alive();
    game_tick_count++;  // what game_tick_ready does for a due step
    KVT_native_rand_step_start();
    world_step_done = false;
    game_globals.client = &client[0];
    const auto t0 = bench_clock::now();
    ui_do_unit_selection();
    ui_core_refresh_mouse();
    process_controller_axis();
    const auto t1 = bench_clock::now();
    game_process_world();
    const auto t2 = bench_clock::now();
    process_player();
    player_process_quest_timer();
    const auto t3 = bench_clock::now();
    ui_update();
    const auto t4 = bench_clock::now();
    game_delete_flagged_units();
    try_map_scrolling();
    world_step_done = true;
    const auto t5 = bench_clock::now();
    player_set_view_focus(false);  // wakes the units near the view for the next step
    const auto t6 = bench_clock::now();
    input += t1 - t0;
    world += t2 - t1;
    own += t3 - t2;
    interface += t4 - t3;
    removal += t5 - t4;
    focus += t6 - t5;
  }
  const double n = (double)state.iterations();
  state.counters["world_us"] = micros(world) / n;
  state.counters["player_us"] = micros(own) / n;
  state.counters["ui_us"] = micros(interface + input) / n;
  state.counters["removal_us"] = micros(removal) / n;
  state.counters["focus_us"] = micros(focus) / n;
  put_counters(state);
}
BENCHMARK(BM_GameLogicStep)->Unit(benchmark::kMicrosecond);

void BM_ProcessClients(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("the game did not start");
  for (auto _ : state) {
    keep_player_alive();
    step_due();
    game_process_clients();
  }
  put_counters(state);
}
BENCHMARK(BM_ProcessClients)->Unit(benchmark::kMicrosecond);

// Switches the bloom as the options do: the render surfaces are made again for the new setting.
void use_bloom(bool bloom) {
  if (config.bloom == bloom) return;
  config.bloom = bloom;
  vro_texture_memory_rendering_surface_remove();
  if (!vro_texture_memory_rendering_surface_add(vro_view_get_num_views()))
    fprintf(stderr, "game_step_bench: no render surfaces\n");
  vro_view_init();
}

// Argument: the bloom on (1) or off (0), so that one run gives both and the bloom's share of a
// frame is measured on the same machine at the same time.
// The CPU time of every thread of the process so far, in milliseconds.
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec * 1e-6;
}

void BM_WholeFrame(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("the game did not start");
  use_bloom(state.range(0) != 0);
  for (int i = 0; i < 10; i++) frame_with_step();  // the driver's first frames after the switch
  const double cpu_before = process_cpu_ms();
  for (auto _ : state) frame_with_step();
  // The work of a frame in all of the process's threads, the driver's included: the machine's
  // load moves it far less than the wall time.
  state.counters["all_threads_ms"] = (process_cpu_ms() - cpu_before) / (double)state.iterations();
  state.counters["width"] = screen_size.x;
  state.counters["height"] = screen_size.y;
  put_counters(state);
}
BENCHMARK(BM_WholeFrame)->ArgName("bloom")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_DrawOnlyFrame(benchmark::State &state) {
  if (!ready()) return state.SkipWithError("the game did not start");
  for (auto _ : state) {
    no_step_due();
    appmode_game_frame();
    if (gl_finish) gl_finish();
  }
  put_counters(state);
}
BENCHMARK(BM_DrawOnlyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
