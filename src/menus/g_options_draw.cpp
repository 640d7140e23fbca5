// Options menu drawing: titles, labels with their values, button captions and boxes, the bars and
// the controller picture, one frame at a time.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_overlay.h"
#include "core/ec_strings.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_model.h"
#include "menus/g_menu_common.h"
#include "menus/g_options_menu.h"
#include "menus/g_options_menu_local.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"

namespace {

// Builds one frame of the options menu from options_page and options_edit_config. draw_options
// empties the font, the models and the shared ui_verts, lets draw_options_page choose the drawing
// of the current page, then copies the collected vertices to the bar model and renders. Captions
// travel through scratch_string: a caller fills it and the following draw call measures and prints
// it, so nothing may write to it in between. The values shown come from the edit copy, whose
// window mode and resolution can differ from config until Save.
constexpr uint32_t colour_white = 0xFFFFFFFFu;
constexpr uint32_t colour_black = 0xFF000000u;
constexpr uint32_t colour_yellow = 0xFFFFFF00u;
constexpr uint32_t colour_red = 0xFFFF0000u;
constexpr uint32_t colour_dark_grey = 0xFF404040u;
constexpr uint32_t colour_grey = 0xFF808080u;
constexpr int32_t string_display_changed = string_id_opt_display_changed;
constexpr int32_t string_camera_hint = string_id_opt_camera_hint;

void draw_string_at(float x, float y, uint32_t colour, float scale) {
  ui_font_draw_string(x, y, &scratch_string, colour, scale, true);
}

// Measures scratch_string at the scale it is drawn with and splits the remaining view width
// evenly: in a view 800 wide, a text 200 wide starts at x 300.
void draw_centred(float y, uint32_t colour, float scale) {
  float width = ui_font_pixel_strlen(&scratch_string, scale);
  draw_string_at((options_get_layout().w - width) / 2, y, colour, scale);
}

void draw_options_title(int32_t string_id) {
  options_layout l = options_get_layout();
  safestring_create_from_id(&scratch_string, (uint32_t)string_id);
  draw_centred(0.15f * l.h + 32, colour_yellow, l.s);
}

// " (" floor(position x 100) "%)"
void options_concat_value(float position) {
  safestring_concat_charstr(&scratch_string, " (");
  // The floor drops the fraction, so 0.756 shows as 75% and 0.995 as 99%.
  safestring_concat_int(&scratch_string, (int32_t)std::floor(position * 100.0f));
  safestring_concat_charstr(&scratch_string, "%)");
}

// False as well while no button has the focus, since the pointer is null then.
bool button_has_focus(int32_t id) { return options_controller_button && options_controller_button->button_id == id; }

}  // namespace

int32_t options_onoff_string(bool value) { return value ? 60 : 61; }

// Tries the on/off switches first, then the buttons with several values. invalid_id means that
// there is no text for the value; options_caption turns that into false.
uint32_t options_value_string_id(int32_t button_id) {
  const config_data &e = options_edit_config;
  if (const bool *toggle = options_toggle_field(&options_edit_config, button_id))
    return (uint32_t)options_onoff_string(*toggle);
  switch (button_id) {
    case 200:
      // fullscreen is tested first because both flags can be set at once: a forward step from
      // borderless leaves the two of them true, and that has to read as fullscreen (46).
      return e.fullscreen ? 46 : e.borderless ? 48 : 47;
    case 205:
      // The text ids run against the values: 0 gives 4109, 1 gives 4108 and 2 gives 4107.
      return e.quality_lighting >= 0 && e.quality_lighting <= 2 ? 4109 - e.quality_lighting : invalid_id;
    case 224:
      // Values 0 to 3 map to the texts 1773 to 1776; a value outside that range fails the check
      // and gets no text.
      if (!KVT_ASSERT_TEXT(e.map_mode >= 0 && e.map_mode <= 3, "map_mode_string_id != invalid_id")) return invalid_id;
      return 1773 + e.map_mode;
    case 228:
      if (!KVT_ASSERT_TEXT(e.damage_numbers >= 0 && e.damage_numbers <= 2, "damage_numbers_string_id != invalid_id"))
        return invalid_id;
      // Counts down as well: 0 gives 3846 and 2 gives 3844.
      return 3846 - e.damage_numbers;
    default:
      return invalid_id;
  }
}

void options_add_box(float x0, float y0, float x1, float y1, uint32_t colour) { menu_add_quad(x0, y0, x1, y1, colour); }

