// The fixed values of digging and block placing case by case: the order of the directional dig's
// candidates, the clearance around a block preview on the ground and in the air, and the grass
// prop's chance over a new grass top.
#include <vector>

#include "core/ec_random.h"
#include "edit_fixture.h"
#include "environment/g_environment.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

namespace {

class select_tables_test : public edit_test {
 protected:
  void SetUp() override {
    edit_test::SetUp();
    for (uint32_t w = 0; w < num_worlds; w++) clear_rows(w, 0, 400);
    clear_rows(0, irlg_height - 8, irlg_height);
    player = make_player(100.5f, 50.0f);  // centre (100.5, 49), tile (100, 49)
    player->height = 2.0f;
    player->forces = vector2d{1.0f, 0.0f};
    for (int32_t c = 0; c < max_placing_clients; c++) {
      block_preview_saved_tile[c] = -1;
      place_selection.ok[c] = false;
      dig_selection_active[c] = false;
    }
  }
  ivector2d dig_at(vector2d target, bool area = false) {
    ivector2d out{-1, -1};
    dungeon_dig_select_toward(player, target, 0, area, true, &out);
    return out;
  }
  unit *player = nullptr;
};

// Each single-tile list of the directional dig, tried in its order: with two neighbouring
// candidates holding a tile, the earlier one is chosen; the last one alone is chosen too.
TEST_F(select_tables_test, the_directional_dig_tries_its_candidates_in_order) {
  struct list_case {
    const char *what;
    float player_x;
    vector2d cursor;
    std::vector<ivector2d> candidates;
  };
  const list_case lists[] = {
      {"left", 100.5f, {90.0f, 49.0f}, {{-1, 0}, {-1, 1}, {-1, -1}, {-2, 0}, {-2, 1}, {-2, -1}}},
      {"right", 100.5f, {110.0f, 49.0f}, {{1, 0}, {1, 1}, {1, -1}, {2, 0}, {2, 1}, {2, -1}}},
      {"down, left half", 100.3f, {100.3f, 60.0f}, {{0, 1}, {-1, 1}, {0, 2}, {-1, 2}}},
      {"down, right half", 100.7f, {100.7f, 60.0f}, {{0, 1}, {1, 1}, {0, 2}, {1, 2}}},
      {"up, left half",
       100.3f,
       {100.3f, 38.0f},
       {{0, -1}, {-1, -1}, {0, -2}, {-1, -2}, {0, -3}, {-1, -3}, {0, -4}, {-1, -4}}},
      {"up, right half",
       100.7f,
       {100.7f, 38.0f},
       {{0, -1}, {1, -1}, {0, -2}, {1, -2}, {0, -3}, {1, -3}, {0, -4}, {1, -4}}},
  };
  for (const list_case &l : lists) {
    player->position.x = l.player_x;
    for (size_t k = 0; k < l.candidates.size(); k++) {
      SCOPED_TRACE(::testing::Message() << l.what << ", candidate " << k);
      clear_rows(0, 40, 60);
      const ivector2d a = l.candidates[k];
      fill(0, 100 + a.x, 49 + a.y, 101 + a.x, 50 + a.y, 9);
      if (k + 1 < l.candidates.size()) {
        const ivector2d b = l.candidates[k + 1];
        fill(0, 100 + b.x, 49 + b.y, 101 + b.x, 50 + b.y, 9);
      }
      const ivector2d chosen = dig_at(l.cursor);
      EXPECT_EQ(chosen.x, 100 + a.x);
      EXPECT_EQ(chosen.y, 49 + a.y);
    }
  }
  player->position.x = 100.5f;
}

// A block preview at (103, 49) is refused when a unit reaches into the square of half size 0.48
// around its centre (103.5, 49.5), or 0.55 while the player is airborne, whatever the layer.
TEST_F(select_tables_test, a_block_preview_keeps_its_clearance_from_units) {
  edit->block_class = 9;
  edit->cursor_world = vector2d{103.5f, 49.5f};
  const struct {
    float gap;  // from the centre to the unit's left edge
    bool airborne;
    bool ok;
  } cases[] = {{0.47f, false, false}, {0.49f, false, true},  {0.54f, true, false},
               {0.56f, true, true},   {0.40f, false, false}, {0.60f, true, true}};
  for (int32_t layer = 0; layer < 2; layer++)
    for (const auto &c : cases) {
      SCOPED_TRACE(::testing::Message() << "layer " << layer << " gap " << c.gap << " airborne " << c.airborne);
      clear_rows(0, 40, 60);
      fill(0, 103, 50, 104, 51, 9);  // ground under the spot
      if (layer == 1) tile(0, 103, 50).tile[1] = 9;
      edit->blocking = {box{103.5f + c.gap, 49.2f, 103.5f + c.gap + 0.3f, 49.8f}};
      player->flags = c.airborne ? (player->flags | unit_flag_airborne) : (player->flags & ~unit_flag_airborne);
      dungeon_block_select_place(player->id, 1, layer);
      EXPECT_EQ(place_selection.ok[0], c.ok);
      dungeon_clear_all_selected();
    }
  edit->blocking.clear();
  player->flags &= ~unit_flag_airborne;
}

// Dirt opened to the sky turns to grass, and the tile above it gets the grass prop when the draw
// after the dig's own is 64 or less (mod 100).
TEST_F(select_tables_test, a_new_grass_top_gets_its_prop_at_64_or_less) {
  for (const auto &c : {std::pair<int, bool>{64, true}, {0, true}, {65, false}, {99, false}}) {
    SCOPED_TRACE(c.first);
    clear_rows(0, 0, 320);
    fill(0, 49, 99, 50, 130, 9);
    fill(0, 51, 99, 52, 130, 9);
    fill(0, 50, 100, 51, 102, test_tile_dirt);
    fill(0, 50, 102, 51, 130, 9);
    for (uint32_t seed = 1;; seed++) {  // the second draw from here is the prop's
      KVT_native_set_seed(seed);
      kvt_rand();
      if (kvt_rand() % 100 == c.first % 100) {
        KVT_native_set_seed(seed);
        break;
      }
    }
    draws_since();
    EXPECT_TRUE(dungeon_dig(0, 50, 100, 10, 10, 0, 0, false, collect_world, false, 0));
    ASSERT_EQ(tile(0, 50, 101).tile[0], get_season_grass(current_season));
    EXPECT_EQ(draws_since(), 2);
    EXPECT_EQ((tile(0, 50, 100).flags & dbits_grass_prop) != 0, c.second);
  }
}

// The area dig upward tries (0, -2), (0, -3) and then the column on the facing side, (-1, -2) and
// (-1, -3) facing left, (1, -2) and (1, -3) facing right: with the block around (0, -2) empty and
// both the block around (0, -3) and the one beside it holding a tile, (0, -3) is chosen.
TEST_F(select_tables_test, the_upward_area_dig_tries_its_own_column_first) {
  for (const float facing : {-1.0f, 1.0f}) {
    SCOPED_TRACE(facing);
    clear_rows(0, 40, 60);
    const int32_t side = facing < 0 ? -1 : 1;
    player->forces.x = facing;
    player->position.x = facing < 0 ? 100.3f : 100.7f;
    fill(0, 100, 45, 101, 46, 9);                        // (0, -4): only in the block around (0, -3)
    fill(0, 100 + 2 * side, 47, 101 + 2 * side, 48, 9);  // (2 side, -2): only beside
    const ivector2d a = dig_at({player->position.x, 30.0f}, true);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 46);
  }
  player->forces.x = 1.0f;
  player->position.x = 100.5f;
}

