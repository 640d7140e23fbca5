// Stand-ins for the player's later modules (forms, pets, skills): neutral
// results until they are built.
#include "core/kvt_image.h"
// Stand-ins for the player subsystem until it exists: no current player, no player graphics.
#include "core/ec_types.h"
#include "player/g_player_forms.h"
#include "player/g_player_inventory.h"
#include "player/g_player_skills.h"
#include "player/player_defs.h"

KVT_STATE bool skill_targeting_active;

bool player_update_dash(unit *) { return false; }
void player_update_recharge_bar(unit *) {}
void player_end_skill_targeting() {}
void player_close_storage_uis() {}
void player_despawn_ambient_pet(unit *) {}
void player_spawn_ambient_pet(unit *, int32_t) {}
void player_set_t_familiar_attack_speed(unit *) {}

void player_familiar_heal() {}
void player_familiar_heal_amount(int32_t) {}
void player_break_shadows(unit *) {}
void player_break_wisp(unit *) {}
void player_break_bat(unit *) {}
void player_trigger_soul_jar(unit *) {}
void player_t_trigger_autostorm(unit *, int32_t) {}
void player_trigger_melee_reflect(unit *) {}
void player_reduce_ancient_cooldown(unit *) {}
void player_absorb_shield_heal(unit *) {}
void player_t_trigger_autofire() {}
bool player_is_blind() { return false; }
bool player_has_nightvision() { return false; }
bool player_can_see_infrared() { return false; }

void player_necro_pet_died(uint32_t) {}
void player_familiar_died(uint32_t) {}
void player_try_conductor(unit *) {}

void player_recharge() {}
