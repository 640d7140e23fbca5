// The kvt-pack tool end to end: build a folder, list it, extract entries through the game's
// loader, and the failures that must end with a non-zero status.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "core/ec_fileio.h"
#include "core_b_support.h"

#ifndef KVT_PACK_TOOL
#error "KVT_PACK_TOOL names the built kvt-pack binary"
#endif

namespace {

struct run_result {
  int status;
  std::string out;
};

// Runs the tool through the shell with standard error dropped, and answers its exit status and
// standard output. The status stays -1 when the pipe could not be opened or the command did not
// exit normally. The arguments go into the command line unchanged, so a caller has to quote names
// the shell would alter.
run_result run(const std::string &arguments) {
  std::string command = std::string("'") + KVT_PACK_TOOL + "' " + arguments + " 2>/dev/null";
  FILE *pipe = popen(command.c_str(), "r");
  run_result result{-1, ""};
  if (!pipe) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) result.out.append(buffer, n);
  // The output has been read to its end before the close, so the tool is not stopped by a closed
  // pipe while it still writes.
  int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

class core_b_kvt_pack : public scratch_folder_test {};

}  // namespace

TEST_F(core_b_kvt_pack, build_list_extract) {
  // The fixed seed gives the same bytes in each run. Random bytes do not compress, which is why
  // the listing below shows 20000 in both size columns.
  std::mt19937 rng(42);
  std::vector<uint8_t> random(20000);
  for (uint8_t &b : random) b = (uint8_t)rng();
  std::string repetitive;
  for (int i = 0; i < 2000; i++) repetitive += "id\tstring_token\tstring\r\n";
  write_whole_file("src/Units/Random.BIN", random);
  write_text_file("src/xls/strings.txt", repetitive);
  write_text_file("src/empty.txt", "");
  write_text_file("src/b.txt", "bb");

  ASSERT_EQ(run("build src out/KVT.zdp").status, 0);
  std::vector<uint8_t> first = read_whole_file("out/KVT.zdp");
  ASSERT_EQ(run("build src again.zdp").status, 0);
  EXPECT_EQ(read_whole_file("again.zdp"), first) << "the build is reproducible";

  run_result listing = run("list out/KVT.zdp");
  ASSERT_EQ(listing.status, 0);
  // Capitals sort before small letters, so Units comes ahead of b.txt. The text stops at the tab
  // after strings.txt because the next column depends on how well the entry compresses; the last
  // column is its full size, 2000 lines of 24 bytes or 48000.
  std::string expected_start = "Units\\Random.BIN\t20000\t20000\nb.txt\t2\t2\nempty.txt\t0\t0\nxls\\strings.txt\t";
  EXPECT_EQ(listing.out.substr(0, expected_start.size()), expected_start) << listing.out;
  EXPECT_NE(listing.out.find("\t" + std::to_string(repetitive.size()) + "\n"), std::string::npos);

  struct extract_case {
    const char *name;
    std::string expected;
  } cases[] = {
      {"units\\random.bin", std::string(random.begin(), random.end())},
      {"XLS\\STRINGS.TXT", repetitive},
      {"empty.txt", ""},
      {"b.txt", "bb"},
  };
  for (const extract_case &c : cases) {
    // The single quotes keep the backslash from the shell. Two of the names differ in letter case
    // from the listing and must still be found.
    run_result r = run(std::string("extract out/KVT.zdp '") + c.name + "'");
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.out, c.expected) << c.name;
  }

  // The game's own loader reads the tool's pack from the working folder too.
  std::filesystem::copy_file("out/KVT.zdp", "KVT.zdp");
  ASSERT_TRUE(packfile_load());
  uint32_t size = 0;
  void *data = pack_file_load("xls\\strings.txt", &size);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string((const char *)data, size), repetitive);
  packfile_close();
}

TEST_F(core_b_kvt_pack, failures_end_with_a_non_zero_status) {
  write_text_file("src/a.txt", std::string(5000, 'a'));
  ASSERT_EQ(run("build src p.zdp").status, 0);
  std::vector<uint8_t> pack = read_whole_file("p.zdp");
  // Recorded size one more than the stream decodes to.
  pack[8] = (uint8_t)(pack[8] + 1);
  write_whole_file("bad.zdp", pack);
  // Cut from the changed bytes: offsets 0 to 9 stay, and nearly all of the entry is gone.
  std::vector<uint8_t> cut(pack.begin(), pack.begin() + 10);
  write_whole_file("cut.zdp", cut);

  EXPECT_NE(run("extract p.zdp missing.txt").status, 0);
  EXPECT_NE(run("extract bad.zdp a.txt").status, 0);
  EXPECT_NE(run("extract cut.zdp a.txt").status, 0);
  EXPECT_NE(run("extract nowhere.zdp a.txt").status, 0);
  EXPECT_NE(run("list cut.zdp").status, 0);
  EXPECT_NE(run("build no_such_folder x.zdp").status, 0);
  EXPECT_NE(run("frobnicate").status, 0);
}
