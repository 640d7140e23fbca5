// Monster movement through the tile world: the surroundings grid a walker reads, falling, walking
// with its steps, hops, jumps and gap crossings, flying with height keeping, wall walking round the
// outside of blocks, the ice cube's slide and the walk back to the spawn column.
//
// Use: get_surroundings(m); then read monster_surroundings[row][column];
//      monster_walk_forward(m) or monster_fly_forward(m) once per step of a moving monster.
#pragma once
#include <cstdint>

struct unit;

constexpr int surroundings_rows = 10;
constexpr int surroundings_columns = 7;
// Tile codes around the last monster given to get_surroundings: row r is tile row floor(y) - 5 + r,
// column c the c-th column ahead in its facing. Meaningful only until the next call.
extern uint8_t monster_surroundings[surroundings_rows][surroundings_columns];
extern bool monster_headroom_clear;  // no solid tile in the feet row and four above, inside the world

// Fills monster_surroundings and monster_headroom_clear for the monster.
void get_surroundings(unit *monster);
// One vertical step: falling while airborne; on the ground the platform advice starts a drop
// through the platform below or a jump to the one above.
void monster_apply_gravity(unit *monster);
// One walking step with gravity, steps up, hops, jumps and gap crossings.
void monster_walk_forward(unit *monster);
// One flying step; false (no move) when boxed in.
bool monster_fly_forward(unit *monster);
// One wall-walking step in the monster's wall-walk state.
void monster_wall_move_forward(unit *monster);
// A wall walker lets go and falls.
void wall_walker_fall(unit *monster);
// The ice cube's slide (mode 9).
void ice_cube_do_wander(unit *monster);
// The walk back to the spawn column without a target (mode 10); idle when there.
void monster_do_return(unit *monster);
