// Cursor positions: each client's mouse cursor in drawing pixels. A window position is scaled
// by the mouse scale and clamped into the client's drawing area; while the mouse lies outside
// that area the system cursor is shown, inside it is hidden.
//
// Use: the mouse-move handlers call cursor_set_position(x, y) for the current client.
#pragma once
#include "core/ec_types.h"

extern ivector2d cursor_positions[max_clients];
extern bool cursor_in_window;     // the last position lay inside the drawing area
extern bool system_cursor_shown;  // whether SDL's own cursor is shown

// Sets the current client's cursor from a window position (shows or hides the system cursor).
void cursor_set_position(int x, int y);
// The client whose cursor the pointer moves: the current client's index, 0 without one.
uint32_t cursor_current_client();
// A client's cursor in drawing pixels; an index of 4 or more asserts and gives (0, 0).
ivector2d cursor_get_position(uint32_t client_index);
// Puts every client's cursor in the centre of the (first) view and hides the system cursor.
void cursor_centre_all();
// Builds the cursor line of the debug overlay in text.
void cursor_debug_string(struct safestring *text);
// Shows or hides the system cursor and records it.
void cursor_show_system(bool show);
