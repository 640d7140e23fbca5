/*
 * Gives a graphics test program one hidden window, one device and one loaded pack, shared by its
 * tests, and the helpers that draw into and read back from them. A global test environment builds
 * all of this before the first test and records the game image once the window, pack and matrices
 * are in place. The shared handles live in the record that gfx() returns. Tests pick a window
 * size, start the modules, draw, read pixels back as 32-bit values and stop the modules again.
 * Reported assertions are also collected as text, so that a test can look at them.
 */
#include "gfx_fixture.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_strings.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "kvt_pack_writer.h"
#include "native_window.h"
#include "rz6/rz6_encode.h"
#include "support/game_image.h"
#include "vro_gl_core.h"

// Every failed assertion passes through the reporter; the stand-in (--wrap of its mangled name)
// records the text and hands on to it.
static std::vector<std::string> recorded_asserts;
extern "C" bool __real__Z20__wrap_assert_failedPKcS0_S0_ib(const char *, const char *, const char *, int, bool);
// With the linker's --wrap, calls to the mangled name land here and the __real_ name reaches the
// wrapped function. Both are extern "C" so that the compiler leaves these exact names unmangled.
extern "C" bool __wrap__Z20__wrap_assert_failedPKcS0_S0_ib(const char *expression, const char *file,
                                                           const char *signature, int line, bool stack) {
  // A std::string must not be built from a null pointer, so a null expression is recorded as an
  // empty text.
  recorded_asserts.push_back(expression ? expression : "");
  return __real__Z20__wrap_assert_failedPKcS0_S0_ib(expression, file, signature, line, stack);
}
// Returns the live list, not a copy: later assertions show up in it, and entries stay from one
// test to the next until cleared.
const std::vector<std::string> &gfx_asserts() { return recorded_asserts; }
void gfx_clear_asserts() { recorded_asserts.clear(); }

