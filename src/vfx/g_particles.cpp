// Render particles: the slot table, the setters, lightning bolts and the per-view vertex lists.
#include "vfx/g_particles.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_splash.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "gfx/vro_model.h"
#include "player/g_player.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/vfx_local.h"
#include "world/g_dungeon.h"

// Keeps a fixed table of particles and turns the visible ones into two vertex lists, one for plain
// coloured quads and one for textured quads. The add functions claim a slot through take_slot and
// hand back its index as the id, which the setters use until particle_remove frees the slot. A
// slot stores the caller's position pointer, not a copy, so that vector must stay alive and at the
// same address while the slot uses it. On each update, update_unwrapped refreshes the hidden flags
// if they are due, rebuilds the plain list, then calls add_textured_vert for the rest.
KVT_STATE particle_data particles[max_particles];
KVT_STATE int32_t num_particles;
// Where the next search for a free slot starts. Moving on past the last slot taken spreads use
// over the table instead of rescanning its full front part.
KVT_STATE int32_t particle_cursor;
// One flag per client id, so max_clients must not exceed 4. While a flag is clear,
// update_unwrapped keeps the hidden values of the last pass.
KVT_STATE bool particle_positions_due[4];
KVT_STATE uint32_t particle_plain_model_id;
KVT_STATE uint32_t particle_textured_model_id;
KVT_STATE plain_particle_vertex plain_particle_verts[max_particle_vertices];
KVT_STATE int32_t num_plain_particle_verts, num_plain_particle_indices;
KVT_STATE textured_particle_vertex textured_particle_verts[max_particle_vertices];
KVT_STATE int32_t num_textured_verts;

