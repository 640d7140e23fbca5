// Hotbar: windows, buttons and labels of the HUD strip, their handlers and the per-frame drawing.
#include "ui/g_ui_hotbar.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items_ancient.h"
#include "items/g_items_pickup.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_death.h"
#include "player/g_player_experience.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/g_player_porting.h"
#include "player/g_player_recipes.h"
#include "player/g_player_survival.h"
#include "ui/g_ui.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_key_name.h"
#include "ui/g_ui_menu.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_selection.h"
#include "ui/g_ui_status.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_hud_pieces.h"
#include "ui/ui_local.h"
#include "units/g_units.h"

// Lays out, draws and answers the strip at the bottom of the view: six hotbar slots, six ancient
// slots, four small buttons, two progress bars and four orbs. hotbar_setup_buttons fills the
// current client's panel record and registers its windows, buttons and labels with the interface
// core, which gets the handlers as callbacks; slot handlers check the button id and subtract its
// start to get a slot number. ui_hotbar_draw rebuilds three models in turn, base, icons and
// overlay, through the shared vertex buffer counted by num_ui_verts. The drawing repeats the
// layout numbers of the set-up, so the two must change together.
KVT_STATE hotbar_panel_data hotbar_panel[4];
// Indexed by orb, not by client: 0 hit points, 1 energy, 2 hunger, 3 mana.
KVT_STATE label_definition_data hud_orb_labels[4];
KVT_STATE uint32_t hotbar_base_model;
KVT_STATE uint32_t hotbar_icon_model;
KVT_STATE uint32_t hotbar_overlay_model;

