// Stand-in for the level generator's memory until the world subsystem provides it: a small
// tracked block, so start-up and quit keep their allocate/free pairing.
#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "world/g_rlg.h"

KVT_STATE rlg_work_data *world_rlg;

bool rlg_init_memory() {
  if (!KVT_ASSERT(world_rlg == NULL)) return false;
  world_rlg = (rlg_work_data *)KUV_MALLOC(64, "world_rlg");
  return KVT_ASSERT(world_rlg != NULL);
}
