/*
 * Builds small packs for the tests, opens them through the game's loader and gathers what a
 * function reports. One packed data file is open at a time, known by pack_file, so opening a test
 * pack closes the one before it. The suite over the built pack loads its tables once, and its
 * teardown frees them before closing the pack.
 */
#include "data_tables_support.h"

#include <unistd.h>

#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"
#include "kvt_pack_writer.h"
#include "support/assert_log.h"

bool open_test_pack(const std::vector<test_entry> &entries) {
  if (pack_file) packfile_close();
  std::vector<kvt_pack_source> sources;
  for (const test_entry &e : entries) sources.push_back({e.name, e.data});
  std::vector<uint8_t> pack;
  std::string error;
  if (!kvt_pack_build(sources, &pack, &error)) return false;
  std::string path = "/tmp/data_tables_test_" + std::to_string(getpid()) + ".zdp";
  if (!kvt_pack_write_file(path, pack, &error)) return false;
  bool ok = packfile_load_from(path.c_str());
  // Removes the scratch file whether or not the load succeeded.
  unlink(path.c_str());
  return ok;
}

void close_test_pack() {
  if (pack_file) packfile_close();
}

std::string reports_of(void (*fn)()) {
  testing::internal::CaptureStderr();
  std::string logged = logged_asserts(fn);
  return testing::internal::GetCapturedStderr() + logged;
}

std::string built_pack_test::load_errors;

void built_pack_test::SetUpTestSuite() {
  ASSERT_TRUE(packfile_load_from(KVT_BINARY_DIR "/KVT.zdp")) << "build the kvt_test_pack target";
  load_errors = reports_of([] {
    init_definitions();
    read_data_excel_file();
  });
}

void built_pack_test::TearDownTestSuite() {
  free_data_excel_file();
  free_binary_excel_file();
  packfile_close();
}
