// Monster folder's private declarations of the behaviour, movement and drawing modules: the tile
// codes of the walkers, the platform advice, the wall-walk steps and the shared falling animation.
#pragma once
#include "monsters/monster_record.h"

// clang-format off
constexpr uint8_t tile_code_solid        = 0x01;
constexpr uint8_t tile_code_idle_monster = 0x02;
constexpr uint8_t tile_code_lava         = 0x04;
constexpr uint8_t tile_code_platform     = 0x80;
// clang-format on

// The falling animation of every monster (cell 3): falls, knockbacks, drops off a wall, the
// walkers' falling steps.
extern const anim_data monster_anim_fall;

// One tile's code (solid, idle monster, lava, platform bits); the unit bit only with check_units.
uint8_t monster_location_flags(uint32_t world_id, float x, float y, uint32_t own_id, bool check_units);
// 0 nothing, 1 drop through the platform below, 2 jump to the platform above, towards the target.
int32_t monster_platforms_or_idle(unit *monster);
// The closed door just past the monster's front edge, or null.
unit *check_for_door(unit *monster);
void wall_walk_floor(unit *monster, monster_custom_data *mcd);
void wall_walk_left_down(unit *monster, monster_custom_data *mcd);
void wall_walk_left_up(unit *monster, monster_custom_data *mcd);
void wall_walk_right_down(unit *monster, monster_custom_data *mcd);
void wall_walk_right_up(unit *monster, monster_custom_data *mcd);
void wall_walk_ceiling(unit *monster, monster_custom_data *mcd);
