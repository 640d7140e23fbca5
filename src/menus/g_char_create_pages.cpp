// Character creation (app mode 7): the buttons of each page, the controller navigation, drawing
// and the frame.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_overlay.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_model.h"
#include "menus/g_char_slot.h"
#include "menus/g_menu_common.h"
#include "menus/menus_local.h"
#include "player/g_player_gfx.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "units/g_character_class.h"
#include "units/g_game_globals.h"

// Lays out, links, draws and animates the pages of character creation. The button definitions stay
// in cc_buttons: a cc_add function fills those of its page and registers them with the UI core,
// its cc_remove partner takes the same ones out, and Back remains registered across pages. Each
// frame draws the panel with the texts of cc_page, then the player preview, then the buttons by
// their current state. Texts and buttons are placed by separate sums over the same ui_scale, so a
// change of layout has to be made in both. Controller moves follow the neighbour links and the
// navigate callbacks set here.
KVT_STATE char_create_buttons_data cc_buttons;

namespace {

constexpr uint32_t white = 0xFFFFFFFFu, black = 0xFF000000u, red = 0xFFFF0000u, yellow = 0xFFFFFF00u;
constexpr uint32_t light_grey = 0xFFC0C0C0u, grey = 0xFF808080u, dark_grey = 0xFF404040u;
// Captions by look button position; the order must match the cases of look_change, which receives
// the position as an id offset.
constexpr int32_t look_text_ids[num_look_buttons] = {25, 26, 27, 29, 30, 31};
// String ids by class, appended to string 1590 for the weapon line.
constexpr int32_t class_weapon_ids[8] = {1587, 1594, 1586, 1586, 1935, 1588, 1589, 1586};
// Indexed by game style, not by button position. The description of a style is the string right
// after its name, so 39 is followed by 40.
constexpr int32_t style_name_ids[5] = {39, 41, 43, 1753, 1759};
constexpr uint32_t style_colours[5] = {0xFFFFFF00u, 0xFF00FF00u, 0xFFFF0000u, 0xFFE87A17u, 0xFFFF0000u};
constexpr int32_t piece_name_panel = 192, piece_preview_frame = 127;

char_create_state_data &st() { return char_create_state; }
int32_t view_w() { return menu_view_width(); }
int32_t view_h() { return menu_view_height(); }
int32_t rnd(float v) { return menu_round(v); }
// Row and text heights are rounded to whole pixels before they are multiplied, so rows stay evenly
// spaced at any ui_scale. At scale 1 they are 48 and 32.
int32_t row_h() { return rnd(48 * ui_scale); }
int32_t text_h() { return rnd(32 * ui_scale); }

void char_create_button_hover(int32_t id) { menu_hover_sound(&st().char_create_hover_button_id, id); }

// Direction bit 4 leads from a page button to Back. The button left is remembered, so that
// cc_controller_back_to_buttons can return to it on bit 8.
button_definition_data *cc_button_navigate(button_definition_data *button, int32_t direction) {
  if (!(direction & 4)) return nullptr;
  st().cc_previous_button = button;
  return &cc_buttons.back;
}

button_definition_data *cc_controller_back_to_buttons(button_definition_data *, int32_t direction) {
  if (!(direction & 8)) return nullptr;
  KVT_ASSERT_TEXT(st().cc_previous_button != nullptr, "cc_previous_button != NULL");
  return st().cc_previous_button;
}

// Set on the lowest letter row only: bit 2 moves down to OK and stores the letter, which lets bit
// 1 on OK return to the same column.
button_definition_data *cc_letter_navigate(button_definition_data *button, int32_t direction) {
  if (!(direction & 2)) return nullptr;
  st().cc_previous_letter_button = button;
  return &cc_buttons.name_ok;
}

// OK has two ways out: bit 4 to Back, which stores OK as the button to return to, and bit 1 to the
// stored letter. The second way needs a letter to have been left through cc_letter_navigate
// before.
button_definition_data *cc_controller_name_okay_direction(button_definition_data *button, int32_t direction) {
  if (direction & 4) {
    st().cc_previous_button = button;
    return &cc_buttons.back;
  }
  if (!(direction & 1)) return nullptr;
  KVT_ASSERT_TEXT(st().cc_previous_letter_button != nullptr, "cc_previous_letter_button != NULL");
  return st().cc_previous_letter_button;
}

// A page button centred in the left half, 512s wide and 32s high.
void page_button(button_definition_data &b, int32_t id, int32_t text, int32_t y, void (*left)(int32_t, bool),
                 void (*right)(int32_t, bool)) {
  // Resetting the whole definition clears links and callbacks of an earlier showing. Callers must
  // therefore set on_mouse_over, neighbours or another on_navigate after this call.
  b = button_definition_data{};
  b.window_id = char_create_window_id;
  b.text_string_id = text;
  b.popup_string_id = -1;
  b.button_id = id;
  b.width = rnd(512 * ui_scale);
  b.height = text_h();
  // Half of the view less the button width, halved: a 1920-pixel view at ui_scale 1 gives (960 -
  // 512) / 2 = 224.
  b.x = (view_w() / 2 - b.width) / 2;
  b.y = y;
  b.on_left_click = left;
  b.on_right_click = right;
  b.on_navigate = cc_button_navigate;
}

// Links the buttons in array order, so the array must run from top to bottom. The ends get no
// neighbour; the column does not wrap.
void link_column(button_definition_data *const *buttons, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    buttons[i]->neighbour_up = i > 0 ? buttons[i - 1] : nullptr;
    buttons[i]->neighbour_down = i + 1 < n ? buttons[i + 1] : nullptr;
  }
}

