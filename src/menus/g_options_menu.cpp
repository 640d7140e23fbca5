// Options menu (app mode 4): entry and exit, the pages and their buttons and bars, the value rules,
// the apply step, Save and Back, and the mode's input handlers. Drawing is in g_options_draw.cpp,
// the key map page in g_options_keymap.cpp.
#include "menus/g_options_menu.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_overlay.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "menus/g_menu_common.h"
#include "menus/g_options_menu_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"

// Runs the options menu as a set of pages selected by options_page. Entry copies config into an
// edit copy and an entry copy. A value button or bar changes the edit copy, and options_apply
// passes it on to config at once, except for window mode and resolution, which wait for Save. Save
// stores the edit copy and makes it the new config and entry copy; Back on a sub page restores the
// entry copy, and both return to the top page. A page's buttons leave the ui core before those of
// the next page are added.
KVT_STATE int32_t options_page;
// The copy that the pages show and change. The key map page changes it without calling
// options_apply, so new bindings reach config only at Save.
KVT_STATE config_data options_edit_config;
// What Back returns to: config as it was on entry, replaced at each successful Save.
KVT_STATE config_data options_entry_config;
// True while a display setting differs from the entry copy; the graphics page then shows a notice.
KVT_STATE bool options_display_changed;
KVT_STATE int32_t options_display_mode_count;
// Position in display_modes from which the next resolution step starts.
KVT_STATE int32_t options_display_mode_index;
// Button that has the controller focus, null while there is none.
KVT_STATE button_definition_data *options_controller_button;
KVT_STATE button_definition_data *options_previous_button;
KVT_STATE options_graphics_data options_gfx;
KVT_STATE window_definition_data options_window;
KVT_STATE button_definition_data options_top_buttons[num_options_top_buttons];
// Filled without gaps: a bar row without a pad button takes no slot, so an index here is not
// always the row's index on the page.
KVT_STATE button_definition_data options_row_buttons[max_options_rows];
KVT_STATE int32_t options_row_button_count;
KVT_STATE button_definition_data options_save_button;
KVT_STATE button_definition_data options_back_button;
// Indexed by the bar numbers of the row tables. options_bar_changed recognises a bar by its
// address in this array.
KVT_STATE bar_definition_data options_bars[num_options_bars];

namespace {

// Back's wording on the top page and under the controller picture; pages with a Save button use
// string_back_page.
constexpr int32_t string_back_top = string_id_opt_back;
constexpr int32_t string_back_page = string_id_opt_cancel;
constexpr int32_t string_save = string_id_opt_save;

// clang-format off
const options_row graphics_rows[] = {
    {200, 1767, -1}, {201, 49, -1},  {207, 1956, options_bar_camera}, {203, 1778, -1},
    {208, 52, options_bar_gamma},    {205, 56, -1}, {206, 1768, -1},  {209, 4205, -1},
};
// An entry holds the button id, the label's text id and the bar index, with -1 for a row that has
// a value button instead. The order is that on screen.
const options_row sound_rows[] = {
    {215, 53, options_bar_music}, {216, 55, options_bar_sfx}, {217, 54, options_bar_combat},
};
const options_row gameplay_rows[] = {
    {220, 57, -1}, {221, 58, -1}, {222, 59, -1}, {223, 1771, -1}, {224, 1772, -1},
    {229, 3266, options_bar_map}, {225, 1777, -1}, {226, 2107, -1}, {227, 3265, -1}, {228, 3843, -1},
};
// clang-format on

const menu_controller_nav options_nav = {&options_controller_button, &options_back_button, &options_previous_button,
                                         true};

void play_click() { channel_play(sound_ui_click, 1.0f); }

// The two steps belong together: the pointer decides which bar is highlighted and the ui core is
// told about the same button.
void set_focus(button_definition_data *button) {
  options_controller_button = button;
  ui_core_button_set_controller_pos(button);
}

button_definition_data make_button(int32_t id, int32_t text_id, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Zeroed, so handlers and neighbours stay null until the caller sets them. Assigning the result
  // over an existing button wipes its links, which is why links are made afterwards.
  button_definition_data b{};
  b.window_id = options_window_id;
  b.text_string_id = text_id;
  b.popup_string_id = -1;
  b.button_id = id;
  b.x = x;
  b.y = y;
  b.width = width;
  b.height = height;
  return b;
}

}  // namespace

