// The inventory with the bank panel beside it on the headless device at 1920 x 1080: the bank's
// panel, its slot frames and page arrows and the inventory's bag cells, drawn over a cleared frame
// from a sheet whose pieces have colours of their own, read back where the layout puts them.
#include <vector>

#include "combat/combat_fixture.h"
#include "gfx/vro_model.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_storage.h"
#include "ui/ui_picture_sheet.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 1920, height = 1080;
using namespace ui_picture;

// A white sheet: the bank panel green, its slot frames and the bag cells red, the dimmed left
// arrow yellow and the active right arrow magenta.
std::vector<uint32_t> make_sheet() {
  return ui_picture::sheet_with({{piece_storage_panel, green},
                                 {piece_bank_slot, red},
                                 {131, red},
                                 {piece_arrow_left_dim, yellow},
                                 {piece_arrow_right, magenta}});
}

struct StoragePicture : CombatWorld {
  void SetUp() override {
    CombatWorld::SetUp();
    clients_init();
    unit *p = CombatWorld::player(250.5f, 10.0f);
    ASSERT_NE(p, nullptr);
    p->level = 30;
    pcd_data *pcd = player_get_pcd(p);
    ASSERT_NE(pcd, nullptr);
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    for (uint32_t &s : pcd->bank) s = invalid_id;
    pcd->num_banking_slots = start_banking_slots;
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

TEST_F(StoragePicture, the_bank_beside_the_inventory_reads_back_where_the_layout_puts_it) {
  ASSERT_TRUE(gfx().ready);
  ui_picture::start(width, height, make_sheet());
  vro_model_safe_new(&inventory_frame_model, ui_gfx.ui_material, max_inventory_vertices);
  vro_model_safe_new(&inventory_overlay_model, ui_gfx.ui_panel_material, max_inv_overlay_vertices);
  vro_model_safe_new(&banker_panel_model, ui_gfx.ui_material, max_banker_panel_vertices);
  vro_model_safe_new(&banker_overlay_model, ui_gfx.ui_panel_material, max_banker_overlay_vertices);

  screen_size = ivector2d{width, height};
  num_views = 1;
  ui_set_scale_from_resolution(width, height);  // one unit 3 pixels
  inventory_panel[0] = inventory_panel_data{};
  inventory_panel[0].visible = true;
  banker[0] = banker_panel_data{};
  banker[0].banker_visible = true;
  banker[0].num_pages = 2;
  ui_font_reset();
  ui_inventory_draw();
  ui_banker_draw();
  ui_font_reset();  // the texts are not part of this picture

  const std::vector<uint32_t> pixels = ui_picture::render(width, height);
  auto at = [&](int x, int y) { return gfx_pixel(pixels, width, height, x, y); };
  // Bank origin: x0 = round((1920 - (684 + 354 + 4)) / 2) - 0.5 = 438.5, y0 = round(1080 - 96 -
  // 480 - 4) - 0.5 = 499.5; the panel spans 438.5..792.5 x 499.5..979.5.
  EXPECT_TRUE(is_green(at(600, 520)));
  EXPECT_TRUE(is_green(at(440, 700)));
  EXPECT_TRUE(is_green(at(791, 700)));
  EXPECT_TRUE(is_background(at(437, 700)));
  EXPECT_TRUE(is_background(at(600, 498)));
  EXPECT_TRUE(is_background(at(600, 981)));
  // Slot frame k at (5 + 22c, 15 + 22r) units, 60 pixels: slot 0 453.5..513.5 x 544.5..604.5,
  // slot 29 717.5..777.5 x 874.5..934.5; the panel shows between slots 0 and 1.
  EXPECT_TRUE(is_red(at(483, 574)));
  EXPECT_TRUE(is_red(at(747, 904)));
  EXPECT_TRUE(is_red(at(455, 546)));
  EXPECT_TRUE(is_green(at(516, 574)));
  EXPECT_TRUE(is_green(at(483, 541)));
  // Page 0 of 2: the left arrow dimmed at 453.5..480.5, the right one active at 750.5..777.5,
  // both 937.5..964.5 high.
  EXPECT_TRUE(is_yellow(at(467, 951)));
  EXPECT_TRUE(is_magenta(at(764, 951)));
  EXPECT_TRUE(is_green(at(467, 970)));
  // The inventory starts 4 pixels right of the bank: x0 = 796.5, y0 = 340.5; its first bag cell
  // of the bottom row at 811.5..871.5 x 904.5..964.5.
  EXPECT_TRUE(is_background(at(794, 700)));
  EXPECT_TRUE(is_white(at(800, 700)));
  EXPECT_TRUE(is_red(at(841, 934)));
  EXPECT_TRUE(is_white(at(800, 345)));

  for (uint32_t *id : {&inventory_frame_model, &inventory_overlay_model, &banker_panel_model, &banker_overlay_model})
    vro_model_safe_free(id);
  ui_picture::stop();
}

}  // namespace