namespace {
const char *const shader_names[] = {"plain",    "block", "overlay",    "sprite",          "alpha_sprite",
                                    "parallax", "ui",    "alpha_ui",   "alpha_sprite_ui", "title_ui",
                                    "map",      "blur",  "bloom_blend"};

// A 4 x 2 32-bit sprite: top row red, green, transparent, blue; bottom row all white.
std::vector<uint8_t> test_sprite() {
  rz6_sprite32 s;
  s.width = 4;
  s.height = 2;
  // Pixels are 0xAARRGGBB, row by row from the top. The third one is 0 and has the only 0 in the
  // mask below.
  s.pixels = {0xFFFF0000u, 0xFF00FF00u, 0u, 0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  s.mask = {1, 1, 0, 1, 1, 1, 1, 1};
  return rz6_encode_32bit({s});
}

// The same size with one opaque pixel (row 1, column 2: black).
std::vector<uint8_t> test_overlay() {
  rz6_sprite32 s;
  s.width = 4;
  s.height = 2;
  s.pixels.assign(8, 0u);
  // Index 6 is row 1 * width 4 + column 2; the mask sets the same index.
  s.pixels[6] = 0xFF000000u;
  s.mask = {0, 0, 0, 0, 0, 0, 1, 0};
  return rz6_encode_32bit({s});
}

// A 2 x 2 sprite: a size that matches neither of the others.
std::vector<uint8_t> test_small() {
  rz6_sprite32 s;
  s.width = 2;
  s.height = 2;
  s.pixels.assign(4, 0xFF123456u);
  return rz6_encode_32bit({s});
}

// A sprite file whose header claims 65536 x 65536 pixels (the largest the format can state).
std::vector<uint8_t> test_huge() {
  std::vector<uint8_t> bytes = test_small();
  // Bytes 8 to 11 hold the sprite's offset, lowest byte first. The top byte is widened to unsigned
  // before the shift, as a value of 128 or more would not fit a signed int. Only the four bytes at
  // that offset change, so the file keeps the data of a 2 x 2 sprite.
  uint32_t offset = bytes[8] | (bytes[9] << 8) | (bytes[10] << 16) | ((uint32_t)bytes[11] << 24);
  for (uint32_t i = 0; i < 4; ++i) bytes[offset + i] = 0xFF;
  return bytes;
}

// Unused when KVT_GFX_PACK is defined, hence the attribute. It returns void because the ASSERT
// macros leave a function with a plain return.
[[maybe_unused]] void build_pack(gfx_env &env) {
  std::vector<kvt_pack_source> sources;
  // Each name gives two entries, so the 13 names become 26 shader sources.
  for (const char *name : shader_names)
    for (const char *ext : {".vso", ".pso"})
      sources.push_back(
          {std::string("shaders\\dx11\\") + name + ext, gfx_read_file(std::string(KVT_SHADER_DIR) + "/" + name + ext)});
  sources.push_back({"gfx_test\\sprite.rz6", test_sprite()});
  sources.push_back({"gfx_test\\overlay.rz6", test_overlay()});
  sources.push_back({"gfx_test\\small.rz6", test_small()});
  sources.push_back({"gfx_test\\huge.rz6", test_huge()});
  std::vector<uint8_t> pack;
  std::string error;
  ASSERT_TRUE(kvt_pack_build(sources, &pack, &error)) << error;
  std::string path = env.temp_dir + "/KVT.zdp";
  ASSERT_TRUE(kvt_pack_write_file(path, pack, &error)) << error;
  ASSERT_TRUE(packfile_load_from(path.c_str()));
}

class gfx_environment : public ::testing::Environment {
 public:
  void SetUp() override {
    gfx_env &env = gfx();
    char pattern[] = "/tmp/kvt_gfx_XXXXXX";
    // mkdtemp fills in the X characters of the array in place, so the array must be writable. If
    // it fails, the shared /tmp is used, which TearDown must not delete.
    env.temp_dir = mkdtemp(pattern) ? pattern : "/tmp";
    restore_game_image();
    config.gamma = 1.0f;
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ::testing::internal::CaptureStderr();
    // Standard error is captured around the window's creation, so that its messages can be shown
    // when a later assertion of the set-up fails.
    SDL_Window *window = __wrap_SDL_CreateWindow("gfx", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
    env.build_log = ::testing::internal::GetCapturedStderr();
    ASSERT_NE(window, nullptr) << env.build_log;
    ASSERT_TRUE(vro_gl_loaded()) << env.build_log;
    vro_gl_create_device(nullptr, 1, nullptr, 0, nullptr, 0, 7, nullptr, &env.swap_chain, &env.device, nullptr,
                         &env.context);
    gl_object *back_buffer = nullptr;
    vro_gl_GetBuffer(env.swap_chain, 0, nullptr, &back_buffer);
    vro_gl_CreateRenderTargetView(env.device, back_buffer, nullptr, &env.window_view);
    // Gives up the reference that GetBuffer handed out; from here on only the view is used.
    vro_gl_Release(back_buffer);
#ifdef KVT_GFX_PACK
    // A program that draws the game's own interface opens the built test pack and its tables.
    ASSERT_TRUE(packfile_load_from(KVT_GFX_PACK)) << "build the kvt_test_pack target";
    init_definitions();
    read_data_excel_file();
#else
    build_pack(env);
#endif
    // This first call also fixes the set-up's window as the main one, which has to happen before
    // KVT_window is pointed at another.
    gfx_window_size(64, 48);
    record_game_image();  // every test starts with this device and pack
    env.ready = true;
  }
  void TearDown() override {
    packfile_close();
    std::string cmd = "rm -rf '" + gfx().temp_dir + "'";
    // Deletes only a folder whose path starts with the mkdtemp prefix; the fallback /tmp does not
    // match and stays.
    if (gfx().temp_dir.rfind("/tmp/kvt_gfx_", 0) == 0 && system(cmd.c_str()) != 0) perror("rm");
  }
};

// Registered during static initialisation, before the tests run. The test framework owns the
// object and deletes it.
const ::testing::Environment *registered = ::testing::AddGlobalTestEnvironment(new gfx_environment);
}  // namespace

// A function-local static is built at its first use, so callers do not depend on the order of
// static initialisation between files.
gfx_env &gfx() {
  static gfx_env env;
  return env;
}

// The offscreen driver's surfaces keep the size they were made with, so another size is another
// window sharing the one context.
void gfx_window_size(int width, int height) {
  // At most two windows exist: the main one, never destroyed here, and one of another size. After
  // 64 x 48, asking for 32 x 32 makes the second window, asking again reuses it, 16 x 16 replaces
  // it, and 64 x 48 goes back to the main one.
  static SDL_Window *main_window = nullptr;
  static SDL_Window *other = nullptr;
  if (!main_window) main_window = KVT_window;
  SDL_Window *target = main_window;
  int w = 0, h = 0;
  SDL_GetWindowSize(main_window, &w, &h);
  if (w != width || h != height) {
    if (other) SDL_GetWindowSize(other, &w, &h);
    if (!other || w != width || h != height) {
      if (other) SDL_DestroyWindow(other);
      other = SDL_CreateWindow("gfx", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }
    target = other;
  }
  KVT_window = target;
  SDL_GL_MakeCurrent(target, KVT_gl_context);
  screen_size = ivector2d{width, height};
  for (client_view_data &v : client_views) {
    memset(&v.view, 0, sizeof v.view);
    // Every client starts with identity view and projection matrices, so a test that needs others
    // must set them after this call.
    for (int i = 0; i < 4; ++i) v.view.m[i][i] = 1.0f;
    v.projection = v.view;
  }
  full_drawing_projection = client_views[0].view;
  vro_gl_state.dirty_targets = 1;
}

// Reads whatever framebuffer is bound. OpenGL returns the bottom row first; BGRA bytes read as
// 0xAARRGGBB on a little-endian machine.
std::vector<uint32_t> gfx_read_pixels(int width, int height) {
  std::vector<uint32_t> pixels((size_t)width * height);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

std::vector<uint32_t> gfx_read_texture(const gl_object *texture) {
  std::vector<uint32_t> pixels((size_t)texture->width * texture->height);
  if (pixels.empty()) return pixels;
  gl.BindFramebuffer(GL_FRAMEBUFFER, vro_gl_state.framebuffer);
  // This replaces the colour attachment of the shared framebuffer without going through the device
  // functions, so the targets are marked dirty after the read.
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, (int)texture->width, (int)texture->height, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
  vro_gl_state.dirty_targets = 1;
  return pixels;
}

uint32_t gfx_pixel(const std::vector<uint32_t> &pixels, int width, int height, int x, int y) {
  // Turns a y counted from the top into OpenGL's bottom-first row: with a 64 x 48 image, (16, 24)
  // is row 23, index 23 * 64 + 16 = 1488. The coordinates are not range-checked.
  return pixels[(size_t)(height - 1 - y) * width + x];
}

void gfx_clear_window(float r, float g, float b, float a) {
  gfx_env &env = gfx();
  int w = 0, h = 0;
  // The viewport needs the size in pixels, which can differ from the window's size in screen
  // units.
  SDL_GL_GetDrawableSize(KVT_window, &w, &h);
  D3D11_VIEWPORT viewport{0, 0, (float)w, (float)h, 0, 1};
  vro_gl_RSSetViewports(env.context, 1, &viewport);
  vro_gl_OMSetRenderTargets(env.context, 1, &env.window_view, nullptr);
  const float colour[4] = {r, g, b, a};
  vro_gl_ClearRenderTargetView(env.context, env.window_view, colour);
}

void gfx_start_modules() {
  vro_rz6_init();
  vro_textures_init();
  vro_materials_init();
  vro_models_init();
}

// Frees in the reverse order of gfx_start_modules, so what was started last goes first.
void gfx_stop_modules() {
  vro_models_free();
  vro_materials_free();
  vro_textures_free_all();
  vro_rz6_free();
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> gfx_read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
