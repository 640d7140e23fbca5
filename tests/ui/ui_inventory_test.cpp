// The inventory panel: where window 112 goes, which buttons it adds with which ids and controller
// neighbours, the block pages' clicks, the equipment and side-button actions, and the cell texts.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "gfx/vro_view.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/g_player_survival.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_selection.h"
#include "ui/ui_panel_fixture.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// ---- wrapped services: what the panel hands on ---------------------------------------------------

namespace {
// Stands between the panel and the rest of the game: the wrappers below write what the panel hands
// on into the lists and the hover count, and answer its questions from the flags. A test sets
// flags, acts on the panel, then compares the lists. Everything sits in the one global ps, which
// the fixture's SetUp replaces with a fresh value, so flags and records do not carry over from one
// InventoryPanel test to the next.
struct panel_services {
  std::vector<uint32_t> sounds;
  std::vector<std::string> calls;  // "name arg"
  std::vector<int32_t> objectives;
  bool vendor = false, bank = false, altar = false, fridge = false, vault = false;
  bool controller = false;
  int32_t hover_clears = 0;
};
panel_services ps;
// Stores name and argument as one string, so a test can compare the whole vector and check order,
// count and arguments at once. A call without an argument passes 0 and reads "trash 0". The
// one-argument record(id) in the drawing tests is a different function that yields an item's
// record.
void record(const char *name, int64_t arg) { ps.calls.push_back(std::string(name) + " " + std::to_string(arg)); }
}  // namespace

// The wrapped function is named by its mangled symbol, which encodes the parameter types (jf is
// unsigned int, float). A change to the signature of a wrapped function therefore needs a change
// to the symbol here as well. This wrapper notes the id, drops the float and returns -1.
KVT_WRAP(int32_t, _Z12channel_playjf, (uint32_t id, float), {
  ps.sounds.push_back(id);
  return -1;
})
KVT_WRAP(bool, _Z20controller_is_activev, (), { return ps.controller; })
KVT_WRAP(void, _Z14ui_clear_hoverv, (), { ps.hover_clears++; })
KVT_WRAP(bool, _Z18ui_vendor_is_shownv, (), { return ps.vendor; })
KVT_WRAP(bool, _Z19ui_banker_is_activev, (), { return ps.bank; })
KVT_WRAP(bool, _Z22ui_altar_panel_is_openv, (), { return ps.altar; })
KVT_WRAP(bool, _Z25ui_refrigerator_is_activev, (), { return ps.fridge; })
KVT_WRAP(bool, _Z18ui_vault_is_activev, (), { return ps.vault; })
KVT_WRAP(void, _Z21mark_player_objectiveiii, (int32_t quest, int32_t, int32_t), { ps.objectives.push_back(quest); })
KVT_WRAP(void, _Z22player_attempt_sellingi, (int32_t slot), { record("sell", slot); })
KVT_WRAP(void, _Z34player_shift_rmb_inventory_at_banki, (int32_t slot), { record("bank", slot); })
KVT_WRAP(void, _Z30player_rmb_hotbar_or_inventoryi, (int32_t slot), { record("rmb", slot); })
KVT_WRAP(bool, _Z19item_use_unbind_keyj, (uint32_t id), {
  record("unbind", id);
  return true;
})
KVT_WRAP(void, _Z32player_attempt_enchant_equipmenti, (int32_t slot), { record("enchant", slot); })
KVT_WRAP(void, _Z33player_attempt_identify_inventoryi, (int32_t slot), { record("identify", slot); })
KVT_WRAP(bool, _Z18do_crystal_removalP4unitjPKj, (unit *, uint32_t id, const uint32_t *), {
  record("crystal", id);
  return false;
})
KVT_WRAP(void, _Z23player_trash_mouse_itemv, (), { record("trash", 0); })
KVT_WRAP(void, _Z26player_to_block_mouse_itemv, (), { record("to_block", 0); })
KVT_WRAP(void, _Z26player_to_world_mouse_itemv, (), { record("to_world", 0); })

// The outlined texts the panel draws: text, x, y, colour.
struct drawn_text {
  // The characters are copied out during the call, so the record stays valid after the caller's
  // safestring is gone.
  std::string text;
  float x, y;
  uint32_t colour;
};
namespace {
// Filled in call order and not reset by SetUp, so a test clears it just before the draw it wants
// to look at; otherwise the sizes and indices it checks would include texts of an earlier draw.
std::vector<drawn_text> outlined;
}  // namespace
KVT_WRAP(float, _Z27ui_font_draw_outline_stringffPK10safestringjfb,
         (float x, float y, const safestring *text, uint32_t colour, float, bool), {
           std::string out;
           for (int32_t i = 0; i < text->length; i++) out += (char)text->text[i];
           outlined.push_back(drawn_text{out, x, y, colour});
           return 0.0f;
         })

// The plain texts the panel draws (the statistics page): text, x, y, colour.
namespace {
// Kept apart from the outlined texts, so the statistics page can be read without the stack counts
// of the cells. Call order matters here too: the statistics test joins neighbouring records with
// the same y into one line.
std::vector<drawn_text> plain;
}  // namespace
KVT_WRAP(float, _Z19ui_font_draw_stringffPK10safestringjfb,
         (float x, float y, const safestring *text, uint32_t colour, float, bool), {
           // Read within the record, as the font's own loops do: the panel's title is left unset
           // when its string row is missing (as in this fixture, which loads no strings).
           std::string out;
           for (int32_t i = 0; i < text->length && i < max_string_size; i++) out += (char)text->text[i];
           plain.push_back(drawn_text{out, x, y, colour});
           return 0.0f;
         })

// The statistics bar's nub: a press on it selects the bar, a drag puts it at drag_position.
namespace {
// Stands in for the mouse: the wrapped mousemove ignores its coordinates and copies this value
// into the selected bar's bar_position. The drag test uses 0.5 and 1.
float drag_position = 0.0f;
}  // namespace
// Accepts a press at any position, so no hit test takes part. When inventory_bar_lbutton still
// returns false, as it must for a closed panel, that answer comes from the panel's own checks.
KVT_WRAP(bool, _Z28ui_bar_check_nub_is_selectedP19bar_definition_dataii, (bar_definition_data * bar, int32_t, int32_t),
         {
           scroll_nub_selected[0] = bar;
           return true;
         })
KVT_WRAP(bool, _Z16ui_bar_mousemoveii, (int32_t, int32_t), {
  if (!scroll_nub_selected[0]) return false;
  scroll_nub_selected[0]->bar_position = drag_position;
  return true;
})

// The side panels' buttons: side_buttons[n] has id 5000 + n.
namespace {
// Static storage, because the panel's buttons keep pointers to these entries as neighbours and the
// tests read the ids through them later.
button_definition_data side_buttons[32];
// Writes the id at lookup time and gives null outside 0..31. The bank, refrigerator and vendor
// wrappers share the same entries, so an id tells the slot number but not the panel: 5014 is slot
// 14 of whichever panel was asked.
button_definition_data *side_button(int32_t n) {
  if (n < 0 || n >= 32) return nullptr;
  side_buttons[n].button_id = 5000 + n;
  return &side_buttons[n];
}
}  // namespace
KVT_WRAP(button_definition_data *, _Z25ui_banker_get_slot_buttoni, (int32_t n), { return side_button(n); })
KVT_WRAP(button_definition_data *, _Z31ui_refrigerator_get_slot_buttoni, (int32_t n), { return side_button(n); })
KVT_WRAP(button_definition_data *, _Z20ui_vendor_get_buttoni, (int32_t n), { return side_button(n); })

namespace {

constexpr int32_t block_item = 30;  // block class 5 in the item fixture's table
// Index into pcd->block_inventory, where the player's count of these blocks is kept; the item
// class 30 is a separate number.
constexpr int32_t block_type = 5;
// An item class that fits equipment slot 1, as the equip test shows. The class after it serves as
// a second item that can be told apart.
constexpr int32_t head_armour = 115;

// Gives each test a player with empty bag, equipment and cursor at 1080p, where one layout unit is
// 3 pixels. The panel is not open yet: a test that needs its window and buttons calls open(),
// after setting whatever the setup reads, such as level, resolution or open side panels.
struct InventoryPanel : ItemWorld {
  pcd_data *pcd = nullptr;

