// Blueprints and buildings: houses and workshops of 25 x 25 tiles that come with their town
// character. A blueprint type is a layout of four 25 x 25 character grids (farback, spawns,
// foreground, background); this module holds the layouts, decodes one type at a time into
// blueprint_layers, writes the layers onto a world (as a preview or as a building), checks where a
// building may stand, spawns and removes the building's units, and repairs buildings of older
// saves.
//
// A cell (i, j) of a building anchored at (x, y) is tile ((x - 12 + i) mod 512, y - 24 + j): the
// anchor is the bottom-centre tile. Code -1 in a layer leaves the world's tile as it is.
//
// Use (a player's preview, each step): dungeon_blueprint_select_place(player_id, item_id);
//      on the click:                  dungeon_blueprint_place_selected(item_id);
//      a generated building:          blueprint_fill_arrays(type); clear_rlg_blueprint_area(...);
//                                     blueprint_place(world, x, y, fg, bg, farback, false, true, type);
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"

struct unit;

constexpr int blueprint_size = 25;
constexpr int blueprint_cells = blueprint_size * blueprint_size;
constexpr int blueprint_tiles_wide = blueprint_size;
constexpr int blueprint_tiles_high = blueprint_size;
constexpr int num_blueprint_types = 16;
constexpr int blueprint_row_bytes = blueprint_size + 1;  // 25 characters and a zero byte
constexpr int num_blueprint_stored_layers = 4;           // farback, spawns, foreground, background
constexpr int blueprint_layouts_size =
    num_blueprint_stored_layers * num_blueprint_types * blueprint_size * blueprint_row_bytes;
static_assert(blueprint_layouts_size == 41600);

// Stored layers (the order of the layout table) and decoded layers (the order of the decoders).
enum blueprint_stored_layer : int32_t {
  blueprint_stored_farback = 0,
  blueprint_stored_spawns = 1,
  blueprint_stored_foreground = 2,
  blueprint_stored_background = 3,
};
enum blueprint_layer : int32_t {
  blueprint_layer_foreground = 0,
  blueprint_layer_background = 1,
  blueprint_layer_spawns = 2,
  blueprint_layer_farback = 3,
};

constexpr int32_t blueprint_code_none = -1;
constexpr int32_t blueprint_code_platform = 155;
constexpr int32_t blueprint_code_door_right = 161;
constexpr int32_t blueprint_code_door_left = 162;
constexpr int32_t blueprint_code_msogre = 211;
constexpr int32_t blueprint_code_vault = 218;
constexpr int32_t blueprint_anchor_column = 12;
constexpr int32_t blueprint_anchor_row = 24;
constexpr int32_t max_blueprint_remove_ids = 1024;
constexpr int32_t max_blueprint_save_units = 64;

// The decoded layers of one type, row-major (index 25 j + i).
struct blueprint_layers_data {
  int32_t foreground[blueprint_cells];
  int32_t background[blueprint_cells];
  int32_t spawns[blueprint_cells];
  int32_t farback[blueprint_cells];
};

// The removal lists of one building removal (emptied at its start): the building's own units to
// delete, and the keepsake objects to store with the blueprint with their cells.
struct blueprint_removal_data {
  uint32_t remove_ids[max_blueprint_remove_ids];
  int32_t num_remove_ids;
  uint32_t save_units[max_blueprint_save_units];
  int32_t save_column[max_blueprint_save_units];
  int32_t save_row[max_blueprint_save_units];
  int32_t num_save_units;
};

// The stored layouts: byte 10400 s + 650 t + 26 r starts row r of type t in stored layer s.
extern const char *const blueprint_layouts;
extern blueprint_layers_data blueprint_layers;
extern uint32_t current_blueprint_id;  // the blueprint item whose type is decoded, invalid_id none
extern blueprint_removal_data blueprint_removal;

// Image set-up: no blueprint decoded.
void blueprint_image_init();

// ---- layouts ------------------------------------------------------------------------------------

