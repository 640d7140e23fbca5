// Tile selection and block placing: free aim and directional candidates, the dig selection's
// refusals, the block preview and its support rules, tile replacement and the paladin's tile.
#include "edit_fixture.h"
#include "generated/kvt_ids.h"
#include "player/g_player.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

namespace {

class select_test : public edit_test {
 protected:
  void SetUp() override {
    edit_test::SetUp();
    for (uint32_t w = 0; w < num_worlds; w++) clear_rows(w, 0, 200);
    clear_rows(0, irlg_height - 4, irlg_height);
    player = make_player(100.5f, 50.0f);  // centre (100.5, 49), tile (100, 49)
    player->height = 2.0f;
    player->forces = vector2d{1.0f, 0.0f};
    for (int32_t c = 0; c < max_placing_clients; c++) {
      block_preview_saved_tile[c] = -1;
      place_selection.ok[c] = false;
      dig_selection_active[c] = false;
      dig_select_location[c] = block_place_location[c] = till_select_location[c] = ivector2d{0, 0};
    }
  }
  ivector2d aim_at(vector2d target, float reach = block_select_reach) {
    ivector2d out{-1, -1};
    dungeon_select_toward(player, target, reach, &out);
    return out;
  }
  ivector2d dig_at(vector2d target, bool area, bool directional = true) {
    ivector2d out{-1, -1};
    dungeon_dig_select_toward(player, target, 0, area, directional, &out);
    return out;
  }
  unit *player = nullptr;
};

TEST_F(select_test, free_aim_within_reach) {
  struct aim_case {
    const char *name;
    vector2d target;
    ivector2d tile;
  };
  const aim_case cases[] = {
      {"exactly one tile to the right", {101.5f, 49.0f}, {101, 49}},
      {"on the centre", {100.5f, 49.0f}, {100, 49}},
      {"ten tiles to the right: 5.5 along", {110.5f, 49.0f}, {106, 49}},
      {"ten tiles up", {100.5f, 39.0f}, {100, 43}},
  };
  for (const aim_case &c : cases) {
    SCOPED_TRACE(c.name);
    const ivector2d t = aim_at(c.target);
    EXPECT_EQ(t.x, c.tile.x);
    EXPECT_EQ(t.y, c.tile.y);
  }
  player->position.x = 1.5f;
  EXPECT_EQ(aim_at(vector2d{-10.0f, 49.0f}).x, 508);  // 1.5 - 5.5 = -4: across the seam
  player->position.x = 100.5f;
  // A cursor below the world is clamped: the selection stays in the last row.
  player->position = vector2d{100.5f, 1951.5f};
  edit->cursor_world = vector2d{100.5f, 5000.0f};
  ivector2d out{-1, -1};
  get_block_select(player->id, &out, block_select_reach);
  EXPECT_EQ(out.y, irlg_height - 1);
}

TEST_F(select_test, directional_candidates) {
  // Right: the row beside the player is empty, (1, 1) holds a tile.
  fill(0, 101, 50, 102, 51, 9);
  EXPECT_EQ(dig_at({110.0f, 49.0f}, false).x, 101);
  EXPECT_EQ(dig_at({110.0f, 49.0f}, false).y, 50);
  // Nothing in any of the six candidates: the player's own centre tile.
  EXPECT_EQ(dig_at({90.0f, 49.0f}, false).x, 100);
  EXPECT_EQ(dig_at({90.0f, 49.0f}, false).y, 49);
  // Up from the right half of the tile: (0, -1) before (1, -1).
  fill(0, 100, 48, 102, 49, 9);
  player->position.x = 100.7f;
  EXPECT_EQ(dig_at({100.7f, 40.0f}, false).x, 100);
  clear_rows(0, 48, 49);
  fill(0, 101, 48, 102, 49, 9);
  EXPECT_EQ(dig_at({100.7f, 40.0f}, false).x, 101);
  player->position.x = 100.3f;  // the left half tries (-1, -1) instead: nothing there, so further up
  fill(0, 100, 46, 101, 47, 9);
  EXPECT_EQ(dig_at({100.3f, 40.0f}, false).y, 46);
  // Area, upward, facing left: the first of (0,-2) (0,-3) (-1,-2) (-1,-3) whose 3 x 3 block holds a tile.
  clear_rows(0, 40, 60);
  player->forces.x = -1.0f;
  fill(0, 98, 45, 99, 46, 9);  // only the block around (-1, -3), (99, 46), holds it
  const ivector2d a = dig_at({100.3f, 30.0f}, true);
  EXPECT_EQ(a.x, 99);
  EXPECT_EQ(a.y, 46);
  // Free aim with directional digging off.
  EXPECT_EQ(dig_at({100.3f, 30.0f}, true, false).y, 43);  // 49 - 5.5 = 43.5
}

TEST_F(select_test, area_dig_selection_refuses_buildings_and_flesh) {
  fill(0, 99, 50, 102, 53, 9);  // the dig goes down: the block around (100, 50)
  edit->cursor_world = vector2d{100.5f, 60.0f};
  client[0].direction_dig = true;
  struct area_case {
    const char *name;
    uint32_t flag;
    bool dig_flesh, active;
  };
  const area_case cases[] = {
      {"plain", 0, false, true},
      {"one building tile", dbits_vendor, true, false},
      {"one flesh tile", dbits_flesh_tile, false, false},
      {"one flesh tile, flesh allowed", dbits_flesh_tile, true, true},
  };
  for (const area_case &c : cases) {
    SCOPED_TRACE(c.name);
    tile(0, 101, 51).flags = dbits_collide | c.flag;
    dungeon_block_select_dig(player->id, 0, true, c.dig_flesh);
    EXPECT_EQ(dig_select_location[0].x, 100);
    EXPECT_EQ(dig_select_location[0].y, 50);
    EXPECT_EQ(dig_selection_active[0], c.active);
    EXPECT_NE(tile(0, 99, 50).flags & dbits_select_fore, 0u);
  }
  // The dig of an inactive selection plays the refusal sound for a refused tile under it.
  tile(0, 100, 50).flags |= dbits_vendor;
  dungeon_block_select_dig(player->id, 0, false, false);
  EXPECT_FALSE(dig_selection_active[0]);
  EXPECT_FALSE(dungeon_block_dig_selected(0, 5, 5, 0, false, collect_world, false, 0));
  EXPECT_EQ(edit->of("channel_play").back().a, (int32_t)sound_ui_refuse);
  // An active single selection digs with the double-drop chance of the survival flags.
  tile(0, 100, 50).flags &= ~dbits_vendor;
  dungeon_block_select_dig(player->id, 0, false, false);
  EXPECT_TRUE(dig_selection_active[0]);
  EXPECT_TRUE(dungeon_block_dig_selected(0, 4, 4, 0, false, collect_world, false, 0x400000));
  EXPECT_EQ(tile(0, 100, 50).hp[0], 6);
  client[0].direction_dig = false;
}

TEST_F(select_test, block_preview_and_support) {
  edit->block_class = 9;
  struct support_case {
    const char *name;
    int32_t layer;
    ivector2d neighbour;
    int32_t neighbour_layer;
    bool ok;
  };
  const support_case cases[] = {
      {"nothing around", 0, {0, 0}, -1, false},
      {"foreground on a diagonal", 0, {1, 1}, 0, true},
      {"background to the left", 0, {-1, 0}, 1, true},
      {"background only on a diagonal", 0, {-1, -1}, 1, false},
      {"background behind the spot itself", 0, {0, 0}, 1, true},
      {"background block beside a background", 1, {1, -1}, 1, true},
      {"background block under a foreground", 1, {0, -1}, 0, true},
      {"background block, foreground only diagonal", 1, {1, 1}, 0, false},
      {"farback beside a background above", 2, {0, 1}, 1, true},
  };
  edit->cursor_world = vector2d{103.5f, 49.5f};  // tile (103, 49)
  for (const support_case &c : cases) {
    SCOPED_TRACE(c.name);
    clear_rows(0, 40, 60);
    if (c.neighbour_layer >= 0) {
      dungeon_location &n = tile(0, 103 + c.neighbour.x, 49 + c.neighbour.y);
      n.tile[c.neighbour_layer] = 9;
    }
    dungeon_block_select_place(player->id, 1, c.layer);
    EXPECT_EQ(tile(0, 103, 49).tile[c.layer], 9);  // the preview stands
    EXPECT_EQ(place_selection.ok[0], c.ok);
    EXPECT_EQ(block_preview_saved_tile[0], 0);
    dungeon_clear_all_selected();
    EXPECT_EQ(tile(0, 103, 49).tile[c.layer], 0);  // and is taken out again
    EXPECT_EQ(block_preview_saved_tile[0], -1);
  }
  // A background block cannot be previewed where the background is already filled.
  clear_rows(0, 40, 60);
  tile(0, 103, 49).tile[1] = 8;
  dungeon_block_select_place(player->id, 1, 1);
  EXPECT_FALSE(place_selection.ok[0]);
  EXPECT_EQ(block_preview_saved_tile[0], -1);
  EXPECT_EQ(tile(0, 103, 49).tile[1], 8);
  // A preview over a standing unit is written, but refused.
  tile(0, 102, 49).tile[0] = 9;
  edit->blocking.push_back(box{103.2f, 48.0f, 103.8f, 49.9f});
  dungeon_block_select_place(player->id, 1, 0);
  EXPECT_EQ(tile(0, 103, 49).tile[0], 9);
  EXPECT_FALSE(place_selection.ok[0]);
  // The next select takes the old preview out before it looks again.
  edit->blocking.clear();
  edit->cursor_world = vector2d{101.5f, 47.5f};
  dungeon_block_select_place(player->id, 1, 0);
  EXPECT_EQ(tile(0, 103, 49).tile[0], 0);
  EXPECT_EQ(tile(0, 103, 49).flags & dbits_selection, 0u);
  EXPECT_EQ(tile(0, 101, 47).tile[0], 9);
}

TEST_F(select_test, tile_replacement_recomputes_what_depends_on_it) {
  for (uint32_t w = 0; w < num_worlds; w++) {
    SCOPED_TRACE(w);
    fill(w, 10, 21, 11, 22, 68);  // grass
    tile(w, 10, 20).flags = dbits_select_fore | (3u << dbits_building_shift) | dbits_mapped;
    dungeon_update_foreground(w, 10, 20, 9, true);
    EXPECT_EQ(tile(w, 10, 20).flags & ~dbits_mapped, dbits_collide);  // every other flag dropped
    EXPECT_EQ(tile(w, 10, 20).hp[0], 10);
    const int32_t dirt[num_worlds] = {1, 74, 117};
    EXPECT_EQ(tile(w, 10, 21).tile[0], dirt[w]);
    EXPECT_NE(tile(w, 9, 20).flags & dbits_ao_fore, 0u);  // the empty neighbour sees the block
  }
  dungeon_update_foreground(0, 10, 20, -1, true);  // -1 changes nothing
  EXPECT_EQ(tile(0, 10, 20).tile[0], 9);
  // Placing a block: refused by a unit in the way, by a building, or (without force) by ground.
  EXPECT_FALSE(dungeon_try_place_block(0, 10, 20, 0, 8, false));
  EXPECT_TRUE(dungeon_try_place_block(0, 10, 20, 0, 8, true));
  EXPECT_EQ(tile(0, 10, 20).tile[0], 8);
  edit->blocking.push_back(box{12.1f, 19.1f, 12.9f, 20.9f});
  EXPECT_FALSE(dungeon_try_place_block(0, 12, 20, 0, 8, false));
  edit->blocking.clear();
  tile(0, 12, 20).flags |= dbits_vendor;
  EXPECT_FALSE(dungeon_try_place_block(0, 12, 20, 0, 8, false));
}

TEST_F(select_test, the_paladins_timed_tile) {
  fill(0, 30, 20, 33, 21, test_tile_paladin);
  fill(0, 34, 20, 35, 21, 9);
  EXPECT_FALSE(dungeon_try_place_paladin(0, 36, 20));  // nothing there
  EXPECT_FALSE(dungeon_try_place_paladin(0, 34, 20));  // no paladin_replace
  EXPECT_TRUE(dungeon_try_place_paladin(0, 30, 20));
  EXPECT_EQ(tile(0, 30, 20).tile[0], tile_timed);
  EXPECT_EQ(tile(0, 30, 20).timed_tile, (uint32_t)test_tile_paladin << 16 | 600u);
  EXPECT_EQ(world_list[0].timed_list, &tile(0, 30, 20));
  EXPECT_TRUE(dungeon_try_place_paladin(0, 31, 20));
  EXPECT_EQ(world_list[0].timed_list, &tile(0, 31, 20));
  EXPECT_EQ(tile(0, 31, 20).timed_next, &tile(0, 30, 20));
  // On a timed tile the skill only resets its steps.
  tile(0, 30, 20).timed_tile = (uint32_t)test_tile_paladin << 16 | 7u;
  EXPECT_TRUE(dungeon_try_place_paladin(0, 30, 20));
  EXPECT_EQ(tile(0, 30, 20).timed_tile, (uint32_t)test_tile_paladin << 16 | 600u);
  // A listed tile replaced by another block before its update is not linked a second time.
  dungeon_update_foreground(0, 30, 20, test_tile_paladin, true);
  EXPECT_TRUE(dungeon_try_place_paladin(0, 30, 20));
  EXPECT_EQ(world_list[0].timed_list, &tile(0, 31, 20));
  EXPECT_EQ(tile(0, 31, 20).timed_next, &tile(0, 30, 20));
  EXPECT_EQ(tile(0, 30, 20).timed_next, nullptr);
  world_list[0].timed_list = nullptr;
  tile(0, 30, 20).timed_tile = tile(0, 31, 20).timed_tile = 0;
  tile(0, 31, 20).timed_next = nullptr;
}

TEST_F(select_test, selection_bits) {
  const ivector2d at{5, 5};
  dungeon_set_selected(0, at, 1);
  EXPECT_EQ(dungeon_get_selected_layer(0, at), 1);
  dungeon_set_selected(0, at, 2);
  EXPECT_EQ(dungeon_get_selected_layer(0, at), 1);  // background wins over farback
  dungeon_set_selected(0, at, 3);                   // no such layer
  tile(0, 5, 5).flags |= dbits_select_refused | dbits_collide;
  dungeon_clear_selected(0, at);
  EXPECT_EQ(tile(0, 5, 5).flags, dbits_collide);
  EXPECT_EQ(dungeon_get_selected_layer(0, ivector2d{5, -1}), 0);
}

}  // namespace

