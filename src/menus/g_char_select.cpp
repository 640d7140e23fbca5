// Character selection (app mode 6): the slot list, choosing, deleting and drawing.
#include "menus/g_char_select.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_overlay.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "game/g_save_load.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "menus/g_char_slot.h"
#include "menus/g_menu_common.h"
#include "mod_net_menu.h"
#include "native_platform.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_bars.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_selection.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// The screen's state that outlives a call: selection mode, first visible slot, slot marked for
// deletion, warning timer, controller focus and graphics ids. appmode_char_select_init resets the
// mode, list position and timer on each entry.
KVT_STATE char_select_state_data char_select_state;
KVT_STATE bar_definition_data cs_scroll_bar;

namespace {

// The screen's button records: Back, the five rows' slot and trash buttons, Yes and No.
struct char_select_buttons_data {
  window_definition_data window;
  button_definition_data back;
  button_definition_data slot[num_visible_char_slots];
  button_definition_data trash[num_visible_char_slots];
  button_definition_data yes, no;
};
// The UI core, the neighbour links and the controller focus are all given addresses of these
// records, so scrolling rewrites the records in place and pointers to a row stay valid.
KVT_STATE char_select_buttons_data cs_buttons;

// How long the refusal for a dead character stays on screen; appmode_char_select_frame counts it
// down.
constexpr int32_t max_warning_ticks = 180;
constexpr int32_t last_first_slot = num_character_slots - num_visible_char_slots;  // 5

char_select_state_data &st() { return char_select_state; }

// The view's drawing size: half the width while two views are drawn.
float view_w() { return (float)menu_view_width(); }
float view_h() { return (float)menu_view_height(); }
float metric() { return menu_text_scale(); }
// The list is 180 units wide, each unit ui_scale_x3 pixels: 24 for the portrait, a gap of 4, 128
// for the text box, a gap of 4 and 20 for the trash icon.
float list_x0() { return (view_w() - 180.0f * ui_scale_x3) / 2.0f; }
float list_yb() {
  const float t = ui_scale_x3, m = metric(), h = view_h();
  return (1 + m) * 16 + 4 * t + (h - (16 * t + (1 + m) * 16 + 4 * t + 140 * t + 4 * t)) / 2;
}

void play(uint32_t sound) { channel_play(sound, 1.0f); }

// Wipes the whole record first, so callbacks, anchor flags and neighbour links must be set after
// this call. Positions and sizes lose their fraction in the cast, which is why callers round
// beforehand where it matters.
void button_reset(button_definition_data &b, int32_t id, int32_t text, float x, float y, float w, float h) {
  b = button_definition_data{};
  b.window_id = char_select_window_id;
  b.text_string_id = text;
  b.popup_string_id = -1;
  b.button_id = id;
  b.x = (int32_t)x;
  b.y = (int32_t)y;
  b.width = (int32_t)w;
  b.height = (int32_t)h;
}

void cs_left_click_select(int32_t id, bool) { cs_do_select(id); }
void cs_left_click_trash(int32_t id, bool) { cs_do_trash(id); }
void cs_left_click_back(int32_t id, bool) { cs_do_back(id); }
void cs_left_click_yes(int32_t id, bool) { trash_confirm(id); }
void cs_left_click_no(int32_t id, bool) { trash_cancel(id); }

void cs_back_button_hover(int32_t id) { menu_hover_sound(&st().cs_hover_button_id, id); }

// The struct is rebuilt for each input event, but it points into the screen state, so a focus
// change made through it outlasts the temporary.
menu_controller_nav cs_nav() {
  return menu_controller_nav{&st().cs_controller_button, &cs_buttons.back, &st().cs_previous_list_button, true};
}

// The button stands 96 pixels plus its own height above the bottom of the view. Its on_navigate
// handler is the way back into the list for a controller.
void set_back_button() {
  const float m = metric();
  const float w = std::floor(64 * m + 0.5f), h = std::floor(16 * m + 0.5f);
  button_reset(cs_buttons.back, csbtn_back_id, 18, 32, view_h() - h - 96, w, h);
  cs_buttons.back.on_left_click = cs_left_click_back;
  cs_buttons.back.on_mouse_over = cs_back_button_hover;
  cs_buttons.back.on_navigate = cs_controller_back_to_list;
}

void set_row_buttons(int32_t k) {
  const float t = ui_scale_x3, x0 = list_x0(), yb = list_yb();
  // Button ids carry the absolute slot, not the row: with slot 3 at the top, row 2 gets
  // csbtn_slot_start_id + 5. cs_do_select and cs_do_trash subtract the start id again, so the ids
  // must be rewritten whenever the list scrolls.
  const int32_t slot = st().cs_first_visible_slot + k;
  button_definition_data &s = cs_buttons.slot[k], &tr = cs_buttons.trash[k];
  // The button spans portrait and text box, 156 units in all. Rows repeat every 28 units, 24 of
  // them button and 4 gap, which makes 140 for five rows.
  button_reset(s, csbtn_slot_start_id + slot, -1, (float)menu_round(x0), (float)menu_round(yb + 28 * t * k),
               (float)menu_round(156 * t), (float)menu_round(24 * t));
  s.on_left_click = cs_left_click_select;
  s.on_navigate = cs_slot_button_navigate;
  s.anchor_flags = 2;
  button_reset(tr, csbtn_trash_start_id + slot, -1, (float)menu_round(x0 + 156 * t),
               (float)menu_round(yb + 28 * t * k + 2 * t), (float)menu_round(20 * t), (float)menu_round(20 * t));
  tr.on_left_click = cs_left_click_trash;
  tr.anchor_flags = 2;
}

// Neighbours after every row is set: trash buttons link only to the rows of used slots.
void link_row_buttons(int32_t k) {
  const int32_t f = st().cs_first_visible_slot;
  // Turns a row into its slot, so links depend on both the scroll position and the active flags,
  // and are stale once either changes.
  auto used = [&](int32_t row) { return character_slots[f + row].active; };
  button_definition_data &s = cs_buttons.slot[k], &tr = cs_buttons.trash[k];
  s.neighbour_up = k > 0 ? &cs_buttons.slot[k - 1] : nullptr;
  s.neighbour_down = k < num_visible_char_slots - 1 ? &cs_buttons.slot[k + 1] : nullptr;
  s.neighbour_right = used(k) ? &tr : nullptr;
  // An unused row breaks the trash column: with rows 0 and 2 used and row 1 empty, the trash
  // button of row 0 has no neighbour below, and the way down leads through the slot buttons.
  tr.neighbour_up = (k > 0 && used(k - 1)) ? &cs_buttons.trash[k - 1] : nullptr;
  tr.neighbour_down = (k < num_visible_char_slots - 1 && used(k + 1)) ? &cs_buttons.trash[k + 1] : nullptr;
  tr.neighbour_left = &s;
}

// The bar right of the trash icons, as tall as the five rows. Its nub stands where the list is
// scrolled to (drawn there too), so that it can be taken after the wheel or the controller moved it.
void set_scroll_bar() {
  const float t = ui_scale_x3;
  // Maps first slots 0 to 5 onto 0 to 1, so first slot 2 gives 0.4. appmode_char_select_mousemove
  // does the reverse.
  const float position = (float)st().cs_first_visible_slot / (float)last_first_slot;
  ui_bar_set_definition(&cs_scroll_bar, false, (int32_t)std::floor(list_x0() + 192 * t), (int32_t)std::floor(list_yb()),
                        menu_round(26 * ui_scale), (int32_t)std::floor(140 * t), position);
}

// The old buttons are taken out before their records are overwritten with new ids. The final
// refresh matters because a cursor at rest may now be over a button for a different slot.
void rebuild_list(int32_t first) {
  cs_remove_list_buttons();
  st().cs_first_visible_slot = first;
  cs_add_list_buttons();
  ui_core_refresh_mouse();
}

// Clamps to the ends and skips the rebuild when nothing moves: at first slot 5 a request for 6
// becomes 5 and returns without touching the buttons.
void scroll_to(int32_t first) {
  if (first < 0) first = 0;
  if (first > last_first_slot) first = last_first_slot;
  if (first != st().cs_first_visible_slot) rebuild_list(first);
}

}  // namespace

