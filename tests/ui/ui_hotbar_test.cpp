// The hotbar's slot and button handlers: which player operation a click on a hotbar slot, an
// ancient slot or the recall button hands on to, by the open panel, the cursor type and the
// ancient's answer; on the item fixture's player, with the player operations the handlers call
// wrapped (by mangled name) to be seen.
#include <string>
#include <vector>

#include "items/g_items_create.h"
#include "items/g_items_stack.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_messages.h"
#include "ui/ui_panel_fixture.h"
#include "units/g_client.h"

namespace {
struct hotbar_services {
  std::vector<std::string> calls;  // "name arg"
  bool vendor = false, bank = false, altar = false, fridge = false, vault = false;
  bool controller = false, near_homestone = false, homestone = false;
};
hotbar_services hs;
void record(const char *name, int64_t arg) { hs.calls.push_back(std::string(name) + " " + std::to_string(arg)); }
}  // namespace

KVT_WRAP(bool, _Z20controller_is_activev, (), { return hs.controller; })
KVT_WRAP(bool, _Z18ui_vendor_is_shownv, (), { return hs.vendor; })
KVT_WRAP(bool, _Z19ui_banker_is_activev, (), { return hs.bank; })
KVT_WRAP(bool, _Z22ui_altar_panel_is_openv, (), { return hs.altar; })
KVT_WRAP(bool, _Z25ui_refrigerator_is_activev, (), { return hs.fridge; })
KVT_WRAP(bool, _Z18ui_vault_is_activev, (), { return hs.vault; })
KVT_WRAP(void, _Z22player_attempt_sellingi, (int32_t n), { record("sell", n); })
KVT_WRAP(void, _Z30player_attempt_ancient_sellingi, (int32_t n), { record("sell ancient", n); })
KVT_WRAP(void, _Z34player_shift_rmb_inventory_at_banki, (int32_t n), { record("bank", n); })
KVT_WRAP(void, _Z35player_shift_rmb_inventory_at_altari, (int32_t n), { record("altar", n); })
KVT_WRAP(void, _Z36player_shift_rmb_inventory_at_fridgei, (int32_t n), { record("fridge", n); })
KVT_WRAP(void, _Z35player_shift_rmb_inventory_at_vaulti, (int32_t n), { record("vault", n); })
KVT_WRAP(void, _Z32player_shift_rmb_ancient_at_banki, (int32_t n), { record("bank ancient", n); })
KVT_WRAP(void, _Z33player_shift_rmb_ancient_at_altari, (int32_t n), { record("altar ancient", n); })
KVT_WRAP(void, _Z33player_shift_rmb_ancient_at_vaulti, (int32_t n), { record("vault ancient", n); })
KVT_WRAP(void, _Z30player_rmb_hotbar_or_inventoryi, (int32_t n), { record("rmb", n); })
KVT_WRAP(void, _Z25player_use_hotbar_ancienti, (int32_t n), { record("use ancient", n); })
KVT_WRAP(void, _Z29player_attempt_unbind_ancienti, (int32_t n), { record("unbind ancient", n); })
KVT_WRAP(void, _Z22item_cancel_cursor_usev, (), { record("cancel cursor", 0); })
KVT_WRAP(void, _Z26player_clicked_ancient_barib, (int32_t n, bool), { record("click ancient", n); })
KVT_WRAP(bool, _Z23player_is_nearby_objecti, (int32_t object_class),
         { return object_class == 34 && hs.near_homestone; })
KVT_WRAP(bool, _Z20player_has_homestoneb, (bool), { return hs.homestone; })
KVT_WRAP(void, _Z21player_port_to_returnP4unit, (unit *), { record("port to return", 0); })
KVT_WRAP(void, _Z24player_port_to_homestoneP4unit, (unit *), { record("port to homestone", 0); })

