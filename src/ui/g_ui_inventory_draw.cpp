// Inventory panel drawing: the frame, icon, overlay and picture models of the current client, the
// shared cell drawers (stack counts, crystal slots, cooldowns) and the block-page hover popup.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/gdi_main.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_socket.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_gfx.h"
#include "player/g_player_inventory.h"
#include "player/player_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, dark_grey = 0xFF404040u, grey = 0xFF808080u, count_colour = 0xFFE7D7ABu;
// These are indices into ui_uv_boxes, the same table that ui_crystal_piece's results index.
constexpr int32_t piece_slot_highlight = 1, piece_background = 30, piece_lock = 31, piece_scroll_up = 51,
                  piece_scroll_down = 52, piece_bag_cell = 131, piece_block_cell = 134, piece_focus = 172;
// Crystal classes by family (shape 1..5), each family's pieces following its empty-slot piece.
// clang-format off
constexpr int32_t crystal_families[5][6] = {
    {230, 231, 232, 233, 360, 989}, {235, 236, 237, 238, 361, 990}, {240, 241, 242, 243, 362, 991},
    {245, 246, 247, 248, 363, 992}, {390, 391, 392, 393, 394, 993}};
// clang-format on

float u() { return ui_scale_x3; }

const box *piece(int32_t index) { return &ui_uv_boxes[index]; }

// Appends to the shared ui_verts buffer, six vertices a quad. Nothing shows until the buffer is
// copied to a model, so each model's vertex limit is a limit on quads.
void quad(int32_t index, float x, float y, float w, float h, uint32_t colour = white) {
  ui_add_polys(x, y, x + w, y + h, piece(index), colour);
}

void int_text(safestring *s, int32_t value) {
  safestring_create_from_char(s, "");
  safestring_concat_int(s, value);
}

// Unrounded side width of the drawing (same tests and order as the window placement).
float drawn_side_width() {
  // Each later test overwrites the width instead of adding to it, so only one side panel is ever
  // reserved. With u() at 3, a vendor gives 304, and an open bank as well makes it 358.
  float s = 0.0f;
  if (ui_vendor_is_shown()) s = 100.0f * u() + 4.0f;
  if (ui_banker_is_active() || ui_vault_is_active()) s = 118.0f * u() + 4.0f;
  if (ui_altar_panel_is_open()) s = 74.0f * u() + 4.0f;
  if (ui_refrigerator_is_active()) s = 74.0f * u() + 4.0f;
  return s;
}

void draw_origin(float *x0, float *y0) {
  // Side panel and inventory are centred together, then the inventory is moved right by the side
  // width. On a 1920 pixel screen with one view and u() at 3, x0 is 617.5 alone and 769.5 beside a
  // vendor (466 + 304 - 0.5). With two views only half the screen width counts.
  const float s = drawn_side_width();
  const float a = (float)(num_views == 2 ? screen_size.x >> 1 : screen_size.x);
  *x0 = std::round((a - (s + 228.0f * u())) / 2.0f + s) - 0.5f;
  *y0 = std::round((float)screen_size.y - 32.0f * u() - 213.0f * u() - 4.0f) - 0.5f;
}

// Must agree with the frames in the background art: small slots are 30 x ui_scale wide, the others
// 20 units.
float slot_size(int32_t slot) { return equipment_slot_small[slot] ? 30.0f * ui_scale + 0.5f : 20.0f * u() + 0.5f; }

void draw_inv_mode_title(uint32_t client, float x0, float y0) {
  const int32_t mode = inventory_panel[client].mode;
  safestring title;
  safestring_create_from_id(&title, mode == inventory_mode_bag ? 4186 : 4187);
  if (mode != inventory_mode_bag) safestring_concat_charstr(&title, mode == inventory_mode_blocks_1 ? "1" : "2");
  // The title is centred in a strip 65 units wide that starts 13 units from the panel's left edge.
  // At u() = 3 a text 100 pixels wide starts 39 + 47.5 pixels in.
  const float scale = 0.75f * ui_scale;
  const float w = ui_font_pixel_strlen(&title, scale);
  ui_font_draw_string(x0 + 13.0f * u() + (65.0f * u() - w) / 2.0f, y0 + 114.0f * u(), &title, white, scale, true);
}

