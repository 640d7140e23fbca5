// Enchanting with books and the unique and special cooldowns; the altar's transformations of
// wands, melee weapons, runewords, armour sets and crystals, with the draws they take; the class
// queries of pets and staffs.
#include <string>
#include <vector>

#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_enchant.h"
#include "items/g_items_pickup.h"
#include "items/g_items_upgrade.h"
#include "items/g_items_world.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/g_player_quests.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_popup.h"
#include "units/g_buffdebuff.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
// Holds what the wrapped functions below were called with, so a test can assert on messages,
// sounds, digs and quest marks as plain vectors. Assigning a fresh use_services{} clears them all
// at once; tests do this midway when earlier calls would blur the next assertion.
struct use_services {
  std::vector<std::vector<int32_t>> digs;  // column, row, attack power, min, max, flag, mode
  // One row per call holds quest, bit and mask. The unit argument is not recorded.
  std::vector<std::vector<uint32_t>> objectives;
  std::vector<int32_t> messages;
  std::vector<uint32_t> message_colours;
  std::vector<uint32_t> sounds;
};
// Lives at namespace scope because the wrapped functions are free functions and cannot reach the
// fixture. It therefore outlives each test, and SetUp has to clear it.
use_services us;
}  // namespace

// The asm label gives the function the symbol that the linker's --wrap option redirects calls to.
// The mangled tail spells the parameter types, here "iji" for int, unsigned, int, so a changed
// signature of ui_message_add_id needs a new label and a matching linker option.
extern "C++" void wrapped_message(int32_t, uint32_t, int32_t) asm("__wrap__Z17ui_message_add_idiji");
void wrapped_message(int32_t id, uint32_t colour, int32_t) {
  us.messages.push_back(id);
  us.message_colours.push_back(colour);
}
extern "C++" int32_t wrapped_channel_play(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t wrapped_channel_play(uint32_t id, float) {
  us.sounds.push_back(id);
  return -1;
}

// Stands in for the real dig, so nothing in the dungeon is changed. The stats are copied field by
// field during the call, because the pointer may refer to a temporary of the caller. The first
// argument is dropped and true is reported back.
extern "C++" bool wrapped_aoe_dig(uint32_t, int32_t, int32_t, const unit_stats *, int32_t,
                                  int32_t) asm("__wrap__Z15dungeon_aoe_digjiiPK10unit_statsii");
bool wrapped_aoe_dig(uint32_t, int32_t x, int32_t y, const unit_stats *s, int32_t flag, int32_t mode) {
  us.digs.push_back({x, y, s->attack_power, s->min_damage, s->max_damage, flag, mode});
  return true;
}
extern "C++" void wrapped_mark_objective(unit *, uint32_t, uint32_t,
                                         uint32_t) asm("__wrap__Z14mark_objectiveP4unitjjj");
void wrapped_mark_objective(unit *, uint32_t quest, uint32_t bit, uint32_t mask) {
  us.objectives.push_back({quest, bit, mask});
}

namespace {

// Becomes enchantable through can_enchant in SetUp; the number itself carries no such property in
// this file.
constexpr int32_t enchantable = 702;  // a plain class that takes enchantments
constexpr int32_t plain = 703;        // one that does not

// Adds the enchant targeting to ItemWorld. The targeting state is a pair of globals, the cursor
// type and the pending book id, which arm_book sets and TearDown clears.
struct Enchanting : ItemWorld {
  void SetUp() override {
    // The base set-up runs first, so the row changes below are made on the world it has prepared.
    ItemWorld::SetUp();
    us = use_services{};
    row(enchantable).can_enchant = 1;
    row(319).can_enchant = 1;  // an armour set piece: its level comes from its requirement
    row(319).slot = 1;
  }
  void TearDown() override {
    // The pending book and the cursor are globals outside the fixture object. Left set, they would
    // let a test that ends with targeting still on, such as the refusal of a plain item, leak into
    // the next one.
    enchant_book_id[item_targeting_client()] = invalid_id;
    ui_set_cursor_type(0);
    ItemWorld::TearDown();
  }

  // An item of the class at a level with cleared stats and free enchantment slots.
  uint32_t make(int32_t item_class, int32_t level) {
    const uint32_t id = item_new(world_main, item_class, 10, 10, 1, 0);
    EXPECT_NE(id, invalid_id);
    unit *u = unit_of(id);
    u->unit_class = item_class;  // creation may turn a weapon into the player's weapon kind
    u->level = level;
    // Clearing the stats after creation lets the tests state exact totals: whatever is in a stat
    // afterwards was put there by the test or by the function under test.
    u->stats = unit_stats{};
    // invalid_id marks a slot as free. The slots are signed while ids are unsigned, hence the cast
    // here and in the comparisons further down.
    for (int32_t &e : record(id)->enchant_id) e = (int32_t)invalid_id;
    return id;
  }
  // A book of the class teaching the kind, made the pending book of the enchant cursor.
  uint32_t arm_book(int32_t book_class, int32_t kind) {
    // The kind a book teaches is read from its first enchantment slot. Both the pending id and the
    // cursor type must be set, since item_use_enchantment_book refuses when the cursor is missing
    // or the pending item is no book.
    const uint32_t id = make(book_class, 1);
    record(id)->enchant_id[0] = kind;
    enchant_book_id[item_targeting_client()] = id;
    ui_set_cursor_type(cursor_type_enchant);
    return id;
  }
  // A used-up item is marked with the delete flag, so its unit can still be looked up here to see
  // whether the book was spent.
  static bool live(uint32_t id) { return (unit_of(id)->flags & unit_flag_delete) == 0; }
};

// ---- enchanting ---------------------------------------------------------------------------------

TEST_F(Enchanting, BookLevelRangesAndFullSlotsRefuseWithTheirMessage) {
  // Each row gives a book, an item level and a number of occupied slots. The rows sit on the edges
  // of the ranges: 728 takes level 35 but not 36, and 729 takes 36 and 65 but not 35. Message 3351
  // means the level is too high for the book, 3468 too low, and 3353 that all four slots are
  // taken.
  struct row_case {
    int32_t book_class, item_level, used_slots;
    bool written;
    int32_t message;  // -1 none
  };
  const row_case cases[] = {
      {728, 35, 0, true, -1},   {728, 36, 0, false, 3351}, {729, 35, 0, false, 3468}, {729, 36, 0, true, -1},
      {729, 65, 3, true, -1},   {730, 91, 0, false, 3351}, {731, 91, 0, true, -1},    {731, 100, 0, true, -1},
      {728, 1, 4, false, 3353}, {728, 0, 0, false, 3468},
  };
  for (const row_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "book " << c.book_class << " level " << c.item_level);
    us = use_services{};
    const uint32_t target = make(enchantable, c.item_level);
    // The ids are written straight into the record without calculating them, so kind 9 occupies a
    // slot but moves no stat. The attack power checked below therefore comes from the new kind 8
    // alone.
    for (int32_t s = 0; s < c.used_slots; s++) record(target)->enchant_id[s] = 9;
    const uint32_t book = arm_book(c.book_class, 8);
    EXPECT_EQ(item_use_enchantment_book(target), c.written);
    EXPECT_EQ(ui_get_cursor_type(), 0);  // written or refused, the targeting ends
    EXPECT_EQ(enchant_book_id[item_targeting_client()], invalid_id);
    EXPECT_EQ(live(book), !c.written);
    // The new kind goes into the first free slot, whose index equals the number of used ones: with
    // 3 used it is slot 3. With 4 used there is no such slot to look at.
    if (c.used_slots < num_enchant_slots) {
      EXPECT_EQ(record(target)->enchant_id[c.used_slots], c.written ? 8 : (int32_t)invalid_id);
    }
    if (c.written) {
      EXPECT_TRUE(us.messages.empty());
      EXPECT_EQ(us.sounds, std::vector<uint32_t>{1});
      EXPECT_EQ(unit_of(target)->stats.attack_power, 2);  // kind 8: attack power + 2
    } else {
      EXPECT_EQ(us.messages, std::vector<int32_t>{c.message});
      EXPECT_EQ(us.message_colours, std::vector<uint32_t>{0xFFFF0000});
      EXPECT_EQ(us.sounds, std::vector<uint32_t>{2});
      EXPECT_EQ(unit_of(target)->stats.attack_power, 0);
    }
  }
}

// Differs from the level and slot refusals: the targeting goes on with the same book, so another
// item can be picked, and the sole response is sound 2 without a message.
TEST_F(Enchanting, AnItemThatTakesNoEnchantmentKeepsTheCursorAndTheBook) {
  const uint32_t target = make(plain, 10);
  const uint32_t book = arm_book(728, 0);
  EXPECT_FALSE(item_use_enchantment_book(target));
  EXPECT_EQ(ui_get_cursor_type(), cursor_type_enchant);
  EXPECT_EQ(enchant_book_id[item_targeting_client()], book);
  EXPECT_TRUE(us.messages.empty());
  EXPECT_EQ(us.sounds, std::vector<uint32_t>{2});
}

// 35 is the highest level book 728 accepts, so success shows that the unit level of 80 was not the
// one compared. At 80 the book would refuse.
TEST_F(Enchanting, ASetPieceIsMeasuredByItsArmourLevel) {
  const uint32_t target = make(319, 80);  // unit level 80, armour level 20 + 15
  record(target)->level_required = 20;
  arm_book(728, 0);
  EXPECT_TRUE(item_use_enchantment_book(target));
}

// Calculates one slot at a time from a known starting stat. The small bases matter: armour 7 still
// gains a whole point and becomes 8, and a negative base moves away from zero, from -7 to -8.
TEST_F(Enchanting, EveryKindRaisesItsStatOnce) {
  struct kind_case {
    int32_t kind;
    // A pointer to member lets one table cover different stats, as u->stats.*c.stat picks the
    // field for each row.
    int32_t unit_stats::*stat;
    int32_t before, after;
  };
  const kind_case cases[] = {
      {3, &unit_stats::armor, 7, 8},
      {0, &unit_stats::armor, 100, 105},
      {2, &unit_stats::armor, -7, -8},
      {5, &unit_stats::min_damage, 19, 20},
      {7, &unit_stats::max_damage, 50, 60},
      {11, &unit_stats::attack_power, 1, 11},
      {12, &unit_stats::vigor, 0, 2},
      {18, &unit_stats::intelligence, 0, 6},
      {21, &unit_stats::dexterity, 0, 4},
      {27, &unit_stats::vitality, 0, 10},
      {31, &unit_stats::speed, 0, 5},
      {32, &unit_stats::critical_hit, 0, 1},
      {37, &unit_stats::crit_damage_percent, 0, 5},
      {38, &unit_stats::rate_modifier, 0, 2},
      {39, &unit_stats::execute, 0, 2},
  };
  for (const kind_case &c : cases) {
    SCOPED_TRACE(c.kind);
    unit *u = unit_of(make(enchantable, 10));
    u->stats.*c.stat = c.before;
    // Slot 2 is filled while the others stay free, so the calculation has to read the slot it is
    // given and not the first one.
    item_get_custom_data(u)->enchant_id[2] = c.kind;
    item_calculate_enchantments(u, 2);
    EXPECT_EQ(u->stats.*c.stat, c.after);
  }
  unit *u = unit_of(make(enchantable, 10));
  // Kind 36 sets a bit in attribute_flags where the kinds above add to a number, so it is checked
  // apart from the table.
  item_get_custom_data(u)->enchant_id[0] = 36;
  item_calculate_enchantments(u, 0);
  EXPECT_EQ(u->stats.attribute_flags, 0x80u);
  EXPECT_EQ(u->stats.min_damage, 0);  // nothing else moved
}

// Starts the counter at 8, so the second enchanting reaches 10 and completes the achievement. The
// third shows that the counter stops there: 9, 10, 10. Each round needs a new book because a
// successful use spends it.
TEST_F(Enchanting, TheTenthEnchantingCompletesTheAchievement) {
  achievements_enabled = true;
  player_set_achievement_data(15, 8);
  for (int32_t n = 0; n < 3; n++) {
    arm_book(728, 12);
    EXPECT_TRUE(item_use_enchantment_book(make(enchantable, 5)));
    EXPECT_EQ(player_get_achievement_data(15), n == 0 ? 9u : 10u);
    EXPECT_EQ(player_achievement_is_complete(player, 15), n >= 1);
  }
}

TEST_F(Enchanting, DamagedEnchantIdsActAsNothing) {
  // A slot value from a damaged record: reported, no stat moves, no table is read past.
  for (int32_t kind : {40, 1000, -2, INT32_MIN}) {
    unit *u = unit_of(make(enchantable, 10));
    u->stats.armor = 50;
    item_get_custom_data(u)->enchant_id[1] = kind;
    // logged_asserts runs the lambda and returns the asserts logged meanwhile as text, so a test
    // can demand a certain report or, with an empty string, none.
    const std::string log = logged_asserts([&] { item_calculate_enchantments(u, 1); });
    EXPECT_NE(log.find("enchant kind < 40"), std::string::npos) << kind;
    EXPECT_EQ(u->stats.armor, 50);
    EXPECT_EQ(item_enchant_string_id(kind), -1);
    EXPECT_EQ(item_enchant_colour(kind), 0u);
  }
  // A free slot is no report; a slot index outside 0..3 is.
  unit *u = unit_of(make(enchantable, 10));
  EXPECT_EQ(logged_asserts([&] { item_calculate_enchantments(u, 0); }), "");
  EXPECT_NE(logged_asserts([&] { item_calculate_enchantments(u, 4); }), "");
  // A book teaching a kind outside the table writes nothing and stays.
  const uint32_t target = make(enchantable, 10);
  // Here the book itself is bad and the target is fine. The book survives and the slot stays free,
  // yet the cursor is reset, unlike with an item that takes no enchantments.
  const uint32_t book = arm_book(728, 77);
  EXPECT_NE(logged_asserts([&] { EXPECT_FALSE(item_use_enchantment_book(target)); }), "");
  EXPECT_EQ(record(target)->enchant_id[0], (int32_t)invalid_id);
  EXPECT_TRUE(live(book));
  EXPECT_EQ(ui_get_cursor_type(), 0);
}

// Breaks one precondition at a time: first the cursor is off, then the pending item is not a book,
// then the target id is invalid. Each is reported, and all three return before a slot is written
// or a sound played.
TEST_F(Enchanting, WithoutTheCursorOrABookNothingHappens) {
  const uint32_t target = make(enchantable, 10);
  const uint32_t book = arm_book(728, 0);
  ui_set_cursor_type(0);
  EXPECT_NE(logged_asserts([&] { EXPECT_FALSE(item_use_enchantment_book(target)); }), "");
  ui_set_cursor_type(cursor_type_enchant);
  enchant_book_id[item_targeting_client()] = target;  // not a book
  EXPECT_NE(logged_asserts([&] { EXPECT_FALSE(item_use_enchantment_book(target)); }), "");
  enchant_book_id[item_targeting_client()] = book;
  EXPECT_NE(logged_asserts([&] { EXPECT_FALSE(item_use_enchantment_book(invalid_id)); }), "");
  EXPECT_EQ(record(target)->enchant_id[0], (int32_t)invalid_id);
  EXPECT_TRUE(us.sounds.empty());
}

// Covers the two entry points that turn a clicked slot into a target. An empty inventory slot
// cancels the targeting without spending the book, while the refused hands slot leaves the cursor
// as it was.
TEST_F(Enchanting, TheCursorOnAnEmptySlotEndsTheTargeting) {
  pcd_data *pcd = player_get_pcd(player);
  for (uint32_t &s : pcd->inventory) s = invalid_id;
  const uint32_t book = arm_book(728, 0);
  player_attempt_enchant_inventory(12);
  EXPECT_EQ(ui_get_cursor_type(), 0);
  EXPECT_TRUE(live(book));
  // An item in an equipment slot is enchanted, with sound 67 after the book's sound.
  const uint32_t helm = make(enchantable, 10);
  pcd->equipment[1] = helm;
  arm_book(728, 0);
  // Cleared here so the list compared below holds just the sounds of the equipment enchanting, not
  // those of the cancelled click before.
  us = use_services{};
  player_attempt_enchant_equipment(1);
  EXPECT_EQ(record(helm)->enchant_id[0], 0);
  EXPECT_EQ(us.sounds, (std::vector<uint32_t>{1, 67}));
  pcd->equipment[1] = invalid_id;
  // The hands slot is no target.
  arm_book(728, 0);
  EXPECT_NE(logged_asserts([] { player_attempt_enchant_equipment(0); }), "");
  EXPECT_EQ(ui_get_cursor_type(), cursor_type_enchant);
}

TEST_F(Enchanting, TooltipLinesOfABookAndOfAnEnchantableItem) {
  // The popup lines are a global list with a counter. Setting it to 0 before each call makes the
  // index of a line known, and the reset at the end of the popup checks leaves none behind.
  num_popup_lines = 0;
  const uint32_t book = make(728, 1);
  record(book)->enchant_id[0] = 6;
  item_popup_enchant_info(unit_of(book), false);
  ASSERT_EQ(num_popup_lines, 1);
  EXPECT_EQ(popup_lines[0].popup_line_colour, 0xFF8302CAu);  // kind 6: grade 2, purple
  num_popup_lines = 0;
  item_popup_enchant_info(unit_of(make(enchantable, 10)), true);
  ASSERT_EQ(num_popup_lines, 2);
  EXPECT_EQ(popup_lines[1].popup_line_colour, 0xFF808080u);
  const safestring &free_line = popup_lines[1].text;
  ASSERT_GT(free_line.length, 0);
  // The grey line ends with the number of free slots, 4 for a fresh item. Checking the last
  // character alone keeps the test independent of the wording before it.
  EXPECT_EQ(free_line.text[free_line.length - 1], u'4');
  num_popup_lines = 0;
  // The string ids lie in separate runs, so the checks sit at the run edges: kinds 16 to 23 span
  // 3469 to 3476, and 24 to 39 span 3663 to 3678. Adding the kind to one base would give wrong ids
  // past a gap.
  EXPECT_EQ(item_enchant_string_id(0), 3335);
  EXPECT_EQ(item_enchant_string_id(16), 3469);
  EXPECT_EQ(item_enchant_string_id(23), 3476);
  EXPECT_EQ(item_enchant_string_id(24), 3663);
  EXPECT_EQ(item_enchant_string_id(39), 3678);
}

// ---- cooldowns ----------------------------------------------------------------------------------

TEST_F(Enchanting, UniqueAndSpecialCooldownTables) {
  for (int32_t c : {498, 499, 802, 803}) row(c).unique_rarity = 1;
  for (int32_t c : {583, 587, 873, 979, 600}) row(c).is_special = 1;
  const int32_t uniques[][2] = {{259, 30}, {498, 30}, {499, 900}, {802, 30}, {803, 120}};
  for (const auto &c : uniques) EXPECT_EQ(unique_get_max_cooldown(unit_of(make(c[0], 1))), c[1]) << c[0];
  const int32_t specials[][2] = {{583, 216000}, {587, 216000}, {873, 180}, {979, 0}};
  for (const auto &c : specials) EXPECT_EQ(special_item_get_max_cooldown(unit_of(make(c[0], 1))), c[1]) << c[0];
  // Not unique, not special, or a class without a cooldown: reported, 0.
  unit *plain_item = unit_of(make(plain, 1));
  // The items are made outside the lambdas, so the captured log holds reports of the cooldown
  // query and none from creation. The log matters because 0 is also the proper answer for class
  // 979, and the value alone cannot tell the two apart.
  unit *other_unique = unit_of(make(300, 1));
  unit *other_special = unit_of(make(600, 1));
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(unique_get_max_cooldown(plain_item), 0); }), "");
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(unique_get_max_cooldown(other_unique), 0); }), "");
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(special_item_get_max_cooldown(plain_item), 0); }), "");
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(special_item_get_max_cooldown(other_special), 0); }), "");
}

