/*
 * Runs the multiplayer menu as app mode 16 and carries its choices on into a two-player session.
 * The mode's input handlers turn mouse, key and pad events into a line of the current screen;
 * choosing that line changes the screen, talks to the lobby or starts a session. Each frame builds
 * a view from the state, works out the hit areas from that view and draws it. A background hook
 * works in other modes too: it waits for a joiner while the host already plays, starts the session
 * and cleans up when it ends. All of this shares one static state, and the game is reached through
 * a table of services that tests can replace.
 */
#include "mod_net_menu.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "generated/kvt_ids.h"
#include "native_input.h"
#include "native_main.h"
#include "native_window.h"
#include "net_lobby.h"
#include "net_session.h"

namespace {

constexpr unsigned key_backspace = 8, key_tab = 9, key_return = 13, key_escape = 27;
constexpr unsigned key_down = 0x40000051u, key_up = 0x40000052u, key_keypad_enter = 0x40000058u;
constexpr int button_event_play = 100;
// Ids 100 to 199 stand for slots 1 to 100, because KVT_mod_net_menu_character subtracts 99.
constexpr int slot_button_first = 100, slot_button_last = 199;
constexpr int stick_axis = 1, stick_push = 12000;
constexpr int pad_confirm = 0, pad_back = 1, pad_up = 11, pad_down = 12;
// Background passes in the game mode before a waiting notice is shown. The test is ++notice_wait >
// 90, so it appears on the 91st pass.
constexpr int notice_passes = 90;
// Counted in game mode passes after a joiner arrives: the message line on pass 1, the screenshot
// request on 19, the save and the start on 20.
constexpr int joining_screenshot_pass = 19, joining_start_pass = 20;
constexpr int list_buttons_lines = 2;  // Refresh and Back below the games
constexpr int mode_main_menu = 2, mode_char_select = 6, mode_local_input = 8, mode_game = 11, mode_quit = 12;
constexpr int mode_net_menu = 16;

// The menu's program-static state (outside the game image).
struct net_menu_data {
  const mod_net_menu_services *game = &mod_net_menu_game;
  int screen = net_menu_play;
  int cursor = 0;
  // The line under the mouse in the last layout, -1 none. A click outside the List acts on this
  // and not on the cursor.
  int mouse_line = -1;
  int lines_drawn = 0;
  int rows_drawn = 0;
  // Left, right, top and bottom of each drawn line, indexed by position on the screen, which on a
  // scrolled List differs from the line number.
  float line_area[mod_net_menu_max_lines][4] = {};
  // What the character screen was opened for: 0 nothing, 1 to host, 2 to join.
  int want = 0;
  int slot = 1;
  char game_name[mod_net_menu_field_max + 1] = {};
  char password[mod_net_menu_field_max + 1] = {};
  // Whether the menu holds a lobby connection. It also becomes false without a disconnect when a
  // session in place takes the connection over.
  bool connected = false;
  bool hosting_while_playing = false;
  bool joiner_arrived = false;
  char other_player[100] = {};
  int joining_wait = 0;
  bool session_is_host = false;
  char notice[100] = {};
  int notice_wait = 0;
  bool autohost_done = false;
  char message[200] = {};
  lobby_game games[mod_net_menu_max_games] = {};
  int game_count = 0;
  int list_top = 0;
  int chosen_game = -1;
  // False makes the next frame rebuild the visible rows; set it so whenever the games or list_top
  // change.
  bool list_ready = false;
  bool portraits_made = false;
  bool buttons_added = false;
  int pressed_button = -1;  // a List button pressed during the front end's handling
  bool stick_armed = true;
  // Set while the game's own single player handling runs, so that KVT_mod_net_menu_play does not
  // take the Play button again.
  bool bypass = false;
  // The visible rows' checked characters and display texts.
  lobby_character row_character[mod_net_menu_visible_rows] = {};
  // False when the row's character failed its check: the row then shows its text without a
  // portrait.
  bool row_valid[mod_net_menu_visible_rows] = {};
  char row_text[mod_net_menu_visible_rows][260] = {};
  char row_host[mod_net_menu_visible_rows][100] = {};
  char game_lines[mod_net_menu_max_games][8] = {};
};
net_menu_data menu;

const mod_net_menu_services &game() { return *menu.game; }

// With KVT_NET_FD in the environment the Play, character and background hooks all do nothing.
bool restarted_copy() { return getenv("KVT_NET_FD") != nullptr; }

// Null counts as empty text; longer text is cut to size - 1 characters and terminated.
void copy_text(char *out, int size, const char *text) { snprintf(out, (size_t)size, "%s", text ? text : ""); }

void click() { game().play_sound(sound_ui_click); }

// Disconnects only while the menu holds the connection, so a second call does nothing and a link
// handed to a session is not cut.
void close_lobby() {
  if (menu.connected) lobby_disconnect();
  menu.connected = false;
}

// Writes the handlers into app mode 16 at every entry, not once per process: the end of a session
// in place restores the game's start state, app mode table included, so a row written before the
// session is empty again afterwards, and a menu entered without its frame handler takes no step.
void bind() { game().bind_mode(); }

// The cursor and mouse line are numbers on the old screen, so both start afresh. A click then does
// nothing until the mouse has moved over the new lines.
void show(int screen) {
  menu.screen = screen;
  menu.cursor = 0;
  menu.mouse_line = -1;
}

void show_message(const char *text) {
  copy_text(menu.message, sizeof menu.message, text);
  show(net_menu_message);
}

// Back to Play: the lobby connection closed and the hosting forgotten.
void back_to_play_closing() {
  close_lobby();
  menu.joiner_arrived = false;
  menu.hosting_while_playing = false;
  show(net_menu_play);
}

// Has to agree with the line count make_view gives the same screen, as move_cursor wraps on this
// number.
int line_count() {
  switch (menu.screen) {
    case net_menu_play:
      return 5;
    case net_menu_host_form:
      return 4;
    case net_menu_list:
      return menu.game_count + list_buttons_lines;
    case net_menu_password:
      return 2;
    default:
      return 1;
  }
}

// On failure the message screen is already up, so callers just return. An open connection is used
// again.
bool open_lobby() {
  if (menu.connected) return true;
  char error[200];
  if (!lobby_connect(net_session_lobby_address(), net_session_player_name(), error, sizeof error)) {
    show_message(error);
    return false;
  }
  menu.connected = true;
  return true;
}

// The player name from the chosen slot's character; a connection opened under another name closes.
void take_player_name(const char *name) {
  // A copy from before the change. The comparison below reads the name back from the session, so
  // it holds even if the session stores it altered.
  char before[64];
  copy_text(before, sizeof before, net_session_player_name());
  net_session_set_player_name(name);
  // The lobby learns the name when the connection is made, so another name needs a new connection,
  // and a listing made under the old one is forgotten with it.
  if (menu.connected && strcmp(before, net_session_player_name()) != 0) {
    close_lobby();
    menu.joiner_arrived = false;
    menu.hosting_while_playing = false;
  }
}

// ---- the list ----------------------------------------------------------------------------------

void free_portraits() {
  // Gives null for each visible row, including rows that got no portrait; the flag skips the work
  // when none was made.
  if (!menu.portraits_made) return;
  for (int row = 0; row < mod_net_menu_visible_rows; row++) game().portrait(row, nullptr);
  menu.portraits_made = false;
}

// The visible rows: every character checked field by field before its portrait is made; names
// shown without control characters.
void build_rows() {
  // Portraits belong to rows, not games, so those of the previous scroll position go before the
  // rows are filled again.
  free_portraits();
  lobby_character_limits limits = {};
  game().character_limits(&limits);
  for (int row = 0; row < mod_net_menu_visible_rows; row++) {
    int index = menu.list_top + row;
    // Cleared before the end-of-list test, so a row past the last game keeps nothing of the game
    // it showed before.
    menu.row_valid[row] = false;
    menu.row_text[row][0] = 0;
    menu.row_host[row][0] = 0;
    if (index >= menu.game_count) continue;
    const lobby_game &g = menu.games[index];
    char name[100], host[100];
    // The name and host come from other players, so control characters are taken out before either
    // is put into a display text.
    lobby_strip_controls(g.name, name, sizeof name);
    lobby_strip_controls(g.host, host, sizeof host);
    snprintf(menu.row_text[row], sizeof menu.row_text[row], "%s%s  -  %s", name, g.locked ? " [password]" : "", host);
    copy_text(menu.row_host[row], sizeof menu.row_host[row], host);
    if (lobby_character_read(g.character, limits, &menu.row_character[row])) {
      menu.row_valid[row] = true;
      game().portrait(row, &menu.row_character[row]);
      menu.portraits_made = true;
    }
  }
  int rows = menu.game_count - menu.list_top;
  // Rows that hold a game, from 0 up to the visible rows, so that the buttons match what is drawn.
  rows = rows < 0 ? 0 : rows > mod_net_menu_visible_rows ? mod_net_menu_visible_rows : rows;
  game().list_buttons(rows);
  menu.buttons_added = true;
  menu.list_ready = true;
}

void clamp_list_top(int top) {
  // The upper bound comes before the zero bound: a list shorter than the visible rows gives a
  // negative top here, which the next line turns into 0.
  if (top > menu.game_count - mod_net_menu_visible_rows) top = menu.game_count - mod_net_menu_visible_rows;
  if (top < 0) top = 0;
  // An unchanged top keeps the rows, so scrolling against either end does not make the portraits
  // again.
  if (top != menu.list_top) {
    menu.list_top = top;
    menu.list_ready = false;
  }
}

// Keeps a game under the cursor visible.
void follow_cursor() {
  // Refresh and Back are drawn below the visible games at every scroll position, so a cursor on
  // them needs no scrolling.
  if (menu.screen != net_menu_list || menu.cursor >= menu.game_count) return;
  int top = menu.list_top;
  if (menu.cursor < top) top = menu.cursor;
  // Scrolls just far enough to make the cursor's game the last visible row.
  if (menu.cursor >= top + mod_net_menu_visible_rows) top = menu.cursor - (mod_net_menu_visible_rows - 1);
  clamp_list_top(top);
}

// May be called twice in a row, as happens when Back on the List is followed by the mode's exit:
// the flags make the second call do nothing.
void close_list() {
  free_portraits();
  if (menu.buttons_added) game().list_buttons(-1);
  menu.buttons_added = false;
  menu.list_ready = false;
}

// The line a List button stands for (-1 none): a visible game, Refresh or Back.
int line_of_button(int id) {
  if (id == mod_net_menu_refresh_button) return menu.game_count;
  if (id == mod_net_menu_back_button) return menu.game_count + list_buttons_lines - 1;
  int row = id >= mod_net_menu_panel_button ? id - mod_net_menu_panel_button : id - mod_net_menu_frame_button;
  // Also turns away ids between the two ranges, whose row comes out too large.
  if (id < mod_net_menu_frame_button || row >= mod_net_menu_visible_rows) return -1;
  int index = menu.list_top + row;
  return index < menu.game_count ? index : -1;
}

void fetch_list() {
  if (!open_lobby()) return;
  char error[200] = {};
  int count = lobby_list(menu.games, mod_net_menu_max_games, error, sizeof error);
  if (count < 0) {
    // A failure on the connection at hand gets one more try on a new one. If that cannot be
    // opened, open_lobby has already shown why.
    close_lobby();
    if (open_lobby())
      count = lobby_list(menu.games, mod_net_menu_max_games, error, sizeof error);
    else
      return;
  }
  if (count < 0) {
    menu.game_count = -1;
    close_lobby();
    show_message(error);
    return;
  }
  menu.game_count = count;
  show(net_menu_list);
  menu.list_top = 0;
  clamp_list_top(0);
  // The games are new even where list_top stayed 0, so clamp_list_top alone would leave the old
  // rows standing.
  menu.list_ready = false;
}

// ---- sessions ----------------------------------------------------------------------------------

void start_session(bool is_host) {
  char folder[1024], error[256] = {};
  net_session_root(is_host ? 1 : 0, folder, sizeof folder);
  unsigned seed = 0;
  bool ok = net_session_prepare(is_host ? 1 : 0, menu.slot, folder, &seed, error, sizeof error) != 0;
  if (ok && !is_host) game().loading(30);
  if (ok && !getenv("KVT_NET_RESTART")) {
    // The picture is held before the screen is left, and let go again below if the session cannot
    // start.
    KVT_native_freeze_picture(is_host ? 1 : 2);
    KVT_input_leave_screen();
    // The folder is entered before the lockstep begins, so the game starts on the session's files.
    if (net_session_enter(folder) != 0) {
      copy_text(error, sizeof error, "could not enter the session folder");
      ok = false;
    } else if (!KVT_input_net_begin(is_host ? 0 : 1, seed)) {
      copy_text(error, sizeof error, "could not start the game");
      ok = false;
    }
    if (ok) {
      menu.session_is_host = is_host;
      menu.joiner_arrived = menu.hosting_while_playing = false;
      menu.want = 0;
      menu.connected = false;  // the connection now carries the link
      game().loading_free();
      return;
    }
    // Back home, the hand-over variables removed, before the message: later saves land at home.
    KVT_input_net_begin_undo();
    net_session_abandon();
    KVT_native_freeze_picture(0);
  } else if (ok) {
    // Coming back from this call at all is treated as a failure.
    net_session_run(is_host ? 1 : 0, folder, seed, KVT_argv);  // the restarted copy keeps its arguments
    net_session_abandon();
    copy_text(error, sizeof error, "could not start the game");
    ok = false;
  }
  // The shared end of each failure. The host gets here from the game mode and the joiner from the
  // menu, so the handlers are bound and the menu mode is requested in both cases.
  game().loading_free();
  close_lobby();
  bind();
  menu.want = 0;
  show_message(error);
  game().set_pending(mode_net_menu);
}

// Lists this copy's game (name and password remembered) over an open or a new connection.
bool host_game(char *error, int size) {
  // Does not use open_lobby, which would switch to the message screen: two of the callers go on
  // playing when listing fails and only log it.
  if (!menu.connected) {
    if (!lobby_connect(net_session_lobby_address(), net_session_player_name(), error, size)) return false;
    menu.connected = true;
  }
  if (!lobby_host(menu.game_name, menu.password, error, size)) {
    close_lobby();
    return false;
  }
  // Kept only once the lobby has accepted the listing, together with the slot.
  net_session_remember_host(menu.game_name, menu.password, menu.slot);
  // From here KVT_mod_net_menu_background asks the lobby for a joiner on its passes.
  menu.hosting_while_playing = true;
  menu.joiner_arrived = false;
  menu.want = 0;
  return true;
}

// An empty slot sends nothing. Call it before host_game: the name is set here, and a connection
// opened under another name is closed.
void offer_character(int slot) {
  lobby_character c = {};
  if (!game().slot_summary(slot, &c)) return;
  take_player_name(c.name);
  char hex[lobby_character_digits + 1];
  lobby_character_write(c, hex);
  lobby_set_character(hex);
}

void start_hosting() {
  // A game without a name is not listed; the cursor goes to the name field instead.
  if (!menu.game_name[0]) {
    menu.cursor = 0;
    return;
  }
  char error[200] = {};
  if (!host_game(error, sizeof error)) {
    show_message(error);
    return;
  }
  // The host starts playing alone at once, and the joiner is picked up later from the background.
  game().play_slot(menu.slot);
}

void join_chosen() {
  if (menu.chosen_game < 0 || menu.chosen_game >= menu.game_count) return;
  close_list();
  game().loading(0);
  char error[200] = {};
  // On failure the connection stays open and want stays 2, so Continue on the message screen
  // fetches the list again.
  if (!lobby_join(&menu.games[menu.chosen_game], menu.password, error, sizeof error)) {
    game().loading_free();
    show_message(error);
    return;
  }
  game().loading(10);
  start_session(false);
}

void choose_game(int index) {
  menu.chosen_game = index;
  // A password typed for an earlier game must not go to this one; an open game is joined with an
  // empty password.
  menu.password[0] = 0;
  if (menu.games[index].locked)
    show(net_menu_password);
  else
    join_chosen();
}

// ---- typing and navigation ---------------------------------------------------------------------

char *typed_field() {
  // Null wherever nothing can be typed. On the password screen the text belongs to the Join line,
  // so typing stops while the cursor is on Back.
  if (menu.screen == net_menu_host_form && menu.cursor == 0) return menu.game_name;
  if (menu.screen == net_menu_host_form && menu.cursor == 1) return menu.password;
  if (menu.screen == net_menu_password && menu.cursor == 0) return menu.password;
  return nullptr;
}

void move_cursor(int step) {
  int count = line_count();
  if (count <= 0) return;
  int next = ((menu.cursor + step) % count + count) % count;
  if (next != menu.cursor) click();
  menu.cursor = next;
  follow_cursor();
}

void escape() {
  // One step back only: the list and the connection are kept. The last branch below drops both.
  if (menu.screen == net_menu_password) {
    show(net_menu_list);
  } else if (menu.screen == net_menu_play) {
    game().set_pending(mode_main_menu);
  } else {
    close_list();
    back_to_play_closing();
  }
}

void choose_line(int line) {
  switch (menu.screen) {
    case net_menu_play:
      if (line == 0) {
        // The flag covers just this call: a Play button handled within it goes to the game instead
        // of reopening this menu.
        menu.bypass = true;
        game().single_player();
        menu.bypass = false;
      } else if (line == 1) {
        game().set_pending(mode_local_input);
      } else if (line == 2 || line == 3) {
        // KVT_mod_net_menu_character reads this once a slot is picked on the character screen, and
        // opens the host form or the List.
        menu.want = line == 2 ? 1 : 2;
        game().set_pending(mode_char_select);
      } else {
        game().set_pending(mode_main_menu);
      }
      break;
    case net_menu_host_form:
      // Enter on a field moves on to the next line: from the name to the password, from there to
      // Start hosting.
      if (line <= 1)
        menu.cursor = line + 1;
      else if (line == 2)
        start_hosting();
      else
        show(net_menu_play);
      break;
    case net_menu_list:
      if (line < menu.game_count)
        choose_game(line);
      else if (line == menu.game_count)
        fetch_list();
      else {
        close_list();
        back_to_play_closing();
      }
      break;
    case net_menu_password:
      if (line == 0)
        join_chosen();
      else
        show(net_menu_list);
      break;
    default:
      // After a failed join the connection is still open, so Continue goes back to a fresh list;
      // after other failures it leads to Play.
      if (menu.connected && menu.want == 2)
        fetch_list();
      else
        show(net_menu_play);
      break;
  }
}

// The order is fixed by the line numbers tested in choose_line.
const char *play_lines[] = {"Single player", "Local multiplayer", "Host a game", "Join a game", "Back"};

// Fills the view of the current screen (the strings live in buffers).
char view_lines[4][120];
// Static because the view only points at these texts and is drawn after make_view has returned;
// the next frame overwrites them.
char view_above[120];
char view_masked[mod_net_menu_field_max + 1];
char view_empty[2][260];

mod_net_menu_view make_view() {
  mod_net_menu_view v = {};
  v.hot_row = -1;
  v.screen = menu.screen;
  v.cursor = menu.cursor;
  v.hint = "";
  v.above = "";
  v.empty_text[0] = v.empty_text[1] = "";
  mod_net_menu_masked_password(view_masked, sizeof view_masked);
  switch (menu.screen) {
    case net_menu_play:
      v.title = "Play";
      v.line_count = 5;
      for (int i = 0; i < 5; i++) v.lines[i] = play_lines[i];
      break;
    case net_menu_host_form:
      v.title = "Host a game";
      v.hint = "Type the name and, if you want one, a password";
      snprintf(view_lines[0], sizeof view_lines[0], "Game name: %s%s", menu.game_name, menu.cursor == 0 ? "_" : "");
      snprintf(view_lines[1], sizeof view_lines[1], "Password (optional): %s%s", view_masked,
               menu.cursor == 1 ? "_" : "");
      v.lines[0] = view_lines[0];
      v.lines[1] = view_lines[1];
      v.lines[2] = "Start hosting";
      v.lines[3] = "Back";
      v.line_count = 4;
      break;
    case net_menu_list: {
      v.title = "Join a game";
      int count = menu.game_count < 0 ? 0 : menu.game_count;
      for (int i = 0; i < count && i + list_buttons_lines < mod_net_menu_max_lines; i++) {
        // On the List a line's text is just the game's number; what the player reads comes from
        // row_text.
        snprintf(menu.game_lines[i], sizeof menu.game_lines[i], "%d", i + 1);
        v.lines[i] = menu.game_lines[i];
      }
      v.lines[count] = "Refresh";
      v.lines[count + 1] = "Back";
      v.line_count = count + list_buttons_lines;
      for (int row = 0; row < mod_net_menu_visible_rows && menu.list_top + row < count; row++) {
        v.rows++;
        v.row_text[row] = menu.row_text[row];
        v.row_colour[row] = menu.games[menu.list_top + row].locked ? mod_net_menu_yellow : mod_net_menu_grey;
        v.row_portrait[row] = menu.row_valid[row];
        v.row_host[row] = menu.row_host[row];
        // Null for a character that failed its check, in step with row_portrait.
        v.row_character[row] = menu.row_valid[row] ? &menu.row_character[row] : nullptr;
      }
      v.hot_row =
          menu.cursor >= menu.list_top && menu.cursor < menu.list_top + v.rows ? menu.cursor - menu.list_top : -1;
      v.more_above = menu.list_top > 0;
      v.more_below = menu.list_top + mod_net_menu_visible_rows < count;
      if (count == 0) {
        int others = lobby_other_games();
        if (others == 0) {
          snprintf(view_empty[0], sizeof view_empty[0], "Nobody is hosting a game right now.");
          view_empty[1][0] = 0;
        } else {
          // The ending follows the number: "1 game is running", "3 games are running".
          snprintf(view_empty[0], sizeof view_empty[0], "%d game%s running a different version of the game.", others,
                   others == 1 ? " is" : "s are");
          snprintf(view_empty[1], sizeof view_empty[1], "Yours: %.200s", lobby_version());
        }
        v.empty_text[0] = view_empty[0];
        v.empty_text[1] = view_empty[1];
      }
      break;
    }
    case net_menu_password: {
      v.title = "Join a game";
      v.hint = "Type the password and press Enter";
      char name[100] = {};
      if (menu.chosen_game >= 0 && menu.chosen_game < menu.game_count)
        lobby_strip_controls(menu.games[menu.chosen_game].name, name, sizeof name);
      snprintf(view_above, sizeof view_above, "Password for %.60s: %s_", name, view_masked);
      v.above = view_above;
      v.lines[0] = "Join";
      v.lines[1] = "Back";
      v.line_count = 2;
      break;
    }
    default:
      v.title = "Play";
      v.above = menu.message;
      v.lines[0] = "Continue";
      v.line_count = 1;
      break;
  }
  return v;
}

// The line drawn at position p: on the List the visible games, then Refresh and Back.
int line_of_position(int p, int rows) {
  if (menu.screen != net_menu_list) return p;
  if (p < rows) return menu.list_top + p;
  return menu.game_count + (p - rows);
}

// The hit rectangles of the lines drawn, centred, as the frame lays them out.
void lay_out_lines(const mod_net_menu_view &v) {
  float h = (float)game().view_height();
  float centre = (float)game().view_width() / 2.0f;
  menu.lines_drawn = v.screen == net_menu_list ? v.rows + list_buttons_lines : v.line_count;
  if (menu.lines_drawn > mod_net_menu_max_lines) menu.lines_drawn = mod_net_menu_max_lines;
  for (int p = 0; p < menu.lines_drawn; p++) {
    int line = line_of_position(p, v.rows);
    const char *text = v.screen == net_menu_list && p < v.rows ? v.row_text[p] : v.lines[line];
    float y = 0.3f * h + (float)p * 0.055f * h;
    // Half the text plus a margin: a text 200 wide in a view 1000 high reaches 120 to each side of
    // the centre.
    float half = game().text_width(text) / 2.0f + 0.02f * h;
    menu.line_area[p][0] = centre - half;
    menu.line_area[p][1] = centre + half;
    menu.line_area[p][2] = y - 0.012f * h;
    menu.line_area[p][3] = y + 0.043f * h;
  }
  // Kept so that line_at turns positions into lines with the row count of this same layout.
  menu.rows_drawn = v.rows;
}

int line_at(int x, int y) {
  for (int p = 0; p < menu.lines_drawn; p++) {
    const float *r = menu.line_area[p];
    // The edges count as inside, so on the border between two lines the upper one wins, being
    // tested first.
    if ((float)x >= r[0] && (float)x <= r[1] && (float)y >= r[2] && (float)y <= r[3])
      return line_of_position(p, menu.rows_drawn);
  }
  return -1;
}

// The session in place has ended: back home and on.
void end_session_in_place(const char *reason) {
  fprintf(stderr, "net menu: the two-player game is over (%s)\n", reason);
  int kind = 0;
  // Who left and whether the copies fell out of step are asked before KVT_input_net_end ends the
  // session.
  int leaver = KVT_input_net_leaver(&kind);
  if (menu.session_is_host && leaver != 1) KVT_native_freeze_picture(1);
  KVT_input_leave_screen();
  net_session_leave(KVT_input_net_out_of_step() ? 0 : 1);
  KVT_input_net_end();
  // A leaver of 1 gets no notice about the other player and no new listing; kind 2 also quits the
  // game.
  if (leaver == 1) {
    if (kind == 2) game().set_pending(mode_quit);
    return;
  }
  // The host reads the joiner's name and the joiner the host's. If it is unset, or empty once
  // stripped, the general wording is used.
  const char *other = getenv(menu.session_is_host ? "KVT_NET_JOINER_NAME" : "KVT_NET_HOST_NAME");
  char name[100] = {};
  if (other) lobby_strip_controls(other, name, sizeof name);
  if (name[0])
    snprintf(menu.notice, sizeof menu.notice, "%.80s has left the game", name);
  else
    copy_text(menu.notice, sizeof menu.notice, "The other player has left the game");
  // The joiner ends up in the menu with the notice as its message. The notice is then emptied so
  // that the background does not show it a second time in a game.
  if (!menu.session_is_host) {
    bind();
    menu.want = 0;
    show_message(menu.notice);
    menu.notice[0] = 0;
    game().set_pending(mode_net_menu);
    return;
  }
  char error[200] = {};
  // The host goes back on the list and plays on from its slot. A failed listing is only logged,
  // and the notice waits for the game mode.
  if (!host_game(error, sizeof error))
    fprintf(stderr, "net menu: could not put the game back on the list; playing on alone\n");
  menu.want = 0;
  menu.notice_wait = 0;
  game().play_slot(menu.slot);
}

void autohost() {
  // Set before anything can fail, so a failed hand-over is not tried again on the next pass.
  menu.autohost_done = true;
  char name[64] = {}, password[64] = {};
  int slot = 1;
  if (!net_session_take_autohost(name, sizeof name, password, sizeof password, &slot)) return;
  bind();
  menu.slot = slot;
  copy_text(menu.game_name, sizeof menu.game_name, name);
  copy_text(menu.password, sizeof menu.password, password);
  // The local copy is wiped as soon as the menu holds its own.
  memset(password, 0, sizeof password);
  menu.want = 0;
  // The name and character have to be in place before host_game connects and lists the game.
  offer_character(slot);
  char error[200] = {};
  if (!host_game(error, sizeof error)) {
    copy_text(menu.message, sizeof menu.message, error);
    menu.screen = net_menu_message;
    fprintf(stderr, "net menu: could not put the game back on the list; playing on alone\n");
  }
  game().play_slot(menu.slot);
}

}  // namespace

