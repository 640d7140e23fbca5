// The day clock: hours, days, wrap and seasons from a new game, the sky light through the musl
// sine, the hourly rain roll and the night-spawn timer, and the environment record by file
// version with its checks and the rain timer kept within its mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "environment/g_environment.h"
#include "support/assert_log.h"
#include "units/g_client.h"

namespace {

// The clock lives in globals, so SetUp starts a new game before each test and the tests then set
// only the fields they need. TearDown puts back the config alone; the clock's own values stay as
// the last test left them until the next SetUp.
class Clock : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_config = config;
    // With rain off the hourly step draws no random number for it; the rain test switches it on
    // itself.
    config.rain = false;
    config.window_height = 0;
    clients_init();
    environment_stop_channels();
    // Seeded before the start, so that draws from here on repeat from run to run.
    KVT_native_set_seed(777);
    init_environmental_sound();
  }
  void TearDown() override {
    environment_stop_channels();
    config = saved_config;
  }
  static void steps(int n) {
    for (int i = 0; i < n; i++) environment_update_time();
  }
  // Puts the clock at a step of the cycle, as a running game keeps it.
  static void set_time(int32_t time) {
    // Step 0 is 06:00 and an hour is 1800 steps. For 10799: 10799 / 1800 = 5, so the hour is 11
    // and the next hour begins at 6 * 1800 = 10800, which the very next update reaches. All three
    // values must agree, or the update would turn the hour at the wrong step.
    current_time = time;
    current_hour = (time / hour_time + 6) % 24;
    next_hour_time = (time / hour_time + 1) * hour_time;
  }
  config_data saved_config;
};

TEST_F(Clock, NewGameHourDayAndWrap) {
  EXPECT_EQ(current_time, 5400);
  EXPECT_EQ(current_hour, 9);
  EXPECT_EQ(current_day, 1);
  // From 5400 to 7199, the last step of hour 9; the next one reaches 7200, which is 10:00.
  steps(1799);
  EXPECT_EQ(current_hour, 9);
  EXPECT_FALSE(new_day_pending);  // the new game announced day 1 on its first step
  steps(1);
  EXPECT_EQ(current_hour, 10);
  EXPECT_EQ(next_hour_time, 9000);
  // Midnight is 15 hours after 09:00, or 27000 steps. With 1800 taken already and one held back,
  // this stops at 32399, the last step of day 1.
  steps(27000 - 1800 - 1);
  EXPECT_EQ(current_day, 1);
  EXPECT_EQ(current_hour, 23);
  steps(1);
  EXPECT_EQ(current_day, 2);
  EXPECT_EQ(current_hour, 0);
  EXPECT_EQ(current_time, 32400);
  EXPECT_EQ(current_season_day, 1);
  // The day turns at step 32400, the cycle only at 43200, so the date changes six hours before the
  // step count returns to 0.
  steps(43200 - 32400 - 1);
  EXPECT_EQ(current_hour, 5);
  steps(1);  // 06:00: the cycle wraps to step 0
  EXPECT_EQ(current_time, 0);
  EXPECT_EQ(next_hour_time, 1800);
  EXPECT_EQ(current_hour, 6);
  EXPECT_EQ(current_ambient_light, 100);
}

TEST_F(Clock, AmbientLightThroughTheSine) {
  struct {
    int32_t time, light;
  } const cases[] = {{0, 100}, {12600, 250}, {34200, 40}, {25200, 100}};
  for (const auto &c : cases) {
    EXPECT_EQ(environment_light_at(c.time), c.light) << c.time;
    // For time 0 this sets -1: the division truncates towards zero, so the hour is still 6 and the
    // next hour 1800, and the update then arrives at step 0. The light is thus checked both as
    // computed directly and as the running clock stores it.
    set_time(c.time - 1);
    environment_update_time();
    EXPECT_EQ(current_ambient_light, c.light) << c.time;
  }
}

TEST_F(Clock, AmbientLightByWorldZoneAndRain) {
  // A bright noon value and full rain, so that each reduction shows. The secret world answers 192
  // on the surface whatever the rain, and a positive zone is dark in all three worlds.
  current_ambient_light = 250;
  rain_mode = rain_mode_raining;
  rain_intensity = 1.0f;
  EXPECT_EQ(environment_get_ambient_light(world_secret, 0), 192);
  EXPECT_EQ(environment_get_ambient_light(world_secret, -2), 192);
  EXPECT_EQ(environment_get_ambient_light(world_secret, 1), 0);
  EXPECT_EQ(environment_get_ambient_light(world_main, 3), 0);
  EXPECT_EQ(environment_get_ambient_light(world_badlands, 1), 0);
  const int32_t wet = environment_get_ambient_light(world_main, 0);
  EXPECT_GE(wet, 162);  // 250 less about 35 %
  EXPECT_LE(wet, 163);
  // The intensity is still 1.0 here: the mode decides whether rain dims the light.
  rain_mode = rain_mode_waiting;
  EXPECT_EQ(environment_get_ambient_light(world_badlands, 0), 250);
}

