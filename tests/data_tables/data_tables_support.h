// Helpers of the data-table tests: build a small pack from row structs, open it, load the tables.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// One pack entry made of raw bytes.
struct test_entry {
  std::string name;
  std::vector<uint8_t> data;
};

// The bytes of n records.
template <typename row_type>
std::vector<uint8_t> rows_bytes(const std::vector<row_type> &rows) {
  std::vector<uint8_t> bytes(rows.size() * sizeof(row_type));
  if (!rows.empty()) std::memcpy(bytes.data(), rows.data(), bytes.size());
  return bytes;
}

// Writes a pack of the entries to a scratch file and opens it as the game's packed data file
// (closing any open one); false when that failed.
bool open_test_pack(const std::vector<test_entry> &entries);
// Closes the packed data file opened by a test.
void close_test_pack();
// Runs fn; answers what it printed on standard error followed by the assertions it reported,
// taken from a fresh debug log so that a site that fired earlier in the process still shows.
std::string reports_of(void (*fn)());

// Tests over the built test pack (build/KVT.zdp): the suite opens the pack and loads every table
// once; load_errors holds what the load reported.
class built_pack_test : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  static std::string load_errors;
};
