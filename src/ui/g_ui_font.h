// Interface fonts: drawing text in the main font.
#pragma once
#include "core/ec_strings.h"

// Draws a safestring in the main font with its left edge at x and top at y.
void ui_font_draw_string(const safestring *text, float x, float y, float scale);
// Width in pixels of the text in the main font at that scale.
float ui_font_pixel_strlen(const safestring *text, float scale);
