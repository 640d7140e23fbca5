// Controller buttons of the game mode: the in-game menu's A, B and Start, a shoulder press on a
// paged panel, binding a controller button to the focused hotbar slot, and which local client a
// controller event goes to. Events go in through the app mode's button slot, as SDL delivers them;
// sounds are recorded (channel_play is wrapped in this binary).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ec_controller.h"
#include "game/g_game_controller.h"
#include "player/player_fixture.h"
#include "support/assert_log.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_storage.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// The calls of the wrapped services, shared with game_controller_test.cpp (seeds, the left button).
extern std::vector<std::string> controller_log_calls;

namespace {

// Collects the sound ids handed to the wrapped channel_play. The tests compare how many were
// played, not which ones, so each row clears the list before its first click.
std::vector<uint32_t> sounds;
std::vector<int32_t> chosen;
// The answer of the wrapped left action. A row sets it to choose whether a release of B on an
// object stops after "lbutton" or goes on to "rbutton".
bool lbutton_takes = false;

void record_choice(client_data *, int32_t entry_id) { chosen.push_back(entry_id); }

}  // namespace

extern "C" {
// The part after __wrap_ is the mangled symbol, here channel_play(unsigned int, float), and extern
// "C" keeps the wrapper's own name from being mangled again. Changing a parameter type of the real
// function changes its symbol, and the wrapper then no longer catches its calls.
int32_t __wrap__Z12channel_playjf(uint32_t sound_id, float) {
  sounds.push_back(sound_id);
  return -1;
}
bool __wrap__Z20ui_selection_lbuttonv() {
  controller_log_calls.push_back("lbutton");
  return lbutton_takes;
}
// The shift argument goes into the logged text, so a row can tell a plain right action from the
// one made with the left trigger held.
void __wrap__Z20ui_selection_rbuttonb(bool shift) {
  controller_log_calls.push_back(shift ? "rbutton shift" : "rbutton");
}
bool __wrap__Z28player_attempt_rapid_harvestv() {
  controller_log_calls.push_back("rapid harvest");
  return true;
}
}

namespace {

// SDL game-controller buttons.
constexpr int sdl_a = 0, sdl_b = 1, sdl_x = 2, sdl_y = 3, sdl_start = 6, sdl_left_shoulder = 9, sdl_right_shoulder = 10,
              sdl_dpad_left = 13;

struct ControllerButtons : PlayerWorld {
  unit *player = nullptr;
  client_data *c = nullptr;
  controller_state_data *pad = nullptr;
  uint32_t ci = 0;

