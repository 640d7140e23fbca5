// Blueprints and buildings: decoding, writing layers onto a world, the placing checks, the
// player's preview and building, the spawn of a building's units and its removal.
#include "world/g_blueprint.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_inventory.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_selection.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_place.h"
#include "world/g_dungeon_select.h"
#include "world/world_local.h"

// Decodes a building's character layouts into layers of tile codes, writes them onto the world as
// a preview or a finished building, and later takes the building back into an item. The decoded
// layers are shared, and item_get_blueprint_spawns hands out the spawn layer only while
// current_blueprint_id matches the item. Selecting restores the old preview, saves the tiles
// beneath, checks the cells and paints; placing relies on the location and verdict that selecting
// left for the client. Built tiles carry their type plus one in the building bits, by which
// removal recognises them. Removal handles units first and clears tiles last.
KVT_STATE blueprint_layers_data blueprint_layers;
// The item whose layers are held in blueprint_layers, or invalid_id for none. It guards against
// reading one item's spawn layer while another item's is decoded.
KVT_STATE uint32_t current_blueprint_id;
// Work lists of a single removal. do_blueprint_remove resets both counts, fills the lists while
// walking the tiles and acts on them afterwards, so the contents mean nothing between removals.
KVT_STATE blueprint_removal_data blueprint_removal;

namespace {

// Per type: item class of its blueprint, the code its character stands for, the NPC class that
// code spawns, and the survival choice (page, bit) that allows a second building (page 0: none).
struct blueprint_type_data {
  // The value -1 marks a type that has no item: blueprint_type_get_npc_code and
  // npc_class_building_type then report no building for it, although npc_code and npc_class are
  // filled in.
  int32_t item_class;
  int32_t npc_code;
  int32_t npc_class;
  int32_t second_page;
  // Tested against the flags of second_page. Type 10, for example, allows two buildings when bit
  // 0x100000 of page 1 is set, and one otherwise.
  uint32_t second_bit;
};
// clang-format off
constexpr blueprint_type_data blueprint_types[num_blueprint_types] = {
  {277, 165,  2, 0, 0},        {279, 167,  3, 0, 0},        {281, 170,  4, 0, 0},  {282, 171,  5, 0, 0},
  {283, 186,  7, 0, 0},        {479, 187,  8, 0, 0},        {530, 190,  9, 4, 0x4}, { -1, 194, 10, 0, 0},
  {624, 203, 13, 0, 0},        {631, 205, 14, 0, 0},        {632, 207, 15, 1, 0x100000},
  {663, 209, 16, 0, 0},        {669, 210, 17, 4, 0x80000},  {698, 214, 19, 0, 0},
  { -1, 215, 20, 0, 0},        {733, 217, 21, 0, 0},
};

// Layout characters and their codes; the at sign is the type's character.
struct character_code { char character; int32_t code; };
// Case matters: 'D' is 114 and 'd' is 1. Two characters may share a code, as 'c' and 's' do with
// 9. 'E' gives 0, an explicitly empty tile, which differs from an unlisted character: that gives
// blueprint_code_none and leaves the cell out of the blueprint.
constexpr character_code character_codes[] = {
  {'!', 198}, {'&', 188}, {'+', 199}, {'-', 155}, {'=', 54},  {'?', 44},  {'A', 120}, {'B', 13},
  {'C', 3},   {'D', 114}, {'E', 0},   {'G', 195}, {'H', 5},   {'M', 208}, {'N', 191}, {'O', 166},
  {'P', 216}, {'R', 7},   {'S', 8},   {'T', 154}, {'U', 111}, {'V', 6},   {'W', 4},   {'X', 196},
  {'Y', 113}, {'[', 161}, {']', 162}, {'^', 204}, {'b', 12},  {'c', 9},   {'d', 1},   {'e', 180},
  {'g', 11},  {'l', 168}, {'m', 206}, {'n', 211}, {'o', 63},  {'p', 93},  {'r', 45},  {'s', 9},
  {'u', 110}, {'v', 218}, {'w', 11},  {'x', 197}, {'y', 112}, {'|', 169},
};

// What a spawn code creates and which unit of its cell is the building's own on removal.
enum spawn_kind : int32_t { spawn_none, spawn_object, spawn_npc, spawn_platform };
// own_none leaves the code's unit to the general rules of removal, so it is stored with the
// building or falls. own_any_door accepts a door of another class than the one spawned.
// own_platform matches no unit, because platforms are removed through the tile instead.
enum own_kind : int32_t { own_none, own_same, own_any_door, own_platform };
struct spawn_code_data {
  int32_t code;
  spawn_kind kind;
  int32_t unit_class;
  int32_t facing;  // objects: 0 own, 1 left, 2 right
  own_kind own;
  bool left_edge;  // placed at the cell's left edge instead of its centre
};
// Spawning and removal both read this table, so a new code needs its kind and its ownership set
// together. A code that is missing here creates nothing and owns no unit.
constexpr spawn_code_data spawn_codes[] = {
  {154, spawn_object,    4, 0, own_same,     false}, {155, spawn_platform, 0, 0, own_platform, false},
  {161, spawn_object,   78, 2, own_any_door, false}, {162, spawn_object,  78, 1, own_any_door, false},
  {165, spawn_npc,       2, 0, own_same,     false}, {166, spawn_object,  36, 0, own_same,     false},
  {167, spawn_npc,       3, 0, own_same,     false}, {168, spawn_object,  39, 2, own_same,     false},
  {169, spawn_object,   40, 2, own_same,     false}, {170, spawn_npc,      4, 0, own_same,     false},
  {171, spawn_npc,       5, 0, own_same,     false}, {186, spawn_npc,      7, 0, own_same,     false},
  {187, spawn_npc,       8, 0, own_same,     false}, {188, spawn_object, 131, 2, own_same,     false},
  {190, spawn_npc,       9, 0, own_same,     false}, {191, spawn_object, 135, 2, own_same,     true},
  {194, spawn_npc,      10, 0, own_none,     false}, {195, spawn_npc,     11, 0, own_same,     false},
  {196, spawn_npc,      12, 0, own_same,     false}, {197, spawn_object, 146, 2, own_none,     false},
  {198, spawn_object,  147, 2, own_none,     false}, {199, spawn_object, 148, 2, own_none,     false},
  {203, spawn_npc,      13, 0, own_same,     false}, {204, spawn_object, 108, 2, own_none,     false},
  {205, spawn_npc,      14, 0, own_same,     false}, {206, spawn_object, 152, 2, own_none,     false},
  {207, spawn_npc,      15, 0, own_same,     false}, {208, spawn_object, 153, 2, own_none,     false},
  {209, spawn_npc,      16, 0, own_same,     false}, {210, spawn_npc,     17, 0, own_same,     false},
  {211, spawn_npc,      18, 0, own_same,     false}, {214, spawn_npc,     19, 0, own_same,     false},
  {215, spawn_npc,      20, 0, own_none,     false}, {216, spawn_object, 161, 2, own_none,     false},
  {217, spawn_npc,      21, 0, own_same,     false}, {218, spawn_npc,     22, 0, own_same,     false},
  {220, spawn_npc,      23, 0, own_same,     false},
};
// clang-format on

constexpr int32_t object_class_door = object_class_door_wood;
constexpr int32_t object_class_door_open = object_class_door_wood_open;
// Removal treats every object class between these two as a door, so the door classes have to stay
// contiguous, and no other object may be numbered among them.
constexpr int32_t first_door_class = object_class_door_wood, last_door_class = object_class_door_stone_open;
constexpr int32_t npc_class_grass_critter = 1;
constexpr int32_t msogre_present = 2;
constexpr uint32_t building_unit_mask = 127;
// Half the side of the square tested for units in a cell. At 0.49 the square is 0.98 wide and
// stays 0.01 inside the tile on each side, so a unit that merely touches the border from the next
// tile does not block the cell.
constexpr float building_cell_half = 0.49f;
constexpr int32_t message_no_pickup_room = 138;
constexpr uint32_t message_colour_refused = 0xFFFF0000u;
constexpr uint32_t sound_building_done = sound_bomb_fuse;
// First row that is too deep for a building. Together with the lower limit in blueprint_area_empty
// this leaves rows 2 to 319.
constexpr int32_t town_rows = 320;

// Linear search by code. Null is the normal answer for plain tiles and empty cells, and callers
// must handle it.
const spawn_code_data *spawn_code_find(int32_t code) {
  for (const spawn_code_data &s : spawn_codes)
    if (s.code == code) return &s;
  return nullptr;
}

// Layers are stored row by row, so k / blueprint_size gives the row back and k % blueprint_size
// the column. The repair functions below depend on this order.
int32_t cell_index(int32_t i, int32_t j) { return j * blueprint_size + i; }

// Maps a layer number to its shared buffer. An unknown layer gives null, which
// blueprint_tile_place takes as nothing to write.
int32_t *decoded_layer(int32_t layer) {
  switch (layer) {
    case blueprint_layer_foreground:
      return blueprint_layers.foreground;
    case blueprint_layer_background:
      return blueprint_layers.background;
    case blueprint_layer_spawns:
      return blueprint_layers.spawns;
    case blueprint_layer_farback:
      return blueprint_layers.farback;
    default:
      return nullptr;
  }
}

// The world tile of cell (i, j) of a building anchored at (x, y); null outside the rows.
dungeon_location *cell_tile(uint32_t world_id, int32_t x, int32_t y, int32_t i, int32_t j) {
  // Rows are clipped but columns wrap around the world, which needs irlg_width to be a power of
  // two. With x = 0, the cell just left of the anchor column gives -1, and the mask turns that
  // into the last column, irlg_width - 1.
  int32_t row = y - blueprint_anchor_row + j;
  if (row < 0 || row >= irlg_height) return nullptr;
  return &world_list[world_id].dungeon[row][(x - blueprint_anchor_column + i) & (irlg_width - 1)];
}

// Walks the tile's own chain through dungeon_next. The spawn functions use it to avoid creating a
// unit twice in the same cell.
bool cell_holds(const dungeon_location *t, int32_t unit_type, int32_t unit_class) {
  for (const unit *u = t->unit_list; u; u = u->dungeon_next)
    if (u->unit_type == unit_type && u->unit_class == unit_class) return true;
  return false;
}

// Removes the props of tile (x, y) and the grass critters on it, as digging does.
void clear_tile_above(uint32_t world_id, int32_t x, int32_t y) {
  if (y < 0) return;
  dungeon_remove_props(world_id, x, y);
}

}  // namespace

