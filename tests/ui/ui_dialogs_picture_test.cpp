// The quest dialog, the story log, the achievements panel and the survival tree on the headless
// device, for the item fixture's player: each opened as a player opens it, drawn by its own drawing
// over a sheet whose backgrounds have colours of their own, read back and compared with the frame
// drawn with its model emptied, and with its texts emptied.
#include <vector>

#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_quests.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/ui_defs.h"
#include "ui/ui_panel_fixture.h"
#include "ui_picture_pixels.h"
#include "ui_picture_sheet.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

// Opens four panels one after another and checks that each shows its background and texts inside
// its own window. The fixture fills the definition tables and the player's progress that the
// panels read. For each panel the test initialises it, opens it, compares its frames in
// expect_shown(), then closes it and draws once more so that nothing of it is left for the next.
// Frames are compared in pairs that differ in one thing, the model or the texts, so a changed
// pixel can be put down to that thing.
constexpr int width = 960, height = 540;
// Piece numbers on the interface sheet; the test paints the first red and the second green to tell
// the backgrounds apart.
constexpr int32_t tall_background = 145, quest_background = 78;

struct DialogsPicture : ItemWorld {
  // The global definition pointers point into these vectors, so they must not be resized once
  // SetUp has set the pointers.
  std::vector<achievement_definition_data> achievement_rows;
  std::vector<story_definition_data> pages;
  std::vector<quest_definition_data> quest_rows;
  void SetUp() override {
    ItemWorld::SetUp();
    string_definitions = ui_numbered_strings().data();
    num_string_definitions = ui_num_numbered_strings;
    achievement_rows.assign(num_achievements, achievement_definition_data{});
    // Names, descriptions and the quest texts below are numbers of strings in the numbered table
    // set above.
    for (int32_t i = 0; i < num_achievements; i++) {
      achievement_rows[(size_t)i].name_string = 100 + i;
      achievement_rows[(size_t)i].desc_string = 200 + i;
      achievement_rows[(size_t)i].points = 5;
    }
    achievement_definitions = achievement_rows.data();
    num_achievement_definitions = num_achievements;
    pages.assign(num_story_types, story_definition_data{});
    const std::u16string text = u"The first page of the story.";
    // Every page gets the same 28 characters; the length is stored apart from the text, so both
    // must be set.
    for (story_definition_data &p : pages) {
      p.text.length = (int32_t)text.size();
      for (size_t i = 0; i < text.size(); i++) p.text.text[i] = text[i];
    }
    story_definitions = pages.data();
    num_story_definitions = num_story_types;
    quest_rows.assign(num_quests, quest_definition_data{});
    for (int32_t q = 0; q < num_quests; q++) {
      quest_definition_data &r = quest_rows[(size_t)q];
      r.title = 500 + q;
      r.text = 700 + q;
      r.num_objectives = 1;
      r.obj_text_1 = r.obj_text_2 = r.obj_text_3 = 600 + q;
      r.obj_text_1c = r.obj_text_2c = r.obj_text_3c = -1;
      r.complete_text = -1;
      r.reward = -1;
    }
    quest_definitions = quest_rows.data();
    num_quest_definitions = num_quests;
    pcd_data *pcd = player_get_pcd(player);
    // Quest and achievement progress starts from zero whatever the item fixture gave the player,
    // while every story flag is set so the log has pages to show.
    for (uint8_t &s : pcd->quest_states) s = 0;
    for (uint32_t &s : pcd->achievement_states) s = 0;
    pcd->story_flags = 0xFFFFFFFFu;
    client[0].game_state = game_state_playing;
    num_views = 1;
    screen_size = ivector2d{width, height};
  }
  void TearDown() override {
    // Resets the core first, so no window is still open when the tables it shows are taken away,
    // even if an assertion ended the test early.
    ui_core_init();
    achievement_definitions = nullptr;
    num_achievement_definitions = 0;
    story_definitions = nullptr;
    num_story_definitions = 0;
    quest_definitions = nullptr;
    num_quest_definitions = 0;
    ItemWorld::TearDown();
  }
  // Returns null when no such window is open. The used flag is tested too, so an id left in a free
  // slot can't match.
  static const ui_window_slot *window(int32_t id) {
    for (const ui_window_slot &w : ui_core[0].ui_windows)
      if (w.used && w.window_id == id) return &w;
    return nullptr;
  }
  // The panel's frame drawn by draw(), with its model or its texts emptied when asked.
  static std::vector<uint32_t> frame(void (*draw)(), uint32_t model, bool with_model, bool with_texts) {
    // Drops texts left from the frame before, as draw() adds its own.
    ui_font_reset();
    draw();
    // Emptied after draw(), so the texts are laid out just as in the full frame and the model is
    // the one difference.
    if (!with_model) vro_model_reset_vertices(model);
    // This second reset removes the texts draw() has just queued, before ui_font_draw() can put
    // them on the screen.
    if (!with_texts) ui_font_reset();
    ui_font_draw();
    return ui_picture::render(width, height);
  }
  // The background and the texts of an open panel show inside its window and nowhere else.
  static void expect_shown(int32_t window_id, void (*draw)(), uint32_t model, int32_t background_piece,
                           bool (*colour)(uint32_t)) {
    const ui_window_slot *w = window(window_id);
    // A failure here leaves this helper but not the test that called it, which goes on to the next
    // panel.
    ASSERT_NE(w, nullptr) << window_id;
    const std::vector<uint32_t> all = frame(draw, model, true, true), no_model = frame(draw, model, false, true),
                                no_texts = frame(draw, model, true, false);
    const int area = (w->right - w->left) * (w->bottom - w->top);
    const ui_pixels::frame_pair m{all, no_model, width, height}, t{all, no_texts, width, height};
    // The bounds of changed() are inclusive, hence the - 1 on the right and bottom.
    EXPECT_GT(m.changed(w->left, w->top, w->right - 1, w->bottom - 1), area / 2) << window_id;
    // Equal counts for the whole frame and for the window grown by one pixel mean the model
    // changes nothing beyond that border.
    EXPECT_EQ(m.changed(0, 0, width - 1, height - 1), m.changed(w->left - 1, w->top - 1, w->right, w->bottom))
        << window_id;
    EXPECT_GT(t.changed(w->left, w->top, w->right - 1, w->bottom - 1), 200) << window_id;
    // Counted in the frame without texts, so glyphs don't hide the background. A quarter of the
    // area is enough, as other pieces may be drawn over it.
    int coloured = 0;
    for (int y = w->top; y < w->bottom; y++)
      for (int x = w->left; x < w->right; x++) coloured += colour(gfx_pixel(no_texts, width, height, x, y));
    EXPECT_GT(coloured, area / 4) << "piece " << background_piece;
  }
};

