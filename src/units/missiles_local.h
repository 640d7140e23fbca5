// Declarations shared by the missile modules (flight and blasts; beams, bombs and reflection).
#pragma once
#include "core/ec_matrix.h"
#include "generated/kvt_ids.h"
#include "units/g_missiles.h"

struct missile_definition_data;

// Sounds the missiles play.
constexpr uint32_t sound_missile_wall = sound_player_die;
constexpr uint32_t sound_missile_hit = sound_level_up;
constexpr uint32_t sound_miniboss_bomb = sound_error_buzz;

constexpr uint32_t colour_grey = 0xFF808080u;
constexpr uint32_t colour_white = 0xFFFFFFFFu;
constexpr uint32_t colour_red = 0xFFFF0000u;

// The 21 cells of the blast disc around a cell, in the order they are visited.
constexpr int num_disc_cells = 21;
extern const ivector2d missile_disc_cells[num_disc_cells];

// The ids an area blast or a beam collected (game image), cleared before each collection.
extern uint32_t missile_hit_list[max_missile_hit_list];
extern int32_t missile_hit_count;

// The row of the missile's type, or null when the type has no row.
const missile_definition_data *missile_row_of(const unit *missile);
// The row of a type, or null.
const missile_definition_data *missile_row(int32_t missile_type);
// Empties the hit list.
void missile_hit_list_clear();
// Adds the first unit of the side in the box of cell (x, y) (centre +- 0.45) to the hit list
// unless listed or full; rows outside the world are skipped.
void missile_hit_list_collect(uint32_t world_id, int32_t x, int32_t y, uint32_t filter);
// The unit filter of the side the missile harms (0x1000 team 1, 0x2000 team 2).
uint32_t missile_side_filter(const missile_custom_data *mcd);
// The hit reaction of a unit: a player's, a monster's (effect as given), else the hit flash.
void missile_unit_reacts(unit *u, bool monster_effect);
// The point half a unit's height above its position.
vector2d missile_unit_centre(const unit *u);
// Plays a sound at the missile.
void missile_sound(const unit *missile, uint32_t sound_id);
// The direction normalised: a length of 0.0001 or less gives (0, 0), a squared length within
// 0.9999..1.0001 is kept.
vector2d missile_normalise(vector2d v);
// dx from b to a across the seam the short way.
float missile_seam_dx(float ax, float bx);
// floor(v) as an integer (NaN and values past the int range give INT32_MIN).
int32_t missile_floor(float v);
// Whether cell (x mod 512, y) of a world is a solid tile (false for rows outside the world).
bool missile_cell_is_solid(uint32_t world_id, int32_t x, int32_t y);
// Whether cell (x mod 512, y) is an open tile of the world.
bool missile_cell_is_open(uint32_t world_id, int32_t x, int32_t y);
