// The storage panels beside the inventory: the bank (window 121), the account vault (130) and the
// refrigerator (123). Where their windows and buttons go, which container operation each click
// hands on, how the pages turn, what the slots show, and which other panels and game states
// opening and closing touch. The container operations themselves are recorded, not run.
#include <map>
#include <string>
#include <vector>

#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "gfx/vro_view.h"
#include "items/g_items_create.h"
#include "items/g_items_stack.h"
#include "items/item_fixture.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "ui/ui_panel_fixture.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// ---- wrapped services: what the panels hand on ---------------------------------------------------

namespace {
// Shared by the wrapped functions below and the tests: the wraps append what they were given to
// calls and sounds and answer from the flags, which a test sets before it clicks. SetUp assigns a
// fresh value, so neither records nor switches carry over from one test to the next.
struct storage_services {
  std::vector<std::string> calls;  // "name arg"
  std::vector<uint32_t> sounds;
  // Good for one cancel: the wrap clears it after reading, so of two clicks in a row the first
  // records "cancel 1" and the second "cancel 0".
  bool cursor_pending = false;  // item_cancel_cursor_use finds a cursor to cancel
  bool vendor_shown = false;
  // Answers of item_can_operate, item_operate and item_use_enchantment_book, in that order. The
  // defaults describe an item that can be used and stays, and a book that does not take.
  bool can_operate = true, used_up = false, book_takes = false;
  bool controller = false;
};
storage_services ss;
// Joins name and argument into one string, so a whole click can be compared as a list that checks
// names, arguments and order together. Flags are recorded as 0 or 1.
void record(const std::string &name, int64_t arg) { ss.calls.push_back(name + " " + std::to_string(arg)); }

struct drawn_text {
  std::string text;
  float x, y;
  uint32_t colour;
};
// Filled by both string wraps, plain and outlined, in drawing order. Nothing empties it between
// draws but SetUp and the tests themselves, so a test that draws twice must clear it or it finds
// the first picture's texts again.
std::vector<drawn_text> texts;
}  // namespace

// The second argument is the mangled symbol, whose ending encodes the parameter types (here j for
// unsigned int, f for float). A changed signature of the real function therefore needs both the
// symbol and the parameter list changed here.
KVT_WRAP(int32_t, _Z12channel_playjf, (uint32_t id, float), {
  ss.sounds.push_back(id);
  return -1;
})
KVT_WRAP(bool, _Z20controller_is_activev, (), { return ss.controller; })
KVT_WRAP(bool, _Z22item_cancel_cursor_usev, (), {
  record("cancel", ss.cursor_pending);
  const bool was = ss.cursor_pending;
  ss.cursor_pending = false;
  return was;
})
KVT_WRAP(bool, _Z18ui_vendor_is_shownv, (), { return ss.vendor_shown; })
KVT_WRAP(void, _Z15ui_vendor_closev, (), {
  record("vendor_close", 0);
  ss.vendor_shown = false;
})
KVT_WRAP(void, _Z19player_clicked_bankib, (int32_t slot, bool shift), { record(shift ? "bank_shift" : "bank", slot); })
KVT_WRAP(void, _Z18player_rmb_at_bankib, (int32_t slot, bool), { record("bank_rmb", slot); })
KVT_WRAP(void, _Z28player_attempt_identify_banki, (int32_t slot), { record("bank_identify", slot); })
KVT_WRAP(void, _Z30player_attempt_composting_banki, (int32_t slot), { record("bank_compost", slot); })
KVT_WRAP(void, _Z27player_attempt_enchant_banki, (int32_t slot), { record("bank_enchant", slot); })
KVT_WRAP(void, _Z26player_attempt_unbind_banki, (int32_t slot), { record("bank_unbind", slot); })
KVT_WRAP(void, _Z20player_clicked_vaultib, (int32_t slot, bool), { record("vault", slot); })
KVT_WRAP(void, _Z19player_rmb_at_vaultib, (int32_t slot, bool), { record("vault_rmb", slot); })
KVT_WRAP(void, _Z31player_attempt_composting_vaulti, (int32_t slot), { record("vault_compost", slot); })
KVT_WRAP(void, _Z28player_clicked_vault_ancientii, (int32_t c, int32_t r), { record("ancient", c * 10 + r); })
KVT_WRAP(void, _Z30player_clicked_closet_cosmeticijj, (int32_t item_class, uint32_t word, uint32_t flag), {
  record("closet", item_class);
  record("closet_word", word);
  record("closet_flag", flag);
})
KVT_WRAP(bool, _Z24item_use_identify_scrollj, (uint32_t id), {
  record("identify", id);
  return true;
})
KVT_WRAP(bool, _Z25item_use_enchantment_bookj, (uint32_t id), {
  record("enchant", id);
  return ss.book_takes;
})
KVT_WRAP(void, _Z27player_clicked_refrigeratorib, (int32_t slot, bool), { record("fridge", slot); })
KVT_WRAP(void, _Z26player_rmb_at_refrigeratorib, (int32_t slot, bool), { record("fridge_rmb", slot); })
KVT_WRAP(void, _Z38player_attempt_composting_refrigeratori, (int32_t slot), { record("fridge_compost", slot); })
KVT_WRAP(bool, _Z16item_can_operatej, (uint32_t), { return ss.can_operate; })
KVT_WRAP(bool, _Z12item_operatej, (uint32_t id), {
  record("operate", id);
  return ss.used_up;
})
// The leveling ancient of class c and rank r is item class 700 + 10c + r.
KVT_WRAP(int32_t, _Z27character_class_get_ancientii, (int32_t c, int32_t r), { return 700 + 10 * c + r; })
KVT_WRAP(int32_t, _Z45character_class_get_ancient_level_requirementi, (int32_t), { return 15; })
KVT_WRAP(float, _Z19ui_font_draw_stringffPK10safestringjfb,
         (float x, float y, const safestring *text, uint32_t colour, float, bool), {
           texts.push_back(drawn_text{ui_plain_text(text), x, y, colour});
           return 0.0f;
         })
KVT_WRAP(float, _Z27ui_font_draw_outline_stringffPK10safestringjfb,
         (float x, float y, const safestring *text, uint32_t colour, float, bool), {
           texts.push_back(drawn_text{ui_plain_text(text), x, y, colour});
           return 0.0f;
         })