// Starts with no blueprint decoded, so item_get_blueprint_spawns refuses a real item id until that
// item has become the current one.
void blueprint_image_init() { current_blueprint_id = invalid_id; }

// ---- layouts ------------------------------------------------------------------------------------

int32_t blueprint_character_code(int32_t type, char character) {
  // The at sign lets the layouts share one character for whichever NPC belongs to the building: it
  // becomes 165 for type 0 and 167 for type 1. It is resolved before the table is searched, and a
  // type out of range gives -1.
  if (character == '@') return type >= 0 && type < num_blueprint_types ? blueprint_types[type].npc_code : -1;
  for (const character_code &c : character_codes)
    if (c.character == character) return c.code;
  return blueprint_code_none;
}

void blueprint_tile_place(int32_t i, int32_t j, int32_t code, int32_t layer) {
  // A cell outside the layout is reported and dropped, so a bad position cannot write into a
  // neighbouring row or past the buffer.
  if (!KVT_ASSERT_TEXT(i >= 0, "bpx >= 0") ||
      !KVT_ASSERT_TEXT(i < blueprint_tiles_wide, "bpx < blueprint_tiles_wide") ||
      !KVT_ASSERT_TEXT(j >= 0, "bpy >= 0") || !KVT_ASSERT_TEXT(j < blueprint_tiles_high, "bpy < blueprint_tiles_high"))
    return;
  int32_t *cells = decoded_layer(layer);
  if (cells) cells[cell_index(i, j)] = code;
}

void blueprint_place_code(int32_t type, int32_t i, int32_t j, char character, int32_t layer) {
  blueprint_tile_place(i, j, blueprint_character_code(type, character), layer);
}

// Overwrites the shared layers, so pointers obtained for an earlier blueprint show the new type's
// data after this call.
void blueprint_fill_arrays(int32_t type) {
  if (!KVT_ASSERT_TEXT(type >= 0, "blueprint_type >= 0") ||
      !KVT_ASSERT_TEXT(type < num_blueprint_types, "blueprint_type < num_blueprint_types"))
    return;
  for (int32_t layer = 0; layer < num_blueprint_stored_layers; layer++)
    for (int32_t k = 0; k < blueprint_cells; k++) decoded_layer(layer)[k] = blueprint_code_none;
  // Indexed by the decoded layer number and yielding the position of that layer in the stored
  // text. The entries must keep the order of the blueprint_layer constants, otherwise a layer
  // would be decoded into the wrong buffer.
  constexpr int32_t stored_of[num_blueprint_stored_layers] = {blueprint_stored_foreground, blueprint_stored_background,
                                                              blueprint_stored_spawns, blueprint_stored_farback};
  for (int32_t j = 0; j < blueprint_size; j++)
    for (int32_t i = 0; i < blueprint_size; i++)
      for (int32_t layer = 0; layer < num_blueprint_stored_layers; layer++) {
        // The text is grouped by stored layer, then by type, then by row. With 16 types, stored
        // layer 1 of type 2 is block 1 * 16 + 2 = 18. Rows advance by blueprint_row_bytes while
        // blueprint_size characters are read from each, so the two constants must not be swapped.
        const char *row = blueprint_layouts +
                          (stored_of[layer] * num_blueprint_types + type) * blueprint_size * blueprint_row_bytes +
                          j * blueprint_row_bytes;
        blueprint_place_code(type, i, j, row[i], layer);
      }
}

