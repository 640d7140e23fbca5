// Town and account files: the account-wide town ("town.sav") and the account's unlocks and vault
// ("account.sav"), with the upgrades of their older versions.
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "game/g_game.h"
#include "game/g_save_load.h"
#include "game/save_load_local.h"
#include "menus/g_account.h"
#include "units/g_units_save.h"
#include "world/g_dungeon_save.h"

namespace {

// Saves and loads two files through the shared buffers town_file_memory and account_file_memory.
// Each file is a header followed directly by its parts, so a part's offset depends on the lengths
// before it. Saving advances the file's save number, builds the image in memory and writes a
// temporary file, which a separate commit puts in place; the units come from save lists that must
// be filled beforehand. Loading checks the header, takes over its state and then hands the
// remaining bytes to the part loaders.
constexpr uint32_t max_town_file_memory_size = (uint32_t)town_file_memory_size;
constexpr uint32_t max_account_file_memory_size = (uint32_t)account_file_memory_size;
// Bytes reckoned for everything except the units: 196 more than dungeon_town_save_size, 40 of them
// for the environment record.
constexpr uint64_t town_fixed_reckoning = 2622340;
constexpr uint32_t dungeon_town_save_size = 2622144;
constexpr uint32_t town_part_base = 656064;  // the town dungeon part's length less its streams
constexpr uint32_t town_version = 3;
constexpr uint32_t account_version = 2;
constexpr int32_t max_barn_states = 3;
constexpr int32_t old_vault_slots = 24;
constexpr int32_t closet_hats = 0, closet_pets = 1, closet_backs = 2, closet_outfits = 3;

const wchar16 town_file_name[] = u"town.sav";
const wchar16 account_file_name[] = u"account.sav";

// Older data versions pass, since the part loaders receive the version; a newer one is refused.
bool known_data_version(uint16_t data_version) {
  return KVT_ASSERT_TEXT(data_version <= save_data_version, "data_version <= save_data_version");
}

// Versions 0 to 2 of the town header: save number 100 and a new town id.
void upgrade_town_header(town_save_header *h) {
  // Changes only the caller's copy of the header. The file buffer keeps its old version number,
  // which game_convert_town_to_account reads after the load.
  if (h->version > 2) return;
  h->save_number = file_save_number_start;
  h->town_id = (uint32_t)(KVT_RAND() % (1 << 24));
  h->version = town_version;
}

// The caller must have checked that size covers the header, or size - pos would wrap around.
bool load_town_parts(const uint8_t *buf, uint32_t size, const town_save_header &h) {
  uint32_t pos = town_save_header_size;
  if (!dungeon_town_load(buf + pos, size - pos)) return false;
  // The dungeon part varies in length, so its end is worked out after its load: with 1000 stream
  // bytes the environment starts 657064 bytes behind the header. The 64-bit sum cannot wrap before
  // it is compared with size.
  const uint64_t env_at = (uint64_t)pos + town_part_base + dungeon_load_stream_bytes;
  const uint32_t env = (uint32_t)environment_record_size_for_version(h.data_version);
  if (!KVT_ASSERT_TEXT(env_at + env <= size, "environment <= size")) return false;
  pos = (uint32_t)env_at;
  if (!environment_load(buf + pos, (int32_t)env, h.data_version, environment_load_town)) return false;
  pos += env;
  return KVT_ASSERT_TEXT(h.num_units >= 0, "num_units >= 0") && units_town_load(buf + pos, size - pos, h.num_units);
}

// Version 1 of the account header becomes a version-2 record (vault groups of 4 get a fifth slot).
void convert_account_v1(const uint8_t *buf, account_save_header *out) {
  account_save_header_v1 v1;
  memcpy(&v1, buf, sizeof v1);
  // Fields not filled below stay 0, among them save_number, which apply_account_header then raises
  // to file_save_number_start.
  memset(out, 0, sizeof *out);
  out->version = account_version;
  out->magic = v1.magic;
  out->data_version = v1.data_version;
  memcpy(out->ancient_flags, v1.ancient_flags, sizeof out->ancient_flags);
  out->num_units = v1.num_units;
  for (int32_t group = 0; group < 6; group++) {
    // The 24 old slots spread over 30: group 1, slot 2 moves from index 6 to 7, and index 9
    // becomes that group's empty fifth slot.
    for (int32_t i = 0; i < 4; i++) out->vault[group * 5 + i] = v1.vault[group * 4 + i];
    out->vault[group * 5 + 4] = invalid_id;
  }
}

void fill_account_header(account_save_header *h) {
  memset(h, 0, sizeof *h);
  h->version = account_version;
  h->magic = save_file_magic;
  h->data_version = save_data_version;
  // The number must already be advanced by the caller, as it is copied here unchanged.
  h->save_number = current_account_save_number;
  account_save_ancient_flags(h->ancient_flags);
  account_save_cosmetic_flags(&h->hat_flags, &h->back_flags, &h->pet_flags, &h->outfit_flags);
  uint32_t barn_state = 0;
  account_save_barn_state(&barn_state);
  h->barn_state = (int32_t)barn_state;
  h->num_units = unit_save_vault_list.count;
  account_save_vault_ids(h->vault);
  memset(h->reserved_ff, 0xFF, sizeof h->reserved_ff);
}

void apply_account_header(const account_save_header &h) {
  // With a start of 100, a stored 101 is kept, while 0 or 57 becomes 100.
  current_account_save_number = h.save_number >= file_save_number_start + 1 ? h.save_number : file_save_number_start;
  account_load_ancient_flags(h.ancient_flags);
  account_set_closet_word(closet_outfits, h.outfit_flags);
  account_set_closet_word(closet_pets, h.pet_flags);
  account_set_closet_word(closet_backs, h.back_flags);
  account_set_closet_word(closet_hats, h.hat_flags);
  // The barn state only rises: a stored 1 does not lower a current 2. A value outside 0..2 is
  // reported and skipped, and the rest of the header still applies.
  if (KVT_ASSERT_TEXT(h.barn_state >= 0 && h.barn_state < max_barn_states, "barn_state < num_barn_states") &&
      h.barn_state > account_get_barn_state())
    account_set_barn_state(h.barn_state);
  account_vault_load(h.vault, num_vault_slots);
}

}  // namespace

