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

// Plots a map pixel of a world's map; false when the map did not take it.
bool ui_map_plot(uint32_t world_id, int32_t x, int32_t y, uint32_t colour);
// Adds a message line of a string-table text to the current client's messages.
void ui_message_add_id(int32_t string_id, int32_t type, int32_t parameter);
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
