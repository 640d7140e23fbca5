// The HUD and the in-game popups as a player sees them: each drawn by the game's own ui_init and
// ui_draw on the headless device at 1920 x 1080 (one unit 3 pixels, text scale 1) from the built
// pack's sheet, font, item icons, survival tree art and tables, with client 0's player. An element
// shows when emptying its model (or its font layer), or taking away what it shows, changes the
// pixels of its box: an element drawn under a background or a frame changes nothing there.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "core/ec_config.h"
#include "core/ec_cursor.h"
#include "core/ec_strings.h"
#include "game/g_quests.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx_fixture.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/g_items_stack.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/g_player_quests.h"
#include "player/player_defs.h"
#include "support/ui_pixels.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_boss_hp_bar.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 1920, height = 1080;
constexpr float u = 3.0f;  // ui_scale_x3 at this size; ui_scale 1
constexpr int32_t meat_class = 48, ancient_class = 600, pet_class = 273, pet_buff = 63;

struct HudPixels : CombatWorld {
  unit *player = nullptr;
  pcd_data *pcd = nullptr;
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    CombatWorld::SetUp();
    clients_init();
    player = CombatWorld::player(250.5f, 10.0f);
    ASSERT_NE(player, nullptr);
    player->level = 30;
    player->world_id = 0;
    pcd = player_get_pcd(player);
    ASSERT_NE(pcd, nullptr);
    ui_pixels_new_player(player);
    for (uint8_t &s : pcd->quest_states) s = 0;
    pcd->hotbar_selection = 5;
    num_local_players = 1;
    vro_material_imports.map_display_values = ui_map_get_display_values;
    ui_pixels_start(width, height);
    buffdebuff_create_label_window();  // the buff icons' hover labels, as the game start makes
    hotbar_setup_buttons();
    hotbar = ui_pixels_window_rect(hotbar_window_id);
    ASSERT_GT(hotbar.x1, hotbar.x0);
  }
  void TearDown() override {
    player->buffdebuff_list = invalid_id;
    ui_pixels_stop();
    game_globals.client = nullptr;
    clients_init();
  }
  ui_pixel_rect hotbar{};
  // The 16 x 16 icon box of hotbar slot n and of ancient slot n, in units from the hotbar's corner.
  ui_pixel_rect hotbar_icon(int n) const { return hotbar.part(18.0f + 22.0f * (float)n, 9, 16, 16, u); }
  ui_pixel_rect ancient_icon(int n) const { return hotbar.part(152.0f + 22.0f * (float)n, 9, 16, 16, u); }
  static ui_pixel_rect box(float x, float y, float w, float h) {
    return ui_pixel_rect{(int)x, (int)y, (int)(x + w), (int)(y + h)};
  }
  static void dump(const char *name) { ui_pixels_dump(name); }
  static uint32_t item(int32_t item_class, int32_t count) { return item_new(world_main, item_class, 1, 0, count, 0); }
  static item_custom_data *custom(uint32_t id) { return item_get_custom_data(unit_from_id(id)); }
  // The player's pet buff with a stack of three summoned pets (or none).
  void pets(bool summoned) {
    player->buffdebuff_list = invalid_id;
    if (!summoned) return;
    const uint32_t at = unit_buffdebuff_add(player, pet_buff, 1, invalid_id);
    ASSERT_NE(at, invalid_id);
    uint32_t capacity = 0;
    player_get_buff_debuff_table(player, &capacity)[at].stack_size = 3;
  }
};

// ---- the hotbar and the ancient bar -------------------------------------------------------------------------------

