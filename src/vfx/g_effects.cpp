// Effect particles: the generators, the per-step motion kinds and callbacks, and the ageing pass.
#include "vfx/g_effects.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "units/g_units.h"
#include "vfx/g_particles.h"
#include "vfx/vfx_local.h"
#include "world/g_dungeon.h"

// Spawns short-lived effect particles, moves them each step and removes them when their life runs
// out. Live records fill the front of one shared array; a generator fills the slot just past them
// and counts it only once its render particle exists. process_effect_particles first steps the
// live records, where flags choose one motion kind and then slowing, resizing, fading, a callback
// and unit following, and afterwards ages them. Removal moves the last record into the gap, so an
// index or pointer to a record holds only until the next removal.
KVT_STATE effect_particle_data effect_particles[max_effect_particles];
// Live records sit at 0 to num_effect_particles - 1 without gaps, so the count is also the index
// the next particle gets.
KVT_STATE int32_t num_effect_particles;

// clang-format off
const uint32_t gore_colors[4] = {0xFFC80000u, 0xFF780000u, 0xFFA00000u, 0xFF500000u};
// Indexed by fire_smoke_update from 0 at birth to 15 when the flame ends. The last entry equals
// the first of smoke_colors, so the change to smoke makes no jump in colour.
const uint32_t fire_colors[16] = {
    0xFFFFFFFFu, 0xFFFFFFC0u, 0xFFFFFF80u, 0xFFFFFF40u, 0xFFFFFF00u, 0xFFFFC000u, 0xFFFF8000u, 0xFFFF4000u,
    0xFFC00000u, 0xFF800000u, 0xE0400000u, 0xC0200000u, 0xA0200808u, 0x80201010u, 0x80201818u, 0x80202020u};
// Indexed by smoke_ramp from 0 at full life to 15 near the end; the first four entries are equal,
// so a puff holds its colour for the early part of its life.
const uint32_t smoke_colors[16] = {
    0x80202020u, 0x80202020u, 0x80202020u, 0x80202020u, 0x76202020u, 0x6C202020u, 0x62202020u, 0x58202020u,
    0x4E202020u, 0x44202020u, 0x3A202020u, 0x30202020u, 0x26202020u, 0x1C202020u, 0x12202020u, 0x08202020u};
// clang-format on

