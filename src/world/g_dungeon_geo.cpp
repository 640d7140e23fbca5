// The terrain mesh: sheets and materials, per-tile light colours, blocks and overlays of each
// visible row, appended to the row models every frame.
#include "world/g_dungeon_geo.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_debug_log.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "player/g_player.h"
#include "player/g_player_forms.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"
#include "world/world_defs.h"
#include "world/world_light_local.h"
#include "world/world_local.h"

// Builds the terrain's vertices for the rows in view, afresh on each draw. dungeon_draw_rows
// empties the row models and sends every visible row inside the world through create_row_geometry,
// which lights a tile, picks its blocks and overlays, and stages them in fixed arrays that
// flush_row appends to that row's two models. The light scratch block_light and the staging arrays
// are shared by all these steps, so one tile and one row are handled at a time, and colours have
// to be calculated before a tile's faces are added. Textures, materials and texture rectangles
// come from env_one_calculate_uvs, and dungeon_create_row_models then makes the models with those
// materials.
KVT_STATE uint32_t block_texture_id, overlay_texture_id;
KVT_STATE uint32_t block_material, overlay_material;
// Each rectangle is u0, v0, u1, v1. Entries that dungeon_fill_block_texture_uvs does not reach
// stay all zero.
KVT_STATE float block_texture_uvs[num_block_textures][max_alternates_per_block][4];
KVT_STATE float terrain_row_y[max_rows][2];
// Entries 0..3 of levels and colours are the front corners (top-left, top-right, bottom-left,
// bottom-right) and 4..7 the same corners at the rear. calculate_block_colors fills them for the
// foreground, and calculate_back_layer_colors then moves them one layer deeper.
KVT_STATE block_light_scratch block_light;
KVT_STATE block_vertex block_row_verts[max_verts_per_row];
// Indices have 16 bits and count from the start of the staged row, so max_verts_per_row must not
// exceed 65536.
KVT_STATE uint16_t block_row_indicies[max_indicies_per_row];
KVT_STATE int32_t block_row_num_verts, block_row_num_indicies;
KVT_STATE overlay_vertex overlay_row_verts[max_overlay_verts_per_row];
KVT_STATE uint16_t overlay_row_indicies[max_overlay_indicies_per_row];
KVT_STATE int32_t overlay_row_num_verts, overlay_row_num_indicies;
KVT_STATE int32_t terrain_rows_high_water;

