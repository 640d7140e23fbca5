// What the network menu needs from the game (mod_net_menu_game): the app modes, the front end's
// frame and text, the character slots and their portraits, the loading screen, saves and the
// message log.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "game/g_game.h"
#include "game/g_loading.h"
#include "game/g_save_load.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_model.h"
#include "gfx/vro_present.h"
#include "menus/g_char_select.h"
#include "menus/g_char_slot.h"
#include "menus/g_main_menu.h"
#include "menus/g_menu_common.h"
#include "mod_net_menu.h"
#include "player/g_player_gfx.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_messages.h"
#include "units/g_character_class.h"
#include "units/unit_defs.h"

namespace {

// Look fields character creation does not offer (equipment looks and the like) may hold any small
// id a played character wears.
constexpr int32_t worn_look_low = -1, worn_look_high = 1023;
// Positions of the look fields in the limit arrays that character_limits fills. They have to agree
// with the field order of player_look_data, whose bytes slot_summary copies out unchanged.
constexpr int look_skin = 0, look_hair_colour = 1, look_sex = 2, look_head = 3, look_hair = 4, look_overlay = 5;
constexpr int look_race = 22;

// True while the loading screen's graphics exist: loading() makes them on its first call and
// loading_free() releases them.
bool loading_up = false;

// The List's front end: the screen's window (as the hand-over screen has), the two buttons of each
// visible row (its portrait frame and its game panel) then Refresh and Back, and the model the
// frames and panels are drawn with.
constexpr int32_t piece_slot_box = 193, piece_portrait_frame = 127, piece_slot_highlight = 171;
// Must hold all the pieces of one frame: draw_list adds up to three per row, the portrait frame,
// the box and the highlight.
constexpr int max_list_vertices = 512;
window_definition_data list_window;
// Row r uses entries 2r and 2r + 1; Back and then Refresh follow the last row, at 10 and 11 with
// five rows. Buttons are added, queried and removed by the address of their entry here, so entries
// must not move while they are added.
button_definition_data list_button[mod_net_menu_list_button_count];
// Tells whether the entries of list_button are registered with the interface core at the moment.
bool buttons_added = false;
// Exists only while the List is open: list_buttons makes it and frees it.
uint32_t ui_model = invalid_id;

// The menu's own looks (its click, the clouds its screen lays out) draw from the game's random
// source like every front-end screen; they put the sequence back, so that passing through the menu
// changes no world: Single player from it draws exactly what the main menu's Play did.
class random_kept {
 public:
  random_kept() : state(KVT_native_rand_state()) {}
  // Runs at the end of the scope, so the sequence is put back on whichever path the function
  // leaves.
  ~random_kept() { KVT_native_rand_restore(state); }
  // A copy would put the saved state back a second time, perhaps after later draws that should
  // count.
  random_kept(const random_kept &) = delete;
  random_kept &operator=(const random_kept &) = delete;

