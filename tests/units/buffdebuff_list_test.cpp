// Buff lists: the four stacking rules, a full table, the countdown, stack removal, remove-all and
// death removal, the stat sum, and the player operations working on the current client's table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "items/item_defs.h"
#include "support/assert_log.h"
#include "units/buffs_fixture.h"
#include "units/g_game_globals.h"

namespace {

// Counts start and end calls of a row while keeping its own handler.
struct handler_spy {
  // These are static because the replacement handlers capture nothing, so the counters and the
  // saved handlers must be reachable without an object. One row is watched at a time; a second
  // watch overwrites all of it.
  static inline int starts, ends, last_end_rank;
  static inline bd_start_function start;
  static inline bd_end_function end;
  // The row must still hold its own handlers here. Watching a row that is already wrapped would
  // save the wrapper as the handler to forward to, and it would then call itself without end. Both
  // handlers are forwarded to without a null check, so the row needs both.
  static void watch(int32_t type) {
    starts = ends = 0;
    // No test adds with this rank, so a value of -1000 afterwards means the end function never
    // ran.
    last_end_rank = -1000;
    start = buffdebuff_definition_records[type].start_function;
    end = buffdebuff_definition_records[type].end_function;
    buffdebuff_definition_records[type].start_function = [](unit *u, buffdebuff_data *e) {
      starts++;
      start(u, e);
    };
    buffdebuff_definition_records[type].end_function = [](unit *u, int32_t rank) {
      ends++;
      last_end_rank = rank;
      end(u, rank);
    };
  }
};

// Each case gets a fresh world through its own SetUp and TearDown, so entries and wrapped handlers
// of one case do not count in the next.
TEST_F(Buffs, FourStackingRules) {
  struct stacking_case {
    const char *name;
    bool on_player;
    int32_t type;
    int adds;
    size_t entries;      // on the unit's list afterwards
    int32_t duration;    // of the newest entry
    int32_t stack_size;  // of the newest entry
    int starts;          // start function runs
  };
  // Stun grants 15 steps an add: two adds give 30, six would give 90 but stop at 60. The ward's
  // start function runs on all 12 adds although the stack stops at 10, while a rule 2 repeat does
  // not run it at all.
  const stacking_case cases[] = {
      {"rule 1 once: one entry, same index", false, debuff_slow, 2, 1, -1, 1, 1},
      {"rule 2 extend: steps added", false, debuff_stun, 2, 1, 30, 1, 1},
      {"rule 2 extend: capped at max_duration", false, debuff_stun, 6, 1, 60, 1, 1},
      {"rule 2 extend: no cap with max -1", false, buff_cornucopia, 3, 1, 108000, 1, 1},
      {"rule 3 count: 12 adds, 10 stacks", true, buff_trigger_ward, 12, 1, 1200, 10, 12},
      {"rule 0 separate: one entry per add", false, buff_ancient_reverse_fate, 2, 2, -1, 1, 2},
  };
  for (const stacking_case &c : cases) {
    SetUp();
    unit *u = c.on_player ? player : monster;
    handler_spy::watch(c.type);
    // The first add has rank 1 and the repeats rank 2, so the rank left in a single entry tells
    // whether a repeat overwrote it.
    uint32_t first = unit_buffdebuff_add(u, c.type, 1, invalid_id);
    uint32_t last = first;
    for (int i = 1; i < c.adds; i++) last = unit_buffdebuff_add(u, c.type, 2, invalid_id);
    // Lookups on a player read the current client's table, so the unit is selected before its list
    // and entries are read.
    select(u);
    std::vector<uint32_t> list = list_of(u);
    ASSERT_EQ(list.size(), c.entries) << c.name;
    EXPECT_EQ(unit_find_buffdebuff_type(u, c.type), last) << c.name;
    EXPECT_EQ(list.front(), last) << c.name;
    if (c.entries == 1) {
      EXPECT_EQ(first, last) << c.name;
    }
    const buffdebuff_data &e = entry(u, last);
    EXPECT_EQ(e.duration, c.duration) << c.name;
    EXPECT_EQ(e.stack_size, c.stack_size) << c.name;
    EXPECT_EQ(handler_spy::starts, c.starts) << c.name;
    if (c.entries == 1) {
      EXPECT_EQ(e.stats.rank, 1) << c.name << ": a repeated add keeps the first rank";
    }
    TearDown();
  }
  // The last case has already torn its world down. This one gives the TearDown that the test
  // framework runs after the body something to take apart.
  SetUp();
}

TEST_F(Buffs, FirstAddIsNotCappedAndCountingEntriesRecomputeFromTheirStacks) {
  // Row 180 (120 steps, cap 120) lengthened to 180 by the scroll duration: the first add keeps 180,
  // a repeat is capped to 120.
  fakes.survival[3] = 0x40000;
  uint32_t fog = unit_buffdebuff_add(player, buff_scroll_fog, 0, invalid_id);
  EXPECT_EQ(player_buff_debuff_tables[0][fog].duration, 180);
  // The cap applies to the whole remaining time, not just to the added steps, so this repeat
  // shortens the entry from 180 to 120.
  unit_buffdebuff_add(player, buff_scroll_fog, 0, invalid_id);
  EXPECT_EQ(player_buff_debuff_tables[0][fog].duration, 120);
  // Row 8 holds 120, then 240, then its cap 300.
  uint32_t i = unit_buffdebuff_add(monster, debuff_trigger_blind, 0, invalid_id);
  EXPECT_EQ(monster_buff_debuffs[i].duration, 120);
  unit_buffdebuff_add(monster, debuff_trigger_blind, 0, invalid_id);
  EXPECT_EQ(monster_buff_debuffs[i].duration, 240);
  unit_buffdebuff_add(monster, debuff_trigger_blind, 0, invalid_id);
  EXPECT_EQ(monster_buff_debuffs[i].duration, 300);
  // A counting debuff recomputes from the new stack size on every add.
  uint32_t a = unit_buffdebuff_add(monster, debuff_trigger_amplify, 0, invalid_id);
  unit_buffdebuff_add(monster, debuff_trigger_amplify, 0, invalid_id);
  unit_buffdebuff_add(monster, debuff_trigger_amplify, 0, invalid_id);
  // One per stack, worked out afresh each time. Adding each new result to the old one would give 1
  // + 2 + 3 = 6.
  EXPECT_EQ(monster_buff_debuffs[a].stats.amplify, 3);
  // The blind entry counts once, for its first add; the amplify entry counts three times, once new
  // and twice repeated: 1 + 3 = 4.
  EXPECT_EQ(fakes.monster_recalcs, 4) << "new entries and rule-3 repeats recalculate, rule-2 repeats do not";
}

// The adds go to the first player while the second player's client is current, so the add has to
// find the owner's table itself and put the current client back, even when it fails.
TEST_F(Buffs, AFullPlayerTableRefusesTheNextEntryAndRestoresTheCurrentClient) {
  unit *second = unit_new(unit_type_player, character_class_wizard, world_main);
  client_add(second);
  game_globals.client = &client[1];  // the other player's client is current
  // A rule 0 type is needed to fill the table, as a stacking type would stay in one slot. Slots
  // are handed out from 0 upwards, so the returned index equals the loop counter.
  for (uint32_t i = 0; i < max_player_buff_debuffs; i++)
    ASSERT_EQ(unit_buffdebuff_add(player, buff_ancient_reverse_fate, 0, invalid_id), i);
  std::string log;
  // Starts as a valid slot number, so invalid_id afterwards can only have come from the refused
  // add.
  uint32_t index = 0;
  log = logged_asserts([&] { index = unit_buffdebuff_add(player, buff_ancient_reverse_fate, 0, invalid_id); });
  EXPECT_EQ(index, invalid_id);
  EXPECT_NE(log.find("index < max_size"), std::string::npos) << log;
  EXPECT_EQ(game_globals.client, &client[1]);
  EXPECT_EQ(used_slots(player_buff_debuff_tables[0], max_player_buff_debuffs), 64);
  EXPECT_EQ(used_slots(player_buff_debuff_tables[1], max_player_buff_debuffs), 0);
  // Selecting waits until the current client has been checked, so that it cannot disturb that
  // check.
  select(player);
  EXPECT_EQ(list_of(player).size(), 64u);
  EXPECT_EQ(list_of(player).front(), 63u) << "newest first";
}

TEST_F(Buffs, AddRefusals) {
  struct refusal_case {
    const char *name;
    // A function rather than a unit pointer, because the unit is fetched or created only when its
    // case runs. The fixture is passed in since the lambdas capture nothing.
    unit *(*who)(Buffs *);
    int32_t type;
    const char *report;
  };
  const refusal_case cases[] = {
      {"null unit", [](Buffs *) -> unit * { return nullptr; }, debuff_stun, "ASSERT( u )"},
      {"type below 0", [](Buffs *t) { return t->monster; }, -1, "buffdebuff_type >= 0"},
      {"type 198", [](Buffs *t) { return t->monster; }, num_bdtypes, "buffdebuff_type < num_bdtypes"},
      {"an item carries none", [](Buffs *) { return unit_new(unit_type_item, 0, world_main); }, debuff_stun,
       "buff_debuffs"},
      {"a player without a client", [](Buffs *) { return unit_new(unit_type_player, 0, world_main); }, debuff_stun,
       "game_globals.client"},
  };
  for (const refusal_case &c : cases) {
    unit *u = c.who(this);
    uint32_t index = 0;
    std::string log = logged_asserts([&] { index = unit_buffdebuff_add(u, c.type, 0, invalid_id); });
    EXPECT_EQ(index, invalid_id) << c.name;
    EXPECT_NE(log.find(c.report), std::string::npos) << c.name << ": " << log;
    // The test makes no client current, so null here means that a refused add leaves none behind,
    // not even after looking for a player's client and finding none.
    EXPECT_EQ(game_globals.client, nullptr) << c.name;
  }
  // The refusals with a monster must come before a slot is taken, or a half-made entry would stay
  // in its table.
  EXPECT_EQ(used_slots(monster_buff_debuffs, max_monster_buff_debuffs), 0);
}

TEST_F(Buffs, CountdownRunsEntriesDownExceptOnceEntries) {
  struct countdown_case {
    const char *name;
    int32_t type;
    int32_t start_duration;  // written over the granted steps
    int32_t after_one_step;  // 0: removed
  };
  // An entry goes when its count arrives at 0: 1 becomes 0 and is removed, while -1 becomes -2 and
  // stays. Rule 1 entries are skipped whatever their count, so even a 1 is left alone.
  const countdown_case cases[] = {
      {"duration 1 ends", debuff_stun, 1, 0},
      {"duration 5 runs down", debuff_stun, 5, 4},
      {"rule 2 at -1 moves away from zero", buff_unique_minion_power, -1, -2},
      {"rule 1 never runs down", debuff_slow, -1, -1},
      {"rule 1 even with a positive count", debuff_armor_reduction, 1, 1},
  };
  for (const countdown_case &c : cases) {
    SetUp();
    handler_spy::watch(c.type);
    uint32_t i = unit_buffdebuff_add(monster, c.type, 3, invalid_id);
    monster_buff_debuffs[i].duration = c.start_duration;
    unit_process_buffdebuffs(monster, monster_buff_debuffs, max_monster_buff_debuffs);
    // Removal does not shift the table, so the index can still be read afterwards; a removed entry
    // shows duration 0.
    EXPECT_EQ(monster_buff_debuffs[i].duration, c.after_one_step) << c.name;
    EXPECT_EQ(list_of(monster).size(), c.after_one_step ? 1u : 0u) << c.name;
    EXPECT_EQ(handler_spy::ends, c.after_one_step ? 0 : 1) << c.name;
    if (!c.after_one_step) {
      // The end function receives the rank the entry was added with, here 3.
      EXPECT_EQ(handler_spy::last_end_rank, 3) << c.name;
    }
    TearDown();
  }
  SetUp();
}

TEST_F(Buffs, CountdownOfAMixedListKeepsTheOthersLinked) {
  uint32_t a = unit_buffdebuff_add(monster, debuff_stun, 0, invalid_id);           // 15
  uint32_t b = unit_buffdebuff_add(monster, debuff_trigger_blind, 0, invalid_id);  // 120
  uint32_t c = unit_buffdebuff_add(monster, debuff_slow, 0, invalid_id);           // once
  // The list runs c, b, a, newest first. Ending b in the first step takes out the middle link, so
  // c must be joined to a; otherwise a would miss the other 14 steps and not reach 0.
  monster_buff_debuffs[b].duration = 1;
  for (int step = 0; step < 15; step++)
    unit_process_buffdebuffs(monster, monster_buff_debuffs, max_monster_buff_debuffs);
  EXPECT_EQ(list_of(monster), std::vector<uint32_t>({c}));
  EXPECT_EQ(monster_buff_debuffs[a].duration, 0);
  // A removed entry's link is reset to the end mark, so the slot no longer points into the list.
  EXPECT_EQ(monster_buff_debuffs[a].next, -1);
}

TEST_F(Buffs, CountdownGoesOnWhenAnEndFunctionTakesTheNextEntry) {
  // Row 64's end removes row 194, the next entry on the list; the older scroll still counts down.
  uint32_t scroll = unit_buffdebuff_add(player, buff_scroll_light, 0, invalid_id);
  // The order of the adds matters: the list becomes wounds, flask, scroll, so the entry that the
  // end function removes is exactly the one the walk would visit next. A walk that kept the flask
  // as its next stop would land on a removed entry, whose link is -1, and never reach the scroll.
  uint32_t flask = unit_buffdebuff_add(player, buff_ancient_flask_trigger, 0, invalid_id);
  uint32_t wounds = unit_buffdebuff_add(player, buff_trigger_deep_wounds, 0, invalid_id);
  select(player);
  player_buff_debuff_tables[0][wounds].duration = 1;
  std::string log =
      logged_asserts([&] { unit_process_buffdebuffs(player, player_buff_debuff_tables[0], max_player_buff_debuffs); });
  EXPECT_EQ(log, "");
  EXPECT_EQ(player_buff_debuff_tables[0][flask].duration, 0);
  // One step below 18000: the scroll was counted down once, neither skipped nor visited twice.
  EXPECT_EQ(player_buff_debuff_tables[0][scroll].duration, 17999);
  EXPECT_EQ(list_of(player), std::vector<uint32_t>({scroll}));
}

TEST_F(Buffs, HungryStacksAndTheirRemoval) {
  uint32_t i = invalid_id;
  for (int n = 0; n < 3; n++) i = unit_buffdebuff_add(player, debuff_hungry, 0, invalid_id);
  select(player);
  // The reference stays usable through the removals below, because entries keep their place in the
  // table.
  buffdebuff_data &e = entry(player, i);
  EXPECT_EQ(e.stack_size, 3);
  EXPECT_EQ(e.stats.hit_points_percent, -15);
  EXPECT_EQ(e.stats.speed, -3);
  EXPECT_EQ(e.stats.resistances[4], -15);
  // Stats follow the stack that is left: at -5 hit point percent and -1 speed a stack, going from
  // 3 to 2 turns -15 into -10 and -3 into -2.
  unit_remove_buffdebuff_stack(player, i, 1);
  EXPECT_EQ(e.stats.hit_points_percent, -10);
  EXPECT_EQ(e.stats.speed, -2);
  EXPECT_EQ(e.stats.attack_power, -2);
  // Asking for 3 of the 2 remaining stacks is refused as a whole; the stack is not cut down to 0.
  std::string log = logged_asserts([&] { unit_remove_buffdebuff_stack(player, i, 3); });
  EXPECT_NE(log.find("buff_debuffs[list].stack_size >= amount"), std::string::npos) << log;
  EXPECT_EQ(e.stack_size, 2);
  // Taking exactly the remaining stacks removes the entry itself.
  unit_remove_buffdebuff_stack(player, i, 2);
  EXPECT_EQ(e.duration, 0);
  EXPECT_TRUE(list_of(player).empty());
}

TEST_F(Buffs, RemoveOneReportsWhatIsNotThere) {
  uint32_t a = unit_buffdebuff_add(monster, debuff_stun, 0, invalid_id);
  struct miss_case {
    const char *name;
    uint32_t index;
    const char *report;
  };
  // The second index passes the range check but was never linked, so it is reported only after the
  // list has been searched.
  const miss_case cases[] = {
      {"index beyond the pool", max_monster_buff_debuffs, "id < max_size"},
      {"a slot not on the list", a + 1, "found"},
  };
  for (const miss_case &c : cases) {
    std::string log = logged_asserts([&] { unit_remove_buffdebuff(monster, c.index, true); });
    EXPECT_NE(log.find(c.report), std::string::npos) << c.name << ": " << log;
    EXPECT_EQ(list_of(monster).size(), 1u) << c.name;
  }
  // The walks visit the stun first and then meet 500, which fails their range check. The search
  // ends with nothing found instead of reading outside the table.
  monster_buff_debuffs[a].next = 500;  // a broken link stops the walks
  std::string log = logged_asserts([&] {
    EXPECT_EQ(unit_find_buffdebuff_type(monster, debuff_slow), invalid_id);
    EXPECT_EQ(unit_buffdebuff_calculate_stats(monster, monster_buff_debuffs, max_monster_buff_debuffs), 0);
  });
  EXPECT_NE(log.find("list < max_size"), std::string::npos) << log;
  // Mended with the end mark, so that no later walk over this list meets the bad link.
  monster_buff_debuffs[a].next = -1;
}

TEST_F(Buffs, RemoveAllFreesEveryEntryAndItsFollowUps) {
  // Row 17's end adds row 18; it goes too, so nothing stays in use off the list.
  select(player);
  handler_spy::watch(buff_ancient_cloak);
  // Added first, the cloak is last on the list, and new entries are linked at the head. A single
  // pass from head to tail would therefore already be past the place where its follow-up appears.
  unit_buffdebuff_add(player, buff_ancient_cloak, 4, invalid_id);
  unit_buffdebuff_add(player, buff_scroll_blessing, 0, invalid_id);
  unit_buffdebuff_add(player, debuff_hungry, 0, invalid_id);
  unit_remove_all_buffdebuffs(player, true);
  EXPECT_EQ(player->buffdebuff_list, invalid_id);
  // The slots are counted as well because an empty list would not reveal an entry that is still in
  // use but no longer linked.
  EXPECT_EQ(used_slots(player_buff_debuff_tables[0], max_player_buff_debuffs), 0);
  EXPECT_EQ(handler_spy::ends, 1);
  EXPECT_EQ(handler_spy::last_end_rank, 4);
}

TEST_F(Buffs, DeathKeepsAncientEntriesAlwaysAndScrollsOnlyWithTheSurvivalBit) {
  struct death_case {
    const char *name;
    uint32_t page3;
    std::vector<int32_t> staying;  // newest first
  };
  const death_case cases[] = {
      {"without the bit", 0, {buff_ancient_shield}},
      {"with bit 0x100000", 0x100000, {buff_scroll_light, buff_ancient_shield}},
  };
  for (const death_case &c : cases) {
    SetUp();
    fakes.survival[3] = c.page3;
    unit_buffdebuff_add(player, buff_ancient_shield, 0, invalid_id);
    unit_buffdebuff_add(player, debuff_hungry, 0, invalid_id);
    unit_buffdebuff_add(player, buff_scroll_light, 0, invalid_id);
    unit_buffdebuff_add(player, buff_crit_invulnerable, 0, invalid_id);  // its end adds row 147
    select(player);
    player_remove_all_death_buffdebuffs(player, player_buff_debuff_tables[0]);
    std::vector<int32_t> types;
    for (uint32_t i : list_of(player)) types.push_back(entry(player, i).buffdebuff_type);
    // The follow-up is the newest entry, so it stands before the survivors. Unlike remove-all,
    // death removal leaves it: two entries without the bit, three with it.
    std::vector<int32_t> want = {buff_status_crit_prot_zero};  // the follow-up stays listed
    want.insert(want.end(), c.staying.begin(), c.staying.end());
    EXPECT_EQ(types, want) << c.name;
    EXPECT_EQ(used_slots(player_buff_debuff_tables[0], max_player_buff_debuffs), (int)want.size()) << c.name;
    TearDown();
  }
  SetUp();
}

TEST_F(Buffs, StatSumAddsOrsAndLeavesMembersAsTheParagraphSays) {
  // Rule 0 gives two separate entries of one type, whose stats are then overwritten by hand.
  uint32_t a = unit_buffdebuff_add(monster, buff_ancient_reverse_fate, 0, invalid_id);
  uint32_t b = unit_buffdebuff_add(monster, buff_ancient_reverse_fate, 0, invalid_id);
  unit_stats &x = monster_buff_debuffs[a].stats, &y = monster_buff_debuffs[b].stats;
  x.armor = 10, y.armor = 5;
  x.hit_points = 70, y.hit_points = 30;
  x.bard_flags = 1, y.bard_flags = 1;
  // The values are chosen so that the two ways of combining differ: 0x3 or-ed with 0x6 is 0x7,
  // while their sum is 0x9. In the same way two class words of 1 add up to 2, but two status words
  // of 1 stay 1.
  x.attribute_flags = 0x3, y.attribute_flags = 0x6;
  x.status_flags = 0x1, y.status_flags = 0x1;
  x.resistances[5] = 7, y.resistances[5] = 8;
  x.expansion_stats[3] = 9, x.expansion_stats[6] = 4;
  x.mana = 11, x.min_damage = 12, x.future_sets[0] = 13;
  // Cleared first, so that whatever is not 0 below was either set here or put there by the sum.
  monster->stats = unit_stats{};
  monster->stats.armor = 100;
  monster->stats.hit_points = 55;
  EXPECT_EQ(unit_buffdebuff_calculate_stats(monster, monster_buff_debuffs, max_monster_buff_debuffs), 100);
  const unit_stats &s = monster->stats;
  // The monster's own 100 is kept and the entries are added to it: 100 + 10 + 5.
  EXPECT_EQ(s.armor, 115);
  // Hit points are left as they were, although the entries hold 70 and 30.
  EXPECT_EQ(s.hit_points, 55);
  EXPECT_EQ(s.bard_flags, 2u) << "class words are added";
  EXPECT_EQ(s.attribute_flags, 0x7u) << "flag words are or-ed";
  EXPECT_EQ(s.trigger_flags, 0x800000u);
  EXPECT_EQ(s.status_flags, 0x1u);
  EXPECT_EQ(s.resistances[5], 15);
  // The expansion stats are treated one by one: the 9 at index 3 is left out, while the 4 at index
  // 6 is carried over.
  EXPECT_EQ(s.expansion_stats[3], 0);
  EXPECT_EQ(s.expansion_stats[6], 4);
  EXPECT_EQ(s.mana, 0);
  EXPECT_EQ(s.min_damage, 0);
  EXPECT_EQ(s.future_sets[0], 0u);
}

TEST_F(Buffs, PlayerOperationsWorkOnTheCurrentClientsTable) {
  unit *second = unit_new(unit_type_player, character_class_wizard, world_main);
  client_add(second);
  fakes.tree[0] = 3;
  // Adding works whichever client is current, unlike the operations in the table below.
  uint32_t i = unit_buffdebuff_add(second, buff_trigger_ward, 5, 1234);  // into table 1
  unit_buffdebuff_add(second, buff_trigger_ward, 5, 1234);
  ASSERT_EQ(i, 0u);
  EXPECT_EQ(player_buff_debuff_tables[1][0].buffdebuff_type, buff_trigger_ward);
  EXPECT_EQ(player_buff_debuff_tables[0][0].duration, 0);
  struct op_case {
    const char *name;
    // The wide result holds both unsigned indices and -1 without one being mistaken for the other.
    int64_t (*run)(unit *);
    int64_t own, other;  // with the unit's own client current, with the first client current
  };
  // With the wrong client current each operation gives its own answer for nothing found:
  // invalid_id, 0, a null pointer or -1. For find, the 0 under own is the slot number, so it
  // counts as a hit.
  const op_case cases[] = {
      {"find", [](unit *u) -> int64_t { return unit_find_buffdebuff_type(u, buff_trigger_ward); }, 0, invalid_id},
      {"rank", [](unit *u) -> int64_t { return unit_find_buffdebuff_rank(u, buff_trigger_ward); }, 5, 0},
      {"item", [](unit *u) -> int64_t { return unit_find_buffdebuff_item_id(u, buff_trigger_ward); }, 1234, invalid_id},
      {"stacks", [](unit *u) -> int64_t { return unit_find_buffdebuff_stack_size(u, buff_trigger_ward); }, 2, 0},
      {"tree", [](unit *u) -> int64_t { return unit_find_buffdebuff_ancient_tree(u, buff_trigger_ward) != nullptr; }, 1,
       0},
      {"stats",
       [](unit *u) -> int64_t {
         uint32_t capacity = 0;
         // The getter follows the current client too and fills in the capacity, which the stats
         // lookup then uses to check the index.
         buffdebuff_data *table = player_get_buff_debuff_table(u, &capacity);
         unit_stats *s = buffdebuff_get_stats(table, 0, capacity);
         return s ? s->resistances[0] : -1;
       },
       10, -1},
  };
  for (const op_case &c : cases) {
    game_globals.client = &client[1];
    EXPECT_EQ(c.run(second), c.own) << c.name;
    game_globals.client = &client[0];
    (void)logged_asserts([&] { EXPECT_EQ(c.run(second), c.other) << c.name; });
  }
  // A countdown and a removal with the wrong client current leave table 1 alone.
  game_globals.client = &client[0];
  (void)logged_asserts([&] { unit_remove_buffdebuff(second, 0, true); });
  EXPECT_EQ(player_buff_debuff_tables[1][0].duration, 600);
  game_globals.client = &client[1];
  // The same call as before, now with the owner's client current, frees the slot and empties the
  // list.
  unit_remove_buffdebuff(second, 0, true);
  EXPECT_EQ(player_buff_debuff_tables[1][0].duration, 0);
  EXPECT_EQ(second->buffdebuff_list, invalid_id);
}

}  // namespace
