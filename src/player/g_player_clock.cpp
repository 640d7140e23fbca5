// What the day clock and the NPC step ask of the current client's player: whether invasions may
// start, whether the gatekeeper is dead, the invasion fields and the daily vendor-refresh flag.
// Every call answers the neutral value when the current client has no player.
#include "player/g_player_clock.h"

#include "player/g_player.h"
#include "player/player_local.h"

namespace {
// The current client's player record, null (quietly) when there is none.
pcd_data *current() {
  unit *player = player_get_unit();
  return player ? pcd_of(player) : nullptr;
}

constexpr uint32_t invasion_quest = 11;
constexpr uint32_t gatekeeper_quest = 8;
constexpr uint32_t account_town_gatekeeper_quest = 46;
constexpr uint8_t gatekeeper_killed_state = 3;
}  // namespace

bool player_okay_for_invasions() {
  const pcd_data *pcd = current();
  return pcd && pcd->quest_objectives[invasion_quest] != 0;
}

bool player_has_killed_gatekeeper() {
  const pcd_data *pcd = current();
  if (!pcd) return false;
  const uint32_t quest = pcd->town_id != invalid_id ? account_town_gatekeeper_quest : gatekeeper_quest;
  return pcd->quest_states[quest] >= gatekeeper_killed_state;
}

bool player_get_vendor_refresh() {
  const pcd_data *pcd = current();
  return pcd && pcd->vendor_refresh;
}

void player_set_vendor_refresh(bool refresh) {
  pcd_data *pcd = current();
  if (pcd) pcd->vendor_refresh = refresh;
}

bool player_get_invasion(int32_t *chance, int32_t *hour, int32_t *happening) {
  const pcd_data *pcd = current();
  if (!pcd) return false;
  *chance = (int32_t)pcd->invasion_chance;
  *hour = (int32_t)pcd->invasion_hour;
  *happening = (int32_t)pcd->invasion_happening;
  return true;
}

void player_set_invasion(int32_t chance, int32_t hour, int32_t happening) {
  pcd_data *pcd = current();
  if (!pcd) return;
  pcd->invasion_chance = (uint32_t)chance;
  pcd->invasion_hour = (uint32_t)hour;
  pcd->invasion_happening = (uint32_t)happening;
}