namespace {

constexpr int32_t stack_item = 30;  // a block class the item fixture stacks to 500

// Each test starts with empty containers, nothing on the cursor, no ancient or cosmetic unlocked,
// a level 30 player and the playing state, so a test sets up just what it is about. All of them
// work on view 0.
struct StoragePanels : ItemWorld {
  pcd_data *pcd = nullptr;

  void SetUp() override {
    ItemWorld::SetUp();
    // The world's own SetUp runs first, so whatever it makes the wraps record is dropped here.
    ss = storage_services{};
    texts.clear();
    // The pixel numbers in the tests rest on this resolution, where one layout unit is 3 pixels.
    ui_panels_at_1080p();
    for (inventory_panel_data &p : inventory_panel) p = inventory_panel_data{};
    ui_banker_image_init();
    ui_vault_image_init();
    ui_refrigerator_image_init();
    // Lets counts such as 5, 7 and 9 exist as one stack, which the half-stack and use tests need.
    row(stack_item).stack_count = 500;
    pcd = player_get_pcd(player);
    // An empty slot holds invalid_id, not 0, so the containers have to be filled with it one entry
    // at a time.
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    for (uint32_t &s : pcd->bank) s = invalid_id;
    for (uint32_t &s : pcd->fridge) s = invalid_id;
    pcd->num_banking_slots = start_banking_slots;
    pcd->mouse_item_id = invalid_id;
    pcd->mouse_item_stack_mode = stack_mode_none;
    // The vault and the unlock flags are globals of the account, not part of the player's data, so
    // a new player does not reset them.
    for (uint32_t &s : account_vault_ids) s = invalid_id;
    // One word per class with one bit per rank; 0 means no rank is unlocked.
    for (uint32_t &f : account_ancient_flags) f = 0;
    account_hat_flags = account_back_flags = account_outfit_flags = account_pet_flags = 0;
    // Above the 15 that the wrapped level requirement returns; the popup test lowers it to see
    // both sides of that limit.
    player->level = 30;
    current_cursor_type[0] = 0;
    selection[0] = ui_selection_data{invalid_id, 0, {0, 0, 0}, -1, -1};
    // Both states start as playing. Opening a panel moves game_state to window-open, and the tests
    // expect closing to bring it back to playing.
    client[0].game_state = game_state_playing;
    client[0].window_state = game_state_playing;
  }
  void TearDown() override {
    // Runs before the base class takes the world down, the reverse of SetUp, where the world comes
    // up first and the panels after it.
    ui_core_init();
    ItemWorld::TearDown();
  }

