// The pieces the town and collector popups share: their box on the interface sheet, its buttons,
// the closing of the other panels and the drawing of "#n"-broken messages.
#pragma once
#include "core/ec_types.h"
#include "ui/g_ui_core.h"

// Sheet pieces: the small popup box (136 x 76, the confirm box's), a button (64 x 9: normal, highlighted).
constexpr int32_t small_popup_piece_background = 78, small_popup_piece_button = 82, small_popup_piece_button_lit = 81;

int32_t small_popup_round(float v);
// A 64 x 9 button at (x, 63) units of f pixels, relative to the window.
void small_popup_set_button(button_definition_data &b, int32_t window_id, int32_t id, float x, float f,
                            void (*click)(int32_t, bool));
// A 136 x 76 window centred in the current client's view.
void small_popup_add_window(int32_t window_id, float f);
// With a controller: the focus on Cancel (left-stick mode 3); the focus cleared (mode 0).
void small_popup_focus(button_definition_data *cancel);
void small_popup_unfocus();
// The button's drawn state: 0 normal, 1 hovered, 2 pressed, 3 disabled.
int32_t small_popup_button_state(const button_definition_data &b);
// The box and both button pictures (states: Accept's, Cancel's) into the model.
void small_popup_draw_background(uint32_t model, float x0, float y0, float f, const button_definition_data &accept,
                                 const button_definition_data &cancel, const int32_t *states, int32_t capacity,
                                 const char *assertion);
// A caption centred on a 64 x 9 button whose picture starts at (x, y).
void small_popup_draw_caption(int32_t string_id, float x, float y, float f, float a, uint32_t colour);
// Draws a text, "#n" a line break and "#" with any other character dropped, each line centred
// in (x, width) from y down 16 x scale a line; the number of lines drawn.
int32_t small_popup_draw_lines(int32_t string_id, float y, float x, float width, uint32_t colour, float scale);
