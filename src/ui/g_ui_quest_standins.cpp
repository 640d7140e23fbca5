// Stand-ins for the quest dialog's list and button and the survival tree's button until the
// interface panels provide them: no list, no button.
#include "ui/g_ui.h"

void ui_quest_update_list(bool) {}
void quest_button_activate() {}
void ui_quest_refresh() {}
void survival_button_activate(uint32_t) {}