// The position is cut to whole cells, not rounded: 250.7 gives column 250, and 99.99 gives row 99,
// plus 2 is 101. Rounding would dig at 251 and 102. The returned 30 equals the cooldown listed for
// class 259.
TEST_F(Enchanting, TheLevelerDigsTwoRowsBelowThePlayer) {
  player->position = vector2d{250.7f, 99.99f};
  EXPECT_EQ(use_unique_leveler(unit_of(make(259, 1)), player), 30);
  EXPECT_EQ(us.digs, (std::vector<std::vector<int32_t>>{{250, 101, 1, 2500, 2500, 0, 1}}));
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(use_unique_leveler(unit_of(make(259, 1)), nullptr), 0); }), "");
  // Still one dig, so the call with a null player was turned away before it reached the dungeon.
  EXPECT_EQ(us.digs.size(), 1u);
}

// Hunger is raised to the maximum whatever it was, here from 7 to 120, and the return value is the
// cooldown of 216000. The second use changes both the class and the game style, and expects buff
// 111 in place of 118 and no objective.
TEST_F(Enchanting, TheCornucopiaFillsHungerAndStartsItsDay) {
  for (int32_t c : {583, 587}) row(c).is_special = 1;
  pcd_data *pcd = player_get_pcd(player);
  pcd->max_hunger = 120;
  pcd->hunger = 7;
  EXPECT_EQ(use_cornucopia(unit_of(make(583, 1)), player), 216000);
  EXPECT_EQ(pcd->hunger, 120);
  EXPECT_EQ(us.objectives, (std::vector<std::vector<uint32_t>>{{1, 1, 3}}));
  EXPECT_NE(unit_find_buffdebuff_type(player, 118), invalid_id);
  game_style = 3;
  us = use_services{};
  EXPECT_EQ(use_cornucopia(unit_of(make(587, 1)), player), 216000);
  EXPECT_NE(unit_find_buffdebuff_type(player, 111), invalid_id);
  EXPECT_TRUE(us.objectives.empty());
}