namespace {

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr int32_t max_explode_size = 128;
// 44 is the first of eight consecutive explosion frames; explosion_animate steps through 44 to 51.
constexpr int32_t texture_ring = 1, texture_sleep_mark = 2, texture_explosion = 44;
constexpr int32_t muzzle_flash_steps = 8;
// Fire in a radius, explosion smoke and no_block_effect also use this depth, so changing it moves
// more than the rain.
constexpr float rain_depth = -0.35f;

// Products and sums with these constants are taken in double precision with the constants as
// single-precision values, and stored back as float. These, life_fraction and scale_channel run
// for every particle of a step and stay out of the crash trace's function log.
__attribute__((no_instrument_function)) float add_d(float v, float c) { return (float)((double)v + (double)c); }
__attribute__((no_instrument_function)) float mul_d(float v, float c) { return (float)((double)v * (double)c); }

// ---- spawning ----

// The next record, or null when 2048 are live.
effect_particle_data *next_record() {
  // The slot is not claimed here: until keep raises the count, a second call returns the same
  // record.
  return num_effect_particles < max_effect_particles ? &effect_particles[num_effect_particles] : nullptr;
}

// Keeps the record when its render particle could be made; false (the generator stops) else.
bool keep(effect_particle_data *e, uint32_t particle_id) {
  e->particle_id = particle_id;
  // Leaving before the count goes up keeps the slot free, so a failed render particle costs no
  // record.
  if (particle_id == invalid_id) return false;
  num_effect_particles++;
  return true;
}

// The render particle is given the address of the record's own position, which is why
// remove_record must pass a new address when a record moves to another slot.
bool keep_plain(effect_particle_data *e, uint32_t color, float width, float height) {
  return keep(e, particle_plain_add(e->world_id, &e->position, color, width, height));
}

// The record's fields every generator fills.
void fill(effect_particle_data *e, uint32_t flags, uint32_t world_id, vector2d position, vector2d direction,
          float speed, int32_t life) {
  // fall_speed, bounces, radius, unit_id and special are not touched, so they keep what the slot
  // held before. A generator whose motion or callback reads them has to set them itself, and may
  // do so before or after this call.
  e->flags = flags;
  e->world_id = world_id;
  e->position = position;
  e->direction = direction;
  e->speed = speed;
  e->life_total = e->life_left = life;
}

void sizes(effect_particle_data *e, float start, float end) {
  e->size_start = start;
  e->size_end = end;
}

void colors(effect_particle_data *e, uint32_t start, uint32_t end) {
  e->color_start = start;
  e->color_end = end;
}

// Runs from 1 at birth towards 0. The zero test covers records made with a life of 0, such as a
// gore_heal drop that starts at its target.
__attribute__((no_instrument_function)) float life_fraction(const effect_particle_data &e) {
  return e.life_total > 0 ? (float)e.life_left / (float)e.life_total : 0.0f;
}

// A missing tile counts as not solid, and so does a world out of range, after the assert.
bool tile_is_solid(uint32_t world_id, int32_t column, int32_t row) {
  if (!KVT_ASSERT(world_id < num_worlds)) return false;
  const dungeon_location *tile = dungeon_tile(world_id, column, row);
  return tile && (tile->flags & dbits_collide);
}

// Tests a square of the particle's radius around the point, so the result depends on the current
// radius, which resize changes every step.
bool open_at(const effect_particle_data &e, float x, float y) {
  const vector2d p{x, y};
  return dungeon_square_is_open(e.world_id, e.radius, &p);
}

// Tests the bare point and ignores the radius. Callers treat true as free to enter, whatever the
// name of the called test suggests.
bool free_at(const effect_particle_data &e, float x, float y) {
  const vector2d p{x, y};
  return dungeon_quick_test_collision(e.world_id, &p);
}

// ---- motion kinds ----

void do_effect_physics(effect_particle_data &e) {
  // More than four landings put the particle to rest: no gravity or sideways motion any more, only
  // the slow sinking if its flag asks for it. A generator that starts bounces at 4 therefore gets
  // a particle that rests after its first landing.
  if (e.bounces > 4) {
    if (e.flags & effect_flag_sink) e.position.y = add_d(e.position.y, 0.001f);
    return;
  }
  // The horizontal move is tried first at the old height and the vertical one then at the new x,
  // so a particle blocked on one axis can still slide along the other.
  const float nx = e.position.x + e.direction.x * e.speed;
  if (open_at(e, nx, e.position.y)) {
    e.position.x = nx;
  } else {
    // Places the particle's edge just inside its present column. Moving right at x 5.7 with radius
    // 0.125 gives 5 + 1 - 0.125 - 0.0001 = 5.8749; the small margin keeps it from touching the
    // wall tile.
    const float column = truncf(e.position.x);
    e.position.x =
        e.direction.x >= 0.0f ? add_d(column + 1.0f - e.radius, -0.0001f) : add_d(column + e.radius, 0.0001f);
    // Without the stop flag the particle bounces back at full speed; with it, it only falls from
    // here on.
    e.direction.x = (e.flags & effect_flag_stop_at_wall) ? 0.0f : -e.direction.x;
  }
  // Gravity adds 0.01 per step up to half a tile per step; positive y is down.
  e.fall_speed = fminf(0.5f, add_d(e.fall_speed, 0.01f));
  const float ny = e.position.y + e.fall_speed;
  if (open_at(e, e.position.x, ny)) {
    e.position.y = ny;
  } else if (e.fall_speed >= 0.0f) {
    // A landing turns the fall into a weaker rise: a fall speed of 0.2 becomes -0.07. The particle
    // is set down just above the lower edge of its row.
    e.bounces++;
    e.fall_speed = mul_d(e.fall_speed, -0.35f);
    e.position.y = add_d(truncf(e.position.y) + 1.0f - e.radius, -0.0001f);
  } else {
    // Hitting a ceiling ends the rise without counting as a bounce; gravity pulls the particle
    // down from the next step.
    e.fall_speed = 0.0f;
    e.position.y = add_d(truncf(e.position.y) + e.radius, 0.0001f);
  }
}

// Resolves the vertical move first and tests the horizontal one at the height that resulted. A
// blocked axis is skipped for this step only, as the direction is kept and tried again next time.
void do_quick_collide(effect_particle_data &e) {
  float ny = e.position.y + e.direction.y * e.speed;
  if (!open_at(e, e.position.x, ny)) ny = e.position.y;
  e.position.y = ny;
  const float nx = e.position.x + e.direction.x * e.speed;
  if (open_at(e, nx, ny)) e.position.x = nx;
}

// A blocked rise clears the vertical direction for good, so flames and smoke spread sideways under
// a ceiling. A blocked sideways move keeps its direction and is tried again each step.
void do_fire_smoke_collide(effect_particle_data &e) {
  if (e.direction.y != 0.0f) {
    const float ny = e.position.y + e.direction.y * e.speed;
    if (free_at(e, e.position.x, ny))
      e.position.y = ny;
    else
      e.direction.y = 0.0f;
  }
  if (e.direction.x != 0.0f) {
    const float nx = e.position.x + e.direction.x * e.speed;
    if (free_at(e, nx, e.position.y)) e.position.x = nx;
  }
}

// The horizontal step of rain and blood drops: a wall snaps the drop to the column's edge.
void drop_horizontal_step(effect_particle_data &e) {
  // For example, a drop at x 5.3 blocked on the right goes to 5.9999, and one blocked on the left
  // to 5.0001; both stay in column 5.
  const float nx = e.position.x + e.direction.x * e.speed;
  if (free_at(e, nx, e.position.y))
    e.position.x = nx;
  else
    e.position.x = add_d(truncf(e.position.x), e.direction.x >= 0.0f ? 0.9999f : 0.0001f);
}

void do_effect_rain(effect_particle_data &e, bool windy) {
  // The second landing ends the drop: a life of 0 here makes the ageing pass of the same step
  // remove it.
  if (e.bounces >= 2) {
    e.life_left = 0;
    return;
  }
  // Renewed every step, so a drop lives until it has landed twice, not for a set time. This also
  // rescues the life of 0 that rain_drop gives it, because stepping comes before ageing.
  e.life_left = 100;
  if (windy && VFX_PERCENT(vfx_site_rain_motion) <= 9) {
    // Three equal ranges choose left, still or right; a gust of 150 leaves the drop falling
    // straight.
    const int32_t gust = VFX_DRAW(vfx_site_rain_motion) % 300;
    e.direction.x = gust < 100 ? -1.0f : (gust < 200 ? 0.0f : 1.0f);
  }
  drop_horizontal_step(e);
  // Before its first landing a drop falls at the constant speed it was born with; gravity acts
  // only on the splash after it.
  if (e.bounces >= 1) e.fall_speed = fminf(0.5f, add_d(e.fall_speed, 0.01f));
  const float ny = e.position.y + e.fall_speed;
  if (free_at(e, e.position.x, ny)) {
    e.position.y = ny;
  } else if (e.fall_speed < 0.0f) {
    e.position.y = add_d(truncf(e.position.y), 0.0001f);
    e.fall_speed = 0.0f;
  } else {
    e.position.y = add_d(truncf(e.position.y), 0.9999f);
    e.bounces++;
    // The landed drop jumps up by at most about 0.1 per step and becomes a small square, which
    // then falls back for its second landing.
    e.fall_speed = VFX_UNIT(vfx_site_rain_motion) * -0.1f;
    particle_set_width_height(e.particle_id, 0.05f, 0.05f);
  }
}

void do_blood_rain(effect_particle_data &e) {
  // While bounces is 0 the drop is falling and its life is renewed each step. Landing sets bounces
  // to 1 and goes straight on into the running part below, within the same step.
  if (e.bounces <= 0) {
    e.life_left = 100;
    drop_horizontal_step(e);
    const float ny = e.position.y + e.fall_speed;
    if (free_at(e, e.position.x, ny)) {
      e.position.y = ny;
      return;
    }
    e.position.y = truncf(e.position.y) + 1.0f;
    e.bounces = 1;
    particle_set_depth(e.particle_id, 0.65f);
    e.life_left = 120;
    // From here on size_end holds the current length of the streak, not the target of a resize; a
    // resize flag on such a particle would fight with it.
    e.size_end = 0.25f;
  }
  // The length grows by 0.01 a step while the position moves down by half of that. Over the 120
  // steps after landing it goes from 0.25 to about 1.45.
  e.size_end = add_d(e.size_end, 0.01f);
  e.position.y = add_d(e.position.y, 0.005f);
  particle_set_width_height(e.particle_id, 0.25f, e.size_end);
  // Opaque until 60 steps are left, then fading: 60 gives 240 and 1 gives 4. Without the limit,
  // lives of 64 and more would overflow the byte.
  const uint32_t alpha = e.life_left >= 61 ? 0xFFu : (uint32_t)(e.life_left * 4) & 0xFFu;
  particle_set_color(e.particle_id, alpha << 24 | 0x7F1111u);
}

void move(int32_t i) {
  effect_particle_data &e = effect_particles[i];
  // Only one motion kind runs per particle, and with several flags set the first in this order
  // wins. Plain straight motion is used only when none of these flags is set.
  const uint32_t f = e.flags;
  if (f & effect_flag_physics)
    do_effect_physics(e);
  else if (f & effect_flag_quick_collide)
    do_quick_collide(e);
  else if (f & effect_flag_fire_smoke_collide)
    do_fire_smoke_collide(e);
  else if (f & (effect_flag_rain | effect_flag_windy))
    do_effect_rain(e, (f & effect_flag_windy) != 0);
  else if (f & effect_flag_blood_rain)
    do_blood_rain(e);
  else if (e.speed != 0.0f)
    e.position = vector2d{e.position.x + e.direction.x * e.speed, e.position.y + e.direction.y * e.speed};
}

void resize(effect_particle_data &e) {
  // Blends from size_start at full life to size_end at the end. A size going from 1.0 to 0.25 over
  // 8 steps is 0.625 when 4 are left.
  const float size = (e.size_start - e.size_end) * life_fraction(e) + e.size_end;
  // The collision radius follows the drawn size, so a shrinking particle comes to rest closer to
  // walls and floors. This overwrites the radius a generator chose.
  e.radius = size * 0.5f;
  // The id is checked before it indexes the render array. Types other than plain and textured get
  // a width of 0 and only the size as height.
  const int32_t type = e.particle_id < (uint32_t)max_particles ? particles[e.particle_id].particle_type : -1;
  const bool quad = type == particle_type_plain || type == particle_type_textured;
  particle_set_width_height(e.particle_id, quad ? size : 0.0f, size);
}

// Removes record i: its render particle goes, the last record moves into the slot.
void remove_record(int32_t i) {
  effect_particle_data &e = effect_particles[i];
  if (e.particle_id != invalid_id) particle_remove(e.particle_id);
  num_effect_particles--;
  // When the removed record was the last one there is nothing to move.
  if (i == num_effect_particles) return;
  // The copy brings the moved record's particle_id along, and its render particle must then be
  // given the position in this slot instead of the old one.
  e = effect_particles[num_effect_particles];
  if (e.particle_id != invalid_id) particle_update_position(e.particle_id, &e.position);
}

// One particle's step; false when the record is bad (it was reported and removed).
bool step_particle(int32_t i) {
  effect_particle_data &e = effect_particles[i];
  // Motion comes first, then the looks, then the callback, so a callback has the last word on
  // position, size and colour. Following a unit comes after even that.
  move(i);
  if (e.flags & effect_flag_slow_down) {
    e.speed = mul_d(e.speed, 0.9f);
    // The lower limit keeps the speed above zero; block_explode_update relies on it when it
    // divides by the speed.
    if (e.speed < 0.001f) e.speed = 0.001f;
  }
  if (e.flags & effect_flag_resize) resize(e);
  if (e.flags & effect_flag_fade)
    particle_set_color(e.particle_id, effect_blend_color(e.color_end, e.color_start, life_fraction(e)));
  if (e.flags & effect_flag_special) {
    if (!KVT_ASSERT(effect_particles[i].special)) return false;
    e.special(i);
  }
  if (e.flags & effect_flag_follow_unit) {
    // Here direction is the offset from the unit, not a heading. If the unit no longer exists the
    // particle stays where its motion left it.
    if (!KVT_ASSERT(effect_particles[i].unit_id != invalid_id)) return false;
    if (const unit *u = unit_from_id(e.unit_id))
      e.position = vector2d{u->position.x + e.direction.x, u->position.y + e.direction.y};
  }
  return true;
}

__attribute__((no_instrument_function)) uint32_t scale_channel(uint32_t a, uint32_t b, int shift, float t) {
  const int32_t ca = (int32_t)((a >> shift) & 0xFFu), cb = (int32_t)((b >> shift) & 0xFFu);
  // Gives b at t = 1 and a at t = 0, rounded to the nearest step. With a 200, b 100 and t 0.25 the
  // result is 100 + floor(75.5) = 175. The channels are signed because the difference may be
  // negative.
  const int32_t c = cb + (int32_t)floorf((float)(ca - cb) * (1.0f - t) + 0.5f);
  return ((uint32_t)c & 0xFFu) << shift;
}

// The index's record when an emitter may still change it (a just-spawned live particle).
effect_particle_data *spawned(uint32_t index) {
  // A failed spawn passes through quietly, so an emitter can hand on the index it got without
  // testing it; other unusable indices are asserted.
  if (index == invalid_id) return nullptr;
  if (!KVT_ASSERT_TEXT(index < (uint32_t)max_effect_particles, "emitter_particle_id < max_effect_particles"))
    return nullptr;
  effect_particle_data &e = effect_particles[index];
  if (!KVT_ASSERT_TEXT(e.life_left > 0, "effect_particles[ emitter_particle_id ].life_left > 0")) return nullptr;
  if (!KVT_ASSERT_TEXT(e.particle_id != invalid_id,
                       "effect_particles[ emitter_particle_id ].particle_id != invalid_id"))
    return nullptr;
  return &e;
}

// Flag and function are set together because step_particle drops a record that has the flag but no
// function.
void make_special(effect_particle_data *e, effect_special_function f) {
  e->flags |= effect_flag_special;
  e->special = f;
}

// Corrects by a single turn, which is enough as long as an angle grows by less than a turn per
// step.
float wrap_angle(float a) {
  if (a < 0.0f) return a + vfx_two_pi;
  return a >= vfx_two_pi ? a - vfx_two_pi : a;
}

// The smoke ramp of a particle turned to smoke.
void smoke_ramp(effect_particle_data &e) {
  // With a life of 90, the index is 0 at 90 left and 8 at 45 left; in the last steps it would
  // reach 16 and is held at 15.
  int32_t k = e.life_total > 0 ? 16 - (e.life_left * 16) / e.life_total : 15;
  k = k < 0 ? 0 : (k > 15 ? 15 : k);
  particle_set_color(e.particle_id, smoke_colors[k]);
}

}  // namespace

