// Drawing a full screen of sprites: 1280 x 720 covered by 32 x 32 sprite quads (40 x 23 = 920
// quads) through one sprite material and one standard-indexed model, as the game draws its units:
// reset, append every quad, draw the layers, then wait for the picture (one pixel read back).
// Run by hand: cmake -DKVT_BENCH=ON ... && ninja gfx_bench && SDL_VIDEODRIVER=offscreen ./gfx_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_image.h"
#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_present.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "kvt_pack_writer.h"
#include "native_window.h"
#include "vro_gl_backend.h"
#include "vro_gl_core.h"

// The fixture's link-time stand-ins are not linked here: show every frame, no virtual size.
extern "C" int __wrap__Z23KVT_native_hide_picturev() { return 0; }
// The symbol is the mangled C++ name behind the linker's __wrap_ prefix, hence extern "C"; other
// parameter types in the wrapped function would change the name. Both out parameters stay
// unwritten, so the returned 0 is all the caller has to go by.
extern "C" int __wrap__Z22KVT_input_virtual_sizePiS_(int *, int *) { return 0; }

namespace {
constexpr int width = 1280, height = 720, cell = 32;
// The row count is rounded up because 720 / 32 leaves half a cell: (720 + 31) / 32 = 23. The quads
// are later laid out as 23 equal rows over the full height, so each is about 31.3 pixels high
// instead of 32.
constexpr int columns = width / cell, rows = (height + cell - 1) / cell, quads = columns * rows;

// A file that cannot be opened gives an empty vector, the same as an empty file, and nothing is
// reported here.
std::vector<uint8_t> read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The vertices go to the model by address, so field order and size have to agree with what a
// sprite material's model takes: six floats and a packed colour, 28 bytes.
struct world_vertex {
  float x, y, z, u, v, weight;
  uint32_t colour;
};

// The vertices are stored four per quad, row by row, so quad q starts at index 4 * q; both
// benchmarks rely on that.
struct bench_scene {
  gl_object *swap_chain = nullptr, *device = nullptr, *context = nullptr, *window_view = nullptr;
  uint32_t texture = invalid_id, material = invalid_id, model = invalid_id;
  std::vector<world_vertex> vertices;
};

// The order matters: the window comes before the device, the device before its views, and texture,
// material and model each take the id made just before. It stops with false at the first checked
// step that fails.
bool set_up(bench_scene &s) {
  KVT_image_init();
  config.gamma = 1.0f;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
  if (!__wrap_SDL_CreateWindow("gfx bench", 0, 0, width, height, SDL_WINDOW_HIDDEN)) return false;
  vro_gl_create_device(nullptr, 1, nullptr, 0, nullptr, 0, 7, nullptr, &s.swap_chain, &s.device, nullptr, &s.context);
  gl_object *back_buffer = nullptr;
  vro_gl_GetBuffer(s.swap_chain, 0, nullptr, &back_buffer);
  vro_gl_CreateRenderTargetView(s.device, back_buffer, nullptr, &s.window_view);
  // Gives back the reference taken by GetBuffer; from here on the drawing goes through the view
  // alone.
  vro_gl_Release(back_buffer);
  std::vector<kvt_pack_source> sources;
  // The pack gets just two entries, the sprite's vertex and pixel shader, named with backslashes
  // as paths inside the pack and read from disk with forward slashes.
  for (const char *name : {"sprite"})
    for (const char *ext : {".vso", ".pso"})
      sources.push_back(
          {std::string("shaders\\dx11\\") + name + ext, read_file(std::string(KVT_SHADER_DIR) + "/" + name + ext)});
  std::vector<uint8_t> pack;
  std::string error;
  if (!kvt_pack_build(sources, &pack, &error) || !kvt_pack_write_file("/tmp/kvt_gfx_bench.zdp", pack, &error))
    return false;
  if (!packfile_load_from("/tmp/kvt_gfx_bench.zdp")) return false;
  screen_size = ivector2d{width, height};
  // Only the diagonals are written. With the other elements at zero these are identity matrices,
  // so vertex positions are already clip coordinates, which is why the quads below span -1 to 1.
  for (client_view_data &v : client_views)
    for (int i = 0; i < 4; ++i) v.view.m[i][i] = v.projection.m[i][i] = 1.0f;
  full_drawing_projection = client_views[0].projection;
  vro_rz6_init();
  vro_textures_init();
  vro_materials_init();
  vro_models_init();
  std::vector<uint32_t> pixels(cell * cell);
  // Every seventh texel is fully clear, 147 of the 1024, so the sprite is neither wholly opaque
  // nor wholly empty.
  for (int i = 0; i < cell * cell; ++i) pixels[i] = (i % 7) ? 0xFF80C040u : 0u;  // some transparent texels
  vro_texture_safe_new_from_raw(&s.texture, pixels.data(), cell, cell);
  vro_material_safe_new(&s.material, material_type_sprite, s.texture, 12);
  // Room for exactly one frame: 4 * 920 = 3680 vertices and 6 * 920 = 5520 indices. Appending a
  // second frame without a reset would exceed it.
  vro_model_safe_standard_indexed_new(&s.model, s.material, 4 * quads, 6 * quads);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Column 0 runs from -1 to -0.95. A right edge uses the same formula as the next column's
      // left edge, so neighbours share it exactly and leave no gap.
      float x0 = -1.0f + 2.0f * c / columns, x1 = -1.0f + 2.0f * (c + 1) / columns;
      // Clip y points up, so it falls as r grows: row 0 runs from 1 to about 0.913 and row 22 ends
      // at -1.
      float y0 = 1.0f - 2.0f * r / rows, y1 = 1.0f - 2.0f * (r + 1) / rows;
      // Corners go top left, top right, bottom left, bottom right; the model's standard indices
      // build the two triangles of a quad from this order.
      s.vertices.push_back({x0, y0, 0, 0, 0, 1, 0xFFFFFFFFu});
      s.vertices.push_back({x1, y0, 0, 1, 0, 1, 0xFFFFFFFFu});
      s.vertices.push_back({x0, y1, 0, 0, 1, 1, 0xFFFFFFFFu});
      s.vertices.push_back({x1, y1, 0, 1, 1, 1, 0xFFFFFFFFu});
    }
  return s.model != invalid_id;
}

