// Effect emitters: the pool, the active list, the per-step run and the 54 emit functions.
#include "vfx/g_emitters.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/g_objects.h"
#include "player/g_player.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "vfx/vfx_defs.h"
#include "vfx/vfx_local.h"

// Runs timed particle sources that belong to units. emitter_create takes a free pool record, notes
// its index in the unit's emitter_ids and links it into the active list. process_emitters walks
// that list once per step; when an emitter's timer runs out, the emit function of its type spawns
// particles and answers an extra delay, which is added to the type's rate to set the next timer.
// emitters_image_init must have filled the function table, and emitters_init allocated the pool,
// before any of this. A record's id equals its index while in use and is -1 when free, and removal
// has to clear the unit's entry as well as the list links.
KVT_STATE emitter_data *emitters;
// Where the next search for a free record starts; it only speeds up and spreads the search.
KVT_STATE int32_t emitter_cursor;
// Index of the first active record, or -1 when none is active. The records are chained both ways
// through next and previous.
KVT_STATE int32_t active_emitter_list;
KVT_STATE emitter_function emitter_functions[num_emitter_types];

namespace {

constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t gold = 0xFFFFEE79u, amber = 0xFFFFBB31u;
constexpr uint32_t pale = 0xFFFFFFB6u, orange = 0xFFFFB000u;
// Depth given to sprites that should appear before their unit; halo uses a positive value to lie
// behind it.
constexpr float front = -0.4f;
// From this many live particles on, emit_33 waits longer between its emissions.
constexpr int32_t busy_particle_count = 800;
constexpr uint32_t attribute_bit_20 = 1u << 20, enchanter_bit_0 = 1u << 0, paladin_bit_1 = 1u << 1;

// Each type draws under its own site number, so an emit function or a shared helper must be given
// the number of the type it works for.
#define DRAW(t) VFX_DRAW(vfx_site_emitter + (t))
#define UNIT(t) VFX_UNIT(vfx_site_emitter + (t))
#define PERCENT(t) VFX_PERCENT(vfx_site_emitter + (t))

// ---- spawning helpers ----

uint32_t plain(uint32_t flags, uint32_t world, vector2d at, vector2d direction, float speed, int32_t life, float s0,
               float s1, uint32_t c0, uint32_t c1) {
  return emitter_particle(flags, world, &at, &direction, speed, life, s0, s1, c0, c1);
}

// A constant-size, constant-colour particle without flags, at depth.
void spark(uint32_t world, vector2d at, vector2d direction, float speed, int32_t life, float size, uint32_t color,
           float depth) {
  emitter_particle_depth(plain(0, world, at, direction, speed, life, size, size, color, color), depth);
}

uint32_t textured(uint32_t flags, uint32_t world, vector2d at, vector2d direction, float speed, int32_t life,
                  float size, uint32_t color, int32_t texture) {
  return effect_spawn_textured(flags, world, at, direction, speed, life, size, size, color, color, texture);
}

vector2d plus(const vector2d *p, float dx, float dy) { return vector2d{p->x + dx, p->y + dy}; }

float sinf_d(float a) { return (float)kvt_sin(a); }
float cosf_d(float a) { return (float)kvt_cos(a); }

// Callers mostly pass a PERCENT test as the first argument: with "< 25" the first colour turns up
// about a quarter of the time.
uint32_t pick(bool first, uint32_t a, uint32_t b) { return first ? a : b; }

// The particle follows its unit at half the unit's height above the unit's position.
void emitter_attach_to_unit(uint32_t index, const unit *u) {
  // A failed spawn yields invalid_id, so callers can pass the spawn result straight on.
  if (index == invalid_id || index >= (uint32_t)max_effect_particles) return;
  effect_particle_data &e = effect_particles[index];
  e.flags |= effect_flag_follow_unit;
  // For a following particle, direction holds the offset from the unit instead of a heading. A
  // unit of height 3 gives y -1.5, and negative y is up.
  e.direction = vector2d{0.0f, -u->height / 2.0f};
  e.unit_id = u->id;
}

void orbit(const unit *u, uint32_t index, float radius, float angle, vector2d offset) {
  emitter_particle_circle(u->id, index, radius, angle, offset);
}

// The length must match the % 6 in emit_0, just as shadow's must match the % 4 in
// four_colour_spark.
constexpr uint32_t earth[6] = {0xFF38301Cu, 0xFF734328u, 0xFF827142u, 0xFFCEB368u, 0xFF52170Fu, 0xFF962A1Cu};
constexpr uint32_t shadow[4] = {0xFF000000u, 0xFF381262u, 0xFF220B3Du, 0xFF1C0931u};

// ---- emit functions ----
// The draws of each function are made in the order the pattern fixes; colour, orbit and delay
// draws are made even when no particle could be spawned.

#define EMIT(t) int32_t emit_##t(emitter_data *em, unit *u, uint32_t world, const vector2d *p)
#define UNUSED_EMIT_ARGS (void)em, (void)u, (void)world, (void)p

// The two draws are separate statements because the order in which function arguments are
// evaluated is not fixed. The result lies in a square from -1 to 1 and is not normalised, so
// diagonals can be longer than 1.
vector2d random_direction(int32_t t) {
  const float x = UNIT(t) * 2.0f - 1.0f;
  const float y = UNIT(t) * 2.0f - 1.0f;
  return vector2d{x, y};
}

float signed_speed(int32_t t, float speed) { return PERCENT(t) < 50 ? -speed : speed; }

// Throws one earth-coloured piece the way the unit is being pushed, at a speed of 0.2 to 0.4,
// shrinking to 0.05 under physics.
EMIT(0) {
  UNUSED_EMIT_ARGS;
  const float speed = (UNIT(0) * 0.1f + 0.1f) * 2.0f;
  const uint32_t color = earth[DRAW(0) % 6];
  const float size = UNIT(0) * 0.2f + 0.2f;
  plain(effect_flag_physics | effect_flag_resize | effect_flag_slow_down, world, *p, vector2d{u->forces.x, -0.1f},
        speed, 60, size, 0.05f, color, color);
  return 0;
}

EMIT(1) {
  UNUSED_EMIT_ARGS;
  const float a = UNIT(1) * vfx_two_pi;
  // One value from 32 to 95 is used for red, green and blue, so the smoke is always grey. A value
  // of 64 gives 0x80404040, half transparent, which then fades to nothing.
  const uint32_t g = (uint32_t)(DRAW(1) % 64) + 32;
  const float s = UNIT(1);
  plain(effect_flag_fire_smoke_collide | effect_flag_fade | effect_flag_resize, world, *p,
        vector2d{sinf_d(a) * 0.25f, -1.0f}, 0.01f, 180, 0.5f, s + 0.5f, 0x80000000u | g << 16 | g << 8 | g, 0u);
  return DRAW(1) % 5;
}

bool smoking_object_class(int32_t object_class) {
  return object_class == 0 || object_class == 2 || object_class == 3 || object_class == 4 ||
         (object_class >= 179 && object_class <= 182);
}

EMIT(2) {
  UNUSED_EMIT_ARGS;
  float depth = 0.0f;
  // Only objects of the listed classes use their own depth; everything else smokes around depth 0.
  // The jitter below moves each puff by up to 0.1 either way, so puffs do not share one plane.
  if (u->unit_type == unit_type_object && smoking_object_class(u->unit_class)) depth = object_get_depth(u);
  const float dx = UNIT(2) * 0.4f - 0.2f;
  const float a = UNIT(2) * vfx_two_pi;
  const float r = UNIT(2) * 0.3f;
  const float jitter = (UNIT(2) * 2.0f - 1.0f) * 0.1f;
  // The angle and radius place the puff within a circle of radius 0.3 around the emitter.
  const vector2d at = plus(p, sinf_d(a) * r, cosf_d(a) * r), direction{dx, -1.0f};
  smoke_particle(&at, world, 0.02f, &direction, depth + jitter);
  return 5 + DRAW(2) % 5;
}

EMIT(3) {
  UNUSED_EMIT_ARGS;
  const vector2d d = random_direction(3);
  const uint32_t color = pick(PERCENT(3) < 25, 0xFFCD637Du, 0xFFEDC8D2u);
  plain(0, world, *p, d, 0.075f, 20, 0.2f, 0.2f, color, color);
  return 0;
}

EMIT(4) {
  UNUSED_EMIT_ARGS;
  const vector2d d = random_direction(4);
  const float speed = UNIT(4) * 0.05f + 0.05f;
  const bool first = PERCENT(4) < 25;
  plain(effect_flag_fade | effect_flag_resize, world, *p, d, speed, 15, 0.4f, 0.01f, pick(first, white, 0xFFFF9797u),
        pick(first, white, 0xFFFF0000u));
  return 0;
}

EMIT(5) {
  UNUSED_EMIT_ARGS;
  // Both components are exactly -1 or 1, so particles leave only along the four diagonals.
  const float dx = PERCENT(5) < 50 ? -1.0f : 1.0f;
  const float dy = PERCENT(5) < 50 ? -1.0f : 1.0f;
  const float speed = UNIT(5) * 0.025f + 0.025f;
  const uint32_t color = pick(PERCENT(5) < 50, white, 0xFF8FCFF0u);
  plain(effect_flag_slow_down | effect_flag_resize, world, *p, vector2d{dx, dy}, speed, 20, 0.4f, 0.01f, color, color);
  return DRAW(5) % 3;
}

int32_t green_sparkle(int32_t t, unit *u, uint32_t world, const vector2d *p, uint32_t c0, uint32_t c1, bool depth) {
  // The vertical part is the opposite of the unit's facing, so the sparkles trail away from where
  // it looks; only the sideways part is drawn.
  const vector2d d{UNIT(t) * 2.0f - 1.0f, -u->facing.y};
  const uint32_t index = plain(effect_flag_fade | effect_flag_resize, world, *p, d, 0.1f, 15, 0.3f, 0.01f, c0, c1);
  if (depth) emitter_particle_depth(index, front);
  return 0;
}

EMIT(6) {
  UNUSED_EMIT_ARGS;
  return green_sparkle(6, u, world, p, 0xFF207937u, 0xFF2FB151u, false);
}

// Reads palette[0] to palette[3], so each palette passed in needs four entries.
int32_t four_colour_spark(int32_t t, uint32_t world, const vector2d *p, const uint32_t *palette) {
  const vector2d d = random_direction(t);
  const uint32_t color = palette[DRAW(t) % 4];
  plain(0, world, *p, d, 0.05f, 20, 0.2f, 0.2f, color, color);
  return 0;
}

EMIT(7) {
  UNUSED_EMIT_ARGS;
  return four_colour_spark(7, world, p, shadow);
}

EMIT(8) {
  UNUSED_EMIT_ARGS;
  const vector2d d = random_direction(8);
  spark(world, *p, d, 0.025f, 60, 0.1f, pick(PERCENT(8) < 25, pale, orange), front);
  return 0;
}

// Flames start up to 0.5 to either side of the emitter and lean sideways by the sine of a drawn
// angle. The answered 1 to 3 extra steps make the fire uneven.
EMIT(9) {
  UNUSED_EMIT_ARGS;
  const float a = UNIT(9);
  const float offset = UNIT(9) - 0.5f;
  const vector2d at = plus(p, offset, 0.0f), direction{sinf_d(a * vfx_two_pi) * 0.5f, -1.0f};
  fire_particle(&at, world, 0.01f, &direction, -0.35f);
  return 1 + DRAW(9) % 3;
}

EMIT(10) {
  UNUSED_EMIT_ARGS;
  const uint32_t color = pick(PERCENT(10) < 25, gold, amber);
  emitter_particle_spiral(plain(0, world, *p, vector2d{0.0f, 0.0f}, 0.0f, 120, 0.1f, 0.1f, color, color), 1.2f);
  return 0;
}

// One angle sets both the sideways place and the depth, which puts the sparks on a ring seen from
// the side. At angle 0 the spark is centred at depth 0.25; a quarter turn on, it is 0.5 to the
// side at depth 0.
int32_t rising_spark(int32_t t, uint32_t world, const vector2d *p, uint32_t c0, uint32_t c1) {
  const float a = UNIT(t) * vfx_two_pi;
  const uint32_t color = pick(PERCENT(t) < 25, c0, c1);
  const int32_t life = 30 + DRAW(t) % 30;
  spark(world, plus(p, sinf_d(a) * 0.5f, 0.0f), vector2d{0.0f, -1.0f}, 0.05f, life, 0.1f, color, cosf_d(a) * 0.25f);
  return 0;
}

EMIT(11) {
  UNUSED_EMIT_ARGS;
  return rising_spark(11, world, p, 0xFFFF5555u, 0xFFC81414u);
}
EMIT(12) {
  UNUSED_EMIT_ARGS;
  return rising_spark(12, world, p, 0xFFE87A17u, 0xFFF7E26Bu);
}
EMIT(13) {
  UNUSED_EMIT_ARGS;
  return rising_spark(13, world, p, 0xFF39DE3Au, 0xFF188F19u);
}
EMIT(14) {
  UNUSED_EMIT_ARGS;
  return rising_spark(14, world, p, 0xFF5555FFu, 0xFF1414C8u);
}

EMIT(15) {
  UNUSED_EMIT_ARGS;
  const uint32_t color = pick(PERCENT(15) < 25, pale, orange);
  emitter_particle_time_space(plain(0, world, *p, vector2d{0.0f, 0.0f}, 0.0f, 120, 0.25f, 0.25f, color, color));
  return DRAW(15) % 3;
}

// clang-format off
constexpr uint32_t four_colours[6][4] = {
    {0xFF404040u, 0xFF808080u, 0xFFC0C0C0u, 0xFFFFFFFFu},   // 16
    {0xFFEAFF00u, 0xFFFF8800u, 0xFFFF0000u, 0xFFCC0000u},   // 49
    {0xFFFFFFFFu, 0xFF9ADCFDu, 0xFF4ABFFBu, 0xFF39B1D8u},   // 50
    {0xFF1EBA4Au, 0xFF1AA242u, 0xFF178F39u, 0xFF12722Eu},   // 51
    {0xFFFFFFFFu, 0xFFD2EDF9u, 0xFFBBE3F6u, 0xFF4FC1FCu},   // 52
    {0xFFCF37E6u, 0xFFB71ACCu, 0xFF9C0EB3u, 0xFF7F0B8Fu}};  // 53
// clang-format on

EMIT(16) {
  UNUSED_EMIT_ARGS;
  return four_colour_spark(16, world, p, four_colours[0]);
}

EMIT(17) {
  UNUSED_EMIT_ARGS;
  const float w = u->width;
  // Keeps to the middle half of the unit: with width 2 at x 10, sprites start between 9.5 and
  // 10.5.
  const float x = p->x - w / 4.0f + UNIT(17) * w / 2.0f;
  const float dx = UNIT(17) * 0.4f - 0.2f;
  const int32_t life = 60 + DRAW(17) % 30;
  // For this type and type 18 the emitter's parameter is the sprite's colour, so it has to be set
  // with emitter_set_param after creation; until then it is 0.
  const uint32_t index =
      textured(0, world, vector2d{x, p->y}, vector2d{dx, -1.0f}, 0.03f, life, 2.0f, em->parameter, 3);
  emitter_particle_depth(index, front);
  return DRAW(17) % 10;
}

// Orbit radius of the instrument and tome sprites: 1..12 with the wide-orbit flags, else 1..8.
int32_t orbit_radius(int32_t t, bool wide) { return wide ? DRAW(t) % 12 + 1 : DRAW(t) % 8 + 1; }

EMIT(18) {
  UNUSED_EMIT_ARGS;
  // The sign decides which way round the sprite circles, and orbit then ties it to the unit.
  const float speed = signed_speed(18, 0.0349f);
  const uint32_t index = textured(0, world, *p, vector2d{0.0f, 0.0f}, speed, 180, 2.0f, em->parameter, 3);
  const int32_t r = orbit_radius(18, (u->stats.attribute_flags & attribute_bit_20) != 0);
  orbit(u, index, (float)r, UNIT(18) * vfx_two_pi, vector2d{0.0f, -0.5f});
  emitter_particle_depth(index, front);
  return DRAW(18) % 5;
}

// Spawns nothing and adds no delay, but fills the place of type 19 so that the table has a
// function for each type.
EMIT(19) {
  UNUSED_EMIT_ARGS;
  return 0;
}

EMIT(20) {
  UNUSED_EMIT_ARGS;
  // Difficulty 0 gets five flames per emission, the others one.
  const int32_t flames = game_globals.difficulty == 0 ? 5 : 1;
  for (int32_t n = 0; n < flames; n++) {
    const vector2d direction{UNIT(20) * 0.4f - 0.2f, -1.0f};
    fire_particle(p, world, 0.01f, &direction, 0.25f);
  }
  return 0;
}

EMIT(21) {
  UNUSED_EMIT_ARGS;
  const float a = UNIT(21) * vfx_two_pi;
  const uint32_t color = pick(PERCENT(21) < 25, gold, amber);
  const float r = UNIT(21) * 2.0f + 4.0f;
  // s and c point outward from the centre. The spark starts 4 to 6 out along them and uses their
  // negatives as its heading, so it flies inward.
  const float s = sinf_d(a), c = cosf_d(a);
  spark(world, plus(p, s * r, c * r), vector2d{-s, -c}, 0.1f, 60, 0.1f, color, front);
  return 0;
}

// A single draw from 0 to 89 is split into three equal parts. Two separate draws would change both
// the odds and the order of draws.
uint32_t three_way(int32_t t, uint32_t below_30, uint32_t below_60) {
  const int32_t d = DRAW(t) % 90;
  return d < 30 ? below_30 : (d < 60 ? below_60 : white);
}

EMIT(22) {
  UNUSED_EMIT_ARGS;
  const float speed = signed_speed(22, 0.0698f);
  const uint32_t color = three_way(22, 0xFF9ADCFDu, 0xFF39B1D8u);
  const uint32_t index = plain(0, world, *p, vector2d{0.0f, 0.0f}, speed, 180, 0.15f, 0.15f, color, color);
  orbit(u, index, 2.0f, UNIT(22) * vfx_two_pi, vector2d{0.0f, -0.5f});
  emitter_particle_depth(index, front);
  return 0;
}

EMIT(23) {
  UNUSED_EMIT_ARGS;
  // The life is drawn once, before the loop, so the five sparks of a burst go out together.
  const int32_t life = 15 + DRAW(23) % 15;
  for (int32_t n = 0; n < 5; n++) {
    const float a = UNIT(23) * vfx_two_pi;
    const uint32_t color = pick(PERCENT(23) < 25, gold, amber);
    spark(world, *p, vector2d{sinf_d(a), cosf_d(a)}, 0.2f, life, 0.15f, color, front);
  }
  return 0;
}

EMIT(24) {
  UNUSED_EMIT_ARGS;
  const float a = UNIT(24) * vfx_two_pi;
  const float r = UNIT(24) * 2.0f + 4.0f;
  const float s = sinf_d(a), c = cosf_d(a);
  // Ends the particle after about three quarters of its way in. From 5.1 out, 5.1 / 0.2 is cut to
  // 25, and 25 * 3 / 4 gives 18 steps, or 3.6 covered.
  const int32_t life = ((int32_t)floorf(r / 0.2f) * 3) / 4;
  const uint32_t index =
      plain(0, world, plus(p, s * r, c * r), vector2d{-s, -c}, 0.2f, life, 0.1f, 0.1f, 0xFF5168F2u, 0xFF5168F2u);
  emitter_particle_depth(index, front);
  // The index is used directly on the array here, so a failed spawn has to be excluded first.
  if (index != invalid_id) particle_set_unlit(effect_particles[index].particle_id);
  return 0;
}

EMIT(25) {
  UNUSED_EMIT_ARGS;
  const float speed = signed_speed(25, 0.2094f);
  const uint32_t color = pick(PERCENT(25) < 25, gold, amber);
  const uint32_t index = plain(0, world, *p, vector2d{0.0f, 0.0f}, speed, 60, 0.15f, 0.15f, color, color);
  // For this type the parameter is the orbit radius, not a colour.
  orbit(u, index, (float)em->parameter, UNIT(25) * vfx_two_pi, vector2d{0.025f, -0.6f});
  emitter_particle_depth(index, front);
  return 0;
}

EMIT(26) {
  UNUSED_EMIT_ARGS;
  const float x = UNIT(26) * 0.5f - 0.25f;
  const float y = UNIT(26) * 0.5f - 0.25f;
  const vector2d d = random_direction(26);
  const uint32_t index =
      plain(effect_flag_fade, world, plus(p, x, y), d, 0.025f, 60, 0.1f, 0.1f, 0xFF000000u, 0xFFA843EFu);
  emitter_particle_depth(index, -0.15f);
  return 0;
}

EMIT(27) {
  UNUSED_EMIT_ARGS;
  const vector2d d = random_direction(27);
  emitter_particle_depth(textured(0, world, *p, d, 0.05f, 60, 1.0f, white, 5), front);
  return 0;
}

EMIT(28) {
  UNUSED_EMIT_ARGS;
  const float speed = signed_speed(28, 0.2094f);
  const float s = UNIT(28) * 0.25f + 0.25f;
  const uint32_t index = plain(0, world, *p, vector2d{0.0f, 0.0f}, speed, 30, s, s, 0xFFF2F492u, 0xFFF2F492u);
  const float a = UNIT(28) * vfx_two_pi;
  // The radius is a whole number from 1 to 18 with the flag and from 1 to 12 without it. The angle
  // is drawn before it, and swapping the two would change the pattern.
  const int32_t r = (u->stats.enchanter_flags & enchanter_bit_0) ? DRAW(28) % 18 + 1 : DRAW(28) % 12 + 1;
  orbit(u, index, (float)r, a, vector2d{0.0f, -0.5f});
  emitter_particle_depth(index, front);
  return 0;
}

EMIT(29) {
  UNUSED_EMIT_ARGS;
  const float speed = signed_speed(29, 0.0349f);
  const uint32_t index = textured(0, world, *p, vector2d{0.0f, 0.0f}, speed, 180, 1.0f, white, 8);
  // This draw is made whether or not its value is used. Either flag then makes one more draw, for
  // a radius of 1 to 12, and when both are set the enchanter's draw wins; without flags the radius
  // is 1 to 8.
  const int32_t d1 = DRAW(29);
  int32_t r = (u->stats.attribute_flags & attribute_bit_20) ? DRAW(29) % 12 : d1 % 8;
  if (u->stats.enchanter_flags & enchanter_bit_0) r = DRAW(29) % 12;
  orbit(u, index, (float)(r + 1), UNIT(29) * vfx_two_pi, vector2d{0.0f, -0.5f});
  emitter_particle_depth(index, front);
  return DRAW(29) % 5;
}

// The dash streaks behind the current client's player.
int32_t emitter_warrior_dash(uint32_t world) {
  const unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return 0;
  // Makes two to four streaks per emission.
  const int32_t count = 2 + DRAW(30) % 3;
  const float h = player->height;
  for (int32_t n = 0; n < count; n++) {
    const uint32_t color = pick(PERCENT(30) < 25, white, 0xFFC0C0C0u);
    // Spreads the streaks over the player's full height: with height 3 at y 20 they start between
    // 18.5 and 21.5.
    const float y = player->position.y - h / 2.0f + UNIT(30) * h;
    const int32_t life = 30 + DRAW(30) % 60;
    // The heading is the player's own sideways force, so with no such force the streaks stay in
    // place while they shrink.
    const uint32_t index = plain(effect_flag_resize, world, vector2d{player->position.x, y},
                                 vector2d{player->forces.x, 0.0f}, 0.005f, life, 0.25f, 0.05f, color, color);
    emitter_particle_depth(index, front);
  }
  return DRAW(30) % 2;
}

EMIT(30) {
  UNUSED_EMIT_ARGS;
  return emitter_warrior_dash(world);
}

EMIT(31) {
  UNUSED_EMIT_ARGS;
  const float x = UNIT(31) * 0.5f - 0.25f;
  const float y = UNIT(31) * 0.5f - 0.25f;
  const vector2d d = random_direction(31);
  const uint32_t color = pick(PERCENT(31) < 25, white, 0xFFC0C0C0u);
  const int32_t life = 30 + DRAW(31) % 60;
  emitter_particle_depth(plain(effect_flag_resize, world, plus(p, x, y), d, 0.05f, life, 0.25f, 0.05f, color, color),
                         front);
  return 0;
}

EMIT(32) {
  UNUSED_EMIT_ARGS;
  const vector2d d = random_direction(32);
  const float speed = UNIT(32) * 0.05f + 0.05f;
  const bool first = PERCENT(32) < 25;
  const uint32_t index = plain(effect_flag_fade | effect_flag_resize, world, *p, d, speed, 15, 0.25f, 0.01f,
                               pick(first, white, 0xFFB71ACCu), pick(first, 0xFFCF37E6u, 0xFF7F0B8Fu));
  emitter_particle_depth(index, front);
  return 0;
}

EMIT(33) {
  UNUSED_EMIT_ARGS;
  for (int32_t n = 0; n < 2; n++) {
    const float dx = UNIT(33) * 0.4f - 0.2f;
    const float a = UNIT(33) * vfx_two_pi;
    const float r = UNIT(33) * 0.3f;
    const vector2d at = plus(p, sinf_d(a) * r, cosf_d(a) * r), direction{dx, -1.0f};
    fire_particle(&at, world, 0.01f, &direction, front);
  }
  // Normally waits 0 to 2 extra steps, and 3 to 5 once the particle count is high, which thins
  // this two-flame effect under load.
  return (num_particles >= busy_particle_count ? 3 : 0) + DRAW(33) % 3;
}

EMIT(34) {
  UNUSED_EMIT_ARGS;
  const vector2d d = random_direction(34);
  spark(world, *p, d, 0.025f, 60, 0.1f, pick(PERCENT(34) < 25, 0xFF9ADCFDu, 0xFF39B1D8u), front);
  return 0;
}

EMIT(35) {
  UNUSED_EMIT_ARGS;
  return green_sparkle(35, u, world, p, 0xFF1EBA4Au, 0xFF12722Eu, true);
}

EMIT(36) {
  UNUSED_EMIT_ARGS;
  const float speed = signed_speed(36, 0.0349f);
  const uint32_t index = textured(0, world, *p, vector2d{0.0f, 0.0f}, speed, 180, 2.0f, white, 22);
  // Either flag is enough for the wide orbit. orbit_radius makes one draw in both cases, so the
  // flags do not shift the later draws.
  const bool wide = (u->stats.paladin_flags & paladin_bit_1) || (u->stats.attribute_flags & attribute_bit_20);
  const int32_t r = orbit_radius(36, wide);
  orbit(u, index, (float)r, UNIT(36) * vfx_two_pi, vector2d{0.0f, -0.5f});
  emitter_particle_depth(index, front);
  return DRAW(36) % 5;
}

EMIT(37) {
  UNUSED_EMIT_ARGS;
  const float w = u->width, h = u->height;
  const float x = p->x - w / 2.0f + UNIT(37) * w;
  // Starts anywhere across the unit's width but only between its position and half its height
  // above it.
  const float y = p->y - UNIT(37) * h / 2.0f;
  const float s = UNIT(37) * 0.5f + 0.5f;
  const int32_t life = 30 + DRAW(37) % 30;
  emitter_particle_depth(textured(0, world, vector2d{x, y}, vector2d{0.0f, -1.0f}, 0.02f, life, s, white, 22), front);
  return 0;
}

// A large sprite behind its unit, following it at half its height.
int32_t halo(unit *u, uint32_t world, const vector2d *p, int32_t texture, int32_t life) {
  // Speed and direction are zero because emitter_attach_to_unit makes the sprite follow the unit
  // instead.
  const uint32_t index = textured(0, world, *p, vector2d{0.0f, 0.0f}, 0.0f, life, 4.0f, white, texture);
  emitter_attach_to_unit(index, u);
  emitter_particle_depth(index, 0.4f);
  return 0;
}

EMIT(38) {
  UNUSED_EMIT_ARGS;
  return halo(u, world, p, 23, 60);
}

EMIT(39) {
  UNUSED_EMIT_ARGS;
  const float a = UNIT(39) * vfx_two_pi;
  const uint32_t color = pick(PERCENT(39) < 75, white, 0xFFFF0000u);
  const float r = UNIT(39) * 4.0f + 4.0f;
  const float s = sinf_d(a), c = cosf_d(a);
  emitter_particle_depth(textured(0, world, plus(p, s * r, c * r), vector2d{-s, -c}, 0.1f, 60, 2.0f, color, 26), front);
  return 0;
}

EMIT(40) {
  UNUSED_EMIT_ARGS;
  // n is both the life and the measure of the starting distance. With 20 the sparks start 4.0 out
  // and cover 20 steps of 0.2, so they reach the centre just as they end. This is the burst of
  // emit_23 run backwards.
  const int32_t n = 15 + DRAW(40) % 15;
  for (int32_t k = 0; k < 5; k++) {
    const float a = UNIT(40) * vfx_two_pi;
    const uint32_t color = pick(PERCENT(40) < 25, gold, amber);
    const float s = sinf_d(a), c = cosf_d(a), reach = (float)n * 0.2f;
    spark(world, plus(p, s * reach, c * reach), vector2d{-s, -c}, 0.2f, n, 0.15f, color, front);
  }
  return 0;
}

EMIT(41) {
  UNUSED_EMIT_ARGS;
  return halo(u, world, p, 27, 180);
}

EMIT(42) {
  UNUSED_EMIT_ARGS;
  const float speed = signed_speed(42, 0.0349f);
  const uint32_t color = pick(PERCENT(42) < 25, pale, orange);
  const uint32_t index = plain(0, world, *p, vector2d{0.0f, 0.0f}, speed, 180, 0.25f, 0.25f, color, color);
  // Radii run from 2 to 30 and need not be whole numbers, unlike those from orbit_radius.
  const float r = UNIT(42) * 28.0f + 2.0f;
  orbit(u, index, r, UNIT(42) * vfx_two_pi, vector2d{0.0f, -0.5f});
  emitter_particle_depth(index, front);
  return DRAW(42) % 5;
}

// Parameters other than 2, 3 and 4 give white, including the 0 an emitter starts with.
uint32_t familiar_colour(uint32_t parameter) {
  switch (parameter) {
    case 2:
      return 0xFFFF8800u;
    case 3:
      return 0xFF9ADCFDu;
    case 4:
      return 0xFFD2EDF9u;
    default:
      return white;
  }
}

EMIT(43) {
  UNUSED_EMIT_ARGS;
  const uint32_t color = PERCENT(43) < 50 ? familiar_colour(em->parameter) : white;
  // The large flash comes only with the first emission. This works because step_emitter raises
  // emissions after the emit function has returned.
  if (em->emissions == 0) {
    const uint32_t flash = effect_spawn_textured(effect_flag_fade, world, *p, vector2d{0.0f, 0.0f}, 0.0f, 10, 16.0f,
                                                 16.0f, color, 0xFF404040u, 27);
    emitter_attach_to_unit(flash, u);
    emitter_particle_depth(flash, front);
  }
  for (int32_t n = 0; n < 3; n++) {
    const float a = UNIT(43) * vfx_two_pi;
    spark(world, *p, vector2d{sinf_d(a), cosf_d(a)}, 0.1333f, 60, 0.1f, color, front);
  }
  const float speed = signed_speed(43, 0.1333f);
  const uint32_t index = plain(0, world, *p, vector2d{0.0f, 0.0f}, speed, 60, 0.1f, 0.1f, color, color);
  orbit(u, index, 8.0f, UNIT(43) * vfx_two_pi, vector2d{0.0f, -0.5f});
  emitter_particle_depth(index, front);
  return DRAW(43) % 3;
}

EMIT(44) {
  UNUSED_EMIT_ARGS;
  const float a = UNIT(44);
  const float j = UNIT(44) * 1.5f - 0.75f;
  // About one flame in ten is placed behind the unit instead of in front of it.
  const float depth = PERCENT(44) < 10 ? 0.1f : -0.35f;
  // j moves the flame along a line that tilts with the unit's sideways force. With a force of 1
  // and j 0.5 the flame starts 0.5 to the right and 0.5 up; with no force the line is level.
  const vector2d at{p->x + j, p->y - j * u->forces.x}, direction{sinf_d(a * vfx_two_pi) * 0.5f, -1.0f};
  fire_particle(&at, world, 0.025f, &direction, depth);
  return 1 + DRAW(44) % 3;
}

EMIT(45) {
  UNUSED_EMIT_ARGS;
  const float speed = signed_speed(45, 0.0698f);
  const uint32_t color = three_way(45, 0xFF8DB0D9u, 0xFF386AA7u);
  const uint32_t index = textured(0, world, *p, vector2d{0.0f, 0.0f}, speed, 180, 1.0f, color, 29);
  orbit(u, index, 2.0f, UNIT(45) * vfx_two_pi, vector2d{0.0f, -0.5f});
  emitter_particle_depth(index, front);
  return 0;
}

EMIT(46) {
  UNUSED_EMIT_ARGS;
  return halo(u, world, p, 27, 60);
}

EMIT(47) {
  UNUSED_EMIT_ARGS;
  const float e = UNIT(47) * 2.0f - 1.0f;
  const float f = UNIT(47) * 2.0f - 1.0f;
  const bool outwards = PERCENT(47) >= 50;
  // About half the particles start at the centre and fly out along (e, f); the others start at
  // twice that offset and fly back in. With e 0.5 and f -1, an inward one starts 1 right and 2 up
  // and heads (-0.5, 1).
  const vector2d at = outwards ? *p : plus(p, e * 2.0f, f * 2.0f);
  const vector2d direction = outwards ? vector2d{e, f} : vector2d{-e, -f};
  const uint32_t color = pick(PERCENT(47) < 70, 0xFFFFF08Au, 0xFF606060u);
  const uint32_t index = plain(0, world, at, direction, 0.025f, 60, 0.1f, 0.1f, color, color);
  // Depths run from -0.1 to 0.2, so the particles pass both before and behind the unit.
  emitter_particle_depth(index, UNIT(47) * 0.3f - 0.1f);
  return 0;
}

EMIT(48) {
  UNUSED_EMIT_ARGS;
  const float a = UNIT(48);
  const float offset = UNIT(48) - 0.5f;
  const vector2d at = plus(p, offset, 0.0f), direction{sinf_d(a * vfx_two_pi) * 0.5f, -1.0f};
  smoke_particle(&at, world, 0.02f, &direction, -0.1f);
  return 1 + DRAW(48) % 3;
}

EMIT(49) {
  UNUSED_EMIT_ARGS;
  return four_colour_spark(49, world, p, four_colours[1]);
}
EMIT(50) {
  UNUSED_EMIT_ARGS;
  return four_colour_spark(50, world, p, four_colours[2]);
}
EMIT(51) {
  UNUSED_EMIT_ARGS;
  return four_colour_spark(51, world, p, four_colours[3]);
}
EMIT(52) {
  UNUSED_EMIT_ARGS;
  return four_colour_spark(52, world, p, four_colours[4]);
}
EMIT(53) {
  UNUSED_EMIT_ARGS;
  return four_colour_spark(53, world, p, four_colours[5]);
}

// The emit functions by type, bound into the image by emitters_image_init.
constexpr emitter_function emit_rows[num_emitter_types] = {
    emit_0,  emit_1,  emit_2,  emit_3,  emit_4,  emit_5,  emit_6,  emit_7,  emit_8,  emit_9,  emit_10,
    emit_11, emit_12, emit_13, emit_14, emit_15, emit_16, emit_17, emit_18, emit_19, emit_20, emit_21,
    emit_22, emit_23, emit_24, emit_25, emit_26, emit_27, emit_28, emit_29, emit_30, emit_31, emit_32,
    emit_33, emit_34, emit_35, emit_36, emit_37, emit_38, emit_39, emit_40, emit_41, emit_42, emit_43,
    emit_44, emit_45, emit_46, emit_47, emit_48, emit_49, emit_50, emit_51, emit_52, emit_53};

// ---- the pool and the list ----

// This and held stay out of the crash trace's function log (a failed check reports its function by
// name).
__attribute__((no_instrument_function)) bool pool_ok() { return KVT_ASSERT(emitters); }

// The record of an id for the setters: null (reported) out of range or not holding the id.
__attribute__((no_instrument_function)) emitter_data *held(uint32_t emitter_id) {
  if (!pool_ok() || !KVT_ASSERT(emitter_id < max_emitters)) return nullptr;
  emitter_data *em = &emitters[emitter_id];
  // A freed record holds -1 and is caught here. A record that has since been given to another
  // emitter holds the same id again, so owners must drop an id when they remove its emitter.
  if (!KVT_ASSERT_TEXT(em->id == (int32_t)emitter_id, "emitters[ emitter_id ].id == emitter_id")) return nullptr;
  return em;
}

// New emitters go to the front, which a walk in process_emitters has already passed. One created
// during a step is therefore first run in the next step.
void link_head(int32_t slot) {
  emitter_data &em = emitters[slot];
  em.previous = -1;
  em.next = active_emitter_list;
  if (active_emitter_list >= 0) emitters[active_emitter_list].previous = slot;
  active_emitter_list = slot;
}

void unlink(int32_t slot) {
  emitter_data &em = emitters[slot];
  // With no predecessor the record is either the head or not on the list at all. The head moves
  // only in the first case, so a record that is already off the list leaves it untouched.
  if (em.previous >= 0)
    emitters[em.previous].next = em.next;
  else if (active_emitter_list == slot)
    active_emitter_list = em.next;
  if (em.next >= 0) emitters[em.next].previous = em.previous;
  // With both links cleared, unlinking the record a second time changes nothing.
  em.previous = em.next = -1;
}

void free_slot(int32_t slot) {
  unlink(slot);
  emitters[slot].id = -1;
  emitters[slot].unit_id = invalid_id;
}

// A free slot from the cursor on (at most 4096 tests), or -1.
int32_t find_free_slot() {
  int32_t slot = emitter_cursor;
  for (int32_t tests = 0; tests < max_emitters; tests++, slot = (slot + 1) % max_emitters) {
    // Brings a cursor outside the pool back to 0 before it is used as an index.
    if (slot < 0 || slot >= max_emitters) slot = 0;
    if (emitters[slot].id == -1) return slot;
  }
  return -1;
}

// One emission of an emitter that is due; the extra delay its function answered.
int32_t emit(emitter_data *em) {
  if (!KVT_ASSERT_TEXT(em->unit_id != invalid_id, "emitter->unit_id != invalid_id")) return 0;
  unit *u = unit_from_id(em->unit_id);
  if (!KVT_ASSERT(u)) return 0;
  // When the type's definition does not attach, or there is none, the offset is taken as a
  // position in the world itself. Otherwise it is added to the unit's current position, so the
  // source moves with the unit.
  const bool attach = emitter_definitions && em->emitter_type < num_emitter_definitions &&
                      emitter_definitions[em->emitter_type].attach_unit;
  const vector2d at = attach ? vector2d{u->position.x + em->offset.x, u->position.y + em->offset.y} : em->offset;
  return emitter_functions[em->emitter_type](em, u, u->world_id, &at);
}

int32_t row_rate(int32_t type) {
  // A missing table or row counts as rate 0. If the emit function then also answers 0, the timer
  // stays at 0 and the emitter never emits again.
  return emitter_definitions && type < num_emitter_definitions ? emitter_definitions[type].rate : 0;
}

// One emitter's step; false when the record was bad (reported and taken off the list).
bool step_emitter(int32_t slot) {
  emitter_data *em = &emitters[slot];
  if (!KVT_ASSERT_TEXT(em->id != -1, "emitter->id != invalid_id")) {
    // A free record has no unit to clean up, so taking it off the list is enough.
    unlink(slot);
    return false;
  }
  if (!KVT_ASSERT(em->emitter_type >= 0 && em->emitter_type < num_emitter_types)) {
    emitter_remove((uint32_t)slot);
    // emitter_remove returns without freeing when the unit does not list the emitter. The record
    // is then freed here, otherwise the bad type would be reported again on every step.
    if (emitters[slot].id != -1) free_slot(slot);
    return false;
  }
  // A paused emitter keeps both its life and its timer, so it resumes where it stopped.
  if (em->paused) return true;
  // A life of 0 or less has no limit. Life is counted before the timer, so the step that ends an
  // emitter emits nothing: a life of 3 gives at most two emissions.
  if (em->life > 0 && --em->life == 0) {
    emitter_remove((uint32_t)slot);
    return true;
  }
  if (em->timer <= 0 || --em->timer != 0) return true;
  // With rate 3 and an answer of 2 the timer is 5, so the next emission comes on the fifth step
  // from now.
  em->timer = emit(em) + row_rate(em->emitter_type);
  em->emissions++;
  return true;
}

}  // namespace

