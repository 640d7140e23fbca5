/*
 * Replaces process-wide game state with known values for each test and handles save files as raw
 * bytes. Base setup runs first and base teardown last, so the tile table is swapped inside the
 * player world's lifetime. The file helpers resolve save_dir against the working folder, so under
 * SaveFolderWorld they reach the temporary tree only once its SetUp has changed folder.
 */
#include "save_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "game/g_save_load.h"
#include "menus/g_account.h"
#include "player/g_player_save.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

tile_definition_data save_tiles[num_rlg_tiles];

}  // namespace

void SaveWorld::SetUp() {
  PlayerWorld::SetUp();
  if (!game_file_memory) save_memory_allocate();
  // Pointer and count are kept before the swap because TearDown restores them as a pair.
  kept_tiles = tile_definitions;
  kept_num_tiles = num_tile_definitions;
  for (tile_definition_data &t : save_tiles) t.hp = 10;
  tile_definitions = save_tiles;
  num_tile_definitions = num_rlg_tiles;
  game_save_number = 100;
  current_town_save_number = current_account_save_number = 100;
  for (bool &may : player_may_save) may = true;
  for (int32_t &slot : character_slot) slot = 0;
  game_globals.uses_shared_town = false;
  account_data_clear();
}

void SaveWorld::TearDown() {
  tile_definitions = kept_tiles;
  num_tile_definitions = kept_num_tiles;
  PlayerWorld::TearDown();
}

void SaveWorld::ready_player(unit *player) {
  safestring_create(&player->name, u"Brannoc");
  pcd(player)->town_id = invalid_id;
  player->data_version = current_player_data_version;
}

void SaveWorld::forget_players() {
  // The live check comes first, so a dead slot's unit type is not consulted.
  for (int32_t i = 0; i < unit_hash_size; i++)
    if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_player) player_unload(&unit_hash_table[i]);
  clients_init();
  game_globals.client = nullptr;
}

std::vector<uint8_t> SaveWorld::read_file(const std::string &name) {
  std::ifstream in(save_dir + name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void SaveWorld::write_file(const std::string &name, const std::vector<uint8_t> &bytes) {
  std::ofstream out(save_dir + name, std::ios::binary | std::ios::trunc);
  out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

bool SaveWorld::exists(const std::string &name) { return std::filesystem::exists(save_dir + name); }

std::vector<uint8_t> SaveWorld::old_single_file(const std::vector<uint8_t> &world,
                                                const std::vector<uint8_t> &character, size_t units_start) {
  // The unit count occupies bytes 8 to 11, so the copied prefix needs at least 12 bytes.
  if (units_start < 12 || world.size() < units_start || character.size() < save_header_size) return {};
  std::vector<uint8_t> old(world.begin(), world.begin() + (std::ptrdiff_t)units_start);
  // With units_start 1000, a 1500-byte world and 300 character bytes past the header, world units
  // begin at 125928 and the result is 126728 bytes.
  old.resize(old.size() + old_buff_table_v9, 0);
  old.insert(old.end(), world.begin() + (std::ptrdiff_t)units_start, world.end());
  old.insert(old.end(), character.begin() + save_header_size, character.end());
  put<int32_t>(old, 8, field<int32_t>(world, 8) + field<int32_t>(character, 8));
  return old;
}

void SaveFolderWorld::SetUp() {
  SaveWorld::SetUp();
  char cwd[4096];
  previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
  // mkdtemp rewrites this array in place, so it must be writable and its result copied into
  // folder.
  char pattern[] = "/tmp/kvt_saves_XXXXXX";
  const char *made = mkdtemp(pattern);
  ASSERT_NE(made, nullptr);
  folder = made;
  ASSERT_EQ(chdir(folder.c_str()), 0);
  std::filesystem::create_directories(save_dir);
}

void SaveFolderWorld::TearDown() {
  (void)!chdir(previous.c_str());
  // The error_code overload reports failure without throwing, so the base teardown still runs.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  SaveWorld::TearDown();
}
