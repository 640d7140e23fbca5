// Digging: damage and breaking, refusals, drops, the grass and flesh conversions, falling and
// clinging units, the area digs, tilling and the map; random draws counted where they matter.
#include "edit_fixture.h"
#include "environment/g_environment.h"
#include "generated/kvt_ids.h"
#include "support/assert_log.h"
#include "units/g_units.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"

namespace {

class dig_test : public edit_test {
 protected:
  void SetUp() override {
    edit_test::SetUp();
    for (uint32_t w = 0; w < num_worlds; w++) clear_rows(w, 0, 400);
    clear_rows(0, irlg_height - 8, irlg_height);
  }
  // One dig of the foreground with fixed damage into the world.
  static bool dig(int32_t x, int32_t y, int32_t damage, int32_t bonus = 0, int32_t collect = collect_world,
                  int32_t layer = 0, bool dig_flesh = false) {
    return dungeon_dig(0, x, y, damage, damage, bonus, 0, false, collect, dig_flesh, layer);
  }
};

TEST_F(dig_test, a_ten_point_tile_breaks_on_the_fourth_dig_or_the_second_with_bonus_20) {
  struct hp_case {
    int32_t damage, bonus;
    std::vector<int32_t> hp_after;  // hit points after each dig; 0 means broken
  };
  const hp_case cases[] = {
      {3, 0, {7, 4, 1, 0}},
      {3, 20, {4, 0}},      // 3 + 3 * 20 / 20 = 6 a dig
      {7, -10, {6, 2, 0}},  // 7 + (-70) / 20 = 4 a dig
  };
  for (const hp_case &c : cases) {
    SCOPED_TRACE(c.bonus);
    fill(0, 10, 50, 11, 51, 9);  // 10 hit points
    draws_since();
    for (int32_t hp : c.hp_after) {
      EXPECT_TRUE(dig(10, 50, c.damage, c.bonus));
      EXPECT_EQ(draws_since(), 1);  // the damage draw only (no prop, no conversion)
      EXPECT_EQ(tile(0, 10, 50).hp[0], hp);
      EXPECT_EQ(tile(0, 10, 50).tile[0], hp > 0 ? 9 : 0);
    }
    EXPECT_EQ(tile(0, 10, 50).flags & dbits_collide, 0u);
    EXPECT_EQ(tile(0, 10, 50).max_hp[0], 0);
    EXPECT_FALSE(dig(10, 50, c.damage));  // nothing left to strike
  }
  // Breaking drops the tile's item class, plays its dig sound at the tile and plots the map.
  EXPECT_EQ(edit->of("item_create").back().b, 209);
  EXPECT_EQ(edit->of("channel_play_at_position").back().a, 30);
  EXPECT_FLOAT_EQ(edit->of("channel_play_at_position").back().position.x, 10.5f);
  EXPECT_NE(tile(0, 10, 50).flags & dbits_mapped, 0u);
  ASSERT_EQ(edit->of("block_explode").size(), 3u);  // one burst per broken tile
  EXPECT_FLOAT_EQ(edit->of("block_explode").back().position.x, 10.5f);
  EXPECT_FLOAT_EQ(edit->of("block_explode").back().position.y, 50.5f);
}

TEST_F(dig_test, refused_and_empty_tiles) {
  struct refuse_case {
    const char *name;
    uint32_t flags;
    int32_t max_hp;
    bool dig_flesh;
    int32_t collect;
    bool refused;
  };
  const refuse_case cases[] = {
      {"building tile", dbits_vendor, 10, true, collect_world, true},
      {"building tile, collecting blocks", dbits_vendor, 10, true, collect_block, true},
      {"indestructible", 0, -1, false, collect_world, true},
      {"flesh without dig_flesh", dbits_flesh_tile, 10, false, collect_world, true},
      {"flesh with dig_flesh", dbits_flesh_tile, 10, true, collect_world, false},
  };
  for (const refuse_case &c : cases) {
    SCOPED_TRACE(c.name);
    fill(0, 20, 50, 21, 51, 9);
    tile(0, 20, 50).flags |= c.flags;
    tile(0, 20, 50).max_hp[0] = c.max_hp;
    edit->calls.clear();
    draws_since();
    EXPECT_TRUE(dungeon_dig(0, 20, 50, 1, 1, 0, 0, false, c.collect, c.dig_flesh, 0));
    EXPECT_EQ(draws_since(), c.refused ? 0 : 1);
    EXPECT_EQ(tile(0, 20, 50).hp[0], c.refused ? 10 : 9);
    const bool sound = !edit->of("channel_play").empty() && edit->of("channel_play")[0].a == (int32_t)sound_ui_refuse;
    EXPECT_EQ(sound, c.refused && c.collect == collect_world);
  }
  // The background behind a foreground tile, and an empty layer, are nothing to strike.
  fill(0, 30, 50, 31, 51, 9, 8);
  EXPECT_FALSE(dig(30, 50, 5, 0, collect_world, 1));
  EXPECT_EQ(tile(0, 30, 50).hp[1], 10);
  EXPECT_FALSE(dig(31, 50, 5));
  EXPECT_FALSE(dig(30, -1, 5));
  EXPECT_FALSE(dig(30, irlg_height, 5));
}

TEST_F(dig_test, a_generator_code_left_in_a_layer_is_no_tile) {
  dungeon_init_location(0, 40, 50, first_spawn_code + 7, 9, 0, false);
  draws_since();
  std::string log = logged_asserts([&] {
    EXPECT_FALSE(dig(40, 50, 5));                      // nothing to strike: no draw, no table row
    EXPECT_TRUE(dig(40, 50, 5, 0, collect_world, 1));  // and nothing in front of the background
  });
  EXPECT_EQ(log, "");
  EXPECT_EQ(draws_since(), 1);
  EXPECT_FALSE(dungeon_location_is_solid(0, 40, 50));
}

TEST_F(dig_test, drops_by_collect_and_prop) {
  struct drop_case {
    const char *name;
    int32_t collect, prop, chance;
    int32_t items;        // item_create calls
    int32_t blocks;       // block inventory calls
    int32_t extra_draws;  // beyond the damage draw
  };
  const drop_case cases[] = {
      {"into the world", collect_world, 0, 100, 1, 0, 0},
      {"into the block inventory", collect_block, 0, 100, 0, 1, 0},
      {"nothing", collect_none, 0, 100, 0, 0, 0},
      {"a prop drops even with collect 2", collect_none, test_prop, 0, 1, 0, 1},
      {"a prop's bonus drop and its number", collect_none, test_prop, 100, 2, 0, 3},
  };
  for (const drop_case &c : cases) {
    SCOPED_TRACE(c.name);
    fill(0, 50, 50, 51, 51, 9);
    tile(0, 50, 50).prop = c.prop;
    edit->calls.clear();
    draws_since();
    EXPECT_TRUE(dungeon_dig(0, 50, 50, 10, 10, 0, c.chance, false, c.collect, false, 0));
    EXPECT_EQ(draws_since(), 1 + c.extra_draws);
    EXPECT_EQ((int32_t)edit->of("item_create").size(), c.items);
    EXPECT_EQ((int32_t)edit->of("player_add_to_block_inventory").size(), c.blocks);
    if (c.prop) {
      EXPECT_EQ(edit->of("item_create")[0].b, 900);
    }
    if (c.blocks) {
      EXPECT_EQ(edit->of("player_add_to_block_inventory")[0].a, 9);
    }
    // A block that goes nowhere in the world shows the square of the tile's map colour instead.
    const bool no_block = c.collect != collect_world && !c.prop;
    ASSERT_EQ(edit->of("no_block_effect").size(), no_block ? 1u : 0u);
    if (no_block) {
      EXPECT_EQ((uint32_t)edit->of("no_block_effect")[0].b, tiles[9].map_color);
    }
    EXPECT_EQ(tile(0, 50, 50).prop, 0);
  }
  EXPECT_EQ(edit->of("floating_damage_number_add").size(), 1u);
  EXPECT_EQ(edit->of("floating_damage_number_add")[0].a, floating_number_bonus);
}

TEST_F(dig_test, breaking_dirt_above_dirt_opens_the_lower_tile_to_grass) {
  struct grass_case {
    const char *name;
    int32_t neighbour_ground_row;  // first filled row of columns 49 and 51
    bool converts;
  };
  const grass_case cases[] = {
      {"neighbours three rows higher", 99, true},  // 101 - 98 = 3
      {"a neighbour four rows higher", 98, false},
  };
  for (const grass_case &c : cases) {
    SCOPED_TRACE(c.name);
    clear_rows(0, 0, 320);
    fill(0, 49, c.neighbour_ground_row, 50, 130, 9);
    fill(0, 51, 99, 52, 130, 9);
    fill(0, 50, 100, 51, 102, test_tile_dirt);
    fill(0, 50, 102, 51, 130, 9);
    dungeon_init_location(0, 50, 110, 69, 0, 0, true);  // grass further down the column
    tile(0, 50, 109).flags |= dbits_grass_prop;
    draws_since();
    EXPECT_TRUE(dig(50, 100, 10));
    EXPECT_EQ(tile(0, 50, 101).tile[0], c.converts ? get_season_grass(current_season) : test_tile_dirt);
    EXPECT_EQ(tile(0, 50, 110).tile[0], c.converts ? test_tile_dirt : 69);
    EXPECT_EQ((tile(0, 50, 109).flags & dbits_grass_prop) != 0, !c.converts);
    EXPECT_EQ(draws_since(), c.converts ? 2 : 1);  // damage, then the grass prop's chance
  }
}

TEST_F(dig_test, surface_conversions_at_the_edges_of_the_band) {
  clear_rows(0, 0, 330);
  fill(0, 60, 0, 61, 1, test_tile_dirt);
  draws_since();
  check_dirt_to_grass(0, 60, 0, 0);  // row 0: converts, but there is no row above for a prop
  EXPECT_EQ(tile(0, 60, 0).tile[0], 68);
  EXPECT_EQ(draws_since(), 0);
  fill(0, 61, 321, 62, 322, test_tile_dirt);
  check_dirt_to_grass(0, 61, 321, 0);  // below the surface band
  EXPECT_EQ(tile(0, 61, 321).tile[0], test_tile_dirt);
  fill(0, 62, 5, 63, 6, test_tile_dirt, test_tile_dirt);
  check_dirt_to_grass(0, 62, 5, 1);  // the background layer converts too, without a prop draw
  EXPECT_EQ(tile(0, 62, 5).tile[1], 68);
  EXPECT_EQ(draws_since(), 0);
  // Flesh: buried flesh open to the sky becomes flesh top; flesh top further down is buried.
  fill(0, 70, 40, 71, 41, tile_flesh_deep);
  dungeon_init_location(0, 70, 60, tile_flesh_top, 0, 0, true);
  check_corruption_top(0, 70, 40, 0);
  EXPECT_EQ(tile(0, 70, 40).tile[0], tile_flesh_top);
  EXPECT_EQ(tile(0, 70, 60).tile[0], tile_flesh_deep);
  EXPECT_EQ(draws_since(), 1);
  // The seasons' grass and its replacement.
  EXPECT_EQ(get_season_grass(1), 69);
  EXPECT_EQ(get_season_grass(2), 2);
  EXPECT_EQ(get_season_grass(3), 70);
  EXPECT_EQ(get_season_grass(7), 68);
  current_season = 3;
  dungeon_replace_season_grass(0);
  EXPECT_EQ(tile(0, 60, 0).tile[0], 68);  // row 0 is outside rows 2..319
  fill(0, 80, 10, 81, 11, 68, 68);
  dungeon_replace_season_grass(0);
  EXPECT_EQ(tile(0, 80, 10).tile[0], 70);
  EXPECT_EQ(tile(0, 80, 10).tile[1], 70);
}

TEST_F(dig_test, broken_foreground_drops_units_torches_and_clinging_monsters) {
  fill(0, 98, 101, 103, 102, 9);                                   // floor of row 101
  fill(0, 100, 100, 101, 101, 9);                                  // the tile dug, at (100, 100)
  unit *stander = make_unit(unit_type_monster, 0, 100.5f, 99.5f);  // on the tile above
  unit *torch_left = make_unit(unit_type_object, 0, 99.5f, 100.5f);
  torch_left->unit_class = 3;
  unit *torch_right = make_unit(unit_type_object, 0, 101.5f, 100.5f);
  torch_right->unit_class = 2;
  unit *wrong_torch = make_unit(unit_type_object, 0, 101.5f, 100.9f);
  wrong_torch->unit_class = 3;  // hangs on its own right, not on the broken tile
  for (unit *u : {stander, torch_left, torch_right, wrong_torch}) dungeon_place_unit(u);
  EXPECT_TRUE(dig(100, 100, 10));
  ASSERT_EQ(edit->of("monster_fall").size(), 1u);
  EXPECT_EQ(edit->of("monster_fall")[0].target, stander);
  ASSERT_EQ(edit->of("object_wall_torch_fall").size(), 2u);
  EXPECT_EQ(edit->of("object_wall_torch_fall")[0].target, torch_left);
  EXPECT_EQ(edit->of("object_wall_torch_fall")[1].target, torch_right);
  // The monster above clings from above: it lets go towards the tile below it, (0, 1).
  ASSERT_EQ(edit->of("monster_wall_fall").size(), 1u);
  EXPECT_EQ(edit->of("monster_wall_fall")[0].a, 0);
  EXPECT_EQ(edit->of("monster_wall_fall")[0].b, 1);
}

TEST_F(dig_test, a_tile_in_the_last_row_lets_no_torch_fall) {
  const int32_t last = irlg_height - 1;
  fill(0, 200, last, 201, last + 1, 9);
  unit *torch = make_unit(unit_type_object, 0, 199.5f, (float)last + 0.5f);
  torch->unit_class = 3;
  unit *clinger = make_unit(unit_type_monster, 0, 201.5f, (float)last + 0.5f);
  dungeon_place_unit(torch);
  dungeon_place_unit(clinger);
  EXPECT_TRUE(dig(200, last, 10));
  EXPECT_TRUE(edit->of("object_wall_torch_fall").empty());
  ASSERT_EQ(edit->of("monster_wall_fall").size(), 1u);
  EXPECT_EQ(edit->of("monster_wall_fall")[0].a, -1);  // clings from the right: towards the left
  EXPECT_EQ(edit->of("monster_wall_fall")[0].b, 0);
}

TEST_F(dig_test, the_area_dig_visits_its_21_cells_in_order) {
  fill(0, 298, 48, 303, 53, 9);  // a 5 x 5 block around (300, 50)
  unit_stats stats{};
  stats.min_damage = stats.max_damage = 1;
  draws_since();
  EXPECT_TRUE(dungeon_aoe_dig(0, 300, 50, &stats, 0, collect_world));
  EXPECT_EQ(draws_since(), 21);
  ASSERT_EQ(edit->of("bullet_explode").size(), 21u);  // every struck cell bursts
  EXPECT_EQ(edit->of("bullet_explode")[0].b, 8);
  EXPECT_EQ((uint32_t)edit->of("bullet_explode")[0].c, 0xFF404040u);
  EXPECT_FLOAT_EQ(edit->of("bullet_explode")[0].position.x, 299.5f);
  EXPECT_FLOAT_EQ(edit->of("bullet_explode")[0].position.y, 48.5f);
  for (int32_t y = 48; y <= 52; y++)
    for (int32_t x = 298; x <= 302; x++) {
      const bool corner = (x == 298 || x == 302) && (y == 48 || y == 52);
      EXPECT_EQ(tile(0, x, y).hp[0], corner ? 10 : 9) << x << "," << y;
    }
  int32_t count = -1;
  EXPECT_TRUE(dungeon_small_aoe_dig(0, 300, 50, &stats, 0, 0, 0, &count));
  EXPECT_EQ(count, 9);
  EXPECT_EQ(draws_since(), 9);
  EXPECT_EQ(tile(0, 300, 50).hp[0], 8);
  // Near the top of the world the rows above are skipped.
  fill(0, 300, 0, 301, 2, 9);
  EXPECT_TRUE(dungeon_aoe_dig(0, 300, 0, &stats, 0, collect_world));
  EXPECT_EQ(draws_since(), 2);
}

TEST_F(dig_test, tilling) {
  fill(0, 10, 200, 11, 201, 68);              // grass
  fill(0, 11, 200, 12, 201, 9);               // stone
  fill(0, 12, 200, 13, 201, test_tile_dirt);  // dirt under a block
  fill(0, 12, 199, 13, 200, 9);
  fill(0, 13, 200, 14, 201, test_tile_dirt2);  // another dirt kind, open above
  tile(0, 13, 200).hp[0] = 3;
  EXPECT_TRUE(dungeon_till(0, 10, 200));
  EXPECT_EQ(tile(0, 10, 200).tile[0], test_tile_dirt);
  ASSERT_EQ(edit->of("object_create").size(), 1u);
  EXPECT_EQ(edit->of("object_create")[0].b, object_class_tilled);
  EXPECT_FLOAT_EQ(edit->of("object_create")[0].position.y, 200.0f - 0.0001f);
  EXPECT_EQ(edit->of("channel_play").back().a, (int32_t)sound_till);
  EXPECT_FALSE(dungeon_till(0, 11, 200));
  EXPECT_FALSE(dungeon_till(0, 12, 200));
  EXPECT_TRUE(dungeon_till(0, 13, 200));
  EXPECT_EQ(tile(0, 13, 200).tile[0], test_tile_dirt2);  // keeps its id, takes dirt's hit points
  EXPECT_EQ(tile(0, 13, 200).hp[0], 10);
  std::string log = logged_asserts([&] { EXPECT_FALSE(dungeon_till(0, 10, 0)); });
  EXPECT_NE(log.find("dy >= 1"), std::string::npos);
}

TEST_F(dig_test, mapping_a_tile) {
  fill(0, 5, 30, 6, 31, 9, 8);
  tile(0, 5, 30).light = 0;
  dungeon_set_mapped(0, 5, 30, false);  // never lit
  EXPECT_TRUE(edit->of("ui_map_plot").empty());
  dungeon_set_mapped(0, 5, 30, true);
  ASSERT_EQ(edit->of("ui_map_plot").size(), 1u);
  EXPECT_NE(tile(0, 5, 30).flags & dbits_mapped, 0u);
  tile(0, 5, 30).light = 0xFF;
  dungeon_set_mapped(0, 5, 30, false);  // already mapped
  EXPECT_EQ(edit->of("ui_map_plot").size(), 1u);
  dungeon_set_mapped(0, 5, 30, true);  // force re-plots
  EXPECT_EQ(edit->of("ui_map_plot").size(), 2u);
  tile(0, 5, 30).flags |= dbits_map_icon;
  dungeon_set_mapped(0, 5, 30, true);
  EXPECT_EQ(edit->of("ui_map_plot").size(), 2u);
}

}  // namespace

