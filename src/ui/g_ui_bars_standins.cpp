// Stand-ins for the scroll bars until the interface provides them: a bar is filled but never
// drawn, hit or dragged.
#include "core/kvt_image.h"
#include "ui/g_ui_bars.h"

KVT_STATE bar_definition_data *scroll_nub_selected[4];

void ui_bar_set_definition(bar_definition_data *bar, bool horizontal, int32_t x, int32_t y, int32_t width,
                           int32_t height, float position) {
  if (!bar) return;
  bar->bar_horizontal = horizontal;
  bar->x = x;
  bar->y = y;
  bar->width = width;
  bar->height = height;
  bar->bar_position = position;
}
void ui_bar_draw(bool, bar_definition_data *, float) {}
bool ui_bar_check_nub_is_selected(bar_definition_data *, int32_t, int32_t) { return false; }
bool ui_bar_mousemove(int32_t, int32_t) { return false; }
