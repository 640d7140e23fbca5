// Game start: the difficulty table.
#include "game/g_loading.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_cursor.h"
#include "core/ec_debug_log.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "game/g_game.h"
#include "game/g_mod_hooks.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_quad.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "menus/g_main_menu.h"
#include "player/g_player.h"
#include "port/mod_season.h"
#include "ui/g_ui.h"
#include "units/g_client.h"

// Turns a difficulty into start levels and level ranges per world, and runs the loading mode that
// shows a picture and a progress bar while the game starts. game_set_difficulty fills the two
// arrays here from one constant row. For the screen, loading_gfx_new must run before the first
// draw; loading_draw then rebuilds both vertex lists from the screen size and loading_progress and
// presents them. appmode_loading_frame is meant to run once: it sets up the views, calls
// game_init, which moves the bar through loading_progress_step, and switches to the next mode.
KVT_STATE int32_t world_level_start[num_difficulty_worlds];
KVT_STATE int32_t world_level_range[num_difficulty_worlds];

namespace {

// Start level and range of the main and secret worlds, then of the badlands; a start of -1
// means the player's map start level.
struct difficulty_row {
  int32_t start, range, badlands_start, badlands_range;
};
constexpr int32_t map_start = -1;

// clang-format off
constexpr difficulty_row difficulty_rows[num_dungeon_difficulties] = {
  {  0, 35,  30, 10},            // 0
  { 30, 35,  60, 10},            // 1
  { 60, 30,  85, 10},            // 2
  { 85, 25,  95, 15},            // 3
  {map_start, 10, map_start, 10}, // 4
  {map_start, 10, map_start, 10}, // 5
  {100, 10, 100, 10},            // 6
  {100, 10, 100, 10},            // 7
  {map_start, 10, map_start, 10}, // 8
  {map_start, 10, map_start, 10}, // 9
  {map_start, 10, map_start, 10}, // 10
  {100, 10, 100, 10},            // 11
};
// clang-format on

}  // namespace

// World 2 reads the badlands pair of the row, worlds 0 and 1 share the other pair. Difficulty 1
// gives 30 and 35 for worlds 0 and 1, but 60 and 10 for world 2. A map_start entry is resolved at
// the moment of the call through player_get_map_start_level, so the player's map level has to be
// known by then.
void game_get_difficulty_start_and_range(uint32_t world_id, int32_t difficulty, int32_t *start, int32_t *range) {
  if (!KVT_ASSERT_TEXT(world_id < num_difficulty_worlds, "world_id < num_worlds")) return;
  if (!KVT_ASSERT(difficulty >= 0)) return;
  if (!KVT_ASSERT(difficulty < num_dungeon_difficulties)) return;
  if (!KVT_ASSERT(start)) return;
  if (!KVT_ASSERT(range)) return;
  const difficulty_row &row = difficulty_rows[difficulty];
  const bool badlands = world_id == 2;
  int32_t level = badlands ? row.badlands_start : row.start;
  *start = level == map_start ? player_get_map_start_level() : level;
  *range = badlands ? row.badlands_range : row.range;
}

// The range checks come before the first write, so a refused value leaves the stored difficulty
// and both arrays matching each other. Map start levels are fixed here: if the player's map level
// changes later, the arrays keep the old value until the next call.
void game_set_difficulty(int32_t difficulty) {
  if (!KVT_ASSERT(difficulty >= 0)) return;
  if (!KVT_ASSERT(difficulty < num_dungeon_difficulties)) return;
  game_globals.difficulty = difficulty;
  for (uint32_t w = 0; w < num_difficulty_worlds; w++)
    game_get_difficulty_start_and_range(w, difficulty, &world_level_start[w], &world_level_range[w]);
}

// ---- The loading screen ------------------------------------------------------------------------

