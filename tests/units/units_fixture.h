// A unit table for the unit tests on a fresh game image: the image is restored and the table
// allocated before every test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/assert_log.h"
#include "support/game_image.h"
#include "units/g_units.h"

struct UnitTable : FreshImage {
  void SetUp() override {
    FreshImage::SetUp();
    if (!unit_hash_table) {  // a program whose environment made it keeps it
      ASSERT_TRUE(units_get_memory());
    }
    ASSERT_TRUE(init_units());
  }
};

// The debug-log lines (any kind) written while `run` runs.
template <typename Run>
std::string logged_lines(Run run) {
  start_assert_log();
  run();
  std::string out;
  for (int i = 0; debug_log_data && i < num_debug_log_lines; i++)
    out += debug_log_data + (size_t)i * max_debug_log_line_length;
  num_debug_log_lines = 0;
  if (debug_log_data) debug_log_save(true);
  return out;
}