// ---- layout ----

int32_t options_round(float value) { return (int32_t)std::floor(value + 0.5f); }

options_layout options_get_layout() {
  return {menu_text_scale(), ui_scale, (float)menu_view_width(), (float)menu_view_height()};
}

const options_page_rows options_rows_of_page(int32_t page) {
  switch (page) {
    case options_page_graphics:
      return {graphics_rows, (int32_t)(sizeof graphics_rows / sizeof *graphics_rows)};
    case options_page_sound:
      return {sound_rows, (int32_t)(sizeof sound_rows / sizeof *sound_rows)};
    case options_page_gameplay:
      return {gameplay_rows, (int32_t)(sizeof gameplay_rows / sizeof *gameplay_rows)};
    default:
      // Pages without value rows get a count of 0, so loops over the rows do nothing and never
      // touch the null table.
      return {nullptr, 0};
  }
}

options_page_geometry options_page_geometry_of(int32_t page) {
  options_layout l = options_get_layout();
  options_page_geometry g{};
  int32_t rows = options_rows_of_page(page).count;
  if (page == options_page_gameplay) {
    // Picks one of two entries of ui_scale_metrics in place of the layout's text scale, so code
    // that places or draws this page has to take the scale from the geometry.
    g.s = l.u >= 1.0f ? ui_scale_metrics[1] : ui_scale_metrics[0];
    g.first_y = (float)(((int32_t)l.h - options_round(9 * 16 * g.s) - options_round(8 * 32 * l.u)) * 40 / 100);
    g.label_x = l.w / 2 - 256 * g.s;
  } else {
    g.s = l.s;
    // Centres the block of text lines of 16 with gaps of 32 between them. Three sound rows in a
    // view 768 high, with both scales at 1, start at (768 - 48 - 64) / 2 = 328.
    g.first_y = (l.h - rows * 16 * g.s - (rows - 1) * 32 * l.u) / 2;
    g.label_x = l.w / 2 - 192 * g.s;
  }
  g.pitch = 16 * g.s + 32 * l.u;
  g.button_x = l.w / 2;
  return g;
}

// ---- value rules ----

void options_step_window_mode(config_data *record, bool forward) {
  if (!KVT_ASSERT(record)) return;
  // Forward goes from windowed to borderless to fullscreen and round again, backward the other
  // way. fullscreen is looked at before borderless, so the next step is the same whether
  // fullscreen was reached with both flags set (forward) or with its own flag alone (backward).
  bool full = record->fullscreen, borderless = record->borderless;
  if (forward) {
    if (full) {
      record->fullscreen = false, record->borderless = false;
    } else if (borderless) {
      record->fullscreen = true, record->borderless = true;
    } else {
      record->borderless = true;
    }
  } else if (full) {
    record->fullscreen = false, record->borderless = true;
  } else if (borderless) {
    record->borderless = false;
  } else {
    record->fullscreen = true;
  }
}

void options_step_resolution(config_data *record, bool forward) {
  if (!KVT_ASSERT(record)) return;
  int32_t count = options_display_mode_count;
  if (count <= 0 || count > max_display_modes) return;  // no list: nothing to choose from
  int32_t index = options_display_mode_index + (forward ? 1 : -1);
  // Wraps at both ends: with five modes a forward step from 4 gives 0, and a backward step from 0
  // gives 4.
  if (index >= count) index = 0;
  if (index < 0) index = count - 1;
  options_display_mode_index = index;
  record->window_width = display_modes[index].x;
  record->window_height = display_modes[index].y;
  if (!forward) return;
  record->camera_dist = home_camera_dist(record->window_width, record->window_height);
}

// Answers 0 for a size that is not in the list as well, so stepping then starts from the first
// mode. The second loop limit keeps the search inside display_modes if the count should be larger.
int32_t options_display_mode_index_of(int32_t width, int32_t height) {
  for (int32_t i = 0; i < options_display_mode_count && i < max_display_modes; i++)
    if (display_modes[i].x == width && display_modes[i].y == height) return i;
  return 0;
}

