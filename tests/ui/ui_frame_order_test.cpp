// The interface frame's fixed order: every panel's drawing in ui_draw and every step of
// ui_update, each wrapped (by mangled name) to note its turn, for the item fixture's player.
#include <string>
#include <vector>

#include "items/item_fixture.h"
#include "ui/g_ui.h"
#include "ui/ui_panel_fixture.h"
#include "units/g_buffdebuff.h"

namespace {
// Every wrapper that notes its turn appends one label here, so the vector holds the calls in the
// order they were made. A test clears it, makes one interface call and compares the whole vector,
// which means a missing, repeated, extra or moved step fails just as a swapped one does.
std::vector<std::string> order;
// Answer given by the wrapped ui_menu_is_active, which lets a test pick the branch ui_draw takes
// without opening a menu.
bool menu_shown = false;
}  // namespace

// The mangled name carries the name's length and the parameter types: 14 counts the letters of
// ui_hotbar_draw and v means no parameters, while a uint32_t appears as j. Renaming a function or
// changing its parameters therefore means changing its wrapper too.
KVT_WRAP(void, _Z14ui_hotbar_drawv, (), { order.push_back("hotbar"); })
KVT_WRAP(void, _Z13ui_popup_drawv, (), { order.push_back("popup"); })
KVT_WRAP(void, _Z17ui_inventory_drawv, (), { order.push_back("inventory"); })
KVT_WRAP(void, _Z22ui_crafting_panel_drawv, (), { order.push_back("crafting"); })
KVT_WRAP(void, _Z14ui_status_drawv, (), { order.push_back("status"); })
KVT_WRAP(void, _Z18ui_mouse_item_drawv, (), { order.push_back("mouse item"); })
KVT_WRAP(void, _Z13ui_quest_drawv, (), { order.push_back("quest"); })
KVT_WRAP(void, _Z17ui_story_log_drawv, (), { order.push_back("story log"); })
KVT_WRAP(void, _Z13level_up_drawv, (), { order.push_back("level-up"); })
KVT_WRAP(void, _Z14ui_vendor_drawv, (), { order.push_back("vendor"); })
KVT_WRAP(void, _Z14ui_banker_drawv, (), { order.push_back("banker"); })
KVT_WRAP(void, _Z13ui_vault_drawv, (), { order.push_back("vault"); })
KVT_WRAP(void, _Z19ui_altar_panel_drawv, (), { order.push_back("altar"); })
KVT_WRAP(void, _Z20survival_button_drawv, (), { order.push_back("survival"); })
KVT_WRAP(void, _Z20ui_refrigerator_drawv, (), { order.push_back("refrigerator"); })
KVT_WRAP(void, _Z18ancient_panel_drawv, (), { order.push_back("ancient"); })
KVT_WRAP(void, _Z12ui_menu_drawv, (), { order.push_back("menu"); })
KVT_WRAP(void, _Z16ui_messages_drawv, (), { order.push_back("messages"); })
KVT_WRAP(void, _Z19ui_boss_hp_bar_drawv, (), { order.push_back("boss bar"); })
KVT_WRAP(void, _Z26ui_achievement_banner_drawv, (), { order.push_back("banner"); })
KVT_WRAP(void, _Z22achievement_panel_drawv, (), { order.push_back("achievements"); })
KVT_WRAP(void, _Z11ui_map_drawv, (), { order.push_back("map"); })
KVT_WRAP(void, _Z12ui_font_drawv, (), { order.push_back("font"); })
KVT_WRAP(void, _Z15ui_warning_drawv, (), { order.push_back("warning"); })
KVT_WRAP(void, _Z13ui_blink_drawv, (), { order.push_back("blink"); })
KVT_WRAP(void, _Z14ui_cursor_drawv, (), { order.push_back("cursor"); })
KVT_WRAP(void, _Z19ui_process_messagesv, (), { order.push_back("process messages"); })
KVT_WRAP(void, _Z18ui_warning_processv, (), { order.push_back("process warning"); })
KVT_WRAP(void, _Z19ui_quest_pulse_stepv, (), { order.push_back("quest pulse"); })
KVT_WRAP(void, _Z18ui_crafting_updatev, (), { order.push_back("crafting timer"); })
KVT_WRAP(void, _Z13ui_blink_stepv, (), { order.push_back("blink step"); })
KVT_WRAP(void, _Z23achievement_banner_stepv, (), { order.push_back("banner step"); })
KVT_WRAP(void, _Z20collector_popup_drawj, (uint32_t), { order.push_back("collector"); })
KVT_WRAP(void, _Z15town_popup_drawj, (uint32_t), { order.push_back("town"); })
KVT_WRAP(bool, _Z17ui_menu_is_activev, (), { return menu_shown; })
KVT_WRAP(void, _Z14ui_process_mapbb, (bool, bool), { order.push_back("process map"); })
KVT_WRAP(int32_t, _Z16ui_map_get_statev, (), { return 0; })
KVT_WRAP(void, _Z20unit_draw_buffdebuffP4unitP15buffdebuff_data, (unit *, buffdebuff_data *),
         { order.push_back("buffs"); })

namespace {

using UiFrameOrder = ItemWorld;
using names = std::vector<std::string>;

TEST_F(UiFrameOrder, DrawRunsEveryPanelInItsPlaceAndTheMenuInsteadOfTheMessages) {
  const names head = {"hotbar", "popup",     "inventory",    "crafting", "status",    "mouse item",
                      "quest",  "story log", "level-up",     "vendor",   "banker",    "vault",
                      "altar",  "survival",  "refrigerator", "ancient",  "collector", "town"};
  // The font step comes after the panels, and the cursor is last of all. With the 18 labels of
  // head and the one chosen by the menu, a frame makes 28.
  const names tail = {"boss bar", "buffs", "banner", "achievements", "map", "font", "warning", "blink", "cursor"};
  for (bool menu : {false, true}) {
    menu_shown = menu;
    // Without this the second pass would compare 56 labels, its own 28 behind those of the first.
    order.clear();
    ui_draw();
    names expected = head;
    expected.push_back(menu ? "menu" : "messages");
    expected.insert(expected.end(), tail.begin(), tail.end());
    // The streamed value prints 0 or 1, telling which pass failed. EXPECT lets the loop go on, so
    // the reset below is still reached.
    EXPECT_EQ(order, expected) << menu;
  }
  // The flag is a global that outlives the test, so a later test in the same process would
  // otherwise find the menu shown.
  menu_shown = false;
}

TEST_F(UiFrameOrder, UpdateRunsItsStepsInOrder) {
  order.clear();
  ui_update();
  // The extra parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(order, (names{"process messages", "process warning", "quest pulse", "crafting timer", "process map",
                          "blink step", "banner step"}));
}

}  // namespace
