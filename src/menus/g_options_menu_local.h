// What the options menu's two source files share: the page layout measures, rounding, the
// highlight boxes and the common Save and Back drawing.
#pragma once
#include "core/ec_types.h"
#include "menus/g_options_menu.h"

// s the menu text scale, u the interface scale, w the view width, h the drawing height.
struct options_layout {
  float s, u, w, h;
};
options_layout options_get_layout();
// floor(v + 0.5)
int32_t options_round(float value);
// A highlight box in the current frame's highlight model.
void options_add_box(float x0, float y0, float x1, float y1, uint32_t colour);
// String 60 (on) or 61 (off).
int32_t options_onoff_string(bool value);
// The field of an on/off value button (203, 206, 209, 220-223, 225-227) in a record, null for
// another id.
bool *options_toggle_field(config_data *record, int32_t button_id);
// The string a value button of the edit copy shows (invalid_id for the resolution, which shows
// numbers, and for a value without text: a map mode above 3 or damage numbers above 2 assert).
uint32_t options_value_string_id(int32_t button_id);
// Draws Save (when on the page) and Back, Save centred only when centred is set.
void options_draw_save_and_back(bool centred);
// Links the key map's first button and Save for the controller (after a rebuild).
void options_link_keymap_to_save();

constexpr int32_t num_options_top_buttons = 5;
constexpr int32_t max_options_rows = 10;
constexpr int32_t max_controller_vertices = 6;

// The bars of the graphics, sound and gameplay pages.
enum options_bar_id : int32_t {
  options_bar_camera = 0,
  options_bar_gamma = 1,
  options_bar_music = 2,
  options_bar_sfx = 3,
  options_bar_combat = 4,
  options_bar_map = 5,
  num_options_bars = 6,
};

// One row of a sub page: its button (a value button, or the pad button of a bar), its label and
// its bar (-1 for a value button).
struct options_row {
  int32_t button_id;
  int32_t label_string_id;
  int32_t bar;
};
struct options_page_rows {
  const options_row *rows;
  int32_t count;
};
// Where a sub page's rows lie: the first row's y, the pitch, the text scale of the page.
struct options_page_geometry {
  float s, first_y, pitch, button_x, label_x;
};
// The graphics ids of the mode (invalid_id while unset).
struct options_graphics_data {
  uint32_t bar_model;
  uint32_t controller_texture;
  uint32_t controller_material;
  uint32_t controller_model;
};

extern options_graphics_data options_gfx;
extern button_definition_data options_top_buttons[num_options_top_buttons];
extern button_definition_data options_row_buttons[max_options_rows];
extern int32_t options_row_button_count;
extern button_definition_data options_save_button;
extern button_definition_data options_back_button;
extern bar_definition_data options_bars[num_options_bars];
extern bar_definition_data options_keymap_bar;

const options_page_rows options_rows_of_page(int32_t page);
options_page_geometry options_page_geometry_of(int32_t page);
// A bar's position from its field of the edit copy.
float options_bar_value(int32_t bar);
// The bar of a pad button id, -1 none.
int32_t options_bar_of_pad(int32_t pad_id);
void options_setup_mm_buttons();
void options_setup_gfx_buttons();
void options_setup_snd_buttons();
void options_setup_gm_buttons();
void options_add_save_button(button_definition_data *up);
// Draws the current page for one frame.
void draw_options();
void draw_keymap_button(button_definition_data *button, int32_t state);
void draw_toggle_button(button_definition_data *button, int32_t state);
