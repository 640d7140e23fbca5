// The panels beside the inventory: the statistics page's lines, the crafting strip (list, slots,
// arrows, wheel, marks, clicks), recipe unlocking and the recipe popup, and the vendor panel
// (pages, buying, selling, buyback, prices and names). Texts come from a string table whose row
// n reads "[n]", so each drawn text shows which strings it was built from.
#include <map>
#include <string>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "environment/environment_defs.h"
#include "environment/g_objects.h"
#include "gfx/vro_view.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_panel_fixture.h"
#include "units/g_client.h"

// ---- wrapped services ---------------------------------------------------------------------------

namespace {
// One captured text draw: the plain text, the position and the colour. The wrapped font function
// appends one for each call, so a list of them is in drawing order.
struct drawn_text {
  std::string text;
  float x, y;
  uint32_t colour;
};
// Everything the wrapped functions log, together with the answers they give back. SetUp replaces
// the whole struct before each test, so no test sees the sounds, calls or settings of another.
// Tests that loop over cases also replace it or clear single lists between cases.
struct panel_services {
  std::vector<uint32_t> sounds;
  std::vector<std::string> calls;  // "name arg"
  std::vector<drawn_text> texts;
  // Flattened for easy comparison: one message adds three numbers, so a list of nine is three
  // messages, and index 2 is the timer of the first one.
  std::vector<int32_t> timed_messages;   // string id, colour, timer triples
  // The add wrap sums counts and the reset wrap sets them back to zero. After a draw that resets
  // its model first, the entry therefore holds the vertices of that draw alone.
  std::map<uint32_t, int32_t> vertices;  // model -> vertices added this frame
  bool bank = false, fridge = false;
  int32_t crafted = -1;
  uint32_t buy_result = invalid_id;  // what a purchase leaves in the entry (keep: unchanged)
  // When true, the buy wrap leaves the stock entry as it was and buy_result goes unused. When
  // false, the entry is overwritten with buy_result, which by default empties it.
  bool buy_keeps = false;
  int32_t component_count = 0;
  bool nearby = true;
  bool controller = false;
};
// A global, because the wraps are free functions that can't reach a test fixture's members.
panel_services ps;
// Logs a call as its name, a space and the number, for example "buy 15". The one-argument record
// used in the vendor tests to reach an item's data is a different function.
void record(const char *name, int64_t arg) { ps.calls.push_back(std::string(name) + " " + std::to_string(arg)); }
}  // namespace

// Each wrap names its target by the mangled symbol, which encodes the parameter types: here j is
// an unsigned int and f a float. If the signature of a wrapped function changes, the symbol must
// change with it. This wrap logs the sound id and returns -1 in place of a channel.
KVT_WRAP(int32_t, _Z12channel_playjf, (uint32_t id, float), {
  ps.sounds.push_back(id);
  return -1;
})
KVT_WRAP(float, _Z19ui_font_draw_stringffPK10safestringjfb,
         (float x, float y, const safestring *text, uint32_t colour, float, bool), {
           ps.texts.push_back(drawn_text{ui_plain_text(text), x, y, colour});
           return 0.0f;
         })
// Ten pixels a character.
KVT_WRAP(float, _Z20ui_font_pixel_strlenPK10safestringf, (const safestring *text, float),
         { return 10.0f * (float)text->length; })
KVT_WRAP(void, _Z23ui_message_add_timed_idijii, (int32_t id, uint32_t colour, int32_t timer, int32_t), {
  ps.timed_messages.insert(ps.timed_messages.end(), {id, (int32_t)colour, timer});
})
KVT_WRAP(bool, _Z20controller_is_activev, (), { return ps.controller; })
KVT_WRAP(bool, _Z19ui_banker_is_activev, (), { return ps.bank; })
KVT_WRAP(bool, _Z25ui_refrigerator_is_activev, (), { return ps.fridge; })
KVT_WRAP(void, _Z15ui_banker_closev, (), {
  ps.bank = false;
  record("bank_close", 0);
})
KVT_WRAP(void, _Z21ui_refrigerator_closev, (), {
  ps.fridge = false;
  record("fridge_close", 0);
})
KVT_WRAP(void, _Z22player_attempt_sellingi, (int32_t slot), { record("sell", slot); })
KVT_WRAP(void, _Z30player_attempt_ancient_sellingi, (int32_t slot), { record("ancient_sell", slot); })
KVT_WRAP(void, _Z22player_attempt_buybacki, (int32_t slot), { record("buyback", slot); })
KVT_WRAP(void, _Z19npc_buy_vendor_itemji, (uint32_t, int32_t index), {
  record("buy", index);
  if (!ps.buy_keeps) vendor[0].vendor_item_list[index] = ps.buy_result;
})
KVT_WRAP(void, _Z23player_attempt_craftingiiiPKiS0_S0_iib,
         (int32_t recipe, int32_t, int32_t, const int32_t *, const int32_t *, const int32_t *, int32_t, int32_t, bool),
         { ps.crafted = recipe; })
KVT_WRAP(int32_t, _Z26player_get_component_counti, (int32_t), { return ps.component_count; })
KVT_WRAP(bool, _Z23player_is_nearby_objecti, (int32_t), { return ps.nearby; })
KVT_WRAP(void, _Z22vro_model_add_verticesjiPKv, (uint32_t model, int count, const void *),
         { ps.vertices[model] += count; })
KVT_WRAP(void, _Z24vro_model_reset_verticesj, (uint32_t model), { ps.vertices[model] = 0; })

namespace {

// Colours are packed as alpha, red, green, blue from the top byte down, so the leading FF makes
// each of them opaque.
constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, yellow = 0xFFFFFF00u;

// Shared fixture: an item world with a player, a 1080p panel layout, a blank recipe table, empty
// inventory and buyback lists, and no open panel. Tests change single rows or fields from this
// base, so a changed default here can alter the expected texts and counts in all the groups below.
struct Panels : ItemWorld {
  std::vector<recipe_definition_data> recipes;
  pcd_data *pcd = nullptr;