namespace {

// In units of 1/240 a cell is 10 wide, the inset 1 and the picture 8. Neighbouring pictures are
// thus 2 units apart: the first spans 1..9 and the second 11..19.
constexpr double sheet_cell = 1.0 / 24.0;
constexpr double sheet_inset = 1.0 / 240.0;
constexpr double sheet_rect = 1.0 / 30.0;
constexpr float prop_sheet_pixels = 128.0f;
constexpr float prop_tile_per_pixel = 0.125f;
constexpr int32_t selection_props[] = {36, 37, 38, 39, 66, 67};
constexpr int32_t grass_base_main[4] = {48, 52, 4, 56};
constexpr int32_t grass_base_secret = 4;
constexpr int32_t grass_base_badlands = 68;
constexpr int32_t selection_brighten = 32;
constexpr uint32_t tint_ok[3] = {100, 190, 200};
constexpr uint32_t tint_refused[3] = {200, 100, 100};
constexpr int32_t max_crack_prop = 3;
constexpr int32_t coloured_quality = 2;
constexpr float dark_block_back = -2.0f;
constexpr uint32_t black = 0xFF000000u;
constexpr uint32_t light_white_rgb = 0xFFFFFFu;
// Eight entries, because the side face table indexes colours up to 7.
constexpr uint32_t dark_colours[8] = {black, black, black, black, black, black, black, black};
constexpr float no_uv[4] = {0, 0, 0, 0};

// Small helpers of the per-tile loops stay out of the crash trace's function log.
#define GEO_LEAF __attribute__((no_instrument_function))

// The mask wraps x around the world, negative values included, which requires a power-of-two
// width. y is used as it is, so callers check the row first.
GEO_LEAF inline dungeon_location &at(uint32_t world_id, int32_t x, int32_t y) {
  return world_list[world_id].dungeon[y][x & (irlg_width - 1)];
}
GEO_LEAF inline bool row_in_world(int32_t y) { return y >= 0 && y < irlg_height; }
// The grey of a level already known to lie in 0..255.
GEO_LEAF inline uint32_t grey(int32_t level) { return black | (uint32_t)level * 0x010101u; }

// A tile id that names a loaded tile row (1..149): generator codes and ids past the table are none.
inline bool is_block_id(int32_t id) {
  return id > 0 && id < num_rlg_tiles && id < num_tile_definitions && tile_definitions;
}

// The block textures the tables loaded (at most the 166 the sheet holds).
inline int32_t loaded_block_textures() {
  // Without a table the count is 0, so face_uvs finds no texture and the packing loop does not
  // run.
  if (!block_texture_definitions) return 0;
  return num_block_texture_definitions < num_block_textures ? num_block_texture_definitions : num_block_textures;
}

void log_too_many_rows(int32_t row_index) {
  // Logs when the index passes the highest one logged so far, so a view that stays too tall does
  // not write the same line every frame.
  if (row_index <= terrain_rows_high_water) return;
  debug_log_format_line(u"Too many rows of geometry. Looking for %i", row_index);
  terrain_rows_high_water = row_index;
}

uint32_t current_client() { return world_light_current_client(); }

uint32_t tinted(const uint32_t tint[3], int32_t level) {
  return black | (tint[0] * (uint32_t)level / 255u) << 16 | (tint[1] * (uint32_t)level / 255u) << 8 |
         (tint[2] * (uint32_t)level / 255u);
}

GEO_LEAF inline uint32_t layer_colour(bool coloured, int32_t level, int32_t corner) {
  if (coloured) return convert_colored_light_to_color(level, block_light.corner_colours[corner]);
  return grey(level);
}

// Whether the front face splits along the top-right to bottom-left diagonal.
inline bool split_tr_bl(const int32_t *front) {
  // True when top-left plus bottom-right is at least as bright as top-right plus bottom-left. With
  // one black corner at the top left and 255 elsewhere, 255 is less than 510, so the quad splits
  // from top-left to bottom-right instead. Ties take the top-right to bottom-left split.
  return (uint32_t)(front[0] + front[3]) >= (uint32_t)(front[1] + front[2]);
}

// Triangles of a quad whose four vertices start at base (top-left, top-right, bottom-left, bottom-right).
void add_lit_quad_tris(void (*add)(int32_t, int32_t, int32_t), int32_t base) {
  // The choice reads the levels as they stand at the call, so the scratch must still hold the
  // layer being drawn. Both branches wind their triangles the same way, which keeps the quad
  // facing the same side.
  if (split_tr_bl(block_light.levels)) {
    add(base + 2, base + 3, base + 1);
    add(base + 2, base + 1, base + 0);
  } else {
    add(base + 0, base + 2, base + 3);
    add(base + 0, base + 3, base + 1);
  }
}

void add_plain_quad_tris(int32_t base) {
  add_block_indexed_tri(base + 0, base + 2, base + 3);
  add_block_indexed_tri(base + 0, base + 3, base + 1);
}

// The texture rectangle of a face texture for the tile being built; false when there is none.
bool face_uvs(int32_t texture, float uv[4]) {
  if (texture < 0 || texture >= loaded_block_textures()) return false;
  const block_texture_definition_data &def = block_texture_definitions[texture];
  int32_t alternate;
  // Tech 1 picks an alternate from the tile's stored seed, tech 2 alternates like a checkerboard
  // (0 or 1), and any other value repeats a 2 x 2 pattern (0..3). The test for zero alternates
  // avoids a division by zero.
  if (def.tech == 1)
    alternate = def.alternates > 0 ? block_light.seed % def.alternates : 0;
  else if (def.tech == 2)
    alternate = block_light.pattern2;
  else
    alternate = block_light.pattern4;
  // The patterns do not look at the texture's own number of alternates, so the result is checked
  // against the array's bound before it is used as an index.
  if (alternate < 0 || alternate >= max_alternates_per_block) return false;
  std::memcpy(uv, block_texture_uvs[texture][alternate], sizeof(float) * 4);
  return true;
}

// In the table below, colour equals dx + 2 * dy + 4 * dz, matching the corner order of the light
// scratch. The right face's lower rear corner, for example, is 1 + 2 + 4 = 7. A changed corner has
// to keep this relation or it takes the light of another corner.
struct face_corner {
  float dx, dy, dz;  // x offset (0 or 1), y (0 top, 1 bottom), z (0 front plane, 1 back plane)
  int uv_u, uv_v;    // 0: u0 / v0, 1: u1 / v1
  int colour;        // index into the scratch colours
};

// Vertices of the left, right, bottom and top faces, in the order they are appended.
// clang-format off
constexpr face_corner side_faces[4][4] = {
    {{0, 0, 0, 1, 0, 0}, {0, 1, 0, 1, 1, 2}, {0, 0, 1, 0, 0, 4}, {0, 1, 1, 0, 1, 6}},  // left
    {{1, 1, 0, 0, 1, 3}, {1, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 7}, {1, 0, 1, 1, 0, 5}},  // right
    {{0, 1, 0, 0, 0, 2}, {1, 1, 0, 1, 0, 3}, {0, 1, 1, 0, 1, 6}, {1, 1, 1, 1, 1, 7}},  // bottom
    {{1, 0, 0, 0, 0, 1}, {0, 0, 0, 1, 0, 0}, {1, 0, 1, 0, 1, 5}, {0, 0, 1, 1, 1, 4}},  // top
};
// clang-format on
constexpr uint32_t side_face_bits[4] = {face_left, face_right, face_bottom, face_top};

// Appends vertices without triangles. The caller notes the vertex count beforehand and passes it
// to add_plain_quad_tris as the base.
void add_face(const face_corner (&corners)[4], const float uv[4], float x, float yt, float yb, float zf, float zb,
              const uint32_t *colours) {
  for (const face_corner &c : corners)
    add_block_vert(x + c.dx, c.dy == 0 ? yt : yb, c.dz == 0 ? zf : zb, c.uv_u ? uv[2] : uv[0], c.uv_v ? uv[3] : uv[1],
                   colours[c.colour]);
}

// The decoration overlay of a lit tile (grass, flesh, platform or the tile's own prop); -1 none.
int32_t decoration_prop(uint32_t world_id, const dungeon_location &loc) {
  // The first match wins, so a grass or flesh flag hides both the platform and the tile's own
  // prop.
  if (loc.flags & dbits_grass_prop) {
    int32_t base = -1;
    if (world_id == world_secret)
      base = grass_base_secret;
    else if (world_id == world_badlands)
      base = grass_base_badlands;
    else if (current_season >= 0 && current_season < 4)
      base = grass_base_main[current_season];
    // Fails when neither special world applies and the season lies outside 0..3; the tile then
    // goes without decoration.
    if (!KVT_ASSERT_TEXT(base != -1, "base != -1")) return -1;
    // The low two seed bits choose one of four consecutive props, so a tile keeps its look from
    // frame to frame. Season 0 with seed 6 gives 48 + 2 = 50.
    return (block_light.seed & 3) + base;
  }
  if (loc.flags & dbits_flesh_prop) return prop_flesh_first + (block_light.seed & 3);
  if (loc.flags & dbits_platform) return prop_platform;
  if (loc.prop != 0 && loc.prop != -1) return loc.prop;
  return -1;
}

void crack_overlay(uint32_t world_id, int32_t cx, int32_t y, int32_t layer, float x, float yt, float z) {
  const int32_t p = dungeon_get_tile_hp_percent(world_id, cx, y, layer);
  if (p == 100) return;
  // Integer division makes four steps: 99 to 76 percent gives crack 0, 75 gives 1, 50 gives 2 and
  // 25 gives 3. At 0 percent the result is 4, which the cap brings back to 3.
  int32_t crack = (400 - 4 * p) / 100;
  if (crack > max_crack_prop) crack = max_crack_prop;
  overlay_block(0, crack, x, yt, z);
}

// Rows above and below the world read as id 0, so border tiles get their outer faces without a
// separate case.
int32_t layer_id(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  return row_in_world(y) ? at(world_id, x, y).tile[layer] : 0;
}

// Whether a layer id holds ground (1..149); empty cells and generator codes do not.
GEO_LEAF inline bool holds_ground(int32_t id) { return id > 0 && id < num_rlg_tiles; }

// Faces of a dark block towards empty neighbours of its layer; rows outside the world count as empty.
uint32_t dark_faces(uint32_t world_id, int32_t cx, int32_t y, int32_t layer) {
  uint32_t faces = face_front;
  if (!holds_ground(layer_id(world_id, cx - 1, y, layer))) faces |= face_left;
  if (!holds_ground(layer_id(world_id, cx + 1, y, layer))) faces |= face_right;
  if (!holds_ground(layer_id(world_id, cx, y - 1, layer))) faces |= face_top;
  if (!holds_ground(layer_id(world_id, cx, y + 1, layer))) faces |= face_bottom;
  return faces;
}

// Uses just the nearest layer that holds ground, since its black front covers those behind it. The
// far back layer gets no side faces.
void dark_tile(uint32_t world_id, const dungeon_location &loc, int32_t cx, int32_t y, float x, float yt, float yb) {
  if (holds_ground(loc.tile[tile_layer_fore]))
    create_dark_block(dark_faces(world_id, cx, y, tile_layer_fore), x, yt, yb, 0.0f);
  else if (holds_ground(loc.tile[tile_layer_back]))
    create_dark_block(dark_faces(world_id, cx, y, tile_layer_back), x, yt, yb, -1.0f);
  else if (holds_ground(loc.tile[tile_layer_farback]))
    create_dark_block(face_front, x, yt, yb, -2.0f);
}

void lit_tile(uint32_t world_id, const dungeon_location &loc, int32_t cx, int32_t y, float x, float yt, float yb) {
  // The decoration and the foreground come first because they need the foreground light, which
  // calculate_back_layer_colors overwrites further down.
  const int32_t deco = decoration_prop(world_id, loc);
  if (deco >= 0) overlay_block(0, deco, x, yt, 0.0f);
  const int32_t fore = loc.tile[tile_layer_fore];
  const bool fore_block = is_block_id(fore);
  if (fore_block) {
    if (loc.flags & dbits_select_fore)
      overlay_block(0,
                    dungeon_selection_location_okay(world_id, cx, y) ? prop_select_fore_ok : prop_select_fore_refused,
                    x, yt, 0.0f);
    create_layered_block(world_id, cx, y, fore, tile_layer_fore, x, yt, yb, 0.0f, true);
    crack_overlay(world_id, cx, y, tile_layer_fore, x, yt, 0.0f);
    if (loc.dirt_overlay != 0) overlay_block(loc.dirt_overlay_color, loc.dirt_overlay, x, yt, 0.0f);
  }
  // From here the front levels are those of the back layer. The untinted overlay colours are left
  // alone, so cracks and selection frames drawn below keep the foreground's brightness.
  calculate_back_layer_colors(world_id, cx, y);
  const int32_t back = loc.tile[tile_layer_back], farback = loc.tile[tile_layer_farback];
  if (is_block_id(back)) {
    if (loc.flags & dbits_select_back) {
      // Cracks on the two rear layers show just while that layer is selected, unlike foreground
      // cracks, which show on any damaged block.
      crack_overlay(world_id, cx, y, tile_layer_back, x, yt, -1.0f);
      overlay_block(0,
                    dungeon_selection_location_okay(world_id, cx, y) ? prop_select_back_ok : prop_select_back_refused,
                    x, yt, 0.0f);
    }
    // A foreground block covers the back block's front, so that face is left out; sides towards
    // empty neighbours are still added.
    create_layered_block(world_id, cx, y, back, tile_layer_back, x, yt, yb, -1.0f, !fore_block);
  } else if (is_block_id(farback)) {
    // A second call goes one layer deeper. With a front level of 200 and no flags set, the back
    // layer's front has 100 and the far back's front has 65.
    calculate_back_layer_colors(world_id, cx, y);
    if (loc.flags & dbits_select_farback) {
      crack_overlay(world_id, cx, y, tile_layer_farback, x, yt, -2.0f);
      overlay_block(
          0, dungeon_selection_location_okay(world_id, cx, y) ? prop_select_farback_ok : prop_select_farback_refused, x,
          yt, 0.0f);
    }
    create_block(farback, face_front, x, yt, yb, -2.0f);
  } else if (y >= zone_height) {
    // Empty cells from row zone_height downwards get a black plane at the far back; above that row
    // nothing is added for them.
    create_dark_block(face_front, x, yt, yb, -2.0f);
  }
}

void reset_row_counts() {
  block_row_num_verts = block_row_num_indicies = 0;
  overlay_row_num_verts = overlay_row_num_indicies = 0;
}

// Appends the staged lists to a row record's models (only lists that are not empty).
void flush_row(int32_t row_index) {
  const dungeon_row_model &m = dungeon_row_models[row_index];
  if (block_row_num_verts > 0)
    vro_model_add_indexed_vertices(m.model_ids[0], block_row_num_verts, block_row_verts, block_row_num_indicies,
                                   block_row_indicies);
  if (overlay_row_num_verts > 0)
    vro_model_add_indexed_vertices(m.model_ids[1], overlay_row_num_verts, overlay_row_verts, overlay_row_num_indicies,
                                   overlay_row_indicies);
}

// Rows above the world count as full white light and rows below as darkness, so the 3 x 3 sample
// works at both edges.
GEO_LEAF void sample_tile_light(uint32_t world_id, int32_t x, int32_t y, int32_t *level, uint32_t *colour) {
  const bool coloured = config.quality_lighting == coloured_quality;
  if (y < 0) {
    *level = 255;
    *colour = light_white_rgb;
  } else if (y >= irlg_height) {
    *level = 0;
    *colour = coloured ? 0 : light_white_rgb;
  } else {
    // The low byte is the level and the 24 bits above it the colour: 0xFF8040C0 is level 192 with
    // colour 0xFF8040.
    const uint32_t light = at(world_id, x, y).light;
    *level = (int32_t)(light & 0xFFu);
    *colour = coloured ? light >> 8 : light_white_rgb;
  }
}

// Averages each channel on its own so that no sum spills into its neighbour. Fractions are
// dropped: 255, 255, 0 and 0 give 127.
GEO_LEAF uint32_t average_colour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t sum = ((a >> shift) & 0xFF) + ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF) + ((d >> shift) & 0xFF);
    out |= (sum / 4) << shift;
  }
  return out;
}

}  // namespace