// The caption in scratch_string, with its box and, with a controller, its glyph.
void draw_options_button(int32_t state, const button_definition_data *button, float scale, bool centred) {
  if (!button) return;
  bool is_back = button->button_id == options_cancel_button_id;
  float width = ui_font_pixel_strlen(&scratch_string, scale);
  float x = centred ? button->x + (button->width - width) / 2 : (float)button->x;
  // A centred caption lies in a box that starts at the button's own x. Otherwise the text itself
  // starts at that x, and the box begins 8 pixels further left to leave a margin.
  float left = centred ? (float)button->x : x - 8;
  float right = left + button->width + 2, top = (float)(button->y - 2),
        bottom = (float)(button->y + button->height + 2);
  bool pad = controller_is_active();
  // A state other than 0 gets a white box with black text, and with a controller the matching
  // glyph to the right of the box.
  if (state != 0) {
    options_add_box(left, top, right, bottom, colour_white);
    if (pad)
      ui_font_draw_string(right + 4, top, is_back ? &controller_back_glyph : &controller_accept_glyph, colour_white,
                          scale + 1, true);
  } else if (pad && is_back) {
    // With a controller, Back keeps a grey box and glyph in its idle state too. Other idle buttons
    // are drawn as plain white text.
    options_add_box(left, top, right, bottom, colour_dark_grey);
    ui_font_draw_string(right + 4, top, &controller_back_glyph, colour_grey, scale + 1, true);
  }
  ui_font_draw_string(x, (float)button->y, &scratch_string, state != 0 ? colour_black : colour_white, scale, true);
}

void draw_options_back_button() {
  // The text id is read from the button at each draw because page changes switch Back between two
  // wordings.
  safestring_create_from_id(&scratch_string, (uint32_t)options_back_button.text_string_id);
  draw_options_button(ui_core_get_button_state(&options_back_button), &options_back_button, options_get_layout().s,
                      false);
}

void options_draw_save_and_back(bool centred) {
  safestring_create_from_id(&scratch_string, (uint32_t)options_save_button.text_string_id);
  draw_options_button(ui_core_get_button_state(&options_save_button), &options_save_button, options_get_layout().s,
                      centred);
  draw_options_back_button();
}

