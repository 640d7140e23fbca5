// Shared by the player's movement, actions, tools, melee and drawing modules (besides the player
// folder's player_local.h with the record lookup and the current-player check): geometry helpers
// and the player services of later player modules.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"
#include "player/player_defs.h"
#include "player/player_local.h"
#include "units/g_units.h"

// The player record of a player unit, read only (pcd_of of the player folder for a writable one).
inline const pcd_data *pcd_of(const unit *player) { return reinterpret_cast<const pcd_data *>(player->custom_data); }
// The facing sign of a player (+1 right, -1 left) as forces.x holds it.
inline float player_facing(const unit *player) { return player->forces.x; }
// The current client's cursor as a world point, its y kept inside the rows.
vector2d player_cursor_world_point();
// The unit vector from a player's centre towards a point; kept when already of length about 1,
// (0, 0) when the length is 0.0001 or less.
vector2d player_aim_toward(const unit *player, vector2d point);
// The screen shake of a melee, dig or chop hit.
void player_hit_shake(const unit *player);

// ---- services of other player modules ----------------------------------------------------------
// Whether the selected wand is recharging; the wand and staff shot.
bool player_is_recharging(unit *player);
void player_shoot(unit *player, bool wand);
// The spray action of action modes 10 and 11.
void player_update_spray(unit *player);
// The current client's player's block layer state (game controller).
int32_t player_get_layer_state();