  void SetUp() override {
    ItemWorld::SetUp();
    // Comes after the base SetUp, so anything the base class causes to be recorded is dropped
    // before the test starts.
    ps = panel_services{};
    ui_panels_at_1080p();
    for (inventory_panel_data &p : inventory_panel) p = inventory_panel_data{};
    // Leaves room for the 120 blocks that the shift-click test takes onto the cursor as a single
    // stack.
    row(block_item).stack_count = 500;
    pcd = player_get_pcd(player);
    // invalid_id is what marks a slot as empty, and the tests compare against it.
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    pcd->mouse_item_id = invalid_id;
    pcd->mouse_item_from_location = pcd->mouse_item_from_index = -1;
    // Above 25, so the second ring slot exists unless a test lowers the level before open().
    player->level = 30;
    // 0 is the plain cursor. The tests use 1 for identify, 3 for enchant and 4 for the unbind key,
    // and a value left over from another test would turn a plain click into one of those.
    current_cursor_type[0] = 0;
    selection[0] = ui_selection_data{};
  }
  void TearDown() override {
    ui_core_init();
    ItemWorld::TearDown();
  }

  // Begins with ui_core_init on each call, because several tests open the panel repeatedly with
  // another level or resolution and then count its elements. It sets visible directly and so skips
  // what ui_toggle_inventory does besides: the game state, the mode reset and the controller
  // focus.
  void open() {
    ui_core_init();
    inventory_setup_buttons();
    inventory_panel[0].visible = true;
  }
  // Returns null when the window is not registered, which is how the toggle tests see a closed
  // panel. The pointer leads into ui_core[0], so it should be fetched again after each open().
  const ui_window_slot *window() const {
    for (const ui_window_slot &w : ui_core[0].ui_windows)
      if (w.used && w.window_id == inventory_window_id) return &w;
    return nullptr;
  }
  // The added buttons of window 112 by id.
  std::map<int32_t, const button_definition_data *> buttons() const {
    // Two buttons with the same id would fall together into one map entry, so the size checks
    // below also catch duplicate ids. The null check on e.button is needed because an element may
    // carry a label instead of a button.
    std::map<int32_t, const button_definition_data *> out;
    for (const ui_element_data &e : ui_core[0].ui_elements)
      if (e.used && e.button && e.button->window_id == inventory_window_id) out[e.button->button_id] = e.button;
    return out;
  }
  // Counts label elements without looking at their window, so the result is right for the panel as
  // long as open() has just started from a fresh ui_core.
  int32_t labels() const {
    int32_t n = 0;
    for (const ui_element_data &e : ui_core[0].ui_elements) n += e.used && e.label_definition ? 1 : 0;
    return n;
  }
  // The item is created in the world but put nowhere: the caller writes the id into a bag or
  // equipment slot itself.
  uint32_t make(int32_t item_class, int32_t count = 1) { return item_new(world_main, item_class, 10, 10, count, 0); }
};

// ---- placement -----------------------------------------------------------------------------------

TEST_F(InventoryPanel, WindowSitsCentredAboveTheHotbarRightOfTheSidePanel) {
  // The window is centred in the width left beside the open side panel. At 3 pixels a unit W is
  // 684 and H is 639: left = (1920 - 684) / 2 = 618 and top = 1080 - 100 - 639 = 341. With the
  // vendor the side is 304, so left = 304 + (1920 - 304 - 684) / 2 = 770. With two views and the
  // bank the rest is negative: 358 + (960 - 358 - 684) / 2 = 317.
  struct place_case {
    const char *what;
    int32_t width, height, views;
    bool vendor, bank, altar;
    int32_t left, top, right, bottom;
  };
  // W = px(228), H = px(213), hotbar strip px(32) + 4; side px(100)+4, px(118)+4, px(74)+4.
  const place_case cases[] = {
      {"1920x1080", 1920, 1080, 1, false, false, false, 618, 341, 1302, 980},
      {"1280x720", 1280, 720, 1, false, false, false, 412, 226, 868, 652},
      {"vendor", 1920, 1080, 1, true, false, false, 770, 341, 1454, 980},
      {"bank", 1920, 1080, 1, false, true, false, 797, 341, 1481, 980},
      {"vendor and bank: the bank wins", 1920, 1080, 1, true, true, false, 797, 341, 1481, 980},
      {"altar", 1920, 1080, 1, false, false, true, 731, 341, 1415, 980},
      {"two views: half the width", 1920, 1080, 2, false, false, false, 138, 341, 822, 980},
      {"two views and the bank: left of the side width", 1920, 1080, 2, false, true, false, 317, 341, 1001, 980},
  };
  for (const place_case &c : cases) {
    screen_size = ivector2d{c.width, c.height};
    // The scale is set while one view is active and the case's view count is put in afterwards.
    // This keeps the window 684 pixels wide in the two-view rows, so those rows test the halved
    // screen width alone.
    num_views = 1;
    ui_set_scale_from_resolution(c.width, c.height);  // one unit stays 3 pixels at 1920 x 1080
    num_views = c.views;
    // The flags have to be set before open(), since the window's place is worked out during the
    // setup.
    ps.vendor = c.vendor, ps.bank = c.bank, ps.altar = c.altar;
    open();
    const ui_window_slot *w = window();
    ASSERT_NE(w, nullptr) << c.what;
    EXPECT_EQ(w->left, c.left) << c.what;
    EXPECT_EQ(w->top, c.top) << c.what;
    EXPECT_EQ(w->right, c.right) << c.what;
    EXPECT_EQ(w->bottom, c.bottom) << c.what;
  }
}

// ---- ids and boxes --------------------------------------------------------------------------------

TEST_F(InventoryPanel, ButtonsCarryTheirIdsAndBoxes) {
  // Boxes are relative to the window's corner, and ids count from the bottom row. Grid cell c of
  // row r lies at 5 + 22c, 188 - 22r units: 1009 is row 0, column 9, so x = 203 * 3 = 609 and y =
  // 188 * 3 = 564; 1030 is row 3, so y = 122 * 3 = 366.
  struct box_case {
    int32_t id, x, y, size;
  };
  // At 1920 x 1080 one unit is 3 pixels; small equipment slots are floor(30 + 0.5).
  const box_case cases[] = {
      {1000, 15, 564, 60}, {1009, 609, 564, 60}, {1030, 15, 366, 60},  {1039, 609, 366, 60}, {2001, 15, 60, 60},
      {2002, 213, 60, 60}, {2005, 15, 126, 60},  {2006, 15, 192, 60},  {2007, 30, 21, 30},   {2008, 162, 21, 30},
      {2010, 228, 21, 30}, {2011, 96, 21, 30},   {3000, 609, 33, 60},  {3007, 609, 192, 60}, {3004, 609, 282, 60},
      {3001, 660, 9, 18},  {3002, 573, 24, 27},  {3003, 573, 312, 27}, {3005, 12, 333, 27},  {3006, 234, 333, 27},
  };
  open();
  const auto all = buttons();
  // 40 grid cells, the equipment slots 2001 to 2008 with 2010 and 2011, and the side buttons 3000
  // to 3007.
  EXPECT_EQ(all.size(), 40u + 10u + 8u);
  EXPECT_EQ(labels(), num_currency_labels);
  for (const box_case &c : cases) {
    ASSERT_TRUE(all.count(c.id)) << c.id;
    const button_definition_data *b = all.at(c.id);
    EXPECT_EQ(b->x, c.x) << c.id;
    EXPECT_EQ(b->y, c.y) << c.id;
    EXPECT_EQ(b->width, c.size) << c.id;
    EXPECT_EQ(b->height, c.size) << c.id;
  }
  EXPECT_EQ(all.at(3000)->popup_string_id, 153);
  EXPECT_EQ(all.at(3007)->popup_string_id, 4297);
  EXPECT_EQ(inventory_panel[0].controller_hint_id, 3779);
  // The scroll bar: x left + px(191), y top + px(9) + px(8), 26 x 258 at scale 1.
  const bar_definition_data &bar = inventory_panel[0].stats_bar;
  // Unlike the buttons, the bar is placed in screen pixels, so the window's left and top (618,
  // 341) are part of the expected values.
  EXPECT_EQ(bar.x, 618 + 573);
  EXPECT_EQ(bar.y, 341 + 27 + 24);
  EXPECT_EQ(bar.width, 26);
  EXPECT_EQ(bar.height, 258);
  EXPECT_FALSE(bar.bar_horizontal);
}

TEST_F(InventoryPanel, BelowLevel25ThePaperDollHasNoSecondRing) {
  player->level = 24;
  open();
  const auto all = buttons();
  // One less than at level 30, the missing one being 2006. 2009 has no button at level 30 either,
  // so its check does not depend on the level.
  EXPECT_EQ(all.size(), 40u + 9u + 8u);
  EXPECT_FALSE(all.count(2006));
  EXPECT_FALSE(all.count(2009));
}

TEST_F(InventoryPanel, GridLookupCountsRowsFromTheTop) {
  open();
  // The lookup takes y from the top while the ids grow from the bottom row up, so id = 1000 + x +
  // 10 * (3 - y): (0, 0) gives 1030 and (5, 3) gives 1005.
  EXPECT_EQ(ui_inventory_get_inventory_button(0, 0)->button_id, 1030);
  EXPECT_EQ(ui_inventory_get_inventory_button(9, 3)->button_id, 1009);
  EXPECT_EQ(ui_inventory_get_inventory_button(5, 3)->button_id, 1005);
  // An index out of range is reported and answered with null. The checks search the log for the
  // text of the condition, so rewording an assert in the panel also means changing the string
  // here.
  std::string log = logged_asserts([] {
    EXPECT_EQ(ui_inventory_get_inventory_button(10, 0), nullptr);
    EXPECT_EQ(ui_inventory_get_inventory_button(0, -1), nullptr);
  });
  EXPECT_NE(log.find("inventory_x < inventory_slots_horizontal"), std::string::npos) << log;
  EXPECT_NE(log.find("inventory_y >= 0"), std::string::npos) << log;
}

// ---- the controller neighbour graph ------------------------------------------------------------

// The hover record with only its hovered id and kind set.
void set_hover(int32_t id, int32_t kind) {
  // Resets the whole record first, so nothing from an earlier hover can mix with the two values
  // set here.
  selection[0] = ui_selection_data{};
  selection[0].hover_id = id;
  selection[0].hover_kind = kind;
}

// Turns a missing neighbour into 0, which no button of these tests has as its id, so a table row
// can state "no neighbour" as a plain number.
int32_t id_of(const button_definition_data *b) { return b ? b->button_id : 0; }

TEST_F(InventoryPanel, NeighboursFollowTheTables) {
  struct link_case {
    // Links need not be symmetric, so both ends are listed on their own: right of 2003 is 3003,
    // but left of 3003 is 2004. The level picks the run in which a row counts. At 24 the second
    // ring is bridged from both sides: 1030 leads up to 2005, and 2005 leads down to 1030.
    int32_t level, id, up, down, left, right;  // 0 no neighbour
  };
  // clang-format off
  const link_case cases[] = {
      // grid: inner cells, the top row's ups by column, the edges
      {30, 1015, 1025, 1005, 1014, 1016},
      {30, 1030, 2006, 1020, 0,    1031},
      {24, 1030, 2005, 1020, 0,    1031},
      {30, 1031, 2011, 1021, 1030, 1032},
      {30, 1032, 2008, 1022, 1031, 1033},
      {30, 1033, 2004, 1023, 1032, 1034},
      {30, 1034, 0,    1024, 1033, 1035},
      {30, 1038, 3003, 1028, 1037, 1039},
      {30, 1039, 3004, 1029, 1038, 0},
      // the paper doll
      {30, 2001, 2007, 2005, 0,    2002},
      {30, 2002, 2010, 2003, 2001, 3002},
      {30, 2003, 2002, 2004, 2005, 3003},
      {30, 2004, 2003, 1033, 2006, 3003},
      {24, 2004, 2003, 1033, 0,    3003},
      {30, 2005, 2001, 2006, 0,    2003},
      {24, 2005, 2001, 1030, 0,    2003},
      {30, 2006, 2005, 1030, 0,    2004},
      {30, 2007, 0,    2001, 0,    2011},
      {30, 2008, 0,    1032, 2011, 2010},
      {30, 2010, 0,    2002, 2008, 3002},
      {30, 2011, 0,    1031, 2007, 2008},
      // the side buttons
      {30, 3000, 0,    3007, 3002, 0},
      {30, 3007, 3000, 3004, 0,    0},
      {30, 3004, 3007, 1039, 3003, 0},
      {30, 3001, 0,    0,    0,    0},
      {30, 3002, 0,    3003, 2010, 3000},
      {30, 3003, 3002, 1038, 2004, 3004},
      {30, 3005, 0,    0,    0,    0},
  };
  // clang-format on
  for (int32_t level : {24, 30}) {
    // Set before open(), because the neighbours are linked while the buttons are set up; changing
    // the level later would leave the old links in place.
    player->level = level;
    open();
    const auto all = buttons();
    for (const link_case &c : cases) {
      if (c.level != level) continue;
      // Stops the test at a missing id, since map::at would throw on the next line.
      ASSERT_TRUE(all.count(c.id)) << c.id;
      const button_definition_data *b = all.at(c.id);
      EXPECT_EQ(id_of(b->neighbour_up), c.up) << "up of " << c.id << " at level " << level;
      EXPECT_EQ(id_of(b->neighbour_down), c.down) << "down of " << c.id << " at level " << level;
      EXPECT_EQ(id_of(b->neighbour_left), c.left) << "left of " << c.id << " at level " << level;
      EXPECT_EQ(id_of(b->neighbour_right), c.right) << "right of " << c.id << " at level " << level;
    }
  }
}

TEST_F(InventoryPanel, TheSecondRingRefusesItsDirectionsBelowLevel25) {
  open();
  // A copy by value, taken while the player is level 30 and slot 6 is linked. A reference would
  // compare the button with itself.
  button_definition_data before = inventory_panel[0].equipment_buttons[6];
  // Passes level 24 directly although the player is level 30, so it is the argument that must
  // trigger the refusal. The function has to leave before it writes any link.
  const std::string log = logged_asserts([] { set_controller_equipment_directions(0, 6, 24); });
  EXPECT_NE(log.find("player_level >= player_ring2_unlock_level"), std::string::npos) << log;
  EXPECT_EQ(inventory_panel[0].equipment_buttons[6].neighbour_down, before.neighbour_down);
}

TEST_F(InventoryPanel, StoragePanelsLinkIntoTheGridsLeftColumn) {
  struct link_case {
    void (*link)();
    // The four column ids run from the top row to the bottom row, matching grid_ids below. The
    // bank's rows are 5 slots apart (14, 19, 24, 29), the refrigerator's 2 (1, 3, 5, 7) and the
    // vendor's 1 (2 to 5).
    int32_t column[4], doll, hint;  // doll 0: the paper doll's left column stays unlinked
  };
  const link_case cases[] = {
      {inventory_link_banker_buttons, {5014, 5019, 5024, 5029}, 5004, 3779},
      {inventory_link_refrigerator_buttons, {5001, 5003, 5005, 5007}, 0, -1},
      {inventory_link_vendor_buttons, {5002, 5003, 5004, 5005}, 5000, 3779},
  };
  for (const link_case &c : cases) {
    // Rebuilds the buttons for each panel. Without it the links to the bank would still be there
    // when the refrigerator, which leaves the paper doll unlinked, is checked.
    open();
    c.link();
    const auto all = buttons();
    const int32_t grid_ids[4] = {1030, 1020, 1010, 1000};
    for (int32_t k = 0; k < 4; k++) EXPECT_EQ(id_of(all.at(grid_ids[k])->neighbour_left), c.column[k]) << k;
    // Slot 6 is looked up with at(), which works because the fixture's level 30 gives the second
    // ring a button.
    for (int32_t slot : {5, 6, 1, 7}) EXPECT_EQ(id_of(all.at(2000 + slot)->neighbour_left), c.doll) << slot;
    EXPECT_EQ(id_of(all.at(2003)->neighbour_left), 2005);  // the rest of the doll keeps its own links
    EXPECT_EQ(inventory_panel[0].controller_hint_id, c.hint);
  }
}

// ---- the block pages ------------------------------------------------------------------------------

TEST_F(InventoryPanel, BlockPageCellsNameTheirClasses) {
  struct entry_case {
    // entry = (mode - 1) * 40 + 10 * (rows from the top) + column. On page 2, id 1005 is in the
    // bottom row, column 5: 40 + 30 + 5 = 75. Ids 1006 to 1009 still give 76 to 79 although the
    // page has 36 entries, so a caller must check the entry before using it as an index. In bag
    // mode the answer is -1.
    int32_t mode, id, entry;
  };
  const entry_case cases[] = {
      {1, 1030, 0},  {1, 1039, 9},  {1, 1000, 30}, {1, 1009, 39}, {2, 1030, 40},
      {2, 1005, 75}, {2, 1006, 76}, {2, 1009, 79}, {0, 1030, -1},
  };
  for (const entry_case &c : cases) EXPECT_EQ(inventory_block_entry(c.mode, c.id), c.entry) << c.mode << "/" << c.id;
  // The class numbers are not continuous: page 1 ends with class 40 at entry 39, and page 2 begins
  // with 359 at entry 40. An entry must go through the table and cannot be turned into a class by
  // adding 1.
  EXPECT_EQ(block_page_classes[0], 1);
  EXPECT_EQ(block_page_classes[39], 40);
  EXPECT_EQ(block_page_classes[40], 359);
  EXPECT_EQ(block_page_classes[75], 1002);
}

TEST_F(InventoryPanel, PageArrowsStopAtTheEndsAndMarkTheObjective) {
  open();
  // The third click stays at page 2, yet it still marks the objective, which is why 54 appears
  // three times below.
  const int32_t right_clicks[] = {1, 2, 2};
  for (int32_t expected : right_clicks) {
    invmode_right_clicked(invmode_right_button_id, false);
    EXPECT_EQ(inventory_panel[0].mode, expected);
  }
  EXPECT_EQ(ps.objectives, (std::vector<int32_t>{54, 54, 54}));
  // The objective depends on the game style: with style 3 the same arrow marks 55 in place of 54.
  game_style = 3;
  invmode_right_clicked(invmode_right_button_id, false);
  EXPECT_EQ(ps.objectives.back(), 55);
  for (int32_t expected : {1, 0, 0}) {
    invmode_left_clicked(invmode_left_button_id, false);
    EXPECT_EQ(inventory_panel[0].mode, expected);
  }
  // Four right and three left clicks, those at the ends included, each play sound 1. The count is
  // taken before the next click, which passes the wrong button's id on purpose.
  EXPECT_EQ(ps.sounds, std::vector<uint32_t>(7, 1u));
  const std::string log = logged_asserts([] { invmode_left_clicked(invmode_right_button_id, false); });
  EXPECT_NE(log.find("button_id == invmode_left_button_id"), std::string::npos) << log;
}

TEST_F(InventoryPanel, ABlockCellPutsBlocksOnTheCursorAndToBlockSendsThemBack) {
  open();
  inventory_panel[0].mode = inventory_mode_blocks_1;
  pcd->block_inventory[block_type] = 120;
  // Class 30 is page entry 29: third row from the top, last column, grid button 1019.
  inventory_left_clicked(1019, false);
  const player_mouse_data held = player_get_mouse_item(player);
  ASSERT_NE(held.item_id, invalid_id);
  EXPECT_EQ(item_get_class(held.item_id), block_item);
  // A plain click takes 50 at most from a count of 120 and leaves 70; together they must still
  // make 120.
  EXPECT_EQ(item_get_stack_count(held.item_id), 50);
  EXPECT_EQ(pcd->block_inventory[block_type], 70);
  EXPECT_EQ(held.from_location, mouse_item_from_inventory);
  // The to-block button hands the held blocks to the player's block inventory operation.
  to_block_left_clicked(to_block_button_id, false);
  // The wrapper just records the call, so no blocks go back here and the test ends at the
  // hand-over.
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"to_block 0"}));
}

