// Presenting, virtual game size and screenshots.
#include "gfx/vro_present.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/gdi_main.h"
#include "native/native_input.h"
#include "native/native_window.h"
#include "port/vro_gl_backend.h"
#include "port/vro_gl_core.h"

// Presenting state lives with the device (vro_gl_present), outside the game image: a restored
// start state must not rewind the screenshot numbers or drop the offscreen picture.

int vro_frame_pace_ms() {
  const char *text = getenv("KVT_FRAME_MS");
  if (!text || !*text) return -1;
  char *end = nullptr;
  const long ms = strtol(text, &end, 10);
  return *end == 0 && ms >= 0 && ms <= 1000 ? (int)ms : -1;
}

void vro_present_letterbox(int vw, int vh, int ww, int wh, int *x, int *y, int *w, int *h) {
  int rw = ww, rh = wh;
  if (vw > 0 && vh > 0) {
    if ((int64_t)wh * vw < (int64_t)ww * vh) {
      rh = wh;
      rw = (int)((int64_t)wh * vw / vh);
    } else {
      rw = ww;
      rh = (int)((int64_t)ww * vh / vw);
    }
  }
  if (x) *x = (ww - rw) / 2;
  if (y) *y = (wh - rh) / 2;
  if (w) *w = rw;
  if (h) *h = rh;
}

void vro_present_drawable_size(int *width, int *height) {
  int w = 1, h = 1;
  if (KVT_window) SDL_GL_GetDrawableSize(KVT_window, &w, &h);
  *width = w;
  *height = h;
}

unsigned scaled_target(int *width, int *height) {
  int vw = 0, vh = 0;
  if (!KVT_input_virtual_size(&vw, &vh)) return 0;
  // The size comes from the other machine: one the device cannot hold is drawn as no virtual size.
  if (vw < 1 || vh < 1 || vw > vro_max_virtual_size || vh > vro_max_virtual_size) return 0;
  *width = vw;
  *height = vh;
  if (!vro_gl_present.scaled_framebuffer) {
    gl.GenFramebuffers(1, &vro_gl_present.scaled_framebuffer);
    gl.GenRenderbuffers(1, &vro_gl_present.scaled_colour);
    gl.GenRenderbuffers(1, &vro_gl_present.scaled_depth);
  }
  if (vw != vro_gl_present.scaled_width || vh != vro_gl_present.scaled_height) {
    vro_gl_present.scaled_width = vw;
    vro_gl_present.scaled_height = vh;
    gl.BindRenderbuffer(GL_RENDERBUFFER, vro_gl_present.scaled_colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, vw, vh);
    gl.BindRenderbuffer(GL_RENDERBUFFER, vro_gl_present.scaled_depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, vw, vh);
    gl.BindFramebuffer(GL_FRAMEBUFFER, vro_gl_present.scaled_framebuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, vro_gl_present.scaled_colour);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                               vro_gl_present.scaled_depth);
    GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE)
      fprintf(stderr, "vro_gl: drawing at %dx%d, scaled into the window\n", vw, vh);
    else
      fprintf(stderr, "vro_gl: the scaled picture (%dx%d) is not usable (status %x)\n", vw, vh, status);
  }
  return vro_gl_present.scaled_framebuffer;
}

static_assert(vro_screenshot_name_max == vro_gl_screenshot_name_max);

void vro_gl_screenshot_next() {
  vro_gl_present.screenshot_wanted = true;
  vro_gl_draw_frame(true);
}

