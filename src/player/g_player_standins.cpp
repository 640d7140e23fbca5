// Stand-ins for the player subsystem until it exists: no current player, no player graphics.
#include "player/g_player.h"

void player_load_gfx() {}
void player_free_gfx() {}

int32_t player_get_position(vector2d *) { return 0; }

bool player_fill_status_string(safestring *) { return false; }
bool player_make_dps_string(safestring *) { return false; }

int32_t player_get_map_start_level() { return 1; }
void KVT_fix_stuck_player(unit *) {}
void player_create_geometry(unit *) {}
bool player_copy_wand_end(const unit *, vector2d *, vector2d *, float *) { return false; }

unit *player_get_unit() { return nullptr; }
uint32_t player_get_world_id() { return 0; }
uint32_t player_get_client_id() { return 0; }
uint32_t player_unit_get_client_id(const unit *) { return 0; }
int32_t player_get_survival_rank() { return 0; }
uint32_t player_get_survival_flags(int32_t) { return 0; }
void player_gain_survival_exp(int32_t) {}
void player_add_to_block_inventory(int32_t, int32_t, int32_t) {}
bool player_is_any_placing(const unit *) { return false; }
bool player_is_interactive_placing() { return false; }
void player_update_place(unit *, uint32_t, bool) {}
void player_update_buildings() {}

int32_t player_get_building_count(int32_t) { return 0; }
void player_clear_saved_blueprint_id(uint32_t) {}
void player_set_building_unit_list(uint32_t, uint32_t) {}
bool player_has_building_pickup_space() { return false; }
void player_finished_item_placing(unit *, bool) {}