  void SetUp() override {
    // The base set-up comes first because the lines below use the player it provides. Clearing ps
    // after it drops whatever the base set-up logged.
    ItemWorld::SetUp();
    ps = panel_services{};
    ui_panels_at_1080p();
    for (inventory_panel_data &p : inventory_panel) p = inventory_panel_data{};
    ui_crafting_image_init();
    ui_vendor_image_init();
    // Distinct model numbers, set after the image set-up calls so that these values are the ones
    // that last. They keep the vertex counts of the slots, icons and overlays apart in
    // ps.vertices.
    crafting_panel_model = 901, crafting_icon_model = 902, crafting_overlay_model = 903;
    vendor_panel_model = 911, vendor_icon_model = 912;
    string_definitions = ui_numbered_strings().data();
    num_string_definitions = ui_num_numbered_strings;
    recipes.assign(num_recipes, recipe_definition_data{});
    for (int32_t r = 0; r < num_recipes; r++) {
      recipe_definition_data &row = recipes[(size_t)r];
      // Neutral defaults: -1 stands for no component, no station and no description. Group 1000 is
      // used by no test, so unlocking a group touches just the recipes a test has put into it.
      row.desc_string = -1;
      // The sort position equals the recipe number, and recipe_order below agrees with it. Since
      // the panel lists in descending order, eleven known recipes appear as 10, 9, ... 0.
      row.sort_order = r;
      row.reveal_group = 1000;
      row.category = 0;
      row.final_item = 30;
      row.final_quantity = 1;
      row.item_1 = row.item_2 = row.item_3 = row.item_4 = -1;
      row.mushroom_1 = row.mushroom_2 = row.mushroom_3 = row.mushroom_4 = -1;
      row.nearby_object = -1;
      recipe_order[r] = r;
    }
    // The global points into the vector's storage, so tests may edit rows in place but must not
    // grow or shrink the vector.
    recipe_definitions = recipes.data();
    num_recipe_definitions = num_recipes;
    pcd = player_get_pcd(player);
    // Zero means not known and nothing available; know and know_first set the bits a test needs.
    for (uint8_t &s : pcd->recipe_states) s = 0;
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->buyback) s = invalid_id;
    pcd->mouse_item_id = invalid_id;
    pcd->mouse_item_from_location = pcd->mouse_item_from_index = -1;
    // Several expected values depend on the level, such as the shares on the statistics page and
    // the shard prices. Tests that care set their own level first.
    player->level = 30;
    current_cursor_type[0] = 0;
    selection[0] = ui_selection_data{};
    messages[0] = messages_data{};
    // The vendor panel moves this state to window_open and back, so it has to start from a known
    // value.
    client[0].game_state = game_state_playing;
  }
  // The recipe table lives in this fixture and dies with it, so the global pointer and count are
  // cleared before the base tear-down runs. Resetting the interface core first drops the windows
  // and buttons left by tests that end with a panel open.
  void TearDown() override {
    ui_core_init();
    recipe_definitions = nullptr;
    num_recipe_definitions = 0;
    ItemWorld::TearDown();
  }

  // Overwrites the whole state byte. Bit 0x40 means known, bit 0x80 marks the recipe as new, and
  // the low six bits tell what is available. 0x7E is thus a known recipe with component 1 missing,
  // and 0x7F one with nothing missing.
  void know(std::initializer_list<int32_t> rs, uint8_t bits = 0x40) {
    for (int32_t r : rs) pcd->recipe_states[r] = bits;
  }
  // Makes recipes 0 to n - 1 known with all low bits set, so they can be crafted unless a test
  // adds a station. Recipes from n upward keep their state, so a later call with a smaller n
  // forgets nothing.
  void know_first(int32_t n) {
    for (int32_t r = 0; r < n; r++) pcd->recipe_states[r] = 0x7F;
  }
  // Tells whether a button is registered with the interface at the moment, which is how tests see
  // that arrows appear or vanish. Unused elements are skipped before their button pointer is
  // followed.
  bool has_button(int32_t id) const {
    for (const ui_element_data &e : ui_core[0].ui_elements)
      if (e.used && e.button && e.button->button_id == id) return true;
    return false;
  }
  // Returns a pointer into the live window table, or null when no such window is open. After a
  // panel has been closed and opened again, look the window up anew instead of keeping the old
  // pointer.
  const ui_window_slot *window(int32_t id) const {
    for (const ui_window_slot &w : ui_core[0].ui_windows)
      if (w.used && w.window_id == id) return &w;
    return nullptr;
  }
  // The core stores what get_window_from_id returns, not the window id itself, so the id is
  // translated here. A negative id means the mouse is over no window. The window has to be open
  // before this is called.
  void hover_window(int32_t id) { ui_core[0].mouse_over_window = id < 0 ? -1 : get_window_from_id(id); }
  uint32_t make(int32_t item_class, int32_t count = 1) { return item_new(world_main, item_class, 10, 10, count, 0); }
};

// ---- statistics page ------------------------------------------------------------------------------

struct StatsPage : Panels {
  // The texts drawn at the label column, top to bottom, with the page scrolled to `scroll`.
  std::vector<drawn_text> page(int32_t scroll) {
    // Clears the log first, so after the call ps.texts holds this one draw of the page; top_value
    // relies on that to search the value column.
    ps.texts.clear();
    inventory_panel[0].stats_scroll = scroll;
    draw_player_stats(0, 0.0f, 0.0f);
    std::vector<drawn_text> out;
    // Positions are in units times 3 pixels at 1080p, so the label column is at 294 pixels.
    // Comparing floats exactly works because these are whole numbers.
    for (const drawn_text &t : ps.texts)
      if (t.x == 98.0f * 3.0f) out.push_back(t);
    return out;
  }
  // The first line's text (label column) and its value-column text, if any.
  std::string top(int32_t scroll) { return page(scroll).at(0).text; }
  // Scrolling puts the wanted line at the top, so its value is found by the fixed position y = 30.
  // An empty result means that the line has no text in the value column.
  std::string top_value(int32_t scroll) {
    page(scroll);
    for (const drawn_text &t : ps.texts)
      if (t.x == 145.0f * 3.0f && t.y == 30.0f) return t.text;
    return "";
  }
};

TEST_F(StatsPage, ThirteenLinesFitAtScaleOneAndTheLastTwelveFromScroll40) {
  const std::vector<drawn_text> lines = page(0);
  std::vector<float> tops;
  for (const drawn_text &t : lines) tops.push_back(t.y);
  // Gaps after lines 2, 6, 7 and 11; line 12 ends at 330, line 13 would end past 336.
  EXPECT_EQ(tops, (std::vector<float>{30, 50, 70, 100, 120, 140, 160, 190, 220, 240, 260, 280, 310}));
  const std::vector<drawn_text> end = page(40);
  ASSERT_EQ(end.size(), 12u);
  EXPECT_EQ(end.back().text, "[4299][246]0");  // line 51, the fifth event currency
  EXPECT_EQ(end.front().text, "[1317][246]0%");
  EXPECT_EQ(page(60).front().text, end.front().text);  // a scroll past 40 is held at 40
}

// Each expected text is a label string, a separator string and the raw rating, followed by the
// share computed from it. Scrolling to a line's number puts that line on top, so the argument of
// top is the line under test.
TEST_F(StatsPage, RatingsChancesAndSharesMatchTheirFormulas) {
  unit_stats &st = player->stats;
  st.speed = 50;
  st.block_percent = 20;
  st.critical_hit = 25;
  st.elemental_crit[0] = 50;
  st.expansion_stats[5] = 100;
  st.attack_power = 10;
  st.intelligence = 10;
  st.resistances[2] = 0;
  st.resistances[3] = 60;
  services.uses_int = true;
  EXPECT_EQ(top(7), "[293][246]50 (250.0%)");
  EXPECT_EQ(top(9), "[1498][246]20 (15.0%)");
  EXPECT_EQ(top(20), "[294][246]25 (25.0%)");
  EXPECT_EQ(top(21), "[2497][246]50 (7.5%)");
  EXPECT_EQ(page(40).at(5).text, "[4160][246]100 (50.0%)");  // line 45
  // Each point of attack power counts 4 percent and each point of intelligence 2 percent here, so
  // 10 points read as 40 and 20.
  EXPECT_EQ(top_value(3), "10 (+40%)");
  EXPECT_EQ(top_value(5), "10 (+20%)");
  EXPECT_EQ(page(3).at(0).colour, yellow);
  struct chance_case {
    int32_t level, line;
    const char *text;
  };
  // The share depends on level and resistance. Without resistance it falls from 40 at level 30 to
  // 0 at level 50 and stays 0 at level 60 instead of going negative. At level 1 with 60 resistance
  // it reads 100, the top of the range.
  const chance_case chances[] = {
      {30, 31, "[1304][246]0[2127]40[2128]"},
      {50, 31, "[1304][246]0[2127]0[2128]"},
      {60, 31, "[1304][246]0[2127]0[2128]"},
      {1, 32, "[1305][246]60[2127]100[2128]"},
  };
  for (const chance_case &c : chances) {
    player->level = c.level;
    EXPECT_EQ(top(c.line), c.text) << c.level;
  }
}

