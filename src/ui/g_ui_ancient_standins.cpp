// Stand-in for the ancient skill tree panel until it is built: it stays shut.
#include "ui/g_ui.h"

void ui_ancient_activate(unit *) {}