  // Returns the id and places the item in no container; a test writes the id into a bank, vault or
  // refrigerator slot, or onto the cursor, itself.
  uint32_t make(int32_t item_class, int32_t count = 1) { return item_new(world_main, item_class, 10, 10, count, 0); }
  // Finds an open window of view 0 by its id, null when it is not open. The used flag is tested
  // before the id, so an entry that is not in use cannot match through an id still standing in it.
  // The pointer goes into the live table: look it up again after panels open or close.
  static const ui_window_slot *window(int32_t id) {
    for (const ui_window_slot &w : ui_core[0].ui_windows)
      if (w.used && w.window_id == id) return &w;
    return nullptr;
  }
  // Collects the buttons registered for one window, keyed and sorted by button id. The map holds
  // an id once, so its size counts distinct ids. The pointers lead to the live definitions, not
  // copies, and show later changes as well.
  static std::map<int32_t, const button_definition_data *> buttons(int32_t window_id) {
    std::map<int32_t, const button_definition_data *> out;
    for (const ui_element_data &e : ui_core[0].ui_elements)
      if (e.used && e.button && e.button->window_id == window_id) out[e.button->button_id] = e.button;
    return out;
  }
  // Both ends are included: 14000 to 14029 covers 30 ids.
  static int32_t count_in(const std::map<int32_t, const button_definition_data *> &all, int32_t from, int32_t to) {
    int32_t n = 0;
    for (const auto &[id, b] : all) n += id >= from && id <= to ? 1 : 0;
    return n;
  }
  // Puts the cursor over an open window.
  static void hover_window(int32_t id) {
    // mouse_over_window takes the index in the window table, not the window id, hence the search.
    // If the window is not open the old value stays, so call this while it is.
    for (int32_t w = 0; w < max_windows; w++)
      if (ui_core[0].ui_windows[w].used && ui_core[0].ui_windows[w].window_id == id) ui_core[0].mouse_over_window = w;
  }
  // Hands over the record and empties it, so the next comparison sees just the calls made since
  // this one.
  static std::vector<std::string> take_calls() {
    std::vector<std::string> out = ss.calls;
    ss.calls.clear();
    return out;
  }
  // Exact match against all texts since the last clear, wherever they were drawn. Tests therefore
  // pick stack counts that differ from one another.
  static bool drawn(const std::string &text) {
    for (const drawn_text &t : texts)
      if (t.text == text) return true;
    return false;
  }
};

using calls = std::vector<std::string>;

// ---- bank: window, buttons, pages ---------------------------------------------------------------

TEST_F(StoragePanels, BankOpensBesideTheInventoryWithItsPagesAndButtons) {
  struct page_case {
    int32_t slots, pages;
  };
  // A page holds 30 slots: 60 / 30 = 2, 90 / 30 = 3, 360 / 30 = 12.
  for (const page_case &c : {page_case{60, 2}, page_case{90, 3}, page_case{360, 12}}) {
    // Needed between the cases, since activating a bank that is already open changes nothing and
    // the page count of the previous case would stay. In the first round the bank is not open yet.
    ui_banker_close();
    pcd->num_banking_slots = c.slots;
    ui_banker_activate();
    EXPECT_TRUE(ui_banker_is_active()) << c.slots;
    EXPECT_EQ(banker[0].num_pages, c.pages) << c.slots;
    EXPECT_EQ(banker[0].banker_page, 0) << c.slots;
  }
  EXPECT_TRUE(ui_inventory_open());
  EXPECT_EQ(client[0].game_state, game_state_window_open);
  // 1920 x 1080, one unit 3 pixels: W 354, H 480; left (1920 - 354 - 684 - 4) / 2.
  const ui_window_slot *w = window(banker_window_id);
  ASSERT_NE(w, nullptr);
  // From left 439 the others follow: right 439 + 354 = 793, bottom 1080 - 96 - 4 = 980, top 980 -
  // 480 = 500. The inventory begins 4 pixels past the right edge, at 797.
  EXPECT_EQ(w->left, 439);
  EXPECT_EQ(w->right, 793);
  EXPECT_EQ(w->bottom, 980);
  EXPECT_EQ(w->top, 500);
  // The inventory moved right of the bank.
  EXPECT_EQ(window(inventory_window_id)->left, 797);
  const auto all = buttons(banker_window_id);
  // 30 slots, two page arrows and the close button. All 30 are registered whichever page is shown,
  // because a page changes which bank slot a button stands for, not the button.
  EXPECT_EQ(all.size(), 33u);
  struct box_case {
    int32_t id, x, y, w;
  };
  // Positions are relative to the window. Slots lie 66 pixels apart in 5 columns and 6 rows: 16004
  // is column 4, 21 + 4 x 66 = 285, and 16029 is column 4 of row 5, 51 + 5 x 66 = 381.
  for (const box_case &c : {box_case{16000, 21, 51, 48}, box_case{16004, 285, 51, 48}, box_case{16029, 285, 381, 48},
                            box_case{16102, 330, 6, 18}, box_case{16100, 15, 438, 27}, box_case{16101, 312, 438, 27}}) {
    // Stops the test on a missing button, since at() below would throw.
    ASSERT_TRUE(all.count(c.id)) << c.id;
    EXPECT_EQ(all.at(c.id)->x, c.x) << c.id;
    EXPECT_EQ(all.at(c.id)->y, c.y) << c.id;
    EXPECT_EQ(all.at(c.id)->width, c.w) << c.id;
    EXPECT_EQ(all.at(c.id)->height, c.w) << c.id;
  }
  // Controller neighbours: the right column leads into the grid's left column at its height.
  const banker_panel_data &b = banker[0];
  struct right_case {
    int32_t slot, grid_id;
  };
  // Rows 0 and 2 both lead to 1030; from there each bank row goes one grid row lower, down to 1000
  // for row 5. The bank's lower rows stand beside the bag grid, its upper ones above it.
  for (const right_case &c :
       {right_case{4, 1030}, right_case{14, 1030}, right_case{19, 1020}, right_case{24, 1010}, right_case{29, 1000}}) {
    ASSERT_NE(b.banker_slot_buttons[c.slot].neighbour_right, nullptr) << c.slot;
    EXPECT_EQ(b.banker_slot_buttons[c.slot].neighbour_right->button_id, c.grid_id) << c.slot;
  }
  // In the bottom row the two corner slots lead down to the arrows, and slot 27 between them leads
  // nowhere. The arrows lead back up to the same corners, so a step down and up returns to where
  // it began.
  EXPECT_EQ(b.banker_slot_buttons[25].neighbour_down, &b.banker_left_button);
  EXPECT_EQ(b.banker_slot_buttons[29].neighbour_down, &b.banker_right_button);
  EXPECT_EQ(b.banker_slot_buttons[27].neighbour_down, nullptr);
  EXPECT_EQ(b.banker_slot_buttons[0].neighbour_up, nullptr);
  EXPECT_EQ(b.banker_slot_buttons[5].neighbour_left, nullptr);
  EXPECT_EQ(b.banker_left_button.neighbour_up, &b.banker_slot_buttons[25]);
  EXPECT_EQ(b.banker_right_button.neighbour_up, &b.banker_slot_buttons[29]);
}

TEST_F(StoragePanels, BankOpeningAgainChangesNothing) {
  ui_banker_activate();
  // Any page but 0 will do: a second activation that reset the panel would put it back to 0.
  banker[0].banker_page = 1;
  const int32_t windows = ui_num_open_windows();
  ui_banker_activate();
  EXPECT_EQ(banker[0].banker_page, 1);
  EXPECT_EQ(ui_num_open_windows(), windows);
}

TEST_F(StoragePanels, ArrowsAndWheelStopAtTheEndsWithoutSound) {
  // Each case sets its own start page, so the cases do not depend on their order.
  struct turn_case {
    const char *what;
    int32_t start;
    int32_t action;  // -1 left arrow, 1 right arrow, -2 wheel back, 2 wheel forward
    int32_t page;
    bool sound;
  };
  // 60 slots: pages 0 and 1.
  const turn_case cases[] = {
      {"right from 0", 0, 1, 1, true}, {"right at the end", 1, 1, 1, false}, {"left from 1", 1, -1, 0, true},
      {"left at 0", 0, -1, 0, false},  {"wheel on", 0, 2, 1, true},          {"wheel at the end", 1, 2, 1, false},
      {"wheel back", 1, -2, 0, true},  {"wheel back at 0", 0, -2, 0, false},
  };
  ui_banker_activate();
  // The wheel function looks at which window the cursor is over; the arrow functions are called
  // directly and do not need this.
  hover_window(banker_window_id);
  for (const turn_case &c : cases) {
    banker[0].banker_page = c.start;
    ss.sounds.clear();
    if (c.action == -1) banker_left_arrow_clicked(banker_left_button_id, false);
    if (c.action == 1) banker_right_arrow_clicked(banker_right_button_id, false);
    if (c.action == 2 || c.action == -2) {
      // True at the first and last page too: over the open bank the wheel counts as handled even
      // when the page cannot turn. A positive delta goes to the next page, a negative one back.
      EXPECT_TRUE(banker_mousewheel(c.action < 0 ? -120 : 120)) << c.what;
    }
    EXPECT_EQ(banker[0].banker_page, c.page) << c.what;
    // Compares the whole list, so a turn must play sound 1 exactly once and a stop at either end
    // nothing at all.
    EXPECT_EQ(ss.sounds, c.sound ? std::vector<uint32_t>{1} : std::vector<uint32_t>{}) << c.what;
  }
  // Over another window, or with the bank closed, the wheel is not the bank's.
  hover_window(inventory_window_id);
  EXPECT_FALSE(banker_mousewheel(120));
  // Has to come before the close, because hover_window finds its window among the open ones.
  hover_window(banker_window_id);
  ui_banker_close();
  EXPECT_FALSE(banker_mousewheel(120));
}

TEST_F(StoragePanels, BankClicksGoToTheCursorsActionOrTheMove) {
  struct click_case {
    int32_t cursor;
    const char *left;
  };
  ui_banker_activate();
  banker[0].banker_page = 1;  // button 16003 is bank slot 33
  // One button and one page throughout, so the cursor type is the sole thing that varies. Cursor 0
  // is the plain move.
  for (const click_case &c :
       {click_case{0, "bank 33"}, click_case{cursor_type_identify, "bank_identify 33"},
        click_case{cursor_type_composter, "bank_compost 33"}, click_case{cursor_type_enchant, "bank_enchant 33"},
        click_case{cursor_type_unbind, "bank_unbind 33"}}) {
    current_cursor_type[0] = c.cursor;
    banker_left_clicked(16003, false);
    // The list must match as a whole: a special cursor replaces the move and does not come in
    // addition to it.
    EXPECT_EQ(take_calls(), calls{c.left}) << c.cursor;
  }
  // A right click only cancels a pending cursor; without one it is the bank's right click.
  current_cursor_type[0] = cursor_type_identify;
  // The cursor type stays identify for both right clicks. What decides is the result of
  // item_cancel_cursor_use: true ends the click, false lets it go on to the bank with slot 30 + 3
  // = 33.
  ss.cursor_pending = true;
  banker_right_clicked(16003, false);
  EXPECT_EQ(take_calls(), calls{"cancel 1"});
  banker_right_clicked(16003, false);
  EXPECT_EQ(take_calls(), (calls{"cancel 0", "bank_rmb 33"}));
  // Ids outside the slots are reported and do nothing.
  const std::string log = logged_asserts([&] {
    // The ids directly beside the valid range 16000 to 16029, one past its end and one before its
    // start.
    banker_left_clicked(16030, false);
    banker_right_clicked(15999, false);
  });
  EXPECT_NE(log.find("ASSERT"), std::string::npos);
  EXPECT_TRUE(take_calls().empty());
}

TEST_F(StoragePanels, BankHoverAndOperateWorkOnTheSlotOfTheShownPage) {
  ui_banker_activate();
  banker[0].banker_page = 1;
  const uint32_t item = make(stack_item, 5);
  // Slot 30 is what button 16000 stands for on page 1; on page 0 the same button would be bank
  // slot 0.
  pcd->bank[30] = item;
  // Set to a value that is no default, so that the hover's reset to -1 can be seen. An ordinary
  // item must not leave an ancient marked as hovered.
  current_ancient_id = current_ancient_rank = 7;
  banker_mouse_over(16000);
  EXPECT_EQ(selection[0].hover_id, (int32_t)item);
  EXPECT_EQ(selection[0].hover_kind, 0);
  EXPECT_EQ(current_ancient_id, -1);
  // The cursor's own item and an empty slot do not hover.
  selection[0].hover_id = -1;
  // The item is now on the cursor while its id still stands in bank[30]. Hovering and using treat
  // such a slot as if it were empty.
  pcd->mouse_item_id = item;
  banker_mouse_over(16000);
  banker_mouse_over(16001);
  EXPECT_EQ(selection[0].hover_id, -1);
  EXPECT_FALSE(banker_operate_item(16000));
  EXPECT_FALSE(banker_operate_item(16001));
  pcd->mouse_item_id = invalid_id;
  // Not used up: stays, still true; used up: the slot empties; not operable: false.
  EXPECT_TRUE(banker_operate_item(16000));
  EXPECT_EQ(pcd->bank[30], item);
  ss.used_up = true;
  EXPECT_TRUE(banker_operate_item(16000));
  EXPECT_EQ(pcd->bank[30], invalid_id);
  // The use before emptied the slot; without the item back in it the next call would fail for that
  // reason and not because of can_operate.
  pcd->bank[30] = item;
  ss.can_operate = false;
  EXPECT_FALSE(banker_operate_item(16000));
  // Five attempts but two records: for the held item, the empty slot and the item that cannot be
  // operated, item_operate was not called.
  EXPECT_EQ(take_calls(), (calls{"operate " + std::to_string(item), "operate " + std::to_string(item)}));
}

TEST_F(StoragePanels, BankShowsTheRestOfAHalfTakenStackAndHidesAWholeOne) {
  ui_banker_activate();
  // Odd counts, so that the half taken and the half left differ: 7 / 2 = 3 go to the cursor and 4
  // stay. A mix-up of the two would show as "3".
  const uint32_t half = make(stack_item, 7), whole = make(stack_item, 9);
  pcd->bank[0] = half;
  pcd->bank[6] = whole;
  pcd->mouse_item_id = half;
  pcd->mouse_item_stack_mode = stack_mode_half;
  ui_banker_draw();
  EXPECT_TRUE(drawn("4"));  // 7 - 7 / 2
  EXPECT_TRUE(drawn("9"));
  // The "9" of the first draw would otherwise still be found and the check for its absence would
  // fail.
  texts.clear();
  pcd->mouse_item_id = whole;
  pcd->mouse_item_stack_mode = stack_mode_full;
  ui_banker_draw();
  // The first stack is off the cursor now and shows its full count again. Nothing was taken out of
  // it; the 4 before was worked out for drawing from the cursor's item and mode.
  EXPECT_TRUE(drawn("7"));
  EXPECT_FALSE(drawn("9"));
  // The page line counts from 1 and ends with the page count.
  bool page_line = false;
  // Matched loosely, a '1' somewhere and a '2' at the end, so that the words between the two
  // numbers are left open.
  for (const drawn_text &t : texts)
    page_line = page_line || (t.text.size() >= 2 && t.text.back() == '2' && t.text.find('1') != std::string::npos);
  EXPECT_TRUE(page_line);
}

TEST_F(StoragePanels, BankCloseButtonIsSilentAndGivesTheStateBack) {
  ui_banker_activate();
  // With an item on the cursor, the close must also let go of it; the check below expects the
  // cursor's id to be invalid again.
  pcd->mouse_item_id = make(stack_item, 2);
  // Drops what opening played, so that the check below concerns the close alone.
  ss.sounds.clear();
  banker_close_left_clicked(banker_close_button_id, false);
  EXPECT_FALSE(ui_banker_is_active());
  EXPECT_FALSE(ui_inventory_open());
  EXPECT_EQ(window(banker_window_id), nullptr);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
  EXPECT_TRUE(ss.sounds.empty());
  EXPECT_EQ(client[0].game_state, game_state_playing);
}

TEST_F(StoragePanels, TheGeneralCloseGivesTheStateBackEveryTime) {
  struct close_case {
    const char *what;
    bool bank, inventory;
    int32_t state_after;
  };
  // Another screen's window is open (state 1) in every case.
  const close_case cases[] = {
      {"bank and inventory", true, true, game_state_playing},
      {"inventory alone", false, true, game_state_playing},
      {"neither: the state is given back all the same", false, false, game_state_playing},
  };
  for (const close_case &c : cases) {
    // Drops the windows of the previous case, so each starts without open panels.
    ui_core_init();
    client[0].game_state = game_state_playing;
    if (c.bank) ui_banker_activate();
    // Opening the bank opens the inventory as well, and the toggle would then shut it again, hence
    // the check first.
    if (c.inventory && !ui_inventory_open()) ui_toggle_inventory();
    // Set after the panels are open, so all the cases enter the close with the same two states,
    // including the one in which nothing was opened.
    client[0].game_state = game_state_window_open;
    client[0].window_state = game_state_playing;
    // In two of the cases the bank is not open. The call must still close the inventory and
    // restore the state; it may not return early on a closed bank.
    ui_banker_close();
    EXPECT_FALSE(ui_banker_is_active()) << c.what;
    EXPECT_FALSE(ui_inventory_open()) << c.what;
    EXPECT_EQ(client[0].game_state, c.state_after) << c.what;
  }
}

TEST_F(StoragePanels, EachPanelSitsInItsOwnHalfWithTwoViews) {
  // Two views side by side, 1920 pixels wide each. Panels have to be centred in that half; with
  // the full 3840 the bank's left edge would come out at 1399.
  screen_size = ivector2d{3840, 1080};
  num_views = 2;
  // Sets the scale by hand to one unit = 3 pixels, so the panel widths 354, 222 and 684 hold as in
  // a single view.
  ui_scale = 1.0f;
  ui_scale_x3 = 3.0f;
  ui_banker_activate();
  EXPECT_EQ(window(banker_window_id)->left, 439);  // (1920 - 354 - 684 - 4) / 2
  ui_refrigerator_activate();
  EXPECT_EQ(window(refrigerator_window_id)->left, 505);  // (1920 - 222 - 684 - 4) / 2
}

// ---- opening closes the other storage panels, in order -------------------------------------------

TEST_F(StoragePanels, OpeningClosesTheOtherStoragePanels) {
  ss.vendor_shown = true;
  ui_refrigerator_activate();
  EXPECT_EQ(take_calls(), calls{"vendor_close 0"});
  // Set again because the wrapped close cleared it; otherwise the bank would find no vendor to
  // close.
  ss.vendor_shown = true;
  ui_banker_activate();
  EXPECT_FALSE(ui_refrigerator_is_active());
  EXPECT_TRUE(ui_banker_is_active());
  EXPECT_EQ(take_calls(), calls{"vendor_close 0"});  // after the refrigerator's close
  // No vendor is shown this time, so the switches from here on are between the storage panels
  // themselves.
  ui_vault_activate();
  EXPECT_FALSE(ui_banker_is_active());
  EXPECT_TRUE(ui_vault_is_active());
  EXPECT_TRUE(ui_inventory_open());
  EXPECT_EQ(window(banker_window_id), nullptr);
  ui_banker_activate();
  EXPECT_FALSE(ui_vault_is_active());
  EXPECT_NE(window(banker_window_id), nullptr);
  EXPECT_EQ(window(vault_window_id), nullptr);
  // Every switch kept the one window-open state; the last close gives it back.
  EXPECT_EQ(client[0].game_state, game_state_window_open);
  ui_banker_close();
  EXPECT_EQ(client[0].game_state, game_state_playing);
}

// ---- refrigerator --------------------------------------------------------------------------------

TEST_F(StoragePanels, RefrigeratorOpensOnceWithItsSlotsLinkedToTheGrid) {
  ui_refrigerator_activate();
  const int32_t windows = ui_num_open_windows();
  ui_refrigerator_activate();
  EXPECT_EQ(ui_num_open_windows(), windows);
  EXPECT_TRUE(ui_inventory_open());
  EXPECT_EQ(client[0].game_state, game_state_window_open);
  const ui_window_slot *w = window(refrigerator_window_id);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->left, 505);
  EXPECT_EQ(w->right, 727);
  // The bottom edge is 980 as for the bank; the refrigerator is 318 high. Its right edge is 505 +
  // 222 = 727, and the inventory follows 4 pixels on, at 731.
  EXPECT_EQ(w->top, 980 - 318);
  EXPECT_EQ(window(inventory_window_id)->left, 731);
  const auto all = buttons(refrigerator_window_id);
  // Eight slots and the close button. There are no pages here, hence no arrows.
  EXPECT_EQ(all.size(), 9u);
  EXPECT_EQ(all.at(18000)->x, 54);
  // Two columns 66 pixels apart: 18007 is column 1 of row 3, so x = 54 + 66 = 120.
  EXPECT_EQ(all.at(18007)->x, 120);
  EXPECT_EQ(all.at(18007)->y, 51 + 3 * 66);
  EXPECT_EQ(all.at(18101)->x, 198);
  // Right from the right column enters the grid at 1030 - 10 row; the left column has no left.
  for (int32_t row = 0; row < 4; row++) {
    // Slots are numbered row by row in two columns, so 2 * row is the left slot and 2 * row + 1
    // the right one.
    const button_definition_data &right = refrigerator[0].slot_buttons[2 * row + 1];
    ASSERT_NE(right.neighbour_right, nullptr);
    EXPECT_EQ(right.neighbour_right->button_id, 1030 - 10 * row);
    EXPECT_EQ(right.neighbour_left, &refrigerator[0].slot_buttons[2 * row]);
    EXPECT_EQ(refrigerator[0].slot_buttons[2 * row].neighbour_left, nullptr);
  }
  // With no arrows below, the bottom row is the end of the way down.
  EXPECT_EQ(refrigerator[0].slot_buttons[7].neighbour_down, nullptr);
  refrigerator_close_left_clicked(refrigerator_close_button_id, false);
  EXPECT_FALSE(ui_refrigerator_is_active());
  EXPECT_FALSE(ui_inventory_open());
  EXPECT_EQ(client[0].game_state, game_state_playing);
}

