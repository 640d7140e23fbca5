// World objects: the seasonal object sheet, texture coordinates and the per-view object quads.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_splash.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/environment_defs.h"
#include "environment/g_environment.h"
#include "environment/objects_local.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "player/g_player.h"
#include "port/mod_season.h"
#include "ui/g_ui_selection.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

// Builds the list of textured quads for the objects in one view. objects_reset_vertices empties
// the shared vertex array and counters, object_draw appends a body quad and, for a highlighted
// object, four outline quads, and objects_submit_vertices hands the result to the model. Texture
// coordinates are not worked out while drawing: calc_object_uvs must have filled them in
// beforehand. The sheet itself is rebuilt from base and seasonal art by
// objects_update_seasons_gfx.
KVT_STATE object_vertex object_vertices[max_object_vertices];
KVT_STATE int32_t object_vertex_count;
KVT_STATE int32_t object_index_count;

namespace {

constexpr const char *season_sheets[4] = {"units\\objects_spring.rz6", "units\\objects_summer.rz6",
                                          "units\\objects_autumn.rz6", "units\\objects_winter.rz6"};
constexpr float outline_shift = 1.0f / 12.0f;

struct quad {
  vector2d corner[4];  // top-left, top-right, bottom-left, bottom-right
};

// Each quad takes 4 vertices and 6 indexes, so both limits (2048 and 3072) are reached together at
// 512 quads; further quads are dropped whole. Changing one limit means changing the other in step.
void add_quad(const quad &q, const float uv[4], float z, float w, uint32_t colour) {
  const float us[4] = {uv[0], uv[2], uv[0], uv[2]};
  const float vs[4] = {uv[1], uv[1], uv[3], uv[3]};
  for (int32_t i = 0; i < 4; i++) {
    if (object_vertex_count >= max_object_vertices) break;
    object_vertices[object_vertex_count++] = object_vertex{q.corner[i].x, q.corner[i].y, z, us[i], vs[i], w, colour};
  }
  if (object_index_count + 6 <= max_object_indexes) object_index_count += 6;
}

uint32_t object_light_colour(const unit *object) {
  // The column wraps around the world through the mask, which works only while irlg_width is a
  // power of two. The row does not wrap: above the world the light stays at 255, while below the
  // last row or without a tile it is 0.
  const int32_t x = (int32_t)floorf(object->position.x) & (irlg_width - 1), y = (int32_t)floorf(object->position.y);
  int32_t light = 255;
  if (object->world_id != invalid_id && y >= 0) {
    const dungeon_location *t = y > object_last_row ? nullptr : dungeon_tile(object->world_id, x, y);
    light = t ? (int32_t)(t->light & 0xFF) : 0;
  }
  return dungeon_get_light_color(object->world_id, x, y, light);
}

// The frame's texture coordinates; false (asserted) when the animation binding is broken.
bool object_uvs(const unit *object, const ocd *d, float uv[4]) {
  const float *src = object_definitions[object->unit_class].tex_coords;
  if (d->object_flags & animated) {
    const int32_t i = d->obj_anim_index;
    if (!KVT_ASSERT(i >= 0 && i < num_object_animations) ||
        !KVT_ASSERT(object_animations[i].object_type == object->unit_class) ||
        !KVT_ASSERT(object->anim_frame >= 0 && object->anim_frame < max_object_anim_frames))
      return false;
    src = object_animations[i].uvs[object->anim_frame];
  }
  for (int32_t k = 0; k < 4; k++) uv[k] = src[k];
  // A negative forces.x mirrors the picture by swapping the left and right coordinates. They are
  // read from src, so the shared table stays unchanged.
  if (object->forces.x < 0.0f) {
    uv[0] = src[2];
    uv[2] = src[0];
  }
  return true;
}

// Rotates the corners about the point (cx, yb). With y growing downwards a positive angle leans
// right: a point 2 above the pivot turned by 0.1 moves about 0.2 to the right.
void turn(quad &q, float cx, float yb, float a) {
  const float c = kvt_cosf(a), s = kvt_sinf(a);
  for (vector2d &p : q.corner) {
    const float dx = p.x - cx, dy = p.y - yb;
    p = vector2d{cx + dx * c - dy * s, yb + dx * s + dy * c};
  }
}

// Returns 0 for no outline. Selection outranks nearness, and classes 79, 81 and 83 get the
// out-of-range colour early when their placement is not allowed or, if not being placed, when they
// cannot close.
uint32_t outline_colour(unit *object) {
  const uint32_t flags = object->client_flags[objects_client_index()];
  if (flags & client_flag_selected) {
    const int32_t c = object->unit_class;
    if (c == 79 || c == 81 || c == 83) {
      if (objects_placing_id() == object->id) {
        if (!place_selection.ok[objects_client_index()]) return 0xFFFF0000u;
      } else if (!door_can_close(object)) {
        return 0xFFFF0000u;
      }
    }
    return ui_selected_in_range(player_is_chopping()) ? 0xFFFFFF00u : 0xFFFF0000u;
  }
  return (flags & client_flag_near) ? 0xFF00FF00u : 0;
}

}  // namespace