// n must be at least 1, since with a controller the first button becomes the selected one. The
// mouse is refreshed last, when the whole page is registered.
void add_buttons(button_definition_data *const *buttons, int32_t n) {
  for (int32_t i = 0; i < n; i++) ui_core_button_add(buttons[i]);
  if (controller_is_active()) {
    st().cc_controller_button = buttons[0];
    ui_core_button_set_controller_pos(buttons[0]);
  }
  ui_core_refresh_mouse();
}

void remove_buttons(button_definition_data *const *buttons, int32_t n) {
  for (int32_t i = 0; i < n; i++) ui_core_button_remove(buttons[i]);
}

// Builds a grid of 4 rows by 7 keys. The index 7 * r + k is also the id offset that
// cc_do_name_letter_add decodes, so row 0 starts with the case key and row 3 ends with delete.
void add_letter_buttons() {
  const int32_t l = rnd(32 * ui_scale), g = rnd(16 * ui_scale);
  for (int32_t r = 0; r < 4; r++) {
    for (int32_t k = 0; k < 7; k++) {
      button_definition_data &b = cc_buttons.letter[7 * r + k];
      b = button_definition_data{};
      b.window_id = char_create_window_id;
      b.text_string_id = -1;
      b.popup_string_id = -1;
      b.button_id = ccbtn_name_letter_id_start + 7 * r + k;
      // Centres seven keys and six gaps in the left half. At ui_scale 1 the row is 7 * 32 + 6 * 16
      // = 320 wide, so in a 1920-pixel view the keys start at 320 and follow every 48 pixels.
      b.x = (view_w() / 2 - 7 * l - 6 * g) / 2 + k * (l + g);
      b.y = 4 * row_h() + r * (l + g);
      b.width = b.height = l;
      b.on_left_click = cc_do_name_letter_add;
      b.neighbour_up = r > 0 ? &cc_buttons.letter[7 * (r - 1) + k] : nullptr;
      b.neighbour_down = r < 3 ? &cc_buttons.letter[7 * (r + 1) + k] : nullptr;
      b.neighbour_left = k > 0 ? &cc_buttons.letter[7 * r + k - 1] : nullptr;
      b.neighbour_right = k < 6 ? &cc_buttons.letter[7 * r + k + 1] : nullptr;
      // Only the lowest row needs a callback, because its way down leads out of the grid to OK.
      b.on_navigate = r == 3 ? cc_letter_navigate : nullptr;
    }
  }
  for (button_definition_data &b : cc_buttons.letter) ui_core_button_add(&b);
}

}  // namespace

// Runs once per entry of the mode, before the first page. No page removal takes the window or Back
// out again.
void cc_add_window_and_back() {
  cc_buttons.window = window_definition_data{char_create_window_id, 0, 0, view_w(), view_h(), nullptr};
  ui_core_window_add(&cc_buttons.window);
  button_definition_data &b = cc_buttons.back;
  b = button_definition_data{};
  b.window_id = char_create_window_id;
  b.text_string_id = 18;
  b.popup_string_id = -1;
  b.button_id = ccbtn_back_id;
  b.width = rnd(256 * ui_scale);
  b.height = text_h();
  // The margins of 32 and 96 are plain pixels and do not scale. In a view 1080 high at ui_scale 1,
  // Back sits at 1080 - 32 - 96 = 952.
  b.x = 32;
  b.y = view_h() - b.height - 96;
  b.on_left_click = cc_do_back;
  b.on_mouse_over = char_create_button_hover;
  b.on_navigate = cc_controller_back_to_buttons;
  ui_core_button_add(&b);
}