// Needs the slots loaded, since it reads their active flag and style. With one player the
// selectable flags stay as they are. Otherwise the first player's slot is barred, and a used slot
// must share that character's style: if player one holds a style 1 character in slot 3, slot 3 and
// used slots of style 2 are barred, while unused slots stay open.
void cs_mark_selectable_slots() {
  if (game_globals.menu_player_count <= 1) return;
  const int32_t p = character_slot[0];
  // An out-of-range slot for the first player falls back to style 0 instead of indexing outside
  // the array.
  const int32_t style = (p >= 0 && p < num_character_slots) ? character_slots[p].game_style : 0;
  for (int32_t j = 0; j < num_character_slots; j++) {
    const character_slot_data &r = character_slots[j];
    character_slots[j].selectable = j != p && (!r.active || r.game_style == style);
  }
}

namespace {

void create_screen_graphics() {
  vro_model_safe_new(&st().char_select_model, ui_gfx.ui_material, max_char_select_vertices);
  vro_material_safe_new(&st().char_select_material, material_type_ui, ui_gfx.ui_texture, 6);
  // The confirm box is built on char_select_material, so the material has to exist by now.
  vro_model_safe_new(&st().confirm_box_model, st().char_select_material, 18);
}

void add_confirm_buttons() {
  // The same centring as in draw_confirm_box, rounded to whole pixels. Across the box's 544 pixels
  // the buttons take 16 to 272 and 272 to 528, leaving a margin of 16 on both sides.
  const float lx = (float)menu_round((view_w() - 544) / 2), ly = (float)menu_round((view_h() - 304) / 2);
  button_reset(cs_buttons.yes, csbtn_confirm_yes_id, 36, lx + 16, ly + 252, 256, 36);
  cs_buttons.yes.on_left_click = cs_left_click_yes;
  button_reset(cs_buttons.no, csbtn_confirm_no_id, 63, lx + 272, ly + 252, 256, 36);
  cs_buttons.no.on_left_click = cs_left_click_no;
  cs_buttons.yes.neighbour_right = &cs_buttons.no;
  cs_buttons.no.neighbour_left = &cs_buttons.yes;
  ui_core_button_add(&cs_buttons.yes);
  ui_core_button_add(&cs_buttons.no);
  if (!controller_is_active()) return;
  // Remembers where the controller stood, for deactivate_confirm_box and trash_confirm. Focus then
  // starts on No, so pressing accept straight away cancels instead of deleting.
  st().cs_focus_before_confirm = st().cs_controller_button;
  st().cs_controller_button = &cs_buttons.no;
  ui_core_button_set_controller_pos(&cs_buttons.no);
  ui_core_refresh_mouse();
}

void activate_confirm_box() {
  if (!KVT_ASSERT(st().selection_mode == select_mode_select)) return;
  st().selection_mode = select_mode_confirm;
  // With the list buttons gone, a click behind the box cannot choose or delete another slot. The
  // wheel and the scroll bar are not among these buttons and test selection_mode themselves.
  cs_remove_list_buttons();
  add_confirm_buttons();
}

// Leaving confirm mode adds the list buttons afresh, and their links are worked out from the
// active flags at that moment. A deletion must therefore clear the flag before calling this.
void deactivate_confirm_box() {
  if (!KVT_ASSERT(st().selection_mode == select_mode_confirm)) return;
  st().selection_mode = select_mode_select;
  ui_core_button_remove(&cs_buttons.yes);
  ui_core_button_remove(&cs_buttons.no);
  if (controller_is_active()) st().cs_controller_button = st().cs_focus_before_confirm;
  cs_add_list_buttons();
}

}  // namespace