namespace {

constexpr int32_t world_rows = 1952;
constexpr float lightning_height = 0.1f;
constexpr double lightning_jitter = 0.8, lightning_jitter_half = 0.4;

// This and used_slot stay out of the crash trace's function log (a failed check reports its
// function by name).
__attribute__((no_instrument_function)) bool id_in_range(uint32_t particle_id) {
  return KVT_ASSERT_TEXT(particle_id < (uint32_t)max_particles, "particle_id < max_particles");
}

// The slot of an id for a setter: null (reported) past the table, null (silent) when free.
__attribute__((no_instrument_function)) particle_data *used_slot(uint32_t particle_id) {
  if (!id_in_range(particle_id)) return nullptr;
  particle_data *p = &particles[particle_id];
  return p->particle_type == particle_type_free ? nullptr : p;
}

// Takes a free slot and fills what every kind shares; null when the table is full.
particle_data *take_slot(uint32_t *id, int32_t type, uint32_t world_id, const vector2d *position, uint32_t color) {
  *id = find_next_particle();
  if (*id == invalid_id) return nullptr;
  particle_data *p = &particles[*id];
  // find_next_particle leaves the cursor on the slot it found, so it is moved on here; after slot
  // max_particles - 1 it wraps to 0.
  particle_cursor = (int32_t)((*id + 1) % max_particles);
  p->particle_type = type;
  p->world_id = world_id;
  p->position = position;
  p->depth = 0.0f;
  p->color = color;
  p->unlit = false;
  p->texture = -1;
  p->centered_x = p->centered_y = true;
  // Angle 0 makes quad_of draw the quad unrotated until a setter turns it.
  p->segments[0] = particle_segment{0.0f, 0.0f, 0.0f, 0.0f};
  p->num_segments = 0;
  return p;
}

// Keeps the angle and its cached sine and cosine in step. quad_of tests the angle and then uses
// the cached pair, while draw_segments reads only the pair.
void set_segment_angle(particle_segment *s, double angle) {
  s->angle = (float)angle;
  s->sin_angle = (float)kvt_sin(s->angle);
  s->cos_angle = (float)kvt_cos(s->angle);
}

// Unit direction of d in place: unchanged near unit length, (0, 0) when too short.
vector2d normalise(vector2d d) {
  const float length_squared = d.x * d.x + d.y * d.y;
  if (length_squared >= 0.9999f && length_squared <= 1.0001f) return d;
  const float length = sqrtf(length_squared);
  if (length <= 0.0001f) return vector2d{0.0f, 0.0f};
  return vector2d{d.x / length, d.y / length};
}

// One piece per whole unit of length, held between 1 and max_segments: 0.6 gives 1 and 3.4 gives
// 3. The first piece takes up the remainder.
int32_t whole_segments(float length) {
  int32_t n = (int32_t)floorf(length);
  if (n < 1) n = 1;
  if (n > max_segments) n = max_segments;
  return n;
}

float jitter(float v) {
  // The draw is scaled by 0.8 and shifted by 0.4 to centre it: a draw of 0.5 leaves v unchanged
  // and 0.75 adds 0.2.
  return (float)((double)v + (double)VFX_UNIT(vfx_site_lightning) * lightning_jitter - lightning_jitter_half);
}

// ---- vertex building ----

struct quad_corners {
  vector2d p[4];  // top left, top right, bottom left, bottom right
};

// Only x wraps around the world. The position is read without a test, so callers skip particles
// whose position is null.
vector2d anchor_in_view(const particle_data *p) {
  return vector2d{dungeon_wrap_view_x(p->position->x), p->position->y};
}

// Builds the corners around the origin first, so the rotation turns the quad about its anchor. A
// centred width of 2 spans -1 to 1; uncentred it spans 0 to 2, with the anchor on the left edge.
quad_corners quad_of(const particle_data *p, vector2d v) {
  const float left = p->centered_x ? -p->width * 0.5f : 0.0f, right = left + p->width;
  const float top = p->centered_y ? -p->height * 0.5f : 0.0f, bottom = top + p->height;
  const vector2d corner[4] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
  const particle_segment &s = p->segments[0];
  quad_corners q;
  for (int i = 0; i < 4; i++) {
    const vector2d c = corner[i];
    if (s.angle != 0.0f)
      q.p[i] = vector2d{v.x + c.x * s.cos_angle - c.y * s.sin_angle, v.y + c.x * s.sin_angle + c.y * s.cos_angle};
    else
      q.p[i] = vector2d{v.x + c.x, v.y + c.y};
  }
  return q;
}

void add_plain_quad(const quad_corners &q, float z, uint32_t color) {
  // A quad is added whole or dropped, so the list stays a multiple of four vertices. Only the
  // index count is tracked here, six for each quad.
  if (num_plain_particle_verts + 4 > max_particle_vertices) return;
  for (const vector2d &c : q.p) plain_particle_verts[num_plain_particle_verts++] = {c.x, c.y, z, color};
  if (num_plain_particle_indices + 6 <= max_particle_indices) num_plain_particle_indices += 6;
}

// The quad of one straight piece from (x, y) along direction (dx, dy) for length l.
quad_corners line_quad(vector2d from, float b, float dx, float dy, float l) {
  quad_corners q;
  // (dy, -dx) is perpendicular to the direction, so b is half the thickness. With direction (1, 0)
  // and b 0.05, the first corner lies 0.05 above the start in y and the third 0.05 below, the same
  // corner order as quad_of.
  q.p[0] = vector2d{from.x + b * dy, from.y - b * dx};
  q.p[1] = vector2d{q.p[0].x + l * dx, q.p[0].y + l * dy};
  q.p[2] = vector2d{from.x - b * dy, from.y + b * dx};
  q.p[3] = vector2d{q.p[2].x + l * dx, q.p[2].y + l * dy};
  return q;
}

void draw_segments(const particle_data *p, int32_t count) {
  vector2d at = anchor_in_view(p);
  const uint32_t color = particle_lit_color(p);
  const float b = p->height * 0.5f;
  for (int32_t i = 0; i < count; i++) {
    const particle_segment &s = p->segments[i];
    add_plain_quad(line_quad(at, b, s.cos_angle, s.sin_angle, s.length), p->depth, color);
    // Each piece starts where the last one ended. Only the first anchor is wrapped, so a chain
    // that crosses the world's edge stays in one piece.
    at = vector2d{at.x + s.length * s.cos_angle, at.y + s.length * s.sin_angle};
  }
}

void compute_visibility(uint32_t client_id) {
  const uint32_t player_world = (uint32_t)player_get_world_id();
  for (particle_data &p : particles) {
    if (p.particle_type == particle_type_free || !p.position) continue;
    const int32_t row = (int32_t)floorf(p.position->y);
    // Rows outside the world are hidden before the column lookup.
    if (row < 0 || row >= world_rows) {
      p.hidden = true;
      continue;
    }
    int32_t column = (int32_t)floorf(p.position->x);
    if (column < 0) column += 1;
    p.hidden = view_columns[client_id][column & 511].identity != 0;
    // A particle whose world id is invalid_id belongs to no single world and shows in whichever
    // one the player is in.
    if (!p.hidden && p.world_id != invalid_id && p.world_id != player_world) p.hidden = true;
  }
}

}  // namespace

