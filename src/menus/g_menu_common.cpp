// Front-end menu frame: shared graphics, generic handlers, frame step, controller family and the
// hand-over screen (app mode 14).
#include "menus/g_menu_common.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_overlay.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "environment/g_sky.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "native_platform.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// Gives the front-end screens their common drawing, input handling and frame pacing, and runs the
// pause between two local players' selections. A screen calls menu_common_gfx_init on entry and
// menu_common_gfx_free on exit. Tint, highlight bars and message band all pass through one alpha
// vertex buffer that is emptied after each upload, so one model's quads must be finished before
// another's are begun. The controller handlers keep no focus of their own; they change the
// screen's pointers through the menu_controller_nav it passes in.
KVT_STATE uint32_t menu_common_material;
KVT_STATE uint32_t menu_tint_model;
KVT_STATE uint32_t menu_highlight_model;
KVT_STATE uint32_t player_select_msg_model;
// Counted in game ticks, not in drawn frames.
KVT_STATE int32_t next_player_countdown;
KVT_STATE static window_definition_data handover_window;

namespace {

constexpr uint32_t handover_string = string_id_handover_next_player;
constexpr uint32_t player_one_string = string_id_select_msg_player_one;
constexpr uint32_t player_two_string = string_id_select_msg_player_two;
constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t black = 0xFF000000u;
constexpr uint32_t grey_quad = 0xFF404040u;
constexpr uint32_t grey_glyph = 0xFF808080u;

// The controller the menus read: the current client's, or controller 0 without one.
int32_t menu_controller_id() { return game_globals.client ? game_globals.client->controller_id : 0; }

// These vertices are coloured only, so the texture coordinates that the corner helper supplies are
// dropped.
void add_quad_to(float x0, float y0, float x1, float y1, uint32_t colour) {
  vro_quad_corners(x0, y0, x1, y1, [&](float x, float y, float, float) { alpha_ui_add_vert(x, y, 0.0f, colour); });
}

// Hands the alpha buffer to a model (at most the capacity), then empties the buffer.
void alpha_verts_to_model(uint32_t model, int32_t capacity) {
  // A set larger than the capacity is left out whole, not cut short.
  if (KVT_ASSERT_TEXT(num_alpha_ui_verts <= capacity, "num_alpha_ui_verts <= num_highlight_vertices") &&
      model != invalid_id && num_alpha_ui_verts > 0)
    vro_model_add_vertices(model, num_alpha_ui_verts, alpha_ui_verts);
  // Emptied even when nothing was uploaded, or the leftover quads would end up in the next model.
  num_alpha_ui_verts = 0;
}

void draw_tint() {
  if (menu_tint_model == invalid_id) return;
  // Uploading adds to what the model holds, so without the reset a further tint would pile up with
  // each frame.
  vro_model_reset_vertices(menu_tint_model);
  num_alpha_ui_verts = 0;
  add_quad_to(0.0f, 0.0f, (float)menu_view_width(), (float)menu_view_height(), menu_tint_colour);
  alpha_verts_to_model(menu_tint_model, num_tint_vertices);
}

// Sends a left press or release to the interface (the focus keeps the cursor on the button).
void click_focus(int32_t state) {
  // State 1 is a fresh press and 3 a release. A held button, 2, sends nothing, so one push makes
  // one click.
  if (state == 1) ui_core_lbutton(true, 0);
  if (state == 3) ui_core_lbutton(false, 0);
}

void jump_to_back(const menu_controller_nav *nav) {
  // Remembers the button being left, so that menu_navigate_back_to_previous can return to it. Must
  // come before the focus is overwritten.
  if (nav->previous) *nav->previous = *nav->focus;
  *nav->focus = nav->back;
  // The cursor is moved along with the focus, because click_focus sends a plain left click that
  // lands wherever the cursor is.
  ui_core_button_set_controller_pos(nav->back);
  ui_core_refresh_mouse();
}

void move_focus(const menu_controller_nav *nav, int32_t button) {
  // A reference to the screen's own pointer, so the assignments below move that screen's focus
  // directly.
  button_definition_data *&focus = *nav->focus;
  if (!focus) return;
  if (button == menu_dpad_up || button == menu_stick_up) focus = ui_core_button_controller_up(focus);
  if (button == menu_dpad_down || button == menu_stick_down) focus = ui_core_button_controller_down(focus);
  if (!nav->four_way) return;
  if (button == menu_dpad_left || button == menu_stick_left) focus = ui_core_button_controller_left(focus);
  if (button == menu_dpad_right || button == menu_stick_right) focus = ui_core_button_controller_right(focus);
}

}  // namespace

