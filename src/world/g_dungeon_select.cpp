// Tile selection, the dig and till selections, the block preview and the block placing rules.
#include "world/g_dungeon_select.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_cursor.h"
#include "core/kvt_image.h"
#include "environment/g_objects.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_inventory.h"
#include "sound/ec_fmod.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_place.h"
#include "world/g_dungeon_query.h"
#include "world/world_local.h"

// Turns the cursor of each local client into a selected tile and lets that client dig, till or
// place there. A select call clears the old mark, stores the new tile in the per-client arrays
// below, sets a selection bit on it and records a verdict; the matching act call then works from
// the stored tile and that verdict. Block, object and blueprint previews stand in the world
// itself, so what they cover is kept aside. It has to be written back before the stored location
// or layer changes, and before a save.
KVT_STATE ivector2d dig_select_location[max_placing_clients];
// One verdict serves both digging and tilling: whichever selection ran last for the client decides
// whether the next dig or till goes ahead.
KVT_STATE bool dig_selection_active[max_placing_clients];
KVT_STATE ivector2d till_select_location[max_placing_clients];
KVT_STATE ivector2d block_place_location[max_placing_clients];
// Holds the layer and the placing verdict of each client. The layer belongs to the preview that
// stands now, because restoring writes to that layer of the tile.
KVT_STATE place_selection_data place_selection;
// The tile id the block preview covers, or -1 when no preview stands. An id of 0 is a real value
// here: it means the preview covers an empty tile that must become empty again.
KVT_STATE int32_t block_preview_saved_tile[max_placing_clients];
KVT_STATE ivector2d object_place_selection[max_placing_clients];
KVT_STATE uint32_t place_object_id[max_placing_clients];
KVT_STATE bool object_floor_placing[max_placing_clients];
KVT_STATE ivector2d blueprint_place_location[max_placing_clients];
KVT_STATE bool blueprint_preview_shown[max_placing_clients];
KVT_STATE blueprint_preview_data blueprint_preview[max_placing_clients];

// Sets the two arrays whose "nothing here" value is not zero. A zero in the saved tiles would
// count as a covered empty tile, and the next restore would write 0 into the world.
void dungeon_select_image_init() {
  for (int32_t c = 0; c < max_placing_clients; c++) {
    block_preview_saved_tile[c] = -1;
    place_object_id[c] = invalid_id;
  }
}

