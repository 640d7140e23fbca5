// Monsters: units of type unit_type_monster made from the monster tables. monster_create makes one
// at a level that follows the depth, with base stats from the scaling table, the boss set-ups and
// the class's modes, and puts it on the active list; the game step moves it between the active and
// inactive lists; monster_die rewards the players and flags it, and destroy_monsters frees every
// flagged monster at the end of the step. The zone groups, uniques and night spawns decide what is
// created where. Also the monster sprite sheets and the recoloured slots of unique monsters.
//
// Use: uint32_t id = monster_create(monster_class, world, &position, room, 0);   (0: level by depth)
//      monster_get_hit(m, true) after a hit; monster_die(id, killer_id, big_hit) at 0 hit points;
//      destroy_monsters() when the step's flagged units are freed; monsters_reset() for a new world.
//      monster_custom_data *mcd = monster_get_custom_data(m);   (null, reported, for a non-monster)
// Every operation checks its monster (type, class, record) and reports a failed check.
#pragma once
#include "core/ec_types.h"
#include "monsters/monster_defs.h"  // max_unique_monsters
#include "monsters/monster_record.h"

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

// Recolours the class's sheet into unique slot unique_index (one hue-shift draw).
void create_unique_texture(int32_t unique_index, int32_t monster_type);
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
// A Halloween brew's dread monster of the class summoned near the player in world 1.
void monster_summon_halloween_dread(unit *player, int32_t monster_class);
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
// The next monster of a walk over the active list (the world step's); a monster taken off the
// list moves it on, so a behaviour may remove other monsters. Null outside a walk.
extern unit *monster_list_cursor;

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
// Starts the familiar's area effect: its rank from byte 5 of the familiar's tree; a non-zero byte 3
// of the translocation tree fixes the damage type to 2.
void monster_familiar_start_aoe(uint32_t familiar_id, const uint8_t *familiar_tree, const uint8_t *translocate_tree);
// Death handling without rewards (pets, invaders); the caller deletes the monster.
void monster_death_common(unit *monster);
// The monster stops targeting anything.
void monster_clear_target(unit *monster);

// ---- Save records (after the unit header: the monster's part and its buffs) ----
// Bytes of the monster's part: its custom data plus 488 a buff.
uint32_t monster_get_custom_save_size(unit *monster);
// Writes the part; its size, or 0 (asserted).
int32_t monster_save(uint8_t *dest, unit *monster);
// Reads the part of a loaded monster; *size holds the bytes available on entry and the bytes used
// on return; false when the part is refused (short, impossible).
bool monster_load(const uint8_t *data, unit *monster, int32_t *size);
// Maps the unit ids the monster keeps through the load's remap table.
void monster_remap_ids(unit *monster);
// Upgrades loaded monster records and restores special monsters.
void check_load_monster();
// Copies a whole 2112-byte monster record.
void monster_custom_data_copy(monster_custom_data *dest, const monster_custom_data *src);
// Unique texture slots taken so far by loaded unique monsters (the world loads reset it to 0).
extern int32_t num_unique_gfx;

// The night spawn of the day clock: one night monster near the current player.
void monster_nighttime_spawn();
// Starts the town invasion of the current player's night.
// ---- Record, lists and removal ----------------------------------------------------------------------
constexpr int32_t max_unique_monsters_power = 10;
constexpr uint32_t ultra_difficulty_mask = 0xAC0;  // difficulties 6, 7, 9, 11

extern int32_t num_active_monsters;
extern int32_t num_inactive_monsters;
extern unit *monster_delete_list;       // linked through type_next
extern uint32_t force_draw_monster_id;  // head of the forced-draw chain, invalid_id when empty
extern vector2d monster_diagonals[2];   // initial wand directions: [0] facing left, [1] right

