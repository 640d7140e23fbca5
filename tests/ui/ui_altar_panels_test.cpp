// The altar panel (combinations over a runeword table made here, failures, closing), the ancient
// skill tree panel (which nodes can be bought, paging, reopening, its popup, window 126's one
// close), the town popup and the collector popup. The services these panels hand on to (sounds,
// saving, quests, gold, the item upgrades and the tree purchase) are wrapped to be seen.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_strings.h"
#include "game/g_save_load.h"
#include "gfx/vro_view.h"
#include "items/g_items_create.h"
#include "items/g_items_save.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_town.h"
#include "ui/ui_panel_fixture.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"

namespace {
// One string handed to a wrapped font call, with its colour; strings from the outlining call carry
// the prefix "outlined " so that tests can tell the two apart.
struct drawn_text {
  std::string text;
  uint32_t colour;
};
// What the wrapped services were asked and what they answer. The wrappers append to the lists and
// maps, while a test sets the plain values before the panel asks for them. Panels::SetUp assigns a
// new one before each test, so counts and answers do not carry over.
struct panel_services {
  std::vector<uint32_t> sounds;
  std::vector<std::string> calls;  // "name arg"
  std::vector<drawn_text> texts;
  std::vector<int32_t> messages;
  std::vector<std::pair<uint32_t, int32_t>> message_looks;  // colour and size of each message
  std::map<uint32_t, int32_t> vertices;                     // model -> vertices added this frame
  std::map<uint32_t, std::vector<uint32_t>> colours;        // model -> colour of each vertex added
  bool window_open = false;
  bool controller = false;
  int32_t left_mode = -1;  // the client is in the window-open state
  bool town_file = false;
  // By default the 100 gold covers the death cost of 50, so a test that wants a refusal has to
  // lower the gold.
  int32_t death_cost = 50, gold = 100, dropped = 0;
  bool collector_npc = true;
  vector2d retrieved_at{-1, -1};
  // The bar's wrapper skips invalid_id entries and closes the gaps, so the list a panel gets holds
  // the trees in this order.
  uint32_t bar[6] = {invalid_id, invalid_id, invalid_id, invalid_id, invalid_id, invalid_id};
  int32_t level = 10, orbs = 1, ancient_level = 5, afford = 0;
};
panel_services ps;
// Joins name and number with a blank, the form called() and the tests compare: record("buy", 0)
// gives "buy 0".
void record(const char *name, int64_t arg) { ps.calls.push_back(std::string(name) + " " + std::to_string(arg)); }
// Codes of 128 and above become '@', so a symbol inside a text can be matched by plain characters,
// as in "50@".
std::string text_of(const safestring *s) {
  std::string out;
  for (int32_t i = 0; i < s->length; i++) out += s->text[i] < 128 ? (char)s->text[i] : '@';
  return out;
}
// Compares the whole entry, so "set 59" does not match "set 598".
bool called(const std::string &c) {
  for (const std::string &s : ps.calls)
    if (s == c) return true;
  return false;
}
}  // namespace

// KVT_WRAP names a function by its mangled C++ name, which encodes the parameter types: when a
// signature changes, the name here must change with it. The vertex wrapper adds to a count per
// model and reads the data as ui_vertex, so it suits models of interface vertices; a model's count
// falls back to 0 when the panel resets it. The save wrapper packs both arguments into one number,
// so game_save(1, 1) is noted as "save 11".
KVT_WRAP(int32_t, _Z12channel_playjf, (uint32_t id, float), {
  ps.sounds.push_back(id);
  return -1;
})
KVT_WRAP(float, _Z19ui_font_draw_stringffPK10safestringjfb,
         (float, float, const safestring *text, uint32_t colour, float, bool), {
           ps.texts.push_back(drawn_text{text_of(text), colour});
           return 0.0f;
         })
KVT_WRAP(float, _Z27ui_font_draw_outline_stringffPK10safestringjfb,
         (float, float, const safestring *text, uint32_t colour, float, bool), {
           ps.texts.push_back(drawn_text{"outlined " + text_of(text), colour});
           return 0.0f;
         })
KVT_WRAP(void, _Z22vro_model_add_verticesjiPKv, (uint32_t model, int count, const void *data), {
  ps.vertices[model] += count;
  const ui_vertex *v = static_cast<const ui_vertex *>(data);
  for (int i = 0; i < count; i++) ps.colours[model].push_back(v[i].colour);
})
KVT_WRAP(void, _Z24vro_model_reset_verticesj, (uint32_t model), {
  ps.vertices[model] = 0;
  ps.colours[model].clear();
})
KVT_WRAP(void, _Z17ui_message_add_idiji, (int32_t id, uint32_t colour, int32_t size), {
  ps.messages.push_back(id);
  ps.message_looks.push_back({colour, size});
})
KVT_WRAP(bool, _Z20controller_is_activev, (), { return ps.controller; })
KVT_WRAP(void, _Z24controller_set_left_modei, (int32_t mode), { ps.left_mode = mode; })
KVT_WRAP(void, _Z54ui_core_button_set_controller_pos_to_controller_buttonv, (), { record("focus", 0); })
KVT_WRAP(void, _Z19game_start_ui_statev, (), { ps.window_open = true; })
KVT_WRAP(void, _Z17game_end_ui_statev, (), { ps.window_open = false; })
KVT_WRAP(bool, _Z9game_saveii, (int32_t a, int32_t b), {
  record("save", a * 10 + b);
  return true;
})
KVT_WRAP(void, _Z25player_force_finish_questP4unitj, (unit *, uint32_t q), { record("quest", q); })
KVT_WRAP(void, _Z27player_complete_achievementP4unitj, (unit *, uint32_t a), { record("achievement", a); })
KVT_WRAP(void, _Z27player_set_account_town_usev, (), { record("account_town", 1); })
KVT_WRAP(bool, _Z18appdata_file_existPKDs, (const char16_t *), { return ps.town_file; })
KVT_WRAP(int32_t, _Z21player_get_death_costv, (), { return ps.death_cost; })
KVT_WRAP(bool, _Z25player_attempt_spend_goldP4uniti, (unit *, int32_t amount), {
  record("spend", amount);
  if (ps.gold < amount) return false;
  ps.gold -= amount;
  return true;
})
KVT_WRAP(int32_t, _Z15player_get_goldP4unit, (unit *), { return ps.gold; })
KVT_WRAP(void, _Z29items_retrieve_player_droppedPK8vector2d, (const vector2d *at), { ps.retrieved_at = *at; })
KVT_WRAP(int32_t, _Z22player_get_num_droppedP4unit, (unit *), { return ps.dropped; })
KVT_WRAP(void, _Z17item_armor_to_setP4uniti, (unit *, int32_t t), { record("set", t); })
KVT_WRAP(void, _Z23item_weapon_to_runewordP4uniti, (unit *, int32_t r), { record("runeword", r); })
KVT_WRAP(void, _Z17item_wand_upgradeP4uniti, (unit *, int32_t c), { record("wand", c); })
KVT_WRAP(void, _Z18item_melee_upgradeP4uniti, (unit *, int32_t c), { record("melee", c); })
KVT_WRAP(void, _Z30item_crystal_add_ancient_affixP4uniti, (unit *, int32_t a), { record("affix", a); })
KVT_WRAP(int32_t, _Z37player_fill_class_ancient_bar_id_listPj, (uint32_t * list), {
  int32_t n = 0;
  for (uint32_t id : ps.bar)
    if (id != invalid_id) list[n++] = id;
  return n;
})
KVT_WRAP(void, _Z31item_ancient_purchase_tree_nodeP4uniti, (unit *, int32_t node), { record("buy", node); })
KVT_WRAP(int32_t, _Z38character_class_get_ancient_item_levelii, (int32_t, int32_t), { return ps.ancient_level; })
KVT_WRAP(int32_t, _Z16player_get_levelv, (), { return ps.level; })
KVT_WRAP(int32_t, _Z15player_get_orbsP4unit, (unit *), { return ps.orbs; })
KVT_WRAP(int32_t, _Z30player_can_afford_ancient_rankii, (int32_t, int32_t), { return ps.afford; })
KVT_WRAP(int32_t, _Z31item_ancient_get_tree_rank_costP4uniti, (unit *, int32_t), { return 300; })

