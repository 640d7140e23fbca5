// Splash and loading screen (app mode 1), and the loading of every game graphic and sound.
//
// The splash fades the maker's logo in on a warm off-white background, loads all game graphics
// and sounds in one step (game_hooks.load_all_graphics, the root's game_load_all_graphics in
// app/app_graphics.h) while a progress bar shows how far the loading has got, plays the logo
// sound, fades out and asks for app mode 13. Once everything is loaded a click, Escape or a
// controller button skips to the fade-out. The ids of the shared sprite sheets (item icons,
// objects, town characters, pets, effects, buff icons) are kept here for the game's drawing.
#pragma once
#include "core/ec_types.h"
#include "generated/kvt_ids.h"

constexpr int max_logo_verts = 6;
constexpr int max_bar_verts = 18;
constexpr uint32_t splash_logo_sound = sound_ui_hover;
constexpr uint32_t splash_background_red = 231, splash_background_green = 224, splash_background_blue = 195;
constexpr uint32_t splash_bar_colour = 0xFF600000u;
constexpr int splash_layer = 2;  // drawing layers of the splash and of the shared sheets
constexpr int sprite_layer = 9;
constexpr int vfx_layer = 16;

enum splash_state_id : int32_t {
  splash_state_fade_in = 0,
  splash_state_load = 1,
  splash_state_sound = 2,
  splash_state_fade_out = 3,
};

struct logo_vertex {  // 28 bytes: position, texture coordinates, colour
  float x, y, z, w;
  float u, v;
  uint32_t colour;
};
struct bar_vertex {  // 20 bytes: position, colour
  float x, y, z, w;
  uint32_t colour;
};
static_assert(sizeof(logo_vertex) == 28 && sizeof(bar_vertex) == 20);

// A texture, a material and a model made together (ids -1 when unset).
struct graphics_set_data {
  uint32_t texture_id;
  uint32_t material_id;
  uint32_t model_id;
};

struct texture_rect {  // one grid cell of a sheet: left u, top v, right u, bottom v
  float u0, v0, u1, v1;
};

constexpr int num_item_icon_rects = 1024;  // 32 x 32
constexpr int num_npc_rects = 128;         // 16 x 8
constexpr int num_pet_rects = 32;          // 8 x 4
constexpr int num_vfx_rects = 61;          // first cells of 8 x 8
constexpr int num_buff_icon_rects = 128;   // 8 x 16

extern int32_t splash_state;
extern int32_t splash_fade;
extern int32_t splash_progress;
extern int32_t splash_sound_channel;
extern graphics_set_data logo_head_gfx, logo_words_gfx, splash_bar_gfx;
extern logo_vertex logo_verts[max_logo_verts];
extern int32_t num_logo_verts;
extern bar_vertex bar_verts[max_bar_verts];
extern int32_t num_bar_verts;

extern graphics_set_data item_icon_gfx;
extern uint32_t object_texture_id;
extern uint32_t object_material_id;
extern uint32_t object_model_id;
extern graphics_set_data npc_gfx;
extern graphics_set_data pet_gfx[4];
extern float pet_gfx_value[4];
extern uint32_t vfx_plain_material_id;
extern graphics_set_data vfx_gfx;  // texture and textured material (no model)
extern graphics_set_data buff_icon_gfx;
extern texture_rect item_icon_rects[num_item_icon_rects];
extern texture_rect npc_rects[num_npc_rects];
extern texture_rect pet_rects[num_pet_rects];
extern texture_rect vfx_rects[num_vfx_rects];
extern texture_rect buff_icon_rects[num_buff_icon_rects];

// Binds the splash row of the app-mode table and unsets every graphics id. Called by KVT_image_init.
void splash_image_init();

void appmode_splash_init();
void appmode_splash_exit();
void appmode_splash_frame();
void appmode_splash_lbutton(bool down, unsigned flags);
void appmode_splash_keydown(unsigned key);
void appmode_splash_controller_button(bool pressed, int button);
// Draws one splash frame and presents it.
void splash_draw();
// Builds the logo and bar vertices of the current state into the arrays and models (no drawing).
void splash_build_vertices(int32_t width, int32_t height, float scale);

// Redraws the splash with the progress bar at the given percent.
void splash_show_progress(int32_t percent);
// Fills count rectangles of a grid of columns x rows cells, row by row.
void splash_fill_grid_rects(texture_rect *rects, int count, int columns, int rows);
