// Stand-ins for the quest dialog's list and button until the interface panel provides them: no
// list, no button.
#include "ui/g_ui.h"

void ui_quest_update_list(bool) {}
void quest_button_activate() {}
void ui_quest_refresh() {}
