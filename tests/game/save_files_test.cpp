// Save files: the header layout and its older versions, the rotation of world and character files,
// round trips of every file kind, the refusal of short or damaged files, the town monster cap and
// the safe write that keeps the last good save when a write fails. Every test runs in a fresh
// temporary working folder, so the application-data folder is "native_appdata/..." inside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/ec_fileio.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "environment/environment_defs.h"
#include "environment/g_objects.h"
#include "game/g_loading.h"
#include "game/g_save_load.h"
#include "game/save_fixture.h"
#include "menus/g_account.h"
#include "player/g_player_create.h"
#include "player/g_player_save.h"
#include "support/assert_log.h"
#include "ui/g_ui_messages.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units_save.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_select.h"
#include "world/world_defs.h"

// The rename a test makes fail: the temporary of this file (by its name) going in place.
std::u16string failing_rename;  // empty: every rename goes through
extern "C++" bool real_move_file(const wchar16 *, const wchar16 *) asm("__real__Z13KVT_MoveFileWPKDsS0_");
extern "C++" bool wrapped_move_file(const wchar16 *, const wchar16 *) asm("__wrap__Z13KVT_MoveFileWPKDsS0_");
bool wrapped_move_file(const wchar16 *from, const wchar16 *to) {
  const std::u16string path(from), temp = failing_rename + u".tmp";
  if (!failing_rename.empty() && path.size() >= temp.size() &&
      path.compare(path.size() - temp.size(), temp.size(), temp) == 0)
    return false;
  return real_move_file(from, to);
}

