// Test fixture of the graphics tests: one offscreen window with its OpenGL context (made through
// the platform layer, which loads OpenGL and builds the programs), one drawing device, a small pack
// with the shader files and a test sprite file, and the engine modules started on demand.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vro_gl_backend.h"

struct gl_object;

struct gfx_env {
  gl_object *swap_chain = nullptr;
  gl_object *device = nullptr;
  gl_object *context = nullptr;
  gl_object *window_view = nullptr;  // render-target view of the back buffer
  std::string build_log;             // standard error while the window was made
  std::string temp_dir;
  bool ready = false;
};

gfx_env &gfx();
// Window and drawable size (the window is resized by some tests and put back).
void gfx_window_size(int width, int height);
// Reads the window (or the bound framebuffer) as 0xAARRGGBB words, bottom row first.
std::vector<uint32_t> gfx_read_pixels(int width, int height);
// A colour texture's pixels as the driver holds them, 0xAARRGGBB words in memory-row order.
std::vector<uint32_t> gfx_read_texture(const gl_object *texture);
// The pixel at (x, y) from the top-left of a read-back of the given height.
uint32_t gfx_pixel(const std::vector<uint32_t> &pixels, int width, int height, int x, int y);
// Clears the window to a colour and sets a full-window viewport.
void gfx_clear_window(float r, float g, float b, float a);
// Starts textures, materials and models (and sprite files); stops them again.
void gfx_start_modules();
void gfx_stop_modules();
// Texts of the assertions that failed since the last gfx_clear_asserts (every failure, in order;
// recorded through a link-time stand-in that still reports them as usual).
const std::vector<std::string> &gfx_asserts();
void gfx_clear_asserts();
// Bytes of a file (empty when missing).
std::vector<uint8_t> gfx_read_file(const std::string &path);
