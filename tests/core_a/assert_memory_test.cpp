// Assertions, debug log and tracked allocation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ec_assert.h"
#include "core/ec_debug_log.h"
#include "core/ec_memory.h"
#include "core_a_test_util.h"
#include "support/fresh_process.h"
#include "support/game_image.h"

namespace {

std::string log_line(int i) {
  return std::string(debug_log_data + (size_t)i * max_debug_log_line_length, (size_t)debug_log_line_length[i]);
}

// Every line of the debug log. The fixture gives each test a fresh log and site table, so an
// assertion the test provokes is found here even when an earlier test of the process fired it
// (standard error shows each site once per process).
std::string logged_lines() {
  std::string all;
  for (int i = 0; i < num_debug_log_lines; i++) all += log_line(i);
  return all;
}

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh game image (allocation table, site table) and debug log in a temporary working folder.
class CoreLog : public FreshImage {
 protected:
  void SetUp() override {
    FreshImage::SetUp();
    debug_log_start();
    char pattern[] = "/tmp/core_a_XXXXXX";
    dir_ = mkdtemp(pattern);
    old_dir_ = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    if (debug_log_data) debug_log_save(true);
    EXPECT_EQ(chdir(old_dir_), 0);
    free(old_dir_);
    std::string cmd = "rm -rf " + dir_;
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  std::string dir_;
  char *old_dir_ = nullptr;
};

TEST_F(CoreLog, RepeatedAssertionReportsOnceAndCountsEveryFiring) {
  frames = 7;
  int fired_line = 0;
  stderr_capture err;
  for (int i = 0; i < 100; i++) {
    fired_line = __LINE__ + 1;
    EXPECT_FALSE(KVT_ASSERT(i < 0));
  }
  KVT_native_assert_summary();
  std::string out = err.take();
  frames = 0;

  // The report lines come once per process: they are checked where this test runs up to here in
  // a process of its own.
  expect_in_fresh_process(
      [&] {
        std::string expected_line =
            "native: ASSERT( i < 0 ) assert_memory_test.cpp:" + std::to_string(fired_line) +
            " in virtual void {anonymous}::CoreLog_RepeatedAssertionReportsOnceAndCountsEveryFiring_"
            "Test::TestBody() (frame 7)\n";
        return count_of(out, "native: ASSERT(") == 1 && holds(out, expected_line) &&
               holds(out, "native: assert at line " + std::to_string(fired_line) + " fired 100 times\n") &&
               holds(out, " different asserts fired\n") && assert_site_count(__FILE__, fired_line) == 100u;
      },
      [this] { TearDown(); });

  ASSERT_EQ(num_debug_log_lines, 4);
  EXPECT_EQ(log_line(0), "ASSERT( i < 0 )\r\n");
  EXPECT_EQ(log_line(1).rfind("Function: virtual void", 0), 0u);
  EXPECT_EQ(log_line(2), std::string("File: ") + __FILE__ + "\r\n");
  EXPECT_EQ(log_line(3), "Line: " + std::to_string(fired_line) + "\r\n");

  debug_log_save(false);
  EXPECT_EQ(read_file("debug_log.txt"), log_line(0) + log_line(1) + log_line(2) + log_line(3));
}

TEST_F(CoreLog, DebugLogSitesIgnoreLetterCaseOfTheFileName) {
  EXPECT_FALSE(assert_exists(40, "src\\Game\\Unit.cpp"));
  EXPECT_TRUE(assert_exists(40, "SRC\\game\\unit.CPP"));
  EXPECT_FALSE(assert_exists(41, "src\\game\\unit.cpp"));   // another line
  EXPECT_FALSE(assert_exists(40, "src\\game\\unit2.cpp"));  // another file, same probe start
  EXPECT_TRUE(assert_exists(40, "src\\game\\unit2.cpp"));
  EXPECT_FALSE(assert_exists(40 + 4096, "src\\game\\unit3.cpp"));  // same start slot, probes on

  // Two distinct file texts (different identity) differing only in case: two stderr lines (in a
  // process that fires them first), one set of debug-log lines.
  static const char file_a[] = "x/Same.cpp";
  static const char file_b[] = "x/same.cpp";
  stderr_capture err;
  __wrap_assert_failed("a", file_a, "f()", 12, false);
  __wrap_assert_failed("a", file_b, "f()", 12, false);
  std::string out = err.take();
  expect_in_fresh_process(
      [&] {
        return count_of(out, "native: ASSERT( a ) Same.cpp:12 in f()") == 1 &&
               count_of(out, "native: ASSERT( a ) same.cpp:12 in f()") == 1;
      },
      [this] { TearDown(); });
  EXPECT_EQ(num_debug_log_lines, 4);
}

TEST_F(CoreLog, LongFileNamesAndMissingArgumentsAreHandled) {
  std::string long_name(1100, 'a');
  stderr_capture err;
  EXPECT_FALSE(assert_exists(5, long_name.c_str()));
  EXPECT_FALSE(assert_exists(5, nullptr));
  EXPECT_FALSE(assert_failed(nullptr, "f.cpp", "g()", 3, false));  // nothing logged
  err.take();
  std::string log = logged_lines();
  EXPECT_NE(log.find("ASSERT( src->length < max_string_size )"), std::string::npos) << log;
  EXPECT_NE(log.find("ASSERT( file_name )"), std::string::npos) << log;
}

TEST_F(CoreLog, LineLengthLimit) {
  std::u16string ok(1020, u'x'), too_long(1021, u'y');
  debug_log_add_line(ok.c_str());
  ASSERT_EQ(num_debug_log_lines, 1);
  EXPECT_EQ(debug_log_line_length[0], 1022);
  EXPECT_EQ(log_line(0), std::string(1020, 'x') + "\r\n");

  stderr_capture err;
  debug_log_add_line(too_long.c_str());
  std::string out = err.take();
  expect_in_fresh_process(
      [&] { return holds(out, "debug_log_line_length[ num_debug_log_lines ] < max_debug_log_line_length - 1"); },
      [this] { TearDown(); });
  // The refused line is not counted; only the assertion's own four lines follow the first.
  EXPECT_EQ(num_debug_log_lines, 5);
  EXPECT_EQ(log_line(1).rfind("ASSERT( debug_log_line_length", 0), 0u);

  // The refused line's recorded length is its full length plus CR LF, however long it is.
  std::u16string very_long(1500, u'z');
  debug_log_add_line(very_long.c_str());
  EXPECT_EQ(num_debug_log_lines, 5);
  EXPECT_EQ(debug_log_line_length[5], 1502);
}

TEST_F(CoreLog, FormatLineAndLowBytes) {
  debug_log_format_line(u"%i rows from %S, %s: %5.2f%%", 12, "items.zdt", u"w\u00e9", 3.14159);
  debug_log_add_line(u"\u0141x");  // only the low byte of each unit is kept
  ASSERT_EQ(num_debug_log_lines, 2);
  EXPECT_EQ(log_line(0), "12 rows from items.zdt, w\xe9:  3.14%\r\n");
  EXPECT_EQ(log_line(1), "\x41x\r\n");
}

TEST_F(CoreLog, SavingAnEmptyLogLeavesTheFileAlone) {
  { std::ofstream("debug_log.txt") << "older run\n"; }
  debug_log_save(true);
  EXPECT_EQ(debug_log_data, nullptr);
  EXPECT_EQ(read_file("debug_log.txt"), "older run\n");
  debug_log_add_line(u"dropped: log is off");
  EXPECT_EQ(num_debug_log_lines, 0);
}

TEST_F(CoreLog, StartingTheLogTwiceOrWithoutMemoryIsReported) {
  // A second start keeps the log and its lines; the report goes into that same log.
  char *log = debug_log_data;
  debug_log_add_line(u"kept");
  debug_log_start();
  EXPECT_EQ(debug_log_data, log);
  ASSERT_EQ(num_debug_log_lines, 5);
  EXPECT_EQ(log_line(0), "kept\r\n");
  EXPECT_EQ(log_line(1), "ASSERT( debug_log_data == NULL )\r\n");

  // Without a free allocation entry the log stays off, with the start's own report.
  debug_log_save(true);
  std::vector<void *> blocks;
  while (memory_num_allocations() < memory_hash_tbl_size) blocks.push_back(KUV_MALLOC(1, "filler"));
  child_result r = run_in_child([] { debug_log_start(); });
  for (void *p : blocks) kuv_free(p);
  EXPECT_NE(r.err.find("ASSERT( debug_log_data != NULL )"), std::string::npos) << r.err;
}

TEST_F(CoreLog, LinesBeyondTheLimitAreRefused) {
  for (int i = 0; i < max_debug_log_lines; i++) debug_log_add_line(u"l");
  stderr_capture err;
  debug_log_add_line(u"one too many");
  std::string out = err.take();
  EXPECT_EQ(num_debug_log_lines, max_debug_log_lines);
  expect_in_fresh_process([&] { return holds(out, "num_debug_log_lines < max_debug_log_lines"); },
                          [this] { TearDown(); });
  debug_log_save(false);
  EXPECT_EQ(read_file("debug_log.txt").size(), (size_t)max_debug_log_lines * 3);
}

TEST_F(CoreLog, AllocationTableFullAnswersNull) {
  std::vector<void *> blocks;
  int base = memory_num_allocations();  // the debug log itself
  for (int i = base; i < memory_hash_tbl_size; i++) {
    void *p = KUV_MALLOC(4, "block");
    ASSERT_NE(p, nullptr);
    blocks.push_back(p);
  }
  EXPECT_EQ(memory_num_allocations(), memory_hash_tbl_size);
  stderr_capture err;
  EXPECT_EQ(KUV_MALLOC(4, "one more"), nullptr);
  err.take();
  std::string log = logged_lines();
  EXPECT_NE(log.find("ASSERT( num_memory_allocations < memory_hash_tbl_size )"), std::string::npos) << log;
  EXPECT_EQ(memory_num_allocations(), memory_hash_tbl_size);
  for (void *p : blocks) kuv_free(p);
  EXPECT_EQ(memory_num_allocations(), base);
  EXPECT_EQ(memory_allocated_bytes_total(), max_debug_log_lines * max_debug_log_line_length);
}

TEST_F(CoreLog, AllocationIsZeroFilledAndFreeingUnknownPointersChangesNothing) {
  unsigned char *p = (unsigned char *)KUV_MALLOC(64, "zeros");
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; i++) EXPECT_EQ(p[i], 0);
  int count = memory_num_allocations(), bytes = memory_allocated_bytes_total();
  int not_ours = 0;
  stderr_capture err;
  kuv_free(&not_ours);
  kuv_free(nullptr);
  err.take();
  std::string log = logged_lines();
  EXPECT_NE(log.find("ASSERT( count < memory_hash_tbl_size )"), std::string::npos) << log;
  EXPECT_EQ(memory_num_allocations(), count);
  EXPECT_EQ(memory_allocated_bytes_total(), bytes);
  kuv_free(p);
  EXPECT_EQ(memory_num_allocations(), count - 1);
  EXPECT_EQ(KUV_MALLOC(-1, "negative"), nullptr);
}

// The search for a free entry starts where the last one began plus one, so a freed entry behind
// it is not reused at once: the report (table order) shows the later block after the earlier.
TEST_F(CoreLog, FreedEntriesAreNotReusedAtOnce) {
  void *a = kuv_malloc(1, "a.cpp", 1, nullptr);
  void *b = kuv_malloc(1, "b.cpp", 2, nullptr);
  kuv_free(a);
  void *c = kuv_malloc(1, "c.cpp", 3, nullptr);
  stderr_capture err;
  memory_system_close();
  std::string out = err.take();
  size_t at_b = out.find("File : b.cpp"), at_c = out.find("File : c.cpp");
  ASSERT_NE(at_b, std::string::npos) << out;
  ASSERT_NE(at_c, std::string::npos) << out;
  EXPECT_LT(at_b, at_c) << out;
  kuv_free(b);
  kuv_free(c);
}

// A reset forgets every block: a pointer from before is unknown afterwards, and the table serves
// new blocks as if it had never been used.
TEST_F(CoreLog, ResetForgetsEveryBlock) {
  debug_log_save(true);  // the fixture's log block would be forgotten as well
  void *a = KUV_MALLOC(8, "a");
  void *b = KUV_MALLOC(8, "b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  memory_system_reset();
  EXPECT_EQ(memory_num_allocations(), 0);
  EXPECT_EQ(memory_allocated_bytes_total(), 0);
  void *c = kuv_malloc(4, "c.cpp", 5, "c");
  ASSERT_NE(c, nullptr);
  stderr_capture err;
  kuv_free(a);  // unknown now: reported, nothing changes
  EXPECT_EQ(memory_num_allocations(), 1);
  memory_system_close();
  std::string out = err.take();
  EXPECT_EQ(count_of(out, "Unfreed Memory"), 1) << out;
  EXPECT_NE(out.find("File : c.cpp\nLine : 5\nSize : 4\nInfo : c"), std::string::npos) << out;
  kuv_free(c);
  EXPECT_EQ(memory_num_allocations(), 0);
  EXPECT_EQ(memory_allocated_bytes_total(), 0);
  KVT_game_free(a);  // the forgotten blocks go back to the system directly
  KVT_game_free(b);
  debug_log_start();
}

TEST_F(CoreLog, UnfreedBlocksAreReported) {
  void *a = kuv_malloc(3, "src\\units.cpp", 12, "things");
  void *b = kuv_malloc(5, "src\\world.cpp", 34, nullptr);
  stderr_capture err;
  memory_system_close();
  std::string out = err.take();
  EXPECT_NE(out.find("native: MessageBox [MEMORY NOT FREED] Unfreed Memory\n\nFile : src\\units.cpp\nLine : 12\n"
                     "Size : 3\nInfo : things\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("native: MessageBox [MEMORY NOT FREED] Unfreed Memory\n\nFile : src\\world.cpp\nLine : 34\n"
                     "Size : 5\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(count_of(out, "Info :"), 2) << out;  // the debug log's block and "things"
  kuv_free(a);
  kuv_free(b);
}

}  // namespace
