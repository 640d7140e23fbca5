// The front end's character list as a player sees it: drawn by the list's own draw on the headless
// device at 1920 x 1080 (one unit 3 pixels, text scale 1) from the built pack's interface sheet and
// font. A used slot's three lines stand on the slot's face whether the slot is highlighted or not:
// the highlight marks the slot around its lines and changes nothing under them.
#include <algorithm>
#include <cstring>

#include "combat/combat_fixture.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "gfx_fixture.h"
#include "menus/g_char_select.h"
#include "menus/g_char_slot.h"
#include "player/g_player.h"
#include "support/ui_pixels.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_font.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

constexpr int width = 1920, height = 1080;
constexpr float u = 3.0f;  // ui_scale_x3 at this size

struct FrontEndPixels : CombatWorld {
  unit *player = nullptr;
  window_definition_data window{char_select_window_id, 0, 0, width, height, nullptr};
  void SetUp() override {
    ASSERT_TRUE(gfx().ready);
    CombatWorld::SetUp();
    clients_init();
    player = CombatWorld::player(250.5f, 10.0f);
    ASSERT_NE(player, nullptr);
    ui_pixels_new_player(player);
    num_local_players = 1;
    ui_pixels_start(width, height);
    char_select_state = char_select_state_data{};
    char_select_state.char_select_model = invalid_id;
    vro_model_safe_new(&char_select_state.char_select_model, ui_gfx.ui_material, max_char_select_vertices);
    ui_core_window_add(&window);
    for (character_slot_data &r : character_slots) {
      r = character_slot_data{};
      r.selectable = true;
      r.material_id = r.texture_id = r.model_id = invalid_id;
    }
    // Slot 1 holds "Newby", a level 1 character of the normal style; its portrait draws into a
    // model of its own on the interface sheet.
    character_slot_data &newby = character_slots[0];
    newby.active = newby.alive = true;
    std::strcpy(newby.name, "Newby");
    newby.level = 1;
    newby.game_style = 0;
    newby.material_id = ui_gfx.ui_material;
    newby.texture_id = ui_gfx.ui_texture;
    vro_model_safe_new(&newby.model_id, ui_gfx.ui_material, 6);
    cs_add_list_buttons();
  }
  void TearDown() override {
    cs_remove_list_buttons();
    vro_model_safe_free(&character_slots[0].model_id);
    vro_model_safe_free(&char_select_state.char_select_model);
    ui_pixels_stop();
    game_globals.client = nullptr;
    clients_init();
  }
  // The list drawn with the first row's slot hovered or not, with its texts or without them.
  static ui_frame draw(bool hovered, bool texts) {
    for (ui_element_data &e : ui_core[0].ui_elements)
      if (e.used && e.button == cs_slot_button(0)) e.element_state = hovered ? 1 : 0;
    ui_font_reset();
    draw_char_select();
    if (texts) ui_font_draw();
    gfx_clear_window(0.0f, 0.0f, 0.0f, 1.0f);
    vro_render_layers(0, 0, 0);
    ui_frame f;
    f.width = width;
    f.height = height;
    f.pixels = gfx_read_pixels(width, height);
    return f;
  }
};

TEST_F(FrontEndPixels, AHighlightedSlotKeepsEveryLineOfItsTextOnItsFace) {
  const button_definition_data *slot = cs_slot_button(0);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(cs_slot_button(0)->button_id, csbtn_slot_start_id);
  // The slot box right of the portrait (with room above and below the button's own rectangle).
  const ui_pixel_rect row{(int)(slot->x + 28 * u), (int)(slot->y - 3 * u), (int)(slot->x + 156 * u),
                          (int)(slot->y + 27 * u)};
  const ui_frame plain = draw(false, false), plain_text = draw(false, true);
  const ui_frame lit = draw(true, false), lit_text = draw(true, true);
  // Where the three lines stand: the pixels their texts change on the plain slot.
  ui_pixel_rect lines{row.x1, row.y1, row.x0, row.y0};
  for (int y = row.y0; y < row.y1; y++)
    for (int x = row.x0; x < row.x1; x++)
      if (plain.at(x, y) != plain_text.at(x, y)) {
        lines.x0 = std::min(lines.x0, x - 2);
        lines.y0 = std::min(lines.y0, y - 2);
        lines.x1 = std::max(lines.x1, x + 3);
        lines.y1 = std::max(lines.y1, y + 3);
      }
  ASSERT_LT(lines.x0, lines.x1) << "no text on the slot";
  EXPECT_GE(lines.y1 - lines.y0, 50) << "the name, the level line and the style line";
  // The highlight shows around the lines and changes nothing under them; they show on it too.
  EXPECT_GT(ui_pixels_changed(plain, lit, row), 0);
  EXPECT_EQ(ui_pixels_changed(plain, lit, lines), 0);
  EXPECT_EQ(ui_pixels_changed(plain_text, lit_text, lines), 0);
  if (HasFailure()) ui_pixels_write_ppm(lit_text, "/tmp/kvt_front_end_lit_slot.ppm");
}

}  // namespace