// Null brings the game's own table back.
void mod_net_menu_use(const mod_net_menu_services *services) { menu.game = services ? services : &mod_net_menu_game; }

int KVT_mod_net_menu_play(int button_id) {
  // 0 leaves the button to the game: another button, the bypassed single player call, or a session
  // already running.
  if (button_id != button_event_play || menu.bypass || KVT_input_net_in_place() || restarted_copy()) return 0;
  bind();
  click();
  menu.want = 0;
  // Opening the menu ends a listing that was still waiting for a joiner.
  close_lobby();
  menu.joiner_arrived = menu.hosting_while_playing = false;
  show(net_menu_play);
  game().set_pending(mode_net_menu);
  return 1;
}

bool KVT_mod_net_menu_character(int32_t id) {
  if (!menu.want || game().app_mode() != mode_char_select || KVT_input_net_in_place() || restarted_copy()) return false;
  // Any other button on the character screen cancels the plan to host or join, and false lets the
  // game handle it.
  if (id < slot_button_first || id > slot_button_last) {
    menu.want = 0;
    return false;
  }
  // Id 100 is slot 1, id 199 slot 100.
  int s = id - 99;
  lobby_character c = {};
  if (game().slot_summary(s, &c)) {
    menu.slot = s;
    take_player_name(c.name);
    click();
    if (menu.want == 1) {
      char hex[lobby_character_digits + 1];
      lobby_character_write(c, hex);
      lobby_set_character(hex);
      // A name from an earlier hosting is kept. Otherwise one is made from the player's name, cut
      // to 20 characters: "Ann" gives "Ann's game".
      if (!menu.game_name[0]) {
        char name[mod_net_menu_field_max + 1];
        snprintf(name, sizeof name, "%.20s's game", net_session_player_name());
        copy_text(menu.game_name, sizeof menu.game_name, name);
      }
      menu.password[0] = 0;
      show(net_menu_host_form);
    } else {
      fetch_list();
    }
  } else {
    menu.want = 0;
    click();
    show_message("Make a character in Single player first, then host or join with it.");
  }
  bind();
  game().set_pending(mode_net_menu);
  return true;
}

