// The sky's graphics: materials and textures made at the graphics load, the models of a game, and
// the per-frame writing of the sky gradient, stars, suns, moons, clouds and parallax layers.
#include <cmath>
#include <cstdio>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "environment/g_sky.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "gfx/vro_view.h"
#include "player/g_player.h"
#include "player/g_player_forms.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"

// Turns the time of day, season, rain and blindness into coloured vertices for the sky's models.
// Materials are made first, then the models that use them, and environment_draw_sky refills those
// models one after another. sky_image_init has to run before all of this, because the create, free
// and draw steps compare ids with invalid_id to see what exists. Stars, sun, moons and clouds
// share asui_verts, so each pass sets its count to zero, fills it and hands it to a model before
// the next begins. The gradient and the parallax layers have buffers of their own.
KVT_STATE sky_graphics_data sky_gfx;
KVT_STATE sky_rect cloud_atlas_rects[16];
KVT_STATE sky_rect moon_phase_rects[6];
KVT_STATE asui_vertex asui_verts[max_asui_vertices];
KVT_STATE int32_t num_asui_verts;
KVT_STATE asui_vertex parallax_verts[max_parallax_vertices];
KVT_STATE int32_t num_parallax_verts;
KVT_STATE alpha_ui_vertex skybox_verts[max_skybox_vertices];
KVT_STATE int32_t num_skybox_verts;

namespace {

constexpr uint32_t dark_sky = 0xFF080808u;
constexpr float sky_pi = 3.1415925f;
constexpr float rain_light_factor = 0.34999999f;
constexpr int star_tile = 768;
constexpr int sky_texture_side = 256;

// clang-format off
enum sky_layer : int { layer_sky = 11, layer_sun_moon_stars = 12, layer_clouds = 13, layer_parallax = 14, layer_menu_clouds = 3 };
// clang-format on

uint32_t grey(int32_t level) {
  // Only the low eight bits count, so 256 would wrap to black; 128 gives 0xFF808080.
  const uint32_t l = (uint32_t)level & 0xFFu;
  return 0xFF000000u | l << 16 | l << 8 | l;
}

// The ambient light as the sky bottom sees it: dimmed while it rains.
int32_t sky_light() {
  int32_t light = current_ambient_light;
  if (rain_mode != rain_mode_waiting) {
    // At full rain a light of 200 loses floor(70.5) = 70 and 130 remains.
    const float factor = (float)(rain_intensity * rain_light_factor);
    light -= kvt_ftol(std::floor((float)light * factor + 0.5f));
  }
  return light;
}

// The share of the current hour that has passed: 0 with a whole hour_time still to go, 0.75 when a
// quarter of it is left.
float hour_percent() { return 1.0f - (float)(next_hour_time - current_time) / (float)hour_time; }

// Rows used here: 0 is the top of the gradient, 1 and 2 the parallax layers, 3 the sun, and 4, 5
// and 6 what rows 0, 1 and 2 blend toward in rain. The group is a season or the badlands group.
// Blending by hour_percent lets colours drift within an hour instead of jumping when it changes.
uint32_t sky_colour(int32_t row, int32_t group) { return skybox_lerp(row, group, current_hour, hour_percent()); }

// A full shared buffer drops the vertex. asui_quad ignores the result, so its remaining vertices
// are tried and dropped too.
bool asui_add(float x, float y, float u, float v, uint32_t colour) {
  if (!KVT_ASSERT_TEXT(num_asui_verts < max_asui_vertices, "num_asui_verts < max_asui_vertices")) return false;
  asui_verts[num_asui_verts++] = asui_vertex{x, y, 1.0f, 1.0f, u, v, colour};
  return true;
}

// Two triangles of a screen rectangle with its texture rectangle.
void asui_quad(float x0, float y0, float x1, float y1, const sky_rect &t, uint32_t colour) {
  asui_add(x0, y0, t.u0, t.v0, colour);
  asui_add(x1, y0, t.u1, t.v0, colour);
  asui_add(x0, y1, t.u0, t.v1, colour);
  asui_add(x0, y1, t.u0, t.v1, colour);
  asui_add(x1, y0, t.u1, t.v0, colour);
  asui_add(x1, y1, t.u1, t.v1, colour);
}

// Hands the environment buffer to a model: all of it, or nothing when the model is too small.
void asui_to_model(uint32_t model, int32_t capacity, const char *check) {
  if (model == invalid_id) return;
  // The reset comes before the size check, so a list that is too long leaves the model empty
  // instead of showing the previous frame's vertices.
  vro_model_reset_vertices(model);
  if (!KVT_ASSERT_TEXT(num_asui_verts <= capacity, check)) return;
  if (num_asui_verts > 0) vro_model_add_vertices(model, num_asui_verts, asui_verts);
}

void skybox_add(float x, float y, uint32_t colour) {
  if (num_skybox_verts >= max_skybox_vertices) return;
  skybox_verts[num_skybox_verts++] = alpha_ui_vertex{x, y, 1.0f, 1.0f, colour};
}

// Both top corners carry one colour and both bottom corners the other, so the blend across the two
// triangles is purely vertical.
void skybox_band(float w, float y0, float y1, uint32_t top, uint32_t bottom) {
  skybox_add(0, y0, top);
  skybox_add(w, y0, top);
  skybox_add(0, y1, bottom);
  skybox_add(0, y1, bottom);
  skybox_add(w, y0, top);
  skybox_add(w, y1, bottom);
}

}  // namespace