namespace {

// Has to exceed the highest string id the panels ask for; 3662 is the highest one expected below.
constexpr int32_t num_test_strings = 4000;
constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, grey = 0xFF404040u;

// Every string i reads "[i]" except the few set by hand, so a drawn text names the string id it
// came from. The table is built on the first call and then kept, since string_definitions holds a
// bare pointer to its rows.
std::vector<string_definition_data> &test_strings() {
  static std::vector<string_definition_data> rows = [] {
    std::vector<string_definition_data> r((size_t)num_test_strings);
    for (int32_t i = 0; i < num_test_strings; i++)
      safestring_create_from_char(&r[(size_t)i].string, ("[" + std::to_string(i) + "]").c_str());
    // Two-line messages, to see the "#n" breaks and a dropped "#x".
    safestring_create_from_char(&r[1623].string, "held#nitems#x");
    safestring_create_from_char(&r[3357].string, "replace#nold");
    // Tree 265's node 4 at rank 2 and node 1's first rank, described over two lines.
    safestring_create_from_char(&r[2332].string, "burns#nlonger");
    safestring_create_from_char(&r[2319].string, "first#nrank");
    return r;
  }();
  return rows;
}

// Item classes of the altar cases.
constexpr int32_t rune_armor = 1000, rune_wand = 1001, rune_melee = 1002, rune_slot = 1003, rune_weapon = 1004,
                  rune_crystal = 1005, rune_final = 1006, rune_unused = 1007, gem = 1010, helmet = 1020, wand = 1021,
                  sword = 1022, mace2h = 1023, crystal = 1024, made_item = 1030;

// Adds to ItemWorld what the four panels need: their images and interface state, a string table,
// item rows for the altar and a runeword table that tests may edit. The globals point into this
// fixture while a test runs, so TearDown has to take the runeword table away again.
struct Panels : ItemWorld {
  std::vector<runeword_definition_data> runewords;
  pcd_data *pcd = nullptr;

  void SetUp() override {
    // Goes first, as the code below uses the player and item rows it provides.
    ItemWorld::SetUp();
    ps = panel_services{};
    ui_panels_at_1080p();
    for (inventory_panel_data &p : inventory_panel) p = inventory_panel_data{};
    ui_altar_image_init();
    ui_ancients_image_init();
    ui_town_image_init();
    string_definitions = test_strings().data();
    num_string_definitions = num_test_strings;
    pcd = player_get_pcd(player);
    for (uint32_t &s : pcd->altar) s = invalid_id;
    pcd->mouse_item_id = invalid_id;
    pcd->mouse_item_from_location = pcd->mouse_item_from_index = -1;
    // The selection is a global, and the purchase test reads the hover it leaves there.
    selection[0] = ui_selection_data{};
    client[0].game_state = game_state_playing;
    game_globals.uses_shared_town = false;
    // Item rows: runeword items, a gem, armour, weapons and a crystal.
    for (int32_t c : {rune_armor, rune_wand, rune_melee, rune_slot, rune_weapon, rune_crystal, rune_final, rune_unused})
      row(c).is_runeword = 1;
    // The same number as row 4's armor_slot below; that equality is what makes the helmet fit the
    // row.
    row(helmet).slot = 3;
    // Weapon types are single bits. Row 59 asks for 0x7C, which is 4 + 8 + 16 + 32 + 64, so it
    // takes the sword (4) and the two-handed mace (64) but not the wand (1).
    row(wand).weapon_type = 1;
    row(sword).weapon_type = 4;
    row(mace2h).weapon_type = 64;
    row(crystal).crystal_shape = 2;
    // The runeword table: every row asks nothing until a case sets it.
    runewords.assign(89, runeword_definition_data{});
    for (runeword_definition_data &r : runewords) {
      // -1 marks a condition or result the row does not have; zero would not do, since it could be
      // read as a real class or slot.
      r.final_item = r.armor_slot = r.runeword_item = -1;
      r.item_1 = r.item_2 = r.item_3 = r.item_4 = r.item_5 = r.item_6 = r.item_7 = -1;
    }
    // Names the row's runeword item and returns the row by reference, so a single condition can be
    // set on the same line. The vector must not grow afterwards, because runeword_definitions
    // points at its rows.
    auto set = [&](int32_t n, int32_t rune) -> runeword_definition_data & {
      runewords[(size_t)n].runeword_item = rune;
      return runewords[(size_t)n];
    };
    set(4, rune_armor).armor_slot = 3;
    set(2, rune_wand).weapon_type = 1;
    set(59, rune_melee).weapon_type = 0x7C;
    set(28, rune_slot).any_weapon = 1;
    set(10, rune_weapon).any_weapon = 1;
    set(70, rune_crystal).any_crystal = 1;
    // The one row that makes a new item: rune_final together with a gem gives made_item, and
    // neither of the two survives as the result.
    runeword_definition_data &f = set(5, rune_final);
    f.final_item = made_item;
    f.item_1 = gem;
    runeword_definitions = runewords.data();
    num_runeword_definitions = (int32_t)runewords.size();
  }
  void TearDown() override {
    // Clears the windows and buttons the test left open.
    ui_core_init();
    // The rows belong to the fixture's vector, which is destroyed after this, so the global must
    // not keep pointing at them.
    runeword_definitions = nullptr;
    num_runeword_definitions = 0;
    // Both flags of the tree panel are globals of their own, so they are cleared here separately
    // from the interface core.
    panel_open = false;
    active_panel_id = -1;
    ItemWorld::TearDown();
  }

