// Level-up: the HUD button, the popup with its plus, minus, accept and cancel buttons, spending
// the placed points, and the drawing of both.
#include "ui/g_ui_level_up.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items_pickup.h"
#include "player/g_player.h"
#include "player/g_player_experience.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_town.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"
#include "units/g_client.h"

// Lets a player place unspent levelling points through a HUD button and a popup, with one record
// per client moving between the modes off, button and popup. Clicking the button removes it and
// opens the popup, which takes a snapshot of the unspent points. Plus and minus then only move
// counts between current_points and added_points, and nothing reaches the player until accept
// spends them. Accept and cancel both end in level_up_popup_close, which brings the button back
// while points remain. level_up_draw rebuilds the one shared model from the current mode, using
// layout numbers that must match those of the clickable windows.
KVT_STATE level_up_data level_up[4];
KVT_STATE uint32_t level_up_model;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, grey = 0xFF404040u, yellow = 0xFFFFFF00u;
// Indexes into ui_uv_boxes, which add_piece uses to pick the art for a quad.
constexpr int32_t piece_button = 122, piece_panel = 78, piece_box_lit = 81, piece_box = 82, piece_plus = 123,
                  piece_plus_off = 124, piece_minus = 125, piece_minus_off = 126;
constexpr int32_t full_panel_window = 126;
// Indexed by plus button. Entry 2 is replaced by dexterity_hover_string when the player does not
// use intelligence.
constexpr int32_t plus_hover_strings[num_level_up_change_buttons] = {299, 300, 301, 1496};
constexpr int32_t dexterity_hover_string = string_id_levelup_hover_dexterity;
// The popup's caption and button words are its own rows: 276..278 are the town popup's accept and
// cancel and the level-5 drop message, which read wrong here (and the message overflows a button).
constexpr int32_t points_caption = string_id_levelup_points_left, accept_caption = string_id_levelup_accept,
                  cancel_caption = string_id_levelup_cancel, controller_hint = 3740;

// An id of 4 or more falls back to record 0, so the lookup stays inside the array; a negative
// number converted to uint32_t lands there too.
level_up_data &record(uint32_t client_id) { return level_up[client_id < 4 ? client_id : 0]; }
level_up_data &current() { return record(ui_client_index()); }

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int32_t rounded(float v) { return (int32_t)floorf(v + 0.5f); }
float text_scale() { return ui_scale_metrics[0]; }

void click_sound() { channel_play(sound_ui_click, 1.0f); }

// The button carries no caption of its own (text id -1), as the popup draws its words itself.
// Neighbour links are not set here; level_up_popup_activate fills them once all its buttons exist.
button_definition_data make_button(int32_t window_id, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                                   int32_t hover, void (*click)(int32_t, bool), uint32_t anchor) {
  button_definition_data b{};
  b.window_id = window_id;
  b.text_string_id = -1;
  b.popup_string_id = hover;
  b.button_id = id;
  b.x = x;
  b.y = y;
  b.width = w;
  b.height = h;
  b.on_left_click = click;
  b.anchor_flags = anchor;
  return b;
}

// Touches only the disabled bit, so other flags on the button survive.
void set_enabled(button_definition_data &b, bool enabled) {
  if (enabled)
    b.button_flags &= ~button_flag_disabled;
  else
    b.button_flags |= button_flag_disabled;
}

bool disabled(const button_definition_data &b) { return (b.button_flags & button_flag_disabled) != 0; }

// The player's base attribute i (the points placed on it), 0 without a player.
int32_t base_attribute(int32_t i) {
  const pcd_data *pcd = player_get_pcd(player_get_unit());
  if (!pcd) return 0;
  // The order here must agree with the rows of level_up_popup_draw and with the index that accept
  // passes to player_spend_leveling_point. Slot 2 is intelligence or dexterity, depending on the
  // player.
  switch (i) {
    case 0:
      return pcd->attack_power_points;
    case 1:
      return pcd->vitality_points;
    case 2:
      return player_uses_int() ? pcd->intelligence_points : pcd->dexterity_points;
    default:
      return pcd->vigor_points;
  }
}

