// Stand-ins for the player subsystem until it exists: no current player, no player graphics.
#include "player/g_player.h"

void player_load_gfx() {}
void player_free_gfx() {}

int32_t player_get_position(vector2d *) { return 0; }

bool player_fill_status_string(safestring *) { return false; }
bool player_make_dps_string(safestring *) { return false; }

void player_create_geometry(unit *) {}
bool player_copy_wand_end(const unit *, vector2d *, vector2d *, float *) { return false; }
int32_t player_get_map_start_level() { return 1; }
void KVT_fix_stuck_player(unit *) {}
void player_update_buildings() {}
unit *player_get_unit() { return nullptr; }
uint32_t player_get_world_id() { return 0; }