// ---- sheets and row models -------------------------------------------------------------------------------------

void dungeon_geo_image_init() {
  block_texture_id = overlay_texture_id = invalid_id;
  block_material = overlay_material = invalid_id;
  terrain_rows_high_water = 0;
}

// Packs the alternates of all textures one after another, left to right and then down. A
// rectangle's place depends on every count before it, so the table order must match the order of
// pictures on the sheet.
void dungeon_fill_block_texture_uvs() {
  std::memset(block_texture_uvs, 0, sizeof block_texture_uvs);
  float u = (float)sheet_inset, v = (float)sheet_inset;
  bool stop = false;
  for (int32_t t = 0; t < loaded_block_textures() && !stop; t++) {
    const int32_t alternates = block_texture_definitions[t].alternates;
    // A count out of range ends the whole packing, because the position of each later texture
    // would be unknown.
    stop = !KVT_ASSERT_TEXT(alternates >= 0, "num_alts >= 0") ||
           !KVT_ASSERT_TEXT(alternates <= max_alternates_per_block, "num_alts <= max_alternates_per_block");
    for (int32_t a = 0; a < alternates && !stop; a++) {
      float *rect = block_texture_uvs[t][a];
      rect[0] = u;
      rect[1] = v;
      rect[2] = (float)((double)u + sheet_rect);
      rect[3] = (float)((double)v + sheet_rect);
      u = (float)((double)u + sheet_cell);
      // Wraps once another full cell would no longer fit. Cell 22 starts at 221/240; the next
      // would start at 231/240 and end past 1, so a row holds 23 pictures.
      if ((double)u + sheet_cell >= 1.0) {
        u = (float)sheet_inset;
        v = (float)((double)v + sheet_cell);
      }
    }
  }
}

