// In-game interface frame: the interface scale, the interface graphics (UI sheet, its materials
// and the table of its pieces), the two vertex buffers every panel builds its quads in, and the
// per-frame ui_draw and per-step ui_update that run the panels in a fixed order.
//
// Use: ui_set_scale_from_resolution(view_width, height) when the drawing size changes;
//      ui_init_graphics() once while the game graphics load, ui_free_graphics() at the end;
//      a panel: num_ui_verts = 0; ui_add_polys(...); copy ui_verts into its model; num_ui_verts = 0.
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

extern float ui_scale;             // interface scale relative to a 1920 x 1080 view
extern float ui_scale_x3;          // three times ui_scale
extern float ui_scale_metrics[4];  // size metrics; 2 is the popup frame scale, 3 its text scale

constexpr int num_ui_pieces = 212;
struct ui_pixel_box {
  int32_t x, y, width, height;  // pixels on the 1024 x 1024 UI sheet
};
extern const ui_pixel_box (&ui_pixel_boxes)[num_ui_pieces];
extern box ui_uv_boxes[num_ui_pieces];

// The interface graphics ids (invalid_id while unset).
struct ui_graphics_data {
  uint32_t ui_texture;
  uint32_t ui_material;
  uint32_t ui_panel_material;
  uint32_t ui_popup_material;
  uint32_t item_icon_material;
  uint32_t mouse_item_material;
  uint32_t ui_overlay_material;
  uint32_t font_material;
  uint32_t font_top_material;
};
extern ui_graphics_data ui_gfx;

constexpr int max_ui_verts = 512;
constexpr int max_alpha_ui_verts = 256;
struct ui_vertex {  // 28 bytes: position, texture coordinates, colour
  float x, y, z, w, u, v;
  uint32_t colour;
};
struct ui_alpha_vertex {  // 20 bytes: position, colour
  float x, y, z, w;
  uint32_t colour;
};
static_assert(sizeof(ui_vertex) == 28);
static_assert(sizeof(ui_alpha_vertex) == 20);
extern ui_vertex ui_verts[max_ui_verts];
extern int32_t num_ui_verts;
extern ui_alpha_vertex alpha_ui_verts[max_alpha_ui_verts];
extern int32_t num_alpha_ui_verts;

extern uint32_t ui_last_tick_time;  // wall-clock milliseconds of the interface clock
extern bool achievements_enabled;

// Recomputes ui_scale, ui_scale_x3 and ui_scale_metrics for a view size.
void ui_set_scale_from_resolution(int32_t width, int32_t height);
// Creates the interface materials, the UI sheet's texture boxes and the font's glyph tables.
void ui_init_graphics();
// Frees them; every id is unset again.
void ui_free_graphics();
// Fills ui_uv_boxes from ui_pixel_boxes (part of ui_init_graphics).
void ui_build_uv_boxes();
// Appends one vertex to ui_verts (z 0, w 1); dropped with an assertion at capacity.
void ui_add_vert(float x, float y, float u, float v, uint32_t colour);
// Appends one vertex with the given z; its colour is always 0xFF004040.
void ui_add_depth_vert(float x, float y, float u, float v, float z, uint32_t colour);
// Appends a quad (two triangles) from (x0, y0) to (x1, y1) with the box's texture coordinates.
void ui_add_polys(float x0, float y0, float x1, float y1, const box *uvs, uint32_t colour);
// Appends one untextured vertex to alpha_ui_verts (w 1).
void alpha_ui_add_vert(float x, float y, float z, uint32_t colour);
// Copies ui_verts into a model unless more than its capacity were made (assertion text given);
// ui_verts is left empty either way. False when over the capacity (nothing copied).
bool ui_copy_verts_to_model(uint32_t model_id, int32_t capacity, const char *assertion);
// The current client's view width (half the drawing width with two views).
int32_t ui_view_width();
// Interface set-up of a game start for the current client: the core, every panel's models and
// records, messages, popups, the selection and the cursor (the graphics come from ui_init_graphics).
void ui_init();
// Frees what ui_init made (the game mode's exit).
void ui_free();
// Draws the current client's interface for one frame, the cursor last.
void ui_draw();
// Builds the icons of the current client's player's buffs for this frame (a step of ui_draw).
void player_draw_buffs();
// One game step of the current client's interface (messages, warning, quest pulse, crafting timer,
// map, blink, achievement banner).
void ui_update();
// Image set-up of the interface: every graphics id unset, the scale of a 1920 x 1080 view, no
// pending notice.
void ui_image_init();