namespace {

std::vector<std::string> folder_files() {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(save_dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
struct SaveFiles : SaveFolderWorld {
  unit *player = nullptr;

  void SetUp() override {
    SaveFolderWorld::SetUp();
    failing_rename.clear();
    current_town_id = 4242;
    game_start_flags[1] = false;
    player = make_player(3, 2, 7);
    ASSERT_NE(player, nullptr);
    ready_player(player);
    pcd(player)->character_tag = 12345;
  }
  bool save_character() {
    units_set_save_lists(false);
    return game_save_player(0, 0, 0);
  }
  // An object of a plain row standing in the town rows of the main world: a unit of the town file.
  static unit *town_object(float x = 300.5f) {
    static object_definition_data rows[num_object_types];
    for (object_definition_data &r : rows) {
      r = object_definition_data{};
      r.world_width = r.world_height = 1.0f;
      r.hit_points = 10;
      r.interact_item = r.replace = r.pickup_item = r.season_item = r.new_world_item = -1;
      r.pixel_width = r.pixel_height = 16;
    }
    object_definitions = rows;
    num_object_definitions = num_object_types;
    const vector2d at{x, 200.9999f};
    return unit_from_id(object_create(world_main, &at, 100, 0));
  }
  // The objects of class 100 (town_object's) in the unit table.
  static int32_t town_objects() {
    int32_t n = 0;
    for (int32_t i = 0; i < unit_hash_size; i++)
      n += unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_object &&
           unit_hash_table[i].unit_class == 100 && !(unit_hash_table[i].flags & unit_flag_delete);
    return n;
  }
  // A version-4 header of the current player, as the character file writes it.
  std::vector<uint8_t> header_bytes() {
    units_set_save_lists(false);
    std::vector<uint8_t> b(save_header_size);
    EXPECT_EQ(header_save(0, b.data(), false), save_header_size);
    return b;
  }
};

TEST_F(SaveFiles, HeaderFieldsStandAtTheirOffsets) {
  pcd(player)->map_state = 2;
  const std::vector<uint8_t> b = header_bytes();
  EXPECT_EQ(field<uint32_t>(b, 0), 4u);
  EXPECT_EQ(field<uint32_t>(b, 4), 0x00090055u);  // magic 85, data version 9
  EXPECT_EQ(field<int32_t>(b, 8), 1);             // the player's record alone
  EXPECT_STREQ((const char *)b.data() + 12, "Brannoc");
  EXPECT_EQ(field<int32_t>(b, 76), 7);
  EXPECT_EQ(field<int32_t>(b, 80), 3);
  EXPECT_EQ(std::memcmp(b.data() + 84, &pcd(player)->look, 156), 0);
  EXPECT_EQ(field<int32_t>(b, 240), 2);
  EXPECT_EQ(b[244], 1);
  EXPECT_EQ(field<int32_t>(b, 248), 12345);
  EXPECT_EQ(field<int32_t>(b, 264), -1);
  EXPECT_EQ(field<int32_t>(b, 268), 0);
  EXPECT_EQ(field<uint32_t>(b, 272), 2u);
  EXPECT_EQ(field<uint32_t>(b, 276), 101u);
  EXPECT_EQ(field<int32_t>(b, 280), 0);
  EXPECT_EQ(game_save_number, 101);

  game_save_number = 99;
  uint8_t out[save_header_size];
  EXPECT_NE(logged_asserts([&] {
              EXPECT_EQ(header_save(0, out, false), 0u);
            }).find("current_save_number >= file_save_number_start"),
            std::string::npos);
}

TEST_F(SaveFiles, OlderAndUnknownHeaderVersionsLoad) {
  const std::vector<uint8_t> base = header_bytes();
  struct header_case {
    const char *what;
    uint32_t version, magic_and_data, map_state, new_world, size;
    bool ok;
    uint32_t save_number, map_after;
    int32_t new_world_after;
  };
  // clang-format off
  const header_case cases[] = {
    {"v4 map state 7 reads as 0",    4, 0x00090055, 7, 1, 304, true,  101, 0, 1},
    {"v3 gets new world 0",          3, 0x00090055, 1, 1, 304, true,  101, 1, 0},
    {"v2 gets save number 100",      2, 0x00090055, 1, 1, 304, true,  100, 1, 0},
    {"v5 reads as 304 bytes",        5, 0x00090055, 1, 0, 304, true,  101, 1, 0},
    {"wrong magic",                  4, 0x00090054, 1, 0, 304, false, 0,   0, 0},
    {"unknown data version",         4, 0x000A0055, 1, 0, 304, false, 0,   0, 0},
    {"shorter than its header",      4, 0x00090055, 1, 0, 303, false, 0,   0, 0},
  };
  // clang-format on
  for (const header_case &c : cases) {
    std::vector<uint8_t> b = base;
    put<uint32_t>(b, 0, c.version);
    put<uint32_t>(b, 4, c.magic_and_data);
    put<uint32_t>(b, 272, c.map_state);
    put<int32_t>(b, 280, (int32_t)c.new_world);
    bool ok = false;
    logged_asserts([&] { ok = header_load(b.data(), c.size); });
    EXPECT_EQ(ok, c.ok) << c.what;
    if (!c.ok || !ok) continue;
    EXPECT_EQ(loaded_header_size, 304u) << c.what;
    EXPECT_EQ(loaded_header.save_number, c.save_number) << c.what;
    EXPECT_EQ(loaded_header.map_state, c.map_after) << c.what;
    EXPECT_EQ(loaded_header.new_world, c.new_world_after) << c.what;
    EXPECT_STREQ(loaded_header.name, "Brannoc") << c.what;
  }
}

TEST_F(SaveFiles, VersionOneAndSixtySixHeadersConvert) {
  std::vector<uint8_t> b(save_header_v1_size + 8, 0);
  put<uint32_t>(b, 0, 1);
  put<uint32_t>(b, 4, 0x00050055);
  put<int32_t>(b, 8, 3);
  std::memcpy(b.data() + 12, "Old Wren", 9);
  put<int32_t>(b, 76, 9);
  put<int32_t>(b, 80, 1);
  b[84] = 0x5A;  // first byte of the look
  put<int32_t>(b, 172, 3);
  b[176] = 1;
  put<int32_t>(b, 180, 777);
  ASSERT_TRUE(header_load(b.data(), (uint32_t)b.size()));
  EXPECT_EQ(loaded_header_size, 196u);
  EXPECT_EQ(loaded_header.version, 4u);
  EXPECT_EQ(loaded_header.data_version, 5);
  EXPECT_EQ(loaded_header.num_units, 3);
  EXPECT_STREQ(loaded_header.name, "Old Wren");
  EXPECT_EQ(loaded_header.level, 9);
  EXPECT_EQ(loaded_header.character_class, 1);
  EXPECT_EQ(((const uint8_t *)&loaded_header.look)[0], 0x5A);
  EXPECT_EQ(loaded_header.game_style, 3);
  EXPECT_EQ(loaded_header.alive, 1);
  EXPECT_EQ(loaded_header.character_id, 777);
  EXPECT_EQ(loaded_header.account_town_id, -1);
  EXPECT_EQ(loaded_header.num_town_monsters, 0);
  EXPECT_EQ(loaded_header.save_number, 100u);

  put<uint32_t>(b, 0, 66);
  int draws = draws_of([&] { ASSERT_TRUE(header_load(b.data(), save_header_v66_size)); });
  EXPECT_EQ(draws, 1);
  EXPECT_EQ(loaded_header_size, 180u);
  EXPECT_LT(loaded_header.character_id, 1 << 24);
  EXPECT_GE(loaded_header.character_id, 0);
  EXPECT_EQ(loaded_header.level, 9);
  logged_asserts([&] { EXPECT_FALSE(header_load(b.data(), save_header_v66_size - 1)); });
  put<uint32_t>(b, 0, 1);
  logged_asserts([&] { EXPECT_FALSE(header_load(b.data(), save_header_v1_size - 1)); });
}

TEST_F(SaveFiles, TheTownKeepsAtMost1023MonstersAndRefusesTheRestOneByOne) {
  pcd(player)->town_id = 77;  // the account town
  std::vector<unit *> made;
  auto add_monster = [&](int32_t unit_class) {
    unit *m = unit_new(unit_type_monster, unit_class, world_main);
    ASSERT_NE(m, nullptr);
    const int32_t n = (int32_t)made.size();
    m->position = {(float)(n % 500) + 0.5f, (float)(10 + n / 500 * 20)};
    ASSERT_TRUE(dungeon_place_unit(m));
    made.push_back(m);
  };
  for (int32_t i = 0; i < 1023; i++) add_monster(1);
  add_monster(32);  // a pet travels with its owner
  std::vector<uint8_t> b;
  EXPECT_EQ(logged_asserts([&] { b = header_bytes(); }).find("num_z0_monsters"), std::string::npos);
  EXPECT_EQ(field<int32_t>(b, 268), 1023);
  EXPECT_EQ(num_town_monster_ids, 1023);

  add_monster(1);
  add_monster(2);
  const std::string log = logged_asserts([&] { b = header_bytes(); });
  EXPECT_NE(log.find("num_z0_monsters < max_z0_monsters"), std::string::npos);
  EXPECT_EQ(field<int32_t>(b, 268), 1023);  // never dropped whole
  EXPECT_EQ(num_town_monster_ids, 1023);
  for (unit *m : made) dungeon_remove_unit(m);
}

TEST_F(SaveFiles, ThreeSavesLeaveTheSavAndTheBak) {
  ASSERT_TRUE(save_character());
  EXPECT_EQ(folder_files(), std::vector<std::string>({"kvtc_1.sav"}));
  ASSERT_TRUE(save_character());
  ASSERT_TRUE(save_character());
  EXPECT_EQ(folder_files(), std::vector<std::string>({"kvtc_1.bak", "kvtc_1.sav"}));
  EXPECT_EQ(field<uint32_t>(read_file("kvtc_1.sav"), 276), 103u);
  EXPECT_EQ(field<uint32_t>(read_file("kvtc_1.bak"), 276), 102u);
}

TEST_F(SaveFiles, AFailedWriteLeavesTheLastGoodSaveAndItsBak) {
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_player(0, 0, 0));
  ASSERT_TRUE(game_save_player(0, 0, 0));
  ASSERT_TRUE(game_save_account(0));
  ASSERT_TRUE(game_save_town(0));
  const std::vector<uint8_t> sav = read_file("kvtc_1.sav"), bak = read_file("kvtc_1.bak");
  const std::vector<uint8_t> account = read_file("account.sav"), town = read_file("town.sav");
  // A folder where the temporary file must go: its write fails.
  for (const char *tmp : {"kvtc_1.sav.tmp", "account.sav.tmp", "town.sav.tmp"})
    ASSERT_TRUE(std::filesystem::create_directory(save_dir + tmp));
  logged_asserts([&] {
    EXPECT_FALSE(game_save_player(0, 0, 0));
    EXPECT_FALSE(game_save_account(0));
    EXPECT_FALSE(game_save_town(0));
  });
  EXPECT_EQ(read_file("kvtc_1.sav"), sav);
  EXPECT_EQ(read_file("kvtc_1.bak"), bak);
  EXPECT_EQ(read_file("account.sav"), account);
  EXPECT_EQ(read_file("town.sav"), town);
}

TEST_F(SaveFiles, GameSaveWritesEveryFileUnderThePartsNamesAndFailsWhenOneFails) {
  character_slot[0] = 2;
  ASSERT_TRUE(game_save(1, 0));
  EXPECT_EQ(folder_files(), std::vector<std::string>({"account.sav", "kvtc_3.sav", "kvtw_3.sav"}));
  // The character of the second save is written 102, the world 103 (character first).
  ASSERT_TRUE(game_save(0, 0));
  EXPECT_EQ(field<uint32_t>(read_file("kvtc_3.sav"), 276), 103u);
  EXPECT_EQ(field<uint32_t>(read_file("kvtw_3.sav"), 276), 104u);

  pcd(player)->town_id = 77;
  ASSERT_TRUE(game_save(0, 0));
  EXPECT_TRUE(exists("town.sav"));
  EXPECT_TRUE(exists("kvtw_3.bak"));

  ASSERT_TRUE(std::filesystem::create_directory(save_dir + "kvtc_3.sav.tmp"));
  logged_asserts([&] { EXPECT_FALSE(game_save(0, 0)); });
}

TEST_F(SaveFiles, CharacterRoundTrip) {
  pcd(player)->map_state = 1;
  client[0].new_world = false;
  ASSERT_TRUE(save_character());
  forget_players();
  game_save_number = 500;
  client_data *c = game_load_player(0, false);
  ASSERT_NE(c, nullptr);
  unit *p = unit_from_id(c->player_id);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->level, 7);
  EXPECT_EQ(p->unit_class, 3);
  EXPECT_EQ(std::u16string(p->name.text), u"Brannoc");
  EXPECT_EQ(c->account_town, -1);
  EXPECT_EQ(pcd(p)->map_state, 1u);
  EXPECT_EQ(pcd(p)->character_tag, 12345);
  EXPECT_EQ(game_save_number, 101);

  // A character of its own town after a world of the account town is refused; the slot may still
  // be saved (nothing damaged).
  forget_players();
  game_globals.uses_shared_town = true;
  const std::string log = logged_asserts([&] { EXPECT_EQ(game_load_player(0, true), nullptr); });
  EXPECT_NE(log.find("game_globals.uses_shared_town == false"), std::string::npos);
  EXPECT_TRUE(player_may_save[0]);
}

TEST_F(SaveFiles, WorldRoundTrip) {
  world_list[world_main].dungeon[700][9].tile[tile_layer_fore] = 1;
  world_list[world_badlands].dungeon[20][30].tile[tile_layer_back] = 1;
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_world(0, 0, false));
  world_list[world_main].dungeon[700][9].tile[tile_layer_fore] = 0;
  world_list[world_badlands].dungeon[20][30].tile[tile_layer_back] = 0;
  game_save_number = 300;
  ASSERT_TRUE(game_load_world(0));
  EXPECT_EQ(world_list[world_main].dungeon[700][9].tile[tile_layer_fore], 1);
  EXPECT_EQ(world_list[world_badlands].dungeon[20][30].tile[tile_layer_back], 1);
  EXPECT_EQ(game_save_number, 101);
  EXPECT_FALSE(game_globals.uses_shared_town);
  EXPECT_TRUE(player_may_save[0]);
}