  // A plain identified item of the class (no quality, no affix).
  uint32_t make(int32_t item_class) {
    const uint32_t id = item_new(world_main, item_class, 10, 10, 1, 0);
    // Fixed after creation, so that the altar cases do not depend on the quality or affix an item
    // was created with.
    record(id)->item_quality = 0;
    record(id)->identified = 1;
    // -1 means no affix; the failure cases use 3 for a crystal that already has one.
    record(id)->crystal_ancient_affix_id = -1;
    return id;
  }
  // Lays items on the altar from slot 0.
  std::vector<uint32_t> lay(std::initializer_list<int32_t> classes) {
    // Returns the ids in slot order, so ids[1] is the item in altar slot 1. Slots beyond the list
    // keep what they held, and the altar has 8, so no longer list may be passed.
    std::vector<uint32_t> ids;
    int32_t l = 0;
    for (int32_t c : classes) {
      const uint32_t id = make(c);
      item_set_player_id(id, player->id);
      pcd->altar[l++] = id;
      ids.push_back(id);
    }
    return ids;
  }
  // Looks at elements in use on the first client's interface, the one these tests play.
  bool has_button(int32_t id) const {
    for (const ui_element_data &e : ui_core[0].ui_elements)
      if (e.used && e.button && e.button->button_id == id) return true;
    return false;
  }
  // Null when no element in use carries the id, so tests check the result before reading through
  // it.
  const button_definition_data *button(int32_t id) const {
    for (const ui_element_data &e : ui_core[0].ui_elements)
      if (e.used && e.button && e.button->button_id == id) return e.button;
    return nullptr;
  }
  const ui_window_slot *window(int32_t id) const {
    for (const ui_window_slot &w : ui_core[0].ui_windows)
      if (w.used && w.window_id == id) return &w;
    return nullptr;
  }
  // A copy of all eight slots, so the altar before and after an action can be compared in one go.
  std::vector<uint32_t> altar_ids() const { return std::vector<uint32_t>(pcd->altar, pcd->altar + 8); }
};

// ---- placement ----------------------------------------------------------------------------------

// At 1920 x 1080 (3 pixels a unit, small text scale 1), with one view and with two side by side.
TEST_F(Panels, EachWindowSitsWhereItsLayoutPutsItInItsOwnView) {
  // Where a window goes is worked out from the width of one view. The tree window is 492 wide and
  // starts at 714, so its middle is 960, that of the 1920 screen; with two views it starts at 234
  // and its middle is 480, that of the left half. All four windows move by the same 480.
  struct place_case {
    int32_t window_id;
    int32_t left[2], top, width, height;  // left with one view, with two
  };
  const std::vector<place_case> cases = {
      {altar_window_id, {505, 25}, 501, 222, 318},
      {ancient_window_id, {714, 234}, 261, 492, 582},
      {town_window_id, {756, 276}, 426, 408, 228},
      {collector_window_id, {756, 276}, 426, 408, 228},
  };
  // The expected sizes hold at this text scale alone, so the test stops if it differs.
  ASSERT_FLOAT_EQ(ui_scale_metrics[0], 1.0f);
  row(265).is_ancient = 1;
  const uint32_t tree = item_new(world_main, 265, 10, 10, 1, 0);
  record(tree)->can_upgrade = 1;
  // The tree panel pages over the trees in the class bar, so the tree is put there before the
  // panel opens.
  ps.bar[0] = tree;
  for (int32_t views : {1, 2}) {
    num_views = views;
    for (const place_case &c : cases) {
      // Drops the window of the round before, so window() finds one opened in this round.
      ui_core_init();
      switch (c.window_id) {
        case altar_window_id:
          // ui_core_init takes away the window but not the panel's own state, which would still
          // say the panel is open; that is why each case resets its panel before opening it.
          altar[0] = altar_panel_data{}, ui_altar_activate(0);
          break;
        case ancient_window_id:
          panel_open = false, ui_ancient_activate(unit_of(tree));
          break;
        case town_window_id:
          town[0] = town_popup_data{}, ui_town_activate();
          break;
        default:
          collector[0] = collector_popup_data{}, ui_collector_activate(nullptr);
          break;
      }
      const ui_window_slot *w = window(c.window_id);
      ASSERT_TRUE(w) << c.window_id;
      EXPECT_EQ(w->left, c.left[views - 1]) << c.window_id << " views " << views;
      EXPECT_EQ(w->top, c.top) << c.window_id;
      EXPECT_EQ(w->right - w->left, c.width) << c.window_id;
      EXPECT_EQ(w->bottom - w->top, c.height) << c.window_id;
    }
  }
  // Leaves one view and closed panels behind, as the loop ended with two views and the collector
  // open.
  num_views = 1;
  altar[0] = altar_panel_data{};
  town[0] = town_popup_data{};
  collector[0] = collector_popup_data{};
}

// ---- altar -------------------------------------------------------------------------------------

struct Altar : Panels {
  // Calls the button's handler directly after clearing sounds and calls, so what a test then sees
  // comes from this one press. Messages are not cleared.
  void combine() {
    ps.sounds.clear();
    ps.calls.clear();
    altar_combine_clicked(altar_combine_button_id, false);
  }
};

// The altar is opened twice in a row and closed once, and that one close must leave the
// window-open state. The buttons' neighbours are checked because a controller moves along them,
// and the laid items must end up in the world beside the player with their slots emptied.
TEST_F(Altar, OpeningEntersTheWindowStateOnceAndClosingDropsTheItemsAtThePlayer) {
  ui_altar_activate(0);
  ui_altar_activate(0);
  EXPECT_TRUE(ui_altar_shown());
  EXPECT_TRUE(ui_inventory_open());
  EXPECT_TRUE(ps.window_open);
  for (int32_t id = altar_button_start_id; id < altar_button_start_id + 8; id++) EXPECT_TRUE(has_button(id)) << id;
  EXPECT_TRUE(has_button(altar_combine_button_id));
  ASSERT_TRUE(button(altar_cancel_button_id));
  EXPECT_EQ(button(altar_cancel_button_id)->popup_string_id, 251);
  // Slot 1 (column 1) leads right into the inventory's first column, slot 6 down to combine.
  EXPECT_EQ(ui_altar_get_slot_button(1)->neighbour_right, ui_inventory_get_inventory_button(0, 0));
  EXPECT_EQ(ui_altar_get_slot_button(6)->neighbour_down, &altar[0].combine_button);
  EXPECT_EQ(ui_altar_get_slot_button(0)->neighbour_left, nullptr);
  const std::vector<uint32_t> ids = lay({gem, helmet});
  // Moves the player, so that items landing near 40 show the drop follows the player and not the
  // place where they were made.
  player->position = vector2d{40.0f, floor_row};
  altar_cancel_clicked(altar_cancel_button_id, false);
  EXPECT_FALSE(ui_altar_shown());
  EXPECT_FALSE(ui_inventory_open());
  EXPECT_FALSE(ps.window_open);
  // Sound 1 is the click, played once for the whole close.
  EXPECT_EQ(ps.sounds, std::vector<uint32_t>{1});
  for (uint32_t id : ids) {
    EXPECT_TRUE(item_is_in_world(id)) << id;
    EXPECT_NEAR(unit_of(id)->position.x, 40.0f, 2.0f);
  }
  for (uint32_t s : altar_ids()) EXPECT_EQ(s, invalid_id);
}

// An item the world cannot take (solid all round, no open spot) stays on the altar.
TEST_F(Altar, AnItemTheWorldRefusesStaysOnTheAltar) {
  ui_altar_activate(0);
  const std::vector<uint32_t> ids = lay({gem});
  // Makes the search for a free spot fail, while the position below keeps the player's own spot
  // solid.
  services.no_open_location = true;
  player->position = vector2d{40.0f, floor_row + 1.0f};  // inside the floor
  std::string err = logged_asserts([] { ui_altar_close(); });
  EXPECT_FALSE(ui_altar_shown());
  // The slot keeps the id and the unit still exists, so a refused drop does not lose the item.
  EXPECT_EQ(pcd->altar[0], ids[0]);
  EXPECT_FALSE(item_is_in_world(ids[0]));
  EXPECT_NE(unit_of(ids[0]), nullptr);
}

// Runs one combination for each kind of table row and reads the result from the upgrade call noted
// by the wrappers. Row 59 comes twice because its result also depends on the weapon: 853 for the
// sword, 854 for the two-handed mace. The wand case lays the wand before its rune, which shows
// that the order on the altar does not matter.
TEST_F(Altar, EachRowKindMakesItsResultAndLeavesOnlyItInSlotZero) {
  struct combine_case {
    const char *what;
    std::vector<int32_t> classes;
    std::string call;  // the upgrade made; empty for a new item
    // The slot, counted as laid, of the item that survives: the upgraded piece and not the
    // runeword item.
    int32_t result_slot;
  };
  const std::vector<combine_case> cases = {
      {"set armour, row 4", {rune_armor, helmet}, "set 598", 1},
      {"wand, row 2", {wand, rune_wand}, "wand 485", 0},
      {"melee row 59 on a sword", {rune_melee, sword}, "melee 853", 1},
      {"melee row 59 on a two-handed mace", {rune_melee, mace2h}, "melee 854", 1},
      {"runeword weapon, row 10", {rune_weapon, sword}, "runeword 10", 1},
      {"crystal affix, row 70", {rune_crystal, crystal}, "affix 0", 1},
  };
  for (const combine_case &c : cases) {
    // The success before left its result in slot 0, which would count as an extra item here.
    for (uint32_t &s : pcd->altar) s = invalid_id;
    std::vector<uint32_t> ids;
    int32_t l = 0;
    for (int32_t k : c.classes) {
      const uint32_t id = make(k);
      if (k == crystal) {
        record(id)->identified = 1;
        record(id)->crystal_ancient_affix_id = -1;
      }
      pcd->altar[l++] = id;
      ids.push_back(id);
    }
    combine();
    EXPECT_TRUE(called(c.call)) << c.what;
    // The click comes first, then 67 for success; a failure plays 68 in its place.
    EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{1, 67})) << c.what;
    // The upgraded item keeps its id and is moved to slot 0, even when it was laid in slot 1.
    EXPECT_EQ(pcd->altar[0], ids[(size_t)c.result_slot]) << c.what;
    for (int32_t s = 1; s < 8; s++) EXPECT_EQ(pcd->altar[s], invalid_id) << c.what;
  }
  // A new item: bound to the player, the row's other items gone.
  for (uint32_t &s : pcd->altar) s = invalid_id;
  // Row 5 wants the gem and the rune together; here a new item takes slot 0, so its class is
  // checked and not an old id.
  lay({gem, rune_final});
  combine();
  // Stops the test before the lines below use an invalid id.
  ASSERT_NE(pcd->altar[0], invalid_id);
  EXPECT_EQ(item_get_class(pcd->altar[0]), made_item);
  EXPECT_EQ(record(pcd->altar[0])->player_id, player->id);
}