TEST_F(InventoryPanel, AShiftClickTakesEveryBlockAndEmptyCellsTakeNothing) {
  open();
  inventory_panel[0].mode = inventory_mode_blocks_1;
  pcd->block_inventory[block_type] = 120;
  inventory_left_clicked(1019, true);
  // With shift the limit of 50 does not apply: the whole 120 come as one stack and the count falls
  // to 0.
  EXPECT_EQ(item_get_stack_count(player_get_mouse_item(player).item_id), 120);
  EXPECT_EQ(pcd->block_inventory[block_type], 0);
  // The cursor must be free again, or the check for invalid_id below would see these blocks.
  player_clear_mouse_item(player);
  // Page 2's bottom row beyond entry 75 takes no click and no hover.
  inventory_panel[0].mode = inventory_mode_blocks_2;
  // A marker that the click and the hover on 1006 (entry 76, beyond the page's end) must leave
  // untouched. Cell 1005 is entry 75, the last one, and replaces it with class 1002 and hover kind
  // 10.
  set_hover(77, 2);
  inventory_left_clicked(1006, false);
  inventory_mouse_over(1006);
  EXPECT_EQ(player_get_mouse_item(player).item_id, invalid_id);
  EXPECT_EQ(selection[0].hover_id, 77);
  inventory_mouse_over(1005);
  EXPECT_EQ(selection[0].hover_id, 1002);
  EXPECT_EQ(selection[0].hover_kind, 10);
}

