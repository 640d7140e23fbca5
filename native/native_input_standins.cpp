// Plain-mode stand-ins of the input routing until network play provides it: every question is
// answered with SDL's own answer, every step is allowed.
#include <SDL.h>

#include "gfx/vro_present.h"
#include "native_input.h"

// Polling runs the caller's own source and passes on its result, or reports no event when the
// source is null. The mode questions all answer no and ticks are always allowed. No state is kept,
// so calls may come in any order.
int KVT_input_poll(KVT_input_source source, SDL_Event *event) { return source ? source(event) : 0; }
bool KVT_input_tick_allowed() { return true; }
bool KVT_input_active() { return false; }
bool KVT_input_replaying() { return false; }
bool KVT_input_net_session() { return false; }
const uint8_t *KVT_input_keys() { return SDL_GetKeyboardState(nullptr); }
uint32_t KVT_input_mouse(int *x, int *y) { return SDL_GetMouseState(x, y); }
int16_t KVT_input_pad_axis(int) { return 0; }
// A null real_text becomes "", so out_text never receives null; otherwise the caller's pointer is
// passed on uncopied.
int KVT_input_query(int, int real_value, const char *real_text, const char **out_text) {
  if (out_text) *out_text = real_text ? real_text : "";
  return real_value;
}
void KVT_input_views(int) {}
int KVT_input_view_offset() { return 0; }
int KVT_input_virtual_size(int *, int *) { return 0; }
int KVT_input_view_width(int real_width) { return real_width; }
bool KVT_input_full_views() { return false; }
void KVT_input_letterbox(int window_width, int window_height, int *x, int *y, int *w, int *h) {
  int vw = window_width, vh = window_height;
  // Zero means no virtual size: the window's own size is used, whatever the call left in vw and
  // vh.
  if (!KVT_input_virtual_size(&vw, &vh)) {
    vw = window_width;
    vh = window_height;
  }
  vro_present_letterbox(vw, vh, window_width, window_height, x, y, w, h);
}
bool KVT_input_net_quit(int) { return false; }
client_data *KVT_input_select_client(bool) { return nullptr; }
