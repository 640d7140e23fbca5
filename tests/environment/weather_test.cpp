// Rain, clouds, leaves, fireworks and the ambient sound: the rain's ramps with its sound and
// clouds, the draws the clouds make for a view and window size, the colours of full rain, a
// firework's flight and burst, the leaves in winter and at the wrap, and the first music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "../sound/sound_test_util.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "environment/g_leaves.h"
#include "environment/g_sky.h"
#include "gfx/vro_view.h"
#include "items/item_defs.h"
#include "sound/ec_fmod.h"
#include "sound/sound_defs.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"

using namespace sound_test;

// The current client's player of these tests (null: none, as without a game).
unit *test_player = nullptr;
extern "C" {
unit *__wrap__Z15player_get_unitv() { return test_player; }
}

namespace {

constexpr int num_rows = 128;

class Weather : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_config = config;
    saved_screen = screen_size;
    saved_views = num_views;
    config.window_height = 1080;  // cloud_unit 64
    screen_size = ivector2d{1280, 720};
    num_views = 1;
    clients_init();
    game_globals.client = &client[0];
    environment_stop_channels();
    KVT_native_set_seed(4242);
    init_environmental_sound();
    current_season = season_spring;
    game_tick_count = 0;
  }
  void TearDown() override {
    environment_stop_channels();
    sound_off();
    config = saved_config;
    screen_size = saved_screen;
    num_views = saved_views;
    game_globals.client = nullptr;
  }
  // A sound system without a device whose 128 rows each hold a short looping sound.
  void sound_on() {
    snd_mixer_shutdown();
    channels_reset();
    memset(rows, 0, sizeof rows);
    for (int i = 0; i < num_rows; i++) {
      rows[i].num_alts = 1;
      rows[i].volume_mod = 1.0f;
      rows[i].loops = 1;
      snprintf(rows[i].sound, sizeof rows[i].sound, "row%d", i);
      fmod_sound[i][0] = create(wav_constant(100, 4800), snd_mode_default | snd_mode_loop);
    }
    sound_definitions = rows;
    num_sound_definitions = num_rows;
    FMOD_System_Create(&fmod_system);
    config.sfx_volume = config.music_volume = config.combat_volume = 1.0f;
    sound_paused = false;
    sound_connect_mixer();
    sound_is_on = true;
  }
  void sound_off() {
    if (!sound_is_on) return;
    channels_stop_all();
    sounds_free_all();
    snd_mixer_shutdown();
    fmod_system = nullptr;
    sound_definitions = nullptr;
    num_sound_definitions = 0;
    sound_is_on = false;
  }
  static int draws_of(void (*run)()) {
    const int before = KVT_native_rand_calls();
    run();
    return KVT_native_rand_calls() - before;
  }
  config_data saved_config;
  ivector2d saved_screen;
  int32_t saved_views;
  sound_definition_data rows[num_rows];
  bool sound_is_on = false;
};

TEST_F(Weather, RainRampsInHoldsAndRampsOut) {
  sound_on();
  rain_mode = rain_mode_waiting;
  rain_timer = 1;
  EXPECT_EQ(draws_of(rain_update), 1 + 320);  // the loop's variant, then 64 rain clouds of five draws
  EXPECT_EQ(rain_mode, rain_mode_starting);
  EXPECT_EQ(rain_timer, 600);
  EXPECT_NE(rain_channel, -1);
  logged_asserts([] {  // no local player: the drops find no view (reported)
    rain_update();
    EXPECT_NEAR(rain_intensity, 1.0f / 600.0f, 1e-6f);
    for (int i = 0; i < 299; i++) rain_update();
    EXPECT_FLOAT_EQ(rain_intensity, 0.5f);
    for (int i = 0; i < 299; i++) rain_update();
    EXPECT_EQ(rain_mode, rain_mode_starting);
    rain_update();
    EXPECT_EQ(rain_mode, rain_mode_raining);
    EXPECT_EQ(rain_intensity, 1.0f);
    EXPECT_GE(rain_timer, 3600);
    EXPECT_LE(rain_timer, 14399);
    rain_timer = 1;
    rain_update();
    EXPECT_EQ(rain_mode, rain_mode_stopping);
    EXPECT_EQ(rain_timer, 600);
    rain_update();
    EXPECT_FLOAT_EQ(rain_intensity, 599.0f / 600.0f);
    for (int i = 0; i < 598; i++) rain_update();
    EXPECT_EQ(rain_mode, rain_mode_stopping);
    rain_update();
  });
  EXPECT_EQ(rain_mode, rain_mode_waiting);
  EXPECT_EQ(rain_timer, 0);
  EXPECT_EQ(rain_channel, -1);
  EXPECT_EQ(draws_of(rain_update), 0);  // nothing pending
}

