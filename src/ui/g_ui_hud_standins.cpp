// Stand-ins for the services the HUD, the list menus and the selection call that are not built
// yet: the town characters' talk, the crafting panel's hiding and the level-up button.
#include "monsters/g_monsters.h"
#include "monsters/g_npcs.h"
#include "ui/g_ui.h"

void level_up_button_clicked(int32_t, bool) {}
