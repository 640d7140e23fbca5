// Splash and loading screen; the ids of the shared game graphics.
#include "core/ec_splash.h"

#include <cmath>
#include <cstdio>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_game_hooks.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "native_platform.h"
#include "sound/ec_fmod.h"

// Runs the start screen as a small state machine that fades a logo in, loads the game's graphics
// behind a progress bar, plays a sound, fades out and asks for the account mode. Each frame call
// draws first and advances the state only when a game tick is due. splash_state, splash_fade and
// splash_progress connect the two halves: the tick and the loader change them, and the drawing
// code rebuilds all vertices from them. splash_image_init must bind the handlers before the mode
// can run.
KVT_STATE int32_t splash_state;
KVT_STATE int32_t splash_fade;
KVT_STATE int32_t splash_progress;
KVT_STATE int32_t splash_sound_channel;
KVT_STATE graphics_set_data logo_head_gfx, logo_words_gfx, splash_bar_gfx;
KVT_STATE logo_vertex logo_verts[max_logo_verts];
KVT_STATE int32_t num_logo_verts;
KVT_STATE bar_vertex bar_verts[max_bar_verts];
KVT_STATE int32_t num_bar_verts;

// Ids of graphics shared beyond the splash; the splash's own exit does not free them.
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

// Sizes in pixels at scale 1. Head and words form one block 576 high: the head takes 0..320 and
// the words 384..576.
constexpr float logo_head_size = 320.0f, logo_block_height = 576.0f, logo_words_width = 768.0f,
                logo_words_height = 192.0f, logo_words_offset = 384.0f, logo_head_offset = 256.0f;
constexpr float bar_width = 1024.0f, bar_height = 64.0f;

static void unset(graphics_set_data &set) { set = graphics_set_data{invalid_id, invalid_id, invalid_id}; }

// Every id must start as invalid_id, since a plain zero would pass the tests against invalid_id as
// a real one.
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
  // Creation follows the dependencies: a material needs its texture's id and a model its
  // material's id. The bar has no texture and takes its colours from the vertices.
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
  // A skipped splash can get here with its sound still playing, because skipping starts the
  // fade-out without stopping the channel.
  if (splash_sound_channel != (int32_t)invalid_id && channel_is_playing(splash_sound_channel))
    channel_stop(splash_sound_channel);
  splash_sound_channel = (int32_t)invalid_id;
  // Releases run from model to material to texture, so nothing is freed while a later object still
  // refers to it.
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
  // Relies on the numeric order of the states: up to splash_state_load a skip is ignored, so input
  // cannot jump over the loading step.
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
  int32_t id = game_hooks.current_controller_id();
  // Releases are passed on as well as presses; the answer of the button handler, not pressed
  // itself, decides whether to skip.
  if (handle_my_button_input(id, pressed, controller_sdl_to_button(button)) != button_state_up) skip_to_fade_out();
}

