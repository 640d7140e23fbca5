// Player save upgrades that reach outside the record: the recipe groups each step unlocks, the
// leveler and compost conversions, the crystal repairs, the block inventory and barn merge, the
// owner repair, the seasonal NPC removals and the pets a new world frees.
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "core/ec_config.h"
#include "environment/g_ambient.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_socket.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "menus/g_account.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_save.h"
#include "player/player_fixture.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_survival.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units_save.h"
#include "world/g_dungeon.h"

namespace {

// These constants index the fixture's own item table, so a new one must stay below its 700 rows.
// SetUp gives the crystal, block and compost rows fields of their own; the others differ from a
// blank row just by what a test writes into them.
constexpr int32_t plain_class = 5;
constexpr int32_t socket_class = 6;
constexpr int32_t crystal_class = 7;
constexpr int32_t block_item_class = 8;
constexpr int32_t compost_class = 48;
constexpr int32_t leveler_class = 259;

// The unlock calls seen: (the data version of the step running, group, quiet).
std::vector<std::tuple<int32_t, int32_t, bool>> unlocks;

// The fixture owns the item and recipe tables, and the game's global pointers are aimed at them
// while a test runs. A test builds a player, edits its record, then calls run_from to send it
// through the upgrade steps and checks what they left behind.
struct PlayerUpgrade : PlayerWorld {
  std::vector<item_definition_data> items = std::vector<item_definition_data>(700);
  std::vector<recipe_definition_data> recipes = std::vector<recipe_definition_data>(num_recipes);