// Binds the monster globals' start values (called by KVT_image_init).
void monsters_image_init();
// The record of a monster unit; null (reported) for a null unit, another type or a bad class.
monster_custom_data *monster_get_custom_data(unit *monster);
// Fills and commits the hover popup of a monster under the cursor.
void monster_set_popup(unit *monster);
// The class row of a monster unit; null (reported) as monster_get_custom_data.
const monster_definition_data *monster_get_definition(unit *monster);
// Empties every monster list and the forced-draw chain without freeing (new world, account work).
void monsters_reset();
void monster_remove_active_list(unit *monster);
void monster_add_inactive_list(unit *monster);
// Frees one monster: buffs, emitters, hit-point bar, tile link and unit slot.
void monster_free(unit *monster);

// ---- Level and stat scaling -------------------------------------------------------------------------
// Monster level at a tile row of a world: min(range, depth x range / rows + 1) + start, at most 100;
// 0 (reported) for a bad world, difficulty or depth.
int32_t calculate_ilevel_from_depth(uint32_t world_id, int32_t depth, int32_t difficulty);
// Scaling-table lookups by level (0, reported, for a level without its row).
float monster_get_hp_scaling_factor(int32_t level);
float monster_get_dmg_scaling_factor(int32_t level);
int32_t monster_get_armor(int32_t level);
// Whether a difficulty is one of the ultra difficulties (6, 7, 9, 11).
bool difficulty_is_ultra(int32_t difficulty);
// Maximum hit points before buffs from class, level, unique state, nightmare and difficulty.
int32_t monster_calculate_base_max_hps(unit *monster);
// Fills the base stats, maximum and live hit points of a new monster (one or two draws).
void monster_set_base_stats(unit *monster);
// Applies the unique or minion bonuses to the base stats.
void monster_unique_stats(unit *monster);

// ---- Creation and set-up ----------------------------------------------------------------------------
// Set-up shared by creation and the monster load; puts the monster on the active list, or leaves it
// on no list when its class has no sprite sheet or model (reported).
void monster_init_common(unit *monster);
// Sets wander_mode and seek_mode from the class.
void monster_set_ai(unit *monster);
// Sets the master of an allied summon (classes 32, 43, 49).
void monster_pet_set_master(uint32_t monster_id, uint32_t master_id);
// Whether the class is an allied summon with a master (32, 43, 49).
bool monster_is_pet(unit *monster);
void monster_init_end_of_wand(unit *monster);
void end_of_wand_from_offset(unit *monster, vector2d offset, vector2d *end, vector2d *direction, float *angle);
void monster_update_hp_bar_particles(unit *monster);
void monster_remove_hp_bar(unit *monster);
// Moves a monster of the shared town to a free spot (at most 25 tries).
void z0_monster_new_pos(unit *monster);

// ---- Boss set-up ------------------------------------------------------------------------------------
extern vector2d boss3_knots[5];
void boss3_init_vars(unit *monster);
void boss4_init_vars(unit *monster);
void boss5_init_vars(unit *monster);
void miniboss_init_vars(unit *monster);
void badlands_boss_init_vars(unit *monster);
void boss3_add_to_snake_list(unit *monster, vector2d position);
void boss3_calculate_knot_locations(unit *monster, int32_t first_knot);
void boss3_init_knot_movement(unit *monster);
void boss3_update_position(unit *monster);
void boss5eye_wiggle_dest(unit *eye);
// Mogravain's own set-up (the Mogravain module).
void mogravain_init_vars(unit *monster);
// The steps of the beholder (mode 3), Krampus (51), Mogravain (54) and Mogravain's orb (55), in
// those bosses' own modules.
void beholder_fly(unit *monster);
void monster_do_krampus(unit *monster);
void monster_do_mogravain(unit *monster);
void monster_do_mogravain_orb(unit *monster);
// The beholder's attacks: the aimed shot, and the beam (true when fired).
void beholder_do_normal_move(unit *monster);
void beholder_attack_direct(unit *monster);
bool beholder_attack_beam(unit *monster);
// Krampus's cycle: back from the minions into the shield or fire mode, into the minions, the two
// calls, and the anchors and particles of a step.
void krampus_choose_next_mode(unit *monster);
void krampus_into_minions(unit *monster);
void krampus_spawn_orbs(unit *monster);
void krampus_spawn_wisp(unit *monster);
void krampus_set_vectors_and_particles(unit *monster);
// Starts a familiar's area effect of the familiar's tree (rank in byte 5) and the translocation
// tree (byte 3 set: the element is fixed); a familiar whose effect runs keeps it.
void monster_familiar_start_aoe(uint32_t familiar_id, const uint8_t *source, const uint8_t *options);