TEST_F(StoragePanels, RefrigeratorClicksAndUse) {
  ui_refrigerator_activate();
  struct click_case {
    int32_t cursor;
    calls left;
  };
  // Identify tries to cancel and goes no further, even when nothing was pending. The composter has
  // its own call, and the enchant cursor is treated as a plain click, unlike at the bank.
  const click_case cases[] = {
      {0, {"fridge 5"}},
      {cursor_type_identify, {"cancel 0"}},
      {cursor_type_composter, {"fridge_compost 5"}},
      {cursor_type_enchant, {"fridge 5"}},
  };
  for (const click_case &c : cases) {
    current_cursor_type[0] = c.cursor;
    refrigerator_left_clicked(18005, false);
    EXPECT_EQ(take_calls(), c.left) << c.cursor;
  }
  ss.cursor_pending = true;
  refrigerator_right_clicked(18005, false);
  EXPECT_EQ(take_calls(), calls{"cancel 1"});
  // The cursor type is still enchant from the last case; as at the bank, it is the answer to the
  // cancel that decides.
  refrigerator_right_clicked(18005, false);
  EXPECT_EQ(take_calls(), (calls{"cancel 0", "fridge_rmb 5"}));
  // Use: not used up stays and reports success; used up empties the slot.
  const uint32_t food = make(stack_item, 3);
  pcd->fridge[2] = food;
  EXPECT_TRUE(refrigerator_operate_item(18002));
  EXPECT_EQ(pcd->fridge[2], food);
  ss.used_up = true;
  EXPECT_TRUE(refrigerator_operate_item(18002));
  EXPECT_EQ(pcd->fridge[2], invalid_id);
  // Slot 3 was never filled. used_up and can_operate are both true here, so the refusal comes from
  // the empty slot.
  EXPECT_FALSE(refrigerator_operate_item(18003));
  // A half stack on the cursor leaves count - count / 2 in the slot.
  const uint32_t stack = make(stack_item, 9);
  pcd->fridge[1] = stack;
  pcd->mouse_item_id = stack;
  pcd->mouse_item_stack_mode = stack_mode_half;
  texts.clear();
  ui_refrigerator_draw();
  EXPECT_TRUE(drawn("5"));
  // The first id past the eight slots 18000 to 18007.
  const std::string log = logged_asserts([&] { refrigerator_left_clicked(18008, false); });
  // Looks for the text of the failed condition, so rewording that assertion in the panel, even its
  // spacing, fails this test.
  EXPECT_NE(log.find("refrigerator_button_id < ( refrigerator_button_id_start + num_items_per_page )"),
            std::string::npos);
}