// ---- wand and melee upgrades --------------------------------------------------------------------

struct Upgrades : Enchanting {
  // A conversion demands that source and target share a weapon type, so the target rows get theirs
  // here. 858 also gets a display string, which the upgrade copies into the item's unique name.
  void SetUp() override {
    Enchanting::SetUp();
    row(858).weapon_type = weapon_type_wand;
    row(858).display_string = 4500;
    row(453).weapon_type = weapon_type_sword_and_shield;
    row(454).weapon_type = weapon_type_dual_swords;
    row(171).weapon_type = weapon_type_wand;
  }
};

// Existing stats are added to, not replaced, and the old prefix is dropped for the unique name.
TEST_F(Upgrades, AWandTo858KeepsItsStatsAndIsBound) {
  const uint32_t id = make(160, 50);  // a wand
  unit *u = unit_of(id);
  u->stats.attack_power = 7;
  u->stats.luck_rating = 3;
  u->stats.min_damage = 12;
  record(id)->prefix_string_id = 900;
  // r(1, 20) at level 50 is 1 + (190 + draw % 80 - 40) / 10.
  script({0, 79, 40, 5});
  // The four scripted draws go to attack power, vitality, intelligence and speed in that order.
  // Draw 79 gives 1 + 229 / 10 = 23 and draw 5 gives 1 + 155 / 10 = 16. Luck takes a fixed 25
  // without a draw, so 3 becomes 28.
  item_wand_upgrade(u, 858);
  EXPECT_EQ(services.draws, 4);
  EXPECT_EQ(u->unit_class, 858);
  EXPECT_EQ(u->stats.attack_power, 7 + 16);
  EXPECT_EQ(u->stats.vitality, 23);
  EXPECT_EQ(u->stats.intelligence, 20);
  EXPECT_EQ(u->stats.speed, 16);
  EXPECT_EQ(u->stats.luck_rating, 28);
  EXPECT_EQ(u->stats.min_damage, 12);
  EXPECT_EQ(u->stats.wizard_flags, 0x700000u);
  const item_custom_data *icd = record(id);
  EXPECT_EQ(icd->item_quality, item_quality_unique);
  EXPECT_EQ(icd->prefix_string_id, -1);
  EXPECT_EQ(icd->suffix_string_id, -1);
  EXPECT_EQ(icd->unique_string_id, 4500);
  EXPECT_TRUE(icd->item_flags & item_flag_character_bound);
}

