// The fire, lightning and missile skills: firestorm radii, damage and the cast's trigger flag, the
// casts of critical hits, thunderstorm bolts and their directions, the automatic storm's
// threshold, the amulet's chain and sparkles, the phial's spray and the conductor. The random
// source is scripted and its draws counted; ranks and tree bytes outside their tables are
// reported and act as nothing.
#include <cmath>
#include <string>
#include <vector>

#include "player/g_player_skills.h"
#include "player/player_skills_fixture.h"
#include "support/assert_log.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

namespace {

// Casts the fire, lightning and missile skills and compares what they hand to the outside with
// worked numbers. A test builds an item with tree_ancient, fixes the coming draws with script and
// calls the skill; the wrapped services then append each blow, missile, buff and sound to ss,
// while services.draws counts the random calls. The two records restart separately: script sets
// the count back to zero but leaves ss alone, so a test that casts more than once either assigns a
// new skill_services or expects the lists to go on from the earlier cast. The tree casts are
// handed the item's own tree bytes, which lets a test alter a node between two casts.
constexpr int32_t firestorm_tree = 268, thunder_tree = 371;

using FireSkills = Skills;

// The angle of a direction in degrees from straight down (y grows downwards).
double degrees_from_down(const vector2d &d) { return std::atan2(d.x, d.y) * 180.0 / M_PI; }

// The two globals lie outside ss, so a new skill_services doesn't clear them; SetUp zeroes them
// once per test. After a loop this therefore proves that at least one cast shook the screen, not
// that each did.
bool shaken() { return screen_shake_frames == 30 && screen_shake_magnitude == 0.25f; }

// Radius is 9 tiles plus a quarter of that per rank of node 6: rank 3 gives 9 x 1.75 = 15.75. The
// two rows with damage 640 and 340 differ only in node 6 and in percent, 100 against 50. Halving
// takes off 300, so 600 of the damage follows the percent and 40 stays whole.
TEST_F(FireSkills, TreeFirestormRadiusDamageAndFireByNodes) {
  struct row {
    int node0, node6, node7, percent, intelligence;
    float radius;
    int32_t fire_radius, damage;
  };
  const row rows[] = {
      {0, 0, 0, 100, 0, 9.0f, 9, 75},      {0, 2, 0, 100, 0, 13.5f, 14, 75},   {0, 4, 0, 100, 0, 18.0f, 18, 75},
      {3, 1, 2, 100, 10, 11.25f, 11, 640}, {3, 3, 2, 50, 10, 15.75f, 16, 340}, {7, 0, 4, 100, 5, 9.0f, 9, 10080},
  };
  for (const row &r : rows) {
    ss = skill_services{};
    player->stats.intelligence = r.intelligence;
    const uint32_t id = tree_ancient(firestorm_tree, -1, {{0, r.node0}, {6, r.node6}, {7, r.node7}});
    // The fractions tell two conversions apart. The fire's column and row are cut off (80.75
    // becomes 80, where rounding would give 81), but its radius is rounded (13.5 becomes 14, 15.75
    // becomes 16).
    const vector2d at{120.25f, 80.75f};
    script({});
    do_t_firestorm_opus(player, &at, id, record(id)->ancient_tree, r.percent);
    ASSERT_EQ(ss.aoes.size(), 1u) << r.node6;
    EXPECT_EQ(ss.aoes[0].radius, r.radius);
    EXPECT_EQ(ss.aoes[0].damage, r.damage);
    EXPECT_EQ(ss.aoes[0].damage_type, 2);
    EXPECT_EQ(ss.aoes[0].at.x, 120.25f);
    ASSERT_EQ(ss.fires.size(), 1u);
    EXPECT_EQ(ss.fires[0], (std::vector<int32_t>{120, 80, r.fire_radius}));
    EXPECT_EQ(ss.sounds, std::vector<int32_t>{74});
    EXPECT_TRUE(ss.buffs.empty()) << "no buff 131 without node 2";
    EXPECT_EQ(services.draws, 0) << "no draw without node 3";
  }
  EXPECT_TRUE(shaken());
}

// The draw counts modulo 100. With node 3 at 4 the chance is 80, so 79 sets the flag, 80 doesn't,
// and 32700 does because its remainder is 0. In the last row 119 leaves 19, which is below the
// chance of rank 2.
TEST_F(FireSkills, TreeFirestormTriggerFlagByChanceOnlyForTheCast) {
  struct row {
    int node3, draw;
    bool flagged;
  };
  const row rows[] = {{4, 79, true}, {4, 80, false}, {4, 32767 - 67, true},
                      {1, 9, true},  {1, 10, false}, {2, 119, true}};
  for (const row &r : rows) {
    ss = skill_services{};
    player->stats.trigger_flags = 0x1;
    const uint32_t id = tree_ancient(firestorm_tree, -1, {{3, r.node3}, {2, 1}});
    const vector2d at = centre();
    script({r.draw});
    do_t_firestorm_opus(player, &at, id, record(id)->ancient_tree, 100);
    EXPECT_EQ(services.draws, 1);
    ASSERT_EQ(ss.aoes.size(), 1u);
    // The recorder reads the player's word at the moment the damage is dealt, so 0x4000 joined to
    // the 0x1 set above shows here although the word is back to 0x1 when the cast returns.
    EXPECT_EQ(ss.aoes[0].trigger_flags, r.flagged ? 0x4001u : 0x1u) << r.node3 << " " << r.draw;
    EXPECT_EQ(player->stats.trigger_flags, 0x1u) << "the word is put back after the damage";
    ASSERT_EQ(ss.buffs.size(), 1u);
    EXPECT_EQ(ss.buffs[0].type, 131);
    EXPECT_EQ(ss.buffs[0].item_id, id);
  }
}

TEST_F(FireSkills, PlainFirestormAtATranslocationsPercent) {
  // A plain translocation at intelligence 7 casts at 7 / 2 = 3 percent.
  struct row {
    int32_t rank, percent, damage;
  };
  // Ranks 0 and 8 are the two ends of the accepted range; 9 is refused in the out-of-range test.
  // The damage is the rank's full value times the percent: rank 4 gives 1000 at 100, and rank 0
  // gives 3 at 3 percent, so its full value is 100.
  for (const row &r : {row{0, 3, 3}, row{8, 3, 300}, row{4, 100, 1000}}) {
    ss = skill_services{};
    do_firestorm_opus(player, r.rank, r.percent);
    ASSERT_EQ(ss.aoes.size(), 1u);
    EXPECT_EQ(ss.aoes[0].damage, r.damage);
    EXPECT_EQ(ss.aoes[0].radius, 9.0f);
    EXPECT_EQ(ss.aoes[0].at.y, centre().y);
    // The player stands at (250.5, 99.99) and is 1.5 high, so the centre is at 99.99 - 0.75 =
    // 99.24, which is still row 99.
    EXPECT_EQ(ss.fires[0], (std::vector<int32_t>{250, 99, 9})) << "feet column, centre row";
    EXPECT_EQ(ss.sounds, std::vector<int32_t>{74});
  }
  EXPECT_EQ(services.draws, 0);
}

// The item must lie on the bar, as the cast looks for it there. Node 9 at 2 gives a chance of 20,
// so a draw of 19 casts and 20 doesn't. ss is kept for the whole test, so an unchanged count of
// one blow means that the later calls cast nothing.
TEST_F(FireSkills, CriticalHitCastsTheBarsTreeFirestormByChance) {
  tree_ancient(firestorm_tree, 2, {{9, 2}});
  script({19});
  player_t_trigger_autofire();
  EXPECT_EQ(ss.aoes.size(), 1u);
  EXPECT_EQ(ss.aoes[0].at.y, centre().y);
  script({20});
  player_t_trigger_autofire();
  EXPECT_EQ(ss.aoes.size(), 1u) << "20 is not below 10 x 2";
  EXPECT_EQ(services.draws, 1);
  // Node 9 at 0 is reported and draws nothing.
  record(pcd->ancient_bar[2])->ancient_tree[9] = 0;
  script({});
  EXPECT_NE(logged_asserts([] { player_t_trigger_autofire(); }).find("ancient_firestorm_crit_cast ] > 0"),
            std::string::npos);
  EXPECT_EQ(services.draws, 0);
  // Emptying the slot takes the item off the bar while it still exists in the world, which shows
  // that the bar decides and not the item.
  pcd->ancient_bar[2] = invalid_id;
  player_t_trigger_autofire();
  EXPECT_EQ(ss.aoes.size(), 1u);
}

// Ten bolts need ten draws, one each. Six of them point 45, 90 and 135 degrees to either side;
// node 1 at 2 adds the four at 59.4 and 118.8. A draw of 5000 is the middle of its range of 10000
// and leaves a bolt exactly on its angle, so the directions can be checked without spread.
TEST_F(FireSkills, TreeThunderstormBoltsDirectionsAndRange) {
  const uint32_t id = tree_ancient(thunder_tree, -1, {{1, 2}, {3, 1}, {4, 1}, {7, 2}, {8, 1}, {9, 3}, {0, 2}, {2, 1}});
  player->stats.min_damage = 100;
  player->stats.max_damage = 300;
  player->stats.ele_damage[4] = 50;
  const vector2d at = centre();
  script({5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000, 5000});
  player_do_thunderstorm(player, 100, record(id)->ancient_tree, &at);
  EXPECT_EQ(services.draws, 10);
  ASSERT_EQ(ss.missiles.size(), 10u);
  const double expected[] = {45, 90, 135, -45, -90, -135, 59.4, -59.4, 118.8, -118.8};
  for (int i = 0; i < 10; i++) {
    EXPECT_NEAR(degrees_from_down(ss.missiles[i].direction), expected[i], 0.01) << i;
    EXPECT_EQ(ss.missiles[i].type, 6);
  }
  const unit_stats &s = ss.missiles[0].stats;
  EXPECT_EQ(s.damage_type, 4);
  EXPECT_EQ(s.weapon_flags, 0x30u);
  // The flag words are compared whole, so a bit too many fails as well as a bit too few.
  EXPECT_EQ(s.wizard_flags, 0x100u | 0x200u | 0x2000u);
  EXPECT_EQ(s.min_damage, 150 + 10);  // 100 + 50 % lightning, plus 10 % of the weapon
  EXPECT_EQ(s.max_damage, 150 + 30);
  ASSERT_EQ(ss.distances.size(), 10u);
  EXPECT_EQ(ss.distances[0].second, 40.0f);
  EXPECT_EQ(ss.sounds, std::vector<int32_t>{79});
  EXPECT_TRUE(shaken());
  // A draw spreads a bolt by up to 0.157 radians either side.
  ss = skill_services{};
  record(id)->ancient_tree[1] = 0;
  record(id)->ancient_tree[3] = 2;
  // Only these two draws are chosen, so only the first two angles are checked. Draw 0 turns a bolt
  // the full 9 degrees back. Draw 9999 turns it 0.9998 x 9 = 8.9982 degrees forward, which is
  // where the 0.0018 comes from.
  script({0, 9999});
  player_do_thunderstorm(player, 50, record(id)->ancient_tree, &at);
  ASSERT_EQ(ss.missiles.size(), 6u);
  EXPECT_NEAR(degrees_from_down(ss.missiles[0].direction), 45 - 9.0, 0.01);
  EXPECT_NEAR(degrees_from_down(ss.missiles[1].direction), 90 + 9.0 - 0.0018, 0.01);
  // The weapon's share stays at 10 while the base falls from 150 to 75, so the percent acts before
  // the weapon's damage is added.
  EXPECT_EQ(ss.missiles[0].stats.min_damage, 75 + 10) << "half the base at 50 percent";
  EXPECT_EQ(ss.distances[0].second, 48.0f);
}

// Weapon damage of 100 and 200 gives 425 and 450: a quarter of the weapon's value, 25 or 50, on
// top of 400 for rank 4. The empty distance list shows that this kind sets no range on its bolts,
// unlike the tree kind.
TEST_F(FireSkills, PlainThunderstormSixBoltsFromTheCentre) {
  player->stats.min_damage = 100;
  player->stats.max_damage = 200;
  script({});
  player_use_thunderstorm(4);
  ASSERT_EQ(ss.missiles.size(), 6u);
  EXPECT_EQ(services.draws, 6);
  EXPECT_EQ(ss.missiles[5].stats.min_damage, 425);
  EXPECT_EQ(ss.missiles[5].stats.max_damage, 450);
  EXPECT_EQ(ss.missiles[5].stats.weapon_flags, 0x30u);
  EXPECT_EQ(ss.missiles[5].from.y, centre().y);
  EXPECT_EQ(ss.min_max_types, std::vector<int32_t>{4});
  EXPECT_TRUE(ss.distances.empty());
  // Refused by the common test: nothing at all.
  ss = skill_services{};
  ss.can_ancient = false;
  player_use_thunderstorm(4);
  EXPECT_TRUE(ss.missiles.empty() && ss.sounds.empty());
}

TEST_F(FireSkills, AutomaticStormFromAQuarterOfTheShieldUp) {
  tree_ancient(thunder_tree, 4, {});
  // The recorder's map keeps only the pointer, so the array has to live as long as the storms that
  // read it. With a full shield of 100 the threshold is 25, and 24 must leave no draw behind
  // either.
  const uint8_t shield_tree[10] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  ss.trees[25] = shield_tree;
  pcd->absorb_shield_max = 100;
  script({});
  player_t_trigger_autostorm(player, 24);
  EXPECT_TRUE(ss.missiles.empty());
  EXPECT_EQ(services.draws, 0);
  player_t_trigger_autostorm(player, 25);
  ASSERT_EQ(ss.missiles.size(), 6u);
  EXPECT_EQ(ss.missiles[0].stats.min_damage, 5) << "20 percent of 25";
  EXPECT_EQ(ss.missiles[0].from.y, centre().y);
  // Without the class-371 ancient on the bar nothing is cast.
  ss.missiles.clear();
  pcd->ancient_bar[4] = invalid_id;
  // An amount of 1000 is far over the threshold, so the empty bar slot alone can stop the cast.
  player_t_trigger_autostorm(player, 1000);
  EXPECT_TRUE(ss.missiles.empty());
}

// The limit of 80 is on the squared distance and includes the edge: the first tile lies at (-4,
// -8), and 16 + 64 = 80. Each of the two floor rows takes 17 tiles out of the circle, which leaves
// 249 - 34 = 215 particles. Each particle uses six draws, so the script holds the values of the
// first two.
TEST_F(FireSkills, AmuletWithoutMonstersStillSparklesAndShakes) {
  // 249 tiles lie within 80 of the feet (250, 99); rows 100 and 101 are the solid floor.
  script({0, 0, 0, 0, 0, 0, 9999, 5000, 50, 50, 0, 50});
  player_use_amulet(0);
  EXPECT_EQ(ss.hits.size(), 0u);
  EXPECT_EQ(ss.lightning, 0);
  ASSERT_EQ(ss.particles.size(), 215u);
  EXPECT_EQ(services.draws, 215 * 6);
  const recorded_particle &first = ss.particles[0];  // row 91 (dy -8), column 246 (dx -4)
  EXPECT_EQ(first.at.x, 246.5f);
  EXPECT_EQ(first.at.y, 91.5f);
  EXPECT_EQ(first.flags, 12u);
  EXPECT_EQ(first.direction.x, 1.0f);
  EXPECT_EQ(first.direction.y, 1.0f);
  EXPECT_EQ(first.speed, 0.025f);
  EXPECT_EQ(first.life, 20);
  EXPECT_EQ(first.size_start, 0.1f);
  EXPECT_EQ(first.size_end, 0.01f);
  EXPECT_EQ(first.colour_start, 0xFFFFFFFFu);
  const recorded_particle &second = ss.particles[1];  // the next column of the same row
  // The first two draws of a particle shift it off the tile's centre: 9999 is the angle as a share
  // of a full turn, and 5000 puts it 0.15 tiles out.
  EXPECT_NEAR(second.at.x, 247.5f + std::sin(0.9999f * 6.283185f) * 0.15f, 1e-5);
  EXPECT_NEAR(second.at.y, 91.5f + std::cos(0.9999f * 6.283185f) * 0.15f, 1e-5);
  EXPECT_EQ(second.direction.x, -1.0f);
  EXPECT_EQ(second.colour_end, 0xFF8FCFF0u);
  EXPECT_EQ(ss.sounds, std::vector<int32_t>{82});
  EXPECT_TRUE(shaken());
}

// From column 1 the circle reaches 8 columns to the left, to -7, which has to come out as 505 in a
// world 512 wide. The count of 215 shows that no tile is lost at the seam.
TEST_F(FireSkills, AmuletColumnsWrapAtTheWorldsSeam) {
  const vector2d seam{1.5f, 99.99f};
  dungeon_warp_unit(player, &seam);
  player_use_amulet(0);
  int32_t past_seam = 0;
  for (const recorded_particle &p : ss.particles) {
    EXPECT_GE(p.at.x, 0.0f);
    EXPECT_LT(p.at.x, 512.0f);
    if (p.at.x > 500.0f) past_seam++;
  }
  EXPECT_EQ(ss.particles.size(), 215u);
  EXPECT_GT(past_seam, 0);
}

// The damage is 2500 for rank 5 plus half the weapon's: 40 adds 20 and 80 adds 40. The first
// monster stands 5 columns away and the second 20, so a single hit, reaction and arc is expected.
TEST_F(FireSkills, AmuletChainsLightningToTheMonstersInItsBox) {
  player->stats.min_damage = 40;
  player->stats.max_damage = 80;
  unit *near = monster_on(255, 98);
  monster_on(270, 98);  // outside the box of 9 tiles
  player_use_amulet(5);
  ASSERT_EQ(ss.hits.size(), 1u);
  EXPECT_EQ(ss.hits[0].target_id, near->id);
  EXPECT_EQ(ss.hits[0].stats.min_damage, 2500 + 20);
  EXPECT_EQ(ss.hits[0].stats.max_damage, 2500 + 40);
  EXPECT_EQ(ss.hits[0].stats.damage_type, 4);
  EXPECT_EQ(ss.reacted, std::vector<uint32_t>{near->id});
  EXPECT_EQ(ss.lightning, 1);
}

// A missile takes two draws, first the side and then the height. For the side, 50 gives right and
// 49 left. The height runs from -0.7 upwards over a span of 1.4, so draw 0 gives the lowest value
// and 9999 almost the highest.
TEST_F(FireSkills, PhialSpraysEightMissilesTwoDrawsEach) {
  player->level = 10;
  script({50, 0, 49, 9999});
  player_use_phial(5);
  EXPECT_EQ(services.draws, 16);
  ASSERT_EQ(ss.missiles.size(), 8u);
  EXPECT_EQ(ss.missiles[0].direction.x, 1.0f);
  EXPECT_EQ(ss.missiles[0].direction.y, -0.69999999f);
  EXPECT_EQ(ss.missiles[1].direction.x, -1.0f);
  EXPECT_EQ(ss.missiles[1].direction.y, 0.9999f * 1.4f - 0.69999999f);
  const unit_stats &s = ss.missiles[0].stats;
  EXPECT_EQ(s.min_damage, 180);
  EXPECT_EQ(s.max_damage, 180);
  EXPECT_EQ(s.damage_type, 5);
  EXPECT_EQ(s.weapon_flags, 0x20u);
  EXPECT_EQ(s.trigger_flags & 0x8000u, 0x8000u);
  // The missile's stats carry the 0x8000 flag, but the skill must set it on a copy; left on the
  // player it would reach later attacks.
  EXPECT_EQ(player->stats.trigger_flags, 0u) << "the player's own stats stay";
  EXPECT_EQ(ss.missiles[0].type, 7);
  EXPECT_EQ(ss.sounds, std::vector<int32_t>{33});
}

// With the struck monster alone there is no candidate, and then no draw may be made. With two
// others a single draw picks one. Either is accepted, because the order in which they are found
// isn't part of the rule.
TEST_F(FireSkills, ConductorJumpsToAnotherMonsterOnly) {
  player->stats.attribute2_flags = 0x8000;
  player->stats.min_damage = 100;
  player->stats.max_damage = 100;
  unit *hit = monster_on(200, 98);
  script({});
  player_try_conductor(hit);
  EXPECT_TRUE(ss.hits.empty()) << "the hit monster itself is skipped";
  EXPECT_EQ(services.draws, 0);
  unit *a = monster_on(203, 98);
  unit *b = monster_on(196, 98);
  ss.ranks[165] = 2;
  script({1});
  player_try_conductor(hit);
  EXPECT_EQ(services.draws, 1);
  ASSERT_EQ(ss.hits.size(), 1u);
  EXPECT_TRUE(ss.hits[0].target_id == a->id || ss.hits[0].target_id == b->id);
  // With a weapon of 100 to 100 both formulas come to 24: 1200 / 50 and 2400 / 100.
  EXPECT_EQ(ss.hits[0].stats.min_damage, 12 * 100 / 50);
  EXPECT_EQ(ss.hits[0].stats.max_damage, 24 * 100 / 100);
  EXPECT_EQ(ss.lightning, 1);
  // Without the attribute nothing happens.
  ss = skill_services{};
  player->stats.attribute2_flags = 0;
  player_try_conductor(hit);
  EXPECT_TRUE(ss.hits.empty());
}

// Ranks and tree bytes from an item or a buff index the skills' tables: outside them the skill is
// reported and does nothing (no damage, missile, sound or draw).
TEST_F(FireSkills, RecordsOutOfRangeActAsNothing) {
  struct row {
    const char *name;
    std::vector<std::pair<int, int>> nodes;
    int kind;  // 0 tree firestorm, 1 tree thunderstorm
  };
  // Most values lie one past the highest rank accepted elsewhere: firestorm takes 7 at node 0 and
  // 4 at nodes 3 and 7, and the thunderstorm takes 2 at node 1. The 255 is the largest a tree byte
  // can hold.
  const row trees[] = {{"firestorm node 0", {{0, 8}}, 0}, {"firestorm node 7", {{7, 5}}, 0},
                       {"firestorm node 3", {{3, 5}}, 0}, {"thunder node 1", {{1, 3}}, 1},
                       {"thunder node 0", {{0, 8}}, 1},   {"thunder node 2", {{2, 5}}, 1},
                       {"thunder node 9", {{9, 255}}, 1}};
  for (const row &r : trees) {
    ss = skill_services{};
    const uint32_t id = tree_ancient(r.kind == 0 ? firestorm_tree : thunder_tree, -1, r.nodes);
    const vector2d at = centre();
    script({});
    const std::string log = logged_asserts([&] {
      if (r.kind == 0)
        do_t_firestorm_opus(player, &at, id, record(id)->ancient_tree, 100);
      else
        player_do_thunderstorm(player, 100, record(id)->ancient_tree, &at);
    });
    EXPECT_FALSE(log.empty()) << r.name;
    EXPECT_TRUE(ss.aoes.empty() && ss.missiles.empty() && ss.sounds.empty() && ss.buffs.empty()) << r.name;
    EXPECT_EQ(services.draws, 0) << r.name;
  }
  // One rank below the range, one just above it and one far off. The three skills share a log, so
  // a text in it proves at least one report, while the empty lists below prove that all three did
  // nothing.
  for (int32_t rank : {-1, 9, 1000}) {
    ss = skill_services{};
    script({});
    const std::string log = logged_asserts([&] {
      do_firestorm_opus(player, rank, 100);
      player_use_thunderstorm(rank);
      player_use_amulet(rank);
    });
    EXPECT_FALSE(log.empty()) << rank;
    EXPECT_TRUE(ss.aoes.empty() && ss.missiles.empty() && ss.sounds.empty() && ss.particles.empty()) << rank;
    EXPECT_EQ(services.draws, 0);
  }
  // A frozen-shield tree whose node 7 is past the storm table.
  tree_ancient(thunder_tree, 0, {});
  const uint8_t shield_tree[10] = {0, 0, 0, 0, 0, 0, 0, 5, 0, 0};
  ss = skill_services{};
  ss.trees[25] = shield_tree;
  // SetUp leaves absorb_shield_max at 0, so an amount of 10 can't fall short of a quarter of it
  // and node 7 alone is left to stop the storm.
  EXPECT_FALSE(logged_asserts([&] { player_t_trigger_autostorm(player, 10); }).empty());
  EXPECT_TRUE(ss.missiles.empty());
  // A critical-hit cast with node 9 past its table.
  tree_ancient(firestorm_tree, 1, {{9, 5}});
  script({});
  EXPECT_FALSE(logged_asserts([] { player_t_trigger_autofire(); }).empty());
  EXPECT_TRUE(ss.aoes.empty());
  EXPECT_EQ(services.draws, 0);
}

}  // namespace