TEST_F(SaveFiles, TownRoundTripAndVersionTwoUpgrade) {
  world_list[world_main].dungeon[12][40].tile[tile_layer_fore] = 1;
  units_set_save_lists(true);
  ASSERT_TRUE(game_save_town(0));
  std::vector<uint8_t> b = read_file("town.sav");
  EXPECT_EQ(field<uint32_t>(b, 0), 3u);
  EXPECT_EQ(field<uint32_t>(b, 4), 0x00090055u);
  EXPECT_EQ(field<uint32_t>(b, 124), 101u);
  EXPECT_EQ(field<uint32_t>(b, 128), 4242u);
  world_list[world_main].dungeon[12][40].tile[tile_layer_fore] = 0;
  current_town_id = 0;
  ASSERT_TRUE(game_load_town());
  EXPECT_EQ(world_list[world_main].dungeon[12][40].tile[tile_layer_fore], 1);
  EXPECT_EQ(current_town_id, 4242u);
  EXPECT_EQ(current_town_save_number, 101u);

  // The town part draws its tile seeds; the upgrade of a version-2 header draws one more.
  const int current_draws = draws_of([&] { ASSERT_TRUE(game_load_town()); });
  put<uint32_t>(b, 0, 2);
  put<uint32_t>(b, 124, 0);
  write_file("town.sav", b);
  const int upgrade_draws = draws_of([&] { ASSERT_TRUE(game_load_town()); });
  EXPECT_EQ(upgrade_draws - current_draws, 1);
  EXPECT_EQ(current_town_save_number, 100u);
  EXPECT_LT(current_town_id, 1u << 24);
  const uint32_t drawn = current_town_id;
  ASSERT_TRUE(game_save_town(0));
  b = read_file("town.sav");
  EXPECT_EQ(field<uint32_t>(b, 0), 3u);
  EXPECT_EQ(field<uint32_t>(b, 124), 101u);
  EXPECT_EQ(field<uint32_t>(b, 128), drawn);
}