void emitters_image_init() {
  for (int t = 0; t < num_emitter_types; t++) emitter_functions[t] = emit_rows[t];
  // Zero would name record 0 as the head, so the empty list has to be set explicitly.
  active_emitter_list = -1;
}

void emitters_init() {
  // A second call without emitters_free is reported and keeps the existing pool, so live emitters
  // are not lost.
  if (!KVT_ASSERT(emitters == NULL)) return;
  emitters = (emitter_data *)KUV_MALLOC((int)(sizeof(emitter_data) * max_emitters), "emitters");
  if (!KVT_ASSERT(emitters)) return;
  for (emitter_data *em = emitters; em < emitters + max_emitters; em++) {
    *em = emitter_data{};
    // find_free_slot looks for -1; a record left at 0 would count as in use.
    em->id = -1;
    em->unit_id = invalid_id;
    em->previous = em->next = -1;
  }
  active_emitter_list = -1;
  emitter_cursor = 0;
}

void emitters_free() {
  if (!KVT_ASSERT(emitters)) return;
  kuv_free(emitters);
  // Clearing the pointer makes process_emitters return at once and lets emitters_init run again.
  // The units' emitter_ids are not touched here.
  emitters = nullptr;
  active_emitter_list = -1;
}

// Nothing is written until the pool, the unit and the unit's own table have all been found to have
// room, so a refused emitter leaves no trace. A full pool or table answers invalid_id without a
// report, while bad arguments are reported.
uint32_t emitter_create(uint32_t unit_id, int32_t emitter_type, vector2d offset, int32_t life) {
  if (!KVT_ASSERT(unit_id != invalid_id) || !KVT_ASSERT(emitter_type >= 0) ||
      !KVT_ASSERT(emitter_type < num_emitter_types) || !pool_ok())
    return invalid_id;
  const int32_t slot = find_free_slot();
  if (slot < 0) return invalid_id;
  unit *u = unit_from_id(unit_id);
  if (!KVT_ASSERT(u)) return invalid_id;
  int32_t place = 0;
  while (place < max_emitters_per_unit && u->emitter_ids[place] != invalid_id) place++;
  if (place == max_emitters_per_unit) return invalid_id;
  u->emitter_ids[place] = (uint32_t)slot;
  emitter_data &em = emitters[slot];
  em.emitter_type = emitter_type;
  em.id = slot;
  em.unit_id = unit_id;
  em.paused = false;
  // A timer of 1 is due on the emitter's first step, so it emits without waiting for its rate.
  em.timer = 1;
  em.offset = offset;
  em.life = life;
  em.emissions = 0;
  em.parameter = 0;
  link_head(slot);
  // Starts the next search past this record, so a record freed soon after is not handed out again
  // at once.
  emitter_cursor = (slot + 1) % max_emitters;
  return (uint32_t)slot;
}