TEST_F(StatsPage, AttackRateZeroBlockAndArmourDoubling) {
  unit_stats &st = player->stats;
  st.attack_rate = 0;
  // A rate of zero has no number to show, so the line takes its value from string 1319.
  EXPECT_EQ(top(13), "[298][246][1319]");
  st.block_percent = 10;
  st.armor = 7;
  // This player flag doubles block by itself: 10 is shown as 20, with the share that belongs to
  // 20. Once the flag is cleared the line reads 10 again, so the doubling happens when the value
  // is shown and the stored stat stays 10.
  player->flags |= 0x800000u;
  EXPECT_EQ(top(9), "[1498][246]20 (15.0%)");  // doubled block
  EXPECT_EQ(top(8), "[287][246]7");            // armour needs the warrior flag too
  // With both flags set, armour 7 reads 14. Clearing the player flag while the warrior flag stays
  // set brings back 7, so both are needed at once.
  st.warrior_flags = 0x20;
  EXPECT_EQ(top(8), "[287][246]14");
  player->flags &= ~0x800000u;
  EXPECT_EQ(top(8), "[287][246]7");
  EXPECT_EQ(top(9), "[1498][246]10 (10.0%)");
}

// On a base damage of 10, 10 attack power adds 40 percent, which is 4, and 25 dexterity adds 50
// percent, which is 5. Half of 9 armour is 4.5 and adds 4, because the fraction is dropped.
TEST_F(StatsPage, AttributeDamageAddsPowerAttributeAndArmourShares) {
  unit_stats &st = player->stats;
  st.attack_power = 10;
  st.dexterity = 25;
  st.armor_damage_percent = 0;
  EXPECT_EQ(player_get_attribute_damage(player, 10), 10 + 4 + 5);
  st.armor_damage_percent = 50;
  st.armor = 9;
  EXPECT_EQ(player_get_attribute_damage(player, 10), 10 + 4 + 5 + 4);
}

// ---- crafting panel -------------------------------------------------------------------------------

struct CraftingPanel : Panels {
  // The toggle closes a panel that is already open, so call this just while it is closed and after
  // at least one recipe is known. A failed ASSERT leaves this helper alone, not the calling test.
  void open() {
    ui_crafting_toggle();
    ASSERT_TRUE(crafting[0].visible);
  }
  crafting_panel_data &p() { return crafting[0]; }
};

// Ten slots are shown at a time, so arrows are needed from the eleventh recipe on. The neighbour
// links steer controller movement and must match: they are null without arrows and point at the
// arrows when these exist.
TEST_F(CraftingPanel, TenRecipesHaveNoArrowsElevenDoAndTheRightArrowStopsAtTheEnd) {
  know_first(10);
  open();
  EXPECT_EQ(p().num_recipes_listed, 10);
  EXPECT_FALSE(has_button(crafting_left_arrow_id));
  EXPECT_FALSE(has_button(crafting_right_arrow_id));
  EXPECT_EQ(p().slot_buttons[0].neighbour_left, nullptr);
  EXPECT_EQ(p().slot_buttons[9].neighbour_right, nullptr);
  // Closing and reopening builds the list again, which is how the eleventh recipe gets in.
  ui_crafting_toggle();
  know_first(11);
  open();
  EXPECT_TRUE(has_button(crafting_left_arrow_id));
  EXPECT_TRUE(has_button(crafting_right_arrow_id));
  EXPECT_EQ(p().slot_buttons[0].neighbour_left, &p().left_arrow_button);
  EXPECT_EQ(p().slot_buttons[9].neighbour_right, &p().right_arrow_button);
  // Eleven recipes in ten slots leave a single step, so the second and third clicks move nothing.
  for (int i = 0; i < 3; i++) crafting_arrow_clicked(crafting_right_arrow_id, false);
  EXPECT_EQ(p().scroll, 1);
  EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{1, 1, 1}));  // the sound whether or not it moved
  // Descending sort order: the highest sort position first.
  EXPECT_EQ(p().recipes[0], 10);
  // A slot shows the listed entry at scroll plus slot number. With scroll 1, slot 0 shows entry 1,
  // recipe 9, and slot 9 shows entry 10, recipe 0.
  EXPECT_EQ(crafting_slot_recipe(0, 0), 9);
  EXPECT_EQ(crafting_slot_recipe(0, 9), 0);
}

// The return value tells whether the panel used up the wheel. It is true over the panel even when
// the scroll can't move, so the notch does not pass on to something else. Twelve recipes in ten
// slots allow scrolls 0 to 2. Unlike the arrows, the wheel makes no sound.
TEST_F(CraftingPanel, WheelMovesOnlyOverThePanelAndTakesTheWheelAtTheEnds) {
  know_first(12);
  open();
  hover_window(crafting_window_id);
  EXPECT_TRUE(crafting_mousewheel(-1));
  EXPECT_EQ(p().scroll, 0);
  EXPECT_TRUE(crafting_mousewheel(1));
  EXPECT_TRUE(crafting_mousewheel(1));
  EXPECT_TRUE(crafting_mousewheel(1));
  EXPECT_EQ(p().scroll, 2);
  EXPECT_TRUE(ps.sounds.empty());
  // A second window shows that it matters which window is under the mouse, not just that there is
  // one.
  const window_definition_data other{130, 0, 0, 10, 10, nullptr};
  ui_core_window_add(&other);
  hover_window(130);
  EXPECT_FALSE(crafting_mousewheel(-1));
  hover_window(-1);
  EXPECT_FALSE(crafting_mousewheel(-1));
  EXPECT_EQ(p().scroll, 2);
}

TEST_F(CraftingPanel, TabsFilterByCategoryAndTabZeroListsAll) {
  know_first(6);
  recipes[1].category = 3;
  recipes[4].category = 3;
  open();
  EXPECT_EQ(p().num_recipes_listed, 6);
  // Tab n shows category n - 1, because tab 0 is the one for all categories and stores -1.
  category_left_clicked(category_button_id_start + 4, false);  // tab 4: category 3
  EXPECT_EQ(p().category, 3);
  ASSERT_EQ(p().num_recipes_listed, 2);
  EXPECT_EQ(p().recipes[0], 4);
  EXPECT_EQ(p().recipes[1], 1);
  // With two recipes listed there is no slot below tab 5, so moving down from it leads to slot 1,
  // the last one in use.
  EXPECT_EQ(p().category_buttons[5].neighbour_down, &p().slot_buttons[1]);
  category_left_clicked(category_button_id_start, false);
  EXPECT_EQ(p().num_recipes_listed, 6);
  EXPECT_EQ(p().category, -1);
}