TEST_F(Weather, NoFreeChannelSkipsAllCloudDraws) {
  int draws = 0;
  std::string log = logged_asserts([&] { draws = draws_of(rain_set_sound_and_clouds); });
  EXPECT_EQ(draws, 0);
  EXPECT_EQ(rain_channel, -1);
  EXPECT_NE(log.find("rain_channel != invalid_id"), std::string::npos);
}

TEST_F(Weather, CloudDrawsFollowViewAndWindow) {
  clouds_set_unit();
  EXPECT_FLOAT_EQ(cloud_unit, 64.0f);
  EXPECT_EQ(draws_of([] { clouds_create(true); }), 384);
  for (const cloud_record &c : clouds) {  // e = 256: x in -256..1535, y in -256..615
    EXPECT_GE(c.x, -256.0f);
    EXPECT_LT(c.x, 1280.0f + 256.0f);
    EXPECT_GE(c.y, -256.0f);
    EXPECT_LT(c.y, 360.0f + 256.0f);
    EXPECT_EQ(c.size, 256.0f);
  }
  // No drawing and no window: both ranges are empty, so the position draws are skipped.
  screen_size = ivector2d{0, 0};
  config.window_height = 0;
  clouds_set_unit();
  EXPECT_EQ(draws_of([] { clouds_create(true); }), 256);
  EXPECT_EQ(clouds[5].x, 0.0f);
  // Two local views: the rain clouds span half the drawing width.
  screen_size = ivector2d{1280, 720};
  config.window_height = 1080;
  clouds_set_unit();
  num_views = 2;
  for (int i = 0; i < max_clouds; i++) rain_cloud_place(i);
  for (const cloud_record &c : rain_clouds) {
    EXPECT_GE(c.x, 0.0f);
    EXPECT_LT(c.x, 640.0f);
    EXPECT_EQ(c.size, 512.0f);
    EXPECT_GE(c.y, -512.0f);
    EXPECT_LT(c.y, 360.0f);
    EXPECT_TRUE(c.direction_x == 1.0f || c.direction_x == -1.0f);
  }
}

TEST_F(Weather, FullRainDarkensTheClouds) {
  clouds_set_unit();
  clouds_create(true);
  current_ambient_light = 250;
  rain_mode = rain_mode_raining;
  rain_intensity = 1.0f;
  clouds_update();
  for (int i = 0; i < max_clouds; i++) {
    EXPECT_EQ(clouds[i].colour, 0xFF000000u);
    EXPECT_EQ(rain_clouds[i].colour, 0xFF202020u);
  }
  rain_mode = rain_mode_waiting;
  clouds_update();
  EXPECT_EQ(clouds[0].colour, 0xFFFAFAFAu);
}

TEST_F(Weather, SkyColourBlendsTowardsTheNextHour) {
  skybox_colors[0][12] = 0xFF000000u;
  skybox_colors[0][13] = 0xFFC86432u;
  skybox_colors[0][23] = 0xFF0000FFu;
  skybox_colors[0][0] = 0xFF00FF00u;
  EXPECT_EQ(skybox_lerp(0, 0, 12, 0.0f), 0xFF000000u);
  EXPECT_EQ(skybox_lerp(0, 0, 12, 0.5f), 0xFF643219u);
  EXPECT_EQ(skybox_lerp(0, 0, 12, 1.0f), 0xFFC86432u);
  EXPECT_EQ(skybox_lerp(0, 0, 23, 1.0f), 0xFF00FF00u);  // 23:xx blends towards column 0
  std::string log = logged_asserts([] {
    EXPECT_EQ(skybox_lerp(8, 0, 0, 0.5f), 0u);
    EXPECT_EQ(skybox_lerp(0, 6, 0, 0.5f), 0u);
    EXPECT_EQ(skybox_lerp(0, 0, 32, 0.5f), 0u);
    EXPECT_EQ(skybox_lerp(0, 0, 0, 1.5f), 0u);
  });
  EXPECT_NE(log.find("texture_y < skybox_color_texture_colorgroup_height"), std::string::npos);
  EXPECT_NE(log.find("percent <= 1.0f"), std::string::npos);
}