namespace {

using sheet_rect = ui_sheet_rect;
using namespace ui_hud_pieces;
constexpr uint32_t white = 0xFFFFFFFFu, count_colour = 0xFFE7D7ABu;

// Sheet rectangles are in pixels of a 1024 x 1024 sheet.
box uvs(const sheet_rect &r) { return box{r.x / 1024.0f, r.y / 1024.0f, (r.x + r.w) / 1024.0f, (r.y + r.h) / 1024.0f}; }

void quad(float x0, float y0, float x1, float y1, const sheet_rect &r) {
  const box b = uvs(r);
  ui_add_polys(x0, y0, x1, y1, &b, white);
}

// Whole pixels for window and button boxes, rounding half up: 7 units at a ui_scale_x3 of 2.5 is
// 17.5 and becomes 18. The drawing code multiplies without this rounding, so a picture may differ
// from its box by a fraction of a pixel.
int32_t rounded(float v) { return (int32_t)std::floor(v * ui_scale_x3 + 0.5f); }
int32_t rounded_small(float v) { return (int32_t)std::floor(v * ui_scale + 0.5f); }

hotbar_panel_data &panel() { return hotbar_panel[ui_client_index()]; }

bool slot_id_ok(int32_t id) {
  return KVT_ASSERT_TEXT(id >= hotbar_button_id_start, "hotbar_button_id >= hotbar_button_id_start") &&
         KVT_ASSERT_TEXT(id < hotbar_button_id_start + num_hotbar_slots_ui,
                         "hotbar_button_id < ( hotbar_button_id_start + num_hotbar_slots )");
}

bool ancient_id_ok(int32_t id) {
  return KVT_ASSERT_TEXT(id >= hotbar_ancient_id_start, "ancient_button_id >= hotbar_ancient_id_start") &&
         KVT_ASSERT_TEXT(id < hotbar_ancient_id_start + num_ancient_slots_ui,
                         "ancient_button_id < ( hotbar_ancient_id_start + num_ancient_slots )");
}

float view_w() { return (float)ui_view_width(); }
float view_h() { return (float)screen_size.y; }
// Centred, rounded to a whole pixel and moved back by half: a 1279-pixel frame in a 1920-pixel
// view gives 320.5, then 321, then 320.5. add_windows halves in integers and gets 320 for the hit
// box.
float frame_left() { return std::round((view_w() - frame_piece.w * ui_scale_x3) * 0.5f) - 0.5f; }
float frame_top() { return std::round(view_h() - frame_piece.h * ui_scale_x3) - 0.5f; }
float bar_left() { return std::round((view_w() - hotbar_piece.w * ui_scale_x3) * 0.5f) - 0.5f; }
float bar_top() { return std::round(view_h() - hotbar_piece.h * ui_scale_x3) - 0.5f; }

button_definition_data slot_button(int32_t id, int32_t x, void (*left)(int32_t, bool), void (*right)(int32_t, bool),
                                   void (*over)(int32_t), bool (*operate)(int32_t)) {
  // Zeroed first, so the neighbour links are null until add_slot_buttons or
  // hotbar_link_inventory_buttons sets them.
  button_definition_data b{};
  b.window_id = hotbar_window_id;
  b.text_string_id = b.popup_string_id = -1;
  b.button_id = id;
  b.x = x;
  // The box is 20 units square and reaches 2 units beyond the 16-unit icon on every side; the icon
  // is drawn at 9 in y and 18 + 22n in x for hotbar slot n.
  b.y = rounded(7);
  b.width = b.height = rounded(20);
  b.on_left_click = left;
  b.on_right_click = right;
  b.on_mouse_over = over;
  b.on_operate = operate;
  b.anchor_flags = 1;
  return b;
}

button_definition_data small_button(int32_t id, int32_t popup, float x, float y, void (*left)(int32_t, bool),
                                    void (*over)(int32_t)) {
  button_definition_data b{};
  b.window_id = hotbar_window_id;
  b.text_string_id = -1;
  b.popup_string_id = popup;
  b.button_id = id;
  b.x = rounded(x);
  b.y = rounded(y);
  // Sized by ui_scale, not ui_scale_x3, to match the 26 * ui_scale icons in draw_base.
  b.width = b.height = rounded_small(26);
  b.on_left_click = left;
  b.on_mouse_over = over;
  return b;
}

void add_label(int32_t window, label_definition_data *l, float x, float y, float w, float h, void (*over)(int32_t)) {
  *l = label_definition_data{-1, -1, rounded(x), rounded(y), rounded(w), rounded(h), over};
  ui_core_label_add(window, l);
}

void add_windows(hotbar_panel_data &p) {
  const int32_t W = ui_view_width(), H = screen_size.y;
  const int32_t fw = rounded(frame_piece.w), fl = (W - fw) >> 1;
  p.frame_window = window_definition_data{hud_frame_window_id, fl, H - rounded(frame_piece.h), fl + fw, H, nullptr};
  ui_core_window_add(&p.frame_window);
  // The frame window holds the four orb labels and no buttons; the strip's buttons all belong to
  // the hotbar window added after it.
  ui_core_window_passthrough(hud_frame_window_id);
  const int32_t bw = rounded(hotbar_piece.w), bl = (W - bw) >> 1;
  p.hotbar_window = window_definition_data{hotbar_window_id, bl, H - rounded(hotbar_piece.h), bl + bw, H, nullptr};
  ui_core_window_add(&p.hotbar_window);
}

void add_slot_buttons(hotbar_panel_data &p) {
  button_definition_data *h = p.hotbar_slot_buttons, *a = p.ancient_slot_buttons;
  for (int32_t n = 0; n < num_hotbar_slots_ui; n++)
    h[n] = slot_button(hotbar_button_id_start + n, rounded(22.0f * (float)n + 16.0f), hotbar_left_clicked,
                       hotbar_right_clicked, hotbar_mouse_over, hotbar_operate_item);
  for (int32_t n = 0; n < num_ancient_slots_ui; n++)
    a[n] = slot_button(hotbar_ancient_id_start + n, rounded(22.0f * (float)n + 150.0f), ancient_left_clicked,
                       ancient_right_clicked, ancient_mouse_over, ancient_operate_item);
  // Chains the twelve slots into one row for moving left and right: hotbar slot 5 leads to ancient
  // slot 0 and back, and the two outer ends lead nowhere. The links point into the panel record
  // itself, so the record must stay where it is.
  for (int32_t n = 0; n < 6; n++) {
    h[n].neighbour_left = n > 0 ? &h[n - 1] : nullptr;
    h[n].neighbour_right = n < 5 ? &h[n + 1] : &a[0];
    a[n].neighbour_left = n > 0 ? &a[n - 1] : &h[5];
    a[n].neighbour_right = n < 5 ? &a[n + 1] : nullptr;
  }
  for (button_definition_data &b : p.hotbar_slot_buttons) ui_core_button_add(&b);
  for (button_definition_data &b : p.ancient_slot_buttons) ui_core_button_add(&b);
}

void add_small_buttons(hotbar_panel_data &p) {
  p.inventory_button = small_button(hotbar_inv_button_id, 330, 5.5f, 8, inv_left_clicked, nullptr);
  p.craft_button = small_button(hotbar_craft_button_id, 331, 5.5f, 18, craft_left_clicked, nullptr);
  // No popup string here: recall_mouse_over builds a text of several lines instead.
  p.recall_button = small_button(hotbar_recall_button_id, -1, 281, 8, recall_left_clicked, recall_mouse_over);
  p.menu_button = small_button(hotbar_menu_button_id, 335, 281, 18, menu_left_clicked, nullptr);
  for (button_definition_data *b : {&p.inventory_button, &p.craft_button, &p.recall_button, &p.menu_button})
    ui_core_button_add(b);
}

// ---- drawing ----

void orb(float F, float T, float ox, float oy, float s, float r, const sheet_rect &piece) {
  const float u = ui_scale_x3, bottom = T + (oy + s) * u;
  box b = uvs(piece);
  // Cuts the picture from the top by the same share as the quad, so the fill sinks without being
  // squashed. With r = 0.25 a 43-unit orb shows the lowest 10.75 units of the piece.
  b.y0 = b.y1 - (b.y1 - b.y0) * r;
  ui_add_polys(F + ox * u, bottom - r * s * u, F + (ox + s) * u, bottom, &b, white);
}

// A maximum of zero gives an empty orb instead of a division by zero.
float ratio(int32_t value, int32_t maximum) { return maximum > 0 ? (float)value / (float)maximum : 0.0f; }

bool draw_base() {
  if (hotbar_base_model != invalid_id) vro_model_reset_vertices(hotbar_base_model);
  num_ui_verts = 0;
  const ui_status_values v = ui_get_status_values();
  const float F = frame_left(), T = frame_top(), L = bar_left(), B = bar_top(), u = ui_scale_x3;
  orb(F, T, 22, 3, 43, ratio(v.hit_points, v.max_hit_points), hp_fill);
  if (v.wand_selected)
    orb(F, T, 361, 3, 43, ratio(v.mana, v.max_mana), mana_fill);
  else
    quad(F + 361 * u, T + 3 * u, F + 404 * u, T + 46 * u, mana_off);
  // Game styles 0 and 2 use hunger and energy; the others get blank discs, and the matching hover
  // handlers return early for them.
  if (game_style == 0 || game_style == 2) {
    orb(F, T, 3, 27, 19, ratio(v.hunger, v.max_hunger), hunger_fill);
    orb(F, T, 404, 27, 19, ratio(v.energy, v.max_energy), energy_fill);
  } else {
    quad(F + 3 * u, T + 27 * u, F + 22 * u, T + 46 * u, circle_off);
    quad(F + 404 * u, T + 27 * u, F + 423 * u, T + 46 * u, circle_off);
  }
  // Added after the fills so that the frame's picture lies over their edges.
  quad(F, T, F + frame_piece.w * u, T + frame_piece.h * u, frame_piece);
  const button_definition_data *focus = ui_core[ui_client_index()].game_ui_controller_button;
  // The button's x and y are already pixels inside the window, so they are added unscaled; only
  // the 20-unit side is multiplied.
  if (controller_is_active() && focus && focus->window_id == hotbar_window_id)
    quad(L + (float)focus->x, B + (float)focus->y, L + (float)focus->x + 20 * u, B + (float)focus->y + 20 * u,
         focus_frame);
  const float n = 26.0f * ui_scale;
  quad(L + 5.5f * u, B + 8 * u, L + 5.5f * u + n, B + 8 * u + n, inventory_icon);
  quad(L + 5.5f * u, B + 18 * u, L + 5.5f * u + n, B + 18 * u + n, crafting_icon);
  quad(L + 281 * u, B + 8 * u, L + 281 * u + n, B + 8 * u + n, recall_icon);
  quad(L + 281 * u, B + 18 * u, L + 281 * u + n, B + 18 * u + n, menu_icon);
  // Returning false makes ui_hotbar_draw stop before the icons and the overlay.
  if (num_ui_verts > max_hotbar_base_vertices) {
    ui_copy_verts_to_model(hotbar_base_model, max_hotbar_base_vertices, "num_ui_verts <= max_hotbar_base_vertices");
    return false;
  }
  ui_copy_verts_to_model(hotbar_base_model, max_hotbar_base_vertices, "num_ui_verts <= max_hotbar_base_vertices");
  return true;
}

// The item of slot k (0..5 hotbar, 6..11 ancient) and the icon corner of that slot.
uint32_t slot_item(unit *player, int32_t k) {
  return k < 6 ? player_get_hotbar_id(player, k) : player_get_hotbar_ancient_id(player, k - 6);
}
float slot_x(int32_t k) {
  const float u = ui_scale_x3;
  // Ancient slots sit 2 units further right, as their buttons do: k = 6 gives 18 + 132 + 2 = 152,
  // which is the button's 150 plus the 2-unit margin.
  return bar_left() + 18 * u + 22 * u * (float)k + (k >= 6 ? 2 * u : 0.0f);
}

// The count slot k shows this frame (see hotbar_slot_shown_count).
int32_t slot_count(uint32_t item, const player_mouse_data &m) {
  // An empty hand also has invalid_id, so the first test keeps an empty slot from counting as
  // held.
  const bool on_cursor = item != invalid_id && m.item_id == item;
  return hotbar_slot_shown_count(item_get_stack_count(item), on_cursor, m.stack_mode);
}

bool draw_icons(unit *player) {
  if (hotbar_icon_model != invalid_id) vro_model_reset_vertices(hotbar_icon_model);
  num_ui_verts = 0;
  // Tested after the reset, so a client without a player ends up with an empty icon model.
  if (!KVT_ASSERT_TEXT(player, "player")) return false;
  const player_mouse_data m = player_get_mouse_item(player);
  const float u = ui_scale_x3, y = bar_top() + 9 * u;
  for (int32_t k = 0; k < 12; k++) {
    const uint32_t item = slot_item(player, k);
    // A negative count means the whole stack is on the cursor and the slot looks empty. Zero still
    // draws the icon; it just means no number.
    if (item == invalid_id || slot_count(item, m) < 0) continue;
    uint32_t tint = white;
    const box *b = item_get_icon_uvs(item, &tint);
    if (b) ui_add_polys(slot_x(k), y, slot_x(k) + 16 * u, y + 16 * u, b, tint);
  }
  if (num_ui_verts > max_hotbar_icon_vertices) {
    ui_copy_verts_to_model(hotbar_icon_model, max_hotbar_icon_vertices, "num_ui_verts <= max_hotbar_icon_vertices");
    return false;
  }
  ui_copy_verts_to_model(hotbar_icon_model, max_hotbar_icon_vertices, "num_ui_verts <= max_hotbar_icon_vertices");
  return true;
}

void draw_count(int32_t count, float X, float Y) {
  const float u = ui_scale_x3, s = ui_scale_metrics[0];
  char buf[16];
  std::snprintf(buf, sizeof buf, "%i", count);
  safestring text{};
  safestring_create_from_char(&text, buf);
  // Right-aligned: the text starts its own measured width left of a point 15 units into the
  // 16-unit icon.
  ui_font_draw_outline_string(X + 15 * u - ui_font_pixel_strlen(&text, s), Y + u - 2 * s, &text, count_colour, s, true);
}

void draw_key_glyphs() {
  const float u = ui_scale_x3, top = bar_top() + 25 * u - 16 * ui_scale, s = ui_scale_metrics[1];
  // Reads 24 consecutive ints from key_hotbar_1 on, a main and an alternate key per slot, so slot
  // k = 6 uses entries 12 and 13. The config fields must stay adjacent and in slot order.
  const int32_t *keys = &config.key_hotbar_1;
  for (int32_t k = 0; k < 12; k++) {
    const float x = bar_left() + 22 * u * (float)k + (k >= 6 ? 2 * u : 0.0f);
    const int32_t main = key_to_smallfont_char(keys[2 * k]), alt = keys[2 * k + 1];
    if (main >= 0) {
      const float w = small_font_char_widths[main] * s;
      // The main key ends at the icon's right edge, 34 units from the slot's start, and the
      // alternate begins near its left edge at 19, so both fit side by side.
      ui_smallfont_draw_index(x + 34 * u + 2 - w, top, main, count_colour, s);
    }
    // Both -1 and 0 mean that no alternate key is set.
    if (alt != -1 && alt != 0 && key_to_smallfont_char(alt) >= 0)
      ui_smallfont_draw_index(x + 19 * u, top, key_to_smallfont_char(alt), count_colour, s);
  }
}

// One controller glyph: right-aligned to end at x + 34u + 2, or (code 5) starting at x + 19u - 2.
void draw_controller_button(int32_t code, float x) {
  const float u = ui_scale_x3, s = ui_scale_metrics[1], top = bar_top() + 25 * u - 16 * ui_scale_metrics[0];
  const int32_t glyph = get_ps_smallfont_char_0(code);
  // Checked before use because the glyph also indexes small_font_char_widths.
  if (!KVT_ASSERT_TEXT(glyph >= 0 && glyph < num_small_font_codes, "special_char != invalid_id")) return;
  if (code == 5)
    ui_smallfont_draw_index(x + 19 * u - 2, top, glyph, white, s);
  else
    ui_smallfont_draw_index(x + 34 * u + 2 - small_font_char_widths[glyph] * s, top, glyph, white, s);
}

void draw_controller_glyphs(int32_t selected) {
  // Pairs by position with the client's bindings: entry b is the button code whose binding holds a
  // slot number 0..11.
  constexpr int32_t bindable_codes[num_controller_bindings] = {2, 3, 14, 13};
  const float u = ui_scale_x3;
  const int32_t *bindings = controller_button_bindings[ui_client_index()];
  for (int32_t k = 0; k < 12; k++) {
    const float x = bar_left() + 22 * u * (float)k + (k >= 6 ? 2 * u : 0.0f);
    for (int32_t b = 0; b < num_controller_bindings; b++) {
      if (bindings[b] != k) continue;
      draw_controller_button(bindable_codes[b], x);
      // A slot shows one bound button even when two bindings name it; the earlier one wins.
      break;
    }
    // The selected slot gets code 5 as well; it is drawn on the left, clear of the bound button on
    // the right.
    if (k == selected) draw_controller_button(5, x);
  }
}

void draw_bar(float x0, float y0, float p, const sheet_rect &fill) {
  const float u = ui_scale_x3, w = 141 * u;
  // Fill and empty part meet at p of the 141-unit width, 35.25 units in for p = 0.25, and the
  // frame goes over both. p is expected in 0..1.
  quad(x0, y0 + u, x0 + p * w, y0 + 2 * u + 1, fill);
  quad(x0 + p * w, y0 + u, x0 + w, y0 + 2 * u + 1, empty_swatch);
  quad(x0, y0, x0 + w, y0 + 3 * u, bar_frame);
}

bool focused(const button_definition_data *b) {
  return controller_is_active() && ui_core[ui_client_index()].game_ui_controller_button == b;
}

void draw_slot_overlays(unit *player, const player_mouse_data &m, bool inventory_open) {
  const float u = ui_scale_x3, Y = bar_top() + 9 * u;
  const int32_t selected = player_get_hotbar_selection(player);
  hotbar_panel_data &p = panel();
  for (int32_t k = 0; k < 12; k++) {
    const uint32_t item = slot_item(player, k);
    const float X = slot_x(k);
    const int32_t c = item == invalid_id ? 0 : slot_count(item, m);
    // The stack is wholly on the cursor: no number, cooldown or overlay for this slot. An empty
    // slot has count 0 and goes on, since it may still need an overlay.
    if (c < 0) continue;
    if (item != invalid_id) {
      if (c >= 2) draw_count(c, X, Y);
      if (k < 6) {
        ui_draw_crystal_slots(item, X, Y);
      } else if (const int32_t pets = item_get_pet_count(item); pets > 0) {
        draw_count(pets, X, Y);
      }
      ui_draw_cooldown(item, X, Y, 16 * u);
    }
    const sheet_rect *overlay = nullptr;
    if (k < 6) {
      // An instant-use item keeps its own overlay even when its slot is selected or the inventory
      // is open. Other hotbar slots get the plain one while the inventory is closed, except the
      // selected slot, which has the frame from draw_overlay.
      if (item != invalid_id && item_can_instant_use(item))
        overlay = focused(&p.hotbar_slot_buttons[k]) ? &instant_focus : &instant_overlay;
      else if (!inventory_open && k != selected)
        overlay = &slot_overlay;
    } else if (item != invalid_id) {
      overlay = focused(&p.ancient_slot_buttons[k - 6]) ? &ancient_focus : &ancient_filled;
    } else if (!inventory_open) {
      overlay = &ancient_empty;
    }
    // The overlay covers the 20-unit button box, 2 units beyond the icon on each side.
    if (overlay) quad(X - 2 * u, Y - 2 * u, X + 18 * u, Y + 18 * u, *overlay);
  }
}

void draw_overlay(unit *player) {
  if (hotbar_overlay_model != invalid_id) vro_model_reset_vertices(hotbar_overlay_model);
  num_ui_verts = 0;
  if (!player) return;
  const float u = ui_scale_x3, L = bar_left(), B = bar_top();
  const bool pad = controller_is_active(), inventory_open = ui_inventory_is_open();
  if (pad)
    draw_controller_glyphs(player_get_hotbar_selection(player));
  else
    draw_key_glyphs();
  draw_bar(L + 5 * u, B + 3 * u, player_experience_percent(player), exp_swatch);
  draw_bar(L + 150 * u, B + 3 * u, player_survival_percent(player), survival_swatch);
  // With a controller and the inventory open the focus pictures show the position, so the
  // selection frame is left out.
  if (!(pad && inventory_open)) {
    const float x = L + 16 * u + 22 * u * (float)player_get_hotbar_selection(player), y = B + 7 * u;
    quad(x, y, x + 20 * u + 0.5f, y + 20 * u + 0.5f, inventory_open ? selected_open : selected_frame);
  }
  draw_slot_overlays(player, player_get_mouse_item(player), inventory_open);
  ui_copy_verts_to_model(hotbar_overlay_model, max_hotbar_overlay_vertices,
                         "num_ui_verts <= max_hotbar_overlay_vertices");
}

// ---- hover texts ----

void set_hover(int32_t id, int32_t kind) {
  ui_selection_data &s = selection[ui_client_index()];
  // Forgets the ancient shown before when the hovered id changes or the last hover was an item
  // (kind 0). Repeating the same label leaves it alone.
  if (s.hover_id != id || s.hover_kind == 0) current_ancient_id = current_ancient_rank = -1;
  s.hover_id = id;
  s.hover_kind = kind;
}

void label_line(const char *text) {
  // Replaces whatever label_popup held; hover kind 3 with id 0 stands for these lines.
  label_popup.num_lines = 1;
  safestring_create_from_char(&label_popup.lines[0].text, text);
  label_popup.lines[0].popup_line_colour = white;
  set_hover(0, 3);
}

int32_t percent(double fraction, int32_t top) {
  // Rounds half up, then clamps to 0..top: 2 of 3 gives 67, and 0.996 gives 100, or 99 when top is
  // 99.
  const int32_t p = (int32_t)std::floor(fraction * 100.0 + 0.5);
  return p < 0 ? 0 : (p > top ? top : p);
}

void stat_label(const char *name, int32_t value, int32_t maximum) {
  char buf[128];
  // 30 of 40 hit points reads "Hit Points: 30/40 (75%)"; a maximum of zero reads 0%.
  std::snprintf(buf, sizeof buf, "%s: %i/%i (%i%%)", name, value, maximum,
                percent(maximum > 0 ? (double)value / maximum : 0.0, 100));
  label_line(buf);
}

bool controller_drives() { return controller_is_active(); }

// The recall button: unlike the recall key it asks for a return point near the homestone and
// checks that its place is free before porting back.
void try_recall() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  // Stays 336 when the player is neither near a homestone nor has one to port to. The two
  // successful ports return before the message is shown.
  int32_t message = 336;
  // Tested first, so a click during a port reports 341 and does not start another.
  if (player_is_porting()) {
    message = 341;
  } else if (player_is_nearby_object(object_class_homestone)) {
    if (!player_has_return_set()) {
      message = 337;
    } else if (player_return_location_ok()) {
      player_port_to_return(player);
      return;
    } else {
      message = 338;
    }
  } else if (player_has_homestone(false)) {
    player_port_to_homestone(player);
    return;
  }
  ui_message_add_id(message, 0xFFFFFFFFu, 0);
}

}  // namespace

