// Scroll bars: a track with a draggable nub, owned by the screen that shows it. The screen fills
// its record with ui_bar_set_definition, draws it into ui_verts with ui_bar_draw, selects the nub
// on a press and moves it while the pointer moves; scroll_nub_selected holds the bar being
// dragged per client.
//
// Use: ui_bar_set_definition(&bar, false, x, y, w, h, pos); if (ui_bar_check_nub_is_selected(&bar,
//      x, y)) ...; if (ui_bar_mousemove(x, y)) pos = bar.bar_position;
#pragma once
#include "core/ec_types.h"

struct bar_definition_data {
  bool bar_horizontal;
  int32_t x, y, width, height;  // view pixels
  float bar_position;           // 0..1
};

extern bar_definition_data *scroll_nub_selected[4];

// Fills a bar record.
void ui_bar_set_definition(bar_definition_data *bar, bool horizontal, int32_t x, int32_t y, int32_t width,
                           int32_t height, float position);
// Draws the bar at a position into ui_verts; highlighted selects the brighter pieces.
void ui_bar_draw(bool highlighted, const bar_definition_data *bar, float position);
// Selects the bar for dragging when (x, y) is on its nub and no bar is dragged; whether it did.
bool ui_bar_check_nub_is_selected(bar_definition_data *bar, int32_t x, int32_t y);
// Moves the dragged bar's position after the pointer; false when no bar is dragged.
bool ui_bar_mousemove(int32_t x, int32_t y);
