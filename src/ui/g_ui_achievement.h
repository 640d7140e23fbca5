// Achievements: the rows' names and points, the checks that complete the crafting, selling and
// equipment achievements, the banner that announces each completed achievement near the top of
// the view, and the panel that lists all of them seven to a page with the points earned.
//
// Use: ui_achievement_init() from ui_init; achievement_queue_banner(id) when one is completed
//      (the player record does it); achievement_banner_step() once per interface update;
//      ui_achievement_banner_draw() and achievement_panel_draw() each frame.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

struct player_look_data;
struct unit;

constexpr int32_t max_banner_queue = 32;
constexpr int32_t banner_state_off = 0, banner_state_slide_in = 1, banner_state_shown = 2, banner_state_slide_out = 3,
                  banner_state_paused = 4;
constexpr int32_t achievement_panel_window_id = 131;
constexpr int32_t achievement_panel_cancel_id = 21000, achievement_panel_left_id = 21001,
                  achievement_panel_right_id = 21002;
constexpr int32_t max_achievement_banner_vertices = 12, max_achievement_panel_vertices = 144;
constexpr int32_t achievements_per_page = 7;

// One client's banner. queue[0] is the achievement shown; free slots hold -1.
struct banner_achievement_data {
  int32_t state;
  int32_t paused_state;
  int32_t queue[max_banner_queue];
  int32_t queue_count;
  int32_t show_timer;
  float slide_offset;  // texels of each banner end shown while opening or closing
};
struct achievement_panel_data {
  button_definition_data cancel_button, left_button, right_button;
  bool open;
  int32_t page, page_count;
  int32_t total_points, earned_points;
};
extern banner_achievement_data banner_achievement[4];
extern achievement_panel_data achievement_panel[4];
extern uint32_t achievement_banner_model, achievement_panel_model;

// The row values of an achievement 0..19; -1 (reported) for another id.
int32_t achievement_get_name_string_id(int32_t id);
int32_t achievement_get_desc_string_id(int32_t id);
int32_t achievement_get_points(int32_t id);

// Achievement checks of the current client's player: an item equipped, a class crafted, items
// sold (towards the selling achievement) and the world settings of a new character.
void achievement_check_equipped(unit *player);
void achievement_check_crafted(int32_t item_class);
void achievement_check_sold(unit *player, int32_t count);
void achievement_check_world_settings(const player_look_data *look);

// Models unset, every record reset (image set-up).
void ui_achievement_image_init();
// Creates the two models and resets every client's banner and panel.
void ui_achievement_init();
void ui_achievement_free();
// Queues the completion banner of an achievement for the current client.
void achievement_queue_banner(uint32_t achievement_id);
// The current client's banner state (0 none under way).
int32_t ui_achievement_banner_state();
// Hold and release the banner while a window is open.
void achievement_banner_pause();
void achievement_banner_resume();
// One interface update of the current client's banner.
void achievement_banner_step();
// Draws the current client's banner by its state (sliding or shown).
void ui_achievement_banner_draw();
void banner_draw_partial(uint32_t client_id, float view_width, float view_height);
void banner_draw_show(float view_width, float view_height);
// The panel: whether it is open, its closing, the key's toggle and the wheel over it (true when taken).
bool achievement_panel_is_open();
void achievement_panel_close();
void ui_achievement_panel_toggle();
bool achievement_panel_mousewheel(int32_t delta);
// The panel's drawing (only while open) and its buttons.
void achievement_panel_draw();
void achievement_panel_cancel_left_clicked(int32_t button_id, bool shift);
void achievement_panel_left_arrow_clicked(int32_t button_id, bool shift);
void achievement_panel_right_arrow_clicked(int32_t button_id, bool shift);
