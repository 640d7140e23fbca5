// The vendor panel beside the inventory panel on the headless device at 1920 x 1080: both
// backgrounds with the 4-pixel gap between them, the dimmed page arrows of a one-page stock, and
// the row whose price is above the player's gold drawn in red, read back where the layout puts
// them.
#include <vector>

#include "gfx/vro_model.h"
#include "items/g_items_create.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_picture_sheet.h"
#include "ui/ui_storage_pieces.h"
#include "units/g_client.h"

namespace {

constexpr int width = 1920, height = 1080;
using namespace ui_picture;

// A white sheet with the dimmed page arrows green.
std::vector<uint32_t> make_sheet() {
  return ui_picture::sheet_with({{piece_arrow_left_dim, green}, {piece_arrow_right_dim, green}});
}

struct VendorPicture : ItemWorld {
  std::vector<string_definition_data> strings;
  string_definition_data *saved_strings = nullptr;
  int32_t saved_count = 0;
  void SetUp() override {
    ItemWorld::SetUp();
    saved_strings = string_definitions;
    saved_count = num_string_definitions;
    strings.resize(1400);
    for (string_definition_data &s : strings) safestring_create_from_char(&s.string, "M");
    string_definitions = strings.data();
    num_string_definitions = (int32_t)strings.size();
    pcd_data *pcd = player_get_pcd(player);
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    for (uint32_t &s : pcd->buyback) s = invalid_id;
    pcd->mouse_item_id = invalid_id;
    pcd->gold = 10;
    player->level = 30;
  }
  void TearDown() override {
    vendor[0] = vendor_panel_data{};
    string_definitions = saved_strings;
    num_string_definitions = saved_count;
    ItemWorld::TearDown();
  }
};

TEST_F(VendorPicture, the_panel_sits_left_of_the_inventory_and_the_dear_row_is_red) {
  ASSERT_TRUE(gfx().ready);
  ui_picture::start(width, height, make_sheet());
  vro_model_safe_new(&inventory_frame_model, ui_gfx.ui_material, max_inventory_vertices);
  vro_model_safe_new(&vendor_panel_model, ui_gfx.ui_material, max_vendor_panel_vertices);

  screen_size = ivector2d{width, height};
  num_views = 1;
  ui_set_scale_from_resolution(width, height);  // scale 1: a unit is 3 pixels
  uint32_t stock[16];
  for (uint32_t &s : stock) s = invalid_id;
  stock[0] = item_new(world_main, 120, 10, 10, 1, 0);
  stock[1] = item_new(world_main, 120, 10, 10, 1, 0);
  record(stock[0])->cost = 50;  // above the player's 10 gold: red
  record(stock[1])->cost = 5;
  for (uint32_t id : {stock[0], stock[1]}) safestring_create_from_char(&unit_of(id)->name, "MMMMMMMM");
  vendor_panel_data &v = vendor[0];
  v = vendor_panel_data{};
  v.vendor_panel_visible = true;
  v.vendor_title = 900;
  v.vendor_item_list = stock;
  v.vendor_buyback_list = player_get_pcd(player)->buyback;
  v.vendor_num_pages = 1;
  v.vendor_showing_stock = true;
  inventory_panel[0] = inventory_panel_data{};
  inventory_panel[0].visible = true;
  ui_font_reset();
  ui_inventory_draw();
  ui_font_reset();  // only the vendor's texts are part of this picture
  ui_vendor_draw();
  ui_font_draw();

  const std::vector<uint32_t> pixels = ui_picture::render(width, height);
  auto at = [&](int x, int y) { return gfx_pixel(pixels, width, height, x, y); };
  // Vendor: X = round((1920 - 988) / 2) - 0.5 = 465.5, Y = round(1080 - 96 - 510 - 4) - 0.5 =
  // 469.5, 300 x 510. Inventory: x0 = 769.5 (4 pixels right of the vendor), y0 = 340.5, 684 wide.
  EXPECT_TRUE(is_white(at(467, 700)));
  EXPECT_TRUE(is_white(at(764, 700)));
  EXPECT_TRUE(is_background(at(464, 700)));
  EXPECT_TRUE(is_background(at(767, 700)));  // the gap
  EXPECT_TRUE(is_white(at(771, 700)));
  EXPECT_TRUE(is_white(at(1452, 700)));
  EXPECT_TRUE(is_background(at(600, 467)));  // above the vendor panel ...
  EXPECT_TRUE(is_white(at(800, 467)));       // ... the taller inventory panel
  // Dimmed arrows, 27 pixels square at X + 15 and X + 258, Y + 438.
  EXPECT_TRUE(is_green(at(494, 921)));
  EXPECT_TRUE(is_green(at(737, 921)));
  EXPECT_TRUE(is_white(at(494, 904)));
  // Row 0's name from X + 84, Y + 57 is red; row 1's (from Y + 123) has no red.
  int red_row0 = 0, red_row1 = 0;
  for (int y = 526; y < 546; y++)
    for (int x = 550; x < 730; x++) red_row0 += is_red(at(x, y)) ? 1 : 0;
  for (int y = 592; y < 612; y++)
    for (int x = 550; x < 730; x++) red_row1 += is_red(at(x, y)) ? 1 : 0;
  EXPECT_GT(red_row0, 20);
  EXPECT_EQ(red_row1, 0);

  for (uint32_t *id : {&inventory_frame_model, &vendor_panel_model}) vro_model_safe_free(id);
  ui_picture::stop();
}

}  // namespace