// ---- generators ----

void hit_wall_dust(uint32_t world_id, const vector2d *position, const vector2d *direction) {
  if (!KVT_ASSERT(position) || !KVT_ASSERT(direction)) return;
  // Throws 4 to 7 puffs into a cone of 22.5 degrees to each side of the direction, each starting a
  // little way out along its own heading.
  const int32_t count = 4 + VFX_DRAW(vfx_site_hit_wall_dust) % 4;
  const float base = (float)kvt_atan2(direction->y, direction->x);
  for (int32_t n = 0; n < count; n++) {
    effect_particle_data *e = next_record();
    if (!e) return;
    const float r = VFX_UNIT(vfx_site_hit_wall_dust) * 0.05f + 0.05f;
    const float a = base + VFX_UNIT(vfx_site_hit_wall_dust) * 0.78539813f - 0.39269906f;
    const float c = (float)kvt_cos(a), s = (float)kvt_sin(a);
    fill(e, effect_flag_slow_down | effect_flag_resize, world_id, vector2d{position->x + c * r, position->y + s * r},
         vector2d{c, s}, 0.1f, 60 + VFX_DRAW(vfx_site_hit_wall_dust) % 30);
    sizes(e, VFX_UNIT(vfx_site_hit_wall_dust) * 0.15f + 0.15f, 0.05f);
    colors(e, 0xFF404040u, 0xFF404040u);
    if (!keep_plain(e, 0xFF404040u, e->size_start, e->size_start)) return;
  }
}

