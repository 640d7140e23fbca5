// Main menu (app mode 2).
#include "menus/g_main_menu.h"

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_overlay.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "environment/g_sky.h"
#include "game/g_save_load.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "menus/g_menu_common.h"
#include "native_input.h"
#include "port/mod_net_menu.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_map.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

// Runs the main menu as an app mode: entry resets the player state and builds the interface, the
// picture models and the buttons, each frame refills the models and the text before one render
// call, and exit frees it all. The background and the title are built one after the other in a
// single scratch vertex array, so each must be handed to its model before the next is begun.
// Button clicks come back through the callbacks at the end, which leave the next screen in
// next_app_mode. The notices read flags set by the loading and saving code; they are dropped when
// the menu is left.
KVT_STATE button_definition_data main_menu_buttons[num_main_menu_buttons];
KVT_STATE button_definition_data *menu_controller_button;
KVT_STATE int32_t mm_hover_button_id;
KVT_STATE int32_t mm_load_failed_slot;
KVT_STATE static window_definition_data main_menu_window;
KVT_STATE static uint32_t mm_title_texture;
KVT_STATE static uint32_t mm_title_material;
KVT_STATE static uint32_t mm_title_model;
KVT_STATE static uint32_t mm_background_texture;
KVT_STATE static uint32_t mm_background_material;
KVT_STATE static uint32_t mm_background_model;

