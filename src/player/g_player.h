// Player character: the player sprite sheets.
#pragma once
#include <cstdint>

// Loads the player sprite sheets with their textures and materials (loading step at 15 %).
void player_load_gfx();
// Frees them (app mode 12).
void player_free_gfx();

struct vector2d;
// Writes the current client's player's position and answers its world id; 0 (reported, the
// output untouched) without a current player.
int32_t player_get_position(vector2d *position);

struct safestring;
// Fills text with the current player's position, velocity and wand value for the debug block;
// false (reported, text untouched) without a current client or player.
bool player_fill_status_string(safestring *text);
// Fills text with the player's damage-per-second line; false when there is none to show.
bool player_make_dps_string(safestring *text);

struct unit;
// Builds the player's vertices (body, arms, weapon, name) for the current client.
void player_create_geometry(unit *player);
// Copies the weapon end position, direction and angle the player update stored in the player's
// record; false when there is none to copy.
bool player_copy_wand_end(const unit *player, vector2d *position, vector2d *direction, float *angle);

// The current client's player's map start level 1..100; 1 (reported) without a current player
// or with a stored value outside that range.
int32_t player_get_map_start_level();

// Moves a player standing inside solid ground out of it; nothing for other units.
void KVT_fix_stuck_player(unit *u);
// Recounts the buildings of each type of the current client's player.
void player_update_buildings();

struct unit;
// The current client's player unit; null (reported) without a current client or player.
unit *player_get_unit();
// The world (0..2) of the current client's player; 0 (reported) without one.
uint32_t player_get_world_id();
