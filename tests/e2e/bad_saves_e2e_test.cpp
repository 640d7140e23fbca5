// Damaged saves on the main road, in the built kvt-game: copies of the prepared character's folder
// (a character made and saved once, e2e_support.h) get a damaged character or world file and the
// character is chosen again, one damage per case.
// The load must fail back to the main menu with its notice, fire no assertion of the clean-up
// after it, and leave every save file as it was. A save whose world file cannot be written whole
// (the file-size limit of the process stands in for a full disk) must leave the last good world
// file, which then loads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "startup_support.h"

namespace {

namespace fs = std::filesystem;

void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), (std::streamsize)bytes.size());
}

// Every file of the save folder by name, with its bytes.
std::map<std::string, std::string> save_files(const std::string &folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry &e : fs::directory_iterator(folder + startup_save_folder))
    files[e.path().filename().string()] = startup_read_file(e.path().string());
  return files;
}

// A headless run of seed 1234 with the extra variables.
std::vector<std::string> game_env(std::vector<std::string> extra) {
  extra.insert(extra.begin(), "KVT_SEED=1234");
  return e2e_game_env(extra);
}

// The app mode of the last frame line ("native: frame N, app mode M"), or -1.
int last_mode(const std::string &err) {
  const std::string key = ", app mode ";
  const size_t line = err.rfind("native: frame ");
  if (line == std::string::npos) return -1;
  const size_t at = err.find(key, line);
  return at == std::string::npos ? -1 : atoi(err.c_str() + at + key.size());
}

// Pixels of the main menu's load notice (red text) in the last screenshot of a folder.
int notice_pixels(const std::string &shots) {
  std::vector<std::string> names;
  for (const fs::directory_entry &e : fs::directory_iterator(shots)) names.push_back(e.path().string());
  if (names.empty()) return -1;
  std::sort(names.begin(), names.end());
  startup_bmp picture;
  if (!picture.load(names.back())) return -1;
  int red = 0;
  for (int y = 0; y < picture.height; y++)
    for (int x = 0; x < picture.width; x++) {
      const uint32_t c = picture.pixel(x, y);
      if ((c >> 16 & 0xFF) > 180 && (c >> 8 & 0xFF) < 110 && (c & 0xFF) < 110) red++;
    }
  return red;
}

// The assertions of the clean-up after a failed load: none may fire.
const char *const cleanup_asserts[] = {"ASSERT( num_units == 0 )", "ASSERT( num_objects == 0 )",
                                       "ASSERT( new_id == invalid_id )", "ASSERT( num_npcs == 0 )"};

// A prepared character this process made itself (when ctest named none) goes after the last case.
class prepared_character_cleanup : public ::testing::Environment {
 public:
  void TearDown() override { e2e_release_prepared_character(); }
};
::testing::Environment *const cleanup = ::testing::AddGlobalTestEnvironment(new prepared_character_cleanup);

class bad_saves_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    base = e2e_prepared_character(&why);
    ASSERT_FALSE(base.empty()) << why;
  }

  // A copy of the saved character's folder.
  std::string copy_of_base() const {
    const std::string folder = startup_make_run_folder(false);
    fs::copy(base, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return folder;
  }

  std::string base;
};

enum class damage { overwrite_from_400, cut_to_1000, all_garbage };

struct damage_case {
  const char *name;
  const char *what;
  const char *file;
  damage how;
};

const damage_case damage_cases[] = {
    {"character_overwritten", "character records overwritten after a good header", "kvtc_1.sav",
     damage::overwrite_from_400},
    {"character_cut", "character file cut inside its records", "kvtc_1.sav", damage::cut_to_1000},
    {"world_garbage", "world file all garbage", "kvtw_1.sav", damage::all_garbage},
    {"world_overwritten", "world file overwritten after a good header", "kvtw_1.sav", damage::overwrite_from_400},
};

// The case's name in the test's listing.
void PrintTo(const damage_case &c, std::ostream *out) { *out << c.name; }

class damaged_save_e2e : public bad_saves_e2e, public ::testing::WithParamInterface<damage_case> {};

