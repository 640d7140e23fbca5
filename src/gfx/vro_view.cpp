// Views, window and display modes.
#include "gfx/vro_view.h"

#include <SDL.h>

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_debug_log.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "native_platform.h"
#include "native_window.h"

// Picks a drawing size, applies it to one SDL window, and converts between window, drawing and
// world coordinates. A size passes through two stages: the choosing functions write
// chosen_display_size, and vro_apply_window_mode copies it to screen_size, from which the
// viewports and mouse scale are computed. So vro_view_init must run after the mode is applied, and
// again whenever screen_size or the number of views changes. The point conversions read
// view_viewport and client_views, so both must be filled first.
KVT_STATE vro_view_import_table vro_view_imports;
KVT_STATE SDL_Window *vro_main_window;
KVT_STATE ivector2d screen_size;
KVT_STATE ivector2d chosen_display_size;
KVT_STATE vector2d mouse_scale;
KVT_STATE matrix_viewport drawing_viewport;
KVT_STATE matrix_viewport view_viewport;
KVT_STATE ivector2d view_size;
KVT_STATE client_view_data client_views[4];
KVT_STATE matrix full_drawing_projection;
KVT_STATE ivector2d display_modes[max_display_modes];
KVT_STATE int32_t num_display_modes;

constexpr uint32_t title_string_id = string_id_window_title;
constexpr uint32_t console_title_string_id = string_id_console_title_suffix;
constexpr uint32_t no_window_string_id = string_id_fatal_window;

// Without the game's callback there is one view. Its answer is passed on unchanged, and callers
// halve the width only when it is exactly 2.
static int32_t views_shown() { return vro_view_imports.num_views ? vro_view_imports.num_views() : 1; }

static void clear_window_surface() {
  // The surface is fetched on each call because SDL invalidates a window's surface when the window
  // is resized. A null rectangle fills all of it, and nothing shows until the update call.
  SDL_Surface *surface = __wrap_SDL_GetWindowSurface(vro_main_window);
  __wrap_SDL_FillRect(surface, nullptr, 0);
  __wrap_SDL_UpdateWindowSurface(vro_main_window);
}

bool vro_create_app_window() {
  // A second call while a window exists is refused, so the existing handle is not overwritten and
  // lost.
  if (!KVT_ASSERT(vro_main_window == NULL)) return false;
  safestring title{};  // stays empty when the string table lacks the row
  safestring_create_from_id(&title, title_string_id);
  if (server_mode) safestring_concat_from_id(&title, console_title_string_id);
  char narrow[max_string_size];
  safestring_to_char(&title, narrow);
  // The default size is only a starting point; vro_apply_window_mode sets the chosen one later.
  vro_main_window =
      __wrap_SDL_CreateWindow(narrow, 0, 0, vro_default_window_width, vro_default_window_height, SDL_WINDOW_RESIZABLE);
  if (!vro_main_window) {
    gdi_fatal_error(no_window_string_id);
    return false;
  }
  clear_window_surface();
  return true;
}

void vro_destroy_app_window() {
  if (vro_main_window) __wrap_SDL_DestroyWindow(vro_main_window);
  // A null handle lets the window be created again and makes vro_apply_window_mode skip its window
  // steps.
  vro_main_window = nullptr;
}

void vro_choose_windowed_size(int desktop_width, int desktop_height) {
  int width = config.window_width, height = config.window_height;
  // If either side does not fit, both are taken from the desktop. A configured 1920 x 1080 on a
  // 1366 x 768 desktop becomes 1366 x 768, is written back to config, and is reported to the game.
  if (desktop_width < width || desktop_height < height) {
    width = desktop_width;
    height = desktop_height;
    config.window_width = width;
    config.window_height = height;
    if (vro_view_imports.window_shrunk) vro_view_imports.window_shrunk(width, height);
  }
  chosen_display_size = ivector2d{width, height};
}

bool vro_choose_display_size() {
  // Server mode is tested first, so it takes the console size whatever the fullscreen setting
  // says, and no display is queried.
  if (server_mode) {
    chosen_display_size = ivector2d{vro_console_width, vro_console_height};
    return true;
  }
  SDL_DisplayMode mode;
  if (config.fullscreen) {
    // On failure chosen_display_size keeps its earlier value, so the caller must check the answer
    // before applying it.
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0) return false;
    chosen_display_size = ivector2d{mode.w, mode.h};
    return true;
  }
  // These stand in for the desktop size when SDL cannot report it, so windowed mode still gets a
  // size.
  int desktop_width = 1920, desktop_height = 1080;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    desktop_width = mode.w;
    desktop_height = mode.h;
  }
  vro_choose_windowed_size(desktop_width, desktop_height);
  return true;
}

