// Digging: a tile of one layer loses hit points until it breaks; a broken tile gives up its block
// or its prop's item, exposes the ground below to the sky (dirt may turn into grass, buried flesh
// into flesh top), lets the units that stood on it fall, drops the wall torches and clinging
// monsters that held on to it, and is plotted on the map. Also the two area digs, tilling and
// the seasonal grass.
//
// Every dig draws from the shared random source in a fixed order (damage, then the bonus drop,
// then the grass or flesh prop of a conversion), and the area digs visit their cells in a fixed
// order, so two machines share the sequence of draws.
//
// Use: dungeon_dig(world, x, y, min, max, bonus, chance, true, collect_world, false, 0);
//      dungeon_aoe_dig(world, x, y, &missile->stats, 0, collect_world);
#pragma once
#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "generated/kvt_ids.h"

struct unit;
struct unit_stats;

// What a broken tile gives: drop into the world, a block into the player's block inventory, or
// nothing but its prop's item.
constexpr int32_t collect_world = 0;
constexpr int32_t collect_block = 1;
constexpr int32_t collect_none = 2;

constexpr uint32_t sound_dig_prop = sound_tree_fall;
constexpr uint32_t sound_till = sound_place_block;
constexpr int32_t object_class_tilled = object_class_crop_plot;
constexpr int32_t floating_number_bonus = 7;
constexpr int32_t tile_flesh_top = 91;     // flesh open to the sky
constexpr int32_t grass_prop_chance = 64;  // a draw modulo 100 of this or less sets the prop

// Digs tile (x mod 512, y) of a layer with damage min..max raised by bonus / 20. True when the
// dig struck something (hit points lost, broken, or refused); false when there was nothing.
bool dungeon_dig(uint32_t world_id, int32_t x, int32_t y, int32_t min_damage, int32_t max_damage, int32_t bonus,
                 int32_t double_drop_chance, bool survival_exp, int32_t collect, bool dig_flesh, int32_t layer);
// Drops what tile (x, y) gives for the tile id it held (its prop's item first); bonus marks a
// second drop and shows a floating number.
void dungeon_spawn_block_item(uint32_t world_id, int32_t x, int32_t y, int32_t rlg_tile, bool bonus);
// Tells one unit that the ground under it went away (hard: dug away).
void unit_fall(unit *u, bool hard);
// unit_fall for the units on tiles (x - 1..x + 1, y) whose tile below is now empty.
void dungeon_drop_units(uint32_t world_id, int32_t x, int32_t y, bool hard);
// Clears the grass and flesh prop bits of tile (x, y) and deletes the class-1 NPCs on it.
void dungeon_remove_props(uint32_t world_id, int32_t x, int32_t y);
// The grass tile of a season (68, 69, 2, 70; 68 for any other).
int32_t get_season_grass(int32_t season);
// Main world rows 2..319: the grass of old_season becomes the current season's.
void dungeon_replace_season_grass(int32_t old_season);
// Dirt open to the sky in the surface band becomes the season's grass; grass further down the
// column becomes dirt.
void check_dirt_to_grass(uint32_t world_id, int32_t x, int32_t y, int32_t layer);
// The same for flesh: buried flesh open to the sky becomes flesh top.
void check_corruption_top(uint32_t world_id, int32_t x, int32_t y, int32_t layer);
// Plots tile (x, y) on the map (unless it carries a permanent icon); without force only a lit
// tile not yet mapped.
void dungeon_set_mapped(uint32_t world_id, int32_t x, int32_t y, bool force);
// Digs the 21 cells of a disc of radius 2 around (cx, cy) with the stats' damage; true.
bool dungeon_aoe_dig(uint32_t world_id, int32_t cx, int32_t cy, const unit_stats *stats, int32_t flag, int32_t collect);
// Digs the 3 x 3 block around (cx, cy) into the block inventory; count receives the cells struck.
bool dungeon_small_aoe_dig(uint32_t world_id, int32_t cx, int32_t cy, const unit_stats *stats, int32_t arg_a,
                           int32_t arg_b, int32_t arg_c, int32_t *count);
// Tills a grass or open dirt tile: dirt hit points, a tilled-soil object above; true when done.
bool dungeon_till(uint32_t world_id, int32_t x, int32_t y);