  // The order matters: the base world must exist before make_player, and game_globals.client is
  // read after select(player). Controller id 0 ties that client to controller_state[0], which is
  // the state pad points to.
  void SetUp() override {
    PlayerWorld::SetUp();
    sounds.clear();
    chosen.clear();
    controller_log_calls.clear();
    lbutton_takes = false;
    player = make_player();
    ASSERT_NE(player, nullptr);
    select(player);
    c = game_globals.client;
    ASSERT_NE(c, nullptr);
    c->controller_id = 0;
    c->game_state = game_state_playing;
    ci = c->client_id;
    pad = &controller_state[0];
    *pad = controller_state_data{};
    // The menu and bank tests rely on this interface mode. The tests of B and A in play set
    // left_mode_rest themselves before sending buttons.
    pad->left_stick_mode = left_mode_interface_steps;
  }
  // The panels, the selection and the focus pointers are globals indexed by client, so they would
  // carry over into the next test. They are reset while ci still belongs to this fixture, before
  // the base class tears its world down.
  void TearDown() override {
    menu[ci] = menu_data{};
    banker[ci] = banker_panel_data{};
    inventory_panel[ci].visible = false;
    selection[ci].unit_id = invalid_id;
    ui_core[ci].game_ui_controller_button = ui_core[ci].previous_controller_button = nullptr;
    PlayerWorld::TearDown();
  }
  // A press and its release, each through the app mode's slot.
  static void click(int sdl_button) {
    appmode_game_controller_button(true, sdl_button);
    appmode_game_controller_button(false, sdl_button);
  }
};

// Each row rebuilds the menu with entry ids 30, 31 and 32 and plays its buttons as full clicks.
// With B twice from selection 2, the first click moves to entry 0 and the second chooses id 30,
// which makes two sounds and one recorded choice.
TEST_F(ControllerButtons, InTheMenuAOnTheBackEntryWaitsBMovesThereAndChoosesAndStartChoosesIt) {
  struct row {
    const char *what;
    int32_t selection;
    std::vector<int> buttons;
    int32_t selection_after;
    std::vector<int32_t> chosen;
    size_t clicks;  // every move and every choice clicks once
  };
  const row rows[] = {
      {"A on entry 0 of a longer list does nothing", 0, {sdl_a}, 0, {}, 0},
      {"A on another entry chooses it", 2, {sdl_a}, 2, {32}, 1},
      {"B moves to entry 0 with a click", 2, {sdl_b}, 0, {}, 1},
      {"a second B chooses entry 0", 2, {sdl_b, sdl_b}, 0, {30}, 2},
      {"Start chooses entry 0 at once", 2, {sdl_start}, 0, {30}, 1},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    menu_data &m = menu[ci];
    m = menu_data{};
    m.menu_active = 1;
    for (int32_t i = 0; i < max_menu_entries; i++)
      m.menu_list[i] = i < 3 ? menu_entry_data{30 + i, 100 + i} : menu_entry_data{-1, -1};
    // Three entries make this a longer list, where A on entry 0 is ignored. The same press is
    // accepted further down, once the size is set to 1.
    m.menu_list_size = 3;
    m.menu_selection = r.selection;
    m.menu_select_callback = record_choice;
    chosen.clear();
    sounds.clear();
    for (int b : r.buttons) click(b);
    EXPECT_EQ(m.menu_selection, r.selection_after);
    EXPECT_EQ(chosen, r.chosen);
    EXPECT_EQ(sounds.size(), r.clicks);
  }
  // A single-entry menu takes A on entry 0.
  menu[ci].menu_list_size = 1;
  menu[ci].menu_selection = 0;
  chosen.clear();
  click(sdl_a);
  EXPECT_EQ(chosen, std::vector<int32_t>{30});
}

// Three pages give the indices 0 to 2, so a right press on page 2 and a left press on page 0 must
// change nothing and stay silent. A press that does turn the page plays one sound.
TEST_F(ControllerButtons, AShoulderPressTurnsTheBankPageButNotPastTheLastOrFirstPage) {
  struct row {
    const char *what;
    int32_t page;
    int sdl_button;
    int32_t page_after;
    size_t sounds;
  };
  const row rows[] = {
      {"right on the first page", 0, sdl_right_shoulder, 1, 1},
      {"right on the last page does nothing", 2, sdl_right_shoulder, 2, 0},
      {"left on the first page does nothing", 0, sdl_left_shoulder, 0, 0},
      {"left on the last page", 2, sdl_left_shoulder, 1, 1},
  };
  banker[ci].banker_visible = true;
  banker[ci].num_pages = 3;
  // The rows run with the inventory closed and then open, since an open inventory beside the bank
  // must not change what the shoulder buttons do.
  for (bool inventory : {false, true}) {
    inventory_panel[ci].visible = inventory;
    for (const row &r : rows) {
      SCOPED_TRACE(r.what);
      banker[ci].banker_page = r.page;
      sounds.clear();
      click(r.sdl_button);
      EXPECT_EQ(banker[ci].banker_page, r.page_after);
      EXPECT_EQ(sounds.size(), r.sounds);
    }
  }
}

// With the inventory open, a release of X, Y or d-pad left or right while the left trigger is held
// binds that button to the focused hotbar or ancient-bar slot, unless another button holds it.
TEST_F(ControllerButtons, TheLeftTriggerWithAHotbarButtonBindsItToTheFocusedSlot) {
  struct row {
    const char *what;
    int32_t focus_id;
    int sdl_button;
    bool trigger, inventory;
    uint32_t before[4];
    uint32_t after[4];
  };
  // The columns before and after are the controller_hotbar entries: index 0 belongs to X, 1 to Y
  // and 3 to d-pad left. Focus id 103 is stored as slot 3, 100 as slot 0 and ancient-bar id 122 as
  // 8. In the second row Y already holds 3, so X keeps its old 10.
  const row rows[] = {
      {"X on hotbar slot 3", 103, sdl_x, true, true, {10, 11, 5, 4}, {3, 11, 5, 4}},
      {"X on slot 3 that Y already holds", 103, sdl_x, true, true, {10, 3, 5, 4}, {10, 3, 5, 4}},
      {"X again on the slot it holds", 103, sdl_x, true, true, {3, 11, 5, 4}, {3, 11, 5, 4}},
      {"X on ancient-bar button 122", 122, sdl_x, true, true, {10, 11, 5, 4}, {8, 11, 5, 4}},
      {"Y on hotbar slot 0", 100, sdl_y, true, true, {10, 11, 5, 4}, {10, 0, 5, 4}},
      {"d-pad left on hotbar slot 3", 103, sdl_dpad_left, true, true, {10, 11, 5, 4}, {10, 11, 5, 3}},
      {"without the left trigger", 103, sdl_x, false, true, {10, 11, 5, 4}, {10, 11, 5, 4}},
      {"with the inventory closed", 103, sdl_x, true, false, {10, 11, 5, 4}, {10, 11, 5, 4}},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    // The focused button is a local of this loop body and ui_core keeps a bare pointer to it. The
    // pointer is therefore cleared at the end of the row, before the object goes out of scope.
    button_definition_data focus{};
    focus.window_id = hotbar_window_id;
    focus.button_id = r.focus_id;
    ui_core[ci].game_ui_controller_button = &focus;
    ui_core[ci].previous_controller_button = nullptr;
    inventory_panel[ci].visible = r.inventory;
    pad->left_stick_mode = r.inventory ? left_mode_interface_pointer : left_mode_interface_steps;
    pad->left_trigger = r.trigger ? 1 : 0;
    pcd_data *p = pcd(player);
    // The bindings are written afresh for each row, so one that an earlier row made cannot count
    // as already held in the next.
    for (int i = 0; i < 4; i++) p->controller_hotbar[i] = r.before[i];
    click(r.sdl_button);
    for (int i = 0; i < 4; i++) EXPECT_EQ(p->controller_hotbar[i], r.after[i]) << "binding " << i;
    ui_core[ci].game_ui_controller_button = nullptr;
  }
}

// B in play: the right button held, seeds (or with the left trigger a rapid harvest) on the
// press, and on the release the selection's action when the selection is the one of the press.
TEST_F(ControllerButtons, BInPlayActsOnTheReleaseOnlyForTheSelectionOfThePress) {
  struct row {
    const char *what;
    bool selected, changes, trigger, object, lbutton_takes;
    int32_t state;
    std::vector<std::string> actions;
  };
  // The actions are the joined log of press and release. When the selection changes between the
  // two, "seeds" from the press is the whole log, because the release finds another selection and
  // does nothing.
  const row rows[] = {
      {"nothing selected", false, false, false, false, false, game_state_playing, {"seeds", "rbutton"}},
      {"a selected unit", true, false, false, false, false, game_state_playing, {"seeds", "rbutton"}},
      {"the selection changed while held", true, true, false, false, false, game_state_playing, {"seeds"}},
      {"with the left trigger",
       true,
       false,
       true,
       false,
       false,
       game_state_playing,
       {"rapid harvest", "rbutton shift"}},
      {"an object the left action takes", true, false, false, true, true, game_state_playing, {"seeds", "lbutton"}},
      {"an object it does not take",
       true,
       false,
       false,
       true,
       false,
       game_state_playing,
       {"seeds", "lbutton", "rbutton"}},
      {"outside play", true, false, false, false, false, game_state_window_open, {}},
  };
  pad->left_stick_mode = left_mode_rest;
  // The player doubles as the selected unit, and the object rows change its type for the length of
  // the click. The real type is kept here and put back after the release, so neither later rows
  // nor TearDown see a player marked as an object.
  const int32_t own_type = player->unit_type;
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    controller_log_calls.clear();
    lbutton_takes = r.lbutton_takes;
    c->game_state = r.state;
    // Both flags are set before the press so that the release can be seen to clear them. Outside
    // play they must survive, which shows that the event was ignored. The plain assignment also
    // drops a right-button flag left by the row before.
    c->key_flags = key_flag_repeat_planting | key_flag_rapid_harvest;
    pad->left_trigger = r.trigger ? 1 : 0;
    player->unit_type = r.object ? unit_type_object : own_type;
    selection[ci].unit_id = r.selected ? player->id : invalid_id;
    appmode_game_controller_button(true, sdl_b);
    EXPECT_EQ((c->key_flags & key_flag_right_button) != 0, r.state == game_state_playing);
    // Deselecting between press and release stands for a selection that changes while the button
    // is held.
    if (r.changes) selection[ci].unit_id = invalid_id;
    appmode_game_controller_button(false, sdl_b);
    player->unit_type = own_type;
    EXPECT_EQ(controller_log_calls, r.actions);
    const uint16_t cleared = key_flag_right_button | key_flag_repeat_planting | key_flag_rapid_harvest;
    EXPECT_EQ(c->key_flags & cleared,
              r.state == game_state_playing ? 0 : key_flag_repeat_planting | key_flag_rapid_harvest);
  }
}