// Clears other panels out of the way before the popup opens. The inventory is closed through its
// toggle, hence the test that it is open first.
void close_panels_for_popup() {
  if (ui_inventory_is_open()) ui_toggle_inventory();
  ui_survival_panel_close();
  if (panel_open) {
    ui_core_window_remove(full_panel_window);
    panel_open = false;
    active_panel_id = -1;
    if (controller_is_active()) controller_set_left_mode(0);
  }
  ui_story_log_close();
  achievement_panel_close();
  ui_collector_close();
  ui_town_close();
  ui_quest_dialog_close();
  ui_altar_close();
  ui_banker_close();
  ui_vendor_close();
  ui_map_close();
}

void add_piece(float x0, float y0, float x1, float y1, int32_t piece) {
  ui_add_polys(x0, y0, x1, y1, &ui_uv_boxes[piece], white);
}

// Centres by measured width: a 40 pixel text in a 64 pixel box starts 12 pixels in.
void centred_text(int32_t string_id, float box_x, float box_w, float y, uint32_t colour) {
  safestring s;
  safestring_create_from_id(&s, (uint32_t)string_id);
  const float w = ui_font_pixel_strlen(&s, text_scale());
  ui_font_draw_string(box_x + (box_w - w) / 2.0f, y, &s, colour, text_scale(), true);
}

}  // namespace

// Overwrites the model id without freeing it, so it belongs before level_up_init or after
// level_up_free. The invalid id is what level_up_draw tests before resetting vertices.
void level_up_image_init() {
  level_up_model = invalid_id;
  for (level_up_data &l : level_up) l = level_up_data{};
}

// The model is created with the same vertex limit that the draw functions pass when copying into
// it.
void level_up_init() {
  vro_model_safe_new(&level_up_model, ui_gfx.ui_material, max_level_up_panel_vertices);
  for (level_up_data &l : level_up) l.mode = level_up_mode_off;
}

void level_up_free() { vro_model_safe_free(&level_up_model); }

int32_t level_up_popup_mode() { return current().mode; }

// Does nothing unless the mode is off, so a repeated call cannot add a second button or disturb an
// open popup.
void level_up_button_activate() {
  level_up_data &l = current();
  if (l.mode != level_up_mode_off) return;
  l.mode = level_up_mode_button;
  // A square set 8 pixels from the top and right edges. With ui_scale_x3 at 3 and a view 1920
  // wide, b is 60 and the window spans x 1852 to 1912, y 8 to 68.
  const int32_t b = rounded(20.0f * ui_scale_x3), W = ui_view_width();
  const window_definition_data window{level_up_button_window_id, W - 8 - b, 8, W - 8, b + 8, nullptr};
  ui_core_window_add(&window);
  l.hud_button =
      make_button(level_up_button_window_id, level_up_button_id, 0, 0, b, b, -1, level_up_button_left_clicked, 0);
  // The button is registered by address, so it lives in the client's record and not on the stack.
  ui_core_button_add(&l.hud_button);
  quest_button_move();
  survival_button_move();
}

void level_up_button_deactivate() {
  level_up_data &l = current();
  if (!KVT_ASSERT_TEXT(l.mode == level_up_mode_button, "level_up[ client_id ].mode == level_up_mode_button")) return;
  ui_core_window_remove(level_up_button_window_id);
  l.mode = level_up_mode_off;
  quest_button_move();
  survival_button_move();
}

void level_up_button_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == level_up_button_id, "button_id == level_up_button_id")) return;
  // If this call reports true, the click is used up here and the popup does not open.
  if (item_cancel_cursor_use()) return;
  click_sound();
  // The objective is 27 in game styles 3 and 4, and 3 in the others.
  mark_player_objective(game_style == 3 || game_style == 4 ? 27 : 3, 1, 1);
  // Must come before the popup is activated, which insists that the mode is off.
  level_up_button_deactivate();
  level_up_popup_activate(ui_client_index());
}

