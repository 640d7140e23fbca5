// A unit table for the unit tests: allocated once per process, emptied before every test.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/assert_log.h"
#include "units/g_units.h"

struct UnitTable : ::testing::Test {
  void SetUp() override {
    if (!unit_hash_table) {
      ASSERT_TRUE(units_get_memory());
    }
    ASSERT_TRUE(init_units());
  }
  // Frees every live unit so the next test starts empty.
  void TearDown() override {
    for (int32_t i = 0; i < unit_hash_size; i++)
      if (unit_slot_is_live(i)) unit_free(&unit_hash_table[i]);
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
