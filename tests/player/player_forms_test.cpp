// The player's forms, shields, soul jar and dash step: a dash moves a tile length per step and is
// pushed out of rock at its end, zone objectives and the zone-5 achievement, the paladin trail,
// the soul jar's missiles and draws, the wisp's after-buff, the tree and frozen shields, the
// status queries, and records out of range acting as nothing.
#include <cmath>
#include <string>

#include "items/g_items_create.h"
#include "player/g_player.h"
#include "player/g_player_forms.h"
#include "player/g_player_gfx.h"
#include "player/g_player_inventory.h"
#include "player/g_player_skills.h"
#include "player/player_ranged_fixture.h"
#include "support/assert_log.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

// The two bits are set together when a test starts a dash, and tests check that both are gone when
// it ends.
constexpr uint32_t dash_flags = unit_flag_dashing | 0x08000000u;

// Builds on RangedWorld, whose player, pcd and rs (the record of what the faked services were
// asked) the tests use directly. SetUp fixes the body size, because expected rows and push
// distances are worked out from it, and clears leftovers of any dash.
struct Forms : RangedWorld {
  void SetUp() override {
    RangedWorld::SetUp();
    player->width = 1.1f;
    player->height = 2.65f;
    player->flags &= ~dash_flags;
    pcd->dash_kind = 0;
    pcd->deepest_row = 0;
  }
  // Puts the player at (x, y) and starts a dash along direction for distance.
  void dash(float x, float y, vector2d direction, float distance, int32_t kind = 0) {
    // The position is written directly, so the collision box must be rebuilt before the first step
    // tests it against rock.
    player->position = vector2d{x, y};
    unit_set_collision_box(player);
    pcd->dash_direction = direction;
    pcd->dash_distance = distance;
    pcd->dash_kind = kind;
    player->flags |= dash_flags;
  }
  // Steps of the dash until it ends (at most limit); the steps that ran.
  int32_t run_dash(int32_t limit = 20) {
    // The limit keeps a dash that fails to end from hanging the test. The step that ends the dash
    // is counted, since player_update_dash still returns true for it.
    int32_t steps = 0;
    while (steps < limit && player_update_dash(player)) steps++;
    return steps;
  }
};

// A distance of 2.5 is used up as 1, 1 and 0.5, taking x from 250.5 through 251.5 and 252.5 to
// 253.0. The finish is reported once, on the last step, and a fourth call returns false.
TEST_F(Forms, DashOfTwoAndAHalfMovesOneOneAndAHalfThenEnds) {
  dash(250.5f, floor_row - 0.01f, vector2d{1.0f, 0.0f}, 2.5f);
  ASSERT_TRUE(player_update_dash(player));
  EXPECT_FLOAT_EQ(player->position.x, 251.5f);
  EXPECT_FLOAT_EQ(pcd->dash_distance, 1.5f);
  ASSERT_TRUE(player_update_dash(player));
  EXPECT_FLOAT_EQ(player->position.x, 252.5f);
  EXPECT_EQ(rs.finished_dashes, 0);
  ASSERT_TRUE(player_update_dash(player)) << "the step that ends the dash still counts";
  EXPECT_FLOAT_EQ(player->position.x, 253.0f);
  EXPECT_EQ(pcd->dash_distance, 0.0f);
  EXPECT_EQ(player->flags & dash_flags, 0u);
  EXPECT_EQ(pcd->dash_direction.x, 0.0f);
  EXPECT_EQ(rs.finished_dashes, 1);
  EXPECT_FALSE(player_update_dash(player));
  // A plain dash digs around its centre on every tile change.
  ASSERT_EQ(rs.digs.size(), 3u);
  // The position is at the feet, so the centre lies half the height higher: with the floor at row
  // 100, 99.99 - 1.325 = 98.665, which is row 98. The three digs belong to the entries into
  // columns 251, 252 and 253.
  EXPECT_EQ(rs.digs[0], std::make_pair(251, (int32_t)std::floor(floor_row - 0.01f - 2.65f / 2.0f)));
  EXPECT_TRUE(rs.paladin_blocks.empty());
}

