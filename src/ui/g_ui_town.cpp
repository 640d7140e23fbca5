// Town popup: the per-client record, window 129 with Accept and Cancel, moving the character onto
// the account town, and the drawing. Also the closing of the other panels both small popups share.
#include "ui/g_ui_town.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_fileio.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_save_load.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "player/g_player.h"
#include "player/g_player_quests.h"
#include "player/g_player_save.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_map.h"
#include "ui/g_ui_quest.h"
#include "ui/g_ui_small_popup.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_story_log.h"
#include "ui/g_ui_survival.h"
#include "ui/g_ui_vendor.h"
#include "ui/ui_local.h"

// Runs the town popup and holds the window, button, focus and drawing helpers that small popups
// share. Opening it closes the other panels, fills the client's record, registers the window and
// two buttons, and starts the UI state; closing undoes the window, focus and UI state. Accept
// switches the game to the account town and saves before closing, while Cancel only closes.
// Drawing rebuilds the model from the record and the live button states, so layout numbers must
// agree between the button setup and the drawing.
KVT_STATE town_popup_data town[4];
KVT_STATE uint32_t town_panel_model;
KVT_STATE collector_popup_data collector[4];
KVT_STATE uint32_t collector_panel_model;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, grey = 0xFF404040u;

// An index of 4 or more falls back to record 0, so the reference is always within the array.
town_popup_data &panel(uint32_t client) { return town[client < 4 ? client : 0]; }

}  // namespace

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give -3.
int32_t small_popup_round(float v) { return (int32_t)std::floor(v + 0.5f); }

// x is in unscaled popup units and f is pixels per unit. The position is an offset from the
// popup's corner, not a screen position: x = 68 with f = 3 gives 204, 189 and a size of 192 by 27.
void small_popup_set_button(button_definition_data &b, int32_t window_id, int32_t id, float x, float f,
                            void (*click)(int32_t, bool)) {
  // The whole record is reset, so neighbour links and the disabled flag must be set after this
  // call.
  b = button_definition_data{};
  b.window_id = window_id;
  b.text_string_id = -1;
  b.popup_string_id = -1;
  b.button_id = id;
  b.x = small_popup_round(x * f);
  b.y = small_popup_round(63.0f * f);
  b.width = small_popup_round(64.0f * f);
  b.height = small_popup_round(9.0f * f);
  b.on_left_click = click;
}

// Centres a 136 by 76 unit window. With f = 3 it is 408 by 228 pixels, and in a 1280 by 720 view
// its corner lands at 436, 246.
void small_popup_add_window(int32_t window_id, float f) {
  const int32_t w = small_popup_round(136.0f * f), h = small_popup_round(76.0f * f);
  const int32_t left = (ui_view_width() - w) / 2, top = (screen_size.y - h) / 2;
  const window_definition_data window{window_id, left, top, left + w, top + h, nullptr};
  ui_core_window_add(&window);
}

void small_popup_focus(button_definition_data *cancel) {
  if (!controller_is_active()) return;
  // Both pointers are set before the position call below, which takes no argument and works from
  // the focused button.
  ui_core_data &core = ui_core[ui_client_index()];
  core.game_ui_controller_button = cancel;
  core.stored_controller_button = cancel;
  controller_set_left_mode(left_mode_interface_steps);
  ui_core_button_set_controller_pos_to_controller_button();
  ui_core_refresh_mouse();
}

// Clears both pointers so that controller focus does not stay on a button of a closed popup.
void small_popup_unfocus() {
  if (!controller_is_active()) return;
  ui_core_data &core = ui_core[ui_client_index()];
  core.game_ui_controller_button = nullptr;
  core.stored_controller_button = nullptr;
  controller_set_left_mode(left_mode_rest);
}

// The flag names the popup being opened, so the other small popup is the one closed. The inventory
// has only a toggle here, hence the test: without it a closed inventory would open.
void small_popup_close_others(bool town_popup) {
  if (ui_inventory_open()) ui_toggle_inventory();
  ui_survival_panel_close();
  ui_ancient_close();
  ui_story_log_close();
  achievement_panel_close();
  ui_quest_dialog_close();
  ui_altar_close();
  ui_banker_close();
  ui_vendor_close();
  ui_map_close();
  ui_refrigerator_close();
  if (town_popup)
    ui_collector_close();
  else
    ui_town_close();
}

