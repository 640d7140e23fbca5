// The game image: one contiguous range holding the game state, identical in fresh processes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ec_assert.h"
#include "core/ec_debug_log.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"

namespace {

bool in_image(const void *p) { return (const char *)p >= kvt_image_begin && (const char *)p < kvt_image_end; }

TEST(Image, GameGlobalsLieInTheWritableRange) {
  EXPECT_GT(kvt_image_size(), 0u);
  EXPECT_TRUE(in_image(&picker_size));
  EXPECT_TRUE(in_image(&picker_entries[max_picker_size - 1]));
  EXPECT_TRUE(in_image(&debug_log_data));
  EXPECT_TRUE(in_image(&debug_log_line_length[max_debug_log_lines - 1]));
  EXPECT_TRUE(in_image(&frames));
}

std::vector<char> dump_image(const std::string &path) {
  std::string cmd = std::string(KVT_IMAGE_DUMP) + " " + path;
  EXPECT_EQ(system(cmd.c_str()), 0) << cmd;
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two fresh processes build identical images. No pointer or handler slot is set by the image
// init yet; once modules bind handler tables, their slots must be masked here.
TEST(Image, TwoFreshProcessesBuildIdenticalImages) {
  char dir[] = "/tmp/core_a_image_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::vector<char> a = dump_image(std::string(dir) + "/a.bin");
  std::vector<char> b = dump_image(std::string(dir) + "/b.bin");
  ASSERT_GT(a.size(), 0u);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b);
  // The image init did set initial values (the free site slots hold -1).
  bool any_nonzero = false;
  for (char c : a) any_nonzero |= c != 0;
  EXPECT_TRUE(any_nonzero);
  std::string cmd = std::string("rm -rf ") + dir;
  EXPECT_EQ(system(cmd.c_str()), 0);
}

}  // namespace