void draw_plain_particle(const particle_data *p) {
  add_plain_quad(quad_of(p, anchor_in_view(p)), p->depth, particle_lit_color(p));
}

// Draws at most one piece, and none while num_segments is still 0.
void draw_line_particle(const particle_data *p) { draw_segments(p, p->num_segments < 1 ? 0 : 1); }

void draw_lightning_particle(const particle_data *p) { draw_segments(p, p->num_segments); }

// Draws one piece fewer than num_segments: 5 gives 4 pieces, and 0 gives a count of -1, for which
// the loop never runs.
void draw_rope_particle(const particle_data *p) { draw_segments(p, p->num_segments - 1); }

void add_textured_vert() {
  vro_model_reset_vertices(particle_textured_model_id);
  num_textured_verts = 0;
  for (const particle_data &p : particles) {
    if (p.particle_type != particle_type_textured || p.hidden || !p.position) continue;
    const quad_corners q = quad_of(&p, anchor_in_view(&p));
    // An index outside the table, including the -1 set by take_slot, falls back to the first
    // rectangle.
    const int32_t frame = p.texture >= 0 && p.texture < num_vfx_rects ? p.texture : 0;
    const texture_rect &r = vfx_rects[frame];
    const uint32_t color = particle_lit_color(&p);
    const struct {
      int corner;
      float u, v;
    } order[6] = {{0, r.u0, r.v0}, {2, r.u0, r.v1}, {3, r.u1, r.v1}, {0, r.u0, r.v0}, {3, r.u1, r.v1}, {1, r.u1, r.v0}};
    for (const auto &o : order) {
      if (!KVT_ASSERT(num_textured_verts < max_particle_vertices)) continue;
      textured_particle_verts[num_textured_verts++] = {q.p[o.corner].x, q.p[o.corner].y, p.depth, o.u, o.v, color};
    }
  }
  vro_model_add_vertices(particle_textured_model_id, num_textured_verts, textured_particle_verts);
}

void particles_init() {
  num_particles = 0;
  particle_cursor = 0;
  for (particle_data &p : particles) {
    p.particle_type = particle_type_free;
    p.position = nullptr;
  }
  vro_model_safe_standard_indexed_new(&particle_plain_model_id, vfx_plain_material_id, max_particle_vertices,
                                      max_particle_indices);
  vro_model_safe_new(&particle_textured_model_id, vfx_gfx.material_id, max_particle_vertices);
  for (bool &due : particle_positions_due) due = false;
}

void particles_free() {
  vro_model_safe_free(&particle_plain_model_id);
  vro_model_safe_free(&particle_textured_model_id);
}

// Counts the slot as used but does not mark it. The caller must set particle_type at once, as
// take_slot does, or the next search could return the same slot and the count would drift from the
// table.
uint32_t find_next_particle() {
  if (num_particles >= max_particles) return invalid_id;
  int32_t slot = particle_cursor;
  for (int32_t tests = 0; tests < max_particles; tests++, slot = (slot + 1) % max_particles) {
    // Brings a cursor outside the table back to 0; the unsigned cast catches negative values too.
    if ((uint32_t)slot >= (uint32_t)max_particles) slot = 0;
    if (particles[slot].particle_type != particle_type_free) continue;
    num_particles++;
    particle_cursor = slot;
    return (uint32_t)slot;
  }
  // Reached only when num_particles says there is room but no slot is free, so the count and the
  // table disagree.
  KVT_ASSERT_TEXT(false, "found");
  return invalid_id;
}