void g_char_select_image_init() {
  app_mode_data &m = app_mode_table[appmode_char_select];
  m.enter = appmode_char_select_init;
  m.exit = appmode_char_select_exit;
  m.frame = appmode_char_select_frame;
  m.mouse_move = appmode_char_select_mousemove;
  m.left_button = appmode_char_select_lbutton;
  m.wheel = appmode_char_select_mousewheel;
  m.key_down = appmode_menu_keydown;
  m.controller_axis = appmode_char_select_controller_axis;
  m.controller_button = appmode_char_select_controller_button;
  // The ids start out as invalid_id, which marks graphics not yet created; trash_confirm and
  // draw_char_select test a slot's model_id against it before resetting the model.
  st().char_select_material = invalid_id;
  st().char_select_model = invalid_id;
  st().confirm_box_model = invalid_id;
  st().trash_slot_id = -1;
  st().cs_hover_button_id = -1;
  for (character_slot_data &r : character_slots) r.material_id = r.texture_id = r.model_id = invalid_id;
}

button_definition_data *cs_slot_button(int32_t row) {
  return KVT_ASSERT(row >= 0 && row < num_visible_char_slots) ? &cs_buttons.slot[row] : nullptr;
}
button_definition_data *cs_trash_button(int32_t row) {
  return KVT_ASSERT(row >= 0 && row < num_visible_char_slots) ? &cs_buttons.trash[row] : nullptr;
}