KVT_STATE int32_t loading_progress;
KVT_STATE uint32_t loading_picture_texture, loading_picture_material, loading_picture_model;
KVT_STATE uint32_t loading_bar_material, loading_bar_model;
KVT_STATE loading_title_vertex loading_title_vertices[max_title_vertices];
KVT_STATE int32_t num_title_vertices;
KVT_STATE loading_bar_vertex loading_bar_verts[max_loading_bar_verts];
KVT_STATE int32_t num_loading_bar_verts;

namespace {

constexpr int32_t picture_layer = 3;
constexpr int32_t bar_layer = 2;
constexpr uint32_t picture_colour = 0xC0FFFFFFu;
constexpr uint32_t margin_colour = 0xC0000000u;

void add_title_vert(float x, float y, float u, float v, uint32_t colour) {
  if (!KVT_ASSERT(num_title_vertices < max_title_vertices)) return;
  loading_title_vertices[num_title_vertices++] = loading_title_vertex{x, y, 0.0f, 1.0f, u, v, colour};
}

// Each rectangle costs six vertices, so the five of draw_church need 30 of the 32 places.
void add_title_rect(float x0, float y0, float x1, float y1, uint32_t colour) {
  vro_quad_corners(x0, y0, x1, y1, [&](float x, float y, float u, float v) { add_title_vert(x, y, u, v, colour); });
}

void add_bar_vert(float x, float y, uint32_t colour) {
  if (!KVT_ASSERT_TEXT(num_loading_bar_verts < max_loading_bar_verts, "num_bar_verts < max_bar_verts")) return;
  loading_bar_verts[num_loading_bar_verts++] = loading_bar_vertex{x, y, 0.0f, 1.0f, colour};
}

void add_bar_rect(float l, float t, float r, float b, uint32_t colour) {
  vro_quad_corners(l, t, r, b, [&](float x, float y, float, float) { add_bar_vert(x, y, colour); });
}

}  // namespace

// Each step needs the id made just before it: texture, then material, then model. The bar is plain
// colour, so its material gets invalid_id in place of a texture.
void loading_gfx_new() {
  vro_texture_safe_new(&loading_picture_texture, "ui_gfx\\church_loading.rz6");
  vro_material_safe_new(&loading_picture_material, material_type_title_ui, loading_picture_texture, picture_layer);
  vro_model_safe_new(&loading_picture_model, loading_picture_material, max_title_vertices);
  vro_material_safe_new(&loading_bar_material, material_type_alpha_ui, invalid_id, bar_layer);
  vro_model_safe_new(&loading_bar_model, loading_bar_material, max_loading_bar_verts);
  if (system_cursor_shown) cursor_show_system(false);
  loading_progress = 0;
}

// Frees in the reverse order, each model before its material and the material before its texture,
// so nothing is freed while something still refers to it.
void loading_gfx_free() {
  vro_model_safe_free(&loading_picture_model);
  vro_material_safe_free(&loading_picture_material);
  vro_texture_safe_free(&loading_picture_texture);
  vro_model_safe_free(&loading_bar_model);
  vro_material_safe_free(&loading_bar_material);
}

// With ui_scale 1 in a 2560 x 1440 view the picture spans x 320 to 2240 and y 180 to 1260, and
// four strips cover the rest.
void draw_church(int32_t width, int32_t height) {
  if (loading_picture_model != invalid_id) vro_model_reset_vertices(loading_picture_model);
  num_title_vertices = 0;
  const float w = 1920.0f * ui_scale, h = 1080.0f * ui_scale;
  const float x0 = ((float)width - w) / 2.0f, y0 = ((float)height - h) / 2.0f;
  const float x1 = x0 + w, y1 = y0 + h;
  add_title_rect(x0, y0, x1, y1, picture_colour);
  // The top and bottom strips stop at the picture's sides because the side strips below run the
  // full height. Overlapping them would lay the partly transparent colour over the corners twice.
  add_title_rect(x0, 0.0f, x1, y0, margin_colour);
  add_title_rect(x0, y1, x1, (float)height + 1.0f, margin_colour);
  if (x0 > 0.0f) {
    add_title_rect(0.0f, 0.0f, x0, (float)height + 1.0f, margin_colour);
    add_title_rect(x1, 0.0f, (float)width + 1.0f, (float)height + 1.0f, margin_colour);
  }
  if (!KVT_ASSERT(num_title_vertices <= max_title_vertices)) return;
  if (loading_picture_model != invalid_id)
    vro_model_add_vertices(loading_picture_model, num_title_vertices, loading_title_vertices);
}

