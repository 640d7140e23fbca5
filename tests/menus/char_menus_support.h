// Shared set-up of the character menu tests: a scratch working folder (the save folder lies below
// it), the save buffers, the modes the screens switch to left empty, and stand-ins by mangled name
// for the look counts of the player sprites and the preview upload.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/g_save_load.h"

// Look counts the stand-ins answer: heads, skin colours, hair colours, hair styles, overlays.
constexpr int32_t test_heads = 3, test_skins = 6, test_hair_colours = 8, test_hair_styles = 4, test_overlays = 2;

class char_menus_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string folder, previous;
};

// A version-4 character header with these fields (magic 85).
save_header make_header(const char *name, int32_t level, int32_t char_class, int32_t style, bool alive);
// Writes bytes as the character file of save slot index slot (file "kvtc_<slot + 1>.sav").
void write_slot_file(int32_t slot, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> header_bytes(const save_header &header, size_t extra = 64);
