// The splash mode's steps: fade-in, loading on the 51st step, skipping only after the loading,
// the 19-step fade-out to the account check; and the automation hook's default step limit.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_frame.h"
#include "app/app_graphics.h"
#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_splash.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "gfx/vro_material.h"
#include "gfx/vro_texture.h"
#include "native_input.h"
#include "startup_support.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"

namespace {

// One splash frame on which the game clock grants a step.
void frame_with_step() {
  uint32_t before = game_tick_count;
  game_clock.last_step_time = SDL_GetTicks() - 20;
  appmode_splash_frame();
  ASSERT_EQ(game_tick_count, before + 1);
}

std::vector<bool> live_textures() {
  std::vector<bool> live(max_textures);
  for (uint32_t i = 0; i < max_textures; i++) live[i] = textures[i].active;
  return live;
}
std::vector<bool> live_materials() {
  std::vector<bool> live(max_materials);
  for (size_t i = 0; i < live.size(); i++) live[i] = materials[i].material_type != -1;
  return live;
}

void try_every_skip() {
  appmode_splash_lbutton(true, 0);
  appmode_splash_keydown(27);
  appmode_splash_controller_button(true, SDL_CONTROLLER_BUTTON_A);
  appmode_splash_controller_button(false, SDL_CONTROLLER_BUTTON_A);
}

TEST(Splash, FadesInLoadsOnTheFiftyFirstStepSkipsOnlyAfterAndFadesOutInNineteen) {
  std::string folder = startup_make_run_folder(true);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  ASSERT_TRUE(startup_engine_in_working_folder());
  ASSERT_EQ(current_app_mode, appmode_splash);
  EXPECT_EQ(splash_sound_channel, -1);

  // A frame without a due step (here: the window is inactive) changes nothing.
  app_is_active = false;
  appmode_splash_frame();
  EXPECT_EQ(splash_fade, 0);
  app_is_active = true;

  for (int step = 1; step <= 50; step++) {
    try_every_skip();  // no skipping during the fade-in
    frame_with_step();
    ASSERT_EQ(splash_fade, 2 * step);
    ASSERT_EQ(splash_state, step < 50 ? splash_state_fade_in : splash_state_load) << step;
  }
  EXPECT_FALSE(game_graphics_loaded);
  const std::vector<bool> textures_before = live_textures(), materials_before = live_materials();
  try_every_skip();  // nor while the loading is due
  EXPECT_EQ(splash_state, splash_state_load);
  frame_with_step();
  EXPECT_TRUE(game_graphics_loaded);
  EXPECT_EQ(splash_state, splash_state_sound);
  EXPECT_EQ(splash_progress, 100);

  // Loading twice does nothing.
  uint32_t item_texture = item_icon_gfx.texture_id;
  EXPECT_NE(item_texture, invalid_id);
  splash_progress = 7;
  game_load_all_graphics();
  EXPECT_EQ(splash_progress, 7);
  EXPECT_EQ(item_icon_gfx.texture_id, item_texture);
  // The buff icons draw into the icon sheet's model.
  EXPECT_NE(buff_icon_gfx.model_id, invalid_id);
  EXPECT_EQ(buffdebuff_model_id, buff_icon_gfx.model_id);

  // After the loading every way of skipping starts the fade-out at 95; a button release does not.
  appmode_splash_lbutton(false, 0);
  EXPECT_EQ(splash_state, splash_state_sound);
  appmode_splash_controller_button(true, SDL_CONTROLLER_BUTTON_B);
  EXPECT_EQ(splash_state, splash_state_fade_out);
  EXPECT_EQ(splash_fade, 95);
  splash_state = splash_state_sound;
  appmode_splash_lbutton(true, 0);
  EXPECT_EQ(splash_state, splash_state_fade_out);
  splash_state = splash_state_sound;
  splash_fade = 100;
  appmode_splash_keydown(27);
  EXPECT_EQ(splash_state, splash_state_fade_out);
  EXPECT_EQ(splash_fade, 95);

  int steps = 0;
  while (next_app_mode == -1 && steps < 40) {
    frame_with_step();
    steps++;
    if (steps == 1) {
      EXPECT_EQ(splash_fade, 90);
    }
    if (steps == 18) {
      EXPECT_EQ(splash_fade, 5);
    }
  }
  EXPECT_EQ(steps, 19);
  EXPECT_EQ(splash_fade, 0);
  EXPECT_EQ(next_app_mode, appmode_account);
  EXPECT_EQ(current_app_mode, appmode_splash);  // the main loop applies the pending mode

  // The quit gives back every texture and material slot the loading took (the terrain's two
  // sheets among them).
  const std::vector<bool> textures_loaded = live_textures(), materials_loaded = live_materials();
  set_app_mode(appmode_quit);
  EXPECT_FALSE(game_graphics_loaded);
  EXPECT_EQ(item_icon_gfx.texture_id, invalid_id);
  const std::vector<bool> textures_after = live_textures(), materials_after = live_materials();
  for (size_t i = 0; i < textures_after.size(); i++)
    EXPECT_FALSE(textures_loaded[i] && !textures_before[i] && textures_after[i]) << "texture slot " << i;
  for (size_t i = 0; i < materials_after.size(); i++)
    EXPECT_FALSE(materials_loaded[i] && !materials_before[i] && materials_after[i]) << "material slot " << i;
  startup_engine_stop();
  startup_remove_folder(folder);
}

TEST(AutomationHook, WithoutKvtFramesTheStepLimitIsTheLargestInt) {
  unsetenv("KVT_FRAMES");
  EXPECT_EQ(KVT_native_step_limit(), (uint32_t)INT32_MAX);
}

}  // namespace
