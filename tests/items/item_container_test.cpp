// Stacks, sockets and vault marks, picking up, and the player's containers with the mouse item:
// the move family against its table, the hotbar, the block inventory and a long random click
// script under an invariant check (no id in two places, no live item lost, no unit lost).
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ec_config.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "items/item_fixture.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "support/assert_log.h"
#include "ui/g_ui_cursor.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "vfx/g_effects.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
// The link between the wrapped functions below and the tests. A test sets panels_open, use_takes,
// ancient_class, consumable and socket_watch to steer what the wrappers answer, then reads the
// vectors, sums and added_while_socketed to see what the game code asked for. The recorded values
// pile up until the record is replaced or a test clears them.
struct container_services {
  bool panels_open = true;
  std::vector<int32_t> messages;
  std::vector<uint32_t> sounds;
  int32_t gold_added = 0;
  int32_t compost_added = 0;
  std::vector<std::vector<int32_t>> block_adds;  // block type, count, bag-first flag
  bool use_takes = true;                         // the identify, enchant and unbind uses
  std::vector<uint32_t> used;
  int32_t ancient_class = 600;
  bool consumable = false;
  uint32_t socket_watch = invalid_id;
  bool added_while_socketed = false;
  std::vector<uint32_t> resets;  // the items given to the ancient reset, in order
};
// A global rather than a fixture member because the wrappers are free functions with no access to
// a fixture. Containers::SetUp assigns a fresh record, so a table test that calls SetUp for each
// case also starts each case with empty message and sound lists.
container_services cs;
}  // namespace

// The label is "__wrap_" followed by the mangled name, the form the GNU linker's --wrap option
// redirects calls to. The mangled name carries the signature: in Z17ui_message_add_idiji the name
// has 17 letters and "iji" stands for int, unsigned, int. If a service changes its parameters, its
// label here must change as well. The label sits on a separate declaration because GCC does not
// accept one on a definition.
extern "C++" void wrapped_message(int32_t, uint32_t, int32_t) asm("__wrap__Z17ui_message_add_idiji");
void wrapped_message(int32_t id, uint32_t, int32_t) { cs.messages.push_back(id); }
extern "C++" int32_t wrapped_channel_play(uint32_t, float) asm("__wrap__Z12channel_playjf");
// Records only the sound id and answers -1 without playing anything. Tests compare the whole list,
// so the order of the ids matters too.
int32_t wrapped_channel_play(uint32_t id, float) {
  cs.sounds.push_back(id);
  return -1;
}
// This and the next three panel queries all answer from the one panels_open switch, so a test
// opens or closes the banker, altar, refrigerator and vault together.
extern "C++" bool wrapped_banker() asm("__wrap__Z19ui_banker_is_activev");
bool wrapped_banker() { return cs.panels_open; }
extern "C++" bool wrapped_altar() asm("__wrap__Z22ui_altar_panel_is_openv");
bool wrapped_altar() { return cs.panels_open; }
extern "C++" bool wrapped_fridge() asm("__wrap__Z25ui_refrigerator_is_activev");
bool wrapped_fridge() { return cs.panels_open; }
extern "C++" bool wrapped_vault() asm("__wrap__Z18ui_vault_is_activev");
bool wrapped_vault() { return cs.panels_open; }
extern "C++" void wrapped_item_changes(unit *) asm("__wrap__Z26player_update_item_changesP4unit");
// Does nothing, so equipment moves in this binary run without the real update that would otherwise
// follow them.
void wrapped_item_changes(unit *) {}
// Block counts go straight into the current player's block inventory.
extern "C++" void wrapped_add_blocks(int32_t, int32_t, int32_t) asm("__wrap__Z29player_add_to_block_inventoryiii");
void wrapped_add_blocks(int32_t type, int32_t count, int32_t bag_first) {
  // The call is recorded before the type is checked, so a request with an unusable type still
  // shows in block_adds although it changes no count. Tests that count calls and tests that read
  // block_inventory therefore see two different things.
  cs.block_adds.push_back({type, count, bag_first});
  unit *p = player_get_unit();
  if (p && type >= 0 && type < max_inventory_block_types) player_get_pcd(p)->block_inventory[type] += (uint16_t)count;
}
extern "C++" void wrapped_add_compost(int32_t) asm("__wrap__Z18player_add_composti");
void wrapped_add_compost(int32_t amount) { cs.compost_added += amount; }
extern "C++" void wrapped_add_gold(int32_t, bool) asm("__wrap__Z15player_add_goldib");
void wrapped_add_gold(int32_t amount, bool) { cs.gold_added += amount; }
// The targeting cursors' item uses answer as scripted and record the item they were given.
extern "C++" bool wrapped_identify(uint32_t) asm("__wrap__Z24item_use_identify_scrollj");
// The id is recorded whatever the scripted answer is. A test can thus tell a use that was tried
// and failed (id in cs.used, no sound) from one that was never reached.
bool wrapped_identify(uint32_t id) {
  cs.used.push_back(id);
  return cs.use_takes;
}
extern "C++" bool wrapped_enchant(uint32_t) asm("__wrap__Z25item_use_enchantment_bookj");
bool wrapped_enchant(uint32_t id) {
  cs.used.push_back(id);
  return cs.use_takes;
}
extern "C++" bool wrapped_unbind(uint32_t) asm("__wrap__Z19item_use_unbind_keyj");
bool wrapped_unbind(uint32_t id) {
  cs.used.push_back(id);
  return cs.use_takes;
}
extern "C++" int32_t wrapped_class_ancient(int32_t, int32_t) asm("__wrap__Z27character_class_get_ancientii");
// Ignores both arguments. The default of 600 equals ancient_a, which is why a leveling copy made
// in these tests is expected to be of that class.
int32_t wrapped_class_ancient(int32_t, int32_t) { return cs.ancient_class; }
// Consuming uses up (deletes) the item when the script says so.
extern "C++" bool wrapped_is_consumable(uint32_t) asm("__wrap__Z18item_is_consumablej");
bool wrapped_is_consumable(uint32_t) { return cs.consumable; }
extern "C++" bool wrapped_consume(uint32_t, bool) asm("__wrap__Z12item_consumejb");
bool wrapped_consume(uint32_t id, bool) {
  // Refuses on its own as well as through wrapped_is_consumable, so an item is deleted only while
  // the script says consumable, whichever of the two the caller asks first.
  if (!cs.consumable) return false;
  item_id_delete(id);
  return true;
}
// The ancient reset runs as it is and records which item it was given.
extern "C++" void real_ancient_reset(uint32_t, bool) asm("__real__Z26item_if_ancient_then_resetjb");
extern "C++" void wrapped_ancient_reset(uint32_t, bool) asm("__wrap__Z26item_if_ancient_then_resetjb");
void wrapped_ancient_reset(uint32_t id, bool all) {
  // Recorded before the real reset runs, so the list holds each request in call order, including
  // those where the reset finds nothing to change.
  cs.resets.push_back(id);
  real_ancient_reset(id, all);
}
// Whether an item being added to the inventory is still in a socket at that moment.
extern "C++" bool real_add_inventory_item(uint32_t, bool, bool) asm("__real__Z25player_add_inventory_itemjbb");
extern "C++" bool wrapped_add_inventory_item(uint32_t, bool, bool) asm("__wrap__Z25player_add_inventory_itemjbb");
bool wrapped_add_inventory_item(uint32_t id, bool own_slot, bool separate) {
  // Active only while a test names an item in socket_watch. The item's sockets are scanned before
  // the real add runs, and a hit is kept with |= so that a later, correct add cannot hide it. An
  // item without a crystal list gives null and ends the loop at once.
  if (cs.socket_watch != invalid_id) {
    const uint32_t *list = item_get_crystal_id_list(cs.socket_watch);
    for (int32_t i = 0; list && i < max_crystal_slots; i++) cs.added_while_socketed |= list[i] == id;
  }
  return real_add_inventory_item(id, own_slot, separate);
}

namespace {

constexpr int32_t plain_a = 700, plain_b = 701;  // stacking classes of 99
// SetUp gives ring_b the ring slot, so the two rings can replace each other in equipment slots 5
// and 6 while being different classes that do not merge.
constexpr int32_t ring_a = 205, ring_b = 206;
constexpr int32_t ancient_a = 600, ancient_b = 602;
constexpr int32_t meat_a = 81, meat_b = 82;
constexpr int32_t armor = 115;  // head slot
constexpr int32_t block_item = 30;
// The block count that block_item belongs to: picking up or clicking that class changes
// block_inventory[5]. The two constants form a pair and have to be changed together.
constexpr int32_t block_type = 5;

// Fixture with an empty player inventory and a handful of item classes with known stack limits.
// Tests put ids straight into the slot arrays, which skips the entry rules, and then act through
// the same click functions the interface uses.
struct Containers : ItemWorld {
  pcd_data *pcd = nullptr;

  // Also called by hand: the table tests call it at the top of each case to get a new world, new
  // class rows and an empty cs, and once more after the loop. Pointers and ids taken before such a
  // call must not be used after it.
  void SetUp() override {
    // The base has to run first, since the lines below write class rows and read the player it
    // provides.
    ItemWorld::SetUp();
    cs = container_services{};
    for (int32_t c : {plain_a, plain_b}) row(c).stack_count = 99;
    row(ring_b).slot = equipment_slot_ring;
    row(meat_b).stack_count = 10;
    for (int32_t c : {ancient_a, ancient_b}) row(c).stack_count = 5;
    row(block_item).stack_count = 500;
    row(block_item).auto_pickup = 1;
    row(plain_a).auto_pickup = 1;
    row(0).auto_pickup = 1;
    // Looked up anew on each SetUp, because the player may be another unit than in the case
    // before.
    pcd = player_get_pcd(player);
    empty_item_slots(pcd);
    pcd->hotbar_selection = 0;
    // The state of an empty hand: no held id, and -1 for both source fields so that no slot looks
    // like the source.
    pcd->mouse_item_id = invalid_id;
    pcd->mouse_item_from_location = pcd->mouse_item_from_index = -1;
    // Above the limit of 24 that guards the second ring slot, so moves into equipment slot 6 pass
    // unless a test lowers the level.
    player->level = 30;
  }

