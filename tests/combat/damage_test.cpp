// Damage: the rules' formulas with the figures they must give, whole hits against a scripted
// random source with the number of draws each makes, shields, reflection, the early end of a hit,
// the 64-bit cap, damage over time and area damage.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "items/item_defs.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"

namespace {

using DamageFormula = ::testing::Test;

TEST_F(DamageFormula, LevelGap) {
  const struct {
    // The target's level minus the attacker's, so a positive gap means a stronger target. Past 10,
    // each level takes off 5 %, down to a tenth: 28 gives 1000 - 18 x 50 = 100, and 40 gives no
    // less.
    int32_t gap;
    // Only with this flag does a weaker target take more, 10 % for each level beyond 10: a gap of
    // -11 gives 1100 and -20 gives 2000.
    bool monster;
    int64_t d;  // of 1000
  } cases[] = {
      {-20, true, 2000}, {-11, true, 1100}, {-10, true, 1000}, {-20, false, 1000}, {10, false, 1000},
      {11, false, 950},  {20, false, 500},  {28, false, 100},  {40, true, 100},
  };
  for (const auto &c : cases) EXPECT_EQ(damage_level_gap(1000, c.gap, c.monster), c.d) << c.gap << " " << c.monster;
}

// A point of critical counts 10 per mille and a point of elemental 7.5, so 25 and 50 give 250 + 75
// = 325. Avoidance flattens out: doubling the rating from 20 to 40 adds only 50 to 150. Negative
// ratings count as 0.
TEST_F(DamageFormula, CriticalAndAvoidanceChances) {
  const struct {
    int32_t critical, elemental, per_mille;
  } crits[] = {{25, 0, 250}, {0, 50, 75}, {25, 50, 325}, {0, 0, 0}, {-5, -5, 0}};
  for (const auto &c : crits)
    EXPECT_EQ(damage_critical_chance(c.critical, c.elemental), c.per_mille) << c.critical << " " << c.elemental;
  const struct { int32_t rating, per_mille; } avoids[] = {{20, 150}, {40, 200}, {0, 0}, {-3, 0}};
  for (const auto &c : avoids) EXPECT_EQ(damage_avoid_chance(c.rating), c.per_mille) << c.rating;
}

// The figures fit 90 - k x 100 x armour / (armour + expected): with 100 against 100, k = 1 leaves
// 40 and k = 0.8 leaves 50. With nothing expected the sum is -10, which is held at 0.
TEST_F(DamageFormula, MonsterArmourAndTheDifficultyFactor) {
  const struct {
    float k;
    int32_t armor, expected, percent;
  } cases[] = {
      {1.0f, 0, 100, 90},                                             // no armour still takes 10 %
      {1.0f, 100, 100, 40}, {0.8f, 100, 100, 50}, {1.0f, 100, 0, 0},  // never below 0
      {1.0f, 0, 0, 90},                                               // no armour on either side: no division by zero
  };
  for (const auto &c : cases)
    EXPECT_EQ(damage_monster_armor_percent(c.k, c.armor, c.expected), c.percent) << c.k << " " << c.armor;
  // Walks through difficulties 0 to 11 one by one, because the lower factor belongs to single
  // values (6, 7, 9 and 11) and not to a range.
  for (int32_t difficulty = 0; difficulty <= 11; difficulty++) {
    const bool low = difficulty == 6 || difficulty == 7 || difficulty == 9 || difficulty == 11;
    EXPECT_EQ(damage_difficulty_armor_factor(difficulty), low ? 0.8f : 1.0f) << difficulty;
  }
}

// ---- whole hits ----------------------------------------------------------------------------------

// Seeds the random source so that its next draws satisfy the predicates in order, and restarts
// the draw counter.
using draw_rule = std::function<bool(int)>;
// Tries seeds from 1 upwards until one yields draws that meet the rules, one draw for each rule.
// The rules must be possible to meet, or the search never ends; a rule such as draw % 1000 == 170
// takes about a thousand seeds.
void script(const std::vector<draw_rule> &rules) {
  for (uint32_t seed = 1;; seed++) {
    KVT_native_set_seed(seed);
    bool ok = true;
    for (const draw_rule &r : rules) ok = ok && r(kvt_rand());
    if (ok) {
      // The search has used up the draws it tested, so the same seed is set again for the hit to
      // receive exactly those.
      KVT_native_set_seed(seed);
      return;
    }
  }
}
// Accepts every value but still stands for one draw, so it counts in the length of the list.
const draw_rule any = [](int) { return true; };
// The remainder is taken as the rules take it, so below 250 means that a chance of 250 per mille
// succeeds; per_mille_at_least is its exact opposite.
draw_rule per_mille_below(int x) {
  return [x](int r) { return r % 1000 < x; };
}
draw_rule per_mille_at_least(int x) {
  return [x](int r) { return r % 1000 >= x; };
}
draw_rule percent_below(int x) {
  return [x](int r) { return r % 100 < x; };
}
draw_rule percent_at_least(int x) {
  return [x](int r) { return r % 100 >= x; };
}

struct Damage : CombatWorld {
  // The attacking stats each test starts from; tests either change them directly or copy them for
  // each case.
  unit_stats s{};
  void SetUp() override {
    CombatWorld::SetUp();
    // These globals outlive a test, so client, difficulty and player count are set back here. With
    // two local players, for instance, a hit of 100 on a monster would cost only 66.
    game_globals.client = nullptr;
    game_globals.difficulty = 0;
    num_local_players = 1;
    // Buffs live in global tables rather than in the units, so they are emptied, or a new unit
    // could find those of an earlier test.
    memset(monster_buff_debuffs, 0, sizeof monster_buff_debuffs);
    memset(player_buff_debuff_tables, 0, sizeof player_buff_debuff_tables);
    // Equal bounds fix the roll at 100 whatever is drawn; the roll still uses up a draw.
    s.min_damage = s.max_damage = 100;
  }
  // A target standing in the secret world, where no number is shown to the local player.
  unit *target(int32_t type = unit_type_monster, int32_t hit_points = 1000) {
    unit *t = place(type, 50.5f, 99.9f, 0.8f, 1.5f, world_secret);
    // Players go on the good side and every other type on the bad side.
    t->flags |= type == unit_type_player ? unit_flag_team_good : unit_flag_team_bad;
    t->stats.hit_points = hit_points;
    return t;
  }
};

struct hit_case {
  const char *what;
  // Changes the fresh target and a copy of the fixture's stats, so nothing carries over into the
  // next case.
  std::function<void(unit *t, unit_stats &s)> setup;
  int32_t target_type;
  std::vector<draw_rule> draws;  // the draws the hit makes, scripted
  // Taken from the 1000 hit points the target starts with.
  int32_t hp_loss;
};

TEST_F(Damage, RulesWithAScriptedRandomSource) {
  // Draw order of a hit with damage: roll, critical (when d > 0), avoidance (dodge ratings; always
  // for players), the rules' own percent draws, then the number's x (when it shows anything).
  const hit_case cases[] = {
      {"plain hit: roll, critical, number", [](unit *, unit_stats &) {}, unit_type_monster, {any, any, any}, 100},
      {"attack power 25 doubles the roll",
       [](unit *, unit_stats &s) { s.attack_power = 25; },
       unit_type_monster,
       {any, any, any},
       200},
      {"armour 30", [](unit *t, unit_stats &) { t->stats.armor = 30; }, unit_type_monster, {any, any, any}, 70},
      {"armour 30 half ignored",
       [](unit *t, unit_stats &s) {
         t->stats.armor = 30;
         // Half of the 30 armour is ignored, so 15 is taken off and 85 remains.
         s.armor_penetration = 50;
       },
       unit_type_monster,
       {any, any, any},
       85},
      {"armour above the damage: absorbed (22), no critical roll",
       [](unit *t, unit_stats &) { t->stats.armor = 150; },
       unit_type_monster,
       {any, any},
       0},
      {"armour equal to the damage: state 0 and 0, no number",
       [](unit *t, unit_stats &) { t->stats.armor = 100; },
       unit_type_monster,
       {any},
       0},
      {"critical hit 25: 250 per mille, x2 on a monster",
       [](unit *, unit_stats &s) { s.critical_hit = 25; },
       unit_type_monster,
       {any, per_mille_below(250), any},
       200},
      {"critical missed",
       [](unit *, unit_stats &s) { s.critical_hit = 25; },
       unit_type_monster,
       {any, per_mille_at_least(250), any},
       100},
      {"critical on a player: x1.25 plus crit damage 15 %",
       [](unit *, unit_stats &s) {
         s.critical_hit = 25;
         // The 15 % is added to the factor, not multiplied onto it: 1.25 + 0.15 = 1.40 gives 140,
         // where 125 x 1.15 would give 143.
         s.crit_damage_percent = 15;
       },
       unit_type_player,
       {any, per_mille_below(250), any, any},
       140},
      {"critical lowered by 100 per mille on the target",
       [](unit *t, unit_stats &s) {
         s.critical_hit = 25;
         // The chance falls from 250 to 150 per mille. The scripted draw lies from 150 to 249, so
         // it would be critical without this bit and is not with it.
         t->stats.expansion_stats[0] = 1 << 2;
       },
       unit_type_monster,
       {any, [](int r) { return r % 1000 >= 150 && r % 1000 < 250; }, any},
       100},
      {"monster dodge 30",
       [](unit *t, unit_stats &) { t->stats.dodge_percent = 30; },
       unit_type_monster,
       {any, any, percent_below(30), any},
       0},
      {"monster dodge failed",
       [](unit *t, unit_stats &) { t->stats.dodge_percent = 30; },
       unit_type_monster,
       {any, any, percent_at_least(30), any},
       100},
      {"player dodge 20: 150 per mille",
       [](unit *t, unit_stats &) { t->stats.dodge_percent = 20; },
       unit_type_player,
       {any, any, per_mille_below(150), any},
       0},
      {"player block 20: 170 misses unguarded",
       [](unit *t, unit_stats &) { t->stats.block_percent = 20; },
       unit_type_player,
       {any, any, [](int r) { return r % 1000 == 170; }, any},
       100},
      {"player block 20 guarding counts 40: 170 blocks",
       [](unit *t, unit_stats &) {
         t->stats.block_percent = 20;
         // Rating 20 means 150 per mille and 40 means 200. The draw of 170 lies between the two,
         // so this case and the one before differ only through guarding.
         t->flags |= unit_flag_guarding;
       },
       unit_type_player,
       {any, any, [](int r) { return r % 1000 == 170; }, any},
       0},
      {"immune",
       [](unit *t, unit_stats &) { t->stats.attribute_flags = 1 << 10; },
       unit_type_monster,
       {any, any, any},
       0},
      {"monster halves fire",
       [](unit *t, unit_stats &s) {
         t->stats.expansion_stats[3] = 1 << 0;
         s.damage_type = damage_type_fire;
         // The attempt to set the target alight still takes the fourth draw, although it cannot
         // succeed.
         t->stats.resistances[damage_type_fire] = 100;  // no burning draw succeeds
       },
       unit_type_monster,
       {any, any, any, any},
       50},
      {"monster immune to lightning",
       [](unit *t, unit_stats &s) {
         t->stats.expansion_stats[3] = 1 << 6;
         // An immune target is not tried for a status either, so there are three draws where the
         // fire hit above makes four.
         s.damage_type = damage_type_lightning;
       },
       unit_type_monster,
       {any, any, any},
       0},
      {"damage taken 10 % less",
       [](unit *t, unit_stats &) { t->stats.damage_taken_reduction_percent = 10; },
       unit_type_monster,
       {any, any, any},
       90},
      {"melee damage taken 20 % more",
       [](unit *t, unit_stats &) { t->stats.expansion_stats[1] = 20; },
       unit_type_monster,
       {any, any, any},
       120},
      {"small hit less at least 1",
       [](unit *t, unit_stats &s) {
         // 10 % of 5 is less than 1, so the reduction is raised to 1 and the hit takes 4.
         t->stats.damage_taken_reduction_percent = 10;
         s.min_damage = s.max_damage = 5;
       },
       unit_type_monster,
       {any, any, any},
       4},
      {"mind broken target: doubled",
       [](unit *t, unit_stats &s) {
         t->stats.status_flags = unit_status_mind_broken;
         s.mind_crit = 50;
       },
       unit_type_monster,
       {any, any, percent_below(50), any},
       200},
      {"roll between minimum and maximum",
       [](unit *, unit_stats &s) {
         s.min_damage = 10;
         // The span is 19 - 10 + 1 = 10, so a draw with remainder 7 rolls 10 + 7 = 17.
         s.max_damage = 19;
       },
       unit_type_monster,
       {[](int r) { return r % 10 == 7; }, any, any},
       17},
      {"poison hit tries poisoning once",
       [](unit *, unit_stats &s) { s.damage_type = damage_type_poison; },
       unit_type_monster,
       {any, any, any, any},
       100},
      {"every status on every hit: four tries",
       [](unit *, unit_stats &s) { s.expansion_stats[3] = 1 << 8; },
       unit_type_monster,
       {any, any, any, any, any, any, any},
       100},
      {"no damage: no draws at all",
       [](unit *, unit_stats &s) {
         s.min_damage = s.max_damage = 0;
         // Putting a debuff on takes no draw, so the expected list stays empty.
         s.trigger_flags = 1u << 8;  // its debuffs still apply
       },
       unit_type_monster,
       {},
       0},
  };
  for (const hit_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *t = target(c.target_type);
    unit_stats stats = s;
    c.setup(t, stats);
    // Scripted after the setup and right before the hit, so that nothing else can use up a draw or
    // add to the count.
    script(c.draws);
    unit_take_damage(t->id, &stats, invalid_id, invalid_id);
    EXPECT_EQ(1000 - t->stats.hit_points, c.hp_loss);
    // The count matters as much as the damage: one draw more or less would shift every later
    // random decision in the game.
    EXPECT_EQ(KVT_native_rand_calls(), (int)c.draws.size());
    // The unit is unlinked before it is freed, or its tile would keep a pointer to freed memory,
    // and the next target stands on the same tile.
    dungeon_remove_unit(t);
    unit_free(t);
  }
}

// Draws of the triggers: a hit of 100 on a target, by an attacker of a type (or none).
struct trigger_case {
  const char *what;
  std::function<void(unit *t, unit *a, unit_stats &s)> setup;
  int32_t target_type, attacker_type;  // attacker -1: none
  bool current_client;                 // the target is the current client's player
  // A player target uses four draws before any trigger (roll, critical, avoidance, number) and a
  // monster without dodge three; what follows belongs to the trigger.
  std::vector<draw_rule> draws;
  // Taken from the attacker's 100 hit points, so after a hit of 100 it equals the returned
  // percentage.
  int32_t attacker_loss;
};

TEST_F(Damage, TriggerDraws) {
  const trigger_case cases[] = {
      {"returned melee damage: 5 + draw mod 16 percent",
       [](unit *t, unit *, unit_stats &) { t->stats.trigger2_flags = 1u << 25; },
       unit_type_player,
       unit_type_npc,
       false,
       {any, any, any, any, [](int r) { return r % 16 == 3; }},
       8},
      {"returned, then a bleeding chance",
       [](unit *t, unit *, unit_stats &) {
         t->stats.trigger2_flags = 1u << 25;
         // This bit adds the attempt at bleeding, one more draw after the returned damage. Here 5
         // + 0 = 5 % comes back.
         t->stats.attribute2_flags = 1u << 20;
       },
       unit_type_player,
       unit_type_npc,
       false,
       {any, any, any, any, [](int r) { return r % 16 == 0; }, any},
       5},
      {"poison bolt of the current player: its number shows (x, life), then side and angle",
       [](unit *t, unit *, unit_stats &) { t->stats.trigger_flags = 1u << 16; },
       unit_type_player,
       -1,
       true,
       {any, any, any, any, any, any, any, any},
       0},
      {"poison bolt without a current player: skipped",
       [](unit *t, unit *, unit_stats &) { t->stats.trigger_flags = 1u << 16; },
       unit_type_player,
       -1,
       false,
       {any, any, any, any},
       0},
      {"deep wounds of an attacking player",
       [](unit *, unit *, unit_stats &s) { s.trigger_flags = 1u << 20; },
       unit_type_monster,
       unit_type_player,
       false,
       {any, any, any, any},
       0},
      {"a kill heal chance",
       [](unit *t, unit *, unit_stats &s) {
         // The hit of 100 now kills, which is what brings the fourth draw; the next case has the
         // same trigger without a kill and stays at three.
         t->stats.hit_points = 100;
         s.trigger_flags = 1u << 4;
       },
       unit_type_monster,
       unit_type_player,
       false,
       {any, any, any, any},
       0},
      {"no kill, no kill heal chance",
       [](unit *, unit *, unit_stats &s) { s.trigger_flags = 1u << 4; },
       unit_type_monster,
       unit_type_player,
       false,
       {any, any, any},
       0},
  };
  for (const trigger_case &c : cases) {
    SCOPED_TRACE(c.what);
    unit *t = target(c.target_type);
    unit *a = c.attacker_type < 0 ? nullptr : place(c.attacker_type, 52.5f, 99.9f, 0.8f, 1.5f, world_secret);
    if (a) a->stats.hit_points = 100;
    // The current client's player is the target itself, so it sees the hit's number.
    clients_init();
    // The client is added to a table that has just been emptied, so the target is the only player
    // known to it.
    game_globals.client = c.current_client ? client_add(t) : nullptr;
    unit_stats stats = s;
    c.setup(t, a, stats);
    script(c.draws);
    unit_take_damage(t->id, &stats, a ? a->id : invalid_id, invalid_id);
    EXPECT_EQ(KVT_native_rand_calls(), (int)c.draws.size());
    if (a) {
      EXPECT_EQ(100 - a->stats.hit_points, c.attacker_loss);
    }
    // The pointer refers into the client table, which is emptied at the start of the next case and
    // after the loop.
    game_globals.client = nullptr;
  }
  clients_init();
}

TEST_F(Damage, StatusEffectsAndAttackDebuffs) {
  const struct {
    const char *what;
    std::function<void(unit *t, unit_stats &s)> setup;
    std::vector<draw_rule> draws;
    int32_t debuff;
    // Whether the target carries the debuff after the hit.
    bool present;
  } cases[] = {
      {"a poison hit poisons below 30",
       [](unit *, unit_stats &s) { s.damage_type = damage_type_poison; },
       {any, any, any, percent_below(30)},
       debuff_poisoned,
       true},
      {"resisted poison",
       [](unit *t, unit_stats &s) {
         s.damage_type = damage_type_poison;
         // Resistance 20 lowers the chance from 30 to 10. The draw lies from 10 to 29, so it would
         // poison an unprotected target and fails here.
         t->stats.resistances[damage_type_poison] = 20;
       },
       {any, any, any, [](int r) { return r % 100 >= 10 && r % 100 < 30; }},
       debuff_poisoned,
       false},
      {"a dodged hit still blinds",
       [](unit *t, unit_stats &s) {
         // The third draw, below 50, makes the dodge succeed, and the debuff must arrive although
         // the hit itself does nothing.
         t->stats.dodge_percent = 50;
         s.trigger_flags = 1u << 8;
       },
       {any, any, percent_below(50), any},
       debuff_trigger_blind,
       true},
      {"no damage still blinds",
       [](unit *, unit_stats &s) {
         s.min_damage = s.max_damage = 0;
         s.trigger_flags = 1u << 8;
       },
       {},
       debuff_trigger_blind,
       true},
      {"the slow of attribute bit 14 always",
       [](unit *, unit_stats &s) { s.attribute_flags = 1u << 14; },
       {any, any, any},
       debuff_slow,
       true},
      {"a frozen target: one draw, and without the deep-freeze tree the freeze breaks",
       [](unit *t, unit_stats &) {
         // A freeze has two parts, the debuff and the status bit, and both are set by hand because
         // no cold hit comes first.
         unit_buffdebuff_add(t, debuff_cold, 0, invalid_id);
         t->stats.status_flags |= unit_status_frozen;
       },
       {any, any, any, any},
       debuff_cold,
       false},
      {"no status for units that take no splash",
       [](unit *t, unit_stats &s) {
         // The flag stops both kinds of effect: the poison is not even tried, so its fourth draw
         // is missing, and the blinding that otherwise needs no draw is left out.
         t->flags |= unit_flag_no_splash;
         s.damage_type = damage_type_poison;
         s.trigger_flags = 1u << 8;
       },
       {any, any, any},
       debuff_trigger_blind,
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    unit *t = target();
    unit_stats stats = s;
    c.setup(t, stats);
    script(c.draws);
    unit_take_damage(t->id, &stats, invalid_id, invalid_id);
    EXPECT_EQ(unit_find_buffdebuff_type(t, c.debuff) != invalid_id, c.present);
    EXPECT_EQ(KVT_native_rand_calls(), (int)c.draws.size());
    // The buffs are taken off while the unit still exists, because they are looked up through it.
    unit_remove_all_buffdebuffs(t, false);
    dungeon_remove_unit(t);
    unit_free(t);
  }
}

TEST_F(Damage, LevelGapAppliesToAnyAttackerAbove) {
  unit *t = target();
  t->level = 30;
  unit *a = place(unit_type_npc, 52.5f, 99.9f, 0.8f, 1.5f, world_secret);
  a->level = 10;
  // No script is needed: with equal bounds, no critical chance and no dodge, no draw can change
  // the figure.
  unit_take_damage(t->id, &s, a->id, invalid_id);
  EXPECT_EQ(t->stats.hit_points, 1000 - 50);  // 20 levels above: 50 %
}

// The shield is used up before hit points: 50 - 30 leaves 20 to lose. Either of two flags turns it
// on, bit 15 of the first attribute word or bit 10 of the second, and the test tries each alone.
TEST_F(Damage, AShieldOf30AgainstAHitOf50) {
  unit *t = target();
  t->stats.attribute_flags = 1u << 15;
  t->stats.absorb_shield = 30;
  s.min_damage = s.max_damage = 50;
  unit_take_damage(t->id, &s, invalid_id, invalid_id);
  EXPECT_EQ(t->stats.absorb_shield, 0);
  EXPECT_EQ(t->stats.hit_points, 1000 - 20);
  // A shield larger than the hit takes it whole.
  t->stats.attribute_flags = 0;
  t->stats.attribute2_flags = 1u << 10;
  t->stats.absorb_shield = 80;
  unit_take_damage(t->id, &s, invalid_id, invalid_id);
  // 80 - 50 = 30 stays in the shield for later hits, and the hit points do not move.
  EXPECT_EQ(t->stats.absorb_shield, 30);
  EXPECT_EQ(t->stats.hit_points, 1000 - 20);
}

TEST_F(Damage, AMonsterReturnsAPlayersMeleeHit) {
  unit *t = target();
  // With this bit the monster loses nothing to the player's melee hit, and a thirtieth of the
  // damage goes back to the attacker.
  t->stats.expansion_stats[3] = 1 << 10;
  unit *a = place(unit_type_player, 52.5f, 99.9f, 0.8f, 1.5f, world_secret);
  a->stats.hit_points = 500;
  s.min_damage = s.max_damage = 300;
  script({any, any, any});
  unit_take_damage(t->id, &s, a->id, invalid_id);
  EXPECT_EQ(t->stats.hit_points, 1000);
  EXPECT_EQ(a->stats.hit_points, 500 - 10);  // 300 / 30 returned, undefended
  EXPECT_EQ(KVT_native_rand_calls(), 3);
  // A small hit still returns 1.
  s.min_damage = s.max_damage = 20;
  unit_take_damage(t->id, &s, a->id, invalid_id);
  // 20 / 30 comes to 0 in whole numbers and is raised to 1, on top of the 10 lost before.
  EXPECT_EQ(a->stats.hit_points, 500 - 11);
}

TEST_F(Damage, TwoLocalPlayersAgainstAMonster) {
  // The second local player scales the damage by 10 / 15, rounded down, so 100 becomes 66.
  num_local_players = 2;
  unit *t = target();
  unit_take_damage(t->id, &s, invalid_id, invalid_id);
  EXPECT_EQ(t->stats.hit_points, 1000 - 66);  // 100 x 10 / 15
  t->stats.dodge_percent = 100;               // every hit dodged, yet 1 is lost
  unit_take_damage(t->id, &s, invalid_id, invalid_id);
  EXPECT_EQ(t->stats.hit_points, 1000 - 67);
}

TEST_F(Damage, ProductsNearTheCapAreWorkedIn64BitsAndSaturated) {
  // 2^26 x 1.4 (wizard bonus on a burning target) x 50 % (20 levels above): 46,976,204. In 32-bit
  // products both the bonus and the gap factor would wrap.
  unit *t = target(unit_type_monster, 100000000);
  // The attacker's level of 1 makes the gap 20, which halves the damage.
  t->level = 21;
  t->stats.status_flags = unit_status_burning;
  unit *a = place(unit_type_npc, 52.5f, 99.9f, 0.8f, 1.5f, world_secret);
  a->level = 1;
  s.min_damage = s.max_damage = 2000000;
  // Each 25 points add one more roll, so 1000 gives 1 + 40 = 41 rolls, or 82,000,000, and the cap
  // brings that down to 67,108,864.
  s.attack_power = 1000;  // 41 x the roll, capped at 2^26
  s.wizard_flags = 1u << 8;
  unit_take_damage(t->id, &s, a->id, invalid_id);
  EXPECT_EQ(t->stats.hit_points, 100000000 - 46976204);
  // A critical x2 at the cap stays at the cap.
  t->stats.hit_points = 100000000;
  // Burning, level gap and wizard bonus are all taken away, so the critical factor is the only one
  // left to go past the cap.
  t->stats.status_flags = 0;
  t->level = 1;
  s.wizard_flags = 0;
  s.critical_hit = 1000000;
  script({any, per_mille_below(400), any});
  unit_take_damage(t->id, &s, a->id, invalid_id);
  // Doubled without the cap the hit would be 134,217,728 and kill the target; with it 32,891,136
  // hit points remain.
  EXPECT_EQ(t->stats.hit_points, 100000000 - (int32_t)damage_cap);
}

// The assertion ends the hit early, but the damage is already taken off by then and the death must
// still be carried out.
TEST_F(Damage, AHitEndedForAMissingTreeStillKills) {
  unit *t = target(unit_type_player, 50);
  t->stats.trigger2_flags = 1u << 14;  // needs its ancient tree, which it lacks
  std::string log = logged_asserts([&] { unit_take_damage(t->id, &s, invalid_id, invalid_id); });
  EXPECT_NE(log.find("ASSERT( tree )"), std::string::npos) << log;
  EXPECT_EQ(t->stats.hit_points, 0);  // died: set to 0, not left at -50
}

TEST_F(Damage, RefusedArguments) {
  unit *t = target();
  std::string log = logged_asserts([&] {
    unit_take_damage(invalid_id, &s, invalid_id, invalid_id);
    unit_take_damage(t->id, nullptr, invalid_id, invalid_id);
    // The minimum of 200 now exceeds the maximum of 100, which the third call must refuse.
    s.min_damage = 200;
    unit_take_damage(t->id, &s, invalid_id, invalid_id);
  });
  EXPECT_NE(log.find("id != invalid_id"), std::string::npos) << log;
  EXPECT_NE(log.find("source_stats"), std::string::npos) << log;
  EXPECT_NE(log.find("source_stats->min_damage <= source_stats->max_damage"), std::string::npos) << log;
  EXPECT_EQ(t->stats.hit_points, 1000);
  // A dead target is left alone, drawing nothing.
  t->stats.hit_points = 0;
  // The stats are valid again, so only the target's death can stop this hit.
  s.min_damage = 100;
  // Seeding also restarts the draw counter that is checked below.
  KVT_native_set_seed(1);
  unit_take_damage(t->id, &s, invalid_id, invalid_id);
  EXPECT_EQ(t->stats.hit_points, 0);
  EXPECT_EQ(KVT_native_rand_calls(), 0);
}

TEST_F(Damage, UndefendedDamageAndTicks) {
  unit *t = target(unit_type_monster, 1000);
  t->stats.damage_taken_reduction_percent = 50;
  // Undefended damage still heeds the target's general reduction: 50 % of 40 leaves 20.
  unit_take_undefended_damage(t->id, invalid_id, 40, 0, damage_colour_default);
  EXPECT_EQ(t->stats.hit_points, 1000 - 20);
  unit_take_undefended_damage(t->id, invalid_id, 1, 0, damage_colour_default);  // at least 1 taken off
  EXPECT_EQ(t->stats.hit_points, 1000 - 20);
  // The reduction is cleared so that the ticks below show their plain amounts.
  t->stats.damage_taken_reduction_percent = 0;
  const struct {
    const char *what;
    void (*tick)(uint32_t, int32_t);
    // The value of the global step counter during the call. An effect acts only on multiples of
    // its interval: poison acts on 60 and 30 but not on 61, while lightning acts on every step.
    uint32_t step;
    // Ticks go by maximum hit points and round down: 250 gives poison 2 and lightning 5. Where
    // poison would come to less than 1, as with 50, it still takes 1.
    int32_t max_hps, loss;
  } ticks[] = {
      {"poison on a step of 30", unit_take_poisoned_damage, 60, 250, 2},
      {"poison between", unit_take_poisoned_damage, 61, 250, 0},
      {"poison below 100 still 1", unit_take_poisoned_damage, 30, 50, 1},
      {"fire on a step of 15", unit_take_on_fire_damage, 45, 250, 1},
      {"fire between", unit_take_on_fire_damage, 46, 250, 0},
      {"bleeding on a step of 7", unit_take_bleeding_damage, 14, 250, 2},
      {"lightning every step", unit_take_lightning_damage, 3, 250, 5},
  };
  for (const auto &c : ticks) {
    t->stats.hit_points = 500;
    game_tick_count = c.step;
    c.tick(t->id, c.max_hps);
    EXPECT_EQ(500 - t->stats.hit_points, c.loss) << c.what;
  }
  // The counter is global, so it goes back to 0 for whatever runs next.
  game_tick_count = 0;
  // Undefended damage to 0 kills: the hit points end at 0.
  t->stats.hit_points = 10;
  unit_take_undefended_damage(t->id, invalid_id, 25, 0, damage_colour_default);
  EXPECT_EQ(t->stats.hit_points, 0);
}

TEST_F(Damage, AreaDamageReachesAtMost32Units) {
  std::vector<unit *> foes;
  // All forty stand within 0.4 of the centre, well inside the radius of 2, so only the limit of 32
  // can spare any of them.
  for (int i = 0; i < 40; i++) foes.push_back(monster(200.1f + 0.02f * (float)i, 99.9f, 1000));
  unit *ally = place(unit_type_monster, 200.5f, 99.9f);  // a monster of the players' side
  // place() sets no side, so the unit can be given the good one; monster() would have put it among
  // the foes.
  ally->flags |= unit_flag_team_good;
  ally->stats.hit_points = 1000;
  const vector2d at{200.5f, 99.5f};
  unit_do_aoe_damage_at_location(ally, &at, 2.0f, 50, damage_type_fire, true);
  int hit = 0;
  // Any loss counts as a hit; the exact amount is left to the other tests.
  for (unit *f : foes) hit += f->stats.hit_points < 1000;
  EXPECT_EQ(hit, 32);
  EXPECT_EQ(ally->stats.hit_points, 1000);  // never its own source
  // Nothing for damage of 0.
  for (unit *f : foes) f->stats.hit_points = 1000;
  unit_do_aoe_damage_at_location(ally, &at, 2.0f, 0, damage_type_fire, true);
  for (unit *f : foes) EXPECT_EQ(f->stats.hit_points, 1000);
}

// Both players are within reach, 0.4 apart with a radius of 2, so it is their side and not the
// distance that keeps them unhurt.
TEST_F(Damage, APlayersAreaDamageNeverHitsPlayers) {
  unit *source = player(300.5f, 99.9f, 1000);
  unit *other = player(300.9f, 99.9f, 1000);
  unit_do_aoe_damage(source->id, 2.0f, 50, damage_type_cold, false);
  EXPECT_EQ(source->stats.hit_points, 1000);
  EXPECT_EQ(other->stats.hit_points, 1000);
}

}  // namespace
