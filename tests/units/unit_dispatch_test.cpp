// Per-type dispatch: activation of units coming into view, the per-tile draw with its crowd label,
// the per-type delete, the weapon end; and the good team's list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "units/g_teams.h"
#include "units/units_fixture.h"
#include "units/units_local.h"

namespace {

// Records which units the handler rows were called with, in order.
std::vector<uint32_t> calls;
// Only the id is kept, so the expected lists below rely on a fresh table handing out ids 0, 1, 2
// and so on in order of creation.
void record(unit *u) { calls.push_back(u->id); }
void record_draw(uint32_t, unit *u, bool, bool) { calls.push_back(u->id); }

// The handler table is global and the tests overwrite its rows. The fixture copies it after the
// base set-up and puts it back before the base tear-down, so the recorders do not stay in place
// for later tests.
struct UnitDispatch : UnitTable {
  unit_type_handler_row saved[num_unit_types];
  void SetUp() override {
    UnitTable::SetUp();
    memcpy(saved, unit_type_handlers, sizeof saved);
    // The vector outlives each test, so ids from an earlier one would otherwise show up in the
    // comparison.
    calls.clear();
  }
  void TearDown() override {
    memcpy(unit_type_handlers, saved, sizeof saved);
    UnitTable::TearDown();
  }
  // A tile list of new units of the given types, linked in order.
  unit *tile_list(std::vector<std::pair<int32_t, int32_t>> type_class) {
    // A null tail means that no unit has been linked yet, so the first one becomes the head. An
    // empty request returns null, which stands for an empty tile.
    unit *head = nullptr, *tail = nullptr;
    for (auto [type, cls] : type_class) {
      unit *u = unit_new(type, cls, world_main);
      (tail ? tail->dungeon_next : head) = u;
      tail = u;
    }
    return head;
  }
};

// Marking and activating are separate decisions. Monsters and objects get the in-view flag even
// when they are already active or being deleted, but only those with neither flag have their
// activate row called. That leaves ids 0 and 4 in the calls, while 1 and 2 are merely marked.
TEST_F(UnitDispatch, ActivationMarksMonstersAndObjectsInViewAndListsOnlyTheUnlisted) {
  // Every type gets the recorder, so a wrong call for the item, npc or player would add its id to
  // the list.
  for (int t = 0; t < num_unit_types; t++) unit_type_handlers[t].activate = record;
  unit *list = tile_list({{unit_type_monster, 1},
                          {unit_type_monster, 1},
                          {unit_type_object, 1},
                          {unit_type_item, 1},
                          {unit_type_object, 1},
                          {unit_type_npc, 1},
                          {unit_type_player, 0}});
  unit_hash_table[1].flags |= unit_flag_active_list;  // already active
  unit_hash_table[2].flags |= unit_flag_delete;       // on its way out
  unit_hash_table[4].emitter_ids[3] = 77;
  units_activate_list(list);
  EXPECT_EQ(calls, (std::vector<uint32_t>{0, 4}));
  struct in_view {
    uint32_t id;
    bool marked;
  };
  for (in_view c : {in_view{0, true}, {1, true}, {2, true}, {3, false}, {4, true}, {5, false}, {6, false}})
    EXPECT_EQ((unit_hash_table[c.id].flags & unit_flag_in_view) != 0, c.marked) << c.id;
  units_activate_list(nullptr);  // an empty tile
}

TEST_F(UnitDispatch, DrawingATileDrawsEveryUnitButMissilesInListOrder) {
  // The missile row keeps the draw entry it already had, so unit 1 adds nothing to the calls.
  for (int t = 0; t < num_unit_types; t++)
    if (t != unit_type_missile) unit_type_handlers[t].draw = record_draw;
  unit *list = tile_list({{unit_type_item, 0}, {unit_type_missile, 0}, {unit_type_player, 0}, {unit_type_ambient, 0}});
  unit *corrupt = unit_new(unit_type_object, 0, world_main);
  corrupt->unit_type = 99;  // a corrupt record is skipped
  // The corrupt unit is linked between units 2 and 3. Since 3 is still drawn, the bad type is
  // stepped over and does not end the walk. Used as an index, 99 would read far outside the
  // handler table.
  unit_hash_table[2].dungeon_next = corrupt;
  corrupt->dungeon_next = &unit_hash_table[3];
  player_draw(world_main, 5, 7, list, false, true);
  EXPECT_EQ(calls, (std::vector<uint32_t>{0, 2, 3}));
}

// Only units of the monster type count, and of those the classes 32, 43 and 49 are left out. The
// third row therefore has four monsters but a count of 1.
TEST_F(UnitDispatch, CrowdedTilesCountTheirMonstersButNotThePlayersPets) {
  struct count_case {
    std::vector<std::pair<int32_t, int32_t>> units;
    int32_t count;
  };
  const count_case cases[] = {
      {{{unit_type_monster, 1}, {unit_type_monster, 2}}, 2},
      {{{unit_type_monster, 1}, {unit_type_monster, 2}, {unit_type_item, 1}, {unit_type_monster, 3}}, 3},
      {{{unit_type_monster, 32}, {unit_type_monster, 43}, {unit_type_monster, 49}, {unit_type_monster, 1}}, 1},
      {{{unit_type_npc, 1}, {unit_type_object, 1}, {unit_type_ambient, 1}}, 0},
  };
  for (const count_case &c : cases) {
    EXPECT_EQ(units_tile_monster_count(tile_list(c.units)), c.count) << c.count;
    // The fixture is rebuilt by hand so that each row starts with an empty table. The last SetUp
    // is paired with the TearDown that the test framework runs itself.
    TearDown();
    SetUp();
  }
}

// The rows sit on both sides of each limit: nothing up to 2, white from 3, yellow from 6 and red
// from 10. The text is a no-break space followed by the number.
TEST(UnitCrowdLabel, ThreeOrMoreMonstersShowTheirCountInWhiteYellowOrRed) {
  struct label_case {
    int32_t count;
    bool shown;
    const char16_t *text;
    uint32_t colour;
  };
  const label_case cases[] = {
      {0, false, u"", 0},
      {2, false, u"", 0},
      {3, true, u"\u00A03", 0xFFFFFFFF},
      {5, true, u"\u00A05", 0xFFFFFFFF},
      {6, true, u"\u00A06", 0xFFFFFF00},
      {9, true, u"\u00A09", 0xFFFFFF00},
      {10, true, u"\u00A010", 0xFFFF0000},
      {123, true, u"\u00A0123", 0xFFFF0000},
  };
  for (const label_case &c : cases) {
    // Both outputs are cleared for each row, so a refused count must leave them as they were to
    // match the empty text and colour 0.
    safestring text{};
    uint32_t colour = 0;
    EXPECT_EQ(units_crowd_label(c.count, &text, &colour), c.shown) << c.count;
    EXPECT_EQ(std::u16string(text.text, (size_t)text.length), std::u16string(c.text)) << c.count;
    EXPECT_EQ(colour, c.colour) << c.count;
  }
}

// Deleting a missile only sets its flag, and the record stays readable afterwards. A player or a
// null pointer raises an assertion, while the ambient unit and the out-of-range type -3 come back
// unchanged.
TEST_F(UnitDispatch, DeletingByTypeFlagsMissilesRefusesPlayersAndLeavesPets) {
  unit *missile = unit_new(unit_type_missile, 0, world_main);
  unit *player = unit_new(unit_type_player, 0, world_main);
  unit *pet = unit_new(unit_type_ambient, 0, world_main);
  unit *odd = unit_new(unit_type_object, 0, world_main);
  odd->unit_type = -3;
  std::string log = logged_asserts([&] {
    unit_delete(missile);
    unit_delete(player);
    unit_delete(pet);
    unit_delete(odd);
    unit_delete(nullptr);
  });
  EXPECT_EQ(missile->flags, unit_flag_delete);
  EXPECT_EQ(player->flags, 0u);
  EXPECT_EQ(pet->flags, 0u);
  EXPECT_EQ(odd->flags, 0u);
  EXPECT_NE(log.find("ASSERT( u->unit_type != unit_type_player )"), std::string::npos) << log;
  EXPECT_NE(log.find("ASSERT( u )"), std::string::npos) << log;
}

TEST_F(UnitDispatch, WeaponEndNeedsAllThreeOutputsAndAnArmedType) {
  unit *item = unit_new(unit_type_item, 0, world_main);
  unit *player = unit_new(unit_type_player, 0, world_main);  // no weapon flag
  vector2d p{}, d{};
  float a = 0;
  // The answers start as true, so a false one can only come from the call itself.
  bool answers[3] = {true, true, true};
  std::string log = logged_asserts([&] {
    answers[0] = player_get_end_of_wand(item, &p, nullptr, &a);
    answers[1] = player_get_end_of_wand(item, &p, &d, &a);
    answers[2] = player_get_end_of_wand(player, &p, &d, &a);
    // The results of these two calls are dropped. They are made for the assertion that each null
    // output logs.
    player_get_end_of_wand(item, nullptr, &d, &a);
    player_get_end_of_wand(item, &p, &d, nullptr);
  });
  for (bool answer : answers) EXPECT_FALSE(answer);
  for (const char *text : {"ASSERT( wand_direction )", "ASSERT( end_of_wand )", "ASSERT( wand_angle )",
                           "ASSERT( u->unit_type == unit_type_monster )"})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
}

using GoodTeam = UnitTable;

// The ids on the good team's list, head first.
std::vector<uint32_t> good_team() {
  std::vector<uint32_t> ids;
  // The limit of 100 keeps a list that links back to itself from hanging the test. Linking a
  // member a second time could create such a loop.
  for (unit *u = good_guys_list; u && ids.size() < 100; u = u->team_next) ids.push_back(u->id);
  return ids;
}

TEST_F(GoodTeam, JoiningPushesAtTheHeadAndLeavingTurnsTheUnitHostile) {
  // The list head is a global, so the test has to begin from an empty list for the expected order
  // to hold.
  team_reset_good_guys();
  unit *u[4];
  for (unit *&x : u) x = unit_new(unit_type_monster, 0, world_main);
  u[0]->flags = unit_flag_team_bad | unit_flag_wand;
  for (int i = 0; i < 3; i++) team_add_to_good_guys(u[i]);
  team_add_to_good_guys(u[1]);  // already a member: no second link
  EXPECT_EQ(good_team(), (std::vector<uint32_t>{2, 1, 0}));
  // Joining swaps the bad team flag for the good one and leaves the other flags alone.
  EXPECT_EQ(u[0]->flags, unit_flag_team_good | unit_flag_wand);

  struct removal {
    int which;
    bool found;
    std::vector<uint32_t> left;
  };
  // The order of the rows matters, because each removal works on the list the previous one left.
  const removal removals[] = {
      {1, true, {2, 0}},   // the middle
      {3, false, {2, 0}},  // never on the list
      {2, true, {0}},      // the head
      {2, false, {0}},     // already gone
      {0, true, {}},       // the last
  };
  for (const removal &r : removals) {
    // The good flag is forced on first, so the check for the bad flag below proves that a removal
    // sets it even when the unit was not on the list.
    u[r.which]->flags = (u[r.which]->flags & ~unit_team_mask) | unit_flag_team_good;
    EXPECT_EQ(team_remove_from_good_guys(u[r.which]), r.found) << r.which;
    EXPECT_EQ(good_team(), r.left) << r.which;
    EXPECT_EQ(u[r.which]->flags & unit_team_mask, unit_flag_team_bad) << r.which;
  }
  EXPECT_EQ(u[0]->flags & unit_flag_wand, unit_flag_wand);
  bool found = true;
  std::string log = logged_asserts([&] { found = team_remove_from_good_guys(nullptr); });
  EXPECT_FALSE(found);
  EXPECT_NE(log.find("ASSERT( u )"), std::string::npos) << log;
}

}  // namespace