void draw_cursor_highlights(const inventory_panel_data &p, unit *player, const player_mouse_data &mouse, float x0,
                            float y0) {
  // Shows where the held item could go. The range test on g also keeps the index inside the
  // twelve-entry position table.
  if (mouse.item_id == invalid_id) return;
  const int32_t g = item_id_get_slot(mouse.item_id);
  if (g >= 1 && g <= 11) {
    const equipment_slot_position &at = equipment_slot_positions[g];
    quad(piece_slot_highlight, x0 + (float)at.x * u(), y0 + (float)at.y * u(), slot_size(g), slot_size(g));
    // Rings report the first ring slot only, so the second, slot 6, is added by hand once the
    // level has unlocked it.
    if (g == equipment_slot_ring && player->level >= player_ring2_unlock_level) {
      const equipment_slot_position &second = equipment_slot_positions[6];
      quad(piece_slot_highlight, x0 + (float)second.x * u(), y0 + (float)second.y * u(), slot_size(6), slot_size(6));
    }
  }
  if (p.mode == inventory_mode_bag && item_is_block(mouse.item_id))
    quad(piece_focus, x0 + 203.0f * u(), y0 + 94.0f * u(), 20.0f * u() + 0.5f, 20.0f * u() + 0.5f);
}

void draw_focus(const inventory_panel_data &p, uint32_t client, float x0, float y0) {
  if (!controller_is_active()) return;
  const button_definition_data *b = ui_core[client].game_ui_controller_button;
  // The focused button may belong to another panel, whose coordinates would be meaningless against
  // x0 and y0, so its window is checked first. The scroll arrows get no focus frame.
  if (!b || b->window_id != inventory_window_id || b == &p.scroll_up_button || b == &p.scroll_down_button) return;
  const float full = 20.0f * u();
  // A button narrower than 20 rounded units gets a half-size frame: at u() = 3, a width of 30 is
  // below 60 and gives 30.
  const float size = b->width < (int32_t)std::floor(full + 0.5f) ? full / 2.0f : full;
  quad(piece_focus, x0 + (float)b->x, y0 + (float)b->y, size, size);
}

bool draw_frame(const inventory_panel_data &p, uint32_t client, unit *player, const player_mouse_data &mouse, float x0,
                float y0) {
  // The background goes in first and the cells, highlights and focus after it, so that they lie
  // over it in the same model.
  quad(piece_background, x0, y0, 228.0f * u(), 213.0f * u());
  quad(piece_scroll_up, x0 + 191.0f * u() - 0.5f, y0 + 8.0f * u() - 0.5f, 9.0f * u(), 9.0f * u());
  quad(piece_scroll_down, x0 + 191.0f * u() - 0.5f, y0 + 104.0f * u() - 0.5f, 9.0f * u(), 9.0f * u());
  draw_inv_mode_title(client, x0, y0);
  draw_cursor_highlights(p, player, mouse, x0, y0);
  const int32_t cell = p.mode == inventory_mode_bag ? piece_bag_cell : piece_block_cell;
  // Rows count upward from the bottom: row 0 lies at 188 units and row 3 at 122, which puts the
  // first bag slots in the lowest row.
  for (int32_t r = 0; r < inventory_slots_vertical; r++)
    for (int32_t c = 0; c < inventory_slots_horizontal; c++)
      quad(cell, x0 + (float)(5 + 22 * c) * u(), y0 + (float)(188 - 22 * r) * u(), 20.0f * u(), 20.0f * u());
  draw_focus(p, client, x0, y0);
  ui_bar_draw(true, &p.stats_bar, (float)p.stats_scroll / (float)max_stats_scroll);
  return ui_copy_verts_to_model(inventory_frame_model, max_inventory_vertices,
                                "num_ui_verts <= max_inventory_vertices");
}

// Whether a bag item is drawn in its cell (the cursor item only while half of it is held).
bool bag_item_shown(uint32_t item, const player_mouse_data &mouse) {
  // With half a stack held the item is both on the cursor and in its cell; with the whole stack
  // held the cell must look empty.
  return item != invalid_id && (item != mouse.item_id || mouse.stack_mode == stack_mode_half);
}