int32_t blueprint_type_get_item_class(int32_t type) {
  return type >= 0 && type < num_blueprint_types ? blueprint_types[type].item_class : -1;
}

// Unlike the at sign in a layout, this gives -1 for a type without an item, so such a building
// cannot be located by its NPC code.
int32_t blueprint_type_get_npc_code(int32_t type) {
  if (type < 0 || type >= num_blueprint_types || blueprint_types[type].item_class == -1) return -1;
  return blueprint_types[type].npc_code;
}

// Finds the first cell, row by row, that holds the code of the type's NPC. When there is none, the
// offset is left untouched after the report, so callers preset it to -1 and test it afterwards.
void blueprint_get_npc_offset(const int32_t *spawns, int32_t type, ivector2d *offset) {
  if (!KVT_ASSERT(spawns) || !KVT_ASSERT(offset)) return;
  const int32_t code = blueprint_type_get_npc_code(type);
  for (int32_t j = 0; j < blueprint_size; j++)
    for (int32_t i = 0; i < blueprint_size; i++)
      if (code != -1 && spawns[cell_index(i, j)] == code) {
        *offset = ivector2d{i, j};
        return;
      }
  KVT_ASSERT_TEXT(false, "found");
}

// Falls back to one building for an unknown type or when there is no local client whose survival
// choices could be read.
int32_t blueprint_get_building_max(int32_t type) {
  if (type < 0 || type >= num_blueprint_types || !game_globals.client) return 1;
  const blueprint_type_data &t = blueprint_types[type];
  if (t.second_page == 0) return 1;
  return (player_get_survival_flags(t.second_page) & t.second_bit) ? 2 : 1;
}

// The item's layers must have been decoded first; callers here run item_get_blueprints just
// before. The result points into the shared buffer and is not a copy, so it must be used before
// another blueprint is decoded.
const int32_t *item_get_blueprint_spawns(uint32_t item_id) {
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "item_id != invalid_id")) return nullptr;
  if (!KVT_ASSERT(current_blueprint_id == item_id)) return nullptr;
  return blueprint_layers.spawns;
}

// ---- writing and checking -----------------------------------------------------------------------

void blueprint_place(uint32_t world_id, int32_t x, int32_t y, const int32_t *foreground, const int32_t *background,
                     const int32_t *farback, bool highlight, bool build, int32_t type) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds) || !KVT_ASSERT(foreground) || !KVT_ASSERT(background) ||
      !KVT_ASSERT(farback) || !world_list)
    return;
  if (build && !(KVT_ASSERT_TEXT(type >= 0, "blueprint_type >= 0") &&
                 KVT_ASSERT_TEXT(type < num_blueprint_types, "blueprint_type < num_blueprint_types")))
    return;
  const uint32_t c = world_current_client();
  // The type is stored plus one so that zero in the building bits means no building: type 0 is
  // stored as 1 and type 15 as 16. Readers subtract one again.
  const uint32_t mark = dbits_vendor | (uint32_t)(type + 1) << dbits_building_shift;
  for (int32_t j = 0; j < blueprint_size; j++)
    for (int32_t i = 0; i < blueprint_size; i++) {
      dungeon_location *t = cell_tile(world_id, x, y, i, j);
      if (!t) continue;
      const int32_t tx = (x - blueprint_anchor_column + i) & (irlg_width - 1), ty = y - blueprint_anchor_row + j;
      const int32_t k = cell_index(i, j);
      // Codes from first_spawn_code upward stand for units, not tiles. For these the world's
      // present foreground tile is passed on, so the code never ends up in the map as a tile.
      const int32_t fg = foreground[k] >= first_spawn_code ? t->tile[tile_layer_fore] : foreground[k];
      dungeon_update_foreground(world_id, tx, ty, fg, build);
      dungeon_update_layered_tile(world_id, tx, ty, background[k], tile_layer_back, build);
      // A far background without a code leaves the world's tile as it is. That is also how blanked
      // save data restores nothing on this layer.
      if (farback[k] != blueprint_code_none) {
        t->tile[tile_layer_farback] = farback[k];
        if (build) tile_set_hps(world_id, tx, ty, tile_layer_farback);
      }
      // A cell used by the far background alone is not marked, and removal, which looks for the
      // mark, will pass over it.
      if (build && (foreground[k] != blueprint_code_none || background[k] != blueprint_code_none)) t->flags |= mark;
      if (!highlight) {
        // Each pass without highlight drops the selection bits of the whole square, including
        // cells the blueprint does not use. The highlight branch just adds bits, so a moved
        // preview relies on such a pass at its old place first.
        t->flags &= ~dbits_selection;
      } else if (foreground[k] != blueprint_code_none) {
        t->flags |= dbits_select_fore;
        // Reads the verdicts of the placing checks, so blueprint_area_empty and
        // blueprint_on_ground have to run before a highlighted pass.
        if (!blueprint_preview[c].cell_ok[k]) t->flags |= dbits_select_refused;
      }
    }
}

// Decides for each foreground cell whether it may be built on and records the answer in cell_ok
// for the preview's colouring. It does not stop at the first refusal, so the player sees all the
// blocked cells at once.
bool blueprint_area_empty(uint32_t world_id, int32_t type, int32_t x, int32_t y, const int32_t *foreground) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds) || !KVT_ASSERT(foreground) || !world_list) return false;
  uint8_t *cell_ok = blueprint_preview[world_current_client()].cell_ok;
  // A count equal to the limit still passes. Above it every cell is refused, so the whole preview
  // shows as blocked.
  if (player_get_building_count(type) > blueprint_get_building_max(type)) {
    std::memset(cell_ok, 0, blueprint_cells);
    return false;
  }
  bool ok = true;
  for (int32_t j = 0; j < blueprint_size; j++)
    for (int32_t i = 0; i < blueprint_size; i++) {
      const int32_t k = cell_index(i, j), row = y - blueprint_anchor_row + j;
      cell_ok[k] = 1;
      // Cells without foreground are not tested and stay accepted, even outside the permitted
      // rows. A foreground code of 0 is tested like any other.
      if (foreground[k] == blueprint_code_none) continue;
      // This row test also protects the array access below, which happens only if it has passed.
      // Buildings are accepted in world_main alone.
      bool refused = world_id != world_main || row >= town_rows || row < 2;
      if (!refused) {
        const dungeon_location &t = world_list[world_id].dungeon[row][(x - blueprint_anchor_column + i) & 511];
        // Any building mark or any foreground tile blocks the cell. The tile must therefore be
        // tested before the preview is painted, or the preview would block itself.
        refused = (t.flags & dbits_building) != 0 || t.tile[tile_layer_fore] != 0;
        if (!refused) {
          // Column 10 has its centre at 10.5, so the square tested reaches from 10.01 to 10.99.
          const float cx = (float)(x - blueprint_anchor_column + i) + 0.5f, cy = (float)row + 0.5f;
          const box square{cx - building_cell_half, cy - building_cell_half, cx + building_cell_half,
                           cy + building_cell_half};
          collision_result cr;
          dungeon_aabb_collide_with_units(world_id, &square, building_unit_mask, invalid_id, &cr, false);
          refused = (cr.result & colresult_hit_unit) != 0;
        }
      }
      if (refused) cell_ok[k] = 0, ok = false;
    }
  return ok;
}