void appmode_splash_frame() {
  splash_draw();
  if (!game_tick_ready()) {
    // Without vertical sync nothing else paces this loop between ticks, so the pause keeps it from
    // spinning. Returning here ties the fades to game ticks, not to the frame rate.
    if (!config.vsync) KVT_Sleep(10);
    return;
  }
  sounds_update();
  switch (splash_state) {
    case splash_state_fade_in:
      // From 0 this takes 50 ticks to reach 100.
      splash_fade += 2;
      if (splash_fade >= 100) {
        splash_fade = 100;
        splash_state = splash_state_load;
      }
      break;
    case splash_state_load:
      // Blocks the frame loop until loading is done; meanwhile the picture can only change through
      // splash_show_progress. The bar is already on screen, as this frame was drawn in the load
      // state.
      game_hooks.load_all_graphics();
      splash_state = splash_state_sound;
      splash_sound_channel = channel_play(splash_logo_sound, 0.5f);
      break;
    case splash_state_sound:
      // An invalid channel counts as finished, so a sound that did not start cannot hold up the
      // program.
      if (splash_sound_channel == (int32_t)invalid_id || !channel_is_playing(splash_sound_channel)) {
        splash_sound_channel = (int32_t)invalid_id;
        splash_state = splash_state_fade_out;
        splash_fade = 95;
      }
      break;
    default:
      // From 95, 18 ticks bring the fade down to 5; the 19th sets it to 0 and requests the next
      // mode.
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
  // A full buffer drops the vertex instead of writing past the array.
  if (!KVT_ASSERT(num_logo_verts < max_logo_verts)) return;
  logo_verts[num_logo_verts++] = logo_vertex{x, y, 0.0f, 1.0f, u, v, colour};
}

static void add_bar_vert(float x, float y, uint32_t colour) {
  if (!KVT_ASSERT(num_bar_verts < max_bar_verts)) return;
  bar_verts[num_bar_verts++] = bar_vertex{x, y, 0.0f, 1.0f, colour};
}

static void add_logo_quad(float x0, float y0, float x1, float y1, uint32_t colour) {
  vro_quad_corners(x0, y0, x1, y1, [&](float x, float y, float u, float v) { add_logo_vert(x, y, u, v, colour); });
}

static void add_bar_rect(int x0, int y0, int x1, int y1, uint32_t colour) {
  // The bar's vertices carry no texture coordinates, so the two given by the corner helper are
  // ignored.
  vro_quad_corners((float)x0, (float)y0, (float)x1, (float)y1,
                   [&](float x, float y, float, float) { add_bar_vert(x, y, colour); });
}

static void logo_to_model(uint32_t model_id) {
  vro_model_reset_vertices(model_id);
  // The caller must have emptied the shared buffer and added exactly one full set of vertices.
  KVT_ASSERT(num_logo_verts == max_logo_verts);
  if (model_id != invalid_id) vro_model_add_vertices(model_id, num_logo_verts, logo_verts);
}

void splash_build_vertices(int32_t width, int32_t height, float s) {
  // Fade 50 gives 127, so the grey is 0xFF7F7F7F. The fade must stay within 0..100, or a channel
  // would spill into its neighbour.
  uint32_t g = (uint32_t)(splash_fade * 255 / 100);
  uint32_t grey = 0xFF000000u | g << 16 | g << 8 | g;
  float W = (float)width, H = (float)height;
  float c = logo_head_size * s;
  // Centres the whole block rather than the head alone: 256 + 320 equals the block height of 576.
  // At 1920 x 1080 and scale 1 the head's top is at 252 and the words' top at 636.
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
  // The bar model was reset above, so leaving here also removes a bar drawn earlier.
  if (splash_state != splash_state_load) return;
  // Rounds to whole pixels, so the bar's edges stay on the pixel grid.
  int bw = (int)floorf(bar_width * s + 0.5f), bh = (int)floorf(bar_height * s + 0.5f);
  // Left, top, bottom and right edges, with one bar height left free below. At 1920 x 1080 and
  // scale 1 they are 448, 952, 1016 and 1472.
  int e = (width - bw) / 2, h = height - 2 * bh, m = h + bh, o = e + bw;
  // The boundary between the done and open parts: 25 percent of 1024 is 256, so it lies at 704.
  // Progress within 0..100 keeps it inside the bar.
  int t = bw * splash_progress / 100 + e;
  // The white rectangle reaches 4 pixels beyond the bar on each side and comes first, so the other
  // two cover its middle and leave a frame.
  add_bar_rect(e - 4, h - 4, o + 4, m + 4, 0xFFFFFFFFu);
  add_bar_rect(t, h, o, m, 0xFF000000u);
  add_bar_rect(e, h, t, m, splash_bar_colour);
  KVT_ASSERT(num_bar_verts == max_bar_verts);
  if (splash_bar_gfx.model_id != invalid_id) vro_model_add_vertices(splash_bar_gfx.model_id, num_bar_verts, bar_verts);
}

void splash_draw() {
  splash_build_vertices(vro_view_width(), screen_size.y, game_hooks.interface_scale());
  // The background fades with the logo, from black at 0 to its full colour at 100.
  uint32_t red = (uint32_t)(splash_fade * (int32_t)splash_background_red / 100);
  uint32_t green = (uint32_t)(splash_fade * (int32_t)splash_background_green / 100);
  uint32_t blue = (uint32_t)(splash_fade * (int32_t)splash_background_blue / 100);
  vro_menu_render(red << 16 | green << 8 | blue);
}

// ---- loading of all game graphics ------------------------------------------------------------------

void splash_fill_grid_rects(texture_rect *rects, int count, int columns, int rows) {
  // Cells run left to right, then down. With 4 columns and 2 rows, entry 4 wraps to u = 0, v =
  // 0.5. Columns and rows must be positive, and rects must have room for count entries.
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

void splash_show_progress(int32_t percent) {
  // Stored before drawing, because the bar's width is computed from it; outside the load state the
  // call redraws the screen without a bar.
  splash_progress = percent;
  splash_draw();
}
