// Effect particles: the ageing pass, full tables, the motion kinds, the callbacks, the bad-record
// mend, and a golden draw trace per generator.
#include <cmath>
#include <cstring>

#include "player/player_local.h"
#include "support/assert_log.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "vfx_fixture.h"

namespace {

class effects_test : public vfx_test {
 protected:
  // Fills the table up to n live particles of the given life with plain render particles.
  static void fill_to(int32_t n, int32_t life = 50) {
    // This local position is needed because the shared one is declared after the class. Speed 0
    // and equal start and end sizes keep the filler particles inert.
    const vector2d at{100.5f, 50.5f}, still{0.0f, 0.0f};
    // The loop ends only when the count reaches n, so n must fit the effect table and the render
    // pool must have room for the additions.
    while (num_effect_particles < n)
      emitter_particle(0, 0, &at, &still, 0.0f, life, 0.1f, 0.1f, 0xFFFFFFFFu, 0xFFFFFFFFu);
  }
};

const vector2d at{100.5f, 50.5f};

// Removal moves the last record into the freed slot. A pass that then stepped on would skip the
// moved record, and one that processed it twice would age it twice; both show up in the lives
// left.
TEST_F(effects_test, each_survivor_ages_once_per_step_when_others_die) {
  // Lives 1, 5, 1, 7, 1: the dead are replaced by the last records in their slots, which are aged
  // in the same pass.
  const int32_t lives[] = {1, 5, 1, 7, 1};
  const vector2d still{0.0f, 0.0f};
  for (int32_t life : lives) emitter_particle(0, 0, &at, &still, 0.0f, life, 0.1f, 0.1f, 0xFFFFFFFFu, 0xFFFFFFFFu);
  process_effect_particles();
  // The three particles with life 1 die in this pass, and the other two go from 5 to 4 and from 7
  // to 6.
  ASSERT_EQ(num_effect_particles, 2);
  EXPECT_EQ(num_particles, 2);
  int32_t left[2] = {effect_particles[0].life_left, effect_particles[1].life_left};
  // The order of the survivors depends on how slots were refilled, so they are sorted before
  // comparing.
  if (left[0] > left[1]) std::swap(left[0], left[1]);
  EXPECT_EQ(left[0], 4);
  EXPECT_EQ(left[1], 6);
  // Every render particle still points at its own record's position.
  for (int32_t i = 0; i < num_effect_particles; i++)
    EXPECT_EQ(particles[effect_particles[i].particle_id].position, &effect_particles[i].position);
}

TEST_F(effects_test, a_full_table_stops_generators_before_their_draws) {
  // One place is left of 2048. A spark costs two draws, so five requested sparks give 2 draws
  // instead of 10.
  fill_to(2047);
  EXPECT_EQ(draws([] { bullet_explode(0, &at, 5, 0xFFFFFFFFu, 0xFFFFFFFFu); }), 2);  // one spark
  EXPECT_EQ(num_effect_particles, 2048);
  // With no place left the generator must stop before drawing, because a draw without a particle
  // would shift the random sequence for everything after it.
  EXPECT_EQ(draws([] { bullet_explode(0, &at, 5, 0xFFFFFFFFu, 0xFFFFFFFFu); }), 0);
  const vector2d left{-1.0f, 0.0f};
  EXPECT_EQ(draws([&] { hit_wall_dust(0, &at, &left); }), 1);  // the count is drawn first
  // As with the wall dust, the single draw is the fragment count; no fragment draws follow.
  EXPECT_EQ(draws([] { block_explode(0, &at); }), 1);
  EXPECT_EQ(num_effect_particles, 2048);
}

TEST_F(effects_test, a_full_render_pool_stops_a_generator_without_keeping_the_record) {
  // Here the render pool is the limit, not the effect table: it is filled until one render
  // particle is free.
  for (int i = num_particles; i < max_particles - 1; i++) particle_plain_add(0, &at, 0xFFFFFFFFu, 1, 1);
  bullet_explode(0, &at, 5, 0xFFFFFFFFu, 0xFFFFFFFFu);
  // The first spark takes the last render particle. The second gets none, so its record must not
  // be counted.
  EXPECT_EQ(num_effect_particles, 1);
  EXPECT_EQ(num_particles, 2048);
}

TEST_F(effects_test, the_explosion_runs_its_frames_one_per_four_steps) {
  explosion_particle(&at, 0, 2.5f);
  ASSERT_GE(num_effect_particles, 9);  // the flash and 8 to 11 puffs
  // The flash is the first record the explosion adds, ahead of its puffs.
  const effect_particle_data &flash = effect_particles[0];
  EXPECT_EQ(flash.size_start, 4.0f);
  // The render id is copied because a puff's record can move into slot 0 when the flash dies.
  const uint32_t id = flash.particle_id;
  EXPECT_TRUE(particles[id].unlit);
  EXPECT_GE(particles[id].width, 3.5f);
  EXPECT_LT(particles[id].width, 4.5f);
  std::vector<int32_t> frames;
  for (int step = 0; step < 32; step++) {
    process_effect_particles();
    // The 32nd reading comes after the flash is removed; freeing a render particle leaves its
    // texture field as it was.
    frames.push_back(particles[id].texture);
  }
  // Eight textures, 44 to 51, at four steps each make the 32 steps.
  const std::vector<int32_t> expected = {44, 44, 44, 44, 45, 45, 45, 45, 46, 46, 46, 46, 47, 47, 47, 47,
                                         48, 48, 48, 48, 49, 49, 49, 49, 50, 50, 50, 50, 51, 51, 51, 51};
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(particles[id].particle_type, particle_type_free);  // gone with its 32nd step
}

TEST_F(effects_test, splash_and_gore_come_to_rest_on_the_floor) {
  // The floor's top edge is at y = 52, and y grows downwards, so a resting particle ends just
  // under that value.
  solid(0, 0, 52, 512, 53);  // a floor under row 51
  const vector2d low{100.5f, 51.8f};
  splash(0, &low, 1);
  ASSERT_EQ(num_effect_particles, 1);
  // Splash droplets start at 4 bounces, so a single floor contact brings them to 5, the value at
  // which they lie still.
  EXPECT_EQ(effect_particles[0].bounces, 4);
  // 28 steps stay below the shortest life of 30, so record 0 is sure to be the droplet still.
  for (int step = 0; step < 28; step++) process_effect_particles();  // a droplet lives 30 or more
  const effect_particle_data &drop = effect_particles[0];
  EXPECT_EQ(drop.bounces, 5);  // its first floor contact
  const float resting = drop.position.y;
  EXPECT_GT(resting, 51.8f);
  EXPECT_LT(resting, 52.0f);
  process_effect_particles();
  EXPECT_EQ(drop.position.y, resting);

  // Only the count is reset, so that the gore drop becomes record 0. The droplet's render particle
  // stays in the pool.
  num_effect_particles = 0;
  const vector2d wound{100.5f, 51.5f};
  gore(0, &wound, 1, nullptr);
  for (int step = 0; step < 120; step++) process_effect_particles();  // a drop lives 300 or more
  const effect_particle_data &blood = effect_particles[0];
  EXPECT_EQ(blood.bounces, 5);
  const float sinking = blood.position.y;
  process_effect_particles();
  // Floats near 52 are about 0.000004 apart, so the tolerance has to allow for rounding in both
  // position and difference.
  EXPECT_NEAR(blood.position.y - sinking, 0.001f, 1e-5f);  // sinks 0.001 a step
}

TEST_F(effects_test, a_rain_drop_falls_bounces_once_and_ends_on_the_ground) {
  solid(0, 0, 60, 512, 61);
  const vector2d cloud{100.5f, 55.0f};
  rain_drop(&cloud);
  ASSERT_EQ(num_effect_particles, 1);
  // The speed varies with the seed, so it is remembered and compared instead of being expected as
  // a number.
  const float start_speed = effect_particles[0].fall_speed;
  process_effect_particles();
  EXPECT_EQ(effect_particles[0].fall_speed, start_speed);  // no gravity before the first bounce
  EXPECT_EQ(effect_particles[0].life_left, 99);
  // The count starts at 1 for the step already made, and the limit of 400 ends the loop even if
  // the drop never dies.
  int steps = 1;
  while (num_effect_particles && steps < 400) {
    process_effect_particles();
    steps++;
    if (num_effect_particles && effect_particles[0].bounces == 1) {
      // After its bounce the drop must stay on or above the floor's top edge, which means y no
      // greater than 60.
      EXPECT_LE(effect_particles[0].position.y, 60.0f);
    }
  }
  EXPECT_EQ(num_effect_particles, 0);
}

TEST_F(effects_test, a_landed_blood_drop_runs_down_and_fades) {
  solid(0, 0, 60, 512, 61);
  // The record is built by hand so that the landing happens on a known step. A generator would
  // draw its position and speed.
  effect_particle_data &e = effect_particles[0];
  e = effect_particle_data{};
  e.flags = effect_flag_blood_rain;
  // 59.95 plus a fall of 0.1 passes the floor at 60, so the drop lands in the first step.
  e.position = vector2d{100.5f, 59.95f};
  e.fall_speed = 0.1f;
  e.life_total = e.life_left = 100;
  e.unit_id = invalid_id;
  // The render particle keeps a pointer to the position it is given, so this must be the table
  // record's own field and not a temporary.
  e.particle_id = particle_plain_add(0, &e.position, 0xFF7F1111u, 0.1f, 0.1f);
  num_effect_particles = 1;
  const uint32_t id = e.particle_id;
  process_effect_particles();  // lands
  EXPECT_EQ(e.bounces, 1);
  EXPECT_EQ(particles[id].width, 0.25f);
  // The top byte of the colour is the alpha. Entry i of this list belongs to life 120 - i, with
  // the landing step as entry 0.
  std::vector<uint32_t> alphas{particles[id].color >> 24};
  while (num_effect_particles) {
    process_effect_particles();
    alphas.push_back(particles[id].color >> 24);
  }
  // Alpha stays full down to life 61 and is then four times the life: 60 * 4 = 240, and 1 * 4 = 4
  // in the last step.
  ASSERT_EQ(alphas.size(), 120u);  // the landing step and 119 more
  EXPECT_EQ(alphas[59], 0xFFu);    // life 61
  EXPECT_EQ(alphas[60], 240u);     // life 60
  EXPECT_EQ(alphas[119], 4u);
}

TEST_F(effects_test, records_filled_by_other_subsystems_and_the_shrinking_ring) {
  effect_particle_spawn spawn{};
  spawn.flags = effect_particle_flag_shrink;
  spawn.world_id = 0;
  spawn.position = at;
  spawn.velocity = vector2d{0.0f, -1.0f};
  spawn.speed = 0.05f;
  // Two steps of life show both sizes: the first pass sizes at full life, the second at half.
  spawn.life = 2;
  spawn.start_size = 0.3f;
  spawn.end_size = 0.05f;
  spawn.colour = 0xFF808080u;
  EXPECT_TRUE(effect_particle_add(&spawn));
  ASSERT_EQ(num_effect_particles, 1);
  EXPECT_EQ(particles[effect_particles[0].particle_id].width, 0.3f);
  effect_shrinking_sprite(0, at);
  ASSERT_EQ(num_effect_particles, 2);
  EXPECT_EQ(particles[effect_particles[1].particle_id].texture, 1);
  process_effect_particles();
  // The velocity gives the direction and the speed its length, so one step moves the particle up
  // by 0.05.
  EXPECT_FLOAT_EQ(effect_particles[0].position.y, at.y - 0.05f);
  EXPECT_FLOAT_EQ(particles[effect_particles[1].particle_id].width, 3.0f);  // resized at full life
  // The id is kept because the dust's record dies in the next pass and the ring's record takes its
  // slot.
  const uint32_t dust_id = effect_particles[0].particle_id;
  process_effect_particles();  // size at half life, then gone
  // Half the life is left, so the width is halfway between 0.3 and 0.05, which is 0.175.
  EXPECT_FLOAT_EQ(particles[dust_id].width, (0.3f - 0.05f) * 0.5f + 0.05f);
  EXPECT_EQ(num_effect_particles, 1);
  fill_to(max_effect_particles);
  EXPECT_FALSE(effect_particle_add(&spawn));
}

TEST_F(effects_test, blend_and_heal_edge_cases) {
  // Two equal colours must blend to themselves at any t, so rounding may not shift a channel.
  for (float t : {0.0f, 0.3f, 1.0f}) EXPECT_EQ(effect_blend_color(0x80123456u, 0x80123456u, t), 0x80123456u);
  EXPECT_EQ(effect_blend_color(0xFF000000u, 0xFFFFFFFFu, 1.0f), 0xFFFFFFFFu);
  EXPECT_EQ(effect_blend_color(0xFF000000u, 0xFFFFFFFFu, 0.0f), 0xFF000000u);
  EXPECT_EQ(effect_blend_color(0xFF000000u, 0xFFFFFFFFu, 0.5f), 0xFF808080u);  // -127.5 + 0.5 floors to -127
  // Drops aimed at their own start point live 0 steps and go at the next ageing pass.
  gore_heal(&at, 0, 0.0f, &at);
  EXPECT_EQ(num_effect_particles, 20);
  process_effect_particles();
  EXPECT_EQ(num_effect_particles, 0);
  EXPECT_EQ(num_particles, 0);
}

TEST_F(effects_test, teleport_smoke_takes_its_own_sizes_not_the_previous_occupants) {
  // Slots 0..11 held big particles before; the smoke reuses them.
  for (effect_particle_data &e : effect_particles) e.size_start = e.size_end = 9.0f;
  shadow_teleport_smoke(0, &at);
  ASSERT_EQ(num_effect_particles, 12);
  // One step is enough to resize the render particles, which would bring an old size onto the
  // screen.
  process_effect_particles();
  for (int32_t i = 0; i < 12; i++) {
    EXPECT_GE(effect_particles[i].size_start, 0.15f);
    EXPECT_LT(effect_particles[i].size_start, 0.25f + 1e-6f);
    EXPECT_LT(particles[effect_particles[i].particle_id].width, 0.26f);
  }
}

TEST_F(effects_test, a_bad_record_is_removed_and_the_others_still_move_and_age) {
  fill_to(3, 10);
  // This flag makes the pass call the record's callback, so a null one makes the record unusable.
  effect_particles[1].flags = effect_flag_special;  // no callback
  effect_particles[1].special = nullptr;
  const std::string log = logged_asserts([] { process_effect_particles(); });
  EXPECT_NE(log.find("effect_particles[i].special"), std::string::npos);
  // The bad record is gone, and both neighbours were aged exactly once, from 10 to 9, in the same
  // pass.
  ASSERT_EQ(num_effect_particles, 2);
  EXPECT_EQ(effect_particles[0].life_left, 9);
  EXPECT_EQ(effect_particles[1].life_left, 9);
  // The second kind of bad record claims to follow a unit but names none. Its removal moves the
  // good one into slot 0.
  effect_particles[0].flags = effect_flag_follow_unit;  // without unit
  effect_particles[0].unit_id = invalid_id;
  logged_asserts([] { process_effect_particles(); });
  ASSERT_EQ(num_effect_particles, 1);
  EXPECT_EQ(effect_particles[0].life_left, 8);
  EXPECT_EQ(num_particles, 1);
}

TEST_F(effects_test, orbits_follow_their_unit_and_let_go_when_it_is_gone) {
  unit *u = make_unit(0, 200.0f, 100.0f);
  const vector2d still{0.0f, 0.0f};
  const uint32_t index = emitter_particle(0, 0, &at, &still, 0.1f, 50, 0.1f, 0.1f, 0xFFFFFFFFu, 0xFFFFFFFFu);
  // The orbit has radius 2, start angle 0 and a centre offset of -0.5 in y.
  emitter_particle_circle(u->id, index, 2.0f, 0.0f, vector2d{0.0f, -0.5f});
  process_effect_particles();
  EXPECT_FLOAT_EQ(effect_particles[index].position.x, 200.0f);
  // Angle 0 puts the particle straight below the centre, hence +2. The offset of -0.5 arrives as
  // -1, so it is scaled and not added as it stands.
  EXPECT_FLOAT_EQ(effect_particles[index].position.y, 100.0f + 2.0f - 1.0f);
  // For an orbit this field holds the angle. It grows by the speed of 0.1 after the position is
  // taken, so the first step still uses angle 0.
  EXPECT_FLOAT_EQ(effect_particles[index].fall_speed, 0.1f);
  unit_free(u);
  process_effect_particles();
  // The vanished unit's id is cleared in the record, so a new unit in the same slot cannot pick up
  // the orbit.
  EXPECT_EQ(effect_particles[index].unit_id, invalid_id);
}

TEST_F(effects_test, lightning_from_a_unit_follows_it_for_15_steps) {
  unit *u = make_unit(0, 50.0f, 20.0f);
  const vector2d offset{0.0f, -1.0f}, end{55.0f, 19.0f};
  // The bolt starts at the unit plus the offset, (50, 19), and ends at (55, 19): five long, hence
  // five segments.
  const uint32_t index = emitter_lightning_particle(u->id, &offset, &end);
  ASSERT_NE(index, invalid_id);
  const uint32_t bolt = effect_particles[index].particle_id;
  EXPECT_EQ(particles[bolt].particle_type, particle_type_lightning);
  EXPECT_EQ(particles[bolt].num_segments, 5);
  u->position.x = 52.0f;
  process_effect_particles();
  EXPECT_EQ(effect_particles[index].position.x, 52.0f);
  // The unit moved to x = 52 while the end stayed, so the bolt is three long and is rebuilt with
  // three segments.
  EXPECT_EQ(particles[bolt].num_segments, 3);
  // One step was already made, so these 14 complete the 15.
  for (int step = 1; step < 15; step++) process_effect_particles();
  EXPECT_EQ(num_effect_particles, 0);
  EXPECT_EQ(particles[bolt].particle_type, particle_type_free);
}

TEST_F(effects_test, fire_turns_to_smoke_halfway_and_fades_out) {
  const vector2d up{0.0f, -1.0f};
  fire_particle(&at, 0, 0.01f, &up, -0.35f);
  ASSERT_EQ(num_effect_particles, 1);
  // The life is copied because the turn to smoke replaces life_total in the record.
  const int32_t life = effect_particles[0].life_total;
  EXPECT_GE(life, 90);
  EXPECT_LT(life, 210);
  process_effect_particles();
  EXPECT_EQ(particles[effect_particles[0].particle_id].color, fire_colors[0]);
  while (!(effect_particles[0].flags & effect_flag_resize)) process_effect_particles();
  EXPECT_EQ(effect_particles[0].life_total, effect_particles[0].life_left + 1);  // aged since the turn
  // For a life of 90 the bound is 45 + 2 + 1 = 48 steps left at the turn.
  EXPECT_LE(effect_particles[0].life_left, life / 2 + life / 32 + 1);            // k reaches 16 just before half
  while (num_effect_particles) process_effect_particles();
  EXPECT_EQ(num_particles, 0);
}

// One golden trace per generator from the fixed seed: the tagged sites in order (file:site, runs
// of equal sites counted). Untraced draws (dust's position and direction, the heal angle) are
// not in the trace but are counted.
TEST_F(effects_test, golden_draw_traces) {
  const vector2d left{-1.0f, 0.0f}, up{0.0f, -1.0f};
  struct trace_case {
    const char *name;
    // A plain function pointer takes only lambdas without captures, so the position they use has
    // to be static.
    void (*run)();
    std::vector<std::string> expected;
    int draws;
  };
  static const vector2d here{100.5f, 50.5f};
  (void)left;
  (void)up;
  // The last number counts all draws and can exceed the trace: each of the 20 heal drops has one
  // untraced draw, so 60 traced become 80.
  const trace_case cases[] = {
      {"bullet_explode 3", [] { bullet_explode(0, &here, 3, 0xFFFFFFFFu, 0xFF404040u); }, {"g_effects.cpp:11 x6"}, 6},
      {"dust 2, extra life 5", [] { dust(0, &here, 2, 0xFFFFEE79u, false, 5); }, {"g_effects.cpp:12 x4"}, 8},
      {"block_explode (3 fragments)", [] { block_explode(0, &here); }, {"g_effects.cpp:15 x10"}, 10},
      {"rain_drop", [] { rain_drop(&here); }, {"g_effects.cpp:17 x2"}, 2},
      {"gore_heal", [] { gore_heal(&here, 0, 0.5f, &here); }, {"g_effects.cpp:19 x60"}, 80},
      {"shadow_teleport_smoke", [] { shadow_teleport_smoke(0, &here); }, {"g_effects.cpp:14 x60"}, 60},
  };
  for (const trace_case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same seed and empty tables, so its trace does not depend on the
    // cases before it.
    KVT_native_set_seed(20261217u);
    num_effect_particles = 0;
    for (particle_data &p : particles) p.particle_type = particle_type_free;
    num_particles = 0;
    int n = 0;
    // Nesting the two helpers gets the trace and the full draw count from a single run of the
    // generator.
    const std::vector<std::string> got = trace([&] { n = draws(c.run); });
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(n, c.draws);
  }
}

TEST_F(effects_test, golden_draw_traces_of_seed_dependent_counts) {
  // Counts drawn from the seed: 7 dust puffs of a wall hit (count, then radius, angle, life and
  // size each); the explosion's side, angle and 11 puffs (each its offset, then the smoke's life
  // and end size).
  const vector2d left{-1.0f, 0.0f};
  // One draw for the count and four for each of the 7 puffs make 1 + 7 * 4 = 29.
  EXPECT_EQ(trace([&] { hit_wall_dust(0, &at, &left); }), (std::vector<std::string>{"g_effects.cpp:10 x29"}));
  // The dust consumed draws, so the seed is set again to start the explosion from a known state.
  KVT_native_set_seed(20261217u);
  // The first run holds 5 because the first puff's two offset draws directly follow three others
  // at the same site.
  std::vector<std::string> explosion{"g_effects.cpp:23 x5"};
  for (int puff = 1; puff < 11; puff++) {
    // Each round closes one puff with its smoke draws and opens the next with its offset; the
    // final entry after the loop closes the eleventh.
    explosion.push_back("g_effects.cpp:21 x2");
    explosion.push_back("g_effects.cpp:23 x2");
  }
  explosion.push_back("g_effects.cpp:21 x2");
  EXPECT_EQ(trace([] { explosion_particle(&at, 0, 2.5f); }), explosion);
}

TEST_F(effects_test, a_sleep_mark_rises_drifting_and_grows_from_half_to_double_size) {
  effect_sleep_mark(1, at, -0.5f, 200);
  ASSERT_EQ(num_effect_particles, 1);
  const effect_particle_data &e = effect_particles[0];
  EXPECT_EQ(e.flags, effect_flag_resize);
  EXPECT_EQ(e.world_id, 1u);
  EXPECT_EQ(e.life_total, 200);
  EXPECT_EQ(e.life_left, 200);
  EXPECT_EQ(e.size_start, 0.5f);
  EXPECT_EQ(e.size_end, 2.0f);
  const particle_data &p = particles[e.particle_id];
  EXPECT_EQ(p.texture, 2);
  EXPECT_EQ(p.width, 0.5f);
  EXPECT_EQ(p.height, 0.5f);
  EXPECT_EQ(p.color, 0xFFFFFFFFu);
  process_effect_particles();
  // The mark moves at 0.01 a step along (-0.5, -1), which gives -0.005 in x and -0.01 in y.
  EXPECT_FLOAT_EQ(effect_particles[0].position.x, at.x - 0.005f);
  EXPECT_FLOAT_EQ(effect_particles[0].position.y, at.y - 0.01f);
}

TEST_F(effects_test, a_muzzle_flash_sits_on_the_weapon_end_and_follows_it) {
  struct flash_case {
    const char *name;
    bool wand;
    int32_t hit_points;
    bool table_full;
    int32_t flashes;
  };
  // Each row but the first breaks one condition for a flash: the weapon flag, the hit points or
  // room in the table.
  const flash_case cases[] = {
      {"armed and alive", true, 10, false, 1},
      {"no weapon shown", false, 10, false, 0},
      {"dead", true, 0, false, 0},
      {"table full", true, 10, true, 0},  // last: it leaves the table full
  };
  for (const flash_case &c : cases) {
    SCOPED_TRACE(c.name);
    unit *player = make_unit(0, 100.5f, 50.5f, unit_type_player);
    ASSERT_NE(player, nullptr);
    if (c.wand) player->flags |= unit_flag_wand;
    player->stats.hit_points = c.hit_points;
    // The unit's custom data is read as the player's record, where the weapon end and its angle
    // are kept.
    pcd_data *pcd = reinterpret_cast<pcd_data *>(player->custom_data);
    pcd->wand_tip_position = vector2d{101.25f, 49.0f};
    pcd->wand_angle = 0.5f;
    if (c.table_full) fill_to(max_effect_particles, 50);
    // Particles of earlier cases are still live, so each case counts from its own starting point,
    // which is also the index of its flash.
    const int32_t before = num_effect_particles;
    muzzle_flash(player->id);
    ASSERT_EQ(num_effect_particles - before, c.flashes);
    if (!c.flashes) continue;
    const effect_particle_data &e = effect_particles[before];
    EXPECT_EQ(e.position.x, 101.25f);
    EXPECT_EQ(e.position.y, 49.0f);
    EXPECT_EQ(e.unit_id, player->id);
    EXPECT_TRUE(e.flags & effect_flag_special);
    EXPECT_FLOAT_EQ(particles[e.particle_id].segments[0].angle, 0.5f);
    // The weapon moves on: the flash is carried with it.
    pcd->wand_tip_position = vector2d{102.0f, 48.5f};
    process_effect_particles();
    // The position is read anew from the player's record in each step, not stored once at
    // creation.
    EXPECT_EQ(effect_particles[before].position.x, 102.0f);
    EXPECT_EQ(effect_particles[before].position.y, 48.5f);
  }
}

TEST_F(effects_test, a_muzzle_flash_for_a_gone_unit_is_reported_and_adds_nothing) {
  // No unit was created in this test, so id 1234 names an empty slot.
  const std::string log = logged_asserts([] { muzzle_flash(1234); });
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(num_effect_particles, 0);
}

}  // namespace
