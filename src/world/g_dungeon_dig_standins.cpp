// Stand-ins for digging until the world's digging module is built: nothing is struck.
#include "world/g_dungeon_dig.h"

bool dungeon_dig(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool, int32_t, bool, int32_t) {
  return false;
}
bool dungeon_aoe_dig(uint32_t, int32_t, int32_t, const unit_stats *, int32_t, int32_t) { return false; }
