// Effects at full load: one world step of 2,000 live effect particles (four motion kinds, with
// resize and fade), and one draw of their 2,000 render particles (visibility, vertex lists, the
// upload into the two models, the layers drawn and the picture waited for).
// Run by hand: cmake -DKVT_BENCH=ON ... && ninja vfx_bench && SDL_VIDEODRIVER=offscreen ./vfx_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_image.h"
#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_random.h"
#include "core/ec_splash.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "kvt_pack_writer.h"
#include "native_window.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "vro_gl_backend.h"
#include "vro_gl_core.h"
#include "world/g_dungeon.h"

namespace {
constexpr int width = 1280, height = 720, live = 2000;

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct bench_scene {
  gl_object *swap_chain = nullptr, *device = nullptr, *context = nullptr, *window_view = nullptr;
};

// Builds what one draw needs, in dependency order: window, device, shader pack, materials and
// models, then a lit world. It returns false at the first checked step that fails, and what was
// made before then stays as it is.
bool set_up(bench_scene &s) {
  KVT_image_init();
  config.gamma = 1.0f;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  if (!__wrap_SDL_CreateWindow("vfx bench", 0, 0, width, height, SDL_WINDOW_HIDDEN)) return false;
  vro_gl_create_device(nullptr, 1, nullptr, 0, nullptr, 0, 7, nullptr, &s.swap_chain, &s.device, nullptr, &s.context);
  gl_object *back_buffer = nullptr;
  vro_gl_GetBuffer(s.swap_chain, 0, nullptr, &back_buffer);
  vro_gl_CreateRenderTargetView(s.device, back_buffer, nullptr, &s.window_view);
  // Gives back the reference that the buffer lookup handed out, now that the view has been made.
  vro_gl_Release(back_buffer);
  std::vector<kvt_pack_source> sources;
  // Two names with two extensions give four entries, such as shaders\dx11\plain.vso. The entry
  // name has backslashes, while the file on disk is read with forward slashes.
  for (const char *name : {"plain", "alpha_sprite"})
    for (const char *ext : {".vso", ".pso"})
      sources.push_back(
          {std::string("shaders\\dx11\\") + name + ext, read_file(std::string(KVT_SHADER_DIR) + "/" + name + ext)});
  std::vector<uint8_t> pack;
  std::string error;
  if (!kvt_pack_build(sources, &pack, &error) || !kvt_pack_write_file("/tmp/kvt_vfx_bench.zdp", pack, &error))
    return false;
  // The pack goes through a real file, because the loader takes a path and not the bytes in
  // memory.
  if (!packfile_load_from("/tmp/kvt_vfx_bench.zdp")) return false;
  screen_size = ivector2d{width, height};
  // Ones on the diagonals make identity view and projection matrices, given that the other
  // elements are zero.
  for (client_view_data &v : client_views)
    for (int i = 0; i < 4; ++i) v.view.m[i][i] = v.projection.m[i][i] = 1.0f;
  // Copied after the loop, so that it gets the finished matrix.
  full_drawing_projection = client_views[0].projection;
  vro_rz6_init();
  vro_textures_init();
  vro_materials_init();
  vro_models_init();
  const uint32_t white = 0xFFFFFFFFu;
  // A single white texel stands in for a sprite sheet. It must exist before the sprite material
  // below, which takes its id.
  vro_texture_safe_new_from_raw(&vfx_gfx.texture_id, &white, 1, 1);
  vro_material_safe_new(&vfx_plain_material_id, material_type_plain, invalid_id, 16);
  vro_material_safe_new(&vfx_gfx.material_id, material_type_alpha_sprite, vfx_gfx.texture_id, 16);
  particles_init();
  if (!world_allocate_memory()) return false;
  for (int32_t y = 0; y < 200; y++)
    for (int32_t x = 0; x < irlg_width; x++) world_list[0].dungeon[y][x].light = 0xFFu;
  for (int32_t x = 0; x < irlg_width; x++) world_list[0].dungeon[120][x].flags |= dbits_collide;  // a floor
  for (int32_t x = 0; x < irlg_width; x++) view_columns[0][x].identity = 0;
  client[0].client_id = 0;
  game_globals.client = &client[0];
  // A fixed seed gives the same random sequence in each run, so timings can be compared.
  KVT_native_set_seed(1u);
  return true;
}

// 2,000 long-lived particles in four motion kinds, spread over the stretch above the floor.
void fill_particles() {
  const uint32_t kinds[4] = {
      effect_flag_physics | effect_flag_resize, effect_flag_fire_smoke_collide | effect_flag_resize | effect_flag_fade,
      effect_flag_quick_collide | effect_flag_slow_down, effect_flag_resize | effect_flag_fade | effect_flag_slow_down};
  // Tops the pool up to the target, so a later benchmark that finds 2,000 still live adds nothing.
  // The count doubles as the index of the next particle.
  while (num_effect_particles < live) {
    const int i = num_effect_particles;
    // Particle 403 starts at x 53.5 and y 112.5, heads right because 403 is odd, and takes kind 3.
    const vector2d at{(float)(i % 400) + 50.5f, 100.5f + (float)(i % 17)};
    const vector2d direction{(i & 1) ? 1.0f : -1.0f, -0.5f};
    const uint32_t index =
        emitter_particle(kinds[i % 4], 0, &at, &direction, 0.02f, 1000000, 0.25f, 0.05f, 0xFFFFFFFFu, 0xFF404040u);
    // A refused particle would leave the count unchanged and the loop endless, so filling stops
    // here.
    if (index == invalid_id) break;
    effect_particles[index].radius = 0.1f;
  }
}

// The static locals run the set-up once, on the first call. The three benchmarks share that
// window, device and particle pool, whichever of them runs first.
bench_scene &scene() {
  static bench_scene s;
  static bool ok = set_up(s);
  if (!ok) fprintf(stderr, "vfx_bench: set-up failed\n");
  return s;
}

void BM_effect_particles_one_step(benchmark::State &state) {
  scene();
  fill_particles();
  // Particles are not refilled between steps, so the counter below reports how many were left at
  // the end.
  for (auto _ : state) process_effect_particles();
  state.counters["live"] = num_effect_particles;
}
BENCHMARK(BM_effect_particles_one_step)->Unit(benchmark::kMicrosecond);

void BM_render_particles_build_vertices(benchmark::State &state) {
  scene();
  fill_particles();
  for (auto _ : state) {
    // Raised again before each update, so that no iteration depends on what the previous one left
    // in the flag.
    particle_positions_due[0] = true;
    update_unwrapped();
  }
  state.counters["live"] = num_particles;
  state.counters["vertices"] = num_plain_particle_verts;
}
BENCHMARK(BM_render_particles_build_vertices)->Unit(benchmark::kMicrosecond);

void BM_render_particles_one_draw(benchmark::State &state) {
  bench_scene &s = scene();
  fill_particles();
  for (auto _ : state) {
    D3D11_VIEWPORT viewport{0, 0, (float)width, (float)height, 0, 1};
    // Viewport, target and clear are repeated in each iteration, so their cost counts as part of
    // the draw.
    vro_gl_RSSetViewports(s.context, 1, &viewport);
    vro_gl_OMSetRenderTargets(s.context, 1, &s.window_view, nullptr);
    const float black[4] = {0, 0, 0, 1};
    vro_gl_ClearRenderTargetView(s.context, s.window_view, black);
    particle_positions_due[0] = true;
    update_unwrapped();
    vro_render_layers(0, 0, 0);
    uint32_t pixel = 0;
    gl.ReadPixels(width / 2, height / 2, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);  // waits for the frame
    // Keeps the read pixel in use, so that the compiler cannot treat the value as dead.
    benchmark::DoNotOptimize(pixel);
  }
  state.counters["live"] = num_particles;
}
BENCHMARK(BM_render_particles_one_draw)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