// Each case breaks one condition of a row that would otherwise match, or has no row at all. A
// failure must come before any effect: the slots stay the same, no random number is drawn and no
// upgrade service is called.
TEST_F(Altar, MismatchesFailWithSound68AndKeepEveryItem) {
  struct fail_case {
    const char *what;
    std::vector<int32_t> classes;
    // Runs after the items are laid and gets their ids in slot order, so ids[1] is the piece next
    // to the rune.
    std::function<void(const std::vector<uint32_t> &)> change;
  };
  auto none = [](const std::vector<uint32_t> &) {};
  const std::vector<fail_case> cases = {
      {"no runeword item", {gem, helmet}, none},
      {"a runeword item without a row", {rune_unused}, none},
      {"an extra item", {rune_armor, helmet, gem}, none},
      {"two armour pieces", {rune_armor, helmet, helmet}, none},
      {"armour of a set", {rune_armor, helmet}, [](auto &ids) { unit_of(ids[1])->stats.future_sets[3] = 1; }},
      {"two weapons for any_weapon", {rune_weapon, sword, sword}, none},
      {"a unique weapon", {rune_weapon, sword}, [](auto &ids) { record(ids[1])->item_quality = 6; }},
      {"a unique wand", {rune_wand, wand}, [](auto &ids) { record(ids[1])->item_quality = 6; }},
      {"an unidentified crystal", {rune_crystal, crystal}, [](auto &ids) { record(ids[1])->identified = 0; }},
      {"a quality-9 crystal",
       {rune_crystal, crystal},
       [](auto &ids) { record(ids[1])->identified = 1, record(ids[1])->item_quality = 9; }},
      {"an affixed crystal",
       {rune_crystal, crystal},
       [](auto &ids) { record(ids[1])->identified = 1, record(ids[1])->crystal_ancient_affix_id = 3; }},
      {"row 28 on a slotted weapon", {rune_slot, sword}, [](auto &ids) { record(ids[1])->num_crystal_slots = 1; }},
      {"the gem a new item needs missing", {rune_final}, none},
  };
  for (const fail_case &c : cases) {
    for (uint32_t &s : pcd->altar) s = invalid_id;
    const std::vector<uint32_t> ids = [&] {
      std::vector<uint32_t> out;
      int32_t l = 0;
      for (int32_t k : c.classes) pcd->altar[l++] = make(k), out.push_back(pcd->altar[l - 1]);
      return out;
    }();
    if (c.classes.size() > 1 && c.classes[1] == crystal) record(ids[1])->crystal_ancient_affix_id = -1;
    c.change(ids);
    // Taken after the case's change and before the press, so a difference can come from combining
    // alone.
    const std::vector<uint32_t> before = altar_ids();
    const int32_t draws = services.draws;
    combine();
    EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{1, 68})) << c.what;
    EXPECT_EQ(altar_ids(), before) << c.what;
    // A failed attempt that drew a random number would shift all later draws.
    EXPECT_EQ(services.draws, draws) << c.what;
    // The upgrades all go through wrappers that note the call, so one entry here means that an
    // item was changed.
    for (const std::string &call : ps.calls) ADD_FAILURE() << c.what << ": " << call;
  }
}

// The failure's shake runs only with shaking on and in world 1, and never weakens a stronger one.
TEST_F(Altar, AFailureShakesTheScreenOnlyInWorldOneWithShakingOn) {
  // Gives the shake before and after a failed press. A shake of 30 frames at 0.5 outranks the
  // failure's 0.25 and is left alone, whereas one at 0.1 is replaced by 60 frames at 0.25.
  struct shake_case {
    bool on;
    uint32_t world;
    int32_t frames_before;
    float magnitude_before;
    int32_t frames_after;
    float magnitude_after;
  };
  const std::vector<shake_case> cases = {
      {true, 1, 0, 0.0f, 60, 0.25f}, {false, 1, 0, 0.0f, 0, 0.0f},   {true, 0, 0, 0.0f, 0, 0.0f},
      {true, 1, 30, 0.5f, 30, 0.5f}, {true, 1, 30, 0.1f, 60, 0.25f},
  };
  // The config is a global shared with other tests, so it is put back at the end together with the
  // player's world.
  const config_data saved = config;
  const uint32_t world = player->world_id;
  for (const shake_case &c : cases) {
    config.screen_shake = c.on;
    player->world_id = c.world;
    screen_shake_frames = c.frames_before;
    screen_shake_magnitude = c.magnitude_before;
    // A gem without a runeword item matches no row, so each press fails; the gem laid in the next
    // round takes over slot 0.
    lay({gem});
    combine();
    EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{1, 68}));
    EXPECT_EQ(screen_shake_frames, c.frames_after) << c.on << c.world << c.frames_before;
    EXPECT_FLOAT_EQ(screen_shake_magnitude, c.magnitude_after) << c.on << c.world << c.frames_before;
  }
  player->world_id = world;
  config = saved;
  screen_shake_frames = 0;
  screen_shake_magnitude = 0.0f;
}

