// Using a town NPC: the recipe gate, the vendors' panels and currencies, a hidden vendor, and the
// seasonal quest visit.
#include <string>
#include <vector>

#include "monsters/g_npcs.h"
#include "monsters/g_npcs_interact.h"
#include "monsters/monster_fixture.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon_create.h"

namespace {

// What the interaction asked of the interface and the quests.
struct interact_calls {
  std::vector<std::pair<int32_t, uint32_t>> messages;  // string id, colour
  std::vector<uint32_t> sounds;
  struct vendor_call {
    uint32_t npc_id;
    int32_t title;
    uint32_t *list;
    int32_t currency;
  };
  std::vector<vendor_call> vendors;
  int32_t bankers = 0;
  std::vector<std::pair<int32_t, bool>> new_quests;
  int32_t quest_dialogs = 0;
};
// The hooks installed in SetUp are lambdas without captures, so they have to record into a global.
// A test resets it right before the interaction it checks, which keeps calls made while spawning
// or by an earlier case out of the result.
interact_calls seen;

// Fixture that replaces the calls an interaction makes with recorders, starts from an empty NPC
// table and puts one player into the world. The tests then spawn an NPC, prepare the player's
// recipes or quests, call npc_interact and read what was recorded.
struct NpcInteract : MonsterWorld {
  unit *player = nullptr;
  void SetUp() override {
    MonsterWorld::SetUp();
    npcs_image_init();
    invaders_left = 0;
    seen = interact_calls{};
    npc_interact_imports.message_id = [](int32_t id, uint32_t colour, int32_t) {
      seen.messages.emplace_back(id, colour);
    };
    npc_interact_imports.play_sound = [](uint32_t id, float) {
      seen.sounds.push_back(id);
      return 0;
    };
    npc_interact_imports.vendor_activate = [](uint32_t npc, int32_t title, uint32_t *list, int32_t currency) {
      seen.vendors.push_back({npc, title, list, currency});
    };
    npc_interact_imports.banker_activate = [] { seen.bankers++; };
    npc_interact_imports.quest_set_new = [](int32_t quest, bool sound) { seen.new_quests.emplace_back(quest, sound); };
    npc_interact_imports.quest_open = [] { seen.quest_dialogs++; };
    player = make_player();
  }
  void TearDown() override {
    npcs_free();
    npcs_image_init();
    MonsterWorld::TearDown();
  }
  // Answers nullptr when no NPC could be made, so callers can stop with ASSERT_NE before they
  // touch the unit. The place is fixed, and the loops that check several classes mostly free the
  // NPCs between cases.
  static unit *spawn(int32_t npc_class) {
    const vector2d p{50.5f, fixture_ground_y};
    const uint32_t id = npc_spawn(world_main, &p, npc_class);
    return id == invalid_id ? nullptr : unit_from_id(id);
  }
  static npc_custom_data *ncd(unit *npc) { return reinterpret_cast<npc_custom_data *>(npc->custom_data); }
};

TEST_F(NpcInteract, GatedNpcsNeedTheirRecipe) {
  struct gate_case {
    int32_t npc_class, recipe, message;
    bool vendor;
  } cases[] = {
      {4, 71, 3371, true},    {5, 72, 3371, true},    {7, 73, 3371, true},
      {9, 216, 3371, false},  {13, 238, 3371, false}, {14, 244, 3371, false},
      {16, 258, 3371, false}, {17, 263, 3372, false}, {18, 258, 3371, true},
  };
  for (const gate_case &c : cases) {
    SCOPED_TRACE(c.npc_class);
    unit *npc = spawn(c.npc_class);
    ASSERT_NE(npc, nullptr);
    seen = interact_calls{};
    // State 0 leaves the top bits clear, so the use must end in one white message with sound 2 and
    // no panel. Classes 16 and 18 share recipe 258, which is why the state is set afresh for each
    // case.
    pcd(player)->recipe_states[c.recipe] = 0;
    npc_interact(npc);
    // This has to stop the test on a wrong size, because the next lines read the first entry.
    ASSERT_EQ(seen.messages.size(), 1u);
    EXPECT_EQ(seen.messages[0].first, c.message);
    EXPECT_EQ(seen.messages[0].second, 0xFFFFFFFFu);
    EXPECT_EQ(seen.sounds, std::vector<uint32_t>{2});
    EXPECT_TRUE(seen.vendors.empty());
    // Known (either top bit): no refusal, and a vendor opens its panel.
    seen = interact_calls{};
    pcd(player)->recipe_states[c.recipe] = 0x40;
    npc_interact(npc);
    EXPECT_TRUE(seen.messages.empty());
    // Of the gated classes, 4, 5, 7 and 18 are vendors and open one panel. The others pass the
    // gate too, but must not open a vendor panel.
    EXPECT_EQ(seen.vendors.size(), c.vendor ? 1u : 0u);
    pcd(player)->recipe_states[c.recipe] = 0;
    npcs_free();
  }
}

TEST_F(NpcInteract, UngatedNpcsNeedNoRecipe) {
  for (int32_t c : {2, 3, 6, 8, 15, 21, 22}) {
    SCOPED_TRACE(c);
    unit *npc = spawn(c);
    ASSERT_NE(npc, nullptr);
    seen = interact_calls{};
    npc_interact(npc);
    EXPECT_TRUE(seen.messages.empty());
    npcs_free();
  }
}

TEST_F(NpcInteract, CurrencyByVendorClass) {
  for (int32_t c = 0; c < 24; c++) {
    // The loop covers classes 0 to 23, so classes that sell nothing, such as the chicken's 9, are
    // held to the default currency 0 as well.
    const int32_t want = c == 10 ? 1 : c == 12 ? 5 : c == 18 ? 2 : c == 19 ? 4 : c == 20 ? 3 : 0;
    EXPECT_EQ(npc_get_currency_type(c), want) << c;
  }
}

TEST_F(NpcInteract, VendorsOpenTheirStockInTheirCurrencyAndTheBankerTheBank) {
  // Class 18 is gated by this recipe and would be refused without it. The value 0x80 is the other
  // of the two top bits; the gate test uses 0x40.
  pcd(player)->recipe_states[258] = 0x80;  // the runeword vendor's barn
  struct vendor_case {
    int32_t npc_class, list, currency;
  } cases[] = {{2, 0, 0}, {10, 4, 1}, {12, 5, 5}, {18, 6, 2}, {19, 8, 4}, {20, 7, 3}};
  for (const vendor_case &c : cases) {
    SCOPED_TRACE(c.npc_class);
    unit *npc = spawn(c.npc_class);
    ASSERT_NE(npc, nullptr);
    // A title made from the class, 718 for class 18 for example, shows that the panel gets the
    // title stored in this NPC and not a fixed one.
    ncd(npc)->vendor_title_id = 700 + c.npc_class;
    seen = interact_calls{};
    npc_interact(npc);
    ASSERT_EQ(seen.vendors.size(), 1u);
    EXPECT_EQ(seen.vendors[0].npc_id, npc->id);
    EXPECT_EQ(seen.vendors[0].title, 700 + c.npc_class);
    // Compares addresses: the panel must be given the player's own list in place. Class 18 has
    // list 6, which starts at entry 6 * vendor_items_per_list of vendor_items.
    EXPECT_EQ(seen.vendors[0].list, &pcd(player)->vendor_items[c.list * vendor_items_per_list]);
    EXPECT_EQ(seen.vendors[0].currency, c.currency);
    EXPECT_EQ(seen.bankers, 0);
    npcs_free();
  }
  seen = interact_calls{};
  npc_interact(spawn(3));
  EXPECT_EQ(seen.bankers, 1);
  EXPECT_TRUE(seen.vendors.empty());
}

TEST_F(NpcInteract, AHiddenVendorDoesNothing) {
  for (int32_t c : {2, 3}) {
    unit *npc = spawn(c);
    // One vendor and the banker are enough to cover both kinds of panel. The empty sound list also
    // shows that hiding is not treated as a refusal, which would play sound 2.
    ncd(npc)->npc_flags |= npc_flag_hidden;
    seen = interact_calls{};
    npc_interact(npc);
    EXPECT_TRUE(seen.vendors.empty()) << c;
    EXPECT_EQ(seen.bankers, 0) << c;
    EXPECT_TRUE(seen.sounds.empty()) << c;
  }
}

TEST_F(NpcInteract, TheQuestVisitMakesAHiddenQuestNewAndOpensTheDialog) {
  struct visit_case {
    int32_t npc_class, quest;
    uint8_t state;
    bool made_new;
    int32_t dialogs;
  } cases[] = {
      {11, 36, 0, true, 1}, {11, 36, 1, false, 1}, {11, 36, 2, false, 0}, {23, 53, 0, true, 1}, {23, 53, 4, false, 0},
  };
  for (const visit_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.npc_class << " in state " << (int)c.state);
    unit *npc = spawn(c.npc_class);
    ASSERT_NE(npc, nullptr);
    pcd(player)->quest_states[c.quest] = c.state;
    seen = interact_calls{};
    npc_interact(npc);
    // Only state 0 makes the quest new, with its sound. State 1 just opens the dialog, and states
    // 2 and 4 do neither, so an empty list is expected there.
    const std::vector<std::pair<int32_t, bool>> want =
        c.made_new ? std::vector<std::pair<int32_t, bool>>{{c.quest, true}} : std::vector<std::pair<int32_t, bool>>{};
    EXPECT_EQ(seen.new_quests, want);
    EXPECT_EQ(seen.quest_dialogs, c.dialogs);
    npcs_free();
  }
}

TEST_F(NpcInteract, WithoutAPlayerTheUseIsRefused) {
  unit *npc = spawn(2);
  game_globals.client = nullptr;
  seen = interact_calls{};
  // The missing client also raises an assertion. It is captured here so that the test can go on,
  // and its text is not checked; the refusal shows as message -1 with sound 2.
  logged_asserts([&] { npc_interact(npc); });
  ASSERT_EQ(seen.messages.size(), 1u);
  EXPECT_EQ(seen.messages[0].first, -1);
  EXPECT_EQ(seen.sounds, std::vector<uint32_t>{2});
  EXPECT_TRUE(seen.vendors.empty());
}

}  // namespace