void env_one_calculate_uvs() {
  // Each texture is created before its material, which takes the texture id as an argument.
  vro_texture_safe_new(&block_texture_id, "env_gfx\\env_final.rz6");
  vro_material_safe_new(&block_material, material_type_block, block_texture_id, block_rendering_layer);
  vro_texture_safe_new(&overlay_texture_id, "env_gfx\\env_overlay.rz6");
  vro_material_safe_new(&overlay_material, material_type_overlay, overlay_texture_id, overlay_rendering_layer);

  dungeon_fill_block_texture_uvs();

  for (int32_t p = 0; prop_definitions && p < num_prop_definitions; p++) {
    prop_definition_data &prop = prop_definitions[p];
    // Pixel positions become fractions of a 128-pixel sheet, and eight pixels make one tile: a
    // prop 16 pixels wide starting at pixel 32 gets u 0.25 to 0.375 and a width of 2 tiles.
    prop.tex_coords[0] = (float)prop.pixel_x / prop_sheet_pixels;
    prop.tex_coords[1] = (float)prop.pixel_y / prop_sheet_pixels;
    prop.tex_coords[2] = (float)(prop.pixel_x + prop.pixel_width) / prop_sheet_pixels;
    prop.tex_coords[3] = (float)(prop.pixel_y + prop.pixel_height) / prop_sheet_pixels;
    prop.size_in_tiles[0] = (float)prop.pixel_width * prop_tile_per_pixel;
    prop.size_in_tiles[1] = (float)prop.pixel_height * prop_tile_per_pixel;
  }
  // These props cover exactly one tile whatever their size in pixels, so this has to follow the
  // loop that derives sizes from pixels.
  for (int32_t p : selection_props)
    if (prop_definitions && p < num_prop_definitions)
      prop_definitions[p].size_in_tiles[0] = 1.0f, prop_definitions[p].size_in_tiles[1] = 1.0f;
  // Row models are bound to a material when created, so dungeon_create_row_models has to run again
  // before rows can be drawn.
  dungeon_free_row_models();
}

