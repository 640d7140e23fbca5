// Item drawing: an item in a world is its icon on a one-tile square standing on its position,
// lit by its tile, outlined while the current client has it selected, and, when names are
// shown, its name above it, pushed up until it covers no other item's name.
#include "items/g_items_draw.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_splash.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "gfx/vro_model.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_names.h"
#include "items/g_items_world.h"
#include "items/items_local.h"
#include "ui/g_ui_selection.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"

// Turns each drawn item into triangles in one shared vertex buffer, which is then handed to the
// items' model in a single call. item_draw appends the outline and icon quads, while a name goes
// straight to the world text and leaves only its rectangle behind, so that later names can keep
// clear of it. Nothing here sets the two counters back: they must be zero before a view's first
// item_draw, and items_verticies_to_model has to follow the last one.
KVT_STATE item_vertex item_verts[max_item_verts];
KVT_STATE int32_t num_item_verts;
KVT_STATE box item_name_boxes[max_item_name_boxes];
KVT_STATE int32_t num_item_name_boxes;

namespace {

// The step is in tiles, the box height in the units vro_world_to_view answers.
constexpr float name_step = 0.25f;
constexpr float name_box_height = 18.0f;
constexpr uint32_t outline_in_reach = 0xFFFFFF00;
constexpr uint32_t outline_out_of_reach = 0xFF600000;

// Falls back to client 0 without a client or with an id out of range, so the result can index
// client_flags directly.
uint32_t current_client_index() {
  const client_data *c = game_globals.client;
  return c && c->client_id < (uint32_t)max_clients ? c->client_id : 0;
}

void add_vertex(float x, float y, float depth, float u, float v, float factor, uint32_t colour) {
  // The buffer size is a multiple of six and vertices come six to a quad, so a full buffer drops
  // whole quads and leaves no half triangle.
  if (num_item_verts >= max_item_verts) return;
  item_verts[num_item_verts++] = {x, y, depth, u, v, factor, colour};
}

// Two triangles share the diagonal from (x0, y0) to (x1, y1), and both wind the same way.
void add_quad(const box &q, const box &uv, float depth, float factor, uint32_t colour) {
  add_vertex(q.x0, q.y0, depth, uv.x0, uv.y0, factor, colour);
  add_vertex(q.x0, q.y1, depth, uv.x0, uv.y1, factor, colour);
  add_vertex(q.x1, q.y1, depth, uv.x1, uv.y1, factor, colour);
  add_vertex(q.x0, q.y0, depth, uv.x0, uv.y0, factor, colour);
  add_vertex(q.x1, q.y1, depth, uv.x1, uv.y1, factor, colour);
  add_vertex(q.x1, q.y0, depth, uv.x1, uv.y0, factor, colour);
}

int32_t tile_light_level(const unit *item) {
  // floorf before the cast matters above the top row: y -0.5 becomes row -1, where a plain cast
  // would give row 0.
  const int32_t row = (int32_t)floorf(item->position.y);
  if (item->world_id == invalid_id || row < 0) return 255;
  if (row > 1951) return 0;
  const dungeon_location *tile = dungeon_tile(item->world_id, (int32_t)floorf(item->position.x), row);
  return tile ? (int32_t)(tile->light & 0xFF) : 255;
}

bool overlaps_recorded(const box &b) {
  for (int32_t i = 0; i < num_item_name_boxes && i < max_item_name_boxes; i++) {
    const box &r = item_name_boxes[i];
    // The comparisons are strict, so boxes that only touch count as overlapping.
    const bool apart = r.x1 < b.x0 || b.x1 < r.x0 || r.y1 < b.y0 || b.y0 + name_box_height < r.y0;
    if (!apart) return true;
  }
  return false;
}

const safestring *name_text(unit *item, const item_custom_data *icd) {
  if (item->unit_class != item_type_gold && item->unit_class != item_type_compost_currency)
    return item_get_name(item->id);
  // The text is built in the shared scratch_string, as item_get_name does, so it must be used
  // before another name is made.
  safestring_create(&scratch_string, nullptr);
  safestring_concat_int(&scratch_string, icd->gold);
  safestring_concat_str(&scratch_string, u" ");
  safestring_concat_from_id(&scratch_string, item->unit_class == item_type_gold ? 315 : 1712);
  return &scratch_string;
}

void draw_name(unit *item, const item_custom_data *icd) {
  const safestring *text = name_text(item, icd);
  if (!text) return;
  const float lx = dungeon_wrap_view_x(item->position.x);
  float ly = item->position.y - 2.0f * item->height;
  box b{};
  // A name is at most 1023 units wide: a bounded number of steps always clears 32 boxes.
  for (int32_t tries = 0; tries < 4096; tries++) {
    const float w = (float)worldtext_pixel_strlen(text, 1.0f);
    const vector3d at{lx, ly, 0.5f};
    vector2d screen{};
    vro_world_to_view(current_client_index(), &at, &screen);
    b = {screen.x - w / 2.0f, screen.y, screen.x - w / 2.0f + w, screen.y + name_box_height};
    if (!overlaps_recorded(b)) break;
    // Rows grow downwards, so a smaller y lifts the name; the box is projected again on the next
    // pass.
    ly -= name_step;
  }
  // Names after the 32nd are still drawn, but later names no longer avoid them.
  if (num_item_name_boxes < max_item_name_boxes) item_name_boxes[num_item_name_boxes++] = b;
  worldtext_draw_string(get_quality_color(item->unit_class, icd), text, 1.0f, lx, ly);
}

}  // namespace