  // Creates an item in the main world with level 10 and the given count, but puts it in no slot.
  // The caller has to store the id or place the item in the dungeon. The check is an EXPECT
  // because an ASSERT cannot be used in a function that returns a value.
  uint32_t make(int32_t item_class, int32_t count = 1) {
    const uint32_t id = item_new(world_main, item_class, 10, 10, count, 0);
    EXPECT_NE(id, invalid_id);
    return id;
  }
  // Static, so invariant_checker can use it without a fixture object. It reads the raw field,
  // which is 0 for a class that does not stack.
  static int32_t count(uint32_t id) { return record(id)->stack_count; }
};

// ---- stacks -------------------------------------------------------------------------------------

TEST_F(Containers, StackLevelFollowsTheTotal) {
  struct level_case {
    uint32_t total;
    int32_t units, level;
  };
  // The level is the total divided by the units, rounded up and held between 1 and 100. 31 over 3
  // is 10.33 and gives 11, 30 over 3 is exactly 10, 21 over 2 is 10.5 and gives 11, 150 over 1 is
  // cut to 100, and a total of 0 still gives 1.
  const level_case cases[] = {{31, 3, 11}, {30, 3, 10}, {21, 2, 11}, {150, 1, 100}, {0, 1, 1}};
  const uint32_t id = make(meat_a, 3);
  for (const level_case &c : cases) {
    record(id)->total_slevel = c.total;
    item_calculate_slevel_from_total(unit_of(id), c.units);
    EXPECT_EQ(unit_of(id)->level, c.level) << c.total << "/" << c.units;
  }
}

// The returned id tells what became of the first stack: its own id while units remain in it,
// invalid_id once it was used up and flagged for deletion. Callers depend on this to decide
// whether a slot must be emptied.
TEST_F(Containers, MergesSplitsAndTrashKeepEveryUnit) {
  const uint32_t on = make(plain_a, 90), hand = make(plain_a, 30);
  // The item's own max_stack takes precedence over the class limit of 99. 90 and 30 make 120, so
  // the target fills to 100 and 20 stay in the hand.
  record(on)->max_stack = 100;
  EXPECT_EQ(items_stack_together(hand, on, stack_mode_full), hand);
  EXPECT_EQ(count(on), 100);
  EXPECT_EQ(count(hand), 20);
  // Half of a stack rounds down elsewhere (7 gives 3), which for a single unit would be 0. The
  // test pins that a single unit in half mode moves whole instead: 5 becomes 6 and the source is
  // deleted.
  const uint32_t one = make(plain_a, 1), other = make(plain_a, 5);
  EXPECT_EQ(items_stack_together(one, other, stack_mode_half), invalid_id);
  EXPECT_TRUE(unit_of(one)->flags & unit_flag_delete);
  EXPECT_EQ(count(other), 6);
  const uint32_t seven = make(plain_a, 7);
  // The larger half stays: 7 splits into 4 in the old stack and 3 in the new one. Later tests use
  // the same rounding for half moves between slots.
  const uint32_t split = item_split_stack(seven);
  EXPECT_EQ(count(seven), 4);
  EXPECT_EQ(count(split), 3);
  const uint32_t five = make(plain_a, 5);
  // Trashing half of 5 destroys 2 and leaves 3, so the id comes back. The next call, in mode none,
  // destroys what is left and returns invalid_id.
  EXPECT_EQ(item_try_trash(five, stack_mode_half, false), five);
  EXPECT_EQ(count(five), 3);
  EXPECT_EQ(item_try_trash(five, stack_mode_none, false), invalid_id);
  // A class that does not stack reports 0 units, not 1. Code that adds up units has to treat 0 as
  // one item, as the currency query below and invariant_checker::units do.
  EXPECT_EQ(item_get_stack_count(make(armor)), 0);
  row(plain_a).compost_cost = 7;
  row(plain_a).emblem_cost = 9;
  int32_t c = 0, n = 0, most = 0, cost = 0;
  // The first number selects the cost: 3 reads the row's compost_cost, 4 its emblem_cost, and 1
  // the cost stored in the item's own record. Class and count do not depend on it, and the count
  // is the 20 units left in the hand after the first merge.
  for (const auto &k : {std::pair<int32_t, int32_t>{3, 7}, {4, 9}, {1, record(hand)->cost}}) {
    item_get_currency_class_stack_cost(hand, k.first, &c, &n, &most, &cost);
    EXPECT_EQ(cost, k.second);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(c, plain_a);
  }
  // The stack count of 0 for armor is turned into 1 of at most 1 here, so a price times the count
  // does not come to nothing.
  item_get_currency_class_stack_cost(make(armor), 1, &c, &n, &most, &cost);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(most, 1);
  // Food levels travel with the units: 2 units of level 10 onto 2 of level 20 give level 15.
  const uint32_t low = make(meat_a, 2), high = make(meat_a, 2);
  // A total of 40 over 2 units is level 20. Writing the total does not change the unit's level,
  // which is why the next line recalculates it. The merge then adds the totals, 20 + 40 = 60, and
  // 60 over 4 units is level 15.
  record(high)->total_slevel = 40;
  item_calculate_slevel_from_total(unit_of(high), 2);
  EXPECT_EQ(items_stack_together(low, high, stack_mode_full), invalid_id);
  EXPECT_EQ(record(high)->total_slevel, 60u);
  EXPECT_EQ(unit_of(high)->level, 15);
}

// ---- per-class rules ----------------------------------------------------------------------------

TEST_F(Containers, ClosetUnlocksOnce) {
  row(150).slot = 7;
  const uint32_t hat = make(150);
  // The closet word belongs to the account, so the value found here is put back at the end of the
  // test instead of being left at 0 or 0x400.
  const uint32_t before = account_get_closet_word(0);
  account_set_closet_word(0, 0);
  EXPECT_TRUE(item_id_check_closet_unlock(hat));
  EXPECT_EQ(account_get_closet_word(0), 0x400u);
  // The bit is already set, so the second check reports nothing new. A caller can use the result
  // to announce an unlock once.
  EXPECT_FALSE(item_id_check_closet_unlock(hat));
  row(320).slot = 8;  // a pet slot class outside the pet row
  // The item is created inside the lambda so that creation and check run under the same log
  // capture. The check must report the missing pet flags, return false and leave word 1 untouched.
  const std::string log = logged_asserts([&] { EXPECT_FALSE(item_id_check_closet_unlock(make(320))); });
  EXPECT_NE(log.find("pet_flags != 0"), std::string::npos);
  EXPECT_EQ(account_get_closet_word(1), 0u);
  account_set_closet_word(0, before);
}

// Four small class rules in one test. The parts depend on each other only through the class row of
// plain_b, which is first made a crop and later given a stack limit of 50.
TEST_F(Containers, MushroomDealCompostFeedAndDoubling) {
  uint32_t deal[8];
  items_init_mushrooms(deal, 0, 0);
  // The deal comes in a shuffled order, so it is sorted before the comparison. The rule under test
  // is that the eight values are 0 to 7 with none missing or repeated.
  std::vector<uint32_t> sorted(deal, deal + 8);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  row(plain_b).is_crop = 1;
  const uint32_t crops = item_new(world_main, plain_b, 12, 12, 5, 0);
  EXPECT_EQ(item_turn_to_compost(player, crops), invalid_id);
  // 5 units created at 12 give 5 x 12 = 60 compost, so the amount follows the units as well as the
  // level. The returned invalid_id says the stack is gone, while the meat below comes back with
  // its own id.
  EXPECT_EQ(cs.compost_added, 60);
  const uint32_t meat = make(meat_a);
  EXPECT_EQ(item_turn_to_compost(player, meat), meat);  // no survival choice, not a survival style
  // Pairs of amount before and after feeding. 10 grows to 12, while 3 and 0 come out unchanged, so
  // small amounts gain nothing.
  const int32_t feeds[][2] = {{10, 12}, {3, 3}, {0, 0}};
  for (const auto &f : feeds) {
    record(meat)->eat_amount = f[0];
    item_try_meat_feed(meat);
    EXPECT_EQ(record(meat)->eat_amount, f[1]);
  }
  row(plain_b).stack_count = 50;
  const uint32_t crop = make(plain_b);
  // Called twice on purpose: the first call raises the limit from 50 to 100, and the second must
  // leave it there instead of reaching 200.
  item_try_double_crop_stack_size(crop);
  item_try_double_crop_stack_size(crop);
  EXPECT_EQ(record(crop)->max_stack, 100);
}

// ---- sockets and vault marks --------------------------------------------------------------------

TEST_F(Containers, CrystalPlacementAndVaultMarks) {
  const uint32_t socketed = make(armor), first = make(229), second = make(230);
  item_custom_data *icd = record(socketed);
  icd->slot_shape = 1;
  icd->num_crystal_slots = 1;
  // An empty socket is marked by invalid_id, so each entry has to be written before the item is
  // used as a socketed one.
  for (uint32_t &c : icd->crystal_ids) c = invalid_id;
  // Starts at 0, a value the call must not leave there, so the check for invalid_id below also
  // proves that the output was written.
  uint32_t previous = 0;
  ASSERT_TRUE(item_do_crystal_placement(unit_of(socketed), first, &previous));
  EXPECT_EQ(previous, invalid_id);
  // Marking the item marks the crystals inside it as well and takes their owner away. A crystal
  // never differs from its holder in this respect, and invariant_checker relies on that.
  item_mark_vault(socketed);
  EXPECT_TRUE(item_is_in_vault(first));
  EXPECT_EQ(record(first)->player_id, invalid_id);
  // The only socket is taken, so the new crystal replaces the old one. The old id is handed back
  // through previous, loses the vault mark and gets the player as its owner again, while the new
  // crystal takes on the mark of the marked item.
  ASSERT_TRUE(item_do_crystal_placement(unit_of(socketed), second, &previous));
  EXPECT_EQ(previous, first);
  EXPECT_FALSE(item_is_in_vault(first));
  EXPECT_EQ(record(first)->player_id, player->id);
  EXPECT_TRUE(item_is_in_vault(second));
  EXPECT_EQ(item_get_crystal_class_in_slot(unit_of(socketed), 0), 230);
  // Unit id 0 is a real id: a socket holding 0 is taken, not empty.
  icd->num_crystal_slots = 2;
  icd->crystal_ids[0] = 0;
  icd->crystal_ids[1] = invalid_id;
  icd->item_flags &= ~item_flag_in_vault;
  ASSERT_TRUE(item_do_crystal_placement(unit_of(socketed), first, &previous));
  EXPECT_EQ(icd->crystal_ids[1], first);
  // With shape 0 the item counts as having no sockets, and the crystal list is null although
  // num_crystal_slots is still 2. Callers must test the pointer before reading.
  icd->slot_shape = 0;
  EXPECT_EQ(item_get_crystal_id_list(socketed), nullptr);
}

// ---- picking up ---------------------------------------------------------------------------------

TEST_F(Containers, RestingItemSlidesWithinTwoTilesOnly) {
  // The two distances stand on either side of the limit: at 1.9 tiles one check draws the item
  // 0.05 tiles towards the player, at exactly 2.0 it does not move.
  for (float distance : {1.9f, 2.0f}) {
    const uint32_t id = make(plain_a);
    vector2d at{player->position.x + distance, player->position.y - 2.0f};
    ASSERT_TRUE(item_place_in_dungeon(id, &at, false));
    int32_t steps = 0;
    run_until_rest(unit_of(id), 2000, &steps);
    unit *u = unit_of(id);
    // The item is first dropped and run until it rests, then moved by hand to the exact distance.
    // It is taken out of the dungeon before the position changes and put back after, so the
    // dungeon's bookkeeping never refers to the old place, and the collision box is rebuilt from
    // the new one.
    dungeon_remove_unit(u);
    u->position = {player->position.x + distance, player->position.y};
    dungeon_place_unit(u);
    unit_set_collision_box(u);
    record(id)->spawn_life = 0;
    item_check_auto_pickup(player, u);
    // Positive when the item came closer, since the player stands on its left.
    const float moved = player->position.x + distance - u->position.x;
    if (distance < 2.0f)
      EXPECT_NEAR(moved, 0.05f, 1e-4f);
    else
      EXPECT_EQ(moved, 0.0f);
    // A slide is not a pick-up. The item must still lie in the world after the check.
    EXPECT_TRUE(record(id)->in_world);
  }
}

// Covers where the gold lies: both pick-ups add to the player's gold and delete the item, but only
// the one in the player's world adds a floating number. The wrapper sums the amounts, so 25 and
// then 5 read as 30.
TEST_F(Containers, GoldInAnotherWorldCountsWithoutANumber) {
  const int32_t before = num_floating_damage_numbers;
  const uint32_t far = item_new(1, item_type_gold, 1, 0, 1, 0);
  record(far)->gold = 25;
  item_gold_pickup(unit_of(far));
  EXPECT_EQ(cs.gold_added, 25);
  EXPECT_EQ(num_floating_damage_numbers, before);
  EXPECT_TRUE(unit_of(far)->flags & unit_flag_delete);
  const uint32_t near = make(item_type_gold);
  record(near)->gold = 5;
  item_gold_pickup(unit_of(near));
  EXPECT_EQ(cs.gold_added, 30);
  EXPECT_EQ(num_floating_damage_numbers, before + 1);
}

TEST_F(Containers, ACountedPickUpAlreadyTakenThisStepIsRefused) {
  // Gold, compost and blocks stay on their tile until the end of the step's removal: the same
  // player touching them again, a second player on them, or a click on them takes nothing more.
  unit *second = CombatWorld::player(player->position.x, player->position.y);
  struct counted_case {
    const char *what;
    int32_t item_class;
    // Points at the number that grows when this kind is taken: fields of cs for gold and compost,
    // a local for blocks.
    int32_t *counter;
  };
  // Blocks have no sum in cs, so this local is filled after the attempts with the number of new
  // add calls. It must be declared before the table, which stores its address.
  int32_t blocks = 0;
  const counted_case cases[] = {{"gold", item_type_gold, &cs.gold_added},
                                {"compost", item_type_compost_currency, &cs.compost_added},
                                {"blocks", block_item, &blocks}};
  for (const counted_case &c : cases) {
    row(c.item_class).auto_pickup = 1;
    const uint32_t id = make(c.item_class);
    // For gold and for compost this field is the amount that is paid out, which is why both expect
    // 7. The block case ignores it and counts calls.
    record(id)->gold = 7;
    vector2d at = player->position;
    ASSERT_TRUE(item_place_in_dungeon(id, &at, false)) << c.what;
    unit *u = unit_of(id);
    record(id)->spawn_life = 0;
    // The boxes of the item and of both players are rebuilt at the same spot, so each of the
    // following checks finds the item within reach. Without that, a refused pick-up could simply
    // be a miss.
    unit_set_collision_box(u);
    unit_set_collision_box(player);
    unit_set_collision_box(second);
    const int32_t before = *c.counter;
    const size_t block_calls = cs.block_adds.size();
    // This first check takes the item and flags it for deletion, but the unit is still there. The
    // next three calls repeat the attempt by the same player, by the second player and by a click,
    // and must all stop at that flag.
    item_check_auto_pickup(player, u);
    ASSERT_TRUE(u->flags & unit_flag_delete) << c.what;
    item_check_auto_pickup(player, u);
    item_check_auto_pickup(second, u);
    item_pick_up(u);
    blocks = (int32_t)(cs.block_adds.size() - block_calls);
    // Compares addresses to recognize the block case: exactly one add call, against a growth of 7
    // for the other two.
    if (c.counter == &blocks)
      EXPECT_EQ(blocks, 1) << c.what;
    else
      EXPECT_EQ(*c.counter - before, 7) << c.what;
  }
}

// Follows the number of units through pick-ups. An item moving into a free slot keeps its id,
// loses in_world and gets the player as owner; one that merges gives up its units and is deleted,
// here 12 + 7 = 19.
TEST_F(Containers, PickedUpStacksKeepTheirCount) {
  const uint32_t id = make(plain_a, 12);
  vector2d at = player->position;
  ASSERT_TRUE(item_place_in_dungeon(id, &at, false));
  EXPECT_TRUE(item_into_player_inventory(unit_of(id)));
  EXPECT_EQ(pcd->inventory[1], id);  // slot 0 is selected and the class has no weapon type
  EXPECT_EQ(count(id), 12);
  EXPECT_FALSE(record(id)->in_world);
  EXPECT_EQ(record(id)->player_id, player->id);
  // A second stack merges into it whole and is deleted.
  const uint32_t more = make(plain_a, 7);
  ASSERT_TRUE(item_place_in_dungeon(more, &at, false));
  EXPECT_TRUE(item_into_player_inventory(unit_of(more)));
  EXPECT_EQ(count(id), 19);
  EXPECT_TRUE(unit_of(more)->flags & unit_flag_delete);
  // A block stack put back into the world and picked up keeps its 40 blocks.
  const uint32_t blocks = make(block_item, 40);
  ASSERT_TRUE(item_place_in_dungeon(blocks, &at, false));
  // Set to 0 so the 40 read below can only come from this pick-up.
  pcd->block_inventory[block_type] = 0;
  item_block_pickup(unit_of(blocks));
  EXPECT_EQ(pcd->block_inventory[block_type], 40);
  EXPECT_TRUE(unit_of(blocks)->flags & unit_flag_delete);
  // A single dug block goes bag-first.
  const uint32_t dug = make(block_item, 1);
  ASSERT_TRUE(item_place_in_dungeon(dug, &at, false));
  item_block_pickup(unit_of(dug));
  EXPECT_EQ(cs.block_adds.back(), (std::vector<int32_t>{block_type, 1, 1}));
}

// ---- hotbar -------------------------------------------------------------------------------------

TEST_F(Containers, WheelSkipsEmptySlotsAndKeysSelect) {
  pcd->inventory[1] = make(plain_a);
  pcd->inventory[3] = make(plain_b);
  pcd->hotbar_selection = 1;
  // Pairs of wheel direction and expected slot, starting from slot 1, with only slots 1 and 3
  // filled. Going up from 3 the search passes 4, 5 and 0 before it finds 1; going down from 1 it
  // passes 0, 5 and 4 before it finds 3.
  const int32_t steps[][2] = {{1, 3}, {1, 1}, {-1, 3}, {-1, 1}};
  for (const auto &s : steps) {
    player_wheel_hotbar_selection(s[0]);
    EXPECT_EQ(pcd->hotbar_selection, (uint32_t)s[1]);
  }
  pcd->inventory[1] = pcd->inventory[3] = invalid_id;
  pcd->inventory[5] = make(plain_a);
  pcd->hotbar_selection = 5;
  player_wheel_hotbar_selection(1);  // tries 0..4, then 5
  EXPECT_EQ(pcd->hotbar_selection, 5u);
  player_set_hotbar_selection(2, true);
  EXPECT_EQ(pcd->hotbar_selection, 2u);
  player_clicked_hotbar_or_inventory(5, false);
  // Taking an item does not move it. The id stays in its slot, and the mouse item only names it
  // together with its source. Many checks below rely on this, as does the rule that ending a
  // placing needs no move back.
  EXPECT_EQ(pcd->mouse_item_id, pcd->inventory[5]);
  player_set_hotbar_selection(2, true);  // the selected slot's key ends the placing
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
  EXPECT_EQ(pcd->hotbar_selection, 2u);
}

// The return value says whether the stack was used up. The first of two units gives false and
// leaves 1, the second gives true, and the slot is emptied.
TEST_F(Containers, PlacingUsesUpOneUnitOfTheSelectedStack) {
  pcd->inventory[0] = make(plain_a, 2);
  EXPECT_FALSE(player_use_hotbar_selected());
  EXPECT_EQ(count(pcd->inventory[0]), 1);
  EXPECT_TRUE(player_use_hotbar_selected());
  EXPECT_EQ(pcd->inventory[0], invalid_id);
}

TEST_F(Containers, ControllerButtonsAndPlaceablesFromTheBank) {
  // Pairs of controller button and hotbar button. A number outside the table, such as 5 below, is
  // reported and answered with -1 rather than mapped to some slot.
  const int32_t buttons[][2] = {{2, 0}, {3, 1}, {10, 2}, {9, 3}};
  for (const auto &b : buttons) EXPECT_EQ(controller_button_to_hotbar_button(b[0]), b[1]);
  const std::string log = logged_asserts([&] { EXPECT_EQ(controller_button_to_hotbar_button(5), -1); });
  EXPECT_NE(log.find("index != invalid_id"), std::string::npos);
  // Two steps lead to the slot: button 3 maps to hotbar button 1, and the binding stored there
  // names inventory slot 4. The last argument is the kind of button event, and only the second
  // call selects.
  pcd->controller_hotbar[1] = 4;
  pcd->inventory[4] = make(plain_a);
  player_use_hotbar_button(3, 1);  // a press of a hotbar slot binding does nothing
  EXPECT_EQ(pcd->hotbar_selection, 0u);
  player_use_hotbar_button(3, 3);
  EXPECT_EQ(pcd->hotbar_selection, 4u);
  // A stack of 3 placeable objects taken from the bank is placed three times.
  row(plain_b).object_class = 12;
  pcd->bank[7] = make(plain_b, 3);
  // Held from the bank, the stack is used instead of the selected hotbar slot. Its units go down
  // one at a time, and the third use returns true and clears both the bank slot and the mouse
  // item. Were the slot left alone, it would keep the id of a used-up item.
  player_set_mouse_item(player, pcd->bank[7], false, mouse_item_from_bank, 7);
  EXPECT_TRUE(pcd->mouse_item_active);
  EXPECT_FALSE(player_use_hotbar_selected());
  EXPECT_FALSE(player_use_hotbar_selected());
  EXPECT_TRUE(player_use_hotbar_selected());
  EXPECT_EQ(pcd->bank[7], invalid_id);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
}

TEST_F(Containers, ClosetCosmeticBecomesAHeldCopy) {
  // The last two arguments are the owned bits and the bit this cosmetic needs. With 0x0 the bit is
  // missing and the click is refused with 4190; with 0x400 it is there, and a copy is made.
  player_clicked_closet_cosmetic(150, 0x0, 0x400);
  EXPECT_EQ(cs.messages.back(), 4190);
  player_clicked_closet_cosmetic(150, 0x400, 0x400);
  ASSERT_NE(pcd->mouse_item_id, invalid_id);
  EXPECT_EQ(item_get_class(pcd->mouse_item_id), 150);
  // The copy is a real item in a bag slot and is held from there, like an item taken by a click.
  // The third click is refused with 141, as something is held already.
  EXPECT_EQ(pcd->inventory[pcd->mouse_item_from_index], pcd->mouse_item_id);
  player_clicked_closet_cosmetic(150, 0x400, 0x400);
  EXPECT_EQ(cs.messages.back(), 141);
}

TEST_F(Containers, BankPagesGrowToTwelve) {
  // One page below the limit: a page adds 30 slots, so 330 becomes 360. The next page is refused
  // with a report and the size stays, because a larger size would let clicks reach past the bank
  // array.
  pcd->num_banking_slots = 330;
  player_add_bank_page(make(340));
  EXPECT_EQ(pcd->num_banking_slots, 360);
  EXPECT_EQ(pcd->bank_flags, 2u);
  const std::string log = logged_asserts([&] { player_add_bank_page(make(339)); });
  EXPECT_NE(log.find("num_banking_slots < max_banking_slots"), std::string::npos);
  EXPECT_EQ(pcd->num_banking_slots, 360);
}

// ---- block inventory ----------------------------------------------------------------------------

TEST_F(Containers, BlockClickTakesFiftyOrAll) {
  // A plain click takes 50 of the 120 and leaves 70, and a click with the flag takes whatever is
  // left. Block counts and the stack on the cursor trade units one for one, so their sum stays
  // 120.
  pcd->block_inventory[block_type] = 120;
  player_clicked_block_inventory(block_item, false);
  ASSERT_NE(pcd->mouse_item_id, invalid_id);
  EXPECT_EQ(count(pcd->mouse_item_id), 50);
  EXPECT_EQ(pcd->block_inventory[block_type], 70);
  EXPECT_EQ(pcd->mouse_item_count, 50);
  player_clicked_block_inventory(block_item, true);  // onto the held stack: all 70
  EXPECT_EQ(count(pcd->mouse_item_id), 120);
  EXPECT_EQ(pcd->block_inventory[block_type], 0);
  player_clear_mouse_item(player);
  pcd->block_inventory[block_type] = 120;
  // Clearing the mouse item left the stack of 120 in the bag. The slots are emptied so the next
  // click has to build a new stack and cannot build on the old one.
  for (uint32_t &s : pcd->inventory) s = invalid_id;
  player_clicked_block_inventory(block_item, true);
  EXPECT_EQ(count(pcd->mouse_item_id), 120);
  EXPECT_EQ(pcd->block_inventory[block_type], 0);
  // A held stack of 480 takes at most 20; one of 500 is refused with 142.
  record(pcd->mouse_item_id)->stack_count = 480;
  pcd->block_inventory[block_type] = 100;
  player_clicked_block_inventory(block_item, true);
  // 480 plus 20 reaches the limit of 500, so of the 100 blocks in the count 80 remain. Units that
  // do not fit stay in the count.
  EXPECT_EQ(count(pcd->mouse_item_id), 500);
  EXPECT_EQ(pcd->block_inventory[block_type], 80);
  player_clicked_block_inventory(block_item, true);
  EXPECT_EQ(cs.messages.back(), 142);
  pcd->block_inventory[block_type] = 0;
  cs.sounds.clear();
  player_clicked_block_inventory(block_item, false);
  // With no blocks left the click plays sound 2, which these tests also see for other refused
  // clicks.
  EXPECT_EQ(cs.sounds, std::vector<uint32_t>{2});
}

// ---- the mouse item and the move family ---------------------------------------------------------

TEST_F(Containers, TakingHalfAndRightClickPlacing) {
  pcd->inventory[6] = make(plain_a, 7);
  player_clicked_hotbar_or_inventory(6, true);
  EXPECT_EQ(pcd->mouse_item_stack_mode, stack_mode_half);
  // The count is that of the whole stack even in half mode. Which part moves is decided only when
  // the item is put down: 3 of the 7 go to slot 7 and 4 stay.
  EXPECT_EQ(pcd->mouse_item_count, 7);
  player_rmb_hotbar_or_inventory(7);  // half mode: nothing
  EXPECT_EQ(pcd->inventory[7], invalid_id);
  player_clicked_hotbar_or_inventory(7, false);
  EXPECT_EQ(count(pcd->inventory[6]), 4);
  EXPECT_EQ(count(pcd->inventory[7]), 3);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
  // Five right clicks with a full-mode stack of 5: four new units, then the held item itself.
  pcd->inventory[8] = make(plain_b, 5);
  const uint32_t held = pcd->inventory[8];
  player_clicked_hotbar_or_inventory(8, false);
  // Each right click puts one unit into an empty slot. The first four split a new item off the
  // stack of 5, and the fifth moves the held item itself, so its id ends in slot 14 and source
  // slot 8 becomes empty.
  for (int32_t s = 10; s < 15; s++) player_rmb_hotbar_or_inventory(s);
  for (int32_t s = 10; s < 14; s++) EXPECT_EQ(count(pcd->inventory[s]), 1);
  EXPECT_EQ(pcd->inventory[14], held);
  EXPECT_EQ(pcd->inventory[8], invalid_id);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
  // Clearing keeps the count; the next take resets it.
  player_clicked_hotbar_or_inventory(7, false);
  player_clear_mouse_item(player);
  // mouse_item_count is only meaningful while something is held. After clearing it still reads 3,
  // so code must look at mouse_item_id first.
  EXPECT_EQ(pcd->mouse_item_count, 3);
}

// Each container has its own entry rule and message. A refused click must leave both the mouse
// item and the source slot as they were, so the player can try another slot.
TEST_F(Containers, EntryRefusalsKeepTheItemHeld) {
  pcd->inventory[6] = make(plain_a);
  player_clicked_hotbar_or_inventory(6, false);
  player_clicked_ancient_bar(0, false);
  EXPECT_EQ(cs.messages.back(), 1417);
  player_clicked_equipment(1);
  EXPECT_EQ(cs.messages.back(), 137);
  player_clicked_refrigerator(0, false);
  EXPECT_EQ(cs.messages.back(), 1504);
  EXPECT_EQ(pcd->mouse_item_id, pcd->inventory[6]);
  player_clear_mouse_item(player);
  // The second ring slot needs a level above 24.
  pcd->equipment[5] = make(ring_a);
  player_clicked_equipment(5);
  // The level is lowered after the ring was taken, so the refusal comes from the second ring slot
  // and not from the take. At 24 the slot refuses with 137, and at 25 the same click moves the
  // ring from slot 5 to slot 6.
  player->level = 24;
  player_clicked_equipment(6);
  EXPECT_EQ(cs.messages.back(), 137);
  EXPECT_EQ(pcd->equipment[6], invalid_id);
  player->level = 25;
  player_clicked_equipment(6);
  EXPECT_NE(pcd->equipment[6], invalid_id);
  EXPECT_EQ(pcd->equipment[5], invalid_id);
  // A character-bound item never reaches the vault.
  pcd->inventory[9] = make(plain_b);
  record(pcd->inventory[9])->item_flags |= item_flag_character_bound;
  player_shift_rmb_inventory_at_vault(9);
  EXPECT_EQ(cs.messages.back(), 3450);
  EXPECT_EQ(account_vault_get_id(0), invalid_id);
  // A storage source whose panel closed moves nothing.
  pcd->bank[0] = make(plain_a);
  player_set_mouse_item(player, pcd->bank[0], false, mouse_item_from_bank, 0);
  // The panel closes after the item was taken, so the mouse item still names a bank slot the
  // player can no longer use. The move must look at the panel again and leave both ends alone.
  cs.panels_open = false;
  const std::string log = logged_asserts([&] { player_clicked_hotbar_or_inventory(20, false); });
  EXPECT_NE(log.find("ui_banker_is_active()"), std::string::npos);
  EXPECT_EQ(pcd->inventory[20], invalid_id);
  EXPECT_EQ(pcd->bank[0], pcd->mouse_item_id);
}

// The classes of a held item H and a target T that every entry rule of the pair accepts.
void classes_for(int32_t d, int32_t s, bool same, int32_t *h, int32_t *t) {
  // A restriction at either end decides the classes, since a held item that is exchanged has to be
  // accepted by both containers. With same set, both items share a class so they can stack;
  // without it they differ, so an exchange cannot turn into a merge.
  auto has = [&](int32_t loc) { return d == loc || s == loc; };
  if (has(mouse_item_from_equipment)) {
    *h = ring_a, *t = same ? ring_a : ring_b;
  } else if (has(mouse_item_from_ancient)) {
    *h = ancient_a, *t = same ? ancient_a : ancient_b;
  } else if (has(mouse_item_from_fridge)) {
    *h = meat_a, *t = same ? meat_a : meat_b;
  } else {
    *h = plain_a, *t = same ? plain_a : plain_b;
  }
}

// One row of the member table as plain numbers. The test fills its list from the same macro that
// defines the members, so a new row is tested without being written here.
struct member_case {
  int32_t op, destination, source;
};

TEST_F(Containers, EveryMemberMovesAsItsRowSays) {
  // clang-format off
  const member_case members[] = {
#define KVT_CONTAINER_CASE(prefix, op, d, s, rules) {op, mouse_item_from_##d, mouse_item_from_##s},
#define mouse_item_from_inv mouse_item_from_inventory
#define mouse_item_from_equip mouse_item_from_equipment
      KVT_CONTAINER_MEMBERS(KVT_CONTAINER_CASE)
#undef mouse_item_from_inv
#undef mouse_item_from_equip
#undef KVT_CONTAINER_CASE
  };
  // clang-format on
  int32_t checked = 0;
  for (const member_case &m : members) {
    // Each member gets its own world, matched by the TearDown at the end of the loop body. The
    // SetUp after the loop is needed because the framework runs TearDown once more when the test
    // ends.
    SetUp();
    const bool stacking = m.op == container_op_add_one || m.op == container_op_drop_one;
    int32_t hc, tc;
    classes_for(m.destination, m.source, stacking, &hc, &tc);
    const bool same = m.destination == m.source;
    // Source 5 is the first ring slot, which fits the rings picked for equipment moves. If source
    // and destination are the same container, the destination is the neighbouring slot (6, or 3
    // beside 2), so an item is never moved onto itself.
    const int32_t from = m.source == mouse_item_from_equipment ? 5 : 2;
    const int32_t slot = m.destination == mouse_item_from_equipment ? (same ? 6 : 5) : (same ? 3 : 4);
    // The altar takes one unit from an inventory stack even in a whole move. With 3 units, 1 goes
    // to the altar and the held id stays in the bag with 2.
    const bool split_one = m.destination == mouse_item_from_altar && m.source == mouse_item_from_inventory &&
                           m.op == container_op_to_empty;
    const int32_t h_count = stacking || split_one ? 3 : 1;
    const uint32_t h = make(hc, h_count);
    // Only a swap and an add-one need something in the clicked slot. The other two operations are
    // tried on an empty one.
    const uint32_t t = m.op == container_op_swap || m.op == container_op_add_one ? make(tc, 1) : invalid_id;
    pcd_data *p = pcd;
    // Writes the slot directly and so skips the entry rules. The vault goes through its setter,
    // because a vault item also has to carry the vault mark that the checks at the end of the loop
    // look for.
    auto put = [&](int32_t loc, int32_t at, uint32_t id) {
      if (loc == mouse_item_from_vault)
        account_vault_set_id(at, id);
      else if (loc == mouse_item_from_inventory)
        p->inventory[at] = id;
      else if (loc == mouse_item_from_equipment)
        p->equipment[at] = id;
      else if (loc == mouse_item_from_ancient)
        p->ancient_bar[at] = id;
      else if (loc == mouse_item_from_bank)
        p->bank[at] = id;
      else if (loc == mouse_item_from_altar)
        p->altar[at] = id;
      else
        p->fridge[at] = id;
    };
    put(m.source, from, h);
    if (t != invalid_id) put(m.destination, slot, t);
    player_set_mouse_item(player, h, false, m.source, from);
    const std::string name =
        std::to_string(m.op) + " to " + std::to_string(m.destination) + " from " + std::to_string(m.source);
    // The destination is given by the call, while the source comes from the mouse item set just
    // before. The slots are then read back through player_container_get, so the moves and the
    // reads must agree on what a slot is.
    EXPECT_TRUE(player_container_move(player, m.op, m.destination, slot)) << name;
    const uint32_t at_slot = player_container_get(player, m.destination, slot);
    const uint32_t at_from = player_container_get(player, m.source, from);
    switch (m.op) {
      case container_op_swap:
        EXPECT_EQ(at_slot, h) << name;
        EXPECT_EQ(at_from, t) << name;
        EXPECT_EQ(pcd->mouse_item_id, invalid_id) << name;
        break;
      case container_op_to_empty:
        if (split_one) {
          EXPECT_EQ(count(at_slot), 1) << name;
          EXPECT_EQ(at_from, h) << name;
          EXPECT_EQ(count(h), 2) << name;
        } else {
          EXPECT_EQ(at_slot, h) << name;
          EXPECT_EQ(at_from, invalid_id) << name;
        }
        EXPECT_EQ(pcd->mouse_item_id, invalid_id) << name;
        break;
      // The clicked stack grows from 1 to 2 and the held one falls from 3 to 2. The hand stays
      // full, and its count has to follow the stack.
      case container_op_add_one:
        EXPECT_EQ(count(t), 2) << name;
        EXPECT_EQ(count(h), 2) << name;
        EXPECT_EQ(pcd->mouse_item_id, h) << name;
        EXPECT_EQ(pcd->mouse_item_count, 2) << name;
        break;
      default:
        // Drop-one: the clicked slot holds a new item with one unit, not the held id, and the held
        // stack keeps the other 2 units.
        ASSERT_NE(at_slot, invalid_id) << name;
        EXPECT_NE(at_slot, h) << name;
        EXPECT_EQ(count(at_slot), 1) << name;
        EXPECT_EQ(count(h), 2) << name;
        EXPECT_EQ(pcd->mouse_item_id, h) << name;
    }
    // The mark follows the slot: whatever ends in a vault slot carries it, and whatever left the
    // vault for another container does not.
    if (m.destination == mouse_item_from_vault && at_slot != invalid_id) {
      EXPECT_TRUE(item_is_in_vault(at_slot)) << name;
    }
    if (m.source == mouse_item_from_vault && m.destination != mouse_item_from_vault && at_slot != invalid_id) {
      EXPECT_FALSE(item_is_in_vault(at_slot)) << name;
    }
    checked++;
    TearDown();
  }
  // The number of rows in the member table. It guards against a row disappearing unnoticed and has
  // to be changed when a row is added or removed.
  EXPECT_EQ(checked, 88);
  SetUp();
}

// Which item each resetting member resets: the held item H, the clicked item T, the unit split
// off H into the clicked slot, or none.
enum reset_kind { reset_none, reset_held, reset_target, reset_split };

// Checks the one detail in which the resetting members differ: which item is handed to the ancient
// reset. The wrapper records each id, so a reset of the wrong item, a second reset or a missing
// one all show up.
TEST_F(Containers, EveryResettingMemberResetsTheItemItsRowNames) {
  constexpr int32_t I = mouse_item_from_inventory, A = mouse_item_from_ancient, B = mouse_item_from_bank,
                    V = mouse_item_from_vault, L = mouse_item_from_altar;
  constexpr int32_t swap = container_op_swap, empty = container_op_to_empty, add = container_op_add_one,
                    drop = container_op_drop_one;
  struct reset_case {
    int32_t op, destination, source;
    bool half;     // swap and to_empty: taken in half (a stack of 4)
    int32_t held;  // add_one and drop_one: the units still held (3: one of many, 1: the last)
    reset_kind expected;
  };
  // clang-format off
  const reset_case cases[] = {
      // swap: an ancient leaving the bar, or the one it replaces there, before the exchange
      {swap, I, A, false, 1, reset_held},   {swap, B, A, false, 1, reset_held},
      {swap, V, A, false, 1, reset_held},   {swap, A, I, false, 1, reset_target},
      {swap, A, B, false, 1, reset_target}, {swap, A, V, false, 1, reset_target},
      {swap, A, L, false, 1, reset_target},
      // to_empty: the item now in the clicked slot, whole or the half split off
      {empty, I, A, false, 1, reset_held},  {empty, B, A, false, 1, reset_held},
      {empty, V, A, false, 1, reset_held},  {empty, I, A, true, 1, reset_split},
      {empty, B, A, true, 1, reset_split},  {empty, V, A, true, 1, reset_split},
      // add_one: the inventory and bank stacks after every unit; onto the vault, the stack still
      // on the ancient bar after each unit and nothing after the last
      {add, I, A, false, 3, reset_target},  {add, I, A, false, 1, reset_target},
      {add, B, A, false, 3, reset_target},  {add, B, A, false, 1, reset_target},
      {add, V, A, false, 3, reset_held},    {add, V, A, false, 1, reset_none},
      // drop_one: the held stack after a split into the inventory or the vault, the bank's unit
      // split or last, the last unit in the inventory, nothing for the last unit in the vault
      {drop, I, A, false, 3, reset_held},   {drop, I, A, false, 1, reset_held},
      {drop, B, A, false, 3, reset_split},  {drop, B, A, false, 1, reset_held},
      {drop, V, A, false, 3, reset_held},   {drop, V, A, false, 1, reset_none},
  };
  // clang-format on
  int32_t rows_that_reset = 0;
// Counts the table rows that carry the reset rule. The total is compared with the rows the cases
// cover, so a row that gains the rule without a case here makes the test fail.
#define KVT_CONTAINER_COUNT(prefix, op, d, s, rules) rows_that_reset += (rules & container_rule_reset) ? 1 : 0;
  KVT_CONTAINER_MEMBERS(KVT_CONTAINER_COUNT)
#undef KVT_CONTAINER_COUNT
  int32_t rows_seen = 0;
  for (const reset_case &c : cases) {
    SetUp();
    // Counts a row once. The half cases and those with 3 units held are second variants of a row
    // that is also listed whole or with 1 unit, so they add 0. The cases come to 7 swaps and 3
    // each of the other operations, 16 in all.
    rows_seen += c.half || c.held == 3 ? 0 : 1;
    const int32_t from = 2, slot = 4;
    const bool unit_op = c.op == add || c.op == drop;
    // The item on the ancient bar side is ancient_a and the other one ancient_b, so a swap has two
    // different classes. For add-one the target below is ancient_a as well, since only equal
    // classes stack. A half take uses 4 units so that the split gives a real stack.
    const uint32_t h = make(c.source == A ? ancient_a : ancient_b, unit_op ? c.held : (c.half ? 4 : 1));
    const bool with_target = c.op == swap || c.op == add;
    const uint32_t t =
        with_target ? make(c.op == add ? ancient_a : (c.destination == A ? ancient_a : ancient_b), 1) : invalid_id;
    auto put = [&](int32_t loc, int32_t at, uint32_t id) {
      if (loc == V)
        account_vault_set_id(at, id);
      else if (loc == I)
        pcd->inventory[at] = id;
      else if (loc == A)
        pcd->ancient_bar[at] = id;
      else if (loc == B)
        pcd->bank[at] = id;
      else
        pcd->altar[at] = id;
    };
    put(c.source, from, h);
    if (t != invalid_id) put(c.destination, slot, t);
    player_set_mouse_item(player, h, c.half, c.source, from);
    if (c.op == swap) pcd->mouse_item_stack_mode = stack_mode_none;  // the exchange, not the stacking
    const std::string name = std::to_string(c.op) + " to " + std::to_string(c.destination) + " from " +
                             std::to_string(c.source) + (c.half ? " half" : "") + " held " + std::to_string(c.held);
    // Cleared after the items are in place, so only resets made by the move itself are compared.
    cs.resets.clear();
    EXPECT_TRUE(player_container_move(player, c.op, c.destination, slot)) << name;
    const uint32_t now = player_container_get(player, c.destination, slot);
    std::vector<uint32_t> expected;
    if (c.expected == reset_held) expected = {h};
    if (c.expected == reset_target) expected = {t};
    // The split item did not exist before the move, so its id is read from the clicked slot. It
    // must be neither the held item nor empty before it can serve as the expected value.
    if (c.expected == reset_split) {
      ASSERT_NE(now, h) << name;
      ASSERT_NE(now, invalid_id) << name;
      expected = {now};
    }
    EXPECT_EQ(cs.resets, expected) << name;
    TearDown();
  }
  EXPECT_EQ(rows_seen, rows_that_reset);
  SetUp();
}

// Putting a stack onto another of its class fills the target first. 10 onto 95 gives 99 and leaves
// 6 in the source slot. 4 onto 95 fits exactly, so the source slot empties and the held item is
// deleted.
TEST_F(Containers, SwappingStacksMergesWhatFits) {
  pcd->inventory[6] = make(plain_a, 10);
  pcd->inventory[7] = make(plain_a, 95);
  player_clicked_hotbar_or_inventory(6, false);
  player_clicked_hotbar_or_inventory(7, false);
  EXPECT_EQ(count(pcd->inventory[6]), 6);
  EXPECT_EQ(count(pcd->inventory[7]), 99);
  record(pcd->inventory[6])->stack_count = 4;
  record(pcd->inventory[7])->stack_count = 95;
  const uint32_t held = pcd->inventory[6];
  player_clicked_hotbar_or_inventory(6, false);
  player_clicked_hotbar_or_inventory(7, false);
  EXPECT_EQ(pcd->inventory[6], invalid_id);
  EXPECT_TRUE(unit_of(held)->flags & unit_flag_delete);
  EXPECT_EQ(count(pcd->inventory[7]), 99);
}

// ---- socketing from the cursor ------------------------------------------------------------------

constexpr int32_t crystal_a = 229, crystal_b = 230;  // shape 1
constexpr int32_t crystal_c = 231;                   // shape 2

// Adds crystals with known shapes: two classes of shape 1, which fit the sockets made here, and
// one of shape 2, which does not. Crystals get a stack limit of 0, so clicking one onto another
// cannot merge them.
struct Sockets : Containers {
  void SetUp() override {
    Containers::SetUp();
    for (int32_t c : {crystal_a, crystal_b, crystal_c}) {
      row(c).crystal_shape = c == crystal_c ? 2 : 1;
      row(c).stack_count = 0;
    }
  }
  // Makes a crystal that passes the level check by default. A unique type of 0 means an ordinary
  // crystal, and two crystals count as the same unique type when this number is equal, whatever
  // their class.
  uint32_t crystal(int32_t c, uint32_t unique = 0, bool identified = true) {
    const uint32_t id = make(c);
    unit_of(id)->unit_class = c;  // the crystal roll may have chosen another of the family
    record(id)->identified = identified;
    record(id)->unique_crystal_type = (int32_t)unique;
    record(id)->level_required = 0;
    return id;
  }
  // An item of the class with sockets of shape 1, the given crystals in them.
  uint32_t socketed(int32_t item_class, int32_t sockets, std::initializer_list<uint32_t> crystals = {}) {
    const uint32_t id = make(item_class);
    item_custom_data *icd = record(id);
    icd->slot_shape = 1;
    icd->num_crystal_slots = sockets;
    icd->level_required = 0;
    for (uint32_t &c : icd->crystal_ids) c = invalid_id;
    int32_t i = 0;
    // Writes the ids directly, without the placement rules or a bounds check, so callers must not
    // pass more crystals than the array holds. An invalid_id in the list leaves that socket empty.
    for (uint32_t c : crystals) icd->crystal_ids[i++] = c;
    return id;
  }
};

TEST_F(Sockets, HeldCrystalGoesIntoTheClickedItem) {
  // A full item: the held crystal replaces socket 0 and the old crystal lands where it came from.
  const uint32_t old_crystal = crystal(crystal_a), held = crystal(crystal_b);
  pcd->inventory[6] = socketed(armor, 1, {old_crystal});
  pcd->inventory[7] = held;
  services.draws = 0;
  player_clicked_hotbar_or_inventory(7, false);
  player_clicked_hotbar_or_inventory(6, false);
  EXPECT_EQ(record(pcd->inventory[6])->crystal_ids[0], held);
  EXPECT_EQ(pcd->inventory[7], old_crystal);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
  // Taking the crystal plays 1, and the socketing plays 60 followed by 1. The random script at the
  // end of the file recognizes a socketing by the 60.
  EXPECT_EQ(cs.sounds, (std::vector<uint32_t>{1, 60, 1}));
  EXPECT_EQ(services.draws, 0);
  // An item without sockets: the click is an ordinary exchange.
  const uint32_t plain = make(ring_a);
  // Shape 0 turns the ring into an item without sockets. The two ids then simply change places
  // between slots 7 and 8.
  record(plain)->slot_shape = 0;
  pcd->inventory[8] = plain;
  player_clicked_hotbar_or_inventory(7, false);
  player_clicked_hotbar_or_inventory(8, false);
  EXPECT_EQ(pcd->inventory[8], old_crystal);
  EXPECT_EQ(pcd->inventory[7], plain);
}

// One refusal per row. A message of -1 means that the crystal has to go in, and worn_slot 0 means
// that no other item is worn, which works because equipment slot 0 is not used.
struct refusal_case {
  const char *what;
  bool equipment;
  int32_t crystal_class;
  bool identified;
  int32_t level_required;
  uint32_t unique;
  uint32_t unique_in_target;
  int32_t worn_slot;  // an equipped item holding a crystal of the unique type, 0 none
  int32_t message;    // -1: socketed
};

TEST_F(Sockets, RefusalsComeInTheirOrder) {
  // Several rows break more than one rule, which shows the order. The first crystal needs level 99
  // at player level 30, is unidentified and has the wrong shape, yet only 3369 appears. The same
  // crystal over a bag item gives 328, and once it is identified the shape gives 327.
  const refusal_case cases[] = {
      {"level before all, equipment only", true, crystal_c, false, 99, 0, 0, 0, 3369},
      {"level is not looked at in the bag", false, crystal_c, false, 99, 0, 0, 0, 328},
      {"unidentified before the shape", false, crystal_c, false, 0, 0, 0, 0, 328},
      {"shape", false, crystal_c, true, 0, 0, 0, 0, 327},
      {"unique type already in the item", false, crystal_a, true, 0, 7, 7, 0, 4176},
      {"unique type worn in slot 2", true, crystal_a, true, 0, 7, 0, 2, 4173},
      {"unique type worn in slot 5 does not count", true, crystal_a, true, 0, 7, 0, 5, -1},
      {"unique type worn in slot 2 does not block the bag", false, crystal_a, true, 0, 7, 0, 2, -1},
      {"ordinary crystal", true, crystal_a, true, 0, 0, 0, 0, -1},
  };
  for (const refusal_case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const uint32_t held = crystal(c.crystal_class, c.unique, c.identified);
    record(held)->level_required = c.level_required;
    // The crystal already inside is of another class but has the same unique type, so the refusal
    // must come from the type and not from equal classes.
    const uint32_t in_target = c.unique_in_target ? crystal(crystal_b, c.unique_in_target) : invalid_id;
    const uint32_t target = socketed(armor, 2, {in_target});
    if (c.worn_slot) {
      const uint32_t worn = socketed(ring_a, 1, {crystal(crystal_b, c.unique)});
      pcd->equipment[c.worn_slot] = worn;
    }
    if (c.equipment)
      pcd->equipment[1] = target;
    else
      pcd->inventory[6] = target;
    pcd->inventory[7] = held;
    player_clicked_hotbar_or_inventory(7, false);
    // Drops the sound of taking the crystal, so the refusal alone has to produce exactly one sound
    // 2.
    cs.sounds.clear();
    if (c.equipment)
      player_clicked_equipment(1);
    else
      player_clicked_hotbar_or_inventory(6, false);
    const uint32_t *sockets = record(target)->crystal_ids;
    if (c.message < 0) {
      EXPECT_TRUE(cs.messages.empty());
      EXPECT_EQ(sockets[c.unique_in_target ? 1 : 0], held);
      EXPECT_EQ(pcd->inventory[7], invalid_id);
      EXPECT_EQ(pcd->mouse_item_id, invalid_id);
    } else {
      EXPECT_EQ(cs.messages, (std::vector<int32_t>{c.message}));
      EXPECT_EQ(cs.sounds, (std::vector<uint32_t>{2}));
      // A refused crystal is still held and still lies in slot 7, and neither socket has changed.
      EXPECT_EQ(pcd->mouse_item_id, held);
      EXPECT_EQ(pcd->inventory[7], held);
      EXPECT_NE(sockets[0], held);
      EXPECT_NE(sockets[1], held);
    }
  }
  SetUp();
}

TEST_F(Sockets, VaultCrystalsKeepTheirMarks) {
  // From the bag into a vault item: the crystal takes the mark, the displaced one loses it.
  const uint32_t old_crystal = crystal(crystal_a), held = crystal(crystal_b);
  const uint32_t vault_item = socketed(armor, 1, {old_crystal});
  account_vault_set_id(3, vault_item);
  // The setter marked the crystal together with its holder, although the crystal stands in no
  // vault slot of its own.
  EXPECT_TRUE(item_is_in_vault(old_crystal));
  pcd->inventory[7] = held;
  player_clicked_hotbar_or_inventory(7, false);
  player_clicked_vault(3, false);
  EXPECT_TRUE(item_is_in_vault(held));
  EXPECT_FALSE(item_is_in_vault(old_crystal));
  EXPECT_EQ(pcd->inventory[7], old_crystal);
  // From one vault slot into the vault item: the crystal stays marked, its slot empties.
  const uint32_t vault_crystal = crystal(crystal_a);
  account_vault_set_id(4, vault_crystal);
  player_clicked_vault(4, false);
  // The vault item's only socket is filled with the crystal from the bag, so this is an exchange:
  // the crystal from slot 4 goes in, and the one it displaces lands in slot 4. Both stay within
  // the vault and both keep their marks.
  player_clicked_vault(3, false);
  EXPECT_EQ(record(vault_item)->crystal_ids[0], vault_crystal);
  EXPECT_TRUE(item_is_in_vault(vault_crystal));
  EXPECT_EQ(account_vault_get_id(4), held);
  EXPECT_TRUE(item_is_in_vault(held));
  // A vault crystal held over a bank item does nothing at all.
  pcd->bank[0] = socketed(armor, 1);
  player_clicked_vault(4, false);
  cs.sounds.clear();
  // The bank item has a free socket of the right shape, so nothing but the rule for vault items
  // held over the bank stops this. It must stop silently: no report, no sound, no change, and the
  // crystal still held.
  const std::string log = logged_asserts([&] { player_clicked_bank(0, false); });
  EXPECT_TRUE(log.empty()) << log;
  EXPECT_TRUE(cs.sounds.empty());
  EXPECT_EQ(record(pcd->bank[0])->crystal_ids[0], invalid_id);
  EXPECT_EQ(pcd->mouse_item_id, held);
}

TEST_F(Sockets, RightClickTakesTheFirstCrystalOut) {
  const uint32_t first = crystal(crystal_a), second = crystal(crystal_b);
  // Socket 0 is empty on purpose. The first crystal is the one in the lowest filled socket, here
  // socket 1, and taking it out must not move the one in socket 2.
  const uint32_t item = socketed(armor, 3, {invalid_id, first, second});
  pcd->inventory[6] = item;
  // A full bag: 138, the crystals stay.
  for (int32_t i = 0; i < num_inventory_slots; i++)
    if (pcd->inventory[i] == invalid_id) pcd->inventory[i] = make(plain_a);
  player_rmb_hotbar_or_inventory(6);
  EXPECT_EQ(cs.messages, (std::vector<int32_t>{138}));
  EXPECT_EQ(record(item)->crystal_ids[1], first);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
  // With room the first crystal comes out onto the cursor, held from its new bag slot; the
  // socket was emptied before the crystal entered the bag.
  pcd->inventory[20] = invalid_id;
  // From here on the wrapper looks for the added id in this item's sockets at the moment of the
  // add. If the socket were emptied only afterwards, the crystal would stand in two places for a
  // while, and the flag checked below would be set.
  cs.socket_watch = item;
  player_rmb_hotbar_or_inventory(6);
  EXPECT_FALSE(cs.added_while_socketed);
  // Slot 20 is the only free one, so the crystal has to land there, and the mouse item must name
  // that slot as its source rather than the socket.
  EXPECT_EQ(pcd->inventory[20], first);
  EXPECT_EQ(pcd->mouse_item_id, first);
  EXPECT_EQ(pcd->mouse_item_from_location, mouse_item_from_inventory);
  EXPECT_EQ(pcd->mouse_item_from_index, 20);
  EXPECT_EQ(record(item)->crystal_ids[1], invalid_id);
  EXPECT_EQ(record(item)->crystal_ids[2], second);
  EXPECT_EQ(cs.sounds.back(), 1u);
}

TEST_F(Sockets, BadSocketRecordsReadNothingPastTheSockets) {
  // Counts and ids out of range, as a damaged save or the other machine may send them.
  const int32_t counts[] = {-5, 0, 4, 1000};
  // A negative count, zero, and two counts larger than the sockets made elsewhere in this file.
  // The same number is written into the worn item and the item under test.
  for (int32_t n : counts) {
    SCOPED_TRACE(n);
    SetUp();
    const uint32_t worn = socketed(ring_a, 1);
    record(worn)->num_crystal_slots = n;
    record(worn)->crystal_ids[0] = 0x7FFFFFF0u;  // no unit
    pcd->equipment[2] = worn;
    const uint32_t item = socketed(armor, 1);
    record(item)->num_crystal_slots = n;
    // Fills each entry with a real crystal of unique type 9. If the count is positive a search
    // must find that type, and if it is 0 or less it must not look at any entry.
    for (uint32_t &c : record(item)->crystal_ids) c = crystal(crystal_a, 9);
    logged_asserts([&] {
      EXPECT_FALSE(player_check_equipment_item_for_equipped_unique_crystals(player, item, nullptr));
      const int32_t bad_slot = 40;
      EXPECT_FALSE(player_check_equipment_item_for_equipped_unique_crystals(player, item, &bad_slot));
      // Expected to allow the crystal only for -5 and 0, where no socket is looked at. With 4 and
      // 1000 the type 9 inside is found and the answer is no. The id without a unit on the next
      // line is refused for each of the counts.
      EXPECT_EQ(check_ok_to_slot_item_with_unique_crystal(player, item, crystal(crystal_a, 9)), n <= 0);
      EXPECT_FALSE(check_ok_to_slot_item_with_unique_crystal(player, item, 0x7FFFFFF0u));
    });
    EXPECT_EQ(pcd->equipment[2], worn);
  }
  SetUp();
}

// ---- bank and vault slots -----------------------------------------------------------------------

TEST_F(Containers, ShiftRightClickFillsStacksThenTheBag) {
  // Expected end of one quick move. The stack of 20 first tops up 95 and 90 to 99 each, which
  // takes 4 and 9, so 7 units are left to find a slot or to stay in the bank.
  struct quick_case {
    const char *what;
    bool bag_full;
    int32_t left_in_bank;  // -1 the slot ends empty
    int32_t free_slot;     // where the rest went, -1 nowhere
    int32_t message;
  } cases[] = {
      {"stacks with room 4 and 9, then the first bag slot", false, -1, 6, -1},
      {"no empty slot: the rest stays", true, 7, -1, 138},
  };
  for (const quick_case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    pcd->inventory[0] = make(plain_a, 95);
    pcd->inventory[1] = make(plain_a, 90);
    if (c.bag_full)
      for (int32_t i = 2; i < num_inventory_slots; i++) pcd->inventory[i] = make(ring_a);
    const uint32_t stack = make(plain_a, 20);
    pcd->bank[10] = stack;
    services.draws = 0;
    // The rest moves as the original item, so the bank's id is expected in slot 6. In the full-bag
    // case the same id stays in the bank with 7 units and message 138 appears. Either way the
    // units that fitted have already gone.
    player_rmb_at_bank(10, true);
    EXPECT_EQ(count(pcd->inventory[0]), 99);
    EXPECT_EQ(count(pcd->inventory[1]), 99);
    if (c.left_in_bank < 0) {
      EXPECT_EQ(pcd->bank[10], invalid_id);
      EXPECT_EQ(pcd->inventory[c.free_slot], stack);
      EXPECT_EQ(count(stack), 7);
      EXPECT_EQ(pcd->inventory[2], invalid_id);  // the bag before the hotbar
    } else {
      EXPECT_EQ(pcd->bank[10], stack);
      EXPECT_EQ(count(stack), c.left_in_bank);
    }
    EXPECT_EQ(cs.messages, c.message < 0 ? std::vector<int32_t>{} : std::vector<int32_t>{c.message});
    // The quick move does not pass through the cursor: nothing is held afterwards.
    EXPECT_EQ(pcd->mouse_item_id, invalid_id);
    EXPECT_EQ(services.draws, 0);
  }
  SetUp();
}

TEST_F(Containers, BankAndVaultClicks) {
  // Half mode from the bank: a right click on an empty slot does nothing, a left click splits.
  pcd->bank[0] = make(plain_a, 9);
  player_clicked_bank(0, true);
  EXPECT_EQ(pcd->mouse_item_stack_mode, stack_mode_half);
  player_rmb_at_bank(1, false);
  EXPECT_EQ(pcd->bank[1], invalid_id);
  player_clicked_bank(1, false);
  // Half of 9 rounds down, so 4 go to the clicked slot and 5 stay in the source.
  EXPECT_EQ(count(pcd->bank[1]), 4);
  EXPECT_EQ(count(pcd->bank[0]), 5);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
  // A slot beyond the opened pages is refused.
  pcd->num_banking_slots = 30;
  const std::string log = logged_asserts([&] { player_clicked_bank(40, false); });
  EXPECT_NE(log.find("bank_slot < pcd->num_banking_slots"), std::string::npos);
  // A vault item held over the bank does nothing and plays nothing.
  const uint32_t vault_item = make(plain_b, 3);
  account_vault_set_id(2, vault_item);
  player_clicked_vault(2, false);
  cs.sounds.clear();
  // Tried on an empty slot, on a filled one and with the right button. The item can leave the
  // vault only through another container, such as bag slot 12 below.
  player_clicked_bank(5, false);
  player_clicked_bank(0, false);
  player_rmb_at_bank(5, false);
  EXPECT_TRUE(cs.sounds.empty());
  EXPECT_EQ(pcd->bank[5], invalid_id);
  EXPECT_EQ(pcd->mouse_item_id, vault_item);
  // Taken into the bag it loses the vault mark and becomes the player's.
  player_clicked_hotbar_or_inventory(12, false);
  EXPECT_EQ(pcd->inventory[12], vault_item);
  EXPECT_FALSE(item_is_in_vault(vault_item));
  EXPECT_EQ(record(vault_item)->player_id, player->id);
  EXPECT_EQ(account_vault_get_id(2), invalid_id);
  // A right click uses up a consumable bank item and empties its slot.
  cs.consumable = true;
  const uint32_t potion = make(plain_b, 1);
  pcd->bank[7] = potion;
  player_rmb_at_bank(7, false);
  EXPECT_EQ(pcd->bank[7], invalid_id);
  EXPECT_TRUE(unit_of(potion)->flags & unit_flag_delete);
}

TEST_F(Containers, BoundItemsNeverReachTheVault) {
  // The ways to a vault slot: whole or one unit from the bag, and from the two other containers
  // that can hold a bound item here. Each is tried on an empty slot and on a taken one.
  struct bound_case {
    const char *what;
    int32_t from;  // location of the bound item
    bool one_unit;
  } cases[] = {
      {"from the bag, whole", mouse_item_from_inventory, false},
      {"from the bag, one unit", mouse_item_from_inventory, true},
      {"from the ancient bar", mouse_item_from_ancient, false},
      {"from the equipment", mouse_item_from_equipment, false},
  };
  for (const bound_case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    const int32_t item_class = c.from == mouse_item_from_ancient     ? ancient_a
                               : c.from == mouse_item_from_equipment ? ring_a
                                                                     : plain_a;
    const uint32_t bound = make(item_class, c.from == mouse_item_from_equipment ? 1 : 3);
    record(bound)->item_flags |= item_flag_character_bound;
    const int32_t slot = c.from == mouse_item_from_equipment ? 5 : 0;
    if (c.from == mouse_item_from_inventory) pcd->inventory[slot] = bound;
    if (c.from == mouse_item_from_ancient) pcd->ancient_bar[slot] = bound;
    if (c.from == mouse_item_from_equipment) pcd->equipment[slot] = bound;
    player_set_mouse_item(player, bound, false, c.from, slot);
    for (int32_t target : {0, 1}) {
      // The exchange item has the class of the bound one, so neither a merge nor a swap may slip
      // past the refusal.
      if (target == 1) account_vault_set_id(1, make(item_class));  // an exchange, refused alike
      if (c.one_unit)
        player_rmb_at_vault(target, false);
      else
        player_clicked_vault(target, false);
      EXPECT_EQ(cs.messages.back(), 3450);
    }
    EXPECT_EQ(account_vault_get_id(0), invalid_id);
    EXPECT_FALSE(item_is_in_vault(bound));
    EXPECT_EQ(pcd->mouse_item_id, bound);
  }
  SetUp();
}

// Clicks the same leveling ancient twice. The first click makes a held copy if the ancient is
// unlocked, and the second must be refused without making another or replacing the held one.
TEST_F(Containers, LevelingAncientCopies) {
  struct ancient_case {
    const char *what;
    uint32_t flags;
    int32_t free_slots;
    // A locked ancient gives 3849 both times. An unlocked one says nothing at first and then 141,
    // because the copy is held. With a single free slot the first copy fills it, so the second
    // click meets both refusals and must report the full bag, 138.
    std::vector<int32_t> messages;  // of the two clicks
    int32_t copies;
  } cases[] = {
      {"locked", 0, 10, {3849, 3849}, 0},
      {"two clicks, the first copy still held", 1u << 2, 10, {141}, 1},
      {"one free slot: the free-slot check comes first", 1u << 2, 1, {138}, 1},
  };
  for (const ancient_case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    uint32_t flags[8] = {};
    // Word 3 belongs to the first click argument and bit 2 to the second, so 1u << 2 unlocks just
    // the ancient that is clicked.
    flags[3] = c.flags;
    account_load_ancient_flags(flags);
    // Fills the bag from the end and leaves slots 0 to free_slots - 1 empty.
    for (int32_t i = c.free_slots; i < num_inventory_slots; i++) pcd->inventory[i] = make(ring_a);
    player_clicked_vault_ancient(3, 2);
    const uint32_t copy = pcd->mouse_item_id;
    player_clicked_vault_ancient(3, 2);
    EXPECT_EQ(cs.messages, c.messages);
    EXPECT_EQ(pcd->mouse_item_id, copy);
    if (c.copies == 1) {
      ASSERT_NE(copy, invalid_id);
      // The class comes from the wrapped lookup, which answers 600.
      EXPECT_EQ(item_get_class(copy), ancient_a);
      EXPECT_EQ(pcd->mouse_item_from_location, mouse_item_from_inventory);
      EXPECT_EQ(pcd->inventory[pcd->mouse_item_from_index], copy);
    } else {
      EXPECT_EQ(copy, invalid_id);
    }
  }
  SetUp();
}

// ---- cursor actions and the ends of the held item -----------------------------------------------

TEST_F(Containers, CursorActionsOnSlots) {
  // One use of a targeting cursor on one slot. The location numbers are those of the mouse item
  // sources and also the index into the slots array below: 1 inventory, 2 equipment, 3 ancient
  // bar, 4 bank.
  struct action_case {
    const char *what;
    int32_t cursor;
    void (*act)(int32_t);
    int32_t location, slot;
    bool item;
    std::vector<uint32_t> sounds;
    bool placing_ends;
    int32_t cursor_after;  // the use itself leaves the cursor as it was
  } cases[] = {
      {"identify a hotbar slot", cursor_type_identify, player_attempt_identify_inventory, 1, 3, true, {73}, true, 1},
      {"identify a bag slot", cursor_type_identify, player_attempt_identify_inventory, 1, 20, true, {73}, false, 1},
      {"identify a bank slot", cursor_type_identify, player_attempt_identify_bank, 4, 2, true, {}, false, 1},
      {"identify an empty slot cancels",
       cursor_type_identify,
       player_attempt_identify_inventory,
       1,
       21,
       false,
       {},
       false,
       0},
      {"enchant a hotbar slot", cursor_type_enchant, player_attempt_enchant_inventory, 1, 0, true, {67}, true, 3},
      {"enchant a bank slot", cursor_type_enchant, player_attempt_enchant_bank, 4, 0, true, {67}, false, 3},
      {"enchant equipment", cursor_type_enchant, player_attempt_enchant_equipment, 2, 7, true, {67}, true, 3},
      {"enchant an empty bank slot cancels",
       cursor_type_enchant,
       player_attempt_enchant_bank,
       4,
       9,
       false,
       {},
       false,
       0},
      {"unbind an ancient", cursor_type_unbind, player_attempt_unbind_ancient, 3, 1, true, {}, false, 4},
      {"unbind an empty slot cancels", cursor_type_unbind, player_attempt_unbind_inventory, 1, 30, false, {}, false, 0},
      {"composter on an empty slot keeps its cursor",
       cursor_type_composter,
       player_attempt_composting_bank,
       4,
       3,
       false,
       {},
       false,
       2},
  };
  for (const action_case &c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    uint32_t id = invalid_id;
    if (c.item) {
      id = make(c.location == mouse_item_from_equipment ? ring_a : c.location == 3 ? ancient_a : plain_a);
      if (c.location == mouse_item_from_equipment) record(id)->level_required = 0;
      uint32_t *slots[] = {nullptr, pcd->inventory, pcd->equipment, pcd->ancient_bar, pcd->bank};
      slots[c.location][c.slot] = id;
    }
    // An unrelated item is held from slot 40 throughout, which makes it visible whether the use
    // ends the placing. The table expects that for hotbar slots and equipment, but not for the
    // bag, the bank or the ancient bar.
    pcd->inventory[40] = make(plain_b);
    player_set_mouse_item(player, pcd->inventory[40], false, mouse_item_from_inventory, 40);
    ui_set_cursor_type(c.cursor);
    cs.sounds.clear();
    c.act(c.slot);
    EXPECT_EQ(cs.sounds, c.sounds);
    // On an empty slot the use must not be called at all. The cursor then goes back to 0, except
    // for the composter, which stays active.
    EXPECT_EQ(cs.used, c.item ? std::vector<uint32_t>{id} : std::vector<uint32_t>{});
    EXPECT_EQ(pcd->mouse_item_id == invalid_id, c.placing_ends);
    EXPECT_EQ(ui_get_cursor_type(), c.cursor_after);
  }
  SetUp();
  // A failed use plays nothing; a wrong cursor or slot is refused by the checks.
  cs.use_takes = false;
  pcd->inventory[3] = make(plain_a);
  ui_set_cursor_type(cursor_type_identify);
  player_attempt_identify_inventory(3);
  EXPECT_TRUE(cs.sounds.empty());
  const std::string log = logged_asserts([&] {
    player_attempt_enchant_inventory(3);
    ui_set_cursor_type(cursor_type_enchant);
    player_attempt_enchant_equipment(8);
  });
  EXPECT_NE(log.find("cursor_get_type() == cursor_type_enchant"), std::string::npos);
  EXPECT_NE(log.find("equipment_slot_hat"), std::string::npos);
  EXPECT_EQ(cs.used.size(), 1u);
  ui_set_cursor_type(0);
}

// Uses that take an item away must also clear the slot it lay in. The crops leave the vault slot
// and lose the mark, while meat that cannot be composted stays put with message 1459.
TEST_F(Containers, CompostAndUsedUpScrolls) {
  // A vault item that becomes compost empties its slot and loses the mark.
  row(plain_b).is_crop = 1;
  const uint32_t crops = item_new(world_main, plain_b, 12, 12, 5, 0);
  account_vault_set_id(6, crops);
  ui_set_cursor_type(cursor_type_composter);
  player_attempt_composting_vault(6);
  EXPECT_EQ(account_vault_get_id(6), invalid_id);
  EXPECT_FALSE(item_is_in_vault(crops));
  // One that stays: 1459.
  pcd->fridge[2] = make(meat_a);
  player_attempt_composting_refrigerator(2);
  EXPECT_EQ(cs.messages.back(), 1459);
  EXPECT_NE(pcd->fridge[2], invalid_id);
  ui_set_cursor_type(0);
  // A used-up scroll leaves the first slot holding it, also on a bank page not yet opened.
  const uint32_t scroll = make(plain_a);
  pcd->bank[300] = scroll;
  player_remove_item_from_inv_or_bank(scroll);
  EXPECT_EQ(pcd->bank[300], invalid_id);
  // The same id is put into two slots to show the order of the search: the bag is looked at first,
  // and only that one slot is cleared.
  pcd->inventory[9] = scroll;
  pcd->bank[1] = scroll;
  player_remove_item_from_inv_or_bank(scroll);
  EXPECT_EQ(pcd->inventory[9], invalid_id);
  EXPECT_EQ(pcd->bank[1], scroll);
  pcd->bank[1] = invalid_id;
  // With the id in neither place, the removal reports it instead of returning quietly.
  EXPECT_NE(logged_asserts([&] { player_remove_item_from_inv_or_bank(scroll); }).find("found"), std::string::npos);
}

TEST_F(Containers, WhereTheHeldItemEnds) {
  row(plain_a).can_trash = 1;
  // Half of 9 thrown away: 4 go, 5 stay in the source slot, no longer held.
  pcd->inventory[6] = make(plain_a, 9);
  player_clicked_hotbar_or_inventory(6, true);
  EXPECT_TRUE(player_has_mouse_item());
  player_trash_mouse_item();
  EXPECT_EQ(count(pcd->inventory[6]), 5);
  EXPECT_FALSE(player_has_mouse_item());
  EXPECT_EQ(cs.sounds.back(), 32u);
  // From the bank after its panel closed: reported, nothing changes.
  pcd->bank[3] = make(plain_a, 2);
  player_clicked_bank(3, false);
  // The panel check applies to trashing too. The panel is opened again afterwards so that the rest
  // of the test can use the storage.
  cs.panels_open = false;
  EXPECT_NE(logged_asserts([&] { player_trash_mouse_item(); }).find("ui_banker_is_active()"), std::string::npos);
  EXPECT_EQ(count(pcd->bank[3]), 2);
  EXPECT_TRUE(player_has_mouse_item());
  cs.panels_open = true;
  player_clear_mouse_item(player);
  // No block type: the error sound and it stays held; a block item from the refrigerator is not
  // converted, but the placing ends.
  player_clicked_hotbar_or_inventory(6, false);
  cs.sounds.clear();
  // The item has no block type, so the conversion is refused with sound 2 and it stays held. The
  // refrigerator case that follows ends differently: the placing stops, but the 20 blocks remain
  // and no block is added.
  player_to_block_mouse_item();
  EXPECT_EQ(cs.sounds, (std::vector<uint32_t>{2}));
  EXPECT_TRUE(player_has_mouse_item());
  player_clear_mouse_item(player);
  pcd->fridge[0] = make(block_item, 20);
  player_set_mouse_item(player, pcd->fridge[0], false, mouse_item_from_fridge, 0);
  player_to_block_mouse_item();
  EXPECT_FALSE(player_has_mouse_item());
  EXPECT_EQ(count(pcd->fridge[0]), 20);
  EXPECT_TRUE(cs.block_adds.empty());
  // A bound item to the world: 4298, still held. An unbound vault item drops at the player's
  // feet, the vault slot empty, the item unmarked and without owner.
  const uint32_t bound = make(ring_a);
  record(bound)->item_flags |= item_flag_character_bound;
  pcd->inventory[8] = bound;
  player_clicked_hotbar_or_inventory(8, false);
  // A bound item may not leave the player, and the refusal must come before the slot is touched.
  // The unbound item from the vault shows the full path: slot cleared, mark removed, owner
  // removed, placed in the player's world.
  player_to_world_mouse_item();
  EXPECT_EQ(cs.messages.back(), 4298);
  EXPECT_EQ(pcd->mouse_item_id, bound);
  player_clear_mouse_item(player);
  const uint32_t vault_item = make(ring_a);
  account_vault_set_id(5, vault_item);
  player_clicked_vault(5, false);
  player_to_world_mouse_item();
  EXPECT_FALSE(player_has_mouse_item());
  EXPECT_EQ(account_vault_get_id(5), invalid_id);
  EXPECT_FALSE(item_is_in_vault(vault_item));
  EXPECT_TRUE(record(vault_item)->in_world);
  EXPECT_EQ(record(vault_item)->player_id, invalid_id);
  EXPECT_EQ(unit_of(vault_item)->world_id, player->world_id);
}

TEST_F(Containers, BadMouseRecordsActAsNothing) {
  // Held-item fields of a damaged record: every end and storage click reports and writes nothing.
  struct bad_case {
    // The held item lies in bag slot 6, and none of these pairs names that slot. Some use a
    // location that does not exist, some an index outside the container, and some a slot that is
    // real but holds nothing.
    int32_t location, index;
  } cases[] = {{0, 0},
               {-3, 2},
               {42, 0},
               {mouse_item_from_vault, 31},
               {mouse_item_from_vault, -1},
               {mouse_item_from_bank, 359},
               {mouse_item_from_inventory, 46},
               {mouse_item_from_equipment, 0}};
  for (const bad_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.location << "/" << c.index);
    SetUp();
    row(plain_a).can_trash = 1;
    const uint32_t held = make(plain_a, 4);
    pcd->inventory[6] = held;
    // The record is written by hand, as player_set_mouse_item would not be the source of such
    // values. Id, mode and count are plausible, so only the source pair can give it away.
    pcd->mouse_item_id = held;
    pcd->mouse_item_stack_mode = stack_mode_full;
    pcd->mouse_item_count = 4;
    pcd->mouse_item_from_location = c.location;
    pcd->mouse_item_from_index = c.index;
    // Each call has to compare the named source slot with the held id before it writes. The
    // reports are captured and not compared, since what counts is that the item, its count and the
    // target slots are unchanged.
    logged_asserts([&] {
      player_clicked_bank(0, false);
      player_rmb_at_bank(0, false);
      player_clicked_vault(0, false);
      player_rmb_at_vault(0, false);
      player_trash_mouse_item();
      player_to_world_mouse_item();
    });
    EXPECT_EQ(pcd->inventory[6], held);
    EXPECT_EQ(count(held), 4);
    EXPECT_EQ(pcd->bank[0], invalid_id);
    EXPECT_EQ(account_vault_get_id(0), invalid_id);
    EXPECT_FALSE(record(held)->in_world);
  }
  SetUp();
  // A bank size beyond the 360 slots, or below 0: no slot past the bank is read or written.
  for (int32_t size : {5000, -7}) {
    SCOPED_TRACE(size);
    pcd->num_banking_slots = size;
    pcd->inventory[6] = make(plain_a, 3);
    logged_asserts([&] {
      // Slots just past the end, further past it and below 0, tried with a left click, a quick
      // move and an identify. With a size of 5000 a check against num_banking_slots alone would
      // let 360 and 400 through.
      for (int32_t slot : {360, 400, -1}) {
        player_clicked_bank(slot, false);
        player_rmb_at_bank(slot, true);
        ui_set_cursor_type(cursor_type_identify);
        player_attempt_identify_bank(slot);
      }
      player_clicked_hotbar_or_inventory(6, false);
      player_clicked_bank(400, false);
    });
    EXPECT_TRUE(cs.used.empty());
    // The take from the bag was valid, and the click on slot 400 must not have moved it. The mouse
    // item still names the inventory.
    EXPECT_EQ(pcd->mouse_item_from_location, mouse_item_from_inventory);
    player_clear_mouse_item(player);
    ui_set_cursor_type(0);
  }
}

