// Shared set-up of the item tests: a small items table (the classes the item code treats by
// number, with the columns its rules read), a scaling and a treasure table, the unit table and
// world 0 with a floor, a current player, and a scripted random source: the draws of the item
// code (and the plain draws) are wrapped; scripted values come first, then the real generator.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "items/g_items.h"
#include "menus/g_account.h"
#include "monsters/monster_defs.h"
#include "player/player_defs.h"

// ---- the wrapped services (tests/items/item_fixture.cpp) ----------------------------------------

struct item_test_services {
  std::deque<int> script;  // values the next draws answer (0..32767), before the real generator
  int draws = 0;           // draws made (scripted or real)
  std::string kinds;       // one letter per draw: 'a' a tagged draw (KVT_rand_at), 'r' a plain one
  int32_t magic_find = 0;
  bool uses_int = false;
  int32_t weapon_flags = 0;      // of every player
  uint32_t survival_flags[5]{};  // per page
  // The open-location search finds nothing (the position unchanged).
  bool no_open_location = false;
  // The player holds every crystal somewhere.
  bool crystal_found = true;
  int32_t survival_rank = 0;
  // Head of the player's dropped-item list.
  uint32_t dropped_head = invalid_id;
};
extern item_test_services services;

constexpr int32_t num_test_item_classes = 1100;
constexpr float floor_row = 100.0f;  // world 0 rows 100..101 are solid in columns 0..511

// Every item slot of the player empty (bag, equipment, ancient bar, bank, altar, fridge, buy-back
// and the account's vault) and the bank at its starting size.
inline void empty_item_slots(pcd_data *pcd) {
  for (uint32_t &s : pcd->inventory) s = invalid_id;
  for (uint32_t &s : pcd->equipment) s = invalid_id;
  for (uint32_t &s : pcd->ancient_bar) s = invalid_id;
  for (uint32_t &s : pcd->bank) s = invalid_id;
  for (uint32_t &s : pcd->altar) s = invalid_id;
  for (uint32_t &s : pcd->fridge) s = invalid_id;
  for (uint32_t &s : pcd->buyback) s = invalid_id;
  for (int32_t i = 0; i < num_vault_slots; i++) account_vault_force_id(i, invalid_id);
  pcd->num_banking_slots = start_banking_slots;
}

struct ItemWorld : CombatWorld {
  std::vector<item_definition_data> items;
  std::vector<treasure_definition_data> treasure;
  std::vector<monster_scaling_definition_data> scaling;
  unit *player = nullptr;

  void SetUp() override;
  void TearDown() override;

  item_definition_data &row(int32_t item_class) { return items[(size_t)item_class]; }
  // The next draws answer these values.
  static void script(std::initializer_list<int> values);
  static unit *unit_of(uint32_t id) { return unit_from_id(id); }
  static item_custom_data *record(uint32_t id) { return item_get_custom_data(unit_from_id(id)); }
  // Runs process_items until the item rests or steps run out; the landings counted.
  static int32_t run_until_rest(unit *item, int32_t max_steps, int32_t *steps);
};