uint32_t emitter_create(uint32_t unit_id, int32_t emitter_type, float x_offset, float y_offset, int32_t life) {
  return emitter_create(unit_id, emitter_type, vector2d{x_offset, y_offset}, life);
}

void emitter_remove(uint32_t emitter_id) {
  // invalid_id is accepted quietly, which lets emitter_remove_all_from_unit pass the empty entries
  // of a unit's table.
  if (emitter_id == invalid_id || !pool_ok()) return;
  if (!KVT_ASSERT(emitter_id < max_emitters)) return;
  emitter_data &em = emitters[emitter_id];
  if (!KVT_ASSERT_TEXT(em.id == (int32_t)emitter_id, "emitters[ emitter_id ].id == emitter_id")) return;
  if (!KVT_ASSERT_TEXT(em.unit_id != invalid_id, "emitters[ emitter_id ].unit_id != invalid_id")) return;
  unit *u = unit_from_id(em.unit_id);
  if (!KVT_ASSERT(u)) {
    // The unit went without removing its emitters: its ids cannot be cleared, the emitter still ends.
    free_slot((int32_t)emitter_id);
    return;
  }
  int32_t index = 0;
  while (index < max_emitters_per_unit && u->emitter_ids[index] != emitter_id) index++;
  // If the unit does not list this emitter, neither the table nor the record is changed.
  if (!KVT_ASSERT(index < max_emitters_per_unit)) return;
  u->emitter_ids[index] = invalid_id;
  free_slot((int32_t)emitter_id);
}