// Cycles through 0, 1 and 2: forward from 2 gives 0, backward from 0 gives 2.
int32_t options_step_three(int32_t value, bool forward) {
  if (forward) return value + 1 == 3 ? 0 : value + 1;
  return value - 1 == -1 ? 2 : value - 1;
}

// The same cycle for four values: forward from 3 gives 0, backward from 0 gives 3.
int32_t options_step_map_mode(int32_t value, bool forward) {
  if (forward) return value == 3 ? 0 : value + 1;
  return value - 1 == -1 ? 3 : value - 1;
}

void options_apply() {
  // The next line replaces config as a whole, so the four fields for window mode and size are put
  // back from this copy. They reach config through Save only.
  config_data kept = config;
  config = options_edit_config;
  config.fullscreen = kept.fullscreen;
  config.borderless = kept.borderless;
  config.window_width = kept.window_width;
  config.window_height = kept.window_height;
  const config_data &e = options_edit_config, &a = options_entry_config;
  // Worked out anew from the entry copy at each call, so the flag clears once all five fields
  // match it again.
  options_display_changed = e.window_height != a.window_height || e.window_width != a.window_width ||
                            e.borderless != a.borderless || e.fullscreen != a.fullscreen || e.vsync != a.vsync;
}

float options_bar_value(int32_t bar) {
  const config_data &e = options_edit_config;
  switch (bar) {
    case options_bar_camera:
      return (e.camera_dist - 20.0f) / 21.5f;
    case options_bar_gamma:
      return (e.gamma - 0.8f) / 0.4f;
    case options_bar_music:
      return e.music_volume;
    case options_bar_sfx:
      return e.sfx_volume;
    case options_bar_combat:
      return e.combat_volume;
    case options_bar_map:
      return e.map_transparency;
    default:
      return 0.0f;
  }
}

// Writes the bar's position back to its setting and applies it. A bar that is none of those
// compared here, such as the key map's scroll bar, changes nothing and skips options_apply.
void options_bar_changed(bar_definition_data *bar) {
  if (!bar) return;
  float p = bar->bar_position;
  config_data &e = options_edit_config;
  if (bar == &options_bars[options_bar_camera])
    e.camera_dist = p * 21.5f + 20.0f;
  else if (bar == &options_bars[options_bar_gamma])
    e.gamma = p * 0.4f + 0.8f;
  else if (bar == &options_bars[options_bar_music])
    e.music_volume = p;
  else if (bar == &options_bars[options_bar_sfx])
    e.sfx_volume = p;
  else if (bar == &options_bars[options_bar_combat])
    e.combat_volume = p;
  else if (bar == &options_bars[options_bar_map])
    e.map_transparency = p;
  else
    return;
  options_apply();
}

// ---- button callbacks ----

// The on/off switches of the graphics and gameplay pages by button id.
struct options_toggle_row {
  int32_t button_id;
  bool config_data::*field;
};
const options_toggle_row options_toggle_rows[] = {
    {203, &config_data::vsync},        {206, &config_data::rain},
    {209, &config_data::bloom},        {220, &config_data::screen_shake},
    {221, &config_data::show_helm},    {222, &config_data::auto_walk_up_one},
    {223, &config_data::hp_bar},       {225, &config_data::always_show_item_names},
    {226, &config_data::pickup_seeds}, {227, &config_data::direction_dig},
};

// Answers a pointer into the given record, or null when the id is no switch. Caption and click
// both go through it, so they cannot disagree about which field a button stands for.
bool *options_toggle_field(config_data *record, int32_t button_id) {
  for (const options_toggle_row &row : options_toggle_rows)
    if (row.button_id == button_id) return &(record->*row.field);
  return nullptr;
}