void KVT_mod_net_menu_background() {
  if (restarted_copy()) return;
  // During a session in place the hook only watches for its end; the lobby is not polled, as its
  // connection carries the link.
  if (KVT_input_net_in_place()) {
    const char *reason = KVT_input_net_ended();
    if (reason) end_session_in_place(reason);
    return;
  }
  int mode = game().app_mode();
  // The count goes up only in the game mode, so time spent loading does not use up the wait.
  if (menu.notice[0] && mode == mode_game && ++menu.notice_wait > notice_passes) {
    game().message_line(menu.notice, mod_net_menu_yellow);
    fprintf(stderr, "net menu: %s\n", menu.notice);
    menu.notice[0] = 0;
  }
  if (!menu.autohost_done && mode == mode_main_menu && getenv("KVT_AUTOHOST_NAME")) autohost();
  if (!menu.hosting_while_playing) return;
  if (!menu.joiner_arrived) {
    // Below 0 the connection is lost, 0 means nobody yet, and above 0 a joiner's name has been
    // filled in.
    int got = lobby_wait(menu.other_player, sizeof menu.other_player);
    if (got < 0) {
      fprintf(stderr, "net menu: the game server is gone; this game is no longer on the list\n");
      close_lobby();
      menu.hosting_while_playing = false;
      if (mode == mode_game)
        game().message_line("The game server is gone; your game is no longer on the list.", mod_net_menu_yellow);
      return;
    }
    if (got == 0) return;
    menu.joiner_arrived = true;
    menu.joining_wait = 0;
  }
  // A joiner who arrives while the host is in another mode is remembered, and the countdown starts
  // once the game mode is current.
  if (mode != mode_game) return;
  char name[100];
  lobby_strip_controls(menu.other_player, name, sizeof name);
  menu.joining_wait++;
  if (menu.joining_wait == 1) {
    char line[100];
    snprintf(line, sizeof line, "%.60s is joining the game...", name[0] ? name : "A player");
    game().message_line(line, mod_net_menu_yellow);
  } else if (menu.joining_wait == joining_screenshot_pass) {
    game().screenshot_next();
  } else if (menu.joining_wait >= joining_start_pass) {
    fprintf(stderr, "net menu: %s is joining; saving and starting the two-player game\n", name[0] ? name : "A player");
    // Cleared before the start, so that a failed start does not begin again on the next pass.
    menu.joiner_arrived = menu.hosting_while_playing = false;
    // The running game is saved before start_session prepares the session from the slot.
    game().save_game();
    start_session(true);
    // A start that failed has left its reason in menu.message through show_message.
    if (!KVT_input_net_in_place()) fprintf(stderr, "net menu: %s\n", menu.message);
  }
}