// ---- the random click script --------------------------------------------------------------------

// Every live item stands in exactly one slot, one socket of such an item, or the world; an item
// carries the vault mark exactly while it (or the item whose socket holds it) stands in a vault
// slot; units of each class plus the block counts stay as they were, except across the steps
// that create or destroy items on purpose (trash, compost, leveling ancients), after which they
// are counted again. Crystals whose holder was thrown away go with it.
struct invariant_checker {
  // Gives the checker the player and pcd. The checker lives within one fixture state, so SetUp
  // must not be called while it is in use.
  Containers *t;
  std::map<int32_t, int64_t> units_before;
  std::map<uint32_t, uint32_t> holder;  // crystal -> the item whose socket held it at the last check
  // Crystals that left the game with their holder. They may still be on the item lists, so they
  // are skipped in the unit sums and in the search for lost items from then on.
  std::set<uint32_t> gone_with_holder;

  // Adds up the units per class over both item lists. An item with count 0 counts as 1, since it
  // does not stack. The block count is added to the block item's class, so drawing 50 of 300
  // blocks gives 250 + 50 and the sum is unchanged.
  std::map<int32_t, int64_t> units() const {
    std::map<int32_t, int64_t> u;
    for (unit *list : {item_active_list, item_inactive_list})
      for (unit *i = list; i; i = i->type_next) {
        if (gone_with_holder.count(i->id)) continue;
        const int32_t n = Containers::count(i->id);
        u[i->unit_class] += n > 0 ? n : 1;
      }
    u[block_item] += t->pcd->block_inventory[block_type];
    return u;
  }

