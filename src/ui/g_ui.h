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
// Adds a message line of a string-table text to the current client's messages.
void ui_message_add_id(int32_t string_id, int32_t type, int32_t parameter);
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
void ui_selection_lbutton();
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
// Adds the text as a message line of the current client in colour at size (0: 2.0), 240 steps.
void ui_message_add_str(const safestring *text, uint32_t colour, float size);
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