// Needs the mode to be off and at least one unspent point; otherwise it returns with the mode
// unchanged. Other panels are closed before the points are checked.
void level_up_popup_activate(uint32_t client_id) {
  level_up_data &l = record(client_id);
  if (!KVT_ASSERT_TEXT(l.mode == level_up_mode_off, "level_up[ client_id ].mode == level_up_mode_off")) return;
  close_panels_for_popup();
  const bool uses_int = player_uses_int();
  l.starting_points = player_get_leveling_points();
  if (!KVT_ASSERT_TEXT(l.starting_points > 0, "level_up[ client_id ].starting_points > 0")) return;
  // From here until accept, current_points plus the sum of added_points equals starting_points.
  l.current_points = l.starting_points;
  for (int32_t &a : l.added_points) a = 0;
  l.mode = level_up_mode_popup;

  // The panel is 136 by 76 units of g. At text scale 1, g is 3 and the panel 408 by 228 pixels, so
  // on a 1920 by 1080 view it starts at 756, 426.
  const float s = text_scale(), g = 3.0f * s;
  const int32_t W = ui_view_width(), H = screen_size.y;
  const int32_t w = rounded(136.0f * g), h = rounded(76.0f * g);
  const int32_t left = (W - w) / 2, top = (int32_t)floorf((float)(H - h) / 2.0f);
  const window_definition_data window{level_up_popup_window_id, left, top, left + w, top + h, nullptr};
  ui_core_window_add(&window);
  // Button positions are relative to the window. At text scale 1 the plus buttons sit at x 183
  // with rows at y 66, 86, 106 and 126, and the minus buttons at x 205. The 4 pixel gap between
  // them is not scaled, here or in level_up_popup_draw.
  const int32_t p = rounded(61.0f * g), e = rounded(18.0f * s), r = rounded(20.0f * s), t = rounded(22.0f * g);
  const int32_t box_y = rounded(63.0f * g), box_w = rounded(64.0f * g), box_h = rounded(9.0f * g);
  for (int32_t i = 0; i < num_level_up_change_buttons; i++) {
    const int32_t hover = i == 2 && !uses_int ? dexterity_hover_string : plus_hover_strings[i];
    l.plus_buttons[i] = make_button(level_up_popup_window_id, level_up_plus_id_start + i, p, t + i * r, e, e, hover,
                                    level_up_plus_left_clicked, 1);
    l.minus_buttons[i] = make_button(level_up_popup_window_id, level_up_minus_id_start + i, p + e + 4, t + i * r, e, e,
                                     -1, level_up_minus_left_clicked, 1);
  }
  l.accept_button = make_button(level_up_popup_window_id, level_up_accept_id, rounded(68.0f * g), box_y, box_w, box_h,
                                -1, level_up_accept_left_clicked, 0);
  l.cancel_button = make_button(level_up_popup_window_id, level_up_cancel_id, rounded(4.0f * g), box_y, box_w, box_h,
                                -1, level_up_cancel_left_clicked, 0);
  // Links the buttons for controller movement as two columns that do not wrap at the top. Both
  // columns lead down to accept; going up, accept returns to the last minus and cancel to the last
  // plus.
  for (int32_t i = 0; i < num_level_up_change_buttons; i++) {
    const bool last = i == num_level_up_change_buttons - 1;
    button_definition_data &plus = l.plus_buttons[i], &minus = l.minus_buttons[i];
    plus.neighbour_up = i > 0 ? &l.plus_buttons[i - 1] : nullptr;
    plus.neighbour_down = last ? &l.accept_button : &l.plus_buttons[i + 1];
    plus.neighbour_right = &minus;
    minus.neighbour_up = i > 0 ? &l.minus_buttons[i - 1] : nullptr;
    minus.neighbour_down = last ? &l.accept_button : &l.minus_buttons[i + 1];
    minus.neighbour_left = &plus;
  }
  l.accept_button.neighbour_up = &l.minus_buttons[3];
  l.accept_button.neighbour_left = &l.cancel_button;
  l.cancel_button.neighbour_up = &l.plus_buttons[3];
  l.cancel_button.neighbour_right = &l.accept_button;
  for (button_definition_data &b : l.plus_buttons) ui_core_button_add(&b);
  for (button_definition_data &b : l.minus_buttons) ui_core_button_add(&b);
  ui_core_button_add(&l.accept_button);
  ui_core_button_add(&l.cancel_button);
  // make_button leaves the buttons enabled, so this sets the opening state: minus and accept
  // disabled, as nothing is placed yet.
  level_up_update_buttons(client_id);

  // Controller focus starts on the first plus button, with the previous button set to the same
  // one.
  if (controller_is_active()) {
    controller_set_left_mode(3);
    ui_core_data &core = ui_core[client_id < 4 ? client_id : 0];
    if (core.game_ui_controller_button != &l.plus_buttons[0])
      core.game_ui_controller_button = core.previous_controller_button = &l.plus_buttons[0];
    if (KVT_ASSERT_TEXT(core.game_ui_controller_button != nullptr,
                        "ui_core[ client_id ].game_ui_controller_button != NULL"))
      ui_core_button_set_controller_pos(core.game_ui_controller_button);
    ui_core_refresh_mouse();
  }
  // Paired with game_end_ui_state in level_up_popup_close; the early returns above leave before
  // this call.
  game_start_ui_state();
}