bool vro_screenshot_name_ok(const char *name, size_t n) {
  if (!name || n == 0 || n > (size_t)vro_gl_screenshot_name_max) return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

bool vro_gl_screenshot_named(const char *name) {
  if (!name || !vro_screenshot_name_ok(name, strnlen(name, (size_t)vro_gl_screenshot_name_max + 1))) return false;
  snprintf(vro_gl_present.screenshot_name, sizeof vro_gl_present.screenshot_name, "%s", name);
  vro_gl_present.screenshot_wanted = true;
  vro_gl_draw_frame(true);
  return true;
}
uint32_t vro_present_count() { return vro_gl_present.presents_counted; }
uint32_t vro_screenshot_count() { return vro_gl_present.shots_taken; }
void vro_present_reset_counts() {
  vro_gl_present.presents_counted = 0;
  vro_gl_present.shots_taken = 0;
  vro_gl_present.screenshot_wanted = false;
  vro_gl_present.screenshot_name[0] = 0;
}

// ---- bitmap --------------------------------------------------------------------------------------------
static bool screenshot_size_ok(int w, int h) {
  return w >= 2 && h >= 2 && w <= vro_screenshot_max_window && h <= vro_screenshot_max_window;
}

uint32_t vro_screenshot_row_size(int width) { return ((uint32_t)width * 3u + 3u) & ~3u; }

size_t vro_screenshot_file_size(int window_width, int window_height) {
  if (!screenshot_size_ok(window_width, window_height)) return 0;
  return (size_t)vro_screenshot_row_size(window_width / 2) * (size_t)(window_height / 2) + vro_screenshot_header_size;
}

static void put_u32(uint8_t *p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

static void put_u16(uint8_t *p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

static void screenshot_header(uint8_t *out, int w, int h, uint32_t file_size) {
  memset(out, 0, vro_screenshot_header_size);
  out[0] = 'B';
  out[1] = 'M';
  put_u32(out + 2, file_size);
  put_u32(out + 10, vro_screenshot_header_size);
  put_u32(out + 14, 40);
  put_u32(out + 18, (uint32_t)w);
  put_u32(out + 22, (uint32_t)h);
  put_u16(out + 26, 1);
  put_u16(out + 28, 24);
}

static void screenshot_row(const uint8_t *window_bgra, int window_width, int file_row, int w, uint8_t *row) {
  const uint8_t *source = window_bgra + (size_t)(2 * file_row) * (size_t)window_width * 4;
  for (int x = 0; x < w; ++x) {
    const uint8_t *pixel = source + (size_t)(2 * x) * 4;
    row[3 * x + 0] = pixel[0];
    row[3 * x + 1] = pixel[1];
    row[3 * x + 2] = pixel[2];
  }
}

size_t vro_screenshot_build(const uint8_t *window_bgra, int window_width, int window_height, uint8_t *out) {
  size_t file_size = vro_screenshot_file_size(window_width, window_height);
  if (!file_size || !window_bgra || !out) return 0;
  int w = window_width / 2, h = window_height / 2;
  uint32_t row_size = vro_screenshot_row_size(w);
  screenshot_header(out, w, h, (uint32_t)file_size);
  for (int y = 0; y < h; ++y) {
    uint8_t *row = out + vro_screenshot_header_size + (size_t)y * row_size;
    memset(row, 0, row_size);
    screenshot_row(window_bgra, window_width, y, w, row);
  }
  return file_size;
}

static void take_screenshot(const char *folder, const char *name) {
  int ww = 0, wh = 0;
  vro_present_drawable_size(&ww, &wh);
  if (!screenshot_size_ok(ww, wh)) return;
  // Zeroed, so a driver without glReadPixels saves a black picture.
  uint8_t *pixels = static_cast<uint8_t *>(calloc((size_t)ww * (size_t)wh, 4));
  if (!pixels) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, ww, wh, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  char path[4096];
  int n = *name ? snprintf(path, sizeof path, "%s/%s.bmp", folder, name)
                : snprintf(path, sizeof path, "%s/shot_%04u.bmp", folder, vro_gl_present.shots_taken);
  ++vro_gl_present.shots_taken;
  FILE *file = (n > 0 && (size_t)n < sizeof path) ? fopen(path, "wb") : nullptr;
  if (file) {
    int w = ww / 2, h = wh / 2;
    uint32_t row_size = vro_screenshot_row_size(w);
    uint8_t header[vro_screenshot_header_size];
    screenshot_header(header, w, h, (uint32_t)vro_screenshot_file_size(ww, wh));
    fwrite(header, 1, sizeof header, file);
    uint8_t *row = static_cast<uint8_t *>(malloc(row_size));
    for (int y = 0; row && y < h; ++y) {
      memset(row, 0, row_size);
      screenshot_row(pixels, ww, y, w, row);
      fwrite(row, 1, row_size, file);
    }
    free(row);
    fclose(file);
  }
  free(pixels);
}

// ---- present --------------------------------------------------------------------------------------------
static void clear_window_black() {
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  gl.Clear(GL_COLOR_BUFFER_BIT);
}

int32_t vro_gl_Present(gl_object *, uint32_t, uint32_t) {
  int hide = KVT_native_hide_picture();
  if (hide == 2) {
    vro_gl_state.dirty_targets = 1;
    return 0;
  }
  if (hide == 1) {
    clear_window_black();
  } else {
    int vw = 0, vh = 0;
    unsigned scaled = scaled_target(&vw, &vh);
    if (scaled) {
      int ww = 0, wh = 0;
      vro_present_drawable_size(&ww, &wh);
      int x = 0, y = 0, w = 0, h = 0;
      KVT_input_letterbox(ww, wh, &x, &y, &w, &h);
      clear_window_black();
      gl.BindFramebuffer(GL_READ_FRAMEBUFFER, scaled);
      gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      // The letterbox rectangle counts rows from the top; the window's rows count from the bottom.
      gl.BlitFramebuffer(0, 0, vw, vh, x, wh - (y + h), x + w, wh - y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
  }
  bool wanted = vro_gl_present.screenshot_wanted;
  vro_gl_present.screenshot_wanted = false;
  char name[sizeof vro_gl_present.screenshot_name];
  memcpy(name, vro_gl_present.screenshot_name, sizeof name);
  vro_gl_present.screenshot_name[0] = 0;
  // An empty value names no folder (it would put the files in the file-system root).
  const char *folder = getenv("KVT_SCREENSHOTS");
  if (folder && *folder) {
    uint32_t before = vro_gl_present.presents_counted++;
    const bool periodic = !getenv("KVT_SCREENSHOT_STEPS") && before % vro_screenshot_interval == 0;
    if (periodic || wanted) take_screenshot(folder, wanted ? name : "");
  }
  const int pace = vro_frame_pace_ms();
  if (vro_gl_null_device()) {
    // Nothing to show: the frame waits as a swap with vsync would, until the next step is due, so
    // that a copy without pictures neither spins nor steps more often than one that draws. The
    // device that draws pictured frames still swaps: the window's buffers follow its size only
    // through a swap, and a picture is taken of them.
    if (vro_gl_null_device_pictures() && KVT_window) SDL_GL_SwapWindow(KVT_window);
    SDL_Delay(pace >= 0 ? (uint32_t)pace : game_clock_wait_ms(SDL_GetTicks()));
  } else {
    if (KVT_window) SDL_GL_SwapWindow(KVT_window);
    if (pace > 0) SDL_Delay((uint32_t)pace);
  }
  // A swap of an offscreen surface (the headless driver's pbuffer) flushes nothing: without this
  // the software rasterizer keeps every frame's commands queued, hundreds of megabytes by the menu.
  if (gl.Flush) gl.Flush();
  // The null device that draws pictured frames draws the next one if it is a periodic picture; a
  // named picture asked for before it turns the drawing on then.
  vro_gl_draw_frame(folder && *folder && !getenv("KVT_SCREENSHOT_STEPS") &&
                    vro_gl_present.presents_counted % vro_screenshot_interval == 0);
  vro_gl_state.dirty_targets = 1;
  return 0;
}