// Covers the push out of rock at the end of a dash: out of the floor, out of a tall ledge, and
// against rock that leaves no free place.
TEST_F(Forms, DashEndingInRockIsPushedUpByTenths) {
  // Down half a tile into the floor (rows 100 and 101 are rock).
  dash(250.5f, floor_row - 0.01f, vector2d{0.0f, 1.0f}, 0.5f);
  // The feet go from 99.99 to 100.49, and five pushes of 0.1 bring them back to about 99.99, just
  // above the floor.
  EXPECT_TRUE(player_update_dash(player));
  EXPECT_LT(player->position.y, floor_row);
  EXPECT_GT(player->position.y, floor_row - 0.1f);
  EXPECT_EQ(rs.finished_dashes, 1);

  // A ledge in the next column (rows 95..99) overlaps the box: up in tenths until it is clear.
  tiles(251, 95, 251, 99, dbits_collide);
  // With zero distance the first step is also the last, so the end handling runs without any
  // travel. The box reaches 250.5 + 0.55 = 251.05 and so overlaps column 251. About fifty pushes
  // lift the feet from 99.99 to 94.99, just clear of row 95.
  dash(250.5f, floor_row - 0.01f, vector2d{0.0f, 0.0f}, 0.0f);
  EXPECT_TRUE(player_update_dash(player));
  EXPECT_LT(player->position.y, 95.0f);
  EXPECT_GT(player->position.y, 94.89f);
  EXPECT_FLOAT_EQ(player->position.x, 250.5f);

  // Rock beside the player up to the top of the world: the push stops at row 0, reported.
  tiles(251, 0, 251, 99, dbits_collide);
  dash(250.5f, floor_row - 0.01f, vector2d{0.0f, 0.0f}, 0.0f);
  // No height is free here, so the loop must be stopped by the world's top edge. The dash still
  // finishes normally: its flags are cleared and the finish is counted.
  const std::string log = logged_asserts([&] { EXPECT_TRUE(player_update_dash(player)); });
  EXPECT_NE(log.find("dash push-up within the world"), std::string::npos) << log;
  EXPECT_GE(player->position.y, 0.0f);
  EXPECT_LT(player->position.y, 0.1f);
  EXPECT_EQ(player->flags & dash_flags, 0u);
  EXPECT_EQ(rs.finished_dashes, 3);
}

// Zone borders lie 320 rows apart, at 320, 1600 and 1920 in these cases. From 318.5 a dash of 3
// ends at 321.5 and crosses row 320, which reports zone 1 once. From 330.5 to 332.5 no border is
// crossed, so only the deepest row moves.
TEST_F(Forms, CrossingAZoneBorderFiresItsObjectiveOnce) {
  struct zone_case {
    float y, distance;
    std::vector<int32_t> zones;
    std::vector<uint32_t> achievements;
    int32_t deepest;
  };
  const zone_case cases[] = {
      {318.5f, 3.0f, {1}, {}, 321},
      {1598.5f, 2.0f, {5}, {10}, 1600},
      {1918.5f, 2.0f, {0}, {}, 1920},  // the bottom rows count as zone 0; the deepest row still moves
      {330.5f, 2.0f, {}, {}, 332},
  };
  for (const zone_case &c : cases) {
    rs.zones_reached.clear();
    rs.achievements.clear();
    // Reset for each case, since the row 1920 left by the third case would hide the 332 expected
    // of the fourth.
    pcd->deepest_row = 0;
    dash(250.5f, c.y, vector2d{0.0f, 1.0f}, c.distance);
    run_dash();
    EXPECT_EQ(rs.zones_reached, c.zones) << c.y;
    EXPECT_EQ(rs.achievements, c.achievements) << c.y;
    EXPECT_EQ(pcd->deepest_row, c.deepest) << c.y;
  }
  // Past row 1919 the deepest row stays.
  pcd->deepest_row = 1925;
  // The dash ends in row 1930, deeper than the stored 1925, yet the stored row must not change.
  dash(250.5f, 1929.5f, vector2d{0.0f, 1.0f}, 1.0f);
  run_dash();
  EXPECT_EQ(pcd->deepest_row, 1925);
}

