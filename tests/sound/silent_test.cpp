// The game runs silent when SDL's audio cannot start or no device opens: the sound system still
// starts, prints one line, and every channel operation keeps working by the step counter.
// Each case runs in a child process of this test program, so SDL starts fresh with the
// environment the case needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ec_config.h"
#include "core/gdi_main.h"
#include "sound/ec_fmod.h"
#include "sound/sound_defs.h"
#include "sound_test_util.h"

namespace {

constexpr const char *child_variable = "KVT_SOUND_SILENT_CHILD";

// The child: start the sound system, then play a sound through its whole life.
int silent_child(const char *mode) {
  if (std::string(mode) == "bogus")
    setenv("SDL_AUDIODRIVER", "bogus", 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  channels_reset();
  int32_t started = sound_system_start();
  printf("start=%d device=%u\n", started, (unsigned)snd_mixer_device());
  static sound_definition_data row;
  row.num_alts = 1;
  row.volume_mod = 1.0f;
  sound_definitions = &row;
  num_sound_definitions = 1;
  config.sfx_volume = 1.0f;
  fmod_sound[0][0] = sound_test::create(sound_test::wav_constant(1000, 48000));
  game_tick_count = 0;
  int32_t ch = channel_play(0, 1.0f);
  game_tick_count = 62;
  bool playing_before = channel_is_playing(ch);
  game_tick_count = 63;
  sounds_update();
  printf("channel=%d playing=%d freed=%d\n", ch, (int)playing_before,
         (int)(channels[ch < 0 ? 0 : ch].fmod_channel == nullptr));
  sound_system_stop();
  fflush(stdout);
  return 0;
}

struct child_hook {
  child_hook() {
    if (const char *mode = getenv(child_variable)) _exit(silent_child(mode));
  }
} hook;

std::string run_child(const char *mode) {
  std::string command = std::string(child_variable) + "=" + mode + " /proc/" + std::to_string(getpid()) + "/exe 2>&1";
  FILE *pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

TEST(SoundSilent, AudioStartFailingLeavesTheGameSilent) {
  std::string out = run_child("bogus");
  EXPECT_NE(out.find("sound: no audio device ("), std::string::npos) << out;
  EXPECT_NE(out.find("); the game runs silent\n"), std::string::npos) << out;
  EXPECT_NE(out.find("start=0 device=0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("channel=0 playing=1 freed=1\n"), std::string::npos) << out;
}

TEST(SoundSilent, NoDeviceToOpenLeavesTheGameSilent) {
  std::string out = run_child("unset");
  if (out.find("start=0 device=0\n") == std::string::npos && out.find("start=0 device=") != std::string::npos)
    GTEST_SKIP() << "this machine has a sound device: " << out;
  EXPECT_NE(out.find("sound: no audio device ("), std::string::npos) << out;
  EXPECT_NE(out.find("); the game runs silent\n"), std::string::npos) << out;
  EXPECT_NE(out.find("start=0 device=0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("channel=0 playing=1 freed=1\n"), std::string::npos) << out;
}

}  // namespace
