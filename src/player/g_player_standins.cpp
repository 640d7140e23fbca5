// Stand-ins for the player's later modules (forms, pets, skills): neutral
// results until they are built.
// Stand-ins for the player subsystem until it exists: no current player, no player graphics.
#include "core/ec_types.h"
#include "player/g_player_forms.h"
#include "player/g_player_inventory.h"
#include "player/g_player_skills.h"
#include "player/player_defs.h"


bool player_update_dash(unit *) { return false; }
void player_update_recharge_bar(unit *) {}
void player_close_storage_uis() {}

void player_break_shadows(unit *) {}
void player_break_wisp(unit *) {}
void player_break_bat(unit *) {}
void player_trigger_soul_jar(unit *) {}
void player_absorb_shield_heal(unit *) {}
bool player_is_blind() { return false; }
bool player_has_nightvision() { return false; }
bool player_can_see_infrared() { return false; }

void player_recharge() {}
