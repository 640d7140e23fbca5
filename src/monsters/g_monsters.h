// Monsters: the monster sprite sheets and the recoloured texture slots of unique monsters.
#pragma once
#include "core/ec_types.h"
#include "monsters/monster_defs.h"  // max_unique_monsters

// One unique monster's recoloured sheet: 128 x 256 ARGB pixels from the tracked allocator and
// the graphics made over them.
struct unique_monster_gfx_data {
  uint32_t *texture_data;
  uint32_t texture_id;
  uint32_t material_id;
  uint32_t model_id;
  int32_t height;
};

extern unique_monster_gfx_data unique_gfx[max_unique_monsters];

// Sets every unique slot to no data, unset ids and height 0 (the table loader calls it).
void monster_unique_gfx_reset();

// Loads every active monster sheet and the unique-monster slots (loading step at 20 %).
void monster_load_gfx();
// Frees the monster graphics (app mode 12).
void monster_free_gfx();

// Counts the members of the active and the inactive monster list.
void monsters_count_lists(int32_t *active, int32_t *inactive);

struct unit;
struct vector2d;
// Unlinks a monster from the inactive monster list.
void monster_remove_inactive_list(unit *monster);
// Pushes a monster on the active monster list and sets unit_flag_active_list.
void monster_add_active_list(unit *monster);
// Flags a monster for deletion and takes it off its lists; freed by destroy_monsters.
void monster_delete(unit *monster);
// Draws a monster unit for the current client (infrared sight changes how it is shown).
void monster_draw(uint32_t world_id, unit *monster, bool infrared);
// Takes a monster off the forced-draw list.
void monster_remove_force_draw(unit *monster);
// The end of the monster's weapon from its class's wand offset; false when it has none.
bool monster_get_end_of_wand(unit *monster, vector2d *position, vector2d *direction, float *angle);

// The ground under a monster went away: it starts to fall.
void monster_fall(unit *monster);
// A wall-clinging monster lost its wall; (dx, dy) points from the monster to the broken tile.
void monster_wall_fall(unit *monster, int32_t dx, int32_t dy);
constexpr int max_monster_types_per_zone = 8;
constexpr int num_spawn_group_worlds = 3;
constexpr int num_spawn_group_zones = 6;

// The monster classes a world's zone draws its room monsters from.
struct monster_spawn_group {
  int32_t num_monster_types;
  int32_t monster_types[max_monster_types_per_zone];
};
extern monster_spawn_group monster_spawn_groups[num_spawn_group_worlds][num_spawn_group_zones];
extern unit *monster_active_list;    // linked through type_next
extern unit *monster_inactive_list;  // linked through type_next

// Creates a monster in a world at a position for a room (-1 none) and level (0: by depth);
// answers its id or invalid_id.
uint32_t monster_create(int32_t monster_class, uint32_t world_id, const vector2d *position, int32_t room,
                        int32_t level);
// Fills the main world's spawn groups for a difficulty.
void create_main_spawn_groups(int32_t difficulty);
// Fills the badlands' spawn groups for a difficulty.
void create_badlands_spawn_groups(int32_t difficulty);
// Frees every monster flagged for deletion.
void destroy_monsters();
// Moves a monster's level into the new difficulty's range.
void monster_do_rescale(unit *monster, int32_t old_difficulty, int32_t new_difficulty);
// Gives or clears the monster rows' nightmare buffs for game_globals.difficulty.
void get_nightmare_buff();

// The expected_plr_armor of scaling row level - 1; 0 (asserted) for a level outside the table.
int32_t monster_get_expected_armor(int32_t level);
// Hit points x 100 / maximum hit points.
int32_t monster_get_hp_percent(unit *monster);
// Reaction to a hit: hit-point bar, faces its attacker.
void monster_get_hit(unit *monster, bool effect);
// Kills the monster: experience, drops, messages, death effects.
void monster_die(uint32_t monster_id, uint32_t killer_id, bool executed);
// ---- Services the buffs use ----------------------------------------------------------------------
// Recomputes a monster's stats from its base stats and its buff entries (when its hit points are
// not negative), with the maximum hit points and armour that follow.
void monster_calc_stats(unit *monster);
// Stores the base velocity and sets the movement speed from it, the class and the speed stat.
void monster_set_velocity(unit *monster, float base_velocity);
// The base velocity kept in the monster's record.
float monster_get_base_velocity(unit *monster);
// The fire emitter kept in the monster's record (invalid_id none), and setting it.
uint32_t monster_get_fire_emitter(unit *monster);
void monster_set_fire_emitter(unit *monster, uint32_t emitter_id);
// Ors bits into the flag word of the monster's record (0x1 while pushed).
void monster_set_custom_flags(unit *monster, uint32_t bits);
// Ends a knockback or push: no push target; a monster in mode 25 returns to its saved mode.
void monster_end_knockback(unit *monster);
// Ends the yanked state (out of walls, falls).
void monster_end_yanked(unit *monster);
// Every monster that targets the unit stops targeting it.
void monsters_clear_target(uint32_t unit_id);
// Draws the monsters of the forced-draw list for the current client.
void monsters_draw_force_draw_list(uint32_t world_id, bool infrared);
// Starts a monster's knock-back away from the attacking unit.
void monster_start_knockback(unit *monster, unit *attacker);
// Death handling without rewards (pets, invaders); the caller deletes the monster.
void monster_death_common(unit *monster);
// The monster stops targeting anything.
void monster_clear_target(unit *monster);

// The night spawn of the day clock: one night monster near the current player.
void monster_nighttime_spawn();
// Starts the town invasion of the current player's night.
void monster_nightime_invasion();

// ---- Services of the world step -----------------------------------------------------------------
extern uint32_t force_draw_monster_id;  // first monster of the forced-draw list, invalid_id none
// One step of a monster's behaviour (dispatch on its mode).
void monster_process(unit *monster);
// Unlinks a monster from the active list.
void monster_remove_active_list(unit *monster);
// Pushes a monster on the inactive list and clears unit_flag_active_list.
void monster_add_inactive_list(unit *monster);
// Empties the monster sprite models of the current client's view.
void monsters_reset_vertices();

// ---- Services of the game start and end ----------------------------------------------------------
// Empties the monster lists, counts and the forced-draw list (a game start).
void monsters_reset();
// Picks the monster sheets' textures for the current difficulty.
void monsters_set_difficulty_textures();
// Frees one monster unit and its graphics.
void monster_free(unit *monster);