// Decodes a type 0..15 into blueprint_layers (every cell -1 first).
void blueprint_fill_arrays(int32_t type);
// Decodes one layout character of a type and stores it at cell (i, j) of a decoded layer.
void blueprint_place_code(int32_t type, int32_t i, int32_t j, char character, int32_t layer);
// Stores a code at cell (i, j) of a decoded layer (0 fg, 1 bg, 2 spawns, 3 farback; others: none).
void blueprint_tile_place(int32_t i, int32_t j, int32_t code, int32_t layer);
// The code a layout character stands for in a type's layout (-1 for "." and unknown characters).
int32_t blueprint_character_code(int32_t type, char character);
// The item class of a type's blueprint item, or -1 (types 7 and 14, or outside 0..15).
int32_t blueprint_type_get_item_class(int32_t type);
// The NPC spawn code of a type (its character), -1 for types 7, 14 and outside 0..15.
int32_t blueprint_type_get_npc_code(int32_t type);
// The cell of the type's character in a spawns layer, first in row order; out unchanged ("found").
void blueprint_get_npc_offset(const int32_t *spawns, int32_t type, ivector2d *offset);
// How many buildings of the type a player may own: 1, or 2 with the survival choice of the type.
int32_t blueprint_get_building_max(int32_t type);
// The spawns layer of the decoded item; null ("current_blueprint_id == item_id") otherwise.
const int32_t *item_get_blueprint_spawns(uint32_t item_id);

// ---- writing and checking -----------------------------------------------------------------------

// Writes three 25 x 25 layers (codes, -1 untouched) onto a world at the anchor (x, y); highlight
// marks refused cells, build makes a building of the type.
void blueprint_place(uint32_t world_id, int32_t x, int32_t y, const int32_t *foreground, const int32_t *background,
                     const int32_t *farback, bool highlight, bool build, int32_t type);
// Whether every foreground cell of the layout may be built on at (x, y); marks the current
// client's refused cells.
bool blueprint_area_empty(uint32_t world_id, int32_t type, int32_t x, int32_t y, const int32_t *foreground);
// Whether every bottom-row cell of the building stands on a foreground tile.
bool blueprint_on_ground(uint32_t world_id, int32_t x, int32_t y, const int32_t *foreground);
// Forgets the blueprint in hand: current_blueprint_id -1, the current client's saved layers -1.
void blueprint_clear_current();
// Before a generated building: deletes the objects on its floor row (and one column beside).
void clear_rlg_blueprint_area(uint32_t world_id, int32_t x, int32_t y, const int32_t *foreground,
                              const int32_t *background, const int32_t *farback);

// ---- the player's preview and building ----------------------------------------------------------

// Moves the player's blueprint preview under the cursor and decides place_selection.ok.
void dungeon_blueprint_select_place(uint32_t player_id, uint32_t item_id);
// Builds the current client's preview when place_selection.ok holds.
void dungeon_blueprint_place_selected(uint32_t item_id);

// ---- units of a building ------------------------------------------------------------------------

// Spawns what the spawns layer asks for around the anchor (x, y), skipping what is already there.
void dungeon_spawn_blueprint(uint32_t world_id, int32_t x, int32_t y, uint32_t item_id, const int32_t *spawns);
// An object of the class at position unless the cell already holds one (class 78: or 79).
void blueprint_object_spawn(uint32_t world_id, ivector2d cell, vector2d position, int32_t object_class, int32_t facing);
// An NPC of the class at position unless the cell already holds one.
void blueprint_npc_spawn(uint32_t world_id, ivector2d cell, vector2d position, int32_t npc_class);

// ---- removal ------------------------------------------------------------------------------------

// Picks up the building whose character stands on tile (x, y) (the right click on its NPC).
void dungeon_try_blueprint_remove(uint32_t world_id, int32_t x, int32_t y);
// Removes the building of the type whose character stands on (x, y), storing its keepsakes with
// the blueprint item.
void do_blueprint_remove(uint32_t world_id, int32_t x, int32_t y, uint32_t item_id, int32_t type);
// Sorts the units of one building tile into the removal lists (own units, keepsakes, the rest
// falls); both lists stop at their bounds.
void dungeon_despawn_blueprint_location(uint32_t world_id, int32_t x, int32_t y, int32_t code, uint32_t building_bits,
                                        int32_t column, int32_t row, bool building_cell);

// ---- repairs ------------------------------------------------------------------------------------

// Game start: gives the buildings of older saves their building numbers.
void dungeon_check_blueprint_flags();
// Removes the building of an NPC whose marks may be incomplete (item_id -1: a temporary item).
void dungeon_fix_remove_building(unit *npc, uint32_t item_id);

// Spawns again the NPCs and objects of every placed building blueprint that lost them (returns
// at once when the season hook says no, or an NPC of class 12 exists).
void dungeon_event_respawn_buildings();
