// Debug overlay: a text overlay for developers and testers drawn over the picture by the frame
// handlers. Three switches select the information block (F1), the player's damage-per-second
// line (F2) and the last 16 lines of the debug log (F3).
//
// Use: debug_draw_overlay() once per frame; debug_info_lines() builds the block's rows for tests.
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"

constexpr int max_debug_info_rows = 12;
constexpr float debug_overlay_scale = 2.0f;
constexpr uint32_t debug_overlay_colour = 0xFFFFFFFFu;  // the interface font's white
constexpr float debug_overlay_left = 8.0f;
constexpr float debug_overlay_row_height = 32.0f;
constexpr int debug_overlay_log_lines = 16;

extern bool debug_overlay;
extern bool debug_show_dps;
extern bool debug_show_log;

// Draws what the switches select.
void debug_draw_overlay();
// Draws the information block.
void debug_info_string();
// Builds the rows of the information block; answers how many.
int debug_info_lines(safestring rows[max_debug_info_rows]);
// Builds the unit-count row: units and the object, monster and item list counts.
void debug_count_string(safestring *row);