TEST_F(InventoryPanel, ARightClickInABlockPageFirstCancelsATargetingCursor) {
  open();
  inventory_panel[0].mode = inventory_mode_blocks_2;
  // The first right click is used up by resetting the cursor and the page stays; the second finds
  // a plain cursor and goes back to the bag.
  current_cursor_type[0] = 1;
  inventory_right_clicked(1015, false);
  EXPECT_EQ(current_cursor_type[0], 0);
  EXPECT_EQ(inventory_panel[0].mode, inventory_mode_blocks_2);
  inventory_right_clicked(1015, false);
  EXPECT_EQ(inventory_panel[0].mode, inventory_mode_bag);
  // A left click with a cursor pending only cancels it.
  inventory_panel[0].mode = inventory_mode_blocks_1;
  pcd->block_inventory[block_type] = 120;
  current_cursor_type[0] = 3;
  inventory_left_clicked(1019, false);
  EXPECT_EQ(current_cursor_type[0], 0);
  // Still 120: the click that cancelled the cursor must not take blocks as well.
  EXPECT_EQ(pcd->block_inventory[block_type], 120);
}

// ---- bag cells ------------------------------------------------------------------------------------

TEST_F(InventoryPanel, ShiftRightClickGoesToTheFirstOpenStoragePanel) {
  struct rmb_case {
    bool shift, vendor, bank;
    const char *call;
  };
  // All four rows click cell 1000, which is bag slot 6, as the grid begins after the first six
  // inventory slots. Shift asks the vendor first, then the bank; without shift the open panels do
  // not matter.
  const rmb_case cases[] = {{true, true, true, "sell 6"},
                            {true, false, true, "bank 6"},
                            {true, false, false, "rmb 6"},
                            {false, true, true, "rmb 6"}};
  open();
  for (const rmb_case &c : cases) {
    ps.calls.clear();
    ps.vendor = c.vendor, ps.bank = c.bank;
    inventory_right_clicked(1000, c.shift);
    EXPECT_EQ(ps.calls, (std::vector<std::string>{c.call}));
  }
}