// Three bands make the gradient: on a view 1080 high the top colour is solid down to 270, blends
// into the bottom colour until 648, and the bottom colour is solid from there. Their 18 vertices
// must fit max_skybox_vertices, since skybox_add drops the excess without an assert.
void draw_colored_skybox(uint32_t top, uint32_t bottom) {
  const float w = (float)sky_view_width(), h = (float)sky_view_height();
  num_skybox_verts = 0;
  skybox_band(w, 0.0f, 0.25f * h, top, top);
  skybox_band(w, 0.25f * h, 0.6f * h, top, bottom);
  skybox_band(w, 0.6f * h, h, bottom, bottom);
  if (sky_gfx.sky_model == invalid_id) return;
  vro_model_reset_vertices(sky_gfx.sky_model);
  vro_model_add_vertices(sky_gfx.sky_model, num_skybox_verts, skybox_verts);
}

namespace {

void draw_skybox(uint32_t world, bool blind) {
  // Cleared up front because a world that is neither main nor badlands adds nothing below and must
  // not keep the old gradient. Blindness is tested before the world, so it darkens the sky in
  // whichever world the player is.
  if (sky_gfx.sky_model != invalid_id) vro_model_reset_vertices(sky_gfx.sky_model);
  num_skybox_verts = 0;
  if (blind) return draw_colored_skybox(dark_sky, dark_sky);
  const int32_t light = sky_light();
  if (world == world_main) {
    uint32_t top = sky_colour(0, current_season), bottom = grey(light);
    if (rain_mode != rain_mode_waiting) {
      top = color_lerp(top, sky_colour(4, current_season), rain_intensity);
      // The light was already dimmed by sky_light, so rain counts twice at the bottom: ambient 200
      // at full rain arrives as 130, and the blend goes toward 130 / 4 = 32.
      bottom = color_lerp(bottom, grey(light / 4), rain_intensity);
    }
    draw_colored_skybox(top, bottom);
  } else if (world == world_badlands) {
    draw_colored_skybox(sky_colour(0, skybox_badlands_colorgroup), grey(light));
  }
}

}  // namespace