// ---- account vault -------------------------------------------------------------------------------

TEST_F(StoragePanels, VaultPagingSwapsTheRegisteredButtonsAtTheBorders) {
  struct page_case {
    // How many buttons of each kind are registered while the page is shown.
    int32_t page, slots, ancients, closets;
  };
  // Page 0 holds the stored items, pages 1 to 8 one class of ancients each, and 9 to 12 the
  // cosmetics. Pages 3 to 7 are not in the table; for them the check looks at the page line alone.
  const page_case cases[] = {{0, 30, 0, 0}, {1, 0, 5, 0},  {2, 0, 5, 0},   {8, 0, 5, 0},
                             {9, 0, 0, 24}, {10, 0, 0, 8}, {11, 0, 0, 11}, {12, 0, 0, 22}};
  ui_vault_activate();
  // Counts the registered buttons and then draws. The zeros matter as much as the rest: a button
  // left over from the page before would still take clicks under the new one. way goes into the
  // failure message and tells the direction of the walk.
  auto check = [&](int32_t page, const char *way) {
    for (const page_case &c : cases) {
      if (c.page != page) continue;
      const auto all = buttons(vault_window_id);
      EXPECT_EQ(count_in(all, 14000, 14029), c.slots) << way << page;
      EXPECT_EQ(count_in(all, 14100, 14104), c.ancients) << way << page;
      EXPECT_EQ(count_in(all, 14200, 14229), c.closets) << way << page;
      // The two arrows and the close button stay registered through all the swaps.
      EXPECT_EQ(count_in(all, 14300, 14302), 3) << way << page;
    }
    texts.clear();
    ui_vault_draw();
    bool of_13 = false;
    // 13 pages, numbered 0 to 12. The length is tested first because size() - 2 would wrap around
    // for a shorter text.
    for (const drawn_text &t : texts) of_13 = of_13 || (t.text.size() >= 2 && t.text.substr(t.text.size() - 2) == "13");
    EXPECT_TRUE(of_13) << way << page;
  };
  check(0, "start ");
  // Turns with the arrow and does not set vault_page, because it is the turn that swaps the
  // buttons.
  for (int32_t p = 1; p <= 12; p++) {
    ss.sounds.clear();
    vault_right_arrow_clicked(vault_right_button_id);
    EXPECT_EQ(vault[0].vault_page, p);
    EXPECT_EQ(ss.sounds, std::vector<uint32_t>{1});
    check(p, "right ");
  }
  ss.sounds.clear();
  vault_right_arrow_clicked(vault_right_button_id);
  EXPECT_EQ(vault[0].vault_page, 12);
  EXPECT_TRUE(ss.sounds.empty());
  // Crosses the same borders the other way: from 9 to 8 the 24 cosmetics give way to 5 ancients,
  // from 1 to 0 these give way to 30 slots.
  for (int32_t p = 11; p >= 0; p--) {
    vault_left_arrow_clicked(vault_left_button_id);
    check(p, "left ");
  }
  ss.sounds.clear();
  vault_left_arrow_clicked(vault_left_button_id);
  EXPECT_EQ(vault[0].vault_page, 0);
  EXPECT_TRUE(ss.sounds.empty());
}

