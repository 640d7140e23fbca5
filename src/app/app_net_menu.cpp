// What the network menu needs from the game (mod_net_menu_game): the app modes, the front end's
// frame and text, the character slots and their portraits, the loading screen, saves and the
// message log.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "game/g_game.h"
#include "game/g_loading.h"
#include "game/g_save_load.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_present.h"
#include "menus/g_char_select.h"
#include "menus/g_char_slot.h"
#include "menus/g_main_menu.h"
#include "menus/g_menu_common.h"
#include "mod_net_menu.h"
#include "player/g_player_gfx.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_messages.h"
#include "units/unit_defs.h"

namespace {

// Look fields character creation does not offer (equipment looks and the like) may hold any small
// id a played character wears.
constexpr int32_t worn_look_low = -1, worn_look_high = 1023;
constexpr int look_skin = 0, look_hair_colour = 1, look_sex = 2, look_head = 3, look_hair = 4, look_overlay = 5;
constexpr int look_race = 22;

bool loading_up = false;

// The menu's own looks (its click, the clouds its screen lays out) draw from the game's random
// source like every front-end screen; they put the sequence back, so that passing through the menu
// changes no world: Single player from it draws exactly what the main menu's Play did.
class random_kept {
 public:
  random_kept() : state(KVT_native_rand_state()) {}
  ~random_kept() { KVT_native_rand_restore(state); }
  random_kept(const random_kept &) = delete;
  random_kept &operator=(const random_kept &) = delete;

 private:
  uint32_t state;
};

int32_t app_mode() { return current_app_mode; }
void set_pending(int32_t mode) { next_app_mode = mode; }

void enter() {
  random_kept kept;
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  menu_common_gfx_init();
  mod_net_menu_enter();
}

void exit_mode() {
  mod_net_menu_exit();
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  menu_common_gfx_free();
}

void bind_mode() {
  app_mode_data &m = app_mode_table[appmode_net_menu];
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

void play_sound(int32_t id) {
  random_kept kept;
  channel_play((uint32_t)id, 1.0f);
}

void single_player() { mm_do_play(mmbtn_play_id, false); }

int slot_summary(int slot, lobby_character *out) {
  *out = lobby_character{};
  if (slot < 1 || slot > num_character_slots) return 0;
  char file[160];
  snprintf(file, sizeof file, "native_appdata/Mirrowdel Games/Cinderdeep/kvtc_%u.sav", (unsigned)slot);
  FILE *f = fopen(file, "rb");
  if (!f) return 0;
  fclose(f);
  const character_slot_data &r = character_slots[slot - 1];
  snprintf(out->name, sizeof out->name, "%.31s", r.name);
  out->level = r.level;
  out->character_class = r.char_class;
  out->race = r.look.race;
  out->style = r.game_style;
  static_assert(sizeof(player_look_data) == lobby_look_bytes);
  memcpy(out->look, &r.look, lobby_look_bytes);
  return 1;
}

void character_limits(lobby_character_limits *out) {
  *out = lobby_character_limits{};
  out->classes = num_character_class_definitions;
  for (int i = 0; i < lobby_look_fields; i++) {
    out->look_low[i] = worn_look_low;
    out->look_high[i] = worn_look_high;
  }
  // The counts creation offers, the largest over both sexes and races.
  int32_t skin = 1, hair_colour = 1, head = 1, hair = 1, overlay = 0;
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
  const int32_t counts[] = {skin, hair_colour, num_sexes, head, hair};
  const int fields[] = {look_skin, look_hair_colour, look_sex, look_head, look_hair};
  for (int i = 0; i < 5; i++) {
    out->look_low[fields[i]] = 0;
    out->look_high[fields[i]] = counts[i] - 1;
  }
  out->look_low[look_overlay] = -1;
  out->look_high[look_overlay] = overlay - 1;
  out->look_low[look_race] = 0;
  out->look_high[look_race] = 1;
}

void play_slot(int slot) {
  game_globals.menu_player_count = game_globals.menu_total_players = 1;
  appmode_char_select_init();
  cs_do_select(99 + slot);
}

void loading(int progress) {
  if (!loading_up) loading_gfx_new();
  loading_up = true;
  loading_progress = progress;
  loading_draw();
}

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

float text_width(const char *text) {
  safestring s;
  safestring_create_from_char(&s, text);
  return ui_font_pixel_strlen(&s, menu_text_scale() + 0.6f);
}

void centred(const char *text, float y, uint32_t colour, float scale) {
  if (!text || !text[0]) return;
  safestring s;
  safestring_create_from_char(&s, text);
  float w = ui_font_pixel_strlen(&s, scale);
  ui_font_draw_string(((float)menu_view_width() - w) / 2.0f, y, &s, colour, scale, true);
}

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
    for (int row = 0; row < v.rows; row++) {
      float y = 0.3f * h + (float)row * 0.055f * h;
      centred(v.row_text[row], y, v.row_colour[row], line_scale);
      if (v.row_portrait[row])
        char_slot_draw_character(row, 0.1f * (float)menu_view_width(), y);
      else
        centred(v.row_host[row], y + 0.025f * h, mod_net_menu_grey, scale);
    }
    centred(v.more_above ? "^" : "", 0.26f * h, mod_net_menu_white, line_scale);
    centred(v.more_below ? "v" : "", 0.3f * h + 5.0f * 0.055f * h, mod_net_menu_white, line_scale);
    const int first_button = v.line_count - 2;
    for (int i = 0; i < 2; i++) {
      float y = 0.3f * h + (float)(v.rows + i) * 0.055f * h;
      centred(v.lines[first_button + i], y, v.cursor == first_button + i ? mod_net_menu_yellow : mod_net_menu_white,
              line_scale);
    }
    centred(v.empty_text[0], 0.45f * h, mod_net_menu_white, scale);
    centred(v.empty_text[1], 0.5f * h, mod_net_menu_grey, scale);
  } else {
    for (int i = 0; i < v.line_count; i++)
      centred(v.lines[i], 0.3f * h + (float)i * 0.055f * h, i == v.cursor ? mod_net_menu_yellow : mod_net_menu_white,
              line_scale);
  }
  ui_font_draw();
  ui_cursor_draw();
  vro_menu_render(menu_clear_colour);
}

void portrait(int row, const lobby_character *c) {
  if (row < 0 || row >= num_character_slots) return;
  char_slot_free_graphics(row);
  if (!c) return;
  character_slot_data &r = character_slots[row];
  snprintf(r.name, sizeof r.name, "%.31s", c->name);
  r.level = c->level;
  r.char_class = c->character_class;
  memcpy(&r.look, c->look, sizeof r.look);
  r.look.race = c->race ? 1 : 0;
  r.game_style = c->style;
  create_slot_graphics(row);
}

int32_t view_width() { return menu_view_width(); }
int32_t view_height() { return menu_view_height(); }

}  // namespace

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
};