void dungeon_create_row_models() {
  view_tile_boxes[current_client()].box = ibox{};
  for (dungeon_row_model &m : dungeon_row_models) {
    // Row -1 marks a model that has no world row yet. Model 0 takes the blocks and model 1 the
    // overlays, as flush_row expects.
    m.row = -1;
    vro_model_safe_indexed_new(&m.model_ids[0], block_material, max_verts_per_row, max_indicies_per_row);
    vro_model_safe_indexed_new(&m.model_ids[1], overlay_material, max_overlay_verts_per_row,
                               max_overlay_indicies_per_row);
  }
}

// ---- rows ------------------------------------------------------------------------------------------------------

void dungeon_draw_rows() {
  const uint32_t c = current_client();
  const ibox v = view_tile_boxes[c].box;
  // All models are emptied first, even those this frame will not fill. Rows that left the view
  // disappear, and a blind player sees no terrain.
  for (const dungeon_row_model &m : dungeon_row_models)
    for (uint32_t id : m.model_ids)
      if (id != invalid_id) vro_model_reset_vertices(id);
  KVT_ASSERT_TEXT(v.lr.y - v.ul.y + 1 <= max_rows, "row_index <= max_rows");
  for (int32_t y = v.ul.y, k = 0; y <= v.lr.y && k < max_rows; y++, k++) {
    terrain_row_y[k][0] = (float)y;
    terrain_row_y[k][1] = (float)(y + 1);
  }
  if (!player_is_blind()) {
    const uint32_t world_id = player_get_world_id();
    // k counts rows from the top of the view and picks the model, while y is the world row. With
    // the view starting at y = -2, models 0 and 1 hold clouds and model 2 holds world row 0.
    for (int32_t y = v.ul.y, k = 0; y <= v.lr.y; y++, k++) {
      if (y >= irlg_height) continue;
      if (y >= 0) {
        create_row_geometry(world_id, k, y);
      } else if (k >= max_rows) {
        log_too_many_rows(k);
      } else {
        dungeon_row_models[k].row = 0;
        reset_row_counts();
        for (int32_t x = v.ul.x; x <= v.lr.x; x++)
          create_cloud_block((float)x, terrain_row_y[k][0], terrain_row_y[k][1]);
        flush_row(k);
      }
    }
  }
  // Runs for a blind player too. The slot is the wrapped column but view_x keeps the unwrapped
  // position: x = -3 uses slot irlg_width - 3 and stores -3.0.
  for (int32_t x = v.ul.x; x <= v.lr.x; x++) {
    view_column_data &column = view_columns[c][x & (irlg_width - 1)];
    column.identity = 0;
    column.view_x = (float)x;
  }
}