void ui_hotbar_init() {
  vro_model_safe_new(&hotbar_base_model, ui_gfx.ui_material, max_hotbar_base_vertices);
  vro_model_safe_new(&hotbar_icon_model, ui_gfx.item_icon_material, max_hotbar_icon_vertices);
  vro_model_safe_new(&hotbar_overlay_model, ui_gfx.ui_panel_material, max_hotbar_overlay_vertices);
}

void ui_hotbar_free() {
  for (uint32_t *id : {&hotbar_base_model, &hotbar_icon_model, &hotbar_overlay_model}) vro_model_safe_free(id);
}

void hotbar_setup_buttons() {
  hotbar_panel_data &p = panel();
  // Clears the upward links as well, so hotbar_link_inventory_buttons has to run again after this
  // while the inventory is open.
  p = hotbar_panel_data{};
  add_windows(p);
  add_slot_buttons(p);
  // With a controller the small buttons are not registered, though draw_base still draws their
  // icons; their click handlers ignore controller use too.
  if (!controller_is_active()) add_small_buttons(p);
  // Label boxes repeat the drawn geometry: this one is the 141 x 3 bar at (5, 3) from
  // draw_overlay. The orb labels below are measured from the frame window instead.
  add_label(hotbar_window_id, &p.exp_label, 5, 3, 141, 3, hotbar_exp_label_mouse_over);
  add_label(hotbar_window_id, &p.survival_label, 150, 3, 141, 3, hotbar_survival_label_mouse_over);
  add_label(hud_frame_window_id, &hud_orb_labels[2], 3, 27, 19, 19, hotbar_hunger_label_mouse_over);
  add_label(hud_frame_window_id, &hud_orb_labels[0], 22, 3, 43, 43, hotbar_hp_label_mouse_over);
  add_label(hud_frame_window_id, &hud_orb_labels[3], 361, 3, 43, 43, hotbar_mana_label_mouse_over);
  add_label(hud_frame_window_id, &hud_orb_labels[1], 404, 27, 19, 19, hotbar_energy_label_mouse_over);
}

