// The large map and the level-up popup on the headless device, over a cleared 1280 x 720 frame:
// the map's 256-row window of world 0 with an explored band, the player's ring uploaded with it
// and the frame around it; then the popup, which closes the map when it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "player/g_player.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_map.h"
#include "ui_picture_player.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/units_fixture.h"

namespace {

constexpr int width = 1280, height = 720;
constexpr uint32_t green = 0xFF00FF00u, explored = 0xFF2060C0u;

int channel(uint32_t p, int shift) { return (int)(p >> shift & 0xFF); }
bool near_colour(uint32_t p, uint32_t argb) {
  for (int shift : {0, 8, 16})
    if (std::abs(channel(p, shift) - channel(argb, shift)) > 24) return false;
  return true;
}

std::vector<string_definition_data> &test_strings() {
  static std::vector<string_definition_data> rows = [] {
    std::vector<string_definition_data> r(4400);
    for (size_t i = 0; i < r.size(); i++) safestring_create_from_char(&r[i].string, "");
    return r;
  }();
  return rows;
}

struct MapPicture : UnitTable {
  unit *player = nullptr;
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    UnitTable::SetUp();
    player = ui_picture_player_start(width, height);
    client[0].game_state = game_state_playing;
    player_get_pcd(player)->world_boss_id = invalid_id;
    string_definitions = test_strings().data();
    num_string_definitions = (int32_t)test_strings().size();
  }
  void TearDown() override {
    game_globals.client = nullptr;
    gfx_stop_modules();
    UnitTable::TearDown();
  }
  // A white font sheet (every glyph a full square), the given 1024 x 1024 interface sheet, their
  // materials, and the font and interface core started on them.
  void use_sheets(const std::vector<uint32_t> &ui_sheet) {
    const std::vector<uint32_t> white_sheet(1024 * 512, 0xFFFFFFFFu);
    vro_texture_safe_new_from_raw(&font_texture, white_sheet.data(), 1024, 512);
    vro_texture_safe_new_from_raw(&ui_gfx.ui_texture, ui_sheet.data(), 1024, 1024);
    vro_material_safe_new(&ui_gfx.font_material, material_type_ui_linear, font_texture, 5);
    vro_material_safe_new(&ui_gfx.font_top_material, material_type_ui_linear, font_texture, 7);
    vro_material_safe_new(&ui_gfx.ui_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 2);
    ui_font_build_glyph_uvs();
    ui_build_uv_boxes();
    ui_font_init();
    ui_core_init();
  }
  std::vector<uint32_t> draw() {
    ui_font_reset();
    ui_map_draw();
    level_up_draw();
    ui_font_draw();
    gfx_clear_window(0.0f, 0.0f, 0.0f, 1.0f);
    vro_render_layers(0, 0, 0);
    return gfx_read_pixels(width, height);
  }
};