TEST_F(Clock, SeasonTurnsAfterItsFifteenthDay) {
  struct {
    int32_t season, next;
  } const cases[] = {{season_spring, season_summer}, {season_winter, season_spring}};
  for (const auto &c : cases) {
    current_season = c.season;
    // Season days count from 0, so 14 is the fifteenth; one step over midnight gives day 0 of the
    // next season, and winter leads round to spring.
    current_season_day = 14;
    set_time(32399);  // 23:59
    environment_update_time();
    EXPECT_EQ(current_season_day, 0);
    EXPECT_EQ(current_season, c.next);
  }
}

TEST_F(Clock, HourlyRainRollOnlyWithTheOption) {
  set_time(10799);  // 11:59, a day hour: no night spawn
  // Draws are counted as a difference, so those made during the start do not matter.
  int before = KVT_native_rand_calls();
  environment_update_time();
  EXPECT_EQ(KVT_native_rand_calls() - before, 0);
  config.rain = true;
  // The update above moved the clock on to 10800, so it has to be set back to cross the hour
  // again.
  set_time(10799);
  before = KVT_native_rand_calls();
  environment_update_time();
  const int draws = KVT_native_rand_calls() - before;
  // One draw is a roll that brings no rain; a second draw follows only when it does, and sets the
  // timer to 60 plus at most 1799. Either outcome passes.
  EXPECT_TRUE(draws == 1 || (draws == 2 && rain_timer >= 60 && rain_timer <= 1859));
  rain_mode = rain_mode_raining;  // no roll while it rains
  set_time(10799);
  before = KVT_native_rand_calls();
  environment_update_time();
  EXPECT_EQ(KVT_native_rand_calls() - before, 0);
}

TEST_F(Clock, NightSpawnTimerByDay) {
  struct {
    int32_t day, low, high;
  } const cases[] = {{1, 2160, 2639}, {2, 1620, 1979}, {3, 1080, 1319}, {4, 540, 659}, {9, 540, 659}};
  // The range shrinks up to day 4 and then stays: with n = 5 - day, at least 1, it runs from 540 *
  // n for 120 * n values. Day 2 gives 1620 to 1979. A timer of 1 runs out on the next update,
  // which draws the new one; twenty rounds sample the range.
  for (const auto &c : cases) {
    for (int i = 0; i < 20; i++) {
      current_day = c.day;
      set_time(27000);  // 21:00
      night_spawn_timer = 1;
      environment_update_time();
      EXPECT_GE(night_spawn_timer, c.low);
      EXPECT_LE(night_spawn_timer, c.high);
    }
  }
  set_time(10000);  // by day the timer rests
  night_spawn_timer = 5;
  environment_update_time();
  EXPECT_EQ(night_spawn_timer, 5);
}

// ---- the environment record ---------------------------------------------------------------

std::vector<uint8_t> record(std::initializer_list<int32_t> fields) {
  // Four bytes a field, lowest first; the cast to unsigned gives negative values their two's
  // complement bytes, so -2 becomes FE FF FF FF.
  std::vector<uint8_t> b;
  for (int32_t v : fields)
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)((uint32_t)v >> (8 * i)));
  return b;
}

TEST_F(Clock, RecordWrittenInFieldOrder) {
  current_day = 17;
  current_time = 0x1234;
  current_hour = 8;
  next_hour_time = 5400;
  current_ambient_light = 0x80;
  night_spawn_timer = -2;
  rain_mode = 2;
  rain_timer = 700;
  current_season = 1;
  current_season_day = 2;
  // Four bytes more than a record, filled with a marker, so that a write past byte 39 shows in
  // out[40].
  uint8_t out[environment_record_size + 4];
  memset(out, 0xAB, sizeof out);
  EXPECT_EQ(environment_save(out), 40);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 40), record({17, 0x1234, 8, 5400, 0x80, -2, 2, 700, 1, 2}));
  EXPECT_EQ(out[40], 0xAB);
  EXPECT_EQ(logged_asserts([] { EXPECT_EQ(environment_save(nullptr), 0); }).find("save_data") != std::string::npos,
            true);
}

