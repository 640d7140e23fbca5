// World save streams: row compression, the world and town blocks, and the readers of every older
// block. Every reader checks its whole block against its length and the data tables before it
// changes any tile, link or random draw; only then does it write.
#include "world/g_dungeon_save.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_bytes.h"
#include "core/kvt_image.h"
#include "environment/g_objects.h"
#include "items/item_defs.h"
#include "ui/g_ui_map.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_geo.h"
#include "world/g_dungeon_select.h"
#include "world/g_rlg.h"
#include "world/world_defs.h"
#include "world/world_local.h"

// Packs rows of tiles, timed words, globals and room records into one flat block, and reads such
// blocks back. A row is split into six streams of 16-bit values, each compressed on its own.
// Compressed streams are decoded twice on loading, first to check them and again to write the
// tiles; the timed words, globals and rooms behind them are likewise checked before they are
// applied. dungeon_load_v5 chooses the reader by version, then converts the flesh tiles and makes
// the row models. The scratch rows are global, so a row has to be used before the next one is
// filled.
static_assert(std::endian::native == std::endian::little, "save records are written as they lie in memory");

// The input of compress_dungeon_data, which takes no row argument: write_rows fills it for one
// stream and compresses it before the next.
KVT_STATE uint16_t dungeon_save_row[irlg_width];
// Holds one decoded row at a time: streams 0 to 2 are the tile layers, 3 the prop, 4 and 5 the
// high and low halves of the flags.
KVT_STATE int32_t dungeon_load_rows[num_row_streams][irlg_width];
KVT_STATE uint32_t dungeon_load_stream_bytes;

