// Stand-ins for the player's later modules (graphics, geometry, animation and actions, movement,
// forms, porting, pets, buildings, skills): neutral results until they are built.
#include "core/kvt_image.h"
#include "player/g_player.h"

KVT_STATE bool skill_targeting_active;
KVT_STATE bool player_autoup_active;

void player_load_gfx() {}
void player_free_gfx() {}

void player_create_geometry(unit *) {}
bool player_copy_wand_end(const unit *, vector2d *, vector2d *, float *) { return false; }

uint32_t player_unit_get_client_id(const unit *) { return 0; }
int32_t player_get_survival_rank() { return 0; }
void player_gain_survival_exp(int32_t) {}
void player_add_to_block_inventory(int32_t, int32_t, int32_t) {}
bool player_is_any_placing(const unit *) { return false; }
void player_update_place(unit *, uint32_t, bool) {}
uint32_t player_get_material_id(uint32_t) { return invalid_id; }
void player_update_texture(const player_look_data *, bool) {}
void player_update_buildings() {}

void player_set_animation_mode(unit *, int32_t) {}
void player_check_reset_handed_animation(unit *) {}
void player_set_action_mode(unit *) {}
void player_update_facing(unit *) {}
void player_update_action(unit *, uint32_t) {}
void player_move(unit *, uint32_t) {}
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
bool player_is_blind() { return false; }
bool player_has_nightvision() { return false; }
bool player_can_see_infrared() { return false; }

bool player_id_is_in_shadows(uint32_t) { return false; }
int32_t player_get_magic_find_x10() { return 0; }
void player_necro_pet_died(uint32_t) {}
void player_familiar_died(uint32_t) {}
void player_try_conductor(unit *) {}