void create_row_geometry(uint32_t world_id, int32_t row_index, int32_t y) {
  if (row_index >= max_rows) {
    log_too_many_rows(row_index);
    return;
  }
  if (!KVT_ASSERT_TEXT(row_index >= 0, "row_index >= 0")) return;
  if (!KVT_ASSERT_TEXT(y >= 0, "dungeon_y >= 0") || !KVT_ASSERT_TEXT(y < irlg_height, "dungeon_y < irlg_height"))
    return;
  if (!KVT_ASSERT_TEXT(world_id < num_worlds, "world_id < num_worlds") || !KVT_ASSERT(world_list != NULL)) return;
  reset_row_counts();
  dungeon_row_models[row_index].row = y;
  const float yt = (float)y, yb = (float)(y + 1);
  const ibox v = view_tile_boxes[current_client()].box;
  for (int32_t x = v.ul.x; x <= v.lr.x; x++) {
    // World data is read at the wrapped column while vertices keep the unwrapped x, so the terrain
    // continues across the world's seam.
    const int32_t cx = x & (irlg_width - 1);
    const int32_t sum = calculate_block_colors(world_id, x, y);
    dungeon_set_mapped(world_id, cx, y, false);
    const dungeon_location &loc = at(world_id, cx, y);
    // The sum covers the tile and its eight neighbours, so the black shortcut is taken when all
    // nine are unlit. Such a tile shows no decoration, cracks or selection.
    if (sum == 0) {
      dark_tile(world_id, loc, cx, y, (float)x, yt, yb);
      continue;
    }
    // face_uvs, decoration_prop and overlay_block read these values, so they must be set before
    // lit_tile. pattern4 numbers the cells of a 2 x 2 block: odd x adds 1 and odd y adds 2.
    block_light.seed = loc.alternate_seed;
    block_light.pattern2 = (x + y) & 1;
    block_light.pattern4 = (x & 1) | ((y & 1) << 1);
    lit_tile(world_id, loc, cx, y, (float)x, yt, yb);
  }
  flush_row(row_index);
}

// ---- light colours ---------------------------------------------------------------------------------------------

int32_t calculate_block_colors(uint32_t world_id, int32_t x, int32_t y) {
  int32_t level[3][3];
  uint32_t colour[3][3];
  int32_t sum = 0;
  for (int32_t r = 0; r < 3; r++)
    for (int32_t c = 0; c < 3; c++) {
      sample_tile_light(world_id, x + c - 1, y + r - 1, &level[r][c], &colour[r][c]);
      sum += level[r][c];
    }
  // Corner k takes the 2 x 2 tiles whose upper-left one is (k & 1, k >> 1) in the 3 x 3 sample.
  const bool coloured = config.quality_lighting == coloured_quality;
  // Neighbouring tiles average the same four tiles at a shared corner, which makes the light run
  // smoothly across tile borders. Corner 1 (top-right) uses the tiles above, above right, the tile
  // itself and the one to its right.
  for (int32_t k = 0; k < 4; k++) {
    const int32_t r = k >> 1, c = k & 1;
    block_light.levels[k] = (level[r][c] + level[r][c + 1] + level[r + 1][c] + level[r + 1][c + 1]) / 4;
    block_light.corner_colours[k] =
        coloured ? average_colour(colour[r][c], colour[r][c + 1], colour[r + 1][c], colour[r + 1][c + 1])
                 : light_white_rgb;
  }
  const uint32_t flags = row_in_world(y) ? at(world_id, x, y).flags : 0;
  for (int32_t k = 0; k < 4; k++) {
    // Flag bits 4..7 belong to corners 0..3. A set bit leaves a quarter of the front level at the
    // rear, a clear one half: 200 becomes 50 or 100.
    const bool occluded = row_in_world(y) && (flags & (0x10u << k)) != 0;
    block_light.levels[4 + k] = block_light.levels[k] >> (occluded ? 2 : 1);
  }
  if (row_in_world(y) && (flags & dbits_select_fore)) {
    const uint32_t *tint = dungeon_selection_location_okay(world_id, x, y) ? tint_ok : tint_refused;
    for (int32_t i = 0; i < 8; i++) {
      // The overlay colour is taken before the level is raised, so decorations on a selected tile
      // keep their plain grey while the block is brightened and tinted.
      if (i < 4) block_light.overlay_colours[i] = grey(block_light.levels[i]);
      if (block_light.levels[i] + selection_brighten < 255)
        block_light.levels[i] += selection_brighten;
      else
        block_light.levels[i] = 255;
      block_light.colours[i] = tinted(tint, block_light.levels[i]);
    }
    return sum;
  }
  // Night vision puts the level into the green channel alone. A selected foreground has already
  // returned above, so its tint takes precedence.
  const bool night = row_in_world(y) && (flags & dbits_night_vision);
  for (int32_t i = 0; i < 8; i++)
    block_light.colours[i] =
        night ? black | (uint32_t)block_light.levels[i] << 8 : layer_colour(coloured, block_light.levels[i], i & 3);
  std::memcpy(block_light.overlay_colours, block_light.colours, sizeof block_light.overlay_colours);
  return sum;
}

void calculate_back_layer_colors(uint32_t world_id, int32_t x, int32_t y) {
  const uint32_t flags = row_in_world(y) && world_id < num_worlds && world_list ? at(world_id, x, y).flags : 0;
  const bool coloured = config.quality_lighting == coloured_quality;
  for (int32_t i = 0; i < 4; i++) {
    // The old rear corners become the new front, so each call moves one layer back and calling it
    // once too often darkens the tile further.
    block_light.levels[i] = block_light.levels[4 + i];
    block_light.colours[i] = layer_colour(coloured, block_light.levels[i], i);
  }
  for (int32_t i = 0; i < 4; i++) {
    // Flag bits 0..3 mark corners that lose 70 percent towards the rear instead of 35: a level of
    // 100 drops to 30 or to 65.
    const int32_t factor = (flags & (1u << i)) ? 70 : 35;
    int32_t &back = block_light.levels[4 + i];
    back = back - back * factor / 100;
    block_light.colours[4 + i] = layer_colour(coloured, back, i);
  }
}

