// Helpers shared by the storage panels (bank, account vault, refrigerator) only.
#pragma once
#include "ui/g_ui_core.h"

struct player_mouse_data;

struct safestring;
// The text of a string id; empty for an id the string table does not hold (the table is outside
// input).
void storage_text(safestring *out, int32_t string_id);
// floor(v * ui_scale_x3 + 0.5): interface units to pixels.
int32_t storage_px(float v);
// A button of a window: no text or popup string, no callbacks, no neighbours, flags 0.
button_definition_data storage_button(int32_t window_id, int32_t button_id, int32_t x, int32_t y, int32_t w, int32_t h);
// Opens the window of a side panel w x h units left of the inventory panel, above the hotbar.
void storage_add_window(int32_t window_id, float w, float h);
// The drawn origin of a side panel w x h units wide (pixel centres, as the inventory rounds it).
void storage_draw_origin(float w, float h, float *x, float *y);
// A sheet piece as a quad of w x h pixels at (x, y).
void storage_quad(int32_t piece, float x, float y, float w, float h, uint32_t colour = 0xFFFFFFFFu);
// Copies the built vertices into a model; false (reported, nothing copied) over its capacity.
bool storage_flush(uint32_t model, int32_t capacity, const char *assertion);
void storage_reset_models(uint32_t a, uint32_t b, uint32_t c);
// Whether the client's cursor is over the open window of the id.
bool storage_mouse_over_window(uint32_t client, int32_t window_id);
// Whether a controller is active and its focus is this button of the client.
bool storage_has_focus(uint32_t client, const button_definition_data *button);
// Text of a string id (with an optional number) centred in `width` units from x, at y (pixels).
void storage_draw_title(int32_t string_id, float x, float y, float width);
// "<1107> page <1108> count" centred in 86 units from x + 16 units at y + 148 units.
void storage_draw_page_line(float x0, float y0, int32_t page, int32_t count);
// Whether a slot's item is drawn (not the cursor item unless the cursor holds half of its stack),
// and the count it shows (less the half on the cursor).
bool storage_item_shown(uint32_t item, const player_mouse_data &mouse);
int32_t storage_shown_count(uint32_t item, const player_mouse_data &mouse);
// An item's icon as a 16-unit square at (x, y) pixels, white.
void storage_draw_icon(uint32_t item, float x, float y);
// The count, crystal slots and cooldown of an item whose icon's corner is at (x, y) pixels.
void storage_draw_item_overlay(uint32_t item, const player_mouse_data &mouse, float x, float y);
// Rebuilds the open inventory panel beside the side panel just shown, or opens it.
void storage_show_inventory();
// Hovers an item (kind 0) for the current client, unless it is empty or on the cursor.
void storage_hover_item(uint32_t item);
// Hovers id (kind `kind`) for the current client, forgetting the ancient shown when it changes.
void storage_hover(int32_t id, int32_t kind);
// Operates a container's item: false for an empty slot, the cursor item or an item that cannot be
// operated; otherwise true, and *used_up tells whether the operation used the item up (the placing
// then ends).
bool storage_operate(uint32_t item, bool *used_up);
