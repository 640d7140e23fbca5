// The panels beside the inventory as a player sees them: each drawn by the game's own ui_init and
// ui_draw on the headless device at 1920 x 1080 (one unit 3 pixels) from the built pack's sheet,
// font, item icons and tables, with client 0's player. An element shows when emptying its model
// (or its font layer) changes the pixels of its box.
#include <cstdlib>
#include <vector>

#include "combat/combat_fixture.h"
#include "core/gdi_main.h"
#include "game/g_game.h"
#include "gfx/vro_model.h"
#include "gfx_fixture.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "support/ui_pixels.h"
#include "ui/g_ui.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "units/g_client.h"

namespace {

constexpr int width = 1920, height = 1080;
constexpr float u = 3.0f;  // ui_scale_x3 at this size
constexpr int32_t meat_class = 48;

struct PanelPixels : CombatWorld {
  unit *player = nullptr;
  pcd_data *pcd = nullptr;
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    CombatWorld::SetUp();
    clients_init();
    player = CombatWorld::player(250.5f, 10.0f);
    ASSERT_NE(player, nullptr);
    player->level = 30;
    pcd = player_get_pcd(player);
    ASSERT_NE(pcd, nullptr);
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    for (uint32_t &s : pcd->ancient_bar) s = invalid_id;
    for (uint32_t &s : pcd->bank) s = invalid_id;
    for (uint32_t &s : pcd->altar) s = invalid_id;
    for (uint32_t &s : pcd->fridge) s = invalid_id;
    for (uint32_t &s : pcd->buyback) s = invalid_id;
    for (int32_t i = 0; i < num_vault_slots; i++) account_vault_force_id(i, invalid_id);
    pcd->num_banking_slots = start_banking_slots;
    pcd->mouse_item_id = invalid_id;
    client[0].player_id = player->id;
    client[0].game_state = game_state_playing;
    game_globals.client = &client[0];
    ui_pixels_start(width, height);
  }
  void TearDown() override {
    ui_pixels_stop();
    game_globals.client = nullptr;
    clients_init();
  }
  // An item of the pack's items table, made in the main world.
  static uint32_t item(int32_t item_class, int32_t count) { return item_new(world_main, item_class, 1, 0, count, 0); }
  static item_custom_data *custom(uint32_t id) { return item_get_custom_data(unit_from_id(id)); }
  // An item that rests (cooldown shading and text) and has one empty crystal slot.
  static uint32_t resting_item_with_a_slot() {
    const uint32_t id = item(meat_class, 1);
    item_custom_data *icd = custom(id);
    icd->item_flags |= item_flag_always_active;
    icd->cooldown_ticks = 600;
    icd->num_crystal_slots = 1;
    icd->slot_shape = 1;
    return id;
  }
};

// ---- the altar ------------------------------------------------------------------------------------------------

TEST_F(PanelPixels, the_altar_shows_its_icons_overlay_and_counts_above_its_background) {
  pcd->altar[0] = item(meat_class, 20);
  pcd->altar[3] = resting_item_with_a_slot();
  ui_altar_activate(0);
  const ui_pixel_rect panel = ui_pixels_window_rect(altar_window_id);
  ASSERT_GT(panel.x1, panel.x0);
  const ui_pixel_rect icon0 = panel.part(18, 7, 16, 16, u), icon3 = panel.part(40, 29, 16, 16, u);
  // The background itself.
  EXPECT_GT(ui_pixels_model_shows(altar_panel_model, panel.part(2, 2, 70, 90, u)), 2000);
  // The icons over it (layer 3 above the panel's layer).
  EXPECT_GT(ui_pixels_model_shows(altar_icon_model, icon0), 200);
  EXPECT_GT(ui_pixels_model_shows(altar_icon_model, icon3), 200);
  // The crystal slot in the overlay, at the resting item's lower left.
  EXPECT_GT(ui_pixels_model_shows(altar_overlay_model, panel.part(40, 29, 8, 16, u)), 20);
  // The count of slot 0 and the cooldown text of slot 3 on the interface text layer, none of the
  // panel's texts on the top layer above the popups.
  EXPECT_GT(ui_pixels_model_shows(font_model, icon0), 20);
  EXPECT_GT(ui_pixels_model_shows(font_model, icon3), 20);
  EXPECT_EQ(ui_pixels_model_shows(font_top_model, panel), 0);
  // The caption of the combine button.
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(6, 93, 64, 9, u)), 20);
  if (getenv("KVT_UI_PIXELS_DUMP")) ui_pixels_write_ppm(ui_pixels_frame(), "/tmp/kvt_altar.ppm");
  ui_altar_close();
}

// ---- the crafting strip ----------------------------------------------------------------------------------------

// Twelve known recipes (both arrows), the first listed one new; the marks blink with bit 4 of the
// step count.
struct CraftingPixels : PanelPixels {
  ui_pixel_rect strip{};
  void open() {
    for (int32_t r = 0; r < 12; r++) pcd->recipe_states[r] = recipe_state_visible;
    ui_crafting_toggle();
    ASSERT_TRUE(crafting[0].visible);
    ASSERT_EQ(crafting[0].num_slots_shown, 10);
    pcd->recipe_states[crafting_slot_recipe(0, 0)] |= recipe_state_new;
    strip = ui_pixels_window_rect(crafting_window_id);
    ASSERT_GT(strip.x1, strip.x0);
  }
};