// With ui_scale 1 at 1920 x 1080 the bar is 1024 x 64 at x 448, y 952; progress 25 puts the split
// u at 448 + 256 = 704. The white frame goes in first because the black rest and the red filled
// part lie on top of it. Its 4 pixel border does not scale.
void draw_loading_bar(int32_t width, int32_t height) {
  if (loading_bar_model != invalid_id) vro_model_reset_vertices(loading_bar_model);
  num_loading_bar_verts = 0;
  const int32_t bw = (int32_t)floorf(1024.0f * ui_scale + 0.5f);
  const int32_t bh = (int32_t)floorf(64.0f * ui_scale + 0.5f);
  const int32_t x = (width - bw) / 2, y = height - 2 * bh;
  const float u = (float)x + (float)(bw * loading_progress) / 100.0f;
  const float l = (float)x, t = (float)y, r = (float)(x + bw), b = (float)(y + bh);
  add_bar_rect(l - 4.0f, t - 4.0f, r + 4.0f, b + 4.0f, 0xFFFFFFFFu);
  add_bar_rect(u, t, r, b, 0xFF000000u);
  add_bar_rect(l, t, u, b, 0xFF600000u);
  if (!KVT_ASSERT_TEXT(num_loading_bar_verts == max_loading_bar_verts, "num_bar_verts == max_bar_verts")) return;
  if (loading_bar_model != invalid_id)
    vro_model_add_vertices(loading_bar_model, num_loading_bar_verts, loading_bar_verts);
}

void loading_draw() {
  draw_church(screen_size.x, screen_size.y);
  draw_loading_bar(screen_size.x, screen_size.y);
  // The red byte runs from 16 at progress 0 through 24 at 50 to 32 at 100; the multiplication by
  // 65536 moves it into bits 16 to 23.
  vro_menu_render(0xFF000000u + (uint32_t)(16 + loading_progress * 16 / 100) * 65536u);
}

// The value is not clamped, so callers must keep it within 0 to 100 or the red part leaves the
// frame.
void loading_progress_step(int32_t progress) {
  loading_progress = progress;
  loading_draw();
  if (config.verbose_loading) {
    debug_log_format_line(u"Game Loading: %i", progress);
    debug_log_save(false);
  }
}

void appmode_loading_frame() {
  KVT_mod_coop_spawn_loading();
  KVT_mod_season_buildings_loading();
  // Drawn before the slow work, so the loading screen is already visible while the render surfaces
  // and the game are set up.
  loading_draw();
  num_local_players = num_views = game_globals.menu_total_players;
  vro_texture_memory_rendering_surface_remove();
  vro_texture_memory_rendering_surface_add(num_views);
  vro_view_init();
  // Two views share the screen side by side, so the scale comes from half the width: 960 for a
  // 1920 pixel screen.
  ui_set_scale_from_resolution(num_views == 2 ? screen_size.x >> 1 : screen_size.x, screen_size.y);
  game_init();
  // game_init can itself have changed the mode; entering the game mode regardless would override
  // that change.
  if (current_app_mode != appmode_loading) return;
  set_app_mode(appmode_game);
  if (!game_start_failed) return;
  // The first player's saves did not load: its new-world stand-in is not played or saved; the
  // game mode is left again (freeing everything) for the main menu, which tells why.
  if (game_globals.client) game_globals.client->game_state = game_state_none;
  set_app_mode(appmode_main_menu);
  main_menu_notice_load_failed(character_slot[0]);
}
