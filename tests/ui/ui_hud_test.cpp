// The list menus, the selection under the cursor, the hotbar's counts, the status display's
// values, the low-stat warning and the boss bar, on the player fixture's world and player.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ec_assert.h"
#include "core/ec_cursor.h"
#include "core/gdi_main.h"
#include "game/g_game.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "monsters/monster_defs.h"
#include "monsters/monster_record.h"
#include "player/g_player.h"
#include "player/g_player_death.h"
#include "player/g_player_inventory.h"
#include "player/player_fixture.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_boss_hp_bar.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_status.h"
#include "units/g_client.h"
#include "world/g_dungeon_select.h"

// The item hit tests of the selection are the item module's own (counted here, run as they are).
int item_point_tests = 0, item_box_tests = 0;
extern "C++" bool real_item_test_selected(unit *,
                                          const vector2d *) asm("__real__Z18item_test_selectedP4unitPK8vector2d");
extern "C++" bool wrapped_item_test_selected(unit *,
                                             const vector2d *) asm("__wrap__Z18item_test_selectedP4unitPK8vector2d");
bool wrapped_item_test_selected(unit *item, const vector2d *point) {
  item_point_tests++;
  return real_item_test_selected(item, point);
}
extern "C++" bool real_item_test_box_selected(unit *, const box *) asm("__real__Z22item_test_box_selectedP4unitPK3box");
extern "C++" bool wrapped_item_test_box_selected(unit *,
                                                 const box *) asm("__wrap__Z22item_test_box_selectedP4unitPK3box");
bool wrapped_item_test_box_selected(unit *item, const box *area) {
  item_box_tests++;
  return real_item_test_box_selected(item, area);
}

