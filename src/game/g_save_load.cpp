// World and character files: the whole save of a running game, the load at game start, and the
// deletion of a slot.
#include "game/g_save_load.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "game/g_game.h"
#include "game/save_load_local.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_save.h"
#include "ui/g_ui_messages.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "units/g_units_save.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_save.h"
#include "world/g_dungeon_timed.h"
#include "world/g_rlg.h"

namespace {

constexpr uint64_t max_game_file_memory_size = (uint64_t)game_file_memory_size;
constexpr uint64_t world_fixed_reckoning = 49128472;  // header, largest dungeon part, environment, town monsters
constexpr uint64_t dungeon_save_size_base = 39977664;
constexpr uint64_t room_save_size = 112;
constexpr uint32_t z0_save_size = 9150464;
constexpr uint32_t town_rows_timed_bytes = 655360;
constexpr uint32_t save_failed_colour = 0xFFFF4040u;

// The new-world request raised for game start.
void set_new_world_request(bool on) { game_start_flags[game_start_new_world] = on; }

uint64_t rooms_size() { return room_save_size * (uint64_t)(rlg_data.num_rooms > 0 ? rlg_data.num_rooms : 0); }

bool current_player_uses_town() {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return false;
  unit *player = unit_from_id(game_globals.client->player_id);
  if (!KVT_ASSERT_TEXT(player, "player")) return false;
  pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT_TEXT(pcd, "pcd")) return false;
  return pcd->town_id != invalid_id;
}

// Writes the town monsters after the world records; the bytes written, or invalid_id.
uint32_t save_town_monsters(uint8_t *dest, uint32_t capacity) {
  uint32_t s = 0;
  for (int32_t i = 0; i < num_town_monster_ids; i++) {
    const uint32_t id = town_monster_ids[i];
    unit *u = id < (uint32_t)max_units ? unit_from_id(id) : nullptr;
    if (!KVT_ASSERT_TEXT(u, "( id >= 0 ) && ( id < unit_hash_size )")) return invalid_id;
    const uint32_t n = unit_save_parts(dest + s, capacity - s, u);
    if (!KVT_ASSERT_TEXT(n != 0, "save_size != 0")) return invalid_id;
    s += n;
  }
  return KVT_ASSERT_TEXT(s <= z0_save_size, "s <= z0_save_size") ? s : invalid_id;
}

// Writes the world part after the header; the file's length, or 0.
uint32_t build_world_file(uint8_t *buf, bool uses_town) {
  const uint32_t capacity = (uint32_t)game_file_memory_size;
  const save_header *h = (const save_header *)buf;
  uint32_t pos = save_header_size;
  const uint32_t d = dungeon_save(buf + pos, capacity - pos, uses_town, h->map_state != 0);
  if (!KVT_ASSERT_TEXT(d > 0 && d <= dungeon_save_size_base + rooms_size(), "s <= dungeon_save_size")) return 0;
  pos += d;
  if (!KVT_ASSERT_TEXT(capacity - pos >= 40 && environment_save(buf + pos) == 40, "s == env_save_size")) return 0;
  pos += 40;
  const uint32_t u = units_save_list(&unit_save_world_list, buf + pos, capacity - pos);
  if (!KVT_ASSERT_TEXT(u == unit_save_world_list.size, "s == unit_save_size")) return 0;
  pos += u;
  if (h->num_town_monsters > 0) {
    const uint32_t z = save_town_monsters(buf + pos, capacity - pos);
    if (z == invalid_id) return 0;
    pos += z;
  }
  return pos;
}

// With check_town, the character's town must be the one the loaded world uses.
bool town_agrees(bool check_town) {
  if (!check_town) return true;
  if (loaded_header.account_town_id == -1)
    return KVT_ASSERT_TEXT(!game_globals.uses_shared_town, "game_globals.uses_shared_town == false");
  return KVT_ASSERT_TEXT(game_globals.uses_shared_town, "game_globals.uses_shared_town == true");
}

// A slot whose character file (or, for the world, whose world file) the loader refuses keeps its
// files: they are set aside as "<name>.damaged" before anything new goes in, so that its ".bak",
// which may be the last good copy, is never deleted by the rotation. A refused character file
// takes the slot's world files with it: they belong to the same character. False when the files
// could not be set aside (the save must not go in then).
bool keep_refused_slot_files(int32_t slot, bool world) {
  wchar16 csav[save_file_name_size], cbak[save_file_name_size], wsav[save_file_name_size], wbak[save_file_name_size];
  save_file_names(false, slot, csav, cbak);
  save_file_names(true, slot, wsav, wbak);
  if (appdata_file_exist(csav) && !save_file_usable(csav)) {
    const wchar16 *const all[] = {csav, cbak, wsav, wbak};
    return save_files_set_aside(all, 4);
  }
  if (world && appdata_file_exist(wsav) && !save_file_usable(wsav)) {
    const wchar16 *const both[] = {wsav, wbak};
    return save_files_set_aside(both, 2);
  }
  return true;
}

