// Stand-in for the map until the interface subsystem provides it.
#include "ui/g_ui_map.h"

void ui_map_clear_texture(uint32_t) {}

void ui_process_map() {}
bool permanent_map_icon(uint32_t, int32_t, int32_t, const uint8_t *, const uint32_t *) { return false; }

int32_t ui_map_state(uint32_t) { return 0; }
void ui_map_adjust_scroll(int32_t) {}
void ui_map_set_state(uint32_t, int32_t) {}
int32_t ui_map_get_state() { return 0; }
void ui_map_close() {}