namespace {

class dig_exp_test : public edit_test {};

TEST_F(dig_exp_test, breaking_a_tile_gives_digging_experience) {
  clear_rows(0, 0, 20);
  edit->player = make_unit(unit_type_player, 0, 1.5f, 5.0f);
  struct exp_case {
    int32_t hp, rank;
    uint32_t flags;
    int32_t exp;
  };
  const exp_case cases[] = {
      {60, 0, 0, 5},       // 60 / 12 + 0.5, floored
      {60, 0, 0x8000, 7},  // plus half
      {60, 0, 0x4000, 6},  // plus a quarter
      {60, 0, 0xC000, 7},  // the half wins
      {60, 50, 0, 2},      // 5 * (1 - 100 / 150) + 0.5
      {1, 100, 0, 1},      // at least 1
  };
  for (const exp_case &c : cases) {
    SCOPED_TRACE(c.hp);
    fill(0, 10, 10, 11, 11, 9);
    tile(0, 10, 10).hp[0] = tile(0, 10, 10).max_hp[0] = c.hp;
    edit->survival_rank = c.rank;
    edit->survival_flags = c.flags;
    edit->calls.clear();
    EXPECT_TRUE(dungeon_dig(0, 10, 10, 100, 100, 0, 0, true, collect_none, false, 0));
    ASSERT_EQ(edit->of("player_gain_survival_exp").size(), 1u);
    EXPECT_EQ(edit->of("player_gain_survival_exp")[0].a, c.exp);
  }
  // Without a current player no experience is given.
  edit->player = nullptr;
  fill(0, 10, 10, 11, 11, 9);
  edit->calls.clear();
  std::string log = logged_asserts([&] { dungeon_dig(0, 10, 10, 100, 100, 0, 0, true, collect_none, false, 0); });
  EXPECT_TRUE(edit->of("player_gain_survival_exp").empty());
  EXPECT_NE(log.find("player"), std::string::npos);
}

}  // namespace
