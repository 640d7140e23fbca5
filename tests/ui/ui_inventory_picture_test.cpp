// The inventory panel on the headless device: its background, bag cells and ring lock, drawn
// over a cleared frame from a sheet whose pieces have colours of their own, read back where the
// layout puts them.
#include <vector>

#include "combat/combat_fixture.h"
#include "gfx/vro_model.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_inventory.h"
#include "ui/ui_picture_sheet.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 256, height = 300;
using namespace ui_picture;

// A white sheet with the bag cell piece red and the ring lock piece green.
std::vector<uint32_t> make_sheet() { return ui_picture::sheet_with({{131, red}, {31, green}}); }

struct InventoryPicture : CombatWorld {
  void SetUp() override {
    CombatWorld::SetUp();
    clients_init();
    unit *p = CombatWorld::player(250.5f, 10.0f);
    ASSERT_NE(p, nullptr);
    p->level = 10;  // below 25: the second ring slot shows its lock
    pcd_data *pcd = player_get_pcd(p);
    ASSERT_NE(pcd, nullptr);
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    pcd->mouse_item_id = invalid_id;
    client[0].player_id = p->id;
    game_globals.client = &client[0];
  }
  void TearDown() override {
    game_globals.client = nullptr;
    clients_init();
    CombatWorld::TearDown();
  }
};

TEST_F(InventoryPicture, the_bag_cells_and_the_lock_read_back_where_the_layout_puts_them) {
  ASSERT_TRUE(gfx().ready);
  ui_picture::start(width, height, make_sheet());
  vro_model_safe_new(&inventory_frame_model, ui_gfx.ui_material, max_inventory_vertices);
  vro_model_safe_new(&inventory_overlay_model, ui_gfx.ui_panel_material, max_inv_overlay_vertices);

  screen_size = ivector2d{width, height};
  num_views = 1;
  ui_scale = 1.0f / 3.0f;  // one sheet pixel to one screen pixel
  ui_scale_x3 = 1.0f;
  inventory_panel[0] = inventory_panel_data{};
  inventory_panel[0].visible = true;
  ui_font_reset();
  ui_inventory_draw();
  ui_font_reset();  // the texts are not part of this picture

  const std::vector<uint32_t> pixels = ui_picture::render(width, height);
  auto at = [&](int x, int y) { return gfx_pixel(pixels, width, height, x, y); };
  // Origin: x0 = round((256 - 228) / 2) - 0.5 = 13.5, y0 = round(300 - 32 - 213 - 4) - 0.5 = 50.5;
  // the background spans 13.5..241.5 x 50.5..263.5.
  for (int x : {15, 128, 240}) EXPECT_TRUE(is_white(at(x, 100))) << x;
  EXPECT_TRUE(is_background(at(12, 100)));
  EXPECT_TRUE(is_background(at(243, 100)));
  EXPECT_TRUE(is_background(at(128, 49)));
  EXPECT_TRUE(is_background(at(128, 265)));
  // Bag cell of row r, column c: x0 + 5 + 22c, y0 + 188 - 22r, 20 square: bottom left at
  // 18.5..38.5 x 238.5..258.5, top right at 216.5..236.5 x 172.5..192.5; white gaps between.
  EXPECT_TRUE(is_red(at(28, 248)));
  EXPECT_TRUE(is_red(at(226, 182)));
  EXPECT_TRUE(is_red(at(50, 226)));  // row 1, column 1: 40.5..60.5 x 216.5..236.5
  EXPECT_TRUE(is_white(at(39, 248)));
  EXPECT_TRUE(is_white(at(28, 237)));
  EXPECT_TRUE(is_white(at(28, 260)));
  // The lock over the second ring slot: x0 + 11.5 .. + 18.5, y0 + 70 .. + 78.
  EXPECT_TRUE(is_green(at(28, 124)));
  EXPECT_TRUE(is_white(at(28, 118)));
  EXPECT_TRUE(is_white(at(34, 124)));

  for (uint32_t *id : {&inventory_frame_model, &inventory_overlay_model}) vro_model_safe_free(id);
  ui_picture::stop();
}

}  // namespace