namespace {

constexpr uint32_t unit_filter_objects = 0x04;
constexpr uint32_t unit_filter_block_fore = 127;
constexpr uint32_t unit_filter_block_back = 68;
// Slightly under half a tile, so units that merely touch the edge from a neighbouring tile do not
// block. For tile 10 the square runs from 10.02 to 10.98.
constexpr float clearance_half = 0.48f;
// Slightly over half a tile: for tile 10 the square runs from 9.95 to 11.05, so an airborne unit
// just beside the tile already refuses the block.
constexpr float clearance_half_airborne = 0.55f;
// This key flag and the next are used to rebuild the key state that matches a stored layer when a
// preview is put back after a save.
constexpr uint32_t key_flag_farback = 256;
constexpr uint32_t key_flag_background = 32;

// Selection bit of each layer.
constexpr uint32_t layer_select_bits[num_tile_layers] = {dbits_select_fore, dbits_select_back, dbits_select_farback};

// Directional dig candidates: offsets from the tile under the unit's centre, in the order tried.
struct candidate_list {
  int32_t count;
  ivector2d offsets[8];
};
// clang-format off
constexpr candidate_list single_left       = {6, {{-1, 0}, {-1, 1}, {-1, -1}, {-2, 0}, {-2, 1}, {-2, -1}}};
// Order is priority, because the first offset that holds a tile wins. Here the level row comes
// before the rows below and above, and the near column before the far one. Rows grow downwards, so
// a y of 1 is below.
constexpr candidate_list single_right      = {6, {{1, 0}, {1, 1}, {1, -1}, {2, 0}, {2, 1}, {2, -1}}};
constexpr candidate_list single_down_left  = {4, {{0, 1}, {-1, 1}, {0, 2}, {-1, 2}}};
constexpr candidate_list single_down_right = {4, {{0, 1}, {1, 1}, {0, 2}, {1, 2}}};
// Upward lists reach four rows, against two for the downward ones, and alternate between the
// unit's own column and the column on the chosen side.
constexpr candidate_list single_up_left    = {8, {{0, -1}, {-1, -1}, {0, -2}, {-1, -2}, {0, -3}, {-1, -3}, {0, -4}, {-1, -4}}};
constexpr candidate_list single_up_right   = {8, {{0, -1}, {1, -1}, {0, -2}, {1, -2}, {0, -3}, {1, -3}, {0, -4}, {1, -4}}};
// Offsets of the area lists are centres of 3x3 blocks. A centre at -2 covers columns -3 to -1, so
// the block starts right beside the unit's centre column.
constexpr candidate_list area_left         = {2, {{-2, 0}, {-3, 0}}};
constexpr candidate_list area_right        = {2, {{2, 0}, {3, 0}}};
constexpr candidate_list area_down         = {1, {{0, 1}}};
constexpr candidate_list area_up_left      = {4, {{0, -2}, {0, -3}, {-1, -2}, {-1, -3}}};
constexpr candidate_list area_up_right     = {4, {{0, -2}, {0, -3}, {1, -2}, {1, -3}}};
// clang-format on

// Block support: the four orthogonal neighbours first, then the diagonals.
constexpr ivector2d support_neighbours[8] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
// The first four entries of support_neighbours must stay the orthogonal ones, since
// block_supported tells them from the diagonals by index alone.
constexpr int num_orthogonal_neighbours = 4;

// The unit's centre and the direction and length towards a target.
struct aim {
  vector2d origin;
  vector2d direction;
  float length;
};

// Measures from half the unit's height above its position: a unit at y 100 with height 3 aims from
// y 98.5. The direction has length one, or is zero when the target lies on the centre.
aim aim_toward(const unit *u, vector2d target) {
  aim a{};
  a.origin = vector2d{u->position.x, u->position.y - u->height * 0.5f};
  const vector2d d{target.x - a.origin.x, target.y - a.origin.y};
  const float l2 = d.x * d.x + d.y * d.y;
  // A vector that is already of unit length is taken as it is, without the square root and the
  // divisions.
  if (l2 >= 0.9999f && l2 <= 1.0001f) {
    a.length = 1.0f;
    a.direction = d;
    return a;
  }
  a.length = sqrtf(l2);
  // Avoids dividing by a length near zero. With length and direction both zero, a selection by
  // reach falls on the tile under the unit's centre.
  if (a.length <= 0.0001f) {
    a.length = 0.0f;
    a.direction = vector2d{0.0f, 0.0f};
  } else {
    a.direction = vector2d{d.x / a.length, d.y / a.length};
  }
  return a;
}

int32_t clamp_row(int32_t y) { return y < 0 ? 0 : y >= irlg_height ? irlg_height - 1 : y; }

// Columns wrap round the world while rows stop at its edges. With 512 columns, column -1 becomes
// 511 and 512 becomes 0; the mask works because the width is a power of two.
ivector2d tile_at(vector2d origin, vector2d offset) {
  return ivector2d{dungeon_floor(origin.x + offset.x) & (irlg_width - 1),
                   clamp_row(dungeon_floor(origin.y + offset.y))};
}

bool holds_tile(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  return tile_id_is_block(dungeon_get_layered_tile(world_id, x, y, layer));
}

// Tests a 3x3 block around the given tile, so an area candidate is accepted as soon as one of its
// nine tiles is filled in the layer.
bool block_holds_tile(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  for (int32_t dy = -1; dy <= 1; dy++)
    for (int32_t dx = -1; dx <= 1; dx++)
      if (holds_tile(world_id, x + dx, y + dy, layer)) return true;
  return false;
}

// Picks the list by the stronger axis of the aim. Ties go to the vertical axis, and a zero
// direction therefore ends up as "down".
const candidate_list &pick_candidates(const unit *u, const aim &a, bool area) {
  const bool vertical = fabsf(a.direction.y) >= fabsf(a.direction.x);
  if (!vertical) {
    const bool left = a.direction.x < 0.0f;
    if (area) return left ? area_left : area_right;
    return left ? single_left : single_right;
  }
  const bool down = a.direction.y >= 0.0f;
  if (area) {
    if (down) return area_down;
    // An upward area dig leans to the side given by the sign of the unit's horizontal force, with
    // zero counting as right.
    return u->forces.x >= 0.0f ? area_up_right : area_up_left;
  }
  // The half of the tile in which the unit's centre stands chooses the second column to try. At x
  // 10.7 the fraction is 0.7, so a downward dig tries column 10 and then column 11; at 10.2 it
  // tries 10 and then 9.
  const bool right_half = a.origin.x - truncf(a.origin.x) >= 0.5f;
  if (down) return right_half ? single_down_right : single_down_left;
  return right_half ? single_up_right : single_up_left;
}

// Returns the first listed offset that holds something in the layer. If none does, the zero offset
// selects the tile under the unit's centre.
vector2d directional_offset(const unit *u, const aim &a, int32_t layer, bool area) {
  const int32_t bx = dungeon_floor(a.origin.x), by = dungeon_floor(a.origin.y);
  const candidate_list &list = pick_candidates(u, a, area);
  for (int32_t i = 0; i < list.count; i++) {
    const ivector2d c = list.offsets[i];
    const bool found = area ? block_holds_tile(u->world_id, bx + c.x, by + c.y, layer)
                            : holds_tile(u->world_id, bx + c.x, by + c.y, layer);
    if (found) return vector2d{(float)c.x, (float)c.y};
  }
  return vector2d{0.0f, 0.0f};
}

// The current client's cursor as a world point, its row clamped into the world.
vector2d cursor_world_point() {
  const uint32_t c = world_current_client();
  vector3d w{};
  vro_view_to_world(c, cursor_positions[c], &w);
  if (w.y < 0.0f) w.y = 0.0f;
  // The largest float below 1952, so that taking the floor gives row 1951 and not a row past the
  // end.
  if (w.y >= dungeon_height_f) w.y = 1951.9998779f;
  return vector2d{w.x, w.y};
}

const unit *selecting_unit(uint32_t unit_id) {
  if (!KVT_ASSERT_TEXT(unit_id != invalid_id, "unit_id != invalid_id")) return nullptr;
  const unit *u = unit_from_id(unit_id);
  KVT_ASSERT(u);
  return u;
}

// The player unit of an id and its client, asserting as the selection operations do.
unit *placing_player(uint32_t player_id, uint32_t *client_out) {
  // Each failed check returns null with client_out unwritten, so callers have to test the unit
  // before they use the client index.
  if (!KVT_ASSERT_TEXT(player_id != invalid_id, "player_id != invalid_id")) return nullptr;
  unit *u = unit_from_id(player_id);
  if (!KVT_ASSERT_TEXT(u, "player")) return nullptr;
  const uint32_t c = player_unit_get_client_id(u);
  if (!KVT_ASSERT_TEXT(c < (uint32_t)max_placing_clients, "client_id < max_clients")) return nullptr;
  if (!dungeon_world_ok(u->world_id)) return nullptr;
  *client_out = c;
  return u;
}

// Clears all nine tiles of an area selection centred on s.
void clear_selected_block(uint32_t world_id, ivector2d s) {
  for (int32_t dy = -1; dy <= 1; dy++)
    for (int32_t dx = -1; dx <= 1; dx++) dungeon_clear_selected(world_id, ivector2d{s.x + dx, s.y + dy});
}

// Whether a tile counts as something to dig in a layer of an area selection.
bool area_cell_diggable(const dungeon_location &t, int32_t layer) {
  // A layer counts only where every layer in front of it is open: a background tile behind a
  // foreground block is not something to dig yet.
  if (layer == tile_layer_fore) return tile_id_is_block(t.tile[0]);
  if (layer == tile_layer_back) return !tile_id_is_block(t.tile[0]) && tile_id_is_block(t.tile[1]);
  return !tile_id_is_block(t.tile[0]) && !tile_id_is_block(t.tile[1]) && tile_id_is_block(t.tile[2]);
}

// Vendor tiles refuse whatever the tool is; flesh tiles refuse unless the caller may dig flesh.
uint32_t refusal_mask(bool dig_flesh) { return dbits_vendor | (dig_flesh ? 0u : dbits_flesh_tile); }

// One refusing tile among the nine refuses the whole area, while one diggable tile is enough to
// allow it. Eight open tiles and one block give true; mark any of the nine as vendor and the
// answer is false. Positions without a tile are skipped.
bool area_selection_active(uint32_t world_id, ivector2d s, int32_t layer, uint32_t mask) {
  bool active = true, any = false;
  for (int32_t dy = -1; dy <= 1; dy++)
    for (int32_t dx = -1; dx <= 1; dx++) {
      const dungeon_location *t = dungeon_tile(world_id, s.x + dx, s.y + dy);
      if (!t) continue;
      if (t->flags & mask) active = false;
      if (area_cell_diggable(*t, layer)) any = true;
    }
  return active && any;
}

bool single_selection_active(uint32_t world_id, ivector2d s, int32_t layer, uint32_t mask) {
  const dungeon_location *t = dungeon_tile(world_id, s.x, s.y);
  // A negative maximum of hit points marks a tile of this layer that cannot be dug.
  if (!t || (t->flags & mask) || t->max_hp[layer] < 0) return false;
  return area_cell_diggable(*t, layer);
}

// Whether any unit of the filter overlaps the square of half size half around (cx, cy).
bool units_in_square(uint32_t world_id, float cx, float cy, float half, uint32_t filter) {
  const box b{cx - half, cy - half, cx + half, cy + half};
  collision_result cr{};
  dungeon_aabb_collide_with_units(world_id, &b, filter, invalid_id, &cr, false);
  return (cr.result & colresult_hit_unit) != 0;
}

// A foreground block may rest on the background right behind it, on foreground in any of the eight
// neighbours, or on background behind the four orthogonal ones. The other layers use their own
// layer in all eight and the layer in front in the orthogonal four, so farback can hold on to
// background. The tile's own entry in the layer is not tested, so a preview already standing there
// cannot support itself.
bool block_supported(uint32_t world_id, ivector2d l, int32_t layer) {
  if (layer == tile_layer_fore && holds_tile(world_id, l.x, l.y, tile_layer_back)) return true;
  for (int32_t i = 0; i < 8; i++) {
    const ivector2d n{l.x + support_neighbours[i].x, l.y + support_neighbours[i].y};
    const bool orthogonal = i < num_orthogonal_neighbours;
    if (layer == tile_layer_fore) {
      if (holds_tile(world_id, n.x, n.y, tile_layer_fore)) return true;
      if (orthogonal && holds_tile(world_id, n.x, n.y, tile_layer_back)) return true;
    } else {
      if (holds_tile(world_id, n.x, n.y, layer)) return true;
      if (orthogonal && holds_tile(world_id, n.x, n.y, layer - 1)) return true;
    }
  }
  return false;
}

// Writes a block preview's saved tile back into its layer (the state is left to the caller).
void restore_block_preview(uint32_t world_id, uint32_t c) {
  // Must run while the client's location and layer still describe the old preview: both are used
  // to find the entry that gets the saved id back.
  if (block_preview_saved_tile[c] == -1) return;
  dungeon_location *t = dungeon_tile(world_id, block_place_location[c].x, block_place_location[c].y);
  const int32_t layer = place_selection.layer[c];
  if (t && layer >= 0 && layer < num_tile_layers) t->tile[layer] = block_preview_saved_tile[c];
}

// Puts the three saved layers back at the stored blueprint location. The shown flag stays as it
// was, so the caller decides whether the preview is over or only lifted for a save.
void restore_blueprint_preview(uint32_t world_id, uint32_t c) {
  const blueprint_preview_data &p = blueprint_preview[c];
  blueprint_place(world_id, blueprint_place_location[c].x, blueprint_place_location[c].y, p.saved_foreground,
                  p.saved_background, p.saved_farback, false, false, -1);
}

}  // namespace

