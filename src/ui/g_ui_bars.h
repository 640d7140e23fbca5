// Scroll bars with a draggable nub (screens own the bar record) and the opening-eyelids blink
// shown over a new character's first view.
//
// Use: ui_bar_set_definition(&bar, true, x, y, w, h, 0.0f); each frame ui_bar_draw(hi, &bar, p)
//      and copy ui_verts into the screen's model; on a press ui_bar_check_nub_is_selected(&bar,
//      x, y); on moves ui_bar_mousemove(x, y); on the release scroll_nub_selected[c] = nullptr.
//      The blink: ui_blink_init() at game start, ui_blink_step() in ui_update, ui_blink_draw().
#pragma once
#include "core/ec_types.h"

constexpr int max_blink_vertices = 96;

struct bar_definition_data {
  bool bar_horizontal;
  uint8_t pad[3];
  int32_t x, y, width, height;  // view pixels
  float bar_position;           // 0..1
};
extern bar_definition_data *scroll_nub_selected[4];

struct ui_blink_data {
  int32_t blink_step;  // 0 off, 1..6
  float blink_value;   // half opening of the lids in pixels
  float blink_speed;
  int32_t blink_frames;
};
extern ui_blink_data ui_blink[4];
extern uint32_t blink_material, blink_model;

void ui_bar_set_definition(bar_definition_data *bar, bool horizontal, int32_t x, int32_t y, int32_t width,
                           int32_t height, float position);
// Draws a bar at a position (0..1) into ui_verts.
void ui_bar_draw(bool highlighted, const bar_definition_data *bar, float position);
// True (and the bar becomes the current client's dragged bar) when (x, y) is on the nub and no
// bar is being dragged.
bool ui_bar_check_nub_is_selected(bar_definition_data *bar, int32_t x, int32_t y);
// Moves the dragged bar's position to follow the pointer; false when no bar is dragged.
bool ui_bar_mousemove(int32_t x, int32_t y);
// Hides every client's blink and creates the blink material and model; frees them.
void ui_blink_reset();
void ui_blink_free();
// Starts the current client's blink (none once the player's first story flag is set); whether it
// is running; stops it.
void ui_blink_init();
bool ui_blink_is_running();
void ui_blink_stop();
// One step of the current client's blink.
void ui_blink_step();
void ui_blink_draw();