namespace {

// Index into both main_menu_rows and main_menu_buttons, so its order must match the rows.
// place_exit must stay the last, because create_buttons counts the places upwards from it.
enum main_menu_place : int32_t { place_play, place_news, place_options, place_community, place_exit };

// What differs between the buttons; create_buttons derives the rest from the row's place. The text
// is a string table id, and the callback is handed the button's id, which it checks.
struct main_menu_button_row {
  int32_t id;
  int32_t text;
  void (*on_click)(int32_t, bool);
};

// clang-format off
constexpr main_menu_button_row main_menu_rows[num_main_menu_buttons] = {
    {mmbtn_play_id,      10,   mm_do_play},
    {mmbtn_news_id,      11,   mm_do_news},
    {mmbtn_options_id,   13,   mm_do_options},
    {mmbtn_community_id, 3235, mm_do_community},
    {mmbtn_exit_id,      14,   mm_do_exit},
};
// clang-format on

constexpr const char *title_file = "ui_gfx\\title.rz6";
constexpr const char *background_file = "ui_gfx\\title_background.rz6";
constexpr int32_t title_layer = 3;
constexpr int32_t background_layer = 2;
constexpr uint32_t version_string = string_id_mm_version;
constexpr uint32_t maker_string = string_id_mm_maker;
constexpr uint32_t news_marker_string = string_id_mm_news_new;
// The notices above the buttons: a slot number or nothing follows each opening text.
constexpr uint32_t load_failed_string = string_id_mm_load_failed;
constexpr uint32_t load_failed_end_string = string_id_mm_load_failed_end;
constexpr uint32_t account_damaged_string = string_id_mm_account_set_aside;
constexpr uint32_t save_failed_string = string_id_mm_save_failed;
constexpr uint32_t save_failed_end_string = string_id_mm_save_failed_end;
constexpr uint32_t white = 0xFFFFFFFFu;
constexpr uint32_t yellow = 0xFFFFFF00u;
// The top byte is the alpha: 0xC0 is 192 of 255, about three quarters. The margins use black at
// the same alpha, so the picture and its surroundings are equally strong.
constexpr uint32_t title_colour = 0xC0FFFFFFu;
constexpr uint32_t title_margin_colour = 0xC0000000u;
constexpr uint32_t notice_colour = 0xFFFF4040u;

// The controller's B button leads to Exit. There is no previous-button memory, and with four_way
// false a move to the left or right is ignored, which suits a single column.
constexpr menu_controller_nav main_menu_nav = {&menu_controller_button, &main_menu_buttons[place_exit], nullptr, false};

// Textured vertices of the two pictures (built here, copied into their models).
KVT_STATE ui_vertex mm_picture_verts[mm_num_title_vertices];
// Counts the vertices asked for, not those stored, so it can exceed the array size after an
// overflow.
KVT_STATE int32_t num_mm_picture_verts;

// Vertices beyond the array are not written. The count still rises, so picture_to_model finds it
// above the capacity and uploads nothing; a 33rd title vertex therefore leaves the title out of
// that frame instead of writing past the array.
void add_picture_vert(float x, float y, float u, float v, uint32_t colour, float z = 0.0f) {
  if (num_mm_picture_verts >= mm_num_title_vertices) {
    num_mm_picture_verts++;  // counted, so the caller's capacity check reports the overflow
    return;
  }
  mm_picture_verts[num_mm_picture_verts++] = ui_vertex{x, y, z, 1.0f, u, v, colour};
}

void add_picture_quad(float x0, float y0, float x1, float y1, uint32_t colour, float z = 0.0f) {
  vro_quad_corners(x0, y0, x1, y1,
                   [&](float x, float y, float u, float v) { add_picture_vert(x, y, u, v, colour, z); });
}

// Uploads the scratch vertices. The caller zeroes the count before it builds a picture, as nothing
// here does.
void picture_to_model(uint32_t model, int32_t capacity, const char *assertion) {
  if (model == invalid_id) return;
  // Emptied before the check, so a picture that fails it disappears instead of staying as it was
  // in the last frame.
  vro_model_reset_vertices(model);
  if (KVT_ASSERT_TEXT(num_mm_picture_verts <= capacity, assertion) && num_mm_picture_verts > 0)
    vro_model_add_vertices(model, num_mm_picture_verts, mm_picture_verts);
}

void draw_background() {
  // The picture fills the width and keeps 16:9, so its height follows from the width alone. A 1280
  // x 1024 view gives h = 720 and top = 152, with bands above and below; a 2560 x 1080 view gives
  // h = 1440 and top = -180, which crops the picture at both edges.
  const float w = (float)menu_view_width(), h = w / 1280.0f * 720.0f;
  const float top = ((float)menu_view_height() - h) / 2.0f;
  num_mm_picture_verts = 0;
  // Depth 1 here against the title's default of 0 keeps the two pictures at different depths.
  add_picture_quad(0.0f, top, w, top + h, white, 1.0f);
  picture_to_model(mm_background_model, mm_num_background_vertices, "num_ui_verts <= num_background_vertices");
}

void draw_title() {
  const float W = (float)menu_view_width(), H = (float)menu_view_height();
  // The 2:1 picture is sized by the interface scale, not by the view. At ui_scale 0.5 it is 896 x
  // 448, which in a 1280 x 720 view puts its corner at 192, 136.
  const float width = 512.0f * 3.5f * ui_scale, height = 256.0f * 3.5f * ui_scale;
  const float x0 = (W - width) / 2.0f, y0 = (H - height) / 2.0f, x1 = x0 + width, y1 = y0 + height;
  num_mm_picture_verts = 0;
  add_picture_quad(x0, y0, x1, y1, title_colour);
  // The margins above and below span only the picture's width, and the side margins take the full
  // height. The areas therefore do not overlap, which would darken the translucent black twice.
  add_picture_quad(x0, 0.0f, x1, y0, title_margin_colour);
  add_picture_quad(x0, y1, x1, H + 1.0f, title_margin_colour);
  // Without space beside the picture there are no side margins. With them there are five quads;
  // even at six vertices each that is 30, within the capacity of 32.
  if (x0 > 0.0f) {
    add_picture_quad(0.0f, 0.0f, x0, H + 1.0f, title_margin_colour);
    add_picture_quad(x1, 0.0f, W + 1.0f, H + 1.0f, title_margin_colour);
  }
  picture_to_model(mm_title_model, mm_num_title_vertices, "num_ui_verts <= num_title_vertices");
}

void main_menu_draw_version() {
  const float t = menu_small_text_scale(), y = (float)menu_view_height() - 32.0f;
  safestring text;
  safestring_create_from_id(&text, version_string);
  safestring_concat_int(&text, 1);
  safestring_concat_charstr(&text, ".");
  // The middle part is appended as two separate digits to keep its leading zero, so the text ends
  // in 1.01.69.
  safestring_concat_int(&text, 0);
  safestring_concat_int(&text, 1);
  safestring_concat_charstr(&text, ".");
  safestring_concat_int(&text, 69);
  ui_font_draw_string(32.0f, y, &text, white, t, true);
  // Measured at the scale it is drawn with, so that the text ends 32 pixels before the right edge.
  const float maker_width = menu_string_id_width(maker_string, t);
  menu_draw_string_id((float)menu_view_width() - 32.0f - maker_width, y, maker_string, white, t);
}

void main_menu_draw_button(const button_definition_data *button, int32_t state) {
  const float s = menu_text_scale();
  const float caption = menu_draw_text_button(button, state, button->button_id == mmbtn_exit_id, s);
  // The marker follows directly after the drawn caption, whose width menu_draw_text_button
  // returns, and so fits captions of any length. It stays until the configuration holds
  // news_read_marker.
  if (button->button_id == mmbtn_news_id && config.latest_news != news_read_marker)
    menu_draw_string_id((float)button->x + caption + 2.0f, (float)button->y - 12.0f, news_marker_string, yellow,
                        menu_small_text_scale());
}

void draw_main_menu_buttons() {
  // The buttons add their highlight bars to the shared alpha buffer, so they must be drawn between
  // this call and menu_highlight_end, which uploads the bars.
  menu_highlight_begin();
  bool any = false;
  for (const button_definition_data &button : main_menu_buttons) {
    const int32_t state = ui_core_get_button_state(&button);
    if (state > 0) any = true;
    main_menu_draw_button(&button, state);
  }
  // With no button highlighted the memory is cleared; otherwise moving off a button and back onto
  // the same one would make no sound.
  if (!any) mm_hover_button_id = -1;
  menu_highlight_end();
}

void create_buttons() {
  const float s = menu_text_scale();
  const int32_t H = menu_view_height();
  for (int32_t i = 0; i < num_main_menu_buttons; i++) {
    // Exit is 0 and Play is 4, so the column is anchored at the bottom of the view and grows
    // upwards.
    const int32_t n = place_exit - i;  // place from the bottom
    button_definition_data &b = main_menu_buttons[i];
    // Cleared first, so that no field left unset below keeps a value from an earlier visit.
    b = button_definition_data{};
    b.window_id = mm_window_id_main;
    b.text_string_id = main_menu_rows[i].text;
    b.popup_string_id = -1;
    b.button_id = main_menu_rows[i].id;
    b.x = 32;
    // Each place adds a fixed gap of 16 and a text height that scales. With H = 720 and scale 1,
    // Exit lies at 624 and Play at 720 - 96 - 64 - 64 = 496; at scale 2 Play moves up to 432 while
    // Exit stays.
    b.y = H - 96 - 16 * n - menu_round(16.0f * (float)n * s);
    b.width = menu_round(192.0f * s);
    b.height = menu_round(16.0f * s);
    b.on_left_click = main_menu_rows[i].on_click;
    b.on_mouse_over = mm_button_hover;
    // The column does not wrap: Play has no upper neighbour and Exit no lower one.
    b.neighbour_up = i > 0 ? &main_menu_buttons[i - 1] : nullptr;
    b.neighbour_down = i + 1 < num_main_menu_buttons ? &main_menu_buttons[i + 1] : nullptr;
  }
  for (int32_t i = num_main_menu_buttons - 1; i >= 0; i--) ui_core_button_add(&main_menu_buttons[i]);
}

// Each material needs its texture's id and each model its material's id, hence the order. The
// models start without vertices; the draw functions fill them in each frame.
void create_pictures() {
  vro_texture_safe_new(&mm_title_texture, title_file);
  vro_material_safe_new(&mm_title_material, material_type_title_ui, mm_title_texture, title_layer);
  vro_model_safe_new(&mm_title_model, mm_title_material, mm_num_title_vertices);
  vro_texture_safe_new(&mm_background_texture, background_file);
  vro_material_safe_new(&mm_background_material, material_type_ui, mm_background_texture, background_layer);
  vro_model_safe_new(&mm_background_model, mm_background_material, mm_num_background_vertices);
}

// Only records the wanted mode, so the menu's exit handler does not run, and the buttons are not
// freed, inside the click callback.
void request(int32_t mode) {
  channel_play(sound_ui_click, 1.0f);
  next_app_mode = mode;
}

}  // namespace