// Does nothing unless the popup is open. Counts still in added_points are not spent, and the next
// activation zeroes them.
void level_up_popup_close() {
  level_up_data &l = current();
  if (l.mode != level_up_mode_popup) return;
  ui_core_window_remove(level_up_popup_window_id);
  // Has to precede level_up_button_activate, which returns at once in any mode but off.
  l.mode = level_up_mode_off;
  if (player_get_leveling_points() != 0) level_up_button_activate();
  quest_button_move();
  survival_button_move();
  if (controller_is_active()) {
    ui_core_data &core = ui_core[ui_client_index()];
    // The focused button may belong to the window just removed, so both pointers are cleared.
    core.game_ui_controller_button = core.previous_controller_button = nullptr;
    controller_set_left_mode(0);
  }
  game_end_ui_state();
}

// Run after each change to the counts. With 3 starting points and one placed on row 0,
// current_points is 2: every plus works, only the first minus does, and accept is enabled. Once
// current_points reaches 0, every plus is disabled.
void level_up_update_buttons(uint32_t client_id) {
  level_up_data &l = record(client_id);
  for (int32_t i = 0; i < num_level_up_change_buttons; i++) {
    set_enabled(l.plus_buttons[i], l.current_points >= 1);
    set_enabled(l.minus_buttons[i], l.added_points[i] != 0);
  }
  set_enabled(l.accept_button, l.current_points != l.starting_points);
  set_enabled(l.cancel_button, true);
}

// The id's offset from level_up_plus_id_start is the attribute index. The point is only reserved
// here; the player's own count stays as it was.
void level_up_plus_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id >= level_up_plus_id_start, "button_id >= level_up_plus_id_start")) return;
  if (!KVT_ASSERT_TEXT(button_id < level_up_plus_id_start + num_level_up_change_buttons,
                       "button_id < ( level_up_plus_id_start + num_level_up_change_buttons )"))
    return;
  level_up_data &l = current();
  if (l.current_points < 1) return;
  l.added_points[button_id - level_up_plus_id_start]++;
  l.current_points--;
  level_up_update_buttons(ui_client_index());
  click_sound();
}

void level_up_minus_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id >= level_up_minus_id_start, "button_id >= level_up_minus_id_start")) return;
  if (!KVT_ASSERT_TEXT(button_id < level_up_minus_id_start + num_level_up_change_buttons,
                       "button_id < ( level_up_minus_id_start + num_level_up_change_buttons )"))
    return;
  level_up_data &l = current();
  int32_t &added = l.added_points[button_id - level_up_minus_id_start];
  // Keeps a count from going below zero and current_points from rising past the start.
  if (added == 0) return;
  added--;
  l.current_points++;
  if (!KVT_ASSERT_TEXT(l.current_points <= l.starting_points,
                       "level_up[ client_id ].current_points <= level_up[ client_id ].starting_points"))
    return;
  level_up_update_buttons(ui_client_index());
  click_sound();
}

