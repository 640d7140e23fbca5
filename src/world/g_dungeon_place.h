// Object placing: items that stand for world objects (torches, doors, chests, stations, the
// homestone, ...) are placed through a live preview. The object is created unplaced, hung at the
// head of the unit list of the tile under the cursor (so drawing finds it), checked against the
// ground, walls and units every step, and made a real object of the world on the click. Also the
// tile-flag operations objects use as they enter or leave the world: platforms and the
// tall-object flag.
//
// The preview carries client_flag_selected in its client_flags word of the placing client; its
// id is place_object_id[c], its tile object_place_selection[c] (placing state of the selection).
//
// Use (each step of a player holding an object item):
//      dungeon_object_select_place(player_id, item_id, place_object_id[c] != invalid_id);
//      on the click: dungeon_object_place_selected(player_id);
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "generated/kvt_ids.h"

struct unit;

// Object classes with placing rules of their own.
// (object_class_torch and object_class_homestone are the rows' own names.)
constexpr int32_t standing_torch_class = object_class_campfire;
constexpr int32_t object_class_wall_torch_left = object_class_wall_torch;       // hung on a wall to its left
constexpr int32_t object_class_wall_torch_right = object_class_standing_torch;  // hung on a wall to its right
constexpr int32_t object_class_sapling = object_class_sapling_oak;
constexpr float door_placing_width = 0.9f;
constexpr float heavy_door_half_width = 0.45f;  // classes 80..83 stand on this half width

// Creates the preview for the held item when there is none, moves it under the cursor and sets
// place_selection.ok of the player's client; relink takes it off its previous tile first.
void dungeon_object_select_place(uint32_t player_id, uint32_t item_id, bool relink);
// Puts the preview at the head of the unit list of a tile (standing on its bottom centre).
void dungeon_add_placing_object(uint32_t world_id, const ivector2d *location, unit *object);
// Takes the object preview off the unit list of the tile at location.
void dungeon_remove_placing_object(const ivector2d *location, unit *object);
// Whether the object may stand where it is (ground, walls, units, one homestone).
bool dungeon_placing_object_ok(unit *object);
// Places the current client's preview for good when place_selection.ok holds.
void dungeon_object_place_selected(uint32_t player_id);
// Sets the platform flag (bit 23 with second_kind, else bit 22) of tile (x mod 512, y).
void dungeon_place_platform(uint32_t world_id, int32_t x, int32_t y, bool second_kind);
// Clears both platform flags of tile (x mod 512, y).
void dungeon_remove_platform(uint32_t world_id, int32_t x, int32_t y);
// Sets or clears the tall-object flag of tile (x mod 512, y).
void dungeon_set_tall_obj_flag(uint32_t world_id, int32_t x, int32_t y, bool on);