void cc_add_race_class_buttons() {
  // The gaps between the buttons hold the texts of draw_race_class_strings. In a view 1080 high at
  // ui_scale 1 the buttons start at 348, 508 and 764, while the race name is drawn at 395 and the
  // class name at 555.
  const int32_t y0 = (view_h() - 12 * text_h()) / 2;
  page_button(cc_buttons.race, ccbtn_race_id, 3309, y0, cc_do_race_class_lmb, cc_do_race_class_rmb);
  page_button(cc_buttons.char_class, ccbtn_class_id, 32, y0 + 5 * text_h(), cc_do_race_class_lmb, cc_do_race_class_rmb);
  page_button(cc_buttons.race_class_ok, ccbtn_race_class_ok_id, 3316, y0 + 13 * text_h(), cc_do_race_class_okay,
              nullptr);
  button_definition_data *const page[] = {&cc_buttons.race, &cc_buttons.char_class, &cc_buttons.race_class_ok};
  link_column(page, 3);
  add_buttons(page, 3);
}

void cc_remove_race_class_buttons() {
  button_definition_data *const page[] = {&cc_buttons.race, &cc_buttons.char_class, &cc_buttons.race_class_ok};
  remove_buttons(page, 3);
}

namespace {
// One list for adding, removing and drawing the look page, so the three cannot drift apart. out
// needs room for num_look_buttons + 2 pointers, in order from top to bottom.
int32_t look_page_buttons(button_definition_data **out) {
  out[0] = &cc_buttons.random;
  for (int32_t k = 0; k < num_look_buttons; k++) out[1 + k] = &cc_buttons.look[k];
  out[1 + num_look_buttons] = &cc_buttons.look_ok;
  return num_look_buttons + 2;
}
}  // namespace

void cc_add_look_buttons() {
  // Row 1 stays free between Random and the choices. At ui_scale 1 in a view 1080 high, Random is
  // at 348, the choices run from 444 to 684 and OK is at 780.
  const int32_t y1 = (view_h() - 8 * row_h()) / 2;
  page_button(cc_buttons.random, ccbtn_random_id, 33, y1, cc_do_random, cc_do_random);
  cc_buttons.random.on_mouse_over = char_create_button_hover;
  for (int32_t k = 0; k < num_look_buttons; k++)
    page_button(cc_buttons.look[k], ccbtn_look_start_id + k, look_text_ids[k], y1 + (2 + k) * row_h(), cc_do_change_lmb,
                cc_do_change_rmb);
  page_button(cc_buttons.look_ok, ccbtn_look_ok_id, 3317, y1 + 9 * row_h(), cc_do_look_okay, nullptr);
  cc_buttons.look_ok.on_mouse_over = char_create_button_hover;
  button_definition_data *page[num_look_buttons + 2];
  const int32_t n = look_page_buttons(page);
  link_column(page, n);
  add_buttons(page, n);
}

void cc_remove_look_buttons() {
  button_definition_data *page[num_look_buttons + 2];
  remove_buttons(page, look_page_buttons(page));
}

void cc_add_name_buttons() {
  // For the first player the style page follows; for later ones this button ends the creation and
  // carries string 36, as the last OK of the style and town pages does.
  const int32_t text = game_globals.menu_player_count == 1 ? 3318 : 36;
  page_button(cc_buttons.name_ok, ccbtn_name_ok_id, text, 4 * row_h() + (view_h() - 4 * row_h()) / 2, cc_do_name_okay,
              nullptr);
  // Replaces the callback page_button has just set, so that OK can also lead back up to the
  // letters.
  cc_buttons.name_ok.on_navigate = cc_controller_name_okay_direction;
  // The grid opens in capitals for the first letter of a name; cc_do_name_letter_add switches to
  // lower case after it.
  st().cc_lower_case = false;
  ui_core_button_add(&cc_buttons.name_ok);
  // The letter grid exists for the controller only; with a keyboard, letters arrive through
  // appmode_char_create_character.
  if (controller_is_active()) {
    add_letter_buttons();
    st().cc_controller_button = &cc_buttons.letter[0];
    ui_core_button_set_controller_pos(&cc_buttons.letter[0]);
  }
  ui_core_refresh_mouse();
}

