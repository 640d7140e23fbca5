// Stand-ins for the vendors' stock and the farm produce until the monster
// subsystem's later modules provide them: nothing restocked or produced.
#include "core/ec_assert.h"
#include "core/ec_types.h"
#include "core/kvt_image.h"
#include "monsters/g_npcs.h"

void force_refresh_vendor(unit *) {}
void npc_update_food_particle(unit *, float, int32_t) {}
void npc_arm_produce_timer(unit *) {}
void npc_buy_vendor_item(uint32_t, int32_t) {}
void interact_chicken(unit *) {}
void interact_barn_cow(unit *) {}
void interact_beehive(unit *) {}

// The stock lists of the town NPC table until the stock module owns them.
int32_t npc_get_vendor_inv_index(int32_t npc_class) {
  // clang-format off
  constexpr int32_t lists[] = {-1, -1, 0, -1, 1, 2, -1, 3, -1, -1, 4, -1, 5, -1, -1, -1, -1, -1, 6, 8, 7};
  // clang-format on
  const int32_t index = npc_class >= 0 && npc_class < (int32_t)(sizeof lists / sizeof lists[0]) ? lists[npc_class] : -1;
  KVT_ASSERT_TEXT(index != -1, "vendor_index != -1");
  return index;
}