TEST_F(HudPixels, the_hotbar_slots_show_their_icons_counts_crystal_slots_and_cooldowns) {
  pcd->inventory[0] = item(meat_class, 20);
  const uint32_t resting = pcd->inventory[2] = item(meat_class, 1);
  custom(resting)->item_flags |= item_flag_always_active;
  custom(resting)->slot_shape = 1;
  dump("hotbar");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(hotbar_icon_model), "") << "hotbar_icon_model";
  EXPECT_EQ(ui_pixels_hidden_quads(hotbar_base_model), "") << "hotbar_base_model";
  // The icons above the hotbar's frame, each in its own slot.
  EXPECT_GT(ui_pixels_model_shows(hotbar_icon_model, hotbar_icon(0)), 100);
  EXPECT_GT(ui_pixels_model_shows(hotbar_icon_model, hotbar_icon(2)), 100);
  EXPECT_EQ(ui_pixels_model_shows(hotbar_icon_model, hotbar_icon(1)), 0);
  // The count "20" of slot 0 on the text layer; a single item shows none.
  EXPECT_GT(ui_pixels_model_shows(font_model, hotbar_icon(0)), 30);
  EXPECT_EQ(ui_pixels_model_shows(font_model, hotbar_icon(2)), 0);
  // An empty crystal slot at the icon's lower left, in the overlay above the icon.
  EXPECT_GT(ui_pixels_change_shows([&] { custom(resting)->num_crystal_slots = 1; }, hotbar_icon(2)), 20);
  // The cooldown's rest in seconds over the icon.
  EXPECT_GT(ui_pixels_change_shows([&] { custom(resting)->cooldown_ticks = 600; }, hotbar_icon(2)), 30);
  EXPECT_GT(ui_pixels_model_shows(font_model, hotbar_icon(2)), 30);
}

TEST_F(HudPixels, the_ancient_slots_show_their_icons_counts_pet_counts_and_cooldowns) {
  const uint32_t ancient = pcd->ancient_bar[0] = item(ancient_class, 1);
  const uint32_t pet = pcd->ancient_bar[1] = item(pet_class, 1);
  const uint32_t stacked = pcd->ancient_bar[2] = item(meat_class, 12);
  ASSERT_NE(ancient, invalid_id);
  ASSERT_NE(pet, invalid_id);
  dump("ancient_bar");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(hotbar_icon_model), "") << "hotbar_icon_model";
  EXPECT_GT(ui_pixels_model_shows(hotbar_icon_model, ancient_icon(0)), 100);
  EXPECT_GT(ui_pixels_model_shows(hotbar_icon_model, ancient_icon(1)), 100);
  EXPECT_EQ(ui_pixels_model_shows(hotbar_icon_model, ancient_icon(3)), 0);
  // A stack's count in its slot.
  ASSERT_GE(item_get_stack_count(stacked), 2);
  EXPECT_GT(ui_pixels_model_shows(font_model, ancient_icon(2)), 30);
  // The pet count appears with the summoned pets.
  EXPECT_EQ(ui_pixels_model_shows(font_model, ancient_icon(1)), 0);
  EXPECT_GT(ui_pixels_change_shows([&] { pets(true); }, ancient_icon(1)), 20);
  EXPECT_EQ(item_get_pet_count(pet), 3);
  EXPECT_GT(ui_pixels_model_shows(font_model, ancient_icon(1)), 20);
  // The cooldown of a resting ancient.
  EXPECT_GT(ui_pixels_change_shows([&] { custom(ancient)->cooldown_ticks = 90; }, ancient_icon(0)), 30);
  pets(false);
}

// ---- the HUD buttons ------------------------------------------------------------------------------------------------

TEST_F(HudPixels, the_hud_buttons_show_inside_the_windows_their_clicks_go_to) {
  pcd->leveling_points = 2;
  pcd->survival_points = 1;
  player_set_quest_state(player, 8, 2);
  level_up_button_activate();
  survival_button_activate(0);
  ui_quest_refresh();
  dump("hud_buttons");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(level_up_model), "") << "level_up_model";
  EXPECT_EQ(ui_pixels_hidden_quads(survival_panel_model), "") << "survival_panel_model";
  EXPECT_EQ(ui_pixels_hidden_quads(quest_panel_model), "") << "quest_panel_model";
  struct button_case {
    int32_t window_id;
    uint32_t model;
  };
  const button_case cases[] = {{level_up_button_window_id, level_up_model},
                               {survival_button_window_id, survival_panel_model},
                               {quest_button_window_id, quest_panel_model}};
  for (const button_case &c : cases) {
    const ui_pixel_rect w = ui_pixels_window_rect(c.window_id);
    ASSERT_GT(w.x1, w.x0) << c.window_id;
    const int area = (w.x1 - w.x0) * (w.y1 - w.y0);
    EXPECT_GT(ui_pixels_model_shows(c.model, w), area / 2) << c.window_id;
  }
}

