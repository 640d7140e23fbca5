// Stand-ins for the world until the world subsystem provides it: the world memory is a small
// tracked block, so start-up and quit keep their allocate/free pairing; every column is drawn at
// its own x.
#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "world/g_dungeon.h"

KVT_STATE dungeon_location *world_list;

bool world_allocate_memory() {
  if (!KVT_ASSERT(world_list == NULL)) return false;
  world_list = (dungeon_location *)KUV_MALLOC(64, "world_list");
  return KVT_ASSERT(world_list != NULL);
}

float dungeon_wrap_view_x(float x) { return x; }

KVT_STATE int32_t num_active_dungeon_locations;