 private:
  uint32_t state;
};

int32_t app_mode() { return current_app_mode; }
// Only records the wish, the mode does not change inside this call; compare play_slot, which
// switches at once.
void set_pending(int32_t mode) { next_app_mode = mode; }

// The saved random state comes first, so that it covers all the set-up below. The menu's own enter
// comes last, when the interface core, font, cursor and window are ready for it.
void enter() {
  random_kept kept;
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  menu_common_gfx_init();
  list_window = window_definition_data{handover_window_id, 0, 0, menu_view_width(), menu_view_height(), nullptr};
  ui_core_window_add(&list_window);
  // The core has just been set up afresh, so buttons from an earlier visit are forgotten and not
  // removed.
  buttons_added = false;
  mod_net_menu_enter();
}

// The menu leaves first, while the interface core that list_buttons works on is still there.
void exit_mode() {
  mod_net_menu_exit();
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  menu_common_gfx_free();
}

void bind_mode() {
  app_mode_data &m = app_mode_table[appmode_net_menu];
  // Clears the whole row first, so events without a handler below, such as the right button, stay
  // null.
  m = app_mode_data{};
  m.enter = enter;
  m.exit = exit_mode;
  m.frame = mod_net_menu_frame;
  m.mouse_move = mod_net_menu_mouse_move;
  m.left_button = mod_net_menu_left_button;
  m.wheel = mod_net_menu_wheel;
  m.key_down = mod_net_menu_key_down;
  m.character = mod_net_menu_character;
  m.controller_axis = mod_net_menu_controller_axis;
  m.controller_button = mod_net_menu_controller_button;
}

// Wrapped in random_kept so that the number of clicks made in the menu leaves no trace in the
// game's random sequence.
void play_sound(int32_t id) {
  random_kept kept;
  channel_play((uint32_t)id, 1.0f);
}

// The List's geometry from the character selection's slot frame (24 interface units square, rows 28
// apart): the frame, a wider panel beside it, Back and Refresh under the five rows.
struct list_geometry {
  float left, top, frame, gap, panel, pitch, button_w, button_h, buttons_y;
};

// Recomputed from the current view and scales on each call, so the buttons and the drawing agree.
// With ui_scale_x3 at 1, five rows and a 640 by 480 view: frame, gap and panel take 24 + 4 + 208 =
// 236, so left is 202; the rows take 140, so top is 170 and the buttons sit at 170 + 140 + 8 =
// 318.
list_geometry geometry() {
  list_geometry g = {};
  const float t = ui_scale_x3, m = menu_text_scale(), w = (float)menu_view_width(), h = (float)menu_view_height();
  g.frame = 24.0f * t;
  g.gap = 4.0f * t;
  g.panel = 208.0f * t;
  g.pitch = 28.0f * t;
  g.left = std::floor((w - (g.frame + g.gap + g.panel)) / 2.0f);
  // Centres the rows, but never above 22% of the height, which keeps them under the title at 16%.
  // In a view 240 high with rows of 28, centring gives 50 and the limit 52.8, so top is 52.
  g.top = std::floor(std::max(0.22f * h, (h - (float)mod_net_menu_visible_rows * g.pitch) / 2.0f));
  // Adding a half before the floor rounds to the nearest whole pixel.
  g.button_w = std::floor(64.0f * m + 0.5f);
  g.button_h = std::floor(16.0f * m + 0.5f);
  g.buttons_y = g.top + (float)mod_net_menu_visible_rows * g.pitch + 8.0f * t;
  return g;
}

void list_press(int32_t id, bool) { mod_net_menu_list_button(id); }
void list_over(int32_t id) { mod_net_menu_list_hover(id); }

// The button serves only as a hit area: it gets no string ids, because draw_list draws the labels
// itself.
void set_list_button(button_definition_data &b, int32_t id, float x, float y, float w, float h) {
  b = button_definition_data{};
  b.window_id = handover_window_id;
  b.text_string_id = -1;
  b.popup_string_id = -1;
  b.button_id = id;
  // The casts cut off fractions, so the hit area can lie up to a pixel left of or above the drawn
  // piece.
  b.x = (int32_t)x;
  b.y = (int32_t)y;
  b.width = (int32_t)w;
  b.height = (int32_t)h;
  b.on_left_click = list_press;
  b.on_mouse_over = list_over;
}

// Rebuilds the buttons from nothing on each call. A negative count closes the List and frees its
// model; zero still leaves Back and Refresh.
void list_buttons(int rows) {
  if (buttons_added)
    for (button_definition_data &b : list_button)
      if (b.button_id != 0) ui_core_button_remove(&b);
  buttons_added = false;
  // Clears every entry, since id 0 marks an unused one: with two rows shown, the entries of the
  // other rows must not be added below.
  for (button_definition_data &b : list_button) b = button_definition_data{};
  if (rows < 0) {
    if (ui_model != invalid_id) vro_model_safe_free(&ui_model);
    return;
  }
  // Made once when the List opens and kept through later calls that only change the number of
  // rows.
  if (ui_model == invalid_id) vro_model_safe_new(&ui_model, ui_gfx.ui_material, max_list_vertices);
  const list_geometry g = geometry();
  // Keeps the row entries from running over those of Back and Refresh, which stand right behind
  // the last visible row.
  rows = std::min(rows, mod_net_menu_visible_rows);
  for (int row = 0; row < rows; row++) {
    const float y = g.top + (float)row * g.pitch;
    // Two buttons per row with ids of their own, so that the menu can tell the frame from the
    // panel; the row number is added to each base id.
    set_list_button(list_button[2 * row], mod_net_menu_frame_button + row, g.left, y, g.frame, g.frame);
    set_list_button(list_button[2 * row + 1], mod_net_menu_panel_button + row, g.left + g.frame + g.gap, y, g.panel,
                    g.frame);
  }
  const float right = g.left + g.frame + g.gap + g.panel;
  set_list_button(list_button[2 * mod_net_menu_visible_rows], mod_net_menu_back_button, g.left, g.buttons_y, g.button_w,
                  g.button_h);
  // Refresh ends flush with the panels' right edge, while Back starts at the frames' left edge.
  set_list_button(list_button[2 * mod_net_menu_visible_rows + 1], mod_net_menu_refresh_button, right - g.button_w,
                  g.buttons_y, g.button_w, g.button_h);
  for (button_definition_data &b : list_button)
    if (b.button_id != 0) ui_core_button_add(&b);
  buttons_added = true;
  // The buttons have changed under a pointer that may be at rest, so what it is over is worked out
  // again without waiting for a move.
  ui_core_refresh_mouse();
}

// The position is stored first because the refresh takes no coordinates of its own.
void ui_mouse_move(int x, int y) {
  cursor_set_position(x, y);
  ui_core_refresh_mouse();
}

void ui_left_button(bool down) { ui_core_lbutton(down, 0); }

bool hovered(int32_t id) {
  // Unregistered entries have no state worth asking for.
  if (!buttons_added) return false;
  for (const button_definition_data &b : list_button)
    if (b.button_id == id) return ui_core_get_button_state(&b) > 0;
  return false;
}

void single_player() { mm_do_play(mmbtn_play_id, false); }

// Slots count from 1: slot 3 is file number 3 but character_slots[2]. Answers 0 with a blank
// summary when the slot is out of range or its save file cannot be opened, and 1 when the summary
// is filled.
int slot_summary(int slot, lobby_character *out) {
  *out = lobby_character{};
  if (slot < 1 || slot > num_character_slots) return 0;
  char file[160];
  snprintf(file, sizeof file, "native_appdata/Mirrowdel Games/Cinderdeep/kvtc_%u.sav", (unsigned)slot);
  // Opened only to learn whether the save exists; the details come from the slot table in memory.
  FILE *f = fopen(file, "rb");
  if (!f) return 0;
  fclose(f);
  const character_slot_data &r = character_slots[slot - 1];
  snprintf(out->name, sizeof out->name, "%.31s", r.name);
  out->level = r.level;
  out->character_class = r.char_class;
  out->race = r.look.race;
  out->style = r.game_style;
  // The raw copy below is right only while both sizes agree, so a change to the look's layout
  // stops the build here.
  static_assert(sizeof(player_look_data) == lobby_look_bytes);
  memcpy(out->look, &r.look, lobby_look_bytes);
  return 1;
}

void character_limits(lobby_character_limits *out) {
  *out = lobby_character_limits{};
  out->classes = num_character_class_definitions;
  // Every field first gets the wide range; the fields that creation offers are narrowed further
  // down.
  for (int i = 0; i < lobby_look_fields; i++) {
    out->look_low[i] = worn_look_low;
    out->look_high[i] = worn_look_high;
  }
  // The counts creation offers, the largest over both sexes and races.
  int32_t skin = 1, hair_colour = 1, head = 1, hair = 1, overlay = 0;
  // The limits are checked per field, without regard to sex or race, so each must admit the most
  // generous combination.
  for (int sex = 0; sex < num_sexes; sex++)
    for (int race = 0; race < 2; race++) {
      player_look_data look = {};
      look.sex = sex;
      look.race = race;
      skin = std::max(skin, plrgfx_get_num_skin_colors(&look));
      hair_colour = std::max(hair_colour, plrgfx_get_num_hair_colors(&look));
      head = std::max(head, plrgfx_get_num_head_choices(&look));
      hair = std::max(hair, plrgfx_get_num_hair_choices(&look));
      overlay = std::max(overlay, plrgfx_get_num_overlay_choices(&look));
    }
  // The two lists run in parallel: entry i of one belongs to entry i of the other.
  const int32_t counts[] = {skin, hair_colour, num_sexes, head, hair};
  const int fields[] = {look_skin, look_hair_colour, look_sex, look_head, look_hair};
  for (int i = 0; i < 5; i++) {
    out->look_low[fields[i]] = 0;
    // A count of n allows the values 0 to n - 1: four heads give 0 to 3. The counts start at 1, so
    // the upper limit is never below 0.
    out->look_high[fields[i]] = counts[i] - 1;
  }
  // The overlay may also be absent, which is -1. With no overlays on offer both limits are -1, and
  // only that value fits.
  out->look_low[look_overlay] = -1;
  out->look_high[look_overlay] = overlay - 1;
  out->look_low[look_race] = 0;
  out->look_high[look_race] = 1;
}

// The character selection is entered as a mode: the screen shown (the menu, or the main menu after a
// session) frees the front end's graphics that the selection's set-up makes again, and the
// selection's own exit frees its graphics when the chosen slot's game starts.
void play_slot(int slot) {
  game_globals.menu_player_count = game_globals.menu_total_players = 1;
  // Switches at once and not through next_app_mode, because the selection on the next line needs
  // the mode's set-up done.
  set_app_mode(appmode_char_select);
  // Slot buttons are numbered from 100, so slot 1 becomes 100.
  cs_do_select(99 + slot);
}

void loading(int progress) {
  // Progress calls come repeatedly, so only the first one makes the graphics.
  if (!loading_up) loading_gfx_new();
  loading_up = true;
  loading_progress = progress;
  loading_draw();
}

// Does nothing when the loading screen was never shown or is already freed.
void loading_free() {
  if (loading_up) loading_gfx_free();
  loading_up = false;
}

void save_game() { game_save(true, true); }

void message_line(const char *text, uint32_t colour) {
  safestring s;
  safestring_create_from_char(&s, text);
  ui_message_add_str(&s, colour, 0);
}

// Measures at the scale that draw uses for its plain lines; the two must change together, or a
// text fitted by this width would no longer fit on screen.
float text_width(const char *text) {
  safestring s;
  safestring_create_from_char(&s, text);
  return ui_font_pixel_strlen(&s, menu_text_scale() + 0.6f);
}

// Null and empty texts draw nothing, so callers can pass optional lines as they are. A text 200
// wide in a view of 640 starts at 220.
void centred(const char *text, float y, uint32_t colour, float scale) {
  if (!text || !text[0]) return;
  safestring s;
  safestring_create_from_char(&s, text);
  float w = ui_font_pixel_strlen(&s, scale);
  ui_font_draw_string(((float)menu_view_width() - w) / 2.0f, y, &s, colour, scale, true);
}

// Centres inside a box and not in the view: a text 108 wide in a box 208 wide at 230 starts at
// 280. A text wider than the box sticks out equally on both sides.
void text_at(const safestring &s, float left, float width, float y, uint32_t colour, float scale) {
  ui_font_draw_string(left + (width - ui_font_pixel_strlen(&s, scale)) / 2.0f, y, &s, colour, scale, true);
}

void text_at(const char *text, float left, float width, float y, uint32_t colour, float scale) {
  if (!text || !text[0]) return;
  safestring s;
  safestring_create_from_char(&s, text);
  text_at(s, left, width, y, colour, scale);
}

// Adds to the shared interface vertices; nothing shows until draw_list copies them into ui_model.
void piece(int32_t id, float x0, float y0, float x1, float y1) {
  ui_add_polys(x0, y0, x1, y1, &ui_uv_boxes[id], mod_net_menu_white);
}

// The host's character's line: "Level n", the race and the class.
void character_line(const lobby_character &c, safestring &s) {
  safestring_create_from_id(&s, 20);
  safestring_concat_int(&s, c.level);
  safestring_concat_charstr(&s, " ");
  safestring_concat_from_id(&s, c.race != 0 ? 3312 : 3310);
  safestring_concat_charstr(&s, " ");
  safestring_concat_from_id(&s, (uint32_t)character_class_get_name_id(c.character_class));
}

// Works in two layers: the frames and panels are gathered in the shared vertex buffer and copied
// to ui_model in one go, while the texts go to the font as they are met.
void draw_list(const mod_net_menu_view &v) {
  const list_geometry g = geometry();
  // The rows' texts at the character selection's slot text size, three lines to a frame's height.
  const float scale = menu_text_scale(), small = ui_scale, step = 19.0f * ui_scale;
  const float panel_left = g.left + g.frame + g.gap, w = (float)menu_view_width();
  num_ui_verts = 0;
  for (int row = 0; row < v.rows; row++) {
    const float y = g.top + (float)row * g.pitch;
    piece(piece_portrait_frame, g.left, y, g.left + g.frame, y + g.frame);
    piece(piece_slot_box, panel_left, y, panel_left + g.panel, y + g.frame);
    // The highlight follows the keyboard or controller row as well as the mouse over either of the
    // row's two buttons.
    if (row == v.hot_row || hovered(mod_net_menu_frame_button + row) || hovered(mod_net_menu_panel_button + row))
      piece(piece_slot_highlight, panel_left, y, panel_left + g.panel, y + g.frame);
    const float first = y + 0.1f * g.frame;
    // The middle of the three lines, for a row with no portrait. A row with a character puts its
    // name there and the class line below, and moves the row's own text up to the first line.
    float text_y = first + step;
    if (v.row_portrait[row] && v.row_character[row]) {
      // The portrait's model holds one frame's picture.
      if (character_slots[row].model_id != invalid_id) vro_model_reset_vertices(character_slots[row].model_id);
      // Relies on portrait() having built this row's graphics beforehand.
      char_slot_draw_character(row, g.left, y);
      char name[40];
      snprintf(name, sizeof name, "%.31s", v.row_character[row]->name);
      safestring line;
      character_line(*v.row_character[row], line);
      text_at(name, panel_left, g.panel, first + step, mod_net_menu_white, small);
      text_at(line, panel_left, g.panel, first + 2.0f * step, mod_net_menu_white, small);
      text_y = first;
    } else {
      // Without a character to show, the host's text takes the empty portrait frame.
      text_at(v.row_host[row], g.left, g.frame, first + step, mod_net_menu_grey, small);
    }
    text_at(v.row_text[row], panel_left, g.panel, text_y, v.row_colour[row], small);
  }
  if (ui_model != invalid_id) {
    vro_model_reset_vertices(ui_model);
    ui_copy_verts_to_model(ui_model, max_list_vertices, "num_ui_verts <= max_list_vertices");
  }
  // Empties the shared buffer after the copy, so that later users do not find the List's pieces in
  // it.
  num_ui_verts = 0;
  // An empty string draws nothing, so the mark shows only while there are rows beyond the edge.
  text_at(v.more_above ? "^" : "", 0, w, g.top - 0.6f * g.pitch, mod_net_menu_white, scale + 0.6f);
  text_at(v.more_below ? "v" : "", 0, w, g.top + (float)mod_net_menu_visible_rows * g.pitch - 0.15f * g.pitch,
          mod_net_menu_white, scale + 0.6f);
  // The last two lines of the view are Refresh and then Back: of seven lines they are numbers 5
  // and 6.
  const int refresh = v.line_count - 2, back = v.line_count - 1;
  const float right = g.left + g.frame + g.gap + g.panel;
  const bool back_lit = v.cursor == back || hovered(mod_net_menu_back_button);
  const bool refresh_lit = v.cursor == refresh || hovered(mod_net_menu_refresh_button);
  text_at(v.lines[back], g.left, g.button_w, g.buttons_y, back_lit ? mod_net_menu_yellow : mod_net_menu_white, scale);
  text_at(v.lines[refresh], right - g.button_w, g.button_w, g.buttons_y,
          refresh_lit ? mod_net_menu_yellow : mod_net_menu_white, scale);
  text_at(v.empty_text[0], 0, w, g.top + g.pitch, mod_net_menu_white, scale);
  text_at(v.empty_text[1], 0, w, g.top + 1.6f * g.pitch, mod_net_menu_grey, scale);
}

// Texts are only collected between ui_font_reset and ui_font_draw, so every line has to be added
// between those two calls. The cursor follows the text, and the render call ends the frame.
void draw(const mod_net_menu_view &v) {
  menu_frame_step();
  ui_font_reset();
  menu_common_draw_background(true);
  const float h = (float)menu_view_height(), scale = menu_text_scale();
  centred(v.title, 0.16f * h, mod_net_menu_yellow, scale + 1.0f);
  centred(v.hint, 0.9f * h, mod_net_menu_grey, scale + 0.6f);
  centred(v.above, 0.24f * h, mod_net_menu_white, scale + 0.6f);
  const float line_scale = scale + 0.6f;
  if (v.screen == net_menu_list) {
    draw_list(v);
  } else {
    for (int i = 0; i < v.line_count; i++)
      centred(v.lines[i], 0.3f * h + (float)i * 0.055f * h, i == v.cursor ? mod_net_menu_yellow : mod_net_menu_white,
              line_scale);
  }
  ui_font_draw();
  ui_cursor_draw();
  vro_menu_render(menu_clear_colour);
}

// Puts the character into character_slots[row], the array that slot_summary reads, and overwrites
// that entry. A null character only frees the row's graphics.
void portrait(int row, const lobby_character *c) {
  if (row < 0 || row >= num_character_slots) return;
  // Goes first, so that the graphics of the row's previous character are released before new ones
  // are made.
  char_slot_free_graphics(row);
  if (!c) return;
  character_slot_data &r = character_slots[row];
  snprintf(r.name, sizeof r.name, "%.31s", c->name);
  r.level = c->level;
  r.char_class = c->character_class;
  memcpy(&r.look, c->look, sizeof r.look);
  // Must come after the copy, which brings a race of its own: the separate field wins and is
  // reduced to 0 or 1.
  r.look.race = c->race ? 1 : 0;
  r.game_style = c->style;
  r.active = true;
  // Comes last, once the fields that describe the character are filled in.
  create_slot_graphics(row);
}

int32_t view_width() { return menu_view_width(); }
int32_t view_height() { return menu_view_height(); }

}  // namespace

// The menu reaches the game only through this table. The entries are named, and have to stay in
// the order in which the struct declares them.
const mod_net_menu_services mod_net_menu_game = {
    .app_mode = app_mode,
    .set_pending = set_pending,
    .bind_mode = bind_mode,
    .play_sound = play_sound,
    .single_player = single_player,
    .slot_summary = slot_summary,
    .character_limits = character_limits,
    .play_slot = play_slot,
    .loading = loading,
    .loading_free = loading_free,
    .save_game = save_game,
    .message_line = message_line,
    .screenshot_next = vro_gl_screenshot_next,
    .draw = draw,
    .portrait = portrait,
    .text_width = text_width,
    .view_width = view_width,
    .view_height = view_height,
    .list_buttons = list_buttons,
    .ui_mouse_move = ui_mouse_move,
    .ui_left_button = ui_left_button,
};
