// Leaves and fireworks of the surface.
#include "environment/g_leaves.h"

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/environment_local.h"
#include "environment/g_environment.h"
#include "items/item_defs.h"
#include "sound/ec_fmod.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

// Runs the surface's drifting leaves and its fireworks as two state machines over fixed record
// pools, where the mode field tells whether a record is taken. A leaf step moves a record and
// pushes its colour to its particle, then ages it through fade in, shown and fade out until the
// record is free again. A firework goes from idle to rising to exploding and back, and its burst
// is handed to the shared effect particles. The pools must be reset before the first step, because
// a zeroed mode would read as fading in or rising.
KVT_STATE leaf_record leaves[max_leaves];
KVT_STATE firework_record fireworks[max_fireworks];

namespace {

// clang-format off
constexpr uint32_t spring_leaf_colours[4]      = {0xFFDF9FA7u, 0xFFE1EE32u, 0xFFF4D8CDu, 0xFFCC6671u};
constexpr uint32_t summer_butterfly_colours[4] = {0xFFE49A20u, 0xFFFEFEFEu, 0xFFD8E43Eu, 0xFF7F1CCCu};
constexpr uint32_t autumn_leaf_colours[5]      = {0xFF651D1Du, 0xFF7D1515u, 0xFF895936u, 0xFF893636u, 0xFF452D2Du};
constexpr uint32_t firework_colours[6]         = {0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u};
// clang-format on
constexpr float two_pi = 6.283185f;
// Alpha moves by one a step, so 256 steps just cover 0 to 255; a shorter fade would also need a
// larger alpha step.
constexpr int32_t leaf_fade_steps = 256;
constexpr int32_t frame_petal = 19, frame_leaf = 4, frame_butterfly = 20;
constexpr uint32_t firework_trail_kind = 36;
constexpr uint32_t firework_spark_flags = 0x210;

// The palette's top byte is masked off so that alpha alone decides the fade: alpha 128 with
// 0xFF7D1515 gives 0x807D1515.
uint32_t leaf_colour(const leaf_record &l) { return (uint32_t)l.alpha << 24 | (l.colour & 0x00FFFFFFu); }

// The season's look of a new leaf: its colour (and a butterfly's wander) and its frame.
int32_t leaf_dress(leaf_record &l) {
  switch (current_season) {
    case season_spring:
      l.flutter = false;
      l.colour = spring_leaf_colours[KVT_RAND() % 4];
      return frame_petal;
    case season_summer:
      l.flutter = true;
      l.colour = summer_butterfly_colours[KVT_RAND() % 4];
      l.wander_x = ENV_FRACTION() * 2.0f - 1.0f;
      l.wander_y = 0.0f;
      return frame_butterfly;
    default:
      l.flutter = false;
      l.colour = autumn_leaf_colours[KVT_RAND() % 5];
      return frame_leaf;
  }
}

void leaf_move(leaf_record &l) {
  if (l.flutter) {
    // Life 15 to 8 shows frame 21 and 7 to 0 shows frame 20; life falls only while the leaf is
    // shown, so the wings rest during both fades.
    if (l.particle != invalid_id) particle_set_texture(l.particle, frame_butterfly + (l.life / 8) % 2);
    l.position.x += l.wander_x * l.speed;
    if (KVT_RAND() % 1000 <= 9) l.wander_x = ENV_FRACTION() * 2.0f - 1.0f;
  } else {
    l.position.x += l.speed;
  }
  if (l.position.x >= 512.0f) l.position.x -= 512.0f;
  // The height is worked out afresh from base_y, so the bobbing never adds up to a drift. With a
  // phase speed of 0.01 to 0.06 one swing takes about 105 to 628 steps.
  l.position.y = (float)kvt_sin((double)l.phase) * l.amplitude + l.base_y;
  l.phase += l.phase_speed;
  if (l.phase >= two_pi) l.phase -= two_pi;
  if (l.particle != invalid_id) particle_set_color(l.particle, leaf_colour(l));
}

void leaf_age(leaf_record &l) {
  switch (l.mode) {
    case leaf_mode_fade_in:
      l.fade_counter -= 1;
      l.alpha = l.alpha + 1 < 255 ? l.alpha + 1 : 255;
      if (l.fade_counter == 0) l.mode = leaf_mode_shown;
      return;
    case leaf_mode_shown:
      l.life -= 1;
      l.alpha = 255;
      if (l.life == 0) {
        l.fade_counter = leaf_fade_steps;
        l.mode = leaf_mode_fade_out;
      }
      return;
    default:
      KVT_ASSERT_TEXT(l.mode == leaf_mode_fade_out, "leaves[i].mode == leaf_mode_fade_out");
      l.alpha = l.alpha - 1 > 0 ? l.alpha - 1 : 0;
      l.fade_counter -= 1;
      if (l.fade_counter <= 0) {
        // The particle has to go before the record is marked free: spawn_leaf overwrites the
        // stored id, and the old particle could then no longer be removed from here.
        if (l.particle != invalid_id) particle_remove(l.particle);
        l.particle = invalid_id;
        l.mode = leaf_mode_free;
      }
  }
}

bool firework_index_ok(int32_t i) {
  return KVT_ASSERT_TEXT(i >= 0, "i >= 0") && KVT_ASSERT_TEXT(i < max_fireworks, "i < max_fireworks");
}

void firework_particle(const firework_record &f, uint32_t colour) {
  vector2d direction;
  float speed = 0.25f;
  // About half of the sparks get a unit direction and a speed of 0.15 to 0.25, which makes a ring.
  // The others aim at a point in a square with a fixed 0.25, so one towards a corner flies at up
  // to about 0.35.
  if (KVT_RAND() % 100 < 50) {
    const float angle = two_pi * ENV_FRACTION();
    direction = vector2d{(float)kvt_sin((double)angle), (float)kvt_cos((double)angle)};
    speed = 0.15f + 0.1f * ENV_FRACTION();
  } else {
    direction.x = ENV_FRACTION() * 2.0f - 1.0f;
    direction.y = ENV_FRACTION() * 2.0f - 1.0f;
  }
  if (num_effect_particles >= max_effect_particles) return;
  effect_particle_data &ep = effect_particles[num_effect_particles];
  ep.flags = firework_spark_flags;
  ep.world_id = world_main;
  ep.position = vector2d{f.x, f.y};
  ep.direction = direction;
  ep.speed = speed;
  ep.life_total = ep.life_left = 120 + KVT_RAND() % 15;
  ep.size_start = ep.size_end = 0.25f;
  ep.color_start = 0xFFFFFFFFu;
  ep.color_end = colour;
  ep.special = firework_spark_update;
  ep.particle_id = particle_plain_add(world_main, &ep.position, 0xFFFFFFFFu, 0.25f, 0.25f);
  // The slot is counted only at the very end, so a spark that got no particle leaves it to be
  // overwritten by the next one.
  if (ep.particle_id == invalid_id) return;
  particle_set_depth(ep.particle_id, -10.0f);
  particle_set_unlit(ep.particle_id);
  num_effect_particles++;
}

}  // namespace

