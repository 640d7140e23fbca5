// The player's side of the ancients' cooldowns: a cooldown given to every copy of a class the
// player holds, and the toggles of a class switched off on the ancient bar.
#include "items/g_items_ancient.h"
#include "player/g_player.h"
#include "player/g_player_skills.h"
#include "player/player_defs.h"

namespace {

template <size_t N>
void set_cooldowns(const uint32_t (&slots)[N], int32_t item_class, int32_t ticks) {
  for (uint32_t id : slots)
    if (id != invalid_id) item_activate_cooldown_on_type(id, item_class, ticks);
}

}  // namespace

void player_set_all_ancient_cooldowns(int32_t item_class, int32_t ticks) {
  unit *player = player_get_unit();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!pcd) return;
  set_cooldowns(pcd->inventory, item_class, ticks);
  set_cooldowns(pcd->ancient_bar, item_class, ticks);
  set_cooldowns(pcd->bank, item_class, ticks);
  set_cooldowns(pcd->altar, item_class, ticks);
}

void player_turn_off_ancient(int32_t item_class) {
  unit *player = player_get_unit();
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!pcd) return;
  for (uint32_t id : pcd->ancient_bar)
    if (id != invalid_id) item_if_active_ancient_type_reset(id, item_class);
}