// ---- app mode 16 -------------------------------------------------------------------------------

void mod_net_menu_enter() {
  // The first frame after entry builds the rows again; the portraits were released on exit.
  menu.list_ready = false;
  menu.portraits_made = false;
}

void mod_net_menu_exit() {
  close_list();
  game().loading_free();
}

void mod_net_menu_frame() {
  // Done here and not at each change, so several scroll steps between two frames cost one rebuild.
  // It must precede make_view, which reads the rows.
  if (menu.screen == net_menu_list && !menu.list_ready) build_rows();
  mod_net_menu_view v = make_view();
  lay_out_lines(v);
  game().draw(v);
}

void mod_net_menu_mouse_move(int x, int y, unsigned) {
  game().ui_mouse_move(x, y);
  if (menu.screen == net_menu_list) return;  // the List's buttons take it
  menu.mouse_line = line_at(x, y);
  // Moving off the lines leaves the cursor where it was, so keys and pad go on from there.
  if (menu.mouse_line >= 0 && menu.mouse_line != menu.cursor) {
    click();
    menu.cursor = menu.mouse_line;
  }
}

void mod_net_menu_left_button(bool down, unsigned) {
  if (menu.screen == net_menu_list) {
    // The press is chosen after the front end's handling, which must not see its buttons go.
    menu.pressed_button = -1;
    game().ui_left_button(down);
    int id = menu.pressed_button;
    menu.pressed_button = -1;
    if (id >= 0) {
      int line = line_of_button(id);
      if (line >= 0) choose_line(line);
    }
    return;
  }
  // Acts on the press; the release does nothing.
  if (!down || menu.mouse_line < 0) return;
  // A click on a field of the host form puts the cursor on that field to type into it (Enter moves
  // on to the next line); choosing it would move the cursor away before the first key.
  if (menu.screen == net_menu_host_form && menu.mouse_line <= 1) {
    menu.cursor = menu.mouse_line;
    return;
  }
  choose_line(menu.mouse_line);
}

