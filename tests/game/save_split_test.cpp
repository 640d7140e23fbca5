// The split of an old one-file save ("kvt_%i.sav") into the character and world files of its slot.
// The old file is put together from a world and a character file of the fixture's game (header,
// dungeon part and environment of the world, an old buff table, the world's and the character's
// unit records). Every test runs in a fresh temporary working folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "game/g_save_load.h"
#include "game/save_fixture.h"
#include "game/save_load_local.h"
#include "menus/g_account.h"
#include "player/g_player_save.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units_save.h"
#include "world/g_dungeon.h"
#include "world/world_defs.h"

namespace {

struct SaveSplit : SaveFolderWorld {
  unit *player = nullptr;
  size_t dungeon_end = 0, units_start = 0;  // in the world file

  void SetUp() override {
    SaveFolderWorld::SetUp();
    player = make_player(3, 2, 7);
    ASSERT_NE(player, nullptr);
    ready_player(player);
  }
  // The old one-file form of the fixture's game, written as "kvt_1.sav"; the two new files go.
  // With the account town the player lives in it and "town.sav" holds it.
  std::vector<uint8_t> make_old_file(bool account_town = false) {
    world_list[world_main].dungeon[700][9].tile[tile_layer_fore] = 1;
    if (account_town) {
      pcd(player)->town_id = 77;
      units_set_save_lists(true);
      EXPECT_TRUE(game_save_town(0));
    } else {
      units_set_save_lists(false);
    }
    EXPECT_TRUE(game_save_world(0, 0, account_town));
    EXPECT_TRUE(game_save_player(0, 0, 0));
    // The dungeon part's length follows its row streams, which a load of the world file measures.
    EXPECT_TRUE(game_load_world(0));
    dungeon_end = save_header_size + loaded_dungeon_part_size(save_data_version, !account_town);
    units_start = dungeon_end + (size_t)environment_record_size_for_version(save_data_version);
    const std::vector<uint8_t> world = read_file("kvtw_1.sav"), character = read_file("kvtc_1.sav");
    EXPECT_GE(world.size(), units_start);
    const std::vector<uint8_t> old = old_single_file(world, character, units_start);
    for (const char *name : {"kvtw_1.sav", "kvtc_1.sav", "kvtw_1.bak", "kvtc_1.bak"})
      std::filesystem::remove(save_dir + name);
    write_file("kvt_1.sav", old);
    world_list[world_main].dungeon[700][9].tile[tile_layer_fore] = 0;
    return old;
  }
};

TEST_F(SaveSplit, AVersionNineFileOfItsOwnTownBecomesACharacterAndAWorldAndIsKeptAsOld) {
  const std::vector<uint8_t> old = make_old_file();
  const std::vector<uint8_t> bak{1, 2, 3};
  write_file("kvt_1.bak", bak);
  forget_players();
  // Without a drawing device the loaded player's graphics report themselves; the split does not.
  const std::string log = logged_asserts([&] { game_split_saves(0); });
  for (const char *stop : {"( client )", "( player )", "( save_ok )", "load_ok"})
    EXPECT_EQ(log.find(stop), std::string::npos) << log;
  EXPECT_TRUE(exists("kvtc_1.sav"));
  EXPECT_TRUE(exists("kvtw_1.sav"));
  EXPECT_FALSE(exists("kvt_1.sav"));
  EXPECT_FALSE(exists("kvt_1.bak"));  // gone once every file is written
  EXPECT_EQ(read_file("kvt_1.old"), old);
  EXPECT_FALSE(exists("account.sav"));
  const std::vector<uint8_t> world = read_file("kvtw_1.sav");
  ASSERT_GE(world.size(), dungeon_end);
  EXPECT_EQ(field<int32_t>(world, 264), -1);
  EXPECT_EQ(field<int32_t>(world, 268), 0);

  // The new files load as a game of their own.
  forget_players();
  ASSERT_TRUE(game_load_world(0));
  EXPECT_EQ(world_list[world_main].dungeon[700][9].tile[tile_layer_fore], 1);
  client_data *c = game_load_player(0, false);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(loaded_header.name, "Brannoc");
  EXPECT_EQ(loaded_header.level, 7);
}

TEST_F(SaveSplit, AVersionSixtySixHeaderGetsSaveNumbers101And102) {
  const std::vector<uint8_t> v4 = make_old_file();
  std::vector<uint8_t> old(v4.begin(), v4.begin() + save_header_v66_size);
  put<uint32_t>(old, 0, 66);
  // The version-66 header holds the first 88 bytes of the look, then the style and alive byte.
  std::memcpy(old.data() + 172, v4.data() + offsetof(save_header, game_style), 4);
  old[176] = v4[offsetof(save_header, alive)];
  old.insert(old.end(), v4.begin() + save_header_size, v4.end());
  write_file("kvt_1.sav", old);
  forget_players();
  game_save_number = 555;
  logged_asserts([&] { game_split_saves(0); });
  ASSERT_TRUE(exists("kvtc_1.sav"));
  ASSERT_TRUE(exists("kvtw_1.sav"));
  EXPECT_EQ(field<uint32_t>(read_file("kvtc_1.sav"), 276), 101u);
  EXPECT_EQ(field<uint32_t>(read_file("kvtw_1.sav"), 276), 102u);
  EXPECT_EQ(read_file("kvt_1.old"), old);
}

// Bad old files are refused: the old file and its ".bak" stay as they were and nothing is written.
TEST_F(SaveSplit, ATruncatedFileOrOneWhoseCountsPointPastItsBytesIsRefusedUntouched) {
  const std::vector<uint8_t> whole = make_old_file();
  const std::vector<uint8_t> bak{9, 8, 7, 6};
  struct damage {
    const char *what;
    size_t cut;  // bytes kept (0: all)
    size_t offset;
    int32_t value;
  };
  const size_t buffs_start = units_start, records_start = units_start + old_buff_table_v9;
  const damage cases[] = {
      {"cut in the header", 100, 0, 0},
      {"cut in the dungeon part", save_header_size + 1000, 0, 0},
      {"cut in the environment", units_start - 4, 0, 0},
      {"cut in the old buff table", buffs_start + 1000, 0, 0},
      {"cut at the unit records", records_start, 0, 0},
      {"cut in the unit records", whole.size() - 10, 0, 0},
      {"unit count past the bytes", 0, 8, 0x7FFFFFFF},
      {"negative unit count", 0, 8, -1},
  };
  for (const damage &d : cases) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> b = whole;
    if (d.cut) b.resize(d.cut);
    if (d.offset) put<int32_t>(b, d.offset, d.value);
    write_file("kvt_1.sav", b);
    write_file("kvt_1.bak", bak);
    forget_players();
    player_may_save[0] = true;
    logged_asserts([&] { game_split_saves(0); });
    EXPECT_EQ(read_file("kvt_1.sav"), b);
    EXPECT_EQ(read_file("kvt_1.bak"), bak);
    EXPECT_FALSE(exists("kvt_1.old"));
    EXPECT_FALSE(exists("kvtc_1.sav"));
    EXPECT_FALSE(exists("kvtw_1.sav"));
    EXPECT_FALSE(exists("account.sav"));
    EXPECT_FALSE(exists("town.sav"));
  }
}