  void SetUp() override {
    PlayerWorld::SetUp();
    // Block class 3 lands in block_inventory[3], so the class serves as an index and 0 could name
    // a real block. With -1, rows that are not blocks are told apart from class 0.
    for (item_definition_data &r : items) r.block_class = -1;
    items[crystal_class].crystal_shape = 1;
    items[block_item_class].block_class = 3;
    items[block_item_class].stack_count = 1;
    items[compost_class].stack_count = 1;
    item_definitions = items.data();
    num_item_definitions = (int32_t)items.size();
    // No recipe belongs to a group until a test gives it one, so a group unlocked through a known
    // recipe can be traced to the test's own setup.
    for (recipe_definition_data &r : recipes) r.reveal_group = -1;
    recipe_definitions = recipes.data();
    num_recipe_definitions = num_recipes;
    items_reset_lists();
    // The account lives outside the player record and step 79 writes the barn state into it, so it
    // is emptied before each test.
    account_data_clear();
    unlocks.clear();
    // The hook records the call and reveals no recipe. It reads data_version at the moment of the
    // call, which is how an unlock is later tied to the step that made it. The list sits at
    // namespace scope so that a lambda without captures can reach it.
    player_imports.unlock_recipes = [](unit *player, int32_t group, bool quiet) {
      unlocks.emplace_back(player->data_version, group, quiet);
    };
    game_style = 0;
    config.default_style = 0;
    game_globals.difficulty = 4;  // no props scattered by step 51
    // Here -1 stands for no notice waiting; the worn crystal test compares against it.
    pending_notice_id = -1;
  }
  void TearDown() override {
    // The NPC and item lists are emptied while the definition tables are still in place. The
    // pointers are then cleared because the vectors behind them die with the fixture, and the base
    // class is torn down last.
    npcs_free();
    items_reset_lists();
    item_definitions = nullptr;
    num_item_definitions = 0;
    recipe_definitions = nullptr;
    num_recipe_definitions = 0;
    PlayerWorld::TearDown();
  }
  // Creates a single item in the main world but puts its id in no slot; the caller stores it, or
  // leaves it out on purpose to make a stray. The check is an EXPECT because a fatal ASSERT cannot
  // be used in a function that returns a value.
  static uint32_t held(int32_t item_class) {
    uint32_t id = item_new(world_main, item_class, 1, 0, 1, 0);
    EXPECT_NE(id, invalid_id);
    return id;
  }
  // The id is looked up again on every call, so it must still name a living unit. For an item that
  // a step may have deleted, test unit_from_id instead.
  static item_custom_data *icd(uint32_t id) { return item_get_custom_data(unit_from_id(id)); }
  // An item with two sockets holding the given crystals.
  static uint32_t socketed(uint32_t a, uint32_t b) {
    uint32_t id = held(socket_class);
    // Shape 1 matches the crystal_shape that SetUp gives the crystal row. The fields are written
    // directly, without going through a socketing call, and invalid_id leaves a socket empty.
    icd(id)->slot_shape = 1;
    icd(id)->num_crystal_slots = 2;
    icd(id)->crystal_ids[0] = a;
    icd(id)->crystal_ids[1] = b;
    return id;
  }
  // Type 0 makes a plain crystal, of which several may be worn; any other number used here names a
  // unique kind.
  static uint32_t crystal(int32_t unique_type) {
    uint32_t id = held(crystal_class);
    icd(id)->unique_crystal_type = unique_type;
    return id;
  }
  // Runs the chain from a version (no props to scatter in step 51).
  static void run_from(unit *p, int32_t from) {
    game_globals.difficulty = 4;
    // Loading runs the step of this version and then the later ones up to the current version.
    // What a test expects must therefore also survive the steps after the one it is about.
    p->data_version = from;
    player_finish_load();
  }
  // Runs the chain from one version and answers the unlocks that step made.
  static std::vector<std::pair<int32_t, bool>> unlocks_of_step(unit *p, int32_t from) {
    unlocks.clear();
    run_from(p, from);
    std::vector<std::pair<int32_t, bool>> out;
    // The chain carries on past the first step, and later steps may unlock groups too. Starting at
    // 5, a call logged at version 37 is dropped and one logged at 5 is kept.
    for (auto &[version, group, quiet] : unlocks)
      if (version == from) out.emplace_back(group, quiet);
    return out;
  }
};

using unlock_list = std::vector<std::pair<int32_t, bool>>;

// Each case sets up one record, runs the chain from the version under test and compares the
// unlocks of that step alone. The comparison is of vectors, so the order of the groups counts as
// well as their quiet flag.
TEST_F(PlayerUpgrade, RecipeGroupsEachStepUnlocks) {
  constexpr bool quiet = true, announced = false;
  // Two recipes share group 114, so the step 14 case can know recipe 4 and not recipe 3, which
  // makes the group partly known.
  recipes[3].reveal_group = 114;
  recipes[4].reveal_group = 114;
  recipes[5].reveal_group = 146;
  recipes[6].reveal_group = 153;
  struct step_case {
    const char *name;
    int32_t from, char_class, style, default_style;
    // May be null, which leaves the record as make_player built it. The lambdas capture nothing,
    // so they convert to this plain function pointer.
    void (*setup)(pcd_data *);
    unlock_list want;
  } cases[] = {
      {"5: quest 10 done in style 0", 5, 0, 0, 0, [](pcd_data *r) { r->quest_states[10] = 3; }, {{145, announced}}},
      {"5: quest 10 not done", 5, 0, 0, 0, [](pcd_data *r) { r->quest_states[10] = 2; }, {}},
      {"5: another default style", 5, 0, 0, 1, [](pcd_data *r) { r->quest_states[10] = 3; }, {}},
      {"6: a cleric in default style 1", 6, 1, 0, 1, nullptr, {{143, quiet}, {144, quiet}, {51, quiet}}},
      {"6: a bard in default style 0", 6, 0, 0, 0, nullptr, {}},
      {"14: a partly known group is completed",
       14,
       0,
       0,
       0,
       [](pcd_data *r) { r->recipe_states[4] = 0x40; },
       {{114, quiet}}},
      {"14: nothing known", 14, 0, 0, 0, nullptr, {}},
      {"18: style 4 with quest 10 done",
       18,
       0,
       4,
       0,
       [](pcd_data *r) {
         // The record has a style field of its own, apart from the global game_style that the loop
         // sets; this case fills both with 4.
         r->game_style = 4;
         r->quest_states[10] = 3;
       },
       {{158, quiet}}},
      {"20: a known recipe of group 153",
       20,
       0,
       0,
       0,
       [](pcd_data *r) { r->recipe_states[6] = 0xC0; },
       {{153, announced}}},
      {"37: style 0 with quest 6 seen",
       37,
       0,
       0,
       0,
       [](pcd_data *r) { r->quest_states[6] = 1; },
       {{50, announced}, {177, quiet}}},
      {"37: style 1, quest 6 hidden", 37, 0, 1, 0, nullptr, {}},
      {"37: style 3 with quest 6 seen", 37, 0, 3, 0, [](pcd_data *r) { r->quest_states[6] = 1; }, {{50, announced}}},
      {"48: survival word 1 bit 14",
       48,
       0,
       0,
       0,
       [](pcd_data *r) { r->survival_tree[1] = 1u << 14; },
       {{185, announced}, {186, quiet}}},
      {"65: survival word 3 bit 23", 65, 0, 0, 0, [](pcd_data *r) { r->survival_tree[3] = 1u << 23; }, {{117, quiet}}},
      {"67: survival word 3 bit 3",
       67,
       4,
       0,
       0,
       [](pcd_data *r) { r->survival_tree[3] = 1u << 3; },
       {{170, announced}}},
      {"67: no survival flag", 67, 1, 0, 0, nullptr, {}},
      {"51: quest 15 done", 51, 0, 0, 0, [](pcd_data *r) { r->quest_states[15] = 3; }, {{188, announced}}},
      {"51: quest 15 active", 51, 0, 0, 0, [](pcd_data *r) { r->quest_states[15] = 2; }, {}},
      // The checks of every load run at the current version.
      {"every load: style 1 with quest 2 done",
       current_player_data_version,
       0,
       1,
       0,
       [](pcd_data *r) { r->quest_states[2] = 3; },
       {{42, announced}}},
      {"every load: style 1, quest 2 active",
       current_player_data_version,
       0,
       1,
       0,
       [](pcd_data *r) { r->quest_states[2] = 2; },
       {}},
      {"every load: style 0 with quest 2 done",
       current_player_data_version,
       0,
       0,
       0,
       [](pcd_data *r) { r->quest_states[2] = 4; },
       {}},
  };
  for (const step_case &s : cases) {
    SCOPED_TRACE(s.name);
    // Cases share one SetUp, so the clients are set up anew here and the player is unloaded at the
    // end, to keep one case's record out of the next.
    clients_init();
    unit *p = make_player(s.char_class, s.style);
    // The played style and the configured default are separate inputs. Two of the step 5 cases
    // differ just in the default, 0 against 1, and only the first unlocks group 145.
    game_style = s.style;
    config.default_style = s.default_style;
    if (s.setup) s.setup(pcd(p));
    EXPECT_EQ(unlocks_of_step(p, s.from), s.want);
    // Checked for the cases that unlock nothing too, so an empty list cannot come from a chain
    // that stopped early.
    EXPECT_EQ(p->data_version, current_player_data_version);
    player_unload(p);
  }
}

// Three slots are followed through the chain from version 8: a leveler in the bag is swapped in
// place for a new one, a neighbouring plain item keeps its id, and a leveler on the ancient bar
// leaves its slot empty.
TEST_F(PlayerUpgrade, LevelersAreReplacedAndOnesOnTheAncientBarDrop) {
  ground(100, 110);
  unit *p = make_player(7);
  pcd_data *r = pcd(p);
  const uint32_t in_bag = held(leveler_class), on_bar = held(leveler_class), other = held(plain_class);
  r->inventory[3] = in_bag;
  r->inventory[4] = other;
  r->ancient_bar[1] = on_bar;
  run_from(p, 8);
  // The slot is read again because the replacement is a new unit with a new id; in_bag still holds
  // the old one.
  const uint32_t fresh = r->inventory[3];
  ASSERT_NE(fresh, invalid_id);
  EXPECT_NE(fresh, in_bag);
  EXPECT_EQ(item_get_class(fresh), leveler_class);
  EXPECT_TRUE(icd(fresh)->identified);
  EXPECT_EQ(r->inventory[4], other);
  EXPECT_EQ(r->ancient_bar[1], invalid_id);
  // The bar's replacement lies in the world at the player's feet.
  int32_t in_world = 0;
  // The dropped leveler's id is in no slot the test knows, so the item list is searched by class.
  // The in_world test leaves out the new one in the bag, which makes the expected count 1 and not
  // 2.
  for (unit *u = item_active_list; u; u = u->type_next)
    if (u->unit_class == leveler_class && icd(u->id)->in_world) in_world++;
  EXPECT_EQ(in_world, 1);
}

// Step 50 sets the stack size of every item in the bag, bank, altar, buyback and fridge from its
// row again.
TEST_F(PlayerUpgrade, Step50SetsTheStackSizesOfTheHeldItemsAgain) {
  // This is the row value that step 50 should copy into the items, well apart from the 3 written
  // below.
  items[plain_class].stack_count = 20;
  unit *p = make_player();
  pcd_data *r = pcd(p);
  // One slot from each of the five containers, held by address so that the same loop can fill them
  // all.
  uint32_t *slots[] = {&r->inventory[3], &r->bank[2], &r->altar[1], &r->buyback[5], &r->fridge[7]};
  std::vector<uint32_t> ids;
  for (uint32_t *slot : slots) {
    *slot = held(plain_class);
    ids.push_back(*slot);
  }
  // The same items go through twice. From 50 their size rises from 3 to 20; it is then put back to
  // 3, and from 51 it stays there, which shows that no later step does the resizing.
  for (int32_t from : {50, 51}) {
    SCOPED_TRACE(from);
    for (uint32_t id : ids) icd(id)->max_stack = 3;  // as an older build sized it
    run_from(p, from);
    // A record already past step 50 keeps its sizes.
    for (size_t i = 0; i < ids.size(); i++) EXPECT_EQ(icd(ids[i])->max_stack, from == 50 ? 20 : 3) << i;
  }
}

// At game start a player of styles 0..2 with survival points to spend, once quest 7 is done, gets
// the survival button unless its survival panel is in use.
TEST_F(PlayerUpgrade, GameStartActivatesTheSurvivalButtonWithPointsToSpend) {
  // Quest states 3 and 4 both count as done here, while 2 does not. Apart from the style and quest
  // cases, the points and the mode before the call decide whether the button appears.
  struct start_case {
    const char *name;
    int32_t style, quest_7, points, mode_before, mode_after;
  } cases[] = {
      {"style 0, points, quest 7 done", 0, 3, 2, survival_mode_off, survival_mode_button},
      {"style 2, quest 7 finished", 2, 4, 1, survival_mode_off, survival_mode_button},
      {"style 1", 1, 3, 1, survival_mode_off, survival_mode_button},
      {"style 3 has no tree", 3, 3, 2, survival_mode_off, survival_mode_off},
      {"quest 7 active", 0, 2, 2, survival_mode_off, survival_mode_off},
      {"no points", 0, 3, 0, survival_mode_off, survival_mode_off},
      {"the panel is open", 0, 3, 2, survival_mode_panel, survival_mode_panel},
  };
  for (const start_case &c : cases) {
    SCOPED_TRACE(c.name);
    clients_init();
    unit *p = make_player(0, c.style);
    game_style = c.style;
    pcd_data *r = pcd(p);
    r->survival_tree_version = 22;  // the current tree: no reset of the points
    r->survival_points = c.points;
    r->quest_states[7] = (uint8_t)c.quest_7;
    // The survival state is kept per client and outside the player record, so a new player does
    // not reset it. It is cleared before the case and again after it, so that an open panel does
    // not reach the next one.
    survival_data &s = survival[player_get_client_id()];
    s = survival_data{};
    s.survival_mode = c.mode_before;
    // The check is called directly, with no load and no upgrade steps.
    player_check_both_level_up_activate();
    EXPECT_EQ(s.survival_mode, c.mode_after);
    s = survival_data{};
    player_unload(p);
  }
}

TEST_F(PlayerUpgrade, CompostItemsBecomeCompostCurrency) {
  unit *p = make_player();
  pcd_data *r = pcd(p);
  const uint32_t compost = held(compost_class);
  icd(compost)->stack_count = 7;
  r->bank[2] = compost;
  // A value already there shows that the stack replaces it: the result is 7, not 99 + 7 = 106.
  r->compost = 99;
  run_from(p, 13);
  EXPECT_EQ(r->bank[2], invalid_id);
  EXPECT_EQ(r->compost, 7);
}

// One crystal is named four times: in two bag slots and in the old socket field of two banked
// items. After the chain from 60 just the first bag slot still names it.
TEST_F(PlayerUpgrade, DuplicateCrystalsKeepTheirFirstSighting) {
  unit *p = make_player();
  pcd_data *r = pcd(p);
  const uint32_t c = crystal(0);
  const uint32_t holder = socketed(invalid_id, invalid_id);
  icd(holder)->crystal_id = c;  // an item naming the crystal in its old socket
  const uint32_t second_holder = socketed(invalid_id, invalid_id);
  icd(second_holder)->crystal_id = c;
  r->inventory[0] = c;
  r->inventory[5] = c;
  r->bank[0] = holder;
  r->bank[1] = second_holder;
  run_from(p, 60);
  EXPECT_EQ(r->inventory[0], c);
  EXPECT_EQ(r->inventory[5], invalid_id);
  // The crystal itself was the first sighting: both old-socket references are later ones.
  EXPECT_EQ(icd(holder)->crystal_id, invalid_id);
  EXPECT_EQ(icd(second_holder)->crystal_id, invalid_id);
  // The item itself stays in its bank slot; only its reference to the crystal is cleared.
  EXPECT_EQ(r->bank[0], holder);
}

TEST_F(PlayerUpgrade, ACrystalFoundNowhereDropsAtThePlayersFeet) {
  ground(100, 110);
  unit *p = make_player();
  // Neither crystal has a slot yet. This one never gets one, while the other goes on the altar,
  // which shows that the altar counts as a place where a crystal is found.
  const uint32_t lost = crystal(0);
  const uint32_t kept = crystal(0);
  pcd(p)->altar[2] = kept;
  run_from(p, 59);
  EXPECT_TRUE(icd(lost)->in_world);
  EXPECT_EQ(unit_from_id(lost)->world_id, (uint32_t)world_main);
  EXPECT_FALSE(icd(kept)->in_world);
  EXPECT_EQ(pcd(p)->altar[2], kept);
}

TEST_F(PlayerUpgrade, OldCrystalFieldsNamingNoCrystalAreCleared) {
  unit *p = make_player();
  pcd_data *r = pcd(p);
  // The chain goes on through step 60, which clears repeated references. So c is named by one item
  // alone, and its field can survive to the end.
  const uint32_t not_a_crystal = held(plain_class), c = crystal(0);
  const uint32_t wrong = socketed(invalid_id, invalid_id), right = socketed(invalid_id, invalid_id);
  icd(wrong)->crystal_id = not_a_crystal;
  icd(right)->crystal_id = c;
  r->equipment[2] = wrong;
  r->inventory[1] = right;
  r->inventory[2] = not_a_crystal;
  run_from(p, 58);
  EXPECT_EQ(icd(wrong)->crystal_id, invalid_id);
  EXPECT_EQ(icd(right)->crystal_id, c);
}

// The two crystals sit in different items and at different socket positions, so the match has to
// be made across all worn sockets. Kinds 4 and 4 clash, 4 and 5 do not, and two of type 0 are
// allowed.
TEST_F(PlayerUpgrade, ASecondWornUniqueCrystalOfAKindDrops) {
  ground(100, 110);
  struct crystal_case {
    const char *name;
    int32_t type_a, type_b;
    bool dropped;
  } cases[] = {
      {"the same unique kind", 4, 4, true},
      {"two kinds", 4, 5, false},
      {"plain crystals", 0, 0, false},
  };
  for (const crystal_case &s : cases) {
    SCOPED_TRACE(s.name);
    clients_init();
    // SetUp ran once for the whole test, so the notice left by the first case must be cleared
    // before the next expects -1.
    pending_notice_id = -1;
    unit *p = make_player();
    const uint32_t a = crystal(s.type_a), b = crystal(s.type_b);
    const uint32_t helm = socketed(a, invalid_id), chest = socketed(invalid_id, b);
    pcd(p)->equipment[1] = helm;
    pcd(p)->equipment[3] = chest;
    run_from(p, 78);
    // The first worn item gives its crystal up; the second then holds the only one of its kind.
    EXPECT_EQ(icd(helm)->crystal_ids[0], s.dropped ? invalid_id : a);
    EXPECT_EQ(icd(chest)->crystal_ids[1], b);
    EXPECT_EQ((bool)icd(a)->in_world, s.dropped);
    EXPECT_EQ(pending_notice_id, s.dropped ? 4173 : -1);
    player_unload(p);
  }
}

TEST_F(PlayerUpgrade, Step79MovesBlocksIntoTheBlockInventoryAndTheBarnIntoTheAccount) {
  unit *p = make_player();
  pcd_data *r = pcd(p);
  const uint32_t block = held(block_item_class), plain = held(plain_class);
  // The whole stack moves, not one block: these 12 are added to entry 3, the block_class of the
  // item's row.
  icd(block)->stack_count = 12;
  r->inventory[2] = block;
  r->bank[7] = plain;  // old slot 7 is new slot 8
  r->barn_state = 2;
  // The entry is compared with its earlier value, so the test does not depend on what a new player
  // starts with.
  const uint16_t before = r->block_inventory[3];
  run_from(p, 79);
  EXPECT_EQ(r->inventory[2], invalid_id);
  EXPECT_EQ(r->block_inventory[3], before + 12);
  EXPECT_EQ(r->bank[8], plain);
  EXPECT_EQ(account_get_barn_state(), 2);
}

// Three items cover the three outcomes: one in the bag gains the player as owner, one in no slot
// and without an owner is deleted, and one the player dropped has its missing dropper filled in.
TEST_F(PlayerUpgrade, Step83OwnsHeldItemsAndDeletesOwnerlessOnes) {
  unit *p = make_player();
  pcd_data *r = pcd(p);
  const uint32_t bag = held(plain_class), stray = held(plain_class), dropped = held(plain_class);
  // All three lose their owner first. The dropped one gets it back below, since it lies in no slot
  // either and would otherwise be as ownerless as the stray.
  for (uint32_t id : {bag, stray, dropped}) icd(id)->player_id = invalid_id;
  icd(dropped)->item_flags |= item_flag_player_dropped;
  icd(dropped)->dropper_id = invalid_id;
  icd(dropped)->player_id = p->id;
  r->inventory[0] = bag;
  run_from(p, 83);
  EXPECT_EQ(icd(bag)->player_id, p->id);
  EXPECT_FALSE(unit_from_id(stray));
  EXPECT_EQ(icd(dropped)->dropper_id, p->id);
}

TEST_F(PlayerUpgrade, SeasonalVisitorsAreSentAway) {
  ground(100, 110);
  struct npc_case {
    const char *name;
    int32_t from;
    // The order matters: the NPC list has the newest first, so of the classes spawned as 2, 11,
    // 12, 23 the survivors read 12, 2.
    std::vector<int32_t> left;
  } cases[] = {
      {"from 89: turkeys and lanterns", 89, {12, 2}},
      {"from 85: the holiday vendor too", 85, {2}},
  };
  for (const npc_case &s : cases) {
    SCOPED_TRACE(s.name);
    clients_init();
    unit *p = make_player();
    // Class 2 is the control that stays in both cases. Class 12 goes only when the chain starts at
    // 85, so its removal lies before step 89. The class is added to x, which keeps the four apart.
    for (int32_t c : {2, 11, 12, 23}) {
      vector2d at{50.5f + (float)c, 99.9f};
      ASSERT_NE(npc_spawn(world_main, &at, c), invalid_id);
    }
    run_from(p, s.from);
    std::vector<int32_t> left;
    for (unit *n = npc_list; n; n = n->type_next) left.push_back(n->unit_class);
    EXPECT_EQ(left, s.left);
    npcs_free();
    player_unload(p);
  }
}

TEST_F(PlayerUpgrade, Step28RebuildsTheDroppedItemList) {
  ground(100, 110);
  unit *p = make_player();
  const uint32_t a = held(plain_class), b = held(plain_class), kept = held(plain_class);
  // All three items lie in the world, so the dropped flag, set on two of them, is what decides who
  // gets into the list.
  for (uint32_t id : {a, b, kept}) ASSERT_TRUE(item_place_in_dungeon(id, &p->position, true));
  icd(a)->item_flags |= item_flag_player_dropped;
  icd(b)->item_flags |= item_flag_player_dropped;
  icd(a)->next_dropped = icd(b)->next_dropped = 12345;  // stale links of the old list
  // The head is stale as well as the links, so the step has to build the list from nothing and not
  // extend it.
  pcd(p)->dropped_item_list = 777;
  run_from(p, 28);
  // The list holds exactly the two marked items, linked in list order, and ends in invalid_id.
  std::vector<uint32_t> walked;
  // The bound of 4 ends the walk if the links form a loop; more than two entries already fail the
  // comparison.
  for (uint32_t id = pcd(p)->dropped_item_list; id != invalid_id && walked.size() < 4; id = icd(id)->next_dropped)
    walked.push_back(id);
  // Both sides are sorted because the test asks which items are linked, not in what order.
  std::sort(walked.begin(), walked.end());
  std::vector<uint32_t> want{a, b};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(walked, want);
}

// The two cases stand one row apart in the secret world, which pins the limit: at y 319.5 the
// player is sent to the homestone, at 320.5 nothing happens.
TEST_F(PlayerUpgrade, OnlyAPlayerOnTheSecretSurfaceIsWarpedHome) {
  ground(100, 110);
  struct warp_case {
    const char *name;
    float y;
    bool warped;
  } cases[] = {{"row 319", 319.5f, true}, {"row 320", 320.5f, false}};
  for (const warp_case &c : cases) {
    SCOPED_TRACE(c.name);
    clients_init();
    unit *p = make_player();
    // A plain object serves as the homestone. Its x of 200.5 is far from the 40.5 where the player
    // stands, so arriving there cannot be mistaken for keeping the old position.
    const uint32_t home = unit_new(unit_type_object, 1, world_main)->id;
    unit_from_id(home)->position = vector2d{200.5f, 99.5f};
    pcd(p)->homestone_id = home;
    const vector2d up_there{40.5f, c.y};
    dungeon_unit_transfer_worlds(p, &up_there, world_secret);
    // Without this the row 320 case would prove little, and the other could pass for a player who
    // had never left the main world.
    ASSERT_EQ(p->world_id, (uint32_t)world_secret);
    player_warp_to_main_world(p);
    EXPECT_EQ(p->world_id, c.warped ? (uint32_t)world_main : (uint32_t)world_secret);
    if (c.warped) {
      EXPECT_FLOAT_EQ(p->position.x, 200.5f);
    }
    unit_free(unit_from_id(home));
    player_unload(p);
  }
}

TEST_F(PlayerUpgrade, Step21HidesAnUnfinishedSeasonQuest) {
  // State 2 falls back to 0, while 3, a finished quest, is kept.
  for (auto [state, want] : {std::pair{2, 0}, std::pair{3, 3}}) {
    SCOPED_TRACE(state);
    clients_init();
    unit *p = make_player();
    pcd(p)->quest_states[35] = (uint8_t)state;
    run_from(p, 21);
    EXPECT_EQ(pcd(p)->quest_states[35], want);
    player_unload(p);
  }
}

TEST_F(PlayerUpgrade, ANewWorldFreesFlaggedPets) {
  ground(100, 110);
  unit *p = make_player();
  vector2d at = p->position;
  const uint32_t pet = ambient_spawn(world_main, p->id, &at, 0);
  ASSERT_NE(pet, invalid_id);
  // The checks come after the new world version has been made, so they cover the two calls
  // together and not the pet's state between them. Both the list head and the id lookup must have
  // let go of it.
  ambient_delete(pet);
  units_new_world_version();
  EXPECT_EQ(ambient_pet_list[0], nullptr);
  EXPECT_FALSE(unit_from_id(pet));
}

}  // namespace
