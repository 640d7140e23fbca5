// Game controller input: the axis and button handlers of the game mode, the per-step stick and
// trigger processing of the current client, the cursor recentring and the planting and
// rapid-harvest key flags.
//
// Use: app mode 11's controller slots are appmode_game_controller_axis / _button;
//      process_controller_axis();   once per step while a controller is active
#pragma once
#include "core/ec_matrix.h"

// The adjusted left stick of this step ((0, 0) at rest), the placing offset the right stick builds
// up from the player's middle (world units), and the last digging and tilling aims.
extern vector2d left_stick_vector;
extern vector2d right_stick_vector;
extern vector2d last_dig_vector;
extern float last_till_direction;  // -1, 0 or +1
// Half the margin the stick-driven pointer keeps from the right and bottom edges.
constexpr float controller_cursor_margin[2] = {14.0f, 14.0f};

// The current client's per-step stick and trigger processing (only while a controller is active).
void process_controller_axis();
// Recentres the current client's cursor when it plays with a controller.
void game_controller_center_cursor();
// Sets the current client's planting (0x80) or rapid-harvest (0x400) key flag.
void game_set_planting_keyflag();
void game_set_rapid_harvest_keyflag();
// The client's selected unit when B was pressed (-1 none, also at start); its release acts only
// on the same one.
extern int32_t b_button_selected_id;

// Makes the client of a controller event current: the session's choice, else the first client
// with a player that is the only player or the controller player (kind 0 or 2); else none.
void game_select_controller_client();
// The controller axis (0..3 the sticks, 4 and 5 the triggers) and button slots of the game mode.
void appmode_game_controller_axis(int axis, int value);
void appmode_game_controller_button(bool down, int sdl_button);
// Ends skill targeting and the walk, climb and crouch key flags before a panel, the map or the
// utility menu opens.
void controller_end_movement();