// Spends the placed points one at a time in attribute order: counts of 2, 0, 1, 0 call
// player_spend_leveling_point with 0, 0 and 2. Closing afterwards brings the HUD button back if
// any points were left unplaced.
void level_up_accept_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == level_up_accept_id, "button_id == level_up_accept_id")) return;
  level_up_data &l = current();
  for (int32_t i = 0; i < num_level_up_change_buttons; i++)
    while (l.added_points[i] > 0) {
      // Asks the player's live count before each point, since starting_points is only a snapshot
      // from when the popup opened. On failure the popup stays open.
      if (!KVT_ASSERT_TEXT(player_get_leveling_points() > 0, "player_get_leveling_points() > 0")) return;
      player_spend_leveling_point(i);
      l.added_points[i]--;
    }
  level_up_popup_close();
  click_sound();
}

// Nothing has to be undone, because placed points were never taken from the player.
void level_up_cancel_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == level_up_cancel_id, "button_id == level_up_cancel_id")) return;
  level_up_popup_close();
  click_sound();
}

// The model is emptied first, so with the mode off nothing from an earlier draw remains. The
// vertex count is zeroed because the pieces are gathered afresh for each draw.
void level_up_draw() {
  if (level_up_model != invalid_id) vro_model_reset_vertices(level_up_model);
  num_ui_verts = 0;
  const int32_t mode = current().mode;
  if (mode == level_up_mode_button)
    level_up_button_draw();
  else if (mode >= level_up_mode_popup)
    level_up_popup_draw(ui_client_index());
}

void level_up_button_draw() {
  const float W = (float)ui_view_width(), u = ui_scale_x3;
  // The same square as the window in level_up_button_activate, but unrounded and in screen
  // coordinates.
  add_piece(W - 8.0f - 20.0f * u, 8.0f, W - 8.0f, 8.0f + 20.0f * u, piece_button);
  ui_copy_verts_to_model(level_up_model, max_level_up_panel_vertices, "num_ui_verts <= max_level_up_panel_vertices");
}