TEST_F(SaveFiles, AccountRoundTripAndOlderVersions) {
  for (int32_t i = 0; i < num_account_class_flags; i++) account_ancient_flags[i] = 0x11u * (uint32_t)(i + 1);
  for (int32_t k = 0; k < 4; k++) account_set_closet_word(k, 0x100u + (uint32_t)k);
  account_set_barn_state(2);
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_account(0));
  std::vector<uint8_t> b = read_file("account.sav");
  ASSERT_EQ(b.size(), account_save_header_size);
  EXPECT_EQ(field<uint32_t>(b, 0), 2u);
  EXPECT_EQ(field<uint32_t>(b, 8), 101u);
  EXPECT_EQ(field<uint32_t>(b, 60), 0x103u);  // outfits
  EXPECT_EQ(field<uint32_t>(b, 68), 0x101u);  // pets
  EXPECT_EQ(field<uint32_t>(b, 76), 0x102u);  // backs
  EXPECT_EQ(field<uint32_t>(b, 84), 0x100u);  // hats
  EXPECT_EQ(field<int32_t>(b, 92), 2);
  EXPECT_EQ(field<int32_t>(b, 100), -1);
  EXPECT_EQ(b[220], 0xFF);
  EXPECT_EQ(b[475], 0xFF);
  EXPECT_EQ(b[476], 0);

  account_data_clear();
  current_account_save_number = 0;
  ASSERT_TRUE(game_load_account());
  EXPECT_EQ(account_ancient_flags[7], 0x88u);
  EXPECT_EQ(account_get_closet_word(3), 0x103u);
  EXPECT_EQ(account_get_barn_state(), 2);
  EXPECT_EQ(current_account_save_number, 101u);

  // Save number 50 reads as 100; a barn state above 2 is reported and ignored.
  put<uint32_t>(b, 8, 50);
  put<int32_t>(b, 92, 5);
  write_file("account.sav", b);
  const std::string log = logged_asserts([&] { ASSERT_TRUE(game_load_account()); });
  EXPECT_NE(log.find("barn_state < num_barn_states"), std::string::npos);
  EXPECT_EQ(current_account_save_number, 100u);
  EXPECT_EQ(account_get_barn_state(), 0);

  // Version 1: vault ids 1..24 in groups of 4 gain an empty fifth slot each.
  std::vector<uint8_t> v1(account_save_header_v1_size, 0);
  put<uint32_t>(v1, 0, 1);
  put<uint32_t>(v1, 4, 0x00090055);
  for (uint32_t i = 0; i < 24; i++) put<uint32_t>(v1, 16 + 4 * i, i + 1);
  put<uint32_t>(v1, 112, 0x5);
  write_file("account.sav", v1);
  ASSERT_TRUE(game_load_account());
  const uint32_t expected[10] = {1, 2, 3, 4, invalid_id, 5, 6, 7, 8, invalid_id};
  for (int32_t s = 0; s < 10; s++) EXPECT_EQ(account_vault_get_id(s), expected[s]) << s;
  EXPECT_EQ(account_vault_get_id(29), invalid_id);
  EXPECT_EQ(account_vault_get_id(28), 24u);
  EXPECT_EQ(account_ancient_flags[0], 0x5u);
  EXPECT_EQ(current_account_save_number, 100u);
  account_data_clear();
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_account(0));
  EXPECT_EQ(field<uint32_t>(read_file("account.sav"), 0), 2u);
  EXPECT_EQ(field<uint32_t>(read_file("account.sav"), 8), 101u);
}

TEST_F(SaveFiles, ATruncatedFileOfEachKindIsRefused) {
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_world(0, 0, false));
  ASSERT_TRUE(game_save_player(0, 0, 0));
  ASSERT_TRUE(game_save_account(0));
  units_set_save_lists(true);
  ASSERT_TRUE(game_save_town(0));
  struct kind {
    const char *file;
    bool (*load)();
  };
  const kind kinds[] = {
      {"kvtw_1.sav", [] { return game_load_world(0); }},
      {"kvtc_1.sav", [] { return game_load_player(0, false) != nullptr; }},
      {"town.sav", [] { return game_load_town(); }},
      {"account.sav", [] { return game_load_account(); }},
  };
  for (const kind &k : kinds) {
    const std::vector<uint8_t> whole = read_file(k.file);
    for (size_t cut : {(size_t)0, (size_t)7, (size_t)150, (size_t)303, whole.size() / 2, whole.size() - 1}) {
      if (cut >= whole.size()) continue;
      write_file(k.file, std::vector<uint8_t>(whole.begin(), whole.begin() + (std::ptrdiff_t)cut));
      forget_players();
      bool ok = true;
      logged_asserts([&] { ok = k.load(); });
      EXPECT_FALSE(ok) << k.file << " cut at " << cut;
    }
    write_file(k.file, whole);
  }
}

TEST_F(SaveFiles, GameLoadReadsTheSlotAndHonoursANewWorldRequest) {
  character_slot[0] = 4;
  ASSERT_TRUE(game_save(1, 0));
  forget_players();
  client_data *c = game_load(4);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(game_start_flags[1]);
  EXPECT_EQ(std::u16string(unit_from_id(c->player_id)->name.text), u"Brannoc");

  // A character that asks for a new world loads no world.
  c->new_world = true;
  game_globals.client = c;
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_player((int32_t)c->client_id, 4, 0));
  forget_players();
  EXPECT_EQ(game_load(4), nullptr);
  EXPECT_TRUE(game_start_flags[1]);

  // A missing character file: none, with the new-world request set.
  game_start_flags[1] = false;
  logged_asserts([&] { EXPECT_EQ(game_load(7), nullptr); });
  EXPECT_TRUE(game_start_flags[1]);
}

TEST_F(SaveFiles, APlayerSetUpAfterALoadAskingForANewWorldStartsAtTheWorldStart) {
  // Slot 4 holds a whole game; slot 5 a character that asks for a new world.
  character_slot[0] = 4;
  ASSERT_TRUE(game_save(1, 0));
  client_data *own = game_globals.client;
  own->new_world = true;
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_player((int32_t)own->client_id, 5, 0));
  vector2d start{};
  ASSERT_TRUE(dungeon_get_start(&start, 0));
  ASSERT_NE(start.x, 200.5f);

  struct {
    int32_t slot;
    bool moved;
  } cases[] = {{5, true}, {4, false}};
  for (const auto &c : cases) {
    forget_players();
    game_load(c.slot);
    forget_players();
    ground(surface_row_top, surface_row_top + 10);
    // A loaded player standing on the ground, as a second local player's character is set up.
    unit *u = unit_new(unit_type_player, 0, world_main);
    game_globals.client = client_add(u);
    u->position = {200.5f, 99.9999f};
    u->level = 1;
    player_init_common(u, 0, 0, false, false);
    // The start column (the placing may then lift the player out of rock there).
    EXPECT_EQ(u->position.x, c.moved ? start.x : 200.5f) << "slot " << c.slot;
  }
}

