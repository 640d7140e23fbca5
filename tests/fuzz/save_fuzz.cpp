// Fuzz targets of the save files, one per loader (KVT_SAVE_LOADER picks it at build time): the
// character file, the world file, the town file, the account file, the old one-file save read
// whole, the split of that file into the new two, and the character slot's header. Each runs on
// the player tests' world with a wizard of level 7, in a private working folder.
//
// The first input saves the file once through the game's own writers (the old one-file save is
// put together from a world and a character file, as the game's last writer of it laid it out).
// Input: byte 0 bit 6 clear: that file damaged by the cut and patches of the rest (see
// fuzz_patched); set: the bytes after byte 0 are the file as they stand.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "fuzz/fuzz_support.h"
#include "game/g_save_load.h"
#include "game/save_fixture.h"
#include "game/save_load_local.h"
#include "menus/g_account.h"
#include "menus/g_char_slot.h"
#include "player/g_player_create.h"
#include "player/g_player_save.h"
#include "support/game_image.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units_save.h"
#include "world/g_dungeon.h"
#include "world/world_defs.h"

#define KVT_LOAD_CHARACTER 1
#define KVT_LOAD_WORLD 2
#define KVT_LOAD_TOWN 3
#define KVT_LOAD_ACCOUNT 4
#define KVT_LOAD_OLD_SINGLE 5
#define KVT_LOAD_SPLIT 6
#define KVT_LOAD_SLOT 7

namespace {

struct save_world : SaveWorld {
  void TestBody() override {}
  void SetUp() override {
    SaveWorld::SetUp();
    current_town_id = 4242;
    world_list[world_main].dungeon[700][9].tile[tile_layer_fore] = 1;
    world_list[world_main].dungeon[12][40].tile[tile_layer_fore] = 1;
    add_player();
  }
  void add_player() {
    unit *player = make_player(7, 2, 7);
    ready_player(player);
    pcd(player)->character_tag = 12345;
  }
};

#if KVT_SAVE_LOADER == KVT_LOAD_OLD_SINGLE || KVT_SAVE_LOADER == KVT_LOAD_SPLIT
const char *const file_name = "kvt_1.sav";
#elif KVT_SAVE_LOADER == KVT_LOAD_WORLD
const char *const file_name = "kvtw_1.sav";
#elif KVT_SAVE_LOADER == KVT_LOAD_TOWN
const char *const file_name = "town.sav";
#elif KVT_SAVE_LOADER == KVT_LOAD_ACCOUNT
const char *const file_name = "account.sav";
#else
const char *const file_name = "kvtc_1.sav";
#endif

// The file as the game's writers make it.
std::vector<uint8_t> written_file() {
#if KVT_SAVE_LOADER == KVT_LOAD_TOWN
  units_set_save_lists(true);
  if (!game_save_town(0)) abort();
#elif KVT_SAVE_LOADER == KVT_LOAD_ACCOUNT
  for (int32_t k = 0; k < 4; k++) account_set_closet_word(k, 0x100u + (uint32_t)k);
  account_set_barn_state(2);
  units_set_save_lists(false);
  if (!game_save_account(0)) abort();
#elif KVT_SAVE_LOADER == KVT_LOAD_WORLD
  units_set_save_lists(false);
  if (!game_save_world(0, 0, false)) abort();
#elif KVT_SAVE_LOADER == KVT_LOAD_OLD_SINGLE || KVT_SAVE_LOADER == KVT_LOAD_SPLIT
  units_set_save_lists(false);
  if (!game_save_world(0, 0, false) || !game_save_player(0, 0, 0) || !game_load_world(0)) abort();
  const size_t dungeon_end = save_header_size + loaded_dungeon_part_size(save_data_version, true);
  const size_t units_start = dungeon_end + (size_t)environment_record_size_for_version(save_data_version);
  const std::vector<uint8_t> world = fuzz_read_file(fuzz_save_dir + "kvtw_1.sav"),
                             character = fuzz_read_file(fuzz_save_dir + "kvtc_1.sav");
  const std::vector<uint8_t> old = save_world::old_single_file(world, character, units_start);
  if (old.empty()) abort();
  return old;
#else
  units_set_save_lists(false);
  if (!game_save_player(0, 0, 0)) abort();
#endif
  return fuzz_read_file(fuzz_save_dir + file_name);
}

void run_loader() {
#if KVT_SAVE_LOADER == KVT_LOAD_CHARACTER
  save_world::forget_players();
  game_load_player(0, false);
#elif KVT_SAVE_LOADER == KVT_LOAD_WORLD
  game_load_world(0);
#elif KVT_SAVE_LOADER == KVT_LOAD_TOWN
  game_load_town();
  game_town_file_okay();
#elif KVT_SAVE_LOADER == KVT_LOAD_ACCOUNT
  game_load_account();
#elif KVT_SAVE_LOADER == KVT_LOAD_OLD_SINGLE
  save_world::forget_players();
  game_load_old_single_save(0);
#elif KVT_SAVE_LOADER == KVT_LOAD_SPLIT
  save_world::forget_players();
  game_split_saves(0);
#elif KVT_SAVE_LOADER == KVT_LOAD_SLOT
  save_header_read_slot(0);
  set_character_slot(0, u"kvtc_1.sav");
#else
#error "KVT_SAVE_LOADER names no loader"
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static save_world world;
  static std::vector<uint8_t> base;
  if (size < 1) return 0;
  fuzz_enter_temp_folder();
  for (const auto &e : std::filesystem::directory_iterator(fuzz_save_dir)) std::filesystem::remove_all(e.path());
  if (base.empty()) {
    // Set up once: the file written, then the image recorded with the world, the unit table and
    // the save buffers allocated, so each input starts from it without allocating them again.
    world.SetUp();
    base = written_file();
    for (const auto &e : std::filesystem::directory_iterator(fuzz_save_dir)) std::filesystem::remove_all(e.path());
    save_world::forget_players();
    record_game_image();
  }
  // The unit table is a block of the record, kept as it is: emptied as far as the last input
  // reached before the image (with that reach) is put back.
  init_units();
  restore_game_image();
  if (!init_units()) abort();
  clients_init();
  world.add_player();
  if (data[0] & 0x40)
    fuzz_write_file(fuzz_save_dir + file_name, data + 1, size - 1);
  else
    fuzz_write_file(fuzz_save_dir + file_name, fuzz_patched(base, data, size));
  run_loader();
  return 0;
}
