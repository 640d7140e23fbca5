// The panels beside the inventory as a player sees them: each drawn by the game's own ui_init and
// ui_draw on the headless device at 1920 x 1080 (one unit 3 pixels) from the built pack's sheet,
// font, item icons and tables, with client 0's player. An element shows when emptying its model
// (or its font layer) changes the pixels of its box.
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "core/gdi_main.h"
#include "environment/g_objects.h"
#include "gfx/vro_model.h"
#include "gfx_fixture.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "support/ui_pixels.h"
#include "ui/g_ui.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_hotbar.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_town.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_panel_pieces.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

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
    ui_pixels_new_player(player);
    ui_pixels_start(width, height);
  }
  void TearDown() override {
    ui_pixels_stop();
    game_globals.client = nullptr;
    clients_init();
  }
  // The piece drawn by the model at (x, y) units from the corner, one unit three pixels: most of
  // its opaque pixels compared (the rest lie under something drawn above) and hardly any different
  // (the soft edges of an icon above a slot frame).
  static void expect_piece(uint32_t model, int32_t piece, ui_pixel_rect corner, float x, float y, const char *what) {
    const ui_pixel_box &b = ui_pixel_boxes[piece];
    const ui_piece_match m = ui_pixels_piece_drawn(model, piece, (float)corner.x0 + x * u, (float)corner.y0 + y * u, u);
    EXPECT_GT(m.compared, b.width * b.height / 3) << what << ": piece " << piece;
    EXPECT_LE(m.mismatched, m.compared / 20) << what << ": piece " << piece << ", " << m.compared << " compared";
    // And it shows in the whole frame: a quad of its own model drawn after it over the same place
    // (a background added after its buttons) hides it, though it is drawn right alone.
    const ui_pixel_rect own = corner.part(x, y, (float)b.width, (float)b.height, u);
    const int shown = ui_pixels_quads_show(model, (float)corner.x0 + x * u, (float)corner.y0 + y * u, own);
    EXPECT_GT(shown, m.compared * 9 / 4) << what << ": piece " << piece << ", " << m.compared << " compared";
  }
  // An arrow's art points left (negative) or right (positive): its bright pixels weigh on the side
  // of its base, away from its point.
  static int arrow_direction(const ui_frame &f, ui_pixel_rect box) {
    int64_t left = 0, right = 0;
    const int mid = (box.x0 + box.x1) / 2;
    for (int y = box.y0; y < box.y1; y++)
      for (int x = box.x0; x < box.x1; x++) {
        const uint32_t p = f.at(x, y);
        const int v = (int)(p >> 16 & 0xFF) + (int)(p >> 8 & 0xFF) + (int)(p & 0xFF);
        (x < mid ? left : right) += v;
      }
    return right > left * 11 / 10 ? -1 : left > right * 11 / 10 ? 1 : 0;
  }
  static void dump(const char *name) { ui_pixels_dump(name); }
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

// ---- the sheet's pieces ------------------------------------------------------------------------------------