TEST_F(MapPicture, LargeMapWithThePlayersRingThenTheLevelUpPopup) {
  std::vector<uint32_t> sheet(1024 * 1024, 0u);
  for (int y = 295; y < 295 + 76; y++)
    for (int x = 0; x < 136; x++) sheet[(size_t)y * 1024 + (size_t)x] = green;  // the popup's panel
  use_sheets(sheet);
  level_up_image_init();
  level_up_init();
  ui_map_image_init();
  ui_map_create();
  vro_material_imports.map_display_values = ui_map_get_display_values;
  ASSERT_NE(map_worlds[0].texture_data, nullptr);

  // Explored: rows 0..99 of columns 200..399; the player stands at (300.5, 50), so the window is
  // rows 0..255 and column 300 is drawn in the middle (the left edge shows column 44).
  for (int y = 0; y < 100; y++)
    for (int x = 200; x < 400; x++) ui_map_plot(0, x, y, explored);
  player->world_id = 0;
  player->position = vector2d{300.5f, 50.0f};
  num_local_players = 1;
  config.map_mode = 2;
  ui_map_toggle();
  ASSERT_EQ(ui_map_get_state(), map_state_large);
  ui_process_map(true, true);

  std::vector<uint32_t> pixels = draw();
  auto at = [&](int x, int y) { return gfx_pixel(pixels, width, height, x, y); };
  // The map: 1024 x 512 from (127.5, 103.5); map pixel (c, r) covers x 127.5 + 2 (c - 44), y 103.5 + 2 r.
  auto sx = [](int column) { return 128 + 2 * (column - 44); };
  auto sy = [](int row) { return 104 + 2 * row; };
  // The ring's centre (301, 49) and its cells: index 1 left and right, index 2 beside the centre.
  EXPECT_TRUE(near_colour(at(sx(301), sy(49)), 0xFFA48654u)) << std::hex << at(sx(301), sy(49));
  EXPECT_TRUE(near_colour(at(sx(302), sy(49)), 0xFFE7D7ABu)) << std::hex << at(sx(302), sy(49));
  EXPECT_TRUE(near_colour(at(sx(297), sy(49)), 0xFFA48654u));
  EXPECT_TRUE(near_colour(at(sx(298), sy(49)), explored));  // an empty cell of the ring
  EXPECT_TRUE(near_colour(at(sx(250), sy(20)), explored));
  EXPECT_TRUE(near_colour(at(sx(250), sy(150)), 0xFF000000u));  // unexplored: opaque black
  // The frame, four pixels wide around the map.
  EXPECT_TRUE(near_colour(at(125, 300), 0xFFE7D7ABu)) << std::hex << at(125, 300);
  EXPECT_TRUE(near_colour(at(640, 101), 0xFFE7D7ABu));
  EXPECT_TRUE(near_colour(at(120, 300), 0xFF000000u));
  // The ring was in the upload only.
  EXPECT_EQ(map_worlds[0].texture_data[49 * 512 + 301], explored);

  // The popup closes the map: its green panel, 408 x 228 at (436, 246), over a black frame.
  player_get_pcd(player)->leveling_points = 3;
  level_up_popup_activate(0);
  ASSERT_EQ(level_up_popup_mode(), level_up_mode_popup);
  EXPECT_EQ(ui_map_get_state(), map_state_off);
  pixels = draw();
  EXPECT_TRUE(near_colour(at(640, 360), green)) << std::hex << at(640, 360);
  EXPECT_TRUE(near_colour(at(440, 250), green));
  EXPECT_TRUE(near_colour(at(430, 250), 0xFF000000u));
  EXPECT_TRUE(near_colour(at(sx(301), sy(49)), 0xFF000000u));  // no map any more

  ui_map_free();
  level_up_free();
  ui_font_free();
  for (uint32_t *id : {&ui_gfx.ui_material, &ui_gfx.font_material, &ui_gfx.font_top_material})
    vro_material_safe_free(id);
  vro_texture_safe_free(&font_texture);
  vro_texture_safe_free(&ui_gfx.ui_texture);
}

// With a controller plugged in, the large map shows its controller hint lines at the lower left
// only to a player who plays with it: a keyboard player alone (the gamepad switch off) sees none.
TEST_F(MapPicture, TheLargeMapShowsItsControllerHintsOnlyToAControllerPlayer) {
  use_sheets(std::vector<uint32_t>(1024 * 1024, 0u));
  ui_map_image_init();
  ui_map_create();
  vro_material_imports.map_display_values = ui_map_get_display_values;
  player->world_id = 0;
  player->position = vector2d{300.5f, 50.0f};
  num_local_players = 1;
  client[0].client_kind = client_kind_single;
  config.map_mode = 2;
  // A pad is connected (the record is never handed to SDL here).
  static int pad_stand_in = 0;
  main_gamepad = reinterpret_cast<SDL_GameController *>(&pad_stand_in);
  controller_is_connected = true;
  // The hint lines' box: the lower left corner, below the map.
  const int x0 = 0, y0 = height - 96, x1 = 400, y1 = height - 8;
  auto text_pixels = [&] {
    ui_font_reset();
    EXPECT_EQ(controller_is_active(), config.gamepad != 0);
    ui_map_draw();
    gfx_clear_window(0.0f, 0.0f, 0.0f, 1.0f);
    vro_render_layers(0, 0, 0);
    const std::vector<uint32_t> without = gfx_read_pixels(width, height);
    ui_font_draw();
    gfx_clear_window(0.0f, 0.0f, 0.0f, 1.0f);
    vro_render_layers(0, 0, 0);
    const std::vector<uint32_t> with = gfx_read_pixels(width, height);
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        n += gfx_pixel(with, width, height, x, y) != gfx_pixel(without, width, height, x, y);
    return n;
  };
  for (int gamepad : {0, 1}) {
    SCOPED_TRACE(gamepad ? "the controller player" : "the keyboard player");
    config.gamepad = gamepad;
    client[0].game_state = game_state_playing;
    ui_map_toggle();
    ASSERT_EQ(ui_map_get_state(), map_state_large);
    ui_process_map(true, true);
    if (gamepad)
      EXPECT_GT(text_pixels(), 100);
    else
      EXPECT_EQ(text_pixels(), 0);
    ui_map_toggle();  // map mode 2: large, then off
    ASSERT_EQ(ui_map_get_state(), map_state_off);
  }
  main_gamepad = nullptr;
  controller_is_connected = false;
  config.gamepad = 0;
  ui_map_free();
  ui_font_free();
  for (uint32_t *id : {&ui_gfx.ui_material, &ui_gfx.font_material, &ui_gfx.font_top_material})
    vro_material_safe_free(id);
  vro_texture_safe_free(&font_texture);
  vro_texture_safe_free(&ui_gfx.ui_texture);
}

}  // namespace