// An empty list is refused at the toggle: neither the visible flag nor a window may be left
// behind.
TEST_F(CraftingPanel, NoKnownRecipeOpensNothing) {
  ui_crafting_toggle();
  EXPECT_FALSE(crafting[0].visible);
  EXPECT_EQ(window(crafting_window_id), nullptr);
}

// At full scale the window is 744 wide and starts at (1920 - 744) / 2 = 588. With two views each
// half is 960 wide and the scale is 0.75, giving a width of 558 and a left edge of 201.
TEST_F(CraftingPanel, WindowIsCentredInItsViewHalf) {
  know_first(1);
  open();
  const ui_window_slot *w = window(crafting_window_id);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->left, (1920 - 744) / 2);
  EXPECT_EQ(w->top, 0);
  // The panel is closed before the view count and the scale change, since the window's size is
  // worked out when it opens.
  ui_crafting_toggle();
  num_views = 2;
  ui_set_scale_from_resolution(960, 1080);  // 0.75: u = 2.25, width floor(558 + 0.5)
  open();
  w = window(crafting_window_id);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->left, (960 - 558) / 2);
  EXPECT_EQ(w->right - w->left, 558);
}

// State 0xFF is a known recipe with the new mark 0x80 set. Clearing the mark must leave the other
// bits alone, hence 0x7F afterwards and not 0.
TEST_F(CraftingPanel, MarksBlinkOnBitFourAndClearAfter180StepsOrOnClosing) {
  know({0, 1}, 0xFF);
  open();
  // Tick 0x10 has bit 4 set, so the marks are drawn, at six vertices each. Tick 0x20 has it clear,
  // so none are.
  game_tick_count = 0x10;
  ui_crafting_panel_draw();
  EXPECT_EQ(ps.vertices[crafting_overlay_model], 12);  // two marks
  game_tick_count = 0x20;
  ui_crafting_panel_draw();
  EXPECT_EQ(ps.vertices[crafting_overlay_model], 0);
  // The step before the limit must still show the mark. The 180th update clears it for all listed
  // recipes at once.
  for (int i = 0; i < 179; i++) ui_crafting_update();
  EXPECT_EQ(pcd->recipe_states[0], 0xFF);
  ui_crafting_update();
  EXPECT_EQ(pcd->recipe_states[0], 0x7F);
  EXPECT_EQ(pcd->recipe_states[1], 0x7F);
  // The mark is set again by hand so that closing the panel, and not the timer, is what removes
  // it.
  pcd->recipe_states[0] = 0xFF;
  ui_crafting_toggle();
  EXPECT_FALSE(crafting[0].visible);
  EXPECT_EQ(pcd->recipe_states[0], 0x7F);
  EXPECT_EQ(window(crafting_window_id), nullptr);
}

TEST_F(CraftingPanel, IconTintsTellWhatIsMissing) {
  know({0}, 0x7F);
  know({1}, 0x7E);
  know({2}, 0x7F);
  recipes[2].nearby_object = 9;
  ps.nearby = false;
  open();
  ps.vertices.clear();
  ui_crafting_panel_draw();
  // Three icons of six vertices each: a missing component or a missing station does not keep a
  // recipe's icon from being drawn.
  EXPECT_EQ(ps.vertices[crafting_icon_model], 18);
}

TEST_F(CraftingPanel, ClicksCraftTheDrawnRecipeOrOnlyCancelAPendingCursor) {
  know_first(11);
  // Taken before the panel opens, so the comparison below covers opening, scrolling and clicking.
  // Extra random draws in the interface would shift the sequence for the game logic.
  const int draws = services.draws;
  open();
  crafting_arrow_clicked(crafting_right_arrow_id, false);
  crafting_left_clicked(crafting_button_id_start + 9, false);
  EXPECT_EQ(services.draws, draws);  // the panel itself draws no random numbers
  EXPECT_EQ(ps.crafted, 0);          // scroll 1: slot 9 shows the last listed
  // With one of these cursors pending, a click on a slot uses itself up by resetting the cursor,
  // and no craft follows. The crafted number is reset in each round so that an earlier craft can't
  // hide a new one.
  for (int32_t cursor : {cursor_type_identify, cursor_type_enchant, cursor_type_unbind}) {
    ps.crafted = -1;
    current_cursor_type[0] = cursor;
    crafting_left_clicked(crafting_button_id_start, false);
    EXPECT_EQ(ps.crafted, -1) << cursor;
    EXPECT_EQ(current_cursor_type[0], 0) << cursor;
  }
  // A station not near: no craft and no message.
  recipes[9].nearby_object = 4;
  ps.nearby = false;
  crafting_left_clicked(crafting_button_id_start, false);
  EXPECT_EQ(ps.crafted, -1);
}

// The scroll outlives closing, while the list is built anew on opening. With twelve recipes the
// scroll may be 2, but with three it has to fall back to 0, or slots would read beyond the end of
// the list.
TEST_F(CraftingPanel, AStaleScrollIsKeptInsideTheListAndNoSlotReadsPastIt) {
  know_first(12);
  open();
  hover_window(crafting_window_id);
  crafting_mousewheel(1);
  crafting_mousewheel(1);
  ui_crafting_toggle();
  EXPECT_EQ(p().scroll, 2);                                    // kept while closed
  for (int32_t r = 3; r < 12; r++) pcd->recipe_states[r] = 0;  // another player: three recipes
  open();
  EXPECT_EQ(p().scroll, 0);
  EXPECT_EQ(p().num_slots_shown, 3);
  EXPECT_EQ(crafting_slot_recipe(0, 2), 0);
  EXPECT_EQ(crafting_slot_recipe(0, 3), -1);
  // Slot 5 has no recipe while three are listed. Calling the handler directly shows that it checks
  // the slot itself and does not rely on the button being absent.
  crafting_left_clicked(crafting_button_id_start + 5, false);
  EXPECT_EQ(ps.crafted, -1);
}

// Class 36 answers for station 5 as well as for its own number, and for no neighbouring number
// such as 6. The table has 40 rows so that index 36 is valid.
TEST_F(CraftingPanel, ObjectClass36StandsInForStation5) {
  std::vector<object_definition_data> objects(40);
  // The global table is swapped for a local one and must be put back before the vector goes out of
  // scope, or later tests would read freed memory.
  object_definition_data *saved = object_definitions;
  const int32_t saved_count = num_object_definitions;
  object_definitions = objects.data();
  num_object_definitions = 40;
  unit station{};
  station.unit_class = 36;
  EXPECT_TRUE(object_is_nearby(&station, 5));
  EXPECT_TRUE(object_is_nearby(&station, 36));
  EXPECT_FALSE(object_is_nearby(&station, 6));
  object_definitions = saved;
  num_object_definitions = saved_count;
}

// ---- recipes --------------------------------------------------------------------------------------

