// Stand-in for the survival tree's button until the survival panel provides it: no button.
#include "ui/g_ui.h"

void survival_button_activate(uint32_t) {}