// Row 28 counts any item with a weapon type, uniques too, and draws the slot's shape once.
TEST_F(Altar, Row28GivesOneCrystalSlotOfADrawnShape) {
  const std::vector<uint32_t> ids = lay({rune_slot, sword});
  record(ids[1])->item_quality = 6;
  // Must be 0 for the row to apply: the failure cases show that a weapon with a slot is refused.
  record(ids[1])->num_crystal_slots = 0;
  record(ids[1])->slot_shape = 0;
  // Fixes the next random draw at 7. The shape is one of five counted from 1, so 1 + 7 % 5 gives
  // 3.
  script({7});
  const int32_t draws = services.draws;
  combine();
  // Exactly one draw, so a second one added to this path would be noticed.
  EXPECT_EQ(services.draws, draws + 1);
  EXPECT_EQ(services.kinds.back(), 'a');
  EXPECT_EQ(record(ids[1])->num_crystal_slots, 1);
  EXPECT_EQ(record(ids[1])->slot_shape, 1 + 7 % 5);
  EXPECT_EQ(pcd->altar[0], ids[1]);
  EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{1, 67}));
}

// The rune and helmet would combine, so the held item is the one reason to refuse. The refusal
// comes before any row is tried: sound 2 is heard alone, without the click or the failure's 68.
TEST_F(Altar, CombiningWithAnItemHeldShowsMessage253AndChangesNothing) {
  const std::vector<uint32_t> ids = lay({rune_armor, helmet});
  pcd->mouse_item_id = make(gem);
  combine();
  EXPECT_EQ(ps.messages, std::vector<int32_t>{253});
  // Red at the usual size (0), as every other refusal.
  EXPECT_EQ(ps.message_looks, (std::vector<std::pair<uint32_t, int32_t>>{{0xFFFF0000u, 0}}));
  EXPECT_EQ(ps.sounds, std::vector<uint32_t>{2});
  EXPECT_EQ(pcd->altar[0], ids[0]);
  EXPECT_EQ(pcd->altar[1], ids[1]);
}

// A row missing from the set table is reported and leaves the altar as it was.
TEST_F(Altar, ARowOutsideItsTableLeavesTheItemsWhereTheyAre) {
  // Takes row 4 out of the match, so the helmet can fit row 3 alone, and that row has no entry in
  // the set table.
  runewords[4].armor_slot = -1;
  runewords[3].runeword_item = rune_armor;  // row 3 comes first and has no set type
  runewords[3].armor_slot = 3;
  const std::vector<uint32_t> ids = lay({rune_armor, helmet});
  // Gathers the logged assertion as text, since here it is expected.
  std::string err = logged_asserts([&] { combine(); });
  EXPECT_NE(err.find("set type of the row"), std::string::npos) << err;
  EXPECT_EQ(pcd->altar[0], ids[0]);
  EXPECT_EQ(pcd->altar[1], ids[1]);
  EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{1, 68}));
}

// Half a stack on the cursor: no icon in its slot, the count of what stays there.
TEST_F(Altar, TheSlotOfAHalfStackOnTheCursorShowsOnlyWhatStays) {
  // Makes the gem a stacking item, which the counts drawn below depend on.
  row(gem).stack_count = 20;
  ui_altar_activate(0);
  // Any distinct numbers do as model ids, because the vertex calls are wrapped and merely counted
  // per id.
  altar_panel_model = 901, altar_icon_model = 902, altar_overlay_model = 903;
  const std::vector<uint32_t> ids = lay({gem, gem});
  record(ids[0])->stack_count = 5;
  record(ids[1])->stack_count = 4;
  // Draws the panel once and returns its texts in drawing order. The vertex counts are not cleared
  // here; they start over because the panel resets its models when it draws.
  auto frame = [&] {
    ps.texts.clear();
    ui_altar_panel_draw();
    std::vector<std::string> out;
    for (const drawn_text &t : ps.texts) out.push_back(t.text);
    return out;
  };
  EXPECT_EQ(frame(), (std::vector<std::string>{"outlined 5", "outlined 4", "[250]"}));
  // Two icons at six vertices each.
  EXPECT_EQ(ps.vertices[902], 12);  // two icons
  pcd->mouse_item_id = ids[0];
  pcd->mouse_item_stack_mode = 1;
  // Half of 5 rounds down, so 2 are on the cursor and 3 stay; the other slot still shows its 4.
  EXPECT_EQ(frame(), (std::vector<std::string>{"outlined 3", "outlined 4", "[250]"}));
  EXPECT_EQ(ps.vertices[902], 6);
  pcd->mouse_item_stack_mode = 0;  // the whole stack held: neither icon nor count
  EXPECT_EQ(frame(), (std::vector<std::string>{"outlined 4", "[250]"}));
  EXPECT_EQ(ps.vertices[901], 12);  // background and combine button
  // These are globals, so the made-up ids must not reach a later test.
  altar_panel_model = altar_icon_model = altar_overlay_model = invalid_id;
}

// ---- ancient tree -------------------------------------------------------------------------------

struct AncientTree : Panels {
  // Two ancient items, classes 265 and 267, lie in the bar in this order, so they are pages 0 and
  // 1 of the panel.
  uint32_t tree = invalid_id, other = invalid_id;
  void SetUp() override {
    Panels::SetUp();
    row(265).is_ancient = 1;
    row(267).is_ancient = 1;
    tree = make(265);
    other = make(267);
    for (uint32_t id : {tree, other}) {
      record(id)->can_upgrade = 1;
      // All ranks start at 0, so a node's state in a test follows from the ranks that test sets.
      for (uint8_t &r : record(id)->ancient_tree) r = 0;
    }
    ps.bar[0] = tree;
    ps.bar[1] = other;
  }
  // Points into the item's own record, so writing through it changes what the panel sees.
  uint8_t *ranks(uint32_t id) { return record(id)->ancient_tree; }
  // The left-click handler tells a node that can be bought from one that is merely shown; a
  // missing button counts as not clickable too.
  bool clickable(int32_t node) {
    const button_definition_data *b = button(ancient_button_id + node);
    return b && b->on_left_click != nullptr;
  }
};

