// Cursor positions per client, and the system cursor's visibility.
#include "core/ec_cursor.h"

#include <SDL.h>

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_game_hooks.h"
#include "core/ec_matrix.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "gfx/vro_view.h"
#include "native_platform.h"

// Keeps one clamped drawing-pixel position per client and switches SDL's cursor to match the
// mouse. Setting a position scales it, tests it against the client's area, stores the clamped
// result, then passes the test's outcome to the show/hide step. That step compares against a
// shared flag, so SDL is called only on a change.
KVT_STATE ivector2d cursor_positions[max_clients];
KVT_STATE bool cursor_in_window;
KVT_STATE bool system_cursor_shown;

void cursor_show_system(bool show) {
  if (show == system_cursor_shown) return;
  SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  system_cursor_shown = show;
}

// With two views each client gets half the width, so a 1920-pixel screen gives 960.
static int32_t cursor_area_width() { return vro_view_get_num_views() == 2 ? screen_size.x / 2 : screen_size.x; }

void cursor_set_position(int x, int y) {
  uint32_t index = game_hooks.current_client_index();
  if (!KVT_ASSERT(index < max_clients)) return;
  // Adding 0.5 before floorf rounds to the nearest pixel: 101 at scale 1.5 is 151.5 and becomes
  // 152.
  int32_t px = (int32_t)floorf((float)x * mouse_scale.x + 0.5f);
  int32_t py = (int32_t)floorf((float)y * mouse_scale.y + 0.5f);
  int32_t width = cursor_area_width(), height = screen_size.y;
  // Tested before clamping, because a clamped point would nearly always count as inside.
  bool inside = px >= 0 && py >= 0 && px < width && py < height;
  int32_t cx = px < 0 ? 0 : (px >= width ? width - 1 : px);
  int32_t cy = py < 0 ? 0 : (py >= height ? height - 1 : py);
  // With a width of 0 the clamp above yields -1.
  if (cx < 0) cx = 0;  // an empty drawing area
  if (cy < 0) cy = 0;
  cursor_positions[index] = ivector2d{cx, cy};
  cursor_in_window = inside;
  cursor_show_system(!inside);
}

uint32_t cursor_current_client() { return game_hooks.current_client_index(); }

ivector2d cursor_get_position(uint32_t client_index) {
  if (!KVT_ASSERT_TEXT(client_index < max_clients, "index < max_clients")) return ivector2d{0, 0};
  return cursor_positions[client_index];
}

void cursor_centre_all() {
  int32_t x = screen_size.x / 2;
  if (vro_view_get_num_views() == 2) x /= 2;
  int32_t y = screen_size.y / 2;
  for (ivector2d &position : cursor_positions) position = ivector2d{x, y};
  // Marked as shown first, so the hide request inside cursor_set_position is not skipped as
  // already done.
  system_cursor_shown = true;
  cursor_in_window = true;
  cursor_set_position(x, y);
  // Still shown if the scaled point fell outside or the client index was refused.
  if (system_cursor_shown) cursor_show_system(false);
}

void cursor_debug_string(safestring *text) {
  if (!KVT_ASSERT(text)) return;
  uint32_t view_client = game_hooks.current_client_index();
  vector3d world{0.0f, 0.0f, 0.0f};
  vro_view_to_world(view_client, cursor_positions[0], &world);
  float world_y = world.y < 0.0f ? 0.0f : (world.y > 1951.9999f ? 1951.9999f : world.y);
  wchar16 line[256];
  KVT_swprintf(line, 256, u"cursor: ( %i, %i )  World: ( %f, %f )", cursor_positions[0].x, cursor_positions[0].y,
               (double)world.x, (double)world_y);
  safestring_create(text, line);
}