// One step of a value button of the edit copy; false for an id that is no value button.
bool options_step_value(int32_t id, bool forward) {
  config_data &e = options_edit_config;
  // With two states a step is the same in both directions, so forward plays no part for a switch.
  if (bool *toggle = options_toggle_field(&e, id)) {
    *toggle = !*toggle;
    return true;
  }
  switch (id) {
    case 200:
      options_step_window_mode(&e, forward);
      return true;
    case 201:
      options_step_resolution(&e, forward);
      return true;
    case 205:
      e.quality_lighting = options_step_three(e.quality_lighting, forward);
      return true;
    case 224:
      e.map_mode = options_step_map_mode(e.map_mode, forward);
      return true;
    case 228:
      e.damage_numbers = options_step_three(e.damage_numbers, forward);
      return true;
    default:
      return false;
  }
}

void options_value_clicked(int32_t id, bool forward) {
  // The step itself happens inside this check, so KVT_ASSERT_TEXT has to evaluate its first
  // argument in all builds. An unknown id is neither applied nor answered with a click sound.
  if (!KVT_ASSERT_TEXT(options_step_value(id, forward), "value button id")) return;
  options_apply();
  play_click();
}

// On both pages a left click steps forward and a right click backward.
void options_gfx_toggle_left_click(int32_t id, bool) { options_value_clicked(id, true); }
void options_gfx_toggle_right_click(int32_t id, bool) { options_value_clicked(id, false); }
void options_gm_toggle_left_click(int32_t id, bool) { options_value_clicked(id, true); }
void options_gm_toggle_right_click(int32_t id, bool) { options_value_clicked(id, false); }

// ---- navigation ----

button_definition_data *options_button_navigate(button_definition_data *button, int32_t direction) {
  return menu_navigate_to_back(&options_nav, button, direction);
}

button_definition_data *options_controller_cancel_to_buttons(button_definition_data *, int32_t direction) {
  return menu_navigate_back_to_previous(&options_nav, direction, "options_previous_button != NULL");
}

// Navigation handler of a bar's pad button: it moves the bar instead of the focus and so answers
// no button.
button_definition_data *controller_bar(button_definition_data *button, int32_t direction) {
  int32_t bar = button ? options_bar_of_pad(button->button_id) : -1;
  if (!KVT_ASSERT_TEXT(bar != -1, "current_bar != NULL")) return nullptr;
  bar_definition_data *b = &options_bars[bar];
  // Starts from the setting in the edit copy and not from the bar's own position, so a value
  // changed elsewhere, such as the camera distance set by a resolution step, is taken into
  // account.
  float p = options_bar_value(bar);
  // Bit 4 lowers and bit 8 raises the bar by a twentieth of its range, which is 1.075 of camera
  // distance or 0.02 of gamma.
  if (direction & 4) p -= 0.05f;
  if (direction & 8) p += 0.05f;
  // A step past an end stops there: 0.98 + 0.05 becomes 1.
  b->bar_position = std::fmin(std::fmax(p, 0.0f), 1.0f);
  options_bar_changed(b);
  return nullptr;
}

// Answers -1 for ids of value buttons, which the drawing uses to tell them from pad buttons. The
// ids here have to agree with those of the bar rows in the tables above.
int32_t options_bar_of_pad(int32_t pad_id) {
  const int32_t pad_ids[num_options_bars] = {207, 208, 215, 216, 217, 229};  // in options_bar_id order
  for (int32_t bar = 0; bar < num_options_bars; bar++)
    if (pad_ids[bar] == pad_id) return bar;
  return -1;
}

// ---- pages ----

void options_setup_mm_buttons() {
  options_layout l = options_get_layout();
  int32_t width = options_round(256 * l.s), height = options_round(16 * l.s);
  float pitch = 16 * l.s + 32 * l.u;
  // Centres five captions and their four gaps. In a view 768 high with both scales at 1 the first
  // starts at 280 and the last, at 472, ends 280 above the bottom.
  float first = (l.h - 5 * 16 * l.s - 4 * 32 * l.u) / 2;
  const int32_t captions[num_options_top_buttons] = {1762, 1763, 1764, 1765, 3828};
  for (int32_t i = 0; i < num_options_top_buttons; i++) {
    button_definition_data &b = options_top_buttons[i];
    b = make_button(100 + i, captions[i], options_round((l.w - 256 * l.s) / 2), options_round(first + i * pitch), width,
                    height);
    b.on_left_click = options_mm_button_left_click;
    b.on_navigate = options_button_navigate;
    // Both directions are linked when the lower button has its turn. Setting its neighbour_up any
    // earlier would be undone by the make_button above.
    if (i > 0) b.neighbour_up = &options_top_buttons[i - 1], options_top_buttons[i - 1].neighbour_down = &b;
  }
  for (button_definition_data &b : options_top_buttons) ui_core_button_add(&b);
  // Without a controller no focus is set here and the mouse alone chooses.
  if (controller_is_active()) set_focus(&options_top_buttons[0]);
}