TEST_F(Upgrades, GainsAreDrawnInTheirOrder) {
  // 171: AP, VIT r(1,20), INT, vigor r(1,10), speed r(1,20), gold r(10,25), critical r(10,20).
  unit *u = unit_of(make(160, 50));
  // Draws of 0 give each range its lowest gain at this level, so the differing results come from
  // the ranges alone. Seven draws must be used; one more or fewer would shift every later gain to
  // another stat.
  script({0, 0, 0, 0, 0, 0, 0});
  item_wand_upgrade(u, 171);
  EXPECT_EQ(services.draws, 7);
  EXPECT_EQ(u->stats.attack_power, 16);
  EXPECT_EQ(u->stats.intelligence, 8);  // 1 + (90 - 20) / 10
  EXPECT_EQ(u->stats.vigor, 8);
  EXPECT_EQ(u->stats.gold_find, 10 + (150 - 50) / 10);
  EXPECT_EQ(u->stats.critical_hit, 10 + (100 - 40) / 10);
  EXPECT_EQ(u->stats.trigger_flags, 0x4u);
  // A class without a row of gains takes the common part only.
  unit *w = unit_of(make(161, 50));
  // An empty script goes with the expectation of no draws: the class changes, but without a row of
  // gains there is nothing to roll.
  script({});
  item_wand_upgrade(w, 500);
  EXPECT_EQ(services.draws, 0);
  EXPECT_EQ(w->unit_class, 500);
  EXPECT_EQ(w->stats.attack_power, 0);
}

