// Interface fonts. All interface text is drawn from one glyph atlas
// (ui_gfx\arial_font.rz6, 1024 x 512, 32-pixel cells) as quads collected in two buffers: the
// interface text layer and the top layer above the popups. Main-font codes 32..162 are drawn
// (128..162 are icons), small-font codes 32..178 (128..152 keyboard keys).
//
// Use: each frame ui_font_reset(); panels call ui_font_draw_string(...); ui_font_draw().
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_strings.h"
#include "core/ec_types.h"

constexpr int num_font_codes = 163;         // main-font codes 0..162 (drawn: 32..162)
constexpr int num_main_font_glyphs = 131;   // glyph indexes 0..130 of the main font
constexpr int num_small_font_codes = 179;   // small-font codes 0..178
constexpr int num_small_font_glyphs = 147;  // small-font glyph indexes 0..146
constexpr int max_font_vertices = 65536;

struct font_vertex {  // 28 bytes: position, texture coordinates, colour
  float x, y, z, w, u, v;
  uint32_t colour;
};
static_assert(sizeof(font_vertex) == 28);

extern uint32_t font_texture;                   // the glyph atlas
extern float font_char_widths[num_font_codes];  // main-font advance per code at scale 1
extern float small_font_char_widths[num_small_font_codes];
extern box font_plain_glyph_uvs[num_main_font_glyphs];  // plain glyph boxes (u0, v0, u1, v1)
extern box font_outline_glyph_uvs[num_main_font_glyphs];
extern box small_font_glyph_uvs[num_small_font_glyphs];
extern font_vertex font_vertices[max_font_vertices];        // interface text layer
extern font_vertex font_popup_vertices[max_font_vertices];  // top text layer
extern int32_t num_font_vertices;
extern int32_t num_font_popup_vertices;
extern uint32_t font_model, font_top_model;

// Image set-up of the interface font: the atlas and models unset.
void ui_font_image_init();
// Computes the three glyph UV tables and the set-up width tables (once, with the graphics).
void ui_font_build_glyph_uvs();
// Creates and frees the two text models.
void ui_font_init();
void ui_font_free();
// Empties both text buffers and models.
void ui_font_reset();
// Copies the two text buffers into their models.
void ui_font_draw();
// Draws the text in plain (or outlined) glyphs at (x, y) (top left); interface_layer false puts
// it above the popups. The drawn width: the final advance less one scale unit.
float ui_font_draw_string(float x, float y, const safestring *text, uint32_t colour, float scale, bool interface_layer);
float ui_font_draw_outline_string(float x, float y, const safestring *text, uint32_t colour, float scale,
                                  bool interface_layer);
// The width of the text at that scale without drawing (sum of advances less two scale units).
float ui_font_pixel_strlen(const safestring *text, float scale);
// Appends one main-font code to the text (an icon or a controller prompt); a negative code, a
// prompt without a picture, goes in as 0xFFFF, which is neither drawn nor measured.
void ui_font_append_glyph(safestring *text, int32_t code);
// Draws one main-font character; its advance.
float draw_char(float x, float y, int32_t code, uint32_t colour, float scale, bool interface_layer, bool outlined);
// Appends one vertex to a text buffer; dropped with an assertion when it is full.
void add_font_vert(bool interface_layer, uint32_t colour, float x, float y, float u, float v);
// Draws one small-font character on the interface layer; its advance.
float ui_smallfont_draw_index(float x, float y, int32_t code, uint32_t colour, float scale, bool layer = true);
// The small-font code picturing a key code (native_keys.h), -1 for the unknown key.
int32_t key_to_smallfont_char(int32_t key);
