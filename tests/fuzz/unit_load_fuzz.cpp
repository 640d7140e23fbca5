// libFuzzer target: the unit list loaders, the player part and the buff records on damaged and
// arbitrary bytes. A character (a player with three buffs) and a town list (two records of a small
// fake part standing in for the other subsystems' parts) are saved once; each input picks a reader
// by its first byte and either patches and cuts a copy of a saved block, or is handed to the reader
// as it stands. A load must refuse or succeed without reading or writing out of bounds, and a
// refused load must leave no unit and no client behind.
//
// Input: byte 0 reader; bytes 1..4 a cut length (used when bit 7 of byte 0 is set); then patches
// of (u32 offset, u8 length, bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "game/game_defs.h"
#include "items/item_defs.h"
#include "player/g_player_create.h"
#include "player/g_player_save.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "units/g_units_save.h"
#include "units/unit_defs.h"
#include "world/g_dungeon.h"
#include "world/world_defs.h"

namespace {

level_definition_data fuzz_levels[max_player_level];
character_class_definition_data fuzz_classes[num_character_classes];
equipment_slot_definition_data fuzz_slots[num_equipment_slots];
tile_definition_data fuzz_tiles[1];  // tile 0 is dirt: an old record's prop scattering finds room at once
std::vector<uint8_t> character_block, town_block, old_table, save_buffer;

constexpr uint32_t fake_part = 16;
int32_t fake_save(uint8_t *dest, unit *u) {
  uint32_t words[4] = {fake_part, (uint32_t)u->unit_class, u->id, 0xABCD};
  memcpy(dest, words, sizeof words);
  return (int32_t)fake_part;
}
bool fake_load(const uint8_t *data, uint32_t avail, unit *, uint32_t *used) {
  uint32_t words[4];
  if (avail < sizeof words) return false;
  memcpy(words, data, sizeof words);
  if (words[3] != 0xABCD || words[0] > avail) return false;
  *used = words[0];
  return true;
}
void fake_unload(unit *u) { unit_free(u); }

void bind_fake_rows() {
  for (int32_t t : {unit_type_monster, unit_type_object, unit_type_npc}) {
    unit_save_part_row &row = unit_save_parts_table[t];
    row.fixed_size = t == unit_type_monster ? 0 : fake_part;
    row.size = [](unit *) { return fake_part; };
    row.save = fake_save;
    row.load = fake_load;
    row.remap = nullptr;
    row.unload = fake_unload;
  }
}

void fill_tables() {
  for (int32_t i = 0; i < max_player_level; i++) {
    fuzz_levels[i] = {};
    fuzz_levels[i].level = i + 1;
    fuzz_levels[i].hit_points = 100 + 10 * i;
    fuzz_levels[i].exp_needed = 1000u * (uint64_t)(i + 1);
    fuzz_levels[i].stomach = 120 + 2 * i;
  }
  level_definitions = fuzz_levels;
  num_level_definitions = max_player_level;
  character_class_definitions = fuzz_classes;
  num_character_class_definitions = num_character_classes;
  equipment_slot_definitions = fuzz_slots;
  fuzz_tiles[0] = tile_definition_data{};
  fuzz_tiles[0].is_dirt = 1;
  tile_definitions = fuzz_tiles;
  num_tile_definitions = 1;
  num_equipment_slot_definitions = num_equipment_slots;
}

// Removes every unit and client the last input left.
void reset_units() {
  for (int32_t i = 0; i < unit_hash_size; i++) {
    if (!unit_slot_is_live(i)) continue;
    unit *u = &unit_hash_table[i];
    if (u->unit_type == unit_type_player)
      player_unload(u);
    else
      unit_free(u);
  }
  clients_init();
  team_reset_good_guys();
  memset(player_buff_debuff_tables, 0, sizeof player_buff_debuff_tables);
  memset(monster_buff_debuffs, 0, sizeof monster_buff_debuffs);
  game_globals.client = nullptr;
}

bool set_up() {
  KVT_image_init();
  memory_system_reset();
  fill_tables();
  if (!units_get_memory() || !init_units() || !world_allocate_memory()) return false;
  bind_fake_rows();
  clients_init();
  num_local_players = 1;
  save_buffer.resize(1u << 20);
  // The character: a wizard with three buffs.
  unit *p = unit_new(unit_type_player, 0, world_main);
  client_data *c = client_add(p);
  game_globals.client = c;
  p->position = {100.5f, 99.9999f};
  p->level = 9;
  player_init_common(p, 7, 0, false, true);
  p->data_version = current_player_data_version;
  for (int32_t i = 0; i < 3; i++) unit_buffdebuff_add(p, debuff_slow + i, 1, invalid_id);
  units_set_save_lists(false);
  uint32_t n = units_save_list(&unit_save_character_lists[0], save_buffer.data(), (uint32_t)save_buffer.size());
  character_block.assign(save_buffer.begin(), save_buffer.begin() + n);
  // The town: two records of the fake part.
  unit *o = unit_new(unit_type_object, 3, world_main);
  unit *npc = unit_new(unit_type_npc, 4, world_main);
  o->position = npc->position = {5.5f, 200.5f};
  units_create_town_to_account_lists();
  n = units_save_list(&unit_save_town_list, save_buffer.data(), (uint32_t)save_buffer.size());
  town_block.assign(save_buffer.begin(), save_buffer.begin() + n);
  old_table.assign(256 * 488, 0);
  reset_units();
  return !character_block.empty() && town_block.size() == 2 * (548 + fake_part);
}

uint32_t read32(const uint8_t *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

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

// A refused load leaves nothing behind.
void check_refused(bool loaded) {
  if (loaded) return;
  if (num_units != 0 || num_clients != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = set_up();
  if (!ready || size < 1) return 0;
  // Each input is one load, as one game step would run it: the runaway guard counts the draws of
  // that load alone (an old character's prop scattering over a world without dirt makes up to
  // 125 million draws, as its upgrade step is written, and the count would add up across inputs).
  KVT_native_rand_step_start();
  const uint8_t pick = data[0];
  switch (pick & 0x07) {
    case 0:
    case 1: {  // the saved character, damaged
      std::vector<uint8_t> b = patched(character_block, data, size);
      client_data *c = units_player_load(b.data(), (uint32_t)b.size(), 1, pick & 0x08);
      check_refused(c != nullptr);
      if (c) {
        unit *p = unit_from_id(c->player_id);
        std::vector<uint8_t> again(p ? unit_get_save_size(p) : 0);
        if (p && !again.empty()) unit_save_parts(again.data(), (uint32_t)again.size(), p);
      }
      break;
    }
    case 2: {  // the saved town list, damaged
      std::vector<uint8_t> b = patched(town_block, data, size);
      check_refused(units_town_load(b.data(), (uint32_t)b.size(), 2));
      break;
    }
    case 3: {  // the input as a world list of any count
      std::vector<uint8_t> raw(data + 1, data + size);
      check_refused(units_world_load(raw.data(), (uint32_t)raw.size(), (pick >> 3) & 0x0F));
      break;
    }
    case 4: {  // the input as one-file save units
      std::vector<uint8_t> raw(data + 1, data + size);
      check_refused(units_old_load_all(raw.data(), (uint32_t)raw.size(), (pick >> 3) & 0x03) != nullptr);
      break;
    }
    case 5: {  // the input as buff records into a player table
      std::vector<uint8_t> raw(data + 1, data + size);
      uint32_t n = (uint32_t)(raw.size() / 488);
      buffdebuff_load_save_data_to_list(nullptr, raw.data(), n, player_buff_debuff_tables[0], 64);
      break;
    }
    default: {  // the input patched into an oldest buff table, then converted
      std::vector<uint8_t> b = patched(old_table, data, size);
      int32_t version = (pick >> 3) & 0x0F;
      uint32_t rec = version < 7 ? 520 : version < 9 ? 524 : 488;
      b.resize(256 * rec, 0);
      if (old_buffdebuff_load(b.data(), (uint32_t)b.size(), version))
        buffdebuff_convert_old_to_new(read32(b.data() + 4) % 300, monster_buff_debuffs, 128);
      break;
    }
  }
  reset_units();
  return 0;
}