uint32_t particle_plain_add(uint32_t world_id, const vector2d *position, uint32_t color, float width, float height) {
  if (!KVT_ASSERT(position)) return invalid_id;
  if (!KVT_ASSERT(position->y > 0.0f)) return invalid_id;
  uint32_t id;
  particle_data *p = take_slot(&id, particle_type_plain, world_id, position, color);
  if (!p) return invalid_id;
  p->width = width;
  p->height = height;
  return id;
}

uint32_t particle_textured_add(uint32_t world_id, const vector2d *position, uint32_t color, int32_t texture) {
  if (!KVT_ASSERT(position)) return invalid_id;
  uint32_t id;
  particle_data *p = take_slot(&id, particle_type_textured, world_id, position, color);
  if (!p) return invalid_id;
  p->width = p->height = 2.0f;
  p->texture = texture;
  return id;
}

// Keeps the start pointer but only the length and angle to the end. From (10, 5) to (13, 9) the
// length is 5 and the direction (0.6, 0.8). If the start moves later, the line shifts as a whole
// until particle_update_beam_end aims it again.
uint32_t particle_beam_add(uint32_t world_id, const vector2d *start, const vector2d *end, uint32_t color, float width) {
  if (!KVT_ASSERT_TEXT(start, "start_point") || !KVT_ASSERT_TEXT(end, "end_point")) return invalid_id;
  const float dx = end->x - start->x, dy = end->y - start->y;
  const float l = sqrtf(dx * dx + dy * dy);
  if (!KVT_ASSERT(l > 0.0f)) return invalid_id;
  uint32_t id;
  particle_data *p = take_slot(&id, particle_type_line, world_id, start, color);
  if (!p) return invalid_id;
  p->width = l;
  p->height = width;
  p->centered_x = false;
  set_segment_angle(&p->segments[0], kvt_atan2(dy / l, dx / l));
  p->segments[0].length = l;
  p->num_segments = 1;
  return id;
}

uint32_t particle_lightning_add(uint32_t world_id, const vector2d *start, const vector2d *end, uint32_t color) {
  if (!KVT_ASSERT_TEXT(start, "start_point") || !KVT_ASSERT_TEXT(end, "end_point")) return invalid_id;
  uint32_t id;
  particle_data *p = take_slot(&id, particle_type_lightning, world_id, start, color);
  if (!p) return invalid_id;
  p->height = lightning_height;
  p->width = 0.0f;
  p->centered_x = false;
  // If the points are refused, the id is still returned with num_segments at 0. It then draws
  // nothing until particle_recreate_lightning succeeds.
  lightning_create(id, start, end);
  return id;
}

void lightning_create(uint32_t particle_id, const vector2d *start, const vector2d *end) {
  if (!KVT_ASSERT(particle_id != invalid_id) || !KVT_ASSERT(particle_id < (uint32_t)max_particles)) return;
  if (!KVT_ASSERT_TEXT(start, "start_point") || !KVT_ASSERT_TEXT(end, "end_point")) return;
  particle_data *p = &particles[particle_id];
  if (!KVT_ASSERT_TEXT(p->particle_type == particle_type_lightning,
                       "particles[ particle_id ].particle_type == particle_type_lightning"))
    return;
  float dx = end->x - start->x;
  const float dy = end->y - start->y;
  // Takes the short way round a world 512 wide. From x 510 to x 2, dx is -508 and becomes 4.
  if (fabsf(dx) > 100.0f) dx = dx >= 0.0f ? dx - 512.0f : dx + 512.0f;
  const float l = sqrtf(dx * dx + dy * dy);
  // A longer bolt would need more pieces than a slot holds, as each covers about one unit.
  // Refusing here leaves the earlier shape as it was.
  if (!KVT_ASSERT(l > 0.0f) || !KVT_ASSERT_TEXT(l <= (float)max_segments, "l <= ( float )max_segments")) return;
  const int32_t n = whole_segments(l);
  p->num_segments = n;
  p->width = l;
  const float ux = dx / l, uy = dy / l;
  vector2d previous = *start;
  float t = 0.0f;
  for (int32_t i = 0; i < n; i++) {
    particle_segment &s = p->segments[i];
    // The first piece takes the fraction so the lengths add up to l. For l 3.4 there are 3 pieces
    // of 1.4, 1 and 1.
    s.length = i == 0 ? l - (float)n + 1.0f : 1.0f;
    t += s.length;
    vector2d point{start->x + ux * t, start->y + uy * t};
    if (i < n - 1) {
      point.x = jitter(point.x);
      point.y = jitter(point.y);
    } else {
      // The last point is not jittered. It is built from dx rather than end->x, so it stays next
      // to the others when the bolt crosses the world's edge.
      point = vector2d{start->x + dx, start->y + dy};
    }
    // Directions run between the jittered points while lengths keep their unjittered values, so
    // the drawn bolt passes near these points rather than exactly through them.
    const vector2d d = normalise(vector2d{point.x - previous.x, point.y - previous.y});
    s.sin_angle = d.y;
    s.cos_angle = d.x;
    previous = point;
  }
}

