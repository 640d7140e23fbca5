// Stand-in for the local input assignment until the front-end menus provide it.
#include "core/kvt_image.h"
#include "menus/g_multi_select.h"

KVT_STATE int32_t multi_select_input_p1;
KVT_STATE int32_t multi_select_input_p2;

void multi_select_do_start() {}