// The recall button's house icon shows above the HUD frame, in the box its clicks go to.
TEST_F(HudPixels, the_recall_icon_shows_above_the_hud_frame) {
  const ui_pixel_rect recall = hotbar.part(281, 8, 26.0f / u, 26.0f / u, u);
  EXPECT_GT(ui_pixels_quads_show(hotbar_base_model, (float)hotbar.x0 + 0.5f + 281 * u, (float)hotbar.y0 - 0.5f + 8 * u,
                                 recall),
            200);
}

// ---- the map --------------------------------------------------------------------------------------------------------

struct MapPixels : HudPixels {
  void SetUp() override {
    HudPixels::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(map_worlds[0].texture_data, nullptr);
    // Explored: rows 0..99 of columns 150..349 around the player at (250, 10).
    for (int y = 0; y < 100; y++)
      for (int x = 150; x < 350; x++) ui_map_plot(0, x, y, 0xFF2060C0u);
    config.map_mode = 0;
  }
  // The map's rectangle as drawn in its state.
  static ui_pixel_rect map_box(int32_t state) {
    if (state == map_state_corner) {
      const float w = ((float)width - 295.0f * u) * 0.5f - 16.0f, h = w / 2.0f;
      return box(8.0f, (float)(int)((float)height - h - 8.0f), w, h);
    }
    return box((width - 1024) / 2, (height - 512) / 2, 1024, 512);
  }
};

TEST_F(MapPixels, the_large_and_the_corner_map_show_with_the_players_ring) {
  ui_map_toggle();
  ui_map_toggle();
  ASSERT_EQ(ui_map_get_state(), map_state_large);
  const ui_pixel_rect large = map_box(map_state_large);
  // The player's column is drawn in the middle, its row 10 near the top, 2 pixels a map pixel.
  const ui_pixel_rect ring = box((float)large.x0 + 512 - 8, (float)large.y0 + 10 * 2 - 10, 20, 20);
  EXPECT_GT(ui_pixels_model_shows(map_worlds[0].map_model, large), 100 * 200 * 4 / 2);
  EXPECT_GT(ui_pixels_change_shows([] { ui_process_map(true, true); }, ring), 40);
  // The frame, four pixels around it.
  EXPECT_GT(ui_pixels_model_shows(map_frame_model, box((float)large.x0 - 4, (float)large.y0, 4, 512)), 1000);
  dump("map_large");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(map_worlds[0].map_model), "") << "map_worlds[0].map_model";

  ui_map_toggle();
  ASSERT_EQ(ui_map_get_state(), map_state_corner);
  ui_process_map(true, true);
  const ui_pixel_rect corner = map_box(map_state_corner);
  EXPECT_GT(ui_pixels_model_shows(map_worlds[0].minimap_model, corner), 1000);
  EXPECT_GT(ui_pixels_model_shows(map_frame_model, box(4, (float)corner.y0, 4, 100)), 200);
  // The ring in the middle of the corner map, at its row near the top (about one pixel a map pixel).
  const float zoom = (float)(corner.x1 - corner.x0) / 512.0f;
  const float cx = (float)corner.x0 + 256.0f * zoom, cy = (float)corner.y0 + 10.0f * zoom;
  for (int i = 0; i < 4; i++) ui_map_toggle();  // round again: opened anew, uploaded without icons
  ASSERT_EQ(ui_map_get_state(), map_state_corner);
  EXPECT_GT(ui_pixels_change_shows([] { ui_process_map(true, true); }, box(cx - 8, cy - 8, 16, 16)), 10);
  dump("map_corner");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(map_worlds[0].minimap_model), "") << "map_worlds[0].minimap_model";
}