// A character of the account town whose file asks for a new world: its load reads the town, and
// the new world of the game start builds on that town rather than reading it a second time.
TEST_F(SaveFiles, ANewWorldForACharacterOfTheAccountTownHoldsTheTownOnce) {
  pcd(player)->town_id = 77;
  ASSERT_NE(town_object(), nullptr);
  character_slot[0] = 4;
  ASSERT_TRUE(game_save(0, 0));
  client_data *own = game_globals.client;
  own->new_world = true;
  units_set_save_lists(true);
  ASSERT_TRUE(game_save_player((int32_t)own->client_id, 4, 0));
  forget_players();
  units_reset();
  ASSERT_EQ(town_objects(), 0);

  game_globals.uses_shared_town = false;
  logged_asserts([&] { EXPECT_EQ(game_load(4), nullptr); });
  EXPECT_TRUE(game_start_flags[1]);
  EXPECT_TRUE(game_globals.uses_shared_town);
  EXPECT_EQ(town_objects(), 1);
  client_data *c = nullptr;
  logged_asserts([&] { c = game_new_world(true); });
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(game_globals.uses_shared_town);
  EXPECT_TRUE(player_may_save[0]);
  EXPECT_EQ(town_objects(), 1);
}

// A character made second in local play shares the first player's world: its file asks for a new
// world, so chosen alone later it loads into a world of its own.
TEST_F(SaveFiles, ACharacterMadeSecondInLocalPlayLoadsAloneIntoANewWorld) {
  num_local_players = 2;
  unit *second = make_player(5, 2, 3, 120.5f);
  ASSERT_NE(second, nullptr);
  ready_player(second);
  safestring_create(&second->name, u"Ysolde");
  client_data *second_client = game_globals.client;
  ASSERT_EQ(second_client->client_id, 1u);
  second_client->new_world = true;  // as the name page of a later local player leaves it
  character_slot[0] = 2;
  character_slot[1] = 6;
  game_globals.client = &client[0];
  ASSERT_TRUE(game_save(0, 0));
  EXPECT_TRUE(exists("kvtc_7.sav"));
  EXPECT_FALSE(exists("kvtw_7.sav"));
  EXPECT_EQ(field<int32_t>(read_file("kvtc_7.sav"), offsetof(save_header, new_world)), 1);
  EXPECT_EQ(field<int32_t>(read_file("kvtc_3.sav"), offsetof(save_header, new_world)), 0);

  forget_players();
  units_reset();
  num_local_players = 1;
  character_slot[0] = 6;
  game_globals.uses_shared_town = true;  // as a game of the account town before it leaves the flag
  logged_asserts([&] { EXPECT_EQ(game_load(6), nullptr); });
  ASSERT_TRUE(game_start_flags[1]);
  EXPECT_FALSE(game_globals.uses_shared_town);
  client_data *c = nullptr;
  logged_asserts([&] { c = game_new_world(true); });
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(player_may_save[0]);
  EXPECT_EQ(std::u16string(unit_from_id(c->player_id)->name.text), u"Ysolde");
  EXPECT_EQ(unit_from_id(c->player_id)->level, 3);
}