// Dash kind 1 lays blocks instead of digging. From 250.1 to 250.6 the player stays in column 250,
// so nothing happens. From 250.5 to 251.5 the column changes, which gives one 3 x 3 patch and one
// area buff.
TEST_F(Forms, PaladinDashLaysBlocksOnlyWhenTheTileChanges) {
  dash(250.1f, 50.5f, vector2d{1.0f, 0.0f}, 0.5f, 1);
  run_dash();
  EXPECT_TRUE(rs.paladin_blocks.empty());
  EXPECT_TRUE(rs.aoe_buffs.empty());
  EXPECT_TRUE(rs.digs.empty());

  dash(250.5f, 50.5f, vector2d{1.0f, 0.0f}, 1.0f, 1);
  run_dash();
  // The centre row is floor(50.5 - 1.325) = 49, so the patch covers rows 48 to 50. The list below
  // also fixes the order: row by row, left to right.
  const int32_t cy = (int32_t)std::floor(50.5f - 2.65f / 2.0f);
  const std::vector<std::pair<int32_t, int32_t>> nine = {{250, cy - 1}, {251, cy - 1}, {252, cy - 1},
                                                         {250, cy},     {251, cy},     {252, cy},
                                                         {250, cy + 1}, {251, cy + 1}, {252, cy + 1}};
  EXPECT_EQ(rs.paladin_blocks, nine);
  ASSERT_EQ(rs.aoe_buffs.size(), 1u);
  EXPECT_EQ(rs.aoe_buffs[0].kind, 103);
  EXPECT_EQ(rs.aoe_buffs[0].value, 1);
  EXPECT_FLOAT_EQ(rs.aoe_buffs[0].radius, 2.0f);
}

// Columns wrap around the 512-wide world, but rows do not. A centre on row 0 or 1951 loses one of
// its three rows and leaves 6 blocks, while a centre on column 0 or 511 keeps 9. A centre or world
// id out of range lays nothing and is reported.
TEST_F(Forms, PaladinTrailSkipsRowsOutsideAndWrapsColumns) {
  struct trail_case {
    uint32_t world;
    int32_t cx, cy;
    size_t blocks;
    const char *reported;
  };
  const trail_case cases[] = {
      {0, 100, 0, 6, nullptr},
      {0, 100, 1951, 6, nullptr},
      {0, 0, 10, 9, nullptr},
      {0, 511, 10, 9, nullptr},
      {0, -1, 10, 0, "center_x >= 0"},
      {0, 512, 10, 0, "center_x < irlg_width"},
      {0, 5, -1, 0, "center_y >= 0"},
      {0, 5, 1952, 0, "center_y < irlg_height"},
      {3, 5, 10, 0, "world_id < num_worlds"},
  };
  for (const trail_case &c : cases) {
    rs.paladin_blocks.clear();
    const std::string log = logged_asserts([&] { dungeon_small_aoe_replace_paladin(c.world, c.cx, c.cy); });
    EXPECT_EQ(rs.paladin_blocks.size(), c.blocks) << c.cx << "," << c.cy;
    if (c.reported) {
      EXPECT_NE(log.find(c.reported), std::string::npos) << log;
    } else {
      EXPECT_EQ(log, "");
    }
    // Checks that the coordinates handed on are already wrapped and inside the world, whichever
    // centre was given.
    for (const auto &b : rs.paladin_blocks) {
      EXPECT_GE(b.first, 0);
      EXPECT_LT(b.first, 512);
      EXPECT_GE(b.second, 0);
      EXPECT_LT(b.second, 1952);
    }
  }
  rs.paladin_blocks.clear();
  dungeon_small_aoe_replace_paladin(0, 511, 10);
  // The third block of the top row would be column 512, which wraps to 0.
  EXPECT_EQ(rs.paladin_blocks[2], std::make_pair(0, 9));
  rs.paladin_blocks.clear();
  dungeon_small_aoe_replace_paladin(0, 0, 10);
  // The first block would be column -1, which wraps to 511.
  EXPECT_EQ(rs.paladin_blocks[0], std::make_pair(511, 9));
}

