// Interface fonts: drawing text in the main font.
#pragma once
#include "core/ec_strings.h"

// Draws a safestring in the main font with its left edge at x and top at y.
void ui_font_draw_string(const safestring *text, float x, float y, float scale);
// Width in pixels of the text in the main font at that scale.
float ui_font_pixel_strlen(const safestring *text, float scale);

constexpr int num_font_codes = 163;        // main-font codes 0..162 (drawn: 32..162)
constexpr int num_main_font_glyphs = 131;  // glyph indexes 0..130 of the main font

struct box;
extern uint32_t font_texture;                           // the glyph atlas (ui_gfx\arial_font.rz6)
extern float font_char_widths[num_font_codes];          // main-font advance per code at scale 1
extern box font_plain_glyph_uvs[num_main_font_glyphs];  // plain glyph boxes (u0, v0, u1, v1)
// Image set-up of the interface font: the atlas unset.
void ui_font_image_init();

// Empties the font vertex buffers before a view is drawn.
void ui_font_reset();