// An old file of data version 6 (the fixed-size dungeon part of versions 5 to 7 with no rooms, the
// 32-byte environment record) is read past an old buff table of 133,120 bytes; the same file with
// the table of another data version leaves its unit records misread and is refused untouched.
TEST_F(SaveSplit, DataVersionSixSkipsAnOldBuffTableOf133120Bytes) {
  const std::vector<uint8_t> v9 = make_old_file();
  constexpr size_t v6_dungeon_part = 27984576, v6_environment = 32;
  std::vector<uint8_t> head(v9.begin(), v9.begin() + save_header_size);
  put<uint16_t>(head, 6, 6);
  const std::vector<uint8_t> environment(v9.begin() + (std::ptrdiff_t)dungeon_end,
                                         v9.begin() + (std::ptrdiff_t)(dungeon_end + v6_environment));
  const std::vector<uint8_t> records(v9.begin() + (std::ptrdiff_t)(units_start + old_buff_table_v9), v9.end());
  struct row {
    const char *what;
    size_t buff_table;
    bool splits;
  };
  const row rows[] = {
      {"the table of data versions below 7", 133120, true},
      {"the table of data version 9 and later", 124928, false},
      {"the table of data versions 7 and 8", 134144, false},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<uint8_t> old = head;
    old.resize(old.size() + v6_dungeon_part, 0);
    old.insert(old.end(), environment.begin(), environment.end());
    old.resize(old.size() + r.buff_table, 0);
    old.insert(old.end(), records.begin(), records.end());
    for (const char *name : {"kvtw_1.sav", "kvtc_1.sav", "kvt_1.old"}) std::filesystem::remove(save_dir + name);
    write_file("kvt_1.sav", old);
    forget_players();
    player_may_save[0] = true;
    logged_asserts([&] { game_split_saves(0); });
    EXPECT_EQ(exists("kvtc_1.sav"), r.splits);
    EXPECT_EQ(exists("kvtw_1.sav"), r.splits);
    EXPECT_EQ(exists("kvt_1.sav"), !r.splits);
    if (!r.splits) {
      EXPECT_EQ(read_file("kvt_1.sav"), old);
      continue;
    }
    EXPECT_EQ(read_file("kvt_1.old"), old);
    forget_players();
    ASSERT_TRUE(game_load_world(0));
    ASSERT_NE(game_load_player(0, false), nullptr);
    EXPECT_STREQ(loaded_header.name, "Brannoc");
    EXPECT_EQ(loaded_header.level, 7);
  }
}