namespace {

constexpr int32_t tile_timed_id = 72;
constexpr int32_t old_flesh = 23;
constexpr int32_t old_flesh_deep = 24;
// Flag bits an old record may keep. This mask and the next keep the low 24 bits and drop bits 25,
// 27 and 29; this one drops bit 24 too.
constexpr uint32_t flags_mask_v4 = 0xD4FFFFFFu;
constexpr uint32_t flags_mask_v7 = 0xD5FFFFFFu;
constexpr uint16_t saved_prop_none = 0xFFFF;  // a prop of -1 (none) as its low 16 bits

struct row_range {
  int32_t first;
  int32_t end;
};

// Saved rows of a world: the main world without the town when it is kept apart, the secret
// world without its surface until it has been made, the badlands' used rows.
row_range saved_rows(uint32_t world_id, bool town_kept, bool secret_surface) {
  // Writer and readers both take their ranges from here, so a block has to be loaded with the same
  // two switches it was saved with; otherwise the rows would be read into the wrong places.
  if (world_id == world_main) return {town_kept ? zone_height : 0, irlg_height};
  if (world_id == world_secret) return {secret_surface ? 0 : zone_height, irlg_height};
  return {0, badlands_saved_rows};
}

// The 16-bit value stream s (0..5) keeps of a tile.
uint16_t stream_value(const dungeon_location &loc, int32_t stream) {
  // For flags 0x00058003 stream 4 takes 0x0005, cut by save_flag_high_mask, and stream 5 takes
  // 0x8003; apply_row joins the halves again. A prop of -1 is kept as 65535.
  switch (stream) {
    case 0:
    case 1:
    case 2:
      return (uint16_t)loc.tile[stream];
    case 3:
      return (uint16_t)loc.prop;
    case 4:
      return (uint16_t)((loc.flags >> 16) & save_flag_high_mask);
    default:
      return (uint16_t)(loc.flags & 0xFFFF);
  }
}

// ---- writing ------------------------------------------------------------------------------------

struct block_writer {
  uint8_t *base;
  uint32_t capacity;
  uint32_t used;
};

// Appends n bytes; false (reported) when they would pass the capacity.
bool put(block_writer &w, const void *bytes, uint32_t n) {
  // Compares with the space left instead of adding, so a large n cannot wrap the sum; used stays
  // at or below capacity, which keeps the subtraction valid.
  if (!KVT_ASSERT_TEXT(w.capacity - w.used >= n, "dsave + size <= save_memory_end")) return false;
  std::memcpy(w.base + w.used, bytes, n);
  w.used += n;
  return true;
}

// The six streams of every given row of a world.
bool write_rows(block_writer &w, uint32_t world_id, row_range rows) {
  // The order is row by row and, inside a row, stream 0 to 5; decode_row relies on it, as the
  // streams carry no row index.
  for (int32_t y = rows.first; y < rows.end; y++)
    for (int32_t stream = 0; stream < num_row_streams; stream++) {
      for (int32_t x = 0; x < irlg_width; x++)
        dungeon_save_row[x] = stream_value(world_list[world_id].dungeon[y][x], stream);
      uint32_t size = compress_dungeon_data(w.base + w.used, w.capacity - w.used);
      if (!KVT_ASSERT_TEXT(size != invalid_id, "line_size != invalid_id")) return false;
      w.used += size;
    }
  return true;
}

bool write_timed_words(block_writer &w, row_range rows) {
  for (int32_t y = rows.first; y < rows.end; y++) {
    uint32_t words[irlg_width];
    for (int32_t x = 0; x < irlg_width; x++) words[x] = world_list[world_main].dungeon[y][x].timed_tile;
    if (!put(w, words, sizeof words)) return false;
  }
  return true;
}

// The globals every block writes; the world block adds the rest.
dungeon_save_globals town_globals(uint32_t stream_bytes) {
  // Zeroed first, so the fields that only world_globals fills stay 0 in a town block, among them
  // num_rooms.
  dungeon_save_globals g{};
  g.start_x = rlg_data.worlds[world_main].start_x;
  g.start_y = rlg_data.worlds[world_main].start_y;
  std::memcpy(g.corruption_columns, corruption_columns, sizeof g.corruption_columns);
  g.corruption_left = corruption_left;
  g.corruption_right = corruption_right;
  g.corruption_centre = corruption_centre;
  g.corruption_spawn_location = corruption_spawn_location;
  g.average_depth_0 = world_average_depth[world_main];
  g.average_depth_1 = world_average_depth[world_secret];
  g.average_depth_2 = world_average_depth[world_badlands];
  g.stream_bytes = stream_bytes;
  g.deepest_ground_2 = world_deepest_ground[world_badlands];
  return g;
}

dungeon_save_globals world_globals(uint32_t stream_bytes) {
  dungeon_save_globals g = town_globals(stream_bytes);
  g.num_rooms = rlg_data.num_rooms;
  g.corruption_timer = corruption_timer;
  g.corruption_state = corruption_state;
  g.invaders_left = invaders_left;
  std::memcpy(g.portal_locations, portal_locations, sizeof g.portal_locations);
  g.map_boss_location = map_boss_location;
  g.map_boss_class = map_boss_class;
  g.map_boss_room_id = map_boss_room_id;
  return g;
}

dungeon_save_room save_room(const dungeon_room &room) {
  dungeon_save_room r{};
  r.flags = room.flags;
  r.x0 = room.bounds.ul.x;
  r.y0 = room.bounds.ul.y;
  r.x1 = room.bounds.lr.x;
  r.y1 = room.bounds.lr.y;
  r.monsters = room.monsters;
  r.chest_location = room.chest_location;
  r.boss_exit = room.boss_exit;
  int32_t n = room.num_monster_locations;
  n = n < 0 ? 0 : n > max_monster_locations ? max_monster_locations : n;
  for (int32_t i = 0; i < n; i++) r.monster_locations[i] = room.monster_locations[i];
  r.num_monster_locations = room.num_monster_locations;
  r.world = room.world;
  return r;
}

// ---- reading: checks ----------------------------------------------------------------------------

// A saved tile id: empty, a row of the loaded tile table, or a generator code left in a tile.
bool saved_tile_ok(int32_t id) { return id == 0 || id < num_tile_definitions || id >= first_spawn_code; }
bool saved_prop_ok(int32_t prop) { return prop == 0 || prop == saved_prop_none || prop < num_prop_definitions; }

// Decodes the six streams of one row into dungeon_load_rows and checks their ids; the bytes
// consumed, or invalid_id after an assertion.
uint32_t decode_row(uint32_t world_id, const uint8_t *src, uint32_t avail) {
  uint32_t used = 0;
  for (int32_t stream = 0; stream < num_row_streams; stream++) {
    // The streams follow each other without gaps, so each one's size gives the start of the next.
    // No stream can report more bytes than it was offered, which keeps avail - used from wrapping.
    uint32_t size = decompress_dungeon_line(world_id, dungeon_load_rows[stream], src + used, avail - used);
    if (!KVT_ASSERT_TEXT(size != invalid_id, "size != invalid_id")) return invalid_id;
    used += size;
  }
  for (int32_t x = 0; x < irlg_width; x++) {
    // Only ids are checked, since they have to name table rows; any value of the flag streams 4
    // and 5 is accepted.
    for (int32_t layer = 0; layer < num_tile_layers; layer++)
      if (!KVT_ASSERT_TEXT(saved_tile_ok(dungeon_load_rows[layer][x]), "tile < num_tile_definitions"))
        return invalid_id;
    if (!KVT_ASSERT_TEXT(saved_prop_ok(dungeon_load_rows[3][x]), "prop < num_prop_definitions")) return invalid_id;
  }
  return used;
}

bool available(uint32_t size, uint32_t pos, uint64_t need) {
  // The position is tested first so the subtraction cannot wrap, and need is 64 bits wide so a
  // large count times a record size does not overflow. With size 100 and pos 90, a need of 10
  // passes and 11 fails.
  return KVT_ASSERT_TEXT(pos <= size && need <= (uint64_t)(size - pos), "load_size");
}

bool check_timed_words(const uint8_t *data, uint32_t rows) {
  for (uint32_t i = 0; i < rows * irlg_width; i++) {
    uint32_t word = read_u32(data + 4 * i);
    // A low half of 0 means no timed tile, and the high half is then ignored; in 0x00050003 the id
    // to check is 5.
    if ((word & 0xFFFF) == 0) continue;
    if (!KVT_ASSERT_TEXT(saved_tile_ok((int32_t)(word >> 16)), "timed tile < num_tile_definitions")) return false;
  }
  return true;
}

bool check_room(const dungeon_save_room &r) {
  // Taken in 64 bits, since extreme values of x0 and x1 would overflow 32. Columns are checked by
  // their distance alone, so x0 itself may lie outside the row.
  int64_t width = (int64_t)r.x1 - r.x0;
  return KVT_ASSERT_TEXT(r.y0 >= 0, "dungeon_rooms[r].bounds.ul.y >= 0") &&
         KVT_ASSERT_TEXT(r.y0 < irlg_height, "dungeon_rooms[r].bounds.ul.y < irlg_height") &&
         KVT_ASSERT_TEXT(r.y1 >= 0, "dungeon_rooms[r].bounds.lr.y >= 0") &&
         KVT_ASSERT_TEXT(r.y1 < irlg_height, "dungeon_rooms[r].bounds.lr.y < irlg_height") &&
         KVT_ASSERT_TEXT(width >= 0 && width <= irlg_width, "x1 - x0 <= irlg_width") &&
         KVT_ASSERT_TEXT(r.world < (uint32_t)num_worlds, "dungeon_rooms[r].world < num_worlds") &&
         KVT_ASSERT_TEXT(r.num_monster_locations >= 0, "dungeon_rooms[r].num_monster_locations >= 0") &&
         KVT_ASSERT_TEXT(r.num_monster_locations <= max_monster_locations,
                         "dungeon_rooms[r].num_monster_locations <= max_monster_locations");
}

// The place of each part of a block after its tile data.
struct block_tail {
  uint32_t timed;  // offset of the timed words
  row_range timed_rows;
  uint32_t globals;  // offset of the globals block
  uint32_t rooms;    // offset of the room records (valid when rooms are read)
};

bool check_globals(const dungeon_save_globals &g, int32_t mode) {
  if (!KVT_ASSERT_TEXT(g.num_rooms >= 0 && g.num_rooms < max_rooms, "rlg_data.num_rooms < max_rooms")) return false;
  // Each mode checks just the corruption fields apply_globals will take in it: the state is left
  // out for a town block and the edges for a world block whose town is kept.
  if (mode != dungeon_load_mode_town &&
      !(KVT_ASSERT(g.corruption_state >= 0) && KVT_ASSERT(g.corruption_state <= corrupt_state_stop)))
    return false;
  if (mode != dungeon_load_mode_world_town &&
      !(KVT_ASSERT(g.corruption_left >= 0) && KVT_ASSERT(g.corruption_left < irlg_width) &&
        KVT_ASSERT(g.corruption_right >= 0) && KVT_ASSERT(g.corruption_right < irlg_width)))
    return false;
  return true;
}

// Checks timed words, globals and rooms starting at offset pos of the block; expected_streams is
// the row streams' length the globals must name (invalid_id: not compared, older blocks).
bool check_tail(const uint8_t *data, uint32_t size, uint32_t pos, row_range timed_rows, int32_t mode,
                uint32_t expected_streams, block_tail *tail) {
  uint32_t rows = (uint32_t)(timed_rows.end - timed_rows.first);
  if (!available(size, pos, (uint64_t)rows * timed_row_bytes)) return false;
  if (!check_timed_words(data + pos, rows)) return false;
  tail->timed = pos;
  tail->timed_rows = timed_rows;
  pos += rows * timed_row_bytes;
  if (!available(size, pos, sizeof(dungeon_save_globals))) return false;
  dungeon_save_globals g;
  // Copied out instead of read in place: compressed streams are whole 16-bit words, so the offset
  // need not suit the struct's alignment.
  std::memcpy(&g, data + pos, sizeof g);
  if (!check_globals(g, mode)) return false;
  if (expected_streams != invalid_id &&
      !KVT_ASSERT_TEXT(g.stream_bytes == expected_streams, "stream_bytes == compressed_size"))
    return false;
  tail->globals = pos;
  pos += sizeof g;
  tail->rooms = pos;
  // A town block ends with its globals, so tail->rooms is not used in that mode.
  if (mode == dungeon_load_mode_town || g.num_rooms == 0) return true;
  if (!available(size, pos, (uint64_t)g.num_rooms * sizeof(dungeon_save_room))) return false;
  for (int32_t r = 0; r < g.num_rooms; r++) {
    dungeon_save_room room;
    std::memcpy(&room, data + pos + r * sizeof room, sizeof room);
    if (!check_room(room)) return false;
  }
  return true;
}

// Checks a compressed world block; the streams' end in *streams_end.
bool check_compressed(const uint8_t *data, uint32_t size, int32_t mode, bool secret_surface, block_tail *tail) {
  bool town_kept = mode == dungeon_load_mode_world_town;
  uint32_t pos = 0;
  for (uint32_t w = 0; w < (uint32_t)num_worlds; w++) {
    row_range rows = saved_rows(w, town_kept, secret_surface);
    for (int32_t y = rows.first; y < rows.end; y++) {
      // Decoded here for the checks alone; the next row overwrites the values, and apply_rows
      // decodes them a second time once the whole block has passed.
      uint32_t n = decode_row(w, data + pos, size - pos);
      if (n == invalid_id) return false;
      pos += n;
    }
  }
  // pos is passed twice: as the start of the timed words and as the stream length that the globals
  // must repeat.
  return check_tail(data, size, pos, saved_rows(world_main, town_kept, false), mode, pos, tail);
}

// An old 12-byte tile record's ids: below 150 and rows of the loaded table.
bool old_tile_ids_ok(const dungeon_old_tile &t, bool codes_allowed) {
  const uint16_t ids[3] = {t.foreground_tile, t.background_tile, t.farback_tile};
  for (uint16_t id : ids) {
    if (id >= num_rlg_tiles) {
      if (codes_allowed) continue;  // read as 0
      return KVT_ASSERT_TEXT(false, "dload->foreground_tile < num_rlg_tiles");
    }
    if (!KVT_ASSERT_TEXT(saved_tile_ok(id), "tile < num_tile_definitions")) return false;
  }
  return true;
}

// Checks an old block of 12-byte tile records (worlds 0 and 1, rows 0..rows-1).
bool check_old(const uint8_t *data, uint32_t size, int32_t rows, bool codes_allowed, bool late_fields,
               block_tail *tail) {
  uint64_t tiles = (uint64_t)2 * rows * irlg_width;
  if (!available(size, 0, tiles * old_tile_record_bytes)) return false;
  for (uint64_t i = 0; i < tiles; i++) {
    dungeon_old_tile t;
    std::memcpy(&t, data + i * old_tile_record_bytes, sizeof t);
    if (!old_tile_ids_ok(t, codes_allowed)) return false;
  }
  (void)late_fields;
  return check_tail(data, size, (uint32_t)(tiles * old_tile_record_bytes), {0, rows}, dungeon_load_mode_world,
                    invalid_id, tail);
}

bool check_oldest(const uint8_t *data, uint32_t size) {
  // The tiles of this block are not looked at; the globals lie behind a fixed-size tile area, and
  // only the fields apply_oldest uses are checked.
  if (!available(size, (uint32_t)old_tile_area_bytes, sizeof(dungeon_save_globals))) return false;
  dungeon_save_globals g;
  std::memcpy(&g, data + old_tile_area_bytes, sizeof g);
  return KVT_ASSERT_TEXT(g.num_rooms >= 0 && g.num_rooms < max_rooms, "rlg_data.num_rooms < max_rooms") &&
         KVT_ASSERT(g.corruption_state >= 0) && KVT_ASSERT(g.corruption_state <= corrupt_state_stop);
}

// ---- reading: writing the worlds ----------------------------------------------------------------

void init_air_rows(uint32_t world_id, int32_t first, int32_t end) {
  for (int32_t y = first; y < end; y++)
    for (int32_t x = 0; x < irlg_width; x++) dungeon_init_location(world_id, x, y, 0, 0, 0, true);
}

// Writes one decoded row (dungeon_load_rows) into tiles.
void apply_row(uint32_t world_id, int32_t y) {
  for (int32_t x = 0; x < irlg_width; x++) {
    dungeon_init_location(world_id, x, y, dungeon_load_rows[0][x], dungeon_load_rows[1][x], dungeon_load_rows[2][x],
                          true);
    dungeon_location &loc = world_list[world_id].dungeon[y][x];
    // Flags and prop are stored after dungeon_init_location, so the saved values are the ones that
    // remain. The halves 0x0005 and 0x8003 become 0x00058003 again.
    loc.flags = (uint32_t)dungeon_load_rows[4][x] << 16 | (uint32_t)dungeon_load_rows[5][x];
    loc.prop = dungeon_load_rows[3][x] == saved_prop_none ? -1 : dungeon_load_rows[3][x];
  }
}

// Decodes and writes the saved rows of a world (already checked); returns the bytes used.
uint32_t apply_rows(uint32_t world_id, const uint8_t *data, uint32_t size, row_range rows) {
  uint32_t pos = 0;
  for (int32_t y = rows.first; y < rows.end; y++) {
    // The size is added without a test for invalid_id, so the same bytes and range must have
    // passed decode_row before.
    pos += decode_row(world_id, data + pos, size - pos);
    apply_row(world_id, y);
  }
  return pos;
}

void apply_timed_words(const uint8_t *data, row_range rows) {
  world_data &world = world_list[world_main];
  for (int32_t y = rows.first; y < rows.end; y++)
    for (int32_t x = 0; x < irlg_width; x++) {
      dungeon_location &loc = world.dungeon[y][x];
      uint32_t word = read_u32(data + 4 * ((size_t)(y - rows.first) * irlg_width + x));
      if ((word & 0xFFFF) == 0) {
        loc.timed_tile = 0;
        // A foreground tile 72 that has no timed word becomes the default dirt of its zone, and
        // its hps are set again for the new id; row 700 lies in zone 700 / 320 = 2.
        if (loc.tile[tile_layer_fore] == tile_timed_id) {
          loc.tile[tile_layer_fore] = zone_default_dirt[y / zone_height];
          tile_set_hps(world_main, x, y, tile_layer_fore);
        }
        continue;
      }
      loc.timed_tile = word;
      // Puts the tile at the head of the world's timed list. Old links must have been cleared
      // beforehand, or a tile could be linked twice and close a loop.
      loc.timed_next = world.timed_list;
      world.timed_list = &loc;
    }
}

// Globals by mode; fields from 0x2A4 on only with late_fields (blocks of data version 5 on).
void apply_globals(const dungeon_save_globals &g, int32_t mode, bool late_fields) {
  // A world block with its town sets both switches, so it takes both groups; the other two modes
  // take one group each.
  bool with_town = mode != dungeon_load_mode_world_town;
  bool with_world = mode != dungeon_load_mode_town;
  if (with_town) {
    rlg_data.worlds[world_main].start_x = g.start_x;
    rlg_data.worlds[world_main].start_y = g.start_y;
  }
  // Taken in every mode. A town block holds 0 here, so the world block has to be loaded after it
  // for the room count to stand.
  rlg_data.num_rooms = g.num_rooms;
  if (with_world) {
    corruption_timer = g.corruption_timer;
    corruption_state = g.corruption_state;
  }
  if (with_town) {
    corruption_left = g.corruption_left;
    std::memcpy(corruption_columns, g.corruption_columns, sizeof corruption_columns);
    corruption_right = g.corruption_right;
    corruption_centre = g.corruption_centre;
    corruption_spawn_location = g.corruption_spawn_location;
    world_average_depth[world_main] = g.average_depth_0;
  }
  if (with_world) {
    invaders_left = g.invaders_left;
    world_average_depth[world_secret] = g.average_depth_1;
    std::memcpy(portal_locations, g.portal_locations, sizeof portal_locations);
  }
  if (!late_fields) return;
  if (with_world) {
    world_average_depth[world_badlands] = g.average_depth_2;
    world_deepest_ground[world_badlands] = g.deepest_ground_2;
    map_boss_location = g.map_boss_location;
    map_boss_class = g.map_boss_class;
    map_boss_room_id = g.map_boss_room_id;
  }
  dungeon_load_stream_bytes = g.stream_bytes;
}

void apply_rooms(const uint8_t *data, int32_t num_rooms) {
  for (int32_t r = 0; r < num_rooms; r++) {
    dungeon_save_room s;
    std::memcpy(&s, data + (size_t)r * sizeof s, sizeof s);
    dungeon_room &room = dungeon_rooms[r];
    room.flags = s.flags;
    room.world = s.world;
    room.bounds = ibox{{s.x0, s.y0}, {s.x1, s.y1}};
    room.monsters = s.monsters;
    room.chest_location = s.chest_location;
    room.boss_exit = s.boss_exit;
    room.num_monster_locations = s.num_monster_locations;
    // Slots past the saved count are zeroed, so nothing from the room that used this entry before
    // remains.
    for (int32_t i = 0; i < max_monster_locations; i++)
      room.monster_locations[i] = i < s.num_monster_locations ? s.monster_locations[i] : ivector2d{0, 0};
    // Room ids are not part of the tile streams; they are put back on the tiles from the room's
    // bounds, with the record's index as the id.
    dungeon_set_room_id(room.world, room.bounds, (uint32_t)r);
  }
}

// Writes a checked tail: timed words, globals and (unless the town) rooms.
void apply_tail(const uint8_t *data, const block_tail &tail, int32_t mode, bool late_fields) {
  apply_timed_words(data + tail.timed, tail.timed_rows);
  dungeon_save_globals g;
  std::memcpy(&g, data + tail.globals, sizeof g);
  apply_globals(g, mode, late_fields);
  if (mode != dungeon_load_mode_town) apply_rooms(data + tail.rooms, g.num_rooms);
}

// One old 12-byte record into a tile, with the conversion of tiles that became plain dirt.
void apply_old_tile(uint32_t world_id, int32_t x, int32_t y, const dungeon_old_tile &t, uint32_t flags_mask) {
  int32_t ids[3] = {t.foreground_tile, t.background_tile, t.farback_tile};
  // Ids outside the old table are reported and become empty before the table lookup below.
  for (int32_t &id : ids)
    if (!KVT_ASSERT_TEXT(id < num_rlg_tiles, "dload->foreground_tile < num_rlg_tiles")) id = 0;
  int32_t prop = 0;
  const tile_definition_data *row = tile_definition_get(ids[0]);
  // A foreground tile whose table row names a dig_prop is replaced by its zone's default dirt with
  // that prop on it; other tiles get prop 0. With a bad zone the id stays but the prop is still
  // set.
  if (row && row->dig_prop != -1) {
    int32_t zone = row->dirt_zone;
    if (KVT_ASSERT(zone >= 0 && zone < num_zones)) ids[0] = zone_default_dirt[zone];
    prop = row->dig_prop;
  }
  dungeon_init_location(world_id, x, y, ids[0], ids[1], ids[2], true);
  dungeon_location &loc = world_list[world_id].dungeon[y][x];
  loc.flags = t.flags & flags_mask;
  loc.prop = prop;
}

void apply_old_tiles(const uint8_t *data, int32_t rows, uint32_t flags_mask) {
  // Runs on across both worlds without a reset, since the records lie world by world, row by row.
  // With 1000 rows, column 3 of row 2 in world 1 is record (1000 + 2) * 512 + 3 = 513027.
  size_t i = 0;
  for (uint32_t w = 0; w < 2; w++)
    for (int32_t y = 0; y < rows; y++)
      for (int32_t x = 0; x < irlg_width; x++, i++) {
        dungeon_old_tile t;
        std::memcpy(&t, data + i * old_tile_record_bytes, sizeof t);
        apply_old_tile(w, x, y, t, flags_mask);
      }
}

// Goes over the finished tiles, because surround flags depend on neighbouring tiles; the third
// world is left out, as the old tile records do not carry it.
void recalc_worlds_0_1() {
  for (uint32_t w = 0; w < 2; w++)
    for (int32_t y = 0; y < irlg_height; y++)
      for (int32_t x = 0; x < irlg_width; x++) {
        dungeon_calc_dirt_overlay(w, x, y);
        calculate_surround_flags(w, x, y, tile_layer_fore);
        calculate_surround_flags(w, x, y, tile_layer_back);
      }
}

void apply_v4(const uint8_t *data, const block_tail &tail) {
  apply_old_tiles(data, old_rows_v4, flags_mask_v4);
  // Passes false for the late fields, which is why this path does not go through
  // dungeon_load_all_else, where they are taken in.
  apply_tail(data, tail, dungeon_load_mode_world, false);
  version_upgrade_flags.rebuild_world = false;
  version_upgrade_flags.remake_world = true;
  version_upgrade_flags.create_badlands = false;
}

void apply_compressed_rows(const uint8_t *data, uint32_t size, int32_t mode, bool secret_surface) {
  bool town_kept = mode == dungeon_load_mode_world_town;
  uint32_t pos = 0;
  for (uint32_t w = 0; w < (uint32_t)num_worlds; w++) {
    row_range rows = saved_rows(w, town_kept, secret_surface);
    // Without its surface in the block, the secret world's rows above the first saved one are
    // filled with air; with it, the range is empty.
    if (w == world_secret) init_air_rows(w, 0, rows.first);
    pos += apply_rows(w, data + pos, size - pos, rows);
    // Fills the badlands below their saved rows; the other two worlds are saved to the last row,
    // so nothing happens for them.
    init_air_rows(w, rows.end, irlg_height);
  }
}

// The rest of a checked block from its timed words on, through the shared reader. Its checks
// passed with the whole block's (check_tail), so it does not refuse here.
bool load_checked_tail(const uint8_t *data, uint32_t size, const block_tail &tail, int32_t mode) {
  // The timed words become offset 0 of a shorter block, and dungeon_load_all_else checks the tail
  // again before it applies it.
  return dungeon_load_all_else(data + tail.timed, size - tail.timed, mode);
}

// Every reader checks its whole block before it changes anything; then the links of the rows it
// writes are cleared (all three worlds, the main world from row 320 when the town stays).
void clear_block_links(bool town_kept) { dungeon_clear_world(town_kept ? zone_height : 0, irlg_height); }

void apply_oldest(const uint8_t *data) {
  // Only the main world is turned to air, and of the globals just the room count and the
  // corruption state are taken; rebuild_world is then set.
  init_air_rows(world_main, 0, irlg_height);
  dungeon_save_globals g;
  std::memcpy(&g, data + old_tile_area_bytes, sizeof g);
  rlg_data.num_rooms = g.num_rooms;
  corruption_state = g.corruption_state;
  version_upgrade_flags.rebuild_world = true;
  version_upgrade_flags.remake_world = false;
  version_upgrade_flags.create_badlands = false;
}

bool worlds_ready() { return KVT_ASSERT_TEXT(world_list != nullptr, "world_list"); }

// ---- town ---------------------------------------------------------------------------------------

constexpr row_range town_rows{0, zone_height};

// A timed tile left in the town is settled at once into plain solid dirt.
void settle_town_timed_tile(int32_t x, int32_t y) {
  dungeon_location &loc = world_list[world_main].dungeon[y][x];
  loc.tile[tile_layer_fore] = 1;
  // Replaces all flags at once, so the tile has to be marked as mapped after this line, not before
  // it.
  loc.flags = dbits_collide;
  tile_set_hps(world_main, x, y, tile_layer_fore);
  dungeon_set_mapped(world_main, x, y, true);
  loc.liquid_level = 0;
  dungeon_calc_surrounding_dirt(world_main, x, y);
  check_dirt_to_grass(world_main, x, y, tile_layer_fore);
  if (y + 1 < irlg_height) {
    dungeon_location &below = world_list[world_main].dungeon[y + 1][x];
    // Grass that now lies under solid dirt becomes dirt itself.
    if (tile_is_grass(below.tile[tile_layer_fore])) below.tile[tile_layer_fore] = 1;
  }
  // The change affects the surround flags of the neighbours as well. Columns wrap, so x = 0
  // reaches column 511, while rows outside the world are skipped.
  for (int32_t dy = -1; dy <= 1; dy++)
    for (int32_t dx = -1; dx <= 1; dx++)
      if (y + dy >= 0 && y + dy < irlg_height)
        calculate_surround_flags(world_main, (x + dx) & (irlg_width - 1), y + dy, tile_layer_fore);
}

}  // namespace