namespace {

TEST_F(select_test, tilling_selection_and_the_drawn_highlight) {
  fill(0, 102, 50, 103, 51, 68);  // grass at (102, 50)
  edit->cursor_world = vector2d{102.5f, 50.5f};
  EXPECT_TRUE(dungeon_block_select_till(player->id));
  EXPECT_TRUE(dig_selection_active[0]);
  EXPECT_NE(tile(0, 102, 50).flags & dbits_select_fore, 0u);
  EXPECT_TRUE(dungeon_selection_location_okay(0, 102, 50));
  EXPECT_TRUE(dungeon_block_till_selected(0));
  EXPECT_EQ(tile(0, 102, 50).tile[0], test_tile_dirt);
  fill(0, 102, 50, 103, 51, 68);
  edit->blocking.push_back(box{102.2f, 49.2f, 102.8f, 49.8f});  // something in the cell above
  EXPECT_FALSE(dungeon_block_select_till(player->id));
  EXPECT_FALSE(dig_selection_active[0]);
  EXPECT_FALSE(dungeon_selection_location_okay(0, 102, 50));
  EXPECT_FALSE(dungeon_block_till_selected(0));
  EXPECT_EQ(tile(0, 102, 50).tile[0], 68);
  fill(0, 102, 50, 103, 51, 9);  // stone does not till
  edit->blocking.clear();
  EXPECT_FALSE(dungeon_block_select_till(player->id));
  // With a blueprint preview shown the highlight follows the refused-cell bit.
  blueprint_preview_shown[0] = true;
  EXPECT_TRUE(dungeon_selection_location_okay(0, 102, 50));
  tile(0, 102, 50).flags |= dbits_select_refused;
  EXPECT_FALSE(dungeon_selection_location_okay(0, 102, 50));
  blueprint_preview_shown[0] = false;
}

}  // namespace