// The checks have to come before any change. A refused item keeps its class, is not bound to the
// character and uses no draw, so a failed attempt does not shift later random results.
TEST_F(Upgrades, RefusedConversionsChangeNothing) {
  struct refusal {
    int32_t item_class, target;
    bool melee;
  };
  // The last rows try target classes outside the table: below it, exactly one past its end, and
  // far beyond. They must be refused before the target's row is read.
  const refusal cases[] = {
      {420, 454, true},   // sword and shield to a dual-sword class
      {160, 453, true},   // a wand is no melee weapon
      {420, 858, false},  // a sword is no wand
      {160, -1, false},  {160, num_test_item_classes, false}, {420, 1 << 30, true},
  };
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.target);
    const uint32_t id = make(c.item_class, 50);
    script({});
    const std::string log = logged_asserts([&] {
      if (c.melee)
        item_melee_upgrade(unit_of(id), c.target);
      else
        item_wand_upgrade(unit_of(id), c.target);
    });
    EXPECT_NE(log, "");
    EXPECT_EQ(unit_of(id)->unit_class, c.item_class);
    EXPECT_EQ(record(id)->item_flags & item_flag_character_bound, 0u);
    EXPECT_EQ(services.draws, 0);
  }
  // The same weapon type is accepted.
  unit *u = unit_of(make(420, 50));
  script({0, 0, 0, 0, 0, 0, 0});
  item_melee_upgrade(u, 453);
  EXPECT_EQ(u->unit_class, 453);
  EXPECT_EQ(u->stats.attribute_flags, 0x100000u);
  EXPECT_EQ(services.draws, 7);
}