  static bool dead(uint32_t id) {
    // The range check comes before the lookup, and the type is tested because an id may by now
    // belong to another kind of unit.
    unit *u = id < (uint32_t)unit_hash_size ? unit_from_id(id) : nullptr;
    return !u || u->unit_type != unit_type_item || (u->flags & unit_flag_delete);
  }

  // Runs in stages that build on each other: walk the slots, check the held item, add the world,
  // look for items seen nowhere, compare vault marks, and last compare the units. A fatal failure
  // stops it early, since later stages would only repeat the first error.
  void check(int step, bool recount = false) {
    std::set<uint32_t> seen, marked;
    std::map<uint32_t, uint32_t> now_holder;
    // A std::function because it calls itself for the crystals in an item's sockets. They inherit
    // the vault argument, so a crystal inside a vault item is expected to be marked too. An ASSERT
    // leaves only this lambda, which is why check asks HasFatalFailure afterwards.
    std::function<void(uint32_t, const char *, bool)> see = [&](uint32_t id, const char *where, bool vault) {
      if (id == invalid_id) return;
      ASSERT_TRUE(seen.insert(id).second) << "step " << step << ": id " << id << " twice, in " << where;
      unit *u = unit_from_id(id);
      ASSERT_TRUE(u && u->unit_type == unit_type_item) << "step " << step << ": dead id in " << where;
      ASSERT_FALSE(u->flags & unit_flag_delete) << "step " << step << ": deleted item in " << where;
      if (vault) marked.insert(id);
      const uint32_t *sockets = item_get_crystal_id_list(id);
      for (int32_t k = 0; sockets && k < max_crystal_slots; k++)
        if (sockets[k] != invalid_id) {
          now_holder[sockets[k]] = id;
          see(sockets[k], "a socket", vault);
        }
    };
    const pcd_data *p = t->pcd;
    for (uint32_t id : p->inventory) see(id, "inventory", false);
    // Starts at 1, as equipment slot 0 is not used.
    for (int32_t i = 1; i < num_equipment_slots; i++) see(p->equipment[i], "equipment", false);
    for (uint32_t id : p->ancient_bar) see(id, "ancient bar", false);
    for (int32_t i = 0; i < p->num_banking_slots; i++) see(p->bank[i], "bank", false);
    for (uint32_t id : p->altar) see(id, "altar", false);
    for (uint32_t id : p->fridge) see(id, "fridge", false);
    for (int32_t i = 0; i < num_vault_slots; i++) see(account_vault_get_id(i), "vault", true);
    if (testing::Test::HasFatalFailure()) return;
    if (p->mouse_item_id != invalid_id) {
      ASSERT_TRUE(seen.count(p->mouse_item_id)) << "step " << step << ": the held item lies in no slot";
      // Being in some slot is not enough: the slot named by the mouse item must hold exactly the
      // held id. Otherwise putting it down would clear the wrong slot.
      ASSERT_EQ(player_container_get(t->player, p->mouse_item_from_location, p->mouse_item_from_index),
                p->mouse_item_id)
          << "step " << step;
    }
    for (unit *list : {item_active_list, item_inactive_list})
      for (unit *i = list; i; i = i->type_next)
        if (Containers::record(i->id)->in_world) see(i->id, "the world", false);
    if (testing::Test::HasFatalFailure()) return;
    for (unit *list : {item_active_list, item_inactive_list})
      for (unit *i = list; i; i = i->type_next) {
        // What remains here is a live item found in no slot, socket or place in the world. It is
        // accepted only if the last check saw it in a socket whose holder has since died; any
        // other is reported as lost.
        if (seen.count(i->id) || gone_with_holder.count(i->id)) continue;
        auto was = holder.find(i->id);
        if (was != holder.end() && dead(was->second)) {
          gone_with_holder.insert(i->id);  // its holder was thrown away or composted
          continue;
        }
        ADD_FAILURE() << "step " << step << ": item " << i->id << " lost";
        return;
      }
    for (unit *list : {item_active_list, item_inactive_list})
      for (unit *i = list; i; i = i->type_next) {
        if (gone_with_holder.count(i->id)) continue;
        const bool has_mark = Containers::record(i->id)->item_flags & item_flag_in_vault;
        // Tests both directions: an unmarked item in the vault fails, and so does a marked one
        // outside it.
        ASSERT_EQ(has_mark, marked.count(i->id) == 1) << "step " << step << ": vault mark of item " << i->id;
      }
    // Stored only now, because the search above needs the sockets as they were one step earlier.
    holder = now_holder;
    // For steps that destroy or create on purpose, the new sums become the base. The comparison
    // below is then trivially true, but the slot and mark checks above have still been made.
    if (recount) units_before = units();
    ASSERT_EQ(units(), units_before) << "step " << step;
  }
};

