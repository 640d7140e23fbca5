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

// Creates the sky's materials, textures and colour table (graphics load).
void environment_create_materials();
// Frees them and stops the environment's channels (quitting).
void environment_free_materials();