// Appends star tiles to the shared buffer without resetting it or touching a model; the caller
// does both, as draw_stars shows. The alpha is clamped because it is shifted into the top byte,
// where a larger value would lose its high bits.
void stars_force_draw(int32_t alpha) {
  alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  const uint32_t colour = (uint32_t)alpha << 24 | 0xFFFFFFu;
  const float w = (float)sky_view_width();
  for (int tile = 0;; tile++) {
    const float x = (float)(tile * star_tile);
    // Odd tiles swap the two v values and so show the texture upside down, which keeps
    // neighbouring tiles from being identical.
    const sky_rect t = tile % 2 ? sky_rect{0, 1, 1, 0} : sky_rect{0, 0, 1, 1};
    asui_quad(x, 0.0f, x + star_tile, (float)star_tile, t, colour);
    // Tested after drawing, so at least one tile is made. A width of 1920 takes three, since the
    // third ends at 2304. The buffer test ends the loop on a view too wide for the buffer.
    if (x + star_tile >= w || num_asui_verts >= max_asui_vertices) break;
  }
}

namespace {

// With no stars to show, the empty buffer still goes through asui_to_model, and that is what
// clears the previous night's stars.
void draw_stars(uint32_t world, bool blind) {
  num_asui_verts = 0;
  if (world != world_secret && !blind && current_time >= sun_time) {
    float v = (float)(current_time - sun_time) / (float)night_time;
    if (rain_mode != rain_mode_waiting) v *= 1.0f - rain_intensity;
    // A triangle over the night: alpha rises from 0 to 255 at the middle and falls back. A quarter
    // and three quarters through both give level 0.5, which rounds to 128.
    const float level = v < 0.5f ? 2.0f * v : 1.0f - 2.0f * (v - 0.5f);
    stars_force_draw(kvt_ftol(std::floor((double)(level * 255.0f) + 0.5)));
  }
  asui_to_model(sky_gfx.star_model, num_star_vertices, "num_asui_verts <= num_star_vertices");
}

void draw_sun(uint32_t world, bool blind) {
  const float w = (float)sky_view_width(), h = (float)sky_view_height();
  // Both suns are cleared because at most one is refilled; otherwise the sun of the world just
  // left, or of the day just ended, would stay on screen.
  for (int s = 0; s < 2; s++)
    if (sky_gfx.sun_model[s] != invalid_id) vro_model_reset_vertices(sky_gfx.sun_model[s]);
  if (world == world_secret || blind || current_time >= sun_time) return;
  // The day fraction is mapped to a half circle, so the cosine runs from 1 to -1 and carries the
  // sun from left to right, while the sine peaks at noon and lifts it.
  const float p = (float)current_time / (float)sun_time, a = p * sky_pi;
  const float c = (float)kvt_cos((double)a), s = (float)kvt_sin((double)a);
  const sky_rect whole{0, 0, 1, 1};
  num_asui_verts = 0;
  int which = 0;
  if (world == world_main) {
    uint32_t colour = sky_colour(3, current_season);
    if (rain_mode != rain_mode_waiting) colour = color_lerp(colour, 0xFF000000u, rain_intensity * 0.5f);
    // Subtracting 64, half the sprite, centres it horizontally, so its middle travels from 0.1 to
    // 0.9 of the width. y is the top edge: on a view 1080 high it is 405 at both ends of the day
    // and -405 at noon.
    const float x = w * (c * -0.40000001f + 0.5f) - 64.0f, y = 0.75f * h * std::fabs(1.0f - s) - 0.375f * h;
    asui_quad(x, y, x + 128.0f, y + 128.0f, whole, colour);
  } else {
    // Taken for any world other than the main and secret ones. The sprite is 1024 wide, its
    // vertical swing is four times that of the main sun, and rain does not darken it.
    which = 1;
    const float x = w * (c * -0.40000001f + 0.5f) - 512.0f, y = 3.0f * h * std::fabs(1.0f - s) - 1.5f * h;
    asui_quad(x, y, x + 1024.0f, y + 1024.0f, whole, sky_colour(3, skybox_badlands_colorgroup));
  }
  asui_to_model(sky_gfx.sun_model[which], num_sun_vertices, "num_asui_verts <= num_sun_vertices");
}

void draw_moons(uint32_t world, bool blind) {
  const float w = (float)sky_view_width(), h = (float)sky_view_height();
  for (int m = 0; m < 2; m++)
    if (sky_gfx.moon_model[m] != invalid_id) vro_model_reset_vertices(sky_gfx.moon_model[m]);
  if (blind || current_time < sun_time || world == world_secret) return;
  // The same half circle as the sun's, but measured over the night, which starts at sun_time.
  const float q = (float)(current_time - sun_time) / (float)night_time, a = q * sky_pi;
  const float c = (float)kvt_cos((double)a), s = (float)kvt_sin((double)a);
  num_asui_verts = 0;
  int which = 0;
  if (world == world_main) {
    uint32_t colour = 0xFFFFFFFFu;
    // Rain takes the moon from white down to half brightness: at full intensity floor(255 - 127.5
    // + 0.5) gives grey 128.
    if (rain_mode != rain_mode_waiting) colour = grey(kvt_ftol(std::floor(255.0 - 127.5 * rain_intensity + 0.5)));
    const float x = w * (c * -0.30000001f + 0.5f) - 96.0f, y = w * std::fabs(1.0f - s) - 0.375f * h;
    // A phase outside 0 to 5 falls back to the first picture, since moon_phase_rects has just six
    // entries.
    const int32_t phase = moon_phase >= 0 && moon_phase < 6 ? moon_phase : 0;
    asui_quad(x, y, x + 192.0f, y + 192.0f, moon_phase_rects[phase], colour);
  } else {
    which = 1;
    const float x = w * (c * -0.30000001f + 0.5f) - 768.0f, y = 3.0f * h * std::fabs(1.0f - s) - 1.5f * h;
    asui_quad(x, y, x + 1536.0f, y + 1536.0f, sky_rect{0, 0, 1, 1}, 0xFFFFFFFFu);
  }
  asui_to_model(sky_gfx.moon_model[which], num_moon_vertices, "num_asui_verts <= num_moon_vertices");
}

// Appends to the shared buffer without resetting it, so the ordinary and the rain clouds can go
// into one model. The mask keeps the frame inside the 16 atlas rectangles: frame 17 shows
// rectangle 1.
void clouds_add_vertices(const cloud_record *list, bool blind) {
  for (int i = 0; i < max_clouds; i++) {
    const cloud_record &c = list[i];
    asui_quad(c.x, c.y, c.x + c.size, c.y + c.size, cloud_atlas_rects[c.frame & 15], blind ? dark_sky : c.colour);
  }
}

bool parallax_add(float x, float y, float u, float v, uint32_t colour) {
  if (!KVT_ASSERT_TEXT(num_parallax_verts < max_parallax_vertices, "num_parallax_verts < max_parallax_vertices"))
    return false;
  parallax_verts[num_parallax_verts++] = asui_vertex{x, y, 1.0f, 1.0f, u, v, colour};
  return true;
}

// The chain stops at the first vertex that does not fit and reports false, which lets
// parallax_layer stop adding tiles. Vertices placed before that stay in the buffer.
bool parallax_quad(float x0, float y0, float x1, float y1, float v0, float v1, uint32_t colour) {
  return parallax_add(x0, y0, 0, v0, colour) && parallax_add(x1, y0, 1, v0, colour) &&
         parallax_add(x0, y1, 0, v1, colour) && parallax_add(x0, y1, 0, v1, colour) &&
         parallax_add(x1, y0, 1, v0, colour) && parallax_add(x1, y1, 1, v1, colour);
}

// The tiles of one layer across the view; false once its buffer is full.
void parallax_layer(uint32_t world, int32_t i, int32_t n, uint32_t colour) {
  // i is the layer's place within its world and n its index in sky_gfx. Layers 0 to 3 step back
  // evenly: layer 0 lies at the average depth with z -50, layer 3 at 30 less with z -200. Layer 4,
  // which only the main world has, is set apart at 60 less and z -300.
  const float depth_row = dungeon_get_average_depth(world);
  const float row = i == 4 ? depth_row - 60.0f : depth_row - 10.0f * (float)i;
  const float z = i == 4 ? -300.0f : -50.0f * (float)(i + 1);
  const float world_width = n == 4 ? 512.0f : i < 3 ? 128.0f : 256.0f;
  const uint32_t client_id = game_globals.client ? game_globals.client->client_id : 0;
  // Two points one tile apart in the world are projected, and their distance on screen becomes the
  // tile width t. The layer thus scrolls and scales with the view.
  const vector3d a3{0.0f, row, z}, b3{world_width, row, z};
  vector2d a{}, b{};
  vro_world_to_view(client_id, &a3, &a);
  vro_world_to_view(client_id, &b3, &b);
  const float t = b.x - a.x, w = (float)sky_view_width(), h = (float)sky_view_height();
  num_parallax_verts = 0;
  // t is a divisor and the step of the loops below, so zero or less would keep them from ending.
  // Written as a negation, the test also catches NaN. Returning here leaves the count at zero, and
  // the caller then adds nothing.
  if (!(t > 0.0f) || !std::isfinite(a.x) || !std::isfinite(a.y)) return;
  float left = a.x;
  // Moves the first tile by whole tile widths until it touches the view, which keeps the pattern
  // in phase. With w 1920 and t 300, a left of 2500 moves back two tiles to 1900; with the next
  // line, -1000 moves forward three to -100.
  if (left > w) left -= std::ceil((left - w) / t) * t;
  if (left + t < 0.0f) left += std::ceil(-(left + t) / t) * t;
  // The height follows from a picture 256 high and 1024 wide, or 2048 wide for layer 4: a tile 400
  // wide is 100 high, or 50 for that layer. The strip is centred on the projected row.
  const float th = t / (n == 4 ? 2048.0f : 1024.0f) * 256.0f, top = a.y - th / 2.0f, bottom = a.y + th / 2.0f;
  if (!parallax_quad(left, top, left + t, bottom, 0, 1, colour)) return;
  // Tiles are added leftward until one reaches the left edge, then rightward until the right edge
  // is covered.
  for (float l = left; l > 0.0f;) {
    l -= t;
    if (!parallax_quad(l, top, l + t, bottom, 0, 1, colour)) return;
  }
  for (float r = left + t; r < w; r += t)
    if (!parallax_quad(r, top, r + t, bottom, 0, 1, colour)) return;
  // Fills the view below the strip. With v held at 1 over the whole height, the texture's bottom
  // edge is stretched down, so no gap shows under the layer.
  if (bottom < h) parallax_quad(0.0f, bottom, w, h, 1, 1, colour);
}

// Only adds vertices, so the models must have been reset beforehand, as draw_parallax does. The
// one buffer is reused, and each layer is handed over before the next overwrites it.
void draw_any_parallax(uint32_t world, int32_t first, int32_t count, const uint32_t *colours) {
  for (int32_t i = 0; i < count; i++) {
    const int32_t n = first + i;
    parallax_layer(world, i, n, colours[i]);
    const uint32_t model = sky_gfx.parallax_model[n];
    if (model != invalid_id && num_parallax_verts > 0)
      vro_model_add_vertices(model, num_parallax_verts, parallax_verts);
  }
}

void draw_parallax(uint32_t world, bool blind) {
  // Clears the layers of both worlds, so those of the world just left disappear, and a world with
  // no branch below shows none.
  for (uint32_t model : sky_gfx.parallax_model)
    if (model != invalid_id) vro_model_reset_vertices(model);
  uint32_t colours[5];
  if (world == world_main) {
    uint32_t c1 = sky_colour(1, current_season), c2 = sky_colour(2, current_season);
    if (rain_mode != rain_mode_waiting) {
      c1 = color_lerp(c1, sky_colour(5, current_season), rain_intensity);
      c2 = color_lerp(c2, sky_colour(6, current_season), rain_intensity);
    }
    for (int i = 0; i < 4; i++) colours[i] = blind ? dark_sky : c1;
    colours[4] = blind ? dark_sky : c2;
    draw_any_parallax(world_main, 0, 5, colours);
  } else if (world == world_badlands) {
    const uint32_t c1 = sky_colour(1, skybox_badlands_colorgroup), c2 = sky_colour(2, skybox_badlands_colorgroup);
    // The badlands have four layers, stored after the main world's five at indices 5 to 8. In both
    // worlds the last layer takes colour row 2 and the others row 1.
    for (int i = 0; i < 3; i++) colours[i] = blind ? dark_sky : c1;
    colours[3] = blind ? dark_sky : c2;
    draw_any_parallax(world_badlands, 5, 4, colours);
  }
}

// The material goes first because it was made with the texture's id. Pass a null texture for a
// material that has none, like the sky's.
void free_material_and_texture(uint32_t *material, uint32_t *texture) {
  if (*material != invalid_id) vro_material_safe_free(material);
  if (texture && *texture != invalid_id) vro_texture_safe_free(texture);
}

// The sky material has no texture, as its colours come from the vertices. The picture is decoded
// straight into the skybox_colors table, and its sprite is released once the pixels are there.
void skybox_create_material() {
  vro_material_safe_new(&sky_gfx.sky_material, material_type_alpha_ui, invalid_id, layer_sky);
  const uint32_t sprite_id = vro_rz6_new_sprites("env_gfx\\skybox_colors.rz6");
  if (!KVT_ASSERT_TEXT(sprite_id != invalid_id, "sprite_id != invalid_id")) return;
  vro_rz6_buffer_data target{&skybox_colors[0][0],
                             skybox_color_texture_width,
                             skybox_color_texture_height,
                             {0, 0, skybox_color_texture_width, skybox_color_texture_height}};
  vro_rz6_decompress_into_buffer(sprite_id, &target);
  vro_rz6_free_sprites(sprite_id);
}

void stars_create_material() {
  // Making the texture again while one exists would lose the old id, so environment_free_materials
  // has to come between two loads.
  if (!KVT_ASSERT_TEXT(sky_gfx.star_texture == invalid_id, "star_texture_id == invalid_id")) return;
  const int side = sky_texture_side;
  uint32_t *pixels = (uint32_t *)KUV_MALLOC(side * side * 4, "stars");
  if (!pixels) return;
  // Two picks can hit the same pixel, so there are at most 128 stars.
  for (int i = 0; i < 128; i++) {
    const int x = KVT_RAND() % side;
    const int y = KVT_RAND() % side;
    pixels[y * side + x] = 0xFFFFFFFFu;
  }
  vro_texture_safe_new_from_raw(&sky_gfx.star_texture, pixels, side, side);
  kuv_free(pixels);
  if (sky_gfx.star_texture != invalid_id)
    vro_material_safe_new(&sky_gfx.star_material, material_type_alpha_sprite_ui, sky_gfx.star_texture,
                          layer_sun_moon_stars);
}

// A texture that fails to load leaves the material id invalid; model_new then makes no model and
// the draw code skips it. A missing picture therefore costs only its own part of the sky.
void textured_material(uint32_t *texture, uint32_t *material, const char *file, int type, int layer) {
  vro_texture_safe_new(texture, file);
  if (*texture != invalid_id) vro_material_safe_new(material, type, *texture, layer);
}

void clouds_create_material() {
  if (!KVT_ASSERT_TEXT(sky_gfx.cloud_texture == invalid_id, "cloud_texture_id == invalid_id")) return;
  const int side = sky_texture_side;
  uint32_t *pixels = (uint32_t *)KUV_MALLOC(side * side * 4, "clouds");
  if (!pixels) return;
  const uint32_t sprite_id = vro_rz6_new_sprites("env_gfx\\clouds.rz6");
  if (KVT_ASSERT_TEXT(sprite_id != invalid_id, "sprite_id != invalid_id")) {
    vro_rz6_buffer_data target{pixels, side, side, {0, 0, side, side}};
    vro_rz6_decompress_into_buffer(sprite_id, &target);
    vro_rz6_free_sprites(sprite_id);
  }
  for (int i = 0; i < side * side; i++)
    if (pixels[i]) pixels[i] = 0xC0C0C0u | (((pixels[i] & 0xFFu) * 3u) / 16u) << 24;
  vro_texture_safe_new_from_raw(&sky_gfx.cloud_texture, pixels, side, side);
  kuv_free(pixels);
  if (sky_gfx.cloud_texture != invalid_id)
    vro_material_safe_new(&sky_gfx.cloud_material, material_type_alpha_sprite_ui, sky_gfx.cloud_texture, layer_clouds);
  clouds_set_unit();
}

void model_new(uint32_t *model, uint32_t material, int vertices) {
  if (material != invalid_id) vro_model_safe_new(model, material, vertices);
}

}  // namespace

