// Helpers of the sprite-file and asset tests: a small pack written from named byte blocks and
// opened through the game's loader, and a count of every assertion fired so far.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "gfx/vro_sprite.h"
#include "support/assert_log.h"
#include "support/game_image.h"

// Writes a pack holding the given entries (stored plain) to a temporary file and opens it.
inline bool open_test_pack(const std::map<std::string, std::vector<uint8_t>> &entries, std::string *path_out) {
  std::vector<uint8_t> bytes;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; i++) bytes.push_back((uint8_t)(v >> (8 * i)));
  };
  put32((uint32_t)entries.size());
  for (const auto &[name, data] : entries) {
    put32((uint32_t)data.size());
    put32((uint32_t)data.size());
    put32(0);
    bytes.push_back((uint8_t)name.size());
    bytes.insert(bytes.end(), 3, 0);
    for (char c : name) bytes.push_back((uint8_t)((uint8_t)c + pack_name_byte_offset));
  }
  for (const auto &[name, data] : entries) bytes.insert(bytes.end(), data.begin(), data.end());
  char pattern[] = "/tmp/assets_pack_XXXXXX";
  int fd = mkstemp(pattern);
  if (fd < 0) return false;
  bool ok = write(fd, bytes.data(), bytes.size()) == (ssize_t)bytes.size();
  close(fd);
  *path_out = pattern;
  return ok && packfile_load_from(pattern);
}

// A fixture with a fresh game image and sprite module, and a pack of the test's entries.
class sprite_pack_test : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();
    vro_rz6_init();
  }
  void TearDown() override {
    vro_rz6_free();
    close_pack();
  }
  // Replaces the open pack (if any) by one holding the entries.
  void use_pack(const std::map<std::string, std::vector<uint8_t>> &entries) {
    close_pack();
    ASSERT_TRUE(open_test_pack(entries, &pack_path_));
  }
  void close_pack() {
    if (pack_file) packfile_close();
    if (!pack_path_.empty()) unlink(pack_path_.c_str());
    pack_path_.clear();
  }
  std::string pack_path_;
};