// An old file of a character in the account town splits only when "town.sav" loads: otherwise the
// split would write over the town file a town rebuilt from what the memory held.
TEST_F(SaveSplit, AnOldFileOfTheAccountTownWhoseTownDoesNotLoadLeavesEveryFileAsItWas) {
  const std::vector<uint8_t> old = make_old_file(true);
  const std::vector<uint8_t> town = read_file("town.sav"), bak{4, 3, 2};
  ASSERT_GT(town.size(), town_save_header_size + 100);
  std::vector<uint8_t> wrong_magic = town;
  put<uint16_t>(wrong_magic, 4, 84);
  const std::vector<uint8_t> cut(town.begin(), town.begin() + town_save_header_size + 100);
  struct row {
    const char *what;
    const std::vector<uint8_t> *town;  // none: no town file
  };
  const row rows[] = {
      {"a town of another magic", &wrong_magic}, {"a town cut in its rows", &cut}, {"no town", nullptr}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(save_dir + "town.sav");
    if (r.town) write_file("town.sav", *r.town);
    write_file("kvt_1.sav", old);
    write_file("kvt_1.bak", bak);
    forget_players();
    player_may_save[0] = true;
    const std::string log = logged_asserts([&] { game_split_saves(0); });
    EXPECT_NE(log.find("( client )"), std::string::npos) << log;
    EXPECT_EQ(read_file("kvt_1.sav"), old);
    EXPECT_EQ(read_file("kvt_1.bak"), bak);
    EXPECT_EQ(exists("town.sav"), r.town != nullptr);
    if (r.town) {
      EXPECT_EQ(read_file("town.sav"), *r.town);
    }
    for (const char *name : {"kvt_1.old", "kvtc_1.sav", "kvtw_1.sav", "account.sav"})
      EXPECT_FALSE(exists(name)) << name;
  }

  // With its town the same file splits, and the town is written anew.
  write_file("town.sav", town);
  forget_players();
  logged_asserts([&] { game_split_saves(0); });
  EXPECT_EQ(read_file("kvt_1.old"), old);
  EXPECT_TRUE(exists("kvtc_1.sav"));
  EXPECT_TRUE(exists("kvtw_1.sav"));
  EXPECT_EQ(field<uint32_t>(read_file("town.sav"), 124), field<uint32_t>(town, 124) + 1);
}

TEST_F(SaveSplit, AMissingOldFileDoesNothing) {
  write_file("kvt_1.bak", {5});
  forget_players();
  logged_asserts([&] { game_split_saves(0); });
  EXPECT_EQ(read_file("kvt_1.bak"), std::vector<uint8_t>{5});
  EXPECT_FALSE(exists("kvtc_1.sav"));
}

}  // namespace