// The notices of a failed game start, of a damaged account file set aside and of a failed save,
// above the buttons, one line each.
void main_menu_draw_load_notice() {
  // The notices stack upwards from the Play button, and only a shown one moves y, so an absent one
  // leaves no gap. With Play at 496 and scale 1 the lines fall at 448, 424 and 400.
  float y = (float)main_menu_buttons[place_play].y - 48.0f;
  const float step = 24.0f * menu_text_scale();
  safestring text;
  if (mm_load_failed_slot >= 0) {
    safestring_create_from_id(&text, load_failed_string);
    safestring_concat_int(&text, mm_load_failed_slot + 1);  // numbered as the slot's files are
    safestring_concat_from_id(&text, load_failed_end_string);
    ui_font_draw_string(32.0f, y, &text, notice_colour, menu_text_scale(), true);
    y -= step;
  }
  if (account_file_set_aside) {
    safestring_create_from_id(&text, account_damaged_string);
    ui_font_draw_string(32.0f, y, &text, notice_colour, menu_text_scale(), true);
    y -= step;
  }
  // The flag decides, not the slot, which has meaning only while the flag is set. Slots count from
  // 0, so slot 0 is shown as 1.
  if (save_failed) {
    safestring_create_from_id(&text, save_failed_string);
    safestring_concat_int(&text, save_failed_slot + 1);
    safestring_concat_from_id(&text, save_failed_end_string);
    ui_font_draw_string(32.0f, y, &text, notice_colour, menu_text_scale(), true);
  }
}