// Each panel's pieces have the sizes they are drawn at, lie on the sheet apart from every other
// piece, and none takes an id the front end draws (192 to 194) or a placeholder's (196 to 211).
TEST(PanelPieces, each_panel_piece_has_its_drawn_size_an_id_of_its_own_and_a_free_place_on_the_sheet) {
  struct size_case {
    int32_t piece, width, height;
  };
  const size_case sizes[] = {
      {piece_crafting_panel, 248, 40},
      {piece_vendor_panel, 100, 170},
      {piece_storage_panel, 118, 160},
      {piece_altar_panel, 74, 106},
      {piece_refrigerator_panel, 74, 106},
      {piece_ancient_panel, 164, 194},
      {78, 136, 76},
      {piece_button, 64, 9},
      {piece_button_lit, 64, 9},
      {piece_combine_disabled, 64, 9},
      {piece_crafting_left, 9, 22},
      {piece_crafting_right_off, 9, 22},
      {piece_arrow_left, 9, 9},
      {piece_arrow_right_dim, 9, 9},
      {piece_bank_slot, 20, 20},
      {piece_vault_slot, 20, 20},
      {192, 200, 18},
      {193, 128, 24},
      {194, 20, 20},
      {piece_crafting_tab_lit, 9, 9},
      {piece_crafting_tab_pad, 9, 9},
      {piece_ancient_glyphs[0], 4, 6},
      {piece_ancient_glyphs[9], 4, 6},
      {piece_ancient_glyph_default, 4, 6},
  };
  for (const size_case &c : sizes) {
    EXPECT_EQ(ui_pixel_boxes[c.piece].width, c.width) << c.piece;
    EXPECT_EQ(ui_pixel_boxes[c.piece].height, c.height) << c.piece;
  }
  const int32_t panel_pieces[] = {piece_solid,
                                  piece_crafting_panel,
                                  piece_crafting_left,
                                  piece_crafting_left_lit,
                                  piece_crafting_right,
                                  piece_crafting_right_lit,
                                  piece_crafting_left_off,
                                  piece_crafting_right_off,
                                  piece_crafting_tab_lit,
                                  piece_crafting_tab_pad,
                                  piece_ancient_panel,
                                  piece_combine_disabled,
                                  piece_vendor_panel,
                                  piece_altar_panel,
                                  piece_storage_panel,
                                  piece_refrigerator_panel,
                                  piece_bank_slot,
                                  piece_vault_slot,
                                  piece_arrow_left,
                                  piece_arrow_left_dim,
                                  piece_arrow_right,
                                  piece_arrow_right_dim,
                                  piece_ancient_glyph_default};
  std::vector<int32_t> all(std::begin(panel_pieces), std::end(panel_pieces));
  all.insert(all.end(), std::begin(piece_ancient_glyphs), std::end(piece_ancient_glyphs));
  for (int32_t p : all) {
    EXPECT_FALSE(p >= 192 && p <= 194) << p << " is the front end's";
    EXPECT_FALSE(p >= 196 && p <= 211) << p << " is a placeholder";
    const ui_pixel_box &a = ui_pixel_boxes[p];
    EXPECT_LE(a.x + a.width, 1024) << p;
    EXPECT_LE(a.y + a.height, 1024) << p;
    for (int32_t q = 0; q < num_ui_pieces; q++) {
      const ui_pixel_box &b = ui_pixel_boxes[q];
      if (q == p || (b.x == 0 && b.y == 0 && b.width == 8 && b.height == 8)) continue;
      const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      EXPECT_TRUE(apart) << "pieces " << p << " and " << q << " overlap";
    }
  }
  for (int32_t q = 196; q < num_ui_pieces; q++) EXPECT_EQ(ui_pixel_boxes[q].width, 8) << q;
}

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
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(altar_panel_model), "") << "altar_panel_model";
  EXPECT_EQ(ui_pixels_hidden_quads(altar_icon_model), "") << "altar_icon_model";
  EXPECT_EQ(ui_pixels_hidden_quads(altar_overlay_model), "") << "altar_overlay_model";
  // Its own background and combine button, at their sizes; the button greyed while disabled.
  expect_piece(altar_panel_model, piece_altar_panel, panel, 0, 0, "altar background");
  expect_piece(altar_panel_model, piece_button, panel, 6, 93, "combine button");
  altar[0].combine_button.button_flags |= button_flag_disabled;
  expect_piece(altar_panel_model, piece_combine_disabled, panel, 6, 93, "combine button disabled");
  dump("altar");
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

TEST_F(CraftingPixels, the_strip_and_its_arrows_are_pieces_of_their_own_pointing_where_they_page) {
  open();
  dump("crafting");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(crafting_panel_model), "") << "crafting_panel_model";
  EXPECT_EQ(ui_pixels_hidden_quads(crafting_icon_model), "") << "crafting_icon_model";
  expect_piece(crafting_panel_model, piece_crafting_panel, strip, 0, 0, "strip");
  expect_piece(crafting_panel_model, piece_crafting_left, strip, 4, 14, "left arrow");
  expect_piece(crafting_panel_model, piece_crafting_right, strip, 235, 14, "right arrow");
  expect_piece(crafting_panel_model, 131, strip, 14, 15, "slot frame");
  // The twelve tabs, each its own image, and the highlight on the tab of the category (all: 0).
  for (int32_t j = 1; j < 12; j++) expect_piece(crafting_panel_model, 87 + j, strip, (float)(59 + 11 * j), 4, "tab");
  expect_piece(crafting_panel_model, piece_crafting_tab_lit, strip, 59, 4, "tab highlight");
  const ui_frame f = ui_pixels_frame();
  EXPECT_EQ(arrow_direction(f, strip.part(4, 14, 9, 22, u)), -1);
  EXPECT_EQ(arrow_direction(f, strip.part(235, 14, 9, 22, u)), 1);
  // Ten recipes or fewer: both arrows inactive.
  ui_crafting_hide();
  pcd->recipe_states[10] = pcd->recipe_states[11] = 0;
  ui_crafting_toggle();
  expect_piece(crafting_panel_model, piece_crafting_left_off, strip, 4, 14, "left arrow inactive");
  expect_piece(crafting_panel_model, piece_crafting_right_off, strip, 235, 14, "right arrow inactive");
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