void ui_hotbar_draw() {
  // A pass that returns false ends the frame's hotbar drawing, so the overlay is built only after
  // base and icons have succeeded.
  if (!draw_base()) return;
  unit *player = player_get_unit();
  if (!draw_icons(player)) return;
  draw_overlay(player);
}

int32_t hotbar_slot_shown_count(int32_t stack_count, bool on_cursor, int32_t stack_mode) {
  // Outside stack mode 1 the cursor holds the whole stack, and -1 tells the callers to draw the
  // slot as empty.
  if (on_cursor && stack_mode != 1) return -1;
  int32_t c = stack_count;
  // In stack mode 1 the cursor shows the smaller half and the slot keeps the rest: 7 leaves 7 - 3
  // = 4, and 2 leaves 1, which is returned as 0 because single items carry no number.
  if (on_cursor) c -= c / 2;
  return c >= 2 ? c : 0;
}

button_definition_data *hotbar_get_hotbar_button(int32_t n) {
  if (!KVT_ASSERT_TEXT(n >= 0 && n < num_hotbar_slots_ui, "index < num_hotbar_slots")) return nullptr;
  return &panel().hotbar_slot_buttons[n];
}

button_definition_data *hotbar_get_ancient_button(int32_t n) {
  if (!KVT_ASSERT_TEXT(n >= 0 && n < num_ancient_slots_ui, "index < num_ancient_slots")) return nullptr;
  return &panel().ancient_slot_buttons[n];
}

