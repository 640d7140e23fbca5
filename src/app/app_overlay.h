// The debug overlay's content (the engine core keeps its three switches, ec_overlay.h): the
// information block of frame rate, memory, resolution, cursor, video memory, player status, unit
// counts, particles, channels, windows and dungeon locations (F1), the player's damage-per-second
// line (F2) and the last 16 lines of the debug log (F3), drawn with the interface font.
//
// Use: the root installs app_draw_debug_overlay as game_hooks.draw_debug_overlay, which the frame
// handlers reach through debug_draw_overlay(); debug_info_lines() builds the block's rows for tests.
#pragma once
#include "core/ec_overlay.h"
#include "core/ec_strings.h"

// Draws what the switches select.
void app_draw_debug_overlay();
// Draws the information block.
void debug_info_string();
// Builds the rows of the information block; answers how many.
int debug_info_lines(safestring rows[max_debug_info_rows]);
// Builds the unit-count row: units and the object, monster and item list counts.
void debug_count_string(safestring *row);
