// The character list's scroll bar on the headless drawing device: drawn by the list itself, with
// its nub where the list is scrolled to. The interface sheet here is transparent but for the three
// pieces the bar is made of (nub green, the highlighted fill red, the fill blue), so that only the
// bar can colour its box.
#include <unistd.h>

#include <filesystem>

#include "char_menus_support.h"
#include "core/gdi_main.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "menus/g_char_select.h"
#include "menus/g_char_slot.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 640, height = 400;
constexpr uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu, black = 0xFF000000u;
constexpr int piece_fill_bright = 4, piece_fill = 5, piece_nub = 12;

bool near_colour(uint32_t p, uint32_t want) {
  for (int shift : {0, 8, 16}) {
    const int a = (int)(p >> shift & 0xFF), b = (int)(want >> shift & 0xFF);
    if (a - b > 40 || b - a > 40) return false;
  }
  return true;
}

std::vector<uint32_t> bar_sheet() {
  std::vector<uint32_t> sheet(1024 * 1024, 0u);
  for (auto [piece, colour] : {std::pair{piece_fill_bright, red}, {piece_fill, blue}, {piece_nub, green}}) {
    const ui_pixel_box &b = ui_pixel_boxes[piece];
    for (int y = b.y; y < b.y + b.height; y++)
      for (int x = b.x; x < b.x + b.width; x++) sheet[(size_t)y * 1024 + (size_t)x] = colour;
  }
  return sheet;
}

struct char_select_picture : ::testing::Test {
  std::string folder, previous;
  window_definition_data window{char_select_window_id, 0, 0, width, height, nullptr};
  bool list_built = false;
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    char cwd[4096];
    previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
    char pattern[] = "/tmp/char_select_picture_XXXXXX";
    folder = mkdtemp(pattern);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    save_memory_allocate();
    gfx_window_size(width, height);
    gfx_start_modules();
    screen_size = ivector2d{width, height};
    num_views = 1;
    ui_scale = 0.5f;  // T 1.5: the bar at x 473, y 99, 13 x 210 (its nub 13 high)
    ui_scale_x3 = 1.5f;
    ui_scale_metrics[1] = 1.0f;
    // The modules start empty: ids another test left are stale.
    ui_gfx.ui_texture = ui_gfx.ui_material = char_select_state.char_select_model = invalid_id;
    const std::vector<uint32_t> sheet = bar_sheet();
    vro_texture_safe_new_from_raw(&ui_gfx.ui_texture, sheet.data(), 1024, 1024);
    vro_material_safe_new(&ui_gfx.ui_material, material_type_alpha_sprite_ui, ui_gfx.ui_texture, 2);
    ui_build_uv_boxes();
    vro_model_safe_new(&char_select_state.char_select_model, ui_gfx.ui_material, max_char_select_vertices);
    ui_core_init();
    ui_core_window_add(&window);
    char_select_state.selection_mode = select_mode_select;
    for (character_slot_data &r : character_slots) {
      r.active = r.damaged = false;
      r.selectable = true;
    }
  }
  void TearDown() override {
    gfx_stop_modules();
    ui_gfx.ui_texture = ui_gfx.ui_material = char_select_state.char_select_model = invalid_id;
    save_memory_free();
    (void)!chdir(previous.c_str());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The list scrolled to a first slot, drawn; with list_drawn false the list's model is emptied.
  std::vector<uint32_t> draw(int32_t first, bool list_drawn = true) {
    char_select_state.cs_first_visible_slot = first;
    if (list_built) cs_remove_list_buttons();
    cs_add_list_buttons();
    list_built = true;
    draw_char_select();
    if (!list_drawn) vro_model_reset_vertices(char_select_state.char_select_model);
    gfx_clear_window(0.0f, 0.0f, 0.0f, 1.0f);
    vro_render_layers(0, 0, 0);
    return gfx_read_pixels(width, height);
  }
};

TEST_F(char_select_picture, the_scroll_bar_shows_its_nub_where_the_list_is_scrolled_to) {
  struct view {
    int32_t first;
    int nub_y;       // a row inside the nub
    int other_y;     // a row of the bar outside the nub
    uint32_t other;  // its colour: the fill below the nub, the highlighted fill above it
  };
  const view views[] = {{0, 105, 250, blue}, {5, 302, 150, red}};
  for (const view &v : views) {
    SCOPED_TRACE(v.first);
    std::vector<uint32_t> pixels = draw(v.first);
    auto at = [&](int x, int y) { return gfx_pixel(pixels, width, height, x, y); };
    for (int x : {475, 479, 484}) {
      EXPECT_TRUE(near_colour(at(x, v.nub_y), green)) << x;
      EXPECT_TRUE(near_colour(at(x, v.other_y), v.other)) << x;
    }
    EXPECT_TRUE(near_colour(at(470, v.nub_y), black));  // left of the bar
    EXPECT_TRUE(near_colour(at(489, v.nub_y), black));  // right of it
    EXPECT_TRUE(near_colour(at(479, 96), black));       // above it
    EXPECT_TRUE(near_colour(at(479, 312), black));      // below it

    // Without the list's model the bar's box stays the cleared background.
    pixels = draw(v.first, false);
    for (int y = 100; y < 309; y += 8) EXPECT_TRUE(near_colour(at(479, y), black)) << y;
  }
}

}  // namespace