// Requires something solid in the foreground under each occupied cell of the anchor row, which
// lies at world row y. It only withdraws approvals and never grants them, so it must follow
// blueprint_area_empty, which resets cell_ok.
bool blueprint_on_ground(uint32_t world_id, int32_t x, int32_t y, const int32_t *foreground) {
  if (!KVT_ASSERT(foreground) || !KVT_ASSERT(world_id < (uint32_t)num_worlds) || !world_list) return false;
  uint8_t *cell_ok = blueprint_preview[world_current_client()].cell_ok;
  bool ok = true;
  for (int32_t i = 0; i < blueprint_size; i++) {
    const int32_t k = cell_index(i, blueprint_anchor_row);
    // Unused cells and explicitly empty ones, such as a gap in the floor, need no support.
    if (foreground[k] == blueprint_code_none || foreground[k] == 0) continue;
    const dungeon_location *below = dungeon_tile(world_id, x - blueprint_anchor_column + i, y + 1);
    // A missing tile below, for instance past the last row, counts as no ground.
    if (below && below->tile[tile_layer_fore] != 0) continue;
    cell_ok[k] = 0;
    ok = false;
  }
  return ok;
}

// Also blanks the saved tiles, because building leaves blueprint_preview_shown set and the next
// selection replays this save. Keeping the old tiles would write the scene from before the
// building over it.
void blueprint_clear_current() {
  current_blueprint_id = invalid_id;
  blueprint_preview_data &p = blueprint_preview[world_current_client()];
  for (int32_t k = 0; k < blueprint_cells; k++)
    p.saved_foreground[k] = p.saved_background[k] = p.saved_farback[k] = blueprint_code_none;
}

void clear_rlg_blueprint_area(uint32_t world_id, int32_t x, int32_t y, const int32_t *foreground,
                              const int32_t *background, const int32_t *farback) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds) || !KVT_ASSERT(background) || !KVT_ASSERT(farback) || !world_list)
    return;
  (void)foreground;
  const int32_t *fg = blueprint_layers.foreground;
  // Marks the blueprint columns that hold a code in some layer. Cells whose world row is outside
  // the map do not count.
  bool used[blueprint_size] = {};
  for (int32_t i = 0; i < blueprint_size; i++)
    for (int32_t j = 0; j < blueprint_size; j++) {
      const int32_t row = y - blueprint_anchor_row + j, k = cell_index(i, j);
      if (row < 0 || row >= irlg_height) continue;
      if (fg[k] != blueprint_code_none || background[k] != blueprint_code_none || farback[k] != blueprint_code_none)
        used[i] = true;
    }
  if (y < 0 || y >= irlg_height) return;
  // Deletes objects on the anchor row under the used columns and one column to either side, so
  // that if column 3 alone is used, columns 2, 3 and 4 are cleared. Units other than objects stay.
  for (int32_t i = 0; i < blueprint_size; i++) {
    if (!used[i] && !(i > 0 && used[i - 1]) && !(i + 1 < blueprint_size && used[i + 1])) continue;
    dungeon_location &t = world_list[world_id].dungeon[y][(x - blueprint_anchor_column + i) & 511];
    for (unit *u = t.unit_list, *next; u; u = next) {
      // The successor is read first because deleting the object invalidates its link.
      next = u->dungeon_next;
      if (u->unit_type == unit_type_object) object_delete(u);
    }
  }
}

// ---- the player's preview and building ----------------------------------------------------------

void dungeon_blueprint_select_place(uint32_t player_id, uint32_t item_id) {
  if (!KVT_ASSERT_TEXT(player_id != invalid_id, "player_id != invalid_id")) return;
  unit *player = unit_from_id(player_id);
  if (!KVT_ASSERT(player) || !KVT_ASSERT_TEXT(player->world_id < (uint32_t)num_worlds, "world_id < num_worlds")) return;
  const uint32_t world_id = player->world_id, c = player_unit_get_client_id(player);
  if (!KVT_ASSERT_TEXT(c < (uint32_t)max_clients, "client_id < max_clients") || !world_list) return;
  ivector2d &l = blueprint_place_location[c];
  blueprint_preview_data &p = blueprint_preview[c];
  // Uses the old location, so it has to come before get_block_select, which overwrites it through
  // the reference.
  if (blueprint_preview_shown[c])
    blueprint_place(world_id, l.x, l.y, p.saved_foreground, p.saved_background, p.saved_farback, false, false, -1);
  blueprint_preview_shown[c] = true;
  const int32_t *fg = nullptr, *bg = nullptr, *fb = nullptr;
  item_get_blueprints(item_id, &fg, &bg, &fb);
  const int32_t type = item_get_blueprint_type(item_id);
  get_block_select(player_id, &l, 22.0f);
  for (int32_t j = 0; j < blueprint_size; j++)
    for (int32_t i = 0; i < blueprint_size; i++) {
      const dungeon_location *t = cell_tile(world_id, l.x, l.y, i, j);
      const int32_t k = cell_index(i, j);
      // Rows outside the world are saved as 0. The value is never written back, since
      // blueprint_place skips the same cells.
      p.saved_foreground[k] = t ? t->tile[tile_layer_fore] : 0;
      p.saved_background[k] = t ? t->tile[tile_layer_back] : 0;
      p.saved_farback[k] = t ? t->tile[tile_layer_farback] : 0;
    }
  // Without layers nothing is painted and placing is forbidden. The save was already taken, so the
  // next restore merely writes back the tiles that are there.
  if (!fg || !bg || !fb) {
    place_selection.ok[c] = false;
    KVT_ASSERT_TEXT(false, "foreground");
    return;
  }
  // Both checks run before their results are combined. Joining the calls with a short-circuit
  // would leave cells without ground unmarked whenever the area is blocked as well.
  const bool ok = blueprint_area_empty(world_id, type, l.x, l.y, fg);
  const bool on_ground = blueprint_on_ground(world_id, l.x, l.y, fg);
  place_selection.ok[c] = ok && on_ground;
  blueprint_place(world_id, l.x, l.y, fg, bg, fb, true, false, -1);
}

