// Stand-ins for the interface font until the interface subsystem provides it: draws nothing, no
// atlas, every width and glyph box zero.
#include "core/ec_matrix.h"
#include "core/kvt_image.h"
#include "ui/g_ui_font.h"

KVT_STATE uint32_t font_texture;
KVT_STATE float font_char_widths[num_font_codes];
KVT_STATE box font_plain_glyph_uvs[num_main_font_glyphs];

void ui_font_draw_string(const safestring *, float, float, float) {}
float ui_font_pixel_strlen(const safestring *, float) { return 0.0f; }
void ui_font_image_init() { font_texture = invalid_id; }

void ui_font_reset() {}