// Builds and registers Save below the given button, or with nothing above it when up is null. It
// uses scratch_string to measure the caption, so the previous content is lost.
void options_add_save_button(button_definition_data *up) {
  options_layout l = options_get_layout();
  safestring_create_from_id(&scratch_string, string_save);
  int32_t width = options_round(ui_font_pixel_strlen(&scratch_string, l.s) + 32);
  int32_t height = options_round(16 * l.s);
  // The width is that of the caption plus 32, and the lower edge ends 64 pixels above the bottom
  // of the view.
  options_save_button = make_button(options_save_button_id, string_save, options_round((l.w - width) / 2),
                                    options_round(l.h - 16 * l.s - 64), width, height);
  options_save_button.on_left_click = options_do_save;
  options_save_button.on_navigate = options_button_navigate;
  options_save_button.neighbour_up = up;
  ui_core_button_add(&options_save_button);
}

// Adds a sub page's rows (value buttons, and pad buttons with a controller), its bars and Save.
void options_setup_rows(int32_t page) {
  options_page_rows rows = options_rows_of_page(page);
  options_page_geometry g = options_page_geometry_of(page);
  options_layout l = options_get_layout();
  bool pads = controller_is_active();
  bool graphics = page == options_page_graphics;
  options_row_button_count = 0;
  button_definition_data *previous = nullptr;
  for (int32_t i = 0; i < rows.count; i++) {
    const options_row &r = rows.rows[i];
    int32_t y = options_round(g.first_y + i * g.pitch);
    // The bar lies in the middle of the 256 wide button column: with both scales at 1 it starts 28
    // to the right of the view's centre.
    if (r.bar != -1)
      ui_bar_set_definition(&options_bars[r.bar], true, options_round(l.w / 2 + (256 * g.s - 200 * l.u) / 2), y,
                            options_round(200 * l.u), options_round(26 * l.u), options_bar_value(r.bar));
    // Without a controller a bar is dragged with the mouse and needs no button. The sound page
    // then has no row buttons at all.
    if (r.bar != -1 && !pads) continue;
    button_definition_data &b = options_row_buttons[options_row_button_count++];
    b = make_button(r.button_id, -1, options_round(g.button_x), y, options_round(256 * g.s), options_round(16 * g.s));
    if (r.bar != -1) {
      // No click handlers here: the pad button exists to take the focus and pass directions to the
      // bar.
      b.on_navigate = controller_bar;
    } else {
      b.on_navigate = options_button_navigate;
      b.on_left_click = graphics ? options_gfx_toggle_left_click : options_gm_toggle_left_click;
      b.on_right_click = graphics ? options_gfx_toggle_right_click : options_gm_toggle_right_click;
    }
    // Linked to the last button made and not to the row before, because rows without a button are
    // skipped.
    b.neighbour_up = previous;
    if (previous) previous->neighbour_down = &b;
    previous = &b;
  }
  // Save is a global with a fixed address, so it can be linked here although
  // options_add_save_button fills it only further down.
  if (previous) previous->neighbour_down = &options_save_button;
  for (int32_t i = 0; i < options_row_button_count; i++) ui_core_button_add(&options_row_buttons[i]);
  options_back_button.text_string_id = string_back_page;
  options_add_save_button(previous);
  // On a page without row buttons there is nothing to focus, hence the count test.
  if (pads && options_row_button_count > 0) set_focus(&options_row_buttons[0]);
}

void options_setup_gfx_buttons() { options_setup_rows(options_page_graphics); }
void options_setup_snd_buttons() { options_setup_rows(options_page_sound); }
void options_setup_gm_buttons() { options_setup_rows(options_page_gameplay); }