void mod_net_menu_wheel(int step) {
  // A list that fits into the visible rows does not scroll.
  if (menu.screen != net_menu_list || menu.game_count < mod_net_menu_visible_rows + 1) return;
  clamp_list_top(step < 0 ? menu.list_top - 1 : menu.list_top + mod_net_menu_visible_rows);
}

void mod_net_menu_key_down(unsigned key) {
  if (key == key_tab || key == key_down)
    move_cursor(1);
  else if (key == key_up)
    move_cursor(-1);
  else if (key == key_escape)
    escape();
  else if (key == key_return || key == key_keypad_enter)
    choose_line(menu.cursor);
  else if (key == key_backspace) {
    char *field = typed_field();
    // Takes off the last character; an empty field stays empty.
    if (field && field[0]) field[strlen(field) - 1] = 0;
  }
}

void mod_net_menu_character(unsigned code) {
  char *field = typed_field();
  if (!field || code < 32 || code > 126) return;
  size_t length = strlen(field);
  // The length limit leaves room for the terminating zero. A leading space is refused, so a name
  // cannot consist of blanks alone.
  if (length >= (size_t)mod_net_menu_field_max || (length == 0 && code == ' ')) return;
  field[length] = (char)code;
  field[length + 1] = 0;
}

void mod_net_menu_controller_axis(int axis, int value) {
  if (axis != stick_axis) return;
  // One push is one step: a value of 15000 moves the cursor, 13000 after it does nothing, and 5000
  // arms the stick for the next push.
  if (value > -stick_push && value < stick_push) {
    menu.stick_armed = true;
    return;
  }
  if (!menu.stick_armed) return;
  menu.stick_armed = false;
  move_cursor(value < 0 ? -1 : 1);
}

