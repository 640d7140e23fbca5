// One frame of the loading screen: building the logo and bar vertices, drawing every layer and
// presenting, on the offscreen OpenGL driver with the test pack. Run by hand from the build
// folder (it needs KVT.zdp there): SDL_VIDEODRIVER=offscreen ./startup_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "app/app_image.h"
#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_splash.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "gfx/vro_view.h"
#include "units/g_client.h"

static bool start_engine() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  KVT_image_init();
  memory_system_reset();
  if (!packfile_load()) {
    fprintf(stderr, "startup_bench: run it in a folder holding KVT.zdp\n");
    return false;
  }
  read_data_excel_file();
  clients_init();
  config_load();
  config.vsync = false;
  return engine_start() && current_app_mode == appmode_splash;
}

static void BM_SplashLoadingFrame(benchmark::State &state) {
  static bool started = start_engine();
  if (!started) {
    state.SkipWithError("engine did not start");
    return;
  }
  splash_state = splash_state_load;
  splash_fade = 100;
  int progress = 0;
  for (auto _ : state) {
    splash_progress = progress;
    progress = (progress + 5) % 105;
    splash_draw();
  }
  state.counters["width"] = screen_size.x;
  state.counters["height"] = screen_size.y;
}
BENCHMARK(BM_SplashLoadingFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
