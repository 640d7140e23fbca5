// Stand-ins of the trade and town panels the town characters open, until the interface builds
// them: none of them shows anything.
#include "ui/g_ui.h"

void ui_vault_activate() {}
