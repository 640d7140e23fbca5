// Debug overlay: a text overlay for developers and testers drawn over the picture by the frame
// handlers. Three switches select the information block (F1), the player's damage-per-second
// line (F2) and the last 16 lines of the debug log (F3).
//
// Use: debug_draw_overlay() once per frame; it draws through the hook the composition root installs
// (app/app_overlay.h holds the overlay's content and debug_info_lines() for tests).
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

// Draws what the switches select (through game_hooks.draw_debug_overlay).
void debug_draw_overlay();
