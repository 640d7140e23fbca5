// Co-op spawn placement after a load with several local players.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/mod_coop_spawn.h"
#include "support/game_image.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"

namespace {

// Builds a fresh world with two local players and checks where the co-op spawn puts them. Each
// test places its units, links them to clients through player_id, then calls spawn(), which
// returns the stderr text to compare. World and unit memory must be allocated before init_units,
// and clients start at invalid_id, so only those a test links have a unit.
struct CoopSpawn : FreshImage {
  void SetUp() override {
    FreshImage::SetUp();
    ASSERT_TRUE(world_allocate_memory());
    ASSERT_TRUE(units_get_memory());
    init_units();
    for (client_data &c : client) c.player_id = invalid_id;
    num_local_players = 2;
  }
  static unit *place(int type, int cls, float x, float y, uint32_t world) {
    unit *u = unit_new(type, cls, world);
    u->position = {x, y};
    u->width = u->height = 1.0f;
    dungeon_place_unit(u);
    return u;
  }
  // Announces one load, then runs the placement twice. The expected texts hold a single line, so a
  // second placement for the same load would fail the comparison.
  static std::string spawn() {
    testing::internal::CaptureStderr();
    KVT_mod_coop_spawn_loading();
    KVT_mod_coop_spawn();
    KVT_mod_coop_spawn();  // once per load
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(CoopSpawn, LocalPlayersMeetBesideTheHomestone) {
  place(unit_type_object, 34, 100.0f, 40.0f, 0);
  unit *p1 = place(unit_type_player, 0, 60.0f, 35.0f, 0);
  unit *p2 = place(unit_type_player, 0, 300.0f, 45.0f, 0);
  client[0].player_id = p1->id;
  client[1].player_id = p2->id;
  EXPECT_EQ(spawn(), "mod coop spawn: 2 players placed at the Homestone (100, 40)\n");
  // Client 0 (n 0, even) and client 1 (n 1, c + n even) both go 2.5 tiles left.
  EXPECT_FLOAT_EQ(p1->position.x, 97.5f);
  EXPECT_FLOAT_EQ(p2->position.x, 97.5f);
  EXPECT_FLOAT_EQ(p2->position.y, 40.0f);
  EXPECT_FLOAT_EQ(p2->unwrapped_position.x, 0.0f);
}

TEST_F(CoopSpawn, APlayerInAnotherWorldIsNeitherMovedNorCounted) {
  place(unit_type_object, 34, 100.0f, 40.0f, 0);
  place(unit_type_object, 34, 20.0f, 40.0f, 1);  // a Homestone of world 1 is no meeting point
  unit *p1 = place(unit_type_player, 0, 60.0f, 35.0f, 0);
  unit *p2 = place(unit_type_player, 0, 300.0f, 45.0f, 1);
  client[0].player_id = p1->id;
  client[1].player_id = p2->id;
  // Only p1 shares world 0 with the first Homestone, so the count is 1 although two clients have
  // units.
  EXPECT_EQ(spawn(), "mod coop spawn: 1 players placed at the Homestone (100, 40)\n");
  EXPECT_FLOAT_EQ(p2->position.x, 300.0f);
}

TEST_F(CoopSpawn, ASinglePlayerGamePlacesNothing) {
  // Replaces the two players set by SetUp before anything is placed.
  num_local_players = 1;
  unit *p1 = place(unit_type_player, 0, 60.0f, 35.0f, 0);
  client[0].player_id = p1->id;
  EXPECT_EQ(spawn(), "");
  EXPECT_FLOAT_EQ(p1->position.x, 60.0f);
}

TEST(CoopGreeting, ALongNameIsCutAndTerminated) {
  char line[100];
  // Filling the buffer with 'x' leaves no zero byte in it, so the text ends correctly only if the
  // greeting writes its own terminator.
  memset(line, 'x', sizeof line);
  mod_coop_spawn_greeting("Ann", line);
  EXPECT_STREQ(line, "Ann has joined the game");
  std::string long_name(5000, 'n');
  mod_coop_spawn_greeting(long_name.c_str(), line);
  // The 100-byte buffer holds 99 characters and the terminator.
  EXPECT_EQ(strlen(line), 99u);
  EXPECT_EQ(std::string(line), std::string(99, 'n'));
}

}  // namespace