void g_main_menu_image_init() {
  // The ids must start as invalid_id, because picture_to_model takes any other value for a live
  // model.
  mm_title_texture = mm_title_material = mm_title_model = invalid_id;
  mm_background_texture = mm_background_material = mm_background_model = invalid_id;
  mm_hover_button_id = -1;
  mm_load_failed_slot = -1;
  app_mode_data &m = app_mode_table[appmode_main_menu];
  m.enter = appmode_main_menu_init;
  m.exit = appmode_main_menu_exit;
  m.frame = appmode_main_menu_frame;
  m.mouse_move = appmode_menu_mousemove;
  m.left_button = appmode_menu_lbutton;
  m.key_down = appmode_menu_keydown;
  m.controller_axis = appmode_main_menu_controller_axis;
  m.controller_button = appmode_main_menu_controller_button;
}

void appmode_main_menu_init() {
  // The first entry records the start state of network sessions (later entries record nothing).
  KVT_input_snapshot_start_state();
  // A visit to the selection screens may have left two players counted, so every entry returns to
  // one player and one view.
  num_local_players = game_globals.menu_player_count = game_globals.menu_total_players = num_views = 1;
  // Clears the choices of each client, not just the first, so that nothing from an earlier game
  // carries over into the next selection.
  for (uint32_t i = 0; i < (uint32_t)max_clients; i++) {
    client[i].new_world = false;
    client[i].account_town = -1;
    ui_map_set_state(i, 0);
  }
  // Comes before the buttons are made, since create_buttons works out their positions and sizes
  // from the interface scale.
  ui_set_scale_from_resolution(menu_view_width(), menu_view_height());
  ui_core_init();
  ui_font_init();
  ui_cursor_init();
  menu_common_gfx_init();
  create_pictures();
  main_menu_window = window_definition_data{mm_window_id_main, 0, 0, menu_view_width(), menu_view_height(), nullptr};
  ui_core_window_add(&main_menu_window);
  create_buttons();
  mm_hover_button_id = -1;
  // Entry clears the notice, so main_menu_notice_load_failed has to be called after the switch to
  // this mode; a slot set before it would be lost here.
  mm_load_failed_slot = -1;
  menu_controller_button = &main_menu_buttons[place_play];
  if (controller_is_active()) {
    // The hover memory is set to Play before the cursor is put there, so that the first hover does
    // not count as a change and play a sound.
    mm_hover_button_id = mmbtn_play_id;
    controller_set_left_mode(3);
    ui_core_button_set_controller_pos(menu_controller_button);
  }
  ui_core_refresh_mouse();
}

