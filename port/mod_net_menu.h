// The network menu (app mode 16): the front end of two-machine play. From its screens a player
// plays alone, sets up local two-player play, hosts a game on the lobby (and plays on alone while it
// is listed) or joins a listed game. Its background step, run once per main-loop pass while the
// event queue is empty, watches a hosted game for a joiner, starts the session in place (or by
// restart), ends it, says who left, and lists the game again afterwards (also for a copy back from
// a restarted session).
//
// The menu's state lives outside the game image. It reaches the game (screens, character slots,
// portraits, the loading screen, saves, message lines, app modes) only through mod_net_menu_game,
// the table the composition root defines; tests put in their own with mod_net_menu_use.
//
// Everything from the lobby (game names, host names, listed characters) is outside input: names
// are shown without control characters, a listed character is checked field by field before its
// portrait is made, and every failure shows on the Message screen, whose Continue leads back.
#pragma once
#include <cstdint>

#include "net_lobby.h"

// The main menu's Play click offered to the network menu: 1 when it took it (it opens app mode 16
// itself), else 0.
int KVT_mod_net_menu_play(int button_id);
// Offers a character slot choice (button id 100 + slot) to the network menu; true when it took it.
bool KVT_mod_net_menu_character(int32_t id);
// The network menu's background step (may set the pending mode and freeze the picture).
void KVT_mod_net_menu_background();

// App mode 16's handlers (bound by the game's table filler).
void mod_net_menu_enter();
void mod_net_menu_exit();
void mod_net_menu_frame();
void mod_net_menu_mouse_move(int x, int y, unsigned flags);
void mod_net_menu_left_button(bool down, unsigned flags);
void mod_net_menu_wheel(int step);
void mod_net_menu_key_down(unsigned key);
void mod_net_menu_character(unsigned code);
void mod_net_menu_controller_axis(int axis, int value);
void mod_net_menu_controller_button(bool pressed, int button);

enum mod_net_menu_screen : int {
  net_menu_play = 0,
  net_menu_host_form = 1,
  net_menu_list = 3,
  net_menu_password = 4,
  net_menu_message = 5,
};

constexpr int mod_net_menu_max_games = 32;
constexpr int mod_net_menu_visible_rows = 5;
constexpr int mod_net_menu_field_max = 32;
constexpr int mod_net_menu_max_lines = 40;
constexpr uint32_t mod_net_menu_yellow = 0xFFFFFF00u;
constexpr uint32_t mod_net_menu_grey = 0xFF9A9A9Au;
constexpr uint32_t mod_net_menu_white = 0xFFFFFFFFu;
// The List's front-end buttons: a row's portrait frame and its game panel, Refresh and Back.
constexpr int mod_net_menu_frame_button = 100, mod_net_menu_panel_button = 200;
constexpr int mod_net_menu_refresh_button = 998, mod_net_menu_back_button = 999;
constexpr int mod_net_menu_list_button_count = 2 * mod_net_menu_visible_rows + 2;

// What one frame shows: the title, an optional hint and text above the lines, the lines (their
// texts; the cursor line is drawn yellow), and on the List the visible games.
struct mod_net_menu_view {
  int screen;
  const char *title;
  const char *hint;   // empty for none
  const char *above;  // empty for none
  int line_count;
  const char *lines[mod_net_menu_max_lines];
  int cursor;
  // The List: the visible rows (games list_top..), each with its panel text and colour, whether its
  // character passed the check (then portrait slot row holds it) and the host's name shown instead.
  int rows;
  const char *row_text[mod_net_menu_visible_rows];
  uint32_t row_colour[mod_net_menu_visible_rows];
  bool row_portrait[mod_net_menu_visible_rows];
  const char *row_host[mod_net_menu_visible_rows];
  const lobby_character *row_character[mod_net_menu_visible_rows];
  int hot_row;  // the row under the cursor (-1 none): highlighted like a hovered one
  bool more_above, more_below;
  const char *empty_text[2];  // lines under an empty list (empty for none)
};

// What the game hands the menu.
struct mod_net_menu_services {
  int32_t (*app_mode)();           // the current app mode
  void (*set_pending)(int32_t);    // the pending app mode
  void (*bind_mode)();             // writes the handlers above into app mode 16
  void (*play_sound)(int32_t id);  // at volume 1.0
  void (*single_player)();         // the main menu's Play with the menu bypassed
  // 1 with the summary of slot (1-based) when its character file opens, else 0.
  int (*slot_summary)(int slot, lobby_character *out);
  void (*character_limits)(lobby_character_limits *out);  // what character creation offers
  void (*play_slot)(int slot);                            // sets the character selection up again and selects the slot
  void (*loading)(int progress);  // shows the loading screen at progress (its graphics made when needed)
  void (*loading_free)();         // frees the loading screen's graphics when they are up
  void (*save_game)();
  void (*message_line)(const char *text, uint32_t colour);  // in the game's message log
  void (*screenshot_next)();
  void (*draw)(const mod_net_menu_view &view);  // draws a frame and presents it
  // Fills portrait slot row (0..4) from a checked character (null frees the row's graphics).
  void (*portrait)(int row, const lobby_character *character);
  // Frame and present the screen; the line's text width in pixels for hit rectangles.
  float (*text_width)(const char *text);
  int32_t (*view_width)();
  int32_t (*view_height)();
  // The List's buttons: the frame and panel of rows 0..rows-1, then Refresh and Back, replacing those
  // added before; -1 removes them (and frees what the List's frames drew with).
  void (*list_buttons)(int rows);
  // A mouse move and a left press or release handed to the front end's button handling.
  void (*ui_mouse_move)(int x, int y);
  void (*ui_left_button)(bool down);
};
extern const mod_net_menu_services mod_net_menu_game;
// Puts in another table (null: back to mod_net_menu_game); for tests.
void mod_net_menu_use(const mod_net_menu_services *services);

// What tests read and steer.
struct mod_net_menu_state_view {
  int screen, cursor, want, slot, list_top, game_count;
  bool connected, hosting_while_playing, joiner_arrived;
  const char *game_name, *message, *notice;
};
mod_net_menu_state_view mod_net_menu_state();
// The password as shown: one '*' per character.
void mod_net_menu_masked_password(char *out, int size);
// The List's buttons call these: a press (chosen once the front end's handling has returned) and
// the mouse over one, which sets the cursor to its game, to Refresh or to Back.
void mod_net_menu_list_button(int id);
void mod_net_menu_list_hover(int id);
// Forgets everything (closing the lobby connection).
void mod_net_menu_reset();
