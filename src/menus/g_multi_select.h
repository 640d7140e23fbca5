// Local input assignment (app mode 8): two players on one machine. Two rows, one per local player,
// each with a button naming that player's device (keyboard and mouse, or the game controller);
// clicking either swaps the devices. Start writes the choice into client records 0 and 1, sets the
// front end to two players and opens character selection for the first; Back returns to the main
// menu. Opened by F5 on the main menu (the two-player key hook) and by the network menu.
//
// Use: KVT_image_init binds the mode (g_multi_select_image_init); scripts set the two kinds and
//      call multi_select_do_start().
#pragma once
#include <cstdint>

#include "ui/g_ui_core.h"

constexpr int32_t multi_select_window_id = 107;
constexpr int32_t multi_select_p1_id = 200;
constexpr int32_t multi_select_p2_id = 201;
constexpr int32_t multi_select_start_id = 202;
constexpr int32_t multi_select_back_id = 203;
constexpr int32_t multi_select_keyboard = 1;    // input kind: keyboard and mouse
constexpr int32_t multi_select_controller = 2;  // input kind: game controller

extern int32_t multi_select_input_p1;  // 1 keyboard and mouse, 2 controller
extern int32_t multi_select_input_p2;
// Player 1 input, Player 2 input, Start, Back.
extern button_definition_data multi_select_buttons[4];
extern button_definition_data *multi_select_controller_button;
extern button_definition_data *multi_select_previous_button;

// Binds the handlers of app mode 8. Called by KVT_image_init.
void g_multi_select_image_init();
void appmode_multi_select_init();
void appmode_multi_select_exit();
void appmode_multi_select_frame();
void appmode_multi_select_controller_axis(int axis, int value);
void appmode_multi_select_controller_button(bool pressed, int sdl_button);
// Swaps the two players' devices (both input buttons, either click).
void multi_select_toggle_option(int32_t button_id = multi_select_p1_id, bool shift = false);
// The start button: two players, character selection (app mode 6) at once.
void multi_select_do_start(int32_t button_id = multi_select_start_id, bool shift = false);
// Back: the main menu at once.
void multi_select_do_back(int32_t button_id = multi_select_back_id, bool shift = false);
button_definition_data *multi_select_button_navigate(button_definition_data *button, int32_t direction);
button_definition_data *multi_select_controller_back_to_buttons(button_definition_data *button, int32_t direction);