// ---- Targets, hits and status effects ---------------------------------------------------------------
unit *monster_get_any_player_unit();
void monster_get_target_location(unit *monster, vector2d *out);
bool monster_find_target(unit *monster);
bool player_boss_target_ok(unit *player, uint32_t world_id);
bool boss_find_target(unit *monster);
bool boss_check_and_find_target(unit *monster);
void monster_face_target(unit *monster, float max_dy);
void monster_heal_percent(uint32_t monster_id, int32_t percent);
void monster_heal_amount(unit *monster, int32_t amount);
void monster_start_knockback(unit *monster, unit *source);
void monster_knockback(unit *monster);
void monster_start_yanked(unit *monster, const vector2d *point);
void spread_status(unit *monster, uint32_t status_mask, int32_t buff_type);
void monster_do_status_effects(unit *monster);

// ---- Death, experience and drops --------------------------------------------------------------------
bool monster_will_give_exp(unit *monster, unit *player);
void monster_drop_treasure(int32_t treasure_class, int32_t item_level, uint32_t world_id, const vector2d *position);
void monster_drop_seasonal_currency(unit *monster, unit *player, bool always);
void boss_drop_seed_bag(uint32_t world_id, const vector2d *position);
void boss4_kill_shield(unit *boss);
void boss4_eye_die(unit *eye);
void boss5_eye_die(unit *eye);
void boss5_kill_minions(unit *boss);
void boss5_beampod_die(unit *pod);
void badlands_miniboss_die(unit *miniboss);
void badlands_miniboss_heart_die(unit *heart);
void boss_remove_particles(unit *monster);
// Deaths of Krampus's and Mogravain's minions (their own modules).
void krampus_minion_die(unit *monster);
void mogravain_minion_die(unit *monster);

// ---- Spawning ---------------------------------------------------------------------------------------
constexpr int32_t num_badlands_spawn_zones = 4;
// Creates unique monster unique_index (0..18) of a zone with 3..5 minions (count in *num_minions).
uint32_t monster_create_unique_in_room(int32_t unique_index, int32_t zone, const vector2d *position, uint32_t room_id,
                                       int32_t level, int32_t *num_minions);
void monster_make_unique_minion(uint32_t minion_id, uint32_t unique_id);
// One night monster near the surface (up to six tries).
void monster_nighttime_spawn();
// The night-time town invasion (15..20 attempts).
void monster_nightime_invasion();
// ---- Save records (after the unit header: the monster's part and its buffs) ----
// Bytes of the monster's part: its custom data plus 488 a buff.
uint32_t monster_get_custom_save_size(unit *monster);
// Writes the part; its size, or 0 (asserted).
int32_t monster_save(uint8_t *dest, unit *monster);
// Reads the part of a loaded monster; *size holds the bytes available on entry and the bytes used
// on return; false when the part is refused (short, impossible).
bool monster_load(const uint8_t *data, unit *monster, int32_t *size);
// Maps the unit ids the monster keeps through the load's remap table.
void monster_remap_ids(unit *monster);
// Upgrades loaded monster records and restores special monsters.
void check_load_monster();
// Finds a town monster standing in solid ground a new free spot (at most 25 tries).
void z0_monster_new_pos(unit *monster);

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