// ---- the popups -----------------------------------------------------------------------------------------------------

TEST_F(HudPixels, the_level_up_popup_shows_its_panel_buttons_and_texts) {
  pcd->leveling_points = 3;
  level_up_popup_activate(0);
  ASSERT_EQ(level_up_popup_mode(), level_up_mode_popup);
  const ui_pixel_rect popup = ui_pixels_window_rect(level_up_popup_window_id);
  ASSERT_GT(popup.x1, popup.x0);
  dump("level_up");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(level_up_model), "") << "level_up_model";
  EXPECT_GT(ui_pixels_model_shows(level_up_model, popup.part(2, 2, 132, 60, u)), 10000);
  // The texts: the points left above, the stat lines, the captions of accept and cancel.
  EXPECT_GT(ui_pixels_model_shows(font_model, popup.part(0, 9, 136, 8, u)), 50);
  EXPECT_GT(ui_pixels_model_shows(font_model, popup.part(0, 22, 57, 24, u)), 100);
  EXPECT_GT(ui_pixels_model_shows(font_model, popup.part(4, 63, 64, 9, u)), 30);
  // The plus and minus buttons above the panel, the first plus going dim once the points are placed.
  const float L = ((float)width - 136 * u) * 0.5f, T = ((float)height - 76 * u) * 0.5f;
  const ui_pixel_rect plus0 = popup.part(61, 22, 6, 6, u), minus0 = popup.part(61 + 6 + 4.0f / u, 22, 6, 6, u);
  EXPECT_GT(ui_pixels_quads_show(level_up_model, L + 61 * u, T + 22 * u, plus0), 100);
  EXPECT_GT(ui_pixels_quads_show(level_up_model, L + 61 * u + 18 + 4, T + 22 * u, minus0), 100);
  EXPECT_GT(ui_pixels_change_shows(
                [] {
                  for (int i = 0; i < 3; i++) level_up_plus_left_clicked(level_up_plus_id_start, false);
                },
                plus0),
            20);
  level_up_popup_close();
}

TEST_F(HudPixels, the_survival_tree_shows_its_panel_nodes_and_texts) {
  pcd->survival_points = 1;
  ui_survival_panel_activate();
  ASSERT_EQ(ui_survival_panel_mode(), survival_mode_panel);
  const ui_pixel_rect panel = ui_pixels_window_rect(survival_panel_window_id);
  ASSERT_GT(panel.x1, panel.x0);
  dump("survival");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(survival_panel_model), "") << "survival_panel_model";
  EXPECT_EQ(ui_pixels_hidden_quads(survival_icon_model), "") << "survival_icon_model";
  EXPECT_GT(ui_pixels_model_shows(survival_panel_model, panel.part(2, 2, 160, 190, u)), 20000);
  // Page 0's node 0 (column 0, row 0) and node 10 (column 3, row 0): icon and frame above the
  // panel.
  EXPECT_GT(ui_pixels_model_shows(survival_icon_model, panel.part(13, 30, 20, 20, u)), 500);
  EXPECT_GT(ui_pixels_model_shows(survival_icon_model, panel.part(103, 30, 20, 20, u)), 500);
  // The link down from node 0, under its icon.
  EXPECT_GT(ui_pixels_model_shows(survival_panel_model, panel.part(19, 50, 8, 11, u)), 50);
  // The page title, the rank and points line and the page number.
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(6, 7, 152, 8, u)), 50);
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(6, 17, 152, 8, u)), 50);
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(16, 182, 132, 8, u)), 50);
  // The popup of node 0, beside the cursor on the node: its frame above the panel and the icons,
  // its title above the frame.
  const ui_pixel_rect node0 = panel.part(13, 30, 20, 20, u);
  cursor_positions[0] = ivector2d{(node0.x0 + node0.x1) / 2, (node0.y0 + node0.y1) / 2};
  ui_survival_fill_popup(0);
  const ui_pixel_rect popup = box((float)cursor_positions[0].x + 8, (float)cursor_positions[0].y, 100, 40);
  dump("survival_popup");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(popup_model), "") << "popup_model";
  EXPECT_GT(ui_pixels_model_shows(popup_model, popup), 100 * 40 / 2);
  EXPECT_GT(ui_pixels_model_shows(font_top_model, popup), 50);
  ui_clear_popup();
  ui_survival_panel_close();
}