// Order matters here: slots are loaded before they are marked, the UI core is started before the
// window and buttons are added, and the first visible slot is zeroed before cs_add_list_buttons
// derives the button ids from it.
void appmode_char_select_init() {
  char_slots_load();
  cs_mark_selectable_slots();
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  ui_popup_init();
  for (ui_selection_data &s : selection) s.unit_id = invalid_id;
  menu_common_gfx_init();
  create_screen_graphics();
  cs_buttons.window =
      window_definition_data{char_select_window_id, 0, 0, (int32_t)view_w(), (int32_t)view_h(), nullptr};
  ui_core_window_add(&cs_buttons.window);
  st().cs_hover_button_id = -1;
  st().cs_warning_timer = 0;
  st().selection_mode = select_mode_select;
  st().trash_slot_id = -1;
  st().cs_first_visible_slot = 0;
  cs_add_list_buttons();
  // Set even when no controller is active, so that one picked up later has a button to start from.
  st().cs_controller_button = &cs_buttons.slot[0];
  if (controller_is_active()) {
    controller_set_left_mode(3);
    ui_core_button_set_controller_pos(st().cs_controller_button);
  }
  ui_core_refresh_mouse();
}

// Undoes the setup of appmode_char_select_init. The slots' graphics are released for the whole
// array, not just the visible rows, and the material goes after the models drawn with it.
void appmode_char_select_exit() {
  vro_model_safe_free(&popup_model);
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  for (int32_t i = 0; i < num_character_slots; i++) char_slot_free_graphics(i);
  menu_common_gfx_free();
  vro_model_safe_free(&st().char_select_model);
  vro_model_safe_free(&st().confirm_box_model);
  vro_material_safe_free(&st().char_select_material);
}

// Each row must be set before it is linked, because button_reset clears the neighbours. Trash
// buttons are added for empty rows too; cs_do_trash ignores clicks on those.
void cs_add_list_buttons() {
  set_back_button();
  for (int32_t k = 0; k < num_visible_char_slots; k++) set_row_buttons(k);
  for (int32_t k = 0; k < num_visible_char_slots; k++) link_row_buttons(k);
  ui_core_button_add(&cs_buttons.back);
  for (int32_t k = 0; k < num_visible_char_slots; k++) {
    ui_core_button_add(&cs_buttons.slot[k]);
    ui_core_button_add(&cs_buttons.trash[k]);
  }
  set_scroll_bar();
}

void cs_remove_list_buttons() {
  ui_core_button_remove(&cs_buttons.back);
  for (int32_t k = 0; k < num_visible_char_slots; k++) {
    ui_core_button_remove(&cs_buttons.slot[k]);
    ui_core_button_remove(&cs_buttons.trash[k]);
  }
}

// Handles the moves that leave the rows. Bit 1 on the top row and bit 2 on the bottom row scroll
// by one and keep the focus in place: with first slot 2, going down from the bottom row makes it
// show slot 7 instead of 6. At either end of the list nothing moves. Bit 4 goes to Back, and
// nullptr means no move was chosen here.
button_definition_data *cs_slot_button_navigate(button_definition_data *button, int32_t direction) {
  const int32_t f = st().cs_first_visible_slot;
  const bool top = button == &cs_buttons.slot[0], bottom = button == &cs_buttons.slot[num_visible_char_slots - 1];
  if ((top && (direction & 1)) || (bottom && (direction & 2))) {
    const int32_t first = top ? (f - 1 < 0 ? 0 : f - 1) : (f + 1 > last_first_slot ? last_first_slot : f + 1);
    if (first != f) rebuild_list(first);
    return button;  // the same row now shows the neighbouring slot
  }
  if (direction & 4) {
    // Stored so that cs_controller_back_to_list can return to the row the player left.
    st().cs_previous_list_button = button;
    return &cs_buttons.back;
  }
  return nullptr;
}

// Answers only to bit 8, the opposite of the bit 4 move, and relies on that move having stored a
// row first.
button_definition_data *cs_controller_back_to_list(button_definition_data *, int32_t direction) {
  if (!(direction & 8)) return nullptr;
  KVT_ASSERT_TEXT(st().cs_previous_list_button != nullptr, "cs_previous_list_button != NULL");
  return st().cs_previous_list_button;
}

void appmode_char_select_mousewheel(int step) {
  if (st().selection_mode == select_mode_confirm) return;
  // Moves one slot per call, however large the step is.
  scroll_to(st().cs_first_visible_slot + (step > 0 ? 1 : -1));
}