void item_draw(unit *item, bool show_name) {
  const item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return;
  if (!KVT_ASSERT_TEXT(item->unit_class >= 0, "u->unit_class >= 0")) return;
  const item_definition_data *row = item_class_row(item->unit_class);
  if (!row) return;
  const float vx = dungeon_wrap_view_x(item->position.x);
  // The position is the middle of the bottom edge: an item at (10.5, 20) covers x 10 to 11 and y
  // 19 to 20. Only the drawing uses the wrapped x; the light is looked up at the real position.
  const box quad{vx - 0.5f, item->position.y - 1.0f, vx + 0.5f, item->position.y};
  const uint32_t colour = dungeon_get_light_color(item->world_id, (int32_t)floorf(item->position.x),
                                                  (int32_t)floorf(item->position.y), tile_light_level(item));
  if (show_name && row->block_class == -1) draw_name(item, icd);
  if (!KVT_ASSERT_TEXT(row->icon >= 0, "icon >= 0") ||
      !KVT_ASSERT_TEXT(row->icon < num_item_icons, "icon < num_item_icons"))
    return;
  const box *uv = item_class_get_icon_uvs(item->unit_class);
  if (!uv) return;
  if (item->client_flags[current_client_index()] & client_flag_selected) {
    const uint32_t outline = ui_selected_in_range(false) ? outline_in_reach : outline_out_of_reach;
    constexpr float offsets[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    // The outline is four copies of the icon, each shifted a twelfth of a tile to one side and
    // drawn with texture factor 0 against the icon's 1.
    for (const auto &o : offsets) {
      const float dx = o[0] / 12.0f, dy = o[1] / 12.0f;
      add_quad({quad.x0 + dx, quad.y0 + dy, quad.x1 + dx, quad.y1 + dy}, *uv, 0.2f, 0.0f, outline);
    }
  }
  add_quad(quad, *uv, 0.25f, 1.0f, colour);
}

void items_verticies_to_model() {
  if (!KVT_ASSERT_TEXT(num_item_verts <= max_item_verts, "num_item_verts <= max_item_verts")) return;
  if (num_item_verts > 0 && item_icon_gfx.model_id != invalid_id)
    vro_model_add_vertices(item_icon_gfx.model_id, num_item_verts, item_verts);
}