// ---- selection bits -----------------------------------------------------------------------------

void dungeon_clear_selected(uint32_t world_id, ivector2d location) {
  dungeon_location *t = world_tile_checked(world_id, location.x, location.y);
  if (t) t->flags &= ~dbits_selection;
}

void dungeon_set_selected(uint32_t world_id, ivector2d location, int32_t layer) {
  if (layer < 0 || layer >= num_tile_layers) return;
  dungeon_location *t = world_tile_checked(world_id, location.x, location.y);
  if (t) t->flags |= layer_select_bits[layer];
}

// With several selection bits set the frontmost layer wins. A tile without any, or a missing one,
// answers foreground.
int32_t dungeon_get_selected_layer(uint32_t world_id, ivector2d location) {
  const dungeon_location *t = world_tile_checked(world_id, location.x, location.y);
  if (!t) return tile_layer_fore;
  if (t->flags & dbits_select_fore) return tile_layer_fore;
  if (t->flags & dbits_select_back) return tile_layer_back;
  if (t->flags & dbits_select_farback) return tile_layer_farback;
  return tile_layer_fore;
}

// ---- selection geometry -------------------------------------------------------------------------

void dungeon_select_toward(const unit *u, vector2d target, float reach, ivector2d *out) {
  // The target itself is selected when it is within reach; otherwise the point at reach along the
  // same line. With reach 4, a target 10 away gives the point 4 away and a target 2 away is hit
  // exactly.
  if (!KVT_ASSERT(u) || !KVT_ASSERT(out)) return;
  const aim a = aim_toward(u, target);
  const float t = a.length < reach ? a.length : reach;
  *out = tile_at(a.origin, vector2d{t * a.direction.x, t * a.direction.y});
}