TEST_F(InventoryPanel, ALeftClickPicksUpOrUsesTheTargetingCursor) {
  open();
  const uint32_t armour = make(head_armour);
  pcd->inventory[45] = armour;
  // With a targeting cursor the click goes to the identify call and must not lift the item. The
  // cell 1039 is slot 39 + 6 = 45.
  current_cursor_type[0] = 1;
  inventory_left_clicked(1039, false);
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"identify 45"}));
  EXPECT_EQ(player_get_mouse_item(player).item_id, invalid_id);
  // Put back by hand, since the identify operation is wrapped and the next click has to be a plain
  // one.
  current_cursor_type[0] = 0;
  inventory_left_clicked(1039, false);
  EXPECT_EQ(player_get_mouse_item(player).item_id, armour);
  // 1040 is the first id after the 40 cells, so this checks the upper bound exactly.
  const std::string log = logged_asserts([] { inventory_left_clicked(1040, false); });
  EXPECT_NE(log.find("inv_button_id < ( inventory_button_id_start + num_inventory_slots - num_hotbar_slots )"),
            std::string::npos)
      << log;
}

TEST_F(InventoryPanel, HoveringTheCursorItemKeepsThePreviousTooltip) {
  open();
  const uint32_t a = make(head_armour), b = make(head_armour + 1);
  pcd->inventory[6] = a;
  pcd->inventory[7] = b;
  inventory_mouse_over(1000);
  EXPECT_EQ(selection[0].hover_id, (int32_t)a);
  EXPECT_EQ(selection[0].hover_kind, 0);
  // Carries b while its id still stands in slot 7. Hovering that cell finds the item that is on
  // the cursor and leaves the selection at a.
  player_set_mouse_item(player, b, false, mouse_item_from_inventory, 7);
  inventory_mouse_over(1001);
  EXPECT_EQ(selection[0].hover_id, (int32_t)a);
}

// ---- equipment ------------------------------------------------------------------------------------

TEST_F(InventoryPanel, EquipmentClicksEquipUnbindAndEnchant) {
  open();
  const uint32_t armour = make(head_armour);
  pcd->inventory[6] = armour;
  inventory_left_clicked(1000, false);
  // The id minus 2000 is the equipment slot. The item must end up in slot 1 alone: the bag slot it
  // came from and the cursor are both checked to be empty.
  equipment_left_clicked(2001, false);
  EXPECT_EQ(pcd->equipment[1], armour);
  EXPECT_EQ(pcd->inventory[6], invalid_id);
  EXPECT_EQ(player_get_mouse_item(player).item_id, invalid_id);
  // The unbind key: on the head item, then on an empty slot it is cancelled, and slot 8 refuses.
  current_cursor_type[0] = 4;
  equipment_left_clicked(2001, false);
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"unbind " + std::to_string(armour)}));
  const std::string log = logged_asserts([] { equipment_left_clicked(2008, false); });
  EXPECT_NE(log.find("slot >= equipment_slot_head && slot <= equipment_slot_hat"), std::string::npos) << log;
  // Neither the unbind itself nor the refused slot resets the cursor. The click on the empty slot
  // 2 that follows does, and it makes no unbind call.
  EXPECT_EQ(current_cursor_type[0], 4);
  equipment_left_clicked(2002, false);
  EXPECT_EQ(current_cursor_type[0], 0);
  current_cursor_type[0] = 3;
  equipment_left_clicked(2003, false);
  // Enchanting passes on the slot number, not an item id, and does so even though slot 3 is empty
  // here; the panel does not check for an item first.
  EXPECT_EQ(ps.calls.back(), "enchant 3");
}

TEST_F(InventoryPanel, EquipmentRightClickTakesACrystalOnlyWithAFreeCursor) {
  open();
  const uint32_t armour = make(head_armour), other = make(head_armour + 1);
  pcd->equipment[1] = armour;
  pcd->inventory[6] = other;
  equipment_right_clicked(2002, false);  // empty slot
  player_set_mouse_item(player, other, false, mouse_item_from_inventory, 6);
  equipment_right_clicked(2001, false);  // an item on the cursor
  // Both clicks so far must stop before the crystal call: one hit an empty slot, the other came
  // with an item on the cursor. Checking them together works because nothing has cleared the list
  // in between.
  EXPECT_TRUE(ps.calls.empty());
  player_clear_mouse_item(player);
  equipment_right_clicked(2001, false);
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"crystal " + std::to_string(armour)}));
}

TEST_F(InventoryPanel, EquipmentHoverShowsTheItemOrTheSlotsTooltip) {
  struct hover_case {
    // Kind 5 carries an item id and kind 2 a string id. Slot 6 has two texts: 152 below level 25
    // and 149 from there on.
    int32_t level, id;
    bool equipped;
    int32_t kind, text;  // text -1: the item's id
  };
  const hover_case cases[] = {
      {30, 2001, true, 5, -1},   {30, 2003, false, 2, 146},  {24, 2006, false, 2, 152},
      {30, 2006, false, 2, 149}, {30, 2008, false, 2, 1299}, {30, 2011, false, 2, 3679},
  };
  const uint32_t armour = make(head_armour);
  for (const hover_case &c : cases) {
    player->level = c.level;
    pcd->equipment[c.id - 2000] = c.equipped ? armour : invalid_id;
    // A value the hover must overwrite with -1. The hover record is likewise preset to -5 and kind
    // 0, which no row expects, so a handler that does nothing would fail.
    current_ancient_id = 7;
    set_hover(-5, 0);
    equipment_mouse_over(c.id);
    EXPECT_EQ(selection[0].hover_kind, c.kind) << c.id;
    EXPECT_EQ(selection[0].hover_id, c.text < 0 ? (int32_t)armour : c.text) << c.id;
    EXPECT_EQ(current_ancient_id, -1) << c.id;
    pcd->equipment[c.id - 2000] = invalid_id;
  }
  pcd->equipment[1] = armour;
  player_set_mouse_item(player, armour, false, mouse_item_from_equipment, 1);
  // The item in slot 1 is also the one on the cursor, so the hover must leave this marker alone,
  // as it does in the bag.
  set_hover(99, 2);
  equipment_mouse_over(2001);
  EXPECT_EQ(selection[0].hover_id, 99);
}

// ---- side buttons and the statistics page ----------------------------------------------------------

TEST_F(InventoryPanel, ScrollArrowsClampAndClickEvenAtTheLimits) {
  open();
  stats_up_left_clicked(scroll_up_button_id, false);
  EXPECT_EQ(inventory_panel[0].stats_scroll, 0);
  // Five clicks more than the 40 steps there are. The clicks at the limit still play their sound,
  // as does the one at the top: 1 + 45 = 46.
  for (int i = 0; i < 45; i++) stats_down_left_clicked(scroll_down_button_id, false);
  EXPECT_EQ(inventory_panel[0].stats_scroll, 40);
  EXPECT_EQ(ps.sounds.size(), 46u);
  trash_left_clicked(trash_button_id, false);
  to_world_left_clicked(to_world_button_id, false);
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"trash 0", "to_world 0"}));
  EXPECT_EQ(ps.sounds.size(), 46u);  // neither plays a sound
}

TEST_F(InventoryPanel, TheWheelScrollsOnlyOverTheStatisticsPage) {
  open();
  // Window at (618, 341); the page spans x 618 + 294 .. 618 + 564, y 341 + 30 .. 341 + 336.
  struct wheel_case {
    // The rows build on each other: scroll runs 1, 2, 2, 2, 2, 1. The page's corners (912, 371)
    // and (1182, 677) belong to it, while 911 and 678 are one pixel outside. An amount of 0
    // scrolls down like 1, so just a negative amount scrolls up.
    int32_t x, y, amount;
    bool taken;
    int32_t scroll;
  };
  const wheel_case cases[] = {
      {912, 371, 1, true, 1},   {1182, 677, 0, true, 2}, {911, 400, 1, false, 2},
      {1000, 678, 1, false, 2}, {700, 400, 1, false, 2}, {1000, 400, -1, true, 1},
  };
  for (const wheel_case &c : cases) {
    // Both the cursor position and the core's mouse state are set, so whichever the wheel handler
    // reads agrees with the row.
    cursor_positions[0] = ivector2d{c.x, c.y};
    ui_core_mousemove(c.x, c.y);
    EXPECT_EQ(inventory_mousewheel(c.amount), c.taken) << c.x << "," << c.y;
    EXPECT_EQ(inventory_panel[0].stats_scroll, c.scroll) << c.x << "," << c.y;
  }
  inventory_panel[0].stats_scroll = 40;
  cursor_positions[0] = ivector2d{1000, 400};
  ui_core_mousemove(1000, 400);
  // At the limit the wheel is still taken, although the position cannot move any further.
  EXPECT_TRUE(inventory_mousewheel(1));
  EXPECT_EQ(inventory_panel[0].stats_scroll, 40);
}

