// Scroll bars: a track with a draggable square nub, used by scrolling and slider screens.
//
// A screen owns its bar records and fills them with ui_bar_set_definition(); on a button press it
// offers the press to ui_bar_check_nub_is_selected(), on pointer moves it calls ui_bar_mousemove()
// and reads the dragged bar's new position, and on the release it clears the client's
// scroll_nub_selected entry.
//
// Use: ui_bar_set_definition(&bar, false, x, y, w, h, 0.0f);
//      if (ui_bar_mousemove(x, y) && scroll_nub_selected[client] == &bar) use(bar.bar_position);
#pragma once
#include "core/ec_types.h"

// A bar as a screen defines it, in view pixels.
struct bar_definition_data {
  bool bar_horizontal;
  int32_t x, y, width, height;
  float bar_position;  // 0..1
};

// Per client, the bar whose nub is being dragged (null none).
extern bar_definition_data *scroll_nub_selected[4];

// Fills a bar record.
void ui_bar_set_definition(bar_definition_data *bar, bool horizontal, int32_t x, int32_t y, int32_t width,
                           int32_t height, float position);
// Draws the bar at a position (0..1) into ui_verts; highlighted gives the brighter look.
void ui_bar_draw(bool highlighted, bar_definition_data *bar, float position);
// Selects the bar for dragging when (x, y) lies on its nub and no bar is dragged; true on a hit.
bool ui_bar_check_nub_is_selected(bar_definition_data *bar, int32_t x, int32_t y);
// Moves the dragged bar's position to follow the pointer; false when no bar is dragged.
bool ui_bar_mousemove(int32_t x, int32_t y);
