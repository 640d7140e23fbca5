// The hotbar's slot overlays on the headless device: a hotbar slot's crystal slots and cooldown,
// an ancient slot's cooldown and pet count. The hotbar is drawn by ui_hotbar_draw for the item
// fixture's player over a sheet that is transparent but for the empty crystal slot (green), read
// back, and each slot's box compared with the frame drawn while the items have none of them.
#include <vector>

#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_hotbar.h"
#include "ui_picture_pixels.h"
#include "ui_picture_sheet.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 960, height = 540;
constexpr int32_t crystal_item = 229, ancient_item = 600, pet_item = 273;
constexpr int32_t empty_crystal_piece = 87;  // shape 1
constexpr int32_t pet_buff = 63, pet_entry = 5;

struct HotbarPicture : ItemWorld {
  pcd_data *pcd = nullptr;
  uint32_t hotbar = invalid_id, cooling = invalid_id, ancient = invalid_id, pets = invalid_id;
  void SetUp() override {
    ItemWorld::SetUp();
    pcd = player_get_pcd(player);
    empty_item_slots(pcd);
    pcd->mouse_item_id = invalid_id;
    pcd->hotbar_selection = 5;
    hotbar = pcd->inventory[0] = item_new(world_main, crystal_item, 10, 10, 1, 0);
    cooling = pcd->inventory[2] = item_new(world_main, crystal_item, 10, 10, 1, 0);
    ancient = pcd->ancient_bar[0] = item_new(world_main, ancient_item, 10, 10, 1, 0);
    pets = pcd->ancient_bar[1] = item_new(world_main, pet_item, 10, 10, 1, 0);
    game_style = 1;
    player->level = 1;  // the bars read the level and rank
    services.survival_rank = 1;
    num_views = 1;
    screen_size = ivector2d{width, height};
  }
  void TearDown() override {
    player->buffdebuff_list = invalid_id;
    player_buff_debuff_tables[0][pet_entry] = buffdebuff_data{};
    ItemWorld::TearDown();
  }
  // The items with or without their crystal slots, cooldowns and summoned pets.
  void overlays(bool shown) {
    item_custom_data *h = record(hotbar), *c = record(cooling), *a = record(ancient);
    h->slot_shape = 1;
    h->num_crystal_slots = shown ? 2 : 0;
    c->item_flags |= item_flag_always_active;
    c->cooldown_ticks = shown ? 120 : 0;
    a->cooldown_ticks = shown ? 90 : 0;
    buffdebuff_data &e = player_buff_debuff_tables[0][pet_entry];
    e = buffdebuff_data{};
    e.buffdebuff_type = pet_buff;
    e.duration = 100;
    e.stack_size = 3;
    e.next = -1;
    player->buffdebuff_list = shown ? (uint32_t)pet_entry : invalid_id;
  }
  std::vector<uint32_t> frame(bool shown) {
    overlays(shown);
    ui_font_reset();
    ui_hotbar_draw();
    ui_font_draw();
    return ui_picture::render(width, height);
  }
};

TEST_F(HotbarPicture, CrystalSlotsCooldownsAndThePetCountShowInTheirSlots) {
  ASSERT_TRUE(gfx().ready);
  std::vector<uint32_t> sheet(1024 * 1024, 0u);
  const ui_pixel_box &piece = ui_pixel_boxes[empty_crystal_piece];
  for (int32_t y = piece.y; y < piece.y + piece.height; y++)
    for (int32_t x = piece.x; x < piece.x + piece.width; x++) sheet[(size_t)y * 1024 + (size_t)x] = ui_picture::green;
  ui_picture::start(width, height, sheet);
  vro_material_safe_new(&ui_gfx.item_icon_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 3);
  ui_set_scale_from_resolution(width, height);  // u = 1.5, text scale 1
  ui_hotbar_init();
  EXPECT_EQ(item_get_pet_count(pets), 0);
  overlays(true);
  EXPECT_EQ(item_get_pet_count(pets), 3);
  EXPECT_EQ(item_get_pet_count(ancient), 0);  // only class 273 summons

  const std::vector<uint32_t> without = frame(false), with = frame(true);
  const ui_pixels::frame_pair f{with, without, width, height};
  // Hotbar left L = 258.5, top B = 491.5; a slot's square from its icon corner less 2u, 30 wide.
  // Hotbar slot 0, icon corner (285.5, 505): its two crystal slots, green, and nothing else.
  int green = 0;
  for (int y = 502; y <= 532; y++)
    for (int x = 283; x <= 312; x++) green += ui_picture::is_green(gfx_pixel(with, width, height, x, y));
  EXPECT_GT(green, 20);
  EXPECT_EQ(f.changed(283, 502, 312, 532), green);
  // Hotbar slot 2 (icon corner x 351.5): its cooldown "2s".
  EXPECT_GT(f.changed(349, 502, 378, 532), 100);
  // Ancient slot 0 (icon corner x 486.5): its cooldown; ancient slot 1 (519.5): the count "3".
  EXPECT_GT(f.changed(484, 502, 513, 532), 30);
  EXPECT_GT(f.changed(517, 502, 546, 532), 10);
  // Slot 1 of the hotbar and ancient slot 2 hold nothing: unchanged (a text's last glyph square
  // reaches a few pixels past its own slot).
  EXPECT_EQ(f.changed(316, 500, 343, 534), 0);
  EXPECT_EQ(f.changed(555, 500, 577, 534), 0);

  ui_hotbar_free();
  vro_material_safe_free(&ui_gfx.item_icon_material);
  ui_picture::stop();
}

}  // namespace