// ---- rows ---------------------------------------------------------------------------------------

namespace {

struct word_out {
  uint16_t words[max_out_data_size_words];
  uint32_t size;
};

bool emit_literal(word_out &o, const uint16_t *values, int32_t len) {
  if (len == 0) return true;
  if (!KVT_ASSERT_TEXT(len > 0, "len > 0") || !KVT_ASSERT_TEXT(len <= irlg_width, "copy_len <= irlg_width"))
    return false;
  if (!KVT_ASSERT_TEXT(o.size + len + 1 < (uint32_t)max_out_data_size_words,
                       "( out_size + copy_len + 1 ) < max_out_data_size_words"))
    return false;
  // Lengths are stored less one, so a full row of 512 is kept as 511; the decoder adds the one
  // back.
  o.words[o.size++] = (uint16_t)(control_word_literal | (len - 1));
  for (int32_t i = 0; i < len; i++) o.words[o.size++] = values[i];
  return true;
}

bool emit_run(word_out &o, uint16_t kind, int32_t len, const uint16_t *value) {
  if (!KVT_ASSERT_TEXT(len > 0 && len <= irlg_width, "len <= irlg_width")) return false;
  // Zeros need just the control word; a repeat is followed by its value.
  uint32_t need = value ? 2 : 1;
  if (!KVT_ASSERT_TEXT(o.size + need < (uint32_t)max_out_data_size_words, "( out_size + 1 ) < max_out_data_size_words"))
    return false;
  o.words[o.size++] = (uint16_t)(kind | (len - 1));
  if (value) o.words[o.size++] = *value;
  return true;
}

// Splits one run of non-zero values into repeats (3 or more equal values) and literals.
bool emit_non_zero(word_out &o, const uint16_t *row, int32_t start, int32_t end) {
  // The values 7 7 7 7 5 6 6 become a repeat of four 7s and one literal of 5 6 6, six words in
  // all.
  int32_t literal_start = start, literal_len = 0;
  for (int32_t j = start; j < end;) {
    int32_t r = 1;
    while (j + r < end && row[j + r] == row[j]) r++;
    // A repeat takes two words, so a pair gains nothing over being left in the literal and could
    // split it in two.
    if (r >= 3) {
      if (!emit_literal(o, row + literal_start, literal_len) || !emit_run(o, control_word_repeat, r, &row[j]))
        return false;
      literal_len = 0;
    } else {
      if (literal_len == 0) literal_start = j;
      literal_len += r;
    }
    j += r;
  }
  return emit_literal(o, row + literal_start, literal_len);
}

}  // namespace