// Turns the local player's accepted preview into a building. It neither chooses a place nor
// repeats the checks: the location and the ok flag come from the last
// dungeon_blueprint_select_place for this client.
void dungeon_blueprint_place_selected(uint32_t item_id) {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  if (!KVT_ASSERT_TEXT(game_globals.client->player_id != invalid_id, "game_globals.client->player_id != invalid_id"))
    return;
  const uint32_t c = game_globals.client->client_id;
  if (!KVT_ASSERT_TEXT(c < (uint32_t)max_clients, "client_id < max_clients") || !place_selection.ok[c]) return;
  const int32_t *fg = nullptr, *bg = nullptr, *fb = nullptr;
  item_get_blueprints(item_id, &fg, &bg, &fb);
  const unit *item = unit_from_id(item_id);
  unit *player = unit_from_id(game_globals.client->player_id);
  const int32_t item_class = item ? item->unit_class : -1;
  if (item_class == 698) mark_objective(player, 44, 1, 3);
  if (item_class == 632) mark_objective(player, 6, 2, 7);
  if (item_class == 277) mark_objective(player, 10, 1, 1);
  const int32_t type = item_class_get_blueprint_type(item_class);
  const ivector2d l = blueprint_place_location[c];
  if (!fg || !bg || !fb) {
    KVT_ASSERT_TEXT(false, "foreground");
    return;
  }
  // Repeats the preview's tiles with build set, which adds hit points and building marks and drops
  // the highlight. Tiles come before units, so the units are created in a finished building.
  blueprint_place(world_main, l.x, l.y, fg, bg, fb, false, true, type);
  const int32_t *spawns = item_get_blueprint_spawns(item_id);
  if (spawns) dungeon_spawn_blueprint(world_main, l.x, l.y, item_id, spawns);
  player_clear_saved_blueprint_id(item_id);
  player_use_hotbar_selected();
  dungeon_clear_selected(world_main, l);
  // Withdraws the approval so that a second call needs a new selection. The current blueprint is
  // cleared only now, because fetching the spawn layer above depends on it.
  place_selection.ok[c] = false;
  blueprint_clear_current();
  channel_play(sound_building_done, 1.0f);
}

// ---- units of a building ------------------------------------------------------------------------

void blueprint_object_spawn(uint32_t world_id, ivector2d cell, vector2d position, int32_t object_class,
                            int32_t facing) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds) || !KVT_ASSERT_TEXT(cell.x >= 0, "dloc.x >= 0") ||
      !KVT_ASSERT_TEXT(cell.x < irlg_width, "dloc.x < irlg_width") || !KVT_ASSERT_TEXT(cell.y >= 0, "dloc.y >= 0") ||
      !KVT_ASSERT_TEXT(cell.y < irlg_height, "dloc.y < irlg_height") || !world_list)
    return;
  const dungeon_location *t = &world_list[world_id].dungeon[cell.y][cell.x];
  if (cell_holds(t, unit_type_object, object_class)) return;
  // An opened wooden door has a class of its own. Without this test a respawn would put a closed
  // door into a cell whose door stands open.
  if (object_class == object_class_door && cell_holds(t, unit_type_object, object_class_door_open)) return;
  object_create(world_id, &position, object_class, facing);
}

// Works like the object version, but looks only at the NPC's own cell: one that has walked to
// another tile does not prevent a new spawn.
void blueprint_npc_spawn(uint32_t world_id, ivector2d cell, vector2d position, int32_t npc_class) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds) || !KVT_ASSERT_TEXT(cell.x >= 0, "dloc.x >= 0") ||
      !KVT_ASSERT_TEXT(cell.x < irlg_width, "dloc.x < irlg_width") || !KVT_ASSERT_TEXT(cell.y >= 0, "dloc.y >= 0") ||
      !KVT_ASSERT_TEXT(cell.y < irlg_height, "dloc.y < irlg_height") || !world_list)
    return;
  if (cell_holds(&world_list[world_id].dungeon[cell.y][cell.x], unit_type_npc, npc_class)) return;
  npc_spawn(world_id, &position, npc_class);
}

// Walks the spawn layer and creates whatever its codes stand for. Here x and y are the anchor
// tile, not the top-left corner, just as in blueprint_place.
void dungeon_spawn_blueprint(uint32_t world_id, int32_t x, int32_t y, uint32_t item_id, const int32_t *spawns) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds) || !KVT_ASSERT_TEXT(spawns, "spawn_data") || !world_list) return;
  for (int32_t j = 0; j < blueprint_size; j++)
    for (int32_t i = 0; i < blueprint_size; i++) {
      // The seasonal hook may exchange the code, so the table lookup and the comparisons below use
      // its result and not the layout's own code.
      const int32_t code = KVT_mod_season_building_tile(spawns[cell_index(i, j)]);
      const spawn_code_data *s = spawn_code_find(code);
      if (!s) continue;
      const ivector2d cell{(x - blueprint_anchor_column + i) & (irlg_width - 1), y - blueprint_anchor_row + j};
      if (!KVT_ASSERT_TEXT(cell.y >= 0, "dy >= 0") || !KVT_ASSERT_TEXT(cell.y < irlg_height, "dy < irlg_height"))
        continue;
      // Units stand just inside the bottom of their cell. Cell (10, 20) gives (10.5, 20.9999), or
      // x = 10.0 for a left-edge code. A full 21.0 would already belong to the tile below.
      const vector2d position{(float)cell.x + (s->left_edge ? 0.0f : 0.5f), (float)(cell.y + 1.0) - 0.0001f};
      if (s->kind == spawn_platform) {
        dungeon_place_platform(world_id, cell.x, cell.y, false);
      } else if (s->kind == spawn_object) {
        const vector2d cell_location{(float)cell.x, (float)cell.y};
        // For these three codes the object stored with the building item is tried first, looked up
        // by its cell. A new object is created only if that call returns false, so a moved
        // building does not gain a second one.
        if ((code == 204 || code == 206 || code == 208) &&
            object_at_building_location_activate(item_id, i, j, &cell_location))
          continue;
        blueprint_object_spawn(world_id, cell, position, s->unit_class, s->facing);
      } else if (code == blueprint_code_msogre || code == blueprint_code_vault) {
        // These two NPCs need a local player, and the first also needs its state to be
        // msogre_present. Otherwise the cell stays empty while the rest of the building is
        // spawned.
        if (!KVT_ASSERT_TEXT(player_get_unit(), "player")) continue;
        if (code == blueprint_code_msogre && msogre_state() != msogre_present) continue;
        blueprint_npc_spawn(world_id, cell, position, s->unit_class);
      } else {
        blueprint_npc_spawn(world_id, cell, position, s->unit_class);
      }
    }
}

// ---- removal ------------------------------------------------------------------------------------

