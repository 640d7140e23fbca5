// A world test that sets the drawing size, the number of views and the camera distance the view
// focus reads, and puts the configuration's values back afterwards; client 0 is the current one.
#pragma once
#include "core/ec_config.h"
#include "gfx/vro_view.h"
#include "units/g_game_globals.h"
#include "world_fixture.h"

class world_view_test : public world_unit_test {
 protected:
  void SetUp() override {
    world_unit_test::SetUp();
    game_globals.client = nullptr;  // client 0
    saved_screen = screen_size;
    saved_views = num_views;
    saved_distance = config.camera_dist;
  }
  void TearDown() override {
    screen_size = saved_screen;
    num_views = saved_views;
    config.camera_dist = saved_distance;
    vro_view_init();
    world_unit_test::TearDown();
  }
  static void set_drawing(int32_t width, int32_t height, int32_t views, float distance) {
    screen_size = ivector2d{width, height};
    num_views = views;
    config.camera_dist = distance;
    vro_view_init();
  }
  ivector2d saved_screen{};
  int32_t saved_views = 1;
  float saved_distance = 30.0f;
};