// A plain dash with two warrior tree bits set. Crossing a single tile border gives one area hit,
// two area buffs and the usual dig. The maximum damage of 200 does not enter the expected 75.
TEST_F(Forms, WarriorDashTreeAddsAreaDamageAndDebuffs) {
  player->stats.warrior_flags = 0x80000 | 0x40000;
  player->stats.min_damage = 100;
  player->stats.max_damage = 200;
  player->stats.dexterity = 50;
  dash(250.5f, 50.5f, vector2d{1.0f, 0.0f}, 1.0f);
  run_dash();
  ASSERT_EQ(rs.aoe_damage.size(), 1u);
  EXPECT_EQ(rs.aoe_damage[0].kind, 75);  // (100 + 50) x 50 %
  EXPECT_EQ(rs.aoe_damage[0].value, 0);
  ASSERT_EQ(rs.aoe_buffs.size(), 2u);
  EXPECT_EQ(rs.aoe_buffs[0].kind, 197);
  EXPECT_EQ(rs.aoe_buffs[1].kind, 190);
  EXPECT_EQ(rs.digs.size(), 1u);
}

// Buff 38 is the jar, whose rank sets the number of souls and their damage, and buff 39 is the
// charge that is spent. The higher ranks fire more souls, from 2 at rank 0 to 6 at rank 8.
TEST_F(Forms, SoulJarFiresSoulsByRankWithTwoDrawsEach) {
  struct jar_case {
    int32_t rank;
    size_t souls;
    int32_t damage;
  };
  const jar_case cases[] = {{0, 2, 25}, {3, 3, 200}, {8, 6, 3000}};
  for (const jar_case &c : cases) {
    rs.missiles.clear();
    buffdebuff_data *jar = give(38, c.rank);
    ASSERT_NE(jar, nullptr);
    jar->stats.rank = c.rank;
    give(39, 0);
    player->stats.trigger_flags = 0x80000;
    // Each soul takes a pair of draws: the first picks the side, left below 50, and the second the
    // vertical direction, where 0 gives -0.7 and 5000 gives 0. Twelve values are enough for the
    // six souls of rank 8.
    script({49, 0, 50, 5000, 99, 10000, 0, 0, 0, 0, 0, 0});
    player_trigger_soul_jar(player);
    EXPECT_EQ(services.draws, (int)(2 * c.souls)) << c.rank;
    ASSERT_EQ(rs.missiles.size(), c.souls) << c.rank;
    EXPECT_EQ(rs.missiles[0].missile_type, 48);
    EXPECT_EQ(rs.missiles[0].damage_type, 3);
    EXPECT_EQ(rs.missiles[0].weapon_flags, 0x20u);
    EXPECT_EQ(rs.missiles[0].min_damage, c.damage);
    EXPECT_FLOAT_EQ(rs.missiles[0].direction.x, -1.0f);  // 49 < 50
    EXPECT_NEAR(rs.missiles[0].direction.y, -0.7f, 1e-6);
    EXPECT_FLOAT_EQ(rs.missiles[1].direction.x, 1.0f);
    EXPECT_NEAR(rs.missiles[1].direction.y, 0.0f, 1e-6);
    // The souls start at the middle of the body, half the height above the feet.
    EXPECT_FLOAT_EQ(rs.missiles[0].position.y, player->position.y - player->height / 2.0f);
    EXPECT_EQ(rs.sounds.back(), 33u);
    EXPECT_EQ(entry_of(39), nullptr) << "the one charge was used";
    // Firing spends the charge but not the jar, so the jar is removed here to let the next case
    // add one with its own rank.
    unit_remove_buffdebuff(player, unit_find_buffdebuff_type(player, 38), true);
  }
}

// A jar without a charge neither fires nor draws. Ranks outside the table, such as 9 or -1, are
// reported and also draw nothing, so the random sequence is not disturbed.
TEST_F(Forms, SoulJarWithoutChargesOrWithABadRankFiresNothing) {
  player->stats.trigger_flags = 0x80000;
  give(38, 0);
  player_trigger_soul_jar(player);
  EXPECT_TRUE(rs.missiles.empty());
  EXPECT_EQ(services.draws, 0);
  for (int32_t rank : {9, -1, 1000}) {
    entry_of(38)->stats.rank = rank;
    give(39, 0);
    player->stats.trigger_flags = 0x80000;
    script({});
    const std::string log = logged_asserts([&] { player_trigger_soul_jar(player); });
    EXPECT_NE(log.find("index < table size"), std::string::npos) << rank << ": " << log;
    EXPECT_TRUE(rs.missiles.empty());
    EXPECT_EQ(services.draws, 0);
    // The charge is spent before the rank is looked up, so it is lost even when the lookup fails.
    EXPECT_EQ(entry_of(39), nullptr) << "the charge went first";
  }
}

