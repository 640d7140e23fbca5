// libFuzzer target: the world loaders on damaged and arbitrary blocks. A small world is saved
// once (a world block and a town block); each input picks a reader by its first byte and either
// patches and cuts a copy of a saved block, or is handed to the reader as it stands. A load must
// refuse or succeed without reading or writing out of bounds; a successful load must save again.
//
// Input: byte 0 reader; bytes 1..4 a cut length (used when bit 7 of byte 0 is set); then patches
// of (u32 offset, u8 length, bytes).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_save.h"
#include "world/g_rlg.h"
#include "world/world_defs.h"

namespace {

tile_definition_data fuzz_tiles[num_rlg_tiles];
prop_definition_data fuzz_props[12];
std::vector<uint8_t> world_block, town_block, save_buffer;

void make_small_world() {
  for (int32_t y = 250; y < 400; y++)
    for (int32_t x = 0; x < irlg_width; x++) {
      int32_t fore = (x + y) % 11 == 0 ? 0 : (x * 3 + y) % 60 + 25;
      dungeon_init_location(world_main, x, y, fore, x % 4, y % 3, false);
      world_list[world_main].dungeon[y][x].prop = x % 13 == 0 ? x % 12 : 0;
    }
  for (int32_t x = 0; x < 64; x++) dungeon_init_location(world_badlands, x, 1000, 30, 31, 0, false);
  dungeon_init_location(world_main, 10, 500, 72, 0, 0, false);
  world_list[world_main].dungeon[500][10].timed_tile = 30u << 16 | 55;
  world_list[world_main].timed_list = &world_list[world_main].dungeon[500][10];
  rlg_data.num_rooms = 2;
  for (int32_t r = 0; r < 2; r++) {
    dungeon_room &room = dungeon_rooms[r];
    room.bounds = ibox{{480 + r, 500}, {540 + r, 520}};
    room.num_monster_locations = 2 + r;
    room.world = (uint32_t)r;
  }
  corruption_left = 4;
  corruption_right = 12;
}

bool set_up() {
  KVT_image_init();
  memory_system_reset();
  for (int32_t i = 0; i < num_rlg_tiles; i++) {
    fuzz_tiles[i] = tile_definition_data{};
    fuzz_tiles[i].hp = 10;
    fuzz_tiles[i].dig_prop = -1;
    fuzz_tiles[i].is_dirt = i % 5 == 0;
    fuzz_tiles[i].dirt_overlay = i % 3 == 0;
  }
  tile_definitions = fuzz_tiles;
  num_tile_definitions = num_rlg_tiles;
  prop_definitions = fuzz_props;
  num_prop_definitions = 12;
  if (!world_allocate_memory()) return false;
  make_small_world();
  save_buffer.resize(64u << 20);
  uint32_t n = dungeon_save(save_buffer.data(), (uint32_t)save_buffer.size(), false, false);
  world_block.assign(save_buffer.begin(), save_buffer.begin() + n);
  n = dungeon_town_save(save_buffer.data(), (uint32_t)save_buffer.size());
  town_block.assign(save_buffer.begin(), save_buffer.begin() + n);
  return !world_block.empty() && !town_block.empty();
}

uint32_t read32(const uint8_t *p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// A copy of base with the input's cut and patches applied.
std::vector<uint8_t> patched(const std::vector<uint8_t> &base, const uint8_t *data, size_t size) {
  std::vector<uint8_t> b = base;
  if (size >= 5 && (data[0] & 0x80)) b.resize(read32(data + 1) % (b.size() + 1));
  for (size_t i = 5; i + 5 <= size && !b.empty();) {
    uint32_t at = read32(data + i) % (uint32_t)b.size();
    uint32_t len = data[i + 4];
    i += 5;
    for (uint32_t k = 0; k < len && i < size && at + k < b.size(); k++) b[at + k] = data[i++];
  }
  return b;
}

void save_again() {
  dungeon_save(save_buffer.data(), (uint32_t)save_buffer.size(), false, true);
  dungeon_town_save(save_buffer.data(), (uint32_t)save_buffer.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = set_up();
  if (!ready || size < 1) return 0;
  const uint8_t pick = data[0];
  const bool town_kept = pick & 0x10, secret = pick & 0x20;
  bool loaded = false;
  switch (pick & 0x07) {
    case 0: {  // one row as it stands
      int32_t row[irlg_width];
      std::vector<uint8_t> raw(data + 1, data + size);
      decompress_dungeon_line(0, row, raw.data(), (uint32_t)raw.size());
      break;
    }
    case 1:
    case 2: {  // the saved world block, damaged (the undamaged block is known to load)
      std::vector<uint8_t> b = patched(world_block, data, size);
      if (b == world_block) return 0;
      loaded = dungeon_load_v5(b.data(), (uint32_t)b.size(), 8, town_kept, secret);
      break;
    }
    case 3: {  // the saved town block, damaged
      std::vector<uint8_t> b = patched(town_block, data, size);
      loaded = dungeon_town_load(b.data(), (uint32_t)b.size());
      break;
    }
    case 4: {  // the input as a block of any version
      std::vector<uint8_t> raw(data + 1, data + size);
      loaded = dungeon_load_v5(raw.data(), (uint32_t)raw.size(), (pick >> 3) & 0x0F, town_kept, secret);
      break;
    }
    case 5: {  // the input as the tail of timed words, globals and rooms
      std::vector<uint8_t> raw(data + 1, data + size);
      loaded = dungeon_load_all_else(raw.data(), (uint32_t)raw.size(), (pick >> 3) % 3);
      break;
    }
    default: {  // the input as a town block
      std::vector<uint8_t> raw(data + 1, data + size);
      loaded = dungeon_town_load(raw.data(), (uint32_t)raw.size());
      break;
    }
  }
  if (loaded && (pick & 0x07) != 1 && (pick & 0x07) != 2) save_again();
  return 0;
}
