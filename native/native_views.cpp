// Views and host-size scaling: the drawing sizes the game sees in a session, and the letterbox.
#include <cstdio>
#include <cstdlib>

#include "gfx/vro_present.h"
#include "gfx/vro_view.h"
#include "native_input.h"
#include "native_local.h"
#include "native_services.h"

namespace {
// Widens the game's drawing width to hold two views side by side in a lockstep session, and lets a
// guest draw at the host's size. The first KVT_input_views call records the width of one view, and
// the offset, width and size queries work from that base. Session begin clears the base and may
// set a virtual size, which the letterbox then fits into the real window. Zero in any of these
// sizes means not set.
int view_base_width;
int virtual_width, virtual_height;
int host_width, host_height;

bool double_width() {
  native_input_decide();
  return native_input.mode == input_mode_lockstep && !getenv("KVT_NET_SPLIT");
}
bool wider_than_base() { return double_width() && view_base_width > 0 && screen_size.x > view_base_width; }
}  // namespace

void KVT_input_views(int views) {
  // Setting KVT_NET_SPLIT turns the widening off, so screen_size keeps its width.
  if (!double_width() || views < 1 || views > 2) return;
  if (view_base_width == 0) view_base_width = screen_size.x;
  // Multiplies the recorded base, not the current width, so repeated calls do not compound: base
  // 1280 gives 2560 for two views and 1280 again for one.
  screen_size.x = views * view_base_width;
}

bool KVT_input_full_views() { return double_width(); }

void native_views_one_view() {
  if (!double_width() || view_base_width <= 0 || vro_view_get_num_views() != 1) return;
  if (screen_size.x != view_base_width) screen_size.x = view_base_width;
}

// The guest's view starts one base width in, so at base 1280 it covers 1280 to 2559; the host's
// starts at 0.
int KVT_input_view_offset() { return wider_than_base() && native_input.net_guest ? view_base_width : 0; }

int KVT_input_view_width(int real_width) { return wider_than_base() ? screen_size.x : real_width; }

int KVT_input_virtual_size(int *width, int *height) {
  if (native_input.mode != input_mode_lockstep || virtual_width <= 0 || virtual_height <= 0) return 0;
  if (width) *width = virtual_width;
  if (height) *height = virtual_height;
  return 1;
}

void KVT_input_letterbox(int window_width, int window_height, int *x, int *y, int *w, int *h) {
  int vw = window_width, vh = window_height;
  if (!KVT_input_virtual_size(&vw, &vh)) vw = window_width, vh = window_height;
  vro_present_letterbox(vw, vh, window_width, window_height, x, y, w, h);
}

// The host's size is kept for the session's begin on the joiner.
void KVT_input_host_size(int width, int height) {
  host_width = width;
  host_height = height;
}

void KVT_input_game_size(int *width, int *height) {
  native_input_decide();
  if (width) *width = native_input.mode == input_mode_lockstep && view_base_width > 0 ? view_base_width : screen_size.x;
  if (height) *height = screen_size.y;
}

void native_views_session_begin(bool guest, int window_width, int window_height) {
  // Cleared before screen_size can change, so the next KVT_input_views call records the new width.
  view_base_width = 0;
  virtual_width = virtual_height = 0;
  if (!guest) return;
  int width = host_width > 0 ? host_width : window_width;
  int height = host_height > 0 ? host_height : window_height;
  if (width < 320 || width > 8192 || height < 200 || height > 8192) return;
  // Equal sizes leave the virtual size at zero, and the letterbox then uses the window's own size.
  if (width == screen_size.x && height == screen_size.y) return;
  fprintf(stderr,
          "native input: the host plays at %dx%d and this window is %dx%d; playing at the host's size, scaled to this "
          "window\n",
          width, height, screen_size.x, screen_size.y);
  virtual_width = width;
  virtual_height = height;
  screen_size = {width, height};
  chosen_display_size = {width, height};
  mouse_scale = {1.0f, 1.0f};
  native_app.interface_scale(width, height);
}

void native_views_session_end() { virtual_width = virtual_height = 0; }

void native_views_reset() {
  view_base_width = 0;
  virtual_width = virtual_height = 0;
  host_width = host_height = 0;
}
