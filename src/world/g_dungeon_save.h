// World save streams: the dungeon block that the world save file and the town file carry. Every
// saved row is written as six row-compressed streams of 16-bit words (foreground, background,
// farback, prop, flag bits 16-31 without the transient bits, flag bits 0-15), followed by the
// main world's timed-tile words, a 704-byte block of world globals and the room table. Older
// blocks (data versions 2 and below, 3 and 4, 5 to 7) are read and converted; the town's 320 rows
// are written and read alone. Derived tile data (hit points, overlays, occlusion, room ids of
// tiles, seeds, light, unit lists) is recomputed on load.
//
// Loads take the block's length and check the whole block (every row, every tile and prop id,
// the timed words, the globals and every room record) before they change anything: a refused
// block leaves the worlds, the links and the random source exactly as they were.
//
// Use (save):  n = dungeon_save_take_out_previews(players); ... every file of the save, the world
//              block by dungeon_save(buffer, capacity, town_kept, secret_surface) ...;
//              dungeon_save_put_back_previews(players, n);
//      (load): if (!dungeon_load_v5(data, size, version, town_kept, secret_surface)) ... not loadable
//      town:   dungeon_town_save(buffer, capacity) / dungeon_town_load(data, size) before the world
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_rooms.h"  // corrupt_state_stop: saved corruption states 0..3 are read

struct unit;

constexpr int32_t max_out_data_size_words = 1536;  // a compressed row holds fewer words than this
constexpr uint16_t control_word_literal = 0x0000;
constexpr uint16_t control_word_zeros = 0x4000;
constexpr uint16_t control_word_repeat = 0x8000;
constexpr uint16_t control_word_jump = 0xC000;  // never valid
constexpr uint16_t control_word_kind = 0xC000;
constexpr uint16_t control_word_count = 0x3FFF;

constexpr int num_row_streams = 6;
constexpr uint32_t save_flag_high_mask = 0xD4FF;  // flag bits 16-31 kept: drops 24, 25, 27 and 29
constexpr uint32_t timed_row_bytes = irlg_width * 4;
constexpr int32_t badlands_saved_rows = 1312;
constexpr int32_t old_tile_area_bytes = 8192000;  // the unread tile area of data version 2 and below
constexpr int32_t old_rows_v4 = 1712;
constexpr uint32_t old_tile_record_bytes = 12;

// Load modes of the shared reader of timed words, globals and rooms.
enum dungeon_load_mode : int32_t {
  dungeon_load_mode_world = 0,       // the whole world
  dungeon_load_mode_town = 1,        // the town file
  dungeon_load_mode_world_town = 2,  // the world without the town (kept in the town file)
};

// The world globals block (704 bytes, little-endian). Reserved words are written as zero.
struct dungeon_save_globals {
  int32_t start_x;
  int32_t start_y;
  int32_t num_rooms;
  uint8_t corruption_columns[irlg_width];
  uint32_t reserved_20c;
  int32_t corruption_timer;
  int32_t corruption_left;
  int32_t corruption_right;
  ivector2d corruption_centre;
  ivector2d corruption_spawn_location;
  uint32_t reserved_22c;
  int32_t corruption_state;
  uint32_t reserved_234;
  float average_depth_0;
  int32_t invaders_left;
  ivector2d portal_locations[2][num_zones];
  float average_depth_1;
  uint32_t stream_bytes;  // S, the byte length of the row streams
  float average_depth_2;
  int32_t deepest_ground_2;
  ivector2d map_boss_location;
  int32_t map_boss_class;
  int32_t map_boss_room_id;
};
static_assert(sizeof(dungeon_save_globals) == 0x2C0 && 0x2C0 == 704);
static_assert(offsetof(dungeon_save_globals, num_rooms) == 0x008);
static_assert(offsetof(dungeon_save_globals, corruption_columns) == 0x00C);
static_assert(offsetof(dungeon_save_globals, corruption_timer) == 0x210);
static_assert(offsetof(dungeon_save_globals, corruption_left) == 0x214);
static_assert(offsetof(dungeon_save_globals, corruption_right) == 0x218);
static_assert(offsetof(dungeon_save_globals, corruption_centre) == 0x21C);
static_assert(offsetof(dungeon_save_globals, corruption_spawn_location) == 0x224);
static_assert(offsetof(dungeon_save_globals, corruption_state) == 0x230);
static_assert(offsetof(dungeon_save_globals, average_depth_0) == 0x238);
static_assert(offsetof(dungeon_save_globals, invaders_left) == 0x23C);
static_assert(offsetof(dungeon_save_globals, portal_locations) == 0x240);
static_assert(offsetof(dungeon_save_globals, average_depth_1) == 0x2A0);
static_assert(offsetof(dungeon_save_globals, stream_bytes) == 0x2A4);
static_assert(offsetof(dungeon_save_globals, average_depth_2) == 0x2A8);
static_assert(offsetof(dungeon_save_globals, deepest_ground_2) == 0x2AC);
static_assert(offsetof(dungeon_save_globals, map_boss_location) == 0x2B0);
static_assert(offsetof(dungeon_save_globals, map_boss_class) == 0x2B8);
static_assert(offsetof(dungeon_save_globals, map_boss_room_id) == 0x2BC);