// Without directional digging the layer and the area flag play no part, and the tile is found by
// reach alone. With it, the cursor gives only a direction, and the candidate lists find a filled
// tile near the unit.
void dungeon_dig_select_toward(const unit *u, vector2d target, int32_t layer, bool area, bool directional,
                               ivector2d *out) {
  if (!KVT_ASSERT(u) || !KVT_ASSERT(out)) return;
  const aim a = aim_toward(u, target);
  vector2d offset;
  if (!directional) {
    const float t = a.length < block_select_reach ? a.length : block_select_reach;
    offset = vector2d{t * a.direction.x, t * a.direction.y};
  } else {
    offset = directional_offset(u, a, layer, area);
  }
  *out = tile_at(a.origin, offset);
}

// When the unit cannot be found, out keeps its previous value.
void get_block_select(uint32_t unit_id, ivector2d *out, float reach) {
  const vector2d target = cursor_world_point();
  const unit *u = selecting_unit(unit_id);
  if (u) dungeon_select_toward(u, target, reach, out);
}

void get_block_dig_select(uint32_t unit_id, ivector2d *out, int32_t layer, bool area) {
  const vector2d target = cursor_world_point();
  const unit *u = selecting_unit(unit_id);
  if (!u) return;
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  dungeon_dig_select_toward(u, target, layer, area, game_globals.client->direction_dig, out);
}