namespace {

// Tells whether a unit is the one the cell's code created. A cell without a known code owns
// nothing, and platforms fall under the default because they are removed through the tile.
bool own_unit(const spawn_code_data *s, const unit *u) {
  if (!s) return false;
  const int32_t type = s->kind == spawn_npc ? unit_type_npc : unit_type_object;
  switch (s->own) {
    case own_same:
      return u->unit_type == type && u->unit_class == s->unit_class;
    case own_any_door:
      return u->unit_type == unit_type_object && u->unit_class >= first_door_class && u->unit_class <= last_door_class;
    default:
      return false;
  }
}

// Appends an id to the removal list; false (reported once) when the list is full.
bool remove_list_add(uint32_t id) {
  if (!KVT_ASSERT_TEXT(blueprint_removal.num_remove_ids < max_blueprint_remove_ids,
                       "num_blueprint_remove_ids < max_blueprint_remove_ids"))
    return false;
  blueprint_removal.remove_ids[blueprint_removal.num_remove_ids++] = id;
  return true;
}

// Stores the cell within the blueprint rather than the world tile, so the object can be matched to
// the same cell wherever the building is placed next. If the list is full the caller lets the
// object fall.
bool save_list_add(unit *u, int32_t column, int32_t row) {
  if (!KVT_ASSERT_TEXT(blueprint_removal.num_save_units < max_blueprint_save_units,
                       "num_blueprint_save_units < max_blueprint_save_units"))
    return false;
  const int32_t n = blueprint_removal.num_save_units++;
  blueprint_removal.save_units[n] = u->id;
  blueprint_removal.save_column[n] = column;
  blueprint_removal.save_row[n] = row;
  return true;
}

// Gives the bits still in their shifted position, ready to compare with a mark. A tile outside the
// world gives 0, the same as no building.
uint32_t building_bits_of(uint32_t world_id, int32_t x, int32_t y) {
  const dungeon_location *t = dungeon_tile(world_id, x, y);
  return t ? t->flags & dbits_building : 0;
}

// Clears one building cell: props above, the tile, its neighbours' occlusion and the map.
void clear_building_cell(uint32_t world_id, int32_t x, int32_t y, bool farback) {
  if (y - 1 >= 0) clear_tile_above(world_id, x, y - 1);
  dungeon_location &t = world_list[world_id].dungeon[y][x];
  t.tile[tile_layer_fore] = 0;
  // Drops every flag, including the vendor and building bits, so the tile no longer belongs to the
  // building and will not match its mark again.
  t.flags = 0;
  tile_set_hps(world_id, x, y, tile_layer_fore);
  dungeon_set_mapped(world_id, x, y, true);
  t.liquid_level = 0;
  if (y + 1 < irlg_height) {
    dungeon_location &below = world_list[world_id].dungeon[y + 1][x];
    // The tile beneath loses its grass and becomes tile 1.
    if (tile_is_grass(below.tile[tile_layer_fore])) below.tile[tile_layer_fore] = 1;
  }
  // Occlusion depends on the tiles, so it is recalculated after each layer has been emptied and
  // not before.
  dungeon_calc_surrounding_ao(world_id, x, y, tile_layer_fore);
  t.tile[tile_layer_back] = 0;
  tile_set_hps(world_id, x, y, tile_layer_back);
  dungeon_calc_surrounding_ao(world_id, x, y, tile_layer_back);
  check_dirt_to_grass(world_id, x, y, tile_layer_back);
  check_corruption_top(world_id, x, y, tile_layer_back);
  if (farback) {
    t.tile[tile_layer_farback] = 0;
    tile_set_hps(world_id, x, y, tile_layer_farback);
  }
  dungeon_set_mapped(world_id, x, y, true);
}

}  // namespace

// Sorts the units of one tile: the building's own go on the removal list, storable objects go on
// the save list and the rest fall. Nothing is deleted here, since the tile's chain is being
// walked. It must run before the tiles are cleared, because the torch tests read the neighbours'
// building bits.
void dungeon_despawn_blueprint_location(uint32_t world_id, int32_t x, int32_t y, int32_t code, uint32_t building_bits,
                                        int32_t column, int32_t row, bool building_cell) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds) || !KVT_ASSERT_TEXT(x >= 0, "dx >= 0") ||
      !KVT_ASSERT_TEXT(x < irlg_width, "dx < irlg_width") || !KVT_ASSERT_TEXT(y >= 0, "dy >= 0") ||
      !KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height") || !world_list)
    return;
  const spawn_code_data *s = spawn_code_find(code);
  for (unit *u = world_list[world_id].dungeon[y][x].unit_list, *next; u; u = next) {
    next = u->dungeon_next;
    const bool door =
        u->unit_type == unit_type_object && u->unit_class >= first_door_class && u->unit_class <= last_door_class;
    // A unit beyond the bounds of a full list stays where it is (own unit) or falls (keepsake).
    if (own_unit(s, u) || ((code == blueprint_code_door_right || code == blueprint_code_door_left) && door)) {
      remove_list_add(u->id);
      continue;
    }
    // The building's own unit is recognised on any cell, but other units are stored or made to
    // fall only where the blueprint has a solid tile in some layer. Someone standing in front of
    // the building is left alone.
    if (building_cell) {
      if (u->unit_type == unit_type_object && object_is_building_save(u) && save_list_add(u, column, row)) continue;
      unit_fall(u, true);
    }
    if (u->unit_type != unit_type_object) continue;
    if (building_cell && u->unit_class == object_class_torch) object_fall(u, false);
    // A wall torch hangs on the tile beside it. It falls when that neighbour belongs to this
    // building, even if the torch itself is outside it. The building_bits argument must therefore
    // be the shifted mark and not the type.
    if (u->unit_class == object_class_wall_torch_left && building_bits_of(world_id, x - 1, y) == building_bits)
      object_wall_torch_fall(u);
    if (u->unit_class == object_class_wall_torch_right && building_bits_of(world_id, x + 1, y) == building_bits)
      object_wall_torch_fall(u);
  }
  // Doors carry a platform in their tile as well, so both door codes clear it along with the plain
  // platform code.
  if (code == blueprint_code_platform || code == blueprint_code_door_right || code == blueprint_code_door_left)
    dungeon_remove_platform(world_id, x, y);
}

