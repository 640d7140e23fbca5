// Consuming and reading items: drinks with the bag refill, coffee cups, food stack levels,
// mushroom colours, uniques and their cooldowns, recipe books, the identify and unbind cursors
// (per client, used up from any container), bank deeds, the town transfer, the barn deed,
// acquirement, and damaged item records that must act as nothing. The random source is scripted
// and its draws counted.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/ec_fileio.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_read.h"
#include "items/g_items_stack.h"
#include "items/g_items_upgrade.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "items/item_fixture.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "support/assert_log.h"
#include "support/pack_rows.h"
#include "ui/g_ui_cursor.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon_create.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
// Works both as a log and as a script for the wrapped functions below. The vectors and counters
// record what the code under test asked for, while max_cooldown, porting, redo_ok and known_groups
// are answers a test sets beforehand.
struct use_services {
  std::vector<std::pair<int32_t, uint32_t>> messages;  // string id, colour
  std::vector<uint32_t> sounds;
  std::vector<std::pair<int32_t, int32_t>> class_cooldowns;  // class, ticks
  std::vector<std::pair<int32_t, bool>> unlocked;            // group, quiet
  std::vector<int32_t> known_groups;
  std::vector<int32_t> dreads;
  // Handed back as the longest cooldown of a unique. A test that sets 900 here expects exactly 900
  // in the item's cooldown_ticks and in the class cooldown call.
  int32_t max_cooldown = 0;
  bool porting = false;
  bool redo_ok = false;
  // Stays -1 until a redo is attempted, so -1 after a read proves that no redo was asked for.
  int32_t redo_level = -1;
  int32_t transfers = 0;
  int32_t account_town_uses = 0;
  int32_t cures = 0;
  std::vector<int32_t> emitters;
};
// The wrapped functions are free functions with no fixture to reach, so they share this one
// global. SetUp replaces it with a fresh value for each test.
use_services us;
}  // namespace

