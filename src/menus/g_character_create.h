// Character creation (app mode 7): race and class, look, name, game style and town pages for the
// local player now choosing (game_globals.menu_player_count = c). What it writes at index c - 1
// (look, name, class) is read by the game start when that client's player is created.
//
// Use: character selection switches here for an empty or damaged slot; the screen ends in the
//      intro (app mode 9) when every local player has chosen, or the hand-over screen (mode 14).
//      player_init reads character_create_get_look(client_id, &look), player_names, player_classes.
#pragma once
#include "core/ec_strings.h"
#include "player/player_defs.h"
#include "units/g_client.h"

struct button_definition_data;

extern safestring player_names[max_clients];    // names entered
extern player_look_data cc_looks[max_clients];  // looks chosen
extern int32_t player_classes[max_clients];     // character classes chosen

constexpr int32_t char_create_window_id = 104;
constexpr int32_t ccbtn_back_id = 199;
constexpr int32_t ccbtn_race_class_ok_id = 200;
constexpr int32_t ccbtn_race_id = 201;
constexpr int32_t ccbtn_class_id = 202;
constexpr int32_t ccbtn_look_ok_id = 203;
constexpr int32_t ccbtn_random_id = 204;
constexpr int32_t ccbtn_look_start_id = 100;  // 100..105: hair, hair colour, head, skin, overlay, sex
constexpr int32_t num_look_buttons = 6;
constexpr int32_t ccbtn_name_ok_id = 208;
constexpr int32_t ccbtn_style_ok_id = 209;
constexpr int32_t ccbtn_style_id = 210;
constexpr int32_t ccbtn_town_ok_id = 211;
constexpr int32_t ccbtn_town_id = 212;
constexpr int32_t ccbtn_name_letter_id_start = 220;
constexpr int32_t num_name_letter_buttons = 28;
constexpr int max_char_create_vertices = 512;
constexpr int max_ccplayer_vertices = 6;
constexpr int32_t max_character_name = 16;
constexpr int32_t cc_name_warning_ticks = 300;

enum cc_page_id : int32_t {
  cc_page_race_class = 0,
  cc_page_look = 1,
  cc_page_name = 2,
  cc_page_style = 3,
  cc_page_town = 4
};

// The screen's state. Invariant: cc_style_index is 0..4; cc_anim_frame is 0..3.
struct char_create_state_data {
  int32_t cc_page;
  int32_t cc_style_index;  // position in cc_style_order
  bool cc_town_available;
  bool cc_lower_case;
  int32_t cc_name_warning_timer;
  int32_t cc_anim_frame, cc_anim_timer;
  int32_t char_create_hover_button_id;
  button_definition_data *cc_controller_button;
  button_definition_data *cc_previous_button;
  button_definition_data *cc_previous_letter_button;
  uint32_t char_create_model, char_create_player_model;
};
extern char_create_state_data char_create_state;
// The game styles in the order the style button offers them.
extern const int32_t cc_style_order[num_game_styles];

// Binds the handlers of app mode 7 and sets the graphics ids unset. Called by KVT_image_init.
void g_char_create_image_init();
void appmode_char_create_init();
void appmode_char_create_exit();
void appmode_char_create_frame();
void appmode_char_create_keydown(unsigned key);
// Appends a typed letter to the name (page 2 only, 'A'..'Z' and 'a'..'z').
void appmode_char_create_character(unsigned code);
void appmode_char_create_controller_axis(int axis, int value);
void appmode_char_create_controller_button(bool pressed, int button);

// Draws a new random look for a local player's look (the race is kept).
void cc_random_look(int32_t player_index);
// Copies a client's chosen look into look.
void character_create_get_look(uint32_t client_id, player_look_data *look);

// The button callbacks (each checks its id).
void cc_do_race_class_lmb(int32_t id, bool shift);
void cc_do_race_class_rmb(int32_t id, bool shift);
void cc_do_race_class_okay(int32_t id, bool shift);
void cc_do_change_lmb(int32_t id, bool shift);
void cc_do_change_rmb(int32_t id, bool shift);
void cc_do_random(int32_t id, bool shift);
void cc_do_look_okay(int32_t id, bool shift);
void cc_do_name_okay(int32_t id, bool shift);
void cc_do_name_letter_add(int32_t id, bool shift);
void cc_do_style_lmb(int32_t id, bool shift);
void cc_do_style_rmb(int32_t id, bool shift);
void cc_do_style_okay(int32_t id, bool shift);
void cc_do_town_toggle(int32_t id, bool shift);
void cc_do_town_okay(int32_t id, bool shift);
void cc_do_back(int32_t id, bool shift);
// Lays a string-table row out in lines no wider than width, centred between x and x + width;
// the number of lines drawn.
int32_t draw_wrapped_string(int32_t string_id, float width, float y, uint32_t colour, float x, float scale);
// The race and class page's texts (race name and description, class name and description, the
// class's weapon) for a view w x h pixels, into the font's interface layer.
void cc_draw_race_class_strings(float w, float h);
