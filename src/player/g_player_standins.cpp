// Stand-ins for the player's later modules (forms, porting, pets, buildings, skills): neutral
// results until they are built.
#include "core/kvt_image.h"
#include "player/g_player.h"

KVT_STATE bool skill_targeting_active;

void player_update_buildings() {}

bool player_update_dash(unit *) { return false; }
void player_update_porting(unit *) {}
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
void player_trigger_scream(unit *) {}
void player_trigger_soul_jar(unit *) {}
void player_t_trigger_autostorm(unit *, int32_t) {}
void player_trigger_melee_reflect(unit *) {}
void player_reduce_ancient_cooldown(unit *) {}
void player_absorb_shield_heal(unit *) {}
void player_t_trigger_autofire() {}
