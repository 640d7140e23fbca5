// The game's own mouse cursor: one UI-sheet piece per cursor type, drawn at each client's pointer,
// or the aiming piece while a controller targets a skill. The targeting types make the next click
// on a slot act on its item instead of taking it.
//
// Use: ui_cursor_init() from ui_init (and the front-end screens' entry), ui_cursor_free() at their
//      end; ui_cursor_draw() last in each frame; ui_set_cursor_type(cursor_type_identify) when an
//      item asks for a target, ui_set_cursor_type(0) when it is used.
#pragma once
#include "core/ec_types.h"

constexpr int num_cursor_types = 5;
constexpr int max_cursor_vertices = 6;
// The cursor types after the normal pointer (0).
constexpr int32_t cursor_type_identify = 1, cursor_type_composter = 2, cursor_type_enchant = 3, cursor_type_unbind = 4;

extern int32_t current_cursor_type[4];
extern uint32_t cursor_material, cursor_model;

// Creates the cursor material and model and resets every client's cursor type; frees them.
void ui_cursor_init();
void ui_cursor_free();
// Draws the current client's cursor.
void ui_cursor_draw();
// The current client's cursor type (0 normal pointer .. 4), of a client (0, reported, for a client
// of 4 or more), and setting the current client's.
int32_t ui_get_cursor_type();
int32_t ui_get_cursor_type(uint32_t client_id);
void ui_set_cursor_type(int32_t cursor_type);