TEST_F(StoragePanels, VaultArrowsLeadUpToTheLastRowOfEachPage) {
  ui_vault_activate();
  // A reference to the live panel: the checks below read the links as they stand after the latest
  // turn.
  const vault_panel_data &v = vault[0];
  EXPECT_EQ(v.vault_left_button.neighbour_up, &v.vault_slot_buttons[25]);
  EXPECT_EQ(v.vault_right_button.neighbour_up, &v.vault_slot_buttons[29]);
  EXPECT_EQ(v.vault_slot_buttons[19].neighbour_right->button_id, 1020);
  // Page 1 has five ancients, the last of them index 4. The left arrow leads up to it and it leads
  // down to the right arrow.
  vault_right_arrow_clicked(vault_right_button_id);
  EXPECT_EQ(v.vault_left_button.neighbour_up, &v.vault_ancient_buttons[4]);
  EXPECT_EQ(v.vault_ancient_buttons[4].neighbour_down, &v.vault_right_button);
  EXPECT_EQ(v.vault_ancient_buttons[2].neighbour_right->button_id, 1020);
  EXPECT_EQ(v.vault_ancient_buttons[4].neighbour_right->button_id, 1000);
  // Nine clicks, from page 1 to 10; one more follows for page 11.
  for (int32_t p = 2; p <= 10; p++) vault_right_arrow_clicked(vault_right_button_id);
  vault_right_arrow_clicked(vault_right_button_id);  // 10 -> 11: the outfits, 11
  ASSERT_EQ(v.vault_page, 11);
  // Five in a row: 11 outfits fill rows 0 and 1, and index 10 stands alone in row 2. Both arrows
  // lead up to it, and it leads down to the right one.
  EXPECT_EQ(v.closet_buttons[10].neighbour_down, &v.vault_right_button);
  EXPECT_EQ(v.vault_left_button.neighbour_up, &v.closet_buttons[10]);
  EXPECT_EQ(v.vault_right_button.neighbour_up, &v.closet_buttons[10]);
  EXPECT_EQ(v.closet_buttons[9].neighbour_right->button_id, 1030);
  EXPECT_EQ(v.closet_buttons[5].neighbour_down, &v.closet_buttons[10]);
  vault_right_arrow_clicked(vault_right_button_id);  // the pets, 22: last row 20, 21
  // 22 pets fill four rows and leave 20 and 21 in row 4, which lead down to the left and the right
  // arrow. 21 ends its row early and still goes right into the grid, at 1010 as for the bank's row
  // 4.
  EXPECT_EQ(v.closet_buttons[20].neighbour_down, &v.vault_left_button);
  EXPECT_EQ(v.closet_buttons[21].neighbour_down, &v.vault_right_button);
  EXPECT_EQ(v.closet_buttons[21].neighbour_right->button_id, 1010);
  // One row down is five further: 16 + 5 = 21 exists, 17 + 5 = 22 does not, so 17 has no neighbour
  // below.
  EXPECT_EQ(v.closet_buttons[16].neighbour_down, &v.closet_buttons[21]);
  EXPECT_EQ(v.closet_buttons[17].neighbour_down, nullptr);
}