void sky_image_init() {
  // Walks the whole structure as one array of ids, so sky_material must stay its first member and
  // all members must be uint32_t ids.
  uint32_t *ids = &sky_gfx.sky_material;
  for (size_t i = 0; i < sizeof sky_gfx / sizeof(uint32_t); i++) ids[i] = invalid_id;
  for (int k = 0; k < 16; k++) {
    // The cloud atlas is four by four: frame 6 starts at u 0.5, v 0.25. The moon picture below has
    // four columns and two rows, so phase 5 starts at u 0.25, v 0.5.
    const float u0 = 0.25f * (float)(k % 4), v0 = 0.25f * (float)(k / 4);
    cloud_atlas_rects[k] = sky_rect{u0, v0, u0 + 0.25f, v0 + 0.25f};
  }
  for (int k = 0; k < 6; k++) {
    const float u0 = 0.25f * (float)(k % 4), v0 = 0.5f * (float)(k / 4);
    moon_phase_rects[k] = sky_rect{u0, v0, u0 + 0.25f, v0 + 0.5f};
  }
}

void environment_create_materials() {
  skybox_create_material();
  stars_create_material();
  textured_material(&sky_gfx.sun_texture[0], &sky_gfx.sun_material[0], "env_gfx\\sun.rz6",
                    material_type_alpha_sprite_ui, layer_sun_moon_stars);
  textured_material(&sky_gfx.sun_texture[1], &sky_gfx.sun_material[1], "env_gfx\\badlands_sun.rz6",
                    material_type_alpha_sprite_ui, layer_sun_moon_stars);
  textured_material(&sky_gfx.moon_texture[0], &sky_gfx.moon_material[0], "env_gfx\\moon.rz6", material_type_title_ui,
                    layer_sun_moon_stars);
  textured_material(&sky_gfx.moon_texture[1], &sky_gfx.moon_material[1], "env_gfx\\badlands_moon.rz6",
                    material_type_title_ui, layer_sun_moon_stars);
  clouds_create_material();
  for (int n = num_parallax_layers - 1; n >= 0; n--) {
    char file[64];
    // The index becomes a file number counted from 1 for each world: 0 to 4 load parallax_1 to
    // parallax_5, and 5 onward load badlands_1 onward.
    if (n < 5)
      snprintf(file, sizeof file, "env_gfx\\parallax_%d.rz6", n + 1);
    else
      snprintf(file, sizeof file, "env_gfx\\badlands_%d.rz6", n - 4);
    textured_material(&sky_gfx.parallax_texture[n], &sky_gfx.parallax_material[n], file, material_type_parallax,
                      layer_parallax);
  }
}