// The asm label gives this function the symbol that the linker's wrap option substitutes for the
// real one, so calls from other object files to ui_message_add_id land here. The label holds the
// mangled parameter types (iji is int, unsigned, int), so a changed signature of the real function
// needs a changed label. The label goes on a separate declaration because GCC does not accept it
// on a definition.
extern "C++" void wrapped_message(int32_t, uint32_t, int32_t) asm("__wrap__Z17ui_message_add_idiji");
void wrapped_message(int32_t id, uint32_t colour, int32_t) { us.messages.emplace_back(id, colour); }
// Keeps the sound id and drops the float, so tests can check which sounds were played and in what
// order, but not the second argument.
extern "C++" int32_t wrapped_channel_play(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t wrapped_channel_play(uint32_t id, float) {
  us.sounds.push_back(id);
  return -1;
}
extern "C++" int32_t wrapped_max_cooldown(unit *) asm("__wrap__Z23unique_get_max_cooldownP4unit");
int32_t wrapped_max_cooldown(unit *) { return us.max_cooldown; }
extern "C++" void wrapped_class_cooldowns(int32_t, int32_t) asm("__wrap__Z35player_set_all_item_class_cooldownsii");
void wrapped_class_cooldowns(int32_t c, int32_t ticks) { us.class_cooldowns.emplace_back(c, ticks); }
// A group counts as known when its number is in known_groups, whichever unit is asked about.
extern "C++" bool wrapped_has_recipes(unit *, int32_t) asm("__wrap__Z23ui_has_unlocked_recipesP4uniti");
bool wrapped_has_recipes(unit *, int32_t group) {
  return std::find(us.known_groups.begin(), us.known_groups.end(), group) != us.known_groups.end();
}
// Logs the unlock but does not add the group to known_groups. A test that wants the group known
// afterwards must put it there itself.
extern "C++" void wrapped_unlock(unit *, int32_t, bool) asm("__wrap__Z17ui_unlock_recipesP4unitib");
void wrapped_unlock(unit *, int32_t group, bool quiet) { us.unlocked.emplace_back(group, quiet); }
extern "C++" bool wrapped_porting() asm("__wrap__Z17player_is_portingv");
bool wrapped_porting() { return us.porting; }
extern "C++" void wrapped_transfer() asm("__wrap__Z24game_start_town_transferv");
void wrapped_transfer() { us.transfers++; }
extern "C++" void wrapped_town_use() asm("__wrap__Z27player_set_account_town_usev");
void wrapped_town_use() { us.account_town_uses++; }
extern "C++" void wrapped_dread(unit *, int32_t) asm("__wrap__Z30monster_summon_halloween_dreadP4uniti");
void wrapped_dread(unit *, int32_t kind) { us.dreads.push_back(kind); }
extern "C++" void wrapped_cure(int32_t) asm("__wrap__Z22player_cure_all_statusi");
void wrapped_cure(int32_t) { us.cures++; }
// Notes the level before answering, so redo_level shows the attempt even when redo_ok makes it
// fail.
extern "C++" bool wrapped_redo(int32_t, bool) asm("__wrap__Z27player_attempt_dungeon_redoib");
bool wrapped_redo(int32_t level, bool) {
  us.redo_level = level;
  return us.redo_ok;
}
// Creates nothing and returns invalid_id, so callers must cope with having no emitter.
extern "C++" uint32_t wrapped_emitter(uint32_t, int32_t, vector2d,
                                      int32_t) asm("__wrap__Z14emitter_createji8vector2di");
uint32_t wrapped_emitter(uint32_t, int32_t type, vector2d, int32_t) {
  us.emitters.push_back(type);
  return invalid_id;
}
// Buffs are really added and removed in these tests, and only their labels are cut out, by doing
// nothing here and in the removal below.
extern "C++" void wrapped_label_add(unit *, buffdebuff_data *, uint32_t,
                                    uint32_t) asm("__wrap__Z24add_new_buffdebuff_labelP4unitP15buffdebuff_datajj");
void wrapped_label_add(unit *, buffdebuff_data *, uint32_t, uint32_t) {}
extern "C++" void wrapped_label_remove(unit *, buffdebuff_data *, uint32_t,
                                       uint32_t) asm("__wrap__Z23remove_buffdebuff_labelP4unitP15buffdebuff_datajj");
void wrapped_label_remove(unit *, buffdebuff_data *, uint32_t, uint32_t) {}

namespace {

// Colours expected with message strings: 110, 1841 and 2883 come in red, while 109, 111 and 249
// come in white.
constexpr uint32_t red = 0xFFFF0000u, white = 0xFFFFFFFFu;
// Item class numbers. They select a row of the item table through row() and are passed to make()
// to create an item of that class.
constexpr int32_t heal_potion = 176, coffee = 177, style_drink = 175, food = 77, mushroom = 195;
constexpr int32_t unique_potion = 499, id_book = 803, id_scroll = 185, unbind_key = 768;
constexpr int32_t ring_book = 206, bank_deed = 339, barn_deed = 672, town_deed = 804;
constexpr int32_t acquirement = 189, armor = 115;

// Fixture for the item tests. It marks the table rows so that each class counts as a drink, food,
// unique or scroll, and gives the player a state in which drinks and food are accepted, so that a
// refusal in a test comes from the condition which that test sets up.
struct ItemUse : ItemWorld {
  pcd_data *pcd = nullptr;

  void SetUp() override {
    // The base must run first, since the lines below write to its item table and read its player.
    ItemWorld::SetUp();
    // Cleared after the base has run, so calls made while the world is set up do not show in a
    // test's lists.
    us = use_services{};
    row(heal_potion).inv_sound = 40;
    row(coffee).potion_type = 2;
    row(coffee).stack_count = 10;
    row(style_drink).potion_type = 2;
    row(food).feed = 10;
    row(food).is_consumable = 1;
    row(food).stack_count = 10;
    row(mushroom).is_consumable = 1;
    row(mushroom).stack_count = 10;
    row(unique_potion).unique_rarity = 1;
    row(unique_potion).is_consumable = 1;
    row(id_book).unique_rarity = 1;
    row(id_book).is_consumable = 1;
    row(id_scroll).stack_count = 10;
    for (int32_t c : {unbind_key, ring_book, bank_deed, barn_deed, town_deed}) row(c).is_scroll = 1;
    row(unbind_key).stack_count = 10;
    pcd = player_get_pcd(player);
    // Many tests expect a slot they did not fill to be empty, such as slot 20 in the identify
    // test, and the refill searches the bag, so the containers must start without items.
    empty_item_slots(pcd);
    pcd->bank_flags = 0;
    pcd->mouse_item_id = invalid_id;
    // Half health and low hunger leave room on both sides: a heal of 200 gives exactly 700, and a
    // meal adds its whole amount without reaching the limit of 1000.
    pcd->max_hit_points = 1000;
    player->stats.hit_points = 500;
    pcd->max_hunger = 1000;
    pcd->hunger = 100;
    player->level = 30;
    pcd->recipe_states[204] = 64;  // the recipe that lets the test food be eaten
    // A waiting cursor and the scroll or key it belongs to would outlive the test that armed them,
    // so both are put back before the test body starts.
    item_targeting_ids_reset();
    ui_set_cursor_type(0);
    // An empty script also restarts the draw count, which lets a test expect a count of 0 for an
    // action that must use no randomness.
    script({});
  }

  // Creates a stack that lies in no container; a test that needs it in a slot writes the id there
  // itself. EXPECT is used because the ASSERT macros return without a value and would not compile
  // in a function that returns an id.
  uint32_t make(int32_t item_class, int32_t count = 1) {
    const uint32_t id = item_new(world_main, item_class, 10, 10, count, 0);
    EXPECT_NE(id, invalid_id);
    return id;
  }
  static int32_t count(uint32_t id) { return record(id)->stack_count; }
  // An item that is used up can still be found by its id while it waits with the delete flag set,
  // so the flag is checked as well as the lookup. The type check keeps another kind of unit from
  // passing as the item.
  static bool alive(uint32_t id) {
    unit *u = unit_from_id(id);
    return u && u->unit_type == unit_type_item && !(u->flags & unit_flag_delete);
  }
  int32_t stacks(int32_t kind) { return unit_find_buffdebuff_stack_size(player, kind); }
  bool has_buff(int32_t kind) { return unit_find_buffdebuff_type(player, kind) != invalid_id; }
};

// ---- drinks ---------------------------------------------------------------------------------------

TEST_F(ItemUse, RefillTakesTheUnitFromABagStackOfTheClass) {
  // With 3 in the bag stack one unit goes and the slot stays filled. With 1 the stack is gone and
  // its slot must be emptied too, or it would keep the id of a deleted item.
  struct refill_case {
    int32_t bag_count;
    bool slot_emptied;
  };
  for (const refill_case &c : {refill_case{3, false}, refill_case{1, true}}) {
    const uint32_t used = make(heal_potion, 4);
    const uint32_t other = make(coffee, 5);
    const uint32_t bag = make(heal_potion, c.bag_count);
    pcd->inventory[0] = used;
    // A stack of another class in an earlier slot: a refill that took the first stack it met,
    // without comparing classes, would drink the coffee and leave the potions at their old count.
    pcd->inventory[6] = other;
    pcd->inventory[9] = bag;
    player->stats.hit_points = 500;
    script({});
    // False tells the caller that the used item still exists and its slot must stay. Here the unit
    // came from the bag, so even the used stack keeps its count of 4.
    EXPECT_FALSE(item_consume(used, true)) << c.bag_count;
    EXPECT_EQ(count(used), 4);
    EXPECT_EQ(count(other), 5);
    EXPECT_EQ(pcd->inventory[9], c.slot_emptied ? invalid_id : bag);
    EXPECT_EQ(alive(bag), !c.slot_emptied);
    if (!c.slot_emptied) {
      EXPECT_EQ(count(bag), c.bag_count - 1);
    }
    EXPECT_EQ(player->stats.hit_points, 700);
    EXPECT_EQ(services.draws, 0);
    // Without refill the used stack gives the unit.
    player->stats.hit_points = 500;
    EXPECT_FALSE(item_consume(used, false));
    EXPECT_EQ(count(used), 3);
  }
}

// Covers both results of a potion: refused, with string 110, sound 2 and the count unchanged, and
// drunk to the last unit, where item_consume returns true.
TEST_F(ItemUse, HealthPotionAtFullHealthStays) {
  const uint32_t potion = make(heal_potion, 2);
  player->stats.hit_points = 1000;
  EXPECT_FALSE(item_consume(potion, false));
  EXPECT_EQ(count(potion), 2);
  ASSERT_EQ(us.messages.size(), 1u);
  EXPECT_EQ(us.messages[0], std::make_pair(110, red));
  EXPECT_EQ(us.sounds, std::vector<uint32_t>{2});
  // The last unit of a potion is used up: the caller empties its slot.
  player->stats.hit_points = 10;
  const uint32_t single = make(heal_potion, 1);
  EXPECT_TRUE(item_consume(single, false));
  EXPECT_FALSE(alive(single));
}

TEST_F(ItemUse, HealthPotionSurvivalBonuses) {
  struct bonus_case {
    uint32_t flags;
    int32_t healed;
  };
  // From a base of 200, flag 0x40 gives 10 percent more (220) and 0x80 gives 25 percent more
  // (250). With both set the result is still 250, not 270 or 275, so the larger bonus replaces the
  // smaller one and they are not added together.
  for (const bonus_case &c :
       {bonus_case{0, 200}, bonus_case{0x40, 220}, bonus_case{0x80, 250}, bonus_case{0xC0, 250}}) {
    services.survival_flags[3] = c.flags;
    player->stats.hit_points = 100;
    EXPECT_TRUE(drink_heal_potion(200));
    EXPECT_EQ(player->stats.hit_points, 100 + c.healed) << c.flags;
  }
}

TEST_F(ItemUse, CoffeeRefusedAtFiveCups) {
  const uint32_t cups = make(coffee, 3);
  // Four stacks are added directly, without drinking, so the next cup is the one that brings the
  // buff to its limit of five.
  for (int32_t i = 0; i < 4; i++) unit_buffdebuff_add(player, 155, 0, invalid_id);
  ASSERT_EQ(stacks(155), 4);
  EXPECT_FALSE(item_consume(cups, false));  // used at 4 stacks
  EXPECT_EQ(count(cups), 2);
  EXPECT_EQ(stacks(155), 5);
  // Other messages are allowed with the fifth cup; just the refusal string must be missing, which
  // catches a limit checked one cup too early.
  for (const auto &m : us.messages) EXPECT_NE(m.first, 2883);
  us.messages.clear();
  EXPECT_FALSE(item_consume(cups, false));  // refused at 5
  EXPECT_EQ(count(cups), 2);
  EXPECT_EQ(stacks(155), 5);
  ASSERT_EQ(us.messages.size(), 1u);
  EXPECT_EQ(us.messages[0], std::make_pair(2883, red));
  EXPECT_EQ(us.sounds.back(), 2u);
}

TEST_F(ItemUse, StyleDrinkIsUsedUpWithoutEffectInStylesThreeAndFour) {
  struct style_case {
    int32_t style;
    bool buff;
  };
  // The drink is used up in each of the three styles, and the presence of buff 119 is what
  // differs. Style 0 comes last, which also leaves the global game_style at 0.
  for (const style_case &c : {style_case{3, false}, style_case{4, false}, style_case{0, true}}) {
    game_style = c.style;
    unit_remove_all_buffdebuffs(player, false);
    const uint32_t drink = make(style_drink, 1);
    EXPECT_TRUE(item_consume(drink, false)) << c.style;
    EXPECT_FALSE(alive(drink));
    EXPECT_EQ(has_buff(119), c.buff) << c.style;
  }
}

TEST_F(ItemUse, HalloweenBrewSummonsOnlyInWorldOne) {
  row(540).potion_type = 3;
  row(540).stack_count = 10;
  const uint32_t brew = make(540, 2);
  EXPECT_FALSE(item_consume(brew, false));
  EXPECT_EQ(count(brew), 2);
  EXPECT_TRUE(us.dreads.empty());
  // Outside world 1 the player gets two strings in this order: 1841, and then 110, the same string
  // a potion gives at full health. The stack keeps both units.
  ASSERT_EQ(us.messages.size(), 2u);
  EXPECT_EQ(us.messages[0], std::make_pair(1841, red));
  EXPECT_EQ(us.messages[1], std::make_pair(110, red));
  player->world_id = 1;
  EXPECT_FALSE(item_consume(brew, false));
  EXPECT_EQ(count(brew), 1);
  EXPECT_EQ(us.dreads, std::vector<int32_t>{44});
}

// ---- eating ---------------------------------------------------------------------------------------

TEST_F(ItemUse, EatingOneUnitLeavesItsLevelOutOfTheStack) {
  const uint32_t meal = make(food, 3);
  // Three units of levels 10, 20 and 30 make a total of 60 and a stack level of 60 / 3 = 20.
  // Eating one takes off that average, so 40 is left for two units and the level stays 20. If the
  // total were left at 60, the two remaining units would rise to level 30.
  record(meal)->total_slevel = 10 + 20 + 30;
  item_calculate_slevel_from_total(unit_of(meal), 3);
  ASSERT_EQ(unit_of(meal)->level, 20);
  // Read back from the created item instead of assuming the row's feed of 10. The check that it is
  // above 0 keeps the hunger test below from passing when nothing was fed.
  const int32_t feed = record(meal)->eat_amount;
  ASSERT_GT(feed, 0);
  services.survival_flags[1] = 0x80;
  EXPECT_FALSE(item_consume(meal, false));
  EXPECT_EQ(count(meal), 2);
  EXPECT_EQ(record(meal)->total_slevel, 40u);
  EXPECT_EQ(unit_of(meal)->level, 20);
  EXPECT_EQ(pcd->hunger, 100 + feed);
  EXPECT_TRUE(has_buff(121));
  EXPECT_TRUE(has_buff(124));
  EXPECT_EQ(us.sounds, std::vector<uint32_t>{62});
  EXPECT_EQ(services.draws, 0);
}

// Taking level 20 from an unsigned total of 5 would wrap to 4294967281 and give the rest of the
// stack an enormous level. The total must stop at 0 instead, and the stack level at 1, while the
// bite itself still counts.
TEST_F(ItemUse, ADamagedStackTotalDoesNotWrapWhenAUnitIsEaten) {
  const uint32_t meal = make(food, 3);
  unit_of(meal)->level = 20;
  record(meal)->total_slevel = 5;  // less than one unit's level: a damaged record
  EXPECT_FALSE(item_consume(meal, false));
  EXPECT_EQ(count(meal), 2);
  EXPECT_EQ(record(meal)->total_slevel, 0u);
  EXPECT_EQ(unit_of(meal)->level, 1);
}

// The stack total may change only once the bite is accepted. If the level were taken off first,
// the refused bite would leave three units sharing a total of 40, and the stack level would drop
// from 20 to 13.
TEST_F(ItemUse, ABiteThatCannotBeEatenKeepsTheStackLevel) {
  const uint32_t meal = make(food, 3);
  record(meal)->total_slevel = 60;
  item_calculate_slevel_from_total(unit_of(meal), 3);
  player->level = 3;  // a young character cannot overeat
  pcd->hunger = pcd->max_hunger;
  EXPECT_FALSE(item_consume(meal, false));
  EXPECT_EQ(count(meal), 3);
  EXPECT_EQ(record(meal)->total_slevel, 60u);
  EXPECT_EQ(unit_of(meal)->level, 20);
  ASSERT_EQ(us.messages.size(), 1u);
  EXPECT_EQ(us.messages[0], std::make_pair(109, white));
  EXPECT_EQ(us.sounds, std::vector<uint32_t>{2});
  EXPECT_FALSE(has_buff(121));
}

TEST_F(ItemUse, MushroomTypesFeedAndRevealTheColour) {
  struct mushroom_case {
    int32_t type;
    int32_t buff;  // -1 none
    int32_t cures;
  };
  // Whatever the type, a mushroom feeds, reveals its colour and loses one unit; what varies is the
  // buff or the cure. Types 8 and 15 lie seven apart and so do their buffs 168 and 175. Types 6,
  // 7, 16 and 1000 give no buff, and the negative type must also log an assert.
  const mushroom_case cases[] = {{0, 49, 0},  {1, 50, 0},    {2, 51, 0}, {3, -1, 1},  {4, 118, 0},
                                 {5, 52, 0},  {6, -1, 0},    {7, -1, 0}, {8, 168, 0}, {15, 175, 0},
                                 {16, -1, 0}, {1000, -1, 0}, {-5, -1, 0}};
  for (const mushroom_case &c : cases) {
    unit_remove_all_buffdebuffs(player, false);
    us.cures = 0;
    pcd->hunger = 100;
    // Cleared for each row, so the top bit checked below was set by this mushroom and not by the
    // one before it.
    pcd->mushroom_type_info[0] = 0;
    const uint32_t m = make(mushroom, 2);
    record(m)->mushroom_type = c.type;
    const int32_t feed = record(m)->eat_amount;
    std::string log = logged_asserts([&] { EXPECT_FALSE(item_consume(m, false)) << c.type; });
    EXPECT_EQ(log.empty(), c.type >= 0) << c.type << log;
    // The list includes kinds 169 to 174, which no row expects, so a type that lands on a
    // neighbouring buff is noticed as well as a missing one.
    for (int32_t kind : {49, 50, 51, 118, 52, 168, 169, 170, 171, 172, 173, 174, 175})
      EXPECT_EQ(has_buff(kind), kind == c.buff) << c.type << " " << kind;
    EXPECT_EQ(us.cures, c.cures) << c.type;
    EXPECT_EQ(pcd->hunger, 100 + feed) << c.type;
    EXPECT_NE(pcd->mushroom_type_info[0] & 0x80000000u, 0u) << c.type;
    EXPECT_EQ(count(m), 1);
  }
}

// ---- unique and special items ---------------------------------------------------------------------

TEST_F(ItemUse, UniqueDoesNothingUnidentifiedOrCoolingDown) {
  struct unique_case {
    bool identified;
    int32_t cooldown;
  };
  // Two separate reasons to refuse: not identified, and still cooling down. Health is set to 10 of
  // 1000 below, so full health cannot be what stops the potion.
  for (const unique_case &c : {unique_case{false, 0}, unique_case{true, 30}}) {
    us.sounds.clear();
    const uint32_t u = make(unique_potion, 1);
    record(u)->identified = c.identified;
    record(u)->cooldown_ticks = c.cooldown;
    player->stats.hit_points = 10;
    EXPECT_FALSE(item_consume(u, false));
    EXPECT_TRUE(alive(u));
    EXPECT_EQ(player->stats.hit_points, 10);
    EXPECT_EQ(record(u)->cooldown_ticks, c.cooldown);
    EXPECT_EQ(us.sounds, std::vector<uint32_t>{2});
  }
}

TEST_F(ItemUse, UniquePotionHealsAndStartsItsClassCooldown) {
  const uint32_t u = make(unique_potion, 1);
  record(u)->identified = 1;
  us.max_cooldown = 900;
  player->level = 10;
  player->stats.hit_points = 100;
  // False although the stack holds a single unit: a unique is paid for with its cooldown and not
  // with a unit, so the caller must keep the slot. The same ticks go to the item and to its whole
  // class.
  EXPECT_FALSE(item_consume(u, false));
  EXPECT_TRUE(alive(u));
  EXPECT_EQ(player->stats.hit_points, 400);  // 10 x 10 x 3
  EXPECT_EQ(record(u)->cooldown_ticks, 900);
  EXPECT_EQ(us.class_cooldowns, (std::vector<std::pair<int32_t, int32_t>>{{unique_potion, 900}}));
  // At full health: string 110 and no cooldown.
  record(u)->cooldown_ticks = 0;
  player->stats.hit_points = 1000;
  us.sounds.clear();
  EXPECT_FALSE(item_consume(u, false));
  EXPECT_EQ(record(u)->cooldown_ticks, 0);
  EXPECT_EQ(us.messages.back(), std::make_pair(110, red));
  // Sound 2 is expected twice here, while a unique that is unidentified or cooling down gives it
  // once.
  EXPECT_EQ(us.sounds, (std::vector<uint32_t>{2, 2}));
}

TEST_F(ItemUse, TheSurvivalStylesAreThreeAndFourAndOnlyTheyRevealTheSecondOreGroup) {
  // The survival styles (3, 4) add the second ore group; the needs styles (0, 2) are the ones
  // whose planting asks for the survival rank.
  struct style_case {
    int32_t style;
    bool survival, needs;
  };
  const style_case cases[] = {
      {0, false, true}, {1, false, false}, {2, false, true}, {3, true, false}, {4, true, false},
  };
  for (const style_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "style " << c.style);
    game_style = c.style;
    EXPECT_EQ(game_is_survival_style(), c.survival);
    EXPECT_EQ(game_is_needs_style(), c.needs);
    us.unlocked.clear();
    item_reveal_recipe_group(96);
    item_reveal_recipe_group(106);
    item_reveal_recipe_group(98);
    using reveals = std::vector<std::pair<int32_t, bool>>;
    // Class 96 unlocks group 6 and then 112, class 106 unlocks 9 and then 120, and the added
    // groups carry the quiet flag. Class 98 unlocks just 7, so a survival style does not add a
    // second group to every ore.
    const reveals survival{{6, false}, {112, true}, {9, false}, {120, true}, {7, false}};
    const reveals other{{6, false}, {9, false}, {7, false}};
    EXPECT_EQ(us.unlocked, c.survival ? survival : other);
  }
  // game_style is a global and the last row leaves it at 4, a survival style, so it is put back by
  // hand.
  game_style = 0;
}

// ---- reading ----------------------------------------------------------------------------------------

TEST_F(ItemUse, RecipeBookOfAKnownGroupStays) {
  const uint32_t book = make(ring_book, 1);
  us.known_groups = {201};
  EXPECT_FALSE(item_consume(book, false));
  EXPECT_TRUE(alive(book));
  ASSERT_EQ(us.messages.size(), 1u);
  EXPECT_EQ(us.messages[0], std::make_pair(249, white));
  EXPECT_TRUE(us.sounds.empty());
  EXPECT_TRUE(us.unlocked.empty());
  EXPECT_TRUE(item_is_known_ring_recipe(unit_of(book)));
  us.known_groups.clear();
  EXPECT_FALSE(item_is_known_ring_recipe(unit_of(book)));
  EXPECT_TRUE(item_consume(book, false));
  EXPECT_EQ(us.unlocked, (std::vector<std::pair<int32_t, bool>>{{201, false}}));
}

// item_read returns invalid_id when the reading took effect, and otherwise the id of the string
// that explains the refusal. The rows cover scrolls that give a buff, scrolls that ask for a
// dungeon redo at a given level, and class 5, which has the scroll flag but gives just string 111.
TEST_F(ItemUse, ReadTableRows) {
  struct read_case {
    int32_t item_class;
    uint32_t result;
    int32_t buff;        // -1 none
    int32_t redo_level;  // -1 none
  };
  // The redo rows succeed only while the wrapped service says yes. After the loop the answer is
  // turned to no, and class 285 must then return string 832.
  us.redo_ok = true;
  const read_case cases[] = {{181, invalid_id, 1, -1},   {184, invalid_id, 3, -1},   {187, invalid_id, 7, -1},
                             {775, invalid_id, 184, -1}, {776, invalid_id, 187, -1}, {286, invalid_id, -1, 2},
                             {609, invalid_id, -1, 3},   {1016, invalid_id, -1, 11}, {5, 111, -1, -1}};
  for (const read_case &c : cases) {
    row(c.item_class).is_scroll = 1;
    unit_remove_all_buffdebuffs(player, false);
    // Reset for each row, so a scroll that must not ask for a redo is not judged by the level an
    // earlier row left behind.
    us.redo_level = -1;
    const uint32_t s = make(c.item_class, 1);
    EXPECT_EQ(item_read(unit_of(s)), c.result) << c.item_class;
    if (c.buff >= 0) {
      EXPECT_TRUE(has_buff(c.buff)) << c.item_class;
    }
    EXPECT_EQ(us.redo_level, c.redo_level) << c.item_class;
  }
  us.redo_ok = false;
  EXPECT_EQ(item_read(unit_of(make(285, 1))), 832u);
}

// Using the scroll only arms the cursor and remembers the scroll's id. The unit is paid later,
// when the chosen item really becomes identified, so each click that identifies nothing must leave
// the count as it was.
TEST_F(ItemUse, IdentifyScrollIsUsedOnlyWhenItIdentifies) {
  const uint32_t scrolls = make(id_scroll, 2);
  const uint32_t known = make(armor, 1);
  const uint32_t unknown = make(armor, 1);
  record(known)->identified = 1;
  record(unknown)->identified = 0;
  // Set to something other than -1, so that the -1 expected after identifying is visibly a change.
  record(unknown)->unidentified_string_id = 77;
  pcd->inventory[7] = scrolls;
  pcd->inventory[2] = known;
  pcd->inventory[3] = unknown;
  EXPECT_FALSE(item_consume(scrolls, false));
  EXPECT_EQ(ui_get_cursor_type(), cursor_type_identify);
  EXPECT_EQ(identify_scroll_id[0], scrolls);
  EXPECT_EQ(count(scrolls), 2);
  // An identified item: the cursor ends, the scroll stays.
  player_attempt_identify_inventory(2);
  EXPECT_EQ(ui_get_cursor_type(), 0);
  EXPECT_EQ(identify_scroll_id[0], invalid_id);
  EXPECT_EQ(count(scrolls), 2);
  // An unidentified item: identified, one scroll used, sounds 1 and 73.
  item_consume(scrolls, false);
  us.sounds.clear();
  player_attempt_identify_inventory(3);
  EXPECT_TRUE(record(unknown)->identified);
  EXPECT_EQ(record(unknown)->unidentified_string_id, -1);
  EXPECT_EQ(count(scrolls), 1);
  EXPECT_EQ(us.sounds, (std::vector<uint32_t>{1, 73}));
  EXPECT_EQ(ui_get_cursor_type(), 0);
  // An empty slot ends the cursor.
  item_consume(scrolls, false);
  player_attempt_identify_inventory(20);
  EXPECT_EQ(ui_get_cursor_type(), 0);
  EXPECT_TRUE(alive(scrolls));
}

// An identify scroll is kept after reading because its cursor waits for a target. That rule must
// look at the scroll being read and not just at whether a cursor is showing: the second scroll has
// done its work and must go, while the first stays armed.
TEST_F(ItemUse, AScrollReadWhileACursorWaitsIsUsedUp) {
  const uint32_t armed = make(id_scroll, 1), blessing = make(181, 1);
  row(181).is_scroll = 1;
  item_read(unit_of(armed));
  EXPECT_TRUE(item_consume(blessing, false));
  EXPECT_TRUE(has_buff(1));
  EXPECT_EQ(ui_get_cursor_type(), cursor_type_identify);
  EXPECT_EQ(identify_scroll_id[0], armed);
  EXPECT_TRUE(alive(armed));
}

// The armed scroll is remembered by id alone, so using its last unit means finding the slot that
// holds it. Each round puts the scroll in a different container and then checks all four, since a
// missed one would keep the id of a deleted item.
TEST_F(ItemUse, LastScrollUsedUpLeavesItsContainerSlot) {
  enum where_id { in_bag, in_bank, in_fridge, in_vault };
  for (where_id where : {in_bag, in_bank, in_fridge, in_vault}) {
    const uint32_t scroll = make(id_scroll, 1);
    const uint32_t target = make(armor, 1);
    record(target)->identified = 0;
    pcd->inventory[4] = target;
    switch (where) {
      case in_bag:
        pcd->inventory[30] = scroll;
        break;
      case in_bank:
        pcd->bank[200] = scroll;
        break;
      case in_fridge:
        pcd->fridge[3] = scroll;
        break;
      case in_vault:
        account_vault_set_id(5, scroll);
        break;
    }
    // Arms the cursor directly through the read step. item_use_identify_scroll needs both the
    // cursor and the remembered scroll id, and the use just before has ended the cursor.
    item_read(unit_of(scroll));
    EXPECT_TRUE(item_use_identify_scroll(target)) << where;
    EXPECT_FALSE(alive(scroll)) << where;
    EXPECT_EQ(pcd->inventory[30], invalid_id);
    EXPECT_EQ(pcd->bank[200], invalid_id);
    EXPECT_EQ(pcd->fridge[3], invalid_id);
    EXPECT_EQ(account_vault_get_id(5), invalid_id) << where;
  }
}

TEST_F(ItemUse, IdentifyBookIsNeverUsedUpAndStartsItsClassCooldown) {
  const uint32_t book = make(id_book, 1);
  // An unidentified unique does nothing when used, so without this line the book would never arm
  // the cursor.
  record(book)->identified = 1;
  const uint32_t target = make(armor, 1);
  record(target)->identified = 0;
  pcd->inventory[8] = book;
  pcd->inventory[9] = target;
  us.max_cooldown = 600;
  // The book arms the same cursor as the scroll. The difference is the payment: a successful
  // identification starts a cooldown for the book and its class instead of taking a unit.
  EXPECT_FALSE(item_consume(book, false));
  EXPECT_EQ(ui_get_cursor_type(), cursor_type_identify);
  EXPECT_EQ(record(book)->cooldown_ticks, 0);  // not yet: only when it identifies
  player_attempt_identify_inventory(9);
  EXPECT_TRUE(record(target)->identified);
  EXPECT_TRUE(alive(book));
  EXPECT_EQ(pcd->inventory[8], book);
  EXPECT_EQ(record(book)->cooldown_ticks, 600);
  EXPECT_EQ(us.class_cooldowns, (std::vector<std::pair<int32_t, int32_t>>{{id_book, 600}}));
  // Cooling down, the book does nothing.
  EXPECT_FALSE(item_consume(book, false));
  EXPECT_EQ(ui_get_cursor_type(), 0);
}

TEST_F(ItemUse, UnbindKeysFromAStackThenTheLastFromTheBank) {
  const uint32_t keys = make(unbind_key, 3);
  pcd->bank[40] = keys;
  std::vector<uint32_t> bound;
  for (int32_t i = 0; i < 3; i++) {
    bound.push_back(make(armor, 1));
    record(bound.back())->item_flags |= item_flag_character_bound;
    pcd->inventory[10 + i] = bound.back();
  }
  const uint32_t free_item = make(armor, 1);
  pcd->inventory[14] = free_item;
  // An unbound item ends the cursor and keeps the key.
  EXPECT_FALSE(item_consume(keys, false));
  EXPECT_EQ(unbind_key_id[0], keys);
  player_attempt_unbind_inventory(14);
  EXPECT_EQ(ui_get_cursor_type(), 0);
  EXPECT_EQ(count(keys), 3);
  struct unbind_case {
    int32_t slot, keys_left;
    std::vector<uint32_t> sounds;
  };
  // Keys go from 3 to 2 to 1 without a sound. Just the last key gives sounds 1 and 73, and it also
  // has to empty bank slot 40.
  const unbind_case cases[] = {{10, 2, {}}, {11, 1, {}}, {12, 0, {1, 73}}};
  for (const unbind_case &c : cases) {
    // Each attempt ends the cursor, whether it unbinds or not, so the stack has to be used again
    // for every item.
    item_consume(keys, false);
    us.sounds.clear();
    player_attempt_unbind_inventory(c.slot);
    EXPECT_EQ(record(pcd->inventory[c.slot])->item_flags & item_flag_character_bound, 0u) << c.slot;
    EXPECT_EQ(us.sounds, c.sounds) << c.slot;
    EXPECT_EQ(ui_get_cursor_type(), 0);
    // After the last key its record is no longer valid to read; the checks below the loop cover
    // that case through alive() and the bank slot.
    if (c.keys_left > 0) {
      EXPECT_EQ(count(keys), c.keys_left);
    }
  }
  EXPECT_FALSE(alive(keys));
  EXPECT_EQ(pcd->bank[40], invalid_id);
}

// The cursor and the remembered scroll id exist once per client, and game_globals.client selects
// which one a call works on. Both clients arm a scroll, then the second one identifies; the first
// must keep its scroll, its slot and its waiting cursor.
TEST_F(ItemUse, EachClientsCursorUsesOnlyItsOwnScroll) {
  unit *second = CombatWorld::player(260.5f, floor_row - 0.01f);
  client[1].player_id = second->id;
  pcd_data *pcd2 = player_get_pcd(second);
  // SetUp emptied the containers of the first player only, so the second player's slots are
  // cleared here before use.
  for (uint32_t &s : pcd2->inventory) s = invalid_id;
  for (uint32_t &s : pcd2->bank) s = invalid_id;
  const uint32_t mine = make(id_scroll, 1), theirs = make(id_scroll, 1);
  const uint32_t target = make(armor, 1);
  record(target)->identified = 0;
  pcd->inventory[6] = mine;
  pcd2->inventory[6] = theirs;
  pcd2->inventory[7] = target;
  item_read(unit_of(mine));
  // From here on the calls act for the second client: slot 7 in the identify call below means slot
  // 7 of the second player's bag, while the first player's slot 7 is empty.
  game_globals.client = &client[1];
  item_read(unit_of(theirs));
  EXPECT_EQ(identify_scroll_id[0], mine);
  EXPECT_EQ(identify_scroll_id[1], theirs);
  player_attempt_identify_inventory(7);
  EXPECT_FALSE(alive(theirs));
  EXPECT_EQ(pcd2->inventory[6], invalid_id);
  EXPECT_TRUE(alive(mine));
  EXPECT_EQ(pcd->inventory[6], mine);
  // Switching back lets the next checks read the first client's cursor.
  game_globals.client = &client[0];
  EXPECT_EQ(ui_get_cursor_type(), cursor_type_identify);
  EXPECT_EQ(identify_scroll_id[0], mine);
}

// Identifying one mushroom sets the top bit of the colour word and must also mark others the
// player carries. The second one lies in the bank, so looking through the bag alone would miss it.
TEST_F(ItemUse, IdentifyingAMushroomRevealsItsColourOnEveryCarriedOne) {
  const uint32_t a = make(mushroom, 1), b = make(mushroom, 1), scroll = make(id_scroll, 1);
  record(a)->identified = record(b)->identified = 0;
  pcd->mushroom_type_info[0] = 0;
  pcd->inventory[6] = a;
  pcd->bank[3] = b;
  pcd->inventory[7] = scroll;
  item_read(unit_of(scroll));
  EXPECT_TRUE(item_use_identify_scroll(a));
  EXPECT_NE(pcd->mushroom_type_info[0] & 0x80000000u, 0u);
  EXPECT_TRUE(record(a)->identified);
  EXPECT_TRUE(record(b)->identified);
}

TEST_F(ItemUse, BankDeedIsUsedOnlyWhenAPageIsAdded) {
  const uint32_t deed = make(bank_deed, 1);
  pcd->inventory[6] = deed;
  EXPECT_EQ(item_read(unit_of(deed)), invalid_id);
  EXPECT_EQ(pcd->num_banking_slots, start_banking_slots + 30);
  // The same page again, and an eleventh page: refused, the deed kept.
  const uint32_t again = make(bank_deed, 1);
  EXPECT_FALSE(item_consume(again, false));
  EXPECT_TRUE(alive(again));
  EXPECT_EQ(us.messages.back(), std::make_pair(111, white));
  EXPECT_EQ(pcd->num_banking_slots, start_banking_slots + 30);
  pcd->num_banking_slots = max_banking_slots;
  const uint32_t more = make(610, 1);
  row(610).is_scroll = 1;
  EXPECT_EQ(item_read(unit_of(more)), 111u);
  EXPECT_EQ(pcd->num_banking_slots, max_banking_slots);
}

TEST_F(ItemUse, TownTransferRefusals) {
  struct town_case {
    const char *what;
    float y;
    uint32_t world;
    int32_t invaders, local_players, account_town;
    bool porting;
    uint32_t result;
  };
  // The first row is the one that succeeds, just above the depth limit: 287.9 is accepted and
  // 288.0 is not. Each later row stands at 100, well inside the limit, and breaks one other
  // condition, so its refusal can only come from that condition.
  const town_case cases[] = {
      {"fits", 287.9f, 0, 0, 1, -1, false, invalid_id}, {"row 288", 288.0f, 0, 0, 1, -1, false, 111},
      {"world 1", 100.0f, 1, 0, 1, -1, false, 111},     {"world 2", 100.0f, 2, 0, 1, -1, false, 111},
      {"invasion", 100.0f, 0, 3, 1, -1, false, 111},    {"two players", 100.0f, 0, 0, 2, -1, false, 111},
      {"account town", 100.0f, 0, 0, 1, 0, false, 111}, {"porting", 100.0f, 0, 0, 1, -1, true, 111},
  };
  row(town_deed).is_scroll = 1;
  for (const town_case &c : cases) {
    us.transfers = us.account_town_uses = 0;
    player->position.y = c.y;
    player->world_id = c.world;
    invaders_left = c.invaders;
    num_local_players = c.local_players;
    client[0].account_town = c.account_town;
    us.porting = c.porting;
    const uint32_t deed = make(town_deed, 1);
    EXPECT_EQ(item_read(unit_of(deed)), c.result) << c.what;
    // A transfer and the account's town use go together: one of each when the deed works, and
    // neither when it is refused.
    EXPECT_EQ(us.transfers, c.result == invalid_id ? 1 : 0) << c.what;
    EXPECT_EQ(us.account_town_uses, us.transfers) << c.what;
  }
  // Both are globals that the last rows may leave changed, so they are put back by hand.
  invaders_left = 0;
  num_local_players = 1;
}

TEST_F(ItemUse, BarnDeedSetsOneOnlyFromZeroOrOne) {
  // Pairs of the barn state before and after. State 2 must survive the reading, since setting 1
  // without a check would lower it. The deed counts as used in each case.
  for (const std::pair<int32_t, int32_t> &c : {std::make_pair(0, 1), std::make_pair(1, 1), std::make_pair(2, 2)}) {
    account_set_barn_state(c.first);
    EXPECT_EQ(item_read(unit_of(make(barn_deed, 1))), invalid_id);
    EXPECT_EQ(account_get_barn_state(), c.second) << c.first;
  }
}

TEST_F(ItemUse, AcquirementDropsATableItemAndAssertsOnAShortTable) {
  row(acquirement).is_scroll = 1;
  const uint32_t scroll = make(acquirement, 1);
  // Zeros for every draw make the result fixed: the pick is an item of class 31. More values are
  // supplied than the four expected, so an extra draw shows up as a wrong count.
  script({0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(item_read(unit_of(scroll)), invalid_id);
  // The level's spread, the table pick and the new item's own two.
  EXPECT_EQ(services.draws, 4);
  int32_t found = 0;
  // item_read does not return the new item's id, so the whole unit table is searched for it,
  // leaving out units marked for deletion.
  for (int32_t i = 0; i < max_units; i++) {
    unit *u = unit_from_id((uint32_t)i);
    if (u && u->unit_type == unit_type_item && u->unit_class == 31 && !(u->flags & unit_flag_delete)) found++;
  }
  EXPECT_EQ(found, 1);
  // One entry fewer than the 14 that the pick asserts. The scroll still returns invalid_id, but
  // nothing is chosen.
  num_treasure_definitions = 13;
  script({});
  std::string log = logged_asserts([&] { EXPECT_EQ(item_read(unit_of(scroll)), invalid_id); });
  EXPECT_NE(log.find("num_treasure_definitions >= 14"), std::string::npos) << log;
  EXPECT_EQ(services.draws, 1);  // the level only: nothing is picked from the short table
  // Puts back the count that matches the treasure vector, since the global was changed by hand.
  num_treasure_definitions = (int32_t)treasure.size();
}

// ---- damaged records and bad ids act as nothing ----------------------------------------------------

TEST_F(ItemUse, DamagedRecordsAndBadIdsActAsNothing) {
  const uint32_t potion = make(heal_potion, 2);
  const uint32_t key = make(unbind_key, 1);
  const uint32_t target = make(armor, 1);
  record(target)->item_flags |= item_flag_character_bound;
  struct bad_case {
    const char *what;
    // Each case returns whether the bad call claimed to have done something, so false is the right
    // answer throughout. The checks after the run then make sure that the potion, the health, the
    // bound item and the key are unchanged.
    std::function<bool()> run;
  };
  const bad_case cases[] = {
      {"consume invalid id", [] { return item_consume(invalid_id, false); }},
      {"consume id past the table", [] { return item_consume((uint32_t)max_units + 5, false); }},
      {"consume class past the table",
       [&] {
         unit_of(potion)->unit_class = num_test_item_classes + 40;
         const bool used = item_consume(potion, false);
         // Put back before the case ends, because the cases that follow use this potion as a valid
         // item.
         unit_of(potion)->unit_class = heal_potion;
         return used;
       }},
      {"identify without a cursor", [&] { return item_use_identify_scroll(target); }},
      {"unbind with a cursor but no key",
       [&] {
         ui_set_cursor_type(cursor_type_unbind);
         const bool used = item_use_unbind_key(target);
         ui_set_cursor_type(0);
         return used;
       }},
      {"unbind key id naming another class",
       [&] {
         ui_set_cursor_type(cursor_type_unbind);
         // The remembered id names a living item that is not a key. Without a check of its class,
         // unbinding would take a unit from the potion stack.
         unbind_key_id[0] = potion;
         const bool used = item_use_unbind_key(target);
         ui_set_cursor_type(0);
         unbind_key_id[0] = invalid_id;
         return used;
       }},
      {"quaff of a non-drink", [&] { return item_quaff(unit_of(target)) == invalid_id; }},
      {"identify cursor on slot -1",
       [&] {
         ui_set_cursor_type(cursor_type_identify);
         player_attempt_identify_inventory(-1);
         player_attempt_unbind_inventory(num_inventory_slots);
         // True when the cursor is no longer the identify one, despite the variable's name. The
         // expected false therefore says that the clicks on slot -1 and on one past the last slot
         // left the cursor waiting.
         const bool still = ui_get_cursor_type() != cursor_type_identify;
         ui_set_cursor_type(0);
         return still;
       }},
  };
  for (const bad_case &c : cases) {
    player->stats.hit_points = 500;
    std::string log = logged_asserts([&] { EXPECT_FALSE(c.run()) << c.what; });
    // Drinking something that is not a drink may be refused without an assert. In the other cases
    // a damaged record or a bad id must leave a trace in the log.
    if (std::string(c.what) != "quaff of a non-drink") {
      EXPECT_FALSE(log.empty()) << c.what;
    }
    EXPECT_EQ(count(potion), 2) << c.what;
    EXPECT_EQ(player->stats.hit_points, 500) << c.what;
    EXPECT_NE(record(target)->item_flags & item_flag_character_bound, 0u) << c.what;
    EXPECT_TRUE(alive(key)) << c.what;
  }
  EXPECT_FALSE(item_is_consumable(invalid_id));
  EXPECT_FALSE(item_can_instant_use(invalid_id));
}

TEST_F(ItemUse, ConsumableAndInstantUseQueries) {
  struct query_case {
    int32_t item_class;
    bool consumable, instant;
  };
  row(583).is_special = 1;
  row(583).is_consumable = 1;
  // The two questions are not the same: class 81 can be used at once without being consumable,
  // while armour is neither.
  const query_case cases[] = {{heal_potion, true, true}, {id_scroll, true, true},     {food, true, true},
                              {mushroom, true, true},    {unique_potion, true, true}, {583, true, true},
                              {81, false, true},         {armor, false, false}};
  for (const query_case &c : cases) {
    const uint32_t id = make(c.item_class, 1);
    EXPECT_EQ(item_is_consumable(id), c.consumable) << c.item_class;
    EXPECT_EQ(item_can_instant_use(id), c.instant) << c.item_class;
  }
}

}  // namespace

// ---- the rules on the built test pack's own rows ----------------------------------------------------

namespace {

// The item rows of the built test pack (build/KVT.zdp) in place of the fixture's table: what a
// player gets in the bundled game, not rows set up by hand.
struct PackItemUse : ItemUse {
  // item_definitions points straight into this vector after SetUp, so it must not be resized or
  // replaced while a test runs.
  std::vector<item_definition_data> pack_rows;
  void SetUp() override {
    // The base fixture fills in its own hand-made rows first, and the table is swapped afterwards,
    // so those values do not end up in the pack's rows.
    ItemUse::SetUp();
    ASSERT_TRUE(pack_rows_load("xls\\items.zdt", &pack_rows));
    for (item_definition_data &r : pack_rows) r.display_string = r.desc_string = -1;  // no string table here
    item_definitions = pack_rows.data();
    num_item_definitions = (int32_t)pack_rows.size();
    ASSERT_TRUE(pack_rows_load("xls\\runewords.zdt", &runewords));
  }
  std::vector<runeword_definition_data> runewords;
  // An item of the class lying at the player's feet.
  uint32_t on_ground(int32_t item_class) {
    const uint32_t id = make(item_class, 1);
    const vector2d at = player->position;
    EXPECT_TRUE(item_place_in_dungeon(id, &at, false)) << item_class;
    return id;
  }
};

TEST_F(PackItemUse, CoffeeIsDrunkForEnergyAndTheCoffeeBuff) {
  struct coffee_case {
    int32_t item_class, energy;
    bool extra;  // buff kind 4 besides
  };
  for (const coffee_case &c : {coffee_case{177, 12000, false}, {667, 20000, false}, {668, 20000, true}}) {
    SCOPED_TRACE(::testing::Message() << "class " << c.item_class);
    unit_remove_all_buffdebuffs(player, false);
    pcd->recipe_states[261] = 64;  // the recipe that lets 667 and 668 be drunk
    // Far above the largest result of 1000 + 20000 = 21000, so the limit cannot cut off what a cup
    // gives.
    pcd->max_energy = 100000;
    pcd->energy = 1000;
    const int32_t hunger = pcd->hunger;
    const uint32_t cup = make(c.item_class, 2);
    EXPECT_FALSE(item_consume(cup, false));
    EXPECT_EQ(count(cup), 1);
    EXPECT_EQ(pcd->energy, 1000 + c.energy);
    EXPECT_EQ(stacks(155), 1);
    EXPECT_EQ(has_buff(4), c.extra);
    EXPECT_EQ(pcd->hunger, hunger);  // drunk, not eaten
  }
}

TEST_F(PackItemUse, HalloweenBrewsSummonTheirDreadInWorldOne) {
  player->world_id = 1;
  for (int32_t c : {540, 541, 875}) EXPECT_TRUE(item_consume(make(c, 1), false)) << c;
  EXPECT_EQ(us.dreads, (std::vector<int32_t>{44, 45, 72}));
}

TEST_F(PackItemUse, EveryHealTablePotionHealsItsAmountAndRefillsFromTheBag) {
  struct heal_case {
    int32_t item_class, amount;
  };
  const heal_case cases[] = {{176, 200},  {179, 800},  {180, 1800},  {395, 3200},  {614, 5000},
                             {615, 7200}, {616, 9800}, {617, 12800}, {618, 16200}, {972, 20000}};
  // The strongest potion brings 100 up to 20100. The usual maximum of 1000 would cut that off and
  // hide a wrong amount.
  pcd->max_hit_points = 100000;
  for (const heal_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "class " << c.item_class);
    empty_item_slots(pcd);
    player->stats.hit_points = 100;
    // The drunk stack holds a single unit, so it survives only if the bag stack really paid for
    // the drink.
    const uint32_t drunk = make(c.item_class, 1), bag = make(c.item_class, 3);
    pcd->inventory[0] = drunk;
    pcd->inventory[num_hotbar_slots + 2] = bag;
    // Used from the hotbar with the refill choice: the bag stack gives the unit.
    EXPECT_FALSE(item_consume(drunk, true));
    EXPECT_EQ(player->stats.hit_points, 100 + c.amount);
    EXPECT_TRUE(alive(drunk));
    EXPECT_EQ(count(bag), 2);
    // The survival choice doubles the stack of every health potion.
    EXPECT_EQ(record(bag)->max_stack, pack_rows[c.item_class].stack_count);
    item_try_double_health_potion_stack_size(bag);
    EXPECT_EQ(record(bag)->max_stack, 2 * pack_rows[c.item_class].stack_count);
  }
}

TEST_F(PackItemUse, ReadingARecipeBookLearnsItsGroup) {
  struct book_case {
    int32_t item_class, group;
  };
  std::vector<book_case> cases = {{806, 213}, {808, 214}, {810, 215}, {812, 216}, {278, 103}, {280, 104}, {872, 183}};
  // Twelve more books with every second class number: 206 gives group 201, 208 gives 202, and so
  // on up to 228 with 212.
  for (int32_t k = 0; k < 12; k++) cases.push_back({206 + 2 * k, 201 + k});
  for (const book_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "class " << c.item_class);
    us.unlocked.clear();
    const uint32_t book = make(c.item_class, 1);
    EXPECT_FALSE(item_is_known_ring_recipe(unit_of(book)));
    item_consume(book, false);
    ASSERT_FALSE(us.unlocked.empty());
    EXPECT_EQ(us.unlocked[0], std::make_pair(c.group, false));
  }
}

TEST_F(PackItemUse, PickingUpAnOreRevealsItsRecipeGroup) {
  struct ore_case {
    int32_t item_class, group;
  };
  const ore_case cases[] = {{96, 6},   {98, 7},   {100, 7},  {102, 8},  {106, 9},  {108, 9},  {396, 10}, {398, 10},
                            {489, 11}, {491, 11}, {503, 12}, {505, 12}, {635, 13}, {637, 13}, {639, 14}, {641, 14}};
  for (const ore_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "class " << c.item_class);
    empty_item_slots(pcd);
    us.unlocked.clear();
    // The item is first placed on the ground and then taken up through the normal pickup, because
    // the recipe reveal is part of that path. Only the first unlocked group is compared.
    ASSERT_TRUE(item_into_player_inventory(unit_of(on_ground(c.item_class))));
    ASSERT_FALSE(us.unlocked.empty());
    EXPECT_EQ(us.unlocked[0], std::make_pair(c.group, false));
  }
}