struct Recipes : Panels {
  // Puts recipes into a reveal group without changing whether they are known.
  void group(std::initializer_list<int32_t> rs, int32_t g) {
    for (int32_t r : rs) recipes[(size_t)r].reveal_group = g;
  }
  // Reads the popup lines as pairs of text and colour in display order, so a test can check what
  // the last line says and how it is tinted.
  std::vector<std::pair<std::string, uint32_t>> popup() {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (int32_t i = 0; i < num_popup_lines; i++)
      out.push_back({ui_plain_text(&popup_lines[i].text), popup_lines[i].popup_line_colour});
    return out;
  }
};

// For 162, 164 and 166 the price is two and a half shards a level with the fraction dropped: level
// 3 gives 7.5 and costs 7, level 99 gives 247.5 and costs 247. The 999 in the column plays no
// part. Recipe 20 takes its price from the column.
TEST_F(Recipes, ShardPricedRecipesCostByLevelWhateverTheirColumn) {
  recipes[164].crystal_shards = 999;
  recipes[20].crystal_shards = 7;
  struct cost_case {
    int32_t recipe, level, cost;
  };
  const cost_case cases[] = {{164, 10, 25}, {164, 1, 2}, {164, 100, 250}, {162, 3, 7}, {166, 99, 247}, {20, 10, 7}};
  for (const cost_case &c : cases) {
    player->level = c.level;
    EXPECT_EQ(recipe_get_crystal_cost(player, c.recipe), c.cost) << c.recipe << " " << c.level;
  }
  // Calls with bad input run inside logged_asserts, which collects the assertion reports as text.
  // A level of 0, a recipe number one past the end and a null player all give a price of 0.
  logged_asserts([&] {
    player->level = 0;
    EXPECT_EQ(recipe_get_crystal_cost(player, 164), 0);
    EXPECT_EQ(recipe_get_crystal_cost(player, num_recipes), 0);
    EXPECT_EQ(recipe_get_crystal_cost(nullptr, 1), 0);
  });
}

// When nothing in the group is new, the unlock has no effect at all. The scroll is set to 5 first
// because a real unlock resets it to 0, as the next test shows.
TEST_F(Recipes, AKnownGroupShowsNothingAndKeepsTheScroll) {
  group({3, 4}, 7);
  know({3, 4});
  crafting[0].scroll = 5;
  ui_unlock_recipes(player, 7, false);
  EXPECT_TRUE(ps.timed_messages.empty());
  EXPECT_TRUE(ps.sounds.empty());
  EXPECT_EQ(messages[0].num_messages, 0);
  EXPECT_EQ(crafting[0].scroll, 5);
  EXPECT_FALSE(pcd->recipe_components_stale);
}

// A new recipe gets 0xC0, which is known plus the new mark. Its low bits stay clear because what
// is available has not been counted yet; the stale flag asks for that count.
TEST_F(Recipes, SilentUnlockMarksNewAndFlagsTheRecountOnly) {
  group({3, 8}, 7);
  know({8});
  crafting[0].scroll = 5;
  ui_unlock_recipes(player, 7, true);
  EXPECT_EQ(pcd->recipe_states[3], 0xC0);
  EXPECT_EQ(pcd->recipe_states[8], 0x40);  // a known recipe is left alone
  EXPECT_TRUE(pcd->recipe_components_stale);
  EXPECT_EQ(crafting[0].scroll, 0);
  EXPECT_TRUE(ps.timed_messages.empty());
  EXPECT_TRUE(ps.sounds.empty());
  EXPECT_EQ(messages[0].num_messages, 0);
}

TEST_F(Recipes, AnnouncementsLastLongerForTheTableGroups) {
  struct announce_case {
    int32_t group;
    std::vector<int32_t> timed;
  };
  // Group 4 gets the heading alone for 240 steps. Groups 5 and 104 get two more lines and 480
  // steps for each, since there is more to read. The last string differs between them.
  const announce_case cases[] = {
      {4, {243, (int32_t)yellow, 240}},
      {5, {243, (int32_t)yellow, 480, 1163, (int32_t)white, 480, 1167, (int32_t)white, 480}},
      {104, {243, (int32_t)yellow, 480, 1163, (int32_t)white, 480, 1174, (int32_t)white, 480}},
  };
  for (const announce_case &c : cases) {
    ps = panel_services{};
    messages[0] = messages_data{};
    // Recipes 14, 15 and 114, a fresh one for each case: a recipe unlocked by an earlier case
    // would already be known and announce nothing.
    group({(int32_t)(10 + c.group)}, c.group);
    ui_unlock_recipes(player, c.group, false);
    EXPECT_EQ(ps.timed_messages, c.timed) << c.group;
    ASSERT_EQ(messages[0].num_messages, 1) << c.group;
    const message_line_data &line = messages[0].message_buffer[0];
    EXPECT_EQ(ui_plain_text(&line.text).rfind("[244]", 0), 0u) << c.group;
    EXPECT_EQ(line.message_colour, 0xFF808080u);
    // The key line stays up as long as the heading, whose timer is the third number of the first
    // triple.
    EXPECT_EQ(line.timer, c.timed[2]);
    EXPECT_EQ(line.message_size, 1.0f);
    EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{61})) << c.group;
  }
}

// The key line names the crafting key, or with a controller the crafting button (6) by its glyph.
TEST_F(Recipes, TheKeyLineNamesTheCraftingKeyOrWithAControllerItsButton) {
  struct key_case {
    bool controller;
    std::string text;
  };
  // The configured key is a lower-case p and is shown in upper case. With a controller the line
  // uses another string followed by a single glyph character.
  const key_case cases[] = {{false, "[244]P'"}, {true, "[3734]" + std::string(1, (char)154)}};
  config.key_crafting = 'p';
  for (const key_case &c : cases) {
    ps = panel_services{};
    ps.controller = c.controller;
    messages[0] = messages_data{};
    // The first case leaves recipe 14 known, and a known group is not announced, so the second
    // case has to forget it.
    pcd->recipe_states[14] = 0;  // not known yet
    group({14}, 4);
    ui_unlock_recipes(player, 4, false);
    ASSERT_EQ(messages[0].num_messages, 1) << c.controller;
    const message_line_data &line = messages[0].message_buffer[0];
    EXPECT_EQ(ui_plain_text(&line.text), c.text);
    // An id of -1 shows that the line was put together as text and does not refer to a string row,
    // unlike the timed messages.
    EXPECT_EQ(line.message_string_id, -1);
    EXPECT_EQ(line.message_colour, 0xFF808080u);
    EXPECT_EQ(line.timer, 240);
    EXPECT_EQ(line.message_size, 1.0f);
  }
}

// The key line is one of the message adders: a full list drops it with the adders' own report.
TEST_F(Recipes, AFullMessageListDropsTheKeyLineWithTheMessageListReport) {
  // Setting the count alone is enough to make the list look full. The dropped line must neither
  // raise the count nor stop the heading and the sound, which go another way.
  messages[0].num_messages = num_message_lines;
  group({14}, 4);
  const std::string log = logged_asserts([&] { ui_unlock_recipes(player, 4, false); });
  EXPECT_EQ(log, "ASSERT( messages[ client_id ].num_messages < num_message_lines )\r\n");
  EXPECT_EQ(messages[0].num_messages, num_message_lines);
  EXPECT_EQ(ps.timed_messages, (std::vector<int32_t>{243, (int32_t)yellow, 240}));
  EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{61}));
}