// The 52 lines of the statistics page in table order, with their gaps: each scroll position shows
// its first line at the top, and at the last position the page ends with lines 40..51.
TEST_F(InventoryPanel, TheStatisticsPageShowsItsLinesInTableOrder) {
  unit_stats &st = player->stats;
  safestring_create_from_char(&player->name, "Tess");
  // The five attributes get different values, so a line showing the wrong one is noticed. Some
  // lines add a derived percentage: attack power 10 gives +40%, and speed 50 gives 250.0%.
  st.attack_power = 10, st.vitality = 11, st.intelligence = 12, st.dexterity = 13, st.vigor = 14, st.speed = 50;
  st.armor = 16, st.block_percent = 20, st.dodge_percent = 80, st.armor_percent = 17, st.min_damage = 2;
  st.max_damage = 5, st.attack_rate = 0, st.rate_modifier = 18, st.recharge_speed = 120, st.damage_type = 1;
  st.armor_penetration = 19, st.min_plus = 21, st.max_plus = 22, st.critical_hit = 25;
  // The page lists these in the order 0, 1, 3, 2: the 100 of index 3 comes before the 150 of index
  // 2. The percentages flatten out as the value grows: 50, 100 and 150 give 7.5, 10.0 and 11.3,
  // which fits 15 * v / (v + 50).
  st.elemental_crit[0] = 50, st.elemental_crit[1] = 0, st.elemental_crit[2] = 150, st.elemental_crit[3] = 100;
  st.crit_damage_percent = 23, st.hit_points_crit_steal = 15, st.execute = 24, st.hit_point_regen = 26;
  st.hit_point_regen_percent = 27, st.resistances[2] = 0, st.resistances[3] = 10, st.resistances[4] = 20;
  // Each resistance line shows a range whose upper end is 40 higher, as in 10 to 50. Index 5 is
  // listed before index 4, and the elemental damage lines swap the same two.
  st.resistances[5] = 30, st.undead_percent = 28, st.demon_percent = 29;
  for (int32_t e = 1; e <= 5; e++) st.ele_damage[e] = 30 + e;
  st.future_sets[11] = 36, st.future_sets[12] = 37, st.future_sets[13] = 38, st.future_sets[14] = 39;
  st.expansion_stats[5] = 100, st.expansion_stats[6] = 300, st.gold_find = 41, st.luck_rating = 42;
  st.exp_percent = 43;
  player->level = 30;
  // Every string id shows as "[id]", so each label is seen.
  std::vector<string_definition_data> strings(4400);
  for (size_t i = 0; i < strings.size(); i++)
    safestring_create_from_char(&strings[i].string, ("[" + std::to_string(i) + "]").c_str());
  // The global table points into the local vector while the test runs. It must be put back before
  // the vector goes out of scope, or later lookups would read freed memory.
  string_definition_data *const saved_strings = string_definitions;
  const int32_t saved_count = num_string_definitions;
  string_definitions = strings.data();
  num_string_definitions = (int32_t)strings.size();
  // Builds the expected text through the same lookup the panel uses, so want holds whatever that
  // lookup yields for an id.
  const auto id = [](int32_t n) {
    safestring s{};
    safestring_create_from_id(&s, (uint32_t)n);
    return ui_plain_text(&s);
  };
  const auto label = [&](int32_t n) { return id(n) + id(246); };
  const auto num = [](int32_t v) { return std::to_string(v); };
  // The class decides which of two attributes, and which later set line, is shown, so the expected
  // list picks one of each pair and stays at 52 lines.
  const bool uses_int = player_uses_int();
  const int32_t level = player_get_level();
  ASSERT_EQ(level, 30);
  // Texts of a line joined by '|'; a yellow line starts with '*'.
  // clang-format off
  const std::string want[52] = {
      "Tess",
      id(character_class_get_name_id(player->unit_class)),
      id(20) + num(level) + "|" + id(282) + num(player_get_survival_rank()),
      "*" + label(286) + "|10 (+40%)",
      "*" + label(290) + "|11",
      uses_int ? "*" + label(291) + "|12 (+24%)" : "*" + label(1493) + "|13 (+26%)",
      "*" + label(1494) + "|14",
      label(293) + "50 (250.0%)",
      label(287) + "16",
      label(1498) + "20 (15.0%)",
      label(1527) + "80 (24.0%)",
      label(4040) + "17%",
      label(297) + num(player_get_attribute_damage(player, 2)) + "-" + num(player_get_attribute_damage(player, 5)),
      label(298) + id(1319),
      label(1306) + "18%",
      label(2221) + "2.00s",
      label(296) + id(343),
      label(2245) + "19%",
      label(4102) + "21",
      label(4103) + "22",
      label(294) + "25 (25.0%)",
      label(2497) + "50 (7.5%)",
      label(2498) + "0 (0.0%)",
      label(2499) + "100 (10.0%)",
      label(2500) + "150 (11.3%)",
      label(1303) + "223%",
      label(1401) + "1.5%",
      label(1409) + "24%",
      label(1585) + "26",
      label(1584) + "27%",
      id(2129),
      label(1304) + "0" + id(2127) + "40" + id(2128),
      label(1305) + "10" + id(2127) + "50" + id(2128),
      label(1308) + "30" + id(2127) + "70" + id(2128),
      label(1307) + "20" + id(2127) + "60" + id(2128),
      label(1309) + "28%",
      label(1310) + "29%",
      label(1543) + "31%",
      label(1314) + "32%",
      label(1315) + "33%",
      label(1317) + "35%",
      label(1316) + "34%",
      label(4098) + "36%",
      uses_int ? label(4099) + "37%" : label(4100) + "38%",
      label(4101) + "39%",
      label(4160) + "100 (50.0%)",
      label(4161) + "300 (75.0%)",
      label(1311) + "41%",
      label(1312) + "42 (" + [] { char b[16]; snprintf(b, sizeof b, "%0.1f", player_get_magic_find_x10() / 10.0); return std::string(b); }() + "%)",
      label(1313) + "43%",
      label(1824) + num(player_get_event_currency(player, 1)),
      label(4299) + num(player_get_event_currency(player, 5)),
  };
  // clang-format on
  const std::vector<int32_t> gaps = {2, 6, 7, 11, 19, 27, 29, 34, 36, 41, 44, 46, 49};
  std::string seen[52];
  bool gap_seen[52] = {};
  const float h = 20.0f * ui_scale, label_column = 98.0f * ui_scale_x3;
  // The page shows just part of the 52 lines at a time, so all positions from 0 to
  // max_stats_scroll are drawn and the pieces put together.
  for (int32_t scroll = 0; scroll <= max_stats_scroll; scroll++) {
    inventory_panel[0].stats_scroll = scroll;
    plain.clear();
    draw_player_stats(0, 0.0f, 0.0f);
    // The page's texts by line (the counters under the paper doll lie left of the label column).
    std::vector<std::pair<float, std::string>> lines;
    for (const drawn_text &d : plain) {
      if (d.x < label_column) continue;
      // Texts of one line are drawn one after another with the same y, so an exact float
      // comparison is enough. Only the first text of a line can add the '*'.
      const bool same_line = !lines.empty() && lines.back().first == d.y;
      const std::string piece = (!same_line && d.colour == 0xFFFFFF00u ? "*" : "") + d.text;
      if (same_line)
        lines.back().second += "|" + piece;
      else
        lines.push_back({d.y, piece});
    }
    for (size_t k = 0; k < lines.size(); k++) {
      const int32_t line = scroll + (int32_t)k;
      if (line >= 52) continue;
      // Keeps the first sighting of a line; the gap is written again at each position where the
      // line has a successor. A gap counts from 1.25 line heights on, which leaves room for
      // rounding.
      if (seen[line].empty()) seen[line] = lines[k].second;
      if (k + 1 < lines.size()) gap_seen[line] = lines[k + 1].first - lines[k].first > 1.25f * h;
    }
  }
  for (int32_t line = 0; line < 52; line++) EXPECT_EQ(seen[line], want[line]) << "line " << line;
  // Stops at 51 because the last line has no successor to measure against.
  for (int32_t line = 0; line < 51; line++) {
    const bool want_gap = std::find(gaps.begin(), gaps.end(), line) != gaps.end();
    EXPECT_EQ(gap_seen[line], want_gap) << "line " << line;
  }
  string_definitions = saved_strings;
  num_string_definitions = saved_count;
}

