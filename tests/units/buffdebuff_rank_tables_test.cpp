// The rank tables of the ancient item buffs, every rank of each: one fresh entry per rank, its
// start's stats read against the table's values (the trailing zeros included), so that a value
// changed anywhere in a table shows, not only at the rank a worked example uses.
#include <vector>

#include "buffs_fixture.h"
#include "support/assert_log.h"

namespace {

using getter = int32_t (*)(const unit_stats &);

// Which unit gets the entry, which type is added, which stat is read and what it must hold. The
// index into values is the rank itself, so the order of the numbers matters, and a row covers
// exactly as many ranks as it lists: five for the familiar's armour penetration, six for the plate
// boots', nine for the others.
struct rank_table {
  const char *what;
  bool on_player;
  int32_t type;
  getter get;
  std::vector<int32_t> values;  // for rank 0, 1, 2, ...
};

// Deriving from Buffs gives these helpers the fixture's player, monster, select and entry. The
// tests fill in rank_table rows, run walks the ranks of one row, and start does the adding and
// hands the stats back by value, so they can still be read after the entry is gone.
struct RankTables : Buffs {
  // The stats of a fresh entry of the type at the rank (on the player, its client current).
  unit_stats start(bool on_player, int32_t type, int32_t rank, int32_t before_type = -1) {
    unit *u = on_player ? player : monster;
    if (on_player) select(u);
    uint32_t i = invalid_id;
    // Anything asserted during the adds goes into the string logged_asserts returns, which is
    // dropped here: a rank is judged by its stats alone.
    logged_asserts([&] {
      // The earlier entry has to be on the unit before the type under test is added, since that
      // type's start reads it. Both get the same rank. The default of -1 means that nothing goes
      // first.
      if (before_type >= 0) unit_buffdebuff_add(u, before_type, rank, invalid_id);
      i = unit_buffdebuff_add(u, type, rank, invalid_id);
    });
    // An EXPECT is needed because the ASSERT macros return without a value and cannot be used in a
    // function that returns stats. After a refused add the zeroed stats are returned, so entry is
    // not asked for invalid_id, and run then also reports each nonzero value of the row.
    EXPECT_NE(i, invalid_id);
    return i == invalid_id ? unit_stats{} : entry(u, i).stats;
  }
  // Checks one row, rank by rank. For "base regen" the third pass adds buff_ancient_base at rank 2
  // and expects hit_point_regen 60. A failure names the row and the rank and the loop goes on, so
  // one run shows all wrong values of a table.
  void run(const rank_table &t, int32_t before_type = -1) {
    for (size_t r = 0; r < t.values.size(); r++) {
      // Each rank needs a unit without the entry of the rank before: a second add of a type
      // already present goes to that entry, and stacks or a kept start would blur the value.
      SetUp();
      const unit_stats s = start(t.on_player, t.type, (int32_t)r, before_type);
      EXPECT_EQ(t.get(s), t.values[r]) << t.what << " at rank " << r;
      TearDown();
    }
    // The loop has torn the fixture down after its last rank, and the test framework will call
    // TearDown once more when the test body ends. This SetUp gives that call something to tear
    // down and lets a test call run again.
    SetUp();
  }
};

// The lambda captures nothing, so it converts to the plain function pointer that getter is. The
// cast brings members of different types to int32_t for the comparison, and expr may carry an
// index, as in ele_damage[4].
#define GET(expr) [](const unit_stats &s) { return (int32_t)(s.expr); }

// Each row is added once, so a stacking row shows its value for one stack: the ice skull at rank 2
// gives -100 here, while three stacks of it give -300 in the row tests. The drum's dexterity row
// depends on the fixture's class not using intelligence; otherwise that amount goes to
// intelligence and dexterity stays 0.
TEST_F(RankTables, each_ancient_buff_gives_its_tables_value_at_every_rank) {
  // Zeros are expected values like the others. The cloak's critical hit ends at rank 4 with 80 and
  // is 0 from rank 5 on, while the brain's lightning is 0 up to rank 4 and starts at rank 5 with
  // 20.
  const rank_table tables[] = {
      {"drum attack", true, buff_ancient_drum, GET(attack_power), {4, 8, 12, 16, 20, 0, 0, 0, 0}},
      {"drum vitality", true, buff_ancient_drum, GET(vitality), {4, 8, 12, 16, 20, 0, 0, 0, 0}},
      {"drum vigor", true, buff_ancient_drum, GET(vigor), {4, 8, 12, 16, 20, 0, 0, 0, 0}},
      {"drum dexterity", true, buff_ancient_drum, GET(dexterity), {4, 8, 12, 16, 20, 0, 0, 0, 0}},
      {"drum speed", true, buff_ancient_drum, GET(speed), {2, 4, 6, 8, 10, 0, 0, 0, 0}},
      {"drum crit", true, buff_ancient_drum, GET(critical_hit), {4, 8, 12, 16, 20, 0, 0, 0, 0}},
      {"base regen", true, buff_ancient_base, GET(hit_point_regen), {15, 35, 60, 90, 130, 170, 210, 260, 325}},
      {"cloak crit", true, buff_ancient_cloak, GET(critical_hit), {40, 50, 60, 70, 80, 0, 0, 0, 0}},
      {"cloak speed", true, buff_ancient_cloak, GET(speed), {4, 8, 12, 16, 20, 0, 0, 0, 0}},
      {"cloak crit after", true, buff_cloak_crit, GET(critical_hit), {40, 50, 60, 70, 80, 0, 0, 0, 0}},
      {"cloak speed after", true, buff_cloak_crit, GET(speed), {4, 8, 12, 16, 20, 0, 0, 0, 0}},
      {"cowl expansion 4", true, buff_ancient_cowl, GET(expansion_stats[4]), {0, 2, 4, 6, 8, 10, 12, 14, 15}},
      {"cowl regen",
       true,
       buff_ancient_cowl_regen,
       GET(hit_point_regen),
       {200, 800, 1700, 3100, 5000, 7200, 9800, 12700, 16000}},
      {"boots dodge", true, buff_ancient_boots, GET(dodge_percent), {5, 5, 10, 10, 15, 15, 20, 20, 25}},
      {"boots riposte", true, buff_ancient_boots, GET(riposte), {25, 50, 100, 200, 400, 600, 800, 1000, 1250}},
      {"dagger crit damage",
       true,
       buff_ancient_dagger,
       GET(crit_damage_percent),
       {10, 20, 30, 40, 50, 60, 70, 80, 100}},
      {"kite shield armour", true, buff_ancient_kite_shield, GET(armor_percent), {20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {"holy vial resurrect", true, buff_ancient_holy_vial, GET(resurrect_percent), {40, 50, 60, 80, 100, 0, 0, 0, 0}},
      {"brain intelligence", true, buff_ancient_brain, GET(intelligence), {4, 8, 12, 16, 20, 20, 20, 20, 20}},
      {"brain vigor", true, buff_ancient_brain, GET(vigor), {0, 0, 4, 8, 12, 16, 20, 20, 20}},
      {"brain attack", true, buff_ancient_brain, GET(attack_power), {0, 0, 0, 0, 4, 8, 12, 16, 20}},
      {"brain lightning", true, buff_ancient_brain, GET(ele_damage[4]), {0, 0, 0, 0, 0, 20, 30, 40, 50}},
      {"prism resistance 0",
       false,
       debuff_ancient_prism,
       GET(resistances[0]),
       {-20, -30, -40, -50, -60, -70, -80, -90, -100}},
      {"prism resistance 5",
       false,
       debuff_ancient_prism,
       GET(resistances[5]),
       {-20, -30, -40, -50, -60, -70, -80, -90, -100}},
      {"bone attack", true, buff_ancient_bone, GET(attack_power), {10, 10, 10, 15, 15, 20, 20, 25, 25}},
      {"bone crit", true, buff_ancient_bone, GET(critical_hit), {30, 30, 35, 35, 40, 40, 45, 45, 50}},
      {"bone crit damage", true, buff_ancient_bone, GET(crit_damage_percent), {0, 50, 50, 50, 60, 70, 80, 90, 100}},
      {"bone ice crit", true, buff_ancient_bone, GET(elemental_crit[3]), {0, 0, 0, 0, 20, 20, 30, 30, 40}},
      {"bone crit steal", true, buff_ancient_bone, GET(hit_points_crit_steal), {0, 0, 10, 10, 10, 10, 10, 10, 10}},
      {"ice skull hit points",
       true,
       debuff_ancient_ice_skull,
       GET(hit_points),
       {-25, -50, -100, -200, -400, 0, 0, 0, 0}},
      {"elixir regen",
       true,
       buff_ancient_endless_elixir,
       GET(hit_point_regen_percent),
       {10, 12, 14, 16, 18, 20, 20, 20, 20}},
      {"elixir rate", true, buff_ancient_endless_elixir, GET(rate_modifier), {35, 35, 35, 35, 35, 35, 40, 45, 50}},
      {"elixir armour",
       true,
       buff_ancient_endless_elixir,
       GET(armor_percent),
       {100, 100, 100, 100, 100, 100, 100, 125, 150}},
      {"holy bracers attack", true, buff_ancient_holy_bracers, GET(attack_power), {0, 0, 0, 0, 0, 0, 4, 8, 12}},
      {"holy bracers extra",
       true,
       buff_ancient_holy_bracers,
       GET(extra_attack_percent),
       {10, 20, 40, 60, 80, 100, 100, 100, 100}},
      {"plate bracers extra",
       true,
       buff_ancient_plate_bracers,
       GET(extra_attack_percent),
       {20, 30, 40, 60, 80, 0, 0, 0, 0}},
      {"plate bracers crit", true, buff_ancient_plate_bracers, GET(critical_hit), {2, 4, 6, 8, 10, 0, 0, 0, 0}},
      {"plate bracers execute", true, buff_ancient_plate_bracers, GET(execute), {2, 3, 4, 5, 6, 0, 0, 0, 0}},
      {"tower shield taken",
       true,
       buff_ancient_tower_shield,
       GET(damage_taken_reduction_percent),
       {10, 15, 20, 25, 30, 0, 0, 0, 0}},
      {"tower shield done",
       true,
       buff_ancient_tower_shield,
       GET(damage_done_reduction_percent),
       {10, 12, 14, 16, 18, 0, 0, 0, 0}},
      {"tower shield dodge", true, buff_ancient_tower_shield, GET(dodge_percent), {2, 4, 8, 16, 30, 0, 0, 0, 0}},
      {"tower shield block", true, buff_ancient_tower_shield, GET(block_percent), {2, 4, 8, 16, 30, 0, 0, 0, 0}},
      {"tower shield regen", true, buff_ancient_tower_shield, GET(hit_point_regen), {5, 10, 15, 0, 0, 0, 0, 0, 0}},
      {"tower shield regen percent",
       true,
       buff_ancient_tower_shield,
       GET(hit_point_regen_percent),
       {0, 0, 0, 1, 2, 3, 4, 5, 6}},
      {"harp resistance 3", true, buff_ancient_harp, GET(resistances[3]), {20, 21, 22, 23, 24, 25, 26, 27, 28}},
      {"fire tome", true, buff_ancient_fire_tome, GET(ele_damage[2]), {20, 21, 22, 23, 24, 25, 26, 27, 28}},
      {"ice heart", true, buff_ancient_ice_heart, GET(ele_damage[3]), {20, 21, 22, 23, 24, 25, 26, 27, 28}},
      {"holy bulwark",
       true,
       buff_ancient_holy_bulwark,
       GET(purified_armor_percent),
       {40, 60, 80, 100, 120, 140, 160, 180, 200}},
      {"plate chest reflect",
       true,
       buff_ancient_plate_chest,
       GET(reflect_percent),
       {15, 20, 25, 30, 35, 40, 45, 50, 55}},
      {"leech", true, buff_ancient_leech, GET(life_steal_percent), {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"goblet regen", true, buff_ancient_goblet_regen, GET(hit_point_regen_percent), {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"familiar armour pen", false, debuff_familiar_armor_pen, GET(armor_penetration), {0, 20, 30, 40, 50}},
      {"plate boots armour pen",
       false,
       debuff_t_ancient_plate_boots_armor_pen,
       GET(armor_penetration),
       {5, 10, 20, 30, 40, 50}},
  };
  for (const rank_table &t : tables) run(t);
}

// The flask's trigger reads the rank of the player's flask entry.
TEST_F(RankTables, the_flask_trigger_follows_the_rank_of_the_flask) {
  // With before_type given, every pass adds the flask first and then its trigger, both at the
  // pass's rank. At rank 4 the fifth value, 35, is expected; this table rises every second rank.
  run({"flask extra",
       true,
       buff_ancient_flask_trigger,
       GET(extra_attack_percent),
       {25, 25, 30, 30, 35, 35, 40, 40, 45}},
      buff_ancient_flask);
  // The same entry carries a second stat with its own table, so it takes a second run. Here every
  // rank differs: 15 at rank 0, 130 at rank 4, 325 at rank 8.
  run({"flask execute reset",
       true,
       buff_ancient_flask_trigger,
       GET(execute_reset_percent),
       {15, 35, 60, 90, 130, 170, 210, 260, 325}},
      buff_ancient_flask);
}

#undef GET

}  // namespace
