// Popups: the framed box of text lines describing what the pointer is over, and the item carried
// on the cursor. Builders fill the shared popup_lines (count num_popup_lines, at most 64) and
// commit them to the current client's popup with ui_set_popup; the popup is drawn every frame,
// beside the cursor or at the lower right of the view, until it is cleared. A line of exactly "_"
// is drawn as a separator bar.
//
// Use: num_popup_lines = 0; popup_add_line(&text, colour); ...; ui_set_popup(true, false);
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"

constexpr int max_popup_lines = 64;
constexpr int max_popup_vertices = 128;
constexpr int max_mouse_item_vertices = 6;

struct popup_line_data {
  safestring text;
  uint32_t popup_line_colour;
  float popup_line_width;  // filled by the drawing
};

struct popup_buffer_data {
  uint8_t popup_active;
  uint8_t popup_follow_cursor;
  uint8_t popup_centred;
  popup_line_data lines[max_popup_lines];
  int32_t num_lines;
};

extern popup_line_data popup_lines[max_popup_lines];
extern int32_t num_popup_lines;
extern popup_buffer_data popup_buffers[4];
extern uint32_t popup_model;
extern uint32_t mouse_item_model;

// Creates the popup model and clears every client's popup.
void ui_popup_init();
// Commits the builder's lines to the current client's popup (the builder keeps them).
void ui_set_popup(bool follow_cursor, bool centred);
// Empties the builder and hides the current client's popup.
void ui_clear_popup();
// Appends a builder line; false (nothing added) when the builder is full.
bool popup_add_line(const safestring *text, uint32_t colour);
// Appends a key-hint line (keyboard text id, key or -1, apostrophe, controller text id, button or
// -1, colour); refused when the builder is full.
void popup_add_key_hint(int32_t key_text, int32_t key, bool apostrophe, int32_t controller_text, int32_t button,
                        uint32_t colour);
// The same for a button combination: with a controller, icon 158, "+" and the button's glyph.
void popup_concat_key_hint(int32_t key_text, int32_t key, bool apostrophe, int32_t controller_text, int32_t button,
                           uint32_t colour);
// Draws the current client's popup.
void ui_popup_draw();
// Draws the item the current client's player carries on the cursor.
void ui_mouse_item_draw();