void vro_compute_mouse_scale(int client_width, int client_height) {
  // The test avoids a division by zero for an empty client area. A 1920-wide drawing in a 960-wide
  // client area gives an x scale of 2.
  if (client_width != 0 && client_height != 0)
    mouse_scale = vector2d{(float)screen_size.x / (float)client_width, (float)screen_size.y / (float)client_height};
  else
    mouse_scale = vector2d{1.0f, 1.0f};
}

void vro_apply_window_mode() {
  // This happens even without a window, so the viewports can still be set up from screen_size.
  screen_size = chosen_display_size;
  if (vro_main_window) {
    if (config.fullscreen && !server_mode) {
      SDL_SetWindowBordered(vro_main_window, SDL_FALSE);
      // The resize call returns the handle to use from here on, so the old one must not be kept.
      // If it returns null, the function stops with screen_size already changed and mouse_scale
      // still the old one.
      vro_main_window = KVT_native_set_window_size(vro_main_window, screen_size.x, screen_size.y);
      if (!vro_main_window) return;
      __wrap_SDL_SetWindowPosition(vro_main_window, 0, 0);
      // Fullscreen comes after the border, size and position are set, and the grab then keeps the
      // mouse inside the window.
      SDL_SetWindowFullscreen(vro_main_window, SDL_WINDOW_FULLSCREEN);
      SDL_SetWindowGrab(vro_main_window, SDL_TRUE);
    } else {
      SDL_SetWindowBordered(vro_main_window, config.borderless ? SDL_FALSE : SDL_TRUE);
      vro_main_window = KVT_native_set_window_size(vro_main_window, screen_size.x, screen_size.y);
      if (!vro_main_window) return;
      __wrap_SDL_SetWindowPosition(vro_main_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    clear_window_surface();
  }
  // The structure starts zeroed, so if no rectangle is filled in, the client size is 0 x 0 and the
  // mouse scale becomes 1, 1.
  KVT_WINDOWINFO info{};
  info.cbSize = sizeof(info);
  KVT_GetWindowInfo(KVT_GetActiveWindow(), &info);
  vro_compute_mouse_scale(info.rcClient.right - info.rcClient.left, info.rcClient.bottom - info.rcClient.top);
}

bool vro_display_mode_usable(int width, int height) {
  return width >= 1024 && width <= 3840 && height >= 720 && height <= 2160;
}

int32_t vro_create_display_mode_list() {
  int count = SDL_GetNumDisplayModes(0);
  if (count < 0) count = 0;
  debug_log_format_line(u"Display Modes found: %i", count);
  num_display_modes = 0;
  // SDL lists modes from largest to smallest, so walking backwards puts the smallest first.
  for (int i = count - 1; i >= 0 && num_display_modes < max_display_modes; i--) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    if (!vro_display_mode_usable(mode.w, mode.h)) continue;
    // Modes that differ only in refresh rate or pixel format are neighbours in SDL's order, so
    // comparing with the last kept entry is enough to drop repeats.
    if (num_display_modes > 0 && display_modes[num_display_modes - 1].x == mode.w &&
        display_modes[num_display_modes - 1].y == mode.h)
      continue;
    debug_log_format_line(u"Display Mode Added: %ix%i <format:%i> <%iHz>", mode.w, mode.h, 87, mode.refresh_rate);
    display_modes[num_display_modes++] = ivector2d{mode.w, mode.h};
  }
  debug_log_format_line(u"Display Modes Added: %i", num_display_modes);
  return num_display_modes;
}

void vro_view_init() {
  // An odd width rounds down: 1367 gives two views of 683. vro_view_width uses the same rule and
  // must stay in step with this one.
  int32_t view_width = views_shown() == 2 ? (int32_t)((uint32_t)screen_size.x / 2u) : screen_size.x;
  drawing_viewport = matrix_viewport{0.0f, 0.0f, (float)screen_size.x, (float)screen_size.y};
  view_viewport = matrix_viewport{0.0f, 0.0f, (float)view_width, (float)screen_size.y};
  view_size = ivector2d{view_width, screen_size.y};
}

void vro_view_to_world(uint32_t client_index, ivector2d screen_point, vector3d *world) {
  if (!KVT_ASSERT(world)) return;
  if (!KVT_ASSERT(client_index < 4)) return;
  const client_view_data &cv = client_views[client_index];
  // Two points at the same pixel but different depths are unprojected to give a ray through p and
  // q, which is then cut with the plane z = 0.
  vector3d near_point{(float)screen_point.x, (float)screen_point.y, cv.eye.z};
  vector3d far_point{(float)screen_point.x, (float)screen_point.y, 0.0f};
  vector3d p{}, q{};
  matrix_unproject(&p, &near_point, &view_viewport, &cv.view, &cv.projection);
  matrix_unproject(&q, &far_point, &view_viewport, &cv.view, &cv.projection);
  vector3d d{q.x - p.x, q.y - p.y, q.z - p.z};
  float length_squared = d.x * d.x + d.y * d.y + d.z * d.z;
  // The direction is normalised only when its length is noticeably off 1. If both points coincide
  // there is no direction, so straight along z is used and the result is p's own x and y.
  if (length_squared < 0.9999f || length_squared > 1.0001f) {
    float length = sqrtf(length_squared);
    if (length <= 0.0001f)
      d = vector3d{0.0f, 0.0f, 1.0f};
    else
      d = vector3d{d.x / length, d.y / length, d.z / length};
  }
  if (d.z == 0.0f) {  // a view parallel to the plane meets it nowhere: keep the near point
    *world = vector3d{p.x, p.y, 0.0f};
    return;
  }
  // The ray reaches z = 0 after -p.z / d.z steps. With p.z = 10 and d.z = -0.5 that is 20 steps,
  // so x is p.x + 20 * d.x.
  world->x = p.x + (0.0f - p.z) * d.x / d.z;
  world->y = p.y + (0.0f - p.z) * d.y / d.z;
  world->z = 0.0f;
}

void vro_world_to_view(uint32_t client_index, const vector3d *world, vector2d *screen) {
  if (!KVT_ASSERT(world && screen)) return;
  if (!KVT_ASSERT(client_index < 4)) return;
  const client_view_data &cv = client_views[client_index];
  // The point is a row vector multiplied by the view matrix and then the projection, with w = 1 so
  // that the translation row counts.
  float in[4] = {world->x, world->y, world->z, 1.0f}, v[4], c[4];
  for (int col = 0; col < 4; col++) {
    v[col] =
        in[0] * cv.view.m[0][col] + in[1] * cv.view.m[1][col] + in[2] * cv.view.m[2][col] + in[3] * cv.view.m[3][col];
  }
  for (int col = 0; col < 4; col++) {
    c[col] = v[0] * cv.projection.m[0][col] + v[1] * cv.projection.m[1][col] + v[2] * cv.projection.m[2][col] +
             v[3] * cv.projection.m[3][col];
  }
  screen->x = (c[0] / c[3] * 0.5f + 0.5f) * view_viewport.width + view_viewport.x;
  // Clip space has y upwards and the screen has y downwards, hence the subtraction. In a 720-high
  // view at y 0, clip y 1 lands on row 0, 0 on row 360 and -1 on row 720.
  screen->y = view_viewport.height - ((c[1] / c[3] * 0.5f + 0.5f) * view_viewport.height + view_viewport.y);
}

void vro_view_get_client_matrices(uint32_t client, bool whole_drawing, float view[16], float projection[16]) {
  // A bad index falls back to client 0, so the output arrays are still filled.
  if (!KVT_ASSERT(client < 4)) client = 0;
  const client_view_data &cv = client_views[client];
  const matrix &p = whole_drawing ? full_drawing_projection : cv.projection;
  for (int i = 0; i < 16; i++) {
    // Elements go out row by row: index 7 is row 1, column 3. Either output may be null when it is
    // not wanted.
    if (view) view[i] = cv.view.m[i / 4][i % 4];
    if (projection) projection[i] = p.m[i / 4][i % 4];
  }
}

void vro_view_get_drawing_size(int *width, int *height) {
  if (width) *width = screen_size.x;
  if (height) *height = screen_size.y;
}

int vro_view_get_num_views() { return views_shown(); }

// This is worked out afresh from screen_size and the current view count, so it can differ from
// view_size until vro_view_init runs again.
int32_t vro_view_width() { return views_shown() == 2 ? (int32_t)((uint32_t)screen_size.x / 2u) : screen_size.x; }
