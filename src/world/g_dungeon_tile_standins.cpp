// Stand-ins for the world's play-time tile services (tile queries, digging, tilling, the dig and
// till selections, block placing) until the world grid's modules are merged: no tile is solid or
// wet, light is plain grey, nothing is dug, tilled, selected or placed.
#include "world/g_dungeon.h"

bool dungeon_location_is_solid(uint32_t, int32_t, int32_t) { return false; }
uint32_t dungeon_get_liquid_level(uint32_t, float, float) { return 0; }
uint32_t dungeon_get_light_color(uint32_t, int32_t, int32_t, int32_t light) {
  uint32_t l = (uint32_t)(light & 0xFF);
  return 0xFF000000u | l << 16 | l << 8 | l;
}
bool dungeon_dig(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool, int32_t, bool, int32_t) {
  return false;
}
bool dungeon_till(uint32_t, int32_t, int32_t) { return false; }
void dungeon_block_select_dig(uint32_t, int32_t, bool, bool) {}
bool dungeon_block_dig_selected(uint32_t, int32_t, int32_t, int32_t, bool, int32_t, bool, uint32_t) { return false; }
bool dungeon_block_select_till(uint32_t) { return false; }
bool dungeon_block_till_selected(uint32_t) { return false; }
void dungeon_block_select_place(uint32_t, uint32_t, int32_t) {}
bool dungeon_block_place_selected(uint32_t, uint32_t, uint32_t) { return false; }