TEST_F(InventoryPanel, ToggleOpensInTheBagAndClosingReturnsTheCarriedItem) {
  client[0].game_state = game_state_playing;
  // The scroll position must survive the opening while the mode must go back to the bag, so both
  // start at values other than 0.
  inventory_panel[0].stats_scroll = 12;
  inventory_panel[0].mode = inventory_mode_blocks_2;
  ui_toggle_inventory();
  EXPECT_TRUE(ui_inventory_open());
  EXPECT_TRUE(ui_inventory_is_open());
  EXPECT_EQ(client[0].game_state, game_state_window_open);
  EXPECT_EQ(inventory_panel[0].mode, inventory_mode_bag);
  EXPECT_EQ(inventory_panel[0].stats_scroll, 12);
  EXPECT_NE(window(), nullptr);
  const uint32_t armour = make(head_armour);
  pcd->inventory[10] = armour;
  // Cell 1004 is bag slot 10. Closing with the item still on the cursor must leave it in that slot
  // with the cursor empty.
  inventory_left_clicked(1004, false);
  EXPECT_EQ(player_get_mouse_item(player).item_id, armour);
  inv_close_left_clicked(close_button_id, false);
  EXPECT_FALSE(ui_inventory_open());
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(player_get_mouse_item(player).item_id, invalid_id);
  EXPECT_EQ(pcd->inventory[10], armour);
  EXPECT_EQ(client[0].game_state, game_state_playing);
}

TEST_F(InventoryPanel, DraggingTheBarToItsEndShowsLine39AndTheArrowReaches40) {
  open();
  // A release without a selected bar is not taken, and the press after it selects the panel's own
  // statistics bar.
  EXPECT_FALSE(inventory_bar_lbutton(false));
  EXPECT_TRUE(inventory_bar_lbutton(true));
  EXPECT_EQ(scroll_nub_selected[0], &inventory_panel[0].stats_bar);
  drag_position = 1.0f;
  inventory_bar_mousemove(0, 0);
  // The bar spans 39 steps, not 40: position 1 gives floor(39 + 0.5) = 39. Position 40 can be
  // reached with the arrow or the wheel, but not by dragging.
  EXPECT_EQ(inventory_panel[0].stats_scroll, 39);
  drag_position = 0.5f;
  inventory_bar_mousemove(0, 0);
  EXPECT_EQ(inventory_panel[0].stats_scroll, 20);  // floor(19.5 + 0.5)
  drag_position = 1.0f;
  inventory_bar_mousemove(0, 0);
  // The release returns false like the one at the start, but it must let go of the bar; otherwise
  // later mouse moves would go on scrolling.
  EXPECT_FALSE(inventory_bar_lbutton(false));
  EXPECT_EQ(scroll_nub_selected[0], nullptr);
  stats_down_left_clicked(scroll_down_button_id, false);
  EXPECT_EQ(inventory_panel[0].stats_scroll, 40);
  // A closed panel takes no press.
  inventory_panel[0].visible = false;
  EXPECT_FALSE(inventory_bar_lbutton(true));
}

// ---- drawing ----

TEST_F(InventoryPanel, CrystalSlotsStackUpwardFromTheCellsBottom) {
  // Has to run before the draw, as the texture coordinates checked below are read from
  // ui_uv_boxes.
  ui_build_uv_boxes();
  const uint32_t armour = make(head_armour), crystal = make(232);
  record(armour)->slot_shape = 2;
  record(armour)->num_crystal_slots = 4;
  for (uint32_t &id : record(armour)->crystal_ids) id = invalid_id;
  record(armour)->crystal_ids[1] = crystal;
  // The draw appends to a shared vertex buffer. Starting from 0 makes piece i begin at vertex 6 *
  // i, with two triangles of three vertices each, so four pieces give 24.
  num_ui_verts = 0;
  EXPECT_EQ(ui_draw_crystal_slots(armour, 100.0f, 200.0f), 4);
  ASSERT_EQ(num_ui_verts, 24);
  // 9 x 9 pieces from the cell's bottom (200 + 48) up, 3 pixels apart, 3 pixels in from the left.
  const float tops[4] = {239.0f, 227.0f, 215.0f, 203.0f};
  for (int32_t i = 0; i < 4; i++) {
    EXPECT_FLOAT_EQ(ui_verts[6 * i].x, 103.0f) << i;
    EXPECT_FLOAT_EQ(ui_verts[6 * i].y, tops[i]) << i;
  }
  EXPECT_FLOAT_EQ(ui_verts[0].u, ui_uv_boxes[94].x0);  // an empty slot of shape 2
  // A filled slot shows the crystal's own piece. Slot 1 is the second from the bottom, hence
  // vertex 6.
  EXPECT_FLOAT_EQ(ui_verts[6].u, ui_uv_boxes[90].x0);  // class 232
  num_ui_verts = 0;
  record(armour)->slot_shape = 0;
  // Shape 0 draws nothing even though the record still has four slots and a crystal.
  EXPECT_EQ(ui_draw_crystal_slots(armour, 100.0f, 200.0f), 0);
  EXPECT_EQ(num_ui_verts, 0);
}

TEST_F(InventoryPanel, ABlockCellsPopupAddsItsUsageOnlyWhenBlocksAreHeld) {
  row(block_item).display_string = 4500;
  ui_block_inventory_fill_popup(block_item);
  // With no blocks held the popup is the name alone. The second fill gives 5 and not 6, so a fill
  // starts over and does not append.
  EXPECT_EQ(num_popup_lines, 1);
  pcd->block_inventory[block_type] = 3;
  ui_block_inventory_fill_popup(block_item);
  EXPECT_EQ(num_popup_lines, 5);  // the name, an empty line and the three usage lines
  // The counter is global and is cleared so that these lines do not show up in a later popup.
  num_popup_lines = 0;
}

// A hovered block cell (hover kind 10) shows the block's popup once the selection runs; a hover
// text that comes out empty takes the old popup away.
TEST_F(InventoryPanel, AHoveredBlockCellShowsItsPopupAndAnEmptyTextClearsIt) {
  open();
  inventory_panel[0].mode = inventory_mode_blocks_1;
  pcd->block_inventory[block_type] = 3;
  inventory_mouse_over(1019);  // class 30
  ASSERT_EQ(selection[0].hover_kind, 10);
  // Set by hand because no mouse move has run in this test; the selection needs to know that the
  // cursor is over the panel's window.
  ui_core[0].mouse_over_window = get_window_from_id(inventory_window_id);
  popup_buffers[0] = popup_buffer_data{};
  ui_do_unit_selection();
  EXPECT_TRUE(popup_buffers[0].popup_active);
  EXPECT_EQ(popup_buffers[0].num_lines, 5);  // the name, an empty line and the three usage lines
  // Prepares a hover whose text has no lines. The popup of the block is still active at this
  // point, so the next run has to take it away and not merely skip drawing.
  label_popup.num_lines = 0;
  selection[0].hover_id = 0, selection[0].hover_kind = 3;
  ui_do_unit_selection();
  EXPECT_FALSE(popup_buffers[0].popup_active);
  ui_core[0].mouse_over_window = -1;
}

