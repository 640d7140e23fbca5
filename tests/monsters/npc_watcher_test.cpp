// The watcher's head: its set-up at the spawn, and the direction it turns to each step, from its
// middle towards a point one tile above the current player's feet, normalised (none when the two
// meet).
#include <cmath>

#include "monsters/g_npcs.h"
#include "monsters/g_npcs_step.h"
#include "monsters/monster_fixture.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "world/g_dungeon_create.h"

namespace {

struct Watcher : MonsterWorld {
  void SetUp() override {
    MonsterWorld::SetUp();
    npcs_image_init();
    invaders_left = 0;
  }
  void TearDown() override {
    npcs_free();
    MonsterWorld::TearDown();
  }
  static npc_custom_data *ncd(unit *npc) { return reinterpret_cast<npc_custom_data *>(npc->custom_data); }
};

TEST_F(Watcher, the_head_starts_to_the_right_with_its_frame_pivot_and_depths) {
  const vector2d at{50.5f, fixture_ground_y};
  unit *w = unit_from_id(npc_spawn(world_main, &at, 1));
  ASSERT_NE(w, nullptr);
  EXPECT_NE(w->flags & unit_flag_wand, 0u);
  EXPECT_EQ(ncd(w)->head_frame, 4);
  EXPECT_FLOAT_EQ(ncd(w)->head_pivot.x, 16.0f);
  EXPECT_FLOAT_EQ(ncd(w)->head_pivot.y, 28.0f);
  EXPECT_FLOAT_EQ(ncd(w)->head_direction.x, 1.0f);
  EXPECT_FLOAT_EQ(ncd(w)->head_direction.y, 0.0f);
  EXPECT_FLOAT_EQ(ncd(w)->head_depth, 0.6f);
  EXPECT_FLOAT_EQ(ncd(w)->draw_depth, 0.5f);
}

TEST_F(Watcher, the_head_turns_towards_a_tile_above_the_players_feet) {
  const float y = fixture_ground_y;
  const struct {
    float px, py;  // the player's feet
    float dx, dy;  // the head's direction
  } cases[] = {
      {53.5f, y, 0.98639392f, -0.16439899f},                                   // (3, -0.5) normalised
      {47.5f, y, -0.98639392f, -0.16439899f}, {50.5f, y - 4.0f, 0.0f, -1.0f},  // (0, -4.5)
      {51.5f, y + 0.5f, 1.0f, 0.0f},                                           // (1, 0): unit length already
      {50.5f, y + 0.5f, 0.0f, 0.0f},  // the point is the head's middle: no direction
      {50.5f, y + 2.5f, 0.0f, 1.0f},  // below it
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.px << ", " << c.py);
    clients_init();
    npcs_free();
    npcs_image_init();
    const vector2d at{50.5f, y};
    unit *w = unit_from_id(npc_spawn(world_main, &at, 1));
    ASSERT_NE(w, nullptr);
    unit *p = make_player(2, 0, 10, 80.5f);
    ASSERT_NE(p, nullptr);
    p->position = vector2d{c.px, c.py};
    logged_asserts([] { process_npcs(); });
    EXPECT_NEAR(ncd(w)->head_direction.x, c.dx, 1e-5f);
    EXPECT_NEAR(ncd(w)->head_direction.y, c.dy, 1e-5f);
  }
}

}  // namespace