TEST_F(Containers, RandomClickScriptLosesAndDuplicatesNothing) {
  // A fixed seed, so a failure comes back at the same step number. Adding, removing or reordering
  // a call of next changes everything after it, including how often the rare cases are reached.
  uint32_t lcg = 20261217u;
  auto next = [&](uint32_t n) {
    lcg = lcg * 1664525u + 1013904223u;
    // The lowest bits of such a generator, which works modulo a power of two, repeat after a short
    // period, so they are shifted out before the remainder is taken.
    return (lcg >> 8) % n;
  };
  constexpr int32_t crystal_a = 229, crystal_b = 230;
  for (int32_t c : {crystal_a, crystal_b}) row(c).stack_count = 0;
  for (int32_t c : {plain_a, ring_a, armor, crystal_a, block_item}) row(c).can_trash = 1;
  row(plain_b).is_crop = 1;
  const int32_t classes[] = {plain_a, plain_b, ring_a, ring_b,     ancient_a, ancient_b,
                             meat_a,  meat_b,  armor,  block_item, crystal_a, crystal_b};
  // Spreads up to 40 items over five containers. Fewer may remain, because an item that meets a
  // taken slot or an entry rule is deleted again below.
  for (int32_t i = 0; i < 40; i++) {
    const int32_t c = classes[next(12)];
    const uint32_t id = make(c, 1 + (int32_t)next(9));
    item_custom_data *icd = record(id);
    if (c == crystal_a || c == crystal_b) {
      unit_of(id)->unit_class = c;
      // Three in four crystals are identified, and the unique type is 0, 1 or 2, so socketing
      // meets both ordinary crystals and the refusals for unidentified and repeated ones.
      icd->identified = next(4) != 0;
      icd->unique_crystal_type = (int32_t)next(3);
      icd->level_required = 0;
    }
    if (c == armor || c == ring_a) {
      icd->slot_shape = 1;
      icd->num_crystal_slots = 1 + (int32_t)next(2);
      icd->level_required = 0;
      for (uint32_t &k : icd->crystal_ids) k = invalid_id;
    }
    if (c == ring_b && next(2)) icd->item_flags |= item_flag_character_bound;
    const uint32_t where = next(5);
    uint32_t *slots[] = {pcd->inventory, pcd->bank, pcd->altar, pcd->fridge, nullptr};
    const int32_t sizes[] = {num_inventory_slots, start_banking_slots, num_altar_slots, num_fridge_slots,
                             num_vault_slots};
    const int32_t at = (int32_t)next((uint32_t)sizes[where]);
    // The starting state must already obey the rules the checker and the clicks assume: no bound
    // item in the vault, only fitting items in the refrigerator, and one item per slot.
    if (where == 4 && account_vault_get_id(at) == invalid_id && !item_id_is_character_bound(id))
      account_vault_set_id(at, id);
    else if (where < 4 && slots[where][at] == invalid_id && (where != 3 || item_id_can_fridge(id)))
      slots[where][at] = id;
    else
      item_id_delete(id);
  }
  // Unlocks bits 0 to 4 of word 3 and nothing else, so the random clicks on leveling ancients meet
  // locked and unlocked ones.
  uint32_t ancient_flags[8] = {0, 0, 0, 0x1F, 0, 0, 0, 0};
  account_load_ancient_flags(ancient_flags);
  pcd->block_inventory[block_type] = 300;
  invariant_checker checker{this, {}, {}, {}};
  // The base has to be filled before the first check, which compares against it. Step -1 in a
  // message means that the starting state itself was wrong.
  checker.units_before = checker.units();
  checker.check(-1);
  int32_t takes = 0, held_steps = 0, socketed = 0, in_vault_moves = 0;
  uint32_t last_held = invalid_id;
  // Three parallel arrays share the index k: the action, the cursor type it demands (1 identify, 2
  // composter, 3 enchant, 4 unbind) and the number of slots it may be given. An action added to
  // one must be added to all three at the same place.
  void (*const cursor_actions[])(int32_t) = {player_attempt_identify_inventory, player_attempt_enchant_inventory,
                                             player_attempt_unbind_inventory,   player_attempt_composting_inventory,
                                             player_attempt_identify_bank,      player_attempt_enchant_bank,
                                             player_attempt_unbind_bank,        player_attempt_composting_bank,
                                             player_attempt_composting_vault,   player_attempt_composting_refrigerator,
                                             player_attempt_unbind_ancient,     player_attempt_enchant_equipment};
  const int32_t cursor_of[] = {1, 3, 4, 2, 1, 3, 4, 2, 2, 2, 4, 3};
  const int32_t cursor_range[] = {num_inventory_slots, num_inventory_slots, num_inventory_slots,   num_inventory_slots,
                                  start_banking_slots, start_banking_slots, start_banking_slots,   start_banking_slots,
                                  num_vault_slots,     num_fridge_slots,    num_ancient_bar_slots, 8};
  for (int step = 0; step < 8000; step++) {
    const bool shift = next(4) == 0;
    bool recount = false;
    // Counts the filled vault slots before the click, to be compared with the count after it.
    const uint32_t vault_before = [&] {
      uint32_t n = 0;
      for (int32_t i = 0; i < num_vault_slots; i++) n += account_vault_get_id(i) != invalid_id;
      return n;
    }();
    // One of 24 actions per step. Clicks on the bag, the bank and the vault own two numbers each
    // and so come up twice as often as most others.
    switch (next(24)) {
      case 0:
      case 1:
        player_clicked_hotbar_or_inventory((int32_t)next(num_inventory_slots), shift);
        break;
      case 2:
        player_rmb_hotbar_or_inventory((int32_t)next(num_inventory_slots));
        break;
      case 3:
        player_clicked_ancient_bar((int32_t)next(num_ancient_bar_slots), shift);
        break;
      case 4:
        player_clicked_equipment(1 + (int32_t)next(num_equipment_slots - 1));
        break;
      case 5:
        player_clicked_altar((int32_t)next(num_altar_slots));
        break;
      case 6:
        player_clicked_refrigerator((int32_t)next(num_fridge_slots), shift);
        break;
      case 7:
        player_rmb_at_refrigerator((int32_t)next(num_fridge_slots), shift);
        break;
      case 8: {
        const int32_t s = (int32_t)next(num_inventory_slots);
        const uint32_t k = next(4);
        if (k == 0) player_shift_rmb_inventory_at_bank(s);
        if (k == 1) player_shift_rmb_inventory_at_altar(s);
        if (k == 2) player_shift_rmb_inventory_at_fridge(s);
        if (k == 3) player_shift_rmb_inventory_at_vault(s);
        break;
      }
      case 9:
      case 10:
        player_clicked_bank((int32_t)next(start_banking_slots), shift);
        break;
      case 11:
        player_rmb_at_bank((int32_t)next(start_banking_slots), shift);
        break;
      case 12:
      case 13:
        player_clicked_vault((int32_t)next(num_vault_slots), shift);
        break;
      case 14:
        player_rmb_at_vault((int32_t)next(num_vault_slots), shift);
        break;
      case 15:
        player_clicked_block_inventory(block_item, shift);
        break;
      case 16:
        player_shift_rmb_at_altar((int32_t)next(num_altar_slots));
        break;
      case 17:
        player_set_hotbar_selection((int32_t)next(num_hotbar_slots), true);
        break;
      case 18: {  // a targeting cursor applied to a slot
        const uint32_t k = next(12);
        ui_set_cursor_type(cursor_of[k]);
        cs.use_takes = next(2) == 0;
        // Action 11 is enchanting equipment, whose slots run from 1 to 7, so it gets its own range
        // and never slot 0.
        cursor_actions[k]((int32_t)(k == 11 ? 1 + next(7) : next((uint32_t)cursor_range[k])));
        ui_set_cursor_type(0);
        // Composting may have destroyed a stack, so the base is taken again. This is done for the
        // other cursor actions as well, whether or not something changed.
        recount = true;
        break;
      }
      case 19: {
        const uint32_t k = next(8);
        if (k == 0) {
          player_trash_mouse_item();
          // Only trashing and the copies of leveling ancients ask for a recount. Turning a stack
          // into blocks or dropping it into the world must keep the sums, so those two are held to
          // the old base.
          recount = true;
        } else if (k < 4) {
          player_to_block_mouse_item();
        } else if (k < 6) {
          player_to_world_mouse_item();
        } else {
          player_clicked_vault_ancient((int32_t)next(8), (int32_t)next(5));
          recount = true;
        }
        break;
      }
      case 20:
        // Hits about once in 24 x 8 = 192 steps, so roughly 40 times in the whole script. The
        // panels then stay closed, often with an item still held from one of them, until the next
        // toggle.
        if (next(8) == 0) cs.panels_open = !cs.panels_open;  // a stale hold from a closed panel
        break;
      case 21:
        player_clicked_equipment(1 + (int32_t)next(7));
        break;
      case 22: {  // take a crystal, or put the held item onto an item with sockets, wherever they lie
        // Random slots would seldom bring a crystal and a socketed item together, so this action
        // helps. With an empty hand it picks a slot that holds a crystal; with a full one it picks
        // an item with sockets. The click itself goes through the normal functions.
        const bool take = pcd->mouse_item_id == invalid_id;
        std::vector<std::pair<int32_t, int32_t>> targets;
        for (int32_t loc :
             {mouse_item_from_inventory, mouse_item_from_equipment, mouse_item_from_bank, mouse_item_from_vault}) {
          const int32_t n = loc == mouse_item_from_equipment ? num_equipment_slots
                            : loc == mouse_item_from_bank    ? start_banking_slots
                            : loc == mouse_item_from_vault   ? num_vault_slots
                                                             : num_inventory_slots;
          for (int32_t i = loc == mouse_item_from_equipment ? 1 : 0; i < n; i++) {
            const uint32_t id = player_container_get(player, loc, i);
            if (id != invalid_id && (take ? item_is_crystal(id) : record(id)->slot_shape > 0))
              targets.push_back({loc, i});
          }
        }
        if (targets.empty()) break;
        const auto [loc, i] = targets[next((uint32_t)targets.size())];
        if (loc == mouse_item_from_inventory) player_clicked_hotbar_or_inventory(i, false);
        if (loc == mouse_item_from_equipment) player_clicked_equipment(i);
        if (loc == mouse_item_from_bank) player_clicked_bank(i, false);
        if (loc == mouse_item_from_vault) player_clicked_vault(i, false);
        break;
      }
      default:
        player_wheel_hotbar_selection(next(2) ? 1 : -1);
        break;
    }
    // Sound 60 marks a socketing. A step counts once, and the list is cleared right after so that
    // the same sound is not found again in the next step.
    if (std::find(cs.sounds.begin(), cs.sounds.end(), 60u) != cs.sounds.end()) socketed++;
    cs.sounds.clear();
    checker.check(step, recount);
    // Stops at the first failure, since the following steps would run on a broken state and bury
    // the useful message.
    if (HasFatalFailure() || HasFailure()) return;
    uint32_t vault_after = 0;
    for (int32_t i = 0; i < num_vault_slots; i++) vault_after += account_vault_get_id(i) != invalid_id;
    // Looks at the number of filled slots only, so an exchange or a merge inside the vault does
    // not count as a move.
    if (vault_after != vault_before) in_vault_moves++;
    if (pcd->mouse_item_id != invalid_id) held_steps++;
    // Counts a hold that differs from the one after the previous step. Taking the same item again
    // after the hand was empty counts anew, because last_held was invalid_id in between.
    if (pcd->mouse_item_id != invalid_id && pcd->mouse_item_id != last_held) takes++;
    last_held = pcd->mouse_item_id;
  }
  // The script exercised the cursor: many different takes, crystals socketed, the vault filled
  // and emptied, blocks drawn out of the counts.
  EXPECT_GT(takes, 300);
  // These lower limits keep the script meaningful. If a change makes most clicks be refused, the
  // invariants would still hold, but these counts would drop and the test would fail.
  EXPECT_GT(held_steps, 500);
  EXPECT_GT(socketed, 5);
  EXPECT_GT(in_vault_moves, 20);
  EXPECT_LT(pcd->block_inventory[block_type], 300);
}

}  // namespace
