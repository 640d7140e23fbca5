// The close-area skills: the jade skull's and the bracers' discs (strict edge, the enchanter's and
// paladin's radii, unmovable monsters), the scythe's drain and heal, the bracers' pull point, and
// the plate chest's melee reflection with its draws.
#include <string>

#include "items/g_items_create.h"
#include "player/g_player_skills.h"
#include "player/player_skills_fixture.h"
#include "support/assert_log.h"
#include "vfx/g_effects.h"

namespace {

using AreaSkills = Skills;

// Flag bit handed to monster_on for a monster that cannot be moved.
constexpr uint32_t unmovable = 0x100000;

// Keeps the order in which the buffs were given, so the comparisons check the sequence as well as
// the content.
std::vector<std::pair<uint32_t, int32_t>> buffs_given() {
  std::vector<std::pair<uint32_t, int32_t>> out;
  for (const recorded_buff &b : ss.buffs) out.push_back({b.unit_id, b.type});
  return out;
}

// The monster 12 rows up is at a distance equal to the normal radius and is left out. Buff 95 goes
// to every hostile monster inside, while 27 is withheld from the unmovable one.
TEST_F(AreaSkills, JadeSkullDiscIsStrictAndSparesUnmovableMonstersTheMark) {
  // Feet on tile (250, 99): a monster 12 rows straight up lies on the disc's edge.
  unit *above = monster_on(250, 87);
  unit *fixed = monster_on(252, 95, unmovable);
  unit *friendly = monster_on(251, 96);
  friendly->flags = (friendly->flags & ~unit_team_mask) | unit_flag_team_good;
  player_use_jade_skull();
  EXPECT_EQ(buffs_given(), (std::vector<std::pair<uint32_t, int32_t>>{{fixed->id, 95}}));
  EXPECT_EQ(ss.emitters, (std::vector<std::vector<int32_t>>{{28, 15}}));
  EXPECT_EQ(ss.sounds, std::vector<int32_t>{52});
  EXPECT_EQ(screen_shake_frames, 30);
  // Clears what the previous use recorded, so each block sees only its own effects.
  ss = skill_services{};
  // The enchanter's flag widens the disc, so the monster on the old edge is now inside and gets
  // both buffs.
  player->stats.enchanter_flags = 0x1;
  player_use_jade_skull();
  EXPECT_EQ(buffs_given(),
            (std::vector<std::pair<uint32_t, int32_t>>{{above->id, 27}, {above->id, 95}, {fixed->id, 95}}));
  ss = skill_services{};
  ss.can_ancient = false;
  player_use_jade_skull();
  EXPECT_TRUE(ss.buffs.empty() && ss.sounds.empty());
}

// Each drained monster gives one hit and one heal. The unmovable monster inside the disc is passed
// over, and the one 12 columns away is beyond radius 10, so the first use records a single heal of
// 340.
TEST_F(AreaSkills, ScytheDrainsEveryMonsterAndHealsByRankAndVitality) {
  player->stats.necro_flags = 0x4;
  player->stats.vitality = 10;
  unit *near = monster_on(253, 97);
  monster_on(248, 96, unmovable);
  unit *far = monster_on(262, 99);  // 12 columns away
  script({});
  player_use_scythe(0);
  EXPECT_EQ(ss.heals, std::vector<int32_t>{340});
  ASSERT_EQ(ss.hits.size(), 1u);
  EXPECT_EQ(ss.hits[0].target_id, near->id);
  EXPECT_EQ(ss.hits[0].stats.min_damage, 140);
  EXPECT_EQ(ss.hits[0].stats.max_damage, 140);
  EXPECT_EQ(ss.hits[0].stats.damage_type, 5);
  EXPECT_EQ(ss.min_max_types, std::vector<int32_t>{5});
  EXPECT_EQ(ss.gore, 267) << "every open tile of the disc of radius 10 bleeds";
  ASSERT_EQ(ss.particles.size(), 1u);
  const recorded_particle &streak = ss.particles[0];
  EXPECT_EQ(streak.life, 19);  // 3.899 tiles at 0.2 a step
  EXPECT_EQ(streak.speed, 0.2f);
  EXPECT_EQ(streak.size_start, 1.0f);
  EXPECT_EQ(streak.size_end, 0.25f);
  EXPECT_EQ(streak.colour_start, 0xFFFF0000u);
  EXPECT_EQ(streak.colour_end, 0xFF600000u);
  // The monster stands to the right of the player and the streak flies from it to the player,
  // hence a negative x.
  EXPECT_LT(streak.direction.x, 0.0f);
  EXPECT_EQ(ss.sounds, std::vector<int32_t>{33});
  // The wider disc of the necromancer's flag 0x2 reaches the far monster.
  ss = skill_services{};
  player->stats.necro_flags = 0x2;
  // Rank 8 is the last valid one, as 9 is refused below. Two heals show that both the near and the
  // far monster were drained.
  player_use_scythe(8);
  EXPECT_EQ(ss.heals, (std::vector<int32_t>{10000, 10000}));
  EXPECT_EQ(ss.hits.back().target_id, far->id);
  EXPECT_EQ(ss.gore, 639);
  // A rank outside the tables is reported and drains nothing.
  ss = skill_services{};
  EXPECT_NE(logged_asserts([] { player_use_scythe(9); }).find("rank < max_ancient_ranks"), std::string::npos);
  EXPECT_TRUE(ss.hits.empty() && ss.heals.empty() && ss.sounds.empty());
}

// A world of 3 is reported, and rows 1952 and -1 lie past either end of the map. None of them may
// hit or heal.
TEST_F(AreaSkills, DrainOfATileSkipsBadRowsAndWorlds) {
  unit_stats stats{};
  const vector2d at{0.0f, 0.0f};
  EXPECT_FALSE(logged_asserts([&] { monsters_damage_drain(3, 10, 10, &stats, 5, &at); }).empty());
  monsters_damage_drain(0, 10, 1952, &stats, 5, &at);
  monsters_damage_drain(0, 10, -1, &stats, 5, &at);
  EXPECT_TRUE(ss.hits.empty() && ss.heals.empty());
}

// The pull point is tried two tiles ahead of the player: from x 250.5 that is 252.5, or 248.5 when
// facing left. The unmovable monster is not pulled and gets only buff 103, while the pulled one
// gets 109 as well.
TEST_F(AreaSkills, BracersPullToTheFirstOpenPointOrThePlayer) {
  unit *pulled = monster_on(255, 97);
  unit *fixed = monster_on(246, 97, unmovable);
  player_use_ancient_bracers();
  ASSERT_EQ(ss.yanks.size(), 1u);
  EXPECT_EQ(ss.yanks[0].first, pulled->id);
  EXPECT_EQ(ss.yanks[0].second.x, 252.5f);
  EXPECT_EQ(ss.yanks[0].second.y, player->position.y);
  EXPECT_EQ(buffs_given(), (std::vector<std::pair<uint32_t, int32_t>>{
                               {fixed->id, 103}, {pulled->id, 109}, {pulled->id, 103}, {player->id, 110}}));
  EXPECT_EQ(ss.landings, 1);
  EXPECT_EQ(screen_shake_frames, 30);
  EXPECT_EQ(screen_shake_magnitude, 0.15f);
  EXPECT_EQ(screen_shake_decay, 0.005f);
  // Facing left, the first candidate lies two tiles to the left.
  ss = skill_services{};
  player->forces.x = -1.0f;
  player_use_ancient_bracers();
  ASSERT_EQ(ss.yanks.size(), 1u);
  EXPECT_EQ(ss.yanks[0].second.x, 248.5f);
  // Walls two tiles to both sides leave only the player's own position.
  ss = skill_services{};
  // Both candidate points are now inside walls, so the pull falls back to where the player stands,
  // which is known to be open.
  tiles(252, 90, 252, 99, dbits_collide);
  tiles(248, 90, 248, 99, dbits_collide);
  player_use_ancient_bracers();
  ASSERT_EQ(ss.yanks.size(), 1u);
  EXPECT_EQ(ss.yanks[0].second.x, player->position.x);
  EXPECT_EQ(ss.yanks[0].second.y, player->position.y);
}

// One reflection: the draws are handed out in order, first the chance and then the damage roll,
// and expected_draws tells whether the second was made.
struct reflect_case {
  const char *name;
  int node8;
  std::vector<int> draws;
  int32_t min_damage, max_damage;
  int expected_draws;
  int32_t dealt;  // 0: nothing dealt
};

// Node 8 sets the chance at 10 % a point and not the strength: 3 points fire on a draw of 29 but
// not 30, and 1 point fires on 9 with the same 63 damage. A roll of 10 gives 7, whose 10 % rounds
// down to 0, so 7 is dealt.
TEST_F(AreaSkills, MeleeReflectionByChanceAndStrength) {
  const uint32_t swords = item_new(world_main, 438, 10, 10, 1, 0);  // weapon type 8
  pcd->inventory[0] = swords;
  player->stats.damage_done_reduction_percent = 10;
  uint8_t tree[10] = {1, 0, 0, 0, 0, 0, 0, 0, 3, 2};
  ss.trees[82] = tree;
  unit *attacker = monster_on(252, 99);
  const reflect_case cases[] = {
      {"fires at 29", 3, {29, 0}, 100, 100, 2, 63},  // (10 + 10 + 50) x 100 / 100 = 70, less 10 %
      {"not at 30", 3, {30}, 100, 100, 1, 0},       {"range roll", 3, {0, 5}, 100, 110, 2, 66},  // roll 105: 73, less 7
      {"empty range", 3, {0}, 10, 9, 1, 7},  // no second draw: roll 10
      {"0 deals 1", 3, {0, 0}, 0, 0, 2, 1},         {"node 8 at 1", 1, {9, 0}, 100, 100, 2, 63},
  };
  for (const reflect_case &c : cases) {
    ss.undefended.clear();
    tree[8] = (uint8_t)c.node8;
    player->stats.min_damage = c.min_damage;
    player->stats.max_damage = c.max_damage;
    // Each case gets its own script and a draw count from 0, so draws left over from one case
    // cannot shift the next.
    services.script.assign(c.draws.begin(), c.draws.end());
    services.draws = 0;
    player_trigger_melee_reflect(attacker);
    EXPECT_EQ(services.draws, c.expected_draws) << c.name;
    if (c.dealt == 0) {
      EXPECT_TRUE(ss.undefended.empty()) << c.name;
    } else {
      EXPECT_EQ(ss.undefended, (std::vector<std::pair<uint32_t, int32_t>>{{attacker->id, c.dealt}})) << c.name;
    }
  }
}

// Every refusal has to come before the chance is drawn, since an extra draw would shift all later
// random results. That is why one count of 0 at the end covers all the calls.
TEST_F(AreaSkills, MeleeReflectionRefusals) {
  uint8_t tree[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  ss.trees[82] = tree;
  unit *attacker = monster_on(252, 99);
  pcd->inventory[0] = item_new(world_main, 438, 10, 10, 1, 0);
  const uint32_t plain_sword = item_new(world_main, 420, 10, 10, 1, 0);  // weapon type 4
  script({});
  EXPECT_NE(logged_asserts([&] { player_trigger_melee_reflect(attacker); }).find("ancient_plate_chest_melee ] > 0"),
            std::string::npos);
  // The node is valid from here on, so the weapon is what stops the next two calls: first one of
  // the wrong type, then none at all.
  tree[8] = 3;
  pcd->inventory[0] = plain_sword;
  player_trigger_melee_reflect(attacker);
  pcd->inventory[0] = invalid_id;
  player_trigger_melee_reflect(attacker);
  player_trigger_melee_reflect(player);  // not a monster
  pcd->hotbar_selection = 46;            // from a damaged save
  EXPECT_FALSE(logged_asserts([&] { player_trigger_melee_reflect(attacker); }).empty());
  EXPECT_EQ(services.draws, 0);
  EXPECT_TRUE(ss.undefended.empty());
}

}  // namespace
