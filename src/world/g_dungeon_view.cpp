// The world grid's view focus: each client's camera, its visible tile box, and the waking of
// the units on the rows around the view.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "native_input.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/world_local.h"

namespace {

constexpr float split_view_camera_dist = 31.125f;
constexpr int32_t wake_rows_above = 3;
constexpr int32_t wake_rows_below = 6;

// The current client's index; client 0 without one.
uint32_t current_view_client() {
  if (!game_globals.client) return 0;
  if (!KVT_ASSERT_TEXT(game_globals.client->client_id < max_clients, "game_globals.client->client_id < max_clients"))
    return 0;
  return game_globals.client->client_id;
}

// Every column of the client's previous view is drawn at its own x again until the terrain
// places it anew (a box wider than the world needs one turn only).
void reset_view_columns(uint32_t c) {
  const ibox &old = view_tile_boxes[c].box;
  int32_t last = old.lr.x;
  if (last - old.ul.x >= irlg_width) last = old.ul.x + irlg_width - 1;
  for (int32_t x = old.ul.x; x <= last; x++) view_columns[c][x & (irlg_width - 1)].identity = 1;
}

vector3d normalised(vector3d v) {
  const float length_squared = v.x * v.x + v.y * v.y + v.z * v.z;
  if (length_squared >= 0.9999f && length_squared <= 1.0001f) return v;
  const float length = sqrtf(length_squared);
  if (length <= 0.0001f) return vector3d{0.0f, 0.0f, 1.0f};
  return vector3d{v.x / length, v.y / length, v.z / length};
}

// Camera of client c on focus: eye, target, view matrix and projections.
void set_camera(uint32_t c, vector2d focus, int32_t view_width, int32_t view_height, float distance) {
  const vector3d eye{focus.x, focus.y, distance};
  const vector3d dir = normalised(vector3d{0.0f, -0.01f, -distance});
  const vector3d target{eye.x + dir.x, eye.y + dir.y, eye.z + dir.z};
  const vector3d up{0.0f, 0.0f, 1.0f};
  client_view_data &cv = client_views[c];
  cv.eye = eye;
  cv.look_at = target;
  matrix_lookat_lh(&cv.view, &eye, &target, &up);
  matrix_perspective_fov_lh(&cv.projection, vro_view_fov, view_width, view_height, vro_view_near, vro_view_far);
  matrix_perspective_fov_lh(&full_drawing_projection, vro_view_fov, screen_size.x, screen_size.y, vro_view_near,
                            vro_view_far);
}

// The visible tiles: the world points under the view's corners, with a margin.
ibox visible_box(uint32_t c, int32_t view_width, int32_t view_height) {
  vector3d upper_left{}, lower_right{};
  vro_view_to_world(c, ivector2d{0, 0}, &upper_left);
  vro_view_to_world(c, ivector2d{view_width, view_height}, &lower_right);
  return ibox{{dungeon_floor(upper_left.x) - 2, dungeon_floor(upper_left.y) - 1},
              {dungeon_floor(lower_right.x) + 2, dungeon_floor(lower_right.y) + 1}};
}

// Wakes the units of the rows around the box, row by row and column by column from 0 to 511. Only
// the columns marked as maybe holding units are looked at; a marked tile found empty loses its mark.
// The marks are read again after each waking, which may link units on later tiles of the row.
void wake_units(uint32_t world_id, const ibox &box) {
  for (int32_t y = box.ul.y - wake_rows_above; y <= box.lr.y + wake_rows_below; y++) {
    if (y < 0 || y >= irlg_height) continue;
    dungeon_location *row = world_list[world_id].dungeon[y];
    uint64_t *marks = dungeon_unit_columns[world_id][y];
    for (int32_t word = 0; word < unit_column_words; word++) {
      uint64_t left = marks[word];
      while (left) {
        const int32_t bit = __builtin_ctzll(left);
        dungeon_location &loc = row[word * 64 + bit];
        if (loc.unit_list)
          units_activate_list(loc.unit_list);
        else
          marks[word] &= ~(uint64_t{1} << bit);
        left = bit == 63 ? 0 : marks[word] & (~uint64_t{0} << (bit + 1));
      }
    }
  }
}

}  // namespace

void dungeon_set_view_focus(uint32_t world_id, const vector2d *centre, bool camera_only) {
  if (!dungeon_world_ok(world_id)) return;
  if (!KVT_ASSERT_TEXT(centre != NULL, "center != NULL")) return;
  if (!KVT_ASSERT_TEXT((centre->x >= 0) && (centre->x < dungeon_width_f),
                       "( center->x >= 0 ) && ( center->x < dungeon_width_f )"))
    return;
  if (!KVT_ASSERT_TEXT((centre->y >= 0) && (centre->y < dungeon_height_f),
                       "( center->y >= 0 ) && ( center->y < dungeon_height_f )"))
    return;
  const uint32_t c = current_view_client();
  if (!camera_only) reset_view_columns(c);
  view_tile_boxes[c].focus = vector2d{centre->x + screen_shake_offset.x, centre->y + screen_shake_offset.y};

  int32_t view_width = screen_size.x, view_height = screen_size.y;
  float distance = config.camera_dist;
  if (num_views == 2) {
    view_width = (int32_t)((uint32_t)screen_size.x / 2u);
    if (!KVT_input_full_views()) distance = split_view_camera_dist;
  }
  set_camera(c, view_tile_boxes[c].focus, view_width, view_height, distance);
  view_tile_boxes[c].box = visible_box(c, view_width, view_height);
  if (!camera_only) wake_units(world_id, view_tile_boxes[c].box);
}