void environment_free_materials() {
  for (int n = 0; n < num_parallax_layers; n++)
    free_material_and_texture(&sky_gfx.parallax_material[n], &sky_gfx.parallax_texture[n]);
  for (int s = 0; s < 2; s++) {
    free_material_and_texture(&sky_gfx.sun_material[s], &sky_gfx.sun_texture[s]);
    free_material_and_texture(&sky_gfx.moon_material[s], &sky_gfx.moon_texture[s]);
  }
  free_material_and_texture(&sky_gfx.star_material, &sky_gfx.star_texture);
  free_material_and_texture(&sky_gfx.cloud_material, &sky_gfx.cloud_texture);
  free_material_and_texture(&sky_gfx.sky_material, nullptr);
  environment_stop_channels();
}

// Needs the materials to exist. The sizes given here must agree with the capacities the draw
// functions pass to asui_to_model. A parallax model is as large as the parallax buffer, so that
// hand-over needs no check.
void sky_create_models() {
  model_new(&sky_gfx.sky_model, sky_gfx.sky_material, max_skybox_vertices);
  model_new(&sky_gfx.cloud_model, sky_gfx.cloud_material, num_cloud_vertices);
  model_new(&sky_gfx.star_model, sky_gfx.star_material, num_star_vertices);
  for (int s = 0; s < 2; s++) {
    model_new(&sky_gfx.sun_model[s], sky_gfx.sun_material[s], num_sun_vertices);
    model_new(&sky_gfx.moon_model[s], sky_gfx.moon_material[s], num_moon_vertices);
  }
  for (int n = 0; n < num_parallax_layers; n++)
    model_new(&sky_gfx.parallax_model[n], sky_gfx.parallax_material[n], max_parallax_vertices);
}