// ---- digging and tilling ------------------------------------------------------------------------

void dungeon_block_select_dig(uint32_t player_id, int32_t layer, bool area, bool dig_flesh) {
  uint32_t c = 0;
  const unit *u = placing_player(player_id, &c);
  if (!u || !KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return;
  const uint32_t world_id = u->world_id;
  // A reference into the client's array: the old tile is cleared through it, then
  // get_block_dig_select overwrites it. Clearing has to come first, or the position of the old
  // marks is lost.
  ivector2d &s = dig_select_location[c];
  const uint32_t mask = refusal_mask(dig_flesh);
  if (area) {
    clear_selected_block(world_id, s);
    get_block_dig_select(player_id, &s, layer, true);
    for (int32_t dy = -1; dy <= 1; dy++)
      for (int32_t dx = -1; dx <= 1; dx++) dungeon_set_selected(world_id, ivector2d{s.x + dx, s.y + dy}, layer);
    // The bits are set even where digging is refused; only this verdict says whether the dig may
    // go ahead.
    dig_selection_active[c] = area_selection_active(world_id, s, layer, mask);
    return;
  }
  dungeon_clear_selected(world_id, s);
  get_block_dig_select(player_id, &s, layer, false);
  dungeon_set_selected(world_id, s, layer);
  dig_selection_active[c] = single_selection_active(world_id, s, layer, mask);
}

// The highest bit present wins and the chances do not add up: 0x400000 together with 0x100000
// gives 30, not 40.
static int32_t double_drop_chance(uint32_t survival_flags) {
  if (survival_flags & 0x400000u) return 30;
  if (survival_flags & 0x200000u) return 20;
  if (survival_flags & 0x100000u) return 10;
  return 0;
}

// Digs the tile chosen by the last select call of the current client. True means a dig was
// attempted, not that a tile broke, since the result of dungeon_dig is not looked at.
bool dungeon_block_dig_selected(uint32_t world_id, int32_t min_damage, int32_t max_damage, int32_t bonus, bool area,
                                int32_t collect, bool dig_flesh, uint32_t survival_flags) {
  if (!dungeon_world_ok(world_id)) return false;
  const uint32_t c = world_current_client();
  const ivector2d s = dig_select_location[c];
  // The layer is read back from the selection bits of the centre tile, so those bits must still be
  // set from the select call.
  const int32_t layer = dungeon_get_selected_layer(world_id, s);
  if (dig_selection_active[c]) {
    const int32_t chance = double_drop_chance(survival_flags);
    if (!area) {
      dungeon_dig(world_id, s.x, s.y, min_damage, max_damage, bonus, chance, true, collect, dig_flesh, layer);
      return true;
    }
    for (int32_t dy = -1; dy <= 1; dy++)
      for (int32_t dx = -1; dx <= 1; dx++)
        dungeon_dig(world_id, s.x + dx, s.y + dy, min_damage, max_damage, bonus, chance, dx == 0 && dy == 0, collect,
                    dig_flesh, layer);
    return true;
  }
  const dungeon_location *t = dungeon_tile(world_id, s.x, s.y);
  // The refusal sound is kept for tiles that resist, either by negative hit points or by a vendor
  // or flesh flag. Other failed digs stay silent.
  if (collect == collect_world && t && (t->max_hp[layer] < 0 || (t->flags & refusal_mask(dig_flesh))))
    channel_play(sound_ui_refuse, 1.0f);
  return false;
}

// Whether foreground f of tile (x, y) may be tilled (grass, or open dirt).
static bool till_qualifies(uint32_t world_id, int32_t x, int32_t y, int32_t f) {
  if (tile_is_grass(f)) return true;
  const tile_definition_data *row = world_tile_row(f);
  return row && row->is_dirt && !holds_tile(world_id, x, y - 1, tile_layer_fore);
}

bool dungeon_block_select_till(uint32_t player_id) {
  uint32_t c = 0;
  const unit *u = placing_player(player_id, &c);
  if (!u) return false;
  const uint32_t world_id = u->world_id;
  ivector2d &l = till_select_location[c];
  dungeon_clear_selected(world_id, l);
  get_block_select(player_id, &l, block_select_reach);
  dungeon_set_selected(world_id, l, tile_layer_fore);
  // Cleared before the checks, so that each early return leaves tilling refused.
  dig_selection_active[c] = false;
  if (!till_qualifies(world_id, l.x, l.y, dungeon_get_foreground_tile(world_id, l.x, l.y))) return false;
  // Looks for objects in the tile above the selected one. For tile (10, 20) the centre is (10.5,
  // 19.5), and the square covers rows 19.02 to 19.98.
  if (units_in_square(world_id, (float)l.x + 0.5f, (float)l.y - 0.5f, clearance_half, unit_filter_objects))
    return false;
  dig_selection_active[c] = true;
  return true;
}

bool dungeon_block_till_selected(uint32_t world_id) {
  if (!dungeon_world_ok(world_id)) return false;
  const uint32_t c = world_current_client();
  if (!dig_selection_active[c]) return false;
  return dungeon_till(world_id, till_select_location[c].x, till_select_location[c].y);
}

// ---- blocks -------------------------------------------------------------------------------------

void dungeon_block_select_place(uint32_t player_id, uint32_t item_id, int32_t layer) {
  uint32_t c = 0;
  const unit *u = placing_player(player_id, &c);
  if (!u || !KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return;
  const uint32_t world_id = u->world_id;
  ivector2d &l = block_place_location[c];
  dungeon_clear_selected(world_id, l);
  // Has to come before the new location and layer are stored, because it finds the old preview
  // through them. Done later, the old preview would stay in the world as a real block.
  restore_block_preview(world_id, c);
  get_block_select(player_id, &l, block_select_reach);
  dungeon_set_selected(world_id, l, layer);
  place_selection.layer[c] = layer;
  dungeon_location *t = dungeon_tile(world_id, l.x, l.y);
  if (!t) return;
  if (tile_id_is_block(t->tile[layer])) {
    // An occupied tile gets no preview, and -1 keeps the next restore from touching it.
    block_preview_saved_tile[c] = -1;
    place_selection.ok[c] = false;
    return;
  }
  // Starts as allowed and is withdrawn by a unit in the way, a vendor tile or missing support.
  place_selection.ok[c] = true;
  block_preview_saved_tile[c] = t->tile[layer];  // 0, or a generator code the preview covers
  const int32_t tile = item_get_block_class(item_id);
  if (!KVT_ASSERT_TEXT(tile != -1, "tile != invalid_id")) return;
  t->tile[layer] = tile;
  const bool airborne = (u->flags & unit_flag_airborne) != 0;
  const uint32_t filter = layer == tile_layer_fore ? unit_filter_block_fore : unit_filter_block_back;
  if (units_in_square(world_id, (float)l.x + 0.5f, (float)l.y + 0.5f,
                      airborne ? clearance_half_airborne : clearance_half, filter) ||
      (t->flags & dbits_vendor)) {
    place_selection.ok[c] = false;
    return;
  }
  if (!block_supported(world_id, l, layer)) place_selection.ok[c] = false;
}

bool dungeon_block_place_selected(uint32_t world_id, uint32_t player_id, uint32_t item_id) {
  if (!dungeon_world_ok(world_id)) return false;
  uint32_t c = 0;
  const unit *u = placing_player(player_id, &c);
  if (!u || !KVT_ASSERT(u->world_id == world_id)) return false;
  const int32_t layer = dungeon_get_selected_layer(world_id, block_place_location[c]);
  // Selects once more right before placing, so cursor, units and support are judged as they are
  // now. The layer is read beforehand because this call clears the old tile's bits, and the
  // location is copied afterwards because the call may move it.
  dungeon_block_select_place(player_id, item_id, layer);
  if (!place_selection.ok[c]) return false;
  const ivector2d l = block_place_location[c];
  const int32_t tile = item_get_block_class(item_id);
  if (layer == tile_layer_fore)
    dungeon_update_foreground(world_id, l.x, l.y, tile, true);
  else
    dungeon_update_layered_tile(world_id, l.x, l.y, tile, layer, true);
  player_use_hotbar_selected();
  dungeon_clear_selected(world_id, l);
  place_selection.ok[c] = false;
  // The preview has become a real block. If the saved id stayed, the next selection would restore
  // it and wipe out the block just placed.
  block_preview_saved_tile[c] = -1;
  place_selection.layer[c] = layer;
  return true;
}

static void recompute_neighbourhood_occlusion(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  for (int32_t dy = -1; dy <= 1; dy++)
    for (int32_t dx = -1; dx <= 1; dx++) calculate_surround_flags(world_id, x + dx, y + dy, layer);
}

// Writes a foreground id and, with recompute, brings the derived data of the tile and its
// surroundings up to date. Without recompute only the id changes. An id of -1 is ignored.
void dungeon_update_foreground(uint32_t world_id, int32_t x, int32_t y, int32_t tile, bool recompute) {
  if (!dungeon_world_ok(world_id)) return;
  dungeon_location *t = dungeon_tile(world_id, x, y);
  if (!t || tile == -1) return;
  t->tile[tile_layer_fore] = tile;
  if (!recompute) return;
  // Replaces the whole flag word, so selection, vendor and other bits of the tile are lost; a
  // caller that needs them must read them first.
  t->flags = tile_id_is_block(tile) ? dbits_collide : 0;
  tile_set_hps(world_id, x & (irlg_width - 1), y, tile_layer_fore);
  dungeon_set_mapped(world_id, x, y, true);
  t->liquid_level = 0;
  if (tile == tile_flesh_deep) check_corruption_top(world_id, x, y, tile_layer_fore);
  if (tile == tile_dirt) {
    dungeon_calc_surrounding_dirt(world_id, x, y);
    check_dirt_to_grass(world_id, x, y, tile_layer_fore);
  }
  dungeon_location *below = dungeon_tile(world_id, x, y + 1);
  if (below && tile_is_grass(below->tile[tile_layer_fore])) {
    constexpr int32_t world_dirt[num_worlds] = {1, 74, 117};
    // Grass under the changed tile turns into the dirt of its world: 1 in world 0, 74 in world 1
    // and 117 in world 2.
    below->tile[tile_layer_fore] = world_dirt[world_id];
  }
  recompute_neighbourhood_occlusion(world_id, x, y, tile_layer_fore);
}

void dungeon_update_layered_tile(uint32_t world_id, int32_t x, int32_t y, int32_t tile, int32_t layer, bool recompute) {
  if (!dungeon_world_ok(world_id)) return;
  if (!KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return;
  dungeon_location *t = dungeon_tile(world_id, x, y);
  if (!t || tile == -1) return;
  t->tile[layer] = tile;
  if (!recompute) return;
  // The flag word is shared by all layers, so only a foreground write may rebuild it. Doing so for
  // a background write would drop the collision bit of the block in front.
  if (layer == tile_layer_fore) t->flags = tile_id_is_block(tile) ? dbits_collide : 0;
  tile_set_hps(world_id, x & (irlg_width - 1), y, layer);
  // Farback tiles stop after their hit points; occlusion, dirt, grass and corruption are updated
  // for the two front layers.
  if (layer == tile_layer_farback) return;
  recompute_neighbourhood_occlusion(world_id, x, y, layer);
  const tile_definition_data *row = world_tile_row(tile);
  if (layer == tile_layer_fore && row && row->is_dirt) dungeon_calc_surrounding_dirt(world_id, x, y);
  check_dirt_to_grass(world_id, x, y, layer);
  check_corruption_top(world_id, x, y, layer);
}

// Force skips only the test for an occupied tile; a unit in the way or a vendor tile still
// refuses. A refusal comes before any write, and success also removes the props in the row above.
bool dungeon_try_place_block(uint32_t world_id, int32_t x, int32_t y, int32_t, int32_t tile, bool force) {
  if (!KVT_ASSERT(world_id < num_worlds) || !dungeon_world_ok(world_id)) return false;
  if (!KVT_ASSERT(y >= 0)) return false;
  if (!KVT_ASSERT(y < irlg_height)) return false;
  const dungeon_location *t = dungeon_tile(world_id, x, y);
  if (!force && tile_id_is_block(t->tile[tile_layer_fore])) return false;
  if (units_in_square(world_id, (float)x + 0.5f, (float)y + 0.5f, clearance_half, unit_filter_block_fore)) return false;
  if (t->flags & dbits_vendor) return false;
  dungeon_update_layered_tile(world_id, x, y, tile, tile_layer_fore, true);
  dungeon_remove_props(world_id, x, y - 1);
  return true;
}

bool dungeon_try_place_paladin(uint32_t world_id, int32_t x, int32_t y) {
  if (!KVT_ASSERT(world_id < num_worlds) || !dungeon_world_ok(world_id)) return false;
  if (!KVT_ASSERT(y >= 0)) return false;
  if (!KVT_ASSERT(y < irlg_height)) return false;
  dungeon_location *t = dungeon_tile(world_id, x, y);
  // Read before the placement below overwrites it, since the original id is needed for the timed
  // word.
  const int32_t f = t->tile[tile_layer_fore];
  if (!tile_id_is_block(f)) return false;
  if (f == tile_timed) {
    // An already timed tile just gets its steps renewed; the upper half, which holds the id of the
    // tile it replaced, is kept.
    t->timed_tile = (t->timed_tile & 0xFFFF0000u) | (uint32_t)paladin_timed_steps;
    return true;
  }
  const tile_definition_data *row = world_tile_row(f);
  if (!row || !row->paladin_replace) return false;
  if (!dungeon_try_place_block(world_id, x, y, 0, tile_timed, true)) return false;
  // A tile still listed (its timed word is not 0) keeps its place: linking it twice would close
  // the list into a loop.
  const bool listed = t->timed_tile != 0;
  // Packs the replaced id into the upper 16 bits and the steps into the lower ones: id 74 gives
  // 0x004A0000 plus the steps. The listed test above must come first, because this write makes the
  // word nonzero.
  t->timed_tile = (uint32_t)f << 16 | (uint32_t)paladin_timed_steps;
  if (!listed) {
    // Links the tile in at the head of its world's list; timed_next must take the old head before
    // the head is replaced.
    t->timed_next = world_list[world_id].timed_list;
    world_list[world_id].timed_list = t;
  }
  return true;
}

// ---- the placing state as a whole ---------------------------------------------------------------

// The current player's world and client for the whole-state operations; false when either fails.
static bool current_placing_client(uint32_t *world_out, uint32_t *client_out) {
  const uint32_t world_id = player_get_world_id();
  if (!KVT_ASSERT(world_id < num_worlds) || !world_list) return false;
  const uint32_t c = player_get_client_id();
  if (!KVT_ASSERT_TEXT(c < (uint32_t)max_placing_clients, "client_id < max_clients")) return false;
  *world_out = world_id;
  *client_out = c;
  return true;
}

// Takes the object preview out of the world. With keep the object and its id survive so that it
// can stand again; without it the object is deleted and the id reset, so that no stale id remains.
static void take_object_preview(uint32_t c, bool keep) {
  if (place_object_id[c] == invalid_id) return;
  unit *object = unit_from_id(place_object_id[c]);
  if (!KVT_ASSERT_TEXT(object, "place_object")) return;
  dungeon_remove_placing_object(&object_place_selection[c], object);
  if (keep) return;
  object_delete(object);
  place_object_id[c] = invalid_id;
}

void dungeon_clear_all_selected() {
  uint32_t world_id = 0, c = 0;
  if (!current_placing_client(&world_id, &c)) return;
  clear_selected_block(world_id, dig_select_location[c]);
  dungeon_clear_selected(world_id, till_select_location[c]);
  dungeon_clear_selected(world_id, block_place_location[c]);
  // Runs before the saved id and the layer are reset, as it needs both to put the covered tile
  // back.
  restore_block_preview(world_id, c);
  block_preview_saved_tile[c] = -1;
  place_selection.layer[c] = 0;
  take_object_preview(c, false);
  if (blueprint_preview_shown[c]) {
    restore_blueprint_preview(world_id, c);
    current_blueprint_id = invalid_id;
    blueprint_preview_data &p = blueprint_preview[c];
    for (int32_t i = 0; i < blueprint_cells; i++)
      p.saved_foreground[i] = p.saved_background[i] = p.saved_farback[i] = -1;
    blueprint_preview_shown[c] = false;
  }
  dig_selection_active[c] = false;
  place_selection.ok[c] = false;
}

// Any local player's previews are taken out and put back, each as its own client.
void dungeon_selected_prepare_for_save(unit *player) {
  if (!player || !player_is_any_placing(player)) return;
  const uint32_t world_id = player->world_id;
  if (!KVT_ASSERT(world_id < num_worlds) || !world_list) return;
  const uint32_t c = player_unit_get_client_id(player);
  if (!KVT_ASSERT_TEXT(c < (uint32_t)max_placing_clients, "client_id < max_clients")) return;
  // Makes this player the current client until the function returns, so the calls below act for
  // the right one in a game with several local players.
  client_scope scope(player);
  restore_block_preview(world_id, c);
  take_object_preview(c, true);
  if (blueprint_preview_shown[c]) restore_blueprint_preview(world_id, c);
}

// Runs the player's placing update again so that the preview returns. Its early exits match those
// of the prepare call.
void dungeon_selected_done_with_save(unit *player) {
  if (!player || !player_is_any_placing(player)) return;
  const uint32_t c = player_unit_get_client_id(player);
  if (!KVT_ASSERT_TEXT(c < (uint32_t)max_placing_clients, "client_id < max_clients")) return;
  const int32_t layer = place_selection.layer[c];
  // Rebuilds the keys from the stored layer, so the preview comes back in the layer it had: 256
  // for farback, 32 for background, 0 for foreground.
  const uint32_t keys = layer == tile_layer_farback ? key_flag_farback
                        : layer == tile_layer_back  ? key_flag_background
                                                    : 0;
  client_scope scope(player);
  player_update_place(player, keys, true);
}

// Without a blueprint the verdict covers the whole selection and x and y are not used. With one,
// each cell is answered separately from its own refusal bit.
bool dungeon_selection_location_okay(uint32_t world_id, int32_t x, int32_t y) {
  if (!KVT_ASSERT(world_id < num_worlds)) return false;
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return false;
  const uint32_t c = world_current_client();
  if (!blueprint_preview_shown[c])
    return player_is_interactive_placing() ? place_selection.ok[c] : dig_selection_active[c];
  if (!KVT_ASSERT_TEXT(y >= 0, "dy >= 0")) return false;
  if (!KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height")) return false;
  if (!world_list) return false;
  return (dungeon_tile(world_id, x, y)->flags & dbits_select_refused) == 0;
}
