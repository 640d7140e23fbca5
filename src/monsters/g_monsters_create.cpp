// Monster creation and set-up: monster_create with its fixed order of draws, the shared set-up
// of creation and load, the class's modes, the pet master, the town relocation, the end of the
// weapon and the two particles of the hit-point bar.
#include "monsters/g_monsters_create.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "generated/kvt_ids.h"
#include "items/item_defs.h"
#include "monsters/g_bosses_mogravain.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_boss.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "monsters/monsters_local.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

namespace {
// The standard animations of the sprite sheets (4 columns by 8 rows): walking, flying, and the
// one-row animations of the classes that run their own.
// clang-format off
const anim_data monster_anim_walk = {anim_flag_loop, 4, 8, {0, 1, 2, 3}, {0.0f, 0.0f}};
// Frames count from 0 across a four-column sheet, so 4 to 7 are its second row; the walk above
// uses the first.
const anim_data monster_anim_fly  = {anim_flag_loop, 4, 6, {4, 5, 6, 7}, {0.0f, 0.0f}};
// The third row, frames 8 to 11, for classes whose own_animation call replaces the shared walk or
// flight.
const anim_data monster_anim_own  = {anim_flag_loop, 4, 8, {8, 9, 10, 11}, {0.0f, 0.0f}};
// clang-format on

struct class_modes {
  // The lookup key of monster_set_ai, which takes the first matching row, so a class belongs in
  // the table once and the rows need no sorting.
  int32_t monster_class;
  int32_t wander_mode;  // -1: left unchanged
  // Has no "unchanged" value: unlike wander_mode, it is written as it stands whenever the row
  // matches, so -1 would be stored as a mode.
  int32_t seek_mode;
};
// clang-format off
const class_modes monster_ai_table[] = {
  {2, 2, 13},   {53, 2, 13},  {3, 8, 14},   {9, 8, 14},   {23, 8, 14},  {4, 10, 11},
  {14, 7, 7},   {17, 7, 7},   {41, 7, 7},   {54, 7, 7},   {60, 7, 7},   {15, 3, 3},
  {16, 9, 9},   {18, 1, 16},  {19, 1, 15},  {21, 4, 4},   {22, 5, 5},   {25, 17, 18},
  {26, -1, 19}, {56, -1, 19}, {27, 1, 20},  {35, 1, 20},  {28, 6, 6},   {30, -1, 21},
  {74, -1, 21}, {32, 23, 24}, {43, 23, 24}, {49, 23, 24}, {34, 22, 22}, {75, 22, 22},
  {37, 28, 28}, {38, 1, 31},  {39, 29, 29}, {40, 30, 30}, {42, 32, 32}, {44, 33, 33},
  {45, 33, 33}, {72, 33, 33}, {46, 34, 34}, {47, 1, 35},  {50, 37, 37}, {51, 38, 38},
  {52, 38, 38}, {57, 39, 40}, {58, 41, 41}, {59, 42, 42}, {62, 1, 43},  {64, 48, 48},
  {71, 48, 48}, {65, 49, 49}, {66, 45, 45}, {68, 46, 46}, {69, 47, 47}, {70, 50, 50},
  {73, 51, 51}, {76, 52, 52}, {77, 53, 53}, {78, 54, 54}, {80, 55, 55},
};
// clang-format on

void set_light(unit *m, float radius, float intensity, uint32_t colour) {
  m->light_radius = radius;
  m->light_intensity = intensity;
  m->light_color = colour;
}

// Must run after start_animation, which sets the shared animation and makes the walk the default.
// Without as_default the monster plays its own row now but keeps the walk as its default.
void own_animation(unit *m, bool as_default) {
  unit_set_animation(m, &monster_anim_own);
  if (as_default) m->default_anim = &monster_anim_own;
}

// How a class animates: the shared walk or flight, or its own row (also as its default).
enum class_animation : uint8_t { anim_shared, anim_own, anim_own_default };

// One class's part of the shared set-up: unit and monster flag bits, a light (radius 0: none),
// the animation, then what the class sets beyond that (draws included, in this order).
struct class_setup {
  int32_t monster_class;
  // Both are combined with OR into the existing flags, so a row can add bits but cannot clear one
  // that was set earlier.
  uint32_t unit_flags, monster_flags;
  // Only a radius of exactly 0 means no light; the negative radii in the table do set one.
  float light_radius, light_intensity;
  uint32_t light_colour;
  class_animation animation;
  // Called without a null test, so a row that has nothing to add must name no_class_extras.
  void (*extras)(unit *m, monster_custom_data *mcd);
};

void no_class_extras(unit *, monster_custom_data *) {}

// The named pair's three name parts: a fixed first part and two drawn ones.
void random_name(unit *, monster_custom_data *mcd) {
  // Id 1154 is fixed; the two draws then choose from 1155 to 1158 and from 1159 to 1162, giving 16
  // combinations.
  mcd->name_string_ids[0] = 1154;
  mcd->name_string_ids[1] = 1155 + (uint32_t)(KVT_RAND() % 4);
  mcd->name_string_ids[2] = 1159 + (uint32_t)(KVT_RAND() % 4);
}

// Keeps its values in boss_dwords because clear_boss_vars, which monster_create runs later, does
// not write that array; the same values in boss_ints would be zeroed on creation.
void timed_special(unit *, monster_custom_data *mcd) {
  mcd->boss_dwords[0] = 900;
  // The draw gives 120 to 299.
  mcd->boss_dwords[1] = (uint32_t)(KVT_RAND() % 180 + 120);
  mcd->boss_dwords[2] = game_tick_count;
}

constexpr uint32_t no_splash = unit_flag_no_splash, ghost = unit_flag_ghost;
constexpr uint32_t special = monster_flags_special;

// clang-format off
constexpr class_setup class_setups[] = {
    {5,  no_splash,   monster_flags_named,        0.0f,  0.0f,   0,           anim_shared, random_name},
    {55, no_splash,   monster_flags_named,        0.0f,  0.0f,   0,           anim_shared, random_name},
    {15, no_splash,   0,                          -8.0f, 250.0f, 0xFFFF8080u, anim_shared, no_class_extras},
    {21, no_splash,   0,                          -8.0f, 250.0f, 0xFFFF4040u, anim_shared, [](unit *, monster_custom_data *mcd) {
       // Marks the five id slots as empty. These too are dwords, so they outlast the clearing in
       // monster_create.
       for (int32_t i = 0; i < 5; i++) mcd->boss_dwords[i] = invalid_id;
       mcd->boss_ints[0] = 0;
       mcd->boss_bools[0] = 0;
     }},
    {22, no_splash,   0,                          0.0f,  0.0f,   0,           anim_own,    [](unit *, monster_custom_data *mcd) { mcd->boss_ints[4] = KVT_RAND() % 60 + 60; }},
    {23, 0,           monster_flags_aggravated,   0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {41, 0,           monster_flags_aggravated,   0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {26, ghost,       0,                          0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {56, ghost,       0,                          0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {69, ghost,       0,                          0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {28, 0x08100000u, special,                    0.0f,  0.0f,   0,           anim_shared, [](unit *m, monster_custom_data *mcd) {
       mcd->wand_direction = {0.0f, 1.0f};
       // Overrides the random facing that monster_create drew before the shared set-up. The draw
       // is still used up, so the sequence of random numbers stays the same for every class.
       m->forces.x = 1.0f;
     }},
    {30, ghost,       0,                          -4.0f, 250.0f, 0xFFFFFF00u, anim_shared, no_class_extras},
    {32, no_splash,   0,                          0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {37, no_splash,   0,                          0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {43, no_splash,   0,                          0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {34, ghost,       0,                          -3.0f, 250.0f, 0xFFFFFF00u, anim_shared, no_class_extras},
    {39, no_splash,   special,                    0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {50, no_splash,   special,                    0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {76, no_splash,   special,                    0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {44, no_splash,   special,                    0.0f,  0.0f,   0,           anim_shared, timed_special},
    {45, no_splash,   special,                    0.0f,  0.0f,   0,           anim_shared, timed_special},
    {72, no_splash,   special,                    0.0f,  0.0f,   0,           anim_shared, timed_special},
    {46, 0x08100000u, 0,                          0.0f,  0.0f,   0,           anim_shared, [](unit *m, monster_custom_data *) {
       emitter_create(m->id, 39, vector2d{0.0f, 0.0f}, -1);
     }},
    {49, no_splash,   0,                          10.0f, 250.0f, 0xFFFFFFFFu, anim_shared, [](unit *m, monster_custom_data *) {
       // A unit's position is the bottom centre of its box and y grows downwards, so minus half
       // the height puts the emitter at the middle of the body.
       emitter_create(m->id, 44, vector2d{0.0f, -m->height / 2.0f}, -1);
     }},
    {57, 0,           0,                          0.0f,  0.0f,   0,           anim_own_default, no_class_extras},
    {66, 0,           0,                          0.0f,  0.0f,   0,           anim_own_default, no_class_extras},
    {58, 0,           monster_flags_unselectable, 0.0f,  0.0f,   0,           anim_shared, [](unit *m, monster_custom_data *mcd) {
       mcd->boss_ints[0] = 0;
       // Holds because the class rows are applied after monster_init_common has given every
       // monster a rectangle; set any earlier, it would be overwritten.
       m->collision_shape = unit_collision_shape_none;
     }},
    {59, 0,           special,                    0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {65, no_splash,   0,                          15.0f, 250.0f, 0xFFFF0000u, anim_shared, [](unit *m, monster_custom_data *) { m->forces.x = 1.0f; }},
    {70, 0x08100000u, special,                    0.0f,  0.0f,   0,           anim_shared, no_class_extras},
    {73, no_splash,   special,                    0.0f,  0.0f,   0,           anim_own_default, no_class_extras},
    {77, no_splash,   special,                    0.0f,  0.0f,   0,           anim_own_default, no_class_extras},
    {74, ghost,       0,                          -4.0f, 250.0f, 0xFFFFFFFFu, anim_shared, no_class_extras},
    {75, ghost,       special,                    -3.0f, 128.0f, 0xFFFFFFFFu, anim_shared, no_class_extras},
    {78, 0x00102000u, 0x80000005u,                0.0f,  0.0f,   0,           anim_own_default, no_class_extras},
    {monster_type_mogravain_orb, 0, 0x15u,        0.0f,  0.0f,   0,           anim_shared, no_class_extras},
};
// clang-format on

// Per-class flags, lights and parts of the shared set-up; a class without a row gets none.
void init_common_by_class(unit *m, monster_custom_data *mcd) {
  // A linear search that stops at the first row of the class. The order inside a row matters: the
  // animation and light are set first, so the extras can still change them.
  for (const class_setup &row : class_setups) {
    if (row.monster_class != m->unit_class) continue;
    m->flags |= row.unit_flags;
    mcd->flags |= row.monster_flags;
    if (row.light_radius != 0.0f) set_light(m, row.light_radius, row.light_intensity, row.light_colour);
    if (row.animation != anim_shared) own_animation(m, row.animation == anim_own_default);
    row.extras(m, mcd);
    return;
  }
}

// Whether the shared town must move the monster: in the rock, or a walker with no ground.
bool town_needs_new_position(unit *m, const monster_definition_data *def) {
  // The test applies only to the main world while the shared town is in use; elsewhere a monster
  // stays where it was put.
  if (!game_globals.uses_shared_town || m->world_id != world_main) return false;
  // Rows from 320 down are left alone, so a monster deeper than that is not moved even if it
  // stands in rock.
  if ((int32_t)std::floor(m->position.y) > 319) return false;
  if (dungeon_test_box_area(world_main, &m->position, m->width, m->height, solid_tile_mask)) return true;
  if (def->flies || def->waller) return false;
  // Probes one unit below the feet with a box of no height. A walker with nothing solid there
  // counts as misplaced, while fliers and wallers have already returned because they need no
  // floor.
  const vector2d below{m->position.x, m->position.y + 1.0f};
  return dungeon_test_box_area(world_main, &below, m->width, 0.0f, solid_tile_mask) == 0;
}

// Sets the walk as default_anim even for fliers, which only play the flight as their current
// animation. A class row may replace both afterwards.
void start_animation(unit *m, const monster_definition_data *def, monster_custom_data *mcd) {
  m->anim_speed_mod = def->anim_speed;
  m->default_anim = &monster_anim_walk;
  if (def->flies) {
    unit_set_animation(m, &monster_anim_fly);
    mcd->fly_timer = 0;
    // A random starting phase, so that fliers do not bob in step. It is drawn even when fly_bob is
    // off, which keeps the number of draws independent of that setting; the offset itself stays
    // within 0.2 either way.
    mcd->bob_angle = monster_random_fraction() * two_pi;
    mcd->bob_offset = def->fly_bob ? 0.2f * kvt_sinf(mcd->bob_angle) : 0.0f;
    m->flags |= unit_flag_airborne;
  } else {
    unit_set_animation(m, &monster_anim_walk);
  }
}
}  // namespace

// Runs in a strict order: size, relocation, collision box and placement, animation, model, class
// row, and last the active list. An early return for a bad sheet or model skips all that follows
// it, and monster_create recognises this by the missing active-list flag.
void monster_init_common(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def)) return;
  safestring_create_from_id(&m->name, (uint32_t)def->display_string);
  if (def->has_wand) m->flags |= unit_flag_wand;
  if (class_in(m->unit_class, {monster_type_boss4_eye, monster_type_boss5_eye, monster_type_boss5_pod})) {
    m->flags |= 0x08140000u;
    mcd->flags |= monster_flags_no_hp_bar;
  }
  m->collision_shape = unit_collision_shape_rectangle;
  // The size must be known before the town test below, which checks a box of this width and height
  // against the rock.
  m->width = def->world_width;
  m->height = def->world_height;
  if (m->unit_class == monster_type_miniboss_heart)
    KVT_ASSERT_TEXT(m->world_id == world_badlands, "monster->world_id == world_badlands");
  // Must come before the collision box and the placement, since a relocation changes the position
  // both are made for.
  if (town_needs_new_position(m, def)) z0_monster_new_pos(m);
  unit_set_collision_box(m);
  dungeon_place_unit(m);
  start_animation(m, def, mcd);
  // Gives a first delay of 1 to anim_rate; the test avoids a remainder by zero. With the random
  // first frame below, monsters created together do not animate in step.
  if (m->anim_rate > 0)
    m->anim_delay = 1 + KVT_RAND() % m->anim_rate;
  else
    m->anim_delay = 1;
  if (m->anim && m->anim->num_frames > 0) m->anim_frame = KVT_RAND() % m->anim->num_frames;
  const int32_t sheet = def->sprite_sheet;
  if (!KVT_ASSERT_TEXT(sheet >= 0 && monster_sprite_sheet_definitions && sheet < num_monster_sprite_sheet_definitions,
                       "sprite_id != invalid_id"))
    return;
  // Read only after the index has been checked against the table's bounds, since a negative or too
  // large sheet number would read outside it.
  m->model_id = monster_sprite_sheet_definitions[sheet].model_id;
  if (!KVT_ASSERT_TEXT(m->model_id != invalid_id, "monster->model_id != invalid_id")) return;
  for (uint32_t &p : mcd->particle_ids) p = invalid_id;
  // Comes after start_animation so that a class's own row wins, and after the particle ids are
  // emptied.
  init_common_by_class(m, mcd);
  mcd->fire_emitter_id = invalid_id;
  mcd->idle_sound_channel = invalid_id;
  for (uint8_t &b : mcd->reserved_1888) b = 0;
  for (uint32_t &id : mcd->reserved_ids) id = invalid_id;
  // Last, so that a monster is listed only when its set-up is complete.
  monster_add_active_list(m);
}

void monster_set_ai(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  for (const class_modes &row : monster_ai_table) {
    if (row.monster_class != m->unit_class) continue;
    // A row with -1, such as class 26, changes only the seek mode and keeps the wander mode the
    // record already holds.
    if (row.wander_mode >= 0) mcd->wander_mode = row.wander_mode;
    mcd->seek_mode = row.seek_mode;
    return;
  }
  // Reached only by classes without a row, which get wander mode 1 and seek mode 11.
  mcd->wander_mode = 1;
  mcd->seek_mode = 11;
}

namespace {
// The mode given here, 8 or 7, equals the class's wander mode in monster_ai_table; change the two
// together so that a new monster starts in the mode it wanders in.
void wall_walker(unit *m, monster_custom_data *mcd, int32_t mode) {
  mcd->flags |= monster_flags_wall_walker;
  mcd->wall_walk_state = 0;
  m->unit_mode = mode;
  monster_set_velocity(m, 0.0625f);
}

// Relies on clear_boss_vars having run, since it sets only the values that differ from zero or
// that it wants to state, along with the boss_dwords, which that function leaves alone.
void krampus_init_vars(unit *m, monster_custom_data *mcd) {
  if (!KVT_ASSERT(m->unit_type == unit_type_monster)) return;
  mcd->flags |= monster_flags_boss;
  mcd->boss_vectors[0] = {0.0f, 0.0f};
  // Starts at the boss's own position instead of the world origin that clear_boss_vars leaves
  // behind.
  mcd->boss_vectors[5] = m->position;
  mcd->boss_floats[0] = 0.0f;
  mcd->boss_bools[0] = mcd->boss_bools[1] = 1;
  mcd->boss_ints[1] = 480;
  mcd->boss_ints[2] = mcd->boss_ints[3] = 0;
  mcd->boss_dwords[0] = 53;
  for (int32_t i = 1; i <= 3; i++) mcd->boss_dwords[i] = invalid_id;
}

// Per-class set-up of creation (velocities, first modes and the boss set-ups).
void create_by_class(unit *m, monster_custom_data *mcd) {
  // Runs after monster_create has set unit_mode to 0 and cleared the boss variables, both of which
  // would undo what is set here. A class that no branch names keeps mode 0 and the cleared values.
  const int32_t c = m->unit_class;
  if (class_in(c, {3, 9, 23})) {
    wall_walker(m, mcd, 8);
  } else if (class_in(c, {14, 17, 41, 54, 60})) {
    wall_walker(m, mcd, 7);
  } else if (c == monster_type_beholder_boss) {
    mcd->flags |= monster_flags_boss;
    mcd->boss_vectors[2] = monster_random_direction();
  } else if (c == 16) {
    m->unit_mode = 9;
    monster_set_velocity(m, 0.0625f);
  } else if (class_in(c, {monster_type_heart_boss, monster_type_blackwhite})) {
    mcd->flags |= monster_flags_boss;
  } else if (c == 25) {
    mcd->boss_floats[0] = -0.05f;
    // Gives 60 to 89.
    mcd->boss_ints[0] = KVT_RAND() % 30 + 60;
    m->unit_mode = 18;
    monster_set_velocity(m, 0.11f);
  } else if (class_in(c, {26, 56})) {
    m->unit_mode = 19;
    monster_set_velocity(m, 0.0f);
    mcd->boss_ints[0] = 0;
  } else if (c == monster_type_boss3) {
    mcd->flags |= monster_flags_boss;
    boss3_init_vars(m);
  } else if (class_in(c, {30, 74})) {
    m->unit_mode = 21;
    monster_set_velocity(m, 0.0f);
  } else if (c == 34) {
    m->unit_mode = 22;
    mcd->boss_ints[0] = 0;
  } else if (c == 35) {
    // Copies the attack rate from the class definition into the monster's own variables.
    mcd->boss_ints[1] = monster_definitions[c].atk_rate;
  } else if (c == monster_type_boss4) {
    mcd->flags |= monster_flags_boss;
    boss4_init_vars(m);
  } else if (c == 46) {
    m->unit_mode = 34;
    monster_set_velocity(m, 0.0f);
    mcd->boss_ints[0] = 0;
  } else if (c == monster_type_boss5) {
    mcd->flags |= monster_flags_boss;
    boss5_init_vars(m);
  } else if (class_in(c, {monster_type_miniboss_a, monster_type_miniboss_b})) {
    miniboss_init_vars(m);
  } else if (c == monster_type_badlands_boss) {
    mcd->flags |= monster_flags_boss;
    badlands_boss_init_vars(m);
  } else if (c == monster_type_krampus) {
    krampus_init_vars(m, mcd);
  } else if (c == monster_type_krampus_orb) {
    m->unit_mode = 22;
    mcd->boss_ints[0] = 0;
    mcd->boss_ints[1] = KVT_RAND() % 2;
    mcd->boss_dwords[0] = invalid_id;
  } else if (c == monster_type_mogravain) {
    mogravain_init_vars(m);
  } else if (c == monster_type_mogravain_orb) {
    mcd->boss_ints[1] = 600;
    mcd->boss_floats[0] = 0.1f;
    mcd->boss_dwords[1] = invalid_id;
    // An even choice between 0 and 1, made with one draw.
    mcd->boss_ints[0] = (KVT_RAND() % 1000 >= 500) ? 1 : 0;
  }
}

// Always makes two draws, whichever kind of pet it is. For fractions from 0 to 1, a necro pet gets
// x from -1.5 to -0.8 and y from -0.5 to -1.5; the others get x from -1.7 to -1.4 and y from 0 to
// -0.2.
void formation_offset(monster_custom_data *mcd, bool necro) {
  const float r1 = monster_random_fraction();
  const float r2 = monster_random_fraction();
  mcd->boss_vectors[0] = necro ? vector2d{r1 * 0.7f - 1.5f, -0.5f - r2} : vector2d{r1 * 0.3f - 1.7f, r2 * -0.2f};
}

// Must follow clear_boss_vars, because the pet's formation offset and the violet eye's starting
// position are both kept in boss_vectors[0].
void set_team(unit *m, monster_custom_data *mcd) {
  const int32_t c = m->unit_class;
  if (monster_is_pet(m)) {
    // Replaces the 60 to 300 drawn in monster_create, so a pet idles only briefly at first.
    mcd->idle_timer = 10;
    team_add_to_good_guys(m);
    formation_offset(mcd, c == monster_type_necro_pet);
  } else if (c == monster_type_violet_eye) {
    m->flags |= unit_flag_ghost;
    m->unit_mode = 28;
    mcd->boss_ints[0] = 600;
    mcd->boss_ints[1] = 0;
    mcd->boss_vectors[0] = m->position;
    team_add_to_good_guys(m);
  } else {
    // Clears all team bits before setting the new one, so that a monster cannot end up on two
    // teams.
    m->flags = (m->flags & ~unit_team_mask) | unit_flag_team_bad;
  }
}

// Zeroes four of the arrays but not boss_dwords, whose values from the class rows must last
// through creation.
void clear_boss_vars(monster_custom_data *mcd) {
  for (int32_t i = 0; i < num_boss_vars; i++) {
    mcd->boss_bools[i] = 0;
    mcd->boss_ints[i] = 0;
    mcd->boss_floats[i] = 0.0f;
    mcd->boss_vectors[i] = {0.0f, 0.0f};
  }
}
}  // namespace

// Allocates the unit, fills in what the shared set-up reads, runs that set-up, then adds stats,
// timers, class values, modes, weapon end and team. The draws are spread over these steps, so
// moving a step or making a draw conditional changes every random result after it.
uint32_t monster_create(int32_t monster_class, uint32_t world_id, const vector2d *position, int32_t room,
                        int32_t level) {
  if (!KVT_ASSERT(monster_class >= 0)) return invalid_id;
  if (!KVT_ASSERT(monster_definitions && monster_class < num_monster_definitions)) return invalid_id;
  if (!KVT_ASSERT_TEXT(position, "position")) return invalid_id;
  unit *m = unit_new(unit_type_monster, monster_class, world_id);
  if (!KVT_ASSERT_TEXT(m, "monster")) return invalid_id;
  monster_custom_data *mcd = reinterpret_cast<monster_custom_data *>(m->custom_data);
  const monster_definition_data &def = monster_definitions[monster_class];
  // Taken from the requested position, so the spawn tile stays the same even when the shared
  // set-up moves the monster elsewhere in the town.
  mcd->spawn_tile_x = (int32_t)std::floor(position->x);
  mcd->spawn_tile_y = (int32_t)std::floor(position->y);
  // The level follows from the row of the spawn tile; any level other than 0 is used as given.
  if (level == 0) level = calculate_ilevel_from_depth(world_id, mcd->spawn_tile_y, game_globals.difficulty);
  m->level = level;
  mcd->room_id = (uint32_t)room;
  mcd->master_id = invalid_id;  // no master until a summon's creator sets one
  // Facing is 1 or -1 with even chance. It also serves as a mirror factor for weapon offsets, so
  // it must not be 0.
  m->forces.x = (KVT_RAND() % 100 < 50) ? 1.0f : -1.0f;
  m->forces.y = 0.0f;
  m->facing.x = 0.0f;
  m->position = *position;
  // Cleared before the shared set-up, which only adds bits; clearing afterwards would lose the
  // class flags.
  mcd->flags = 0;
  monster_init_common(m);
  // A class whose sheet or model is missing is set up on no list: it makes every draw of a
  // creation and is then freed, so no unit is left that is never processed nor freed.
  const bool listed = (m->flags & unit_flag_active_list) != 0;
  monster_set_base_stats(m);
  monster_calc_stats(m);
  m->data_version = 2;
  mcd->hit_flash_ticks = 0;
  mcd->target_id = invalid_id;
  mcd->attack_rate = def.atk_rate;
  // Starts somewhere between 0 and atk_rate - 1, so that monsters of a group do not attack
  // together. A rate of 0 makes no draw and avoids a remainder by zero.
  mcd->attack_timer = def.atk_rate > 0 ? KVT_RAND() % def.atk_rate : 0;
  // Uses the facing only now because a class row may have changed it during the shared set-up.
  mcd->wand_direction = monster_diagonals[m->forces.x > 0.0f ? 1 : 0];
  m->unit_mode = 0;
  // Gives 60 to 300.
  mcd->idle_timer = KVT_RAND() % 241 + 60;
  mcd->wander_range = 0;
  // Wipes any boss_ints, boss_floats, boss_bools or boss_vectors set during the shared set-up, so
  // values of those kinds that must last belong in create_by_class.
  clear_boss_vars(mcd);
  create_by_class(m, mcd);
  monster_set_ai(m);
  mcd->spawn_count = 0;
  mcd->hp_bar_ticks = 0;
  mcd->hp_bar = mcd->hp_bar_black = invalid_id;
  mcd->regen_interval = monster_regen_interval(def);
  // Needs the final position, facing and wand direction, so it follows the relocation and the
  // class set-up.
  monster_init_end_of_wand(m);
  set_team(m, mcd);
  if (!listed) {
    monster_free(m);
    return invalid_id;
  }
  return m->id;
}

void monster_pet_set_master(uint32_t monster_id, uint32_t master_id) {
  if (!KVT_ASSERT(monster_id != invalid_id) || !KVT_ASSERT(master_id != invalid_id)) return;
  // Filled in by the lookup below, which finds the unit and its custom data in one call.
  unit *m = nullptr;
  monster_custom_data *mcd = monster_id_get_custom_data(monster_id, &m);
  if (!KVT_ASSERT_TEXT(mcd, "monster")) return;
  if (!KVT_ASSERT_TEXT(monster_is_pet(m), "monster_is_pet( monster )")) return;
  mcd->master_id = master_id;
}

// ---- the town relocation ---------------------------------------------------------------------------

namespace {
// Scans down from row 2 for the first tile with something in layer 0. A tile that cannot be
// fetched counts as empty, and a column without ground gives irlg_height.
int32_t column_ground_row(int32_t column) {
  int32_t r = 2;
  for (; r < irlg_height; r++) {
    const dungeon_location *t = dungeon_tile(world_main, column, r);
    if (t && t->tile[0] != 0) break;
  }
  return r;
}
}  // namespace

// Each try draws a column, picks a height, rejects it if the box is in rock, and otherwise lets
// the monster down to the floor. Pets are never moved. If all tries fail, the position stays as it
// was and the failure is reported.
void z0_monster_new_pos(unit *m) {
  const monster_definition_data *def = monster_get_definition(m);
  if (!def || monster_is_pet(m)) return;
  for (int32_t attempt = 0; attempt < 25; attempt++) {
    const int32_t c = KVT_RAND() % world_columns_count;
    const float x = (float)c + 0.5f;
    const int32_t r = column_ground_row(c);
    float y;
    if (def->surface_respawn) {
      // The small 0.0001 keeps the feet just above the ground tile so that the box does not touch
      // it. With ground at row 100, a walker is tried at 99.9999 and a flier at 95.4999.
      y = (float)r - 0.0001f - (def->flies ? 4.5f : 0.0f);
    } else {
      const int32_t span = 321 - r;  // no draw (and no division) for a ground at or below row 321
      // Picks a row from the ground down to 320: with ground at row 300 the span is 21 and the row
      // lies between 300 and 320.
      y = (float)(r + (span > 0 ? KVT_RAND() % span : 0)) - 0.0001f;
    }
    vector2d p{x, y};
    // A blocked spot uses up the try, and the next one draws a new column.
    if (dungeon_test_box_area(world_main, &p, m->width, m->height, solid_tile_mask)) continue;
    // Lowers the box one unit at a time until it hits something; the guard ends the loop if
    // nothing is ever hit.
    for (int32_t guard = 0; guard < irlg_height; guard++) {
      p.y += 1.0f;
      if (dungeon_test_box_area(world_main, &p, m->width, m->height, solid_tile_mask)) break;
    }
    // Goes back one step to the last free height. If 99.9999 is free and 100.9999 hits, the
    // monster ends at 99.9999.
    m->position = {x, p.y - 1.0f};
    return;
  }
  KVT_ASSERT_TEXT(false, "attempts < 25");
}

// ---- the end of the weapon --------------------------------------------------------------------------

void monster_init_end_of_wand(unit *m) {
  monster_custom_data *mcd = nullptr;
  const monster_definition_data *def = nullptr;
  if (!monster_check(m, &mcd, &def) || !(m->flags & unit_flag_wand)) return;
  // The vector from the pivot to the wand's tip, turned from sheet pixels into world units at 8
  // pixels to a unit; 0.0625 is half a pixel. A tip 16 pixels right of the pivot gives x = 2.0625.
  const vector2d o{(def->wand_end_x - def->rotate_x) * 0.125f + 0.0625f,
                   (def->wand_end_y - def->rotate_y) * 0.125f + 0.0625f};
  mcd->wand_angle = kvt_atan2f(mcd->wand_direction.y, mcd->wand_direction.x);
  const float c = kvt_cosf(mcd->wand_angle), s = kvt_sinf(mcd->wand_angle);
  // The usual rotation of the vector by the wand's angle; both results use the unrotated o, so
  // neither disturbs the other.
  const float xr = o.x * c - o.y * s;
  const float yr = o.y * c + o.x * s;
  // The pivot is measured from pixel (16, 32) of the frame, which lies at the unit's position.
  // Only its x is mirrored by the facing: a pivot at x = 20 lies 0.5625 to the right when facing 1
  // and as far to the left when facing -1. The rotated part needs no mirroring because the angle
  // already holds the direction.
  mcd->end_of_wand.x =
      ((def->rotate_x - 16.0f) * 0.125f + 0.0625f) * m->forces.x + m->position.x + m->wand_anim_offset.x + xr;
  mcd->end_of_wand.y = (def->rotate_y - 32.0f) * 0.125f + m->position.y + 0.0625f + m->wand_anim_offset.y + yr;
}

void end_of_wand_from_offset(unit *m, vector2d offset, vector2d *end, vector2d *direction, float *angle) {
  const monster_definition_data *def = monster_get_definition(m);
  if (!def || !end || !direction || !angle) return;
  end->x = m->position.x + offset.x;
  // The bob moves the end of the weapon with the body, but the direction below is measured from
  // the height without it.
  end->y = m->position.y + offset.y +
           (def->fly_bob ? reinterpret_cast<monster_custom_data *>(m->custom_data)->bob_offset : 0.0f);
  // The target starts as the weapon's end and is passed by address for monster_get_target_location
  // to fill in.
  vector2d target = *end;
  monster_get_target_location(m, &target);
  // The world wraps around horizontally, so the target's x is taken on the side nearer to the
  // weapon; otherwise a shot across the seam would go the long way round.
  target.x = dungeon_wrap_toward(target.x, end->x);
  *direction = {target.x - end->x, target.y - (m->position.y + offset.y)};
  monster_normalise(direction);
  *angle = 0.0f;
}

// True does not mean that all three outputs were written: several classes set only the end, and 76
// and 77 set nothing. A caller must give direction and angle, and for those two the end as well, a
// value beforehand.
bool monster_get_end_of_wand(unit *m, vector2d *end, vector2d *direction, float *angle) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd || !end || !direction || !angle) return false;
  const float sign = m->forces.x, h = m->height;
  const vector2d centre_half{m->position.x, m->position.y - h * 0.5f};
  switch (m->unit_class) {
    case 0:
    case 10:
    case 25:
    case 32:
      // Offsets scale with the height and point up because y grows downwards. A monster 2 units
      // high facing -1 gets (-0.3, -1.3).
      end_of_wand_from_offset(m, {sign * 0.3f, -h * 0.65f}, end, direction, angle);
      return true;
    case 15:
      // While the flag is off, the end follows the body; once it is on, the stored point is used
      // and direction and angle stay untouched.
      if (!mcd->boss_bools[0])
        end_of_wand_from_offset(m, {sign * 0.5f, -h * 0.5f}, end, direction, angle);
      else
        *end = mcd->boss_vectors[0];
      return true;
    case 20:
      end_of_wand_from_offset(m, {sign * 0.2f, -h * 0.75f}, end, direction, angle);
      return true;
    case 28:
      end_of_wand_from_offset(m, {0.0f, -h * 0.5f}, end, direction, angle);
      return true;
    case 39:
      *end = {m->position.x, m->position.y - h * 0.3f};
      return true;
    case 43:
    case 49:
      end_of_wand_from_offset(m, {sign, -h * 0.8f}, end, direction, angle);
      return true;
    case 50:
    case 51:
    case 52:
    case 78:
      *end = centre_half;
      return true;
    case 66:
      *end = {m->position.x + m->width * 0.2f * sign, m->position.y - h * 0.75f};
      return true;
    case 70:
      *end = mcd->boss_vectors[5];
      return true;
    case 73:
      *end = mcd->boss_vectors[0];
      return true;
    case 76:
    case 77:
      return true;
    default:
      break;
  }
  // Every class not handled above needs a wand. Its values are those last stored in the custom
  // data, as monster_init_end_of_wand does, and are not recomputed here.
  if (!(m->flags & unit_flag_wand)) return false;
  *end = mcd->end_of_wand;
  *direction = mcd->wand_direction;
  *angle = mcd->wand_angle;
  return true;
}

// ---- the hit-point bar ------------------------------------------------------------------------------

void monster_update_hp_bar_particles(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  // The bar is 1.25 wide, so starting 0.625 to the left centres it over the monster.
  mcd->hp_bar_position = {m->position.x - 0.625f, m->position.y - m->height - 0.7f - 0.2f};
  // Widened to 64 bits because hit points times 100 could overflow 32 bits. The percentage is
  // rounded down, and a maximum of 0 counts as empty.
  const int64_t p = mcd->max_hit_points > 0 ? (int64_t)m->stats.hit_points * 100 / mcd->max_hit_points : 0;
  const float w = (float)p * 1.25f / 100.0f;
  // The black part begins where the filled part ends. With 150 of 200 hit points, p is 75, the
  // filled part is 0.9375 wide and the black part takes the remaining 0.3125.
  mcd->hp_bar_black_position = {mcd->hp_bar_position.x + w, mcd->hp_bar_position.y};
  if (mcd->hp_bar != invalid_id && particle_is_plain(mcd->hp_bar)) {
    particle_set_width_height(mcd->hp_bar, w, 0.2f);
  }
  if (mcd->hp_bar_black != invalid_id && particle_is_plain(mcd->hp_bar_black)) {
    particle_set_width_height(mcd->hp_bar_black, 1.25f - w, 0.2f);
  }
}

void monster_remove_hp_bar(unit *m) {
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!mcd) return;
  if (mcd->hp_bar != invalid_id) particle_remove(mcd->hp_bar);
  if (mcd->hp_bar_black != invalid_id) particle_remove(mcd->hp_bar_black);
  // Forgetting the ids makes a second call harmless and stops later updates from resizing
  // particles that are gone.
  mcd->hp_bar = mcd->hp_bar_black = invalid_id;
}

// ---- the Halloween dread ----------------------------------------------------------------------------

namespace {
constexpr int32_t dread_box_class = monster_class_shade;  // the class whose size decides where a dread fits
constexpr int32_t dread_rows_over_ground = 5;

// Gives the level passed to monster_create; it is never 0, so a dread's level does not depend on
// its depth.
int32_t dread_level(int32_t monster_class) {
  if (monster_class == 72) return 100;
  if (monster_class == 45) return 60;
  return 25;
}
}  // namespace

void monster_summon_halloween_dread(unit *player, int32_t monster_class) {
  if (!KVT_ASSERT_TEXT(player && player->unit_type == unit_type_player, "player")) return;
  if (!KVT_ASSERT_TEXT(player->world_id == world_secret, "player->world_id == world_secret")) return;
  if (!KVT_ASSERT_TEXT(dread_box_class < num_monster_definitions, "monster_class < num_monster_definitions")) return;
  // Wraps the column into 0 to irlg_width - 1. The second addition is needed because % keeps the
  // sign in C++: x = -3.2 floors to -4 and becomes irlg_width - 4.
  const int32_t column = (((int32_t)floorf(player->position.x) % irlg_width) + irlg_width) % irlg_width;
  // Ends at the first row whose layer 0 is not empty, or at the last row if the whole column is
  // empty, so it stays a valid row.
  int32_t surface = 0;
  while (surface < irlg_height - 1 && dungeon_layered_tile_is_empty(world_secret, column, surface, 0)) surface++;
  const monster_definition_data &box = monster_definitions[dread_box_class];
  // Puts the feet four rows above the surface row: a surface at 40 gives y = 36. The x is the
  // player's own, not the wrapped column.
  vector2d at = {player->position.x, (float)(surface + 1 - dread_rows_over_ground)};
  // Up through the rock until the dread fits; a column solid to the top of the world has no room.
  for (;;) {
    const uint32_t hit = dungeon_test_box_area(world_secret, &at, box.world_width, box.world_height, dbits_collide);
    if (hit == boxcollide_hit_none) break;
    // The top of the world ends the search; without this the loop would keep climbing for ever in
    // a solid column.
    if (!KVT_ASSERT_TEXT(hit != boxcollide_hit_top, "free spot for the dread")) return;
    at.y -= 1.0f;
  }
  // The fit was tested with the size of dread_box_class, not of the class created here, so a
  // larger dread could still overlap rock. Room -1 ties it to no room.
  const uint32_t dread_id = monster_create(monster_class, world_secret, &at, -1, dread_level(monster_class));
  KVT_ASSERT_TEXT(dread_id != invalid_id, "dread_id != invalid_id");
}
