// Stand-ins for the HUD services the inventory panel uses before the HUD's scroll bars and hotbar
// exist: no bar is ever dragged and there are no hotbar buttons to link.
#include "core/kvt_image.h"
#include "ui/g_ui.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_hotbar.h"

KVT_STATE bar_definition_data *scroll_nub_selected[4];

void ui_bar_set_definition(bar_definition_data *bar, bool horizontal, int32_t x, int32_t y, int32_t width,
                           int32_t height, float position) {
  if (bar) *bar = bar_definition_data{horizontal, {0, 0, 0}, x, y, width, height, position};
}
void ui_bar_draw(bool, const bar_definition_data *, float) {}
bool ui_bar_check_nub_is_selected(bar_definition_data *, int32_t, int32_t) { return false; }
bool ui_bar_mousemove(int32_t, int32_t) { return false; }

button_definition_data *hotbar_get_hotbar_button(int32_t) { return nullptr; }
button_definition_data *hotbar_get_ancient_button(int32_t) { return nullptr; }
void hotbar_link_inventory_buttons() {}
