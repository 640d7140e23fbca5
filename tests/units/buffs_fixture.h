// A unit table with a warrior player on client slot 0, a monster, empty buff pools, freshly bound
// buff rows, and the buff code's imports replaced by fakes the tests set (survival flags, maximum
// hit points, intelligence class, ancient trees) and count (stat recalculations).
#pragma once
#include <cstring>

#include "items/item_defs.h"
#include "units/buffdebuff_local.h"
#include "units/g_buffdebuff.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/units_fixture.h"

struct buff_fakes {
  uint32_t survival[5];
  int32_t max_hit_points;
  bool uses_int;
  uint8_t tree[num_ancient_tree_nodes];  // the tree of every item id but invalid_id
  int player_recalcs, monster_recalcs;
};
inline buff_fakes fakes;

struct Buffs : UnitTable {
  unit *player = nullptr;
  unit *monster = nullptr;

  void SetUp() override {
    UnitTable::SetUp();
    memset(monster_buff_debuffs, 0, sizeof monster_buff_debuffs);
    memset(player_buff_debuff_tables, 0, sizeof player_buff_debuff_tables);
    buffdebuff_image_init();
    fakes = buff_fakes{};
    buffdebuff_imports.player_recalculate = [](unit *) { fakes.player_recalcs++; };
    buffdebuff_imports.monster_recalculate = [](unit *) { fakes.monster_recalcs++; };
    buffdebuff_imports.survival_flags = [](int32_t page) { return fakes.survival[page]; };
    buffdebuff_imports.max_hit_points = [](unit *) { return fakes.max_hit_points; };
    buffdebuff_imports.uses_int = [] { return fakes.uses_int; };
    buffdebuff_imports.ancient_tree = [](uint32_t item_id) -> const uint8_t * {
      return item_id == invalid_id ? nullptr : fakes.tree;
    };
    clients_init();
    player = unit_new(unit_type_player, character_class_warrior, world_main);
    client_add(player);
    monster = unit_new(unit_type_monster, 1, world_main);
    game_globals.client = nullptr;
  }
  void TearDown() override {
    game_globals.client = nullptr;
    buffdebuff_image_init();
    clients_init();
    UnitTable::TearDown();
  }

  // Makes the unit's client current (player operations other than the add need it).
  static void select(unit *p) {
    for (client_data &c : client)
      if (c.player_id == p->id) game_globals.client = &c;
  }
  // The pool of a unit as the operations see it (the current client's table for a player).
  static buffdebuff_data *pool_of(unit *u, uint32_t *capacity) {
    if (u->unit_type == unit_type_monster) {
      *capacity = max_monster_buff_debuffs;
      return monster_buff_debuffs;
    }
    return player_get_buff_debuff_table(u, capacity);
  }
  // The unit's entries, newest first, as indexes.
  static std::vector<uint32_t> list_of(unit *u) {
    uint32_t capacity = 0;
    buffdebuff_data *pool = pool_of(u, &capacity);
    std::vector<uint32_t> out;
    for (int32_t i = (int32_t)u->buffdebuff_list; i != -1 && out.size() <= capacity; i = pool[i].next)
      out.push_back((uint32_t)i);
    return out;
  }
  static buffdebuff_data &entry(unit *u, uint32_t index) {
    uint32_t capacity = 0;
    return pool_of(u, &capacity)[index];
  }
  // Slots in use in a pool.
  static int used_slots(const buffdebuff_data *pool, uint32_t capacity) {
    int n = 0;
    for (uint32_t i = 0; i < capacity; i++) n += pool[i].duration != 0;
    return n;
  }
};
