// In-game list menus: one centred menu per client (pause, utility, death, town transfer) with a
// title, an optional second line, up to 11 entries, a selection and a choice callback. While a
// menu is shown it takes every input event of its client and is drawn instead of the messages.
//
// Use: ui_init_menu(65, -1, entries, 4, pause_menu_select);   opens it for the current client
//      ui_menu_up(); ui_menu_down(); ui_menu_mousemove(); ui_menu_select();   from the input
//      ui_menu_draw() in ui_draw; the callback ends with ui_menu_close().
#pragma once
#include "core/ec_types.h"

struct client_data;

constexpr int max_menu_entries = 11;
constexpr int num_menu_tips = 9;
constexpr int num_highlight_vertices = 32;

typedef void (*menu_select_callback_fn)(client_data *client, int32_t entry_id);

struct menu_entry_data {
  int32_t entry_id;   // -1 unused
  int32_t string_id;  // -1 unused
};

// One client's list menu. Invariant: entries at index menu_list_size and above hold (-1, -1);
// menu_selection is -1 or below menu_list_size.
struct menu_data {
  uint8_t menu_active;
  uint8_t pad[3];
  menu_entry_data menu_list[max_menu_entries];
  int32_t menu_title_id;
  int32_t menu_subtitle_id;  // -1 none
  int32_t menu_list_size;
  int32_t menu_selection;  // -1 none
  menu_select_callback_fn menu_select_callback;
  int32_t menu_tip_index;      // 0..8, -1 before the first menu
  int32_t menu_tip_countdown;  // seconds until the next tip
  uint32_t menu_tip_time;      // wall-clock milliseconds of the last countdown step
};
extern menu_data menu[4];
extern uint32_t menu_material, menu_model;

// Resets the four menu records (hidden, selection 0, tip -1) and creates the menu material and
// model.
void ui_menu_init();
// Frees them.
void ui_menu_free();
// Appends an entry to a client's menu; refused (reported) at 11 entries.
void add_menu_entry(uint32_t client_index, int32_t entry_id, int32_t string_id);
// Shows the menu of the client: popup and hover cleared, tip drawn, first selection.
void ui_menu_start(client_data *client);
// The y of entry i's band in view pixels.
float ui_menu_entry_y(int32_t i);
// Puts the cursor on the middle of the selected entry's band (entry 0 without a selection).
void ui_menu_snap_cursor();
// Draws the current client's menu.
void ui_menu_draw();
// A left press while the menu is shown: selects under the pointer and chooses it.
void ui_menu_left_click();
// A controller button change while the menu is shown (acts on releases, state 3).
void ui_menu_controller_button(int32_t button, int32_t state);
// The utility menu's choice, and the entry it opens on.
void utility_menu_select(client_data *client, int32_t entry_id);
void ui_utility_menu_default_selection();
// The town-transfer notice's choice.
void town_transfer_menu_select(client_data *client, int32_t entry_id);
// Opens the current client's list menu: title, subtitle (-1 none), 1..11 entries and the choice.
void ui_init_menu(int32_t title, int32_t subtitle, const int32_t *entries, int32_t num_entries,
                  void (*choice)(client_data *client, int32_t entry));
// Opens the console-style utility menu for the current client.
void ui_init_utility_menu();
// Closes the current client's list menu.
void ui_menu_close();
// Whether the current client's in-game list menu is open.
bool ui_menu_is_active();
// Moves the current client's menu highlight to the entry under the cursor; false when none is.
bool ui_menu_mousemove();
// The list menu's choice and moves.
void ui_menu_select();
void ui_menu_up();
void ui_menu_down();