void cc_remove_name_ok() {
  ui_core_button_remove(&cc_buttons.name_ok);
  if (!controller_is_active()) return;
  for (button_definition_data &b : cc_buttons.letter) ui_core_button_remove(&b);
}

void cc_add_style_buttons() {
  const int32_t y3 = (view_h() - 7 * row_h()) / 2;
  page_button(cc_buttons.style, ccbtn_style_id, 38, y3, cc_do_style_lmb, cc_do_style_rmb);
  // The caption tells whether a town page follows, by the same flag that style_okay branches on.
  page_button(cc_buttons.style_ok, ccbtn_style_ok_id, st().cc_town_available ? 3366 : 36, y3 + 7 * row_h(),
              cc_do_style_okay, cc_do_style_okay);
  button_definition_data *const page[] = {&cc_buttons.style, &cc_buttons.style_ok};
  link_column(page, 2);
  add_buttons(page, 2);
}

void cc_remove_style_buttons() {
  button_definition_data *const page[] = {&cc_buttons.style, &cc_buttons.style_ok};
  remove_buttons(page, 2);
}

void cc_add_town_buttons() {
  const int32_t y4 = (view_h() - 3 * row_h()) / 2;
  page_button(cc_buttons.town, ccbtn_town_id, 3358, y4, cc_do_town_toggle, cc_do_town_toggle);
  page_button(cc_buttons.town_ok, ccbtn_town_ok_id, 36, y4 + 3 * row_h(), cc_do_town_okay, cc_do_town_okay);
  button_definition_data *const page[] = {&cc_buttons.town, &cc_buttons.town_ok};
  link_column(page, 2);
  add_buttons(page, 2);
}

void cc_remove_town_buttons() {
  button_definition_data *const page[] = {&cc_buttons.town, &cc_buttons.town_ok};
  remove_buttons(page, 2);
}

// Used by Back, which knows the page only by its number. A new page needs a case here, in
// cc_remove_page_buttons and in page_buttons.
void cc_add_page_buttons(int32_t page) {
  switch (page) {
    case cc_page_race_class:
      cc_add_race_class_buttons();
      break;
    case cc_page_look:
      cc_add_look_buttons();
      break;
    case cc_page_name:
      cc_add_name_buttons();
      break;
    case cc_page_style:
      cc_add_style_buttons();
      break;
    case cc_page_town:
      cc_add_town_buttons();
      break;
    default:
      KVT_ASSERT(page >= 0 && page <= cc_page_town);
      break;
  }
}

void cc_remove_page_buttons(int32_t page) {
  switch (page) {
    case cc_page_race_class:
      cc_remove_race_class_buttons();
      break;
    case cc_page_look:
      cc_remove_look_buttons();
      break;
    case cc_page_name:
      cc_remove_name_ok();
      break;
    case cc_page_style:
      cc_remove_style_buttons();
      break;
    case cc_page_town:
      cc_remove_town_buttons();
      break;
    default:
      KVT_ASSERT(page >= 0 && page <= cc_page_town);
      break;
  }
}

// Passes the addresses of this mode's selection and of the button remembered for Back, so the
// shared menu navigation moves the selection that the pages set up here.
void appmode_char_create_controller_axis(int axis, int value) {
  const menu_controller_nav nav{&st().cc_controller_button, &cc_buttons.back, &st().cc_previous_button, true};
  menu_nav_controller_axis(&nav, axis, value);
}

void appmode_char_create_controller_button(bool pressed, int button) {
  const menu_controller_nav nav{&st().cc_controller_button, &cc_buttons.back, &st().cc_previous_button, true};
  menu_nav_controller_button(&nav, pressed, button);
}

// ---- drawing -------------------------------------------------------------------------------------

