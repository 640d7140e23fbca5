// Stand-ins for the interface services the player uses, until the in-game interface is built:
// no menus, selection or achievement banners.
#include "ui/g_ui.h"

const char *ui_key_name(int32_t) { return ""; }
void achievement_check_equipped(unit *) {}
void achievement_check_crafted(int32_t) {}
void achievement_check_sold(unit *, int32_t) {}
void achievement_check_world_settings(const player_look_data *) {}
void achievement_queue_banner(uint32_t) {}