// The world file of a slot as "kvtw_%i.sav.tmp"; false (nothing left) when refused.
bool world_file_temp(int32_t slot, bool uses_town) {
  uint8_t *buf = game_file_memory;
  const uint64_t needed = unit_save_world_list.size + rooms_size() + world_fixed_reckoning;
  if (!KVT_ASSERT_TEXT(needed < max_game_file_memory_size, "needed_size < max_game_file_memory_size") ||
      !KVT_ASSERT_TEXT(buf, "save_file != NULL"))
    return false;
  if (!KVT_ASSERT(slot >= 0 && slot < max_character_slots)) return false;
  if (header_save(0, buf, true) != save_header_size) return false;
  if (!KVT_ASSERT_TEXT(((save_header *)buf)->num_units == unit_save_world_list.count,
                       "header->num_units == total_units"))
    return false;
  const uint32_t size = build_world_file(buf, uses_town);
  if (size == 0) return false;
  wchar16 sav[save_file_name_size];
  save_file_names(true, slot, sav, nullptr);
  return save_file_write_temp(sav, buf, size);
}

// The character file of a client as "kvtc_%i.sav.tmp"; false (nothing left) when refused.
bool character_file_temp(int32_t client_index, int32_t slot) {
  uint8_t *buf = game_file_memory;
  if (!KVT_ASSERT_TEXT(client_index >= 0 && client_index < max_clients, "client_id < max_clients") ||
      !KVT_ASSERT(slot >= 0 && slot < max_character_slots))
    return false;
  const unit_save_list &list = unit_save_character_lists[client_index];
  if (!KVT_ASSERT_TEXT((uint64_t)list.size + save_header_size < max_game_file_memory_size,
                       "needed_size < max_game_file_memory_size") ||
      !KVT_ASSERT_TEXT(buf, "save_file != NULL"))
    return false;
  if (header_save(client_index, buf, false) != save_header_size) return false;
  if (!KVT_ASSERT_TEXT(((save_header *)buf)->num_units == list.count, "header->num_units == total_units")) return false;
  const uint32_t capacity = (uint32_t)game_file_memory_size - save_header_size;
  const uint32_t u = units_save_list(&list, buf + save_header_size, capacity);
  if (!KVT_ASSERT_TEXT(u == list.size, "s == unit_save_size")) return false;
  wchar16 sav[save_file_name_size];
  save_file_names(false, slot, sav, nullptr);
  return save_file_write_temp(sav, buf, save_header_size + u);
}

// Puts a slot file's temporary in place, its old file becoming the ".bak"; the temporary is
// removed when it cannot go in. The slot's refused files must have been set aside before.
bool put_slot_file_in_place(bool world, int32_t slot) {
  wchar16 sav[save_file_name_size], bak[save_file_name_size];
  save_file_names(world, slot, sav, bak);
  if (save_file_commit(sav, bak)) return true;
  save_file_discard_temp(sav);
  return false;
}

// Sets the slot's refused files aside, then puts the slot file's temporary in place.
bool commit_slot_file(bool world, int32_t slot) {
  if (keep_refused_slot_files(slot, world)) return put_slot_file_in_place(world, slot);
  wchar16 sav[save_file_name_size];
  save_file_names(world, slot, sav, nullptr);
  save_file_discard_temp(sav);
  return false;
}

// The files of one whole save, in the order they are written and put in place.
struct save_set {
  bool town;
  bool character[max_clients];
  int32_t slot[max_clients];
  int32_t world_slot;
};

void discard_save_set(const save_set &set) {
  save_file_discard_temp(u"account.sav");
  if (set.town) save_file_discard_temp(u"town.sav");
  wchar16 sav[save_file_name_size];
  for (int32_t c = 0; c < max_clients; c++) {
    if (!set.character[c]) continue;
    save_file_names(false, set.slot[c], sav, nullptr);
    save_file_discard_temp(sav);
  }
  save_file_names(true, set.world_slot, sav, nullptr);
  save_file_discard_temp(sav);
}