namespace {

TEST_F(select_test, placing_makes_the_preview_real) {
  edit->block_class = 9;
  edit->cursor_world = vector2d{103.5f, 49.5f};
  tile(0, 103, 50).tile[0] = 8;  // ground below the spot
  dungeon_block_select_place(player->id, 1, 0);
  ASSERT_TRUE(place_selection.ok[0]);
  EXPECT_EQ(tile(0, 103, 49).flags & dbits_collide, 0u);  // a preview is no ground yet
  EXPECT_TRUE(dungeon_block_place_selected(0, player->id, 1));
  EXPECT_EQ(tile(0, 103, 49).tile[0], 9);
  EXPECT_EQ(tile(0, 103, 49).flags & (dbits_collide | dbits_selection), dbits_collide);
  EXPECT_EQ(tile(0, 103, 49).hp[0], 10);
  EXPECT_EQ(block_preview_saved_tile[0], -1);
  EXPECT_FALSE(place_selection.ok[0]);
  dungeon_clear_all_selected();  // nothing to take out: the block stays
  EXPECT_EQ(tile(0, 103, 49).tile[0], 9);
  // A spot already filled is refused and nothing is written.
  EXPECT_FALSE(dungeon_block_place_selected(0, player->id, 1));
}

TEST_F(select_test, a_preview_over_a_generator_code_gives_the_code_back) {
  edit->block_class = 9;
  edit->cursor_world = vector2d{103.5f, 49.5f};
  dungeon_init_location(0, 103, 49, first_spawn_code + 3, 8, 0, false);  // a code blocks nothing
  dungeon_block_select_place(player->id, 1, 0);
  EXPECT_TRUE(place_selection.ok[0]);  // the background behind it supports the block
  EXPECT_EQ(tile(0, 103, 49).tile[0], 9);
  EXPECT_EQ(block_preview_saved_tile[0], first_spawn_code + 3);
  dungeon_clear_all_selected();
  EXPECT_EQ(tile(0, 103, 49).tile[0], first_spawn_code + 3);
}

}  // namespace

namespace {

TEST_F(select_test, a_save_takes_the_preview_out_and_puts_it_back) {
  edit->block_class = 9;
  edit->cursor_world = vector2d{103.5f, 49.5f};
  tile(0, 103, 50).tile[1] = 8;
  dungeon_block_select_place(player->id, 1, 1);
  ASSERT_EQ(tile(0, 103, 49).tile[1], 9);
  dungeon_selected_prepare_for_save(player);  // not placing: nothing happens
  EXPECT_EQ(tile(0, 103, 49).tile[1], 9);
  player_get_pcd(player)->action_mode = 8;  // placing a block
  dungeon_selected_prepare_for_save(player);
  EXPECT_EQ(tile(0, 103, 49).tile[1], 0);     // the saved world holds no preview
  EXPECT_EQ(block_preview_saved_tile[0], 0);  // the state is kept
  dungeon_selected_done_with_save(player);
  ASSERT_EQ(edit->of("player_update_place").size(), 1u);
  EXPECT_EQ(edit->of("player_update_place")[0].a, 32);  // the background key
  EXPECT_EQ(edit->of("player_update_place")[0].b, 1);
}

}  // namespace