TEST_F(HudPixels, the_quest_dialog_shows_its_panel_text_objectives_and_reward) {
  player_set_quest_state(player, 8, 2);
  ui_quest_refresh();
  ui_quest_open();
  ASSERT_EQ(ui_quest_dialog_state(), 2);
  const ui_pixel_rect dialog = ui_pixels_window_rect(quest_dialog_window_id);
  ASSERT_GT(dialog.x1, dialog.x0);
  const float q = 4.0f;  // the dialog's unit: 4 x the text scale
  dump("quest_dialog");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(quest_panel_model), "") << "quest_panel_model";
  EXPECT_GT(ui_pixels_model_shows(quest_panel_model, dialog.part(2, 2, 132, 58, q)), 10000);
  // The quest's text from the column's corner, the OK caption on its face.
  EXPECT_GT(ui_pixels_model_shows(font_model, dialog.part(9, 9, 120, 20, q)), 200);
  EXPECT_GT(ui_pixels_model_shows(font_model, dialog.part(36, 63, 64, 9, q)), 30);
  ui_quest_dialog_close();

  // A ready quest with a reward item: its icon in the middle of the band above the text.
  int32_t ready = -1;
  for (int32_t quest = 0; quest < 56 && ready < 0; quest++)
    if (quest_get_reward_item_class(quest) != -1) ready = quest;
  ASSERT_GE(ready, 0);
  for (uint8_t &s : pcd->quest_states) s = 0;
  player_set_quest_state(player, ready, quest_state_complete);
  ui_quest_refresh();
  ui_quest_open();
  ASSERT_EQ(ui_quest_dialog_state(), 2);
  dump("quest_reward");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(quest_reward_model), "") << "quest_reward_model";
  EXPECT_GT(ui_pixels_model_shows(quest_reward_model, dialog.part(60, 20, 16, 16, q)), 300);
  ui_quest_dialog_close();
}

TEST_F(HudPixels, the_story_log_shows_its_panel_title_and_page) {
  ui_story_log_activate();
  ASSERT_TRUE(ui_story_log_is_open());
  const ui_pixel_rect panel = ui_pixels_window_rect(story_log_window_id);
  ASSERT_GT(panel.x1, panel.x0);
  dump("story_log");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(story_log_model), "") << "story_log_model";
  EXPECT_GT(ui_pixels_model_shows(story_log_model, panel.part(2, 2, 160, 190, u)), 20000);
  // The two page arrows above the panel.
  for (float x : {5.0f, 150.0f})
    EXPECT_GT(ui_pixels_quads_show(story_log_model, (float)panel.x0 + x * u, (float)panel.y0 + 180 * u,
                                   panel.part(x, 180, 9, 9, u)),
              100)
        << x;
  // The title, the page line and the grey line of a page not found.
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(6, 7, 152, 8, u)), 50);
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(16, 182, 132, 8, u)), 50);
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(0, 30, 164, 150, u)), 100);
  ui_story_log_close();
}

TEST_F(HudPixels, the_achievements_panel_shows_its_rows_marks_and_texts) {
  ui_achievement_panel_toggle();
  ASSERT_TRUE(achievement_panel_is_open());
  const ui_pixel_rect panel = ui_pixels_window_rect(achievement_panel_window_id);
  ASSERT_GT(panel.x1, panel.x0);
  dump("achievements");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(achievement_panel_model), "") << "achievement_panel_model";
  EXPECT_GT(ui_pixels_model_shows(achievement_panel_model, panel.part(2, 2, 160, 190, u)), 20000);
  // Row 0's mark (7, 26) above the panel: it changes when the achievement is complete; then its
  // name and points.
  const ui_pixel_rect mark = panel.part(7, 26, 17, 20, u);
  EXPECT_GT(ui_pixels_quads_show(achievement_panel_model, (float)panel.x0 + 7 * u, (float)panel.y0 + 26 * u, mark),
            300);
  EXPECT_GT(ui_pixels_change_shows([&] { pcd->achievement_states[0] = 1; }, mark), 100);
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(29, 25, 130, 22, u)), 100);
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(6, 25, 19, 22, u)), 10);
  // The title and the points line.
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(6, 7, 152, 18, u)), 100);
  achievement_panel_close();
}