void bullet_explode(uint32_t world_id, const vector2d *pos, int32_t count, uint32_t color_start, uint32_t color_end) {
  if (!KVT_ASSERT_TEXT(pos, "pos")) return;
  // A count of 0 or less passes and spawns nothing.
  if (!KVT_ASSERT_TEXT(count < max_explode_size, "explode_size < 128")) return;
  uint32_t flags = effect_flag_slow_down | effect_flag_resize;
  // With equal colours the blend would give the same colour every step, so the fade is left out.
  if (color_start != color_end) flags |= effect_flag_fade;
  for (int32_t n = 0; n < count; n++) {
    effect_particle_data *e = next_record();
    if (!e) return;
    const float a = VFX_UNIT(vfx_site_bullet_explode) * vfx_two_pi;
    const float speed = VFX_UNIT(vfx_site_bullet_explode) * 0.2f + 0.05f;
    fill(e, flags, world_id, *pos, vector2d{(float)kvt_cos(a), (float)kvt_sin(a)}, speed, 30);
    sizes(e, 0.25f, 0.01f);
    colors(e, color_start, color_end);
    if (!keep_plain(e, color_start, 0.25f, 0.25f)) return;
  }
}

void effect_shrinking_sprite(uint32_t world_id, vector2d position) {
  effect_particle_data *e = next_record();
  if (!e) return;
  // Stands still and shrinks from 3.0 to 0.5 over 30 steps; the first resize sets its size.
  fill(e, effect_flag_resize, world_id, position, vector2d{0.0f, 0.0f}, 0.0f, 30);
  sizes(e, 3.0f, 0.5f);
  colors(e, white, white);
  keep(e, particle_textured_add(world_id, &e->position, white, texture_ring));
}

void effect_sleep_mark(uint32_t world_id, vector2d position, float speed_x, int32_t life) {
  // speed_x is a direction and is multiplied by the speed of 0.01, so a value of 1 drifts 0.01
  // tiles per step, as fast as the mark rises. It grows from 0.5 to 2.0 on the way.
  effect_spawn_textured(effect_flag_resize, world_id, position, vector2d{speed_x, -1.0f}, 0.01f, life, 0.5f, 2.0f,
                        white, white, texture_sleep_mark);
}

void muzzle_flash(uint32_t unit_id) {
  unit *u = unit_from_id(unit_id);
  if (!KVT_ASSERT(u)) return;
  vector2d end{}, direction{};
  float angle = 0.0f;
  if (!player_get_end_of_wand(u, &end, &direction, &angle)) return;
  // Spawned with the callback flag already set, so the function and the unit id must be filled in
  // before the next step runs.
  const uint32_t i =
      effect_spawn_textured(effect_flag_resize | effect_flag_special, u->world_id, end, vector2d{0.0f, 0.0f}, 0.0f,
                            muzzle_flash_steps, 1.0f, 0.25f, white, white, texture_ring);
  if (i == invalid_id) return;
  // The flash rides on the weapon's end while it lasts.
  effect_particles[i].special = flash_set_position;
  effect_particles[i].unit_id = unit_id;
  particle_set_xyangle(effect_particles[i].particle_id, angle);
}

void dust(uint32_t world_id, const vector2d *position, int32_t count, uint32_t color, bool, int32_t extra_life) {
  if (!KVT_ASSERT(position)) return;
  for (int32_t n = 0; n < count; n++) {
    effect_particle_data *e = next_record();
    if (!e) return;
    const float x = position->x + VFX_UNIT_UNTRACED() * 0.2f - 0.1f;
    // The sine gives a sideways factor between -1 and 1 while the puff rises; the speed applies to
    // both axes.
    const float dx = (float)kvt_sin(VFX_UNIT_UNTRACED() * vfx_two_pi);
    int32_t life = 30 + VFX_DRAW(vfx_site_dust) % 30;
    // With an extra_life of 20 the life is 30 to 78 steps. The test also avoids a remainder by
    // zero.
    if (extra_life > 0) life += VFX_DRAW(vfx_site_dust) % extra_life;
    fill(e, effect_flag_slow_down | effect_flag_resize, world_id, vector2d{x, position->y}, vector2d{dx, -1.0f}, 0.05f,
         life);
    sizes(e, 0.25f, 0.01f);
    colors(e, color, color);
    if (!keep_plain(e, color, 0.25f, 0.25f)) return;
  }
}

void splash(uint32_t world_id, const vector2d *position, int32_t count) {
  if (!KVT_ASSERT(position)) return;
  constexpr uint32_t water = 0x8085B7C3u;
  for (int32_t n = 0; n < count; n++) {
    effect_particle_data *e = next_record();
    if (!e) return;
    const float x = position->x + VFX_UNIT(vfx_site_splash) * 0.2f - 0.1f;
    const float dx = VFX_PERCENT(vfx_site_splash) >= 50 ? 1.0f : -1.0f;
    const float speed = VFX_UNIT(vfx_site_splash) * 0.1f + 0.05f;
    // Negative, so the drop first jumps up. fill leaves this field alone, so setting it before the
    // call is fine.
    e->fall_speed = VFX_UNIT(vfx_site_splash) * -0.15f;
    fill(e, effect_flag_physics | effect_flag_resize | effect_flag_stop_at_wall, world_id, vector2d{x, position->y},
         vector2d{dx, 0.0f}, speed, 30 + VFX_DRAW(vfx_site_splash) % 30);
    sizes(e, 0.25f, 0.01f);
    colors(e, water, water);
    // One landing brings the count to 5 and the drop to rest. The radius is half the starting
    // size, so the first step collides correctly before any resize.
    e->bounces = 4;
    e->radius = 0.125f;
    if (!keep_plain(e, water, 0.25f, 0.25f)) return;
  }
}