TEST_F(PackItemUse, AClassWeaponDropIsAKindThePlayerWields) {
  // The class weapon placeholders 159..170 become a weapon of a kind the players wield.
  for (int32_t kind : {1, 4, 8, 16, 32, 64}) {
    // Each round names one weapon kind as the one the players wield, and all twelve placeholder
    // classes must then turn into that kind when they are created.
    services.weapon_flags = kind;
    for (int32_t c = 159; c <= 170; c++) {
      const uint32_t id = make(c, 1);
      EXPECT_EQ(item_get_weapon_type(unit_of(id)), kind) << "placeholder " << c << " for kind " << kind;
    }
  }
  // Every class of a builder's range is of the builder's kind, so the player who may wield the
  // kind may wield what the range drops.
  services.weapon_flags = 1;  // the placeholders stay wands
  // Each range covers fourteen classes. The first one, 157 to 170, includes the placeholders,
  // which is why the wielded kind has to be 1 while it is checked.
  struct range_case {
    int32_t lo, hi, kind;
  };
  for (const range_case &r :
       {range_case{157, 170, 1}, {420, 433, 4}, {438, 451, 8}, {464, 477, 16}, {547, 560, 32}, {561, 574, 64}})
    for (int32_t c = r.lo; c <= r.hi; c++)
      EXPECT_EQ(item_get_weapon_type(unit_of(make(c, 1))), r.kind) << "class " << c;
}