TEST_F(StoragePanels, TheClosetTables) {
  struct cosmetic_case {
    int32_t page, bit, item_class;
  };
  // Takes first and last entries, and places where the item classes jump: on page 9 bit 16 is
  // class 156 and bit 17 class 537. Page 8 is no cosmetics page and gives 0.
  const cosmetic_case cases[] = {
      {9, 0, 140},  {9, 16, 156},  {9, 17, 537}, {9, 23, 651},  {10, 0, 543},  {10, 7, 995},
      {11, 0, 879}, {11, 10, 997}, {12, 0, 329}, {12, 10, 535}, {12, 21, 878}, {8, 0, 0},
  };
  for (const cosmetic_case &c : cases)
    EXPECT_EQ(cosmetic_flag_to_item_class(c.page, 1u << c.bit), c.item_class) << c.page << " " << c.bit;
  // The highest bit of a page is its size less one: 23, 7, 10 and 21, the last bits in the cases
  // above.
  EXPECT_EQ(closet_page_size(9), 24);
  EXPECT_EQ(closet_page_size(10), 8);
  EXPECT_EQ(closet_page_size(11), 11);
  EXPECT_EQ(closet_page_size(12), 22);
  // A bit beyond a page's table, or more than one bit, is reported and maps to nothing.
  for (const auto &[page, flag] : {std::pair<int32_t, uint32_t>{10, 1u << 8}, {9, 3u}}) {
    // Starts at -1, so the 0 checked below must come from the call.
    int32_t got = -1;
    const std::string log = logged_asserts([&] { got = cosmetic_flag_to_item_class(page, flag); });
    EXPECT_EQ(got, 0);
    EXPECT_NE(log.find("ret_val != 0"), std::string::npos);
  }
}

TEST_F(StoragePanels, LockedAncientsAndCosmeticsShowAGreyQuestionMarkAndHoverNothing) {
  ui_vault_activate();
  account_ancient_flags[2] = 0x5;  // ranks 0 and 2 of class 2
  // Set directly, without swapping the registered buttons; the handlers called here work from
  // vault_page. Page 3 is class 3 - 1 = 2.
  vault[0].vault_page = 3;
  vault_ancient_mouse_over(14101);
  // A locked entry still sets the kind, 8 for ancients, while the id is -1. The popup filled with
  // -1 further down is the one for such an entry.
  EXPECT_EQ(selection[0].hover_id, -1);
  EXPECT_EQ(selection[0].hover_kind, 8);
  vault_ancient_mouse_over(14102);
  // Class 2, rank 2: 700 + 10 x 2 + 2 = 722 by the wrapped lookup.
  EXPECT_EQ(selection[0].hover_id, 722);
  texts.clear();
  ui_vault_draw();
  int32_t grey_marks = 0;
  for (const drawn_text &t : texts) grey_marks += t.text == "?" && t.colour == 0xFF808080u ? 1 : 0;
  // Five ranks less the two unlocked, 0 and 2, leave three marks.
  EXPECT_EQ(grey_marks, 3);
  vault_ancient_fill_popup(-1);
  ASSERT_EQ(num_popup_lines, 1);
  EXPECT_EQ(popup_lines[0].popup_line_colour, 0xFFFF0000u);
  // Closet: bit 3 of the backs unlocked.
  account_back_flags = 0x8;
  vault[0].vault_page = 10;
  closet_mouse_over(14203);
  EXPECT_EQ(selection[0].hover_id, 575);
  EXPECT_EQ(selection[0].hover_kind, 9);
  closet_mouse_over(14204);
  EXPECT_EQ(selection[0].hover_id, -1);
  closet_left_clicked(14203, false);
  // Button 14203 is bit 3, so the flag handed on is 1 << 3 = 8, next to the item class from the
  // table of page 10.
  EXPECT_EQ(take_calls(), (calls{"cancel 0", "closet 575", "closet_word 8", "closet_flag 8"}));
  // An ancient click takes class page - 1; a pending cursor is only cancelled.
  vault[0].vault_page = 3;
  vault_ancient_left_clicked(14104, false);
  // Class 2, rank 4, recorded as 2 x 10 + 4 = 24. Rank 4 is locked (0x5 has bits 0 and 2), yet the
  // click is passed on: the panel leaves that decision to the function it calls.
  EXPECT_EQ(take_calls(), (calls{"cancel 0", "ancient 24"}));
  ss.cursor_pending = true;
  vault_ancient_left_clicked(14104, false);
  EXPECT_EQ(take_calls(), calls{"cancel 1"});
}

