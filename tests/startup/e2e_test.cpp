// End-to-end runs of the built kvt-game in a temporary folder (offscreen video, dummy audio).
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "startup_support.h"

namespace {

// Starts the built game as a separate process in a fresh folder and judges it from outside, by its
// exit status, its error output and the screenshots it leaves. The environment steers each run:
// the offscreen video driver gives a window that can draw, while the dummy one has no OpenGL and
// so forces a failed start. KVT_FRAMES ends a run that would otherwise go on. Each test makes its
// own folder and removes it at the end.
const std::vector<std::string> headless = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                           "MESA_SHADER_CACHE_DISABLE=true"};

// The list is taken by value, so adding to it leaves the shared headless settings unchanged.
std::vector<std::string> with(std::vector<std::string> env, const std::vector<std::string> &more) {
  env.insert(env.end(), more.begin(), more.end());
  return env;
}

std::vector<std::string> list_shots(const std::string &folder) {
  std::vector<std::string> names;
  // A folder that cannot be opened gives an empty list, which the caller's size check then
  // reports.
  if (DIR *dir = opendir(folder.c_str())) {
    while (dirent *entry = readdir(dir))
      if (std::string(entry->d_name).rfind("shot_", 0) == 0) names.push_back(entry->d_name);
    closedir(dir);
  }
  // readdir promises no order. The numbers in the names are padded with zeros, so sorting by name
  // also sorts by time.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(EndToEnd, RunsThroughTheSplashAndStopsAtTheStepLimit) {
  std::string folder = startup_make_run_folder(true);
  std::string shots = folder + "/shots";
  ASSERT_EQ(mkdir(shots.c_str(), 0755), 0);
  startup_run_result run =
      startup_run_game(folder, {}, with(headless, {"KVT_FRAMES=150", "KVT_NULL_DEVICE=0", "KVT_SCREENSHOTS=" + shots}));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("native: main loop reached\n"), std::string::npos);
  // Mode 0 hands over to the splash at once; the loading runs there; the run then moves on.
  EXPECT_NE(run.err.find("native: frame 0, app mode 1\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("app mode 0\n"), std::string::npos);
  EXPECT_NE(run.err.find("native: frame 150, app mode 2\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: 150 frames run, stopping\n"), std::string::npos);
  EXPECT_NE(run.err.find("different asserts fired"), std::string::npos);
  EXPECT_EQ(run.err.find("MessageBox"), std::string::npos) << run.err;

  // Shots: half the 1024 x 768 drawing, the first one black, later ones on the warm background.
  std::vector<std::string> names = list_shots(shots);
  // Fatal, because names[0] is read next.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[0], "shot_0000.bmp");
  startup_bmp first;
  ASSERT_TRUE(first.load(shots + "/" + names[0]));
  EXPECT_EQ(first.width, 512);
  EXPECT_EQ(first.height, 384);
  EXPECT_EQ(first.pixel(5, 5), 0x000000u);
  // The brightest shot shows the warm background with the logo head over its centre.
  startup_bmp brightest;
  for (const std::string &name : names) {
    startup_bmp shot;
    ASSERT_TRUE(shot.load(shots + "/" + name));
    // Compares the red channel, bits 16 to 23, at a corner the logo does not cover. The width test
    // takes the first shot even if it is black, since brightest starts out empty.
    if (((shot.pixel(5, 5) >> 16) & 0xFF) > ((brightest.pixel(5, 5) >> 16) & 0xFF) || brightest.width == 0)
      brightest = shot;
  }
  uint32_t background = brightest.pixel(5, 5);
  uint32_t r = background >> 16 & 0xFF, g = background >> 8 & 0xFF, b = background & 0xFF;
  // Warm means red at least as strong as green, green as blue, and red above blue. A colour like
  // 0xE7E0C3, which is 231, 224, 195, passes; a pure grey fails on r > b.
  bool full_background = r > 60 && r >= g && g >= b && r > b;
  // The shots are half size, so (256, 160) is (512, 320) in the drawing, the centre of the logo
  // head.
  EXPECT_NE(brightest.pixel(256, 160), background);
  EXPECT_TRUE(full_background);
  startup_remove_folder(folder);
}

// SDL has no audio driver of this name, so opening the sound fails. The settings are written out
// because headless would bring in the working dummy driver.
TEST(EndToEnd, WithoutAudioTheGameRunsSilent) {
  std::string folder = startup_make_run_folder(true);
  startup_run_result run = startup_run_game(
      folder, {},
      {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=bogus", "MESA_SHADER_CACHE_DISABLE=true", "KVT_FRAMES=60"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("sound: no audio device ("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("the game runs silent"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: 60 frames run, stopping\n"), std::string::npos) << run.err;
  startup_remove_folder(folder);
}

TEST(EndToEnd, WithoutThePackTheProgramDoesNotCrash) {
  std::string folder = startup_make_run_folder(false);
  startup_run_result run = startup_run_game(folder, {}, with(headless, {"KVT_FRAMES=40"}));
  EXPECT_FALSE(run.signalled) << run.err;
  // Both a normal end and a reported failure are accepted; what must not happen is death by a
  // signal.
  EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status << run.err;
  startup_remove_folder(folder);
}

TEST(EndToEnd, NoOpenGLWindowIsAFatalErrorWithStatusOne) {
  std::string folder = startup_make_run_folder(true);
  startup_run_result run =
      startup_run_game(folder, {}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", "KVT_FRAMES=40"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("native: no OpenGL window: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("native: MessageBox [Fatal Error] "), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("main loop reached"), std::string::npos);
  startup_remove_folder(folder);
}

TEST(EndToEnd, AFailedStartFreesWhatItMadeAndEndsWithStatusOne) {
  // The rows combine the window failure with a present or missing pack, each with and without the
  // console option. No frame limit is set, so each run has to end by itself.
  struct failed_start {
    const char *what;
    bool with_pack;
    std::vector<std::string> args;
  } cases[] = {
      {"no window", true, {}},
      {"no pack and no window", false, {}},
      {"console without a window", true, {"-s"}},
      {"console without pack or window", false, {"-s"}},
  };
  for (const failed_start &c : cases) {
    std::string folder = startup_make_run_folder(c.with_pack);
    startup_run_result run = startup_run_game(folder, c.args, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    EXPECT_EQ(run.status, 1) << c.what << ": " << run.err;
    EXPECT_FALSE(run.signalled) << c.what;
    EXPECT_EQ(run.err.find("MEMORY NOT FREED"), std::string::npos) << c.what << ": " << run.err;
    // The one box is the window's own (its text is empty without the string table).
    std::string box = "native: MessageBox [Fatal Error] ";
    size_t at = run.err.find(box);
    EXPECT_NE(at, std::string::npos) << c.what << ": " << run.err;
    // Searching from one character past the first box finds a second one, if there is any.
    EXPECT_EQ(run.err.find("native: MessageBox", at + 1), std::string::npos) << c.what << ": " << run.err;
    if (!c.with_pack) {
      // Compares one character more than the prefix: the line break must follow at once, which
      // proves that the text is empty.
      EXPECT_EQ(run.err.compare(at, box.size() + 1, box + "\n"), 0) << c.what << ": " << run.err;
    }
    startup_remove_folder(folder);
  }
}

// The console option does not remove the need for a window, so the run must fail with the same box
// and status.
TEST(EndToEnd, ConsoleWithoutAWindowFailsLikeTheEngine) {
  std::string folder = startup_make_run_folder(true);
  startup_run_result run = startup_run_game(folder, {"-s"}, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("native: MessageBox [Fatal Error] "), std::string::npos) << run.err;
  startup_remove_folder(folder);
}

}  // namespace
