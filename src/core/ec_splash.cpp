// Splash and loading screen, and the loading of all game graphics and sounds.
#include "core/ec_splash.h"

#include <cmath>
#include <cstdio>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_overlay.h"
#include "core/ec_tables.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "game/g_story.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "monsters/g_monsters.h"
#include "native_platform.h"
#include "player/g_player_gfx.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "world/g_dungeon_geo.h"

KVT_STATE int32_t splash_state;
KVT_STATE int32_t splash_fade;
KVT_STATE int32_t splash_progress;
KVT_STATE int32_t splash_sound_channel;
KVT_STATE graphics_set_data logo_head_gfx, logo_words_gfx, splash_bar_gfx;
KVT_STATE logo_vertex logo_verts[max_logo_verts];
KVT_STATE int32_t num_logo_verts;
KVT_STATE bar_vertex bar_verts[max_bar_verts];
KVT_STATE int32_t num_bar_verts;

KVT_STATE graphics_set_data item_icon_gfx;
KVT_STATE uint32_t object_texture_id;
KVT_STATE uint32_t object_material_id;
KVT_STATE uint32_t object_model_id;
KVT_STATE graphics_set_data npc_gfx;
KVT_STATE graphics_set_data pet_gfx[4];
KVT_STATE float pet_gfx_value[4];
KVT_STATE uint32_t vfx_plain_material_id;
KVT_STATE graphics_set_data vfx_gfx;
KVT_STATE graphics_set_data buff_icon_gfx;
KVT_STATE texture_rect item_icon_rects[num_item_icon_rects];
KVT_STATE texture_rect npc_rects[num_npc_rects];
KVT_STATE texture_rect pet_rects[num_pet_rects];
KVT_STATE texture_rect vfx_rects[num_vfx_rects];
KVT_STATE texture_rect buff_icon_rects[num_buff_icon_rects];

constexpr int splash_layer = 2;
constexpr int sprite_layer = 9;
constexpr int vfx_layer = 16;
constexpr float logo_head_size = 320.0f, logo_block_height = 576.0f, logo_words_width = 768.0f,
                logo_words_height = 192.0f, logo_words_offset = 384.0f, logo_head_offset = 256.0f;
constexpr float bar_width = 1024.0f, bar_height = 64.0f;

static void unset(graphics_set_data &set) { set = graphics_set_data{invalid_id, invalid_id, invalid_id}; }

void splash_image_init() {
  unset(logo_head_gfx);
  unset(logo_words_gfx);
  unset(splash_bar_gfx);
  unset(item_icon_gfx);
  object_texture_id = object_material_id = object_model_id = invalid_id;
  unset(npc_gfx);
  for (graphics_set_data &set : pet_gfx) unset(set);
  vfx_plain_material_id = invalid_id;
  unset(vfx_gfx);
  unset(buff_icon_gfx);
  splash_sound_channel = (int32_t)invalid_id;
  app_mode_data &row = app_mode_table[appmode_splash];
  row.enter = appmode_splash_init;
  row.exit = appmode_splash_exit;
  row.frame = appmode_splash_frame;
  row.left_button = appmode_splash_lbutton;
  row.key_down = appmode_splash_keydown;
  row.controller_button = appmode_splash_controller_button;
}

// ---- the mode -----------------------------------------------------------------------------------

void appmode_splash_init() {
  vro_texture_safe_new(&logo_head_gfx.texture_id, "ui_gfx\\logo_head.rz6");
  vro_material_safe_new(&logo_head_gfx.material_id, material_type_ui, logo_head_gfx.texture_id, splash_layer);
  vro_model_safe_new(&logo_head_gfx.model_id, logo_head_gfx.material_id, max_logo_verts);
  vro_texture_safe_new(&logo_words_gfx.texture_id, "ui_gfx\\logo_words.rz6");
  vro_material_safe_new(&logo_words_gfx.material_id, material_type_ui, logo_words_gfx.texture_id, splash_layer);
  vro_model_safe_new(&logo_words_gfx.model_id, logo_words_gfx.material_id, max_logo_verts);
  vro_material_safe_new(&splash_bar_gfx.material_id, material_type_alpha_ui, invalid_id, splash_layer);
  vro_model_safe_new(&splash_bar_gfx.model_id, splash_bar_gfx.material_id, max_bar_verts);
  splash_state = splash_state_fade_in;
  splash_fade = 0;
  splash_progress = 0;
  splash_sound_channel = (int32_t)invalid_id;
  if (system_cursor_shown) cursor_show_system(false);
}

