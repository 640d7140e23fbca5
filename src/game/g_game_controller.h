// Game controller input: the per-step stick and trigger processing of the current client, the
// cursor recentring and the planting and rapid-harvest key flags.
//
// Use: process_controller_axis();   once per step while a controller is active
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
