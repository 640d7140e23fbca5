// Game start: the dungeon difficulty. Each of the 12 difficulties (0..3 the dungeon
// difficulties, 4..11 the map difficulties) fixes per world the level at which monsters and
// items start and the width of the level range.
//
// Use: game_set_difficulty(d) when a character loads or a dungeon is redone; then read
//      world_level_start[world] / world_level_range[world].
#pragma once
#include "core/ec_types.h"

struct client_data;

constexpr int num_dungeon_difficulties = 12;
constexpr int num_difficulty_worlds = 3;

extern int32_t world_level_start[num_difficulty_worlds];
extern int32_t world_level_range[num_difficulty_worlds];

// Sets game_globals.difficulty and the three worlds' level rows; a difficulty outside 0..11 is
// reported and changes nothing.
void game_set_difficulty(int32_t difficulty);
// Leaves the current client's player with no return point, no death marker and difficulty 0
// (a world rebuilt for a new version).
void player_new_world_version();
// Frees the player unit of every client slot that has one.
void player_free_all();
// Writes a world's start level and range for a difficulty; a bad argument is reported and
// nothing is written.
void game_get_difficulty_start_and_range(uint32_t world_id, int32_t difficulty, int32_t *start, int32_t *range);

// ---- The loading mode (app mode 10) --------------------------------------------------------------
// Use: the loading mode's enter creates the loading graphics, its first frame draws the loading
//      screen and runs game_init() with a progress step at each tenth, then enters the game mode.
constexpr int max_title_vertices = 32;
constexpr int max_loading_bar_verts = 18;

struct loading_title_vertex {
  float x, y, z, w, u, v;
  uint32_t colour;
};
struct loading_bar_vertex {
  float x, y, z, w;
  uint32_t colour;
};

extern int32_t loading_progress;  // 0..100 shown by the bar
extern uint32_t loading_picture_texture, loading_picture_material, loading_picture_model;
extern uint32_t loading_bar_material, loading_bar_model;
extern loading_title_vertex loading_title_vertices[max_title_vertices];
extern int32_t num_title_vertices;
extern loading_bar_vertex loading_bar_verts[max_loading_bar_verts];
extern int32_t num_loading_bar_verts;

// Enter slot of app mode 10: the picture's texture, material and model, the bar's material and
// model; hides the system cursor; progress 0.
void loading_gfx_new();
// Exit slot of app mode 10: frees what loading_gfx_new made.
void loading_gfx_free();
// Fills the picture vertices for a drawing size (picture centred at the interface scale, dark margins).
void draw_church(int32_t width, int32_t height);
// Fills the bar's 18 vertices for a drawing size and the progress.
void draw_loading_bar(int32_t width, int32_t height);
// Draws the loading screen on a background whose red rises with the progress, and presents it.
void loading_draw();
// Sets the progress, redraws the loading screen and, with verbose loading, logs the step.
void loading_progress_step(int32_t progress);
// Frame slot of app mode 10: views, render targets and scale for the local players, then the game
// start, then the game mode (unless the start shut the program down).
void appmode_loading_frame();

// ---- The game start ----------------------------------------------------------------------------
extern bool game_start_failed;  // the first local player's saves did not load (set by game_init)

// Builds or loads everything a running game needs for every local player.
void game_init();
// Makes a new world for the first local player (its saved character or a new one); its client or null.
client_data *game_new_world(bool load_player);
