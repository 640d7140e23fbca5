// The player's economy: currencies and caps, selling and the buyback list, buying from a vendor,
// crafting (components out of the block inventory and the containers, crafted food quality, the
// all-or-nothing removal), the block inventory, the buildings' slots, the layer cycling and the
// destruction scroll's disc, and gold picked up in the world reaching the player's count.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_buildings.h"
#include "player/g_player_create.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/g_player_recipes.h"
#include "player/g_player_scrolls.h"
#include "player/player_economy_local.h"
#include "support/assert_log.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
// Collects what the wrapped game functions below were handed, in call order. The fixture's SetUp
// assigns a fresh value, so a test that compares a whole vector also proves that nothing else was
// reported before.
struct economy_services {
  std::vector<int32_t> messages;
  std::vector<uint32_t> sounds;
  std::vector<std::pair<int32_t, int32_t>> digs;  // (x, y)
};
economy_services es;
}  // namespace

// The asm label gives the function the symbol that the linker's wrap option sends calls to. The
// label carries the mangled parameter types (iji: int, unsigned, int), so a change in the
// signature of ui_message_add_id has to be repeated here, or the label no longer matches the
// function it stands in for.
extern "C++" void wrapped_message(int32_t, uint32_t, int32_t) asm("__wrap__Z17ui_message_add_idiji");
void wrapped_message(int32_t id, uint32_t, int32_t) { es.messages.push_back(id); }
extern "C++" int32_t wrapped_channel_play(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t wrapped_channel_play(uint32_t id, float) {
  es.sounds.push_back(id);
  return 0;
}
// The values are copied out of the stats and the direction during the call, so a test can read
// them after the caller's own objects are gone.
struct scream_missile {
  int32_t min_damage, max_damage, damage_type;
  uint32_t weapon_flags;
  vector2d direction;
};
std::vector<scream_missile> missiles;  // what missile_add was given
extern "C++" bool wrapped_min_max(unit *, int32_t *, int32_t *,
                                  int32_t) asm("__wrap__Z31player_calculate_min_max_damageP4unitPiS1_i");
bool wrapped_min_max(unit *, int32_t *, int32_t *, int32_t) { return true; }  // leaves the damage as given
extern "C++" uint32_t wrapped_missile_add(unit *, const unit_stats *, const vector2d *, const vector2d *,
                                          int32_t) asm("__wrap__Z11missile_addP4unitPK10unit_statsPK8vector2dS6_i");
// Records the shot instead of creating a missile and hands back invalid_id. The type check sits in
// the wrapper, so a missile of another type fails whichever test is running.
uint32_t wrapped_missile_add(unit *, const unit_stats *stats, const vector2d *, const vector2d *direction,
                             int32_t type) {
  EXPECT_EQ(type, 44);
  missiles.push_back({stats->min_damage, stats->max_damage, stats->damage_type, stats->weapon_flags, *direction});
  return invalid_id;
}
extern "C++" bool wrapped_dig(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool, int32_t, bool,
                              int32_t) asm("__wrap__Z11dungeon_digjiiiiiibibi");
// Notes just the tile and reports success without changing the world. The order of the entries is
// the order of the digging, which the disc test relies on.
bool wrapped_dig(uint32_t, int32_t x, int32_t y, int32_t, int32_t, int32_t, int32_t, bool, int32_t, bool, int32_t) {
  es.digs.emplace_back(x, y);
  return true;
}

// The object placing of the world: the preview is left alone, and the placing records whom it was
// handed as the placer.
std::vector<uint32_t> placed_by;
extern "C++" void wrapped_select_place(uint32_t, uint32_t, bool) asm("__wrap__Z27dungeon_object_select_placejjb");
void wrapped_select_place(uint32_t, uint32_t, bool) {}
extern "C++" void wrapped_place_selected(uint32_t) asm("__wrap__Z29dungeon_object_place_selectedj");
void wrapped_place_selected(uint32_t player_id) { placed_by.push_back(player_id); }

namespace {

constexpr int32_t plain = 700, other = 701;  // stacking classes of 99
constexpr int32_t unsellable = 702;          // no price, may not be trashed
constexpr int32_t meat_a = 81, meat_b = 82, stew = 84;
constexpr int32_t block_item = 30, block_type = 5;
constexpr int32_t product = 703;  // stacks to 20

const int32_t no_mushrooms[4] = {-1, -1, -1, -1};

// An item world whose player owns nothing at the start. Tests write straight into pcd and the item
// records, call one player function and read the same fields back.
struct Economy : ItemWorld {
  pcd_data *pcd = nullptr;

  // The base SetUp comes first, because the class rows and the player used below belong to the
  // world it prepares. Slots are emptied with invalid_id rather than 0, since that is the value
  // the tests read as an empty slot.
  void SetUp() override {
    ItemWorld::SetUp();
    es = economy_services{};
    // In a class row stack_count is the limit of a stack; in an item record the field of the same
    // name is the number of pieces held. Both meanings occur in this fixture.
    for (int32_t c : {plain, other}) row(c).stack_count = 99;
    row(product).stack_count = 20;
    row(block_item).stack_count = 99;
    row(meat_b).feed = 10;
    row(meat_b).stack_count = 10;
    row(stew).feed = 30;
    row(stew).stack_count = 10;
    // The unsellable class is left out of this list on purpose: the tests on refused sales need a
    // class that may not be trashed.
    for (int32_t c : {plain, other, product, block_item, meat_a, meat_b, stew}) row(c).can_trash = 1;
    pcd = player_get_pcd(player);
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    for (uint32_t &s : pcd->ancient_bar) s = invalid_id;
    for (uint32_t &s : pcd->bank) s = invalid_id;
    for (uint32_t &s : pcd->fridge) s = invalid_id;
    for (uint32_t &s : pcd->buyback) s = invalid_id;
    for (uint32_t &s : pcd->building_saved_blueprint_id) s = invalid_id;
    for (uint32_t &s : pcd->building_saved_unit_list) s = invalid_id;
    pcd->num_banking_slots = 0;
    pcd->hotbar_selection = 0;
    pcd->mouse_item_id = invalid_id;
    pcd->mouse_item_from_location = pcd->mouse_item_from_index = -1;
    player->level = 30;
  }

  // A failed creation is reported with EXPECT and not ASSERT, because a fatal assertion can't be
  // used in a function that returns a value. The test therefore runs on with the invalid id.
  uint32_t make(int32_t item_class, int32_t count = 1, int32_t level = 10) {
    const uint32_t id = item_new(world_main, item_class, level, level, count, 0);
    EXPECT_NE(id, invalid_id);
    return id;
  }
  // The percent is written to the class row and so holds for the other items of that class too,
  // while the cost belongs to this one item. A second call with another percent changes what
  // earlier items of the class sell for.
  uint32_t priced(int32_t item_class, int32_t count, int32_t price, int32_t percent) {
    row(item_class).sell_percent = percent;
    const uint32_t id = make(item_class, count);
    record(id)->cost = price;
    return id;
  }
  static int32_t count(uint32_t id) { return record(id)->stack_count; }
  // Deletion shows as a flag on the unit, so the id of a deleted item can still be looked up here.
  static bool deleted(uint32_t id) { return (unit_of(id)->flags & unit_flag_delete) != 0; }
  // Full stacks of 99 leave neither a free slot nor room to merge, even for one more piece of the
  // same class.
  void fill_inventory() {
    for (int32_t i = 0; i < num_inventory_slots; i++) pcd->inventory[i] = make(other, 99);
  }
};

// ---- currencies ---------------------------------------------------------------------------------

TEST_F(Economy, CurrenciesStopAtTheirCaps) {
  // The first gain lands exactly on the cap, 99999999 + 1, and the next 5 are lost. Quartz stops
  // at a tenth of that: 9999990 + 50 would be 10000040 and becomes 10000000.
  pcd->gold = 99999999;
  player_add_gold(1, false);
  EXPECT_EQ(pcd->gold, 100000000);
  player_add_gold(5, false);
  EXPECT_EQ(pcd->gold, 100000000);
  pcd->quartz = 9999990;
  const vector2d at = player->position;
  player_add_quartz(50, &at);
  EXPECT_EQ(pcd->quartz, 10000000);
  // Event currency type 5 is kept in this field: 99999990 + 20 is cut to 100000000. The getter is
  // asked for type 5 and for type 2, to show that the gain went to one type and not the other.
  pcd->second_event_currency = 99999990;
  player_add_event_currency(20, 5);
  EXPECT_EQ(pcd->second_event_currency, 100000000);
  EXPECT_EQ(player_get_event_currency(player, 5), 100000000);
  EXPECT_EQ(player_get_event_currency(player, 2), 0);
}

TEST_F(Economy, MagicFindAndAncientRankAffordability) {
  struct mf_case {
    int32_t luck, expected;
  };
  // The expected figures follow 2000 * luck / (luck + 100), rounded: 50 gives 100000 / 150 =
  // 666.7, so 667, and 300 gives 600000 / 400 = 1500. More luck brings less and less.
  for (const mf_case &c : {mf_case{100, 1000}, {0, 0}, {50, 667}, {300, 1500}}) {
    player->stats.luck_rating = c.luck;
    EXPECT_EQ(player_get_magic_find_x10(), c.expected) << c.luck;
  }
  struct afford_case {
    int32_t gold, orbs, expected;
  };
  // The price is 300 gold and 1 orb, and the result is a set of bits: 1 for too little gold, 2 for
  // too few orbs, 3 for both, 0 when the rank can be paid. So 100 gold with 1 orb gives 1.
  for (const afford_case &c : {afford_case{500, 0, 2}, {100, 0, 3}, {500, 1, 0}, {100, 1, 1}}) {
    pcd->gold = c.gold;
    pcd->orbs = c.orbs;
    EXPECT_EQ(player_can_afford_ancient_rank(300, 1), c.expected) << c.gold << " " << c.orbs;
  }
}

// One gold too few leaves the count alone and gives one message and one sound. Spending exactly
// what is held succeeds and ends at 0, so the limit includes the full amount.
TEST_F(Economy, SpendingMoreGoldThanHeldIsRefused) {
  pcd->gold = 40;
  EXPECT_FALSE(player_attempt_spend_gold(player, 41));
  EXPECT_EQ(pcd->gold, 40);
  EXPECT_EQ(es.messages, std::vector<int32_t>{140});
  EXPECT_EQ(es.sounds, std::vector<uint32_t>{2});
  EXPECT_TRUE(player_attempt_spend_gold(player, 40));
  EXPECT_EQ(pcd->gold, 0);
}

// Gold lying in the world, picked up by the player, lands in the player's own count.
TEST_F(Economy, GoldPickedUpInTheWorldReachesThePlayersCount) {
  pcd->gold = 100;
  // The amount lies in the record's gold field and not in the stack count, which stays at 1. After
  // the pickup 100 + 25 must show both in the player's data and through the getter, and the item
  // on the ground must be marked for deletion.
  const uint32_t id = make(item_type_gold);
  record(id)->gold = 25;
  vector2d at = player->position;
  ASSERT_TRUE(item_place_in_dungeon(id, &at, false));
  record(id)->spawn_life = 0;
  item_pick_up(unit_of(id));
  EXPECT_EQ(pcd->gold, 125);
  EXPECT_EQ(player_get_gold(player), 125);
  EXPECT_TRUE(deleted(id));
}

// Puts one effect of type 16 into the player's table by hand: next = -1 ends the list and
// buffdebuff_list = 0 makes entry 0 its head. The scream then has to find the rank there.
TEST_F(Economy, AScreamAtRankThreeFiresFourMissilesOfThirtyWithEightDraws) {
  uint32_t capacity = 0;
  buffdebuff_data *table = player_get_buff_debuff_table(player, &capacity);
  ASSERT_NE(table, nullptr);
  table[0].buffdebuff_type = 16;
  table[0].stats.rank = 3;
  table[0].duration = 100;
  table[0].next = -1;
  player->buffdebuff_list = 0;
  // This list is not part of es, so the fixture doesn't empty it and the test has to.
  missiles.clear();
  // Two draws go into each missile. The first picks the side: 50 and above fires to the right, 10
  // to the left. The second sets the slope, draw / 10000 * 1.4 - 0.7: 5000 gives 0, 0 gives -0.7
  // and 9999 just under 0.7. The last draw, 10000, comes out like 0, which shows that the range
  // ends at 9999.
  script({60, 5000, 10, 0, 99, 9999, 50, 10000});
  const int before = services.draws;
  player_trigger_scream(player);
  EXPECT_EQ(services.draws - before, 8);
  ASSERT_EQ(missiles.size(), 4u);
  const float expected_x[4] = {1.0f, -1.0f, 1.0f, 1.0f};
  const float expected_y[4] = {0.0f, -0.69999999f, (float)(0.9999f * 1.4 - 0.69999999), -0.69999999f};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(missiles[i].min_damage, 30);
    EXPECT_EQ(missiles[i].max_damage, 30);
    EXPECT_EQ(missiles[i].damage_type, 1);
    EXPECT_EQ(missiles[i].weapon_flags, 32u);
    EXPECT_EQ(missiles[i].direction.x, expected_x[i]) << i;
    EXPECT_NEAR(missiles[i].direction.y, expected_y[i], 1e-6f) << i;
  }
  // The effect is taken out of the tables and unhooked from the player, so that no list still
  // points at entry 0 when the test ends.
  player_buffdebuff_tables_clear();
  player->buffdebuff_list = (uint32_t)-1;
}

// ---- selling and the buyback list ---------------------------------------------------------------

TEST_F(Economy, SellingPaysThePercentOfThePricePerItem) {
  struct sell_case {
    int32_t count, price, percent, gold;
    uint32_t sound;
  };
  const sell_case cases[] = {
      {7, 10, 25, 14, 54},  // max(1, 2) x 7
      {3, 1, 25, 3, 54},    // a price of 1 still gives 1 a piece
      {5, 0, 25, 0, 1},     // worthless but may be trashed: goes for nothing
  };
  // Selling takes the inventory index, not the item id. A paid sale sounds 54 and one for nothing
  // sounds 1, and what was paid is stored in the item as its buyback price.
  for (const sell_case &c : cases) {
    pcd->gold = 0;
    es.sounds.clear();
    const uint32_t id = priced(plain, c.count, c.price, c.percent);
    pcd->inventory[10] = id;
    player_attempt_selling(10);
    EXPECT_EQ(pcd->gold, c.gold) << c.count << " x " << c.price;
    EXPECT_EQ(pcd->inventory[10], invalid_id);
    EXPECT_EQ(record(id)->buyback_price, c.gold);
    EXPECT_EQ(es.sounds.back(), c.sound);
    // Empties the list between the cases, so that each sale finds a free buyback slot.
    std::fill(std::begin(pcd->buyback), std::end(pcd->buyback), invalid_id);
  }
}

// With no price and no leave to be trashed the sale is refused: the item stays in slot 10, nothing
// enters the buyback list, and sound 2 is the one sound heard.
TEST_F(Economy, WorthlessItemsThatMayNotBeTrashedStay) {
  const uint32_t id = priced(unsellable, 1, 0, 0);
  pcd->inventory[10] = id;
  player_attempt_selling(10);
  EXPECT_EQ(pcd->inventory[10], id);
  EXPECT_EQ(pcd->buyback[0], invalid_id);
  EXPECT_EQ(es.sounds, std::vector<uint32_t>{2});
}

// The list is kept oldest first. A sale into a full list deletes entry 0 and moves the others
// down, so slot 0 ends with the second item sold and the last slot with the seventh.
TEST_F(Economy, TheSeventhSaleDropsTheOldestBuybackEntry) {
  std::vector<uint32_t> sold;
  for (int32_t i = 0; i < 7; i++) {
    sold.push_back(priced(plain, 1, 10, 50));
    pcd->inventory[10] = sold.back();
    player_attempt_selling(10);
  }
  EXPECT_TRUE(deleted(sold[0]));
  for (int32_t i = 0; i < num_buyback_slots; i++) EXPECT_EQ(pcd->buyback[i], sold[(size_t)i + 1]) << i;
  // Seven sales at 50 percent of 10 make 35. Gold is not set in this test, so the figure counts on
  // the fixture's player starting with none.
  EXPECT_EQ(pcd->gold, 35);
}

// Mended: with the list full and an oldest entry that may not go, the item never leaves its slot.
TEST_F(Economy, AFullBuybackListWhoseOldestMayNotGoRefusesTheSale) {
  // Entry 0 is the oldest and the one that would have to make room. The sale of 4 pieces at 5 each
  // would have paid 20, so gold still at 0 shows that the refusal came before the payment.
  pcd->buyback[0] = priced(unsellable, 1, 5, 0);
  for (int32_t i = 1; i < num_buyback_slots; i++) pcd->buyback[i] = make(plain);
  const uint32_t id = priced(plain, 4, 10, 50);
  pcd->inventory[10] = id;
  pcd->gold = 0;
  player_attempt_selling(10);
  EXPECT_EQ(pcd->inventory[10], id);
  EXPECT_FALSE(deleted(id));
  EXPECT_EQ(pcd->gold, 0);
  EXPECT_EQ(es.sounds, std::vector<uint32_t>{2});
}

// Seven pieces at 25 percent of 10 were sold for 2 each, 14 in all, and the same 14 buys them
// back. With 13 gold the entry stays in the list; with 20 it moves to the cursor and 6 gold are
// left.
TEST_F(Economy, BuybackChargesTheSalePriceAndPutsTheItemOnTheCursor) {
  const uint32_t id = priced(plain, 7, 10, 25);
  pcd->inventory[10] = id;
  player_attempt_selling(10);
  pcd->gold = 13;
  player_attempt_buyback(0);
  EXPECT_EQ(es.messages, std::vector<int32_t>{140});
  EXPECT_EQ(pcd->buyback[0], id);
  pcd->gold = 20;
  player_attempt_buyback(0);
  EXPECT_EQ(pcd->gold, 6);
  EXPECT_EQ(pcd->buyback[0], invalid_id);
  EXPECT_EQ(pcd->mouse_item_id, id);
  EXPECT_EQ(pcd->mouse_item_from_location, (int32_t)mouse_item_from_inventory);
}

// ---- buying -------------------------------------------------------------------------------------

TEST_F(Economy, BuyingSplitsOneOffAStackOrTakesTheWholeItem) {
  pcd->gold = 1000;
  const uint32_t stack = make(plain, 10);
  record(stack)->cost = 30;
  // The return value is what the vendor still has: the same id while pieces remain, invalid_id
  // once the whole item is gone. A refused purchase returns the id as well, so the caller can't
  // tell from it alone whether something was bought. The cost counts per piece: 1000 - 30 = 970.
  EXPECT_EQ(player_attempt_buying(stack, 0), stack);
  EXPECT_EQ(count(stack), 9);
  EXPECT_EQ(pcd->gold, 970);
  const uint32_t held = pcd->mouse_item_id;
  ASSERT_NE(held, invalid_id);
  EXPECT_EQ(count(held), 1);
  // A single item goes whole (onto the held stack of its class).
  const uint32_t single = make(plain, 1);
  record(single)->cost = 30;
  EXPECT_EQ(player_attempt_buying(single, 0), invalid_id);
  EXPECT_EQ(count(held), 2);
}

// The held stack has 95 of 100 and one more piece would fit, but the check adds the vendor's 10:
// 105 is over 100, so the purchase is refused with message 142 and neither the stack nor the gold
// changes.
TEST_F(Economy, BuyingOntoANearlyFullHeldStackCountsTheVendorsWholeStack) {
  pcd->gold = 1000;
  const uint32_t held = make(plain, 95);
  record(held)->max_stack = 100;
  pcd->inventory[10] = held;
  player_set_mouse_item(player, held, false, mouse_item_from_inventory, 10);
  const uint32_t stack = make(plain, 10);
  record(stack)->cost = 1;
  EXPECT_EQ(player_attempt_buying(stack, 0), stack);
  EXPECT_EQ(es.messages, std::vector<int32_t>{142});
  EXPECT_EQ(count(stack), 10);
  EXPECT_EQ(pcd->gold, 1000);
}

// Mended: a currency type without a paying field is refused rather than given away.
TEST_F(Economy, ACurrencyTypeAboveFiveIsRefusedNotFree) {
  const uint32_t id = make(plain, 1);
  record(id)->cost = 30;
  // The lambda runs with the asserts being logged, and their text comes back to be searched. The
  // types lie on both sides of the valid range, and after each one the cursor must still be empty.
  const std::string log = logged_asserts([&] {
    for (int32_t currency : {6, 9, -2}) {
      EXPECT_EQ(player_attempt_buying(id, currency), id);
      EXPECT_EQ(pcd->mouse_item_id, invalid_id);
    }
  });
  // An empty cursor alone would not prove the refusal, since the item could have gone straight
  // into a slot.
  for (uint32_t s : pcd->inventory) EXPECT_EQ(s, invalid_id);
  EXPECT_NE(log.find("field"), std::string::npos);
}

// ---- crafting -----------------------------------------------------------------------------------

struct Crafting : Economy {
  // A recipe ready in its state byte, components given by class and quantity.
  void craft(int32_t final_class, int32_t final_quantity, std::vector<std::pair<int32_t, int32_t>> parts,
             bool all = false, int32_t recipe = 7) {
    // Unused components have class -1 and quantity 0. The arrays hold four entries, so parts may
    // have four pairs at the most.
    int32_t classes[4] = {-1, -1, -1, -1}, quantities[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < parts.size(); i++) {
      classes[i] = parts[i].first;
      quantities[i] = parts[i].second;
    }
    // Bit 0x40 marks the recipe as unlocked, and the six low bits mark its requirements as met.
    // They are set without looking at the inventory, which lets a test reach the component check
    // inside the crafting itself with too little in stock.
    pcd->recipe_states[recipe] = 0x40 | 0x3F;
    player_attempt_crafting(recipe, final_class, final_quantity, classes, no_mushrooms, quantities, 0, 0, all);
  }
};

// Class 30 and block type 5 are the same block in two stores. Of the 12 needed, 5 come from the
// block inventory and the other 7 from the stack of 10, which keeps 3.
TEST_F(Crafting, TwelveBlocksComeFromTheBlockInventoryFirstThenAStack) {
  pcd->block_inventory[block_type] = 5;
  const uint32_t stack = make(block_item, 10);
  pcd->inventory[12] = stack;
  craft(product, 1, {{block_item, 12}});
  EXPECT_EQ(pcd->block_inventory[block_type], 0);
  EXPECT_EQ(count(stack), 3);
  ASSERT_NE(pcd->mouse_item_id, invalid_id);
  EXPECT_EQ(item_get_class(pcd->mouse_item_id), product);
}

TEST_F(Crafting, CraftedFoodTakesTheRoundedMeanQualityOfItsComponents) {
  struct quality_case {
    int32_t level_a, count_a, level_b, count_b, expected;
  };
  // 41 / 3 = 13 rest 2, 2 >= 1: 14; 30 / 3 = 10 rest 0: 10; 20 / 2 = 10.
  for (const quality_case &c : {quality_case{10, 2, 21, 1, 14}, {10, 2, 10, 1, 10}, {10, 1, 10, 1, 10}}) {
    // The stew of the round before would still be on the cursor, and leftovers could be counted as
    // components, so both places are emptied first.
    pcd->mouse_item_id = invalid_id;
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    pcd->inventory[12] = make(meat_a, c.count_a, c.level_a);
    pcd->inventory[13] = make(meat_b, c.count_b, c.level_b);
    craft(stew, 1, {{meat_a, c.count_a}, {meat_b, c.count_b}});
    ASSERT_NE(pcd->mouse_item_id, invalid_id);
    // The quality of food is stored as the level of its unit.
    EXPECT_EQ(unit_of(pcd->mouse_item_id)->level, c.expected);
  }
}

// The components are made at level 10, yet the stew gets 17: the level of an item that isn't food
// doesn't count as quality, and the player's survival rank takes its place.
TEST_F(Crafting, FoodFromComponentsWithoutQualityTakesTheSurvivalRank) {
  pcd->survival_rank = 17;
  pcd->inventory[12] = make(plain, 3);
  craft(stew, 1, {{plain, 3}});
  ASSERT_NE(pcd->mouse_item_id, invalid_id);
  EXPECT_EQ(unit_of(pcd->mouse_item_id)->level, 17);
}

// Mended: a missing component (or a product that cannot be made) takes nothing at all.
TEST_F(Crafting, NothingIsTakenWhenAComponentIsShortOrTheProductCannotBeMade) {
  // One block is missing, while the 5 plain items listed before it would suffice. Removing
  // components while still checking them would already have used up the plain stack, so its
  // untouched count shows that the check is finished first.
  pcd->block_inventory[block_type] = 4;
  const uint32_t a = make(plain, 5);
  pcd->inventory[12] = a;
  const std::string short_log = logged_asserts([&] { craft(product, 1, {{plain, 5}, {block_item, 5}}); });
  EXPECT_NE(short_log.find("all_mats"), std::string::npos);
  EXPECT_EQ(count(a), 5);
  EXPECT_EQ(pcd->block_inventory[block_type], 4);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
  // Now the components suffice, and the class number lies beyond the test's item table, so the
  // product can't be created. It has to be made before anything is removed for the stock to
  // survive this.
  pcd->block_inventory[block_type] = 5;
  const std::string product_log = logged_asserts([&] {
    craft(num_test_item_classes + 5, 1, {{plain, 5}, {block_item, 5}});
  });
  EXPECT_NE(product_log.find("product"), std::string::npos);
  EXPECT_FALSE(deleted(a));
  EXPECT_EQ(count(a), 5);
  EXPECT_EQ(pcd->block_inventory[block_type], 5);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
}

// Taking 2 of 99 would free no slot, so a full inventory refuses the craft with message 138. In
// the second half there is room, but the cursor holds an item of another class that the product
// can't stack onto, which gives message 141.
TEST_F(Crafting, RefusalsAboutRoomAndTheHeldItemChangeNothing) {
  fill_inventory();
  const uint32_t a = pcd->inventory[40];
  craft(product, 1, {{other, 2}});
  EXPECT_EQ(es.messages, std::vector<int32_t>{138});
  EXPECT_EQ(count(a), 99);
  for (uint32_t &s : pcd->inventory) s = invalid_id;
  pcd->inventory[12] = a;
  pcd->inventory[13] = make(plain, 1);
  player_set_mouse_item(player, pcd->inventory[13], false, mouse_item_from_inventory, 13);
  craft(product, 1, {{other, 2}});
  EXPECT_EQ(es.messages.back(), 141);
  EXPECT_EQ(count(a), 99);
}

// The held stack sets the limit here, not the parts: (20 - 16) / 2 = 2 batches, although 50 parts
// would do for 5. Two batches use 20 parts and leave 30.
TEST_F(Crafting, CraftAllMakesAsManyBatchesAsTheHeldStackHoldsWithOneSound) {
  const uint32_t parts = make(plain, 50);
  pcd->inventory[12] = parts;
  const uint32_t held = make(product, 16);  // room for two batches of 2 in 20
  pcd->inventory[13] = held;
  player_set_mouse_item(player, held, false, mouse_item_from_inventory, 13);
  // The sound is set after the stack is on the cursor, so the count below covers the crafting
  // alone: one sound for both batches.
  row(product).inv_sound = 40;
  craft(product, 2, {{plain, 10}}, true);
  EXPECT_EQ(count(held), 20);
  EXPECT_EQ(count(parts), 30);
  EXPECT_EQ(std::count(es.sounds.begin(), es.sounds.end(), 40u), 1);
}

// Mended: a product that finds no place in the inventory lands at the player's feet.
TEST_F(Crafting, AProductWithNoPlaceGoesToTheWorldAtThePlayersFeet) {
  // Calls the delivery directly, with an empty cursor and no free slot. The item must end up
  // marked as in the world, in the player's own world and beside the player.
  fill_inventory();
  const uint32_t id = make(product, 1);
  economy_deliver_to_cursor(player, id);
  EXPECT_TRUE(record(id)->in_world);
  EXPECT_EQ(unit_of(id)->world_id, player->world_id);
  EXPECT_NEAR(unit_of(id)->position.x, player->position.x, 1.0f);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
}

// Either of the two top bits counts as unlocked: recipe 4 has just the new mark 0x80 and still
// passes, while recipe 5 has neither. Clearing the new marks drops 0x80 and keeps the rest, so
// 0xC5 becomes 0x45.
TEST_F(Crafting, RecipeStatesAndMushroomColours) {
  pcd->recipe_states[3] = 0x80 | 0x40 | 0x05;
  pcd->recipe_states[4] = 0x80;
  EXPECT_TRUE(player_has_unlocked_recipe(player, 3));
  EXPECT_TRUE(player_has_unlocked_recipe(player, 4));
  EXPECT_FALSE(player_has_unlocked_recipe(player, 5));
  player_clear_new_recipes();
  EXPECT_EQ(pcd->recipe_states[3], 0x45);
  EXPECT_EQ(pcd->recipe_states[4], 0x00);
  // Each colour c is given the type 15 - c, and the getter searches the other way, from a type to
  // the item class of its colour. Type 3 is found at colour 12, in the class run from 752, and
  // type 14 at colour 1, in the run from 195. A type of -1 gives -1.
  for (int32_t c = 0; c < num_mushroom_colors; c++) pcd->mushroom_type_info[c] = (uint32_t)(15 - c);
  EXPECT_EQ(player_get_mushroom_color(player, 3), 752 + 12);
  EXPECT_EQ(player_get_mushroom_color(player, 14), 195 + 1);
  EXPECT_EQ(player_get_mushroom_color(player, -1), -1);
}

TEST_F(Crafting, ComponentCountsSetTheReadyBits) {
  pcd->block_inventory[block_type] = 5;
  pcd->inventory[12] = make(block_item, 10);
  pcd->inventory[13] = make(plain, 2);
  pcd->crystal_shards = 3;
  pcd->compost = 0;
  pcd->recipe_states[9] = 0x40;
  // The stock has to be counted first, because the recipe update compares the needs with these
  // totals and not with the inventory itself. Bit 4 stands for the shards, 3 of 3, and bit 5 for
  // the compost, which stays clear at 0 of 1.
  player_update_component_count(player);
  const int32_t classes[4] = {block_item, plain, -1, -1}, quantities[4] = {15, 3, 0, 0};
  player_update_recipe_component(player, 9, classes, no_mushrooms, quantities, 3, 1);
  // Blocks: 5 + 10 = 15 (bit 0); plain 2 of 3 (bit 1 clear); 2 and 3 need nothing; shards yes.
  EXPECT_EQ(pcd->recipe_states[9], 0x40 | 0x01 | 0x04 | 0x08 | 0x10);
}

TEST_F(Crafting, MushroomsOfAColourNotYetIdentifiedDoNotCount) {
  // The other colours get type 15, so that colour 0 is the one match for type 5. Three such
  // mushrooms are in the bag and two are needed, but bit 0 stays clear until the colour is
  // identified.
  for (uint32_t &w : pcd->mushroom_type_info) w = 15;
  pcd->mushroom_type_info[0] = 5;  // colour 0 (class 195) carries type 5, not identified
  row(195).stack_count = 10;
  pcd->inventory[12] = make(195, 3);
  const int32_t classes[4] = {-1, -1, -1, -1}, mushrooms[4] = {5, -1, -1, -1}, quantities[4] = {2, 0, 0, 0};
  pcd->recipe_states[11] = 0x40;
  player_update_component_count(player);
  player_update_recipe_component(player, 11, classes, mushrooms, quantities, 0, 0);
  EXPECT_EQ(pcd->recipe_states[11], 0x40 | 0x3E);
  // Takes the colour, not the type. It sets the top bit of the colour's entry and marks the
  // component counts as stale; the test then counts again before it updates the recipe, and bit 0
  // appears.
  player_identify_mushroom_color(0);
  EXPECT_TRUE(pcd->mushroom_type_info[0] & 0x80000000u);
  EXPECT_TRUE(pcd->recipe_components_stale);
  player_update_component_count(player);
  player_update_recipe_component(player, 11, classes, mushrooms, quantities, 0, 0);
  EXPECT_EQ(pcd->recipe_states[11], 0x40 | 0x3F);
}

// Placing a block counts the crafting components again whether or not a block went down: the
// panel never shows a recipe ready out of blocks that are in the world now.
TEST_F(Crafting, PlacingABlockRecountsTheComponents) {
  const uint32_t stack = make(block_item, 10);
  pcd->inventory[0] = stack;
  pcd->block_inventory[block_type] = 2;
  player_update_component_count(player);
  ASSERT_EQ(player_get_component_count(block_item), 12);
  // Changes the stock behind the counter's back, so the total of 12 is out of date. Comparing with
  // the stack's real count afterwards holds in both outcomes: 3 after a block went down, 4 if none
  // did.
  record(stack)->stack_count = 4;  // blocks gone since the last count
  pcd->block_inventory[block_type] = 0;
  pcd->button_state = button_held;
  player_update_place(player, 0, false);
  EXPECT_EQ(player_get_component_count(block_item), count(stack));
  EXPECT_LE(count(stack), 4);
}

// An object item in hand is placed for the player that holds it: the placing marks the quest
// objectives of that player (a workbench, the home base's objects, the homestone), not of the item.
TEST_F(Crafting, AnObjectItemInHandIsPlacedForThePlayerThatHoldsIt) {
  // An object class in the row is what makes this item go down as an object instead of a block.
  // The wrapper notes the id it was handed, and comparing the whole list also shows that one press
  // placed one object. The button state is cleared afterwards.
  row(plain).object_class = 5;
  row(plain).stack_count = 0;
  pcd->inventory[0] = make(plain);
  pcd->hotbar_selection = 0;
  pcd->button_state = button_held;
  placed_by.clear();
  player_update_place(player, 0, false);
  EXPECT_EQ(placed_by, std::vector<uint32_t>{player->id});
  EXPECT_EQ(pcd->button_state, 0u);
}

// Placing from an empty hotbar slot, or from a slot whose id names no unit, reports it in the
// rules' own words and changes nothing.
TEST_F(Crafting, PlacingFromAnEmptyOrStaleSlotIsReported) {
  // Both cases stop before the placing: the first has no id, the second an id without a unit. The
  // button state stays held, unlike after an object was placed.
  pcd->button_state = button_held;
  pcd->inventory[0] = invalid_id;
  std::string log = logged_asserts([&] { player_update_place(player, 0, false); });
  EXPECT_NE(log.find("ASSERT( item_id != invalid_id )"), std::string::npos) << log;
  pcd->inventory[0] = 16000;  // no unit there
  log = logged_asserts([&] { player_update_place(player, 0, false); });
  EXPECT_NE(log.find("ASSERT( item )"), std::string::npos) << log;
  EXPECT_EQ(pcd->button_state, button_held);
}

// ---- block inventory, buildings, layers and scrolls ---------------------------------------------

TEST_F(Economy, BlockCountsCapAtTenThousandAndSingleBlocksTryAStackFirst) {
  struct block_case {
    int32_t before, add, after;
  };
  // 9995 + 10 would be 10005 and is cut to 10000. The third argument is 0 here, so the blocks go
  // straight to the count without a look at the stacks.
  for (const block_case &c : {block_case{9995, 10, 10000}, {0, 12, 12}, {10000, 1, 10000}}) {
    pcd->block_inventory[block_type] = (uint16_t)c.before;
    player_add_to_block_inventory(block_type, c.add, 0);
    EXPECT_EQ(pcd->block_inventory[block_type], c.after) << c.before << " + " << c.add;
  }
  pcd->block_inventory[block_type] = 0;
  const uint32_t full = make(block_item, 99);
  pcd->inventory[12] = full;
  // With the last argument at 1 a block goes onto a stack in the inventory if one has room, and
  // into the count otherwise. The full stack sends it to the count; the stack of 40 takes the next
  // one, and the count stays at 1.
  player_add_to_block_inventory(block_type, 1, 1);
  EXPECT_EQ(pcd->block_inventory[block_type], 1);  // 99 of 99: skipped
  const uint32_t room = make(block_item, 40);
  pcd->inventory[13] = room;
  player_add_to_block_inventory(block_type, 1, 1);
  EXPECT_EQ(count(room), 41);
  EXPECT_EQ(pcd->block_inventory[block_type], 1);
  // Asking for more blocks than there are takes what is there and returns that number, here 1 of
  // 5.
  EXPECT_EQ(player_remove_blocks(block_type, 5), 1);
  EXPECT_EQ(player_get_block_inventory(player), pcd->block_inventory);
}

TEST_F(Economy, SavedBuildingSlotsFillAndFree) {
  EXPECT_TRUE(player_has_building_pickup_space());
  // A slot counts as taken by its blueprint id, even though the unit lists set here are empty.
  // Blueprint 100 + i lands in slot i.
  for (uint32_t i = 0; i < (uint32_t)num_building_types; i++) player_set_building_unit_list(100 + i, invalid_id);
  EXPECT_FALSE(player_has_building_pickup_space());
  player_set_building_unit_list(999, 5);  // no free slot: nothing recorded
  EXPECT_EQ(player_get_building_list_head(999), invalid_id);
  // Blueprint 103 sat in slot 3, so that is the slot that becomes free, and the next building,
  // 200, has to take it.
  player_clear_saved_blueprint_id(103);
  EXPECT_TRUE(player_has_building_pickup_space());
  player_set_building_unit_list(200, 77);
  EXPECT_EQ(pcd->building_saved_blueprint_id[3], 200u);
  EXPECT_EQ(player_get_building_list_head(200), 77u);
}

// When the layer is off it reads as -1, and the update leaves it there. Otherwise it runs 0, 1, 2
// and starts over, so 2 is followed by 0.
TEST_F(Economy, TheLayerCyclesUnlessItIsOff) {
  pcd->layer_state = invalid_id;
  player_update_layer_state();
  EXPECT_EQ(player_get_layer_state(), -1);
  pcd->layer_state = 2;
  player_update_layer_state();
  EXPECT_EQ(player_get_layer_state(), 0);
  player_update_layer_state();
  EXPECT_EQ(player_get_layer_state(), 1);
}

TEST_F(Economy, TheDestructionDiscIsClippedToTheWorldsRows) {
  struct disc_case {
    float y;
    int32_t top, bottom;
  };
  // The squared distance must stay below 144, so the disc reaches 11 rows up and down. From row 5
  // that would be -6 to 16, cut to start at 0; from row 1950 it would end at 1961 and is cut at
  // 1951. Row 500 is far from both edges and must stay last, because the tile count after the loop
  // looks at the digs of the final case.
  for (const disc_case &c : {disc_case{5.5f, 0, 16}, {1950.5f, 1939, 1951}, {500.5f, 489, 511}}) {
    es.digs.clear();
    player->position.y = c.y;
    player_scroll_destruction();
    std::set<int32_t> rows;
    for (const auto &d : es.digs) rows.insert(d.second);
    EXPECT_EQ(*rows.begin(), c.top) << c.y;
    EXPECT_EQ(*rows.rbegin(), c.bottom) << c.y;
    EXPECT_EQ(rows.size(), (size_t)(c.bottom - c.top + 1));
    EXPECT_EQ(es.digs.front().second, c.top);  // row by row from the top
  }
  // The full disc (radius 12, squared distance below 144) has 437 tiles.
  EXPECT_EQ(es.digs.size(), 437u);
  EXPECT_EQ(es.messages.back(), 578);
}

TEST_F(Economy, PortalLocationNamesHowManyPortalsItFound) {
  struct portal_case {
    int32_t set;
    int32_t message;
    uint32_t sound;
  };
  for (const portal_case &c : {portal_case{1, 592, 7}, {2, 1295, 7}, {0, 593, 2}}) {
    // A position of -1, -1 marks an unused entry. Clearing the list for each case leaves exactly
    // c.set portals to be found, and the new es makes the comparisons cover this one scroll.
    for (ivector2d &p : portal_locations[0]) p = ivector2d{-1, -1};
    for (int32_t i = 0; i < c.set; i++) portal_locations[0][i] = ivector2d{100 + 50 * i, 400};
    es = economy_services{};
    player_scroll_portal_location();
    EXPECT_EQ(es.messages, std::vector<int32_t>{c.message}) << c.set;
    EXPECT_EQ(es.sounds, std::vector<uint32_t>{c.sound}) << c.set;
  }
  // The portal list is a global that outlives the test, so the entries are cleared again for
  // whatever runs next.
  for (ivector2d &p : portal_locations[0]) p = ivector2d{-1, -1};
}

TEST_F(Economy, APresentGoesIntoTheInventoryOrDownAtThePlayersFeet) {
  // Draw b = 100 (below 250 of 1000: the rare variant), draw i = 2: class 362.
  script({100, 2});
  player_xmas_present();
  const auto in_bag =
      std::find_if(std::begin(pcd->inventory), std::end(pcd->inventory), [](uint32_t id) { return id != invalid_id; });
  ASSERT_NE(in_bag, std::end(pcd->inventory));
  EXPECT_EQ(item_get_class(*in_bag), 362);
  // Overwrites the slot of the first present too, so that the second one has nowhere to go but the
  // ground. Its first draw, 999, is not below 250, and the class is 389 + 4 = 393.
  fill_inventory();
  script({999, 4});  // the ordinary variant of 389: class 393
  player_xmas_present();
  bool dropped = false;
  // Walks the units on the player's own tile and looks for the class, since the present's id is
  // not returned.
  for (unit *u = dungeon_get_unit_list(player->world_id, (int32_t)player->position.x, (int32_t)player->position.y); u;
       u = u->dungeon_next)
    dropped = dropped || (u->unit_type == unit_type_item && u->unit_class == 393);
  EXPECT_TRUE(dropped);
}

}  // namespace