// Spot checks of the tree tables. Node 0 of tree 265 starts at string 2313 and has 6 ranks, so its
// texts run to 2318, which agrees with 2319 being node 1's first text in test_strings.
TEST_F(AncientTree, TheListsMatchTheirTables) {
  const ancient_tree_node *t = ancient_tree_get_list(265);
  ASSERT_TRUE(t);
  EXPECT_EQ(t[0].desc, 2313);
  EXPECT_EQ(t[0].max_rank, 6);
  EXPECT_EQ(t[9].desc, 2349);
  // A tree has ten nodes, 0 to 9; the entry after them is marked by icon -1.
  EXPECT_EQ(t[10].icon, -1);
  const ancient_tree_node *t371 = ancient_tree_get_list(371);
  ASSERT_TRUE(t371);
  EXPECT_EQ(t371[9].prerequisites[0], 7);
  EXPECT_EQ(t371[9].prerequisites[1], 8);
  // -1 ends the list of prerequisites, so this node has two.
  EXPECT_EQ(t371[9].prerequisites[2], -1);
  // A class without a tree gives null, so callers have to test the result.
  EXPECT_EQ(ancient_tree_get_list(266), nullptr);
  EXPECT_EQ(ui_ancient_get_description(265, 0, 0), 2348);
  EXPECT_EQ(ui_ancient_get_description(265, 3, 2), 2328);
  EXPECT_EQ(ancient_tree_get_colour(463), 0xFF99851Cu);
}

// Compares two questions that are easy to mix up: whether a node can be bought now, which gives it
// a click handler, and whether it is locked. Without orbs no node takes a click, yet node 1 is
// still not locked.
TEST_F(AncientTree, OnlyNodesThatCanBeBoughtNowTakeAClick) {
  ps.orbs = 5, ps.level = 50;
  // With the root at rank 1, row 1 opens and row 2 stays shut.
  ranks(tree)[0] = 1;
  ui_ancient_activate(unit_of(tree));
  ASSERT_TRUE(panel_open);
  EXPECT_EQ(active_panel_id, (int32_t)tree);
  EXPECT_FALSE(ps.window_open);  // the tree panel does not enter the window-open state
  EXPECT_TRUE(window(ancient_window_id));
  EXPECT_TRUE(clickable(0));
  EXPECT_TRUE(clickable(1));   // row 1, root rank 1, prerequisite 0 ranked
  EXPECT_FALSE(clickable(2));  // prerequisite 1 unranked
  EXPECT_TRUE(ancient_node_locked(unit_of(tree), 2));
  EXPECT_FALSE(clickable(6));  // row 2 above the root's rank
  // No orb: nothing clickable, the available nodes still drawn available.
  ui_ancient_close();
  ps.orbs = 0;
  // The panel was closed first, so that its buttons are built again with the new orb count.
  ui_ancient_activate(unit_of(tree));
  for (int32_t n = 0; n < 10; n++) EXPECT_FALSE(clickable(n)) << n;
  EXPECT_FALSE(ancient_node_locked(unit_of(tree), 1));
}

// Each node's icon is tinted by its state: owned, available, or locked (orbs do not count).
TEST_F(AncientTree, NodesAreDrawnOwnedAvailableOrLocked) {
  ps.orbs = 0, ps.level = 50;
  ranks(tree)[0] = 1;
  // Written straight into the record, so node 5 counts as owned without being bought.
  ranks(tree)[5] = 1;
  ui_ancient_activate(unit_of(tree));
  ancient_panel_model = 921, ancient_icon_model = 922;
  ps.texts.clear();
  ancient_panel_draw();
  const std::vector<uint32_t> &c = ps.colours[922];
  // Each node adds its icon quad and then its frame quad, so vertex n * 12 belongs to the icon of
  // node n and n * 12 + 6 to its frame.
  ASSERT_EQ(c.size(), 10u * 12u);  // two quads a node
  const uint32_t owned = 0xFF606060u, available = 0xFF404040u, locked = 0xFF800000u;
  // 0 and 5 owned; 1 (prerequisite 0) and 6, 8 (prerequisite 5, row 2 above rank 1: locked).
  const uint32_t expected[10] = {owned, available, locked, locked, locked, owned, locked, locked, locked, locked};
  for (int32_t n = 0; n < 10; n++) {
    EXPECT_EQ(c[(size_t)n * 12], expected[n]) << n;
    EXPECT_EQ(c[(size_t)n * 12 + 6], 0xFFFFFFFFu) << n << ": the frame untinted";
  }
  std::vector<std::string> texts;
  for (const drawn_text &t : ps.texts) texts.push_back(t.text);
  EXPECT_EQ(texts[0], "outlined 1/6");  // outlined, on the interface text layer
  // The second text already belongs to node 5, so the unranked nodes 1 to 4 draw no rank.
  EXPECT_EQ(texts[1], "outlined 1/2");
  // Page 1 of 2, since the bar holds two trees.
  EXPECT_EQ(texts.back(), "[2512]1[1108]2");
  ancient_panel_model = ancient_icon_model = invalid_id;
}

// The root's next rank needs the class's ancient level plus the step of its rank.
TEST_F(AncientTree, TheRootAtRank2NeedsTheAncientLevelPlus9) {
  // Indexed by the rank the root has now: at rank 2 the step is 9, so an ancient level of 20 asks
  // for player level 29. Level 28 is refused and 29 accepted.
  const int32_t steps[9] = {0, 4, 9, 15, 22, 30, 40, 55, 70};
  for (int32_t r = 0; r < 9; r++) EXPECT_EQ(ancient_root_level_steps[r], steps[r]);
  ps.orbs = 1, ps.ancient_level = 20;
  ranks(tree)[0] = 2;
  for (const auto &[level, can] : std::vector<std::pair<int32_t, bool>>{{28, false}, {29, true}}) {
    ps.level = level;
    EXPECT_EQ(ancient_node_can_buy(unit_of(tree), 0), can) << level;
    // A node with a rank is never shown locked, even when its next rank is out of reach.
    EXPECT_EQ(ancient_node_locked(unit_of(tree), 0), false) << "owned";
  }
  ranks(tree)[0] = 0;
  // At rank 0 the step is 0, so level 20 is needed and 19 leaves the root locked.
  ps.ancient_level = 20, ps.level = 19;
  EXPECT_TRUE(ancient_node_locked(unit_of(tree), 0));
}

// The page stays between 0 and the last tree of the bar, here 1, so an arrow pressed at either end
// does nothing. Activating an item also sets the page to its place in the bar, which keeps page
// and active_panel_id in step.
TEST_F(AncientTree, ArrowsPageWithinTheBarAndReopeningTheShownItemChangesNothing) {
  ui_ancient_activate(unit_of(tree));
  EXPECT_EQ(ancient_panel.ancient_panel_page, 0);
  ancient_left_arrow_clicked(ancient_left_id, false);
  EXPECT_EQ(ancient_panel.ancient_panel_page, 0);
  EXPECT_EQ(active_panel_id, (int32_t)tree);
  ancient_right_arrow_clicked(ancient_right_id, false);
  EXPECT_EQ(ancient_panel.ancient_panel_page, 1);
  EXPECT_EQ(active_panel_id, (int32_t)other);
  ancient_right_arrow_clicked(ancient_right_id, false);
  EXPECT_EQ(ancient_panel.ancient_panel_page, 1);
  // None of the three arrow presses plays a sound.
  EXPECT_TRUE(ps.sounds.empty());
  ui_ancient_activate(unit_of(other));
  EXPECT_EQ(ancient_panel.ancient_panel_page, 1);
  ui_ancient_activate(unit_of(tree));
  EXPECT_EQ(ancient_panel.ancient_panel_page, 0);
  EXPECT_EQ(active_panel_id, (int32_t)tree);
  EXPECT_TRUE(window(ancient_window_id));
}

