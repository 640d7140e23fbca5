// Collector popup: the per-client record, window 124 with Accept and Cancel, giving the player's
// dropped items back for the death cost, and the drawing.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items_world.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_death.h"
#include "player/g_player_gold.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_small_popup.h"
#include "ui/g_ui_town.h"
#include "ui/ui_local.h"
#include "units/g_units.h"

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, grey = 0xFF404040u;

// An id of 4 or more falls back to record 0, so the index stays inside the array.
collector_popup_data &panel(uint32_t client) { return collector[client < 4 ? client : 0]; }

}  // namespace

bool ui_collector_is_open() { return panel(ui_client_index()).visible; }

// Opens the popup for the current client in a fixed order: the window first, since buttons are
// added to an existing window, then the two buttons, then the focus and the game's interface
// state. The buttons live in the client's record and the core keeps pointers to them until
// ui_collector_close removes the window.
void ui_collector_activate(unit *) {
  collector_popup_data &c = panel(ui_client_index());
  if (!KVT_ASSERT_TEXT(!c.visible, "!collector[ client_id ].visible")) return;
  small_popup_close_others(false);
  c.visible = true;
  c.has_dropped = false;
  unit *player = player_get_unit();
  if (player && player_get_num_dropped(player) > 0) c.has_dropped = true;
  const float f = 3.0f * ui_scale_metrics[0];
  // The same factor as k in collector_popup_draw. Button offsets 68 and 4 appear there again for
  // the captions, so a change here needs the same change there.
  small_popup_add_window(collector_window_id, f);
  small_popup_set_button(c.accept_button, collector_window_id, collector_accept_id, 68.0f, f,
                         collector_accept_left_clicked);
  small_popup_set_button(c.cancel_button, collector_window_id, collector_cancel_id, 4.0f, f,
                         collector_cancel_left_clicked);
  c.accept_button.neighbour_left = &c.cancel_button;
  c.cancel_button.neighbour_right = &c.accept_button;
  ui_core_button_add(&c.accept_button);
  ui_core_button_add(&c.cancel_button);
  // Without a player the opening stops here, before the window-open state; the close then finds
  // the client playing and leaves its state alone.
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  // Decided once at opening and kept for the drawing; the accept handler still makes its own
  // attempt to spend the gold.
  c.can_afford = player_get_gold(player) >= player_get_death_cost();
  // Accept needs both dropped items and enough gold; missing either one greys it out, and Cancel
  // stays usable.
  if (!(c.has_dropped && c.can_afford)) c.accept_button.button_flags |= button_flag_disabled;
  small_popup_focus(&c.cancel_button);
  game_start_ui_state();
}

// The visible test makes a repeated close do nothing, so game_end_ui_state is not run for a popup
// that is already shut.
void ui_collector_close() {
  collector_popup_data &c = panel(ui_client_index());
  if (!c.visible) return;
  ui_core_window_remove(collector_window_id);
  c.visible = false;
  small_popup_unfocus();
  game_end_ui_state();
}

void collector_accept_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == collector_accept_id, "button_id == collector_accept_id")) return;
  const int32_t cost = player_get_death_cost();
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  // The payment gates the return of the items: if the spend fails nothing is retrieved, yet the
  // popup closes all the same.
  if (player_attempt_spend_gold(player, cost)) {
    vector2d at;
    npc_collector_get_location(&at);
    // The items are returned half a unit below the collector's y coordinate, not on the
    // collector's own spot.
    at.y -= 0.5f;
    items_retrieve_player_dropped(&at);
  }
  ui_collector_close();
  channel_play(sound_ui_click, 1.0f);
}

void collector_cancel_left_clicked(int32_t button_id, bool) {
  if (!KVT_ASSERT_TEXT(button_id == collector_cancel_id, "button_id == collector_cancel_id")) return;
  ui_collector_close();
  channel_play(sound_ui_click, 1.0f);
}

int32_t collector_draw_lines(int32_t string_id, float y, float x, float width) {
  return small_popup_draw_lines(string_id, y, x, width, white, ui_scale_metrics[0]);
}

void collector_popup_draw(uint32_t client_id) {
  // Done before the visible test so that a closed popup does not keep its last panel in the model.
  if (collector_panel_model != invalid_id) vro_model_reset_vertices(collector_panel_model);
  const collector_popup_data &c = panel(client_id);
  if (!c.visible) return;
  // The panel is 136 by 76 units of k. With a metric of 1, k is 3 and the panel measures 408 by
  // 228 before rounding.
  const float m = ui_scale_metrics[0], k = 3.0f * m, e = 136.0f * k, g = 76.0f * k;
  const float x0 = (float)(((float)ui_view_width() - (float)small_popup_round(e)) / 2.0f);
  const float y0 = (float)(((float)screen_size.y - (float)small_popup_round(g)) / 2.0f);
  const int32_t states[2] = {small_popup_button_state(c.accept_button), small_popup_button_state(c.cancel_button)};
  small_popup_draw_background(collector_panel_model, x0, y0, k, c.accept_button, c.cancel_button, states,
                              max_collector_panel_vertices, "num_ui_verts <= max_collector_panel_vertices");
  const bool disabled = (c.accept_button.button_flags & button_flag_disabled) != 0;
  small_popup_draw_caption(276, x0 + 68.0f * k, y0 + 63.0f * k, k, m, disabled ? grey : white);
  small_popup_draw_caption(277, x0 + 4.0f * k, y0 + 63.0f * k, k, m, white);
  const float y = y0 + 2.0f * 9.0f * k;
  const int32_t n = collector_draw_lines(c.has_dropped ? 1623 : 1630, y, x0, e);
  // Leaves one blank line under the text just drawn: with n = 2 and m = 1 the next text starts 48
  // pixels below y.
  const float next = y + 16.0f * m * (float)(n + 1);
  if (!c.has_dropped) {
    collector_draw_lines(1624, next, x0, e);
    return;
  }
  safestring s;
  safestring_create_from_char(&s, "");
  // The cost is read anew on each draw, whereas can_afford dates from the opening.
  safestring_concat_int(&s, player_get_death_cost());
  const wchar16 glyph[2] = {128, 0};
  safestring_concat_str(&s, glyph);
  ui_font_draw_string(x0 + (e - ui_font_pixel_strlen(&s, m)) / 2.0f, next, &s, white, m, true);
  if (c.can_afford) return;
  safestring_create_from_id(&s, 1625);
  ui_font_draw_string(x0 + (e - ui_font_pixel_strlen(&s, m)) / 2.0f, next + 32.0f * m, &s, red, m, true);
}