// The tree ancients as the pack makes them, each the levelling ancient of its class: put on the
// ancient bar of a player of that class, the slot's operate action (the interact key over the slot)
// ranks it, which opens its tree, and nothing on the way asserts (its level requirement and the
// root's level come from the class's row).
TEST_F(AncientPixels, each_tree_ancient_of_the_pack_opens_its_tree_from_the_ancient_bar) {
  const struct {
    int32_t character_class;
    int32_t items[5];
  } owners[] = {{6, {459, 461, 460, 462, 463}}, {7, {265, 268, 267, 370, 371}}};
  for (const auto &o : owners)
    for (const int32_t c : o.items) {
      player->unit_class = o.character_class;
      const std::string asserts = logged_asserts([&] {
        pcd->ancient_bar[0] = item(c, 1);
        EXPECT_TRUE(ancient_operate_item(hotbar_ancient_id_start)) << c;
      });
      EXPECT_EQ(asserts, "") << c;
      ASSERT_TRUE(panel_open) << c;
      EXPECT_GT(ui_pixels_model_shows(ancient_panel_model, ui_pixels_window_rect(ancient_window_id)), 20000) << c;
      ui_ancient_close();
    }
}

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
  dump("ancient");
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

TEST_F(AncientPixels, the_panel_and_its_page_arrows_are_pieces_of_their_own) {
  open();
  expect_piece(ancient_panel_model, piece_ancient_panel, panel, 0, 0, "tree background");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(ancient_panel_model), "") << "ancient_panel_model";
  EXPECT_EQ(ui_pixels_hidden_quads(ancient_icon_model), "") << "ancient_icon_model";
  // The 4 x 6 glyphs under the nodes: the root's code 32 (flags 0x2003) centred under it at 83
  // units, node 1's code 1 (0x104, the default glyph) under its centre at 53.
  expect_piece(ancient_panel_model, piece_ancient_glyphs[8], panel, 81, 50, "glyph of code 32");
  expect_piece(ancient_panel_model, piece_ancient_glyph_default, panel, 51, 81, "default glyph");
  // One page: both arrows dimmed, pointing the way they page.
  expect_piece(ancient_panel_model, piece_arrow_left_dim, panel, 5, 180, "left arrow");
  expect_piece(ancient_panel_model, piece_arrow_right_dim, panel, 150, 180, "right arrow");
  const ui_frame f = ui_pixels_frame();
  EXPECT_EQ(arrow_direction(f, panel.part(5, 180, 9, 9, u)), -1);
  EXPECT_EQ(arrow_direction(f, panel.part(150, 180, 9, 9, u)), 1);
  // The item's name, the orbs and gold line and the page line.
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(6, 5, 152, 8, u)), 40);
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(6, 15, 152, 8, u)), 40);
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(16, 180, 132, 9, u)), 40);
}

// ---- the vendor -------------------------------------------------------------------------------------------------

TEST_F(PanelPixels, the_vendor_shows_its_panel_arrows_buyback_button_icons_and_texts) {
  uint32_t stock[vendor_stock_entries];
  for (uint32_t &id : stock) id = invalid_id;
  for (int i = 0; i < 7; i++) stock[i] = item(meat_class, 1);  // two pages
  ui_vendor_activate(invalid_id, 900, stock, 0);
  ASSERT_TRUE(ui_vendor_is_shown());
  const ui_pixel_rect panel = ui_pixels_window_rect(vendor_window_id);
  ASSERT_GT(panel.x1, panel.x0);
  dump("vendor");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(vendor_panel_model), "") << "vendor_panel_model";
  EXPECT_EQ(ui_pixels_hidden_quads(vendor_icon_model), "") << "vendor_icon_model";
  expect_piece(vendor_panel_model, piece_vendor_panel, panel, 0, 0, "vendor background");
  expect_piece(vendor_panel_model, piece_arrow_left_dim, panel, 5, 146, "previous page, dimmed on page 0");
  expect_piece(vendor_panel_model, piece_arrow_right, panel, 86, 146, "next page");
  expect_piece(vendor_panel_model, piece_button, panel, 18, 156, "buyback button");
  const ui_frame f = ui_pixels_frame();
  EXPECT_EQ(arrow_direction(f, panel.part(5, 146, 9, 9, u)), -1);
  EXPECT_EQ(arrow_direction(f, panel.part(86, 146, 9, 9, u)), 1);
  EXPECT_GT(ui_pixels_model_shows(vendor_icon_model, panel.part(7, 17, 16, 16, u)), 200);
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(25, 17, 70, 16, u)), 40);  // row 0's name and price
  ui_vendor_close();
}

