// Interface fonts: glyph tables of the atlas, the two text buffers and their models, string
// drawing and measuring, the small font and its key pictures.
#include "ui/g_ui_font.h"

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "native/native_keys.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/ui_font_widths.h"

// Turns text into textured quads. The string functions walk the text and hand each code to
// draw_char, which looks up the glyph's atlas box and advance and adds a quad to one of two vertex
// buffers, interface or top layer; ui_font_draw then copies both buffers to their models.
// ui_font_build_glyph_uvs has to run before text is drawn or measured, since the boxes and widths
// are zero until then. Drawing does not empty the buffers, so ui_font_reset must start each frame.
KVT_STATE uint32_t font_texture;
KVT_STATE float font_char_widths[num_font_codes];
KVT_STATE float small_font_char_widths[num_small_font_codes];
KVT_STATE box font_plain_glyph_uvs[num_main_font_glyphs];
KVT_STATE box font_outline_glyph_uvs[num_main_font_glyphs];
KVT_STATE box small_font_glyph_uvs[num_small_font_glyphs];
KVT_STATE font_vertex font_vertices[max_font_vertices];
KVT_STATE font_vertex font_popup_vertices[max_font_vertices];
KVT_STATE int32_t num_font_vertices;
KVT_STATE int32_t num_font_popup_vertices;
KVT_STATE uint32_t font_model;
KVT_STATE uint32_t font_top_model;

namespace {

constexpr int32_t first_drawn_code = ui_font_first_drawn_code, last_main_code = ui_font_last_main_code,
                  last_small_code = ui_font_last_small_code;
constexpr int32_t first_icon_code = 128, first_icon_glyph = 96;
constexpr float atlas_width = 1024.0f, atlas_height = 512.0f;
constexpr float glyph_cell = 30.0f, icon_cell = 18.0f;
constexpr float main_glyph_side = 18.0f, small_glyph_side = 12.0f;
constexpr float main_letter_factor = 0.6f, small_factor = 0.4f;
constexpr uint32_t colour_white = 0xFFFFFFFFu, colour_grey = 0xFF808080u, colour_dark_grey = 0xFF404040u;

// Code 33 is glyph 0 and code 127 is glyph 94. Icons use an offset one smaller, so code 128 is
// glyph 96, the start of a fresh row of 32, and index 95 stays unused. The space, 32, would give
// -1 and must be handled before this call.
int32_t glyph_index(int32_t code) { return code >= first_icon_code ? code - 32 : code - 33; }

// Cells lie on a 32-pixel grid, 32 to a row, and cell is the part of one that is used. Index 33
// with first row 0 and cell 30 covers pixels 32..62 both ways.
box cell_box(int32_t index, float first_row_y, float cell) {
  const float x = 32.0f * (float)(index % 32), y = first_row_y + 32.0f * (float)(index / 32);
  return box{x / atlas_width, y / atlas_height, (x + cell) / atlas_width, (y + cell) / atlas_height};
}

void add_glyph_quad(bool interface_layer, float x, float y, float s, const box &uv, uint32_t colour) {
  vro_quad_corners(x, y, x + s, y + s, uv.x0, uv.y0, uv.x1, uv.y1,
                   [&](float cx, float cy, float u, float v) { add_font_vert(interface_layer, colour, cx, cy, u, v); });
}

float draw_text(float x, float y, const safestring *text, uint32_t colour, float scale, bool layer, bool outlined) {
  if (!KVT_ASSERT(scale > 0.0f) || !KVT_ASSERT_TEXT(text, "string")) return 0.0f;
  float at = x;
  for (int32_t i = 0; i < text->length && i < max_string_size; i++)
    at += draw_char(at, y, (int32_t)text->text[i], colour, scale, layer, outlined);
  // The last advance is cut by one scale unit, so an empty text returns -scale.
  return at - x - scale;
}

// The small-font pictures of named keys.
// clang-format off
struct key_glyph {
  int32_t key, code;
};
// Searched before the ranges in key_to_smallfont_char; the three Enter keys share picture 133.
constexpr key_glyph named_key_glyphs[] = {
  {KVT_KEY_BACKSPACE, 129}, {KVT_KEY_RETURN, 133},   {KVT_KEY_KP_ENTER, 133}, {KVT_KEY_RETURN2, 133},
  {KVT_KEY_SPACE, 136},     {KVT_KEY_DELETE, 134},   {KVT_KEY_INSERT, 130},   {KVT_KEY_HOME, 128},
  {KVT_KEY_PAGEUP, 131},    {KVT_KEY_END, 135},      {KVT_KEY_PAGEDOWN, 132}, {KVT_KEY_RIGHT, 138},
  {KVT_KEY_LEFT, 137},      {KVT_KEY_DOWN, 140},     {KVT_KEY_UP, 139}};
// clang-format on

}  // namespace

