// In-game interface: the interface scale and the interface graphics the engine core loads.
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"

struct unit;

extern float ui_scale;     // interface scale relative to a 1920 x 1080 drawing
extern float ui_scale_x3;  // three times ui_scale

// Recomputes ui_scale and the interface metrics for a drawing size.
void ui_set_scale_from_resolution(int32_t width, int32_t height);
// Creates the interface materials and the cursor-item graphics (loading step at 45 %).
void ui_init_graphics();
// Frees them (app mode 12).
void ui_free_graphics();

// The map's display values (map_alpha_level, map_alpha_black, map_smooth) the map material reads.
void ui_map_get_display_values(float *alpha_level, float *alpha_black, bool *smooth);

// The number of open interface windows of the current client (its set window flags).
int32_t ui_num_open_windows();

// Plots a map pixel of a world's map; false when the map did not take it.
bool ui_map_plot(uint32_t world_id, int32_t x, int32_t y, uint32_t colour);
// ---- the current client's selection and cursor, as the player's actions read them ------------
// The kind of the client's cursor (2: an item-targeting cursor).
int32_t ui_get_cursor_type(uint32_t client_id);
// Whether the current client's inventory panel is open.
bool ui_inventory_is_open();
// Whether the current client's selection is a choppable object within reach.
bool ui_choppable_selection_in_range();
// Whether the current client's selected unit lies within reach (centres measured when asked).
bool ui_selected_in_range(bool centres);
// ---- Messages, menus, selection and achievements the player uses ---------------------------------
struct client_data;
struct player_look_data;
struct safestring;
struct unit;
// A message line of the current client by string id (colour 0xAARRGGBB, scale; 0 means 2.0).
void ui_message_add_id(int32_t string_id, uint32_t colour, int32_t scale);
// A message line of the current client showing the text.
void ui_message_add_str(const safestring *text, uint32_t colour, int32_t scale);
// As ui_message_add_id with its own display time in steps.
void ui_message_add_timed_id(int32_t string_id, uint32_t colour, int32_t steps, int32_t scale);
// A message line spoken by a boss portrait (speakers 139..143).
void ui_message_add_monster_msg_id(int32_t speaker, int32_t string_id);
// Opens the current client's list menu: title, subtitle (-1 none), 1..11 entries and the choice.
void ui_init_menu(int32_t title, int32_t subtitle, const int32_t *entries, int32_t num_entries,
                  void (*choice)(client_data *client, int32_t entry));
// Closes the list menu.
void ui_menu_close();
// Shows the current client's level-up button.
void level_up_button_activate();
// The current client's selected unit id (invalid_id none), its clearing and the selection actions.
uint32_t ui_get_selected_id();
void ui_clear_selected();
// Uses the current client's selected unit as a left click; true when it acted.
bool ui_selection_lbutton();
void ui_selection_rbutton(bool shift);
// Recounts the recipe states of the current client's player.
void ui_update_recipe_components();
// The name of a configured key, for hint lines.
const char *ui_key_name(int32_t key);
// Achievement checks and the completion banner.
void achievement_check_equipped(unit *player);
void achievement_check_crafted(int32_t item_class);
void achievement_check_world_settings(const player_look_data *look);
void achievement_queue_banner(uint32_t achievement_id);
// Closes the current client's popup, hover text and selection.
void ui_clear_popup();
void ui_clear_hover();
void ui_clear_selected();

struct safestring;
// The crops-ready line (string 1958, 0xFF51F293, size 3, 240 steps) of the current client.
void ui_message_add_crops_ready();

// ---- Services the world objects use ---------------------------------------------------------------
// Clears the current client's selection.
void ui_clear_selected();
// Closes the current client's banker panel.
void ui_banker_close();
// Whether the current client's selection is within reach of its action (chopping: the axe's).
bool ui_selected_in_range(bool chopping);
// The interface's panels the world objects open and close for the current client.
bool ui_altar_shown();
void ui_altar_activate(uint32_t client_id);
void ui_altar_close();
void ui_banker_activate();
void ui_refrigerator_activate();
void ui_refrigerator_close();
bool ui_inventory_open();
void ui_toggle_inventory();
bool ui_crafting_shown();
void ui_crafting_toggle();
// Stores the crafting panel's category (-1 all, 1..4) for the current client.
void ui_crafting_set_category(int32_t category);
void crafting_refresh_recipe_buttons(uint32_t client_id);
// The current client's cursor type (2: an item-targeting cursor is pending).
int32_t ui_get_cursor_type();
void ui_set_cursor_type(int32_t cursor_type);
// Makes the recipes of a reveal group known to the player (quiet: no announcement).
void ui_unlock_recipes(unit *player, int32_t reveal_group, bool quiet);
// The story log of a client: its page, and filling that page's lines.
void story_log_set_page(uint32_t client_id, int32_t page);
void story_log_fill_page(uint32_t client_id);

// The popup being built: its lines (text and colour) and count; ui_set_popup shows it.
constexpr int max_popup_lines = 16;
struct popup_line_data {
  safestring text;
  uint32_t colour;
};
extern popup_line_data popup_lines[max_popup_lines];
extern int32_t num_popup_lines;
// Adds a key-hint line (key text id, key code or -1, apostrophe, controller text id, button or
// -1, colour), and the continuation form of one.
void popup_add_key_hint(int32_t key_text, int32_t key, bool apostrophe, int32_t controller_text, int32_t button,
                        uint32_t colour);