void draw_inv_icons(unit *player, float x0, const player_mouse_data &mouse, float y0) {
  for (int32_t slot = num_hotbar_slots; slot < num_inventory_slots; slot++) {
    const uint32_t item = player_get_inventory_id(player, slot);
    if (!bag_item_shown(item, mouse)) continue;
    // Slot 17 with six hotbar slots is index 11, so row 1, column 1, and its icon lies at (29,
    // 168) units. The icon's 7 and 190 are the cell's 5 and 188 plus a border of 2 units.
    const int32_t r = (slot - num_hotbar_slots) / 10, c = (slot - num_hotbar_slots) % 10;
    // White is the starting tint; the icon lookup gets its address and can replace it.
    uint32_t tint = white;
    const box *uvs = item_get_icon_uvs(item, &tint);
    const float x = x0 + (float)(7 + 22 * c) * u(), y = y0 + (float)(190 - 22 * r) * u();
    ui_add_polys(x, y, x + 16.0f * u(), y + 16.0f * u(), uvs, tint);
  }
}

// The block count of a class for the player (0 for a class without a block type).
int32_t block_count(unit *player, int32_t item_class) {
  // The type must be range checked before it indexes the counts. A missing count table also reads
  // as 0, so the page still draws with every block greyed.
  const int32_t type = item_class_get_block_type(item_class);
  const uint16_t *counts = player_get_block_inventory(player);
  if (!counts || type < 0 || type >= max_inventory_block_types) return 0;
  return counts[type];
}

void draw_block_icons(unit *player, uint32_t client, float x0, float y0) {
  for (int32_t i = 0; i < num_inventory_grid_buttons; i++) {
    const int32_t entry = inventory_block_entry(inventory_panel[client].mode, inventory_button_id_start + i);
    if (entry < 0 || entry >= num_block_page_classes) continue;
    // Same layout as the bag, counted from the top: cell 0 gives t = 3 and y = 190 units, the
    // lowest row, and cell 39 gives t = 0 and y = 124. Classes the player has none of are drawn
    // dark instead of being left out.
    const int32_t t = 3 - i / 10, c = i % 10, item_class = block_page_classes[entry];
    const float x = x0 + (float)(7 + 22 * c) * u(), y = y0 + (float)(124 + 22 * t) * u();
    ui_add_polys(x, y, x + 16.0f * u(), y + 16.0f * u(), item_class_get_icon_uvs(item_class),
                 block_count(player, item_class) > 0 ? white : dark_grey);
  }
}

void draw_block_overlay(unit *player, uint32_t client, float x0, float y0) {
  for (int32_t i = 0; i < num_inventory_grid_buttons; i++) {
    const int32_t entry = inventory_block_entry(inventory_panel[client].mode, inventory_button_id_start + i);
    if (entry < 0 || entry >= num_block_page_classes) continue;
    const int32_t t = 3 - i / 10, c = i % 10, n = block_count(player, block_page_classes[entry]);
    safestring text;
    int_text(&text, n);
    // This is the right edge of the number; the text width is subtracted from it so that counts of
    // any length end at the same place. Zero is printed too, in grey.
    const float right = x0 + (float)(7 + 22 * c) * u() + 46.0f * ui_scale;
    ui_font_draw_outline_string(right - ui_font_pixel_strlen(&text, ui_scale),
                                y0 + (float)(124 + 22 * t) * u() + 3.0f * ui_scale, &text, n != 0 ? white : grey,
                                ui_scale, true);
  }
}

void draw_equipment_icons(unit *player, const player_mouse_data &mouse, float x0, float y0) {
  // Slot 0 is unused, so the loop starts at 1. Unlike a bag item, an equipped item on the cursor
  // is hidden without regard to the stack mode.
  for (int32_t slot = 1; slot < num_equipment_buttons; slot++) {
    const uint32_t item = player_get_equipment_id(player, slot);
    if (item == invalid_id || item == mouse.item_id) continue;
    const equipment_slot_position &at = equipment_slot_positions[slot];
    // Large slots hold a 16-unit icon behind a 2-unit border. Small slots use a 1-unit border and
    // an icon of 24 x ui_scale.
    const float inset = equipment_slot_small[slot] ? 1.0f * u() : 2.0f * u();
    const float size = equipment_slot_small[slot] ? 24.0f * ui_scale : 16.0f * u();
    const float x = x0 + (float)at.x * u() + inset, y = y0 + (float)at.y * u() + inset;
    uint32_t tint = white;
    ui_add_polys(x, y, x + size, y + size, item_get_icon_uvs(item, &tint), tint);
  }
}

