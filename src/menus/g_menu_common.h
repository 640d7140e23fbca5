// Front-end menu frame: what every screen before a game shares. The shared graphics (an untextured
// alpha material with the view tint, the button-highlight model and the player-select band, plus
// the menu clouds), the generic pointer and key handlers the app-mode rows bind directly, the
// per-pass frame step, the hover sound, the controller handlers (one descriptor per screen), the
// main-menu style of text button, and the hand-over screen between two local players (app mode 14).
//
// A screen built on it:
//   entry:  ui_core_init(); ui_font_init(); ui_cursor_init(); menu_common_gfx_init();
//           ui_core_window_add(&my_window); ui_core_button_add(&my_back); ...; ui_core_refresh_mouse();
//   frame:  menu_frame_step(); ui_font_reset(); menu_common_draw_background(true);
//           menu_highlight_begin(); menu_draw_text_button(&my_back, state, true, s); menu_highlight_end();
//           debug_draw_overlay(); ui_font_draw(); ui_cursor_draw(); vro_menu_render(menu_clear_colour);
//   exit:   ui_cursor_free(); ui_font_free(); ui_core_free(); menu_common_gfx_free();
//   controller: a const menu_controller_nav {&my_focus, &my_back, &my_previous (or null), four_way}
//           handed to menu_nav_controller_axis / menu_nav_controller_button from the screen's two slots;
//           four-way screens bind menu_navigate_to_back / menu_navigate_back_to_previous in their
//           navigation callbacks.
//   hover:  a button's on_mouse_over calls menu_hover_sound(&my_hover_id, id).
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

constexpr uint32_t menu_clear_colour = 0xFF0C2030u;
constexpr uint32_t menu_tint_colour = 0x40000000u;
constexpr uint32_t menu_band_colour = 0xFFFF0000u;
constexpr int32_t num_highlight_vertices = 512;
constexpr int32_t num_tint_vertices = 6;
constexpr int32_t menu_common_layer = 4;
constexpr unsigned menu_key_f1 = 0x4000003Au;
constexpr int32_t next_player_countdown_start = 180;
constexpr int32_t handover_window_id = 108;

// Controller button numbers the menus read.
enum menu_controller_button_id : int32_t {
  menu_button_a = 0,
  menu_button_b = 1,
  menu_dpad_up = 7,
  menu_dpad_down = 8,
  menu_dpad_left = 9,
  menu_dpad_right = 10,
  menu_stick_up = 11,
  menu_stick_down = 12,
  menu_stick_left = 13,
  menu_stick_right = 14,
};

extern uint32_t menu_common_material;
extern uint32_t menu_tint_model;
extern uint32_t menu_highlight_model;
extern uint32_t player_select_msg_model;
extern int32_t next_player_countdown;

// One screen's controller members: its focus, its Back button (B's target), where the focus is kept
// when B jumps to Back (null on two-direction screens) and whether left and right move the focus.
struct menu_controller_nav {
  button_definition_data **focus;
  button_definition_data *back;
  button_definition_data **previous;
  bool four_way;
};

// Image set-up: the shared ids unset, app mode 14 bound. Called by KVT_image_init.
void menu_common_image_init();
// Creates (frees) the shared material, the three models and the menu cloud layer.
void menu_common_gfx_init();
void menu_common_gfx_free();
// Clouds, with tint a quarter-black quad over the view, then the player band (two players).
void menu_common_draw_background(bool tint);
// The red band naming the local player who is choosing (not on the main menu or input assignment).
void menu_common_draw_player_select_msg();

// The view's width (halved with two views) and height, the text scales, rnd(v) = floor(v + 0.5).
int32_t menu_view_width();
int32_t menu_view_height();
float menu_text_scale();        // element 1 of ui_scale_metrics
float menu_small_text_scale();  // element 0
int32_t menu_round(float value);

// Start of every front-end frame: ages the controller buttons and steps motes and sounds when a
// game tick is due, else sleeps without vsync.
void menu_frame_step();

// Generic handlers of the app-mode rows.
void appmode_menu_mousemove(int x, int y, unsigned flags);
void appmode_menu_lbutton(bool down, unsigned flags);
void appmode_menu_rbutton(bool down, unsigned flags);
void appmode_menu_keydown(unsigned key);  // F1 toggles the debug overlay

// Plays the click when the hovered id differs from the memory; stores the id.
void menu_hover_sound(int32_t *memory, int32_t button_id);

// The controller handler family (see the usage paragraph).
void menu_nav_controller_axis(const menu_controller_nav *nav, int axis, int value);
void menu_nav_controller_button(const menu_controller_nav *nav, bool pressed, int sdl_button);
// Navigation callbacks: moving left from an ordinary button keeps it and goes to Back; moving right
// from Back returns to the kept button (the assertion text names the kept variable).
button_definition_data *menu_navigate_to_back(const menu_controller_nav *nav, button_definition_data *button,
                                              int32_t direction);
button_definition_data *menu_navigate_back_to_previous(const menu_controller_nav *nav, int32_t direction,
                                                       const char *assertion);

// Highlight drawing: empty the highlight model and the alpha buffer; add quads; hand them over.
void menu_highlight_begin();
void menu_add_quad(float x0, float y0, float x1, float y1, uint32_t colour);
void menu_highlight_end();
// A main-menu style text button: caption white (black when hovered or pressed) at its x, a white
// highlight, the controller glyph beside it; a Back button shows its grey glyph while a controller
// is active. Returns the caption width.
float menu_draw_text_button(const button_definition_data *button, int32_t state, bool is_back, float scale);
// Draws a string-table row in a colour; returns its width.
float menu_draw_string_id(float x, float y, uint32_t string_id, uint32_t colour, float scale);
float menu_string_id_width(uint32_t string_id, float scale);

// Hand-over screen (app mode 14).
void appmode_next_player_init();
void appmode_next_player_exit();
void appmode_next_player_frame();
// Advances menu_player_count by one (asserting it stays within 1..menu_total_players).
void update_next_player_count();
