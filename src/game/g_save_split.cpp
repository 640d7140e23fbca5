// The old one-file saves ("kvt_%i.sav": header, dungeon part, environment record, old buff table,
// every unit record, the town monsters) and their split into the character and world files of the
// same slot. The old file is kept as "kvt_%i.old"; the previous generation "kvt_%i.bak" goes only
// once the split has written every file, so a split that fails leaves the slot as it was.
#include <cstdio>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "game/g_save_load.h"
#include "game/save_load_local.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_save.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "units/g_units_save.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_save.h"
#include "world/g_dungeon_select.h"

namespace {

void old_file_name(wchar16 *out, const char *pattern, int32_t slot_index) {
  char name[32];
  snprintf(name, sizeof name, pattern, slot_index + 1);
  int32_t i = 0;
  for (; name[i] && i < 31; i++) out[i] = (wchar16)name[i];
  out[i] = 0;
}

// The old buff table's length by the file's data version.
uint32_t old_buff_table_size(uint32_t data_version) {
  if (data_version < 7) return 133120;
  if (data_version <= 8) return 134144;
  return 124928;
}

}  // namespace

client_data *game_load_old_single_save(int32_t slot_index) {
  uint8_t *buf = game_file_memory;
  if (!KVT_ASSERT_TEXT(buf, "game_file_memory") || !KVT_ASSERT(slot_index >= 0 && slot_index < max_character_slots))
    return nullptr;
  wchar16 name[save_file_name_size];
  old_file_name(name, "kvt_%i.sav", slot_index);
  uint32_t size = 0;
  if (!KVT_ASSERT_TEXT(appdata_file_load_into_mem(name, buf, (uint32_t)game_file_memory_size, &size), "load_ok"))
    return nullptr;
  client_data *c = nullptr;
  bool ok = header_load(buf, size);
  const save_header h = loaded_header;
  const bool uses_town = h.account_town_id != -1;
  if (ok) {
    game_save_number = save_number_from_file(h.save_number);
    game_globals.uses_shared_town = uses_town;
    if (uses_town) {
      load_character[0] = true;
      game_globals.client = nullptr;
      // Without its town the split would write a "town.sav" rebuilt from whatever the memory
      // held over the one that failed to load: the split stops and every file stays as it was.
      ok = game_load_town();
    }
    uint64_t pos = loaded_header_size;
    ok = ok && pos <= size &&
         dungeon_load_v5(buf + pos, size - (uint32_t)pos, h.data_version, uses_town, h.map_state != 0);
    if (ok) pos += loaded_dungeon_part_size(h.data_version, !uses_town);
    ok = ok && KVT_ASSERT_TEXT(pos <= size, "dungeon part <= size");
    const uint64_t env = (uint64_t)environment_record_size_for_version(h.data_version);
    ok = ok && KVT_ASSERT_TEXT(pos + env <= size, "environment <= size") &&
         environment_load(buf + pos, (int32_t)env, h.data_version,
                          uses_town ? environment_load_world : environment_load_all);
    pos += env;
    const uint64_t buffs = old_buff_table_size(h.data_version);
    ok = ok && KVT_ASSERT_TEXT(pos + buffs <= size, "old buffs <= size") &&
         old_buffdebuff_load(buf + pos, (uint32_t)buffs, h.data_version);
    pos += buffs;
    if (ok) {
      c = units_old_load_all(buf + pos, size - (uint32_t)pos, h.num_units);
      ok = c != nullptr;
    }
    if (ok) {
      pos += (uint64_t)(unit_load_size > 0 ? unit_load_size : 0);
      player_load_name(c->client_id, c->player_id, h.name);
    }
    if (ok && uses_town) {
      if (h.num_town_monsters > 0)
        ok = KVT_ASSERT_TEXT(pos <= size, "town monsters <= size") &&
             units_load_list(buf + pos, size - (uint32_t)pos, h.num_town_monsters);
      if (ok && invaders_left != 0)
        npcs_start_invasion(0);
      else if (ok)
        npcs_end_invasion();
    }
  }
  if (!ok) {
    player_may_save[0] = false;
    return nullptr;
  }
  return c;
}

void game_split_saves(int32_t slot_index) {
  if (!KVT_ASSERT(slot_index >= 0 && slot_index < max_character_slots)) return;
  wchar16 sav[save_file_name_size], bak[save_file_name_size], old[save_file_name_size];
  old_file_name(sav, "kvt_%i.sav", slot_index);
  old_file_name(bak, "kvt_%i.bak", slot_index);
  old_file_name(old, "kvt_%i.old", slot_index);
  units_reset();
  client_data *c = game_load_old_single_save(slot_index);
  if (!KVT_ASSERT_TEXT(c, "client")) return;
  game_globals.client = c;
  destroy_objects();
  unit *player = unit_from_id(c->player_id);
  if (!KVT_ASSERT_TEXT(c->player_id < (uint32_t)unit_hash_size && player, "player")) return;
  dungeon_selected_prepare_for_save(player);
  const pcd_data *pcd = player_get_pcd(player);
  const bool uses_town = pcd && pcd->town_id != invalid_id;
  bool ok = true;
  units_set_save_lists(uses_town);
  if (uses_town) ok = KVT_ASSERT_TEXT(game_save_town(0), "save_ok");
  ok = ok && KVT_ASSERT_TEXT(game_save_player(0, slot_index, 0), "save_ok");
  const bool player_written = ok;
  ok = ok && KVT_ASSERT_TEXT(game_save_world(slot_index, 0, uses_town), "save_ok");
  dungeon_selected_done_with_save(player);
  if (!ok) {
    // A character file without its world would keep the next start from trying again.
    if (player_written) {
      wchar16 written[save_file_name_size];
      save_file_names(false, slot_index, written, nullptr);
      save_file_delete(written);
    }
    return;
  }
  if (appdata_file_exist(sav)) appdata_file_rename(sav, old);
  if (appdata_file_exist(bak)) save_file_delete(bak);
}
