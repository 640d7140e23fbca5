// Emitters: the per-unit limit, life, pause, one-shot rows, the cursor, the bad-entry mend, every
// type's emission, and golden draw traces.
#include <cstring>

#include "support/assert_log.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "vfx_fixture.h"

namespace {

class emitters_test : public vfx_test {
 protected:
  void SetUp() override {
    vfx_test::SetUp();
    owner = make_unit(0, 100.5f, 50.5f);
    ASSERT_NE(owner, nullptr);
  }
  unit *owner = nullptr;
};

constexpr int32_t sparks = 3;  // one plain particle per emission

TEST_F(emitters_test, the_17th_emitter_of_a_unit_is_refused_and_its_slot_stays_free) {
  for (int i = 0; i < 16; i++) ASSERT_EQ(emitter_create(owner->id, sparks, vector2d{}, -1), (uint32_t)i);
  EXPECT_EQ(emitter_create(owner->id, sparks, vector2d{}, -1), invalid_id);
  EXPECT_EQ(emitters[16].id, -1);
  EXPECT_EQ(emitter_cursor, 16);
  // Removing leaves the cursor; the next creation searches from it.
  emitter_remove(3);
  EXPECT_EQ(emitter_cursor, 16);
  unit *other = make_unit(0, 10.5f, 10.5f);
  EXPECT_EQ(emitter_create(other->id, sparks, vector2d{}, -1), 16u);
  EXPECT_EQ(owner->emitter_ids[3], invalid_id);
  emitter_remove_all_from_unit(owner->id);
  for (uint32_t id : owner->emitter_ids) EXPECT_EQ(id, invalid_id);
  EXPECT_EQ(active_emitter_list, 16);
}

TEST_F(emitters_test, life_1_ends_before_emitting_and_life_2_emits_once) {
  struct life_case {
    int32_t life;
    int32_t particles_after_two_steps;
    bool alive;
  };
  const life_case cases[] = {{1, 0, false}, {2, 1, false}, {-1, 2, true}};
  for (const life_case &c : cases) {
    SCOPED_TRACE(c.life);
    rows[sparks].rate = 1;
    const uint32_t id = emitter_create(owner->id, sparks, vector2d{}, c.life);
    const int32_t before = num_effect_particles;
    process_emitters();
    process_emitters();
    EXPECT_EQ(num_effect_particles - before, c.particles_after_two_steps);
    EXPECT_EQ(emitters[id].id != -1, c.alive);
    emitter_remove_all_from_unit(owner->id);
  }
}

TEST_F(emitters_test, a_rate_0_row_with_no_delay_emits_once_and_a_paused_emitter_waits) {
  const uint32_t id = emitter_create(owner->id, sparks, vector2d{}, 10);
  for (int i = 0; i < 5; i++) process_emitters();
  EXPECT_EQ(emitters[id].emissions, 1);
  EXPECT_EQ(emitters[id].life, 5);

  rows[sparks].rate = 3;
  const uint32_t paused = emitter_create(owner->id, sparks, vector2d{}, 10);
  emitter_deactivate(paused);
  for (int i = 0; i < 5; i++) process_emitters();
  EXPECT_EQ(emitters[paused].life, 10);
  EXPECT_EQ(emitters[paused].timer, 1);
  emitter_activate(paused);
  process_emitters();
  EXPECT_EQ(emitters[paused].emissions, 1);
  EXPECT_EQ(emitters[paused].timer, 3);
}

TEST_F(emitters_test, the_emit_point_rides_with_the_unit_or_stays_in_the_world) {
  rows[sparks].attach_unit = 1;
  emitter_create(owner->id, sparks, vector2d{0.0f, -1.0f}, -1);
  process_emitters();
  ASSERT_EQ(num_effect_particles, 1);
  EXPECT_EQ(effect_particles[0].position.y, 49.5f);
  rows[16].attach_unit = 0;
  emitter_create(owner->id, 16, vector2d{7.5f, 8.5f}, -1);
  process_emitters();
  ASSERT_EQ(num_effect_particles, 2);
  EXPECT_EQ(effect_particles[1].position.x, 7.5f);
}

TEST_F(emitters_test, bad_arguments_and_a_bad_list_entry) {
  EXPECT_EQ(emitter_create(invalid_id, sparks, vector2d{}, -1), invalid_id);
  EXPECT_EQ(emitter_create(owner->id, -1, vector2d{}, -1), invalid_id);
  EXPECT_EQ(emitter_create(owner->id, 54, vector2d{}, -1), invalid_id);
  emitter_remove(invalid_id);
  emitter_set_param(invalid_id, 5);
  // A corrupted entry (id -1 on the list) is reported and dropped; the others keep emitting.
  const uint32_t a = emitter_create(owner->id, sparks, vector2d{}, -1);
  const uint32_t b = emitter_create(owner->id, sparks, vector2d{}, -1);
  emitters[b].id = -1;
  const std::string log = logged_asserts([] { process_emitters(); });
  EXPECT_NE(log.find("emitter->id != invalid_id"), std::string::npos);
  EXPECT_EQ(emitters[a].emissions, 1);
  EXPECT_EQ(active_emitter_list, (int32_t)a);
  rows[sparks].rate = 1;
  emitters[a].timer = 1;
  process_emitters();
  EXPECT_EQ(emitters[a].emissions, 2);
}

TEST_F(emitters_test, an_emitter_whose_unit_is_gone_keeps_its_timer_and_ends_with_its_life) {
  rows[sparks].rate = 2;
  const uint32_t id = emitter_create(owner->id, sparks, vector2d{}, 5);
  unit_free(owner);
  logged_asserts([] {
    for (int i = 0; i < 4; i++) process_emitters();
  });
  EXPECT_EQ(num_effect_particles, 0);
  EXPECT_EQ(emitters[id].emissions, 2);
  process_emitters();
  EXPECT_EQ(emitters[id].id, -1);
  EXPECT_EQ(active_emitter_list, -1);
}

TEST_F(emitters_test, every_type_emits_the_same_way_from_the_same_seed) {
  // Each type once from the same seed on a fresh table: the particles it made and the draws it
  // used are the same on a second run (two machines in step).
  for (int32_t type = 0; type < num_emitter_types; type++) {
    SCOPED_TRACE(type);
    int32_t made[2] = {}, used[2] = {};
    for (int run = 0; run < 2; run++) {
      KVT_native_set_seed(777u);
      const uint32_t id = emitter_create(owner->id, type, vector2d{}, -1);
      emitter_set_param(id, type == 25 ? 3u : 0xFFFF0000u);
      const int32_t before = num_effect_particles;
      used[run] = draws([] { logged_asserts([] { process_emitters(); }); });
      made[run] = num_effect_particles - before;
      emitter_remove(id);
    }
    EXPECT_EQ(made[0], made[1]);
    EXPECT_EQ(used[0], used[1]);
    if (type != 19 && type != 30) {  // 19 is empty; 30 needs a current player
      EXPECT_GT(made[0], 0);
    }
  }
}

// A busy scene run twice from one seed: fire, smoke, orbiting lights, sparks and gore on a floor,
// emitters with their rates. The effect records (but for the render particles' addresses) and the
// random source end the same, step for step.
TEST_F(emitters_test, a_busy_scene_runs_the_same_twice) {
  solid(0, 0, 60, 512, 61);
  owner->position = vector2d{100.5f, 59.99f};
  const int32_t types[] = {0, 1, 2, 9, 11, 18, 22, 28, 33, 43, 44, 47, 48};
  for (int32_t t : types) rows[t].rate = 3;
  auto run = [&](std::vector<uint32_t> *state) {
    KVT_native_set_seed(4242u);
    for (particle_data &p : particles) p.particle_type = particle_type_free;
    num_particles = particle_cursor = 0;
    std::memset(effect_particles, 0, sizeof(effect_particles));
    num_effect_particles = 0;
    for (int32_t t : types) emitter_set_param(emitter_create(owner->id, t, vector2d{0.0f, -1.0f}, 150), 0xFF00FF00u);
    const vector2d wound{100.5f, 58.0f};
    for (int step = 0; step < 200; step++) {
      if (step % 20 == 0) gore(0, &wound, 5, nullptr);
      process_effect_particles();
      process_emitters();
      state->push_back((uint32_t)num_effect_particles);
      state->push_back(KVT_native_rand_state());
    }
    for (int32_t i = 0; i < num_effect_particles; i++) {
      const effect_particle_data &e = effect_particles[i];
      uint32_t words[4];
      std::memcpy(words, &e.position, 8);
      std::memcpy(words + 2, &e.size_start, 4);
      words[3] = e.life_left;
      state->insert(state->end(), words, words + 4);
    }
    emitter_remove_all_from_unit(owner->id);
  };
  std::vector<uint32_t> first, second;
  logged_asserts([&] {
    run(&first);
    run(&second);
  });
  EXPECT_GT(first[2 * 100], 20u);  // many particles live halfway
  EXPECT_EQ(first, second);
}

TEST_F(emitters_test, golden_draw_traces) {
  struct trace_case {
    int32_t type;
    std::vector<std::string> expected;
  };
  const trace_case cases[] = {
      {23, {"g_emitters.cpp:1023 x11"}},                        // the life, then angle and colour of 5 sparks
      {3, {"g_emitters.cpp:1003 x3"}},                          // direction x, y, colour
      {10, {"g_emitters.cpp:1010 x1", "g_effects.cpp:27 x1"}},  // colour, then the spiral's start angle
      {19, {}},
  };
  for (const trace_case &c : cases) {
    SCOPED_TRACE(c.type);
    KVT_native_set_seed(777u);
    emitter_create(owner->id, c.type, vector2d{}, -1);
    EXPECT_EQ(trace([] { process_emitters(); }), c.expected);
    emitter_remove_all_from_unit(owner->id);
  }
}

}  // namespace