// Unlocking while the panel is open rebuilds it on the spot: two listed recipes become four. The
// mark timer starts again at 180, so that the new marks get their full time even though 3 steps
// were left on the old ones.
TEST_F(Recipes, UnlockingReopensAnOpenPanelWithTheNewRecipes) {
  know_first(2);
  ui_crafting_toggle();
  ASSERT_EQ(crafting[0].num_recipes_listed, 2);
  crafting[0].new_recipe_timer = 3;
  group({40, 41}, 12);
  ui_unlock_recipes(player, 12, true);
  EXPECT_EQ(crafting[0].num_recipes_listed, 4);
  EXPECT_EQ(crafting[0].new_recipe_timer, 180);
  EXPECT_NE(window(crafting_window_id), nullptr);
}

// One known recipe is enough for the whole group, so recipes 3 and 5 may still be unknown when the
// answer is true. A negative group or a null player gives false, and unlocking group -1 plays no
// sound.
TEST_F(Recipes, AGroupCountsAsUnlockedOnceOneRecipeIsKnown) {
  group({3, 4, 5}, 9);
  EXPECT_FALSE(ui_has_unlocked_recipes(player, 9));
  know({4});
  EXPECT_TRUE(ui_has_unlocked_recipes(player, 9));
  EXPECT_FALSE(ui_has_unlocked_recipes(player, 77));  // a group without recipes
  logged_asserts([&] {
    EXPECT_FALSE(ui_has_unlocked_recipes(player, -1));
    EXPECT_FALSE(ui_has_unlocked_recipes(nullptr, 9));
    ui_unlock_recipes(player, -1, false);
  });
  EXPECT_TRUE(ps.sounds.empty());
}

// Item class 30 is the product of every row by default, so its name heads the popup. The state
// bits decide whether a component counts as missing; the carried count is just what the red line
// prints.
TEST_F(Recipes, PopupShowsMissingComponentsInRedWithTheCarriedCount) {
  row(120).display_string = 500;
  row(30).display_string = 501;
  recipes[7].item_1 = 120;
  recipes[7].quantity_1 = 3;
  ps.component_count = 1;
  know({7}, 0x7E);  // component 1 missing
  ui_recipe_fill_popup(7);
  const auto missing = popup();
  ASSERT_GE(missing.size(), 4u);
  EXPECT_EQ(missing[0].first, "[501]");
  // The missing component is the last line, so no craft hint follows it.
  EXPECT_EQ(missing[missing.size() - 1], (std::pair<std::string, uint32_t>{"1 of 3 x [500]", red}));
  know({7}, 0x7F);
  ui_recipe_fill_popup(7);
  const auto ready = popup();
  bool found = false;
  for (const auto &line : ready) found = found || line == std::pair<std::string, uint32_t>{"3 x [500]", white};
  EXPECT_TRUE(found);
  EXPECT_EQ(ready.back(), (std::pair<std::string, uint32_t>{"[1189]", white}));  // the craft hint
}

// The column decides whether the shard line appears, and the level decides its number. With the
// column at 1 the line still reads 25, which is two and a half times level 10.
TEST_F(Recipes, PopupShardLineOnlyWhenTheColumnIsAboveZeroAndAMissingStationHidesTheHint) {
  know({164}, 0x7F);
  player->level = 10;
  pcd->crystal_shards = 30;
  recipes[164].crystal_shards = 0;
  ui_recipe_fill_popup(164);
  for (const auto &line : popup()) EXPECT_EQ(line.first.find("[248]"), std::string::npos);
  recipes[164].crystal_shards = 1;
  ui_recipe_fill_popup(164);
  bool shards = false;
  for (const auto &line : popup()) shards = shards || line.first.rfind("[248]25", 0) == 0;
  EXPECT_TRUE(shards);
  recipes[164].nearby_object = 3;
  ps.nearby = false;
  std::vector<object_definition_data> objects(40);
  // The station's name comes from the object table, so row 3 needs a string before the popup is
  // filled.
  objects[3].display_string = 700;
  object_definition_data *saved = object_definitions;
  const int32_t saved_count = num_object_definitions;
  object_definitions = objects.data();
  num_object_definitions = 40;
  ui_recipe_fill_popup(164);
  const auto lines = popup();
  EXPECT_EQ(lines.back(), (std::pair<std::string, uint32_t>{"Must be standing near: [700]", red}));
  object_definitions = saved;
  num_object_definitions = saved_count;
}

// ---- vendor panel ---------------------------------------------------------------------------------

struct VendorPanel : Panels {
  uint32_t stock[16];
  void SetUp() override {
    Panels::SetUp();
    for (uint32_t &s : stock) s = invalid_id;
  }
  // Fills entries 0 to n - 1 with new items of one class. The stock has 16 entries, so n must not
  // be larger.
  void fill(int32_t n, int32_t item_class = 120) {
    for (int32_t i = 0; i < n; i++) stock[i] = make(item_class);
  }
  // The 900 is the title's string number, so the title is drawn as "[900]". Currency 0 is the one
  // that offers buyback in these tests. As in the crafting helper, a failed ASSERT ends just this
  // function.
  void open(int32_t currency = 0) {
    ui_vendor_activate(77, 900, stock, currency);
    ASSERT_TRUE(vendor[0].vendor_panel_visible);
  }
  vendor_panel_data &p() { return vendor[0]; }
  // Clears the log, draws once and returns the texts. ps.texts keeps the same draw with its
  // positions and colours, which the name and price test reads afterwards.
  std::vector<std::string> drawn() {
    ps.texts.clear();
    ui_vendor_draw();
    std::vector<std::string> out;
    for (const drawn_text &t : ps.texts) out.push_back(t.text);
    return out;
  }
};

TEST_F(VendorPanel, PagesCountFromTheLastFilledEntry) {
  struct page_case {
    std::vector<int32_t> filled;
    int32_t pages;
  };
  // A page holds six rows, so the count is the last filled index divided by 6, plus 1: index 5
  // gives one page, 6 gives two, 15 gives three. Gaps before it still count, as with entries 0 and
  // 12. An empty stock has no pages.
  const page_case cases[] = {{{}, 0}, {{6}, 2}, {{0}, 1}, {{5}, 1}, {{15}, 3}, {{0, 12}, 3}};
  for (const page_case &c : cases) {
    for (uint32_t &s : stock) s = invalid_id;
    for (int32_t i : c.filled) stock[i] = make(120);
    open();
    EXPECT_EQ(p().vendor_num_pages, c.pages);
    // The arrows are missing for exactly one page. An empty stock has them too.
    EXPECT_EQ(has_button(vendor_left_button_id), c.pages != 1);
    EXPECT_EQ(has_button(vendor_right_button_id), c.pages != 1);
    ui_vendor_close();
  }
}

