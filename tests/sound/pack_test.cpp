// Every sound of the project's test pack is loaded and played through the real mixing callback
// of SDL's dummy audio driver (the test environment sets SDL_AUDIODRIVER=dummy).
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_tables.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "sound/ec_fmod.h"
#include "sound/sound_defs.h"
#include "support/assert_log.h"
#include "support/game_image.h"

namespace {

class SoundPack : public ::testing::Test {
 protected:
  void SetUp() override {
    restore_game_image();  // as at program entry: the table descriptors
    ASSERT_TRUE(packfile_load_from(KVT_TEST_PACK)) << KVT_TEST_PACK;
    init_definitions();
    channels_reset();
    saved_config = config;
    config.sfx_volume = config.music_volume = config.combat_volume = 1.0f;
    game_tick_count = 0;
    sound_connect_mixer();  // the mixer follows game_tick_count
  }
  void TearDown() override {
    channels_stop_all();
    sounds_free_all();
    sound_system_stop();
    snd_mixer_shutdown();
    free_binary_excel_file();
    packfile_close();
    config = saved_config;
  }
  config_data saved_config{};
};

// How far the audio thread has mixed the channel's voice, in source frames (under the device lock).
double mixed_frames(int32_t ch) {
  SDL_LockAudioDevice(snd_mixer_device());
  const FMOD_CHANNEL *v = channels[ch].fmod_channel;
  double frames = v->position + v->decoded_count;
  SDL_UnlockAudioDevice(snd_mixer_device());
  return frames;
}

TEST_F(SoundPack, EverySoundLoadsAndPlaysThroughTheDevice) {
  ASSERT_EQ(sound_system_start(), 0);
  ASSERT_NE(snd_mixer_device(), 0u) << "the dummy driver opens a device";
  ASSERT_GE(num_sound_definitions, 138);
  testing::internal::CaptureStderr();
  sounds_load_all();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "") << "loading reported a problem";
  int music = 0;
  for (int32_t i = 0; i < num_sound_definitions && i < max_sound_definitions; i++)
    for (int32_t a = 0; a < sound_definitions[i].num_alts; a++) {
      ASSERT_NE(fmod_sound[i][a], nullptr) << "row " << i << " alternative " << a;
      EXPECT_EQ(fmod_sound[i][a]->is_vorbis, sound_definitions[i].sound_type == 1) << "row " << i;
      music += fmod_sound[i][a]->is_vorbis;
    }
  EXPECT_GT(music, 0) << "the pack holds music";

  // Play the rows in batches of 32 channels and let the device mix each batch for a while.
  for (int32_t first = 0; first < num_sound_definitions; first += max_channels) {
    int32_t last = std::min(first + max_channels, num_sound_definitions);
    int32_t started[max_channels];
    for (int32_t i = first; i < last; i++) {
      started[i - first] = sound_definitions[i].loops ? channel_loop(i, 1.0f) : channel_play(i, 1.0f);
      ASSERT_NE(started[i - first], -1) << "row " << i;
    }
    // Wait for the device to mix every voice of the batch (a generous deadline for a loaded
    // machine; it normally takes a few device buffers).
    auto all_mixed = [&] {
      for (int32_t i = first; i < last; i++)
        if (!(mixed_frames(started[i - first]) > 0.0)) return false;
      return true;
    };
    for (uint64_t give_up = SDL_GetTicks64() + 30000; !all_mixed() && SDL_GetTicks64() < give_up;) SDL_Delay(5);
    for (int32_t i = first; i < last; i++)
      EXPECT_GT(mixed_frames(started[i - first]), 0.0) << "row " << i << " was mixed";
    channels_stop_all();
    sounds_update();
  }
}

// A table longer than the handle table loads the rows that have room and stops there.
TEST_F(SoundPack, RowsBeyondTheHandleTableAreNotLoaded) {
  ASSERT_EQ(sound_system_start(), 0);
  ASSERT_GT(num_sound_definitions, 0);
  std::vector<sound_definition_data> longer(max_sound_definitions + 3);
  for (size_t i = 0; i < longer.size(); i++) longer[i] = sound_definitions[i % num_sound_definitions];
  sound_definition_data *real = sound_definitions;
  int32_t real_count = num_sound_definitions;
  sound_definitions = longer.data();
  num_sound_definitions = (int32_t)longer.size();
  std::string err = logged_asserts([] { sounds_load_all(); });
  EXPECT_NE(err.find("i < max_sound_definitions"), std::string::npos) << err;
  EXPECT_NE(fmod_sound[max_sound_definitions - 1][0], nullptr) << "the last row with room is loaded";
  num_sound_definitions = max_sound_definitions;  // free what was loaded
  sounds_free_all();
  sound_definitions = real;
  num_sound_definitions = real_count;
}

}  // namespace