void appmode_char_select_mousemove(int x, int y, unsigned) {
  if (controller_is_active()) return;
  cursor_set_position(x, y);
  ui_core_refresh_mouse();
  const uint32_t c = ui_core_get_client_id();
  const ivector2d cursor = cursor_get_position(c);
  // The list follows the mouse only while this client holds the nub of this very bar and the
  // confirm box is closed.
  if (!ui_bar_mousemove(cursor.x, cursor.y) || scroll_nub_selected[c] != &cs_scroll_bar ||
      st().selection_mode != select_mode_select)
    return;
  // Rounds to the nearest slot: a bar position of 0.5 gives 2.5 + 0.5, so first slot 3, and 0.25
  // gives 1.75, so 1. The list is rebuilt only when the result changes, not on each mouse
  // movement.
  const int32_t first = (int32_t)std::floor(cs_scroll_bar.bar_position * (float)last_first_slot + 0.5f);
  if (first != st().cs_first_visible_slot) rebuild_list(first);
}

void appmode_char_select_lbutton(bool down, unsigned flags) {
  const uint32_t c = ui_core_get_client_id();
  if (!down) {
    scroll_nub_selected[c] = nullptr;
    ui_core_lbutton(false, (int32_t)flags);
    return;
  }
  ui_core_lbutton(true, (int32_t)flags);
  // Any earlier hold on a nub is dropped before the hit test, so a press away from the bar cannot
  // go on dragging it.
  scroll_nub_selected[c] = nullptr;
  const ivector2d cursor = cursor_get_position(c);
  ui_bar_check_nub_is_selected(&cs_scroll_bar, cursor.x, cursor.y);
}

void cs_do_select(int32_t id) {
  // The net menu is asked first; if it takes the click, none of the steps below run.
  if (KVT_mod_net_menu_character(id)) return;
  if (!KVT_ASSERT(id >= csbtn_slot_start_id) || !KVT_ASSERT_TEXT(id < (csbtn_slot_start_id + num_character_slots),
                                                                 "id < ( csbtn_slot_start_id + num_character_slots )"))
    return;
  play(sound_ui_click);
  const int32_t c = game_globals.menu_player_count;
  if (!KVT_ASSERT_TEXT(c >= 1 && c <= max_clients, "player_id < max_clients")) return;
  const int32_t slot = id - csbtn_slot_start_id;
  // The player count is one-based, so the second player writes entry 1. The slot is stored ahead
  // of the checks below, so a refused choice also stays recorded until the next click.
  character_slot[c - 1] = slot;
  const character_slot_data &r = character_slots[slot];
  if (!r.selectable) {
    play(sound_ui_refuse);
    return;
  }
  if (!r.active) {
    load_character[c - 1] = false;
    set_app_mode(appmode_char_create);
    return;
  }
  // Dead characters of styles 2 and 4 cannot be played again. draw_active_slot_texts uses the same
  // condition for its red line, so the two must change together.
  if ((r.game_style == 2 || r.game_style == 4) && !r.alive) {
    st().cs_warning_timer = max_warning_ticks;
    play(sound_ui_refuse);
    return;
  }
  load_character[c - 1] = true;
  // Loading starts once the last player has chosen. With two players, the first choice leads to
  // the handover screen and the second to loading.
  if (c == game_globals.menu_total_players) {
    set_app_mode(appmode_loading);
    return;
  }
  play(sound_item_pickup);
  set_app_mode(appmode_handover);
}

void cs_do_trash(int32_t id) {
  if (!KVT_ASSERT(id >= csbtn_trash_start_id) ||
      !KVT_ASSERT_TEXT(id < (csbtn_trash_start_id + num_character_slots),
                       "id < ( csbtn_trash_start_id + num_character_slots )"))
    return;
  st().trash_slot_id = id - csbtn_trash_start_id;
  const character_slot_data &r = character_slots[st().trash_slot_id];
  // A damaged slot can be deleted although it is not active; an empty one has nothing to confirm.
  if (!r.active && !r.damaged) return;
  activate_confirm_box();
}