uint32_t compress_dungeon_data(uint8_t *out, uint32_t capacity) {
  if (!KVT_ASSERT_TEXT(out != nullptr, "save_memory")) return invalid_id;
  word_out o;
  o.size = 0;
  const uint16_t *row = dungeon_save_row;
  for (int32_t i = 0; i < irlg_width;) {
    int32_t end = i;
    bool zeros = row[i] == 0;
    while (end < irlg_width && (row[end] == 0) == zeros) end++;
    bool ok = zeros ? emit_run(o, control_word_zeros, end - i, nullptr) : emit_non_zero(o, row, i, end);
    if (!ok) return invalid_id;
    i = end;
  }
  uint32_t bytes = o.size * 2;
  // The row is built in a local buffer, so out is left untouched when a check fails.
  if (!KVT_ASSERT_TEXT(bytes <= capacity, "dsave + line_size <= save_memory_end")) return invalid_id;
  std::memcpy(out, o.words, bytes);
  return bytes;
}

uint32_t decompress_dungeon_line(uint32_t world_id, int32_t *out, const uint8_t *src, uint32_t avail) {
  if (!KVT_ASSERT(world_id < (uint32_t)num_worlds)) return invalid_id;
  if (!KVT_ASSERT(src) || !KVT_ASSERT(out)) return invalid_id;
  uint32_t pos = 0, xx = 0;
  while (xx < (uint32_t)irlg_width) {
    // pos grows only after its bytes have been checked, so avail - pos cannot wrap.
    if (!KVT_ASSERT_TEXT(avail - pos >= 2, "src < load_end")) return invalid_id;
    uint16_t ctrl = read_u16(src + pos);
    pos += 2;
    uint16_t kind = ctrl & control_word_kind;
    uint32_t n = (uint32_t)(ctrl & control_word_count) + 1;
    if (!KVT_ASSERT_TEXT(kind != control_word_jump, "ctrl == control_word_jump")) return invalid_id;
    // A run may not cross the row's end, so the loop finishes at exactly irlg_width values and out
    // is not overrun.
    if (!KVT_ASSERT_TEXT(xx + n <= (uint32_t)irlg_width, "xx == irlg_width")) return invalid_id;
    uint32_t words = kind == control_word_literal ? n : kind == control_word_repeat ? 1 : 0;
    if (!KVT_ASSERT_TEXT(avail - pos >= 2 * words, "src < load_end")) return invalid_id;
    for (uint32_t i = 0; i < n; i++) {
      uint16_t v = kind == control_word_zeros ? 0 : read_u16(src + pos + (kind == control_word_literal ? 2 * i : 0));
      out[xx++] = v;
    }
    pos += 2 * words;
  }
  return pos;
}