namespace {

void draw_options_mm_buttons() {
  for (const button_definition_data &b : options_top_buttons) {
    safestring_create_from_id(&scratch_string, (uint32_t)b.text_string_id);
    draw_options_button(ui_core_get_button_state(&b), &b, options_get_layout().s, true);
  }
  draw_options_back_button();
}

// The caption of a graphics or gameplay value button into scratch_string; false when its value has
// no text (the rest of the page's captions are then not drawn this frame).
bool options_caption(int32_t id) {
  const config_data &e = options_edit_config;
  // The resolution has no text id; it is put together from the two numbers, such as 1280x720.
  if (id == 201) {
    safestring_create(&scratch_string, u"");
    safestring_concat_int(&scratch_string, e.window_width);
    safestring_concat_charstr(&scratch_string, "x");
    safestring_concat_int(&scratch_string, e.window_height);
    return true;
  }
  uint32_t text = options_value_string_id(id);
  if (text == invalid_id) return false;
  safestring_create_from_id(&scratch_string, text);
  return true;
}

// Labels of a sub page's rows, with a bar's value after its label.
void draw_options_row_labels(int32_t page) {
  options_page_rows rows = options_rows_of_page(page);
  options_page_geometry g = options_page_geometry_of(page);
  for (int32_t i = 0; i < rows.count; i++) {
    const options_row &r = rows.rows[i];
    safestring_create_from_id(&scratch_string, (uint32_t)r.label_string_id);
    // Gamma shows its stored value instead of a percentage: with the bar in the middle the label
    // reads a gamma of 1.0, not 50%.
    if (r.bar == options_bar_gamma) {
      safestring_concat_charstr(&scratch_string, " (");
      safestring_concat_float2(&scratch_string, options_edit_config.gamma);
      safestring_concat_charstr(&scratch_string, ")");
    } else if (r.bar != -1) {
      options_concat_value(options_bar_value(r.bar));
    }
    // The same formula and rounding as in options_setup_rows, so a label lines up with its button
    // or bar. A change here has to be made there too.
    draw_string_at(g.label_x, (float)options_round(g.first_y + i * g.pitch), colour_white, g.s);
  }
}

void draw_options_gfx_labels() {
  options_layout l = options_get_layout();
  options_page_geometry g = options_page_geometry_of(options_page_graphics);
  draw_options_row_labels(options_page_graphics);
  safestring_create_from_id(&scratch_string, string_camera_hint);
  // Index 2 is the camera row of graphics_rows. The hint hangs below that row, so moving the row
  // means changing this 2.
  draw_string_at(g.label_x, g.first_y + 2 * g.pitch + 16 * g.s + 0.3f * 32 * l.u, colour_yellow, l.u);
  if (options_display_changed) {
    safestring_create_from_id(&scratch_string, string_display_changed);
    // One row pitch above Save, so the notice follows the button's position.
    draw_centred(options_save_button.y - g.pitch, colour_red, l.s);
  }
}

void draw_options_gm_labels() {
  options_page_geometry g = options_page_geometry_of(options_page_gameplay);
  safestring_create_from_id(&scratch_string, 1770);
  // Two rows above the first one, but not nearer to the top edge than one pitch, which keeps the
  // title on screen when first_y is small.
  draw_centred(std::fmax(g.first_y - 2 * g.pitch, g.pitch), colour_yellow, g.s);
  draw_options_row_labels(options_page_gameplay);
}

// Captions of the value buttons, then Save and Back (all skipped after a value without text).
void draw_options_value_buttons(float scale) {
  for (int32_t i = 0; i < options_row_button_count; i++) {
    const button_definition_data &b = options_row_buttons[i];
    // Pad buttons of bars have no caption. Without this skip options_caption would answer false
    // for them and end the loop before Save and Back.
    if (options_bar_of_pad(b.button_id) != -1) continue;
    if (!options_caption(b.button_id)) return;
    draw_options_button(ui_core_get_button_state(&b), &b, scale, true);
  }
  options_draw_save_and_back(false);
}

void draw_options_bars(int32_t page) {
  options_page_rows rows = options_rows_of_page(page);
  bool pad = controller_is_active();
  for (int32_t i = 0; i < rows.count; i++) {
    const options_row &r = rows.rows[i];
    if (r.bar == -1) continue;
    // Without a controller the bars are all highlighted; with one, just the bar whose pad button
    // has the focus.
    bool highlighted = !pad || button_has_focus(r.button_id);
    ui_bar_draw(highlighted, &options_bars[r.bar], options_bar_value(r.bar));
  }
}

void draw_options_controller_image() {
  options_layout l = options_get_layout();
  const box whole = {0.0f, 0.0f, 1.0f, 1.0f};
  // Starting at zero makes the count checked below that of the picture alone. It also drops what
  // ui_verts held before, so the picture has to come first on its page.
  num_ui_verts = 0;
  ui_add_polys(0, 0, l.w, l.h, &whole, colour_white);
  if (KVT_ASSERT_TEXT(num_ui_verts == max_controller_vertices, "num_ui_verts == max_controller_vertices") &&
      options_gfx.controller_model != invalid_id)
    vro_model_add_vertices(options_gfx.controller_model, num_ui_verts, ui_verts);
  // Emptied again because the picture now belongs to its own model; otherwise draw_options would
  // copy the same vertices to the bar model.
  num_ui_verts = 0;
}

void draw_options_page() {
  float s = options_get_layout().s;
  switch (options_page) {
    case options_page_top:
      draw_options_title(13);
      draw_options_mm_buttons();
      break;
    case options_page_graphics:
      draw_options_title(1766);
      draw_options_gfx_labels();
      draw_options_value_buttons(s);
      draw_options_bars(options_page_graphics);
      break;
    case options_page_sound:
      draw_options_title(1769);
      draw_options_row_labels(options_page_sound);
      draw_options_bars(options_page_sound);
      options_draw_save_and_back(false);
      break;
    case options_page_gameplay:
      draw_options_gm_labels();
      // The gameplay page uses a text scale of its own, so the scale comes from the page geometry
      // and not from the layout.
      draw_options_value_buttons(options_page_geometry_of(options_page_gameplay).s);
      draw_options_bars(options_page_gameplay);
      break;
    case options_page_keymap:
      draw_options_keymap_buttons();
      break;
    case options_page_controller:
      draw_options_controller_image();
      draw_options_back_button();
      break;
    default:
      break;
  }
}

}  // namespace

void draw_options() {
  ui_font_reset();
  menu_common_draw_background(true);
  // The ids hold invalid_id until options_create_graphics has filled them, hence the tests.
  if (options_gfx.bar_model != invalid_id) vro_model_reset_vertices(options_gfx.bar_model);
  if (options_gfx.controller_model != invalid_id) vro_model_reset_vertices(options_gfx.controller_model);
  num_ui_verts = 0;
  menu_highlight_begin();
  draw_options_page();
  menu_highlight_end();
  // Has to follow the page drawing, as it takes whatever ui_verts holds at this moment.
  ui_copy_verts_to_model(options_gfx.bar_model, max_ui_verts, "num_ui_verts <= max_ui_verts");
  debug_draw_overlay();
  ui_font_draw();
  ui_cursor_draw();
  vro_menu_render(menu_clear_colour);
}
