// The HUD buttons stacked at the top right on the headless device: the level-up, survival and quest
// buttons drawn by their own drawing for the item fixture's player over a sheet with each button's
// piece in a colour of its own, read back, and each button's box compared with the frame drawn
// with that button's model emptied. Each icon shows inside the window its clicks go to.
#include <vector>

#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_quests.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_survival.h"
#include "ui_picture_pixels.h"
#include "ui_picture_sheet.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 960, height = 540;
constexpr int32_t level_up_piece = 122, survival_piece = 144, quest_piece = 83;

struct HudButtonsPicture : ItemWorld {
  void SetUp() override {
    ItemWorld::SetUp();
    pcd_data *pcd = player_get_pcd(player);
    for (uint8_t &s : pcd->quest_states) s = 0;
    player_set_quest_state(player, 8, 2);  // one quest under way: the quest button shows
    client[0].game_state = game_state_playing;
    num_views = 1;
    screen_size = ivector2d{width, height};
  }
  void TearDown() override {
    ui_core_init();
    ItemWorld::TearDown();
  }
  static std::vector<uint32_t> frame(uint32_t emptied_model) {
    ui_font_reset();
    level_up_draw();
    survival_button_draw();
    ui_quest_draw();
    if (emptied_model != invalid_id) vro_model_reset_vertices(emptied_model);
    ui_font_draw();
    return ui_picture::render(width, height);
  }
  static const ui_window_slot *window(int32_t id) {
    for (const ui_window_slot &w : ui_core[0].ui_windows)
      if (w.used && w.window_id == id) return &w;
    return nullptr;
  }
};

TEST_F(HudButtonsPicture, EachButtonShowsInsideItsOwnWindow) {
  ASSERT_TRUE(gfx().ready);
  using namespace ui_picture;
  start(width, height, sheet_with({{level_up_piece, red}, {survival_piece, green}, {quest_piece, yellow}}));
  ui_set_scale_from_resolution(width, height);  // u = 1.5: buttons 30 square
  ui_core_init();
  level_up_image_init();
  ui_survival_image_init();
  ui_quest_image_init();
  vro_model_safe_new(&level_up_model, ui_gfx.ui_material, max_level_up_panel_vertices);
  vro_model_safe_new(&survival_panel_model, ui_gfx.ui_material, max_survival_panel_vertices);
  vro_model_safe_new(&quest_panel_model, ui_gfx.ui_material, max_quest_panel_vertices);
  ui_quest_refresh();
  level_up_button_activate();
  survival_button_activate(0);

  const std::vector<uint32_t> with = frame(invalid_id);
  struct button_case {
    int32_t window_id;
    uint32_t model;
    bool (*colour)(uint32_t);
  };
  const button_case cases[] = {{level_up_button_window_id, level_up_model, is_red},
                               {survival_button_window_id, survival_panel_model, is_green},
                               {quest_button_window_id, quest_panel_model, is_yellow}};
  for (const button_case &c : cases) {
    const ui_window_slot *w = window(c.window_id);
    ASSERT_NE(w, nullptr) << c.window_id;
    const std::vector<uint32_t> without = frame(c.model);
    const ui_pixels::frame_pair f{with, without, width, height};
    // The icon fills its window and nothing outside it changes with its model.
    const int inside = f.changed(w->left + 1, w->top + 1, w->right - 2, w->bottom - 2);
    EXPECT_EQ(inside, (w->right - w->left - 2) * (w->bottom - w->top - 2)) << c.window_id;
    EXPECT_EQ(f.changed(0, 0, width - 1, height - 1) - f.changed(w->left - 1, w->top - 1, w->right, w->bottom), 0)
        << c.window_id;
    EXPECT_TRUE(c.colour(gfx_pixel(with, width, height, (w->left + w->right) / 2, (w->top + w->bottom) / 2)));
  }
  // Stacked 8 apart from the top: 8, 46 and 84.
  EXPECT_EQ(window(level_up_button_window_id)->top, 8);
  EXPECT_EQ(window(survival_button_window_id)->top, 46);
  EXPECT_EQ(window(quest_button_window_id)->top, 84);

  for (uint32_t *id : {&level_up_model, &survival_panel_model, &quest_panel_model}) vro_model_safe_free(id);
  stop();
}

}  // namespace