TEST_F(Clock, RecordSizeByFileVersion) {
  struct {
    uint32_t version;
    int32_t size;
  } const cases[] = {{0, 24}, {1, 32}, {7, 32}, {8, 40}, {12, 40}};
  // The versions stand on both sides of each change of size: six fields up to 0, eight from 1 to
  // 7, ten from 8 on, at four bytes each.
  for (const auto &c : cases) EXPECT_EQ(environment_record_size_for_version(c.version), c.size) << c.version;
}

TEST_F(Clock, LoadsEachVersionFromItsOwnBytes) {
  // Version 0: six fields; rain and season keep the start's values.
  auto v0 = record({3, 9000, 11, 10800, 200, 77});
  ASSERT_TRUE(environment_load(v0.data(), (int32_t)v0.size(), 0, environment_load_all));
  EXPECT_EQ(current_day, 3);
  EXPECT_EQ(current_hour, 11);
  EXPECT_EQ(night_spawn_timer, 77);
  EXPECT_EQ(rain_mode, 0);
  EXPECT_EQ(current_season, 0);
  EXPECT_FALSE(new_day_pending);
  EXPECT_EQ(moon_phase, 1);  // (day 3 - 1) mod 6 before noon: the phase before, (2 + 5) mod 6

  // Version 5: eight fields, the season from the day.
  auto v5 = record({38, 100, 6, 1800, 101, 5, 0, 30});
  ASSERT_TRUE(environment_load(v5.data(), (int32_t)v5.size(), 5, environment_load_all));
  EXPECT_EQ(current_season, 2);      // (38 / 15) mod 4
  EXPECT_EQ(current_season_day, 8);  // 38 mod 15
  EXPECT_EQ(rain_timer, 30);

  // Version 8: all ten; the town file takes time and season, the world file day and rain.
  set_time(5400);
  // Day 1 and step 5400 differ from the record's 20 and 30000, so the checks can tell which fields
  // each partial load took and which it left.
  current_day = 1;
  auto v8 = record({20, 30000, 22, 30600, 60, 123, 0, 44, 3, 9});
  ASSERT_TRUE(environment_load(v8.data(), (int32_t)v8.size(), 8, environment_load_town));
  EXPECT_EQ(current_time, 30000);
  EXPECT_EQ(current_season, 3);
  EXPECT_EQ(current_season_day, 9);
  EXPECT_EQ(current_day, 1);
  EXPECT_NE(rain_timer, 44);
  ASSERT_TRUE(environment_load(v8.data(), (int32_t)v8.size(), 8, environment_load_world));
  EXPECT_EQ(current_day, 20);
  EXPECT_EQ(night_spawn_timer, 123);
  EXPECT_EQ(rain_timer, 44);
}

TEST_F(Clock, ShortRecordIsRefusedUnread) {
  auto v8 = record({20, 30000, 22, 30600, 60, 123, 0, 44, 3, 9});
  current_day = 4;
  std::string log = logged_asserts([&] {
    // Each length is one byte short of its version's record (40, 32 and 24); the fourth call has
    // the full length but no data.
    EXPECT_FALSE(environment_load(v8.data(), 39, 8, environment_load_all));
    EXPECT_FALSE(environment_load(v8.data(), 31, 3, environment_load_all));
    EXPECT_FALSE(environment_load(v8.data(), 23, 0, environment_load_all));
    EXPECT_FALSE(environment_load(nullptr, 40, 8, environment_load_all));
  });
  EXPECT_EQ(current_day, 4);
  EXPECT_NE(log.find("load_data"), std::string::npos);
}

