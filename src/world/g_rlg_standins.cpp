// Stand-ins for the level generator until it is built: a small tracked working block, no
// generated worlds (the result keeps null layers), and the usable rows of each world.
#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "world/g_rlg.h"

KVT_STATE rlg_work_data *world_rlg;
KVT_STATE rlg_output rlg_data;

bool rlg_init_memory() {
  if (!KVT_ASSERT(world_rlg == NULL)) return false;
  world_rlg = (rlg_work_data *)KUV_MALLOC(64, "world_rlg");
  return KVT_ASSERT(world_rlg != NULL);
}

void rlg_clear() {}
void rlg_create(rlg_output *) {}
void rlg_recreate(rlg_input *) {}
void fill_rlg_results(rlg_output *, int) {}
void add_badlands_z3_rooms(int) {}
void fill_room_layouts(int, rlg_input *) {}

int world_get_end_zones(int world, int difficulty) {
  const bool map = difficulty >= 4 && difficulty <= 11;
  switch (world) {
    case 0:
    case 1:
      return map ? 640 : 1920;
    case 2:
      return 1280;
    default:
      KVT_ASSERT_TEXT(false, "world_ez != 0");
      return 0;
  }
}