// Runs after each rebuild of the key map's buttons, as the links of the old ones are gone. At
// scroll 0 the first button gets the focus and is linked with Save in both directions; further
// down Save has no button above it.
void options_link_keymap_to_save() {
  button_definition_data *first = options_keymap_button_count > 0 ? &options_keymap_buttons[0] : nullptr;
  if (!controller_is_active()) return;
  if (options_keymap_scroll == 0 && first) {
    set_focus(first);
    first->neighbour_down = &options_save_button;
    first->on_navigate = options_button_navigate;
    options_save_button.neighbour_up = first;
  } else {
    options_save_button.neighbour_up = nullptr;
  }
}

void options_open_keymap() {
  options_keymap_scroll = 0;
  // Has to be 0 before the setup below, which appends to the array.
  options_keymap_button_count = 0;
  options_keymap_waiting = -1;
  options_keymap_warning = 0;
  options_setup_keymap_buttons();
  options_back_button.text_string_id = string_back_page;
  // This builds Save anew and so wipes the neighbour_up that the setup may just have given it,
  // which is why the first button is passed once more.
  options_add_save_button(options_keymap_button_count > 0 ? &options_keymap_buttons[0] : nullptr);
}

void options_mm_button_left_click(int32_t id, bool) {
  if (!KVT_ASSERT(id >= 100 && id <= 104)) return;
  // The five top buttons go first. Back is not among them and stays registered across the page
  // changes.
  for (button_definition_data &b : options_top_buttons) ui_core_button_remove(&b);
  switch (id) {
    case 100:
      options_setup_gfx_buttons(), options_page = options_page_graphics;
      break;
    case 101:
      options_setup_snd_buttons(), options_page = options_page_sound;
      break;
    case 102:
      options_setup_gm_buttons(), options_page = options_page_gameplay;
      break;
    case 103:
      options_open_keymap(), options_page = options_page_keymap;
      break;
    default:
      // The controller picture has Back as its only button, so its navigation handler is taken
      // away until options_return_to_top restores it.
      options_back_button.on_navigate = nullptr;
      options_back_button.text_string_id = string_back_top;
      if (controller_is_active()) set_focus(&options_back_button);
      ui_core_refresh_mouse();
      options_page = options_page_controller;
      break;
  }
}

// Removes the current sub page's buttons and Save, and shows the top page again.
void options_return_to_top() {
  for (int32_t i = 0; i < options_row_button_count; i++) ui_core_button_remove(&options_row_buttons[i]);
  options_row_button_count = 0;
  options_remove_keymap_buttons();
  options_keymap_waiting = -1;
  // The controller page adds no Save button, so there is none to remove. The test needs the old
  // page, which is one reason why options_page changes last.
  if (options_page != options_page_controller) ui_core_button_remove(&options_save_button);
  // Puts back the handler that the controller page took away; for the other pages it is already
  // this one.
  options_back_button.on_navigate = options_controller_cancel_to_buttons;
  options_back_button.text_string_id = string_back_top;
  // A bar held at this moment belongs to the page being left; without the reset it would stay
  // grabbed on the top page.
  if (scroll_nub_selected[ui_core_get_client_id()]) scroll_nub_selected[ui_core_get_client_id()] = nullptr;
  options_setup_mm_buttons();
  ui_core_refresh_mouse();
  options_page = options_page_top;
}

void options_do_save(int32_t id, bool) {
  if (!KVT_ASSERT(id == options_save_button_id)) return;
  if (options_page == options_page_keymap) {
    // On a missing key the page stays open and neither the file nor config is touched.
    if (!options_keymap_check_before_save()) return;
    // Needs the old config to notice a change, and may still set direction_dig in the edit copy,
    // so it runs before both the file save and the assignment to config.
    options_keymap_apply_controller_switch();
  }
  config_file_save(&options_edit_config);
  options_display_changed = false;
  // Copies the whole record, window mode and resolution included, which options_apply holds back.
  config = options_edit_config;
  // From now on Back returns to what was just saved.
  options_entry_config = options_edit_config;
  options_return_to_top();
}