TEST_F(CraftingPixels, the_new_recipe_mark_blinks_above_the_strip) {
  open();
  const ui_pixel_rect frame0 = strip.part(14, 15, 20, 20, u), frame1 = strip.part(36, 15, 20, 20, u);
  game_tick_count = 16;
  EXPECT_GT(ui_pixels_model_shows(crafting_overlay_model, frame0), 50);
  EXPECT_EQ(ui_pixels_model_shows(crafting_overlay_model, frame1), 0);  // not new
  game_tick_count = 32;                                                 // the hidden half
  EXPECT_EQ(ui_pixels_model_shows(crafting_overlay_model, frame0), 0);
  // The strip itself, the slot icons above it.
  EXPECT_GT(ui_pixels_model_shows(crafting_panel_model, strip.part(2, 2, 244, 36, u)), 5000);
  EXPECT_GT(ui_pixels_model_shows(crafting_icon_model, strip.part(16, 17, 16, 16, u)), 50);
  ui_crafting_hide();
}

// ---- the ancient tree -------------------------------------------------------------------------------------------

// The tree of class 265 on the ancient bar: the root owned (rank 2 of 6), node 1 available, the
// rest locked. Its nodes: 0 at (2, 0) with a line to each side (0x2003); 1 at (1, 1) with a stem
// (0x104).
struct AncientPixels : PanelPixels {
  ui_pixel_rect panel{};
  void open() {
    const uint32_t id = item(265, 1);
    custom(id)->can_upgrade = 1;
    custom(id)->ancient_tree[0] = 2;
    pcd->ancient_bar[0] = id;
    ui_ancient_activate(unit_from_id(id));
    ASSERT_TRUE(panel_open);
    panel = ui_pixels_window_rect(ancient_window_id);
    ASSERT_GT(panel.x1, panel.x0);
  }
  static int brightness(uint32_t p) { return (int)(p >> 16 & 0xFF) + (int)(p >> 8 & 0xFF) + (int)(p & 0xFF); }
  // Pixels of the box whose colour is near the given one.
  static int near_colour(const ui_frame &f, ui_pixel_rect box, uint32_t colour, int tolerance) {
    int n = 0;
    for (int y = box.y0; y < box.y1; y++)
      for (int x = box.x0; x < box.x1; x++) {
        const uint32_t p = f.at(x, y);
        bool near = true;
        for (int shift : {0, 8, 16})
          near = near && std::abs((int)(p >> shift & 0xFF) - (int)(colour >> shift & 0xFF)) <= tolerance;
        n += near;
      }
    return n;
  }
};

TEST_F(AncientPixels, owned_nodes_show_their_rank_above_the_icons) {
  open();
  const ui_pixel_rect root = panel.part(73, 30, 20, 20, u);  // column 2, row 0
  EXPECT_GT(ui_pixels_model_shows(ancient_icon_model, root), 200);
  // "2/6" on the interface text layer above the node's icon, in its colour, with a dark outline:
  // the text makes some pixels darker than the icon beneath.
  EXPECT_GT(ui_pixels_model_shows(font_model, root), 40);
  const ui_frame with = ui_pixels_frame();
  const ui_frame without = ui_pixels_frame([] { vro_model_reset_vertices(font_model); });
  EXPECT_GT(near_colour(with, root, 0xFFE7D7ABu, 24), 10);
  int darker = 0;
  for (int y = root.y0; y < root.y1; y++)
    for (int x = root.x0; x < root.x1; x++) darker += brightness(with.at(x, y)) + 60 < brightness(without.at(x, y));
  EXPECT_GT(darker, 60) << darker;  // about 160 outlined, under 20 plain
  // No rank on the unowned node 1.
  EXPECT_EQ(ui_pixels_model_shows(font_model, panel.part(43, 61, 20, 20, u)), 0);
}

TEST_F(AncientPixels, the_shaded_square_and_the_connectors_are_solid) {
  open();
  // Tree 265's gradient 0xFF772600: a quarter of it at the top edge, the full colour at the bottom,
  // over the whole square, its middle included (a hollow piece would leave the middle to the
  // background).
  const ui_frame f = ui_pixels_frame();
  if (getenv("KVT_UI_PIXELS_DUMP")) ui_pixels_write_ppm(f, "/tmp/kvt_ancient.ppm");
  const ui_pixel_rect square = panel.part(6, 26, 152, 152, u);
  EXPECT_GT(near_colour(f, ui_pixel_rect{square.x0 + 6, square.y1 - 4, square.x0 + 40, square.y1 - 1}, 0xFF772600u, 16),
            60);
  EXPECT_GT(near_colour(f, ui_pixel_rect{square.x0 + 6, square.y0 + 1, square.x0 + 40, square.y0 + 4}, 0xFF1D0900u, 12),
            60);
  const ui_pixel_rect inside = panel.part(30, 102, 1, 1, u);  // left of every node, mid-height
  const uint32_t middle = f.at(inside.x0, inside.y0);
  EXPECT_GT((int)(middle >> 16 & 0xFF), 0x40) << std::hex << middle;
  EXPECT_GT((int)(middle >> 16 & 0xFF), (int)(middle & 0xFF) + 0x30) << std::hex << middle;
  // Node 1's stem (8 x 11 under its centre at 53 units) and the root's line to the left (36 x 11
  // ending 2 units right of its centre at 83): white all through.
  const ui_pixel_rect stem = panel.part(49, 81, 8, 11, u), line = panel.part(49, 50, 36, 11, u);
  EXPECT_GT(near_colour(f, stem, 0xFFFFFFFFu, 8), (stem.x1 - stem.x0) * (stem.y1 - stem.y0) * 2 / 3);
  EXPECT_GT(near_colour(f, line, 0xFFFFFFFFu, 8), (line.x1 - line.x0) * (line.y1 - line.y0) * 2 / 3);
}

}  // namespace