void appmode_splash_exit() {
  if (splash_sound_channel != (int32_t)invalid_id && channel_is_playing(splash_sound_channel))
    channel_stop(splash_sound_channel);
  splash_sound_channel = (int32_t)invalid_id;
  vro_model_safe_free(&splash_bar_gfx.model_id);
  vro_material_safe_free(&splash_bar_gfx.material_id);
  vro_model_safe_free(&logo_head_gfx.model_id);
  vro_material_safe_free(&logo_head_gfx.material_id);
  vro_texture_safe_free(&logo_head_gfx.texture_id);
  vro_model_safe_free(&logo_words_gfx.model_id);
  vro_material_safe_free(&logo_words_gfx.material_id);
  vro_texture_safe_free(&logo_words_gfx.texture_id);
}

static void skip_to_fade_out() {
  if (splash_state <= splash_state_load) return;
  splash_state = splash_state_fade_out;
  splash_fade = 95;
}

void appmode_splash_lbutton(bool down, unsigned) {
  if (down) skip_to_fade_out();
}

void appmode_splash_keydown(unsigned key) {
  if (key == 27) skip_to_fade_out();
}

void appmode_splash_controller_button(bool pressed, int button) {
  int32_t id = game_globals.client ? game_globals.client->controller_id : 0;
  if (handle_my_button_input(id, pressed, controller_sdl_to_button(button)) != button_state_up) skip_to_fade_out();
}

void appmode_splash_frame() {
  splash_draw();
  if (!game_tick_ready()) {
    if (!config.vsync) KVT_Sleep(10);
    return;
  }
  sounds_update();
  switch (splash_state) {
    case splash_state_fade_in:
      splash_fade += 2;
      if (splash_fade >= 100) {
        splash_fade = 100;
        splash_state = splash_state_load;
      }
      break;
    case splash_state_load:
      game_load_all_graphics();
      splash_state = splash_state_sound;
      splash_sound_channel = channel_play(splash_logo_sound, 0.5f);
      break;
    case splash_state_sound:
      if (splash_sound_channel == (int32_t)invalid_id || !channel_is_playing(splash_sound_channel)) {
        splash_sound_channel = (int32_t)invalid_id;
        splash_state = splash_state_fade_out;
        splash_fade = 95;
      }
      break;
    default:
      if (splash_fade > 5) {
        splash_fade -= 5;
      } else {
        splash_fade = 0;
        next_app_mode = appmode_account;
      }
      break;
  }
}

// ---- drawing ------------------------------------------------------------------------------------

static void add_logo_vert(float x, float y, float u, float v, uint32_t colour) {
  if (!KVT_ASSERT(num_logo_verts < max_logo_verts)) return;
  logo_verts[num_logo_verts++] = logo_vertex{x, y, 0.0f, 1.0f, u, v, colour};
}

static void add_bar_vert(float x, float y, uint32_t colour) {
  if (!KVT_ASSERT(num_bar_verts < max_bar_verts)) return;
  bar_verts[num_bar_verts++] = bar_vertex{x, y, 0.0f, 1.0f, colour};
}

// Two triangles: top-left, bottom-left, bottom-right and top-left, bottom-right, top-right.
static void add_logo_quad(float x0, float y0, float x1, float y1, uint32_t colour) {
  add_logo_vert(x0, y0, 0.0f, 0.0f, colour);
  add_logo_vert(x0, y1, 0.0f, 1.0f, colour);
  add_logo_vert(x1, y1, 1.0f, 1.0f, colour);
  add_logo_vert(x0, y0, 0.0f, 0.0f, colour);
  add_logo_vert(x1, y1, 1.0f, 1.0f, colour);
  add_logo_vert(x1, y0, 1.0f, 0.0f, colour);
}