// Every temporary of the set is complete: they go in place all together or not at all, the
// refused files of the slots set aside first (before any rename, so a slot is judged by the files
// it had). The account and the characters must never stand at different saves: an item moved
// between the vault and a character would be doubled or lost. False, with every file of the last
// save as it was, when one cannot go in.
static_assert(max_clients + 3 <= max_save_set_files, "account, town, every character and the world");
bool commit_save_set(const save_set &set) {
  for (int32_t c = 0; c < max_clients; c++)
    if (set.character[c] && set.slot[c] != set.world_slot && !keep_refused_slot_files(set.slot[c], false)) return false;
  if (!keep_refused_slot_files(set.world_slot, true)) return false;
  wchar16 sav[max_save_set_files][save_file_name_size], bak[max_save_set_files][save_file_name_size];
  const wchar16 *names[max_save_set_files], *baks[max_save_set_files];
  int32_t n = 0;
  names[n] = u"account.sav";
  baks[n++] = nullptr;
  if (set.town) {
    names[n] = u"town.sav";
    baks[n++] = nullptr;
  }
  for (int32_t c = 0; c < max_clients; c++) {
    if (!set.character[c]) continue;
    save_file_names(false, set.slot[c], sav[n], bak[n]);
    names[n] = sav[n];
    baks[n] = bak[n];
    n++;
  }
  save_file_names(true, set.world_slot, sav[n], bak[n]);
  names[n] = sav[n];
  baks[n] = bak[n];
  n++;
  return save_files_commit_all(names, baks, n);
}

// Tells every local player that the save failed, and the main menu too (shown there once the
// game is left).
void tell_save_failed(int32_t slot) {
  save_failed = true;
  save_failed_slot = slot;
  safestring text;
  safestring_create_from_char(&text, "The game could not be saved: the last save was kept.");
  for (int32_t c = 0; c < max_clients && c < num_local_players; c++) {
    if (client[c].player_id == invalid_id) continue;
    client_scope scope(&client[c]);
    ui_message_add_str(&text, save_failed_colour, 0);
  }
}

// Account, town (when used), each client's character, world: every temporary is written first,
// and only when all are complete do they go in place. False (nothing changed on the disk) when
// one could not be written.
bool save_all_files(int32_t slot, bool uses_town) {
  save_set set{};
  set.town = uses_town;
  set.world_slot = slot;
  // The account is written first (its result is looked at: a vault that saved without the
  // characters, or the other way round, would double or lose the items moved in between).
  bool ok = KVT_ASSERT_TEXT(game_save_account_temp(), "save_ok");
  if (ok && uses_town) ok = KVT_ASSERT_TEXT(game_save_town_temp(), "save_ok");
  for (int32_t c = 0; ok && c < max_clients; c++) {
    if (client[c].player_id == invalid_id || !unit_from_id(client[c].player_id)) continue;
    client_scope scope(&client[c]);
    set.slot[c] = character_slot[c];
    ok = KVT_ASSERT_TEXT(character_file_temp(c, character_slot[c]), "save_ok");
    set.character[c] = ok;
  }
  ok = ok && KVT_ASSERT_TEXT(world_file_temp(slot, uses_town), "save_ok");
  ok = ok && KVT_ASSERT_TEXT(commit_save_set(set), "save_ok");
  if (!ok) discard_save_set(set);
  return ok;
}

}  // namespace

// Length of the dungeon part just loaded, by the data version (the reader does not report it).
uint64_t loaded_dungeon_part_size(uint32_t data_version, bool own_town) {
  const uint64_t rooms = (uint64_t)(rlg_data.num_rooms > 0 ? rlg_data.num_rooms : 0);
  if (data_version <= 2) return 108 * rooms + 8192776;
  if (data_version <= 4) return 112 * rooms + 24543936;
  if (data_version <= 7) return 112 * rooms + 27984576;
  return dungeon_load_stream_bytes + 112 * rooms + 3343040 + (own_town ? town_rows_timed_bytes : 0);
}

bool game_save_world(int32_t slot, int32_t, bool uses_town) {
  return world_file_temp(slot, uses_town) && commit_slot_file(true, slot);
}

bool game_save_player(int32_t client_index, int32_t slot, int32_t) {
  return character_file_temp(client_index, slot) && commit_slot_file(false, slot);
}

bool game_save(int32_t, int32_t finish_timed_tiles) {
  // The previews come out of the world before anything of it is written (the town file too) and
  // stand again afterwards, whatever the outcome.
  unit *players[max_clients] = {};
  const int32_t taken = dungeon_save_take_out_previews(players);
  if (finish_timed_tiles) dungeon_finish_timed_tiles();
  const bool uses_town = current_player_uses_town();
  units_set_save_lists(uses_town);
  const int32_t slot = character_slot[0];
  const bool ok = save_all_files(slot, uses_town);
  dungeon_save_put_back_previews(players, taken);
  if (ok)
    save_failed = false;
  else
    tell_save_failed(slot);
  return ok;
}

int32_t game_take_new_world_town() {
  const int32_t taken = new_world_town;
  new_world_town = new_world_town_not_loaded;
  return taken;
}