// ---- the storage panels ------------------------------------------------------------------------------------------

TEST_F(PanelPixels, the_bank_shows_its_panel_slot_frames_arrows_icons_and_counts) {
  pcd->bank[0] = item(meat_class, 20);
  pcd->bank[6] = resting_item_with_a_slot();
  ui_banker_activate();
  ASSERT_TRUE(ui_banker_is_active());
  const ui_pixel_rect panel = ui_pixels_window_rect(banker_window_id);
  ASSERT_GT(panel.x1, panel.x0);
  dump("bank");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(banker_panel_model), "") << "banker_panel_model";
  EXPECT_EQ(ui_pixels_hidden_quads(banker_icon_model), "") << "banker_icon_model";
  EXPECT_EQ(ui_pixels_hidden_quads(banker_overlay_model), "") << "banker_overlay_model";
  expect_piece(banker_panel_model, piece_storage_panel, panel, 0, 0, "bank background");
  expect_piece(banker_panel_model, piece_bank_slot, panel, 5, 15, "slot frame 0");
  expect_piece(banker_panel_model, piece_bank_slot, panel, 93, 125, "slot frame 29");
  expect_piece(banker_panel_model, piece_arrow_left_dim, panel, 5, 146, "previous page, dimmed on page 0");
  expect_piece(banker_panel_model, piece_arrow_right, panel, 104, 146, "next page");
  const ui_pixel_rect icon0 = panel.part(7, 17, 16, 16, u), icon6 = panel.part(29, 39, 16, 16, u);
  EXPECT_GT(ui_pixels_model_shows(banker_icon_model, icon0), 200);
  EXPECT_GT(ui_pixels_model_shows(banker_overlay_model, icon6), 10);  // the crystal slot
  EXPECT_GT(ui_pixels_model_shows(font_model, icon0), 20);            // the count
  EXPECT_GT(ui_pixels_model_shows(font_model, icon6), 20);            // the cooldown
  EXPECT_EQ(ui_pixels_model_shows(font_top_model, panel), 0);
  ui_banker_close();
}

TEST_F(PanelPixels, the_vault_shows_its_panel_slot_frames_arrows_and_icons) {
  account_vault_force_id(0, item(meat_class, 20));
  account_vault_force_id(1, resting_item_with_a_slot());
  ui_vault_activate();
  ASSERT_TRUE(ui_vault_is_active());
  const ui_pixel_rect panel = ui_pixels_window_rect(vault_window_id);
  ASSERT_GT(panel.x1, panel.x0);
  dump("vault");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(vault_panel_model), "") << "vault_panel_model";
  EXPECT_EQ(ui_pixels_hidden_quads(vault_icon_model), "") << "vault_icon_model";
  EXPECT_EQ(ui_pixels_hidden_quads(vault_overlay_model), "") << "vault_overlay_model";
  expect_piece(vault_panel_model, piece_storage_panel, panel, 0, 0, "vault background");
  expect_piece(vault_panel_model, piece_vault_slot, panel, 5, 15, "slot frame 0");
  expect_piece(vault_panel_model, piece_arrow_left_dim, panel, 5, 146, "previous page, dimmed on page 0");
  expect_piece(vault_panel_model, piece_arrow_right, panel, 104, 146, "next page");
  const ui_pixel_rect icon0 = panel.part(7, 17, 16, 16, u), icon1 = panel.part(29, 17, 16, 16, u);
  EXPECT_GT(ui_pixels_model_shows(vault_icon_model, icon0), 200);
  EXPECT_GT(ui_pixels_model_shows(vault_overlay_model, icon1), 10);  // the crystal slot
  EXPECT_GT(ui_pixels_model_shows(font_model, icon0), 20);           // the count
  EXPECT_GT(ui_pixels_model_shows(font_model, icon1), 20);           // the cooldown
  EXPECT_EQ(ui_pixels_model_shows(font_top_model, panel), 0);
  ui_vault_close();
}