TEST_F(Clock, FailedCheckNamesItAndAnswersFalse) {
  // Each record breaks a single field by the smallest step out of range, the others being valid,
  // so the log must name that field's check.
  struct {
    std::vector<uint8_t> bytes;
    const char *check;
  } const cases[] = {
      {record({0, 1, 1, 1800, 100, 0, 0, 0, 0, 0}), "env_save->current_day >= 1"},
      {record({1, 43201, 1, 1800, 100, 0, 0, 0, 0, 0}), "current_time <= total_day_time"},
      {record({1, 1, 24, 1800, 100, 0, 0, 0, 0, 0}), "current_hour < 24"},
      {record({1, 1, 1, 1800, 39, 0, 0, 0, 0, 0}), "current_ambient_light >= max_nighttime_ambient"},
      {record({1, 1, 1, 1800, 100, 0, 4, 0, 0, 0}), "rain_mode < num_rain_modes"},
      {record({1, 1, 1, 1800, 100, 0, 0, 0, 4, 0}), "current_season < num_seasons"},
      {record({1, 1, 1, 1800, 100, 0, 0, 0, 0, 15}), "current_season_day < season_num_days"},
  };
  for (const auto &c : cases) {
    std::string log = logged_asserts([&] { EXPECT_FALSE(environment_load(c.bytes.data(), 40, 8, 0)); });
    EXPECT_NE(log.find(c.check), std::string::npos) << c.check;
    EXPECT_NE(log.find("okay"), std::string::npos) << c.check;
  }
}

TEST_F(Clock, RainTimerKeptWithinItsMode) {
  struct {
    int32_t mode, timer, kept;
  } const cases[] = {
      {0, -5, 0}, {0, 999999, 1859},      {1, 0, 1},     {1, 5000, 600},
      {2, -1, 1}, {2, 2000000000, 14399}, {3, 601, 600}, {3, 300, 300},
  };
  for (const auto &c : cases) {
    auto v8 = record({1, 100, 6, 1800, 100, 0, c.mode, c.timer, 0, 0});
    // An out-of-range timer does not refuse the record, it is pulled to the nearest end of its
    // mode's range. A failed ASSERT_TRUE leaves only the lambda, so the checks below still run.
    logged_asserts([&] { ASSERT_TRUE(environment_load(v8.data(), 40, 8, environment_load_all)); });
    EXPECT_EQ(rain_mode, c.mode);
    EXPECT_EQ(rain_timer, c.kept) << c.mode << " " << c.timer;
    environment_stop_channels();
  }
}

}  // namespace

namespace {

// A string table holding only the season texts.
class SeasonText : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_rows = string_definitions;
    saved_count = num_string_definitions;
    // Sized once and never resized, because string_definitions points into it. The nine texts fill
    // rows 1702 to 1710, so a count of 1711 just covers the last.
    rows.assign(1712, string_definition_data{});
    const char *texts[] = {"Spring", "Summer", "Autumn", "Winter", "Start of ", "Late ", "End of ", "", " day "};
    for (int i = 0; i < 9; i++) safestring_create_from_char(&rows[1702 + i].string, texts[i]);
    string_definitions = rows.data();
    num_string_definitions = 1711;
    saved_season = current_season;
    saved_day = current_season_day;
  }
  void TearDown() override {
    // Put back before the fixture is destroyed: rows goes with it, and the global pointer would be
    // left dangling.
    string_definitions = saved_rows;
    num_string_definitions = saved_count;
    current_season = saved_season;
    current_season_day = saved_day;
  }
  static std::string text(const safestring &s) {
    std::string out;
    for (int i = 0; i < s.length; i++) out += (char)s.text[i];
    return out;
  }
  std::vector<string_definition_data> rows;
  string_definition_data *saved_rows = nullptr;
  int32_t saved_count = 0, saved_season = 0, saved_day = 0;
};

TEST_F(SeasonText, ByDayOfTheSeason) {
  struct {
    int32_t season, day;
    bool with_day;
    const char *text;
  } const cases[] = {
      {0, 0, true, "Start of Spring"},     {1, 1, true, "Summer day 2"},  {2, 10, false, "Autumn"},
      {3, 11, true, "Late Winter day 12"}, {3, 13, false, "Late Winter"}, {0, 14, true, "End of Spring"},
  };
  // Days are shown from 1, so day 11 reads "day 12". Days 0 and 14 have their own wording and no
  // number even when one is asked for; 11 and 13 are "Late", 10 is still plain.
  for (const auto &c : cases) {
    current_season = c.season;
    current_season_day = c.day;
    safestring s;
    // Old text in the string shows that the fill replaces it instead of adding to it.
    safestring_create_from_char(&s, "old");
    environment_season_fill_safestring_info(&s, c.with_day);
    EXPECT_EQ(text(s), c.text) << c.season << " " << c.day;
  }
  // One past the last season: the check is logged and the string keeps its old text.
  current_season = 4;
  safestring s;
  safestring_create_from_char(&s, "old");
  std::string log = logged_asserts([&] { environment_season_fill_safestring_info(&s, true); });
  EXPECT_EQ(text(s), "old");
  EXPECT_NE(log.find("season_id != invalid_id"), std::string::npos);
}

}  // namespace