void draw_frame(bench_scene &s) {
  D3D11_VIEWPORT viewport{0, 0, (float)width, (float)height, 0, 1};
  vro_gl_RSSetViewports(s.context, 1, &viewport);
  vro_gl_OMSetRenderTargets(s.context, 1, &s.window_view, nullptr);
  const float black[4] = {0, 0, 0, 1};
  vro_gl_ClearRenderTargetView(s.context, s.window_view, black);
  vro_model_reset_vertices(s.model);
  for (int q = 0; q < quads; ++q) vro_model_add_standard_indexed_vertices(s.model, 4, &s.vertices[4 * q], 6);
  vro_render_layers(0, 0, 0);
  uint32_t pixel = 0;
  // Reading into client memory cannot return before the earlier drawing is done. Without it the
  // loop would time little more than the queuing of commands.
  gl.ReadPixels(width / 2, height / 2, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &pixel);  // waits for the frame
  benchmark::DoNotOptimize(pixel);
}

// The set-up runs on the first call only and both benchmarks share its result. They call this
// before their timed loops, so its cost is not measured.
bench_scene &scene() {
  static bench_scene s;
  static bool ok = set_up(s);
  if (!ok) fprintf(stderr, "gfx_bench: set-up failed\n");
  return s;
}

void BM_full_screen_of_sprites(benchmark::State &state) {
  bench_scene &s = scene();
  for (auto _ : state) draw_frame(s);
  state.counters["quads"] = quads;
  // The total is divided by the measured time: at 2 ms a frame, 920 quads give 460,000 per second.
  state.counters["quads/s"] = benchmark::Counter((double)quads * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_full_screen_of_sprites)->Unit(benchmark::kMillisecond);

// The processor's share of a frame: the same reset and appends as draw_frame with no drawing or
// read-back, so the difference between the two times is the cost of the rest.
void BM_append_quads_only(benchmark::State &state) {
  bench_scene &s = scene();
  for (auto _ : state) {
    vro_model_reset_vertices(s.model);
    for (int q = 0; q < quads; ++q) vro_model_add_standard_indexed_vertices(s.model, 4, &s.vertices[4 * q], 6);
  }
}
BENCHMARK(BM_append_quads_only)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