void draw_bag_overlay(unit *player, const player_mouse_data &mouse, float x0, float y0) {
  for (int32_t slot = num_hotbar_slots; slot < num_inventory_slots; slot++) {
    const uint32_t item = player_get_inventory_id(player, slot);
    if (!bag_item_shown(item, mouse)) continue;
    const int32_t r = (slot - num_hotbar_slots) / 10, c = (slot - num_hotbar_slots) % 10;
    // The anchor is set for the stack count, 39 and 3 x ui_scale from the icon's corner. The
    // crystal and cooldown calls subtract the same offsets to get back to that corner, so the
    // values must change together.
    const float ax = x0 + (float)(7 + 22 * c) * u() + 39.0f * ui_scale;
    const float ay = y0 + (float)(190 - 22 * r) * u() + 3.0f * ui_scale;
    int32_t count = item_get_stack_count(item);
    // Shows what stays behind while half is held: of 7, the cursor has 3 and the cell shows 4. A
    // single item still shows 1, as 1 / 2 is 0.
    if (item == mouse.item_id && mouse.stack_mode == stack_mode_half) count -= count / 2;
    ui_draw_stack_count(count, true, ax, ay);
    ui_draw_crystal_slots(item, ax - 39.0f * ui_scale, ay - 3.0f * ui_scale);
    ui_draw_cooldown(item, ax - 39.0f * ui_scale, ay - 3.0f * ui_scale, 16.0f * u());
  }
}

bool draw_overlay(const inventory_panel_data &p, uint32_t client, unit *player, const player_mouse_data &mouse,
                  float x0, float y0) {
  if (p.mode != inventory_mode_bag)
    draw_block_overlay(player, client, x0, y0);
  else
    draw_bag_overlay(player, mouse, x0, y0);
  // Crystal slots are drawn for equipment slots 1 to 4 only, with the 2-unit border that their
  // icons have.
  for (int32_t slot = 1; slot <= 4; slot++) {
    const uint32_t item = player_get_equipment_id(player, slot);
    if (item == invalid_id || item == mouse.item_id) continue;
    const equipment_slot_position &at = equipment_slot_positions[slot];
    ui_draw_crystal_slots(item, x0 + (float)at.x * u() + 2.0f * u(), y0 + (float)at.y * u() + 2.0f * u());
  }
  // The lock covers slot 6, whose icon area starts at (7, 66). Offsets of 4.5 and 4 units centre
  // the 7 by 8 piece in those 16 units.
  if (player->level < player_ring2_unlock_level)
    quad(piece_lock, x0 + 7.0f * u() + 4.5f * u(), y0 + 66.0f * u() + 4.0f * u(), 7.0f * u(), 8.0f * u());
  return ui_copy_verts_to_model(inventory_overlay_model, max_inv_overlay_vertices,
                                "num_ui_verts <= max_inv_overlay_vertices");
}

void draw_player_look(uint32_t client, float x0, float y0) {
  const uint32_t model = inventory_look_models[client];
  if (model != invalid_id) vro_model_reset_vertices(model);
  // Four frames, cells 8 to 11, change every 12 ticks and repeat after 48. Tick 30 gives 30 / 12 =
  // 2 and so cell 10.
  const player_cell_uv &f = player_cell_uvs[8 + (game_tick_count / 12) % 4];
  const box uvs{f.ul, f.vt, f.ur, f.vb};
  const float x = x0 + 32.0f * u(), y = y0 + 20.0f * u();
  // The buffer is shared, so it is emptied before the quad; leftovers would break the test for
  // exactly six vertices below. It is emptied again afterwards so that the picture is not added to
  // a later model.
  num_ui_verts = 0;
  ui_add_polys(x, y, x + 32.0f * u(), y + 32.0f * u(), &uvs, white);
  if (KVT_ASSERT_TEXT(num_ui_verts == max_inv_player_vertices, "num_ui_verts == max_inv_player_vertices") &&
      model != invalid_id)
    vro_model_add_vertices(model, num_ui_verts, ui_verts);
  num_ui_verts = 0;
}