namespace {

struct UiHotbarClicks : ItemWorld {
  pcd_data *pcd = nullptr;
  void SetUp() override {
    ItemWorld::SetUp();
    hs = hotbar_services{};
    ui_panels_at_1080p();
    pcd = player_get_pcd(player);
    empty_item_slots(pcd);
    pcd->mouse_item_id = invalid_id;
    current_cursor_type[0] = 0;
    messages[0] = messages_data{};
  }
  void TearDown() override {
    ui_core_init();
    ItemWorld::TearDown();
  }
  uint32_t make(int32_t item_class) { return item_new(world_main, item_class, 10, 10, 1, 0); }
  // The (string id, colour) of each message line of client 0.
  static std::vector<std::pair<int32_t, uint32_t>> lines() {
    std::vector<std::pair<int32_t, uint32_t>> out;
    for (int32_t i = 0; i < messages[0].num_messages; i++)
      out.emplace_back(messages[0].message_buffer[i].message_string_id, messages[0].message_buffer[i].message_colour);
    return out;
  }
};

using calls_t = std::vector<std::string>;

// A Shift+right-click goes to the first open panel in the order vendor, bank, altar, refrigerator,
// vault; the ancient bar has no refrigerator.
TEST_F(UiHotbarClicks, ShiftRightClickGoesToTheFirstOpenPanelVendorFirst) {
  struct open_case {
    bool vendor, bank, altar, fridge, vault;
    const char *hotbar, *ancient;
  };
  const open_case cases[] = {
      {true, true, true, true, true, "sell 3", "sell ancient 3"},
      {false, true, true, true, true, "bank 3", "bank ancient 3"},
      {false, false, true, true, true, "altar 3", "altar ancient 3"},
      {false, false, false, true, true, "fridge 3", "vault ancient 3"},
      {false, false, false, false, true, "vault 3", "vault ancient 3"},
      {false, false, false, false, false, "rmb 3", nullptr},
  };
  for (const open_case &c : cases) {
    hs.vendor = c.vendor, hs.bank = c.bank, hs.altar = c.altar, hs.fridge = c.fridge, hs.vault = c.vault;
    hs.calls.clear();
    hotbar_right_clicked(hotbar_button_id_start + 3, true);
    EXPECT_EQ(hs.calls, calls_t{c.hotbar}) << c.hotbar;
    hs.calls.clear();
    ancient_right_clicked(hotbar_ancient_id_start + 3, true);  // an empty slot: no use without a panel
    EXPECT_EQ(hs.calls, c.ancient ? calls_t{c.ancient} : calls_t{}) << c.hotbar;
  }
  // Without shift an open vendor does not sell.
  hs.vendor = true;
  hs.calls.clear();
  hotbar_right_clicked(hotbar_button_id_start + 1, false);
  EXPECT_EQ(hs.calls, calls_t{"rmb 1"});
}

// A left click on an ancient slot by the pending cursor: identify and composting are cancelled,
// the unbind cursor unbinds the ancient, anything else (enchant included) uses or moves it.
TEST_F(UiHotbarClicks, AncientLeftClickByTheCursorType) {
  pcd->ancient_bar[2] = make(600);
  struct cursor_case {
    int32_t cursor;
    const char *call;
  };
  const cursor_case cases[] = {{cursor_type_identify, "cancel cursor 0"},
                               {cursor_type_composter, "cancel cursor 0"},
                               {cursor_type_enchant, "use ancient 2"},
                               {cursor_type_unbind, "unbind ancient 2"},
                               {0, "use ancient 2"}};
  for (const cursor_case &c : cases) {
    current_cursor_type[0] = c.cursor;
    hs.calls.clear();
    ancient_left_clicked(hotbar_ancient_id_start + 2, false);
    EXPECT_EQ(hs.calls, calls_t{c.call}) << c.cursor;
  }
}

// A right click uses an ancient only when it may fire from the bar: a key-only ancient says so in
// red (3827), one still cooling down does nothing.
TEST_F(UiHotbarClicks, AncientRightClickAsksWhetherItMayFireFromTheBar) {
  row(581).is_ancient = 1;  // a key-only class (it needs a target)
  const uint32_t ready = make(600), key_only = make(581), cooling = make(602);
  item_get_custom_data(unit_of(cooling))->cooldown_ticks = 40;
  pcd->ancient_bar[0] = ready;
  pcd->ancient_bar[1] = key_only;
  pcd->ancient_bar[2] = cooling;
  ancient_right_clicked(hotbar_ancient_id_start + 0, false);
  EXPECT_EQ(hs.calls, calls_t{"use ancient 0"});
  EXPECT_TRUE(lines().empty());
  hs.calls.clear();
  ancient_right_clicked(hotbar_ancient_id_start + 1, false);
  EXPECT_EQ(hs.calls, calls_t{});
  EXPECT_EQ(lines(), (std::vector<std::pair<int32_t, uint32_t>>{{3827, 0xFFFF0000u}}));
  messages[0] = messages_data{};
  hs.calls.clear();
  ancient_right_clicked(hotbar_ancient_id_start + 2, false);
  EXPECT_EQ(hs.calls, calls_t{});
  EXPECT_TRUE(lines().empty());
  // While the cursor holds an item nothing is asked.
  pcd->mouse_item_id = make(600);
  hs.calls.clear();
  ancient_right_clicked(hotbar_ancient_id_start + 0, false);
  EXPECT_EQ(hs.calls, calls_t{});
}

// The recall button: porting first (341), by the homestone the return point (337 none, 338 not
// free), away from it the homestone, else 336; all in white.
TEST_F(UiHotbarClicks, RecallButtonChecksTheReturnPointBeforePorting) {
  const vector2d free_place{300.5f, floor_row - 0.01f}, in_the_floor{300.5f, floor_row + 1.5f};
  struct recall_case {
    bool porting, near_homestone, return_set;
    vector2d return_place;
    bool homestone;
    const char *call;
    int32_t message;
  };
  const recall_case cases[] = {
      {true, true, true, free_place, true, nullptr, 341},  // porting beats everything
      {true, false, false, free_place, false, nullptr, 341},
      {false, true, false, free_place, true, nullptr, 337},  // by the homestone, no return point
      {false, true, true, free_place, true, "port to return 0", -1},
      {false, true, true, in_the_floor, true, nullptr, 338},  // the return point is blocked
      {false, false, true, free_place, true, "port to homestone 0", -1},
      {false, false, false, free_place, false, nullptr, 336},
  };
  for (const recall_case &c : cases) {
    messages[0] = messages_data{};
    hs.calls.clear();
    pcd->porting = c.porting ? 100 : 0;
    hs.near_homestone = c.near_homestone;
    hs.homestone = c.homestone;
    pcd->homestone_return_set = c.return_set;
    pcd->homestone_return_location = c.return_place;
    pcd->homestone_return_world = world_main;
    recall_left_clicked(hotbar_recall_button_id, false);
    EXPECT_EQ(hs.calls, c.call ? calls_t{c.call} : calls_t{}) << c.message;
    if (c.message < 0)
      EXPECT_TRUE(lines().empty());
    else
      EXPECT_EQ(lines(), (std::vector<std::pair<int32_t, uint32_t>>{{c.message, 0xFFFFFFFFu}}));
  }
  // With the controller the button does nothing.
  hs.controller = true;
  messages[0] = messages_data{};
  recall_left_clicked(hotbar_recall_button_id, false);
  EXPECT_TRUE(lines().empty());
}

}  // namespace
