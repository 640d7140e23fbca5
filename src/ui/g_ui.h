// In-game interface: the interface scale and the interface graphics the engine core loads.
#pragma once
#include "core/ec_types.h"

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