void emitter_remove_all_from_unit(uint32_t unit_id) {
  if (!KVT_ASSERT(unit_id != invalid_id)) return;
  unit *u = unit_from_id(unit_id);
  if (!KVT_ASSERT(u)) return;
  // Each removal clears its own entry without shifting the others, so counting up through the
  // table misses none.
  for (int32_t i = 0; i < max_emitters_per_unit; i++) emitter_remove(u->emitter_ids[i]);
}

void emitter_set_param(uint32_t emitter_id, uint32_t value) {
  if (emitter_id == invalid_id) return;
  if (emitter_data *em = held(emitter_id)) em->parameter = value;
}

void emitter_activate(uint32_t emitter_id) {
  if (emitter_data *em = held(emitter_id)) em->paused = false;
}

// The emitter stays on the active list and in the unit's table; it still takes up a record until
// it is removed.
void emitter_deactivate(uint32_t emitter_id) {
  if (emitter_data *em = held(emitter_id)) em->paused = true;
}

void process_emitters() {
  if (!emitters) return;
  int32_t slot = active_emitter_list;
  // The step limit ends the walk even if damaged links formed a loop.
  for (int32_t steps = 0; slot >= 0 && slot < max_emitters && steps < max_emitters; steps++) {
    // Read before the step, because an emitter that ends during it has its links set to -1 and the
    // rest of the list would be skipped.
    const int32_t next = emitters[slot].next;
    step_emitter(slot);
    slot = next;
  }
}