// Only the shape is rebuilt. Drawing still begins at the position pointer stored in the slot, so a
// different start must also be given to particle_update_position.
void particle_recreate_lightning(uint32_t particle_id, const vector2d *start, const vector2d *end) {
  if (particle_id == invalid_id) return;
  if (!id_in_range(particle_id)) return;
  const particle_data *p = &particles[particle_id];
  if (!KVT_ASSERT_TEXT(p->particle_type == particle_type_lightning,
                       "particles[ particle_id ].particle_type == particle_type_lightning"))
    return;
  if (!KVT_ASSERT_TEXT(start, "start_point") || !KVT_ASSERT_TEXT(end, "end_point")) return;
  lightning_create(particle_id, start, end);
}

void particle_set_color(uint32_t particle_id, uint32_t color) {
  if (particle_data *p = used_slot(particle_id)) p->color = color;
}

void particle_set_depth(uint32_t particle_id, float depth) {
  if (particle_data *p = used_slot(particle_id)) p->depth = depth;
}

void particle_set_unlit(uint32_t particle_id) {
  if (particle_data *p = used_slot(particle_id)) p->unlit = true;
}

void particle_set_texture(uint32_t particle_id, int32_t texture) {
  particle_data *p = used_slot(particle_id);
  if (!p) return;
  if (!KVT_ASSERT(particles[particle_id].particle_type == particle_type_textured)) return;
  p->texture = texture;
}

void particle_set_xyangle(uint32_t particle_id, float angle) {
  particle_data *p = used_slot(particle_id);
  if (!p || angle == 0.0f) return;
  set_segment_angle(&p->segments[0], angle);
}

void particle_set_width_height(uint32_t particle_id, float width, float height) {
  if (particle_id == invalid_id) return;
  particle_data *p = used_slot(particle_id);
  if (!p) return;
  // For the line kinds width holds the length worked out from the end points, so only height,
  // their thickness, can be set here.
  if (p->particle_type == particle_type_plain || p->particle_type == particle_type_textured) p->width = width;
  p->height = height;
}

// Affects only quads built by quad_of; the pieces of lines, bolts and ropes ignore both flags.
void particle_anchor_move(uint32_t particle_id, bool centered_x, bool centered_y) {
  if (particle_data *p = used_slot(particle_id)) {
    p->centered_x = centered_x;
    p->centered_y = centered_y;
  }
}

void particle_update_position(uint32_t particle_id, const vector2d *position) {
  if (particle_data *p = used_slot(particle_id)) p->position = position;
}

void particle_update_world(uint32_t particle_id, uint32_t world_id) {
  if (particle_data *p = used_slot(particle_id)) p->world_id = world_id;
}