TEST_F(InventoryPanel, AHalfTakenStackOfSevenShowsFourInItsCell) {
  row(700).stack_count = 99;
  open();
  ui_build_uv_boxes();
  const uint32_t seven = make(700, 7), twelve = make(700, 12);
  pcd->inventory[6] = seven;
  pcd->inventory[17] = twelve;
  // The argument true means half the stack is carried. Of 7 the cell keeps the larger half, 4,
  // while the item's own count is still 7.
  player_set_mouse_item(player, seven, true, mouse_item_from_inventory, 6);
  outlined.clear();
  ui_inventory_draw();
  ASSERT_EQ(outlined.size(), 2u);
  // Cell of slot 6 (row 0, column 0): anchor y = y0 + 190 u + 3 = 340.5 + 573, text at anchor - 2.
  EXPECT_EQ(outlined[0].text, "4");
  EXPECT_FLOAT_EQ(outlined[0].y, 911.5f);
  EXPECT_EQ(outlined[0].colour, 0xFFE7D7ABu);
  // Slot 17 is row 1, column 1: 22 units further right and up.
  EXPECT_EQ(outlined[1].text, "12");
  EXPECT_FLOAT_EQ(outlined[1].y, 911.5f - 66.0f);
  EXPECT_FLOAT_EQ(outlined[1].x - outlined[0].x, 66.0f);  // no glyph widths loaded: equal widths
  // A stack carried whole is not drawn in its cell.
  player_set_mouse_item(player, twelve, false, mouse_item_from_inventory, 17);
  outlined.clear();
  ui_inventory_draw();
  // Carrying the other stack ends the half-taken state of the first one, so its cell shows the
  // full 7 again.
  ASSERT_EQ(outlined.size(), 1u);
  EXPECT_EQ(outlined[0].text, "7");
}

TEST_F(InventoryPanel, BlockPagesCountEachClassesBlocksInWhiteOrGrey) {
  open();
  ui_build_uv_boxes();
  pcd->block_inventory[block_type] = 120;
  inventory_panel[0].mode = inventory_mode_blocks_1;
  outlined.clear();
  ui_inventory_draw();
  // Classes the player has none of are drawn as well, as a grey "0", so page 1 always gives 40
  // texts. They come in the order of the grid ids from the bottom row up, which is why index 19 is
  // button 1019.
  ASSERT_EQ(outlined.size(), 40u);
  // Entry 29 (class 30, the fixture's only block class) is grid cell 19: third row from the top, last
  // column.
  EXPECT_EQ(outlined[19].text, "120");
  EXPECT_EQ(outlined[19].colour, 0xFFFFFFFFu);
  EXPECT_EQ(outlined[0].text, "0");
  EXPECT_EQ(outlined[0].colour, 0xFF808080u);
  // Page 2 has 36 entries: the last four cells of its bottom row stay empty.
  inventory_panel[0].mode = inventory_mode_blocks_2;
  outlined.clear();
  ui_inventory_draw();
  EXPECT_EQ(outlined.size(), 36u);
}

TEST_F(InventoryPanel, TheControllerFocusStartsTopLeftAndComesBackAfterClosing) {
  client[0].game_state = game_state_playing;
  // Read through the wrapped controller_is_active, so it must be set before the toggle that places
  // the focus.
  ps.controller = true;
  ui_toggle_inventory();
  // Index 30 is id 1030, the first cell of the top row, since the array follows the ids from the
  // bottom row up.
  button_definition_data *top_left = &inventory_panel[0].inventory_buttons[30];
  EXPECT_EQ(top_left->button_id, 1030);
  EXPECT_EQ(ui_core[0].game_ui_controller_button, top_left);
  EXPECT_EQ(ui_core[0].previous_controller_button, top_left);
  // Moved to the trash button, closed: the focus is remembered and given back on the next opening.
  ui_core[0].game_ui_controller_button = &inventory_panel[0].trash_button;
  ui_toggle_inventory();
  EXPECT_EQ(ui_core[0].stored_controller_button, &inventory_panel[0].trash_button);
  // Both live pointers must be cleared on closing, so that no focus stays on a button of a closed
  // window; just the stored one remembers it.
  EXPECT_EQ(ui_core[0].game_ui_controller_button, nullptr);
  EXPECT_EQ(ui_core[0].previous_controller_button, nullptr);
  ui_toggle_inventory();
  EXPECT_EQ(ui_core[0].game_ui_controller_button, &inventory_panel[0].trash_button);
  // A remembered button of a window that is not open falls back to the top-left cell.
  ui_toggle_inventory();
  // Window 121 is not registered here, so the stored button cannot be used. The check goes by the
  // button's window_id, not by the pointer being null.
  button_definition_data elsewhere{};
  elsewhere.window_id = 121;
  ui_core[0].stored_controller_button = &elsewhere;
  ui_toggle_inventory();
  EXPECT_EQ(ui_core[0].game_ui_controller_button, top_left);
  // With the controller a bag cell under a carried item shows no tooltip.
  const uint32_t armour = make(head_armour), other = make(head_armour + 1);
  pcd->inventory[6] = armour;
  pcd->inventory[7] = other;
  inventory_mouse_over(1000);
  EXPECT_EQ(selection[0].hover_id, (int32_t)armour);
  player_set_mouse_item(player, other, false, mouse_item_from_inventory, 7);
  // Reset just before the call, so the count covers this one hover. It clears the tooltip, where
  // the mouse test above keeps the previous one.
  ps.hover_clears = 0;
  inventory_mouse_over(1000);
  EXPECT_EQ(ps.hover_clears, 1);
  ps.controller = false;
}

TEST_F(InventoryPanel, WithoutAPlayerNothingOpens) {
  client[0].game_state = game_state_playing;
  client[0].player_id = invalid_id;
  // The missing player is reported, and the toggle must then leave before it changes anything: no
  // window, no visible panel, and the game state stays as it was.
  const std::string log = logged_asserts([] { ui_toggle_inventory(); });
  EXPECT_NE(log.find("player"), std::string::npos) << log;
  EXPECT_FALSE(ui_inventory_open());
  EXPECT_EQ(window(), nullptr);
  EXPECT_EQ(client[0].game_state, game_state_playing);
}

// ---- cell texts -----------------------------------------------------------------------------------

std::string text_of(const safestring &s) {
  std::string out;
  for (int32_t i = 0; i < s.length; i++) out += (char)s.text[i];
  return out;
}

TEST(InventoryCells, CooldownTextsSwitchUnitsAtTheMinute) {
  // Times count 60 to the second. Below one second a decimal is shown: 59 / 60 gives "1.0s". From
  // 60 on, seconds are rounded up, so 61 gives "2s", and 3541 rounds up to 60 seconds, which
  // switches to "1m". Minutes are not rounded up: 7201 is still "2m".
  const std::pair<int32_t, const char *> cases[] = {{0, ""},    {1, "0.0s"},   {59, "1.0s"}, {60, "1s"},
                                                    {61, "2s"}, {3540, "59s"}, {3541, "1m"}, {7201, "2m"}};
  for (const auto &c : cases) {
    safestring s;
    ui_cooldown_text(c.first, &s);
    EXPECT_EQ(text_of(s), c.second) << c.first;
  }
}

TEST(InventoryCells, CrystalPiecesFollowTheirFamilies) {
  // Each row is slot shape, crystal class, expected piece. Class 0 asks for the empty slot's
  // piece, such as 87 for shape 1. A class outside the shape's family, or shape 0, gives -1, which
  // must not be used as an index.
  const int32_t cases[][3] = {{1, 0, 87},    {5, 0, 115},   {1, 230, 88},  {1, 989, 93}, {2, 361, 99}, {3, 243, 105},
                              {4, 992, 114}, {5, 390, 116}, {5, 993, 121}, {1, 5, -1},   {0, 0, -1}};
  for (const auto &c : cases) EXPECT_EQ(ui_crystal_piece(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

}  // namespace
