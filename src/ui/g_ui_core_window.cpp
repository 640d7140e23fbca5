// The window under the current client's pointer, by id.
#include "ui/g_ui_core.h"

int32_t ui_core_mouse_window_id() {
  const uint32_t ci = ui_core_get_client_id();
  if (ci >= 4) return -1;
  const ui_core_data &c = ui_core[ci];
  const int32_t slot = c.mouse_over_window;
  if (slot < 0 || slot >= max_windows || !c.ui_windows[slot].used) return -1;
  return c.ui_windows[slot].window_id;
}