// ---- the world block ----------------------------------------------------------------------------

uint32_t dungeon_save(uint8_t *buffer, uint32_t capacity, bool town_kept, bool secret_surface) {
  if (!KVT_ASSERT_TEXT(buffer != nullptr, "save_memory") || !worlds_ready()) return 0;
  // The same limit the readers test, so a block with a count they would refuse is not written.
  if (!KVT_ASSERT_TEXT(rlg_data.num_rooms >= 0 && rlg_data.num_rooms < max_rooms, "rlg_data.num_rooms < max_rooms"))
    return 0;
  block_writer w{buffer, capacity, 0};
  for (uint32_t world = 0; world < (uint32_t)num_worlds; world++)
    if (!write_rows(w, world, saved_rows(world, town_kept, secret_surface))) return 0;
  // The length so far goes into the globals, where the loader compares it with the bytes it
  // decoded.
  uint32_t streams = w.used;
  if (!write_timed_words(w, saved_rows(world_main, town_kept, false))) return 0;
  dungeon_save_globals g = world_globals(streams);
  if (!put(w, &g, sizeof g)) return 0;
  // Rooms come last, because a reader learns their number from the globals before them.
  for (int32_t r = 0; r < rlg_data.num_rooms; r++) {
    dungeon_save_room room = save_room(dungeon_rooms[r]);
    if (!put(w, &room, sizeof room)) return 0;
  }
  return w.used;
}

