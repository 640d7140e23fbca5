// Stand-ins for the player's later modules (forms, porting, pets, skills): neutral
// results until they are built.
#include "core/kvt_image.h"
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

// Lets callers link and run without these player features: actions do nothing, counts and ranks
// are 0, questions are answered with false and lookups with invalid_id. Arguments are ignored, so
// nothing here reads or changes a unit. The targeting flag starts as false, and
// player_end_skill_targeting leaves it untouched.
KVT_STATE bool skill_targeting_active;

int32_t player_get_survival_rank() { return 0; }
void player_gain_survival_exp(int32_t) {}

void player_update_porting(unit *) {}
void player_end_skill_targeting() {}
void player_despawn_ambient_pet(unit *) {}
void player_spawn_ambient_pet(unit *, int32_t) {}
void player_set_t_familiar_attack_speed(unit *) {}

void player_familiar_heal() {}
void player_familiar_heal_amount(int32_t) {}
void player_t_trigger_autostorm(unit *, int32_t) {}
void player_trigger_melee_reflect(unit *) {}
void player_reduce_ancient_cooldown(unit *) {}
void player_t_trigger_autofire() {}
void player_all_clear_homestone_id() {}
// Returns invalid_id rather than 0, because invalid_id is the value that callers compare with to
// recognise no unit.
uint32_t player_get_homestone_id(const unit *) { return invalid_id; }
void player_set_homestone_id(unit *, uint32_t) {}
bool player_is_porting() { return false; }
bool player_has_return_set() { return false; }
bool player_return_location_ok() { return false; }
void player_port_to_return(unit *) {}
int32_t player_get_map_status() { return 0; }
int32_t player_get_maize_count(unit *) { return 0; }

// A separate overload from the one taking a unit: the argument list decides which is called.
void player_set_homestone_id(uint32_t) {}
uint32_t player_get_dropped_item_head(unit *) { return invalid_id; }

void player_necro_pet_died(uint32_t) {}
void player_familiar_died(uint32_t) {}
void player_try_conductor(unit *) {}

void player_attempt_recall() {}
void player_remake_world() {}
void player_init_homestone_id() {}
void player_attempt_secret_surface() {}