// The hand-over screen gets only enter, exit and frame handlers here, and none for input: its
// countdown ends it, not a click.
void menu_common_image_init() {
  menu_common_material = menu_tint_model = menu_highlight_model = player_select_msg_model = invalid_id;
  app_mode_table[appmode_handover].enter = appmode_next_player_init;
  app_mode_table[appmode_handover].exit = appmode_next_player_exit;
  app_mode_table[appmode_handover].frame = appmode_next_player_frame;
}

// One untextured material serves all three models, so it has to exist before them, and
// menu_common_gfx_free releases it after them.
void menu_common_gfx_init() {
  vro_material_safe_new(&menu_common_material, material_type_alpha_ui, invalid_id, menu_common_layer);
  vro_model_safe_new(&menu_tint_model, menu_common_material, num_tint_vertices);
  vro_model_safe_new(&menu_highlight_model, menu_common_material, num_highlight_vertices);
  vro_model_safe_new(&player_select_msg_model, menu_common_material, num_highlight_vertices);
  clouds_create_menu_layer();
}

void menu_common_gfx_free() {
  vro_model_safe_free(&menu_highlight_model);
  vro_model_safe_free(&player_select_msg_model);
  vro_model_safe_free(&menu_tint_model);
  vro_material_safe_free(&menu_common_material);
  clouds_free_menu_layer();
}

int32_t menu_view_width() { return vro_view_width(); }
int32_t menu_view_height() { return screen_size.y; }
float menu_text_scale() { return ui_scale_metrics[1]; }
float menu_small_text_scale() { return ui_scale_metrics[0]; }
// Halves round upwards, for negative values too: 2.5 gives 3 and -2.5 gives -2. A plain cast would
// cut towards zero.
int32_t menu_round(float value) { return (int32_t)floorf(value + 0.5f); }

void menu_common_draw_background(bool tint) {
  cloud_layer_draw(0, false);
  if (tint) draw_tint();
  if (game_globals.menu_total_players >= 2) menu_common_draw_player_select_msg();
}

void menu_common_draw_player_select_msg() {
  // Cleared before the mode is tested, so a band from an earlier screen does not linger where none
  // is shown.
  if (player_select_msg_model != invalid_id) vro_model_reset_vertices(player_select_msg_model);
  num_alpha_ui_verts = 0;
  if (current_app_mode == appmode_main_menu || current_app_mode == appmode_local_input) return;
  const float scale = menu_text_scale();
  const float width = (float)menu_view_width();
  add_quad_to(0.0f, 0.0f, width, 16.0f * 1.25f * scale, menu_band_colour);
  alpha_verts_to_model(player_select_msg_model, num_highlight_vertices);
  // Blinks the text over 64 ticks while the band stays: ticks 1 to 32 set bit 32 of the sum and
  // hide it, ticks 33 to 64 leave the bit clear and show it.
  if ((game_tick_count + 31u) & 32u) return;
  // Only the counts 1 and 2 have a text; any other fails the assertion and leaves the band empty.
  uint32_t id = invalid_id;
  if (game_globals.menu_player_count == 1) id = player_one_string;
  if (game_globals.menu_player_count == 2) id = player_two_string;
  if (!KVT_ASSERT_TEXT(id != invalid_id, "plr_msg_id != invalid_id")) return;
  menu_draw_string_id((width - menu_string_id_width(id, scale)) / 2.0f, 0.0f, id, white, scale);
}

// The menu clouds' looks draw numbers; the front end runs a varying number of frames before a
// game starts, so the game's sequence is left as it was found.
static void menu_clouds_step() {
  const uint32_t kept = KVT_native_rand_state();
  clouds_menu_update();
  KVT_native_rand_restore(kept);
}