// Twelve slots lead up to ten inventory buttons, so both ends double up. Hotbar slots 0..5 go to
// 0, 0, 1, 2, 3, 4 and ancient slots 0..5 to 5, 6, 7, 8, 9, 9. The inventory's buttons should be
// set up before this is called.
void hotbar_link_inventory_buttons() {
  hotbar_panel_data &p = panel();
  for (int32_t n = 0; n < num_hotbar_slots_ui; n++)
    p.hotbar_slot_buttons[n].neighbour_up = ui_inventory_get_inventory_button(n > 0 ? n - 1 : 0, 3);
  for (int32_t n = 0; n < num_ancient_slots_ui; n++)
    p.ancient_slot_buttons[n].neighbour_up = ui_inventory_get_inventory_button(5 + (n < 4 ? n : 4), 3);
}

// Slot number as slot_item counts it: 0..5 hotbar, 6..11 ancient. invalid_id when the focus is
// empty, in another window or on some other button.
int32_t hotbar_get_controller_selection_slot() {
  const button_definition_data *b = ui_core[ui_client_index()].game_ui_controller_button;
  if (!b || b->window_id != hotbar_window_id) return invalid_id;
  if (b->button_id >= hotbar_button_id_start && b->button_id < hotbar_button_id_start + 6)
    return b->button_id - hotbar_button_id_start;
  if (b->button_id >= hotbar_ancient_id_start && b->button_id < hotbar_ancient_id_start + 6)
    return 6 + b->button_id - hotbar_ancient_id_start;
  return invalid_id;
}