void small_popup_draw_background(uint32_t model, float x0, float y0, float f, const button_definition_data &accept,
                                 const button_definition_data &cancel, const int32_t *states, int32_t capacity,
                                 const char *assertion) {
  // The vertex count starts from zero so that only the three boxes added here reach the model.
  num_ui_verts = 0;
  ui_add_polys(x0, y0, x0 + 136.0f * f, y0 + 76.0f * f, &ui_uv_boxes[small_popup_piece_background], white);
  // Accept lights only for states 1 and 2, which leaves the disabled state 3 unlit; Cancel lights
  // for any state but 0.
  const bool accept_lit = states[0] == 1 || states[0] == 2;
  const bool cancel_lit = states[1] != 0;
  ui_add_polys(x0 + 68.0f * f, y0 + 63.0f * f, x0 + 132.0f * f, y0 + 72.0f * f,
               &ui_uv_boxes[accept_lit ? small_popup_piece_button_lit : small_popup_piece_button], white);
  ui_add_polys(x0 + 4.0f * f, y0 + 63.0f * f, x0 + 68.0f * f, y0 + 72.0f * f,
               &ui_uv_boxes[cancel_lit ? small_popup_piece_button_lit : small_popup_piece_button], white);
  (void)accept, (void)cancel;
  ui_copy_verts_to_model(model, capacity, assertion);
}

// Disabled wins over whatever the element reports. The element is found by address, so pass the
// registered button itself, not a copy; one that is not registered yields 0.
int32_t small_popup_button_state(const button_definition_data &b) {
  if (b.button_flags & button_flag_disabled) return 3;
  const ui_core_data &core = ui_core[ui_client_index()];
  for (const ui_element_data &e : core.ui_elements)
    if (e.used && e.button == &b) return e.element_state;
  return 0;
}

// Centres the text in the 64 by 9 unit button box. With f = 3a the box is 27a high and the text
// 16a, leaving 5.5a above it.
void small_popup_draw_caption(int32_t string_id, float x, float y, float f, float a, uint32_t colour) {
  safestring s;
  safestring_create_from_id(&s, (uint32_t)string_id);
  const float w = ui_font_pixel_strlen(&s, a);
  ui_font_draw_string(x + (64.0f * f - w) / 2.0f, y + (9.0f * f - 16.0f * a) / 2.0f, &s, colour, a, true);
}

// Draws each line centred on its own width and returns the line count, 0 for an id out of range.
// There is no wrapping: only "#n" breaks a line, so "ab#ncd" draws two lines, the second 16 *
// scale lower.
int32_t small_popup_draw_lines(int32_t string_id, float y, float x, float width, uint32_t colour, float scale) {
  if (string_id < 0 || string_id >= num_string_definitions) return 0;
  const safestring &text = string_definitions[string_id].string;
  int32_t lines = 0;
  safestring line;
  safestring_create_from_char(&line, "");
  auto flush = [&]() {
    const float w = ui_font_pixel_strlen(&line, scale);
    ui_font_draw_string(x + (width - w) / 2.0f, y, &line, colour, scale, true);
    y += 16.0f * scale;
    lines++;
    safestring_create_from_char(&line, "");
  };
  for (int32_t i = 0; i < text.length; i++) {
    const wchar16 c = text.text[i];
    if (c == '#') {
      if (i + 1 < text.length && text.text[i + 1] == 'n') flush();
      // Skips the character after '#' as well, so neither of the pair is drawn, whatever the
      // second one is.
      i++;
      continue;
    }
    const wchar16 one[2] = {c, 0};
    safestring_concat_str(&line, one);
  }
  // Draws the text after the last break; a text ending in "#n" therefore adds no empty line.
  if (line.length > 0) flush();
  return lines;
}

void ui_town_image_init() {
  // invalid_id is what town_popup_draw tests for. Nothing is freed here, so running this after
  // ui_town_init would lose the model ids.
  town_panel_model = collector_panel_model = invalid_id;
  for (town_popup_data &t : town) t = town_popup_data{};
  for (collector_popup_data &c : collector) c = collector_popup_data{};
}

void ui_town_init() {
  vro_model_safe_new(&collector_panel_model, ui_gfx.ui_material, max_collector_panel_vertices);
  vro_model_safe_new(&town_panel_model, ui_gfx.ui_material, max_town_panel_vertices);
  for (town_popup_data &t : town) t = town_popup_data{};
  for (collector_popup_data &c : collector) c = collector_popup_data{};
}