// One saved room (112 bytes). Monster-location pairs past the count are written as zero.
struct dungeon_save_room {
  uint32_t flags;
  int32_t x0, y0, x1, y1;
  int32_t monsters;
  ivector2d chest_location;
  ivector2d boss_exit;
  ivector2d monster_locations[8];
  int32_t num_monster_locations;
  uint32_t world;
};
static_assert(sizeof(dungeon_save_room) == 112);
static_assert(offsetof(dungeon_save_room, x0) == 4);
static_assert(offsetof(dungeon_save_room, monsters) == 20);
static_assert(offsetof(dungeon_save_room, chest_location) == 24);
static_assert(offsetof(dungeon_save_room, boss_exit) == 32);
static_assert(offsetof(dungeon_save_room, monster_locations) == 40);
static_assert(offsetof(dungeon_save_room, num_monster_locations) == 104);
static_assert(offsetof(dungeon_save_room, world) == 108);

// The 12-byte tile record of data versions 3 to 7.
struct dungeon_old_tile {
  uint32_t flags;
  uint16_t foreground_tile;
  uint16_t background_tile;
  uint16_t farback_tile;
  uint16_t unused;
};
static_assert(sizeof(dungeon_old_tile) == old_tile_record_bytes);

// Scratch of the game image: the row the writer compresses, and the six rows a reader decodes.
extern uint16_t dungeon_save_row[irlg_width];
extern int32_t dungeon_load_rows[num_row_streams][irlg_width];
// The stream length S of the last block read (game flow finds the data after the block with it).
extern uint32_t dungeon_load_stream_bytes;

// ---- rows ---------------------------------------------------------------------------------------

// Compresses dungeon_save_row into out (capacity bytes); the size in bytes, or invalid_id after
// an assertion (a row that would not fit the capacity is refused before anything is written).
uint32_t compress_dungeon_data(uint8_t *out, uint32_t capacity);
// Decodes one compressed row of at most avail bytes into out[512]; the bytes consumed, or
// invalid_id after an assertion (control word 0xC000, a row of other than 512 values, a record
// that runs past avail). Never writes past out[511] nor reads past avail.
uint32_t decompress_dungeon_line(uint32_t world_id, int32_t *out, const uint8_t *src, uint32_t avail);

// ---- the world block ----------------------------------------------------------------------------

// Writes the dungeon block of the world save into buffer (capacity bytes); its size, or 0 after
// an assertion (also when the block would not fit: nothing past capacity is written).
uint32_t dungeon_save(uint8_t *buffer, uint32_t capacity, bool town_kept, bool secret_surface);
// Takes every client's placing previews (block, object, blueprint) out of the world before a
// save, so that none is saved as a real tile or object; fills players (max_clients entries) with
// each player once and answers their count for dungeon_save_put_back_previews.
int32_t dungeon_save_take_out_previews(unit **players);
// Lets the listed players' placing stand again after the save.
void dungeon_save_put_back_previews(unit *const *players, int32_t count);
// Reads a dungeon block of any data version (size bytes) into the worlds; false when refused.
bool dungeon_load_v5(const uint8_t *data, uint32_t size, int32_t version, bool town_kept, bool secret_surface);
// Readers of data versions 3 and 4, 5 to 7, and 8 and above, called by dungeon_load_v5: each
// checks its whole block first (a refused block changes nothing), then clears the links of what
// it rewrites (the main world from row 320 when the town is kept) and writes the worlds.
bool dungeon_load_v4(const uint8_t *data, uint32_t size, bool town_kept);
bool dungeon_load_v7(const uint8_t *data, uint32_t size, bool town_kept);
bool dungeon_load_compressed(const uint8_t *data, uint32_t size, int32_t mode, bool secret_surface);
// The shared reader of timed words, globals and rooms of a block part (mode dungeon_load_mode_*),
// called by dungeon_load_v7, dungeon_load_compressed and dungeon_town_load for the rest of their
// block after its rows.
bool dungeon_load_all_else(const uint8_t *data, uint32_t size, int32_t mode);

// ---- the town block -----------------------------------------------------------------------------

// Writes rows 0..319 of the main world, their timed words and the town globals; the size, or 0.
uint32_t dungeon_town_save(uint8_t *buffer, uint32_t capacity);
// Reads a town block into rows 0..319 of the main world; false when refused (nothing changed).
bool dungeon_town_load(const uint8_t *data, uint32_t size);

// ---- recomputation after a load -----------------------------------------------------------------

// Dirt overlays and occlusion (layers 0 and 1) of every tile of worlds 0..n-1.
void dungeon_recalc_all_surround_flags(int32_t num);
// Rows 0..319 of the main world: tile 23 becomes 91 and 24 becomes 92 in every layer.
void dungeon_upgrade_flesh_tiles();
// Redraws the map after a load or a rebuild: every mapped tile (and every foreground 116) of the
// three worlds, then the map icons of the objects.
void dungeon_rebuild_map();