// Frees the models but leaves materials and textures alone, so sky_create_models can build new
// ones from the same materials.
void environment_free_models() {
  uint32_t *models[] = {&sky_gfx.cloud_model,   &sky_gfx.star_model,    &sky_gfx.sun_model[0], &sky_gfx.sun_model[1],
                        &sky_gfx.moon_model[0], &sky_gfx.moon_model[1], &sky_gfx.sky_model};
  for (uint32_t *m : models)
    if (*m != invalid_id) vro_model_safe_free(m);
  for (uint32_t &m : sky_gfx.parallax_model)
    if (m != invalid_id) vro_model_safe_free(&m);
  environment_stop_channels();
}

// The menu clouds share the game's cloud texture but need their own material, because a material
// carries its layer: 3 here against 13 in the game. clouds_create_material must have run first, or
// there is no texture to use.
void clouds_create_menu_layer() {
  if (sky_gfx.cloud_texture != invalid_id && sky_gfx.menu_cloud_material == invalid_id)
    vro_material_safe_new(&sky_gfx.menu_cloud_material, material_type_alpha_sprite_ui, sky_gfx.cloud_texture,
                          layer_menu_clouds);
  model_new(&sky_gfx.menu_cloud_model, sky_gfx.menu_cloud_material, num_cloud_vertices);
  clouds_set_unit();
  clouds_create(false);
}