// Takes down the building whose NPC belongs at tile (x, y) and hands its stored objects to the
// item. The item must already exist and be of the building's type, since the layers and the NPC's
// cell are read through it.
void do_blueprint_remove(uint32_t world_id, int32_t x, int32_t y, uint32_t item_id, int32_t type) {
  if (!KVT_ASSERT(world_id == world_main) || !KVT_ASSERT_TEXT(x >= 0, "dx >= 0") ||
      !KVT_ASSERT_TEXT(x < irlg_width, "dx < irlg_width") || !KVT_ASSERT_TEXT(y >= 0, "dy >= 0") ||
      !KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height") ||
      !KVT_ASSERT_TEXT(item_id != invalid_id, "blueprint_item_id != invalid_id") ||
      !KVT_ASSERT_TEXT(type >= 0, "blueprint_type >= 0") ||
      !KVT_ASSERT_TEXT(type < num_blueprint_types, "blueprint_type < num_blueprint_types") || !world_list)
    return;
  const int32_t *fg = nullptr, *bg = nullptr, *fb = nullptr;
  item_get_blueprints(item_id, &fg, &bg, &fb);
  const int32_t *spawns = item_get_blueprint_spawns(item_id);
  if (!KVT_ASSERT_TEXT(fg && bg && fb && spawns, "foreground")) return;
  ivector2d anchor{-1, -1};
  blueprint_get_npc_offset(spawns, type, &anchor);
  if (anchor.x < 0) return;
  // The NPC's cell within the blueprint gives the top-left corner. For an NPC at (100, 50) whose
  // cell is (2, 3), left is 98 and top is 47. The left edge may be negative and is masked wherever
  // it is used.
  const int32_t left = x - anchor.x, top = y - anchor.y;
  const uint32_t mark = (uint32_t)(type + 1) << dbits_building_shift;
  blueprint_removal.num_remove_ids = 0;
  blueprint_removal.num_save_units = 0;
  // All units are dealt with before a single tile is cleared, because clearing a cell resets the
  // building bits that the wall torch test compares.
  for (int32_t j = 0; j < blueprint_size; j++)
    for (int32_t i = 0; i < blueprint_size; i++) {
      if (top + j < 0 || top + j >= irlg_height) continue;
      const int32_t k = cell_index(i, j);
      // Only codes above 0 make this a building cell. Explicitly empty cells do not, so units
      // there do not fall, yet the clearing loop further down includes them.
      dungeon_despawn_blueprint_location(world_main, (left + i) & (irlg_width - 1), top + j, spawns[k], mark, i, j,
                                         fg[k] > 0 || bg[k] > 0 || fb[k] > 0);
    }
  for (int32_t n = 0; n < blueprint_removal.num_remove_ids; n++) {
    const uint32_t id = blueprint_removal.remove_ids[n];
    if (!KVT_ASSERT_TEXT(id != invalid_id, "id != invalid_id")) continue;
    // The lists hold ids, so a unit that has vanished since it was collected is simply skipped.
    if (unit *u = unit_from_id(id)) unit_delete(u);
  }
  // Chains the stored objects by handing each one the previous head. Objects A, B and C produce
  // the chain C, B, A with C as its head. With nothing stored the item receives invalid_id.
  uint32_t head = invalid_id;
  for (int32_t n = 0; n < blueprint_removal.num_save_units; n++) {
    unit *object = unit_from_id(blueprint_removal.save_units[n]);
    if (!KVT_ASSERT_TEXT(object, "object")) return;
    object_in_building_deactivate(object, head, blueprint_removal.save_column[n], blueprint_removal.save_row[n]);
    head = object->id;
  }
  player_set_building_unit_list(item_id, head);
  for (int32_t j = 0; j < blueprint_size; j++)
    for (int32_t i = 0; i < blueprint_size; i++) {
      const int32_t k = cell_index(i, j), row = top + j, col = (left + i) & (irlg_width - 1);
      if ((fg[k] < 0 && bg[k] < 0 && fb[k] < 0) || row < 0 || row >= irlg_height) continue;
      // Only tiles still marked with this type are cleared. A tile that has lost its mark, or
      // bears another building's, is left as it is.
      if ((world_list[world_main].dungeon[row][col].flags & dbits_building) != mark) continue;
      clear_building_cell(world_main, col, row, fb[k] >= 0);
    }
}

// Picks up the building at the player's request. The tile given is where its NPC belongs, and the
// type is read from the tile below it. All refusals come before the item is created, so a failed
// attempt changes nothing in the world.
void dungeon_try_blueprint_remove(uint32_t world_id, int32_t x, int32_t y) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds) || !KVT_ASSERT_TEXT(x >= 0, "dx >= 0") ||
      !KVT_ASSERT_TEXT(x < irlg_width, "dx < irlg_width") || !KVT_ASSERT_TEXT(y >= 0, "dy >= 0") ||
      !KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height") || !world_list)
    return;
  // No mark gives 0 - 1 = -1, which ends the call silently because there is simply no building
  // here. Stored bits of 3 mean type 2.
  const int32_t type = (int32_t)(building_bits_of(world_id, x, y + 1) >> dbits_building_shift) - 1;
  if (type < 0) return;
  const int32_t item_class = blueprint_type_get_item_class(type);
  if (!KVT_ASSERT_TEXT(item_class != -1, "blueprint_item_class != (int)invalid_id")) return;
  // Both kinds of room are needed: space for the blueprint item itself, and room among the
  // player's picked-up buildings.
  if (!player_has_inventory_space(item_class, 1) || !player_has_building_pickup_space()) {
    ui_message_add_id(message_no_pickup_room, message_colour_refused, 0);
    channel_play(sound_ui_refuse, 1.0f);
    return;
  }
  unit *player = player_get_unit();
  if (player && player_is_any_placing(player)) player_finished_item_placing(player, true);
  // The item has to exist before the removal, which decodes the layers through it and attaches the
  // stored objects to it.
  const uint32_t item_id = item_new(world_id, item_class, 3, 0, 1, 0);
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "blueprint_item_id")) return;
  player_add_inventory_item(item_id, false, false);
  do_blueprint_remove(world_id, x, y, item_id, type);
  ui_clear_popup();
  ui_clear_hover();
  ui_clear_selected();
  dungeon_clear_all_selected();
  channel_play(sound_building_done, 1.0f);
  player_update_buildings();
}

// ---- repairs ------------------------------------------------------------------------------------

namespace {

// NPC class -> blueprint type of its building (-1: none).
int32_t npc_class_building_type(int32_t npc_class) {
  // Types without an item are skipped, so NPC classes 10 and 20 give -1 although the table lists
  // them. Class 7 gives type 4.
  for (int32_t type = 0; type < num_blueprint_types; type++)
    if (blueprint_types[type].item_class != -1 && blueprint_types[type].npc_class == npc_class) return type;
  return -1;
}

// A temporary blueprint item of the type with its layers decoded; invalid_id (reported) on failure.
uint32_t temporary_blueprint(int32_t type, const int32_t **fg, const int32_t **bg, const int32_t **fb,
                             const int32_t **spawns) {
  const int32_t item_class = blueprint_type_get_item_class(type);
  if (!KVT_ASSERT_TEXT(item_class != -1, "blueprint_item_class != (int)invalid_id")) return invalid_id;
  const uint32_t item_id = item_new(world_main, item_class, 3, 0, 1, 0);
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "blueprint_item_id")) return invalid_id;
  // Decoding comes before the spawn layer is requested, as that request is accepted only for the
  // current item. Missing layers still return a valid id with null pointers, so callers must check
  // the pointers and delete the item either way.
  item_get_blueprints(item_id, fg, bg, fb);
  *spawns = *fg ? item_get_blueprint_spawns(item_id) : nullptr;
  return item_id;
}

void delete_temporary_blueprint(uint32_t item_id) {
  unit *item = unit_from_id(item_id);
  if (KVT_ASSERT_TEXT(item, "blueprint")) item_delete(item);
}