TEST_F(PackItemUse, RingsGetTheirBuilderStats) {
  // Resistance rings: quality 5 and all five resistances.
  for (const auto &[c, resistance] : {std::pair{539, 10}, {542, 20}, {874, 30}}) {
    unit *ring = unit_of(make(c, 1));
    EXPECT_EQ(record(ring->id)->item_quality, 5) << c;
    for (int32_t k = 1; k <= 5; k++) EXPECT_EQ(ring->stats.resistances[k], resistance) << c << " resistance " << k;
  }
  // Set rings: quality 8 and their set word.
  unit *aspire = unit_of(make(323, 1)), *cosmic = unit_of(make(328, 1));
  EXPECT_EQ(record(aspire->id)->item_quality, 8);
  EXPECT_EQ(aspire->stats.aspire_set, 1u);
  EXPECT_EQ(cosmic->stats.cosmic_set, 1u);
  // The five later set rings lie five classes apart: 739, 744, 749, 754 and 759 set entries 0 to 4
  // of future_sets.
  for (int32_t k = 0; k < 5; k++) {
    unit *ring = unit_of(make(739 + 5 * k, 1));
    EXPECT_EQ(record(ring->id)->item_quality, 8) << 739 + 5 * k;
    EXPECT_EQ(ring->stats.future_sets[k], 1u) << 739 + 5 * k;
  }
  // The described rings of the later sets.
  EXPECT_EQ(unit_of(make(805, 1))->stats.attribute2_flags, 0x10000u);
  EXPECT_EQ(unit_of(make(809, 1))->stats.luck_rating, 25);
}