void shadow_teleport_smoke(uint32_t world_id, const vector2d *position) {
  if (!KVT_ASSERT(position)) return;
  for (int32_t n = 0; n < 12; n++) {
    effect_particle_data *e = next_record();
    if (!e) return;
    const float x = position->x + VFX_UNIT(vfx_site_teleport_smoke) - 0.5f;
    const float speed = VFX_UNIT(vfx_site_teleport_smoke) * 0.075f + 0.025f;
    fill(e, effect_flag_resize, world_id, vector2d{x, position->y}, vector2d{0.0f, -1.0f}, speed,
         30 + VFX_DRAW(vfx_site_teleport_smoke) % 30);
    const float w = VFX_UNIT(vfx_site_teleport_smoke) * 0.1f + 0.15f;
    // A dark grey with the same value from 0 to 63 in each colour channel.
    const uint32_t g = (uint32_t)(VFX_DRAW(vfx_site_teleport_smoke) % 64);
    const uint32_t color = 0xC0000000u | g << 16 | g << 8 | g;
    // The puff's own sizes: it thins away from its birth width, never an earlier particle's.
    sizes(e, w, 0.01f);
    colors(e, color, color);
    // Born flat, at a tenth of its width; the first resize makes it square, since plain particles
    // get the same width and height.
    if (!keep_plain(e, color, w, w * 0.1f)) return;
  }
}

void block_explode(uint32_t world_id, const vector2d *position) {
  if (!KVT_ASSERT(position)) return;
  const int32_t count = 2 + VFX_DRAW(vfx_site_block_explode) % 2;
  for (int32_t n = 0; n < count; n++) {
    effect_particle_data *e = next_record();
    if (!e) return;
    // One radius draw sets three things: a larger r starts the fragment farther out, makes it
    // faster (r - 0.05) and makes it smaller (0.35 - r).
    const float a = VFX_UNIT(vfx_site_block_explode) * vfx_two_pi;
    const float r = VFX_UNIT(vfx_site_block_explode) * 0.05f + 0.05f;
    const float s = (float)kvt_sin(a), c = (float)kvt_cos(a);
    fill(e, effect_flag_slow_down | effect_flag_special, world_id, vector2d{position->x + s * r, position->y + c * r},
         vector2d{s, c}, r - 0.05f, 60 + VFX_DRAW(vfx_site_block_explode) % 30);
    e->special = block_explode_update;
    sizes(e, 0.35f - r, 0.05f);
    colors(e, white, white);
    if (!keep_plain(e, white, e->size_start, e->size_start)) return;
  }
}

void no_block_effect(uint32_t world_id, const vector2d *position, uint32_t color) {
  if (!KVT_ASSERT(position)) return;
  effect_particle_data *e = next_record();
  if (!e) return;
  const float dx = VFX_PERCENT(vfx_site_no_block) >= 50 ? 1.0f : -1.0f;
  const float speed = VFX_UNIT(vfx_site_no_block) * 0.04f + 0.01f;
  fill(e, effect_flag_physics | effect_flag_resize, world_id, *position, vector2d{dx, 0.0f}, speed,
       60 + VFX_DRAW(vfx_site_no_block) % 30);
  // Thrown upwards and then bouncing: bounces starts at 0, so the piece comes to rest only after
  // five landings, and it rebounds from walls.
  e->fall_speed = -0.2f;
  sizes(e, 0.6f, 0.2f);
  colors(e, color, color);
  e->bounces = 0;
  e->radius = 0.3f;
  if (keep_plain(e, color, 0.6f, 0.6f)) particle_set_depth(e->particle_id, rain_depth);
}

void rain_drop(const vector2d *position) {
  if (!KVT_ASSERT(position)) return;
  effect_particle_data *e = next_record();
  if (!e) return;
  const bool winter = current_season == 3;
  const float speed = VFX_UNIT(vfx_site_rain_drop) * 0.04f + 0.01f;
  // The life of 0 is replaced on the first step by do_effect_rain. In season 3 the windy flag
  // selects the same motion with gusts, and the drops are larger and fall at half the speed.
  fill(e, winter ? effect_flag_windy : effect_flag_rain, world_main, *position, vector2d{1.0f, 0.0f}, speed, 0);
  e->bounces = 0;
  e->radius = 0.1f;
  bool kept;
  if (winter) {
    e->fall_speed = VFX_UNIT(vfx_site_rain_drop) * 0.125f + 0.125f;
    const uint32_t g = 255u - (uint32_t)(VFX_DRAW(vfx_site_rain_drop) % 32);
    kept = keep_plain(e, 0xFF000000u | g << 16 | g << 8 | g, 0.25f, 0.25f);
  } else {
    e->fall_speed = VFX_UNIT(vfx_site_rain_drop) * 0.25f + 0.25f;
    kept = keep_plain(e, 0xFFAED5DBu, 0.05f, 0.2f);
  }
  if (kept) particle_set_depth(e->particle_id, rain_depth);
}

void gore(uint32_t world_id, const vector2d *pos, int32_t count, const uint32_t *colors_in) {
  if (!KVT_ASSERT_TEXT(pos, "pos")) return;
  // A palette passed in must hold at least four colours, because the draw below picks from indices
  // 0 to 3.
  const uint32_t *palette = colors_in ? colors_in : gore_colors;
  for (int32_t n = 0; n < count; n++) {
    effect_particle_data *e = next_record();
    if (!e) return;
    const float a = VFX_UNIT(vfx_site_gore) * vfx_two_pi;
    const float speed = VFX_UNIT(vfx_site_gore) * 0.15f + 0.05f;
    // One angle feeds both axes: its sine becomes the starting fall or rise and its cosine the
    // sideways direction.
    e->fall_speed = (float)kvt_sin(a) * 0.35f;
    fill(e, effect_flag_physics | effect_flag_resize | effect_flag_sink, world_id, *pos,
         vector2d{(float)kvt_cos(a), 0.0f}, speed, 300 + VFX_DRAW(vfx_site_gore) % 120);
    const float s = VFX_UNIT(vfx_site_gore) * 0.2f + 0.2f;
    sizes(e, s, 0.01f);
    const uint32_t color = palette[VFX_DRAW(vfx_site_gore) % 4];
    colors(e, color, color);
    // Drops rest on their first landing and then sink by 0.001 a step until their life of 300 to
    // 419 steps ends.
    e->bounces = 4;
    e->radius = s / 2.0f;
    if (!keep_plain(e, color, s, s)) return;
  }
}