void popup_concat_key_hint(int32_t key_text, int32_t key, bool apostrophe, int32_t controller_text, int32_t button,
                           uint32_t colour);
void ui_set_popup(bool a, bool b);

// The selection record of a client: the selected unit id first (invalid_id none).
struct ui_selection_data {
  uint32_t unit_id;
};
extern ui_selection_data selection[4];
// Clears the current client's selected unit (marker bytes and every client's selection).
void ui_clear_selected();
// Whether the current client's selected unit is within its player's reach.
bool ui_selected_in_range(bool centres);

// ---- Services of the game mode's frame and input -------------------------------------------------
// One interface step of the current client (messages, panels, timers).
void ui_update();
// Turns the current client's hover pair into its hover popup or chooses the world unit under the cursor.
void ui_do_unit_selection();
// Re-tests which window and button the current client's cursor is over.
void ui_core_refresh_mouse();
// Whether the current client's in-game list menu is open.
bool ui_menu_is_active();
// Moves the current client's menu highlight to the entry under the cursor; false when none is.
bool ui_menu_mousemove();
// Draws the current client's interface (the argument is passed through from the view's draw).
void ui_draw(const uint32_t ui_argument[4]);

// ---- Services of the client game states ----------------------------------------------------------
// Opens the console-style utility menu for the current client.
void ui_init_utility_menu();
// Holds and releases the achievement banner while a window is open.
void achievement_banner_pause();
void achievement_banner_resume();
// The panels game_close_any_ui closes, each with its open test and its close.
bool ui_map_is_open();
int32_t ui_survival_panel_mode();  // 2 shown
void ui_survival_panel_close();
bool ui_collector_is_open();
void ui_collector_close();
bool ui_town_is_open();
void ui_town_close();
int32_t ui_quest_dialog_state();  // 2 shown
void ui_quest_dialog_close();
void ui_quest_open();
extern bool panel_open;          // a full-screen panel (window 126) is shown
extern int32_t active_panel_id;  // -1 none
// Removes the current client's window of the id.
void ui_core_window_remove(int32_t window_id);
bool ui_story_log_is_open();
void ui_story_log_close();
void ui_story_log_activate();
bool ui_blink_is_running();
void ui_blink_stop();
void ui_blink_init();
int32_t level_up_popup_mode();  // 2 shown
void level_up_popup_close();
bool achievement_panel_is_open();
void achievement_panel_close();
void ui_achievement_panel_toggle();
void ui_survival_panel_toggle();
void ui_map_toggle();
// Clears the interface's controller button selection of the current client.
void ui_clear_controller_selection();

// ---- Services of the game mode's mouse and keyboard handlers -------------------------------------
// The inventory bar's mouse handlers; true when the bar took the click.
void inventory_bar_mousemove(int32_t x, int32_t y);
bool inventory_bar_lbutton(bool down);
// The interface's button handlers; true when a window took the click.
bool ui_core_lbutton(bool down, uint32_t modifiers);
bool ui_core_rbutton(bool down, uint32_t modifiers);
// Operates the interface element under the cursor (the interact key); true when one acted.
bool ui_core_operate();
// The window id under the current client's cursor; -1 over no window or an empty slot.
int32_t ui_core_mouse_window_id();
// The list menu's choice and moves.
void ui_menu_select();
void ui_menu_up();
void ui_menu_down();
// The wheel handlers of the panels; true when the panel took the wheel.
bool crafting_mousewheel(int32_t delta);
bool inventory_mousewheel(int32_t delta);
bool banker_mousewheel(int32_t delta);
bool vendor_mousewheel(int32_t delta);
bool survival_panel_mousewheel(int32_t delta);
bool story_log_mousewheel(int32_t delta);
bool achievement_panel_mousewheel(int32_t delta);
// The account vault panel and its page arrows.
bool ui_vault_is_open();
void vault_left_arrow_clicked(int32_t button_id);
void vault_right_arrow_clicked(int32_t button_id);
// The ancient skill tree: the rank page being chosen (-1 none) and its item.
extern int32_t current_ancient_rank;
extern uint32_t current_ancient_id;
// Adds a located message line (kind 3 replaces the earlier lines of that kind) for the current client.
void ui_message_add_id_at_location(int32_t string_id, uint32_t colour, int32_t timer, float size, int32_t kind, float x,
                                   float y);

// ---- Services of the game start and end -----------------------------------------------------------
// Sets up the interface of the first local player (graphics, core, panels); sets game_ui_ready.
void ui_init();
// Sets up the interface core of a further local player.
void ui_core_init();
// Frees the current client's interface core.
void ui_core_free();
// Sets up the hotbar's buttons of the current client.
void hotbar_setup_buttons();
// Frees the interface cursor and the graphics ui_init made.
void ui_cursor_free();
void ui_free();
// ---- Storage panels the player's containers ask about ---------------------------------------------
// Whether the current client's banker, altar, refrigerator or account-vault panel is shown.
bool ui_banker_is_active();
bool ui_altar_panel_is_open();
bool ui_refrigerator_is_active();
bool ui_vault_is_active();
// The bank page (0..11) the current client's banker panel shows.
int32_t ui_banker_get_page();
// Whether the current client's vendor panel is shown.
bool ui_vendor_is_shown();