// ---- handlers ----

void hotbar_left_clicked(int32_t id, bool shift) {
  if (!slot_id_ok(id)) return;
  const int32_t n = id - hotbar_button_id_start;
  // A pending targeting cursor acts on the slot's item instead of taking it, as in the bag.
  if (inventory_cursor_acts_on_slot(n)) return;
  unit *player = player_get_unit();
  // A held item has to be put down even with the inventory closed, so the click then moves items;
  // otherwise it selects the slot.
  const bool holding = player && player_get_mouse_item(player).item_id != invalid_id;
  if (ui_inventory_is_open() || holding)
    player_clicked_hotbar_or_inventory(n, shift);
  else
    player_set_hotbar_selection(n, false);
}

void ancient_left_clicked(int32_t id, bool shift) {
  if (!ancient_id_ok(id)) return;
  const int32_t n = id - hotbar_ancient_id_start, cursor = ui_get_cursor_type();
  // Identifying and composting do not apply to ancient slots, so the click cancels the pending
  // use. The unbind cursor acts on the slot, and an enchant cursor falls through to the ordinary
  // click.
  if (cursor == cursor_type_identify || cursor == cursor_type_composter) {
    item_cancel_cursor_use();
    return;
  }
  if (cursor == cursor_type_unbind) {
    player_attempt_unbind_ancient(n);
    return;
  }
  unit *player = player_get_unit();
  const bool holding = player && player_get_mouse_item(player).item_id != invalid_id;
  // As in the hotbar, the click moves items while the inventory is open or something is held;
  // otherwise it uses the ancient at once.
  if (ui_inventory_is_open() || holding)
    player_clicked_ancient_bar(n, shift);
  else
    player_use_hotbar_ancient(n);
}