void mod_net_menu_controller_button(bool pressed, int button) {
  if (!pressed) return;
  if (button == pad_confirm)
    choose_line(menu.cursor);
  else if (button == pad_back) {
    if (menu.screen == net_menu_play)
      game().set_pending(mode_main_menu);
    else
      escape();
  } else if (button == pad_up)
    move_cursor(-1);
  else if (button == pad_down)
    move_cursor(1);
}

void mod_net_menu_list_button(int id) {
  // Only noted here, during ui_left_button; mod_net_menu_left_button chooses the line after that
  // call returns.
  if (menu.screen == net_menu_list) menu.pressed_button = id;
}

void mod_net_menu_list_hover(int id) {
  if (menu.screen != net_menu_list) return;
  // The hovered button is on screen already, so the cursor moves without scrolling the list.
  int line = line_of_button(id);
  if (line < 0 || line == menu.cursor) return;
  click();
  menu.cursor = line;
}

mod_net_menu_state_view mod_net_menu_state() {
  // The password is left out; mod_net_menu_masked_password gives only its length, as asterisks.
  return {menu.screen,         menu.cursor,     menu.want,      menu.slot,
          menu.list_top,       menu.game_count, menu.connected, menu.hosting_while_playing,
          menu.joiner_arrived, menu.game_name,  menu.message,   menu.notice};
}

void mod_net_menu_masked_password(char *out, int size) {
  if (!out || size <= 0) return;
  int n = 0;
  // "abc" becomes "***"; a longer password is cut to size - 1, and the result is terminated even
  // when it is empty.
  for (; menu.password[n] && n < size - 1; n++) out[n] = '*';
  out[n] = 0;
}

void mod_net_menu_reset() {
  // Comes first, since the fresh state below forgets that a connection was open.
  close_lobby();
  // The services table outlives the reset, so a table set through mod_net_menu_use stays in use.
  const mod_net_menu_services *services = menu.game;
  memset(menu.password, 0, sizeof menu.password);
  menu = net_menu_data{};
  menu.game = services;
}