// ---- runewords ----------------------------------------------------------------------------------

TEST_F(Upgrades, RunewordBaseGainsByLevelAndDraw) {
  struct gain_case {
    int32_t level, draw, gain;
  };
  // q = (floor(3.8 x level) + draw - 40) / 10 toward zero, gain max(1, q + 1).
  const gain_case cases[] = {{50, 0, 16}, {50, 79, 23}, {1, 0, 1},    {1, 79, 5}, {10, 0, 1},
                             {10, 2, 1},  {10, 12, 2},  {100, 0, 35}, {0, 0, 1}};
  // At level 10 with draw 0, (38 + 0 - 40) / 10 is 0 and the gain 1. At level 1 with draw 0, (3 -
  // 40) / 10 is -3, which the lower bound lifts to 1. At level 10, draw 12 is the first to give 2.
  for (const gain_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " draw " << c.draw);
    unit *u = unit_of(make(420, c.level));
    // Four equal draws give all four stats the same gain, so this loop checks the formula; the
    // wand below checks which draw belongs to which stat.
    script({c.draw, c.draw, c.draw, c.draw});
    create_runeword_upgrade(u);
    EXPECT_EQ(services.draws, 4);
    EXPECT_EQ(u->stats.attack_power, c.gain);
    EXPECT_EQ(u->stats.vitality, c.gain);
    EXPECT_EQ(u->stats.dexterity, c.gain);  // a melee weapon's third stat
    EXPECT_EQ(u->stats.intelligence, 0);
    EXPECT_EQ(u->stats.vigor, c.gain);
  }
  unit *wand = unit_of(make(160, 50));
  // Just the third draw differs, so an intelligence of 23 shows that the third draw goes to the
  // third stat, which is intelligence for a wand and dexterity for a melee weapon.
  script({0, 0, 79, 0});
  create_runeword_upgrade(wand);
  EXPECT_EQ(wand->stats.intelligence, 23);
  EXPECT_EQ(wand->stats.dexterity, 0);
}