TEST_F(StoragePanels, VaultSlotClicksByCursor) {
  ui_vault_activate();
  const uint32_t item = make(stack_item, 4);
  // Slot 3 is filled and slot 4 stays empty; the cases use the two to tell apart a click with and
  // without an item.
  account_vault_ids[3] = item;
  const std::string id = std::to_string(item);
  struct click_case {
    int32_t cursor, button;
    bool book_takes;
    calls expected;
    std::vector<uint32_t> sounds;
  };
  // For identify and enchant the vault hands on the item's id, where the bank hands on the slot
  // number. Sound 67 belongs to a book that was taken; a refused one is silent.
  const click_case cases[] = {
      {0, 14003, false, {"vault 3"}, {}},
      {cursor_type_identify, 14004, false, {"cancel 0"}, {}},  // an empty slot only cancels
      {cursor_type_identify, 14003, false, {"identify " + id}, {}},
      {cursor_type_enchant, 14004, false, {"cancel 0"}, {}},
      {cursor_type_enchant, 14003, false, {"enchant " + id}, {}},
      {cursor_type_enchant, 14003, true, {"enchant " + id}, {67}},
      {cursor_type_composter, 14003, false, {"vault_compost 3"}, {}},
      {cursor_type_unbind, 14003, false, {"vault 3"}, {}},  // no special handling
  };
  for (const click_case &c : cases) {
    current_cursor_type[0] = c.cursor;
    ss.book_takes = c.book_takes;
    ss.sounds.clear();
    vault_left_clicked(c.button, false);
    EXPECT_EQ(take_calls(), c.expected) << c.cursor << " " << c.button;
    EXPECT_EQ(ss.sounds, c.sounds) << c.cursor << " " << c.button;
  }
  // The cursor type is left at unbind by the last case and has no part in this: the pending flag
  // alone separates the two right clicks.
  ss.cursor_pending = true;
  vault_right_clicked(14003, false);
  EXPECT_EQ(take_calls(), calls{"cancel 1"});
  vault_right_clicked(14003, false);
  EXPECT_EQ(take_calls(), (calls{"cancel 0", "vault_rmb 3"}));
  // Use: used up empties the vault slot.
  ss.used_up = true;
  EXPECT_TRUE(vault_operate_item(14003));
  EXPECT_EQ(account_vault_ids[3], invalid_id);
  // The close button is silent and closes the inventory with the vault.
  ss.sounds.clear();
  vault_close_left_clicked(vault_close_button_id, false);
  EXPECT_FALSE(ui_vault_is_active());
  EXPECT_FALSE(ui_inventory_open());
  EXPECT_TRUE(ss.sounds.empty());
  EXPECT_EQ(client[0].game_state, game_state_playing);
}

// ---- the vault's popups ----------------------------------------------------------------------------

TEST_F(StoragePanels, TheAncientAndClosetPopupsReadTheTablesAndSplitTheDescription) {
  // Large enough for the highest id used, 3367. Entries that are not set below are
  // value-initialised by the vector.
  std::vector<string_definition_data> table(4200);
  auto set = [&](int32_t id, const char *text) { safestring_create_from_char(&table[(size_t)id].string, text); };
  set(219, "Locked");
  set(3367, "Level ");
  set(900, "Axe");
  set(901, "one#ntwo#xthree#");
  // The game's string table is a global pointer, turned here towards a vector local to this test.
  // It must be put back before the vector goes out of scope, or later lookups would read freed
  // memory.
  string_definition_data *const saved = string_definitions;
  const int32_t saved_count = num_string_definitions;
  string_definitions = table.data();
  num_string_definitions = (int32_t)table.size();
  // 722 is class 2, rank 2 by the wrapped lookup. Name and description are given as string ids
  // into the table above.
  row(722).display_string = 900;
  row(722).desc_string = 901;
  struct line {
    std::string text;
    uint32_t colour;
  };
  // Copies the popup lines out as plain text and colour, since the next fill writes over them.
  auto lines = [] {
    std::vector<line> out;
    for (int32_t i = 0; i < num_popup_lines; i++)
      out.push_back(line{ui_plain_text(&popup_lines[i].text), popup_lines[i].popup_line_colour});
    return out;
  };
  // Compares the lengths first; the loop indexes both lists by the size of the first.
  auto same = [](const std::vector<line> &a, const std::vector<line> &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
      if (a[i].text != b[i].text || a[i].colour != b[i].colour) return false;
    return true;
  };
  player->level = 10;  // below the requirement of 15: red
  // The description "one#ntwo#xthree#" shows the splitting: #n starts a new line, #x and the lone
  // # at the end vanish from the text. A blank line separates the description from the level.
  vault_ancient_fill_popup(722);
  EXPECT_TRUE(same(lines(), {{"Axe", 0xFFC30BECu},
                             {"Level 15", 0xFFFF0000u},
                             {"", 0xFFFFFFFFu},
                             {"one", 0xFFFFFFFFu},
                             {"twothree", 0xFFFFFFFFu}}));
  // Exactly the requirement counts as met, so the level line turns from red to grey. With
  // desc_string at -1 the blank line goes away together with the description.
  player->level = 15;
  row(722).desc_string = -1;
  vault_ancient_fill_popup(722);
  EXPECT_TRUE(same(lines(), {{"Axe", 0xFFC30BECu}, {"Level 15", 0xFF404040u}}));
  vault_ancient_fill_popup(-1);
  EXPECT_TRUE(same(lines(), {{"Locked", 0xFFFF0000u}}));
  // A cosmetic shows its name alone, in another colour, with no level line.
  closet_fill_popup(722);
  EXPECT_TRUE(same(lines(), {{"Axe", 0xFF00FFFFu}}));
  // Reached even when a check above fails, because EXPECT goes on where ASSERT would leave the
  // test with the pointer still on the local table.
  string_definitions = saved;
  num_string_definitions = saved_count;
}

}  // namespace
