// The game's and the menus' drifting clouds and the sky colour table.
#include "environment/g_sky.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/environment_local.h"
#include "environment/g_environment.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "units/g_game_globals.h"

KVT_STATE cloud_record clouds[max_clouds];
KVT_STATE cloud_record rain_clouds[max_clouds];
KVT_STATE float cloud_unit;
KVT_STATE uint32_t skybox_colors[skybox_color_texture_height][skybox_color_texture_width];

namespace {

constexpr float fair_cloud_units = 4.0f;
constexpr float rain_cloud_units = 8.0f;
constexpr uint32_t menu_cloud_colour = 0xFF00B7E7u;
constexpr uint32_t rain_cloud_rgb = 0x202020u;
constexpr float rain_light_factor = 0.34999999f;

// True only when the cloud has left the view completely. At size 256 an x of -256 still counts as
// inside, and anything further left is outside.
bool outside(const cloud_record &c, float w, float h) {
  return c.x + c.size < 0.0f || c.x > w || c.y + c.size < 0.0f || c.y > h;
}

void move(cloud_record &c) {
  c.y += c.direction_y * c.speed;
  c.x += c.direction_x * c.speed;
}

// The fair-weather grey: the ambient light, dimmed and then darkened by the rain.
int32_t fair_cloud_light() {
  int32_t light = current_ambient_light;
  // The ambient light is lowered twice. With light 200 and strength 0.5, the first step takes off
  // 35 and leaves 165, the second halves that to 83. At full strength the result is 0, so the
  // clouds turn black.
  if (rain_mode != rain_mode_waiting) {
    const float factor = (float)(rain_intensity * rain_light_factor);
    light -= kvt_ftol(std::floor((float)light * factor + 0.5f));
    light = kvt_ftol(std::floor((float)light * (1.0f - rain_intensity) + 0.5f));
  }
  return light;
}

void respawn_fair_cloud(cloud_record &c, float w, float h) {
  c.direction_x = ENV_FRACTION() * 2.0f - 1.0f;
  c.direction_y = ENV_FRACTION() * 2.0f - 1.0f;
  c.x = ENV_FRACTION() * w;
  c.size = fair_cloud_units * cloud_unit;
  // The cloud enters from the edge it drifts away from: at the bottom when moving up, just above
  // the top when moving down. Both starts pass the test in outside, so it is not respawned at
  // once. The size must be set first.
  c.y = c.direction_y <= 0.0f ? h : -c.size;
  c.speed = 0.2f + 0.2f * ENV_FRACTION();
  c.frame = KVT_RAND() % 16;
}

void respawn_rain_cloud(cloud_record &c, float w, float h) {
  const bool left = KVT_RAND() % 100 >= 50;
  c.direction_x = left ? -1.0f : 1.0f;
  c.direction_y = 0.0f;
  c.size = rain_cloud_units * cloud_unit;
  // A cloud moving left starts at the right edge and one moving right at the left edge, each with
  // one pixel of its width in view, so it drifts in instead of appearing in the open.
  c.x = left ? w - 1.0f : 1.0f - c.size;
  c.y = ENV_FRACTION() * (c.size + h) - c.size;
  c.speed = 0.5f + 0.5f * ENV_FRACTION();
  c.frame = KVT_RAND() % 16;
}

// r mod range minus e, or -e without a draw for an empty range.
float spread(int32_t range, int32_t e) { return (float)((range > 0 ? KVT_RAND() % range : 0) - e); }

}  // namespace

int32_t sky_view_width() { return num_views >= 2 ? screen_size.x / 2 : screen_size.x; }
int32_t sky_view_height() { return screen_size.y; }

// Must run before clouds are placed, because their sizes are multiples of this unit. At a window
// height of 1080 the unit is 64, a fair cloud 256 pixels and a rain cloud 512.
void clouds_set_unit() { cloud_unit = (float)config.window_height / 1080.0f * 64.0f; }

void clouds_create(bool game) {
  const int32_t e = kvt_ftol(std::floor((double)(fair_cloud_units * cloud_unit) + 0.5));
  const int32_t w = sky_view_width(), h = game ? sky_view_height() / 2 : sky_view_height();
  for (cloud_record &c : clouds) {
    // The range includes one cloud size beyond both edges. With w 1920 and e 256 it has 2432
    // values, giving x from -256 to 2175.
    c.x = spread(w + 2 * e, e);
    c.y = spread(h + 2 * e, e);
    c.direction_x = ENV_FRACTION() * 2.0f - 1.0f;
    c.direction_y = ENV_FRACTION() * 2.0f - 1.0f;
    c.frame = KVT_RAND() % 16;
    c.colour = 0;
    c.speed = 0.2f + 0.2f * ENV_FRACTION();
    c.size = fair_cloud_units * cloud_unit;
  }
}

