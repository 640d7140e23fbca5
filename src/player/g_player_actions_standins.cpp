// Stand-ins for the player services of the player's other modules (ranged attacks, skills, storage
// windows, layers; needs, stats and queries until their modules are merged): no current player,
// nothing happens.
#include "core/kvt_image.h"
#include "player/player_actions_local.h"

KVT_STATE bool skill_targeting_active;

unit *player_get_unit() { return nullptr; }
void player_end_sleep() {}
void player_use_energy(unit *, int32_t) {}
uint32_t player_check_sel_id(unit *, int32_t *message_id) {
  if (message_id) *message_id = -1;
  return invalid_id;
}
void player_complete_achievement(unit *, uint32_t) {}
void player_update_sleep(unit *) {}
bool player_is_recharging(unit *) { return false; }
void player_shoot(unit *, bool) {}
void player_update_spray(unit *) {}
void player_close_storage_uis() {}
int32_t player_get_layer_state() { return 0; }