void gore_heal(const vector2d *start, uint32_t world_id, float spread, const vector2d *end) {
  if (!KVT_ASSERT(start) || !KVT_ASSERT(end)) return;
  for (int32_t n = 0; n < 20; n++) {
    effect_particle_data *e = next_record();
    if (!e) return;
    const float a = VFX_UNIT_UNTRACED() * vfx_two_pi;
    // Drops start on a ring of radius spread around start and fly to end.
    const vector2d from{start->x + (float)kvt_sin(a) * spread, start->y + (float)kvt_cos(a) * spread};
    vector2d d{end->x - from.x, end->y - from.y};
    const float l2 = d.x * d.x + d.y * d.y;
    float l = 1.0f;
    // A length already close to 1 is kept as it is, and a tiny one gives no direction and a length
    // of 0, which avoids dividing by almost nothing.
    if (l2 < 0.9999f || l2 > 1.0001f) {
      l = sqrtf(l2);
      if (l <= 0.0001f) {
        d = vector2d{0.0f, 0.0f};
        l = 0.0f;
      } else {
        d = vector2d{d.x / l, d.y / l};
      }
    }
    const float speed = VFX_UNIT(vfx_site_gore_heal) * 0.2f + 0.5f;
    // The life is the number of whole steps to the target. A length of 3.2 at speed 0.5 gives 6
    // steps, which cover 3.0, so a drop vanishes just short of the end and does not overshoot.
    fill(e, effect_flag_resize, world_id, from, d, speed, (int32_t)floorf(l / speed));
    e->fall_speed = 0.0f;
    const float s = VFX_UNIT(vfx_site_gore_heal) * 0.2f + 0.2f;
    sizes(e, s, 0.01f);
    const uint32_t color = gore_colors[VFX_DRAW(vfx_site_gore_heal) % 4];
    colors(e, color, color);
    e->bounces = 0;
    e->radius = s / 2.0f;
    if (!keep_plain(e, color, s, s)) return;
  }
}

void fire_particle(const vector2d *position, uint32_t world_id, float speed, const vector2d *direction, float depth) {
  if (!KVT_ASSERT(position) || !KVT_ASSERT(direction)) return;
  effect_particle_data *e = next_record();
  if (!e) return;
  // The resize flag is left out on purpose: fire_smoke_update takes its absence to mean the
  // particle is still a flame.
  fill(e, effect_flag_fire_smoke_collide | effect_flag_special, world_id, *position, *direction, speed,
       90 + VFX_DRAW(vfx_site_fire) % 120);
  e->special = fire_smoke_update;
  sizes(e, 0.25f, 0.25f);
  colors(e, white, white);
  if (keep_plain(e, white, 0.25f, 0.25f)) particle_set_depth(e->particle_id, depth);
}

void smoke_particle(const vector2d *position, uint32_t world_id, float speed, const vector2d *direction, float depth) {
  if (!KVT_ASSERT(position) || !KVT_ASSERT(direction)) return;
  effect_particle_data *e = next_record();
  if (!e) return;
  // With the resize flag set from birth, the callback shared with fire treats the particle as
  // smoke from its first step.
  fill(e, effect_flag_fire_smoke_collide | effect_flag_resize | effect_flag_special, world_id, *position, *direction,
       speed, 90 + VFX_DRAW(vfx_site_smoke) % 30);
  e->special = fire_smoke_update;
  sizes(e, 0.25f, VFX_UNIT(vfx_site_smoke) + 0.5f);
  colors(e, 0x80202020u, 0x80202020u);
  if (keep_plain(e, 0x80202020u, 0.25f, 0.25f)) particle_set_depth(e->particle_id, depth);
}

void effect_fire_in_radius(uint32_t world_id, int32_t column, int32_t row, int32_t radius) {
  for (int32_t y = row - radius; y <= row + radius; y++) {
    if (y < 0 || y >= irlg_height) continue;
    for (int32_t x = column - radius; x <= column + radius; x++) {
      // The comparison is strict, so radius 1 lights only the centre cell, radius 2 up to 9 cells
      // and radius 0 none.
      if ((y - row) * (y - row) + (x - column) * (x - column) >= radius * radius) continue;
      if (world_id >= num_worlds) {
        KVT_ASSERT(world_id < num_worlds);
        continue;
      }
      if (tile_is_solid(world_id, x, y)) continue;
      // Columns wrap around the world's 512, and the second remainder makes negative ones valid: x
      // = -1 becomes 511. Rows do not wrap and were skipped above.
      const int32_t c = ((x % 512) + 512) % 512;
      const float dx = VFX_UNIT(vfx_site_fire_in_radius) * 0.4f - 0.2f;
      const float a = VFX_UNIT(vfx_site_fire_in_radius) * vfx_two_pi;
      const float r = VFX_UNIT(vfx_site_fire_in_radius) * 0.3f;
      const vector2d at{(float)c + 0.5f + (float)kvt_sin(a) * r, (float)y + 0.5f + (float)kvt_cos(a) * r};
      const vector2d direction{dx, -1.0f};
      fire_particle(&at, world_id, 0.01f, &direction, rain_depth);
    }
  }
}