TEST_P(damaged_save_e2e, returns_to_the_main_menu_with_the_notice_and_stays_as_it_was) {
  const damage_case &c = GetParam();
  SCOPED_TRACE(c.what);
  const std::string folder = copy_of_base();
  const std::string path = folder + startup_save_folder + "/" + c.file;
  std::string bytes = startup_read_file(path);
  ASSERT_GT(bytes.size(), 1000u);
  if (c.how == damage::cut_to_1000) bytes.resize(1000);
  for (size_t i = c.how == damage::all_garbage ? 0 : 400; c.how != damage::cut_to_1000 && i < bytes.size(); i++)
    bytes[i] = (char)(i * 37 + 11);
  write_file(path, bytes);
  const std::map<std::string, std::string> before = save_files(folder);
  fs::create_directories(folder + "/shots");

  startup_run_result run =
      startup_run_game(folder, {},
                       game_env({"KVT_FRAMES=400", "KVT_NULL_DEVICE=pictures", "KVT_SCREENSHOTS=" + folder + "/shots",
                                 "KVT_TEST_KEYS=P 2 E 20 C1 200"}),
                       startup_hang_timeout);
  ASSERT_FALSE(run.signalled) << run.err;
  EXPECT_EQ(run.status, 0) << run.err;
  // The selection starts the load; it fails back to the main menu, never into the game mode.
  EXPECT_NE(run.err.find("native: test keys - 200 (app mode 10)"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("app mode 11"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: 400 frames run, stopping"), std::string::npos) << run.err;
  EXPECT_EQ(last_mode(run.err), 2) << run.err;
  // The load reports the bad file; nothing after it asserts.
  EXPECT_TRUE(run.err.find("ASSERT( load_ok )") != std::string::npos ||
              run.err.find("ASSERT( client )") != std::string::npos)
      << run.err;
  for (const char *text : cleanup_asserts) EXPECT_EQ(run.err.find(text), std::string::npos) << text << run.err;
  // The main menu shows the notice; every save file is as it was, and none was added.
  EXPECT_GT(notice_pixels(folder + "/shots"), 300) << folder;
  EXPECT_TRUE(save_files(folder) == before);
  if (!HasFailure()) startup_remove_folder(folder);
}

INSTANTIATE_TEST_SUITE_P(damages, damaged_save_e2e, ::testing::ValuesIn(damage_cases),
                         [](const ::testing::TestParamInfo<damage_case> &info) { return info.param.name; });

TEST_F(bad_saves_e2e, a_save_that_fails_half_way_leaves_the_last_good_world_which_loads) {
  const std::string folder = copy_of_base();
  const std::map<std::string, std::string> before = save_files(folder);
  const std::string world_before = before.at("kvtw_1.sav");

  // The character loads and is saved and quit through the pause menu, in a process that may write
  // no file beyond 4 MB: the world file (about 20 MB) stops half way, as on a full disk. The
  // signal of that limit is ignored (inherited by the game), so the write just falls short.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = saved;
  small.rlim_cur = 4u << 20;
  ASSERT_LT(small.rlim_cur, world_before.size());
  void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  startup_run_result full = startup_run_game(
      folder, {}, game_env({"KVT_FRAMES=600", "KVT_TEST_KEYS=P 2 E 20 C1 100 X 30 D 30 E"}), startup_hang_timeout);
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);
  ASSERT_FALSE(full.signalled) << full.err;
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_NE(full.err.find("(app mode 11)"), std::string::npos) << full.err;
  // The failed world write is reported; the last good world file stays, with no partial file
  // beside it.
  EXPECT_NE(full.err.find("ASSERT( save_ok )"), std::string::npos) << full.err;
  EXPECT_TRUE(startup_read_file(folder + startup_save_folder + "/kvtw_1.sav") == world_before);
  EXPECT_FALSE(fs::exists(folder + startup_save_folder + "/kvtw_1.sav.tmp"));
  EXPECT_FALSE(fs::exists(folder + startup_save_folder + "/kvtw_1.bak"));
  // It was cut at the limit, not refused at the start (the game left by app mode 12 keeps its log).
  EXPECT_NE(startup_read_file(folder + "/debug_log.txt").find("Save Error! Bytes written: 4194304, Requested: "),
            std::string::npos);

  // Without the limit the character loads into that world and plays.
  startup_run_result again =
      startup_run_game(folder, {}, game_env({"KVT_FRAMES=400", "KVT_TEST_KEYS=P 2 E 20 C1"}), startup_hang_timeout);
  ASSERT_FALSE(again.signalled) << again.err;
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(last_mode(again.err), 11) << again.err;
  EXPECT_EQ(again.err.find("ASSERT( load_ok )"), std::string::npos) << again.err;
  EXPECT_EQ(again.err.find("ASSERT( client )"), std::string::npos) << again.err;
  if (!HasFailure()) startup_remove_folder(folder);
}

}  // namespace