void ui_font_image_init() {
  font_texture = font_model = font_top_model = invalid_id;
  // The cursor ids are unset here too, because ui_cursor_draw compares cursor_model with
  // invalid_id.
  cursor_material = cursor_model = invalid_id;
}

// The atlas bands follow one another without overlap: plain letters in three rows from y 0, icons
// in two rows from 96, outlined letters from 160 and the small font from 256.
void ui_font_build_glyph_uvs() {
  for (int32_t i = 0; i < num_main_font_glyphs; i++) {
    if (i < first_icon_glyph) {
      font_plain_glyph_uvs[i] = cell_box(i, 0.0f, glyph_cell);
      font_outline_glyph_uvs[i] = cell_box(i, 160.0f, glyph_cell);
    } else {
      // Icons have no outlined form, so both tables point at the same cell.
      font_plain_glyph_uvs[i] = font_outline_glyph_uvs[i] = cell_box(i - first_icon_glyph, 96.0f, icon_cell);
    }
  }
  for (int32_t i = 0; i < num_small_font_glyphs; i++) small_font_glyph_uvs[i] = cell_box(i, 256.0f, glyph_cell);
  for (int32_t code = 0; code < num_font_codes; code++) {
    const float w = code < first_drawn_code ? 0.0f : (float)ui_font_main_width(code);
    // Letters are drawn from a 30-pixel cell into an 18-unit square, so their widths shrink by 18
    // / 30 = 0.6. Icon cells are 18 pixels already and keep their width. The small font's 0.4 is
    // 12 / 30 in the same way.
    font_char_widths[code] = code < first_icon_code ? w * main_letter_factor : w;
  }
  for (int32_t code = 0; code < num_small_font_codes; code++)
    small_font_char_widths[code] = code < first_drawn_code ? 0.0f : (float)ui_font_small_width(code) * small_factor;
}

void ui_font_init() {
  vro_model_safe_new(&font_model, ui_gfx.font_material, max_font_vertices);
  vro_model_safe_new(&font_top_model, ui_gfx.font_top_material, max_font_vertices);
}

void ui_font_free() {
  vro_model_safe_free(&font_model);
  vro_model_safe_free(&font_top_model);
}

void ui_font_reset() {
  if (font_model != invalid_id) vro_model_reset_vertices(font_model);
  if (font_top_model != invalid_id) vro_model_reset_vertices(font_top_model);
  num_font_vertices = num_font_popup_vertices = 0;
}

void ui_font_draw() {
  if (!KVT_ASSERT(num_font_vertices <= max_font_vertices)) return;
  if (font_model != invalid_id) vro_model_add_vertices(font_model, num_font_vertices, font_vertices);
  if (!KVT_ASSERT(num_font_popup_vertices <= max_font_vertices)) return;
  if (font_top_model != invalid_id)
    vro_model_add_vertices(font_top_model, num_font_popup_vertices, font_popup_vertices);
}

void add_font_vert(bool interface_layer, uint32_t colour, float x, float y, float u, float v) {
  const font_vertex vertex{x, y, 0.0f, 1.0f, u, v, colour};
  if (interface_layer) {
    if (KVT_ASSERT(num_font_vertices < max_font_vertices)) font_vertices[num_font_vertices++] = vertex;
  } else {
    if (KVT_ASSERT(num_font_popup_vertices < max_font_vertices))
      font_popup_vertices[num_font_popup_vertices++] = vertex;
  }
}