TEST_F(PackItemUse, EveryPetItemHasItsPetType) {
  struct pet_case {
    int32_t item_class, pet_type;
  };
  std::vector<pet_case> cases = {{535, 10}, {536, 11}, {582, 12}, {584, 13}, {591, 14}, {592, 15},
                                 {593, 16}, {695, 17}, {871, 18}, {876, 19}, {877, 20}, {878, 21}};
  // Ten more pets in a row, class 329 with type 0 up to 338 with type 9. With the twelve above
  // that makes types 0 to 21, one bit each in the closet word.
  for (int32_t c = 329; c <= 338; c++) cases.push_back({c, c - 329});
  // The word is cleared first, since a bit already set would make a pet's first unlock return
  // false.
  account_set_closet_word(1, 0);
  for (const pet_case &c : cases) {
    const uint32_t id = make(c.item_class, 1);
    int32_t type = -1;
    EXPECT_EQ(logged_asserts([&] { type = item_get_ambient_pet_type(id); }), "") << c.item_class;
    EXPECT_EQ(type, c.pet_type) << c.item_class;
    EXPECT_EQ(pack_rows[c.item_class].slot, 8) << c.item_class;
    // Its first arrival unlocks its bit of the closet's pet word, and only the first.
    EXPECT_TRUE(item_id_check_closet_unlock(id)) << c.item_class;
    EXPECT_FALSE(item_id_check_closet_unlock(id)) << c.item_class;
  }
  EXPECT_EQ(account_get_closet_word(1), 0x3FFFFFu);  // the 22 pet bits
}