void explosion_particle(const vector2d *position, uint32_t world_id, float size) {
  if (!KVT_ASSERT(position)) return;
  effect_particle_data *e = next_record();
  if (!e) return;
  const float s = size > 4.0f ? size : 4.0f;
  fill(e, effect_flag_special, world_id, *position, vector2d{0.0f, 0.0f}, 0.0f, 32);
  e->special = explosion_animate;
  sizes(e, s, s);
  colors(e, white, white);
  if (!keep(e, particle_textured_add(world_id, &e->position, white, texture_explosion))) return;
  // Each fireball differs by up to half a tile in size and by its rotation. As it has no resize
  // flag, this size stays for its whole life.
  const float side = s + VFX_UNIT(vfx_site_explosion) - 0.5f;
  particle_set_width_height(e->particle_id, side, side);
  particle_set_unlit(e->particle_id);
  particle_set_xyangle(e->particle_id, VFX_UNIT(vfx_site_explosion) * vfx_two_pi);
  const vector2d centre = *position;
  const int32_t puffs = 8 + VFX_DRAW(vfx_site_explosion) % 4;
  for (int32_t n = 0; n < puffs; n++) {
    const float dx = VFX_UNIT(vfx_site_explosion) * 2.0f - 1.0f;
    const float dy = VFX_UNIT(vfx_site_explosion) * 2.0f - 1.0f;
    // The same random offset serves as start and heading, so puffs move away from the centre, and
    // faster the farther out they start.
    const vector2d at{centre.x + dx, centre.y + dy}, direction{dx, dy};
    smoke_particle(&at, world_id, 0.02f, &direction, rain_depth);
  }
}

// ---- operations for emitters and other subsystems ----

uint32_t emitter_particle(uint32_t flags, uint32_t world_id, const vector2d *position, const vector2d *direction,
                          float speed, int32_t life, float size_start, float size_end, uint32_t color_start,
                          uint32_t color_end) {
  if (!KVT_ASSERT(position) || !KVT_ASSERT(direction)) return invalid_id;
  effect_particle_data *e = next_record();
  if (!e) return invalid_id;
  fill(e, flags, world_id, *position, *direction, speed, life);
  e->bounces = 0;
  sizes(e, size_start, size_end);
  colors(e, color_start, color_end);
  // Taken before keep_plain raises the count, when it is still this record's slot.
  const uint32_t index = (uint32_t)num_effect_particles;
  return keep_plain(e, color_start, size_start, size_start) ? index : invalid_id;
}

void emitter_particle_depth(uint32_t index, float depth) {
  if (effect_particle_data *e = spawned(index)) particle_set_depth(e->particle_id, depth);
}

void emitter_particle_spiral(uint32_t index, float radius) {
  effect_particle_data *e = spawned(index);
  if (!e) return;
  // Setting up the spiral gives fields new meanings: fall_speed holds the angle and direction the
  // starting point, of which the callback uses x.
  make_special(e, spiral_update);
  e->radius = radius;
  e->fall_speed = VFX_UNIT(vfx_site_spiral) * vfx_two_pi;
  e->direction = e->position;
}

void emitter_particle_time_space(uint32_t index) {
  effect_particle_data *e = spawned(index);
  if (!e) return;
  make_special(e, time_space_update);
  e->radius = 0.0f;
  e->fall_speed = 0.0f;
  // direction holds the fixed centre of the widening circle, not a heading.
  e->direction = e->position;
}

void emitter_particle_circle(uint32_t unit_id, uint32_t index, float radius, float angle, vector2d offset) {
  effect_particle_data *e = spawned(index);
  if (!e) return;
  make_special(e, circle_update);
  e->radius = radius;
  // fall_speed holds the angle and direction the offset, in parts of the unit's width and height.
  // The particle's speed becomes the angle added per step.
  e->fall_speed = angle;
  e->direction = offset;
  e->unit_id = unit_id;
}

uint32_t emitter_lightning_particle(uint32_t source_id, const vector2d *offset, const vector2d *end_position) {
  if (!KVT_ASSERT(source_id != invalid_id) || !KVT_ASSERT(offset) || !KVT_ASSERT(end_position)) return invalid_id;
  const unit *source = unit_from_id(source_id);
  if (!KVT_ASSERT(source)) return invalid_id;
  effect_particle_data *e = next_record();
  if (!e) return invalid_id;
  fill(e, effect_flag_special, source->world_id,
       vector2d{source->position.x + offset->x, source->position.y + offset->y}, *offset, 0.0f, 15);
  e->special = lightning_update_source;
  e->unit_id = source_id;
  e->bounces = 0;
  // The two sizes hold the x and y of the far end, and direction holds the offset from the source
  // unit. The record must therefore never get the resize or fading-by-size treatment of ordinary
  // particles.
  sizes(e, end_position->x, end_position->y);
  colors(e, white, white);
  const uint32_t index = (uint32_t)num_effect_particles;
  return keep(e, particle_lightning_add(e->world_id, &e->position, end_position, white)) ? index : invalid_id;
}

// ---- callbacks ----

void flash_set_position(int32_t index) {
  effect_particle_data &e = effect_particles[index];
  if (!KVT_ASSERT_TEXT(e.unit_id != invalid_id, "effect_particles[i].unit_id != invalid_id")) return;
  unit *u = unit_from_id(e.unit_id);
  if (!KVT_ASSERT(u)) return;
  vector2d direction{};
  float angle = 0.0f;
  // Writes straight into the record's position; when no wand end is reported the angle stays as it
  // was.
  if (player_get_end_of_wand(u, &e.position, &direction, &angle)) particle_set_xyangle(e.particle_id, angle);
}

void lightning_update_source(int32_t index) {
  effect_particle_data &e = effect_particles[index];
  if (!KVT_ASSERT_TEXT(e.unit_id != invalid_id, "effect_particles[index].unit_id != invalid_id")) return;
  const unit *u = unit_from_id(e.unit_id);
  if (!KVT_ASSERT(u)) return;
  // Only the near end follows the unit; the far end stays where the spawn put it.
  e.position = vector2d{u->position.x + e.direction.x, u->position.y + e.direction.y};
  const vector2d end{e.size_start, e.size_end};
  particle_update_beam_end(e.particle_id, &end);
}

void block_explode_update(int32_t index) {
  effect_particle_data &e = effect_particles[index];
  // Does nothing in the first half of the life, while the fragment flies out and slows down.
  if (e.life_left >= e.life_total / 2) return;
  e.flags = (e.flags & ~effect_flag_slow_down) | effect_flag_resize;
  // Dividing by the speed cancels it out in the motion step, so the fragment rises by 0.01 per
  // step whatever its speed. That speed no longer changes, as slowing was just switched off.
  e.direction.y = (float)(-(double)0.01f / (double)e.speed);
}