TEST_F(VendorPanel, AnEmptyStockHasDimmedArrowsThatDoNothing) {
  open();
  right_arrow_clicked(vendor_right_button_id, false);
  left_arrow_clicked(vendor_left_button_id, false);
  EXPECT_EQ(p().vendor_page, 0);
  EXPECT_TRUE(ps.sounds.empty());
  const auto texts = drawn();
  // The page line adds 1 to the page index, so an empty stock reads page 1 of 0.
  EXPECT_NE(std::find(texts.begin(), texts.end(), "[1107]1[1108]0"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "[900]"), texts.end());
}

TEST_F(VendorPanel, TheThirdPageShowsEntries12To15AndItsLastRowsDoNothing) {
  for (int32_t i = 0; i < 16; i++) {
    // Each item is named after its entry, so the drawn names show directly which part of the stock
    // is on the page.
    stock[i] = make(120);
    safestring_create_from_char(&unit_of(stock[i])->name, ("N" + std::to_string(i)).c_str());
  }
  const int draws = services.draws;
  open();
  right_arrow_clicked(vendor_right_button_id, false);
  right_arrow_clicked(vendor_right_button_id, false);
  right_arrow_clicked(vendor_right_button_id, false);
  drawn();
  EXPECT_EQ(services.draws, draws);  // opening, paging and drawing draw no random numbers
  EXPECT_EQ(p().vendor_page, 2);
  // Three pages allow two turns. The third click changes nothing and is silent, unlike the
  // crafting arrows, which sound on each click.
  EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{1, 1}));
  std::vector<std::string> names;
  for (const std::string &t : drawn())
    if (t.rfind("N", 0) == 0) names.push_back(t);
  EXPECT_EQ(names, (std::vector<std::string>{"N12", "N13", "N14", "N15"}));
  ps.sounds.clear();
  // On page 2, rows 4 and 5 would be entries 16 and 17, beyond the 16 the stock has, so these
  // clicks must not reach the list.
  vendor_left_clicked(vendor_button_id_start + 4, false);
  vendor_left_clicked(vendor_button_id_start + 5, false);
  EXPECT_TRUE(ps.calls.empty());
  EXPECT_TRUE(ps.sounds.empty());
  // Page 2 times 6 plus row 3 is entry 15, the last one.
  vendor_left_clicked(vendor_button_id_start + 3, false);
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"buy 15"}));
  EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{1}));
}

// A held item of the same class as the row is taken as a wish to buy more of it; one of another
// class is taken as a sale. Both items also sit in an inventory slot, because the sale is made by
// slot number.
TEST_F(VendorPanel, HoldingTheRowsClassBuysAnotherClassSells) {
  fill(2);
  open();
  const uint32_t same = make(120);
  pcd->inventory[8] = same;
  player_set_mouse_item(player, same, false, mouse_item_from_inventory, 8);
  // Keeping the entry filled leaves row 0 as it was before the purchase.
  ps.buy_keeps = true;
  vendor_left_clicked(vendor_button_id_start, false);
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"buy 0"}));
  player_clear_mouse_item(player);
  const uint32_t other = make(121);
  pcd->inventory[9] = other;
  player_set_mouse_item(player, other, false, mouse_item_from_inventory, 9);
  ps.calls.clear();
  ps.sounds.clear();
  vendor_left_clicked(vendor_button_id_start + 1, false);
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"sell 9"}));
  EXPECT_TRUE(ps.sounds.empty());
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);  // emptied before the sale
}

// After the purchase the entry is empty, so the item under the mouse is gone. A hover left on it
// would refer to something no longer for sale.
TEST_F(VendorPanel, AWholePurchaseClearsTheHover) {
  fill(1);
  open();
  selection[0].hover_id = 5, selection[0].hover_kind = 4;
  ps.buy_result = invalid_id;
  vendor_left_clicked(vendor_button_id_start, false);
  EXPECT_EQ(selection[0].hover_id, -1);
}

// A click on the window is refused with sound 2 while the buyback list shows, and the held item
// stays on the mouse. A click on a row is still a buyback, even with an item held.
TEST_F(VendorPanel, SellingWhileTheBuybackListShowsPlaysTheErrorSoundAndKeepsTheItem) {
  fill(1);
  open();
  buyback_clicked(vendor_buyback_button_id, false);
  EXPECT_FALSE(p().vendor_showing_stock);
  const uint32_t held = make(121);
  pcd->inventory[9] = held;
  player_set_mouse_item(player, held, false, mouse_item_from_inventory, 9);
  vendor_window_left_clicked();
  EXPECT_EQ(ps.sounds, (std::vector<uint32_t>{2}));
  EXPECT_TRUE(ps.calls.empty());
  EXPECT_EQ(pcd->mouse_item_id, held);
  vendor_left_clicked(vendor_button_id_start + 2, false);
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"buyback 2"}));
}

// Seven items make two pages, so row 5 can lead down to the left arrow. The buyback handler is
// called directly although its button is absent, and must leave the stock showing.
TEST_F(VendorPanel, OtherCurrenciesHaveNoBuybackAndIgnoreSales) {
  fill(7);
  for (int32_t currency = 1; currency <= 5; currency++) {
    open(currency);
    EXPECT_FALSE(has_button(vendor_buyback_button_id)) << currency;
    EXPECT_EQ(p().vendor_slot_buttons[5].neighbour_down, &p().vendor_left_button) << currency;
    const uint32_t held = make(121);
    pcd->inventory[9] = held;
    player_set_mouse_item(player, held, false, mouse_item_from_inventory, 9);
    vendor_window_left_clicked();
    buyback_clicked(vendor_buyback_button_id, false);
    EXPECT_TRUE(p().vendor_showing_stock);
    EXPECT_TRUE(ps.calls.empty()) << currency;
    // The item is taken off the mouse and the panel closed so that the next currency starts from
    // the same state.
    player_clear_mouse_item(player);
    ui_vendor_close();
  }
}

// Thirteen items make three pages. The buyback list hides the arrows, but the wheel keeps working
// on the stock's page number and stops at 2. That page shows once the list is switched back.
TEST_F(VendorPanel, TheWheelTurnsTheHiddenStockPage) {
  fill(13);
  open();
  buyback_clicked(vendor_buyback_button_id, false);
  EXPECT_FALSE(has_button(vendor_left_button_id));
  EXPECT_EQ(p().vendor_slot_buttons[5].neighbour_down, &p().vendor_buyback_button);
  hover_window(vendor_window_id);
  EXPECT_TRUE(vendor_mousewheel(1));
  EXPECT_TRUE(vendor_mousewheel(1));
  EXPECT_TRUE(vendor_mousewheel(1));
  EXPECT_EQ(p().vendor_page, 2);
  buyback_clicked(vendor_buyback_button_id, false);
  EXPECT_TRUE(has_button(vendor_left_button_id));
  EXPECT_EQ(p().vendor_page, 2);
  hover_window(-1);
  EXPECT_FALSE(vendor_mousewheel(-1));
}

