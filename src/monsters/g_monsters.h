// Monsters: units of type unit_type_monster whose custom data is a monster record
// (monster_record.h). This module keeps the record's core operations: the record and class-row
// lookups, the active, inactive, delete and forced-draw lists, targets dropped on removal, and the
// freeing of flagged monsters at the end of the step. Creation, behaviour, hits, death, drawing,
// spawning and saves have their own headers beside this one (g_monsters_create.h,
// g_monsters_ai_dispatch.h, g_monsters_hit.h, g_monsters_die.h, g_monsters_draw.h,
// g_monsters_spawn.h, g_monsters_save.h ...).
//
// Use: monster_custom_data *mcd = monster_get_custom_data(m);   (null, reported, for a non-monster)
//      destroy_monsters() when the step's flagged units are freed; monsters_reset() for a new world.
// Every operation checks its monster (type, class, record) and reports a failed check.
#pragma once
#include "monsters/monster_record.h"

struct unit;
struct vector2d;
struct monster_definition_data;

extern unit *monster_active_list;    // linked through type_next
extern unit *monster_inactive_list;  // linked through type_next
// The next monster of a walk over the active list (the world step's); a monster taken off the
// list moves it on, so a behaviour may remove other monsters. Null outside a walk.
extern unit *monster_list_cursor;
extern int32_t num_active_monsters;
extern int32_t num_inactive_monsters;
extern unit *monster_delete_list;       // linked through type_next
extern uint32_t force_draw_monster_id;  // head of the forced-draw chain, invalid_id when empty
extern vector2d monster_diagonals[2];   // initial wand directions: [0] facing left, [1] right

// Binds the monster globals' start values (called by KVT_image_init).
void monsters_image_init();
// The record of a monster unit; null (reported) for a null unit, another type or a bad class.
monster_custom_data *monster_get_custom_data(unit *monster);
// The class row of a monster unit; null (reported) as monster_get_custom_data.
const monster_definition_data *monster_get_definition(unit *monster);
// Whether the class is an allied summon with a master (32, 43, 49).
bool monster_is_pet(unit *monster);

// Counts the members of the active and the inactive monster list.
void monsters_count_lists(int32_t *active, int32_t *inactive);
// Pushes a monster on the active monster list and sets unit_flag_active_list.
void monster_add_active_list(unit *monster);
// Unlinks a monster from the active list.
void monster_remove_active_list(unit *monster);
// Pushes a monster on the inactive list and clears unit_flag_active_list.
void monster_add_inactive_list(unit *monster);
// Unlinks a monster from the inactive monster list.
void monster_remove_inactive_list(unit *monster);
// Takes a monster off the forced-draw list.
void monster_remove_force_draw(unit *monster);
// Empties every monster list and the forced-draw chain without freeing (new world, account work).
void monsters_reset();

// The monster stops targeting anything.
void monster_clear_target(unit *monster);
// Every monster that targets the unit stops targeting it.
void monsters_clear_target(uint32_t unit_id);
// Flags a monster for deletion and takes it off its lists; freed by destroy_monsters.
void monster_delete(unit *monster);
// Frees every monster flagged for deletion.
void destroy_monsters();
// Frees one monster: buffs, emitters, hit-point bar, tile link and unit slot.
void monster_free(unit *monster);