void draw_hint_lines(const inventory_panel_data &p) {
  if (!controller_is_active()) return;
  const float m = ui_scale_metrics[0];
  const bool ps = controller_glyph_set == glyph_set_playstation;
  const float y1 = (float)screen_size.y - 49.0f * u() - 16.0f * u();
  safestring line;
  safestring_create_from_id(&line, 3739);
  ui_font_append_glyph(&line, 154);
  ui_font_draw_outline_string(8.0f, y1, &line, white, m, true);
  // The first line is drawn whenever a controller is active. The second appears above it only when
  // the panel was opened with a hint id.
  if (p.controller_hint_id == -1) return;
  safestring_create_from_id(&line, (uint32_t)p.controller_hint_id);
  if (p.controller_hint_id == 3779) {
    // The plus and slash are ordinary characters put through the same glyph call. Only the two
    // entries chosen by ps depend on the controller's glyph set.
    const int32_t glyphs[] = {158, '+', ps ? 139 : 135, '/', ps ? 140 : 136, '/', 152, '/', 153};
    for (int32_t g : glyphs) ui_font_append_glyph(&line, g);
  } else if (p.controller_hint_id == 3757) {
    ui_font_append_glyph(&line, 155);
    ui_font_append_glyph(&line, 156);
  }
  ui_font_draw_outline_string(8.0f, y1 - 24.0f * m, &line, white, m, true);
}

// Runs before the visibility test in ui_inventory_draw, so a panel that has just closed leaves no
// geometry from the frame before. Models that were not created are skipped.
void empty_models() {
  for (uint32_t id : {inventory_frame_model, inventory_icon_model, inventory_overlay_model})
    if (id != invalid_id) vro_model_reset_vertices(id);
  for (uint32_t id : inventory_look_models)
    if (id != invalid_id) vro_model_reset_vertices(id);
}

// A live item unit, or null with the reports of the cell drawers.
unit *live_item(uint32_t item_id) {
  // The order matters: the id is tested before the lookup, and the pointer before unit_type is
  // read. Callers draw nothing on null.
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "item_id != invalid_id")) return nullptr;
  unit *item = unit_from_id(item_id);
  if (!KVT_ASSERT_TEXT(item, "inv_item")) return nullptr;
  if (!KVT_ASSERT_TEXT(item->unit_type == unit_type_item, "inv_item->unit_type == unit_type_item")) return nullptr;
  return item;
}

}  // namespace

// Frame, icons and overlay are built one after another in the shared vertex buffer, and each is
// copied to its own model before the next begins. If a copy fails, the rest of the panel is not
// drawn this frame.
void ui_inventory_draw() {
  empty_models();
  num_ui_verts = 0;
  const uint32_t client = ui_client_index();
  const inventory_panel_data &p = inventory_panel[client];
  if (!p.visible) return;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const player_mouse_data mouse = player_get_mouse_item(player);
  float x0, y0;
  draw_origin(&x0, &y0);
  if (!draw_frame(p, client, player, mouse, x0, y0)) return;
  if (p.mode == inventory_mode_bag)
    draw_inv_icons(player, x0, mouse, y0);
  else
    draw_block_icons(player, client, x0, y0);
  draw_equipment_icons(player, mouse, x0, y0);
  // The limit of 306 vertices is exactly 51 quads: 40 grid icons and 11 equipment icons. Another
  // icon in this batch needs a larger limit.
  if (!ui_copy_verts_to_model(inventory_icon_model, max_inv_icon_vertices, "num_ui_verts <= max_inv_icon_vertices"))
    return;
  if (!draw_overlay(p, client, player, mouse, x0, y0)) return;
  draw_player_stats(client, x0, y0);
  draw_player_look(client, x0, y0);
  draw_hint_lines(p);
}

void ui_draw_stack_count(int32_t count, bool flag, float x, float y) {
  if (count <= 0) return;
  const float m = ui_scale_metrics[0];
  safestring text;
  int_text(&text, count);
  // The width is measured at the same scale as the drawing, or the right edge would drift. With x
  // = 100, u() = 3 and a text 20 wide, it runs from 86 to 106.
  const float w = ui_font_pixel_strlen(&text, m);
  ui_font_draw_outline_string(x + 2.0f * u() - w, y - 2.0f * m, &text, count_colour, m, flag);
}

int32_t ui_crystal_piece(int32_t shape, int32_t crystal_class) {
  if (shape < 1 || shape > 5) return -1;
  // Pieces come in groups of seven, the empty slot and then six crystals: shape 1 has 87 and
  // 88..93, shape 2 has 94 and 95..100. Class 237 is family 1, place 2, hence 88 + 7 + 2 = 97. For
  // a crystal the family comes from its class, not from shape.
  if (crystal_class == 0) return 80 + 7 * shape;
  for (int32_t f = 0; f < 5; f++)
    for (int32_t k = 0; k < 6; k++)
      if (crystal_families[f][k] == crystal_class) return 88 + 7 * f + k;
  return -1;
}

