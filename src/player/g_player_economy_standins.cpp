// Stand-ins for the player's economy services the inventory panel calls before they exist: no
// sale, and the block counts read straight from the player record.
#include "player/g_player.h"
#include "player/player_defs.h"

void player_attempt_selling(int32_t) {}
uint16_t *player_get_block_inventory(unit *player) {
  pcd_data *pcd = player && player == player_get_unit() ? player_get_pcd(player) : nullptr;
  return pcd ? pcd->block_inventory : nullptr;
}