int32_t dungeon_save_take_out_previews(unit **players) {
  // Every client's previews stand in the world (a network partner's too), so all are taken out,
  // each player once.
  int32_t n = 0;
  for (int32_t c = 0; c < max_clients; c++) {
    unit *p = client[c].player_id == invalid_id ? nullptr : unit_from_id(client[c].player_id);
    // Two clients may name the same player; the search through the entries so far keeps that
    // player from being prepared twice. The array needs space for max_clients entries.
    if (!p || p->unit_type != unit_type_player || std::find(players, players + n, p) != players + n) continue;
    players[n++] = p;
    dungeon_selected_prepare_for_save(p);
  }
  return n;
}

void dungeon_save_put_back_previews(unit *const *players, int32_t count) {
  for (int32_t i = 0; i < count; i++) dungeon_selected_done_with_save(players[i]);
}

bool dungeon_load_v4(const uint8_t *data, uint32_t size, bool town_kept) {
  block_tail tail;
  if (!KVT_ASSERT_TEXT(data != nullptr, "load_data") || !worlds_ready()) return false;
  if (!check_old(data, size, old_rows_v4, false, false, &tail)) return false;
  clear_block_links(town_kept);
  apply_v4(data, tail);
  return true;
}

bool dungeon_load_v7(const uint8_t *data, uint32_t size, bool town_kept) {
  block_tail tail;
  if (!KVT_ASSERT_TEXT(data != nullptr, "load_data") || !worlds_ready()) return false;
  if (!check_old(data, size, irlg_height, true, true, &tail)) return false;
  clear_block_links(town_kept);
  apply_old_tiles(data, irlg_height, flags_mask_v7);
  if (!load_checked_tail(data, size, tail, dungeon_load_mode_world)) return false;
  recalc_worlds_0_1();
  version_upgrade_flags.rebuild_world = false;
  version_upgrade_flags.remake_world = false;
  version_upgrade_flags.create_badlands = true;
  return true;
}

