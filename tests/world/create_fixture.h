// World-creation tests: a small hand-made generator result (grids of the three worlds, rooms)
// that the wrapped generator entries publish, and records of the monsters, objects and
// deletions that world creation asks for (the wrapped calls of the subsystems that own them).
#pragma once
#include <utility>
#include <vector>

#include "units/g_units.h"
#include "world/g_dungeon_create.h"
#include "world/g_rlg.h"
#include "world_fixture.h"

struct created_monster {
  int32_t monster_class;
  uint32_t world;
  vector2d position;
  int32_t room, level;
};

struct fake_generator {
  std::vector<int32_t> grids[num_worlds][4];  // fore, back, farback, prop: 1952 x 512 each
  std::vector<rlg_output_room> rooms;
  std::vector<ibox> boxes;
  int32_t corruption_column = 300;
  int32_t start_x = 0, start_y = 0;
  int32_t calls = 0;
  rlg_input last_request{};

  fake_generator();
  int32_t &cell(uint32_t world, int layer, int32_t x, int32_t y) {
    return grids[world][layer][(size_t)y * irlg_width + (x & (irlg_width - 1))];
  }
  // Fills rows y0..y1-1 of a world's layer with a tile.
  void fill(uint32_t world, int layer, int32_t y0, int32_t y1, int32_t tile);
  // Adds a room (world, zone, flags, rectangle); room_id -1 for a room without tiles.
  void add_room(uint32_t world, int32_t zone, int32_t flags, ibox box, int32_t room_id = -2, int32_t blueprint = 0);
  // Writes the result into rlg_data as the generator publishes it.
  void publish();
};

extern fake_generator *active_generator;
extern std::vector<created_monster> created_monsters;
extern std::vector<unit *> created_objects;
extern std::vector<unit *> deleted_units;
extern std::vector<unit *> reset_items;
extern std::vector<std::pair<uint32_t, int32_t>> story_pages;  // (story stand id, page)

class create_test : public world_unit_test {
 protected:
  void SetUp() override;
  void TearDown() override;
  fake_generator gen;
};