// A broken tile lets go the monsters clinging to it from its four sides in the order above, left,
// right, below, each towards the broken tile.
TEST_F(select_tables_test, the_clinging_monsters_let_go_in_their_order) {
  fill(0, 100, 100, 101, 101, 9);
  const vector2d spots[] = {{100.5f, 99.5f}, {99.5f, 100.5f}, {101.5f, 100.5f}, {100.5f, 101.5f}};
  std::vector<unit *> clinging;
  for (const vector2d &p : spots) {
    unit *m = make_unit(unit_type_monster, 0, p.x, p.y);
    ASSERT_NE(m, nullptr);
    dungeon_place_unit(m);
    clinging.push_back(m);
  }
  EXPECT_TRUE(dungeon_dig(0, 100, 100, 10, 10, 0, 0, false, collect_world, false, 0));
  const std::vector<recorded_call> falls = edit->of("monster_wall_fall");
  ASSERT_EQ(falls.size(), 4u);
  const ivector2d towards[] = {{0, 1}, {1, 0}, {-1, 0}, {0, -1}};
  for (size_t i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(falls[i].target, clinging[i]);
    EXPECT_EQ(falls[i].a, towards[i].x);
    EXPECT_EQ(falls[i].b, towards[i].y);
  }
}

// A dig refused by a building tile plays sound 2 at full volume.
TEST_F(select_tables_test, a_refused_dig_plays_sound_2_at_full_volume) {
  fill(0, 100, 100, 101, 101, 9);
  tile(0, 100, 100).flags |= dbits_vendor;
  EXPECT_TRUE(dungeon_dig(0, 100, 100, 10, 10, 0, 0, false, collect_world, false, 0));
  ASSERT_FALSE(edit->of("channel_play").empty());
  EXPECT_EQ(edit->of("channel_play").back().a, 2);
  EXPECT_EQ(edit->of("channel_play").back().b, 100);
  EXPECT_EQ(tile(0, 100, 100).tile[0], 9);
}

}  // namespace
