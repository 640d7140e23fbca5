// Stand-in for the character selection until the front-end menus provide it: nothing happens.
#include "menus/g_char_select.h"

void appmode_char_select_init() {}
void cs_do_select(int) {}
