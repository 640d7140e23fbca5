// Stand-ins for the player subsystem until it exists: no current player, no player graphics.
#include "player/g_player.h"

int32_t player_get_position(vector2d *) { return 0; }

bool player_fill_status_string(safestring *) { return false; }
bool player_make_dps_string(safestring *) { return false; }

int32_t player_get_map_start_level() { return 1; }
void KVT_fix_stuck_player(unit *) {}
void player_update_buildings() {}

void player_get_hit(unit *, bool, bool) {}
void player_add_taken_per_second(int32_t) {}
int32_t player_add_dps(int32_t amount) { return amount; }
void player_die(unit *) {}
void player_heal_amount(int32_t) {}
void player_heal_percent(int32_t, bool) {}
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
void player_cure_all_status(int32_t) {}
bool player_calculate_min_max_damage(unit *, int32_t *, int32_t *, int32_t) { return true; }