// In play, A holds the jump flag of the client the event goes to.
TEST_F(ControllerButtons, ControllerEventsGoToTheFirstClientOfKindZeroOrTwoWithAPlayer) {
  struct row {
    const char *what;
    int32_t kinds[3];
    bool players[3];
    int32_t jumper;  // -1 none
  };
  // In the third row client 0 has a fitting kind but no player, and client 1 has a player but the
  // keyboard-and-mouse kind, so the event goes to client 2.
  const row rows[] = {
      {"the only player", {client_kind_single, client_kind_first, client_kind_first}, {true, false, false}, 0},
      {"two local players: the controller player",
       {client_kind_first, client_kind_second, client_kind_first},
       {true, true, false},
       1},
      {"a controller slot without a player is passed over",
       {client_kind_second, client_kind_first, client_kind_second},
       {false, true, true},
       2},
      {"only the keyboard-and-mouse player: nobody",
       {client_kind_first, client_kind_first, client_kind_first},
       {true, false, false},
       -1},
  };
  pad->left_stick_mode = left_mode_rest;
  // The three clients share one player id, since the choice under test depends on whether a client
  // has a player and not on which one.
  const uint32_t id = player->id;
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    for (int i = 0; i < 3; i++) {
      client[i].client_kind = r.kinds[i];
      client[i].player_id = r.players[i] ? id : invalid_id;
      client[i].controller_id = 0;
      client[i].game_state = game_state_playing;
      client[i].key_flags = 0;
    }
    // Clients past the three in the row lose their player, so none of them can take the event in
    // place of the expected one.
    for (int i = 3; i < max_clients; i++) client[i].player_id = invalid_id;
    *pad = controller_state_data{};
    // With no client to take the press, the code logs an assert that names game_globals.client.
    // Capturing the log lets the row with jumper -1 expect that text and the other rows expect its
    // absence.
    const std::string log = logged_asserts([&] { appmode_game_controller_button(true, sdl_a); });
    EXPECT_EQ(log.find("game_globals.client") != std::string::npos, r.jumper == -1) << log;
    for (int i = 0; i < 3; i++) EXPECT_EQ((client[i].key_flags & key_flag_jump) != 0, i == r.jumper) << "client " << i;
    if (r.jumper >= 0) {
      EXPECT_EQ(game_globals.client, &client[r.jumper]);
      appmode_game_controller_button(false, sdl_a);
      EXPECT_EQ(client[r.jumper].key_flags & key_flag_jump, 0);
    } else {
      EXPECT_EQ(game_globals.client, nullptr);
    }
  }
  // The events repoint this global and the last row leaves it null, so the fixture's own client is
  // put back before TearDown runs.
  game_globals.client = c;
}

}  // namespace