// Buff 29 is the wisp form, bit 0x04 of attribute2_flags its marker, and buff 157 the after-buff.
// Rank 3 leaves no after-buff, while ranks 4 and 8 do. In each case the item on the ancient bar
// gets cooldown 271.
TEST_F(Forms, WispEndsWithItsAfterBuffFromRankFour) {
  for (int32_t rank : {3, 4, 8}) {
    const uint32_t bar_item = item_new(world_main, 600, 10, 10, 1, 0);
    pcd->ancient_bar[2] = bar_item;
    rs.cooldowns.clear();
    give(29, rank);
    player->stats.attribute2_flags |= 0x04;
    player_break_wisp(player);
    EXPECT_EQ(entry_of(29), nullptr);
    EXPECT_EQ(entry_of(157) != nullptr, rank > 3) << rank;
    EXPECT_EQ(rs.cooldowns, (std::vector<std::pair<uint32_t, int32_t>>{{bar_item, 271}}));
    EXPECT_GE(rs.looks, 1);
    // The after-buff is removed between rounds. Otherwise the one left by rank 4 would satisfy the
    // check for rank 8.
    const uint32_t after = unit_find_buffdebuff_type(player, 157);
    if (after != invalid_id) unit_remove_buffdebuff(player, after, true);
  }
  // Without the marker nothing ends; with the marker but no buff, reported.
  give(29, 4);
  // The marker decides whether anything is tried at all: with it cleared, the buff stays in place
  // even though it is present.
  player->stats.attribute2_flags &= ~0x04u;
  player_break_wisp(player);
  EXPECT_NE(entry_of(29), nullptr);
  unit_remove_buffdebuff(player, unit_find_buffdebuff_type(player, 29), true);
  player->stats.attribute2_flags |= 0x04;
  // Now the marker is set but the buff is gone, so the lookup yields invalid_id, which must be
  // reported.
  const std::string log = logged_asserts([&] { player_break_wisp(player); });
  EXPECT_NE(log.find("wisp_id != invalid_id"), std::string::npos) << log;
}

// The two forms differ in which items they put on cooldown. Ending shadows (buff 17) passes -1 for
// the inventory items and the bar item, while ending the bat (buff 102) passes 534 for the bar
// item alone.
TEST_F(Forms, ShadowsAndBatEndWithTheirCooldowns) {
  const uint32_t held = item_new(world_main, 600, 10, 10, 1, 0), bar = item_new(world_main, 600, 10, 10, 1, 0);
  pcd->inventory[5] = held;
  pcd->ancient_bar[0] = bar;
  give(17, 0);
  player->stats.attribute_flags |= 0x08;
  player_break_shadows(player);
  EXPECT_EQ(entry_of(17), nullptr);
  // Every inventory item (the wand too), then the ancient bar.
  EXPECT_EQ(rs.cooldowns, (std::vector<std::pair<uint32_t, int32_t>>{{wand, -1}, {held, -1}, {bar, -1}}));
  rs.cooldowns.clear();
  give(102, 0);
  player->stats.attribute2_flags |= 0x20;
  player_break_bat(player);
  EXPECT_EQ(entry_of(102), nullptr);
  EXPECT_EQ(rs.cooldowns, (std::vector<std::pair<uint32_t, int32_t>>{{bar, 534}}));
}

