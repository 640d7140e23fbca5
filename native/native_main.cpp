// The event pump.
#include "native_main.h"

#include <SDL.h>

#include "core/ec_assert.h"
#include "mod_net_menu.h"
#include "native_input.h"
#include "native_services.h"
#include "native_window.h"

// Filters SDL events for the main loop: key events the local two-player hook consumes are skipped,
// and per-frame work waits for the call that finds no event left.
char **KVT_argv = nullptr;

static int sdl_poll_source(SDL_Event *event) { return SDL_PollEvent(event); }

int __wrap_SDL_PollEvent(SDL_Event *event) {
  for (;;) {
    if (!KVT_input_poll(sdl_poll_source, event)) break;
    if (event->type == SDL_KEYDOWN || event->type == SDL_KEYUP) {
      // Runs before the hook, so consumed keys are tracked too.
      native_track_key_event(event);
      // An auto-repeat keydown reaches the hook as not pressed, just like a release.
      bool pressed = event->type == SDL_KEYDOWN && !event->key.repeat;
      if (native_app.local_coop_key((unsigned)event->key.keysym.sym, pressed)) continue;
    }
    return 1;
  }
  KVT_mod_net_menu_background();
  // The hook gets the count from before this pass.
  native_app.frame(frames++);
  return 0;
}