// Every closer goes through the one close: the flags never outlive the window.
TEST_F(AncientTree, ClosingFromTheInventoryOrTheTownPopupClearsBothFlags) {
  // The panel is opened twice to try two ways out, the inventory toggle and the town popup; after
  // both, the flag, the id and the window must be gone together.
  ui_ancient_activate(unit_of(tree));
  ui_toggle_inventory();
  EXPECT_FALSE(panel_open);
  EXPECT_EQ(active_panel_id, -1);
  EXPECT_FALSE(window(ancient_window_id));
  ui_ancient_activate(unit_of(tree));
  EXPECT_TRUE(panel_open);
  EXPECT_FALSE(ui_inventory_open());  // the tree panel closes the inventory
  ui_town_activate();
  EXPECT_FALSE(panel_open);
  EXPECT_EQ(active_panel_id, -1);
  EXPECT_FALSE(window(ancient_window_id));
}

TEST_F(AncientTree, BuyingPaysThroughThePurchaseAndTheCancelClosesWithAClick) {
  ps.orbs = 1, ps.level = 50;
  ui_ancient_activate(unit_of(tree));
  ancient_skill_left_clicked(ancient_button_id + 0, false);
  // The panel hands over the node number; the purchase itself is wrapped, so no rank or orb
  // changes here.
  EXPECT_TRUE(called("buy 0"));
  // The press also sets the hover to the node, so its popup follows the purchase.
  EXPECT_EQ(selection[0].hover_kind, 7);
  EXPECT_EQ(selection[0].hover_id, 0);
  // Drops whatever the purchase played, so the one sound below belongs to the cancel button.
  ps.sounds.clear();
  ancient_cancel_left_clicked(ancient_cancel_id, false);
  EXPECT_EQ(ps.sounds, std::vector<uint32_t>{1});
  EXPECT_FALSE(panel_open);
}

// Reads the popup as plain lines and looks mostly at the last one, which gives the reason a node
// cannot be bought or the prompt to buy it. The cases build on each other, so ranks, level and
// afford keep their values until a line changes them.
TEST_F(AncientTree, ThePopupNamesTheRankAndWhyANodeCannotBeBought) {
  ui_ancient_activate(unit_of(tree));
  auto lines = [&](int32_t node) {
    ui_ancient_fill_popup(node);
    std::vector<std::string> out;
    for (int32_t i = 0; i < num_popup_lines; i++) out.push_back(text_of(&popup_lines[i].text));
    return out;
  };
  // At the highest rank the popup stops after the description: there is no next rank and no price.
  ranks(tree)[4] = 2;  // node 4 at its max rank 2
  EXPECT_EQ(lines(4), (std::vector<std::string>{"[2347]2[1108]2", "burns", "longer"}));
  ranks(tree)[0] = 2;
  ps.level = 50;
  EXPECT_EQ(lines(2).back(), "[2503]");   // prerequisite 1 unranked
  EXPECT_EQ(lines(3).back(), "[2501]3");  // row 3 above the root's rank
  ps.level = 1;
  EXPECT_EQ(lines(0).back(), "[2502]14");  // ancient level 5 + step 9
  // The level is still 1 here, so this also shows that the price's reason comes last in the popup,
  // after that of the level.
  ps.afford = 2;
  EXPECT_EQ(lines(0).back(), "[2223]");
  ps.afford = 0, ps.level = 50;
  const std::vector<std::string> buy = lines(1);
  // The next rank's description in grey, split at its "#n".
  ASSERT_GE(buy.size(), 5u);
  EXPECT_EQ(buy[2], "[2143]");
  EXPECT_EQ(buy[3], "first");
  EXPECT_EQ(buy[4], "rank");
  // The price line: 300 from the wrapped rank cost and 1 orb, with '@' for the symbols after the
  // numbers.
  EXPECT_EQ(buy[buy.size() - 2], "[648]300@[649]1@");
  EXPECT_EQ(buy.back(), "[2346]");
}

// ---- town popup ----------------------------------------------------------------------------------

struct TownPopup : Panels {
  // Calls the popup's draw function directly and returns its texts in order: accept, cancel, then
  // the message lines.
  std::vector<drawn_text> draw() {
    ps.texts.clear();
    town_popup_draw(0);
    return ps.texts;
  }
};

// Follows the three kinds of popup. No town file gives kind 0, a file that is not yet the shared
// town gives kind 1 with a red message about replacing, and a shared town gives kind 2 with accept
// disabled and grey.
TEST_F(TownPopup, TheMessageAndAcceptFollowTheTownFile) {
  struct kind_case {
    bool file, shared;
    int32_t kind;
    std::vector<std::string> texts;  // accept, cancel, message lines
    uint32_t accept_colour, message_colour;
    bool disabled;
  };
  const std::vector<kind_case> cases = {
      {false, false, 0, {"[276]", "[277]", "[3356]"}, white, white, false},
      {true, false, 1, {"[3662]", "[277]", "replace", "old"}, white, red, false},
      {true, true, 2, {"[276]", "[277]", "[3585]"}, grey, white, true},
  };
  for (const kind_case &c : cases) {
    ps.town_file = c.file;
    game_globals.uses_shared_town = c.shared;
    ui_town_activate();
    EXPECT_EQ(town[0].town_kind, c.kind);
    EXPECT_EQ((town[0].town_accept.button_flags & button_flag_disabled) != 0, c.disabled);
    const std::vector<drawn_text> t = draw();
    ASSERT_EQ(t.size(), c.texts.size()) << c.kind;
    for (size_t i = 0; i < t.size(); i++) EXPECT_EQ(t[i].text, c.texts[i]) << c.kind;
    EXPECT_EQ(t[0].colour, c.accept_colour);
    // The message comes last, so the final text carries its colour even when the message takes two
    // lines.
    EXPECT_EQ(t.back().colour, c.message_colour);
    EXPECT_TRUE(ps.window_open);
    // Closes the popup before the next case, because opening it while it is visible raises an
    // assertion.
    town_cancel_left_clicked(town_cancel_id, false);
    EXPECT_FALSE(ui_town_is_open());
    EXPECT_FALSE(ps.window_open);
  }
  EXPECT_TRUE(ps.calls.empty());  // cancel changes nothing
}

TEST_F(TownPopup, AcceptMovesToTheAccountTownSavesAndCloses) {
  ui_town_activate();
  EXPECT_NE(window(town_window_id), nullptr);
  EXPECT_EQ(town[0].town_cancel.neighbour_right, &town[0].town_accept);
  EXPECT_EQ(town[0].town_accept.neighbour_left, &town[0].town_cancel);
  // The next random draw becomes the id of the new town, checked below as current_town_id.
  script({0x7FFF});
  // A number other than the expected 100, so the test can see that accepting starts the count
  // again.
  current_town_save_number = 140;
  town_accept_left_clicked(town_accept_id, false);
  // The order matters as well as the content: the save comes last, after the town, quest and
  // achievement have been changed.
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"account_town 1", "quest 46", "achievement 19", "save 11"}));
  EXPECT_TRUE(game_globals.uses_shared_town);
  EXPECT_EQ(current_town_save_number, 100u);
  EXPECT_EQ(current_town_id, 0x7FFFu);
  EXPECT_FALSE(ui_town_is_open());
  EXPECT_FALSE(ps.window_open);
  EXPECT_EQ(ps.sounds, std::vector<uint32_t>{1});
  // Opening twice is refused.
  ui_town_activate();
  // The second opening is reported by an assertion, and the first popup stays open.
  std::string err = logged_asserts([] { ui_town_activate(); });
  EXPECT_NE(err.find("!town[ client_id ].town_visible"), std::string::npos);
  EXPECT_TRUE(ps.window_open);
}