// The texture belongs to the game's cloud material and is not freed here.
void clouds_free_menu_layer() {
  if (sky_gfx.menu_cloud_model != invalid_id) vro_model_safe_free(&sky_gfx.menu_cloud_model);
  if (sky_gfx.menu_cloud_material != invalid_id) vro_material_safe_free(&sky_gfx.menu_cloud_material);
}

// Picks the model by app mode, so the same clouds serve the game and the menu; rain clouds are
// added only in the game. Both lists together must fit num_cloud_vertices, or the model stays
// empty.
void cloud_layer_draw(uint32_t world, bool blind) {
  const uint32_t model = current_app_mode == appmode_game ? sky_gfx.cloud_model : sky_gfx.menu_cloud_model;
  num_asui_verts = 0;
  if (world == world_main) {
    clouds_add_vertices(clouds, blind);
    if (rain_mode != rain_mode_waiting && current_app_mode == appmode_game) clouds_add_vertices(rain_clouds, blind);
  }
  asui_to_model(model, num_cloud_vertices, "num_asui_verts <= num_cloud_vertices");
}

void environment_draw_sky() {
  // Blindness and world are read once, so the passes of one frame agree with each other.
  const bool blind = player_is_blind();
  const uint32_t world = player_get_world_id();
  draw_skybox(world, blind);
  draw_stars(world, blind);
  draw_sun(world, blind);
  draw_moons(world, blind);
  cloud_layer_draw(world, blind);
  draw_parallax(world, blind);
}