static void add_bar_rect(int x0, int y0, int x1, int y1, uint32_t colour) {
  float l = (float)x0, t = (float)y0, r = (float)x1, b = (float)y1;
  add_bar_vert(l, t, colour);
  add_bar_vert(l, b, colour);
  add_bar_vert(r, b, colour);
  add_bar_vert(l, t, colour);
  add_bar_vert(r, b, colour);
  add_bar_vert(r, t, colour);
}

static void logo_to_model(uint32_t model_id) {
  vro_model_reset_vertices(model_id);
  KVT_ASSERT(num_logo_verts == max_logo_verts);
  if (model_id != invalid_id) vro_model_add_vertices(model_id, num_logo_verts, logo_verts);
}

void splash_build_vertices(int32_t width, int32_t height, float s) {
  uint32_t g = (uint32_t)(splash_fade * 255 / 100);
  uint32_t grey = 0xFF000000u | g << 16 | g << 8 | g;
  float W = (float)width, H = (float)height;
  float c = logo_head_size * s;
  float hx = (W - c) / 2.0f, hy = (H - (logo_head_offset * s + c)) / 2.0f;
  num_logo_verts = 0;
  add_logo_quad(hx, hy, hx + c, hy + c, grey);
  logo_to_model(logo_head_gfx.model_id);
  float wx = (W - logo_words_width * s) / 2.0f, wy = (H - logo_block_height * s) / 2.0f + logo_words_offset * s;
  num_logo_verts = 0;
  add_logo_quad(wx, wy, wx + logo_words_width * s, wy + logo_words_height * s, grey);
  logo_to_model(logo_words_gfx.model_id);
  vro_model_reset_vertices(splash_bar_gfx.model_id);
  num_bar_verts = 0;
  if (splash_state != splash_state_load) return;
  int bw = (int)floorf(bar_width * s + 0.5f), bh = (int)floorf(bar_height * s + 0.5f);
  int e = (width - bw) / 2, h = height - 2 * bh, m = h + bh, o = e + bw;
  int t = bw * splash_progress / 100 + e;
  add_bar_rect(e - 4, h - 4, o + 4, m + 4, 0xFFFFFFFFu);
  add_bar_rect(t, h, o, m, 0xFF000000u);
  add_bar_rect(e, h, t, m, splash_bar_colour);
  KVT_ASSERT(num_bar_verts == max_bar_verts);
  if (splash_bar_gfx.model_id != invalid_id) vro_model_add_vertices(splash_bar_gfx.model_id, num_bar_verts, bar_verts);
}

void splash_draw() {
  splash_build_vertices(vro_view_width(), screen_size.y, ui_scale);
  uint32_t red = (uint32_t)(splash_fade * (int32_t)splash_background_red / 100);
  uint32_t green = (uint32_t)(splash_fade * (int32_t)splash_background_green / 100);
  uint32_t blue = (uint32_t)(splash_fade * (int32_t)splash_background_blue / 100);
  vro_menu_render(red << 16 | green << 8 | blue);
}

// ---- loading of all game graphics ------------------------------------------------------------------

static void bar(int32_t percent) {
  splash_progress = percent;
  splash_draw();
}

void splash_fill_grid_rects(texture_rect *rects, int count, int columns, int rows) {
  float du = 1.0f / (float)columns, dv = 1.0f / (float)rows, u = 0.0f, v = 0.0f;
  for (int i = 0; i < count; i++) {
    rects[i] = texture_rect{u, v, u + du, v + dv};
    u += du;
    if (u >= 1.0f) {
      u = 0.0f;
      v += dv;
    }
  }
}

static void load_set(graphics_set_data &set, const char *file, int material_type, int layer, int max_vertices) {
  vro_texture_safe_new(&set.texture_id, file);
  vro_material_safe_new(&set.material_id, material_type, set.texture_id, layer);
  vro_model_safe_new(&set.model_id, set.material_id, max_vertices);
}