void trash_confirm(int32_t) {
  const int32_t slot = st().trash_slot_id;
  if (!KVT_ASSERT_TEXT(slot >= 0 && slot < num_character_slots, "trash_slot_id < num_character_slots")) return;
  character_slot_data &r = character_slots[slot];
  if (r.active && r.model_id != invalid_id) vro_model_reset_vertices(r.model_id);
  play(sound_coins);
  // Both flags are cleared before deactivate_confirm_box, which relinks the rows and would
  // otherwise still link to this slot's trash button.
  r.active = false;
  r.damaged = false;
  game_delete(slot);
  const button_definition_data *focused = st().cs_focus_before_confirm;
  deactivate_confirm_box();
  if (controller_is_active() && focused) {
    // Expects the saved focus to be a trash button and recovers its row from the id: slot 5 with
    // first slot 3 gives row 2. Focus then moves to that row's slot button, as the emptied row no
    // longer links to its trash button.
    const int32_t row = focused->button_id - st().cs_first_visible_slot - csbtn_trash_start_id;
    if (KVT_ASSERT_TEXT(row >= 0, "index >= 0") &&
        KVT_ASSERT_TEXT(row < num_visible_char_slots, "index < num_visible_char_slots")) {
      st().cs_controller_button = &cs_buttons.slot[row];
      ui_core_button_set_controller_pos(st().cs_controller_button);
    }
  }
  ui_core_refresh_mouse();
}

void trash_cancel(int32_t) {
  deactivate_confirm_box();
  // deactivate_confirm_box has already restored the focus pointer; this moves the controller
  // position to match.
  if (controller_is_active()) ui_core_button_set_controller_pos(st().cs_controller_button);
  ui_core_refresh_mouse();
}

void cs_do_back(int32_t) { next_app_mode = appmode_main_menu; }

void appmode_char_select_controller_axis(int axis, int value) {
  const menu_controller_nav nav = cs_nav();
  menu_nav_controller_axis(&nav, axis, value);
}

void appmode_char_select_controller_button(bool pressed, int button) {
  const menu_controller_nav nav = cs_nav();
  menu_nav_controller_button(&nav, pressed, button);
}

// ---- drawing -------------------------------------------------------------------------------------