namespace {

void text_centred(const safestring &text, float left, float width, float y, uint32_t colour, float scale) {
  // A text wider than width gives a negative offset and sticks out equally on both sides.
  ui_font_draw_string(left + (width - ui_font_pixel_strlen(&text, scale)) / 2.0f, y, &text, colour, scale, true);
}

void id_centred(int32_t id, float left, float width, float y, uint32_t colour, float scale) {
  safestring text;
  safestring_create_from_id(&text, (uint32_t)id);
  text_centred(text, left, width, y, colour, scale);
}

float glyph_width(wchar16 code, float scale) {
  // Codes below 32 or past the width table count as zero wide, which also keeps the index inside
  // font_char_widths.
  return (code >= 32 && code < num_font_codes) ? font_char_widths[code] * scale : 0.0f;
}

int32_t chooser() {
  const int32_t c = game_globals.menu_player_count;
  return KVT_ASSERT_TEXT(c >= 1 && c <= max_clients, "menu_id < max_clients") ? c - 1 : -1;
}

void draw_race_class_strings(float w, float h) {
  const int32_t p = chooser();
  if (p < 0) return;
  const float s = ui_scale, scale = 1.5f * s, a = (h - 384 * s) / 2 + 32 * s, half = w / 2;
  const int32_t race = cc_looks[p].race;
  // Each race has two consecutive strings, the name and then the description: race 1 uses 3312 and
  // 3313. Any other race draws no text, not even that of the class.
  const int32_t race_id = race == 0 ? 3310 : race == 1 ? 3312 : -1;
  if (!KVT_ASSERT_TEXT(race_id != -1, "string_id != invalid_id")) return;
  id_centred(race_id, 0, half, a + 15 * s, yellow, scale);
  draw_wrapped_string(race_id + 1, 0.8f * half, a + 60 * s, light_grey, 0.1f * half, scale);
  const int32_t c = player_classes[p];
  id_centred(character_class_get_name_id(c), 0, half, a + 175 * s, yellow, scale);
  // The class description wraps like the race's: a whole line of it is wider than the left half
  // of a 1920-pixel window. The weapon line keeps its place below a one-line description and
  // moves down by the lines a longer one takes.
  const int32_t desc_id = character_class_get_desc_id(c);
  // The number of lines drawn is kept for placing the weapon line; a class without a description
  // counts as 0.
  const int32_t lines =
      desc_id != -1 ? draw_wrapped_string(desc_id, 0.8f * half, a + 220 * s, light_grey, 0.1f * half, scale) : 0;
  safestring line;
  safestring_create_from_id(&line, 1590);
  if (c >= 0 && c < 8) safestring_concat_from_id(&line, (uint32_t)class_weapon_ids[c]);
  // The first line is already part of the fixed offset. At ui_scale 1 a line takes 16 * 1.5 = 24
  // pixels, so a description of three lines moves the weapon line down by 48.
  const float extra_lines = lines > 1 ? (float)(lines - 1) : 0.0f;
  text_centred(line, 0, half, a + 265 * s + extra_lines * 16 * scale, light_grey, scale);
}

void draw_name_strings(float w, float h) {
  const int32_t p = chooser();
  if (p < 0) return;
  const float s = ui_scale, t = ui_scale_x3, scale = 2 * s, half = w / 2;
  id_centred(34, 0, half, (h - 18 * t) / 2 - 48 * s, white, scale);
  const safestring &name = player_names[p];
  const float nw = ui_font_pixel_strlen(&name, scale), x = (half - nw) / 2;
  ui_font_draw_string(x, h / 2 - 16 * s, &name, white, scale, true);
  // The cursor blinks by one bit of the tick count: 32 ticks shown, 32 ticks hidden. It follows
  // the name, with 4 pixels between them unless the name is empty.
  if (game_tick_count & 32u)
    draw_char(x + nw + (name.length > 0 ? 4 : 0), h / 2 - 16 * s, 159, grey, scale, true, false);
  if (st().cc_name_warning_timer > 0) id_centred(35, 0, half, h / 2 + 9 * t + 16 * s, red, scale);
}

void draw_style_strings(float w, float h) {
  const float s = ui_scale, scale = 1.5f * s, b = (h - 224 * s) / 2 + 24 * s, half = w / 2;
  // cc_style_index is a button position and must go through cc_style_order before it can index the
  // tables by style.
  const int32_t style = cc_style_order[st().cc_style_index];
  if (!KVT_ASSERT_TEXT(style >= 0 && style < 5, "string_id != invalid_id")) return;
  id_centred(style_name_ids[style], 0, half, b, style_colours[style], scale);
  const int32_t lines =
      draw_wrapped_string(style_name_ids[style] + 1, 0.8f * half, b + 36 * s, style_colours[style], 0.1f * half, scale);
  // Only styles 2 and 4 have a warning. It starts 36 scaled pixels down per description line,
  // though a line takes 24: at ui_scale 1, two lines at b + 36 and b + 60 put it at b + 108.
  const int32_t warning = style == 2 ? 1287 : style == 4 ? 1761 : -1;
  if (warning != -1) draw_wrapped_string(warning, 0.8f * half, b + 36 * s + lines * 36 * s, red, 0.1f * half, scale);
}

void draw_panel() {
  vro_model_reset_vertices(st().char_create_model);
  const float w = (float)view_w(), h = (float)view_h(), t = ui_scale_x3;
  // ui_add_polys collects into a shared vertex list, so the count is zeroed before the panel is
  // built and copied into this mode's model.
  num_ui_verts = 0;
  if (st().cc_page == cc_page_name) {
    const float x = (w / 2 - 200 * t) / 2, y = (h - 18 * t) / 2;
    ui_add_polys(x, y, x + 200 * t, y + 18 * t, &ui_uv_boxes[piece_name_panel], white);
  }
  // The frame's side is cut down to a multiple of 24 and centred in the right half. A view 1366
  // wide gives 614.7 / 24 = 25.6, cut to 25, so the side is 600.
  const float n = std::trunc(0.45f * w / 24), side = 24 * n;
  const float fx = (w / 2 - side) / 2 + w / 2, fy = (h - side) / 2;
  ui_add_polys(fx, fy, fx + side, fy + side, &ui_uv_boxes[piece_preview_frame], white);
  // Too many vertices for the model: the list is emptied and the page's texts are skipped as well.
  if (num_ui_verts > max_char_create_vertices) {
    KVT_ASSERT_TEXT(false, "num_ui_verts <= max_char_create_vertices");
    num_ui_verts = 0;
    return;
  }
  ui_copy_verts_to_model(st().char_create_model, max_char_create_vertices, "num_ui_verts <= max_char_create_vertices");
  switch (st().cc_page) {
    case cc_page_race_class:
      draw_race_class_strings(w, h);
      break;
    case cc_page_name:
      draw_name_strings(w, h);
      break;
    case cc_page_style:
      draw_style_strings(w, h);
      break;
    case cc_page_town:
      id_centred(game_globals.uses_shared_town ? 3360 : 3359, 0, w / 2, (h - 18 * t) / 2, yellow, 2 * ui_scale);
      break;
    default:
      break;
  }
}

void draw_player() {
  vro_model_reset_vertices(st().char_create_player_model);
  const float w = (float)view_w(), h = (float)view_h();
  // The figure is 32 units square with a whole number of pixels per unit. A view 1366 wide gives
  // 478.1 / 32 = 14.9, cut to m = 14 and a side of 448. It is then moved right by one unit and up
  // by four.
  const float m = std::trunc(0.35f * w / 32), side = 32 * m;
  const float x = (w / 2 - side) / 2 + w / 2 + m, y = (h - side) / 2 - 4 * m;
  // Picks the cell of the current idle frame; the remainder keeps the index within the idle
  // frames.
  const player_cell_uv &uv = player_cell_uvs[char_slot_first_idle_frame + st().cc_anim_frame % num_idle_frames];
  // Two triangles that share the diagonal from top left to bottom right. The array is sized by
  // max_ccplayer_vertices, the same limit the model was created with.
  const ui_vertex quad[max_ccplayer_vertices] = {{x, y, 0, 1, uv.ul, uv.vt, white},
                                                 {x, y + side, 0, 1, uv.ul, uv.vb, white},
                                                 {x + side, y + side, 0, 1, uv.ur, uv.vb, white},
                                                 {x, y, 0, 1, uv.ul, uv.vt, white},
                                                 {x + side, y + side, 0, 1, uv.ur, uv.vb, white},
                                                 {x + side, y, 0, 1, uv.ur, uv.vt, white}};
  vro_model_add_vertices(st().char_create_player_model, max_ccplayer_vertices, quad);
}

// State 0 is white on dark grey, 1 and 2 are black on white, and 3 replaces the caption with
// string 1526 in red. Back is drawn uncentred, so its background starts 8 pixels left of the text.
void cc_draw_text_button(const button_definition_data &b, int32_t state, bool centred) {
  const float s = ui_scale, scale = 2 * s;
  safestring caption;
  safestring_create_from_id(&caption, (uint32_t)(state == 3 ? 1526 : b.text_string_id));
  const uint32_t colour = state == 3 ? red : state != 0 ? black : white;
  const float tw = ui_font_pixel_strlen(&caption, scale);
  const float x = centred ? b.x + (b.width - tw) / 2 : (float)b.x, y = (float)b.y;
  const float left = centred ? (float)b.x : b.x - 8.0f;
  menu_add_quad(left, y - 2, left + b.width + 2, y + b.height + 2, state == 1 || state == 2 ? white : dark_grey);
  ui_font_draw_string(x, y, &caption, colour, scale, true);
  if (!controller_is_active()) return;
  // Compared by address, so the button must be passed as a reference into cc_buttons; a copy would
  // never be taken for Back. Back keeps its controller glyph in any state, while the others show
  // theirs only when not in state 0.
  const bool back = &b == &cc_buttons.back;
  if (state == 0 && !back) return;
  const safestring &glyph = back ? controller_back_glyph : controller_accept_glyph;
  ui_font_draw_string(left + b.width + 2 + 4, y - 2 * s, &glyph, state != 0 ? white : grey, scale, true);
}

void draw_cc_name_letter_button(const button_definition_data &b, int32_t state) {
  const int32_t k = b.button_id - ccbtn_name_letter_id_start;
  if (!KVT_ASSERT_TEXT(k >= 0, "index >= 0") ||
      !KVT_ASSERT_TEXT(k < num_name_letter_buttons, "index < num_name_letter_buttons"))
    return;
  const float scale = 2 * ui_scale;
  // Has to match the letter sum in cc_do_name_letter_add, or a key would add another letter than
  // it shows. Offset 1 is A, or a in lower case; the first and last keys use glyphs 145 and 147.
  wchar16 code = k == 0                             ? 145
                 : k == num_name_letter_buttons - 1 ? 147
                                                    : (wchar16)((st().cc_lower_case ? u'a' : u'A') + k - 1);
  const wchar16 text[2] = {code, 0};
  safestring caption;
  safestring_create(&caption, text);
  const float tw = ui_font_pixel_strlen(&caption, scale);
  menu_add_quad((float)b.x, b.y - 2.0f, b.x + b.width + 2.0f, b.y + b.height + 2.0f,
                state == 1 || state == 2 ? white : dark_grey);
  const bool key_glyph = k == 0 || k == num_name_letter_buttons - 1;
  ui_font_draw_string(b.x + (b.width - tw) / 2, (float)b.y, &caption, key_glyph || state == 0 ? white : black, scale,
                      true);
}

// Lists the current page's text buttons without Back and the letter keys, which are drawn
// separately. The look page is the longest, so out must hold num_look_buttons + 2 pointers.
int32_t page_buttons(button_definition_data **out) {
  switch (st().cc_page) {
    case cc_page_race_class:
      out[0] = &cc_buttons.race, out[1] = &cc_buttons.char_class, out[2] = &cc_buttons.race_class_ok;
      return 3;
    case cc_page_look:
      return look_page_buttons(out);
    case cc_page_name:
      out[0] = &cc_buttons.name_ok;
      return 1;
    case cc_page_style:
      out[0] = &cc_buttons.style, out[1] = &cc_buttons.style_ok;
      return 2;
    case cc_page_town:
      out[0] = &cc_buttons.town, out[1] = &cc_buttons.town_ok;
      return 2;
    default:
      return 0;
  }
}

void draw_cc_text_buttons() {
  menu_highlight_begin();
  int32_t back_state = ui_core_get_button_state(&cc_buttons.back);
  bool hovered = back_state == 1;
  cc_draw_text_button(cc_buttons.back, back_state, false);
  button_definition_data *page[num_look_buttons + 2];
  const int32_t n = page_buttons(page);
  for (int32_t i = 0; i < n; i++) {
    const int32_t state = ui_core_get_button_state(page[i]);
    hovered = hovered || state == 1;
    cc_draw_text_button(*page[i], state, true);
  }
  if (st().cc_page == cc_page_name && controller_is_active())
    for (const button_definition_data &b : cc_buttons.letter)
      draw_cc_name_letter_button(b, ui_core_get_button_state(&b));
  // With neither Back nor a page button in state 1, the last hovered button is forgotten. The
  // letter keys are not counted here.
  if (!hovered) st().char_create_hover_button_id = -1;
  menu_highlight_end();
}

void char_create_tick() {
  const int32_t before = st().cc_anim_timer--;
  // The decrement comes after the read, so 1 means the timer has just reached 0. Starting from 15,
  // the idle frame thus changes on every fifteenth call.
  if (before == 1) {
    st().cc_anim_timer = 15;
    st().cc_anim_frame = (st().cc_anim_frame + 1) % num_idle_frames;
  }
  if (st().cc_name_warning_timer > 0) st().cc_name_warning_timer--;
}

}  // namespace

