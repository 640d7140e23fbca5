// Stand-ins for the interface services the player uses, until the in-game interface is built:
// no menus, selection or achievement banners.
#include "ui/g_ui.h"

void level_up_button_activate() {}