namespace {

// Colours are 32-bit values with alpha in the top byte, followed by red, green and blue.
constexpr uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u, grey = 0xFF808080u, red = 0xFFFF0000u;
constexpr uint32_t dark_grey = 0xFF404040u;
constexpr int32_t piece_slot_box = 193, piece_portrait_frame = 127, piece_slot_highlight = 171;
constexpr int32_t piece_trash = 194, piece_trash_highlight = 172, piece_confirm_box = 78;
constexpr int32_t piece_confirm_button_lit = 81, piece_confirm_button = 82;

// The game styles' names and colours (shared with character creation).
constexpr int32_t style_name_ids[5] = {39, 41, 43, 1753, 1759};
// Indexed by game_style from 0 to 4, like the names above; draw_active_slot_texts checks the range
// before reading either table.
constexpr uint32_t style_colours[5] = {0xFFFFFF00u, 0xFF00FF00u, 0xFFFF0000u, 0xFFE87A17u, 0xFFFF0000u};

void piece(int32_t id, float x0, float y0, float x1, float y1) {
  ui_add_polys(x0, y0, x1, y1, &ui_uv_boxes[id], white);
}

// Centres the text between left and left + width; popup texts show above the confirm box.
void text_centred(const safestring &text, float left, float width, float y, uint32_t colour, float scale,
                  bool main_layer = true) {
  const float w = ui_font_pixel_strlen(&text, scale);
  // Text wider than the space gets a negative offset and sticks out equally on both sides.
  ui_font_draw_string(left + (width - w) / 2.0f, y, &text, colour, scale, main_layer);
}

void id_centred(int32_t id, float left, float width, float y, uint32_t colour, float scale, bool main_layer = true) {
  safestring text;
  safestring_create_from_id(&text, (uint32_t)id);
  text_centred(text, left, width, y, colour, scale, main_layer);
}

void name_text(int32_t slot, safestring *out) { safestring_create_from_char(out, character_slots[slot].name); }

// Matches the two reasons in cs_mark_selectable_slots: the slot is the first player's own, or its
// style differs from that player's.
int32_t unselectable_string(int32_t slot) { return slot == character_slot[0] ? 4289 : 4081; }

// Writes up to three lines, 19 scaled pixels apart: name, then level, race and class, then style.
// A slot that cannot be chosen gets the reason in place of the second line and no third.
void draw_active_slot_texts(int32_t i, float box_left, float box_width, float y) {
  const float s = ui_scale;
  const character_slot_data &r = character_slots[i];
  safestring line;
  name_text(i, &line);
  text_centred(line, box_left, box_width, y + 10, r.selectable ? white : grey, s);
  if (!r.selectable) {
    id_centred(unselectable_string(i), box_left, box_width, y + 10 + 19 * s, red, s);
    return;
  }
  const bool dead_lost = (r.game_style == 2 || r.game_style == 4) && !r.alive;
  safestring_create_from_id(&line, dead_lost ? 21 : 20);
  safestring_concat_int(&line, r.level);
  safestring_concat_charstr(&line, " ");
  safestring_concat_from_id(&line, r.look.race == 0 ? 3310 : 3312);
  safestring_concat_charstr(&line, " ");
  safestring_concat_from_id(&line, (uint32_t)character_class_get_name_id(r.char_class));
  text_centred(line, box_left, box_width, y + 10 + 19 * s, dead_lost ? red : white, s);
  if (r.game_style < 0 || r.game_style > 4) return;
  safestring_create_from_id(&line, 22);
  safestring_concat_from_id(&line, (uint32_t)style_name_ids[r.game_style]);
  text_centred(line, box_left, box_width, y + 10 + 38 * s, style_colours[r.game_style], s);
}

void draw_row(int32_t k) {
  const float t = ui_scale_x3, s = ui_scale, x0 = list_x0();
  const float y0 = (view_h() - 168 * t - 16 * (metric() + 1)) / 2 + 16 * (metric() + 1) + 8 * t;
  const int32_t i = st().cs_first_visible_slot + k;
  if (!KVT_ASSERT(i >= 0) || !KVT_ASSERT(i < num_character_slots)) return;
  const character_slot_data &r = character_slots[i];
  const float y = y0 + 28 * t * k, box_left = x0 + 28 * t, box_width = 128 * t;
  piece(piece_slot_box, box_left, y, x0 + 156 * t, y + 24 * t);
  piece(piece_portrait_frame, x0, y, x0 + 24 * t, y + 24 * t);
  if (ui_core_get_button_state(&cs_buttons.slot[k]) > 0)
    piece(piece_slot_highlight, box_left, y, x0 + 156 * t, y + 24 * t);
  // The order of the cases decides what shows: damaged is tested before selectable, as a damaged
  // slot may be marked selectable and would otherwise look like a plain empty one.
  if (r.active) {
    char_slot_draw_character(i, x0, y);
    draw_active_slot_texts(i, box_left, box_width, y);
    piece(piece_trash, x0 + 160 * t, y + 2 * t, x0 + 180 * t, y + 22 * t);
    if (ui_core_get_button_state(&cs_buttons.trash[k]) > 0)
      piece(piece_trash_highlight, x0 + 160 * t, y + 2 * t, x0 + 180 * t, y + 22 * t);
  } else if (r.damaged) {
    id_centred(17, box_left, box_width, y + 20 * s, white, s);
    id_centred(24, box_left, box_width, y + 20 * s + 19 * s, red, s);
    piece(piece_trash, x0 + 160 * t, y + 2 * t, x0 + 180 * t, y + 22 * t);
  } else if (r.selectable) {
    id_centred(17, box_left, box_width, y + 30 * s, white, s);
  } else {
    id_centred(unselectable_string(i), box_left, box_width, y + 24 * s, red, s);
  }
  if (!controller_is_active()) return;
  // The glyph's width is subtracted so that it ends 4 pixels inside the right edge of the slot or
  // trash button.
  const float gw = ui_font_pixel_strlen(&controller_accept_glyph, s);
  if (ui_core_get_button_state(&cs_buttons.slot[k]) > 0)
    ui_font_draw_string(x0 + 156 * t - 4 - gw, y + 6 * s, &controller_accept_glyph, white, s, true);
  if (r.active && ui_core_get_button_state(&cs_buttons.trash[k]) > 0)
    ui_font_draw_string(x0 + 180 * t - 4 - gw, y + 2 * t + 6 * s, &controller_accept_glyph, white, s, true);
}

void cs_draw_back_button(int32_t state) {
  const button_definition_data &b = cs_buttons.back;
  const float m = metric(), x = (float)b.x, y = (float)b.y, w = (float)b.width, h = (float)b.height;
  const bool pad = controller_is_active();
  // Without a controller the plate appears only when the button is highlighted; with one, a dark
  // grey plate stays visible so that the button can be found.
  if (state != 0 || pad) menu_add_quad(x - 8, y - 2, x + w, y + h + 2, state != 0 ? white : dark_grey);
  menu_draw_string_id(x, y, 18, state != 0 ? black : white, m);
  if (pad) ui_font_draw_string(x + w + 4, y - m, &controller_back_glyph, state != 0 ? white : grey, m, true);
}

void draw_char_select_buttons() {
  menu_highlight_begin();
  if (st().selection_mode == select_mode_select) {
    const int32_t state = ui_core_get_button_state(&cs_buttons.back);
    cs_draw_back_button(state);
    // Forgets the hovered button once the cursor is elsewhere, so that menu_hover_sound treats the
    // next visit as a new one.
    if (state != 1) st().cs_hover_button_id = -1;
  }
  menu_highlight_end();
}

}  // namespace

