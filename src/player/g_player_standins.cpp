// Stand-ins for the player's later modules (forms, porting, pets, skills): neutral
// results until they are built.
// Stand-ins for the player subsystem until it exists: no current player, no player graphics.
#include "core/ec_types.h"
#include "player/g_player_death.h"
#include "player/g_player_forms.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/g_player_porting.h"
#include "player/g_player_skills.h"
#include "player/g_player_survival.h"
#include "player/player_defs.h"

int32_t player_get_survival_rank() { return 0; }
void player_gain_survival_exp(int32_t) {}

bool player_update_dash(unit *) { return false; }
void player_update_porting(unit *) {}
void player_update_recharge_bar(unit *) {}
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
void player_absorb_shield_heal(unit *) {}
void player_t_trigger_autofire() {}
bool player_is_blind() { return false; }
bool player_has_nightvision() { return false; }
bool player_can_see_infrared() { return false; }
void player_all_clear_homestone_id() {}
uint32_t player_get_homestone_id(const unit *) { return invalid_id; }
void player_set_homestone_id(unit *, uint32_t) {}
bool player_is_porting() { return false; }
bool player_has_return_set() { return false; }
bool player_return_location_ok() { return false; }
void player_port_to_return(unit *) {}
int32_t player_get_map_status() { return 0; }
int32_t player_get_maize_count(unit *) { return 0; }

void player_set_homestone_id(uint32_t) {}
uint32_t player_get_dropped_item_head(unit *) { return invalid_id; }

void player_necro_pet_died(uint32_t) {}
void player_familiar_died(uint32_t) {}
void player_try_conductor(unit *) {}

void player_recharge() {}
void player_attempt_recall() {}
void player_remake_world() {}
void player_init_homestone_id() {}
void player_attempt_secret_surface() {}