void options_do_cancel(int32_t id, bool) {
  if (!KVT_ASSERT(id == options_cancel_button_id)) return;
  // Nothing has to be undone here: both ways out of a page with settings leave the edit and entry
  // copies equal.
  if (options_page == options_page_top) {
    next_app_mode = appmode_main_menu;
    return;
  }
  // Back undoes the page: the edit copy returns to the entry values and so does what the apply
  // step had already put into config.
  options_edit_config = options_entry_config;
  // Also clears options_display_changed, because the two copies match again.
  options_apply();
  options_return_to_top();
}

// ---- the mode ----

void g_options_menu_image_init() {
  // Once these handlers are in the table, the mode is driven through them alone; the right button
  // goes to the handler shared by the menus.
  app_mode_data &m = app_mode_table[appmode_options];
  m.enter = appmode_options_init;
  m.exit = appmode_options_exit;
  m.frame = appmode_options_frame;
  m.mouse_move = appmode_options_mousemove;
  m.left_button = appmode_options_lbutton;
  m.right_button = appmode_menu_rbutton;
  m.wheel = appmode_options_mousewheel;
  m.key_down = appmode_options_keydown;
  m.controller_axis = appmode_options_controller_axis;
  m.controller_button = appmode_options_controller_button;
  // Marks the graphics as not created; draw_options tests two of these ids before it uses them.
  options_gfx = {invalid_id, invalid_id, invalid_id, invalid_id};
  options_keymap_waiting = -1;
}

void options_create_graphics() {
  vro_model_safe_new(&options_gfx.bar_model, ui_gfx.ui_material, max_ui_verts);
  // Texture, material and model are made in this order because each takes the id of the one
  // before.
  vro_texture_safe_new(&options_gfx.controller_texture, "ui_gfx\\xbox_controller.rz6");
  vro_material_safe_new(&options_gfx.controller_material, material_type_ui, options_gfx.controller_texture,
                        menu_common_layer);
  vro_model_safe_new(&options_gfx.controller_model, options_gfx.controller_material, max_controller_vertices);
}

void appmode_options_init() {
  options_page = options_page_top;
  // Both copies start equal to config, so Back without a change leaves everything as it was.
  options_edit_config = config;
  options_entry_config = config;
  options_row_button_count = 0;
  options_keymap_button_count = 0;
  options_keymap_waiting = -1;
  options_controller_button = nullptr;
  options_previous_button = nullptr;
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  menu_common_gfx_init();
  if (controller_is_active()) controller_set_left_mode(left_mode_interface_steps);
  options_create_graphics();
  options_layout l = options_get_layout();
  // One window over the whole view; the buttons of this mode all carry its id.
  options_window = {options_window_id, 0, 0, (int32_t)l.w, (int32_t)l.h, nullptr};
  ui_core_window_add(&options_window);
  options_setup_mm_buttons();
  int32_t back_height = options_round(16 * l.s);
  // Back's lower edge ends 96 pixels above the bottom of the view.
  options_back_button = make_button(options_cancel_button_id, string_back_top, 32, (int32_t)l.h - back_height - 96,
                                    options_round(80 * l.s), back_height);
  options_back_button.on_left_click = options_do_cancel;
  options_back_button.on_navigate = options_controller_cancel_to_buttons;
  ui_core_button_add(&options_back_button);
  options_display_changed = false;
  ui_core_refresh_mouse();
  // The list has to be made before the lookup below, which searches only as many entries as this
  // count allows.
  options_display_mode_count = vro_create_display_mode_list();
  options_display_mode_index = options_display_mode_index_of((int32_t)l.w, (int32_t)l.h);
  // Passes on the present cursor position once, so the ui core knows it before the mouse first
  // moves.
  ivector2d cursor = cursor_get_position(ui_core_get_client_id());
  ui_core_mousemove(cursor.x, cursor.y);
}

void appmode_options_exit() {
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  menu_common_gfx_free();
  // Freed against the order of creation: the models first, then the material they use, then the
  // texture under it.
  vro_model_safe_free(&options_gfx.bar_model);
  vro_model_safe_free(&options_gfx.controller_model);
  vro_material_safe_free(&options_gfx.controller_material);
  vro_texture_safe_free(&options_gfx.controller_texture);
  // This table outlives the mode, so a bar still held on leaving must not stay selected.
  scroll_nub_selected[ui_core_get_client_id()] = nullptr;
}

