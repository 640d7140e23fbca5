// Game controller input: the per-step stick and trigger processing of the current client, the
// cursor recentring and the planting and rapid-harvest key flags.
//
// Use: process_controller_axis();   once per step while a controller is active
#pragma once

// The current client's per-step stick and trigger processing (only while a controller is active).
void process_controller_axis();
// Recentres the current client's cursor when it plays with a controller.
void game_controller_center_cursor();
// Sets the current client's planting (0x80) or rapid-harvest (0x400) key flag.
void game_set_planting_keyflag();
void game_set_rapid_harvest_keyflag();