TEST_F(SaveFiles, DeletingASlotKeepsItsBakFiles) {
  character_slot[0] = 1;
  ASSERT_TRUE(game_save(0, 0));
  ASSERT_TRUE(game_save(0, 0));
  EXPECT_TRUE(game_delete(1));
  EXPECT_EQ(folder_files(), std::vector<std::string>({"account.sav", "kvtc_2.bak", "kvtw_2.bak"}));
  const std::string log = logged_asserts([&] { EXPECT_FALSE(game_delete(1)); });
  EXPECT_NE(log.find("okay"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(SaveFiles, TheTownMovesIntoTheAccountOnce) {
  // No town file: the account starts with an empty old vault and no ancient unlocks.
  account_ancient_flags[2] = 9;
  account_vault_force_id(3, 55);
  account_vault_force_id(29, 66);
  ASSERT_TRUE(game_convert_town_to_account());
  EXPECT_FALSE(exists("old_town.bak"));
  std::vector<uint8_t> account = read_file("account.sav");
  EXPECT_EQ(field<uint32_t>(account, 8), 101u);
  EXPECT_EQ(field<uint32_t>(account, 12 + 2 * 4), 0u);
  for (int32_t s = 0; s < 24; s++) EXPECT_EQ(field<uint32_t>(account, 100 + 4 * (size_t)s), invalid_id) << s;
  EXPECT_EQ(field<uint32_t>(account, 100 + 4 * 29), 66u);

  // With a town file: its copy is kept byte for byte and the town is written again.
  units_set_save_lists(true);
  ASSERT_TRUE(game_save_town(0));
  const std::vector<uint8_t> town = read_file("town.sav");
  ASSERT_TRUE(game_convert_town_to_account());
  EXPECT_EQ(read_file("old_town.bak"), town);
  EXPECT_EQ(field<uint32_t>(read_file("town.sav"), 124), 102u);
  EXPECT_TRUE(exists("account.sav"));
}

// Versions 1 and 2 of the town kept the account vault at byte 28; version 3 writes zeros there,
// which must not become unit id 0 in the first 24 vault slots.
TEST_F(SaveFiles, OnlyATownOfVersionOneOrTwoHandsItsOldVaultToTheAccount) {
  unit *thing = town_object();
  ASSERT_NE(thing, nullptr);
  const uint32_t old_id = thing->id;
  units_set_save_lists(true);
  ASSERT_EQ(unit_save_town_list.count, 1);
  ASSERT_TRUE(game_save_town(0));
  const std::vector<uint8_t> written = read_file("town.sav");
  ASSERT_EQ(field<uint32_t>(written, 0), 3u);
  for (size_t s = 0; s < 24; s++) ASSERT_EQ(field<uint32_t>(written, 28 + 4 * s), 0u);
  const uint32_t versions[] = {3, 2, 1};
  for (uint32_t version : versions) {
    SCOPED_TRACE(version);
    std::vector<uint8_t> town = written;
    put<uint32_t>(town, 0, version);
    if (version < 3)
      for (size_t s = 0; s < 24; s++) put<uint32_t>(town, 28 + 4 * s, s == 4 ? old_id : invalid_id);
    write_file("town.sav", town);
    std::filesystem::remove(save_dir + "account.sav");
    account_data_clear();
    const std::string log = logged_asserts([&] { ASSERT_TRUE(game_convert_town_to_account()); });
    EXPECT_EQ(log.find("new_id != invalid_id"), std::string::npos) << log;
    const std::vector<uint8_t> account = read_file("account.sav");
    ASSERT_GE(account.size(), account_save_header_size);
    for (size_t s = 0; s < 24; s++) {
      const uint32_t id = field<uint32_t>(account, 100 + 4 * s);
      if (version < 3 && s == 4) {
        // The loaded copy of the town's object (its id remapped).
        ASSERT_NE(unit_from_id(id), nullptr);
        EXPECT_EQ(unit_from_id(id)->unit_type, unit_type_object);
      } else {
        EXPECT_EQ(id, invalid_id) << "slot " << s;
      }
    }
  }
}

TEST_F(SaveFiles, TheTownFileCheckWantsAWholeHeaderWithTheMagic) {
  EXPECT_FALSE(game_town_file_okay());
  std::vector<uint8_t> b(town_save_header_size, 0);
  put<uint32_t>(b, 4, 0x00090055);
  write_file("town.sav", b);
  EXPECT_TRUE(game_town_file_okay());
  b.resize(town_save_header_size - 1);
  write_file("town.sav", b);
  const std::string log = logged_asserts([&] { EXPECT_FALSE(game_town_file_okay()); });
  EXPECT_NE(log.find("read_ok"), std::string::npos);
  b.assign(town_save_header_size, 0);
  put<uint32_t>(b, 4, 0x00090054);
  write_file("town.sav", b);
  EXPECT_FALSE(game_town_file_okay());
}

}  // namespace

namespace {

TEST_F(SaveFiles, CountsBeyondTheBytesReadAreRefused) {
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_world(0, 0, false));
  ASSERT_TRUE(game_save_player(0, 0, 0));
  ASSERT_TRUE(game_save_account(0));
  units_set_save_lists(true);
  ASSERT_TRUE(game_save_town(0));
  struct damage {
    const char *file;
    size_t offset;
    int32_t value;
    bool (*load)();
  };
  // clang-format off
  const damage cases[] = {
    {"kvtw_1.sav",  8,   1000,       [] { return game_load_world(0); }},
    {"kvtw_1.sav",  8,   -1,         [] { return game_load_world(0); }},
    {"kvtw_1.sav",  268, 5000,       [] { return game_load_world(0); }},
    {"kvtc_1.sav",  8,   0x7FFFFFFF, [] { return game_load_player(0, false) != nullptr; }},
    {"town.sav",    20,  0x7FFFFFFF, [] { return game_load_town(); }},
    {"town.sav",    20,  -5,         [] { return game_load_town(); }},
    {"account.sav", 96,  0x7FFFFFFF, [] { return game_load_account(); }},
    {"account.sav", 96,  -5,         [] { return game_load_account(); }},
  };
  // clang-format on
  for (const damage &d : cases) {
    const std::vector<uint8_t> whole = read_file(d.file);
    std::vector<uint8_t> b = whole;
    put<int32_t>(b, d.offset, d.value);
    write_file(d.file, b);
    forget_players();
    player_may_save[0] = true;
    bool ok = true;
    logged_asserts([&] { ok = d.load(); });
    EXPECT_FALSE(ok) << d.file << " @" << d.offset << " = " << d.value;
    if (std::string(d.file) != "kvtc_1.sav") {
      EXPECT_FALSE(player_may_save[0]) << d.file;
    }
    write_file(d.file, whole);
  }
}

}  // namespace

namespace {

TEST_F(SaveFiles, AWorldOfTheAccountTownTakesItsTownFromTheTownFile) {
  pcd(player)->town_id = 77;
  world_list[world_main].dungeon[12][40].tile[tile_layer_fore] = 1;   // town row: the town file
  world_list[world_main].dungeon[900][41].tile[tile_layer_fore] = 1;  // below: the world file
  character_slot[0] = 0;
  ASSERT_TRUE(game_save(0, 0));
  const std::vector<uint8_t> world = read_file("kvtw_1.sav");
  EXPECT_EQ(field<int32_t>(world, 264), 77);
  world_list[world_main].dungeon[12][40].tile[tile_layer_fore] = 0;
  world_list[world_main].dungeon[900][41].tile[tile_layer_fore] = 0;
  game_globals.uses_shared_town = false;
  ASSERT_TRUE(game_load_world(0));
  EXPECT_TRUE(game_globals.uses_shared_town);
  EXPECT_EQ(world_list[world_main].dungeon[12][40].tile[tile_layer_fore], 1);
  EXPECT_EQ(world_list[world_main].dungeon[900][41].tile[tile_layer_fore], 1);
  EXPECT_TRUE(player_may_save[0]);
  // The world holds 655,360 bytes less of dungeon part than one that keeps its own town.
  pcd(player)->town_id = invalid_id;
  ASSERT_TRUE(game_save(0, 0));
  EXPECT_GT(read_file("kvtw_1.sav").size(), world.size());
}

}  // namespace

// ---- mends: counters, the whole save, refused slots, the account, links, FIFOs, buffs, previews --

namespace {

TEST_F(SaveFiles, SaveNumbersCountPastTheSignedRangeAndNeverStopTheSaves) {
  character_slot[0] = 0;
  struct number_case {
    uint32_t before, character, world;
  };
  // The character takes the first number and the world the next; past 0xFFFFFFFF the count goes
  // on at 101 rather than at a number the next save would refuse.
  const number_case cases[] = {
      {0x7FFFFFFEu, 0x7FFFFFFFu, 0x80000000u},
      {0x80000000u, 0x80000001u, 0x80000002u},
      {0xFFFFFFFEu, 0xFFFFFFFFu, 101u},
  };
  for (const number_case &c : cases) {
    game_save_number = c.before;
    ASSERT_TRUE(game_save(0, 0)) << c.before;
    EXPECT_EQ(field<uint32_t>(read_file("kvtc_1.sav"), 276), c.character) << c.before;
    EXPECT_EQ(field<uint32_t>(read_file("kvtw_1.sav"), 276), c.world) << c.before;
  }
  ASSERT_TRUE(game_save(0, 0));
  EXPECT_EQ(field<uint32_t>(read_file("kvtw_1.sav"), 276), 103u);

  // A number read back above the signed range goes on from there; one below 100 counts as 100.
  for (uint32_t stored : {0x90000000u, 7u}) {
    std::vector<uint8_t> b = read_file("kvtc_1.sav");
    put<uint32_t>(b, 276, stored);
    write_file("kvtc_1.sav", b);
    forget_players();
    ASSERT_NE(game_load_player(0, false), nullptr) << stored;
    EXPECT_EQ(game_save_number, stored < 100 ? 100u : stored) << stored;
    ASSERT_TRUE(save_character()) << stored;
  }
  current_town_save_number = 0xFFFFFFFFu;
  units_set_save_lists(true);
  ASSERT_TRUE(game_save_town(0));
  EXPECT_EQ(field<uint32_t>(read_file("town.sav"), 124), 101u);
}

TEST_F(SaveFiles, AWorldThatCannotBeWrittenLeavesEveryFileOfTheLastSaveAndTellsThePlayer) {
  character_slot[0] = 0;
  ASSERT_TRUE(game_save(0, 0));
  ASSERT_TRUE(game_save(0, 0));
  std::map<std::string, std::vector<uint8_t>> before;
  for (const std::string &name : folder_files()) before[name] = read_file(name);
  ui_messages_reset();
  // The world's temporary cannot be made; the account and the character were written before it.
  ASSERT_TRUE(std::filesystem::create_directory(save_dir + "kvtw_1.sav.tmp"));
  const std::string log = logged_asserts([&] { EXPECT_FALSE(game_save(0, 0)); });
  EXPECT_NE(log.find("ASSERT( save_ok )"), std::string::npos);
  std::filesystem::remove(save_dir + "kvtw_1.sav.tmp");
  std::map<std::string, std::vector<uint8_t>> after;
  for (const std::string &name : folder_files()) after[name] = read_file(name);
  EXPECT_TRUE(after == before) << "a file of the last save changed, or a temporary was left";
  // The player sees it at once, and the main menu tells it later.
  ASSERT_EQ(messages[0].num_messages, 1);
  EXPECT_EQ(std::u16string(messages[0].message_buffer[0].text.text),
            u"The game could not be saved: the last save was kept.");
  EXPECT_TRUE(save_failed);
  EXPECT_EQ(save_failed_slot, 0);
  ASSERT_TRUE(game_save(0, 0));
  EXPECT_FALSE(save_failed);
  EXPECT_EQ(field<uint32_t>(read_file("kvtc_1.bak"), 276), field<uint32_t>(before["kvtc_1.sav"], 276));
}

// The files of a save go in place together or not at all: whichever rename fails, the account,
// the town, the character and the world all stay at the last save (a vault item moved in between
// is neither doubled nor lost), their ".bak" files too, and nothing is left beside them.
TEST_F(SaveFiles, ARenameThatFailsHalfWayLeavesEveryFileOfTheLastSave) {
  using files = std::map<std::string, std::vector<uint8_t>>;
  auto snapshot = [] {
    files all;
    for (const std::string &name : folder_files()) all[name] = read_file(name);
    return all;
  };
  character_slot[0] = 0;
  pcd(player)->town_id = 77;  // the town file is one of the set
  const char16_t *const renames[] = {u"account.sav", u"town.sav", u"kvtc_1.sav", u"kvtw_1.sav"};
  // A first save: the names were free, so the files that went in are taken out again.
  for (const char16_t *name : renames) {
    failing_rename = name;
    const files before = snapshot();
    const std::string log = logged_asserts([&] { EXPECT_FALSE(game_save(0, 0)); });
    EXPECT_NE(log.find("ASSERT( rename_ok )"), std::string::npos) << log;
    EXPECT_TRUE(snapshot() == before) << std::string(name, name + std::char_traits<char16_t>::length(name));
  }
  failing_rename.clear();
  ASSERT_TRUE(game_save(0, 0));
  ASSERT_TRUE(game_save(0, 0));
  ASSERT_TRUE(exists("kvtc_1.bak") && exists("kvtw_1.bak"));
  const files last = snapshot();
  for (const char16_t *name : renames) {
    failing_rename = name;
    const std::string log = logged_asserts([&] { EXPECT_FALSE(game_save(0, 0)); });
    EXPECT_NE(log.find("ASSERT( rename_ok )"), std::string::npos) << log;
    EXPECT_TRUE(snapshot() == last) << std::string(name, name + std::char_traits<char16_t>::length(name));
  }
  failing_rename.clear();
  // The next save goes in whole, the last one becoming the ".bak".
  ASSERT_TRUE(game_save(0, 0));
  EXPECT_EQ(read_file("kvtc_1.bak"), last.at("kvtc_1.sav"));
  EXPECT_EQ(read_file("kvtw_1.bak"), last.at("kvtw_1.sav"));
  EXPECT_EQ(folder_files(), std::vector<std::string>(
                                {"account.sav", "kvtc_1.bak", "kvtc_1.sav", "kvtw_1.bak", "kvtw_1.sav", "town.sav"}));
}

TEST_F(SaveFiles, ANewSaveInARefusedSlotSetsItsFilesAsideAndDeletesNoBak) {
  struct refusal {
    const char *what;
    void (*damage)(std::vector<uint8_t> &);
  };
  const refusal cases[] = {
      {"newer data version", [](std::vector<uint8_t> &b) { put<uint16_t>(b, 6, 10); }},
      {"cut inside the header", [](std::vector<uint8_t> &b) { b.resize(100); }},
      {"no magic", [](std::vector<uint8_t> &b) { put<uint16_t>(b, 4, 0); }},
  };
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string &name : folder_files()) std::filesystem::remove(save_dir + name);
    character_slot[0] = 0;
    ASSERT_TRUE(game_save(0, 0));
    ASSERT_TRUE(game_save(0, 0));
    std::vector<uint8_t> refused = read_file("kvtc_1.sav");
    c.damage(refused);
    write_file("kvtc_1.sav", refused);
    const std::vector<uint8_t> character_bak = read_file("kvtc_1.bak"), world = read_file("kvtw_1.sav"),
                               world_bak = read_file("kvtw_1.bak");
    // A character made in the damaged slot is saved twice: the old character's files all stay.
    logged_asserts([&] {
      ASSERT_TRUE(game_save(0, 0));
      ASSERT_TRUE(game_save(0, 0));
    });
    EXPECT_EQ(read_file("kvtc_1.sav.damaged"), refused);
    EXPECT_EQ(read_file("kvtc_1.bak.damaged"), character_bak);
    EXPECT_EQ(read_file("kvtw_1.sav.damaged"), world);
    EXPECT_EQ(read_file("kvtw_1.bak.damaged"), world_bak);
    EXPECT_TRUE(exists("kvtc_1.bak"));
    EXPECT_TRUE(exists("kvtw_1.bak"));
  }
  // A second refusal in the slot takes the next ending; the first set stays.
  write_file("kvtc_1.sav", std::vector<uint8_t>(50, 0));
  logged_asserts([&] { ASSERT_TRUE(game_save(0, 0)); });
  EXPECT_EQ(read_file("kvtc_1.sav.damaged1"), std::vector<uint8_t>(50, 0));
  EXPECT_TRUE(exists("kvtc_1.sav.damaged"));
}