// The cases fit a maximum of 250 per rank: 250 at rank 1, 1000 at rank 4 and 1500 at rank 6. The
// amount is added to the current shield and capped, so 200 + 100 gives 250 and 900 + 300 gives
// 1000.
TEST_F(Forms, TreeShieldMaximumByRank) {
  struct shield_case {
    int32_t amount, rank, before, max, after;
    const char *reported;
  };
  const shield_case cases[] = {
      {100, 1, 0, 250, 100, nullptr},    {100, 1, 200, 250, 250, nullptr}, {300, 4, 900, 1000, 1000, nullptr},
      {50, 6, 0, 1500, 50, nullptr},     {50, 0, 10, 777, 10, "rank > 0"}, {50, 7, 10, 777, 10, "rank <= 6"},
      {0, 3, 10, 777, 10, "amount > 0"},
  };
  for (const shield_case &c : cases) {
    // 777 matches no rank's maximum, so finding it afterwards proves that a rejected amount or
    // rank wrote nothing.
    pcd->absorb_shield_max = 777;
    player->stats.absorb_shield = c.before;
    const std::string log = logged_asserts([&] { player_set_warrior_t_shield_max(player, c.amount, c.rank); });
    EXPECT_EQ(pcd->absorb_shield_max, c.max) << c.rank;
    EXPECT_EQ(player->stats.absorb_shield, c.after) << c.rank;
    if (c.reported) {
      EXPECT_NE(log.find(c.reported), std::string::npos) << log;
    }
  }
}

// The refill depends on entry 4 of the item's ancient_tree, reached through the item that buff 25
// was given with. At a maximum of 1000, value 1 adds 20 and value 2 adds 50. From 990, value 4
// stops at 1000. Value 0 is reported and adds nothing.
TEST_F(Forms, FrozenShieldRefillsOnCriticalHitsByItsTreeRank) {
  const uint32_t tree_item = item_new(world_main, 600, 10, 10, 1, 0);
  // The whole tree is cleared first, so entry 4, set for each case below, is the one entry that
  // can have an effect.
  for (uint8_t &b : record(tree_item)->ancient_tree) b = 0;
  record(tree_item)->can_upgrade = 1;  // a tree item
  give(25, 0, tree_item);
  struct heal_case {
    uint8_t node;
    int32_t before, after;
    bool reported;
  };
  const heal_case cases[] = {
      {1, 100, 120, false}, {2, 100, 150, false}, {4, 990, 1000, false}, {2, 1000, 1000, false}, {0, 100, 100, true}};
  for (const heal_case &c : cases) {
    record(tree_item)->ancient_tree[4] = c.node;
    player->stats.attribute_flags = 0x8000;
    pcd->absorb_shield_max = 1000;
    player->stats.absorb_shield = c.before;
    const std::string log = logged_asserts([&] { player_absorb_shield_heal(player); });
    EXPECT_EQ(player->stats.absorb_shield, c.after) << (int)c.node;
    // Compares both ways: the bad value must be reported, and the good ones must not be.
    EXPECT_EQ(log.find("ancient_frozen_shield_crit_recharge") != std::string::npos, c.reported) << log;
  }
  // Without the frozen shield nothing refills.
  player->stats.attribute_flags = 0;
  player->stats.absorb_shield = 100;
  player_absorb_shield_heal(player);
  EXPECT_EQ(player->stats.absorb_shield, 100);
}

// Ending the shield drops the remaining 300 points and releases both bar ids, and a bar id that is
// already invalid is accepted.
TEST_F(Forms, EndingTheShieldAndConfusion) {
  pcd->shield_bar_id = 5;
  pcd->shield_bar_black = invalid_id;
  player->stats.absorb_shield = 300;
  player_end_absorb_shield(player);
  EXPECT_EQ(player->stats.absorb_shield, 0);
  EXPECT_EQ(pcd->shield_bar_id, invalid_id);
  EXPECT_EQ(pcd->shield_bar_black, invalid_id);

  pcd->confused_key_mask = 0x1F;
  // The held keys 0x13 are bits 0, 1 and 4, all inside the mask 0x1F, and they are released
  // together with the mask.
  game_globals.client->key_flags = 0x13;
  player_end_confusion(player);
  EXPECT_EQ(pcd->confused_key_mask, 0u);
  EXPECT_EQ(game_globals.client->key_flags, 0);
}

