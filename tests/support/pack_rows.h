// The rows of one table of the built test pack (KVT_BINARY_DIR/KVT.zdp), copied out: what the
// bundled game reads, rather than rows a fixture sets up by hand. The pack is closed again.
//
// Use: std::vector<item_definition_data> rows;
//      ASSERT_TRUE(pack_rows_load("xls\\items.zdt", &rows));
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/ec_fileio.h"

template <typename Row>
::testing::AssertionResult pack_rows_load(const char *entry, std::vector<Row> *rows) {
  if (!packfile_load_from(KVT_BINARY_DIR "/KVT.zdp"))
    return ::testing::AssertionFailure() << "build the kvt_test_pack target";
  uint32_t size = 0;
  const void *bytes = pack_file_load(entry, &size);
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  if (!bytes)
    result = ::testing::AssertionFailure() << entry << " is not in the pack";
  else if (size % sizeof(Row) != 0)
    result = ::testing::AssertionFailure() << entry << " holds " << size << " bytes, no whole number of rows";
  else {
    rows->resize(size / sizeof(Row));
    std::memcpy(rows->data(), bytes, size);
  }
  packfile_close();
  return result;
}