// Forgets the particle ids without removing the particles, so a call while leaves are flying would
// lose the handles needed to remove them.
void leaves_and_fireworks_reset() {
  for (leaf_record &l : leaves) {
    l.mode = leaf_mode_free;
    l.particle = invalid_id;
  }
  for (firework_record &f : fireworks) f.mode = firework_mode_idle;
}

void spawn_leaf(bool shown) {
  if (current_season == season_winter) return;
  leaf_record *free_leaf = nullptr;
  for (leaf_record &l : leaves)
    if (l.mode == leaf_mode_free) {
      free_leaf = &l;
      break;
    }
  if (!free_leaf) return;
  leaf_record &l = *free_leaf;
  l.mode = shown ? leaf_mode_shown : leaf_mode_fade_in;
  l.base_y = ENV_FRACTION() * 40.0f - 20.0f + dungeon_get_average_depth(world_main);
  l.position.x = (float)(KVT_RAND() % 512) + 0.5f;
  l.speed = 0.05f + 0.1f * ENV_FRACTION();
  l.phase = ENV_FRACTION() * two_pi;
  l.amplitude = 0.5f + 1.5f * ENV_FRACTION();
  l.phase_speed = 0.01f + 0.05f * ENV_FRACTION();
  l.fade_counter = leaf_fade_steps;
  // The position must be complete before the particle is made, because the particle is given its
  // address.
  l.position.y = (float)kvt_sin((double)l.phase) * l.amplitude + l.base_y;
  l.life = KVT_RAND() % 600 + 600;
  l.alpha = shown ? 255 : 0;
  // Has to come before leaf_dress, which gives a butterfly its first sideways wander.
  l.wander_x = l.wander_y = 0.0f;
  const int32_t frame = leaf_dress(l);
  l.particle = particle_textured_add(world_main, &l.position, leaf_colour(l), frame);
  // The record stays taken and lives out its life unseen, which is why the step functions test the
  // particle id before using it.
  if (l.particle == invalid_id) return;
  particle_set_depth(l.particle, -5.0f);
  const float size = 0.5f + 0.5f * ENV_FRACTION();
  particle_set_width_height(l.particle, size, size);
}