void appmode_main_menu_exit() {
  ui_cursor_free();
  ui_font_free();
  ui_core_free();
  menu_common_gfx_free();
  // Freed in the reverse order of create_pictures: the model before the material it uses, the
  // material before its texture.
  vro_model_safe_free(&mm_title_model);
  vro_material_safe_free(&mm_title_material);
  vro_texture_safe_free(&mm_title_texture);
  vro_model_safe_free(&mm_background_model);
  vro_material_safe_free(&mm_background_material);
  vro_texture_safe_free(&mm_background_texture);
  mm_load_failed_slot = -1;
  // Told once: a later visit shows them only when they happen again.
  account_file_set_aside = false;
  save_failed = false;
}

void appmode_main_menu_frame() {
  menu_frame_step();
  main_menu_draw();
}

void main_menu_draw() {
  // Text is collected from here on and drawn by ui_font_draw below, so a string added after that
  // call would miss the frame.
  ui_font_reset();
  draw_background();
  draw_title();
  cloud_layer_draw(0, false);
  if (game_globals.menu_total_players > 1) menu_common_draw_player_select_msg();
  main_menu_draw_version();
  main_menu_draw_load_notice();
  draw_main_menu_buttons();
  debug_draw_overlay();
  ui_font_draw();
  ui_cursor_draw();
  vro_menu_render(menu_clear_colour);
}

void appmode_main_menu_controller_axis(int axis, int value) { menu_nav_controller_axis(&main_menu_nav, axis, value); }
void appmode_main_menu_controller_button(bool pressed, int sdl_button) {
  menu_nav_controller_button(&main_menu_nav, pressed, sdl_button);
}

void mm_button_hover(int32_t button_id) { menu_hover_sound(&mm_hover_button_id, button_id); }

void mm_do_play(int32_t id, bool) {
  if (!KVT_ASSERT_TEXT(id == mmbtn_play_id, "id == mmbtn_play_id")) return;
  // When the network menu takes the click, nothing else happens here: no sound, no new surfaces
  // and no mode change.
  if (KVT_mod_net_menu_play(id)) return;
  channel_play(sound_ui_click, 1.0f);
  // The old surfaces go before new ones are added for num_views, which the menu's entry set to 1;
  // the views are then set up anew.
  vro_texture_memory_rendering_surface_remove();
  vro_texture_memory_rendering_surface_add(num_views);
  vro_view_init();
  next_app_mode = appmode_char_select;
}

void mm_do_news(int32_t id, bool) {
  if (KVT_ASSERT_TEXT(id == mmbtn_news_id, "id == mmbtn_news_id")) request(appmode_news);
}

void mm_do_options(int32_t id, bool) {
  if (KVT_ASSERT_TEXT(id == mmbtn_options_id, "id == mmbtn_options_id")) request(appmode_options);
}

void mm_do_community(int32_t id, bool) {
  if (KVT_ASSERT_TEXT(id == mmbtn_community_id, "id == mmbtn_community_id")) request(appmode_community);
}

void mm_do_exit(int32_t id, bool) {
  if (!KVT_ASSERT_TEXT(id == mmbtn_exit_id, "id == mmbtn_exit_id")) return;
  channel_play(sound_ui_click, 1.0f);
  // The configuration is written before the quit mode is requested, so the save does not depend on
  // anything done during shutdown.
  config_file_save(&config);
  next_app_mode = appmode_quit;
}

void main_menu_notice_load_failed(int32_t slot) { mm_load_failed_slot = slot; }