TEST_F(PanelPixels, the_refrigerator_shows_its_panel_icons_and_counts) {
  pcd->fridge[0] = item(meat_class, 20);
  ui_refrigerator_activate();
  ASSERT_TRUE(ui_refrigerator_is_active());
  const ui_pixel_rect panel = ui_pixels_window_rect(refrigerator_window_id);
  ASSERT_GT(panel.x1, panel.x0);
  dump("refrigerator");
  // Each quad of its models shows in the whole frame: none lies under a later one of its model.
  EXPECT_EQ(ui_pixels_hidden_quads(refrigerator_panel_model), "") << "refrigerator_panel_model";
  EXPECT_EQ(ui_pixels_hidden_quads(refrigerator_icon_model), "") << "refrigerator_icon_model";
  expect_piece(refrigerator_panel_model, piece_refrigerator_panel, panel, 0, 0, "refrigerator background");
  const ui_pixel_rect icon0 = panel.part(18, 17, 16, 16, u);
  EXPECT_GT(ui_pixels_model_shows(refrigerator_icon_model, icon0), 200);
  EXPECT_GT(ui_pixels_model_shows(font_model, icon0), 20);                        // the count
  EXPECT_GT(ui_pixels_model_shows(font_model, panel.part(6, 5, 54, 10, u)), 40);  // the title
  EXPECT_EQ(ui_pixels_model_shows(font_top_model, panel), 0);
  ui_refrigerator_close();
}

// The pack's refrigerator, right-clicked as the selection does (object_pick_up without Shift): it
// is opened and stays; with Shift it is picked up. (In the casual style it serves without its
// recipe.)
TEST_F(PanelPixels, a_right_click_opens_the_packs_refrigerator_and_a_shift_right_click_picks_it_up) {
  game_style = 1;
  const vector2d at{player->position.x + 1.0f, player->position.y};
  unit *fridge = unit_from_id(object_create(world_main, &at, 127, 0));
  ASSERT_NE(fridge, nullptr);
  object_pick_up(fridge, false);
  EXPECT_TRUE(ui_refrigerator_is_active());
  EXPECT_EQ(fridge->flags & unit_flag_delete, 0u);
  EXPECT_GT(ui_pixels_model_shows(refrigerator_panel_model, ui_pixels_window_rect(refrigerator_window_id)), 20000);
  object_pick_up(fridge, true);
  EXPECT_FALSE(ui_refrigerator_is_active());
  EXPECT_NE(fridge->flags & unit_flag_delete, 0u);
  int32_t picked = 0;
  for (uint32_t id : pcd->inventory)
    picked += id != invalid_id && item_get_class(id) == object_definitions[127].pickup_item;
  EXPECT_EQ(picked, 1);
  game_style = 0;
}

// ---- the town and collector popups -------------------------------------------------------------------------------

TEST_F(PanelPixels, the_town_and_collector_popups_show_the_small_popup_piece_buttons_and_texts) {
  struct popup_case {
    const char *what;
    void (*open)();
    void (*close)();
    int32_t window;
    uint32_t *model;
  };
  const popup_case cases[] = {
      {"town", [] { ui_town_activate(); }, [] { ui_town_close(); }, town_window_id, &town_panel_model},
      {"collector", [] { ui_collector_activate(nullptr); }, [] { ui_collector_close(); }, collector_window_id,
       &collector_panel_model},
  };
  for (const popup_case &c : cases) {
    c.open();
    const ui_pixel_rect box = ui_pixels_window_rect(c.window);
    ASSERT_GT(box.x1, box.x0) << c.what;
    dump(c.what);
    // Each quad of its models shows in the whole frame: none lies under a later one of its model.
    EXPECT_EQ(ui_pixels_hidden_quads(*c.model), "") << c.what;
    expect_piece(*c.model, 78, box, 0, 0, c.what);
    expect_piece(*c.model, piece_button, box, 4, 63, c.what);  // Cancel, normal
    EXPECT_GT(ui_pixels_model_shows(font_model, box.part(4, 63, 64, 9, u)), 20) << c.what;
    EXPECT_GT(ui_pixels_model_shows(font_model, box.part(68, 63, 64, 9, u)), 20) << c.what;
    EXPECT_GT(ui_pixels_model_shows(font_model, box.part(4, 4, 128, 56, u)), 40) << c.what;  // the message
    c.close();
  }
}

}  // namespace