// The commit runs only if the temporary file was written, so a failed build never reaches it.
bool game_save_town(int32_t) { return game_save_town_temp() && save_file_commit(town_file_name, nullptr); }

bool game_save_town_temp() {
  uint8_t *buf = town_file_memory;
  // Checked before anything changes, so a town that is too large leaves the save number and the
  // buffer as they were.
  if (!KVT_ASSERT_TEXT(unit_save_town_list.size + town_fixed_reckoning < max_town_file_memory_size,
                       "needed_size < max_town_file_memory_size") ||
      !KVT_ASSERT_TEXT(buf, "town_save_file != NULL"))
    return false;
  if (!KVT_ASSERT_TEXT(save_number_advance(&current_town_save_number),
                       "current_town_save_number >= file_save_number_start"))
    return false;
  town_save_header *h = (town_save_header *)buf;
  // This also leaves old_vault at zero, which is why the account conversion tests the version
  // before using those ids.
  memset(h, 0, sizeof *h);
  h->version = town_version;
  h->magic = save_file_magic;
  h->data_version = save_data_version;
  h->num_units = unit_save_town_list.count;
  h->save_number = current_town_save_number;
  h->town_id = current_town_id;
  uint32_t pos = town_save_header_size;
  // The part's real length, not its maximum, sets where the environment goes; load_town_parts
  // relies on this packing.
  const uint32_t d = dungeon_town_save(buf + pos, max_town_file_memory_size - pos);
  if (!KVT_ASSERT_TEXT(d > 0 && d <= dungeon_town_save_size, "s <= dungeon_save_size")) return false;
  pos += d;
  if (!KVT_ASSERT_TEXT(environment_save(buf + pos) == 40, "s == env_save_size")) return false;
  pos += 40;
  const uint32_t u = units_save_list(&unit_save_town_list, buf + pos, max_town_file_memory_size - pos);
  // The list's size was fixed before writing, so any difference stops the save before a file is
  // written.
  if (!KVT_ASSERT_TEXT(u == unit_save_town_list.size, "s == unit_save_size")) return false;
  return save_file_write_temp(town_file_name, buf, pos + u);
}

bool game_load_town() {
  uint8_t *buf = town_file_memory;
  uint32_t size = 0;
  if (!KVT_ASSERT_TEXT(buf, "town_file_memory") ||
      !KVT_ASSERT_TEXT(appdata_file_load_into_mem(town_file_name, buf, max_town_file_memory_size, &size), "load_ok"))
    return false;
  bool ok = KVT_ASSERT_TEXT(size >= town_save_header_size, "header_size <= size");
  town_save_header h;
  if (ok) {
    // The header is upgraded in a copy, with the size already checked above.
    memcpy(&h, buf, sizeof h);
    upgrade_town_header(&h);
    ok = h.magic == save_file_magic && known_data_version(h.data_version);
  }
  if (ok) {
    // Taken over before the parts load, so both values have changed even if a part then fails.
    current_town_save_number = save_number_from_file(h.save_number);
    current_town_id = h.town_id;
    ok = load_town_parts(buf, size, h);
  }
  if (!ok) player_may_save[0] = false;
  return ok;
}