TEST_F(VendorPanel, NamesAreCutTo60UnitsWithTheirCountAndPricesTintByAmount) {
  // The class must allow stacks before an item with a count of 5 is made from it.
  row(122).stack_count = 10;
  stock[0] = make(122, 5);
  record(stock[0])->stack_count = 5;
  record(stock[0])->cost = 50;
  safestring_create_from_char(&unit_of(stock[0])->name, "ABCDEFGHIJKLMNOPQRSTUV");
  stock[1] = make(120);
  record(stock[1])->cost = 0;
  safestring_create_from_char(&unit_of(stock[1])->name, "Free");
  stock[2] = make(120);
  record(stock[2])->cost = 10;
  safestring_create_from_char(&unit_of(stock[2])->name, "Cheap");
  // The player's gold sits exactly on the price of one item, with one dearer and one free, so the
  // comparison is checked on both sides and at equality.
  pcd->gold = 10;
  open();
  drawn();
  // Keyed by text, so a text drawn twice keeps the later colour. Looking up a text that was not
  // drawn yields 0, which matches none of the expected colours.
  std::map<std::string, uint32_t> colours;
  for (const drawn_text &t : ps.texts) colours[t.text] = t.colour;
  // 60 units are 180 pixels: 18 characters of ten pixels.
  EXPECT_EQ(colours.count("ABCDEFGHIJKLMNOPQR"), 1u);
  EXPECT_EQ(colours["ABCDEFGHIJKLMNOPQR"], red);
  // The escape \x80 ends at the bracket because that is not a hex digit. A digit or a letter from
  // a to f right after it would be read as part of the escape.
  EXPECT_EQ(colours.count("50\x80[1106]"), 1u);
  EXPECT_EQ(colours["Free"], white);
  // A price of 0 is shown by string 1297 in place of a number.
  EXPECT_EQ(colours["[1297]"], white);
  EXPECT_EQ(colours["Cheap"], white);  // a price equal to the amount is not red
  stock[0] = invalid_id;
  // Eight characters take 80 of the 180 pixels, so the name is drawn whole, including its count.
  safestring_create_from_char(&unit_of(stock[2])->name, "Four (2)");
  drawn();
  bool short_name = false;
  for (const drawn_text &t : ps.texts) short_name = short_name || t.text == "Four (2)";
  EXPECT_TRUE(short_name);
}

// Opening the vendor panel closes the other storage panels and brings up the inventory. Closing
// must undo all of it: both panels hidden, the window gone, the game state back to playing, and
// the list and title cleared.
TEST_F(VendorPanel, OpeningClosesFridgeThenBankEntersTheWindowStateOnceAndClosingLeavesIt) {
  ps.bank = ps.fridge = true;
  fill(1);
  open();
  EXPECT_EQ(ps.calls, (std::vector<std::string>{"fridge_close 0", "bank_close 0"}));
  EXPECT_TRUE(inventory_panel[0].visible);
  EXPECT_EQ(client[0].game_state, game_state_window_open);
  EXPECT_NE(window(vendor_window_id), nullptr);
  // The call log still has two entries, so the repeated call did not run the closing steps again.
  ui_vendor_activate(77, 900, stock, 0);  // already open: nothing again
  EXPECT_EQ(ps.calls.size(), 2u);
  close_left_clicked(vendor_close_button_id, false);
  EXPECT_FALSE(p().vendor_panel_visible);
  EXPECT_FALSE(inventory_panel[0].visible);
  EXPECT_EQ(window(vendor_window_id), nullptr);
  EXPECT_EQ(client[0].game_state, game_state_playing);
  EXPECT_EQ(p().vendor_item_list, nullptr);
  EXPECT_EQ(p().vendor_title, -1);
}

TEST_F(VendorPanel, RowsLeadRightIntoTheGridAndDownToTheArrowsOrTheBuybackButton) {
  fill(7);
  open();
  // The button each row leads to on its right. The three upper rows share one grid button, and
  // from there each lower row has its own.
  const int32_t grid_ids[6] = {1030, 1030, 1030, 1020, 1010, 1000};
  for (int32_t i = 0; i < 6; i++) {
    const button_definition_data &b = p().vendor_slot_buttons[i];
    EXPECT_EQ(b.button_id, vendor_button_id_start + i);
    EXPECT_EQ(b.x, 21);
    EXPECT_EQ(b.y, 51 + 66 * i);
    ASSERT_NE(b.neighbour_right, nullptr) << i;
    EXPECT_EQ(b.neighbour_right->button_id, grid_ids[i]) << i;
    EXPECT_EQ(b.neighbour_up, i > 0 ? &p().vendor_slot_buttons[i - 1] : nullptr);
  }
  EXPECT_EQ(p().vendor_slot_buttons[5].neighbour_down, &p().vendor_left_button);
  EXPECT_EQ(p().vendor_buyback_button.neighbour_left, &p().vendor_left_button);
  EXPECT_EQ(p().vendor_buyback_button.neighbour_right, &p().vendor_right_button);
  EXPECT_EQ(p().vendor_left_button.neighbour_right, &p().vendor_buyback_button);
  EXPECT_EQ(p().vendor_right_button.neighbour_left, &p().vendor_buyback_button);
  // While the buyback list shows there are no arrows, so links that led to them must be null or go
  // to the buyback button. A stale link would move the controller focus to a button that isn't
  // there.
  buyback_clicked(vendor_buyback_button_id, false);
  EXPECT_EQ(p().vendor_buyback_button.neighbour_left, nullptr);
  EXPECT_EQ(p().vendor_slot_buttons[5].neighbour_down, &p().vendor_buyback_button);
  EXPECT_TRUE(ps.sounds.empty());  // the toggle makes no sound
  ui_vendor_close();
  for (uint32_t &e : stock) e = invalid_id;
  fill(3);
  open();  // one page: never any arrows, row 5 leads to the buyback button
  EXPECT_EQ(p().vendor_slot_buttons[5].neighbour_down, &p().vendor_buyback_button);
  // Switching to buyback and back must not create arrows for a stock of a single page.
  buyback_clicked(vendor_buyback_button_id, false);
  buyback_clicked(vendor_buyback_button_id, false);
  EXPECT_FALSE(has_button(vendor_left_button_id));
  // Rows are numbered 0 to 5, so 6 is the first number out of range and yields null.
  logged_asserts([&] { EXPECT_EQ(ui_vendor_get_button(6), nullptr); });
  EXPECT_EQ(ui_vendor_get_button(0), &p().vendor_slot_buttons[0]);
}

// Vendor and inventory are centred as a pair, 300 and 684 wide with a gap of 4: the left edge is
// 932 / 2 = 466 and the inventory starts at 770. In a half view at scale 0.75 the widths are 225
// and 513, the gap stays 4, and the left edge is 218 / 2 = 109.
TEST_F(VendorPanel, WindowSitsLeftOfTheInventoryInItsViewHalf) {
  fill(1);
  open();
  const ui_window_slot *w = window(vendor_window_id);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->left, (1920 - 300 - 684 - 4) / 2);
  EXPECT_EQ(w->bottom, 1080 - 96 - 4);
  EXPECT_EQ(w->bottom - w->top, 510);
  const ui_window_slot *inv = window(inventory_window_id);
  ASSERT_NE(inv, nullptr);
  EXPECT_EQ(inv->left, w->right + 4);
  ui_vendor_close();
  num_views = 2;
  ui_set_scale_from_resolution(960, 1080);  // u = 2.25: 225 wide, inventory 513
  open();
  w = window(vendor_window_id);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->left, (960 - 225 - 513 - 4) / 2);
}

}  // namespace