TEST_F(HudPixels, the_achievement_banner_shows_sliding_in_and_shown_with_its_texts) {
  banner_achievement_data &b = banner_achievement[0];
  for (int32_t &e : b.queue) e = invalid_id;
  b.queue[0] = 2;
  b.queue_count = 1;
  b.show_timer = 180;
  const float c = 4.0f;  // 4 x ui_scale
  const float top = std::round((float)height * 0.18f) - 0.5f;
  const ui_pixel_rect banner = box(std::round(((float)width - 288 * c) / 2) - 0.5f, top, 288 * c, 37 * c);
  // Sliding in: both ends, 100 texels each, meet in the middle.
  b.state = banner_state_slide_in;
  b.slide_offset = 100.0f;
  EXPECT_GT(ui_pixels_model_shows(achievement_banner_model, box(width / 2 - 300, top, 600, 37 * c)), 20000);
  // Shown: the whole banner, the achievement's name and its points in yellow above it.
  b.state = banner_state_shown;
  dump("banner");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(achievement_banner_model), "") << "achievement_banner_model";
  EXPECT_GT(ui_pixels_model_shows(achievement_banner_model, banner), 60000);
  EXPECT_GT(ui_pixels_model_shows(font_model, banner.part(44, 4, 200, 22, c)), 200);
  EXPECT_GT(ui_pixels_model_shows(font_model, banner.part(245, 4, 19, 22, c)), 10);
  b = banner_achievement_data{};
}

// ---- the boss bar and the blink -------------------------------------------------------------------------------------

TEST_F(HudPixels, the_boss_bar_shows_its_health_and_caption_at_the_top) {
  safestring name;
  safestring_create_from_char(&name, "Boss");
  ui_boss_hp_bar_set(&name, 40, 100);
  const float left = std::round(((float)width - 640.0f) / 2.0f) - 0.5f;
  const ui_pixel_rect bar = box(left, 8.5f, 640, 45);
  dump("boss_bar");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(boss_bar_model), "") << "boss_bar_model";
  EXPECT_GT(ui_pixels_model_shows(boss_bar_model, bar), 640 * 45 / 2);
  // The health part and the lost part differ: the bar at 40 % against the bar at 90 %.
  EXPECT_GT(ui_pixels_change_shows([&] { ui_boss_hp_bar_set(&name, 90, 100); }, box(left + 300, 20, 200, 20)), 2000);
  // "Boss (90%)" at scale 2 on the top text layer, over the middle of the bar.
  EXPECT_GT(ui_pixels_model_shows(font_top_model, box(width / 2 - 100, 8, 200, 45)), 200);
  ui_boss_hp_bar_hide();
}

TEST_F(HudPixels, the_blink_darkens_the_top_and_bottom_of_the_view) {
  // Lids 60 pixels above and below the middle: dark red over the black frame at the top, and the
  // HUD at the bottom under the lower lid.
  ui_blink[0] = ui_blink_data{2, 60.0f, 0.0f, 10};
  dump("blink");
  // (The lid darkens from black at the top edge to a dark red at its rim: below row 200 it is
  // lighter than the frame by more than a rounding step.)
  EXPECT_GT(ui_pixels_model_shows(blink_model, box(0, 200, width, 300)), width * 300 * 9 / 10);
  EXPECT_GT(ui_pixels_model_shows(blink_model, hotbar), (hotbar.x1 - hotbar.x0) * (hotbar.y1 - hotbar.y0) / 2);
  ui_blink[0] = ui_blink_data{};
}

}  // namespace
