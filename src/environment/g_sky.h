// Sky: the drifting clouds of the game and of the menus, and the sky colour table with its hour
// blending. The fair-weather clouds always drift, the rain clouds while it rains; their movement
// is game logic (one step per world step), their positions are pixels of the view.
//
// Use: clouds_create(material, true) at a game start; clouds_update() every world step;
//      uint32_t c = skybox_lerp(0, current_season, current_hour, pct);
#pragma once
#include <cstdint>

constexpr int max_clouds = 64;
constexpr int skybox_color_texture_width = 32;
constexpr int skybox_color_texture_height = 64;
constexpr int skybox_color_texture_colorgroup_height = 8;
constexpr int num_skybox_colorgroups = 6;
constexpr int skybox_badlands_colorgroup = 5;

// One cloud: pixels of the view; speed and directions as multipliers.
struct cloud_record {
  float x, y;  // left and top edges
  float direction_x, direction_y;
  int32_t frame;  // 0..15 in the 4 x 4 atlas
  uint32_t colour;
  float speed;  // pixels per step along the direction
  float size;   // width and height
};

extern cloud_record clouds[max_clouds];       // fair-weather clouds (also the menus')
extern cloud_record rain_clouds[max_clouds];  // rain clouds
extern float cloud_unit;                      // window height / 1080 x 64 pixels
extern uint32_t skybox_colors[skybox_color_texture_height][skybox_color_texture_width];

// The view width W clouds and the sky span: the drawing width, half of it with two local views.
int32_t sky_view_width();
// The drawing height.
int32_t sky_view_height();
// Sets cloud_unit from the configured window height.
void clouds_set_unit();
// Places the 64 fair-weather clouds (six draws each); game: over the upper half of the drawing,
// else over all of it.
void clouds_create(bool game);
// Moves the game's clouds one step and recolours them by the light and the rain.
void clouds_update();
// Moves the menu clouds one frame, wrapping them at the view's edges.
void clouds_menu_update();
// Places one rain cloud i (five draws) over the view (rain start).
void rain_cloud_place(int32_t i);
// Channel-wise blend of a and b by t (0..1), alpha 255.
uint32_t color_lerp(uint32_t a, uint32_t b, float t);
// The sky table colour of a row of a colour group at an hour, blended towards the next hour by
// percent; 0 (reported) for arguments out of range.
uint32_t skybox_lerp(int32_t row, int32_t colorgroup, int32_t hour, float percent);

// ---- the sky's graphics ------------------------------------------------------------------------
constexpr int max_asui_vertices = 1024;  // the environment vertex buffer
constexpr int max_parallax_vertices = 64;
constexpr int max_skybox_vertices = 18;
constexpr int num_star_vertices = 64;
constexpr int num_sun_vertices = 6;
constexpr int num_moon_vertices = 6;
constexpr int num_cloud_vertices = 768;
constexpr int num_parallax_layers = 9;  // 0..4 the main world's, 5..8 the badlands'

// A screen vertex of the textured interface materials: x, y, 1, 1, u, v, colour.
struct asui_vertex {
  float x, y, z, w, u, v;
  uint32_t colour;
};
static_assert(sizeof(asui_vertex) == 28);
// A screen vertex of the alpha interface material: x, y, 1, 1, colour.
struct alpha_ui_vertex {
  float x, y, z, w;
  uint32_t colour;
};
static_assert(sizeof(alpha_ui_vertex) == 20);

struct sky_rect {
  float u0, v0, u1, v1;
};

// Graphics ids of the sky (invalid_id when unset). Materials and textures live from the graphics
// load to quitting, the models of a game from its environment start to its exit.
struct sky_graphics_data {
  uint32_t sky_material;
  uint32_t star_texture, star_material;
  uint32_t sun_texture[2], sun_material[2];    // main world, badlands
  uint32_t moon_texture[2], moon_material[2];  // main world, badlands
  uint32_t cloud_texture, cloud_material, menu_cloud_material;
  uint32_t parallax_texture[num_parallax_layers], parallax_material[num_parallax_layers];
  uint32_t sky_model, star_model, sun_model[2], moon_model[2], cloud_model, menu_cloud_model;
  uint32_t parallax_model[num_parallax_layers];
};

extern sky_graphics_data sky_gfx;
extern sky_rect cloud_atlas_rects[16];  // frame k: column k mod 4, row k div 4 of quarter cells
extern sky_rect moon_phase_rects[6];    // 64 x 64 pictures of the 256 x 128 moon sheet
extern asui_vertex asui_verts[max_asui_vertices];
extern int32_t num_asui_verts;
extern asui_vertex parallax_verts[max_parallax_vertices];
extern int32_t num_parallax_verts;
extern alpha_ui_vertex skybox_verts[max_skybox_vertices];
extern int32_t num_skybox_verts;

// Image set-up: every sky id unset, the atlas and moon rectangles.
void sky_image_init();
// Creates the sky's materials, textures and colour table (graphics load; 256 draws for the stars).
void environment_create_materials();
// Frees them and stops the environment's channels (quitting).
void environment_free_materials();
// Creates the sky models of a game for the materials that exist.
void sky_create_models();
// Creates the menu cloud material and model and places the menu clouds.
void clouds_create_menu_layer();
// Frees the menu cloud model and material.
void clouds_free_menu_layer();
// Writes the cloud vertices of a world for the current client (game model in the game mode, the
// menus' model otherwise); blind: dark clouds.
void cloud_layer_draw(uint32_t world, bool blind);
// Writes the three bands of the sky gradient (18 vertices) across the view into the sky model.
void draw_colored_skybox(uint32_t top, uint32_t bottom);
// Covers the view width with star tiles of 768 pixels at alpha (clamped to 0..255) into the
// environment buffer.
void stars_force_draw(int32_t alpha);
// Writes every sky model for the current client.
void environment_draw_sky();
