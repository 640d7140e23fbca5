// The game's own mouse cursor: one UI-sheet piece per cursor type, or the aiming piece while a
// controller targets a skill.
#include "ui/g_ui_cursor.h"

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "ui/g_ui.h"
#include "ui/g_ui_map.h"
#include "ui/ui_local.h"

// Draws the pointer picture for the current client. The type is kept per client in
// current_cursor_type, while one material and one model serve all four. In a frame ui_cursor_draw
// empties that model, puts at most one quad into the shared interface vertex buffer and copies it
// across. The setter stores its value as given, and the range is checked when the cursor is drawn.
KVT_STATE int32_t current_cursor_type[4];
KVT_STATE uint32_t cursor_material;
KVT_STATE uint32_t cursor_model;

namespace {

constexpr int cursor_layer = 18;
constexpr int32_t cursor_pieces[num_cursor_types] = {184, 185, 186, 190, 191};
constexpr int32_t aiming_piece = 188;
constexpr int32_t map_state_full = 2;
constexpr uint32_t colour_white = 0xFFFFFFFFu;

// (x, y) is the top left corner. The size is the piece's pixel box times factor, so a 16-pixel
// piece at ui_scale 1.5 (factor 3) comes out 48 wide.
void draw_piece(int32_t piece, float x, float y, float factor) {
  const ui_pixel_box &p = ui_pixel_boxes[piece];
  ui_add_polys(x, y, x + (float)p.width * factor, y + (float)p.height * factor, &ui_uv_boxes[piece], colour_white);
}

}  // namespace

void ui_cursor_init() {
  // The material comes first because the model is created with its id; ui_cursor_free goes the
  // other way round.
  vro_material_safe_new(&cursor_material, material_type_ui, ui_gfx.ui_texture, cursor_layer);
  vro_model_safe_new(&cursor_model, cursor_material, max_cursor_vertices);
  for (int32_t &t : current_cursor_type) t = 0;
}

void ui_cursor_free() {
  vro_model_safe_free(&cursor_model);
  vro_material_safe_free(&cursor_material);
}

void ui_cursor_draw() {
  // Emptied before the early returns below, so no pointer from the last frame stays when this one
  // draws none.
  if (cursor_model != invalid_id) vro_model_reset_vertices(cursor_model);
  num_ui_verts = 0;
  const uint32_t c = ui_client_index();
  const ivector2d at = cursor_positions[c];
  if (!cursor_in_window) return;
  const int32_t type = current_cursor_type[c];
  if (!KVT_ASSERT_TEXT(type >= 0, "current_cursor_type[ client_id ] >= 0") ||
      !KVT_ASSERT_TEXT(type < num_cursor_types, "current_cursor_type[ client_id ] < num_cursor_types"))
    return;
  const float factor = 2.0f * ui_scale, cx = (float)at.x, cy = (float)at.y;
  if (!controller_is_active()) {
    draw_piece(cursor_pieces[type], cx, cy, factor);
  } else {
    int32_t left_mode = 0, right_mode = 0;
    controller_get_modes(&left_mode, &right_mode);
    if (right_mode == right_mode_skill_targeting) {
      const ui_pixel_box &p = ui_pixel_boxes[aiming_piece];
      // The aiming piece is centred on the pointer position, half its scaled size up and left; the
      // ordinary pieces have their top left corner there.
      draw_piece(aiming_piece, cx - (float)p.width * factor / 2.0f, cy - (float)p.height * factor / 2.0f, factor);
    } else if ((left_mode == left_mode_interface_steps || left_mode == left_mode_interface_pointer) &&
               ui_map_get_state() != map_state_full) {
      draw_piece(cursor_pieces[type], cx, cy, factor);
    }
  }
  ui_copy_verts_to_model(cursor_model, max_cursor_vertices, "num_ui_verts <= max_cursor_vertices");
}

int32_t ui_get_cursor_type() { return current_cursor_type[ui_client_index()]; }

int32_t ui_get_cursor_type(uint32_t client_id) {
  if (!KVT_ASSERT(client_id < 4u)) return 0;
  return current_cursor_type[client_id];
}

void ui_set_cursor_type(int32_t cursor_type) { current_cursor_type[ui_client_index()] = cursor_type; }