bool dungeon_load_compressed(const uint8_t *data, uint32_t size, int32_t mode, bool secret_surface) {
  block_tail tail;
  if (!KVT_ASSERT_TEXT(data != nullptr, "load_data") || !worlds_ready()) return false;
  // Town blocks are refused here; dungeon_town_load reads those.
  if (!KVT_ASSERT(mode == dungeon_load_mode_world || mode == dungeon_load_mode_world_town)) return false;
  if (!check_compressed(data, size, mode, secret_surface, &tail)) return false;
  clear_block_links(mode == dungeon_load_mode_world_town);
  apply_compressed_rows(data, size, mode, secret_surface);
  if (!load_checked_tail(data, size, tail, mode)) return false;
  // Has to follow all rows, since the flags of a tile depend on its neighbours.
  dungeon_recalc_all_surround_flags(num_worlds);
  version_upgrade_flags.rebuild_world = false;
  version_upgrade_flags.remake_world = false;
  version_upgrade_flags.create_badlands = false;
  return true;
}

bool dungeon_load_all_else(const uint8_t *data, uint32_t size, int32_t mode) {
  if (!KVT_ASSERT_TEXT(data != nullptr, "load_data") || !worlds_ready()) return false;
  if (!KVT_ASSERT(mode >= dungeon_load_mode_world && mode <= dungeon_load_mode_world_town)) return false;
  // The rows must be the ones whose timed words were written, or the globals would be looked for
  // at the wrong offset.
  row_range rows = mode == dungeon_load_mode_world  ? row_range{0, irlg_height}
                   : mode == dungeon_load_mode_town ? town_rows
                                                    : row_range{zone_height, irlg_height};
  block_tail tail;
  // The streams are not part of this data, so their length cannot be compared and invalid_id is
  // passed.
  if (!check_tail(data, size, 0, rows, mode, invalid_id, &tail)) return false;
  apply_tail(data, tail, mode, true);
  return true;
}

