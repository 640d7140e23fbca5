// NPC drawing: every town character of a view is a quad of the NPC sheet, lit by its tile, with a
// yellow or red outline while the current client's cursor selects it and the watcher's turning head
// in front. The quads of all NPCs of a view collect in one list that the frame hands to the NPC
// sheet's model.
#include "monsters/g_npcs_draw.h"

#include <cmath>

#include "core/ec_splash.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "gfx/vro_model.h"
#include "items/item_defs.h"
#include "monsters/g_monsters_draw.h"
#include "monsters/g_npcs.h"
#include "ui/g_ui_selection.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"

KVT_STATE monster_vertex npc_vertices[max_npc_verts];
KVT_STATE int32_t num_npc_verts;

namespace {
constexpr float sixteenth = 1.0f / 16.0f;
constexpr int32_t last_row = 1951;
constexpr uint32_t in_reach_colour = 0xFFFFFF00u;
constexpr uint32_t out_of_reach_colour = 0xFFFF0000u;

void add_npc_vert(float x, float y, float z, uint32_t colour, float u, float v, float w) {
  if (num_npc_verts >= max_npc_verts) return;
  npc_vertices[num_npc_verts++] = monster_vertex{x, y, z, u, v, w, colour};
}

const texture_rect &cell_of(int32_t cell) { return npc_rects[(cell % num_npc_rects + num_npc_rects) % num_npc_rects]; }

// Corners (x0, y0) .. (x1, y1) in the fixed order of the sprite quads.
void quad(float x0, float y0, float x1, float y1, float z, const texture_rect &uv, bool mirror, uint32_t colour,
          float w) {
  const float ul = mirror ? uv.u1 : uv.u0, ur = mirror ? uv.u0 : uv.u1;
  add_npc_vert(x0, y0, z, colour, ul, uv.v0, w);
  add_npc_vert(x0, y1, z, colour, ul, uv.v1, w);
  add_npc_vert(x1, y1, z, colour, ur, uv.v1, w);
  add_npc_vert(x0, y0, z, colour, ul, uv.v0, w);
  add_npc_vert(x1, y1, z, colour, ur, uv.v1, w);
  add_npc_vert(x1, y0, z, colour, ur, uv.v0, w);
}

uint32_t client_index() {
  return game_globals.client && game_globals.client->client_id < max_clients ? game_globals.client->client_id : 0;
}

// The light level of the NPC's tile; false when it is not drawn (below the world or in the dark).
bool npc_light(const unit *npc, int32_t x, int32_t y, int32_t *level) {
  *level = 255;
  if (npc->world_id >= (uint32_t)num_worlds || y < 0) return true;
  if (y > last_row) return false;
  const dungeon_location *loc = dungeon_tile(npc->world_id, x, y);
  *level = loc ? (int32_t)(loc->light & 0xFFu) : 0;
  return *level != 0;
}

// The watcher's head: its own cell turned towards head_direction about the head pivot.
void head(const unit *npc, const npc_custom_data *ncd, float view_x, uint32_t colour) {
  const float s = npc->forces.x > 0.0f ? 1.0f : -1.0f;
  const vector2d dir = s > 0.0f ? ncd->head_direction : vector2d{-ncd->head_direction.x, -ncd->head_direction.y};
  const float angle = (float)kvt_atan2(dir.y, dir.x);
  const float c = (float)kvt_cos(angle), sn = (float)kvt_sin(angle);
  const float px = view_x + s * ((ncd->head_pivot.x - 16.0f) / 8.0f + sixteenth);
  const float py = npc->position.y + (ncd->head_pivot.y - 32.0f) / 8.0f + sixteenth;
  const float lx0 = s > 0.0f ? -2.0625f : 2.0625f, lx1 = s > 0.0f ? 1.9375f : -1.9375f;
  const float ly0 = -2.0625f, ly1 = 1.9375f;
  const texture_rect &uv = cell_of(ncd->head_frame);
  auto put = [&](float lx, float ly, float u, float v) {
    add_npc_vert(px + lx * c - ly * sn, py + lx * sn + ly * c, ncd->head_depth, colour, u, v, 1.0f);
  };
  put(lx0, ly0, uv.u0, uv.v0);
  put(lx0, ly1, uv.u0, uv.v1);
  put(lx1, ly1, uv.u1, uv.v1);
  put(lx0, ly0, uv.u0, uv.v0);
  put(lx1, ly1, uv.u1, uv.v1);
  put(lx1, ly0, uv.u1, uv.v0);
}
}  // namespace

void npc_draw(unit *npc) {
  npc_custom_data *ncd = npc ? npc_get_custom_data(npc) : nullptr;
  if (!ncd || (ncd->npc_flags & npc_flag_hidden)) return;
  const int32_t x = (((int32_t)std::floor(npc->position.x) % 512) + 512) % 512;
  const int32_t y = (int32_t)std::floor(npc->position.y);
  int32_t level = 255;
  if (!npc_light(npc, x, y, &level)) return;
  const uint32_t colour = dungeon_get_light_color(npc->world_id, x, y, level);
  const float z = ncd->draw_depth != 0.0f ? ncd->draw_depth : -0.1f;
  const float vx = dungeon_wrap_view_x(npc->position.x), py = npc->position.y;
  const bool mirror = npc->forces.x <= 0.0f;
  const texture_rect &uv = cell_of(unit_anim_sprite_frame(npc));
  if (npc->client_flags[client_index()] & client_flag_selected) {
    const uint32_t outline = ui_selected_in_range(false) ? in_reach_colour : out_of_reach_colour;
    const float d = 1.0f / 12.0f;
    const float offsets[4][2] = {{-d, 0.0f}, {d, 0.0f}, {0.0f, -d}, {0.0f, d}};
    for (const auto &o : offsets)
      quad(vx - 2.0f + o[0], py - 4.0f + o[1], vx + 2.0f + o[0], py + o[1], z - 0.05f, uv, mirror, outline, 0.0f);
  }
  if (npc->flags & unit_flag_wand) head(npc, ncd, vx, colour);
  quad(vx - 2.0f, py - 4.0f, vx + 2.0f, py, z, uv, mirror, colour, 1.0f);
}

void npcs_reset_vertices() {
  num_npc_verts = 0;
  if (npc_gfx.model_id != invalid_id && npc_gfx.model_id < max_models) vro_model_reset_vertices(npc_gfx.model_id);
}

void npcs_vertices_to_model() {
  const uint32_t model = npc_gfx.model_id;
  if (num_npc_verts <= 0 || model == invalid_id || model >= max_models) return;
  if (vro_model_do_vertices_fit(model, num_npc_verts)) vro_model_add_vertices(model, num_npc_verts, npc_vertices);
}
