// What the story log, the achievements panel and the quest dialog share: the place of the tall
// 164 x 194 panel window, the window under the cursor, the ancient tree panel's closing in their
// place and the controller focus of a panel that opens or closes.
#pragma once
#include "core/ec_types.h"

struct button_definition_data;

// floor(v * ui_scale_x3 + 0.5): a panel measure in whole view pixels.
int32_t ui_panel_px(float v);
// The tall panel's window (164 x 194 units) in the current view: left and top in whole pixels.
void ui_tall_panel_window(int32_t *left, int32_t *top);
// The same corner unrounded, where its pieces are drawn.
void ui_tall_panel_corner(float *x, float *y);
// The id of the window under the current client's cursor; -1 over none.
int32_t ui_window_under_cursor();
// Closes the ancient tree panel (window 126) when it is shown.
void ui_close_ancient_panel_in_place();
// A panel opened: with a controller its focus goes to the button (unless there already) and the
// left stick steps between buttons.
void ui_panel_take_controller_focus(button_definition_data *button);
// A panel closed: with a controller the focus is cleared and the left stick rests.
void ui_panel_release_controller_focus();
// A button record with its window, id, box (already in view pixels) and click; all else empty.
void ui_panel_button(button_definition_data *b, int32_t window_id, int32_t button_id, int32_t x, int32_t y,
                     int32_t width, int32_t height, void (*click)(int32_t, bool));
// Before a tall page panel opens: the inventory and the other panels that share its place close
// (the story log and the achievements panel close each other themselves).
void ui_close_panels_before_tall_panel();
// Adds the tall panel's window with the given id at its place in the current view.
void ui_tall_panel_add_window(int32_t window_id);
// The three buttons of a tall page panel (close at the top right, page arrows at the bottom),
// linked left and right for the controller and added to the window.
void ui_tall_panel_page_buttons(int32_t window_id, button_definition_data *cancel, int32_t cancel_id,
                                void (*cancel_click)(int32_t, bool), button_definition_data *left, int32_t left_id,
                                void (*left_click)(int32_t, bool), button_definition_data *right, int32_t right_id,
                                void (*right_click)(int32_t, bool));