void hotbar_right_clicked(int32_t id, bool shift) {
  if (!slot_id_ok(id)) return;
  const int32_t n = id - hotbar_button_id_start;
  // Shift sends the item to the first open panel in this order: vendor, bank, altar, refrigerator,
  // vault. Shift with none of them open acts like a plain right click.
  if (shift && ui_vendor_is_shown())
    player_attempt_selling(n);
  else if (shift && ui_banker_is_active())
    player_shift_rmb_inventory_at_bank(n);
  else if (shift && ui_altar_panel_is_open())
    player_shift_rmb_inventory_at_altar(n);
  else if (shift && ui_refrigerator_is_active())
    player_shift_rmb_inventory_at_fridge(n);
  else if (shift && ui_vault_is_active())
    player_shift_rmb_inventory_at_vault(n);
  else
    player_rmb_hotbar_or_inventory(n);
}

void ancient_right_clicked(int32_t id, bool shift) {
  if (!ancient_id_ok(id)) return;
  const int32_t n = id - hotbar_ancient_id_start;
  // The same order as for hotbar slots, but without a refrigerator case, so shift there acts as a
  // plain right click.
  if (shift && ui_vendor_is_shown()) return player_attempt_ancient_selling(n);
  if (shift && ui_banker_is_active()) return player_shift_rmb_ancient_at_bank(n);
  if (shift && ui_altar_panel_is_open()) return player_shift_rmb_ancient_at_altar(n);
  if (shift && ui_vault_is_active()) return player_shift_rmb_ancient_at_vault(n);
  unit *player = player_get_unit();
  // An item on the cursor blocks use by right click.
  if (!player || player_get_mouse_item(player).item_id != invalid_id) return;
  const uint32_t item = player_get_hotbar_ancient_id(player, n);
  if (item == invalid_id) return;
  // Ancients that only fire from their key (or need a target) say so; a cooling one stays quiet.
  const uint32_t answer = item_ancient_can_activate_from_inventory(item);
  if (answer == 0)
    player_use_hotbar_ancient(n);
  else if (answer == 3)
    ui_message_add_id(3827, 0xFFFF0000u, 0);
}

bool hotbar_operate_item(int32_t id) {
  // A bad id gives false without reaching the player code.
  return slot_id_ok(id) && player_operate_inventory_item(id - hotbar_button_id_start);
}

bool ancient_operate_item(int32_t id) {
  return ancient_id_ok(id) && player_operate_ancient_bar_item(id - hotbar_ancient_id_start);
}

void inv_left_clicked(int32_t id, bool) {
  // The id is checked first, so a wrong one is reported even while a controller is active.
  if (KVT_ASSERT_TEXT(id == hotbar_inv_button_id, "button_id == hotbar_inv_button_id") && !controller_drives())
    ui_toggle_inventory();
}

void craft_left_clicked(int32_t id, bool) {
  if (KVT_ASSERT_TEXT(id == hotbar_craft_button_id, "button_id == hotbar_craft_button_id") && !controller_drives())
    ui_crafting_toggle();
}

void menu_left_clicked(int32_t id, bool) {
  if (!KVT_ASSERT_TEXT(id == hotbar_menu_button_id, "button_id == hotbar_menu_button_id") || controller_drives())
    return;
  // Cleared before the menu opens or closes, so that no item or label popup is left over it.
  ui_clear_hover();
  ui_clear_popup();
  if (ui_menu_is_active())
    game_end_pause_menu();
  else
    game_save_state_pre_menu_pause();
}