void rain_cloud_place(int32_t i) {
  if (!KVT_ASSERT(i >= 0 && i < max_clouds)) return;
  cloud_record &c = rain_clouds[i];
  const float w = (float)sky_view_width(), h = (float)sky_view_height();
  c.direction_x = KVT_RAND() % 100 < 50 ? 1.0f : -1.0f;
  c.direction_y = 0.0f;
  c.size = rain_cloud_units * cloud_unit;
  // Unlike a respawned cloud, which enters from a side, a cloud placed at the rain start may stand
  // anywhere across the view, so the sky is covered from the beginning.
  c.x = ENV_FRACTION() * w;
  c.y = ENV_FRACTION() * (c.size + h / 2.0f) - c.size;
  c.speed = 0.5f + 0.5f * ENV_FRACTION();
  c.frame = KVT_RAND() % 16;
  c.colour = 0;
}

void clouds_update() {
  // Clouds live in the upper half of the view; one that sinks below it counts as outside and is
  // respawned.
  const float w = (float)sky_view_width(), h = (float)sky_view_height() * 0.5f;
  const uint32_t light = (uint32_t)fair_cloud_light() & 0xFFu;
  const uint32_t grey = 0xFF000000u | light << 16 | light << 8 | light;
  for (cloud_record &c : clouds) {
    move(c);
    if (outside(c, w, h)) respawn_fair_cloud(c, w, h);
    c.colour = grey;
  }
  // While no rain is running, the rain clouds are neither moved nor recoloured.
  if (rain_mode == rain_mode_waiting) return;
  // The strength becomes the opacity, so the rain clouds fade in and out with the ramps: 0.5 gives
  // alpha 128.
  const uint32_t alpha = (uint32_t)kvt_ftol(std::floor((double)(rain_intensity * 255.0f) + 0.5)) & 0xFFu;
  for (cloud_record &c : rain_clouds) {
    move(c);
    if (outside(c, w, h)) respawn_rain_cloud(c, w, h);
    c.colour = alpha << 24 | rain_cloud_rgb;
  }
}

void clouds_menu_update() {
  const float s = rain_cloud_units * cloud_unit;
  const float w = (float)sky_view_width(), h = (float)sky_view_height();
  for (cloud_record &c : clouds) {
    move(c);
    if (c.x + s < 0.0f || c.x > w || c.y + s < 0.0f || c.y > h) {
      // The cloud comes back at the opposite edge with one pixel showing. The new x of w - 1 is
      // below w, so the next test does not move it back again.
      if (c.x + s < 0.0f) c.x = w - 1.0f;
      if (c.x >= w) c.x = 1.0f - s;
      if (c.y >= h)
        c.y = 1.0f - s;
      else if (c.y + s <= 0.0f)
        c.y = h - 1.0f;
      c.frame = KVT_RAND() % 16;
      // clouds_create gives the smaller fair-weather size, so a menu cloud takes its full size at
      // its first wrap. The edge tests use s from the start.
      c.size = s;
    }
    c.colour = menu_cloud_colour;
  }
}

uint32_t color_lerp(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const float ca = (float)((a >> shift) & 0xFFu), cb = (float)((b >> shift) & 0xFFu);
    // Adding 0.5 before the floor rounds to the nearest value. A channel going from 200 to 100 at
    // t 0.25 becomes 175.
    const int32_t c = kvt_ftol(std::floor(ca + (cb - ca) * t + 0.5f));
    out |= ((uint32_t)c & 0xFFu) << shift;
  }
  return out;
}

uint32_t skybox_lerp(int32_t row, int32_t colorgroup, int32_t hour, float percent) {
  if (!KVT_ASSERT_TEXT(colorgroup >= 0, "colorgroup >= 0")) return 0;
  if (!KVT_ASSERT_TEXT(colorgroup < num_skybox_colorgroups, "colorgroup < num_skybox_colorgroups")) return 0;
  if (!KVT_ASSERT_TEXT(hour >= 0, "texture_x >= 0")) return 0;
  if (!KVT_ASSERT_TEXT(hour < skybox_color_texture_width, "texture_x < skybox_color_texture_width")) return 0;
  if (!KVT_ASSERT_TEXT(row >= 0, "texture_y >= 0")) return 0;
  if (!KVT_ASSERT_TEXT(row < skybox_color_texture_colorgroup_height,
                       "texture_y < skybox_color_texture_colorgroup_height"))
    return 0;
  if (!KVT_ASSERT_TEXT(percent >= 0.0f, "percent >= 0.0f")) return 0;
  if (!KVT_ASSERT_TEXT(percent <= 1.0f, "percent <= 1.0f")) return 0;
  const uint32_t *line = skybox_colors[colorgroup * skybox_color_texture_colorgroup_height + row];
  // Hour 23 blends into hour 0. The wrap is at 24 although a line is 32 entries wide.
  return color_lerp(line[hour], line[(hour + 1) % 24], percent);
}