// Measures from the stored position, so when both ends move, update the position first.
void particle_update_beam_end(uint32_t particle_id, const vector2d *end) {
  particle_data *p = used_slot(particle_id);
  if (!p || !KVT_ASSERT_TEXT(end, "end_point") || !p->position) return;
  if (!KVT_ASSERT_TEXT(p->particle_type != particle_type_plain,
                       "particles[ particle_id ].particle_type != particle_type_plain"))
    return;
  if (!KVT_ASSERT_TEXT(p->particle_type != particle_type_textured,
                       "particles[ particle_id ].particle_type != particle_type_textured"))
    return;
  const float dx = end->x - p->position->x, dy = end->y - p->position->y;
  const float l = sqrtf(dx * dx + dy * dy);
  if (!KVT_ASSERT(l > 0.0f)) return;
  if (!KVT_ASSERT_TEXT(p->num_segments >= 1, "particles[ particle_id ].num_segments >= 1")) return;
  set_segment_angle(&p->segments[0], kvt_atan2(dy / l, dx / l));
  if (p->particle_type != particle_type_lightning) {
    p->segments[0].length = l;
    return;
  }
  const int32_t n = whole_segments(l);
  p->num_segments = n;
  // Same split as in lightning_create: a length of 4.25 gives 4 pieces, the first 1.25 long and
  // the others 1.
  p->segments[0].length = l - (float)n + 1.0f;
  for (int32_t i = 1; i < n; i++) p->segments[i].length = 1.0f;
}

void particle_remove(uint32_t particle_id) {
  if (!id_in_range(particle_id)) return;
  particle_data *p = &particles[particle_id];
  // Removing a slot that is already free does nothing, so num_particles is not lowered twice.
  if (p->particle_type == particle_type_free) return;
  p->particle_type = particle_type_free;
  p->position = nullptr;
  num_particles--;
}

uint32_t particle_lit_color(const particle_data *particle) {
  if (particle->unlit) return particle->color;
  // Full light stays in force for a particle without a world or position, or one above row 0. A
  // row past the bottom turns the colour black.
  uint32_t level = 255;
  const int32_t row = particle->position ? (int32_t)floorf(particle->position->y) : -1;
  if (particle->world_id != invalid_id && row >= 0) {
    if (row >= world_rows) {
      level = 0;
    } else {
      const dungeon_location *tile =
          dungeon_tile(particle->world_id, (int32_t)floorf(particle->position->x) & 511, row);
      level = tile ? (tile->light & 0xFFu) : 255u;
    }
  }
  uint32_t out = particle->color & 0xFF000000u;
  // Scales the three low bytes separately and leaves the top byte alone. A channel of 200 at light
  // 128 becomes 200 * 128 / 255 = 100.
  for (int shift = 0; shift < 24; shift += 8) out |= (((particle->color >> shift) & 0xFFu) * level / 255u) << shift;
  return out;
}

void update_unwrapped() {
  if (KVT_ASSERT(game_globals.client)) {
    const uint32_t c = game_globals.client->client_id < (uint32_t)max_clients ? game_globals.client->client_id : 0;
    // Must run before either list is built, since both skip hidden particles. Without a client
    // this step is left out and the old flags are used.
    if (particle_positions_due[c]) compute_visibility(c);
    particle_positions_due[c] = false;
  }
  vro_model_reset_vertices(particle_plain_model_id);
  num_plain_particle_verts = num_plain_particle_indices = 0;
  for (const particle_data &p : particles) {
    if (p.hidden || !p.position) continue;
    switch (p.particle_type) {
      case particle_type_plain:
        draw_plain_particle(&p);
        break;
      case particle_type_line:
        draw_line_particle(&p);
        break;
      case particle_type_lightning:
        draw_lightning_particle(&p);
        break;
      case particle_type_rope:
        draw_rope_particle(&p);
        break;
      // Textured particles land here too; add_textured_vert goes over the table again for them.
      default:
        break;
    }
  }
  vro_model_add_standard_indexed_vertices(particle_plain_model_id, num_plain_particle_verts, plain_particle_verts,
                                          num_plain_particle_indices);
  add_textured_vert();
}

bool particle_is_plain(uint32_t particle_id) {
  if (!KVT_ASSERT(particle_id < (uint32_t)max_particles)) return false;
  return particles[particle_id].particle_type == particle_type_plain;
}
