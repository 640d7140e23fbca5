// Stand-ins for the interface panels not built yet.
#include "core/kvt_image.h"
#include "ui/g_ui.h"
#include "ui/g_ui_inventory.h"

void ui_clear_controller_selection() {}

int32_t ui_core_mouse_window_id() { return -1; }
