// The save tests' game: the player tests' world readied for the game's save writers and loaders,
// the save folder's files, and the old one-file save put together from the two files of today.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "player/player_fixture.h"
#include "world/world_defs.h"

// The application-data folder below the working folder.
inline const std::string save_dir = "native_appdata/Mirrowdel Games/Cinderdeep/";

// The old one-file save's buff table of data versions up to 9, written as zeros.
constexpr size_t old_buff_table_v9 = 124928;

struct SaveWorld : PlayerWorld {
  // The player tests' world, then: the save buffers, a tile table whose every row loads (the
  // loaders check each tile id against it), save number 100 for the game, the town and the
  // account, every player allowed to save, no character slots, no shared town, an empty account.
  void SetUp() override;
  // The game's own tile table put back.
  void TearDown() override;

  // Names the player "Brannoc", of no town, at the current player data version.
  static void ready_player(unit *player);
  // Unloads every player unit and empties the clients.
  static void forget_players();

  // A file of the save folder: its bytes (none when it is missing), written whole, there or not.
  static std::vector<uint8_t> read_file(const std::string &name);
  static void write_file(const std::string &name, const std::vector<uint8_t> &bytes);
  static bool exists(const std::string &name);

  template <typename T>
  static T field(const std::vector<uint8_t> &bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }
  template <typename T>
  static void put(std::vector<uint8_t> &bytes, size_t offset, T v) {
    std::memcpy(bytes.data() + offset, &v, sizeof v);
  }

  // The old one-file save as the game's last writer of it laid it out, from a world file and a
  // character file of today: the world file up to its unit records at units_start (header,
  // dungeon part, environment), an empty old buff table, the world's unit records, then the
  // character file's past its header; the header's unit count is the two files' sum. Empty when
  // either file is too short for that.
  static std::vector<uint8_t> old_single_file(const std::vector<uint8_t> &world, const std::vector<uint8_t> &character,
                                              size_t units_start);

 private:
  tile_definition_data *kept_tiles = nullptr;
  int32_t kept_num_tiles = 0;
};

// SaveWorld in a fresh temporary working folder holding the save folder, so that the
// application-data folder lies inside it; the folder is left and removed at the end.
struct SaveFolderWorld : SaveWorld {
  std::string previous, folder;

  void SetUp() override;
  void TearDown() override;
};
