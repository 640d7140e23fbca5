// In-game interface frame: the interface scale, the interface graphics (UI sheet, its materials
// and the table of its pieces), the two vertex buffers every panel builds its quads in, and the
// per-frame ui_draw and per-step ui_update that run the panels in a fixed order.
//
// Use: ui_set_scale_from_resolution(view_width, height) when the drawing size changes;
//      ui_init_graphics() once while the game graphics load, ui_free_graphics() at the end;
//      a panel: num_ui_verts = 0; ui_add_polys(...); copy ui_verts into its model; num_ui_verts = 0.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_strings.h"
#include "core/ec_types.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_popup.h"

struct unit;

extern float ui_scale;             // interface scale relative to a 1920 x 1080 view
extern float ui_scale_x3;          // three times ui_scale
extern float ui_scale_metrics[4];  // size metrics; 2 is the popup frame scale, 3 its text scale

constexpr int num_ui_pieces = 212;
struct ui_pixel_box {
  int32_t x, y, width, height;  // pixels on the 1024 x 1024 UI sheet
};
extern const ui_pixel_box (&ui_pixel_boxes)[num_ui_pieces];
extern box ui_uv_boxes[num_ui_pieces];

// The interface graphics ids (invalid_id while unset).
struct ui_graphics_data {
  uint32_t ui_texture;
  uint32_t ui_material;
  uint32_t ui_panel_material;
  uint32_t ui_popup_material;
  uint32_t item_icon_material;
  uint32_t mouse_item_material;
  uint32_t ui_overlay_material;
  uint32_t font_material;
  uint32_t font_top_material;
};
extern ui_graphics_data ui_gfx;

constexpr int max_ui_verts = 512;
constexpr int max_alpha_ui_verts = 256;
struct ui_vertex {  // 28 bytes: position, texture coordinates, colour
  float x, y, z, w, u, v;
  uint32_t colour;
};
struct ui_alpha_vertex {  // 20 bytes: position, colour
  float x, y, z, w;
  uint32_t colour;
};
static_assert(sizeof(ui_vertex) == 28);
static_assert(sizeof(ui_alpha_vertex) == 20);
extern ui_vertex ui_verts[max_ui_verts];
extern int32_t num_ui_verts;
extern ui_alpha_vertex alpha_ui_verts[max_alpha_ui_verts];
extern int32_t num_alpha_ui_verts;

extern uint32_t ui_last_tick_time;  // wall-clock milliseconds of the interface clock
extern bool achievements_enabled;

// Recomputes ui_scale, ui_scale_x3 and ui_scale_metrics for a view size.
void ui_set_scale_from_resolution(int32_t width, int32_t height);
// Creates the interface materials, the UI sheet's texture boxes and the font's glyph tables.
void ui_init_graphics();
// Frees them; every id is unset again.
void ui_free_graphics();
// Fills ui_uv_boxes from ui_pixel_boxes (part of ui_init_graphics).
void ui_build_uv_boxes();
// Appends one vertex to ui_verts (z 0, w 1); dropped with an assertion at capacity.
void ui_add_vert(float x, float y, float u, float v, uint32_t colour);
// Appends one vertex with the given z; its colour is always 0xFF004040.
void ui_add_depth_vert(float x, float y, float u, float v, float z, uint32_t colour);
// Appends a quad (two triangles) from (x0, y0) to (x1, y1) with the box's texture coordinates.
void ui_add_polys(float x0, float y0, float x1, float y1, const box *uvs, uint32_t colour);
// Appends one untextured vertex to alpha_ui_verts (w 1).
void alpha_ui_add_vert(float x, float y, float z, uint32_t colour);
// Copies ui_verts into a model unless more than its capacity were made (assertion text given);
// ui_verts is left empty either way. False when over the capacity (nothing copied).
bool ui_copy_verts_to_model(uint32_t model_id, int32_t capacity, const char *assertion);
// The current client's view width (half the drawing width with two views).
int32_t ui_view_width();
// Interface set-up of a game start for the current client (models, messages, popups, cursor).
void ui_init();
// Frees the models ui_init made (the game mode's exit).
void ui_free();
// Draws the current client's interface for one frame, the cursor last.
void ui_draw();
// Builds the icons of the current client's player's buffs for this frame (a step of ui_draw).
void player_draw_buffs();
// One game step of the current client's interface.
void ui_update();
// Image set-up of the interface: every graphics id unset, the scale of a 1920 x 1080 view, no
// pending notice.
void ui_image_init();
// The current client's achievement banner state (0 none under way).
int32_t ui_achievement_banner_state();
// Draws a stack count right-aligned to end at x + 2 units (the inventory's cell drawer).
void ui_draw_stack_count(int32_t count, bool flag, float x, float y);
// The current client's cursor type (0 normal pointer .. 4), of a client, and setting it. The
// targeting cursors act on the item of the slot clicked next instead of the click taking it.
constexpr int32_t cursor_type_identify = 1, cursor_type_composter = 2, cursor_type_enchant = 3, cursor_type_unbind = 4;
int32_t ui_get_cursor_type();
int32_t ui_get_cursor_type(uint32_t client_id);
void ui_set_cursor_type(int32_t cursor_type);

