// Runs of the built kvt-game through the front end, driven by KVT_TEST_KEYS in a fresh working
// folder: each screen opens from the main menu and leads back to it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "startup/startup_support.h"

namespace {

const std::string appdata = "/native_appdata/Mirrowdel Games/Cinderdeep/";

// SDL controller buttons as the test keys send them: An presses, an releases.
#define TAP(n) "A" #n " a" #n " "
#define PAD_UP TAP(11)
#define PAD_DOWN TAP(12)
#define PAD_LEFT TAP(13)
#define PAD_RIGHT TAP(14)
#define PAD_A TAP(0)
#define PAD_B TAP(1)
#define KEY_F5 "K1073741886 "

std::vector<std::string> env(const std::string &keys, int frames) {
  return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "MESA_SHADER_CACHE_DISABLE=true",
          "KVT_FRAMES=" + std::to_string(frames), "KVT_TEST_KEYS=" + keys};
}

// The app modes the test keys ran in, in order, repeats folded ("2 3 2").
std::string modes(const std::string &err) {
  std::istringstream in(err);
  std::string out, last;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("native: test keys - ", 0) != 0) continue;
    size_t at = line.rfind("(app mode ");
    if (at == std::string::npos) continue;
    std::string mode = line.substr(at + 10, line.size() - at - 11);
    if (mode != last) out += (out.empty() ? "" : " ") + mode;
    last = mode;
  }
  return out;
}

std::string read(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

struct menu_run_case {
  const char *name;
  std::string keys;
  const char *modes;
};

void PrintTo(const menu_run_case &c, std::ostream *out) { *out << c.name; }

class MenuRun : public ::testing::TestWithParam<menu_run_case> {};

TEST_P(MenuRun, TheScreenOpensAndReturnsToTheMainMenu) {
  const menu_run_case &c = GetParam();
  std::string folder = startup_make_run_folder(true);
  startup_run_result run = startup_run_game(folder, {}, env(c.keys, 560), 240);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(modes(run.err), c.modes) << run.err;
  EXPECT_NE(run.err.find("frames run, stopping"), std::string::npos);
  EXPECT_NE(run.err.find("native: 0 different asserts fired"), std::string::npos) << run.err;
  if (std::string(c.name) == "news") {  // leaving from the newest page records the news as read
    EXPECT_NE(read(folder + appdata + "kvt_config.txt").find("latest_news 245"), std::string::npos);
  }
  startup_remove_folder(folder);
}

const menu_run_case menu_runs[] = {
    // News: down to News and click; Next, then back down to Back; Back twice (newer, then out).
    {"news", PAD_DOWN PAD_A "20 " PAD_UP PAD_A PAD_DOWN PAD_B PAD_B "20 ", "2 3 2"},
    // Community: down to Community and click; left to Back, right to the link, left, click Back.
    {"community", PAD_DOWN PAD_DOWN PAD_DOWN PAD_A "20 " PAD_LEFT PAD_RIGHT PAD_LEFT PAD_B "20 ", "2 5 2"},
    // Two-player set-up: F5 on the main menu; the device buttons swap; left to Back, click it.
    {"two_players", KEY_F5 "20 " PAD_A PAD_LEFT PAD_B "20 ", "2 8 2"},
};
INSTANTIATE_TEST_SUITE_P(Screens, MenuRun, ::testing::ValuesIn(menu_runs),
                         [](const ::testing::TestParamInfo<menu_run_case> &info) {
                           return std::string(info.param.name);
                         });

TEST(MenuStart, ADamagedAccountFileIsKeptAsideAtStartUp) {
  std::string folder = startup_make_run_folder(true);
  std::string dir = folder + appdata;
  ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  std::ofstream(dir + "account.sav", std::ios::binary) << "damaged";
  startup_run_result run = startup_run_game(folder, {}, env("", 160), 240);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read(dir + "account.damaged"), "damaged");
  EXPECT_NE(run.err.find("native: frame 150, app mode 2"), std::string::npos) << run.err;
  startup_remove_folder(folder);
}

}  // namespace

namespace {

TEST(MenuStart, BTwiceOnTheMainMenuLeavesThroughExit) {
  std::string folder = startup_make_run_folder(true);
  startup_run_result run = startup_run_game(folder, {}, env(PAD_B PAD_B "20 ", 560));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("frames run, stopping"), std::string::npos) << "quit before the step limit\n" << run.err;
  EXPECT_EQ(run.err.find("ASSERT"), std::string::npos) << run.err;
  EXPECT_NE(read(folder + appdata + "kvt_config.txt").find("latest_news "), std::string::npos);
  startup_remove_folder(folder);
}

}  // namespace