TEST_F(SaveFiles, ADamagedAccountFileIsMovedAsideAndToldSoTheNextStartRecovers) {
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_account(0));
  std::vector<uint8_t> b = read_file("account.sav");
  put<int32_t>(b, 96, 1);  // one vault record that is not there
  write_file("account.sav", b);
  account_file_set_aside = false;
  logged_asserts([&] { EXPECT_FALSE(game_load_account()); });
  EXPECT_FALSE(player_may_save[0]);  // the start that met it still fails
  EXPECT_TRUE(account_file_set_aside);
  EXPECT_FALSE(exists("account.sav"));
  EXPECT_EQ(read_file("account.damaged"), b);
  // The account check of the next start finds no account file and makes a new one.
  EXPECT_FALSE(game_account_file_okay());
  account_data_init();
  EXPECT_TRUE(game_convert_town_to_account());
  account_data_free();
  player_may_save[0] = true;
  EXPECT_TRUE(game_load_account());
}

TEST_F(SaveFiles, ALinkPlantedAtTheTemporaryNameIsNotWrittenThrough) {
  const std::string outside = folder + "/outside.bin";
  { std::ofstream(outside) << "keep"; }
  ASSERT_EQ(symlink(outside.c_str(), (save_dir + "kvtc_1.sav.tmp").c_str()), 0);
  ASSERT_TRUE(save_character());
  std::ifstream in(outside);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "keep");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(save_dir + "kvtc_1.sav")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(save_dir + "kvtc_1.sav.tmp")));
  EXPECT_GT(read_file("kvtc_1.sav").size(), (size_t)save_header_size);
}