// Tests only that the file opens, holds a full header and carries the magic; neither version is
// examined.
bool game_town_file_okay() {
  uint32_t size = 0;
  if (!KVT_ASSERT_TEXT(town_header_memory, "town_header_memory") ||
      !save_read_prefix(town_file_name, town_header_memory, town_save_header_size, &size))
    return false;
  if (!KVT_ASSERT_TEXT(size == town_save_header_size, "read_ok")) return false;
  town_save_header h;
  memcpy(&h, town_header_memory, sizeof h);
  return h.magic == save_file_magic;
}

bool game_save_account(int32_t) { return game_save_account_temp() && save_file_commit(account_file_name, nullptr); }

bool game_save_account_temp() {
  uint8_t *buf = account_file_memory;
  // Added in 64 bits so that a huge unit list cannot wrap around and pass the test.
  if (!KVT_ASSERT_TEXT((uint64_t)unit_save_vault_list.size + account_save_header_size < max_account_file_memory_size,
                       "needed_size < max_account_file_memory_size") ||
      !KVT_ASSERT_TEXT(buf, "account_save_file != NULL"))
    return false;
  if (!KVT_ASSERT_TEXT(save_number_advance(&current_account_save_number),
                       "current_account_save_number >= file_save_number_start")) {
    KVT_ASSERT_TEXT(false, "s == header_size");
    return false;
  }
  fill_account_header((account_save_header *)buf);
  const uint32_t capacity = max_account_file_memory_size - account_save_header_size;
  const uint32_t u = units_save_list(&unit_save_vault_list, buf + account_save_header_size, capacity);
  if (!KVT_ASSERT_TEXT(u == unit_save_vault_list.size, "s == unit_save_size")) return false;
  return save_file_write_temp(account_file_name, buf, account_save_header_size + u);
}

bool game_load_account() {
  // Cleared before the read, so a file that does not load leaves no data of an earlier account
  // behind.
  account_data_clear();
  uint8_t *buf = account_file_memory;
  uint32_t size = 0;
  if (!KVT_ASSERT_TEXT(buf, "account_file_memory") ||
      !KVT_ASSERT_TEXT(appdata_file_load_into_mem(account_file_name, buf, max_account_file_memory_size, &size),
                       "load_ok"))
    return false;
  uint32_t version = 0;
  // A file under 4 bytes keeps version 0, is measured against the version-2 header and fails the
  // size check.
  if (size >= 4) memcpy(&version, buf, 4);
  // Version 1 has a header length of its own, and the units begin right after it, so this value
  // also sets their offset below.
  const uint32_t header_size = version == 1 ? account_save_header_v1_size : account_save_header_size;
  account_save_header h;
  bool ok = KVT_ASSERT_TEXT(size >= header_size, "header_size <= size");
  if (ok) {
    if (version == 1)
      convert_account_v1(buf, &h);
    else
      memcpy(&h, buf, sizeof h);
    ok = h.magic == save_file_magic && known_data_version(h.data_version) &&
         KVT_ASSERT_TEXT(h.num_units >= 0, "num_units >= 0");
  }
  if (ok) {
    apply_account_header(h);
    ok = units_account_load(buf + header_size, size - header_size, h.num_units);
  }
  if (!ok) {
    player_may_save[0] = false;
    // A damaged file would refuse every later load and new character as well: it goes aside
    // (as the account check does with a bad header), so the next start makes a new one.
    if (account_move_damaged_file()) account_file_set_aside = true;
  }
  return ok;
}

bool game_convert_town_to_account() {
  current_account_save_number = file_save_number_start;
  if (game_town_file_okay()) {
    save_file_copy(town_file_name, u"old_town.bak");
    game_load_town();
    town_save_header h;
    // The load left the file's original header in the buffer, so an old version and its vault ids
    // are still readable here.
    memcpy(&h, town_file_memory, sizeof h);
    // Only versions 1 and 2 kept the vault in the town file; a later town holds zeros there,
    // which would stand for unit id 0 in every old slot.
    if (h.version == 1 || h.version == 2) {
      account_vault_load(h.old_vault, old_vault_slots);
      account_vault_remap_ids(0, old_vault_slots);
    }
    // Both saves below write from these lists, so they must be built first, after the vault ids
    // are in place.
    units_create_town_to_account_lists();
    // This rewrites town.sav as version 3 with a zeroed old_vault; from here the vault ids reach
    // disk through the account save below.
    game_save_town(1);
  } else {
    for (uint32_t &flags : account_ancient_flags) flags = 0;
    // Empty slots need invalid_id, because 0 would count as a unit id.
    for (int32_t s = 0; s < old_vault_slots; s++) account_vault_force_id(s, invalid_id);
    units_create_town_to_account_lists();
  }
  return game_save_account(1);
}
