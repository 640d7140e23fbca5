// Presenting a frame: the swap chain's present of the drawing device, drawing at a virtual game
// size, and screenshots.
//
// When a network session asks for a virtual game size, everything meant for the window is drawn
// into an offscreen picture of exactly that size and the present scales it, letterboxed, into the
// window. When KVT_SCREENSHOTS names a folder, every 90th present (the first included) and every
// present asked for with vro_gl_screenshot_next() is saved there as "shot_%04u.bmp": a 24-bit
// bottom-up bitmap of half the window's size; a present asked for with vro_gl_screenshot_named()
// is saved as "<name>.bmp" instead. While KVT_SCREENSHOT_STEPS is set too (even empty), only the
// asked-for pictures are taken (the automation hook asks for them at its steps). The platform
// layer can ask to keep the last picture or to show black (KVT_native_hide_picture).
//
// Use: vro_gl_Present(swap_chain, 1, 0) once per frame, after the frame is drawn.
// Presenting state (counts, offscreen picture) lives for the whole run, outside the game image.
#pragma once
#include <cstddef>
#include <cstdint>

struct gl_object;
struct SDL_Window;

constexpr uint32_t vro_screenshot_interval = 90;
constexpr int vro_screenshot_header_size = 54;
constexpr int vro_screenshot_max_window = 8192;
constexpr int vro_max_virtual_size = 16384;  // largest virtual game size drawn offscreen
constexpr int vro_screenshot_name_max = 64;  // characters of a screenshot's name

// Offscreen framebuffer for the virtual game size (size written to the out-arguments), or 0 when
// the window is drawn into directly.
unsigned scaled_target(int *width, int *height);
// Presents: picture gate, letterbox copy, screenshot, swap. Always 0.
int32_t vro_gl_Present(gl_object *swap_chain, uint32_t sync_interval, uint32_t flags);
// Asks for a screenshot at the next present.
void vro_gl_screenshot_next();
// Asks for a screenshot saved as "<name>.bmp" at the next present. A name is 1 to 64 letters,
// digits and '-' (so it stays inside the screenshot folder); any other asks for nothing: false.
bool vro_gl_screenshot_named(const char *name);
// Whether the n characters at name make a screenshot name (see above).
bool vro_screenshot_name_ok(const char *name, size_t n);
// The window's drawable size (1 x 1 without a window).
void vro_present_drawable_size(int *width, int *height);

// Bytes of one bitmap row for a width: 3 * width rounded up to a multiple of 4.
uint32_t vro_screenshot_row_size(int width);
// Builds the whole bitmap of a window picture read bottom row first as B, G, R, A bytes: half the
// window's size, file pixel (x, y) = window pixel (2x, 2y). Answers the file size written into
// out (which must hold vro_screenshot_file_size bytes), 0 when the window is out of range.
size_t vro_screenshot_build(const uint8_t *window_bgra, int window_width, int window_height, uint8_t *out);
// File size of the bitmap for a window size (0 when out of range: below 2 or above 8192).
size_t vro_screenshot_file_size(int window_width, int window_height);
// Counts of presents while KVT_SCREENSHOTS is set and of screenshots taken (files tried).
uint32_t vro_present_count();
uint32_t vro_screenshot_count();
// Resets both counts and a pending request (tests only; the game never resets them).
void vro_present_reset_counts();

// The window and picture gate are in native_window.h; the virtual size and KVT_input_letterbox
// in native_input.h.
// The pace of frames that KVT_FRAME_MS asks for: after each frame is presented, that many ms
// (0..1000) pass before the next, on either device, instead of the null device's wait for the next
// step; -1 when unset or not such a number. It sets only how often frames are drawn, never what a
// step does: a test runs two copies of a session at different paces with it.
int vro_frame_pace_ms();
// The letterbox rule for a given virtual size (what KVT_input_letterbox computes).
void vro_present_letterbox(int virtual_width, int virtual_height, int window_width, int window_height, int *x, int *y,
                           int *w, int *h);