void cc_draw_race_class_strings(float w, float h) { draw_race_class_strings(w, h); }

// Breaks a string into centred lines no wider than width and returns their number, which callers
// use to place what follows. It returns 0 for an id of -1 or an empty string. Lines are 16 * scale
// apart.
int32_t draw_wrapped_string(int32_t string_id, float width, float y, uint32_t colour, float x, float scale) {
  if (!KVT_ASSERT_TEXT(string_id != -1, "string_id != invalid_id")) return 0;
  safestring source, line;
  safestring_create_from_id(&source, (uint32_t)string_id);
  // Drop every '#' with the character after it.
  wchar16 text[max_string_size];
  int32_t n = 0;
  for (int32_t i = 0; i < source.length; i++) {
    if (source.text[i] == u'#') {
      i++;
      continue;
    }
    text[n++] = source.text[i];
  }
  int32_t lines = 0, start = 0;
  while (start < n) {
    float w = 0;
    int32_t end = start, last_blank = -1;
    // Takes characters while they fit and notes the last blank among them. With glyphs 10 wide and
    // a width of 40, "ab cd" stops before d, goes back to the blank and gives the lines "ab" and
    // "cd".
    while (end < n && w + glyph_width(text[end], scale) <= width) {
      if (text[end] == u' ') last_blank = end;
      w += glyph_width(text[end], scale);
      end++;
    }
    int32_t next = end;
    if (end < n) {
      // A blank at the very start does not count, since breaking there would give an empty line.
      // Without a usable blank the word is cut where the width ends.
      if (last_blank > start) {
        end = last_blank;
        // The blank at the break is dropped, so the next line starts with the following character.
        next = last_blank + 1;
      } else if (end == start) {
        end = next = start + 1;  // a glyph wider than the page still takes a line of its own
      }
    }
    wchar16 part[max_string_size];
    for (int32_t i = start; i < end; i++) part[i - start] = text[i];
    part[end - start] = 0;
    safestring_create(&line, part);
    text_centred(line, x, width, y + 16 * scale * lines, colour, scale);
    lines++;
    start = next;
  }
  return lines;
}

