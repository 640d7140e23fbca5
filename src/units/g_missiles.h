// Missiles: bolts, arrows, lobbed and bouncing shots, piercing and explosive shots, beams and the
// two boss bombs. A missile is a unit of type unit_type_missile whose custom data holds the
// missile_custom_data record below; every live missile is on missile_list (newest first) and
// there are never more than 256. process_missiles moves each one per world step against tiles and
// the units of the side it harms and resolves what it hits through unit_take_damage; a hit or
// the end of its life flags it for deletion, and missiles_delete_flagged frees it at the end of
// the step. Players and two monster classes may send a hitting missile back (the reflections).
//
// Every random decision draws from the shared random source in a fixed order, so two machines in
// lockstep stay in step.
//
// Use: uint32_t id = missile_add(shooter, &shooter->stats, &muzzle, &aim, missile_type);
//      missile_set_distance(id, 12.0f);       (optional: a shorter flight)
//      process_missiles() once per world step, after the monsters;
//      missiles_delete_flagged() at the end of the step; missiles_free() when the game ends.
//      Saves: missile_save(dest, m) writes the 140-byte part after the unit header; a load
//      calls missile_load(data, size, m) per record and missiles_remap_ids() after all units.
#pragma once
#include <cstddef>

#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "units/g_units.h"
#include "units/unit_defs.h"

struct collision_result;

constexpr int max_missiles = 256;          // live missiles at most
constexpr int max_missile_ignore_ids = 8;  // units a piercing missile remembers
constexpr int max_missile_hit_list = 32;   // units one area blast or beam hurts at most

// Missile types the rules name.
// clang-format off
constexpr int32_t missile_type_execute_blast     = 27;  // explodes where it is made
constexpr int32_t missile_type_boss3_direct      = 43;
constexpr int32_t missile_type_miniboss_bomb     = 54;
constexpr int32_t missile_type_lightning_explode = 56;  // explodes where it is made

// Bits of missile_custom_data.missile_flags.
constexpr uint32_t missile_flag_animated     = 1u << 0;  // textured frame 14..17 chosen every step
constexpr uint32_t missile_flag_bomb_phase   = 1u << 1;  // the miniboss bomb chose its bobbing phase
// clang-format on

// ---- The missile record -------------------------------------------------------------------------
//
// The first 140 bytes of a missile unit's custom_data; saved as they stand (the reserved bytes
// 21-23 and 29-31 are written as zero). Who changes what: missile_add and missile_load fill it,
// missile_init_common resets ignore_ids and the reserved tail (88..139) to their fixed values,
// process_missiles and the beam and bomb updates change life, angle, the beam counters, flags and
// ignore_ids; missiles_remove_source_id and missiles_remap_ids change the ids. Every field is
// plain data: no pointer, no uninitialised byte.
struct missile_custom_data {
  uint32_t source_id;  // player or monster that fired it, invalid_id for another shooter or cleared
  float angle;         // flight angle (radians); the miniboss bomb's bobbing phase
  float distance;      // range in tiles
  int32_t life;        // steps left
  float max_velocity;  // the row's velocity: tiles per step
  uint8_t gravity;     // the missile falls
  uint8_t reserved_21[3];
  int32_t hits_team_good;  // 1: harms players and their allies; 0: harms monsters
  uint8_t is_beam;
  uint8_t reserved_29[3];
  int32_t beam_timer;                           // 5 at creation, one less per step
  int32_t beam_damage_mark;                     // the timer value at which the beam hurts
  uint32_t beam_source_id;                      // shooter whose weapon end the beam follows
  uint32_t ignore_ids[max_missile_ignore_ids];  // units a piercing missile already hit
  uint32_t missile_flags;                       // missile_flag_*
  vector2d start_position;                      // where the missile was made
  uint8_t reserved_88[52];                      // 16 bytes 0, a 0 word, 8 words invalid_id; read by no rule
};
static_assert(sizeof(missile_custom_data) == 140);
static_assert(offsetof(missile_custom_data, angle) == 4);
static_assert(offsetof(missile_custom_data, distance) == 8);
static_assert(offsetof(missile_custom_data, life) == 12);
static_assert(offsetof(missile_custom_data, max_velocity) == 16);
static_assert(offsetof(missile_custom_data, gravity) == 20);
static_assert(offsetof(missile_custom_data, hits_team_good) == 24);
static_assert(offsetof(missile_custom_data, is_beam) == 28);
static_assert(offsetof(missile_custom_data, beam_timer) == 32);
static_assert(offsetof(missile_custom_data, beam_damage_mark) == 36);
static_assert(offsetof(missile_custom_data, beam_source_id) == 40);
static_assert(offsetof(missile_custom_data, ignore_ids) == 44);
static_assert(offsetof(missile_custom_data, missile_flags) == 76);
static_assert(offsetof(missile_custom_data, start_position) == 80);
static_assert(offsetof(missile_custom_data, reserved_88) == 88);
static_assert(sizeof(missile_custom_data) <= unit_custom_data_size);

constexpr int32_t missile_save_size = 140;    // the missile's part of a saved unit record
constexpr int32_t missile_record_size = 688;  // that part after the 548-byte unit header
constexpr int32_t missile_record_header_size = 548;
static_assert(sizeof(missile_custom_data) == (size_t)missile_save_size);
static_assert(missile_record_header_size + missile_save_size == missile_record_size);

// ---- State (game image) -------------------------------------------------------------------------