void leaf_effect_update() {
  int32_t count = 0;
  for (leaf_record &l : leaves) {
    if (l.mode == leaf_mode_free) {
      // Each free record has a 5 percent chance a step. The new leaf lands in the first free
      // record, which is this one or an earlier one, so it first moves in the next step.
      if (KVT_RAND() % 1000 <= 49) {
        spawn_leaf(false);
        count++;
      }
      continue;
    }
    count++;
    leaf_move(l);
    leaf_age(l);
  }
  if (current_season == season_winter) return;
  for (; count < leaves_wanted; count++) spawn_leaf(false);
}

void firework_launch() {
  if (!KVT_ASSERT_TEXT(game_globals.client != nullptr, "game_globals.client")) return;
  firework_record *f = nullptr;
  for (firework_record &r : fireworks)
    if (r.mode == firework_mode_idle) {
      f = &r;
      break;
    }
  if (!f) return;
  f->mode = firework_mode_rising;
  const ibox view = dungeon_get_client_view_index(game_globals.client->client_id);
  // The launch range reaches six columns past the left edge: a view from 100 to 160 gives a width
  // of 72 and columns 94 to 165 before wrapping.
  const int32_t width = view.lr.x - view.ul.x + 12;
  const int32_t offset = width != 0 ? KVT_RAND() % width : 0;
  const int32_t column = environment_wrap_column(view.ul.x + offset - 6);
  f->x = (float)column + 0.5f;
  f->y = (float)(environment_surface_row(column, tile_layer_back) - 1);
  f->speed = 0.25f + 0.05f * ENV_FRACTION();
  f->direction_x = 0.2f * ENV_FRACTION() - 0.1f;
  f->direction_y = -1.0f;
  f->trail_counter = 0;
  channel_play(firework_launch_sound, 1.0f);
}

void firework_shooting(int32_t i) {
  if (!firework_index_ok(i)) return;
  firework_record &f = fireworks[i];
  f.x += f.speed * f.direction_x;
  f.y += f.speed * f.direction_y;
  // A start speed of 0.25 to 0.30 falls below 0.02 after about 77 to 94 steps, some 10 to 15 rows
  // up. The burst itself follows in the next fireworks_update pass.
  f.speed -= 0.003f;
  if (f.speed < 0.02f) {
    f.mode = firework_mode_explode;
    return;
  }
  if (++f.trail_counter < 4) return;
  f.trail_counter = 0;
  const vector2d at{f.x, f.y}, still{0.0f, 0.0f};
  const uint32_t p =
      emitter_particle(firework_trail_kind, world_main, &at, &still, 0.0f, 30, 0.5f, 0.1f, 0x80808080u, 0);
  emitter_particle_depth(p, -10.0f);
}

void firework_explode(int32_t i) {
  if (!firework_index_ok(i)) return;
  firework_record &f = fireworks[i];
  if (!KVT_ASSERT_TEXT(f.mode == firework_mode_explode, "fireworks[i].mode == firework_mode_explode")) return;
  channel_play(firework_burst_sound, 1.0f);
  const uint32_t colour = firework_colours[KVT_RAND() % 6];
  const int32_t sparks = KVT_RAND() % 32 + 16;
  for (int32_t s = 0; s < sparks; s++) firework_particle(f, colour);
  f.mode = firework_mode_idle;
}

void fireworks_update() {
  for (int32_t i = 0; i < max_fireworks; i++) {
    if (fireworks[i].mode == firework_mode_rising)
      firework_shooting(i);
    else if (fireworks[i].mode == firework_mode_explode)
      firework_explode(i);
  }
}