// Binds the mode's handlers in app_mode_table. The model handles start as invalid_id, until
// appmode_char_create_init creates the models.
void g_char_create_image_init() {
  app_mode_data &m = app_mode_table[appmode_char_create];
  m.enter = appmode_char_create_init;
  m.exit = appmode_char_create_exit;
  m.frame = appmode_char_create_frame;
  m.mouse_move = appmode_menu_mousemove;
  m.left_button = appmode_menu_lbutton;
  m.right_button = appmode_menu_rbutton;
  m.key_down = appmode_char_create_keydown;
  m.character = appmode_char_create_character;
  m.controller_axis = appmode_char_create_controller_axis;
  m.controller_button = appmode_char_create_controller_button;
  st().char_create_model = invalid_id;
  st().char_create_player_model = invalid_id;
  st().char_create_hover_button_id = -1;
}

void appmode_char_create_frame() {
  // Sampled before menu_frame_step, so the comparison shows whether that call advanced the clock.
  // char_create_tick runs at most once per frame, however many ticks have passed.
  const uint32_t ticks_before = game_tick_count;
  menu_frame_step();
  if (game_tick_count != ticks_before) char_create_tick();
  // The text list has to be reset before the panel and buttons add their strings, and ui_font_draw
  // has to follow the last of them. The cursor comes after the text.
  ui_font_reset();
  menu_common_draw_background(true);
  draw_panel();
  draw_player();
  draw_cc_text_buttons();
  debug_draw_overlay();
  ui_font_draw();
  ui_cursor_draw();
  vro_menu_render(menu_clear_colour);
}