TEST_F(SaveFiles, AFifoInPlaceOfASaveIsRefusedAtOnce) {
  // Nothing writes into these FIFOs: an open that waited for a writer would never return.
  for (const char *name : {"kvtc_1.sav", "kvtw_1.sav", "account.sav", "town.sav"})
    ASSERT_EQ(mkfifo((save_dir + name).c_str(), 0644), 0) << name;
  logged_asserts([&] {
    EXPECT_FALSE(appdata_file_exist(u"kvtc_1.sav"));
    EXPECT_FALSE(save_header_read_slot(0));
    EXPECT_EQ(game_load_player(0, false), nullptr);
    EXPECT_FALSE(game_load_world(0));
    EXPECT_FALSE(game_load_town());
    EXPECT_FALSE(game_town_file_okay());
    EXPECT_FALSE(game_load_account());
    EXPECT_FALSE(game_account_file_okay());
  });
  EXPECT_TRUE(player_may_save[0]);  // unreadable, not damaged
  // A save replaces them with files.
  character_slot[0] = 0;
  ASSERT_TRUE(game_save(0, 0));
  EXPECT_TRUE(std::filesystem::is_regular_file(save_dir + "kvtc_1.sav"));
  EXPECT_TRUE(std::filesystem::is_regular_file(save_dir + "account.sav"));
}

TEST_F(SaveFiles, ACharacterWithARefusedBuffRecordLoadsWithoutItsBuffs) {
  game_globals.client = &client[0];
  ASSERT_NE(unit_buffdebuff_add(player, debuff_slow, 1, invalid_id), invalid_id);
  ASSERT_TRUE(save_character());
  const std::vector<uint8_t> whole = read_file("kvtc_1.sav");
  // The player's record is the file's only unit; its one buff record ends the file.
  const size_t record = whole.size() - 488;
  ASSERT_EQ(field<uint16_t>(whole, record), (uint16_t)debuff_slow);
  struct refusal {
    const char *what;
    size_t offset;
    int32_t value;
    bool two_bytes;
  };
  const refusal cases[] = {{"unknown type", 0, 198, true}, {"duration 0", 476, 0, false}};
  for (const refusal &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> b = whole;
    if (c.two_bytes)
      put<uint16_t>(b, record + c.offset, (uint16_t)c.value);
    else
      put<int32_t>(b, record + c.offset, c.value);
    write_file("kvtc_1.sav", b);
    forget_players();
    client_data *loaded = nullptr;
    logged_asserts([&] { loaded = game_load_player(0, true); });
    ASSERT_NE(loaded, nullptr);
    unit *p = unit_from_id(loaded->player_id);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->buffdebuff_list, invalid_id);
    EXPECT_EQ(p->level, 7);
    EXPECT_TRUE(player_may_save[0]);
  }
}

TEST_F(SaveFiles, TheTownFileIsWrittenWithThePlacingPreviewTakenOut) {
  constexpr int32_t preview_tile = 1;
  const ivector2d at{60, 200};  // a town row
  pcd(player)->town_id = 77;
  pcd(player)->action_mode = 8;  // placing a block
  world_list[world_main].dungeon[at.y][at.x].tile[tile_layer_fore] = 0;
  block_place_location[0] = at;
  place_selection.layer[0] = tile_layer_fore;
  block_preview_saved_tile[0] = 0;
  world_list[world_main].dungeon[at.y][at.x].tile[tile_layer_fore] = preview_tile;
  character_slot[0] = 0;
  logged_asserts([&] { ASSERT_TRUE(game_save(0, 0)); });
  pcd(player)->action_mode = 0;
  world_list[world_main].dungeon[at.y][at.x].tile[tile_layer_fore] = 5;
  ASSERT_TRUE(game_load_town());
  EXPECT_EQ(world_list[world_main].dungeon[at.y][at.x].tile[tile_layer_fore], 0);
}

}  // namespace
