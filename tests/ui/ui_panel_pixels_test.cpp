// The panels beside the inventory as a player sees them: each drawn by the game's own ui_init and
// ui_draw on the headless device at 1920 x 1080 (one unit 3 pixels) from the built pack's sheet,
// font, item icons and tables, with client 0's player. An element shows when emptying its model
// (or its font layer) changes the pixels of its box.
#include <cstdlib>
#include <vector>

#include "combat/combat_fixture.h"
#include "core/gdi_main.h"
#include "game/g_game.h"
#include "gfx_fixture.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "support/ui_pixels.h"
#include "ui/g_ui.h"
#include "ui/g_ui_altar.h"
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

}  // namespace