// The map's display values (map_alpha_level, map_alpha_black, map_smooth) the map material reads.
void ui_map_get_display_values(float *alpha_level, float *alpha_black, bool *smooth);

// The number of open interface windows of the current client.
int32_t ui_num_open_windows();

// Plots a map pixel of a world's map; false when the map did not take it.
bool ui_map_plot(uint32_t world_id, int32_t x, int32_t y, uint32_t colour);
// ---- the current client's selection and cursor, as the player's actions read them ------------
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
// Opens the current client's list menu: title, subtitle (-1 none), 1..11 entries and the choice.
void ui_init_menu(int32_t title, int32_t subtitle, const int32_t *entries, int32_t num_entries,
                  void (*choice)(client_data *client, int32_t entry));
// Closes the list menu.
void ui_menu_close();
// Shows the current client's level-up button.
void level_up_button_activate();
// The current client's selected unit id (invalid_id none), its clearing and the selection actions.
uint32_t ui_get_selected_id();
// Clears the current client's hover popup source (and, for an item hover, the ancient shown).
void ui_clear_hover();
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
// Counts items sold by the player towards the selling achievement.
void achievement_check_sold(unit *player, int32_t count);
void achievement_check_world_settings(const player_look_data *look);
void achievement_queue_banner(uint32_t achievement_id);
void ui_clear_selected();

// ---- Trade and town panels the town characters open ------------------------------------------------
// The vendor panel (the NPC's id, its title string, its stock list and the currency kind 0..5),
// the collector popup, the town popup and the account vault, opened for the current client.
void ui_vendor_activate(uint32_t npc_id, int32_t title_string_id, uint32_t *item_list, int32_t currency);
void ui_collector_activate(unit *npc);
void ui_town_activate();
void ui_vault_activate();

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
// Hides the current client's crafting panel (the boss bar takes its place).
void ui_crafting_hide();
// The level-up button's click (button 5100).
void level_up_button_left_clicked(int32_t button_id, bool shift);
// Stores the crafting panel's category (-1 all, 1..4) for the current client.
void ui_crafting_set_category(int32_t category);
void crafting_refresh_recipe_buttons(uint32_t client_id);
// Makes the recipes of a reveal group known to the player (quiet: no announcement).
void ui_unlock_recipes(unit *player, int32_t reveal_group, bool quiet);
// Whether the player knows the recipes of a reveal group.
bool ui_has_unlocked_recipes(unit *player, int32_t reveal_group);
// The story log of a client: its page, and filling that page's lines.
void story_log_set_page(uint32_t client_id, int32_t page);
void story_log_fill_page(uint32_t client_id);

// The selection record of a client: the selected unit (invalid_id none), whether it is a chopping
// target, and the hover popup's source (kind 2: the text of the string id hover_id; 0 none).
struct ui_selection_data {
  uint32_t unit_id;
  uint8_t chop_selected;
  uint8_t pad[3];
  int32_t hover_id;
  int32_t hover_kind;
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
// The quest dialog's list and HUD button of the current client: rebuild the list (reset: back to
// its first quest), show the button when quests are listed, refresh after a quest changed state.
void ui_quest_update_list(bool reset);
void quest_button_activate();
void ui_quest_refresh();
// Shows the survival tree's HUD button of a client (its survival mode must be 0).
void survival_button_activate(uint32_t client_id);
// The ancient skill tree panel (window 126): shown, and the id of the ancient it shows (-1 none).
// Only ui_ancient_close closes it, so both are cleared whenever the window goes.
extern bool panel_open;
extern int32_t active_panel_id;
void ui_ancient_close();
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
// The string id describing node 0..15 of an ancient's skill tree at a rank; -1 (reported) when none.
int32_t ui_ancient_get_description(int32_t item_class, int32_t node, int32_t rank);
struct button_definition_data;
// The storage panels' buttons of the current client the inventory links its grid to (null when
// the panel has no such button): bank slot n, refrigerator slot n, vault item n, vault ancient n,
// vault closet n, altar slot n, vendor button n.
button_definition_data *ui_banker_get_slot_button(int32_t n);
button_definition_data *ui_refrigerator_get_slot_button(int32_t n);
button_definition_data *ui_vault_get_item_button(int32_t n);
button_definition_data *ui_vault_get_ancient_button(int32_t n);
button_definition_data *ui_vault_get_closet_button(int32_t n);
button_definition_data *ui_altar_get_slot_button(int32_t n);
button_definition_data *ui_vendor_get_button(int32_t n);
// Close the current client's vendor and account-vault panels (nothing when closed).
void ui_vendor_close();
void ui_vault_close();
// Opens the ancient skill tree panel on a tree ancient of the current client's player.
void ui_ancient_activate(unit *item);
