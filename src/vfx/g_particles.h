// Render particles: the drawable primitives of the world view that are not tiles, units or text
// (coloured quads, textured sprites of the particle sheet, straight beams, lightning bolts and
// ropes), kept in one table of 2048 slots. A particle owns no position: it points at a vector2d
// its owner keeps and moves, so it follows the owner without being told. The owner keeps the id,
// changes the look through the setters and removes the particle when done; nothing here ages or
// removes a particle by itself.
//
// Use: particles_init() at game start, particles_free() at game end;
//      uint32_t id = particle_plain_add(world, &owner.position, 0xFFFFFFFF, 0.25f, 0.25f);
//      particle_set_depth(id, -0.35f); ... particle_remove(id);
//      once per drawn client view: update_unwrapped(), then render the two models.
// Lightning bolts draw from the shared random source, so only world-step code builds them.
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"
#include "core/ec_types.h"

constexpr int max_particles = 2048;
constexpr int max_segments = 32;             // segments of one bolt
constexpr int max_particle_segments = 80;    // room in every record
constexpr int max_particle_vertices = 8192;  // each of the two vertex lists
constexpr int max_particle_indices = 12288;
constexpr int num_particle_frames = 61;  // frames of the particle sheet (8 x 8 grid)

enum particle_type_id : int32_t {
  particle_type_free = -1,
  particle_type_plain = 0,
  particle_type_textured = 1,
  particle_type_line = 2,
  particle_type_lightning = 3,
  particle_type_rope = 4,
};

// One segment: segment 0 carries a quad's rotation and a line's direction and length; a bolt
// uses (sin_angle, cos_angle) as the unit direction (dy, dx) of each segment.
struct particle_segment {
  float angle;
  float sin_angle;
  float cos_angle;
  float length;
};

// One render particle. A slot is free exactly when particle_type is -1 (position null then).
// Every add sets all fields of its kind except hidden, which only the visibility pass of
// update_unwrapped writes; the kind never changes while the slot is used. position points into
// the owner's record and must stay valid until the owner removes the particle.
struct particle_data {
  bool hidden;
  int32_t particle_type;  // particle_type_id
  uint32_t world_id;      // 0..2, or invalid_id: every world, always fully lit
  const vector2d *position;
  float depth;
  float width;   // quad width; a line's or bolt's total length
  float height;  // quad height; a line's, bolt's or rope's thickness
  uint32_t color;
  bool unlit;
  int32_t texture;  // frame 0..60 of the textured kind, -1 otherwise
  bool centered_x;
  bool centered_y;
  particle_segment segments[max_particle_segments];
  int32_t num_segments;
};

// Vertex of the plain list and of the textured list.
struct plain_particle_vertex {
  float x, y, z;
  uint32_t color;
};
struct textured_particle_vertex {
  float x, y, z, u, v;
  uint32_t color;
};
static_assert(sizeof(plain_particle_vertex) == 16 && sizeof(textured_particle_vertex) == 24);

extern particle_data particles[max_particles];
extern int32_t num_particles;  // live render particles
extern int32_t particle_cursor;
extern bool particle_positions_due[4];  // per client: visibility is recomputed at the next draw
extern uint32_t particle_plain_model_id;
extern uint32_t particle_textured_model_id;
extern plain_particle_vertex plain_particle_verts[max_particle_vertices];
extern int32_t num_plain_particle_verts, num_plain_particle_indices;
extern textured_particle_vertex textured_particle_verts[max_particle_vertices];
extern int32_t num_textured_verts;

// ---- effect particles filled by other subsystems ----------------------------------------------
// (The effect-particle table itself is the effects module's, vfx/g_effects.h.)

constexpr int max_effect_particles = 2048;
constexpr uint32_t effect_particle_flag_shrink = 0x0004;  // effect_flag_resize: the size shrinks over the life

extern int32_t num_effect_particles;  // live effect particles, at most max_effect_particles

// The fields a caller gives a new effect particle (the dust under timed tiles); every other field
// of the record starts at 0.
struct effect_particle_spawn {
  uint32_t flags;
  uint32_t world_id;
  vector2d position;
  vector2d velocity;  // the record's direction
  float speed;
  int32_t life;  // steps; the life left starts equal
  float start_size, end_size;
  uint32_t colour;  // both colours
};
// Adds an effect particle with a plain render particle at its position in its start size and
// colour; false (nothing counted) when no render particle or effect particle slot is free.
bool effect_particle_add(const effect_particle_spawn *spawn);

// Clears the table (every slot free, count and cursor 0, the clients' due flags) and makes the
// two models on the effects materials.
void particles_init();
// Frees the two models.
void particles_free();

// A free slot from the cursor on (count + 1, cursor = slot), or invalid_id when the table is full.
uint32_t find_next_particle();
// A centred coloured quad; invalid_id when full, without position, or with position->y <= 0.
uint32_t particle_plain_add(uint32_t world_id, const vector2d *position, uint32_t color, float width, float height);
// A 2 x 2 sprite of the particle sheet's frame texture; invalid_id when full or without position.
uint32_t particle_textured_add(uint32_t world_id, const vector2d *position, uint32_t color, int32_t texture);
// A straight beam of the given thickness from start towards end; invalid_id when full, without
// start or when the two points coincide.
uint32_t particle_beam_add(uint32_t world_id, const vector2d *start, const vector2d *end, uint32_t color, float width);
// A lightning bolt from start to end; the id also when the bolt itself is refused (it then
// draws nothing); invalid_id when full or without a point.
uint32_t particle_lightning_add(uint32_t world_id, const vector2d *start, const vector2d *end, uint32_t color);
// Builds the bolt of a lightning particle (two draws per inner point); refused (nothing changes)
// for a bad id, a particle that is no bolt, coinciding points or a bolt longer than 32 tiles.
void lightning_create(uint32_t particle_id, const vector2d *start, const vector2d *end);
// The bosses' form of lightning_create: invalid_id does nothing; bad arguments are reported.
void particle_recreate_lightning(uint32_t particle_id, const vector2d *start, const vector2d *end);

// Setters: an id of 2048 or more is reported and ignored; a free slot is left alone.
void particle_set_color(uint32_t particle_id, uint32_t color);
void particle_set_depth(uint32_t particle_id, float depth);
void particle_set_unlit(uint32_t particle_id);
// Frame of a textured particle (any other kind is reported).
void particle_set_texture(uint32_t particle_id, int32_t texture);
// Turns a quad about its anchor; an angle of exactly 0 changes nothing.
void particle_set_xyangle(uint32_t particle_id, float angle);
// Width (plain and textured only) and height; invalid_id does nothing.
void particle_set_width_height(uint32_t particle_id, float width, float height);
void particle_anchor_move(uint32_t particle_id, bool centered_x, bool centered_y);
void particle_update_position(uint32_t particle_id, const vector2d *position);
void particle_update_world(uint32_t particle_id, uint32_t world_id);
// Re-aims a line, bolt or rope at a new end point (quads are reported and left alone).
void particle_update_beam_end(uint32_t particle_id, const vector2d *end);
// Frees a used slot (count - 1); a free slot is left alone; 2048 or more is reported.
void particle_remove(uint32_t particle_id);

// The particle's colour darkened by the light of the tile under its anchor (unlit: unchanged).
uint32_t particle_lit_color(const particle_data *particle);
// For the current client: recomputes visibility when due, then rebuilds both vertex lists and
// hands them to the two models.
void update_unwrapped();
