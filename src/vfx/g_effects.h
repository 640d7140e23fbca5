// Visual effects of the world view: self-moving effect particles (dust, sparks, splashes, gore,
// fire, smoke, rain and snow, block fragments, explosion flashes), constant particles that stay
// attached to a unit, world text, floating damage numbers and screen shake.
//
// Effect particles live in a dense table of 2048 records (live ones are 0 .. N-1; a removal moves
// the last record into the freed slot), move once per world step and each owns one render
// particle that points at its position. They, the constant particles, the numbers and the shake
// are game state: every random value comes from the shared random source in a fixed order.
//
// Use: effects_init() at game start, effects_free() at game end;
//      world step: process_effect_particles(); update_constant_particle(i) per active slot;
//                  floating_damage_numbers_update(false); process_screen_shake();
//      dust(world, &p, 10, 0xFFFFEE79, false, 60); bullet_explode(world, &p, 8, -1, 0xFF404040);
//      floating_damage_number(world, &p, 1, invalid_id, 25); screen_shake(world, 0.3f, 10);
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"
#include "core/ec_strings.h"
#include "core/ec_types.h"
#include "vfx/g_particles.h"

constexpr int max_constant_particles = 64;
constexpr int max_worldtext_vertices = 12288;
constexpr int max_floating_damage_numbers = 32;
constexpr int num_fdn_types = 25;

// Bits of effect_particle_data.flags; the motion kind is the first set of physics, quick
// collide, fire-smoke collide, rain or windy, blood rain (else straight motion).
// clang-format off
constexpr uint32_t effect_flag_physics             = 0x0001;
constexpr uint32_t effect_flag_follow_unit         = 0x0002;
constexpr uint32_t effect_flag_resize              = 0x0004;
constexpr uint32_t effect_flag_slow_down           = 0x0008;
constexpr uint32_t effect_flag_special             = 0x0010;
constexpr uint32_t effect_flag_fade                = 0x0020;
constexpr uint32_t effect_flag_sink                = 0x0040;
constexpr uint32_t effect_flag_quick_collide       = 0x0080;
constexpr uint32_t effect_flag_rain                = 0x0100;
constexpr uint32_t effect_flag_fire_smoke_collide  = 0x0200;
constexpr uint32_t effect_flag_windy               = 0x0400;
constexpr uint32_t effect_flag_stop_at_wall        = 0x0800;
constexpr uint32_t effect_flag_blood_rain          = 0x1000;
// clang-format on

typedef void (*effect_special_function)(int32_t index);

// One effect particle. Fields its flags do not use may hold values of an earlier particle; no
// behaviour reads them. Its render particle points at `position`, so whoever moves the record
// (the removal's compaction) repoints it with particle_update_position.
struct effect_particle_data {
  uint32_t flags;
  uint32_t world_id;
  vector2d position;
  vector2d direction;  // motion; some callbacks keep an offset or a centre here
  float speed;         // step length; the orbit's angular speed
  float fall_speed;    // vertical velocity of the falling kinds; an angle for the callbacks
  float radius;        // collision half-size; orbit radius
  int32_t bounces;
  int32_t life_total;
  int32_t life_left;
  float size_start, size_end;
  uint32_t color_start, color_end;
  uint32_t unit_id;      // followed or orbited unit, invalid_id none
  uint32_t particle_id;  // its render particle, invalid_id none
  effect_special_function special;
};

extern effect_particle_data effect_particles[max_effect_particles];

extern const uint32_t gore_colors[4];
extern const uint32_t fire_colors[16];
extern const uint32_t smoke_colors[16];

// ---- effect particles: generators (a missing position is reported; nothing spawned) --------