TEST_F(Weather, FireworkRisesSeventySevenStepsAndBurstsOnTheNext) {
  fireworks[0] = firework_record{firework_mode_rising, 100.5f, 50.0f, 0.0f, -1.0f, 0.25f, 0};
  for (int step = 1; step <= 76; step++) {
    EXPECT_EQ(draws_of(fireworks_update), 0) << step;
    EXPECT_EQ(fireworks[0].mode, firework_mode_rising) << step;
  }
  EXPECT_EQ(fireworks[0].trail_counter, 0);  // a trail on every fourth step: 76 is one
  fireworks_update();
  EXPECT_EQ(fireworks[0].mode, firework_mode_explode);
  EXPECT_LT(fireworks[0].y, 50.0f - 77 * 0.02f);
  const int burst = draws_of(fireworks_update);  // colour, count, then per spark 2..4 draws
  EXPECT_GE(burst, 2 + 16 * 2);
  EXPECT_LE(burst, 2 + 47 * 4);
  EXPECT_EQ(fireworks[0].mode, firework_mode_idle);
}

TEST_F(Weather, NinthFireworkIsNotLaunched) {
  for (int i = 0; i < max_fireworks; i++) firework_launch();
  for (const firework_record &f : fireworks) {
    EXPECT_EQ(f.mode, firework_mode_rising);
    EXPECT_GE(f.speed, 0.25f);
    EXPECT_LE(f.speed, 0.30f);
    EXPECT_EQ(f.y, 1951.0f);  // no world: the row above the world's height
  }
  EXPECT_EQ(draws_of(firework_launch), 0);
}

TEST_F(Weather, LeavesInWinterAndAtTheWrap) {
  leaves_and_fireworks_reset();
  current_season = season_winter;
  spawn_leaf(true);
  EXPECT_EQ(draws_of(leaf_effect_update), max_leaves);  // one draw per free record, no spawn
  for (const leaf_record &l : leaves) EXPECT_EQ(l.mode, leaf_mode_free);

  current_season = season_autumn;
  spawn_leaf(true);
  leaf_record &leaf = leaves[0];
  ASSERT_EQ(leaf.mode, leaf_mode_shown);
  EXPECT_GE(leaf.life, 600);
  EXPECT_LE(leaf.life, 1199);
  leaf.position.x = 511.95f;
  leaf.speed = 0.1f;
  current_season = season_winter;  // existing leaves live on in winter
  leaf_effect_update();
  EXPECT_NEAR(leaf.position.x, 0.05f, 1e-4f);
  leaf.mode = leaf_mode_fade_out;
  leaf.fade_counter = 1;
  leaf_effect_update();
  EXPECT_EQ(leaf.mode, leaf_mode_free);

  current_season = season_summer;
  leaves_and_fireworks_reset();
  spawn_leaf(true);
  ASSERT_TRUE(leaves[0].flutter);
  leaves[0].position.x = 0.01f;
  leaves[0].wander_x = -1.0f;
  leaves[0].speed = 0.1f;
  current_season = season_winter;
  leaf_effect_update();
  EXPECT_LT(leaves[0].position.x, 0.0f);  // a butterfly drifting left is not wrapped
}

TEST_F(Weather, LeavesTopUpToThirtyTwo) {
  leaves_and_fireworks_reset();
  current_season = season_spring;
  leaf_effect_update();
  int in_use = 0;
  for (const leaf_record &l : leaves) in_use += l.mode != leaf_mode_free;
  EXPECT_EQ(in_use, leaves_wanted);
}

TEST_F(Weather, FirstMusicAfterItsDelay) {
  environment_stop_channels();
  sound_on();
  init_environmental_sound();
  EXPECT_GE(music_timer, 300);
  EXPECT_LE(music_timer, 3599);
  const int32_t delay = music_timer;
  logged_asserts([&] {  // no player: the music of zone 0
    for (int i = 0; i < delay; i++) update_environmental_sound();
  });
  EXPECT_NE(ambient_channel, -1);  // the loop starts at the volume 1 the first step left
  EXPECT_EQ(ambient_zone, 0);
  EXPECT_EQ(music_mode, music_mode_playing);
  EXPECT_EQ(music_id, 30);
  EXPECT_NE(music_channel, -1);
  sound_paused = true;  // paused: nothing moves
  const int32_t timer = music_timer;
  update_environmental_sound();
  EXPECT_EQ(music_timer, timer);
  sound_paused = false;
}

}  // namespace