void menu_frame_step() {
  if (game_tick_ready()) {
    // A press counts as fresh, 1, only until the next tick makes it held, 2. The focus moves on 1
    // alone, so a stick kept tilted does not run on through the buttons.
    for (controller_state_data &pad : controller_state)
      for (int32_t &state : pad.buttons)
        if (state == 1) state = 2;
    menu_clouds_step();
    sounds_update();
  } else if (!config.vsync) {
    // With vsync the display paces the loop. Without it, a pass with no tick due sleeps briefly
    // instead of spinning.
    KVT_Sleep(10);
  }
}

void appmode_menu_mousemove(int x, int y, unsigned) {
  // While a controller is in use the cursor marks the focused button, so a nudge of the mouse must
  // not pull it away.
  if (controller_is_active()) return;
  cursor_set_position(x, y);
  ui_core_refresh_mouse();
}

void appmode_menu_lbutton(bool down, unsigned flags) { ui_core_lbutton(down, (int32_t)flags); }
void appmode_menu_rbutton(bool down, unsigned flags) { ui_core_rbutton(down, (int32_t)flags); }

void appmode_menu_keydown(unsigned key) {
  if (key == menu_key_f1) debug_overlay = !debug_overlay;
}

// The memory belongs to the calling screen, which sets it to -1 to make the next hover sound
// again.
void menu_hover_sound(int32_t *memory, int32_t button_id) {
  if (*memory != button_id) channel_play(sound_ui_click, 1.0f);
  *memory = button_id;
}

void menu_nav_controller_axis(const menu_controller_nav *nav, int axis, int value) {
  // The raw axis value is stored first, then turned into the four stick direction states that are
  // read below.
  controller_handle_axis_input(axis, value);
  controller_get_ui_left_stick_direction();
  const int32_t id = menu_controller_id();
  if (!KVT_ASSERT_TEXT(id != (int32_t)invalid_id, "id != invalid_id")) return;
  // The id indexes controller_state, so one outside the array ends the call before the read.
  if (!KVT_ASSERT_TEXT(id >= 0 && id < max_num_controllers, "id < max_num_controllers")) return;
  const int32_t *buttons = controller_state[id].buttons;
  const int32_t directions[4] = {menu_stick_up, menu_stick_down, menu_stick_left, menu_stick_right};
  for (int32_t direction : directions)
    if (buttons[direction] == 1) move_focus(nav, direction);
}

void menu_nav_controller_button(const menu_controller_nav *nav, bool pressed, int sdl_button) {
  const int32_t button = controller_sdl_to_button(sdl_button);
  // Called for every button, also those with no use here, so that the controller state stays
  // current. The state it returns decides what follows.
  const int32_t state = handle_my_button_input(menu_controller_id(), pressed, button);
  const bool on_back = *nav->focus == nav->back;
  if (button == menu_button_a) {
    // A does nothing on the back button, which answers to B alone; menu_draw_text_button shows the
    // matching glyph.
    if (!on_back) click_focus(state);
  } else if (button == menu_button_b) {
    // From elsewhere, B jumps on its release, not its press. Were it to jump on the press, the
    // release of the same push would find the focus on the back button and be sent on as part of a
    // click. Leaving by B thus takes two pushes, or one when the focus is already there.
    if (on_back)
      click_focus(state);
    else if (state == 3)
      jump_to_back(nav);
  } else if (button >= menu_dpad_up && button <= menu_dpad_right && state == 1) {
    move_focus(nav, button);
  }
}

// Answers only a direction with bit 4 set, and null otherwise. It records the button being left
// but does not move the focus; the result tells the caller where to go.
button_definition_data *menu_navigate_to_back(const menu_controller_nav *nav, button_definition_data *button,
                                              int32_t direction) {
  if (!(direction & 4)) return nullptr;
  if (nav->previous) *nav->previous = button;
  return nav->back;
}

button_definition_data *menu_navigate_back_to_previous(const menu_controller_nav *nav, int32_t direction,
                                                       const char *assertion) {
  // The counterpart of menu_navigate_to_back, for bit 8. A screen without a previous-button memory
  // gets null quietly, while a memory that was never filled fails the assertion first.
  if (!(direction & 8) || !nav->previous) return nullptr;
  if (!KVT_ASSERT_TEXT(*nav->previous != nullptr, assertion)) return nullptr;
  return *nav->previous;
}