extern unit *missile_list;    // newest first, linked through type_next / type_previous
extern int32_t num_missiles;  // live missiles, at most max_missiles

// ---- Imports ------------------------------------------------------------------------------------

// What the missiles ask of the player and monster subsystems; bound by missiles_image_init to
// their functions (tests may rebind them).
struct missile_import_table {
  // player_get_end_of_wand: the weapon end a beam follows.
  bool (*weapon_end)(unit *shooter, vector2d *position, vector2d *direction, float *angle);
  uint32_t (*player_weapon_type)(unit *player);  // player_get_weapon_type
  unit *(*current_player)();                     // player_get_unit: the bombs' target
  // monster_create: the monster a missile hatches.
  uint32_t (*monster_create)(int32_t monster_class, uint32_t world_id, const vector2d *position, int32_t room,
                             int32_t level);
};
extern missile_import_table missile_imports;

// Binds the imports (KVT_image_init).
void missiles_image_init();

// ---- Operations ---------------------------------------------------------------------------------

// The missile record of a missile unit (no check).
missile_custom_data *missile_data(unit *missile);

// Creates a missile of a type at a position flying along a direction with a copy of the stats;
// its id, or invalid_id: silently with 256 live missiles or a spawn point inside a wall (after
// dust and sound; digging shots dig there instead), asserted for a missing argument or a type
// without a row. Nothing is taken on any refusal.
uint32_t missile_add(unit *source, const unit_stats *stats, const vector2d *position, const vector2d *direction,
                     int32_t missile_type);
// Graphics, light, emitter and list links of a new or loaded missile; ignore ids and the reserved
// tail reset.
void missile_init_common(unit *missile);
// Sets the range and the life that flies it (life = floor(distance / speed + 0.5)).
void missile_set_distance(uint32_t missile_id, float distance);
// Sets both length counters of a beam missile (its life as a beam and its damage mark); a missile
// that is no beam is reported ("mcd->is_beam") and keeps its own; invalid_id does nothing.
void missile_beam_set_length(uint32_t missile_id, int32_t length);
// One step of every missile.
void process_missiles();
// The hit effect at a location (a hatching missile hatches there instead); one draw unless quiet.
void missile_do_explosion(unit *missile, const vector2d *location);
// The area blast: full stats on the unit the result names, a quarter on every other unit of the
// harmed side in the 21-cell disc; digs or sparks every cell.
void missile_aoe(unit *missile, const collision_result *result);
// The monster class a missile type hatches, or -1.
int32_t missile_hatch_class(int32_t missile_type);
// Hatches a monster of the class at (x, y) unless the tile there is solid; it starts airborne.
void missile_spawn_monster(int32_t monster_class, uint32_t world_id, int32_t level, float x, float y);

// Flags the missile for deletion (freed at the end of the step).
void missile_delete(unit *missile);
// Unlinks and frees every missile flagged for deletion.
void missiles_delete_flagged();
// Unlinks the missile from its tile, frees its particle, emitters and slot (not the list link).
void missile_free(unit *missile);
// Frees every missile (the game ends); the list is empty afterwards.
void missiles_free();
// A dead shooter: its missiles lose their source id and its beams are deleted.
void missiles_remove_source_id(uint32_t id);

// Writes the missile's 140-byte save part to dest; the bytes written, 0 (asserted) on a missing
// argument or a unit that is no missile.
int32_t missile_save(uint8_t *dest, unit *missile);
// Reads a save part of size bytes (at least 140) into a loaded missile unit and sets it up; false
// (nothing changed) when the part is short, its type has no row or its numbers are not finite.
bool missile_load(const uint8_t *data, int32_t size, unit *missile);
// Maps the stored unit ids of every loaded missile through the load's remap table.
void missiles_remap_ids();

// ---- Beams, boss bombs and reflection -----------------------------------------------------------

// Player reflection damage in percent by the rank of the reflecting buff.
constexpr int num_reflect_ranks = 9;
extern const int32_t reflect_damage_percent[num_reflect_ranks];
// Frame of the miniboss bomb by its remaining life 0..55.
constexpr int num_miniboss_bomb_frames = 56;
extern const int32_t miniboss_bomb_frames[num_miniboss_bomb_frames];

// One step of a beam: follows its shooter's weapon end, hurts once, sparks and ends in its fifth.
void update_beam_missile(unit *missile);
// Hurts the units of the harmed side along the beam (at most 32; a piercing-stopper ends it).
void missile_beam_damage(unit *missile, float beam_length, const vector2d *direction);
// One step of the boss-3 bomb: grows, then blasts the current player and the open cells around.
void update_boss3_direct(unit *missile);
// One step of the miniboss bomb: blinks, bobs and grows, then bursts over the current player.
void update_miniboss_bomb(unit *missile);

// Offer a missile hitting the target for reflection; true when a missile now flies back (the hit
// is void). Players by chance (aimed at the cursor), warriors' shields, monster classes 73 and 78.
bool missile_try_reflect(uint32_t missile_id, unit *target);
bool missile_try_block_reflect(uint32_t missile_id, unit *target);
bool missile_try_krampus_reflect(uint32_t missile_id, unit *target);
bool missile_try_mogravain_reflect(uint32_t missile_id, unit *target);
// Fires the player's reflected missile at the cursor with damage by the rank.
void missile_do_reflect(unit *missile, unit *target, int32_t rank);
// Fires the ancient-tree reflection (kind 4: the shield's spread) at the cursor.
void missile_do_t_reflect(unit *missile, unit *target, const uint8_t *tree, int32_t kind);