// Gathers the art pieces and copies them to the model first, then draws the text. Its sizes repeat
// those of level_up_popup_activate, so a layout change must be made in both or clicks will miss
// the art.
void level_up_popup_draw(uint32_t client_id) {
  level_up_data &l = record(client_id);
  const float s = text_scale(), g = 3.0f * s;
  const float W = (float)ui_view_width(), H = (float)screen_size.y;
  const float L = (W - 136.0f * g) * 0.5f, T = (H - 76.0f * g) * 0.5f;
  add_piece(L, T, L + 136.0f * g, T + 76.0f * g, piece_panel);
  const int32_t accept_state = ui_core_get_button_state(&l.accept_button);
  const int32_t cancel_state = ui_core_get_button_state(&l.cancel_button);
  // Accept lights up only in states 1 and 2, so when disabled it keeps the plain box under a grey
  // caption. Cancel is kept enabled, so any state but 0 lights it.
  add_piece(L + 68.0f * g, T + 63.0f * g, L + 132.0f * g, T + 72.0f * g,
            accept_state == 1 || accept_state == 2 ? piece_box_lit : piece_box);
  add_piece(L + 4.0f * g, T + 63.0f * g, L + 68.0f * g, T + 72.0f * g, cancel_state == 0 ? piece_box : piece_box_lit);
  for (int32_t i = 0; i < num_level_up_change_buttons; i++) {
    const float y = T + 22.0f * g + 20.0f * s * (float)i, x = L + 61.0f * g;
    add_piece(x, y, x + 18.0f * s, y + 18.0f * s,
              ui_core_get_button_state(&l.plus_buttons[i]) == 3 ? piece_plus_off : piece_plus);
    const float mx = x + 18.0f * s + 4.0f;
    add_piece(mx, y, mx + 18.0f * s, y + 18.0f * s,
              ui_core_get_button_state(&l.minus_buttons[i]) == 3 ? piece_minus_off : piece_minus);
  }
  // Too many vertices drops the whole batch and skips the text as well.
  if (!KVT_ASSERT_TEXT(num_ui_verts <= max_level_up_panel_vertices, "num_ui_verts <= max_level_up_panel_vertices")) {
    num_ui_verts = 0;
    return;
  }
  ui_copy_verts_to_model(level_up_model, max_level_up_panel_vertices, "num_ui_verts <= max_level_up_panel_vertices");

  const float text_y = (9.0f * g - 16.0f * s) / 2.0f;
  centred_text(accept_caption, L + 68.0f * g, 64.0f * g, T + 63.0f * g + text_y,
               disabled(l.accept_button) ? grey : white);
  centred_text(cancel_caption, L + 4.0f * g, 64.0f * g, T + 63.0f * g + text_y, white);
  safestring points;
  safestring_create_from_id(&points, points_caption);
  safestring_concat_int(&points, l.current_points);
  ui_font_draw_string(L + (136.0f * g - ui_font_pixel_strlen(&points, s)) / 2.0f, T + 9.0f * g, &points, yellow, s,
                      true);

  // Without a player the attribute rows and the controller hint are left out, while the panel,
  // captions and points line are already drawn.
  if (!KVT_ASSERT_TEXT(player_get_unit(), "player")) return;
  const bool uses_int = player_uses_int();
  const int32_t labels[num_level_up_change_buttons] = {286, 290, uses_int ? 291 : 1493, 1494};
  // Selects the percentage per row: row 0 is measured against 25, row 2 against 50, and rows 1 and
  // 3 show none.
  const int32_t kinds[num_level_up_change_buttons] = {1, 0, 2, 0};
  // Shows the base value plus the points placed so far, a preview of what accept would give. Rows
  // are 20 units of s apart, like the buttons; at scale 1 the first text line is at 67 and its
  // buttons at 66.
  for (int32_t k = 0; k < num_level_up_change_buttons; k++)
    draw_level_up_stat_line(base_attribute(k) + l.added_points[k], labels[k], L + 57.0f * g, L + 78.0f * g,
                            T + 9.0f * g + 40.0f * s + 20.0f * s * (float)k, kinds[k]);
  if (controller_is_active()) {
    safestring hint;
    safestring_create_from_id(&hint, controller_hint);
    // One character and a terminating zero, so it can be appended as a string.
    const wchar16 glyph[2] = {(wchar16)get_ps_special_char(6), 0};
    safestring_concat_str(&hint, glyph);
    ui_font_draw_outline_string(8.0f, H - 48.0f * ui_scale, &hint, white, ui_scale_metrics[1], true);
  }
}

// The label ends at label_right and the value starts at value_x, which leaves the space between
// them for the plus and minus buttons.
void draw_level_up_stat_line(int32_t value, int32_t label_string_id, float label_right, float value_x, float y,
                             int32_t percent_kind) {
  const float s = text_scale();
  safestring label;
  safestring_create_from_id(&label, (uint32_t)label_string_id);
  ui_font_draw_string(label_right - ui_font_pixel_strlen(&label, s), y, &label, white, s, true);
  safestring text;
  safestring_create_from_char(&text, "");
  safestring_concat_int(&text, value);
  if (percent_kind == 1 || percent_kind == 2) {
    safestring_concat_charstr(&text, " (");
    // Multiplies before dividing, as 7 / 25 alone would give 0 in integers. A value of 7 reads "7
    // (28%)" for kind 1 and "7 (14%)" for kind 2.
    safestring_concat_int(&text, value * 100 / (percent_kind == 1 ? 25 : 50));
    safestring_concat_charstr(&text, "%)");
  }
  ui_font_draw_string(value_x, y, &text, white, s, true);
}