TEST_F(DialogsPicture, TheQuestDialogStoryLogAchievementsAndSurvivalTreeShowTheirPictures) {
  ASSERT_TRUE(gfx().ready);
  using namespace ui_picture;
  start(width, height, sheet_with({{tall_background, red}, {quest_background, green}}));
  // Uses the interface sheet's texture, so it comes after start(); the test frees it itself before
  // stop().
  vro_material_safe_new(&ui_gfx.item_icon_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 3);
  ui_set_scale_from_resolution(width, height);
  ui_core_init();
  ui_quest_image_init();
  ui_story_log_image_init();
  ui_achievement_image_init();
  ui_quest_init();
  ui_story_log_init();
  ui_achievement_init();
  achievements_enabled = true;

  player_set_quest_state(player, 8, 1);  // a new quest: the dialog offers it
  ui_quest_open();
  // Makes sure the quest dialog is what opened, before its picture is judged.
  ASSERT_EQ(ui_quest_dialog_state(), quest_ui_state_dialog);
  expect_shown(quest_dialog_window_id, ui_quest_draw, quest_panel_model, quest_background, is_green);
  ui_quest_dialog_close();
  ui_quest_draw();  // a closed dialog's next frame empties its model

  ui_story_log_activate();
  ASSERT_TRUE(ui_story_log_is_open());
  expect_shown(story_log_window_id, ui_story_log_draw, story_log_model, tall_background, is_red);
  ui_story_log_close();
  // Drawn once after closing, as with the quest dialog, so the log's model is empty before the
  // achievements are drawn.
  ui_story_log_draw();

  ui_achievement_panel_toggle();
  ASSERT_TRUE(achievement_panel_is_open());
  expect_shown(achievement_panel_window_id, achievement_panel_draw, achievement_panel_model, tall_background, is_red);
  achievement_panel_close();
  achievement_panel_draw();

  // The survival tree: its background and node frames on the interface sheet, its node icons on a
  // sheet of their own (white here).
  const std::vector<uint32_t> icons(1024 * 512, white);
  ui_survival_image_init();
  // The order matters: the material needs the texture's id, and the models need their materials.
  // Background and icons have a model each, so either can be emptied alone.
  vro_texture_safe_new_from_raw(&survival_texture, icons.data(), 1024, 512);
  vro_material_safe_new(&survival_material, material_type_ui, survival_texture, 4);
  vro_model_safe_new(&survival_panel_model, ui_gfx.ui_material, max_survival_panel_vertices);
  vro_model_safe_new(&survival_icon_model, survival_material, max_survival_icon_vertices);
  pcd_data *pcd = player_get_pcd(player);
  // The player's progress and the game style are set before the toggle, and the mode is then
  // checked, so the pictures below are known to be of the open panel.
  pcd->quest_states[7] = 1;
  pcd->survival_points = 2;
  game_style = 0;
  ui_survival_panel_toggle();
  ASSERT_EQ(ui_survival_panel_mode(), survival_mode_panel);
  expect_shown(survival_panel_window_id, survival_button_draw, survival_panel_model, tall_background, is_red);
  {
    // The node icons show over the background.
    const ui_window_slot *w = window(survival_panel_window_id);
    // Both frames leave the texts out and keep the background, so the icon model accounts for the
    // whole difference.
    const std::vector<uint32_t> all = frame(survival_button_draw, survival_icon_model, true, false),
                                no_icons = frame(survival_button_draw, survival_icon_model, false, false);
    const ui_pixels::frame_pair f{all, no_icons, width, height};
    EXPECT_GT(f.changed(w->left, w->top, w->right - 1, w->bottom - 1), 1000);
  }
  ui_survival_panel_close();
  // Draws the closed panel once more while its models still exist; they are freed next.
  survival_button_draw();
  ui_survival_free();

  ui_quest_free();
  ui_story_log_free();
  ui_achievement_free();
  vro_material_safe_free(&ui_gfx.item_icon_material);
  stop();
}

}  // namespace