TEST_F(Upgrades, AChromaticRunewordAt50Adds40To59PerResistance) {
  unit *u = unit_of(make(420, 50));
  // One rare-name draw, four base gains, then one draw per resistance.
  script({3, 0, 0, 0, 0, 0, 199, 100, 1, 198});
  // The draws are taken as 1 name + 4 base gains + 5 resistances = 10, in that order.
  item_weapon_to_runeword(u, 9);
  EXPECT_EQ(services.draws, 10);
  EXPECT_EQ(record(u->id)->prefix_string_id, 3210);
  EXPECT_EQ(record(u->id)->item_quality, item_quality_unique);
  EXPECT_EQ(record(u->id)->rare_string_id, 1502);
  EXPECT_EQ(u->stats.resistances[0], 0);
  // Each resistance is 40 + draw / 10 with the fraction dropped: 199 gives 59, 100 gives 50, and 1
  // still gives 40. Index 0 is not a resistance that gains, which is why the loop starts at 1.
  const int32_t expected[5] = {40, 59, 50, 40, 59};
  for (int32_t k = 1; k <= 5; k++) EXPECT_EQ(u->stats.resistances[k], expected[k - 1]) << k;
  EXPECT_EQ(u->stats.trigger_flags, 0x1u);
  EXPECT_EQ(u->unit_class, 420);
  // At level 1 the chromatic gain stays at least 1.
  unit *low = unit_of(make(420, 1));
  script({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  item_weapon_to_runeword(low, 9);
  for (int32_t k = 1; k <= 5; k++) EXPECT_EQ(low->stats.resistances[k], 1);
}

// The name draw and the clearing of prefix and suffix happen for every kind tried here, including
// the negative one. The base gains do not, so a single draw is used and attack power stays 0.
TEST_F(Upgrades, OtherRunewordRowsOnlyRenameTheWeapon) {
  for (int32_t kind : {0, 7, 13, -5}) {
    unit *u = unit_of(make(420, 50));
    record(u->id)->suffix_string_id = 950;
    script({0});
    item_weapon_to_runeword(u, kind);
    EXPECT_EQ(services.draws, 1) << kind;
    EXPECT_EQ(record(u->id)->prefix_string_id, -1);
    EXPECT_EQ(record(u->id)->suffix_string_id, -1);
    EXPECT_EQ(u->stats.attack_power, 0);
  }
  // An armour piece is no weapon and must be refused before the renaming starts, so its old prefix
  // is still there.
  unit *armour = unit_of(make(115, 50));
  record(armour->id)->prefix_string_id = 900;
  EXPECT_NE(logged_asserts([&] { item_weapon_to_runeword(armour, 8); }), "");
  EXPECT_EQ(record(armour->id)->prefix_string_id, 900);
}

// ---- armour sets and crystal affixes ------------------------------------------------------------

TEST_F(Upgrades, ArmourBecomesASetPieceOfItsSlot) {
  // The slots are set here because a conversion compares the slot of the item with that of the set
  // class: 320 matches the helm's slot 1, and 321 does not.
  row(320).slot = 1;
  row(321).slot = 2;
  unit *helm = unit_of(make(115, 40));  // slot 1
  item_armor_to_set(helm, 320);
  EXPECT_EQ(helm->unit_class, 320);
  // A set piece stays as it is; another slot, the hands or a class outside the table is refused.
  item_armor_to_set(helm, 319);
  // Class 319 has slot 1 as well, so the slot would have fitted. What stops the change is that the
  // helm is already a set piece.
  EXPECT_EQ(helm->unit_class, 320);
  unit *other = unit_of(make(115, 40));
  EXPECT_NE(logged_asserts([&] { item_armor_to_set(other, 321); }), "");
  EXPECT_NE(logged_asserts([&] { item_armor_to_set(other, -3); }), "");
  EXPECT_NE(logged_asserts([&] { item_armor_to_set(other, 5000); }), "");
  EXPECT_NE(logged_asserts([&] { item_armor_to_set(unit_of(make(420, 40)), 320); }), "");
  EXPECT_EQ(other->unit_class, 115);
}

// The crystal's class picks the new class, one of 989 to 993, while the affix picks the flag bit
// and the name. The name ids do not form one run: affix 7 is 4128 + 7, but 11 is 4242, so both
// stretches are sampled.
TEST_F(Upgrades, ACrystalTakesOneAncientAffix) {
  struct affix_case {
    int32_t crystal_class, affix, affixed_class;
    uint32_t unit_stats::*flags;
    uint32_t bit;
    int32_t string_id;
  };
  const affix_case cases[] = {
      {230, 0, 989, &unit_stats::bard_flags, 0x2, 4128},
      {361, 7, 990, &unit_stats::wizard_flags, 0x800000, 4135},
      {242, 11, 991, &unit_stats::necro_flags, 0x8, 4242},
      {363, 14, 992, &unit_stats::warrior_flags, 0x100000, 4245},
      {394, 15, 993, &unit_stats::wizard_flags, 0x1000000, 4246},
  };
  for (const affix_case &c : cases) {
    SCOPED_TRACE(c.affix);
    const uint32_t id = make(c.crystal_class, 20);
    // make does not touch this field. It has to say "no affix yet", because the function refuses a
    // crystal that already carries one.
    record(id)->crystal_ancient_affix_id = (int32_t)invalid_id;
    unit *u = unit_of(id);
    item_crystal_add_ancient_affix(u, c.affix);
    EXPECT_EQ(u->unit_class, c.affixed_class);
    EXPECT_EQ(u->stats.*c.flags, c.bit);
    EXPECT_EQ(record(id)->unique_string_id, c.string_id);
    EXPECT_EQ(record(id)->item_quality, item_quality_ancient_affix);
    EXPECT_EQ(record(id)->crystal_ancient_affix_id, c.affix);
    // A second affix is refused and changes nothing.
    const unit_stats before = u->stats;
    EXPECT_NE(logged_asserts([&] { item_crystal_add_ancient_affix(u, 3); }), "");
    EXPECT_EQ(record(id)->crystal_ancient_affix_id, c.affix);
    EXPECT_EQ(u->stats.necro_flags, before.necro_flags);
    EXPECT_EQ(u->unit_class, c.affixed_class);
  }
  // An affix above 15 is reported and sets no flag or name; a negative one is refused; a crystal
  // outside the groups keeps its class.
  const uint32_t high = make(231, 20);
  record(high)->crystal_ancient_affix_id = (int32_t)invalid_id;
  EXPECT_NE(logged_asserts([&] { item_crystal_add_ancient_affix(unit_of(high), 16); }), "");
  // The id is stored and the class changed even though the affix has no flag or name. A reader of
  // crystal_ancient_affix_id can thus meet a value above 15 and needs its own range check.
  EXPECT_EQ(record(high)->crystal_ancient_affix_id, 16);
  EXPECT_EQ(unit_of(high)->unit_class, 989);
  EXPECT_EQ(unit_of(high)->stats.bard_flags, 0u);
  const uint32_t negative = make(231, 20);
  record(negative)->crystal_ancient_affix_id = (int32_t)invalid_id;
  EXPECT_NE(logged_asserts([&] { item_crystal_add_ancient_affix(unit_of(negative), -7); }), "");
  // A negative affix is turned away earlier than one that is too large: neither the id nor the
  // class changes.
  EXPECT_EQ(record(negative)->crystal_ancient_affix_id, (int32_t)invalid_id);
  EXPECT_EQ(unit_of(negative)->unit_class, 231);
  const uint32_t outside = make(229, 20);
  record(outside)->crystal_ancient_affix_id = (int32_t)invalid_id;
  EXPECT_NE(logged_asserts([&] { item_crystal_add_ancient_affix(unit_of(outside), 2); }), "");
  EXPECT_EQ(unit_of(outside)->unit_class, 229);
  // The affix is still recorded on a crystal without a group, so the stored id does not prove that
  // the class was changed.
  EXPECT_EQ(record(outside)->crystal_ancient_affix_id, 2);
  // Not a crystal.
  EXPECT_NE(logged_asserts([&] { item_crystal_add_ancient_affix(unit_of(make(420, 20)), 2); }), "");
}

// ---- class queries ------------------------------------------------------------------------------

TEST_F(Upgrades, PetTypesStaffsDamageTypesAndWorldPlaces) {
  // Pairs of class and pet type. The classes are scattered, and within the first stretch the type
  // is the distance from 329, so 338 is 9. Class 339, right after it, has no type and must report
  // and return -1 even when marked ambient.
  const int32_t pets[][2] = {{329, 0}, {338, 9}, {535, 10}, {584, 13}, {695, 17}, {878, 21}};
  for (const auto &p : pets) {
    row(p[0]).is_ambient = 1;
    EXPECT_EQ(item_get_ambient_pet_type(make(p[0], 1)), p[1]) << p[0];
  }
  row(339).is_ambient = 1;
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(item_get_ambient_pet_type(make(339, 1)), -1); }), "");
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(item_get_ambient_pet_type(make(plain, 1)), -1); }), "");
  row(170).weapon_type = weapon_type_staff;
  EXPECT_TRUE(item_is_staff(unit_of(make(170, 1))));
  EXPECT_FALSE(item_is_staff(unit_of(make(160, 1))));
  unit *wand = unit_of(make(160, 1));
  // The damage type is read from the unit's stats, not from its class, so changing the stat is
  // enough to change the answer.
  wand->stats.damage_type = 4;
  EXPECT_EQ(item_get_damage_type(wand), 4);
  const uint32_t id = make(plain, 1);
  EXPECT_FALSE(item_is_in_world(id));
  // Having coordinates from item_new does not make an item lie in the world; the flag in its
  // record decides.
  record(id)->in_world = 1;
  EXPECT_TRUE(item_is_in_world(id));
}

}  // namespace
