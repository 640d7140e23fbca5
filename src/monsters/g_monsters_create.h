// Monster creation and set-up: monster_create with its fixed order of draws, the shared set-up of
// creation and load, the class's modes, the pet master, the town relocation, the end of the weapon,
// the two particles of the hit-point bar and the Halloween brew's dread.
//
// Use: uint32_t id = monster_create(monster_class, world, &position, room, 0);   (0: level by depth)
//      monster_init_common(m) after a monster's record was loaded.
#pragma once
#include <cstdint>

struct unit;
struct vector2d;

// Creates a monster in a world at a position for a room (-1 none) and level (0: by depth);
// answers its id or invalid_id.
uint32_t monster_create(int32_t monster_class, uint32_t world_id, const vector2d *position, int32_t room,
                        int32_t level);
// Set-up shared by creation and the monster load; puts the monster on the active list, or leaves it
// on no list when its class has no sprite sheet or model (reported).
void monster_init_common(unit *monster);
// Sets wander_mode and seek_mode from the class.
void monster_set_ai(unit *monster);
// Sets the master of an allied summon (classes 32, 43, 49).
void monster_pet_set_master(uint32_t monster_id, uint32_t master_id);
// Moves a monster of the shared town that stands in solid ground to a free spot (at most 25 tries).
void z0_monster_new_pos(unit *monster);

// The end of the weapon of a monster with a wand, from its class's wand and pivot offsets turned by
// the wand's angle.
void monster_init_end_of_wand(unit *monster);
// The end of the weapon at the monster's position plus an offset, with the direction towards its
// target and the angle 0.
void end_of_wand_from_offset(unit *monster, vector2d offset, vector2d *end, vector2d *direction, float *angle);
// The end of the monster's weapon from its class's wand offset; false when it has none.
bool monster_get_end_of_wand(unit *monster, vector2d *position, vector2d *direction, float *angle);

// Places the hit-point bar's two particles over the monster and sizes them by its hit points.
void monster_update_hp_bar_particles(unit *monster);
// Removes the hit-point bar's two particles.
void monster_remove_hp_bar(unit *monster);

// A Halloween brew's dread monster of the class summoned near the player in world 1.
void monster_summon_halloween_dread(unit *player, int32_t monster_class);