float draw_char(float x, float y, int32_t code, uint32_t colour, float scale, bool interface_layer, bool outlined) {
  if (!KVT_ASSERT(scale > 0.0f)) return 0.0f;
  // Codes outside the range add no advance either, so a 0xFFFF put in by ui_font_append_glyph
  // leaves no gap.
  if (code < first_drawn_code || code > last_main_code) return 0.0f;
  const float advance = font_char_widths[code] * scale;
  // The space moves the pen without a quad; it has no glyph index.
  if (code == first_drawn_code) return advance;
  const int32_t index = glyph_index(code);
  const box &uv = outlined ? font_outline_glyph_uvs[index] : font_plain_glyph_uvs[index];
  uint32_t shade = colour;
  // Icons ignore the text colour and are drawn white, except for the two greys, which pass through
  // so that an icon can be dimmed with its text.
  if (index >= first_icon_glyph && colour != colour_grey && colour != colour_dark_grey) shade = colour_white;
  add_glyph_quad(interface_layer, x, y, main_glyph_side * scale, uv, shade);
  return advance;
}

float ui_font_draw_string(float x, float y, const safestring *text, uint32_t colour, float scale,
                          bool interface_layer) {
  return draw_text(x, y, text, colour, scale, interface_layer, false);
}

float ui_font_draw_outline_string(float x, float y, const safestring *text, uint32_t colour, float scale,
                                  bool interface_layer) {
  return draw_text(x, y, text, colour, scale, interface_layer, true);
}

float ui_font_pixel_strlen(const safestring *text, float scale) {
  if (!KVT_ASSERT_TEXT(text, "string")) return 0.0f;
  float width = 0.0f;
  for (int32_t i = 0; i < text->length && i < max_string_size; i++) {
    const int32_t code = (int32_t)text->text[i];
    // Must skip the same codes as draw_char, or right-aligned text would drift from its measured
    // width.
    if (code >= first_drawn_code && code <= last_main_code) width += font_char_widths[code] * scale;
  }
  // One scale unit less than the drawing functions return: advances of 30 at scale 3 measure 24
  // here and 27 there.
  return width - 2.0f * scale;
}

void ui_font_append_glyph(safestring *text, int32_t code) {
  const wchar16 unit[2] = {(wchar16)(code < 0 ? 0xFFFF : code), 0};
  safestring_concat_str(text, unit);
}

float ui_smallfont_draw_index(float x, float y, int32_t code, uint32_t colour, float scale, bool) {
  if (!KVT_ASSERT(scale > 0.0f)) return 0.0f;
  if (code < first_drawn_code || code > last_small_code) return 0.0f;
  const float advance = small_font_char_widths[code] * scale;
  if (code == first_drawn_code) return advance;
  add_glyph_quad(true, x, y, small_glyph_side * scale, small_font_glyph_uvs[glyph_index(code)], colour);
  return advance;
}

int32_t key_to_smallfont_char(int32_t key) {
  if (key == KVT_KEY_UNKNOWN) return -1;
  for (const key_glyph &n : named_key_glyphs)
    if (n.key == key) return n.code;
  if (key >= KVT_KEY_0 && key <= KVT_KEY_9) return key;
  // Letter keys are pictured as capitals: 'a' (97) becomes 65.
  if (key >= KVT_KEY_a && key <= KVT_KEY_z) return key - 'a' + 'A';
  // F1 is 141 and F12 is 152, right after the named keys' pictures, which end at 140.
  if (key >= KVT_KEY_F1 && key <= KVT_KEY_F12) return 141 + (key - KVT_KEY_F1);
  const char *name = KVT_native_key_name(key);
  // The byte is read as unsigned so that one above 127 does not turn negative and pass for "no
  // picture".
  return name ? (int32_t)(uint8_t)name[0] : -1;
}