void calc_object_uvs() {
  for (int32_t i = 0; object_definitions && i < num_object_definitions; i++) {
    object_definition_data &r = object_definitions[i];
    // Pixels become fractions of a 512-pixel sheet: pixel_x 64 with a width of 32 gives 0.125 to
    // 0.1875.
    r.tex_coords[0] = (float)r.pixel_x / 512.0f;
    r.tex_coords[1] = (float)r.pixel_y / 512.0f;
    r.tex_coords[2] = (float)(r.pixel_x + r.pixel_width) / 512.0f;
    r.tex_coords[3] = (float)(r.pixel_y + r.pixel_height) / 512.0f;
  }
  for (object_animation_data &a : object_animations) {
    // A bad row ends the whole function, so the animation rows after it are not filled.
    if (!KVT_ASSERT(a.object_type >= 0 && a.object_type < num_object_types) ||
        !KVT_ASSERT(object_definitions && a.object_type < num_object_definitions))
      return;
    const object_definition_data &r = object_definitions[a.object_type];
    // A frame stores only its top-left pixel; the size comes from the class row, so all frames of
    // a class are equally large.
    for (int32_t f = 0; f < a.anim.num_frames && f < max_object_anim_frames; f++) {
      a.uvs[f][0] = a.frames[f].x / 512.0f;
      a.uvs[f][1] = a.frames[f].y / 512.0f;
      a.uvs[f][2] = (a.frames[f].x + (float)r.pixel_width) / 512.0f;
      a.uvs[f][3] = (a.frames[f].y + (float)r.pixel_height) / 512.0f;
    }
  }
}

void objects_update_seasons_gfx() {
  if (!KVT_ASSERT_TEXT(object_texture_id != invalid_id, "object_texture_id != invalid_id")) return;
  // The season indexes the four sheet names, so it must be in range before the lookup.
  if (!KVT_ASSERT(current_season >= 0 && current_season <= 3)) return;
  vro_texture_update_combined_rz6files(object_texture_id, "units\\objects_base.rz6", season_sheets[current_season]);
  if (current_season == season_autumn) KVT_mod_season_buildings_art();  // the furniture's autumn art
}

// Must run before each view is drawn, or the quads of the previous view would be submitted again.
void objects_reset_vertices() {
  object_vertex_count = object_index_count = 0;
  if (object_model_id != invalid_id) vro_model_reset_vertices(object_model_id);
}

void objects_submit_vertices() {
  if (object_model_id == invalid_id || object_vertex_count == 0) return;
  vro_model_add_standard_indexed_vertices(object_model_id, object_vertex_count, object_vertices, object_index_count);
}

void object_draw(unit *object) {
  ocd *d = object_is_valid(object) ? object_ocd(object) : nullptr;
  if (!KVT_ASSERT(d)) return;
  // The mark is good for one skip: the object was already drawn this frame, and clearing the flag
  // lets the next call draw it.
  if (d->object_flags & drawn_early) {
    d->object_flags &= ~drawn_early;
    return;
  }
  d->object_flags |= seen;
  const object_definition_data &row = object_definitions[object->unit_class];
  float uv[4];
  if (!object_uvs(object, d, uv)) return;
  const float w = row.drawn_width + d->width_variation, h = row.drawn_height + d->height_variation;
  // The position is the middle of the bottom edge: at x 10, y 20 a 2 by 3 object spans 9 to 11 and
  // 17 to 20.
  const float x0 = dungeon_wrap_view_x(object->position.x) - w / 2.0f, x1 = x0 + w;
  const float yb = object->position.y, yt = yb - h;
  quad q{{{x0, yt}, {x1, yt}, {x0, yb}, {x1, yb}}};
  if (d->object_flags & swaying) {
    // Only the top corners shift, so the foot stays planted while the object swings.
    q.corner[0].x += d->sway_offset;
    q.corner[1].x += d->sway_offset;
  }
  if (d->object_flags & object_flag_timber) turn(q, (x0 + x1) / 2.0f, yb, d->timber_angle);
  const float z = d->depth_offset - 0.25f + row.world_depth;
  const uint32_t outline = outline_colour(object);
  if (outline) {
    constexpr vector2d shifts[4] = {{-outline_shift, 0}, {outline_shift, 0}, {0, -outline_shift}, {0, outline_shift}};
    // Four copies, each moved a twelfth of a unit to one side, stick out around the body as its
    // edge. Their w of 0 marks them as outline, and they take the flat outline colour instead of
    // the tile's light.
    for (const vector2d &s : shifts) {
      quad o = q;
      for (vector2d &p : o.corner) p = vector2d{p.x + s.x, p.y + s.y};
      add_quad(o, uv, z - 0.05f, 0.0f, outline);
    }
  }
  add_quad(q, uv, z, 1.0f, object_light_colour(object));
}

float object_get_depth(const unit *object) {
  const ocd *d = object ? object_ocd(object) : nullptr;
  if (!KVT_ASSERT(d)) return 0.0f;
  return d->depth_offset;
}
