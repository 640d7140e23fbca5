// Main menu (app mode 2): the hub of the front end. A title picture over a background picture and
// the menu clouds, the version texts, and five buttons in the bottom-left corner: Play (character
// selection, after the network menu's hook), News (3), Options (4), Community (5) and Exit (saves
// the configuration and quits). Its entry resets the front end to one local player and lets the
// network layer record its start state; a failed game start returns here with a notice.
//
// Use: KVT_image_init binds the mode (g_main_menu_image_init); screens return with
//      next_app_mode = appmode_main_menu; the game start calls main_menu_notice_load_failed(slot)
//      right after switching here.
#pragma once
#include <cstdint>

#include "ui/g_ui_core.h"

constexpr int32_t mm_window_id_main = 100;
constexpr int32_t mmbtn_play_id = 100;
constexpr int32_t mmbtn_news_id = 102;
constexpr int32_t mmbtn_options_id = 103;
constexpr int32_t mmbtn_exit_id = 104;
constexpr int32_t mmbtn_community_id = 105;
constexpr int32_t num_main_menu_buttons = 5;
constexpr int32_t news_read_marker = 245;  // config.latest_news once the news were read
constexpr int32_t mm_num_title_vertices = 32;
constexpr int32_t mm_num_background_vertices = 6;

// The five buttons, top to bottom: Play, News, Options, Community, Exit.
extern button_definition_data main_menu_buttons[num_main_menu_buttons];
extern button_definition_data *menu_controller_button;  // the controller focus
extern int32_t mm_hover_button_id;                      // hover memory, -1 none
extern int32_t mm_load_failed_slot;                     // slot whose saves failed to load, -1 none

// Binds the handlers of app mode 2. Called by KVT_image_init.
void g_main_menu_image_init();
void appmode_main_menu_init();
void appmode_main_menu_exit();
void appmode_main_menu_frame();
// Draws the notices of a failed game start, of a damaged account file set aside and of a failed
// save above the Play button, one line each, worded by the string table (4316 .. 4320).
void main_menu_draw_load_notice();
void appmode_main_menu_controller_axis(int axis, int value);
void appmode_main_menu_controller_button(bool pressed, int sdl_button);
// The buttons' callbacks (each checks its own id).
void mm_do_play(int32_t button_id, bool shift = false);
void mm_do_news(int32_t button_id, bool shift = false);
void mm_do_options(int32_t button_id, bool shift = false);
void mm_do_community(int32_t button_id, bool shift = false);
void mm_do_exit(int32_t button_id, bool shift = false);
// Mouse-over of the buttons: the click sound once per change of hovered button.
void mm_button_hover(int32_t button_id);
// Draws the whole menu for one frame.
void main_menu_draw();
// Shows, on the main menu until it is left, that the saves of a character slot could not be loaded.
void main_menu_notice_load_failed(int32_t slot);