void appmode_options_frame() {
  uint32_t step_before = game_tick_count;
  menu_frame_step();
  // Counts game steps and not frames, so the warning does not vanish faster at a higher frame
  // rate. It drops by one at most per frame.
  if (game_tick_count != step_before && options_keymap_warning > 0) options_keymap_warning--;
  draw_options();
}

// The bars of the current page (the key map's scroll bar included).
int32_t options_page_bars(bar_definition_data **out) {
  int32_t n = 0;
  // The scroll bar is in no row table, so the key map page is handled on its own.
  if (options_page == options_page_keymap) {
    out[n++] = &options_keymap_bar;
    return n;
  }
  // Pages without rows write nothing and answer 0.
  options_page_rows rows = options_rows_of_page(options_page);
  for (int32_t i = 0; i < rows.count; i++)
    if (rows.rows[i].bar != -1) out[n++] = &options_bars[rows.rows[i].bar];
  return n;
}

void appmode_options_mousemove(int x, int y, unsigned) {
  // Mouse movement is ignored while a controller is active.
  if (controller_is_active()) return;
  cursor_set_position(x, y);
  ui_core_refresh_mouse();
  uint32_t client = ui_core_get_client_id();
  ivector2d cursor = cursor_get_position(client);
  if (!ui_bar_mousemove(cursor.x, cursor.y)) return;
  bar_definition_data *dragged = scroll_nub_selected[client];
  if (dragged == &options_keymap_bar) {
    // Rounds to the nearest scroll position. The comparison below saves a rebuild of the buttons
    // while the nub moves within the same position.
    int32_t scroll = (int32_t)std::floor(dragged->bar_position * options_keymap_max_scroll + 0.5f);
    if (scroll != options_keymap_scroll) options_keymap_set_scroll(scroll);
  } else {
    options_bar_changed(dragged);
  }
}

void appmode_options_lbutton(bool down, unsigned flags) {
  uint32_t client = ui_core_get_client_id();
  if (!down) {
    // Letting go of the button ends a drag, wherever the cursor is.
    scroll_nub_selected[client] = nullptr;
    ui_core_lbutton(false, (int32_t)flags);
    return;
  }
  ui_core_lbutton(true, (int32_t)flags);
  scroll_nub_selected[client] = nullptr;
  // Larger than any page needs; the sound page fills the most places, three.
  bar_definition_data *bars[num_options_bars + 1];
  int32_t n = options_page_bars(bars);
  ivector2d cursor = cursor_get_position(client);
  for (int32_t i = 0; i < n; i++) ui_bar_check_nub_is_selected(bars[i], cursor.x, cursor.y);
}

void appmode_options_mousewheel(int amount) {
  if (options_page != options_page_keymap) return;
  // Needs no limits of its own, since options_keymap_set_scroll keeps the position in range.
  options_keymap_set_scroll(options_keymap_scroll + (amount > 0 ? 1 : -1));
}

void appmode_options_keydown(unsigned key) {
  if (options_page == options_page_keymap) {
    // Asked first, so that while an option waits for a key, the arrow keys and F1 are bound to it
    // instead of scrolling the list or switching the overlay.
    if (options_keymap_take_key((int32_t)key)) return;
    if (key == (unsigned)sdl_key_up) return options_keymap_set_scroll(options_keymap_scroll + 1);
    if (key == (unsigned)sdl_key_down) return options_keymap_set_scroll(options_keymap_scroll - 1);
  }
  if (key == (unsigned)sdl_key_f1) debug_overlay = !debug_overlay;
}

// Both controller handlers work through options_nav. It holds the addresses of the focus pointers
// and not their values, so the shared menu code sees each change of focus made here.
void appmode_options_controller_axis(int axis, int value) { menu_nav_controller_axis(&options_nav, axis, value); }

void appmode_options_controller_button(bool pressed, int sdl_button) {
  menu_nav_controller_button(&options_nav, pressed, sdl_button);
}