TEST_F(PackItemUse, TheAltarsWeaponAndArmourRowsConvertWhatTheyAccept) {
  ASSERT_EQ(runewords.size(), 90u);
  // A weapon of each kind: the first no-affix class of its range (159..170 are placeholders).
  const std::pair<int32_t, int32_t> weapon_of_kind[] = {{1, 157}, {4, 420}, {8, 438}, {16, 464}, {32, 547}, {64, 561}};
  // The class a row turns a weapon of a kind into (the altar's wand and melee tables).
  auto target = [](int32_t row, int32_t kind) -> int32_t {
    if (kind == 1) {
      const std::pair<int32_t, int32_t> wands[] = {{2, 485},  {3, 488},  {14, 173}, {15, 172}, {16, 171},
                                                   {17, 174}, {56, 849}, {57, 851}, {58, 852}, {62, 858}};
      for (const auto &[r, c] : wands)
        if (r == row) return c;
      return -1;
    }
    switch (row) {
      case 0:
        return 453;
      case 1:
        return 454;
      case 55:
        return 848;
      case 56:
        return 850;
      case 59:
        return kind == 64 ? 854 : 853;
      case 60:
        return 855;
      case 61:
        return kind == 4 ? 856 : 857;
      default:
        return -1;
    }
  };
  int32_t converted = 0;
  for (int32_t row : {0, 1, 2, 3, 14, 15, 16, 17, 55, 56, 57, 58, 59, 60, 61, 62}) {
    // The row's weapon_type is a set of kind bits, so one row can accept several kinds and is
    // tried with each of them.
    const int32_t mask = runewords[row].weapon_type;
    ASSERT_NE(mask, 0) << "row " << row;
    for (const auto &[kind, weapon_class] : weapon_of_kind) {
      if ((mask & kind) == 0) continue;  // the altar finds no such weapon for the row
      SCOPED_TRACE(::testing::Message() << "row " << row << ", kind " << kind);
      // A new weapon for every pair, because the upgrade changes the class of the unit it is
      // given.
      unit *weapon = unit_of(make(weapon_class, 1));
      const int32_t to = target(row, kind);
      ASSERT_NE(to, -1);
      EXPECT_EQ(logged_asserts([&] {
                  if (kind == 1)
                    item_wand_upgrade(weapon, to);
                  else
                    item_melee_upgrade(weapon, to);
                }),
                "");
      EXPECT_EQ(weapon->unit_class, to);
      converted++;
    }
  }
  // Counts pairs of row and kind, not rows. A mask in the pack that gains or loses a kind changes
  // the total, even if every conversion that was tried came out right.
  EXPECT_EQ(converted, 19);  // 10 wand rows, 9 melee targets
  // Armour rows: a plain armour piece of the row's slot becomes the row's set piece.
  struct set_row {
    int32_t row, set_class;
  };
  std::vector<set_row> sets = {{4, 598},  {5, 599},  {6, 600},  {7, 601},  {18, 319}, {19, 320},
                               {20, 321}, {21, 322}, {23, 324}, {24, 325}, {25, 326}, {26, 327}};
  // Four pieces for each of five sets: the first gives rows 29 to 32 and classes 735 to 738. The
  // class after each group of four, such as 739, is the set's ring and is checked with the rings
  // above.
  for (int32_t k = 0; k < 4; k++)
    for (const auto &[r0, c0] : {std::pair{29, 735}, {34, 740}, {39, 745}, {44, 750}, {49, 755}})
      sets.push_back({r0 + k, c0 + k});
  for (const set_row &s : sets) {
    SCOPED_TRACE(::testing::Message() << "row " << s.row);
    int32_t plain = -1;
    // Finds the first plain armour class from 115 to 138 that is worn in the slot the row asks
    // for; the search stops as soon as one is found.
    for (int32_t c = 115; c <= 138 && plain == -1; c++)
      if (pack_rows[c].slot == runewords[s.row].armor_slot) plain = c;
    ASSERT_NE(plain, -1) << "no plain armour of slot " << runewords[s.row].armor_slot;
    unit *armour = unit_of(make(plain, 1));
    EXPECT_EQ(logged_asserts([&] { item_armor_to_set(armour, s.set_class); }), "");
    EXPECT_EQ(armour->unit_class, s.set_class);
  }
}

}  // namespace
