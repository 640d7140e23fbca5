// The boss hit-point bar at the top of a view: the boss's name (with the map difficulty's prefix)
// and its health in percent. The monster drawing sets it anew each frame for the boss in view.
//
// Use: ui_boss_hp_bar_hide() before the frame's monsters are drawn;
//      ui_boss_hp_bar_set(&name, hp, max_hp); ... ui_boss_hp_bar_draw() in ui_draw.
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"

constexpr int boss_hp_bar_vertices = 12;

struct boss_bar_caption_data {
  uint8_t boss_bar_shown;
  uint8_t pad[3];
  safestring caption;
  int32_t boss_bar_percent;  // 0 while the maximum is 0
};
extern boss_bar_caption_data boss_bar_caption[4];
extern uint32_t boss_bar_model;

// Hides every client's bar and creates the bar's model; frees it.
void ui_boss_hp_bar_init();
void ui_boss_hp_bar_free();
// Hides the current client's bar until a boss in view shows it again.
void ui_boss_hp_bar_hide();
// Shows the current client's bar this frame. A maximum of 0 or less gives 0 percent.
void ui_boss_hp_bar_set(const safestring *name, int32_t hit_points, int32_t max_hit_points);
// Draws the current client's bar and caption.
void ui_boss_hp_bar_draw();
// Whether the current client's bar caption holds text (it stays once a boss was in view).
bool ui_boss_hp_bar_has_caption();