// A code of 0 counts as used here, unlike in the building cell test of do_blueprint_remove.
bool any_code(const int32_t *fg, const int32_t *bg, const int32_t *fb, int32_t k) {
  return fg[k] != blueprint_code_none || bg[k] != blueprint_code_none || fb[k] != blueprint_code_none;
}

// The top-left tile of the building whose character stands at the NPC's tile.
bool building_origin(const unit *npc, const int32_t *spawns, int32_t type, int32_t *left, int32_t *top) {
  // Assumes the NPC is in its place within the building; if it has walked off, the origin shifts
  // by the same distance. An NPC at x = 1.5 with cell column 3 gives left = -2, which callers wrap
  // to irlg_width - 2.
  ivector2d cell{-1, -1};
  blueprint_get_npc_offset(spawns, type, &cell);
  if (cell.x < 0) return false;
  *left = dungeon_floor(npc->position.x) - cell.x;
  *top = dungeon_floor(npc->position.y) - cell.y;
  return true;
}

}  // namespace

// Writes the building bits onto tiles that carry only the vendor flag. Removal needs these bits
// both to find the type and to recognise the cells.
void dungeon_check_blueprint_flags() {
  if (!world_list) return;
  const unit *first = npc_list;
  while (first && !npc_is_building_pickup(first)) first = first->type_next;
  // One sample decides for the whole world: if the tile of the first NPC that can be picked up is
  // already marked, the rest are taken as marked too and nothing is done.
  if (!first || building_bits_of(world_main, dungeon_floor(first->position.x), dungeon_floor(first->position.y)))
    return;
  for (const unit *npc = first; npc; npc = npc->type_next) {
    const int32_t type = npc_class_building_type(npc->unit_class);
    if (type < 0) continue;
    const int32_t *fg = nullptr, *bg = nullptr, *fb = nullptr, *spawns = nullptr;
    const uint32_t item_id = temporary_blueprint(type, &fg, &bg, &fb, &spawns);
    if (item_id == invalid_id) return;
    int32_t left = 0, top = 0;
    bool ok = fg && bg && fb && spawns && building_origin(npc, spawns, type, &left, &top);
    for (int32_t k = 0; ok && k < blueprint_cells; k++) {
      const int32_t row = top + k / blueprint_size;
      if (row < 0 || row >= irlg_height || !any_code(fg, bg, fb, k)) continue;
      dungeon_location &t = world_list[world_main].dungeon[row][(left + k % blueprint_size) & (irlg_width - 1)];
      // A cell without the vendor flag means the building is not where the NPC suggests. The whole
      // repair then stops, but cells marked up to that point keep their bits.
      ok = KVT_ASSERT_TEXT((t.flags & dbits_vendor) != 0,
                           "( world_list[ world_id ].dungeon[j][xx].flags & dbits_vendor ) != 0");
      if (ok) t.flags = (t.flags & ~dbits_building) | (uint32_t)(type + 1) << dbits_building_shift;
    }
    // Deleted before the failure is acted on, so no temporary item stays behind when the function
    // returns early.
    delete_temporary_blueprint(item_id);
    if (!ok) return;
  }
}

// Runs the spawn step again for standing buildings, so units whose codes the season has changed
// can appear. Units still in their cells are not doubled, because the spawn functions check for
// them.
void dungeon_event_respawn_buildings() {
  if (KVT_mod_season_buildings_no_respawn() || !npc_list || !world_list) return;
  constexpr int32_t npc_class_seasonal = 12;
  // An NPC of class 12 anywhere means the seasonal spawn has already taken place, so the whole
  // pass is skipped.
  for (const unit *npc = npc_list; npc; npc = npc->type_next)
    if (npc->unit_class == npc_class_seasonal) return;
  for (const unit *npc = npc_list; npc; npc = npc->type_next) {
    const int32_t type = npc_class_building_type(npc->unit_class);
    // Limited to types 0 to 4, that is NPC classes 2, 3, 4, 5 and 7, and to NPCs currently on a
    // tile that bears a building mark.
    if (type < 0 || type > 4 || !npc_is_building_pickup(npc) ||
        !building_bits_of(world_main, dungeon_floor(npc->position.x), dungeon_floor(npc->position.y)))
      continue;
    const int32_t *fg = nullptr, *bg = nullptr, *fb = nullptr, *spawns = nullptr;
    const uint32_t item_id = temporary_blueprint(type, &fg, &bg, &fb, &spawns);
    if (item_id == invalid_id) return;
    int32_t left = 0, top = 0;
    if (spawns && building_origin(npc, spawns, type, &left, &top))
      dungeon_spawn_blueprint(world_main, (left + blueprint_anchor_column) & (irlg_width - 1),
                              top + blueprint_anchor_row, item_id, spawns);
    delete_temporary_blueprint(item_id);
  }
}

// Removes the building of a given NPC without relying on existing marks. A caller may pass the
// blueprint item to be used; with invalid_id a temporary one is made for the layers and deleted at
// the end, while a passed item is kept.
void dungeon_fix_remove_building(unit *npc, uint32_t item_id) {
  if (!KVT_ASSERT(npc) || !KVT_ASSERT(npc->unit_type == unit_type_npc) || !world_list) return;
  const int32_t type = npc_get_building_type(npc);
  if (!KVT_ASSERT_TEXT(type != -1, "blueprint_type != ( int )invalid_id")) return;
  if (!KVT_ASSERT_TEXT(blueprint_type_get_item_class(type) != -1, "blueprint_item_class != ( int )invalid_id")) return;
  const int32_t *fg = nullptr, *bg = nullptr, *fb = nullptr, *spawns = nullptr;
  const bool temporary = item_id == invalid_id;
  if (temporary) {
    item_id = temporary_blueprint(type, &fg, &bg, &fb, &spawns);
    if (item_id == invalid_id) return;
  } else {
    item_get_blueprints(item_id, &fg, &bg, &fb);
    spawns = fg ? item_get_blueprint_spawns(item_id) : nullptr;
  }
  int32_t left = 0, top = 0;
  if (fg && bg && fb && spawns && building_origin(npc, spawns, type, &left, &top)) {
    // Marks the cells first, because do_blueprint_remove leaves any tile alone whose building bits
    // differ from the type's mark.
    for (int32_t k = 0; k < blueprint_cells; k++) {
      const int32_t row = top + k / blueprint_size;
      if (row < 0 || row >= irlg_height || !any_code(fg, bg, fb, k)) continue;
      world_list[world_main].dungeon[row][(left + k % blueprint_size) & (irlg_width - 1)].flags |=
          (uint32_t)(type + 1) << dbits_building_shift;
    }
    do_blueprint_remove(world_main, dungeon_floor(npc->position.x) & (irlg_width - 1), dungeon_floor(npc->position.y),
                        item_id, type);
  }
  if (temporary) delete_temporary_blueprint(item_id);
}