void ui_town_free() {
  vro_model_safe_free(&collector_panel_model);
  vro_model_safe_free(&town_panel_model);
}

bool ui_town_is_open() { return panel(ui_client_index()).town_visible; }

void ui_town_activate() {
  const uint32_t c = ui_client_index();
  town_popup_data &t = panel(c);
  // A second activation stops here, before the window and buttons could be added twice.
  if (!KVT_ASSERT_TEXT(!t.town_visible, "!town[ client_id ].town_visible")) return;
  small_popup_close_others(true);
  const float f = 3.0f * ui_scale_metrics[0];
  t.town_visible = true;
  small_popup_add_window(town_window_id, f);
  small_popup_set_button(t.town_accept, town_window_id, town_accept_id, 68.0f, f, town_accept_left_clicked);
  small_popup_set_button(t.town_cancel, town_window_id, town_cancel_id, 4.0f, f, town_cancel_left_clicked);
  t.town_accept.neighbour_left = &t.town_cancel;
  t.town_cancel.neighbour_right = &t.town_accept;
  ui_core_button_add(&t.town_accept);
  ui_core_button_add(&t.town_cancel);
  // The kind is settled once per opening and picks the texts when drawing: 2 when the shared town
  // is already in use, 1 when town.sav exists, 0 otherwise.
  if (game_globals.uses_shared_town) {
    t.town_kind = 2;
    t.town_accept.button_flags |= button_flag_disabled;
  } else {
    t.town_kind = appdata_file_exist(u"town.sav") ? 1 : 0;
  }
  small_popup_focus(&t.town_cancel);
  game_start_ui_state();
}

void ui_town_close() {
  town_popup_data &t = panel(ui_client_index());
  // Other panels call this without checking, so a closed popup must return here to keep
  // game_start_ui_state and game_end_ui_state paired.
  if (!t.town_visible) return;
  ui_core_window_remove(town_window_id);
  t.town_visible = false;
  small_popup_unfocus();
  game_end_ui_state();
}

void town_accept_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == town_accept_id, "button_id == town_accept_id")) return;
  player_set_account_town_use();
  game_globals.uses_shared_town = true;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  player_force_finish_quest(player, 46);
  player_complete_achievement(player, 19);
  current_town_save_number = 100;
  // The cast comes before the modulo so that a negative roll cannot give a negative remainder; the
  // id stays within 0 to 16777215.
  current_town_id = (uint32_t)KVT_rand_at("g_ui_town", 198) % 0x1000000u;
  // Saves only after the town number and id have been set, so the save is made with the new values
  // current.
  game_save(1, 1);
  ui_town_close();
  channel_play(sound_ui_click, 1.0f);
}

void town_cancel_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == town_cancel_id, "button_id == town_cancel_id")) return;
  ui_town_close();
  channel_play(sound_ui_click, 1.0f);
}

void town_popup_draw(uint32_t client_id) {
  // Runs before the visibility test, otherwise a closed popup would leave its last vertices in the
  // model.
  if (town_panel_model != invalid_id) vro_model_reset_vertices(town_panel_model);
  const town_popup_data &t = panel(client_id);
  if (!t.town_visible) return;
  const float a = ui_scale_metrics[0], f = 3.0f * a, e = 136.0f * f, g = 76.0f * f;
  const float x0 = ((float)ui_view_width() - e) / 2.0f, y0 = ((float)screen_size.y - g) / 2.0f;
  const int32_t states[2] = {small_popup_button_state(t.town_accept), small_popup_button_state(t.town_cancel)};
  small_popup_draw_background(town_panel_model, x0, y0, f, t.town_accept, t.town_cancel, states,
                              max_town_panel_vertices, "num_ui_verts <= max_town_panel_vertices");
  const bool disabled = (t.town_accept.button_flags & button_flag_disabled) != 0;
  small_popup_draw_caption(t.town_kind == 1 ? 3662 : 276, x0 + 68.0f * f, y0 + 63.0f * f, f, a,
                           disabled ? grey : white);
  small_popup_draw_caption(277, x0 + 4.0f * f, y0 + 63.0f * f, f, a, white);
  const int32_t message = t.town_kind == 0 ? 3356 : t.town_kind == 1 ? 3357 : 3585;
  // The text starts 18 units down and the buttons at 63. At a = 1 that is 54 to 189 pixels, room
  // for eight lines of 16.
  small_popup_draw_lines(message, y0 + 18.0f * f, x0, e, t.town_kind == 1 ? red : white, a);
}