void hit_wall_dust(uint32_t world_id, const vector2d *position, const vector2d *direction);
// count 0..127 sparks (128 or more is reported).
void bullet_explode(uint32_t world_id, const vector2d *pos, int32_t count, uint32_t color_start, uint32_t color_end);
void effect_shrinking_sprite(uint32_t world_id, vector2d position);
// count rising puffs; an extra life above 0 adds 0 .. extra_life - 1 steps to each (flag unread).
void dust(uint32_t world_id, const vector2d *position, int32_t count, uint32_t color, bool flag, int32_t extra_life);
void splash(uint32_t world_id, const vector2d *position, int32_t count);
void shadow_teleport_smoke(uint32_t world_id, const vector2d *position);
void block_explode(uint32_t world_id, const vector2d *position);
void no_block_effect(uint32_t world_id, const vector2d *position, uint32_t color);
// One rain drop (a snow flake in winter) in world 0.
void rain_drop(const vector2d *position);
// count blood drops in one of four colours (null: gore_colors).
void gore(uint32_t world_id, const vector2d *pos, int32_t count, const uint32_t *colors);
// 20 drops from within spread of start that arrive at end as they die.
void gore_heal(const vector2d *start, uint32_t world_id, float spread, const vector2d *end);
void fire_particle(const vector2d *position, uint32_t world_id, float speed, const vector2d *direction, float depth);
void smoke_particle(const vector2d *position, uint32_t world_id, float speed, const vector2d *direction, float depth);
// One flame on every open tile within the circle of radius tiles around (column, row).
void effect_fire_in_radius(uint32_t world_id, int32_t column, int32_t row, int32_t radius);
// An animated unlit flash of at least size 4 with 8 to 11 smoke puffs.
void explosion_particle(const vector2d *position, uint32_t world_id, float size);

// ---- effect particles: operations for emitters and other subsystems ------------------------

// The general spawn: index of the new particle, or invalid_id (full, or a missing argument).
uint32_t emitter_particle(uint32_t flags, uint32_t world_id, const vector2d *position, const vector2d *direction,
                          float speed, int32_t life, float size_start, float size_end, uint32_t color_start,
                          uint32_t color_end);
// Render depth of a just-spawned particle; invalid_id does nothing.
void emitter_particle_depth(uint32_t index, float depth);
// Makes the particle swing around its column while rising (one draw: the start angle).
void emitter_particle_spiral(uint32_t index, float radius);
// Makes the particle circle outwards from where it is (no draw).
void emitter_particle_time_space(uint32_t index);
// Makes the particle orbit a unit at radius from angle; offset in units of the unit's size.
void emitter_particle_circle(uint32_t unit_id, uint32_t index, float radius, float angle, vector2d offset);
// A 15-step bolt from a point fixed to a unit to a fixed end point; index or invalid_id.
uint32_t emitter_lightning_particle(uint32_t source_id, const vector2d *offset, const vector2d *end_position);

// Per-step callbacks (each takes the particle's index).
void flash_set_position(int32_t index);
void lightning_update_source(int32_t index);
void block_explode_update(int32_t index);
void fire_smoke_update(int32_t index);
void firework_spark_update(int32_t index);
void explosion_animate(int32_t index);
void spiral_update(int32_t index);
void time_space_update(int32_t index);
void circle_update(int32_t index);

// Moves every effect particle one step, then ages each survivor by exactly one step.
void process_effect_particles();
// Channel blend of two ARGB colours: b at t = 1, a at t = 0.
uint32_t effect_blend_color(uint32_t a, uint32_t b, float t);

// ---- constant particles ----------------------------------------------------------------------

typedef void (*constant_particle_function)(int32_t index);

// A textured sprite attached to a unit until its owner ends it.
struct constant_particle_data {
  bool active;
  uint32_t unit_id;
  vector2d position;  // unit position + offset; its render particle points here
  vector2d offset;
  float angle;  // 0..6.283185
  uint32_t particle_id;
  int32_t texture;
  constant_particle_function update;
};

extern constant_particle_data constant_particles[max_constant_particles];

// Slot of a new sprite following the unit, or invalid_id (no unit, no slot, no render particle).
uint32_t constant_particle_create(uint32_t unit_id, vector2d offset, float size, int32_t texture);
// The turning glow of an item lying in the world; slot or invalid_id.
uint32_t constant_particle_item_aura(uint32_t unit_id, uint32_t color);
// World step: moves an active slot with its unit and runs its update.
void update_constant_particle(int32_t index);
void item_aura_rotate(int32_t index);
// Removes the slot's render particle and frees the slot.
void constant_particle_end(uint32_t constant_id);
void constant_particle_set_texture_id(uint32_t constant_id, int32_t texture);