namespace {

std::vector<int32_t> entry_strings() {
  const menu_data &m = menu[0];
  std::vector<int32_t> out;
  for (int32_t i = 0; i < m.menu_list_size; i++) out.push_back(m.menu_list[i].string_id);
  return out;
}

// A 1920 x 1080 view at scale 1: entries at y 208 + 64 i, each band 48 high.
struct UiHud : PlayerWorld {
  void SetUp() override {
    PlayerWorld::SetUp();
    screen_size = ivector2d{1920, 1080};
    num_views = 1;
    platform_kind = 0;
    ui_set_scale_from_resolution(1920, 1080);
    for (menu_data &m : menu) {
      m = menu_data{};
      for (menu_entry_data &e : m.menu_list) e = menu_entry_data{-1, -1};
      m.menu_title_id = m.menu_subtitle_id = m.menu_tip_index = -1;
    }
    menu_model = boss_bar_model = status_model = warning_model = invalid_id;
    for (ui_selection_data &s : selection) s = ui_selection_data{invalid_id, 0, {0, 0, 0}, -1, -1};
    for (ui_warning_state_data &w : ui_warning_state) {
      w = ui_warning_state_data{};
      w.alpha_step = 3;
    }
    for (boss_bar_caption_data &b : boss_bar_caption) b = boss_bar_caption_data{};
    cursor_positions[0] = ivector2d{960, 0};
    game_globals.client = nullptr;
    ui_core_init();
  }
  void TearDown() override {
    ui_menu_close();
    PlayerWorld::TearDown();
  }
  static void pointer(int32_t x, int32_t y) { cursor_positions[0] = ivector2d{x, y}; }
};

void no_choice(client_data *, int32_t) {}

TEST_F(UiHud, MenuSelectionWrapsBothWays) {
  make_player();
  const int32_t strings[4] = {66, 67, 68, 69};
  struct row {
    int32_t from;
    bool up;
    int32_t to;
  };
  const row rows[] = {{0, true, 3}, {3, false, 0}, {-1, true, 3}, {-1, false, 0}, {1, true, 0}, {1, false, 2}};
  for (const row &r : rows) {
    ui_init_menu(65, -1, strings, 4, no_choice);
    menu[0].menu_selection = r.from;
    if (r.up)
      ui_menu_up();
    else
      ui_menu_down();
    EXPECT_EQ(menu[0].menu_selection, r.to) << r.from << (r.up ? " up" : " down");
    ui_menu_close();
  }
}

TEST_F(UiHud, MenuRefusesBadListsAndAppendsUpToEleven) {
  make_player();
  const int32_t strings[12] = {};
  const std::string log = logged_lines([&] {
    ui_init_menu(65, -1, nullptr, 2, no_choice);
    ui_init_menu(65, -1, strings, 0, no_choice);
    ui_init_menu(65, -1, strings, 12, no_choice);
  });
  EXPECT_FALSE(menu[0].menu_active);
  EXPECT_NE(log.find("menu_strings"), std::string::npos);
  EXPECT_NE(log.find("num_entries >= 1"), std::string::npos);
  EXPECT_NE(log.find("num_entries <= max_menu_entries"), std::string::npos);
  ui_init_menu(65, -1, strings, 11, no_choice);
  logged_lines([&] { add_menu_entry(0, 11, 5); });
  EXPECT_EQ(menu[0].menu_list_size, 11);
}

TEST_F(UiHud, PauseMenuEntriesAndItsFirstSelectionFromThePointer) {
  make_player();
  client_data *c = game_globals.client;
  c->game_state = game_state_playing;
  struct row {
    int32_t x, y, selection;
  };
  // Only the pointer's height counts; the bands are 208..255, 272..319, 336..383, 400..447.
  const row rows[] = {{960, 340, 2}, {3, 383, 2},   {1900, 336, 2}, {960, 384, -1},
                      {960, 208, 0}, {960, 447, 3}, {960, 100, -1}};
  for (const row &r : rows) {
    pointer(r.x, r.y);
    game_save_state_pre_menu_pause();
    ASSERT_TRUE(ui_menu_is_active());
    EXPECT_EQ(c->game_state, game_state_menu_paused);
    EXPECT_EQ(menu[0].menu_title_id, 65);
    EXPECT_EQ(menu[0].menu_subtitle_id, -1);
    EXPECT_EQ(entry_strings(), (std::vector<int32_t>{66, 67, 68, 69}));
    EXPECT_EQ(menu[0].menu_selection, r.selection) << r.x << "," << r.y;
    // Choosing with nothing under the pointer, or the first entry, resumes.
    pointer(960, 100);
    ui_menu_left_click();
    EXPECT_TRUE(ui_menu_is_active());  // a click off every entry chooses nothing
    ui_menu_select();
    EXPECT_FALSE(ui_menu_is_active());
    EXPECT_EQ(c->game_state, game_state_playing);
  }
}

TEST_F(UiHud, PauseMenuSaveResumesAndMainMenuLeavesTheGame) {
  make_player();
  client_data *c = game_globals.client;
  c->game_state = game_state_playing;
  pointer(960, 272);  // entry 1: save, then the pause ends
  game_save_state_pre_menu_pause();
  ASSERT_EQ(menu[0].menu_selection, 1);
  ui_menu_left_click();
  EXPECT_FALSE(ui_menu_is_active());
  EXPECT_EQ(c->game_state, game_state_playing);
  // Entry 2: the pause ends and the game returns to the main menu.
  const app_mode_data saved = app_mode_table[appmode_main_menu];
  const int32_t saved_mode = current_app_mode;
  app_mode_table[appmode_main_menu].enter = nullptr;
  current_app_mode = -1;
  pointer(960, 336);
  game_save_state_pre_menu_pause();
  ASSERT_EQ(menu[0].menu_selection, 2);
  ui_menu_left_click();
  EXPECT_FALSE(ui_menu_is_active());
  EXPECT_EQ(current_app_mode, appmode_main_menu);
  EXPECT_EQ(c->game_state, game_state_none);
  app_mode_table[appmode_main_menu] = saved;
  current_app_mode = saved_mode;
}

TEST_F(UiHud, UtilityMenuHasElevenEntriesWithPointsOutsideTheDungeonStyles) {
  unit *u = make_player();
  pcd(u)->leveling_points = 2;
  game_style = 0;
  ui_init_utility_menu();
  EXPECT_EQ(entry_strings(), (std::vector<int32_t>{66, 3722, 3723, 3724, 3726, 3727, 3728, 3826, 3777, 3729, 3731}));
  for (int32_t i = 0; i < 11; i++) EXPECT_EQ(menu[0].menu_list[i].entry_id, i);
  EXPECT_EQ(menu[0].menu_selection, 1);  // no quest, level-up, survival or homestone: the inventory
  // A second menu is refused while one is shown.
  const std::string log = logged_lines([] { ui_init_utility_menu(); });
  EXPECT_NE(log.find("!menu[ client_id ].menu_active"), std::string::npos);
  ui_menu_close();
  // No points and a dungeon style: the level-up and survival entries are left out.
  pcd(u)->leveling_points = 0;
  game_style = 3;
  ui_init_utility_menu();
  EXPECT_EQ(entry_strings(), (std::vector<int32_t>{66, 3722, 3723, 3724, 3728, 3826, 3777, 3729, 3731}));
  // Choosing with no selection only closes it and restores the paused state.
  game_globals.client->game_state = game_state_menu_paused;
  game_globals.client->paused_state = game_state_playing;
  menu[0].menu_selection = -1;
  ui_menu_select();
  EXPECT_FALSE(ui_menu_is_active());
  EXPECT_EQ(game_globals.client->game_state, game_state_playing);
}

// The utility menu starts on "Quests" only while a listed quest is new or ready.
TEST_F(UiHud, UtilityMenuPreselectsQuestsOnlyForANewOrReadyQuest) {
  make_player();
  struct quest_case {
    bool has_new, has_ready;
    int32_t selection;
  };
  const quest_case cases[] = {{false, false, 1}, {true, false, 3}, {false, true, 3}};
  for (const quest_case &c : cases) {
    quest_ui[0] = quest_ui_data{};
    quest_ui[0].state = quest_ui_state_button;
    quest_ui[0].num_active_quests = 1;
    quest_ui[0].has_new_quest = c.has_new;
    quest_ui[0].has_ready_quest = c.has_ready;
    ui_init_utility_menu();
    EXPECT_EQ(menu[0].menu_selection, c.selection) << c.has_new << c.has_ready;
    ui_menu_close();
  }
  quest_ui[0] = quest_ui_data{};
}

// Each client's menu pauses and resumes that client's own achievement banner, also when the other
// client opens and closes a menu in between.
TEST_F(UiHud, EachClientsMenuResumesItsOwnBanner) {
  make_player();
  client_data *first = game_globals.client;
  client_data *second = &client[first == &client[0] ? 1 : 0];
  second->client_id = first->client_id == 0 ? 1 : 0;
  const int32_t strings[2] = {66, 67};
  for (banner_achievement_data &b : banner_achievement) b = banner_achievement_data{};
  banner_achievement[first->client_id].state = 2;
  ui_init_menu(65, -1, strings, 2, no_choice);
  EXPECT_EQ(banner_achievement[first->client_id].state, 4);
  game_globals.client = second;
  ui_init_menu(65, -1, strings, 2, no_choice);
  ui_menu_close();
  game_globals.client = first;
  EXPECT_EQ(banner_achievement[first->client_id].state, 4);
  ui_menu_close();
  EXPECT_EQ(banner_achievement[first->client_id].state, 2);
  for (banner_achievement_data &b : banner_achievement) b = banner_achievement_data{};
}

TEST_F(UiHud, DeathMenuOfTheHardStylesIsRedWithOneEntry) {
  player_imports.open_menu = [](int32_t title, int32_t subtitle, const int32_t *entries, int32_t n,
                                void (*choice)(client_data *, int32_t)) {
    ui_init_menu(title, subtitle, entries, n, choice);
  };
  unit *u = make_player(0, 2, 5);
  game_style = 2;
  u->stats.hit_points = 0;
  player_die(u);
  ASSERT_TRUE(ui_menu_is_active());
  EXPECT_EQ(menu[0].menu_title_id, 74);
  EXPECT_EQ(menu[0].menu_subtitle_id, -1);
  EXPECT_EQ(entry_strings(), std::vector<int32_t>{75});
  menu[0].menu_selection = 0;
  ui_menu_select();
  EXPECT_EQ(calls.log.back(), "main menu");
  EXPECT_FALSE(ui_menu_is_active());  // closed before leaving
  // The other styles: title 70 and the restart entry.
  clients_init();
  unit *v = make_player(0, 0, 1);
  game_style = 0;
  v->stats.hit_points = 0;
  player_die(v);
  EXPECT_EQ(menu[0].menu_title_id, 70);
  EXPECT_EQ(entry_strings(), std::vector<int32_t>{1296});
}

TEST_F(UiHud, ControllerBackMovesToTheFirstEntryThenChoosesIt) {
  make_player();
  static int chosen;
  chosen = -2;
  const int32_t strings[3] = {1, 2, 3};
  ui_init_menu(65, -1, strings, 3, [](client_data *, int32_t entry) { chosen = entry; });
  menu[0].menu_selection = 2;
  ui_menu_controller_button(1, 1);  // a press does nothing
  EXPECT_EQ(menu[0].menu_selection, 2);
  ui_menu_controller_button(1, 3);
  EXPECT_EQ(menu[0].menu_selection, 0);
  EXPECT_EQ(chosen, -2);
  ui_menu_controller_button(0, 3);  // accept on the back entry of a longer list: nothing
  EXPECT_EQ(chosen, -2);
  ui_menu_controller_button(1, 3);
  EXPECT_EQ(chosen, 0);
  // Accept with no entry selected chooses "none", which each callback treats as its first choice.
  chosen = -2;
  menu[0].menu_selection = -1;
  ui_menu_controller_button(0, 3);
  EXPECT_EQ(chosen, -1);
}

// ---- selection ----

struct UiSelection : UiHud {
  monster_definition_data monster_row{};
  monster_definition_data *saved_rows = nullptr;
  int32_t saved_count = 0;
  void SetUp() override {
    UiHud::SetUp();
    saved_rows = monster_definitions;
    saved_count = num_monster_definitions;
    monster_definitions = &monster_row;
    num_monster_definitions = 1;
  }
  void TearDown() override {
    monster_definitions = saved_rows;
    num_monster_definitions = saved_count;
    UiHud::TearDown();
  }
  static unit *at(int32_t type, float x, float y) {
    unit *u = unit_new(type, 0, 0);
    u->position = vector2d{x, y};
    u->aabb = box{x - 0.5f, y - 1.0f, x + 0.5f, y};
    if (type == unit_type_item) item_get_custom_data(u)->in_world = 1;
    return u;
  }
};

TEST_F(UiSelection, ItemsAreHitByTheItemModulesOwnTests) {
  unit *player = make_player(2, 0, 1, 100.5f, 50.0f);
  player->forces = vector2d{1.0f, 0.0f};
  unit *item = at(unit_type_item, 102.0f, 50.0f);
  unit *one[1] = {item};
  bool chop = false;
  item_point_tests = item_box_tests = 0;
  EXPECT_EQ(selection_scan_point(one, 1, vector2d{102.0f, 49.5f}, false, &chop), item);
  EXPECT_EQ(item_point_tests, 1);
  const box area{100.0f, 48.0f, 104.5f, 51.0f};
  EXPECT_EQ(selection_scan_box(one, 1, player, &area, false, &chop), item);
  EXPECT_GE(item_box_tests, 1);
  // An item that does not lie in a world is never hit by the pointer, and is reported.
  item_get_custom_data(item)->in_world = 0;
  unit *found = item;
  const std::string log = logged_asserts([&] {
    found = selection_scan_point(one, 1, vector2d{102.0f, 49.5f}, false, &chop);
  });
  EXPECT_EQ(found, nullptr);
  EXPECT_NE(log.find("in_world"), std::string::npos);
}

TEST_F(UiSelection, AnItemBeatsAMonsterUnderTheCursorWhateverTheOrder) {
  unit *monster = at(unit_type_monster, 10.5f, 20.0f);
  unit *item = at(unit_type_item, 10.5f, 20.0f);
  unit *other = at(unit_type_monster, 10.5f, 20.0f);
  const vector2d p{10.5f, 19.5f};
  bool chop = true;
  unit *front[3] = {monster, item, other};
  EXPECT_EQ(selection_scan_point(front, 3, p, false, &chop), item);
  EXPECT_FALSE(chop);
  unit *back[3] = {item, monster, other};
  EXPECT_EQ(selection_scan_point(back, 3, p, false, &chop), item);
  // Without an item the last monster hit wins; a point on the box's edge is inside.
  unit *monsters[2] = {monster, other};
  EXPECT_EQ(selection_scan_point(monsters, 2, p, false, &chop), other);
  EXPECT_EQ(selection_scan_point(monsters, 2, vector2d{11.0f, 19.0f}, false, &chop), other);
  EXPECT_EQ(selection_scan_point(monsters, 2, vector2d{11.01f, 19.0f}, false, &chop), nullptr);
  // An unselectable monster and an item not lying in the world are never hit.
  reinterpret_cast<monster_custom_data *>(other->custom_data)->flags |= monster_flags_unselectable;
  item_get_custom_data(item)->in_world = 0;
  unit *all[3] = {item, monster, other};
  EXPECT_EQ(selection_scan_point(all, 3, p, false, &chop), monster);
}

TEST_F(UiSelection, TheControllerTakesTheNearestOfEachTypeInTypeOrder) {
  unit *player = make_player(2, 0, 1, 100.5f, 50.0f);
  player->forces = vector2d{1.0f, 0.0f};  // reference point x 101.5
  const box area{100.0f, 48.0f, 104.5f, 51.0f};
  unit *monster = at(unit_type_monster, 101.5f, 50.0f);
  unit *item = at(unit_type_item, 104.0f, 50.0f);
  bool chop = true;
  unit *both[2] = {monster, item};
  EXPECT_EQ(selection_scan_box(both, 2, player, &area, false, &chop), item);  // items before monsters
  EXPECT_FALSE(chop);
  // The nearest item lies outside the box: the item type fails and the monster is taken, although
  // a farther item is inside.
  unit *near_outside = at(unit_type_item, 101.5f, 52.2f);  // 2.2 away, below the box
  unit *three[3] = {monster, item, near_outside};
  EXPECT_EQ(selection_scan_box(three, 3, player, &area, false, &chop), monster);
  // Units 1000 squared tiles away or more are not considered.
  unit *far_item = at(unit_type_item, 140.0f, 50.0f);
  unit *far[1] = {far_item};
  const box wide{0.0f, 0.0f, 511.0f, 1951.0f};
  EXPECT_EQ(selection_scan_box(far, 1, player, &wide, false, &chop), nullptr);
}

TEST_F(UiSelection, DistanceIsMeasuredAcrossTheWrap) {
  struct row {
    float px, sx, distance_squared;
  };
  const row rows[] = {{511.5f, 0.5f, 1.0f}, {0.5f, 511.5f, 1.0f}, {100.0f, 103.0f, 9.0f}, {383.0f, 0.0f, 146689.0f}};
  for (const row &r : rows)
    EXPECT_FLOAT_EQ(ui_selection_wrapped_distance_squared(r.px, 50.0f, r.sx, 50.0f), r.distance_squared) << r.px;
  unit *player = make_player(2, 0, 1, 511.5f, 99.9999f);
  unit *item = at(unit_type_item, 0.5f, 99.9999f);
  selection[0].unit_id = item->id;
  EXPECT_TRUE(ui_selected_in_range(true));
  item->position.x = 4.1f;  // 3.6 tiles across the wrap
  EXPECT_FALSE(ui_selected_in_range(true));
  item->position = vector2d{511.5f, player->position.y - 3.4f};
  EXPECT_TRUE(ui_selected_in_range(true));
}

TEST_F(UiSelection, ThePointerOnAWindowReleasesTheWorldUnit) {
  make_player();
  unit *item = at(unit_type_item, 5.5f, 5.0f);
  window_definition_data win{120, 100, 100, 200, 150, nullptr};
  ui_core_window_add(&win);
  pointer(150, 120);
  ui_core_mousemove(150, 120);
  selection[0].unit_id = item->id;
  item->client_flags[0] = client_flag_selected_bit;
  selection[0].hover_id = selection[0].hover_kind = -1;
  ui_do_unit_selection();
  EXPECT_EQ(selection[0].unit_id, invalid_id);
  EXPECT_EQ(item->client_flags[0], 0u);
  EXPECT_FALSE(popup_buffers[0].popup_active);
  ui_core_window_remove(120);
}

TEST_F(UiSelection, WhilePlacingThePlacementDecidesTheRange) {
  unit *player = make_player(2, 0, 1, 100.5f, 50.0f);
  unit *item = at(unit_type_item, 100.5f, 50.0f);  // right beside the player
  pcd(player)->action_mode = 7;                    // interactive placing
  place_object_id[0] = invalid_id;
  for (bool ok : {true, false}) {
    place_selection.ok[0] = ok;
    EXPECT_EQ(ui_selected_in_range(true), ok);  // nothing selected: the placement's answer
  }
  selection[0].unit_id = item->id;  // another unit selected: its distance counts
  EXPECT_TRUE(ui_selected_in_range(true));
  pcd(player)->action_mode = 0;
  place_selection.ok[0] = false;
}

TEST_F(UiSelection, HoldingABlockPlacesWithoutAPreviewObject) {
  unit *player = make_player(2, 0, 1, 100.5f, 50.0f);
  pcd(player)->action_mode = 7;  // a block in hand: interactive placing, no preview object
  place_object_id[0] = invalid_id;
  const unsigned before = assert_total();
  for (int step = 0; step < 3; step++) ui_do_unit_selection();
  EXPECT_EQ(assert_total(), before);
  // A preview id that names no unit is still a fault.
  place_object_id[0] = 0x00ABCDEFu;
  ui_do_unit_selection();
  EXPECT_GT(assert_total(), before);
  place_object_id[0] = invalid_id;
  pcd(player)->action_mode = 0;
}

TEST_F(UiSelection, ClearingReleasesTheUnitForEveryClient) {
  make_player();
  unit *item = at(unit_type_item, 5.5f, 5.0f);
  selection[0].unit_id = selection[2].unit_id = item->id;
  item->client_flags[0] = item->client_flags[2] = client_flag_selected_bit | 1u;
  ui_clear_selected();
  EXPECT_EQ(selection[0].unit_id, invalid_id);
  EXPECT_EQ(selection[2].unit_id, invalid_id);
  EXPECT_EQ(item->client_flags[0], 1u);  // the object code's bit stays
  EXPECT_EQ(item->client_flags[2], 1u);
  ui_clear_selected();  // nothing selected: nothing happens
}

TEST_F(UiSelection, StringHoverSplitsAtEachLineCode) {
  string_definition_data *saved = string_definitions;
  const int32_t saved_count = num_string_definitions;
  std::vector<string_definition_data> rows(3);
  const char *texts[3] = {"Left#nRight#xZ#n", "One", ""};
  for (int i = 0; i < 3; i++) safestring_create_from_char(&rows[i].string, texts[i]);
  string_definitions = rows.data();
  num_string_definitions = 3;
  auto lines = [](int32_t id) {
    ui_popup_from_string(id);
    std::vector<std::string> out;
    for (int32_t i = 0; i < num_popup_lines; i++) {
      char text[64];
      safestring_to_char(&popup_lines[i].text, text);
      out.push_back(text);
      EXPECT_EQ(popup_lines[i].popup_line_colour, 0xFFFFFFFFu);
    }
    return out;
  };
  EXPECT_EQ(lines(0), (std::vector<std::string>{"Left", "RightZ"}));  // no empty last line
  EXPECT_EQ(lines(1), std::vector<std::string>{"One"});
  EXPECT_TRUE(lines(2).empty());
  logged_lines([&] { EXPECT_TRUE(lines(7).empty()); });  // an id past the table: no line
  string_definitions = saved;
  num_string_definitions = saved_count;
}

// ---- hotbar, status, warning, boss bar ----

TEST_F(UiHud, HotbarWindowsAndButtonsSitAtTheBottomCentre) {
  make_player();
  hotbar_setup_buttons();  // 1920 x 1080: u = 3
  const hotbar_panel_data &p = hotbar_panel[0];
  EXPECT_EQ(p.frame_window.left, 321);  // (1920 - 1278) / 2
  EXPECT_EQ(p.frame_window.top, 933);
  EXPECT_EQ(p.frame_window.right, 1599);
  EXPECT_EQ(p.hotbar_window.left, 517);  // (1920 - 885) / 2
  EXPECT_EQ(p.hotbar_window.top, 984);
  EXPECT_EQ(p.hotbar_slot_buttons[0].x, 48);
  EXPECT_EQ(p.hotbar_slot_buttons[5].x, 378);
  EXPECT_EQ(p.ancient_slot_buttons[0].x, 450);
  EXPECT_EQ(p.hotbar_slot_buttons[2].width, 60);
  EXPECT_EQ(p.hotbar_slot_buttons[5].neighbour_right, &p.ancient_slot_buttons[0]);
  EXPECT_EQ(p.ancient_slot_buttons[0].neighbour_left, &p.hotbar_slot_buttons[5]);
  EXPECT_EQ(p.inventory_button.width, 26);
  EXPECT_EQ(ui_num_open_windows(), 2);
  // A click on slot 2 (window left 517 + 180, top 984 + 21) selects it with the inventory closed.
  pointer(517 + 180 + 5, 984 + 21 + 5);
  ui_core_mousemove(517 + 180 + 5, 984 + 21 + 5);
  ui_core_lbutton(true, 0);
  ui_core_lbutton(false, 0);
  EXPECT_EQ(player_get_hotbar_selection(player_get_unit()), 2);
  // The orbs' frame lets clicks through where no label is.
  EXPECT_TRUE(ui_core[0].ui_windows[get_window_from_id(hud_frame_window_id)].passthrough);
}

TEST_F(UiHud, HotbarHandlersRefuseForeignIdsAndStatLabelsFillTheLabelPopup) {
  unit *u = make_player();
  const std::string log = logged_lines([] {
    hotbar_left_clicked(99, false);
    ancient_mouse_over(126);
    inv_left_clicked(151, false);
  });
  EXPECT_NE(log.find("hotbar_button_id >= hotbar_button_id_start"), std::string::npos);
  EXPECT_NE(log.find("ancient_button_id < ( hotbar_ancient_id_start + num_ancient_slots )"), std::string::npos);
  EXPECT_NE(log.find("button_id == hotbar_inv_button_id"), std::string::npos);
  auto label_text = [] {
    char text[128];
    safestring_to_char(&label_popup.lines[0].text, text);
    return std::string(text);
  };
  pcd(u)->max_hit_points = 300;
  u->stats.hit_points = 200;
  hotbar_hp_label_mouse_over(0);
  EXPECT_EQ(label_text(), "Hit Points: 200/300 (67%)");
  EXPECT_EQ(selection[0].hover_kind, 3);
  hotbar_mana_label_mouse_over(0);  // no wand or staff selected
  EXPECT_EQ(label_text(), "Mana not active");
  game_style = 1;
  label_popup.num_lines = 0;
  hotbar_energy_label_mouse_over(0);  // no energy outside styles 0 and 2
  EXPECT_EQ(label_popup.num_lines, 0);
  u->level = 100;
  hotbar_exp_label_mouse_over(0);
  EXPECT_EQ(label_text(), "Maximum Level");
  // An empty ancient slot shows string 1418.
  ancient_mouse_over(121);
  EXPECT_EQ(selection[0].hover_id, 1418);
  EXPECT_EQ(selection[0].hover_kind, 2);
}

TEST(UiHotbarCounts, HalfAStackOnTheCursorLeavesTheRestInTheSlot) {
  struct row {
    int32_t stack;
    bool on_cursor;
    int32_t mode, shown;
  };
  const row rows[] = {
      {7, true, 1, 4},   // half of 7 on the cursor: 4 stay
      {1, false, 0, 0},  // a single item shows no count
      {7, true, 0, -1},  // the whole stack on the cursor: the slot is skipped
      {7, false, 0, 7},  // nothing held
      {2, true, 1, 0},   // 1 left: no count
      {12, true, 1, 6},
  };
  for (const row &r : rows)
    EXPECT_EQ(hotbar_slot_shown_count(r.stack, r.on_cursor, r.mode), r.shown) << r.stack << " " << r.mode;
}

TEST(UiStatusValues, LowStatsEnergyPercentAndTheClock) {
  EXPECT_TRUE(ui_stat_is_low(19, 100));
  EXPECT_FALSE(ui_stat_is_low(20, 100));
  EXPECT_TRUE(ui_stat_is_low(0, 8));
  EXPECT_FALSE(ui_stat_is_low(0, 0));  // no maximum: never low, no division
  struct energy_row {
    int32_t energy, maximum, percent;
  };
  for (const energy_row &r : {energy_row{1, 8, 13}, energy_row{0, 8, 0}, energy_row{8, 8, 100}, energy_row{9, 8, 100},
                              energy_row{5, 0, 0}, energy_row{-3, 8, 0}})
    EXPECT_EQ(ui_status_energy_percent(r.energy, r.maximum), r.percent) << r.energy << "/" << r.maximum;
  struct clock_row {
    int32_t hour, time, next;
    const char *text;
  };
  const clock_row clocks[] = {{0, 0, 1800, "Time: 12:00am"},       {12, 21600, 23400, "Time: 12:00pm"},
                              {13, 23400, 25200, "Time: 1:00pm"},  {13, 23850, 25200, "Time: 1:15pm"},
                              {11, 21599, 21600, "Time: 11:45am"}, {5, 10800, 10800, "Time: 5:45am"}};
  for (const clock_row &r : clocks) {
    char buf[64];
    ui_status_clock_text(r.hour, r.time, r.next, buf, (int32_t)sizeof buf);
    EXPECT_STREQ(buf, r.text);
  }
}

TEST_F(UiHud, WarningPulsesRedForLowHitPointsAndHoldsWhileAsleep) {
  unit *u = make_player();
  game_style = 0;
  pcd(u)->max_hit_points = 100;
  pcd(u)->max_hunger = pcd(u)->hunger = 100;
  pcd(u)->max_energy = pcd(u)->energy = 100;
  u->stats.hit_points = 20;
  ui_warning_process();
  EXPECT_FALSE(ui_warning_state[0].active);
  u->stats.hit_points = 19;
  pcd(u)->hunger = 10;
  for (int32_t alpha : {3, 6, 9}) {
    ui_warning_process();
    EXPECT_EQ(ui_warning_state[0].alpha, alpha);
  }
  EXPECT_TRUE(ui_warning_state[0].active);
  EXPECT_EQ(ui_warning_state[0].colour, 0xFFFF0000u);  // red wins over the hunger's yellow
  EXPECT_LE(std::fabs(ui_warning_state[0].hp_offset.x), 2.0f);
  ui_warning_state[0].alpha = 96;
  ui_warning_process();
  EXPECT_EQ(ui_warning_state[0].alpha, 96);  // held one more step, then falls
  ui_warning_process();
  EXPECT_EQ(ui_warning_state[0].alpha, 93);
  pcd(u)->sleeping = true;
  ui_warning_process();
  EXPECT_EQ(ui_warning_state[0].alpha, 72);
}

TEST_F(UiHud, WithoutAPlayerTheWarningAndTheStatusDrawNothing) {
  game_globals.client = &client[0];
  client[0].player_id = invalid_id;
  const std::string log = logged_lines([] {
    ui_warning_process();
    ui_status_draw();
  });
  EXPECT_FALSE(ui_warning_state[0].active);
  EXPECT_EQ(num_ui_verts, 0);
  EXPECT_NE(log.find("player"), std::string::npos);
}

TEST_F(UiHud, BossBarCaptionAndAZeroMaximum) {
  make_player();
  safestring name;
  safestring_create_from_char(&name, "Heart");
  ui_boss_hp_bar_set(&name, 50, 200);
  char text[64];
  safestring_to_char(&boss_bar_caption[0].caption, text);
  EXPECT_STREQ(text, "Heart (25%)");
  EXPECT_TRUE(boss_bar_caption[0].boss_bar_shown);
  ui_boss_hp_bar_set(&name, 50, 0);  // no maximum: an empty bar, no division by zero
  EXPECT_EQ(boss_bar_caption[0].boss_bar_percent, 0);
  safestring_to_char(&boss_bar_caption[0].caption, text);
  EXPECT_STREQ(text, "Heart (0%)");
  ui_boss_hp_bar_set(&name, 300, 200);  // above the maximum: not clamped
  EXPECT_EQ(boss_bar_caption[0].boss_bar_percent, 150);
}

// ---- scroll bar and blink ----

TEST_F(UiHud, ScrollBarNubDrawsAtItsEndsAndDragsWithinTheBar) {
  bar_definition_data bar{};
  ui_bar_set_definition(&bar, true, 100, 50, 226, 20, 0.0f);  // nub 26: positions over 200 pixels
  struct row {
    float position, fill_end, nub_start;
  };
  for (const row &r : {row{0.0f, 100.0f, 100.0f}, row{1.0f, 300.0f, 300.0f}, row{0.5f, 200.0f, 200.0f}}) {
    num_ui_verts = 0;
    ui_bar_draw(false, &bar, r.position);
    ASSERT_EQ(num_ui_verts, 18);  // fill, track, nub
    EXPECT_FLOAT_EQ(ui_verts[2].x, r.fill_end);
    EXPECT_FLOAT_EQ(ui_verts[12].x, r.nub_start);
    EXPECT_FLOAT_EQ(ui_verts[14].x, r.nub_start + 26.0f);
  }
  num_ui_verts = 0;
  scroll_nub_selected[0] = nullptr;
  EXPECT_FALSE(ui_bar_mousemove(120, 60));                    // nothing dragged
  EXPECT_FALSE(ui_bar_check_nub_is_selected(&bar, 127, 60));  // beside the nub
  EXPECT_FALSE(ui_bar_check_nub_is_selected(&bar, 110, 71));  // below the bar
  EXPECT_TRUE(ui_bar_check_nub_is_selected(&bar, 126, 70));   // edges count
  bar_definition_data other = bar;
  EXPECT_FALSE(ui_bar_check_nub_is_selected(&other, 110, 60));  // a second drag is refused
  struct drag {
    int32_t x;
    float position;
  };
  for (const drag &d : {drag{200, 0.5f}, drag{900, 1.0f}, drag{-40, 0.0f}, drag{150, 0.25f}}) {
    EXPECT_TRUE(ui_bar_mousemove(d.x, 0));
    EXPECT_FLOAT_EQ(bar.bar_position, d.position) << d.x;
  }
  scroll_nub_selected[0] = nullptr;
}

TEST_F(UiHud, BlinkOpensClosesAndEndsBySettingTheStoryFlag) {
  unit *u = make_player();
  pcd(u)->story_flags = 0;
  ui_blink_init();
  EXPECT_TRUE(ui_blink_is_running());
  int32_t steps = 0;
  float widest_first = 0.0f;
  while (ui_blink[0].blink_step != 0 && steps < 1000) {
    ui_blink_step();
    steps++;
    if (ui_blink[0].blink_step >= 1 && ui_blink[0].blink_step <= 2 && ui_blink[0].blink_value > widest_first)
      widest_first = ui_blink[0].blink_value;
  }
  EXPECT_EQ(steps, 30 + 30 + 15 + 15 + 10 + 30);
  EXPECT_FLOAT_EQ(widest_first, 90.0f);
  EXPECT_TRUE(pcd(u)->story_flags & 1u);
  EXPECT_TRUE(calls.messages.empty());  // set without a message
  ui_blink_init();                      // the flag is set: no blink again
  EXPECT_FALSE(ui_blink_is_running());
}

}  // namespace
