// The session epoch of a copy started by the restart: pending once the link is inherited, run at
// the first main-menu entry instead of a start state, and the exit handler that copies the
// session's saves back however the copy ends.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/gdi_main.h"
#include "native_input.h"
#include "native_local.h"
#include "support/text_files.h"

namespace {

// Checks both ends of an inherited session: its delayed start at the main menu and the copying of
// saves at exit. The first test leaves stale input and a step count behind, inherits a link, and
// expects the first snapshot call to clear them and set the script variables. The second runs the
// exit in a forked child, while the parent compares the files afterwards.
TEST(SessionEpoch, TheFirstMainMenuEntryOfARestartedCopyBeginsTheSession) {
  for (const char *name : {"KVT_REPLAY", "KVT_RECORD", "KVT_NET_HOST", "KVT_NET_JOIN", "KVT_SCRIPT"}) unsetenv(name);
  setenv("KVT_NET_FD", "999", 1);
  native_input_reset();
  native_input_decide();
  // Nonzero values from here on make the later checks for zero prove a real reset.
  game_tick_count = 500;
  native_input.all_keys[1][40] = 1;
  native_input.all_mouse_buttons[0] = 5;
  native_input.all_pad_axis[1][2] = -300;
  native_session_inherited(true, 77);
  EXPECT_FALSE(KVT_input_net_session()) << "the epoch waits for the main menu";

  testing::internal::CaptureStderr();
  KVT_input_snapshot_start_state();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("native input: two-player session begins as player 2 (seed 77)\n"), std::string::npos) << said;
  EXPECT_TRUE(KVT_input_net_session());
  EXPECT_TRUE(KVT_input_net_guest());
  EXPECT_EQ(game_tick_count, 0u);
  EXPECT_EQ(native_input.all_keys[1][40], 0);
  EXPECT_EQ(native_input.all_mouse_buttons[0], 0u);
  EXPECT_EQ(native_input.all_pad_axis[1][2], 0);
  EXPECT_STREQ(getenv("KVT_SCRIPT"), "coop");
  EXPECT_STREQ(getenv("KVT_SLOT"), "1");
  EXPECT_STREQ(getenv("KVT_SLOT2"), "2");

  // Later entries neither begin again nor record a start state.
  testing::internal::CaptureStderr();
  KVT_input_snapshot_start_state();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(KVT_input_restore_start_state());

  // Environment variables last for the whole process, so they are removed before other tests run.
  for (const char *name : {"KVT_NET_FD", "KVT_SCRIPT", "KVT_SLOT", "KVT_SLOT2"}) unsetenv(name);
  native_input_reset();
}

TEST(SessionEpoch, TheExitHandlerOfAnInheritedLinkKeepsTheProgress) {
  char pattern[] = "/tmp/kvt_epoch_XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  std::string root = pattern;
  const std::string saves = "/native_appdata/Mirrowdel Games/Cinderdeep";
  // The quotes are needed because the save path contains a space.
  std::string command = "mkdir -p '" + root + "/net/session_join" + saves + "' '" + root + "/home" + saves + "'";
  ASSERT_EQ(system(command.c_str()), 0);
  std::string target = root + "/home" + saves + "/kvtc_4.sav";
  std::ofstream(root + "/net/session_join" + saves + "/kvtc_2.sav") << "progress";
  std::ofstream(target) << "before";
  // Each line pairs a session save with its destination, split by a tab: here slot 2's file goes
  // back to slot 4. The temporary streams close at the end of their statements, so the files are
  // complete before the fork.
  std::ofstream(root + "/net/session_join/keep.txt") << "kvtc_2.sav\t" << target << "\n";
  // Empties the stdio buffers first, otherwise the child would inherit pending output and write it
  // again at exit.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("KVT_NET_KEEP", (root + "/net/session_join/keep.txt").c_str(), 1);
    native_session_inherited(true, 1);
    native_session_inherited(true, 1);  // registered once
    // exit, unlike _exit, runs the registered handlers, which is what this test needs.
    exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(read_text(target), "progress");
  // The replaced save survives beside the target under an added suffix.
  EXPECT_EQ(read_text(target + ".before_net"), "before");
  command = "rm -rf '" + root + "'";
  EXPECT_EQ(system(command.c_str()), 0);
}

}  // namespace