// The lich's head is the last option, so its index is num_options - 1. Putting it on saves the
// chosen head, and taking it off restores that head. Each real change refreshes the look once,
// which the rs.looks counts follow.
TEST_F(Forms, LichHeadIsPutOnAndGivenBack) {
  human_pgfx_sprites[pgfx_head].num_options = 5;  // heads 0..3 to choose, 4 the lich's
  pcd->look.race = 0;
  pcd->look.head_choice = 2;
  player_ancient_bone_head(player, true);
  EXPECT_EQ(pcd->look.head_choice, 4);
  EXPECT_EQ(pcd->saved_head_choice, 2);
  EXPECT_EQ(rs.looks, 1);
  // A second put-on must be refused: saving again would store head 4 as the player's own, and the
  // chosen head 2 would be lost.
  std::string log = logged_asserts([&] { player_ancient_bone_head(player, true); });
  EXPECT_NE(log.find("pcd->look.head_choice != lich_head"), std::string::npos) << log;
  EXPECT_EQ(pcd->saved_head_choice, 2) << "the kept head is not overwritten";
  player_ancient_bone_head(player, false);
  EXPECT_EQ(pcd->look.head_choice, 2);
  EXPECT_EQ(rs.looks, 2);
  log = logged_asserts([&] { player_ancient_bone_head(player, false); });
  EXPECT_NE(log.find("pcd->look.head_choice == lich_head"), std::string::npos) << log;
  // A race outside the table, and a race without loaded heads, change nothing.
  pcd->look.race = 2;
  log = logged_asserts([&] { player_ancient_bone_head(player, true); });
  EXPECT_NE(log.find("look->race < num_character_races"), std::string::npos) << log;
  pcd->look.race = 1;
  ogre_pgfx_sprites[pgfx_head].num_options = 0;
  // With no head options loaded the index becomes 0 - 1 = -1, which is reported before it can be
  // stored as a head.
  log = logged_asserts([&] { player_ancient_bone_head(player, true); });
  EXPECT_NE(log.find("lich_head >= 0"), std::string::npos) << log;
  EXPECT_EQ(pcd->look.head_choice, 2);
  EXPECT_EQ(rs.looks, 2);
}

// Blindness is status bit 0x20. Attribute bit 0x400000 gives both night vision and infrared, while
// attribute bit 0x20 gives infrared alone.
TEST_F(Forms, StatusQueriesOfTheCurrentPlayer) {
  struct status_case {
    uint32_t status, attributes;
    bool blind, night, infrared;
  };
  // The last row sets the bits below the tested ones: 0x1F stops short of status bit 0x20, and
  // 0x3FFFDF is bits 0 to 21 without 0x20. It shows that neighbouring bits do not trigger a query.
  const status_case cases[] = {{0, 0, false, false, false},
                               {0x20, 0, true, false, false},
                               {0, 0x400000, false, true, true},
                               {0, 0x20, false, false, true},
                               {0x1F, 0x3FFFDF, false, false, false}};
  for (const status_case &c : cases) {
    player->stats.status_flags = c.status;
    player->stats.attribute_flags = c.attributes;
    EXPECT_EQ(player_is_blind(), c.blind) << c.status;
    EXPECT_EQ(player_has_nightvision(), c.night) << c.attributes;
    EXPECT_EQ(player_can_see_infrared(), c.infrared) << c.attributes;
  }
  // The queries take no argument and read the current client, so without one they must report it
  // and answer false.
  game_globals.client = nullptr;
  const std::string log = logged_asserts([&] {
    EXPECT_FALSE(player_is_blind());
    EXPECT_FALSE(player_can_see_infrared());
  });
  EXPECT_NE(log.find("game_globals.client"), std::string::npos) << log;
  // The current client is a global, so it is put back before the test ends.
  game_globals.client = &client[0];
}

TEST_F(Forms, ClosingTheStoragePanelsNeedsAClient) {
  player_close_storage_uis();  // nothing open: nothing to close
  game_globals.client = nullptr;
  // Without a current client there are no panels to look up, so the call must report that and
  // return.
  const std::string log = logged_asserts([&] { player_close_storage_uis(); });
  EXPECT_NE(log.find("game_globals.client"), std::string::npos) << log;
  game_globals.client = &client[0];
}

}  // namespace
