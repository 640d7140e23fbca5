// The game image: one contiguous range holding the game state, identical in fresh processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ec_assert.h"
#include "core/ec_debug_log.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "support/game_image.h"

namespace {

// Every test starts from a freshly built image (no assertion site taken).
struct Image : FreshImage {};

bool in_image(const void *p) { return (const char *)p >= kvt_image_begin && (const char *)p < kvt_image_end; }

TEST_F(Image, GameGlobalsLieInTheWritableRange) {
  EXPECT_GT(kvt_image_size(), 0u);
  EXPECT_TRUE(in_image(&picker_size));
  EXPECT_TRUE(in_image(&picker_entries[max_picker_size - 1]));
  EXPECT_TRUE(in_image(&debug_log_data));
  EXPECT_TRUE(in_image(&debug_log_line_length[max_debug_log_lines - 1]));
  // The event pump's frame counter depends on event timing: platform state, never restored.
  EXPECT_FALSE(in_image(&frames));
}

// Leaves a recognisable pattern in the stack below the caller.
__attribute__((noinline)) void dirty_stack() {
  volatile unsigned char junk[16384];
  for (size_t i = 0; i < sizeof junk; i++) junk[i] = 0xA5;
}

// Recording a new assertion site copies a text record into the image; none of the stack's bytes
// may come with it (the image is compared between machines).
TEST_F(Image, AssertionSitesCopyNoStackBytesIntoTheImage) {
  dirty_stack();
  EXPECT_FALSE(assert_exists(987, "src\\fresh_site.cpp"));
  size_t run = 0, longest = 0;
  for (const char *p = kvt_image_begin; p < kvt_image_end; p++) {
    run = (unsigned char)*p == 0xA5 ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  EXPECT_LT(longest, 16u);
}

std::vector<char> dump_image(const std::string &path) {
  std::string cmd = std::string(KVT_IMAGE_DUMP) + " " + path;
  EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two fresh processes build identical images, apart from the pointer and handler slots, whose
// values are addresses: a word that differs must be a pointer to the same place in each program
// (the same offset from each program's load address).
// Clearing part of the image zeroes exactly the range, also where it starts and ends inside a
// page and where only a few bytes were set.
TEST_F(Image, ClearZeroesExactlyTheRange) {
  alignas(4096) static unsigned char area[4 * 4096];
  memset(area, 0x5A, sizeof area);
  memset(area + 4096, 0, 4096);  // one page already zero
  area[4096 + 17] = 1;           // but for one byte
  kvt_image_clear(area + 100, 3 * 4096);
  for (size_t i = 0; i < sizeof area; i++) {
    bool inside = i >= 100 && i < 100 + 3 * 4096;
    ASSERT_EQ(area[i], inside ? 0 : 0x5A) << i;
  }
  kvt_image_clear(area, 0);  // nothing
  EXPECT_EQ(area[0], 0x5A);
}

TEST_F(Image, TwoFreshProcessesBuildIdenticalImages) {
  char dir[] = "/tmp/core_a_image_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::vector<char> a = dump_image(std::string(dir) + "/a.bin");
  std::vector<char> b = dump_image(std::string(dir) + "/b.bin");
  std::string cmd = std::string("rm -rf ") + dir;
  EXPECT_EQ(system(cmd.c_str()), 0);
  ASSERT_GT(a.size(), 8u);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size() % 8, 0u);  // the range is 64-byte aligned
  uint64_t base_a, base_b;
  memcpy(&base_a, a.data(), 8);
  memcpy(&base_b, b.data(), 8);
  int address_slots = 0, differing = 0;
  bool any_nonzero = false;
  for (size_t at = 8; at < a.size(); at += 8) {
    uint64_t wa, wb;
    memcpy(&wa, a.data() + at, 8);
    memcpy(&wb, b.data() + at, 8);
    any_nonzero |= wa != 0;
    if (wa == wb) continue;
    if (wa - base_a == wb - base_b) {
      address_slots++;
    } else if (++differing <= 10) {
      ADD_FAILURE() << "image offset " << at - 8 << ": " << std::hex << wa << " vs " << wb;
    }
  }
  EXPECT_EQ(differing, 0);
  EXPECT_TRUE(any_nonzero);  // the image init did set initial values (free site slots hold -1)
  RecordProperty("address_slots", address_slots);
}

}  // namespace