client_data *game_load(int32_t slot) {
  new_world_town = new_world_town_not_loaded;
  if (!KVT_ASSERT_TEXT(game_load_account(), "load_ok")) return nullptr;
  if (!save_header_read_slot(slot)) {
    KVT_ASSERT_TEXT(false, "load_ok");
    set_new_world_request(true);
    return nullptr;
  }
  if (loaded_header.new_world != 0) {
    // The new world follows the character's town, not what the last game left in the flag: a
    // character of its own town after a game of the account town would be refused by it.
    game_globals.uses_shared_town = loaded_header.account_town_id != -1;
    if (game_globals.uses_shared_town)
      new_world_town = game_load_town() ? new_world_town_loaded : new_world_town_failed;
    set_new_world_request(true);
    return nullptr;
  }
  set_new_world_request(false);
  if (!KVT_ASSERT_TEXT(game_load_world(slot), "load_ok")) return nullptr;
  client_data *c = game_load_player(slot, true);
  KVT_ASSERT_TEXT(c, "client");
  return c;
}

bool game_load_world(int32_t slot) {
  uint8_t *buf = game_file_memory;
  if (!KVT_ASSERT_TEXT(buf, "game_file_memory") || !KVT_ASSERT(slot >= 0 && slot < max_character_slots)) return false;
  wchar16 name[save_file_name_size];
  save_file_names(true, slot, name, nullptr);
  uint32_t size = 0;
  if (!KVT_ASSERT_TEXT(appdata_file_load_into_mem(name, buf, (uint32_t)game_file_memory_size, &size), "load_ok"))
    return false;
  bool ok = header_load(buf, size);
  const save_header h = loaded_header;
  const bool uses_town = h.account_town_id != -1;
  if (ok) {
    game_save_number = save_number_from_file(h.save_number);
    game_globals.uses_shared_town = uses_town;
    if (uses_town) game_load_town();
    uint64_t pos = loaded_header_size;
    ok = dungeon_load_v5(buf + pos, size - (uint32_t)pos, h.data_version, uses_town, h.map_state != 0);
    if (ok) pos += loaded_dungeon_part_size(h.data_version, !uses_town);
    ok = ok && KVT_ASSERT_TEXT(pos <= size, "dungeon part <= size");
    const uint32_t env = (uint32_t)environment_record_size_for_version(h.data_version);
    ok = ok && KVT_ASSERT_TEXT(pos + env <= size, "environment <= size") &&
         environment_load(buf + pos, (int32_t)env, h.data_version,
                          uses_town ? environment_load_world : environment_load_all);
    pos += env;
    ok = ok && units_world_load(buf + pos, size - (uint32_t)pos, h.num_units);
    pos += (uint32_t)unit_load_size;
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
  if (!ok) player_may_save[0] = false;
  return ok;
}

client_data *game_load_player(int32_t slot, bool check_town) {
  uint8_t *buf = game_file_memory;
  if (!KVT_ASSERT_TEXT(buf, "game_file_memory") || !KVT_ASSERT(slot >= 0 && slot < max_character_slots)) return nullptr;
  wchar16 name[save_file_name_size];
  save_file_names(false, slot, name, nullptr);
  uint32_t size = 0;
  if (!KVT_ASSERT_TEXT(appdata_file_load_into_mem(name, buf, (uint32_t)game_file_memory_size, &size), "load_ok"))
    return nullptr;
  // A damaged file of the first player keeps the slot from being overwritten on leaving; a
  // further local player's failure is its own (game start clears that player's flag).
  bool *may_save = check_town ? &player_may_save[0] : nullptr;
  if (!header_load(buf, size)) {
    if (may_save) *may_save = false;
    return nullptr;
  }
  game_save_number = save_number_from_file(loaded_header.save_number);
  if (!town_agrees(check_town)) return nullptr;
  client_data *c =
      units_player_load(buf + loaded_header_size, size - loaded_header_size, loaded_header.num_units, check_town);
  if (!c) {
    if (may_save) *may_save = false;
    return nullptr;
  }
  player_load_name(c->client_id, c->player_id, loaded_header.name);
  c->account_town = loaded_header.account_town_id;
  unit *player = unit_from_id(c->player_id);
  pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (pcd) pcd->map_state = loaded_header.map_state;
  if (loaded_header.new_world != 0) c->new_world = true;
  return c;
}

bool game_delete(int32_t slot) {
  if (!KVT_ASSERT(slot >= 0 && slot < max_character_slots)) return false;
  wchar16 sav[save_file_name_size];
  save_file_names(false, slot, sav, nullptr);
  if (!KVT_ASSERT_TEXT(save_file_delete(sav), "okay")) return false;
  save_file_names(true, slot, sav, nullptr);
  return save_file_delete(sav);
}