// Opens the span in which menu_add_quad collects bars, until menu_highlight_end. Drawing the tint
// or the player message in between would empty the buffer and lose the bars collected so far.
void menu_highlight_begin() {
  if (menu_highlight_model != invalid_id) vro_model_reset_vertices(menu_highlight_model);
  num_alpha_ui_verts = 0;
}

void menu_add_quad(float x0, float y0, float x1, float y1, uint32_t colour) { add_quad_to(x0, y0, x1, y1, colour); }

void menu_highlight_end() { alpha_verts_to_model(menu_highlight_model, num_highlight_vertices); }

float menu_draw_string_id(float x, float y, uint32_t string_id, uint32_t colour, float scale) {
  safestring text;
  safestring_create_from_id(&text, string_id);
  return ui_font_draw_string(x, y, &text, colour, scale, true);
}

float menu_string_id_width(uint32_t string_id, float scale) {
  safestring text;
  safestring_create_from_id(&text, string_id);
  return ui_font_pixel_strlen(&text, scale);
}

// Draws the bar, the controller glyph and the caption, and returns the caption's width so that a
// caller can place something after it. The bar goes into the shared buffer, so the call belongs
// between menu_highlight_begin and menu_highlight_end.
float menu_draw_text_button(const button_definition_data *button, int32_t state, bool is_back, float scale) {
  if (!KVT_ASSERT(button)) return 0.0f;
  const float x = (float)button->x, y = (float)button->y, w = (float)button->width, h = (float)button->height;
  const bool pad = controller_is_active();
  const safestring *glyph = is_back ? &controller_back_glyph : &controller_accept_glyph;
  if (state != 0) {
    menu_add_quad(x - 8.0f, y - 2.0f, x + w, y + h + 2.0f, white);
    // The glyph stands to the right of the bar and is shown only while a controller is in use.
    if (pad) ui_font_draw_string(x + w + 4.0f, y - scale, glyph, white, scale, true);
  } else if (pad && is_back) {
    // With a controller the back button keeps a grey bar and glyph even without the focus, since B
    // reaches it from any button.
    menu_add_quad(x - 8.0f, y - 2.0f, x + w, y + h + 2.0f, grey_quad);
    ui_font_draw_string(x + w + 4.0f, y - scale, glyph, grey_glyph, scale, true);
  }
  // The caption turns black on the white bar and is white otherwise, on the grey bar too.
  return menu_draw_string_id(x, y, (uint32_t)button->text_string_id, state != 0 ? black : white, scale);
}

// ---- hand-over screen ------------------------------------------------------------------------

void appmode_next_player_init() {
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  menu_common_gfx_init();
  handover_window = window_definition_data{handover_window_id, 0, 0, menu_view_width(), menu_view_height(), nullptr};
  ui_core_window_add(&handover_window);
  // Restarted on each entry, so every hand-over lasts the full time.
  next_player_countdown = next_player_countdown_start;
}

void appmode_next_player_exit() {
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  menu_common_gfx_free();
}

// Moves the selection on to the next player; with two players the count goes from 1 to 2. There
// must be a player left, so the count has to be at least 1 and below the total beforehand.
void update_next_player_count() {
  KVT_ASSERT(game_globals.menu_player_count >= 1);
  KVT_ASSERT(game_globals.menu_player_count < game_globals.menu_total_players);
  game_globals.menu_player_count++;
  KVT_ASSERT(game_globals.menu_player_count <= game_globals.menu_total_players);
}

void appmode_next_player_frame() {
  if (game_tick_ready()) {
    // Reduced before the test, so a start value of 3 ends the pause on the third tick.
    if (--next_player_countdown <= 0) {
      update_next_player_count();
      set_app_mode(appmode_char_select);
    }
    menu_clouds_step();
    sounds_update();
  } else if (!config.vsync) {
    KVT_Sleep(10);
  }
  ui_font_reset();
  menu_common_draw_background(true);
  // One step larger than other menu text. The width is measured at this same scale, or the line
  // would sit off centre: 400 wide in a 1280 view starts at 440.
  const float scale = menu_text_scale() + 1.0f;
  const float x = ((float)menu_view_width() - menu_string_id_width(handover_string, scale)) / 2.0f;
  menu_draw_string_id(x, (float)menu_view_height() / 2.0f, handover_string, white, scale);
  ui_cursor_draw();
  ui_font_draw();
  vro_menu_render(menu_clear_colour);
}
