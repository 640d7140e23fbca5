// Player movement: once per step the player step hands the client's key flags to player_move,
// which turns the held keys into walking, crouching and jumping, applies gravity (with its liquid
// and attribute variants), moves the player's box through the tiles with the collision service,
// steps up one- and two-tile ledges on its own, and handles the contacts: landing dust and sounds,
// fall damage, the quake-boots shock wave, the digging helmet, splashes, drowning, footsteps, the
// zone change and the deepest row reached.
//
// Quantities are in tiles and tiles per step, y downward. For a player unit facing.x holds the
// step's walk speed and facing.y its vertical velocity.
//
// Use: player_move(player, client->key_flags);  (the current client's living player)
#pragma once
#include <cstdint>

struct unit;

// Set while an automatic step-up rises (one flag for the whole game); cleared on the ground.
extern bool player_autoup_active;

// One step of movement of the current client's player (asserted; nothing moves otherwise).
void player_move(unit *player, uint32_t key_flags);
// Walk speed in tiles per step from the slow status, the half-speed bit, speed and energy.
float player_calc_speed(unit *player);
// Vertical velocity of a jump (negative); 0 (asserted) for another than the current player.
float player_calc_jump_speed(unit *player);
// 0 no step-up, 1 one tile, 2 two tiles, for walking in direction (-1, 0, +1).
int32_t player_determine_autoup_one(unit *player, float direction);
// Counts steps with liquid at head height; after 300 deals a 60th of the maximum every step.
void update_drowning(unit *player, uint32_t head_liquid_level);
// The shock wave of a landing with quake boots after at least 20 falling steps.
void player_quakeboots(unit *player);
// Zone of a row: 0 for rows 1920..1951, else row / 320; rows outside the world count as zone 0.
int32_t player_zone_of_row(int32_t row);