static void free_set(graphics_set_data &set) {
  vro_model_safe_free(&set.model_id);
  vro_material_safe_free(&set.material_id);
  vro_texture_safe_free(&set.texture_id);
}

static void objects_load_gfx() {
  KVT_ASSERT(object_texture_id == invalid_id);
  if (object_texture_id == invalid_id)
    object_texture_id = vro_texture_add_empty_from_rz6file("units\\objects_base.rz6");
  KVT_ASSERT(object_texture_id != invalid_id);
  objects_update_seasons_gfx();
  vro_material_safe_new(&object_material_id, material_type_sprite, object_texture_id, sprite_layer);
  vro_model_safe_standard_indexed_new(&object_model_id, object_material_id, 2048, 3072);
  calc_object_uvs();
}

static void pets_load_gfx() {
  char file[128];
  const char *sheet =
      (ambient_definitions && num_ambient_definitions > 0) ? ambient_definitions[0].sprite_filename : "";
  snprintf(file, sizeof(file), "units\\pets\\%.63s.rz6", sheet);
  for (int c = 0; c < max_clients; c++) {
    unset(pet_gfx[c]);
    vro_texture_safe_new(&pet_gfx[c].texture_id, file);
    pet_gfx_value[c] = 0.0f;
    vro_material_safe_new(&pet_gfx[c].material_id, material_type_sprite, pet_gfx[c].texture_id, sprite_layer);
    vro_model_safe_new(&pet_gfx[c].model_id, pet_gfx[c].material_id, 48);
  }
  splash_fill_grid_rects(pet_rects, num_pet_rects, 8, 4);
}

void game_load_all_graphics() {
  if (game_graphics_loaded) return;
  environment_create_materials();
  bar(10);
  env_one_calculate_uvs();
  bar(15);
  player_load_gfx();
  bar(20);
  monster_load_gfx();
  bar(25);
  load_set(item_icon_gfx, "ui_gfx\\item_icons.rz6", material_type_sprite, sprite_layer, 6144);
  splash_fill_grid_rects(item_icon_rects, num_item_icon_rects, 32, 32);
  bar(30);
  objects_load_gfx();
  bar(35);
  load_set(npc_gfx, "units\\npcs\\npcs.rz6", material_type_sprite, sprite_layer, 192);
  splash_fill_grid_rects(npc_rects, num_npc_rects, 16, 8);
  bar(40);
  pets_load_gfx();
  bar(45);
  ui_init_graphics();
  bar(50);
  vro_material_safe_new(&vfx_plain_material_id, material_type_plain, invalid_id, vfx_layer);
  vro_texture_safe_new(&vfx_gfx.texture_id, "units\\vfx.rz6");
  vro_material_safe_new(&vfx_gfx.material_id, material_type_alpha_sprite, vfx_gfx.texture_id, vfx_layer);
  splash_fill_grid_rects(vfx_rects, num_vfx_rects, 8, 8);
  bar(55);
  load_set(buff_icon_gfx, "ui_gfx\\buffdebuff.rz6", material_type_ui, splash_layer, 384);
  splash_fill_grid_rects(buff_icon_rects, num_buff_icon_rects, 8, 16);
  buffdebuff_model_id = buff_icon_gfx.model_id;
  bar(60);
  bar(65);
  sounds_load_all();
  bar(75);
  story_load_all();
  debug_overlay = debug_show_dps = debug_show_log = false;
  bar(80);
  bar(100);
  game_graphics_loaded = true;
}

void game_free_all_graphics() {
  free_set(buff_icon_gfx);
  buffdebuff_model_id = invalid_id;
  vro_material_safe_free(&vfx_plain_material_id);
  vro_material_safe_free(&vfx_gfx.material_id);
  vro_texture_safe_free(&vfx_gfx.texture_id);
  ui_free_graphics();
  for (graphics_set_data &set : pet_gfx) free_set(set);
  free_set(npc_gfx);
  vro_model_safe_free(&object_model_id);
  vro_material_safe_free(&object_material_id);
  vro_texture_safe_free(&object_texture_id);
  free_set(item_icon_gfx);
  monster_free_gfx();
  player_free_gfx();
  environment_free_materials();
}