// With a controller the focus starts on Cancel; right reaches Accept and left comes back.
TEST_F(TownPopup, WithAControllerBothPopupsStartOnCancel) {
  ps.controller = true;
  // With a dropped item and the default 100 gold against a cost of 50, the collector's accept
  // button is enabled and can take the focus.
  ps.dropped = 1;
  for (bool is_town : {true, false}) {
    if (is_town)
      ui_town_activate();
    else
      ui_collector_activate(nullptr);
    button_definition_data *cancel = is_town ? &town[0].town_cancel : &collector[0].cancel_button;
    button_definition_data *accept = is_town ? &town[0].town_accept : &collector[0].accept_button;
    EXPECT_EQ(ui_core[0].game_ui_controller_button, cancel) << is_town;
    // Mode 3 holds while a popup is open, and closing sets it back to 0.
    EXPECT_EQ(ps.left_mode, 3);
    EXPECT_TRUE(called("focus 0"));
    EXPECT_EQ(ui_core_button_controller_right(cancel), accept) << is_town;
    EXPECT_EQ(ui_core_button_controller_left(accept), cancel) << is_town;
    if (is_town)
      ui_town_close();
    else
      ui_collector_close();
    EXPECT_EQ(ui_core[0].game_ui_controller_button, nullptr);
    EXPECT_EQ(ps.left_mode, 0);
    // Clears the noted focus call, so the second popup has to make its own.
    ps.calls.clear();
  }
}

// ---- collector popup ----------------------------------------------------------------------------

struct CollectorPopup : Panels {
  // Like the town popup's draw: accept and cancel first, then the message lines.
  std::vector<drawn_text> draw() {
    ps.texts.clear();
    collector_popup_draw(0);
    return ps.texts;
  }
};

// Takes the popup through nothing dropped, too little gold, and enough gold. The first two disable
// accept; the last draws one text fewer because the red refusal line is gone.
TEST_F(CollectorPopup, TheMessageFollowsTheDroppedItemsAndTheGold) {
  ps.dropped = 0;
  ui_collector_activate(nullptr);
  EXPECT_TRUE(collector[0].accept_button.button_flags & button_flag_disabled);
  std::vector<drawn_text> t = draw();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].colour, grey);
  EXPECT_EQ(t[2].text, "[1630]");
  EXPECT_EQ(t[3].text, "[1624]");
  collector_cancel_left_clicked(collector_cancel_id, false);
  EXPECT_FALSE(ui_collector_is_open());
  // 10 gold against a cost of 50: six texts, namely the two buttons, "held" and "items", the price
  // "50@" and the red refusal.
  ps.dropped = 2, ps.gold = 10, ps.death_cost = 50;
  ui_collector_activate(nullptr);
  EXPECT_TRUE(collector[0].accept_button.button_flags & button_flag_disabled);
  t = draw();
  ASSERT_EQ(t.size(), 6u);
  EXPECT_EQ(t[2].text, "held");
  EXPECT_EQ(t[3].text, "items");
  EXPECT_EQ(t[4].text, "50@");
  EXPECT_EQ(t[5].text, "[1625]");
  EXPECT_EQ(t[5].colour, red);
  collector_cancel_left_clicked(collector_cancel_id, false);
  // 60 gold covers the cost, which is compared anew when the popup is opened.
  ps.gold = 60;
  ui_collector_activate(nullptr);
  EXPECT_FALSE(collector[0].accept_button.button_flags & button_flag_disabled);
  EXPECT_EQ(draw().size(), 5u);
  collector_cancel_left_clicked(collector_cancel_id, false);
  EXPECT_FALSE(ps.window_open);
}

// The popup is opened with a null collector, so the place comes from the player: y 90.0 less half
// a tile gives 89.5. A second accept with too little gold must retrieve nothing and still close
// the popup.
TEST_F(CollectorPopup, AcceptPaysAndDropsTheItemsHalfATileAboveThePlayerWithoutACollector) {
  ps.dropped = 1, ps.gold = 80, ps.death_cost = 50;
  player->position = vector2d{30.0f, 90.0f};
  ui_collector_activate(nullptr);
  collector_accept_left_clicked(collector_accept_id, false);
  EXPECT_TRUE(called("spend 50"));
  EXPECT_FLOAT_EQ(ps.retrieved_at.x, 30.0f);
  EXPECT_FLOAT_EQ(ps.retrieved_at.y, 89.5f);
  EXPECT_FALSE(ui_collector_is_open());
  EXPECT_EQ(ps.sounds, std::vector<uint32_t>{1});
  // Short of gold: nothing retrieved, still closed with the click.
  ps.retrieved_at = vector2d{-1, -1};
  ps.gold = 10;
  ui_collector_activate(nullptr);
  collector_accept_left_clicked(collector_accept_id, false);
  EXPECT_FLOAT_EQ(ps.retrieved_at.x, -1.0f);
  EXPECT_FALSE(ui_collector_is_open());
  EXPECT_FALSE(ps.window_open);
}

// Without a player unit the opening stops after its window and buttons, before the window-open
// state; its close then leaves the state alone.
TEST_F(CollectorPopup, WithoutAPlayerTheOpeningStopsBeforeTheWindowOpenState) {
  // Cuts the client off from its player while the unit itself stays, so the lookup fails and an
  // assertion naming the player is logged.
  client[0].player_id = invalid_id;
  const std::string err = logged_asserts([] { ui_collector_activate(nullptr); });
  EXPECT_NE(err.find("player"), std::string::npos) << err;
  EXPECT_TRUE(ui_collector_is_open());
  EXPECT_NE(window(collector_window_id), nullptr);
  EXPECT_FALSE(ps.window_open);
  // The game state must not move either, as the opening stopped before that step.
  EXPECT_EQ(client[0].game_state, game_state_playing);
  ui_collector_close();
  EXPECT_FALSE(ui_collector_is_open());
}

// Opens the altar, the collector and the town popup one after another, and each opening must close
// the one before. The window-open flag is true after every switch, which holds only if the old
// panel leaves that state before the new one enters it.
TEST_F(CollectorPopup, OpeningClosesTheAltarTheTownPopupAndTheInventory) {
  ui_altar_activate(0);
  EXPECT_TRUE(ps.window_open);
  ui_collector_activate(nullptr);
  EXPECT_FALSE(ui_altar_shown());
  EXPECT_FALSE(ui_inventory_open());
  EXPECT_TRUE(ui_collector_is_open());
  EXPECT_TRUE(ps.window_open);
  ui_town_activate();
  EXPECT_FALSE(ui_collector_is_open());
  EXPECT_TRUE(ui_town_is_open());
  EXPECT_TRUE(ps.window_open);
}

}  // namespace