void fire_smoke_update(int32_t index) {
  effect_particle_data &e = effect_particles[index];
  // The resize flag marks the smoke phase, in which only the colour is left to update.
  if (e.flags & effect_flag_resize) {
    smoke_ramp(e);
    return;
  }
  if (VFX_DRAW(vfx_site_fire_smoke_update) % 1000 <= 9)
    e.direction.x = VFX_UNIT(vfx_site_fire_smoke_update) * 2.0f - 1.0f;
  const int32_t half = e.life_total / 2;
  // Runs through the flame colours in the first half of life. With a life of 100, 100 left gives
  // 0, 75 gives 8, and 53 gives 16 because the division drops the fraction, which starts the
  // smoke.
  int32_t k = half > 0 ? ((half - e.life_left) * 16) / half + 16 : 16;
  if (k < 0) k = 0;
  if (k < 16) {
    particle_set_color(e.particle_id, fire_colors[k]);
    return;
  }
  e.flags |= effect_flag_resize;
  // Restarting the total from what is left makes growth and smoke ramp begin afresh at this
  // moment.
  e.life_total = e.life_left;
  e.size_start = 0.25f;
  e.size_end = VFX_UNIT(vfx_site_fire_smoke_update) + 0.5f;
  e.direction.x = 0.0f;
  e.speed *= 0.75f;
  particle_set_color(e.particle_id, fire_colors[15]);
}

void firework_spark_update(int32_t index) {
  effect_particle_data &e = effect_particles[index];
  if (e.flags & effect_flag_resize) {
    smoke_ramp(e);
    return;
  }
  e.speed = mul_d(e.speed, 0.95f);
  if (e.speed < 0.01f) e.speed = 0.01f;
  const float t = life_fraction(e);
  // In the last fifth the spark becomes smoke: the total restarts, and it drifts down slowly while
  // growing. Its own colour is set once more below, with t from before the restart; smoke_ramp
  // takes over next step.
  if (t < 0.2f) {
    e.life_total = e.life_left;
    e.flags |= effect_flag_resize;
    e.size_start = 0.25f;
    e.speed = 0.01f;
    e.direction = vector2d{0.0f, 1.0f};
    e.size_end = VFX_UNIT(vfx_site_firework_spark) + 0.5f;
  }
  particle_set_color(e.particle_id, effect_blend_color(e.color_end, e.color_start, t));
}

void explosion_animate(int32_t index) {
  const effect_particle_data &e = effect_particles[index];
  // Each frame lasts four steps of the 32: 32 to 29 left show frame 0, 28 to 25 frame 1, and 4 to
  // 1 frame 7.
  const int32_t n = (e.life_left + 3) / 4;
  int32_t frame = n <= 8 ? 8 - n : 0;
  if (frame > 7) frame = 7;
  if (frame < 0) frame = 0;
  particle_set_texture(e.particle_id, texture_explosion + frame);
}

void spiral_update(int32_t index) {
  effect_particle_data &e = effect_particles[index];
  // x swings around the starting column while y rises by 0.02 a step; a full swing takes about 63
  // steps.
  e.position.x = e.direction.x + (float)kvt_sin(e.fall_speed) * e.radius;
  e.position.y -= 0.02f;
  e.fall_speed = wrap_angle(e.fall_speed + 0.1f);
}

void time_space_update(int32_t index) {
  effect_particle_data &e = effect_particles[index];
  const float a = e.fall_speed;
  // The first step is at the centre, as the radius starts at 0; it grows by 0.05 a step, reaching
  // one tile after 20.
  e.position = vector2d{e.direction.x + (float)kvt_sin(a) * e.radius, e.direction.y + (float)kvt_cos(a) * e.radius};
  e.fall_speed = wrap_angle(a + 0.2f);
  e.radius += 0.05f;
}

void circle_update(int32_t index) {
  effect_particle_data &e = effect_particles[index];
  if (e.unit_id == invalid_id) return;
  const unit *u = unit_from_id(e.unit_id);
  if (!u) {
    // When the unit is gone the id is cleared, so later steps skip the lookup and the particle is
    // left to the motion step alone.
    e.unit_id = invalid_id;
    return;
  }
  const float a = e.fall_speed;
  e.position.x = u->position.x + (float)kvt_sin(a) * e.radius + e.direction.x * u->width;
  e.position.y = u->position.y + (float)kvt_cos(a) * e.radius + e.direction.y * u->height;
  e.fall_speed = wrap_angle(a + e.speed);
}

// ---- per step ----

void process_effect_particles() {
  // Particles that callbacks add during this loop go to the end of the array and still get their
  // step in the same pass.
  for (int32_t i = 0; i < num_effect_particles;) {
    if (step_particle(i)) {
      i++;
      continue;
    }
    // A bad record is dropped (reported above); the record moved into its slot takes its turn.
    remove_record(i);
  }
  for (int32_t i = 0; i < num_effect_particles;) {
    // Ageing only after all steps lets a particle with life 30 be stepped exactly 30 times. A life
    // already at 0 falls below it and is removed as well.
    if (--effect_particles[i].life_left > 0) {
      i++;
      continue;
    }
    remove_record(i);
  }
}

uint32_t effect_blend_color(uint32_t a, uint32_t b, float t) {
  return scale_channel(a, b, 24, t) | scale_channel(a, b, 16, t) | scale_channel(a, b, 8, t) |
         scale_channel(a, b, 0, t);
}

uint32_t effect_spawn_textured(uint32_t flags, uint32_t world_id, vector2d position, vector2d direction, float speed,
                               int32_t life, float size_start, float size_end, uint32_t color_start, uint32_t color_end,
                               int32_t texture) {
  effect_particle_data *e = next_record();
  if (!e) return invalid_id;
  fill(e, flags, world_id, position, direction, speed, life);
  e->bounces = 0;
  sizes(e, size_start, size_end);
  colors(e, color_start, color_end);
  const uint32_t index = (uint32_t)num_effect_particles;
  if (!keep(e, particle_textured_add(world_id, &e->position, color_start, texture))) return invalid_id;
  // Textured particles are made without a size, so the starting size is set here, before any
  // resize.
  particle_set_width_height(e->particle_id, size_start, size_start);
  return index;
}

bool effect_particle_add(const effect_particle_spawn *spawn) {
  if (!KVT_ASSERT(spawn)) return false;
  effect_particle_data *e = next_record();
  if (!e) return false;
  *e = effect_particle_data{};
  // The slot was cleared first, so no bounce count, radius or callback of an earlier particle
  // remains. velocity serves as the direction, so the distance moved per step is velocity times
  // speed.
  fill(e, spawn->flags, spawn->world_id, spawn->position, spawn->velocity, spawn->speed, spawn->life);
  sizes(e, spawn->start_size, spawn->end_size);
  colors(e, spawn->colour, spawn->colour);
  return keep_plain(e, spawn->colour, spawn->start_size, spawn->start_size);
}
