// The 32 game sound channels over the mixer (no device): the once-per-update rule, busy channels,
// the rule that decides whether a play draws its random alternative, the volume rules, the play
// state by the step counter and the pause set.
#include <gtest/gtest.h>

#include <cstring>

#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "sound/ec_fmod.h"
#include "sound/sound_defs.h"
#include "sound_test_util.h"
#include "support/assert_log.h"

using namespace sound_test;

namespace {

constexpr int num_rows = 48;
constexpr uint32_t row_effect = 0, row_four_alts = 1, row_music = 2, row_combat = 3, row_looping = 4, row_five = 5,
                   row_silent_mod = 6, row_fill = 8;  // rows 8.. are plain effects

class Channels : public ::testing::Test {
 protected:
  void SetUp() override {
    snd_mixer_shutdown();
    channels_reset();
    memset(rows, 0, sizeof rows);
    for (int i = 0; i < num_rows; i++) {
      rows[i].num_alts = 1;
      rows[i].volume_mod = 1.0f;
      snprintf(rows[i].sound, sizeof rows[i].sound, "row%d", i);
    }
    rows[row_four_alts].num_alts = 4;
    rows[row_four_alts].volume_mod = 0.5f;
    rows[row_music].sound_type = 1;
    rows[row_combat].sound_type = 2;
    rows[row_looping].loops = 1;
    rows[row_silent_mod].volume_mod = 0.0f;
    saved_rows = sound_definitions;
    saved_count = num_sound_definitions;
    sound_definitions = rows;
    num_sound_definitions = num_rows;
    // Every alternative is its own one-second sound of a distinct level, so the chosen one shows.
    for (int i = 0; i < num_rows; i++)
      for (int a = 0; a < rows[i].num_alts; a++)
        fmod_sound[i][a] = create(wav_constant((int16_t)(100 * (a + 1)), 48000),
                                  snd_mode_default | (rows[i].loops ? snd_mode_loop : 0));
    FMOD_System_Create(&fmod_system);
    saved_config = config;
    config.sfx_volume = config.music_volume = config.combat_volume = 1.0f;
    music_channel = ambient_channel = old_ambient_channel = rain_channel = -1;
    rain_mode = 0;
    environment_sound_connect();  // the pause set is the environment's long-running channels
    sound_paused = false;
    game_tick_count = 0;
    sound_connect_mixer();  // the mixer follows game_tick_count
    KVT_native_set_seed(12345);
  }
  void TearDown() override {
    channels_stop_all();
    sounds_free_all();
    snd_mixer_shutdown();
    fmod_system = nullptr;
    sound_definitions = saved_rows;
    num_sound_definitions = saved_count;
    config = saved_config;
  }
  // The alternative the next draw will choose for a row of n alternatives (draws nothing).
  static int next_choice(int n) {
    uint32_t state = KVT_native_rand_state();
    int r = kvt_rand();
    KVT_native_set_seed(state);
    return r % n;
  }
  static int voice_alternative(int32_t ch) {
    FMOD_SOUND *s = channels[ch].fmod_channel->sound;
    for (int a = 0; a < max_sound_alts; a++)
      if (fmod_sound[channels[ch].sound_id][a] == s) return a;
    return -1;
  }
  sound_definition_data rows[num_rows];
  sound_definition_data *saved_rows = nullptr;
  int32_t saved_count = 0;
  config_data saved_config{};
};

TEST_F(Channels, ASoundStartsOncePerUpdate) {
  int32_t first = channel_play(row_five, 1.0f);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(channel_play(row_five, 1.0f), -1) << "second start in the same pass";
  EXPECT_EQ(channel_loop(row_five, 1.0f), 1) << "a loop is not held to the rule";
  EXPECT_EQ(channel_play(row_effect, 1.0f), 2) << "another sound may start";
  sounds_update();
  EXPECT_EQ(channel_play(row_five, 1.0f), 3) << "after the update, on another channel";
  EXPECT_TRUE(channel_is_playing(first));
}

TEST_F(Channels, AllThirtyTwoBusyRefusesWithoutADraw) {
  for (int i = 0; i < max_channels; i++) ASSERT_EQ(channel_play(row_fill + i, 1.0f), i) << i;
  sounds_update();
  int draws = KVT_native_rand_calls();
  EXPECT_EQ(channel_play(row_effect, 1.0f), -1);
  EXPECT_EQ(channel_loop(row_effect, 1.0f), -1);
  EXPECT_EQ(KVT_native_rand_calls(), draws);
  channel_stop(7);
  EXPECT_EQ(channel_play(row_effect, 1.0f), 7) << "the lowest free channel is taken";
}

// Whether a play draws its alternative depends only on the volumes, the table and the channels.
TEST_F(Channels, WhichPlaysDrawTheirAlternative) {
  struct draw_case {
    const char *name;
    float sfx, music;
    uint32_t row;
    float volume;
    bool plays;
  } cases[] = {
      {"effect at full volume", 1.0f, 1.0f, row_effect, 1.0f, true},
      {"effects at half volume", 0.5f, 1.0f, row_effect, 1.0f, true},
      {"effects muted", 0.0f, 1.0f, row_effect, 1.0f, false},
      {"music muted, effect plays", 1.0f, 0.0f, row_effect, 1.0f, true},
      {"music muted", 1.0f, 0.0f, row_music, 1.0f, false},
      {"volume 0", 1.0f, 1.0f, row_effect, 0.0f, false},
      {"sound volume factor 0", 1.0f, 1.0f, row_silent_mod, 1.0f, false},
      {"sound -1", 1.0f, 1.0f, invalid_id, 1.0f, false},
      {"sound past the table", 1.0f, 1.0f, num_rows, 1.0f, false},
      {"volume above 1", 1.0f, 1.0f, row_effect, 1.5f, false},
  };
  for (const auto &c : cases) {
    channels_stop_all();
    sounds_update();
    config.sfx_volume = c.sfx;
    config.music_volume = c.music;
    int draws = KVT_native_rand_calls();
    int32_t ch = channel_play(c.row, c.volume);
    EXPECT_EQ(ch != -1, c.plays) << c.name;
    EXPECT_EQ(KVT_native_rand_calls() - draws, c.plays ? 1 : 0) << c.name;
  }
  channels_stop_all();
  config.sfx_volume = 1.0f;
  channel_play(row_five, 1.0f);
  int draws = KVT_native_rand_calls();
  EXPECT_EQ(channel_play(row_five, 1.0f), -1);
  EXPECT_EQ(KVT_native_rand_calls(), draws) << "the once-per-update refusal draws nothing";
}

TEST_F(Channels, TheAlternativeIsTheDrawModuloTheirNumber) {
  for (int n = 0; n < 12; n++) {
    int want = next_choice(4);
    int32_t ch = channel_play(row_four_alts, 1.0f);
    ASSERT_NE(ch, -1);
    EXPECT_EQ(voice_alternative(ch), want) << "play " << n;
    sounds_update();
  }
  int draws = KVT_native_rand_calls();
  int32_t ch = channel_loop(row_effect, 1.0f);
  EXPECT_EQ(voice_alternative(ch), 0);
  EXPECT_EQ(KVT_native_rand_calls(), draws + 1) << "one alternative still draws";
}

// Two copies making the same calls from the same seed choose the same channels and alternatives,
// whatever their audio threads did in between.
TEST_F(Channels, DecisionsDoNotDependOnTheAudioThread) {
  auto run = [&](bool mix_between) {
    KVT_native_set_seed(777);
    std::vector<int> trace;
    for (uint32_t step = 0; step < 200; step++) {
      game_tick_count = step;
      if (step % 7 == 0) {
        int32_t ch = channel_play(row_four_alts, 1.0f);
        trace.push_back(ch);
        if (ch >= 0) trace.push_back(voice_alternative(ch));
      }
      if (step % 50 == 3) trace.push_back(channel_loop(row_looping, 0.5f));
      if (mix_between) mix(4800);  // the audio thread runs far ahead: every one-shot voice ends
      sounds_update();
      trace.push_back(num_active_channels);
    }
    trace.push_back((int)KVT_native_rand_state());
    channels_stop_all();
    return trace;
  };
  std::vector<int> quiet = run(false);
  std::vector<int> mixed = run(true);
  EXPECT_EQ(quiet, mixed);
}

TEST_F(Channels, PlayStateFollowsTheStepCounter) {
  game_tick_count = 10;
  int32_t once = channel_play(row_effect, 1.0f);  // one second: ends at step 10 + 63
  int32_t loop = channel_loop(row_looping, 1.0f);
  game_tick_count = 72;
  sounds_update();
  EXPECT_TRUE(channel_is_playing(once));
  EXPECT_EQ(num_active_channels, 2);
  game_tick_count = 73;
  EXPECT_FALSE(channel_is_playing(once));
  sounds_update();
  EXPECT_EQ(channels[once].fmod_channel, nullptr) << "a finished one-shot channel is freed";
  EXPECT_EQ(num_active_channels, 1);
  game_tick_count = 1000000;
  sounds_update();
  EXPECT_TRUE(channel_is_playing(loop)) << "a loop plays until stopped";
  channel_stop(loop);
  EXPECT_FALSE(channel_is_playing(loop));
  sounds_update();
  EXPECT_EQ(num_active_channels, 0);
}

// A one-shot sound that has ended gives its voice to the next play before sounds_update frees its
// channel; from then on the old channel must not reach the new sound.
TEST_F(Channels, AFinishedChannelNoLongerControlsItsReusedVoice) {
  int32_t old = channel_play(row_effect, 1.0f);  // one second: ends at step 63
  music_channel = old;                           // also a member of the pause set
  game_tick_count = 63;
  int32_t fresh = channel_play(row_five, 0.5f);
  ASSERT_EQ(fresh, 1);
  ASSERT_EQ(channels[fresh].fmod_channel, channels[old].fmod_channel) << "the finished voice is taken again";
  FMOD_CHANNEL *voice = channels[fresh].fmod_channel;
  EXPECT_FALSE(channel_is_playing(old)) << "the old play has ended";
  EXPECT_TRUE(channel_is_playing(fresh));
  channel_set_volume(old, 1.0f);
  EXPECT_FLOAT_EQ(voice->volume.load(), 0.5f) << "the old channel's volume does not reach the new sound";
  channel_pause(true);
  EXPECT_FALSE(voice->paused.load()) << "pausing the old channel leaves the new sound playing";
  channel_pause(false);
  sounds_update();
  EXPECT_EQ(channels[old].fmod_channel, nullptr) << "the old channel is freed";
  EXPECT_EQ(num_active_channels, 1);
  EXPECT_TRUE(channel_is_playing(fresh));

  // Stopping the old channel before the update frees it and leaves the new sound alone.
  game_tick_count = 200;
  old = channel_play(row_effect, 1.0f);
  music_channel = -1;
  game_tick_count = 300;
  fresh = channel_play(row_five, 1.0f);
  ASSERT_EQ(channels[fresh].fmod_channel, channels[old].fmod_channel);
  channel_stop(old);
  EXPECT_EQ(channels[old].fmod_channel, nullptr);
  EXPECT_TRUE(channel_is_playing(fresh));
  EXPECT_TRUE(channels[fresh].fmod_channel->active.load()) << "the new sound is still mixed";
}

TEST_F(Channels, VolumeIsTypeTimesRequestTimesSoundFactor) {
  config.sfx_volume = 0.8f;
  config.music_volume = 0.5f;
  config.combat_volume = 0.25f;
  struct volume_case {
    uint32_t row;
    float volume, want;
  } cases[] = {
      {row_four_alts, 0.5f, 0.8f * 0.5f * 0.5f},
      {row_music, 0.8f, 0.5f * 0.8f},
      {row_combat, 1.0f, 0.25f},
  };
  for (const auto &c : cases) {
    int32_t ch = channel_play(c.row, c.volume);
    ASSERT_NE(ch, -1);
    EXPECT_FLOAT_EQ(channels[ch].volume, c.want);
    EXPECT_FLOAT_EQ(channels[ch].fmod_channel->volume.load(), c.want);
  }
  int32_t ch = channel_play(row_effect, 1.0f);
  channel_set_volume(ch, 0.5f);
  EXPECT_FLOAT_EQ(channels[ch].fmod_channel->volume.load(), 0.4f);
  config.sfx_volume = 0.0f;
  channel_set_volume(ch, 1.0f);
  EXPECT_FLOAT_EQ(channels[ch].volume, 0.4f) << "a muted type leaves the volume as it was";
  config.sfx_volume = 1.0f;
  channel_set_volume(ch, 2.0f);
  EXPECT_FLOAT_EQ(channels[ch].volume, 0.4f) << "a volume above 1 is refused";
}

TEST_F(Channels, PositionalVolumeFallsWithSquaredDistance) {
  struct {
    float d, want;
  } cases[] = {
      {0.0f, 1.0f},    {16.0f, 1.0f},   {136.0f, 0.75f}, {256.0f, 0.5f}, {1280.0f, 0.25f}, {2303.0f, 0.000244140625f},
      {2304.0f, 0.0f}, {5000.0f, 0.0f},
  };
  for (const auto &c : cases) EXPECT_FLOAT_EQ(sound_distance_volume(c.d), c.want) << c.d;
}

TEST_F(Channels, PauseSetIsPausedAndResumedOnce) {
  music_channel = channel_play(row_music, 1.0f);
  ambient_channel = channel_loop(row_looping, 1.0f);
  old_ambient_channel = -1;
  rain_channel = channel_loop(row_effect, 1.0f);
  int32_t other = channel_play(row_combat, 1.0f);
  rain_mode = 0;  // no rain: its channel is left alone
  channel_pause(true);
  channel_pause(true);
  EXPECT_TRUE(sound_paused);
  EXPECT_TRUE(channels[music_channel].fmod_channel->game_paused);
  EXPECT_TRUE(channels[ambient_channel].fmod_channel->paused.load());
  EXPECT_FALSE(channels[rain_channel].fmod_channel->game_paused);
  EXPECT_FALSE(channels[other].fmod_channel->game_paused);
  game_tick_count = 30;  // paused for 30 steps: the music's end moves by 30
  channel_pause(false);
  EXPECT_FALSE(sound_paused);
  EXPECT_FALSE(channels[music_channel].fmod_channel->game_paused);
  EXPECT_FALSE(channels[ambient_channel].fmod_channel->paused.load());
  EXPECT_EQ(channels[music_channel].fmod_channel->end_step, 63u + 30u);

  rain_mode = 2;
  channel_pause(true);
  EXPECT_TRUE(channels[rain_channel].fmod_channel->game_paused);
  channel_pause(false);
  EXPECT_FALSE(channels[rain_channel].fmod_channel->game_paused);
}

TEST_F(Channels, BadChannelIdsAreIgnoredOrReported) {
  channel_stop(-1);
  channel_set_volume(-1, 0.5f);
  std::string err = logged_asserts([] { EXPECT_FALSE(channel_is_playing(-1)); });
  EXPECT_NE(err.find("channel_id != invalid_id"), std::string::npos) << err;
  EXPECT_FALSE(channel_is_playing(32));
  EXPECT_FALSE(channel_is_playing(5)) << "a free channel";
  channel_stop(5);   // reported, nothing changes
  channel_stop(40);  // reported
  channel_set_volume(3, 0.5f);
  music_channel = 77;
  channel_pause(true);  // a bad id in the pause set is reported and skipped
  EXPECT_TRUE(sound_paused);
  for (const channel_data &ch : channels) EXPECT_EQ(ch.fmod_channel, nullptr);
}

// Loading stops at the first bad row or failed sound (no pack is open here, so every file is
// missing) and leaves every handle empty.
TEST_F(Channels, LoadingStopsAtABadRowOrAMissingFile) {
  channels_stop_all();
  sounds_free_all();
  struct load_case {
    const char *name;
    int32_t rows;  // rows in the table
    int32_t alts;  // num_alts of row 0
    const char *report;
  } cases[] = {
      {"empty table", 0, 1, "num_sound_definitions > 0"},
      {"no alternative", 3, 0, "sound_definitions[i].num_alts >= 1"},
      {"five alternatives", 3, 5, "sound_definitions[i].num_alts <= max_sound_alts"},
      {"missing file", 3, 1, "sound: a sound of 0 bytes is neither WAV nor Ogg Vorbis\n"},
  };
  sound_definition_data table[3] = {};
  for (auto &row : table) {
    row.num_alts = 1;
    row.volume_mod = 1.0f;
    strcpy(row.filename1, "no_such_sound");
  }
  for (const auto &c : cases) {
    table[0].num_alts = c.alts;
    sound_definitions = table;
    num_sound_definitions = c.rows;
    memset(fmod_sound, 0, sizeof fmod_sound);
    testing::internal::CaptureStderr();
    std::string logged = logged_asserts([] { sounds_load_all(); });
    std::string err = testing::internal::GetCapturedStderr() + logged;
    EXPECT_NE(err.find(c.report), std::string::npos) << c.name << ": " << err;
    int loaded = 0;
    for (auto &row : fmod_sound)
      for (FMOD_SOUND *s : row) loaded += s != nullptr;
    EXPECT_EQ(loaded, 0) << c.name;
  }
  sound_definitions = rows;
  num_sound_definitions = 0;  // nothing left to free in TearDown
}

TEST_F(Channels, ResetClearsChannelsAndHandles) {
  channel_play(row_effect, 1.0f);
  channels_stop_all();
  sounds_free_all();
  channels_reset();
  for (const channel_data &ch : channels) {
    EXPECT_EQ(ch.fmod_channel, nullptr);
    EXPECT_EQ(ch.sound_id, invalid_id);
    EXPECT_FALSE(ch.started_this_update);
  }
  EXPECT_EQ(num_active_channels, 0);
  for (auto &row : fmod_sound)
    for (FMOD_SOUND *s : row) EXPECT_EQ(s, nullptr);
  sound_definitions = nullptr;  // nothing left to free in TearDown
  num_sound_definitions = 0;
}

}  // namespace
