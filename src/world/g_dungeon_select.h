// Tile selection and block placing: the tile a player digs, tills or places a block on (under
// the cursor within reach, or next to the player in the cursor's direction with directional
// digging), the selection bits that highlight it, the dig of the selection, the block preview
// that shows the held block in the world before it is placed, the support rules of blocks, the
// two tile-replacing operations through which blocks change the grid, the paladin's timed tile,
// and the hooks that take previews out of the world around a save.
//
// The placing state is kept per client slot (index = client id 0..3). A block preview is real
// tile content while it stands; block_preview_saved_tile is -1 when none stands.
//
// Use (each step of a player holding a pick): dungeon_block_select_dig(player_id, layer, false, false);
//      ... on the dig key: dungeon_block_dig_selected(world, min, max, bonus, false, collect_world, false, flags);
//      when the tool changes: dungeon_clear_all_selected();
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "world/g_blueprint.h"
#include "world/g_dungeon.h"

struct unit;

constexpr int max_placing_clients = 4;
constexpr float block_select_reach = 5.5f;
constexpr int32_t paladin_timed_steps = 600;
// The selection bits of a tile, cleared together.
constexpr uint32_t dbits_selection =
    dbits_select_farback | dbits_select_back | dbits_select_refused | dbits_select_fore;
static_assert(~dbits_selection == 0xC5FFFFFFu);

// The ok flags and preview layer of each client.
struct place_selection_data {
  bool ok[max_placing_clients];
  int32_t layer[max_placing_clients];
};
static_assert(sizeof(place_selection_data) == 20);

// The tiles under a client's blueprint preview, row by row, and whether each may be built on.
struct blueprint_preview_data {
  int32_t saved_foreground[blueprint_cells];
  int32_t saved_background[blueprint_cells];
  int32_t saved_farback[blueprint_cells];
  uint8_t cell_ok[blueprint_cells];
  uint8_t reserved[3];
};

extern ivector2d dig_select_location[max_placing_clients];
extern bool dig_selection_active[max_placing_clients];
extern ivector2d till_select_location[max_placing_clients];
extern ivector2d block_place_location[max_placing_clients];
extern place_selection_data place_selection;
extern int32_t block_preview_saved_tile[max_placing_clients];  // -1: no preview stands
extern ivector2d object_place_selection[max_placing_clients];
extern uint32_t place_object_id[max_placing_clients];  // invalid_id: no object preview
extern bool object_floor_placing[max_placing_clients];
extern ivector2d blueprint_place_location[max_placing_clients];
extern bool blueprint_preview_shown[max_placing_clients];
extern blueprint_preview_data blueprint_preview[max_placing_clients];

// Image set-up: no block or object preview stands.
void dungeon_select_image_init();

// ---- selection bits -----------------------------------------------------------------------------

// Clears the selection bits (25, 27, 28, 29) of one tile; rows outside the world do nothing.
void dungeon_clear_selected(uint32_t world_id, ivector2d location);
// Sets the selection bit of a layer 0..2 on one tile.
void dungeon_set_selected(uint32_t world_id, ivector2d location, int32_t layer);
// The layer whose selection bit is set (0 for bit 29, else 1 for 27, else 2 for 25, else 0).
int32_t dungeon_get_selected_layer(uint32_t world_id, ivector2d location);

// ---- selection geometry -------------------------------------------------------------------------

// The tile at most reach from the unit's centre towards a world point (rows clamped to the world).
void dungeon_select_toward(const unit *u, vector2d target, float reach, ivector2d *out);
// The dig target towards a world point: free aim within 5.5 tiles, or with directional digging
// the first candidate next to the unit that holds a tile (an area: whose 3 x 3 block holds one).
void dungeon_dig_select_toward(const unit *u, vector2d target, int32_t layer, bool area, bool directional,
                               ivector2d *out);
// get_block_select: the tile at most reach from the unit towards the current client's cursor.
void get_block_select(uint32_t unit_id, ivector2d *out, float reach);
// The unit's dig target towards the current client's cursor (the client's directional switch).
void get_block_dig_select(uint32_t unit_id, ivector2d *out, int32_t layer, bool area);

// ---- digging and tilling ------------------------------------------------------------------------

// Chooses the player's dig target (one tile or a 3 x 3 block) and whether it may be dug.
void dungeon_block_select_dig(uint32_t player_id, int32_t layer, bool area, bool dig_flesh);
// Digs the current client's selection; false (sound 2 for a refused tile) when it is not active.
bool dungeon_block_dig_selected(uint32_t world_id, int32_t min_damage, int32_t max_damage, int32_t bonus, bool area,
                                int32_t collect, bool dig_flesh, uint32_t survival_flags);
// Chooses the player's till target; true when it may be tilled.
bool dungeon_block_select_till(uint32_t player_id);
// Tills the current client's till target when its selection is active; false otherwise.
bool dungeon_block_till_selected(uint32_t world_id);

// ---- blocks -------------------------------------------------------------------------------------

// Moves the block preview of the held block item under the cursor and decides place_selection.ok.
void dungeon_block_select_place(uint32_t player_id, uint32_t item_id, int32_t layer);
// Completes the player's block preview: with place_selection.ok the held block becomes real in
// the layer of the selection bits and one item of the hotbar is used; true when placed.
bool dungeon_block_place_selected(uint32_t world_id, uint32_t player_id, uint32_t item_id);
// Replaces a foreground id; with recompute the flags, hit points, map, grass and occlusion follow.
void dungeon_update_foreground(uint32_t world_id, int32_t x, int32_t y, int32_t tile, bool recompute);
// Replaces the id of a layer; with recompute the dependent tile data follows.
void dungeon_update_layered_tile(uint32_t world_id, int32_t x, int32_t y, int32_t tile, int32_t layer, bool recompute);
// Places a foreground block where no unit stands (force: over an occupied foreground).
bool dungeon_try_place_block(uint32_t world_id, int32_t x, int32_t y, int32_t extra, int32_t tile, bool force);
// The paladin's tile replacement: a timed tile 72 for 600 steps (a timed tile gets its 600 again).
bool dungeon_try_place_paladin(uint32_t world_id, int32_t x, int32_t y);

// ---- the placing state as a whole ---------------------------------------------------------------

// Ends every selection and preview of the current client.
void dungeon_clear_all_selected();
// Takes the previews out of the world before a save (the placing state is kept).
void dungeon_selected_prepare_for_save(unit *player);
// Puts them back after the save.
void dungeon_selected_done_with_save(unit *player);
// Whether the highlight drawn at tile (x, y) shows a valid choice.
bool dungeon_selection_location_okay(uint32_t world_id, int32_t x, int32_t y);