int32_t ui_draw_crystal_slots(uint32_t item_id, float x, float y) {
  unit *item = live_item(item_id);
  if (!item) return 0;
  const int32_t shape = item_get_crystal_slot_shape(item);
  if (shape == 0) return 0;
  const item_custom_data *icd = item_get_custom_data(item);
  int32_t n = icd ? icd->num_crystal_slots : 0;
  // Clamped so that the loop asks only for slots below max_crystal_slots. An item without custom
  // data has no slots.
  if (n > max_crystal_slots) n = max_crystal_slots;
  // Slots stack upward from the cell's bottom edge with 3 pixels between them. For pieces 6 pixels
  // high in a 48-pixel cell, the tops lie at 42 and then 33. A slot without a piece takes no room
  // but still counts in the result.
  float bottom = y + 16.0f * u();
  for (int32_t i = 0; i < n; i++) {
    const int32_t index = ui_crystal_piece(shape, item_get_crystal_class_in_slot(item, i));
    if (index < 0) continue;
    const float w = (float)ui_pixel_boxes[index].width * ui_scale, h = (float)ui_pixel_boxes[index].height * ui_scale;
    quad(index, x + 3.0f, bottom - h, w, h);
    bottom -= h + 3.0f;
  }
  return n < 0 ? 0 : n;
}

void ui_cooldown_text(int32_t ticks, safestring *out) {
  char text[32] = "";
  // Sixty steps make a second. Below that tenths are shown, so 30 gives "0.5s" and 59 rounds to
  // "1.0s".
  if (ticks >= 1 && ticks < 60) {
    std::snprintf(text, sizeof text, "%0.1fs", (double)ticks / 60.0);
  } else if (ticks >= 60) {
    // Seconds round up, so 61 steps show "2s" and the text never reaches zero early. Minutes round
    // down: 3541 steps become 60 seconds and "1m", and 119 seconds are still "1m".
    const int32_t seconds = (ticks + 59) / 60;
    if (seconds < 60)
      std::snprintf(text, sizeof text, "%ds", seconds);
    else
      std::snprintf(text, sizeof text, "%dm", seconds / 60);
  }
  safestring_create_from_char(out, text);
}

void ui_draw_cooldown(uint32_t item_id, float x, float y, float size) {
  if (!live_item(item_id)) return;
  const int32_t t = item_get_cooldown(item_id);
  if (t < 1) return;
  safestring text;
  ui_cooldown_text(t, &text);
  const float w = ui_font_pixel_strlen(&text, 1.0f);
  // The text has a fixed scale of 1, so the vertical centring uses a constant height of 16 pixels:
  // a 48-pixel cell gives an offset of 16.5.
  ui_font_draw_string(x + (size - w) / 2.0f, y + (size - 16.0f + 1.0f) / 2.0f, &text, white, 1.0f, true);
}

void ui_block_inventory_fill_popup(int32_t item_class) {
  // The popup's lines are shared, so the count is reset before the name goes in as the first line.
  num_popup_lines = 0;
  safestring line;
  safestring_create_from_id(&line, (uint32_t)item_get_class_name_id(item_class));
  popup_add_line(&line, white);
  unit *player = player_get_unit();
  // The usage lines, set off by an empty line, appear only for a block the player has; otherwise
  // the popup is just the name. Controller and mouse players get different texts.
  if (player && block_count(player, item_class) > 0) {
    safestring_create_from_char(&line, "");
    popup_add_line(&line, white);
    if (controller_is_active()) {
      const bool ps = controller_glyph_set == glyph_set_playstation;
      safestring_create_from_id(&line, 4195);
      ui_font_append_glyph(&line, ps ? 137 : 133);
      popup_add_line(&line, white);
      safestring_create_from_id(&line, 4196);
      // The cast is needed because a braced list in a range-for must have a single element type,
      // and '+' alone is a char.
      for (int32_t g : {158, (int32_t)'+', ps ? 137 : 133}) ui_font_append_glyph(&line, g);
      popup_add_line(&line, white);
      safestring_create_from_id(&line, 4197);
      ui_font_append_glyph(&line, ps ? 138 : 134);
      popup_add_line(&line, white);
    } else {
      for (uint32_t id : {4192u, 4193u, 4194u}) {
        safestring_create_from_id(&line, id);
        popup_add_line(&line, white);
      }
    }
  }
  ui_set_popup(true, false);
}