namespace {

// The boss track that got no channel does not hold the music: it ends as a finished track does
// and the silence before the next one starts; any other track without a channel still counts as
// playing.
TEST_F(Weather, ABossTrackWithoutAChannelEndsAtOnce) {
  environment_stop_channels();
  sound_on();
  init_environmental_sound();
  for (int32_t track : {88, 30}) {
    SCOPED_TRACE(track);
    music_mode = music_mode_playing;
    music_id = track;
    music_channel = -1;
    next_music_id = -1;
    logged_asserts([] { update_environmental_sound(); });
    if (track == 88) {
      EXPECT_EQ(music_mode, music_mode_silence);
      EXPECT_EQ(music_id, -1);
      EXPECT_GE(music_timer, 3600);
      EXPECT_LE(music_timer, 14399);
    } else {
      EXPECT_EQ(music_mode, music_mode_playing);
      EXPECT_EQ(music_id, 30);
    }
  }
}

TEST_F(Weather, SkyVerticesFollowTheViewWidth) {
  num_asui_verts = 0;
  stars_force_draw(300);  // 1280 wide: tiles at 0 and 768
  ASSERT_EQ(num_asui_verts, 12);
  EXPECT_EQ(asui_verts[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(asui_verts[6].x, 768.0f);
  EXPECT_EQ(asui_verts[6].v, 1.0f);  // every second tile flipped
  num_views = 2;
  num_asui_verts = 0;
  stars_force_draw(-4);
  EXPECT_EQ(num_asui_verts, 6);
  EXPECT_EQ(asui_verts[0].colour, 0x00FFFFFFu);

  draw_colored_skybox(0xFF112233u, 0xFF445566u);
  ASSERT_EQ(num_skybox_verts, 18);
  EXPECT_EQ(skybox_verts[1].x, 640.0f);
  EXPECT_EQ(skybox_verts[8].y, 0.6f * 720.0f);
  EXPECT_EQ(skybox_verts[17].y, 720.0f);
}

TEST_F(Weather, CloudLayerOfTheGameAndTheBlind) {
  clouds_set_unit();
  clouds_create(true);
  const int32_t saved_mode = current_app_mode;
  current_app_mode = appmode_game;
  rain_mode = rain_mode_waiting;
  cloud_layer_draw(world_main, false);
  EXPECT_EQ(num_asui_verts, 64 * 6);
  rain_mode = rain_mode_raining;
  cloud_layer_draw(world_main, true);
  ASSERT_EQ(num_asui_verts, num_cloud_vertices);
  for (int i = 0; i < num_asui_verts; i++) EXPECT_EQ(asui_verts[i].colour, 0xFF080808u);
  cloud_layer_draw(world_badlands, false);
  EXPECT_EQ(num_asui_verts, 0);
  current_app_mode = saved_mode;
}

}  // namespace

namespace {

// The world step's environment calls in their order.
void environment_world_step() {
  rain_update();
  environment_update_time();
  update_environmental_sound();
  clouds_update();
  leaf_effect_update();
  fireworks_update();
}

struct environment_snapshot {
  uint32_t rand_state;
  int32_t time, hour, day, rain, rain_left, leaves_in_use, night_timer;
  float first_cloud_x, first_leaf_x;
  bool operator==(const environment_snapshot &) const = default;
};

environment_snapshot run_from_seed(uint32_t seed) {
  KVT_native_set_seed(seed);
  environment_stop_channels();
  channels_stop_all();  // the same free channels and volumes as a fresh program
  for (channel_data &ch : channels) ch.started_this_update = false;
  ambient_volume = rain_intensity = rain_fade_volume = 0.0f;
  init_environmental_sound();
  for (int i = 0; i < 64; i++) spawn_leaf(true);
  rain_timer = 100;
  logged_asserts([] {
    for (int step = 0; step < 6000; step++) {
      if (step == 50) firework_launch();
      environment_world_step();
    }
  });
  int32_t in_use = 0;
  for (const leaf_record &l : leaves) in_use += l.mode != leaf_mode_free;
  return {KVT_native_rand_state(), current_time, current_hour,        current_day, rain_mode, rain_timer, in_use,
          night_spawn_timer,       clouds[0].x,  leaves[0].position.x};
}

TEST_F(Weather, SameSeedSameEnvironment) {
  config.rain = true;
  sound_on();
  const environment_snapshot a = run_from_seed(99), b = run_from_seed(99);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.rain, rain_mode_raining);  // the pending rain began and ramped in
  EXPECT_GE(a.leaves_in_use, leaves_wanted);
  const environment_snapshot c = run_from_seed(100);
  EXPECT_NE(a.rand_state, c.rand_state);
}

}  // namespace

namespace {

// A view whose screen x of a world point falls with its depth: x_screen = (x / 4 / -z / 2 + 0.5) * 1280.
void perspective_view() {
  vro_view_init();
  client_views[0] = client_view_data{};
  for (int i = 0; i < 4; i++) client_views[0].view.m[i][i] = 1.0f;
  matrix &p = client_views[0].projection;
  p = matrix{};
  p.m[0][0] = p.m[1][1] = 0.25f;
  p.m[2][3] = -1.0f;
}

TEST_F(Weather, ParallaxTilesCoverTheViewAndReachItsBottom) {
  perspective_view();
  world_average_depth[world_main] = 0.0f;
  current_time = 3000;
  current_hour = 7;
  next_hour_time = 3600;
  logged_asserts([] { environment_draw_sky(); });  // no player: the main world
  // The last layer written is the near one (512 columns at depth -300): tiles of about 273 pixels
  // from 640 leftwards and rightwards, six of them, then the strip below them.
  ASSERT_EQ(num_parallax_verts, 42);
  float left = 1e9f, right = -1e9f;
  for (int i = 0; i < 36; i++) {
    left = std::min(left, parallax_verts[i].x);
    right = std::max(right, parallax_verts[i].x);
  }
  EXPECT_LE(left, 0.0f);
  EXPECT_GE(right, 1280.0f);
  for (int i = 36; i < 42; i++) {
    EXPECT_EQ(parallax_verts[i].v, 1.0f);
    EXPECT_TRUE(parallax_verts[i].y == 720.0f || parallax_verts[i].y < 720.0f);
  }
  EXPECT_EQ(parallax_verts[41].y, 720.0f);
  EXPECT_EQ(num_skybox_verts, 18);
}

}  // namespace

namespace {

// A player of the tests standing at a place of a world.
struct player_at {
  unit u{};
  player_at(uint32_t world, float x, float y) {
    u.world_id = world;
    u.position = vector2d{x, y};
    test_player = &u;
  }
  ~player_at() { test_player = nullptr; }
};

// The main world with a surface at row 100 in every column (zero-filled pages stay unresident).
struct surface_world {
  world_data *saved = world_list;
  surface_world() {
    world_list = static_cast<world_data *>(calloc(num_worlds, sizeof(world_data)));
    for (int x = 0; x < irlg_width; x++) world_list[world_main].dungeon[100][x].tile[tile_layer_fore] = 1;
  }
  ~surface_world() {
    free(world_list);
    world_list = saved;
  }
};

TEST_F(Weather, RainVolumeByPlaceDepthAndSeason) {
  sound_on();
  surface_world world;
  rain_mode = rain_mode_waiting;
  rain_timer = 1;
  rain_update();
  ASSERT_NE(rain_channel, -1);
  rain_mode = rain_mode_raining;
  rain_timer = 5000;
  struct {
    uint32_t world;
    float y;
    float volume;
  } const cases[] = {
      {world_main, 50.5f, 1.0f},      // above the surface
      {world_main, 99.5f, 1.0f},      // the row just above it
      {world_main, 119.5f, 0.5f},     // 20 rows below that row
      {world_main, 139.5f, 0.0f},     // 40 rows: silent
      {world_main, 1952.5f, 0.0f},    // below the world
      {world_badlands, 50.5f, 0.0f},  // the rain is the main world's
      {world_secret, 50.5f, 0.0f},
  };
  for (const auto &c : cases) {
    player_at player(c.world, 200.5f, c.y);
    logged_asserts([] { rain_update(); });  // the drops find no client with a player (reported)
    EXPECT_NEAR(channels[rain_channel].volume, c.volume, 1e-5f) << c.world << " " << c.y;
  }
  current_season = season_winter;  // winter: the fade volume, falling from where it was
  rain_fade_volume = 0.3f;
  player_at player(world_main, 200.5f, 50.5f);
  logged_asserts([] { rain_update(); });
  EXPECT_NEAR(channels[rain_channel].volume, 0.29f, 1e-5f);
}

TEST_F(Weather, AmbientFollowsTheZoneAndFades) {
  sound_on();
  player_at player(world_main, 10.5f, 319.5f);
  ambient_volume = 1.0f;
  update_environmental_sound();  // the first step starts the zone-0 loop
  ASSERT_NE(ambient_channel, -1);
  update_environmental_sound();
  EXPECT_EQ(ambient_zone, 0);
  EXPECT_NEAR(ambient_volume, 0.05f, 1e-6f);  // near the bottom of the surface zone
  const int32_t zone0 = ambient_channel;
  player.u.position.y = 320.5f;
  update_environmental_sound();
  EXPECT_EQ(ambient_zone, 1);
  EXPECT_EQ(old_ambient_channel, zone0);
  EXPECT_EQ(old_ambient_fade, 300);
  EXPECT_EQ(channels[ambient_channel].sound_id, 36u);
  EXPECT_NEAR(ambient_volume, 0.05f + 0.0033333334f, 1e-6f);
  update_environmental_sound();  // the old loop fell below 0.05 at once
  EXPECT_EQ(old_ambient_channel, -1);
  EXPECT_EQ(old_ambient_fade, 0);
  player.u.world_id = world_badlands;  // the same zone number in the badlands still changes it
  update_environmental_sound();
  EXPECT_EQ(channels[ambient_channel].sound_id, 112u);
  EXPECT_EQ(ambient_world, (int32_t)world_badlands);
}

// The ambient loop and the music of each zone: the main world's six zones and the badlands' four.
TEST_F(Weather, EachZoneHasItsAmbientAndItsMusic) {
  sound_on();
  struct zone_case {
    uint32_t world;
    float y;
    uint32_t ambient;
    int32_t music;
  };
  const zone_case cases[] = {
      {world_main, 10.5f, 31, 30},       {world_main, 330.5f, 36, 30},      {world_main, 650.5f, 37, 90},
      {world_main, 970.5f, 38, 90},      {world_main, 1290.5f, 39, 89},     {world_main, 1610.5f, 110, 89},
      {world_badlands, 10.5f, 111, 30},  {world_badlands, 330.5f, 112, 90}, {world_badlands, 650.5f, 113, 90},
      {world_badlands, 970.5f, 114, 89},
  };
  for (const zone_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.world << " " << c.y);
    environment_stop_channels();
    init_environmental_sound();
    player_at player(c.world, 10.5f, c.y);
    update_environmental_sound();  // the zone-0 loop starts
    ambient_zone = -2;             // then any zone is a change
    update_environmental_sound();
    ASSERT_NE(ambient_channel, -1);
    EXPECT_EQ(channels[ambient_channel].sound_id, c.ambient);
    EXPECT_EQ(get_music_id_to_play(), c.music);
  }
}

// After a track ends the silence lasts draw % 10800 + 3600 steps, the step's last draw.
TEST_F(Weather, TheSilenceAfterATrackComesFromTheNextDraw) {
  sound_on();
  player_at player(world_main, 10.5f, 10.5f);
  update_environmental_sound();  // the ambient loop is running: later steps draw nothing for it
  bool wide = false;
  for (uint32_t seed : {7u, 0x9E3779B9u, 0xDEADBEEFu, 0x12345678u, 0xCAFEF00Du, 424242u}) {
    SCOPED_TRACE(seed);
    KVT_native_set_seed(seed);
    const uint32_t state = KVT_native_rand_state();
    KVT_native_rand_step_start();
    music_mode = music_mode_fade_out;  // a fade to its end: silence follows
    music_id = 30;
    music_channel = -1;
    music_volume = 0.001f;
    music_fade_step = 0.02f;
    next_music_id = -1;
    logged_asserts([] { update_environmental_sound(); });
    const int32_t draws = KVT_native_rand_calls();
    ASSERT_GE(draws, 1);
    KVT_native_rand_restore(state);
    int last = 0;
    for (int32_t i = 0; i < draws; i++) last = KVT_RAND();
    EXPECT_EQ(music_mode, music_mode_silence);
    EXPECT_EQ(music_timer, last % 10800 + 3600);
    wide = wide || last >= 10800;
  }
  EXPECT_TRUE(wide);  // one draw at least is past the modulus
}

}  // namespace