uint32_t convert_light_to_color(int32_t light) {
  // A level out of range gives opaque white.
  if (!KVT_ASSERT_TEXT(light >= 0, "light >= 0") || !KVT_ASSERT_TEXT(light < 256, "light < 256")) return 0xFFFFFFFFu;
  const uint32_t l = (uint32_t)light;
  return black | l << 16 | l << 8 | l;
}

uint32_t convert_light_to_nightvision_color(int32_t light) {
  if (!KVT_ASSERT_TEXT(light >= 0, "light >= 0") || !KVT_ASSERT_TEXT(light < 256, "light < 256")) return 0xFFFFFFFFu;
  return black | (uint32_t)light << 8;
}

uint32_t convert_colored_light_to_color(int32_t light, uint32_t colour) {
  if (!KVT_ASSERT_TEXT(light >= 0, "light >= 0") || !KVT_ASSERT_TEXT(light < 256, "light < 256")) return 0xFFFFFFFFu;
  const uint32_t l = (uint32_t)light;
  // Scales each channel by light / 255 and rounds down: light 128 on 0xFF8000 gives 0xFF804000.
  const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  return black | (r * l / 255u) << 16 | (g * l / 255u) << 8 | (b * l / 255u);
}

// ---- blocks ----------------------------------------------------------------------------------------------------

void create_block(int32_t tile, uint32_t faces, float x, float yt, float yb, float z) {
  if (!KVT_ASSERT_TEXT(tile >= 0, "block_type >= 0") ||
      !KVT_ASSERT_TEXT(tile < num_rlg_tiles, "block_type < num_rlg_tiles"))
    return;
  if (faces == 0 || !tile_definitions || tile >= num_tile_definitions) return;
  const tile_definition_data &row = tile_definitions[tile];
  const float zf = z + 0.5f, zb = z - 0.5f;
  float uv[4];
  if ((faces & face_front) && face_uvs(row.texture_front, uv)) {
    const int32_t base = block_row_num_verts;
    const uint32_t *c = block_light.colours;
    add_block_vert(x, yt, zf, uv[0], uv[1], c[0]);
    add_block_vert(x + 1.0f, yt, zf, uv[2], uv[1], c[1]);
    add_block_vert(x, yb, zf, uv[0], uv[3], c[2]);
    add_block_vert(x + 1.0f, yb, zf, uv[2], uv[3], c[3]);
    // The front splits according to its light, while the narrow side faces use a fixed diagonal.
    add_lit_quad_tris(add_block_indexed_tri, base);
  }
  // This order must match side_face_bits and side_faces: left, right, bottom, top.
  const int32_t textures[4] = {row.texture_side, row.texture_side, row.texture_bottom, row.texture_top};
  for (int f = 0; f < 4; f++) {
    if (!(faces & side_face_bits[f]) || !face_uvs(textures[f], uv)) continue;
    const int32_t base = block_row_num_verts;
    add_face(side_faces[f], uv, x, yt, yb, zf, zb, block_light.colours);
    add_plain_quad_tris(base);
  }
}

// Side faces are added just where the neighbour in the same layer is empty, since those between
// two solid blocks would be hidden.
void create_layered_block(uint32_t world_id, int32_t cx, int32_t y, int32_t tile, int32_t layer, float x, float yt,
                          float yb, float z, bool with_front) {
  if (tile == 0) return;
  uint32_t faces = with_front ? face_front : 0;
  if (dungeon_layered_tile_is_empty(world_id, cx - 1, y, layer)) faces |= face_left;
  if (dungeon_layered_tile_is_empty(world_id, cx + 1, y, layer)) faces |= face_right;
  if (dungeon_layered_tile_is_empty(world_id, cx, y - 1, layer)) faces |= face_top;
  if (dungeon_layered_tile_is_empty(world_id, cx, y + 1, layer)) faces |= face_bottom;
  create_block(tile, faces, x, yt, yb, z);
}

// The front is added whatever the face bits say. Sides run from the front plane back to -2, not
// one unit: a foreground block at z 0 spans 0.5 to -2.
void create_dark_block(uint32_t faces, float x, float yt, float yb, float z) {
  const float zf = z + 0.5f;
  int32_t base = block_row_num_verts;
  add_block_vert(x, yt, zf, 0, 0, black);
  add_block_vert(x + 1.0f, yt, zf, 0, 0, black);
  add_block_vert(x, yb, zf, 0, 0, black);
  add_block_vert(x + 1.0f, yb, zf, 0, 0, black);
  add_plain_quad_tris(base);
  for (int f = 0; f < 4; f++) {
    if (!(faces & side_face_bits[f])) continue;
    base = block_row_num_verts;
    add_face(side_faces[f], no_uv, x, yt, yb, zf, dark_block_back, dark_colours);
    add_plain_quad_tris(base);
  }
}

// Uses the first alternate at full white, so it needs nothing from the light scratch. Without a
// texture the quad is still added, with zero coordinates.
void create_cloud_block(float x, float yt, float yb) {
  float uv[4] = {0, 0, 0, 0};
  if (tile_definitions && cloud_tile < num_tile_definitions) {
    const int32_t texture = tile_definitions[cloud_tile].texture_front;
    if (texture >= 0 && texture < loaded_block_textures()) std::memcpy(uv, block_texture_uvs[texture][0], sizeof uv);
  }
  const int32_t base = block_row_num_verts;
  add_block_vert(x, yt, 0.5f, uv[0], uv[1], 0xFFFFFFFFu);
  add_block_vert(x + 1.0f, yt, 0.5f, uv[2], uv[1], 0xFFFFFFFFu);
  add_block_vert(x, yb, 0.5f, uv[0], uv[3], 0xFFFFFFFFu);
  add_block_vert(x + 1.0f, yb, 0.5f, uv[2], uv[3], 0xFFFFFFFFu);
  add_plain_quad_tris(base);
}