bool dungeon_load_v5(const uint8_t *data, uint32_t size, int32_t version, bool town_kept, bool secret_surface) {
  if (!KVT_ASSERT_TEXT(data != nullptr, "load_data") || !worlds_ready()) return false;
  bool ok;
  // Versions up to 2 yield just the room count and the corruption state, 3 and 4 go to the v4
  // reader, 5 to 7 to the v7 reader and later ones to the compressed one.
  if (version <= 2) {
    ok = check_oldest(data, size);
    if (ok) {
      clear_block_links(town_kept);
      apply_oldest(data);
    }
  } else if (version <= 4) {
    ok = dungeon_load_v4(data, size, town_kept);
  } else if (version <= 7) {
    ok = dungeon_load_v7(data, size, town_kept);
  } else {
    ok = dungeon_load_compressed(data, size, town_kept ? dungeon_load_mode_world_town : dungeon_load_mode_world,
                                 secret_surface);
  }
  if (!ok) return false;
  // Reached only after a successful load. The old flesh ids are converted before the row models
  // are made.
  dungeon_upgrade_flesh_tiles();
  dungeon_create_row_models();
  return true;
}

// ---- the town block -----------------------------------------------------------------------------

uint32_t dungeon_town_save(uint8_t *buffer, uint32_t capacity) {
  if (!KVT_ASSERT_TEXT(buffer != nullptr, "save_memory") || !worlds_ready()) return 0;
  block_writer w{buffer, capacity, 0};
  if (!write_rows(w, world_main, town_rows)) return 0;
  uint32_t streams = w.used;
  if (!write_timed_words(w, town_rows)) return 0;
  dungeon_save_globals g = town_globals(streams);
  if (!put(w, &g, sizeof g)) return 0;
  return w.used;
}

bool dungeon_town_load(const uint8_t *data, uint32_t size) {
  if (!KVT_ASSERT_TEXT(data != nullptr, "load_data") || !worlds_ready()) return false;
  uint32_t pos = 0;
  // First pass: decodes each row for its checks and to find where the streams end; no tile is
  // touched until check_tail has passed too.
  for (int32_t y = town_rows.first; y < town_rows.end; y++) {
    uint32_t n = decode_row(world_main, data + pos, size - pos);
    if (n == invalid_id) return false;
    pos += n;
  }
  block_tail tail;
  if (!check_tail(data, size, pos, town_rows, dungeon_load_mode_town, pos, &tail)) return false;
  // Links: the town's rows and every row of the other worlds.
  dungeon_clear_world(0, zone_height);
  apply_rows(world_main, data, size, town_rows);
  // Starts after all town rows are in place, because settling a tile can change the row below, and
  // a later row write would undo that.
  for (int32_t y = town_rows.first; y < town_rows.end; y++)
    for (int32_t x = 0; x < irlg_width; x++)
      if (world_list[world_main].dungeon[y][x].tile[tile_layer_fore] == tile_timed_id) settle_town_timed_tile(x, y);
  return load_checked_tail(data, size, tail, dungeon_load_mode_town);
}

// ---- recomputation ------------------------------------------------------------------------------

void dungeon_recalc_all_surround_flags(int32_t num) {
  if (!worlds_ready()) return;
  for (uint32_t w = 0; w < (uint32_t)num && w < (uint32_t)num_worlds; w++)
    for (int32_t y = 0; y < irlg_height; y++)
      for (int32_t x = 0; x < irlg_width; x++) {
        dungeon_calc_dirt_overlay(w, x, y);
        calculate_surround_flags(w, x, y, tile_layer_fore);
        calculate_surround_flags(w, x, y, tile_layer_back);
      }
}

void dungeon_upgrade_flesh_tiles() {
  if (!worlds_ready()) return;
  // Covers the main world's town rows alone, in all tile layers.
  for (int32_t y = 0; y < zone_height; y++)
    for (int32_t x = 0; x < irlg_width; x++)
      for (int32_t layer = 0; layer < num_tile_layers; layer++) {
        int32_t &id = world_list[world_main].dungeon[y][x].tile[layer];
        if (id != old_flesh && id != old_flesh_deep) continue;
        id = id == old_flesh ? tile_flesh : tile_flesh_deep;
        tile_set_hps(world_main, x, y, layer);
      }
}

void dungeon_rebuild_map() {
  if (!worlds_ready()) return;
  constexpr int32_t tile_always_mapped = 116;
  for (uint32_t w = 0; w < (uint32_t)num_worlds; w++)
    for (int32_t y = 0; y < irlg_height; y++) {
      for (int32_t x = 0; x < irlg_width; x++) {
        const dungeon_location &loc = world_list[w].dungeon[y][x];
        // Called even where the mapped bit is already set, because apply_row and apply_old_tile
        // write that bit straight into the flags without this call.
        if ((loc.flags & dbits_mapped) || loc.tile[tile_layer_fore] == tile_always_mapped)
          dungeon_set_mapped(w, x, y, true);
      }
      ui_process_map(false, false);
    }
  // Objects of both lists are checked after the tiles, and one more ui_process_map follows them.
  for (unit *list : {object_active_list, object_inactive_list})
    for (unit *o = list; o; o = o->type_next) check_map_drawing(o);
  ui_process_map(false, false);
}
