// Stand-ins for the player services of later player modules (ranged attacks, spraying, layers):
// nothing happens.
#include "core/ec_assert.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/player_actions_local.h"

bool player_is_recharging(unit *) { return false; }
void player_shoot(unit *, bool) {}
void player_update_spray(unit *) {}

void player_end_left_button() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT(pcd)) return;
  pcd->button_state &= ~button_held;
}