void recall_left_clicked(int32_t id, bool) {
  if (!KVT_ASSERT_TEXT(id == hotbar_recall_button_id, "button_id == hotbar_recall_button_id") || controller_drives())
    return;
  try_recall();
}

void hotbar_mouse_over(int32_t id) {
  if (!slot_id_ok(id)) return;
  unit *player = player_get_unit();
  if (!player) return;
  const uint32_t item = player_get_hotbar_id(player, id - hotbar_button_id_start);
  const uint32_t held = player_get_mouse_item(player).item_id;
  if (controller_drives()) {
    // Under a controller this handler never sets a hover. It clears the current one when the
    // inventory is open and the slot is empty or an item is held.
    if (ui_inventory_is_open() && (held != invalid_id || item == invalid_id)) ui_clear_hover();
    return;
  }
  if (item == invalid_id)
    ui_clear_hover();
  else if (item != held)
    set_hover((int32_t)item, 0);
}

void ancient_mouse_over(int32_t id) {
  if (!ancient_id_ok(id)) return;
  unit *player = player_get_unit();
  if (!player) return;
  const uint32_t item = player_get_hotbar_ancient_id(player, id - hotbar_ancient_id_start);
  // Unlike the hotbar, an empty ancient slot has a text of its own, id 1418 with hover kind 2.
  if (item == invalid_id)
    set_hover(1418, 2);
  else if (item != player_get_mouse_item(player).item_id)
    set_hover((int32_t)item, 0);
}

void recall_mouse_over(int32_t) {
  // Lines are appended from zero: four fixed ones, the second blank, then a blank and the key line
  // if the recall key has a name. That makes four or six lines.
  label_popup.num_lines = 0;
  const int32_t ids[4] = {332, -1, 333, 334};
  const uint32_t colours[4] = {white, white, 0xFFFFFF00u, 0xFFFFFF00u};
  for (int32_t i = 0; i < 4; i++) {
    popup_line_data &l = label_popup.lines[label_popup.num_lines++];
    if (ids[i] < 0)
      safestring_create_from_char(&l.text, "");
    else
      safestring_create_from_id(&l.text, (uint32_t)ids[i]);
    l.popup_line_colour = colours[i];
  }
  const char *key = ui_key_name(config.key_recall);
  if (key && key[0]) {
    safestring_create_from_char(&label_popup.lines[label_popup.num_lines].text, "");
    label_popup.lines[label_popup.num_lines++].popup_line_colour = white;
    popup_line_data &l = label_popup.lines[label_popup.num_lines++];
    // The key line is string 1535, the key's name and string 1534, joined in that order.
    safestring_create_from_id(&l.text, 1535);
    safestring_concat_charstr(&l.text, key);
    safestring_concat_from_id(&l.text, 1534);
    l.popup_line_colour = white;
  }
  set_hover(0, 3);
}

void hotbar_hp_label_mouse_over(int32_t) {
  const ui_status_values v = ui_get_status_values();
  stat_label("Hit Points", v.hit_points, v.max_hit_points);
}

void hotbar_mana_label_mouse_over(int32_t) {
  const ui_status_values v = ui_get_status_values();
  // The same test as in draw_base, so the text agrees with the mana_off picture shown when no wand
  // is selected.
  if (v.wand_selected)
    stat_label("Mana", v.mana, v.max_mana);
  else
    label_line("Mana not active");
}

void hotbar_hunger_label_mouse_over(int32_t) {
  // Returns without touching the hover, since these game styles show a blank disc here.
  if (game_style != 0 && game_style != 2) return;
  const ui_status_values v = ui_get_status_values();
  stat_label("Hunger", v.hunger, v.max_hunger);
}

void hotbar_energy_label_mouse_over(int32_t) {
  if (game_style != 0 && game_style != 2) return;
  const ui_status_values v = ui_get_status_values();
  char buf[128];
  // Energy is given as a percentage alone, without the two amounts.
  std::snprintf(buf, sizeof buf, "Energy: %i%%",
                percent(v.max_energy > 0 ? (double)v.energy / v.max_energy : 0.0, 100));
  label_line(buf);
}

void hotbar_exp_label_mouse_over(int32_t) {
  // From level 100 on there is no next level to count towards, so the amounts are not fetched.
  if (player_get_level() >= 100) return label_line("Maximum Level");
  uint64_t experience = 0, needed = 0;
  float fraction = 0.0f;
  player_get_experience_details(&experience, &needed, &fraction);
  char buf[128];
  // The percentage stops at 99, so rounding never shows a full bar before the level is gained:
  // 0.997 reads 99%.
  std::snprintf(buf, sizeof buf, "Experience: %lld/%lld (%i%%)", (long long)experience, (long long)needed,
                percent(fraction, 99));
  label_line(buf);
}

void hotbar_survival_label_mouse_over(int32_t) {
  int32_t experience = 0, needed = 0;
  float fraction = 0.0f;
  player_get_survival_details(&experience, &needed, &fraction);
  char buf[128];
  // Capped at 99 like the experience label, but with 32-bit amounts and no text for a highest
  // level.
  std::snprintf(buf, sizeof buf, "Survival: %i/%i (%i%%)", experience, needed, percent(fraction, 99));
  label_line(buf);
}