void draw_char_select() {
  const float t = ui_scale_x3, m = metric();
  num_ui_verts = 0;
  id_centred(19, 0, view_w(), (view_h() - 168 * t - 16 * (m + 1)) / 2, white, m + 1);
  // Clears the models of all slots, as one that has scrolled out of view gets no draw_row call to
  // replace its old vertices.
  for (const character_slot_data &r : character_slots)
    if (r.model_id != invalid_id) vro_model_reset_vertices(r.model_id);
  for (int32_t k = 0; k < num_visible_char_slots; k++) draw_row(k);
  // The position comes from the first visible slot, so the nub is drawn in steps of a fifth even
  // during a drag.
  ui_bar_draw(true, &cs_scroll_bar, (float)st().cs_first_visible_slot / (float)last_first_slot);
  if (st().cs_warning_timer > 0) {
    const float y0 = (view_h() - 168 * t - 16 * (m + 1)) / 2 + 16 * (m + 1) + 8 * t;
    id_centred(23, 0, view_w(), y0 + 140 * t, red, 2 * ui_scale);
  }
  vro_model_reset_vertices(st().char_select_model);
  ui_copy_verts_to_model(st().char_select_model, max_char_select_vertices, "num_ui_verts <= max_char_select_vertices");
  draw_char_select_buttons();
}

void draw_confirm_box() {
  // Runs before the mode test, so that a box that has just been closed does not stay on screen
  // with its last vertices.
  vro_model_reset_vertices(st().confirm_box_model);
  if (st().selection_mode != select_mode_confirm) return;
  const float lx = (view_w() - 544) / 2, ly = (view_h() - 304) / 2;
  // Restarts the shared vertex batch. draw_char_select has already copied its part into its own
  // model, so this must run after it.
  num_ui_verts = 0;
  piece(piece_confirm_box, lx, ly, lx + 544, ly + 304);
  id_centred(1860, lx, 544, ly + 120, white, 1, false);
  const int32_t slot = st().trash_slot_id;
  if (slot >= 0 && slot < num_character_slots) {
    safestring name;
    name_text(slot, &name);
    text_centred(name, lx, 544, ly + 152, white, 1, false);
  }
  for (const button_definition_data *b : {&cs_buttons.no, &cs_buttons.yes}) {
    const int32_t state = ui_core_get_button_state(b);
    // These offsets repeat those in add_confirm_buttons; the drawn buttons and the clickable areas
    // must be moved together.
    const float bx = b == &cs_buttons.no ? lx + 272 : lx + 16;
    piece(state == 1 || state == 2 ? piece_confirm_button_lit : piece_confirm_button, bx, ly + 252, bx + 256, ly + 288);
    id_centred(b->text_string_id, (float)b->x, (float)b->width, (float)b->y + 10, state != 0 ? white : grey, 1, false);
  }
  ui_copy_verts_to_model(st().confirm_box_model, max_char_select_vertices, "num_ui_verts <= max_char_select_vertices");
}

void appmode_char_select_frame() {
  // Taken before menu_frame_step so that the comparison shows whether game time moved. Animation
  // and the warning timer advance once in such a frame, however many ticks passed, and stand still
  // in the others.
  const uint32_t ticks_before = game_tick_count;
  menu_frame_step();
  if (game_tick_count != ticks_before) {
    for (int32_t i = 0; i < num_character_slots; i++)
      if (character_slots[i].active) char_slot_animate_character(i);
    if (st().cs_warning_timer > 0) st().cs_warning_timer--;
    ui_do_unit_selection();
  }
  // Text is gathered between this reset and ui_font_draw, so whatever writes text has to run in
  // between.
  ui_font_reset();
  menu_common_draw_background(true);
  draw_char_select();
  draw_confirm_box();
  debug_draw_overlay();
  ui_cursor_draw();
  ui_popup_draw();
  ui_font_draw();
  vro_menu_render(menu_clear_colour);
}
