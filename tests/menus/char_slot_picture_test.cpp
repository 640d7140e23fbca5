// Slot portraits on the headless drawing device: the portrait of a known look shows its idle frame
// in the 64s square the layout gives, each slot keeps the look it was composed from, and the next
// idle frame shows the next sprite cell.
#include <unistd.h>

#include <filesystem>

#include "char_menus_support.h"
#include "core/gdi_main.h"
#include "game/g_save_load.h"
#include "gfx/vro_model.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "menus/g_char_slot.h"
#include "player/g_player_gfx.h"
#include "ui/g_ui.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 256, height = 160;
constexpr uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;

// The composition as far as this test needs it: idle cell 8 (pixels 0..31 x 32..63) in a colour
// that names the look's skin colour (1 red, else green), cell 9 (32..63 x 32..63) blue.
extern "C" void __wrap__Z14update_texturejPK16player_look_data(uint32_t index, const player_look_data *look) {
  uint32_t *pixels = player_gfx[index].texture_data;
  for (int i = 0; i < player_texture_width * player_texture_height; i++) pixels[i] = 0;
  for (int y = 32; y < 64; y++) {
    for (int x = 0; x < 32; x++) pixels[y * player_texture_width + x] = look->skin_color == 1 ? red : green;
    for (int x = 32; x < 64; x++) pixels[y * player_texture_width + x] = blue;
  }
}

bool near_colour(uint32_t p, uint32_t want) {
  for (int shift : {0, 8, 16}) {
    const int a = (int)(p >> shift & 0xFF), b = (int)(want >> shift & 0xFF);
    if (a - b > 40 || b - a > 40) return false;
  }
  return true;
}

struct char_slot_picture : ::testing::Test {
  std::string folder, previous;
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    char cwd[4096];
    previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
    char pattern[] = "/tmp/char_slot_picture_XXXXXX";
    folder = mkdtemp(pattern);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    save_memory_allocate();
    gfx_window_size(width, height);
    gfx_start_modules();
    player_load_gfx();
    screen_size = ivector2d{width, height};
    num_views = 1;
    ui_scale = 0.5f;  // portraits of 32 pixels in frames of 36
    ui_scale_x3 = 1.5f;
  }
  void TearDown() override {
    for (int32_t i = 0; i < num_character_slots; i++) char_slot_free_graphics(i);
    player_free_gfx();
    gfx_stop_modules();
    save_memory_free();
    (void)!chdir(previous.c_str());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::vector<uint32_t> draw(std::initializer_list<std::pair<int32_t, float>> slots) {
    for (const auto &[slot, x] : slots) {
      vro_model_reset_vertices(character_slots[slot].model_id);
      char_slot_draw_character(slot, x, 40.0f);
    }
    gfx_clear_window(0.0f, 0.0f, 0.0f, 1.0f);
    vro_render_layers(0, 0, 0);
    return gfx_read_pixels(width, height);
  }
};

TEST_F(char_slot_picture, portraits_of_known_looks_show_their_idle_frames_where_the_layout_puts_them) {
  save_header first = make_header("Red", 3, 0, 0, true), second = make_header("Green", 3, 0, 0, true);
  first.look.skin_color = 1;
  second.look.skin_color = 4;
  write_slot_file(0, header_bytes(first));
  write_slot_file(1, header_bytes(second));
  char_slots_load();
  ASSERT_TRUE(character_slots[0].active);
  ASSERT_NE(character_slots[0].model_id, invalid_id);
  ASSERT_NE(character_slots[1].model_id, invalid_id);
  character_slots[0].anim_frame_index = character_slots[1].anim_frame_index = 0;

  // Frame (40, 40), 36 square: the portrait lies 44..76 x 38..70 (centred, 2 right, 4 up).
  std::vector<uint32_t> pixels = draw({{0, 40.0f}, {1, 140.0f}});
  auto at = [&](int x, int y) { return gfx_pixel(pixels, width, height, x, y); };
  for (auto [x, y] : {std::pair{46, 40}, {60, 54}, {74, 68}}) EXPECT_TRUE(near_colour(at(x, y), red)) << x << "," << y;
  for (auto [x, y] : {std::pair{42, 54}, {78, 54}, {60, 36}, {60, 72}})
    EXPECT_TRUE(near_colour(at(x, y), 0xFF000000u)) << x << "," << y;
  // The second slot keeps its own look although the composition buffer was reused after it.
  EXPECT_TRUE(near_colour(at(160, 54), green));

  // Fifteen ticks after the countdown ran out the next idle frame (cell 9) shows.
  character_slots[0].anim_timer = 1;
  char_slot_animate_character(0);
  EXPECT_EQ(character_slots[0].anim_frame_index, 1);
  EXPECT_EQ(character_slots[0].anim_timer, 15);
  pixels = draw({{0, 40.0f}});
  EXPECT_TRUE(near_colour(at(60, 54), blue));
}

}  // namespace
