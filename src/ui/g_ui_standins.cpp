// Stand-in for the controller's selection in the interface until the controller's button handling
// is built: nothing is selected.
#include "core/kvt_image.h"
#include "ui/g_ui.h"
#include "ui/g_ui_inventory.h"

void ui_clear_controller_selection() {}