// ---- world text ----------------------------------------------------------------------------

struct worldtext_vertex {
  float x, y, z, w, u, v;
  uint32_t color;
};
static_assert(sizeof(worldtext_vertex) == 28);

extern worldtext_vertex worldtext_verts[max_worldtext_vertices];
extern int32_t num_worldtext_verts;
extern uint32_t effects_material_id;
extern uint32_t effects_model_id;

// One glyph at view pixels (x, y); the advance, 0 for a bad scale or a code outside 32..162.
float draw_worldtext_char(float x, float y, wchar16 character, uint32_t color, float scale);
// Width of the text in view pixels at scale; 0 (reported) without a string.
float worldtext_pixel_strlen(const safestring *string, float scale);
// Adds world text in colour (0xAARRGGBB) at scale, centred on world (x, y), to the current
// client's vertices.
void worldtext_draw_string(uint32_t colour, const safestring *text, float scale, float x, float y);

// ---- floating numbers ------------------------------------------------------------------------

struct floating_damage_number_data {
  bool in_world;      // position in tiles (true) or interface pixels (false)
  vector2d position;  // centre (world) or start (interface) of the text
  safestring text;
  float scale;
  uint32_t color;
  int32_t timer;  // steps left
  int32_t fdn_type;
};

extern floating_damage_number_data floating_damage_numbers[max_floating_damage_numbers];
extern int32_t num_floating_damage_numbers;
extern uint32_t floating_numbers_last_ticks;

// A rising number of the type in the local player's world; color invalid_id takes the type's.
void floating_damage_number(uint32_t world_id, vector2d position, int32_t fdn_type, uint32_t color, int32_t value);
// The form the world grid fills itself (its own draws, scale and life): a world entry with the
// type's text, when fewer than 32 live; no draw, no world or configuration test.
void floating_damage_number_add(uint32_t world_id, float x, float y, float scale, uint32_t color, int32_t life,
                                int32_t fdn_type, int32_t value);
// An interface number at the current client's cursor (gold and compost gains).
void floating_number_at_cursor(int32_t fdn_type, int32_t value);
uint32_t floating_damage_number_get_color(int32_t fdn_type);
// Writes the type's text into entry num_floating_damage_numbers.
void floating_damage_number_set_text(int32_t fdn_type, int32_t value);
// Raises and ages the numbers (only the interface ones when asked).
void floating_damage_numbers_update(bool only_interface);

// ---- screen shake ----------------------------------------------------------------------------

extern int32_t screen_shake_frames;
extern float screen_shake_decay;
extern float screen_shake_magnitude;
extern vector2d screen_shake_offset;  // current view offset from screen shake, added to the view focus

// Starts a shake in the local player's world unless a running one is at least as strong.
void screen_shake(uint32_t world_id, float magnitude, int32_t length);
// The inline form of callers that test the configuration and the world themselves: the three
// values, unless a running shake is at least as strong.
void screen_shake(float magnitude, int32_t frames, float decay);
// World step: a new random offset while frames are left, else (0, 0).
void process_screen_shake();

// ---- start and end ---------------------------------------------------------------------------

// Clears effect particles, constant particles, numbers and shake; makes the effects material
// and model.
void effects_init();
void effects_free();
// Unsets the effects' and render particles' graphics ids and frees every render-particle slot
// (called by KVT_image_init).
void vfx_image_init();
// A rising sleep mark (effect particle kind 4 drawn with sprite frame 2) at a position, with its
// horizontal speed and its life in steps.
void effect_sleep_mark(uint32_t world_id, vector2d position, float speed_x, int32_t life);
// The weapon-flash particle at the end of the unit's weapon (none while 2048 effect particles live).
void muzzle_flash(uint32_t unit_id);