// Places the prop's top-left corner at x, y and lets it extend right and down by its size, so a
// large prop covers neighbouring tiles. A tint of 0 means the colours of the light, not black.
void overlay_block(uint32_t tint, int32_t p, float x, float y, float z) {
  if (!KVT_ASSERT_TEXT(p >= 0, "overlay_index >= 0") ||
      !KVT_ASSERT_TEXT(p < num_prop_definitions, "overlay_index < num_prop_definitions") || !prop_definitions)
    return;
  const prop_definition_data &prop = prop_definitions[p];
  const float zp = z + prop.world_z, w = prop.size_in_tiles[0], h = prop.size_in_tiles[1];
  float u0 = prop.tex_coords[0], u1 = prop.tex_coords[2];
  const float v0 = prop.tex_coords[1], v1 = prop.tex_coords[3];
  // Bit 7 of the tile's seed mirrors the prop by swapping its left and right u; the low bits that
  // choose grass variants are not involved.
  if (prop.can_flip && (block_light.seed & 0x80)) {
    const float t = u0;
    u0 = u1;
    u1 = t;
  }
  uint32_t c[4];
  const uint32_t r = (tint >> 16) & 0xFF, g = (tint >> 8) & 0xFF, b = tint & 0xFF;
  for (int i = 0; i < 4; i++) {
    const uint32_t l = (uint32_t)block_light.levels[i];
    // Dividing by 256 leaves a tinted overlay slightly darker than its tint even in full light:
    // 255 * 255 / 256 is 254.
    c[i] = tint == 0 ? block_light.overlay_colours[i]
                     : black | (r * l / 256u) << 16 | (g * l / 256u) << 8 | (b * l / 256u);
  }
  const int32_t base = overlay_row_num_verts;
  add_overlay_vert(x, y, zp, u0, v0, c[0]);
  add_overlay_vert(x + w, y, zp, u1, v0, c[1]);
  add_overlay_vert(x, y + h, zp, u0, v1, c[2]);
  add_overlay_vert(x + w, y + h, zp, u1, v1, c[3]);
  add_lit_quad_tris(add_overlay_indexed_tri, base);
}

// ---- staging lists ---------------------------------------------------------------------------------------------

GEO_LEAF void add_block_vert(float x, float y, float z, float u, float v, uint32_t colour) {
  // A full list drops the vertex without telling the caller, which is why the triangle functions
  // check their indices.
  if (!KVT_ASSERT_TEXT(block_row_num_verts < max_verts_per_row, "block_row_num_verts < max_verts_per_row")) return;
  block_row_verts[block_row_num_verts++] = block_vertex{x, y, z, u, v, colour};
}

// A triangle naming a vertex that was dropped is dropped too.
GEO_LEAF void add_block_indexed_tri(int32_t a, int32_t b, int32_t c) {
  // Tested once for all three indices. The strict comparison keeps the count below the maximum, so
  // the last three slots of the array stay unused.
  if (!KVT_ASSERT_TEXT(block_row_num_indicies < max_indicies_per_row - 3,
                       "block_row_num_indicies < max_indicies_per_row - 3"))
    return;
  if (a >= block_row_num_verts || b >= block_row_num_verts || c >= block_row_num_verts) return;
  block_row_indicies[block_row_num_indicies++] = (uint16_t)a;
  block_row_indicies[block_row_num_indicies++] = (uint16_t)b;
  block_row_indicies[block_row_num_indicies++] = (uint16_t)c;
}

GEO_LEAF void add_overlay_vert(float x, float y, float z, float u, float v, uint32_t colour) {
  if (!KVT_ASSERT_TEXT(overlay_row_num_verts < max_overlay_verts_per_row,
                       "overlay_row_num_verts < max_overlay_verts_per_row"))
    return;
  // Overlay vertices carry one more value than block vertices, fixed at 1.0 here.
  overlay_row_verts[overlay_row_num_verts++] = overlay_vertex{x, y, z, u, v, 1.0f, colour};
}

GEO_LEAF void add_overlay_indexed_tri(int32_t a, int32_t b, int32_t c) {
  if (!KVT_ASSERT_TEXT(overlay_row_num_indicies < max_overlay_indicies_per_row - 3,
                       "overlay_row_num_indicies < max_overlay_indicies_per_row - 3"))
    return;
  // overlay_block takes its base before adding vertices, so after a dropped vertex the base can
  // point past the end; such triangles are left out here.
  if (a >= overlay_row_num_verts || b >= overlay_row_num_verts || c >= overlay_row_num_verts) return;
  overlay_row_indicies[overlay_row_num_indicies++] = (uint16_t)a;
  overlay_row_indicies[overlay_row_num_indicies++] = (uint16_t)b;
  overlay_row_indicies[overlay_row_num_indicies++] = (uint16_t)c;
}
