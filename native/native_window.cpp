// Window, OpenGL context and SDL input wrappers.
#include "native_window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/gdi_main.h"
#include "native_input.h"
#include "native_local.h"
#include "native_platform.h"
#include "net_session.h"
#include "vro_gl_core.h"
#include "vro_gl_shaders.h"

// Sits between the game and SDL, holding one game window with its OpenGL context and answering
// input questions from the real devices or from the input layer. Creating the window sets the
// globals that the size query, the position getter and the destroy path read. Controller discovery
// first gets a real answer, or an empty one during a replay, and passes it through
// KVT_input_query. Key events build the key table that the keyboard wrapper hands out when the
// input layer is inactive. The hold value decides whether a new picture may be presented.
SDL_Window *KVT_window = nullptr;
void *KVT_gl_context = nullptr;
int frozen = 0;

namespace {

SDL_Surface *dummy_surface = nullptr;
uint8_t key_state[native_num_keys];
// Consecutive passes in appmode_game while frozen is 1; a pass in another mode sets it back to 0.
int frozen_game_passes = 0;
bool picture_shown_once = false;
// Only their addresses are used, as non-null handles during a replay.
char joystick_token, controller_token;

// A decimal environment value; false when unset or not wholly a number.
bool env_int(const char *name, int *out) {
  const char *text = getenv(name);
  if (!text || !*text) return false;
  char *end = nullptr;
  long value = strtol(text, &end, 10);
  // Trailing text rejects the value, so "12px" counts as unset, and the range test also catches
  // strtol's clamped overflow before the cast. A false return leaves *out alone, so callers can
  // pass their default in place.
  if (*end != 0 || value < -100000 || value > 100000) return false;
  *out = (int)value;
  return true;
}

// The SDL controller behind a handle, or null for the replay token (which SDL must never see:
// its functions read the handle's record).
SDL_GameController *sdl_controller(SDL_GameController *controller) {
  return controller == (SDL_GameController *)&controller_token ? nullptr : controller;
}

bool window_size_query(int *width, int *height) {
  if (!KVT_window) return false;
  SDL_GetWindowSize(KVT_window, width, height);
  return true;
}

}  // namespace

SDL_Window *__wrap_SDL_CreateWindow(const char *title, int x, int y, int w, int h, uint32_t flags) {
  const char *title_override = getenv("KVT_WINDOW_TITLE");
  if (title_override) title = title_override;
  env_int("KVT_WINDOW_X", &x);
  env_int("KVT_WINDOW_Y", &y);
  KVT_window = SDL_CreateWindow(title ? title : "", x, y, w, h, flags | SDL_WINDOW_OPENGL);
  if (KVT_window) KVT_gl_context = SDL_GL_CreateContext(KVT_window);
  // The error is printed before the window is destroyed, as further SDL calls may replace the
  // message.
  if (!KVT_window || !KVT_gl_context) {
    fprintf(stderr, "native: no OpenGL window: %s\n", SDL_GetError());
    if (KVT_window) SDL_DestroyWindow(KVT_window);
    KVT_window = nullptr;
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  // SDL has made the new context current by now, which loading and program building depend on.
  if (vro_gl_load()) vro_gl_build_programs();
  vro_gl_use_null_device_if_asked();
  KVT_native_set_window_size_query(window_size_query);
  return KVT_window;
}

void __wrap_SDL_DestroyWindow(SDL_Window *window) {
  if (!window) return;
  if (window == KVT_window) {
    // Programs are freed while their context still exists, and the context goes before its window.
    vro_gl_free_programs();
    if (KVT_gl_context) SDL_GL_DeleteContext(KVT_gl_context);
    KVT_gl_context = nullptr;
    KVT_window = nullptr;
    KVT_native_set_window_size_query(nullptr);
  }
  SDL_DestroyWindow(window);
  // This happens whichever window is destroyed, so a surface obtained earlier must not be used
  // afterwards; the next request makes a new one.
  if (dummy_surface) SDL_FreeSurface(dummy_surface);
  dummy_surface = nullptr;
}

int __wrap_SDL_SetWindowPosition(SDL_Window *window, int x, int y) {
  env_int("KVT_WINDOW_X", &x);
  env_int("KVT_WINDOW_Y", &y);
  if (window) SDL_SetWindowPosition(window, x, y);
  return 0;
}

void KVT_native_window_position(int *x, int *y) {
  if (KVT_window) SDL_GetWindowPosition(KVT_window, x, y);
}

SDL_Surface *__wrap_SDL_GetWindowSurface(SDL_Window *) {
  if (!dummy_surface) dummy_surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  return dummy_surface;
}

int __wrap_SDL_FillRect(SDL_Surface *, const SDL_Rect *, uint32_t) { return 0; }
int __wrap_SDL_UpdateWindowSurface(SDL_Window *) { return 0; }

void KVT_native_freeze_picture(int on) { frozen = on; }

int KVT_native_hide_picture() {
  bool in_game = current_app_mode == appmode_loading || current_app_mode == appmode_game;
  // Hold 2 ends at the first pass in loading or game, then falls through to the checks below.
  if (frozen == 2) {
    if (!in_game) return 2;
    frozen = 0;
  }
  if (frozen == 1) {
    // With hold 1, game passes 1 and 2 keep the last picture and pass 3 releases it. A sequence of
    // game, loading, game starts again at 1.
    frozen_game_passes = current_app_mode == appmode_game ? frozen_game_passes + 1 : 0;
    if (frozen_game_passes < 3) return 2;
    frozen = 0;
    frozen_game_passes = 0;
  }
  // Runs with neither variable set show at once. Otherwise the picture stays hidden until loading
  // or game is reached, and that first pass also drops the old connections, once.
  if (picture_shown_once || (!getenv("KVT_NET_FD") && !getenv("KVT_AUTOHOST_NAME"))) return 0;
  if (!in_game) return 1;
  picture_shown_once = true;
  net_session_drop_old_connections();
  return 0;
}

// ---- input wrappers ---------------------------------------------------------------------------

void native_track_key_event(const SDL_Event *event) {
  if (!event || (event->type != SDL_KEYDOWN && event->type != SDL_KEYUP)) return;
  int32_t code = native_event_scancode(event);
  // The range check keeps the write inside key_state; codes outside 0 to 511 are dropped.
  if (code >= 0 && code < native_num_keys) key_state[code] = event->type == SDL_KEYDOWN ? 1 : 0;
}

uint32_t __wrap_SDL_GetMouseState(int *x, int *y) {
  if (KVT_input_active()) return KVT_input_mouse(x, y);
  return SDL_GetMouseState(x, y);
}

const uint8_t *__wrap_SDL_GetKeyboardState(int *count) {
  // The caller is told 512 keys whichever table is returned, so the input layer's table must be
  // that long too.
  if (count) *count = native_num_keys;
  if (KVT_input_active()) return KVT_input_keys();
  return key_state;
}

int16_t __wrap_SDL_GameControllerGetAxis(SDL_GameController *controller, int axis) {
  if (KVT_input_active()) return KVT_input_pad_axis(axis);
  controller = sdl_controller(controller);
  return controller ? SDL_GameControllerGetAxis(controller, (SDL_GameControllerAxis)axis) : 0;
}

int __wrap_SDL_NumJoysticks() {
  // A replay does not ask SDL, so local hardware cannot influence the result. SDL's negative error
  // value becomes 0 controllers.
  int real = KVT_input_replaying() ? 0 : SDL_NumJoysticks();
  return KVT_input_query(1, real < 0 ? 0 : real, nullptr, nullptr);
}

int __wrap_SDL_IsGameController(int index) {
  int real = KVT_input_replaying() ? 0 : (SDL_IsGameController(index) ? 1 : 0);
  return KVT_input_query(2, real, nullptr, nullptr);
}

SDL_GameController *__wrap_SDL_GameControllerOpen(int index) {
  SDL_GameController *controller = nullptr;
  if (!KVT_input_replaying()) controller = SDL_GameControllerOpen(index);
  int opened = KVT_input_query(3, controller ? 1 : 0, nullptr, nullptr);
  if (KVT_input_net_session()) {
    int count = SDL_NumJoysticks();
    const char *name = nullptr;
    // In a network session the requested index may not fit this machine, so the first local
    // controller that opens is taken if none is open yet.
    for (int i = 0; i < count && !controller; i++) {
      if (SDL_IsGameController(i)) controller = SDL_GameControllerOpen(i);
    }
    if (controller) name = SDL_GameControllerName(controller);
    fprintf(stderr, "native: controllers on this copy: %d found%s%s\n", count, controller ? ", using " : "",
            controller ? (name ? name : "") : "");
  }
  // The replayed answer decides whether the game sees a controller. If it says opened but no local
  // device exists, the token stands in as a non-null handle.
  if (KVT_input_replaying())
    return opened ? (controller ? controller : (SDL_GameController *)&controller_token) : nullptr;
  return controller;
}

SDL_Joystick *__wrap_SDL_GameControllerGetJoystick(SDL_GameController *controller) {
  if (KVT_input_replaying()) return (SDL_Joystick *)&joystick_token;
  controller = sdl_controller(controller);
  return controller ? SDL_GameControllerGetJoystick(controller) : nullptr;
}

int32_t __wrap_SDL_JoystickInstanceID(SDL_Joystick *joystick) {
  int real = 0;
  if (!KVT_input_replaying() && joystick && joystick != (SDL_Joystick *)&joystick_token)
    real = SDL_JoystickInstanceID(joystick);
  return KVT_input_query(4, real, nullptr, nullptr);
}

uint16_t __wrap_SDL_GameControllerGetVendor(SDL_GameController *controller) {
  int real = 0;
  controller = sdl_controller(controller);
  if (!KVT_input_replaying() && controller) real = SDL_GameControllerGetVendor(controller);
  return (uint16_t)KVT_input_query(5, real, nullptr, nullptr);
}

const char *__wrap_SDL_GameControllerName(SDL_GameController *controller) {
  const char *real = "";
  controller = sdl_controller(controller);
  if (!KVT_input_replaying() && controller) {
    const char *name = SDL_GameControllerName(controller);
    if (name) real = name;
  }
  const char *answer = real;
  // answer starts as real, so that name stands unless the query replaces it; a null answer becomes
  // an empty string.
  KVT_input_query(6, 0, real, &answer);
  return answer ? answer : "";
}

int __wrap_SDL_GameControllerClose(SDL_GameController *controller) {
  controller = sdl_controller(controller);
  if (!KVT_input_replaying() && controller) SDL_GameControllerClose(controller);
  return 0;
}

SDL_Window *KVT_native_set_window_size(SDL_Window *window, int w, int h) {
  if (!window) return nullptr;
  int old_w = 0, old_h = 0;
  SDL_GetWindowSize(window, &old_w, &old_h);
  if (old_w == w && old_h == h) return window;
  const char *driver = SDL_GetCurrentVideoDriver();
  // Only the game window under the offscreen driver needs rebuilding; other cases resize in place
  // and keep the same pointer.
  if (window != KVT_window || !driver || strcmp(driver, "offscreen") != 0) {
    SDL_SetWindowSize(window, w, h);
    return window;
  }
  char title[256];
  // Title, position and flags are copied out before the destroy, because SDL's title string
  // belongs to the window. Titles beyond 255 bytes are cut.
  snprintf(title, sizeof(title), "%s", SDL_GetWindowTitle(window));
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  uint32_t flags = SDL_GetWindowFlags(window) & (SDL_WINDOW_RESIZABLE | SDL_WINDOW_BORDERLESS);
  // The old pointer and its OpenGL objects are gone after this, so the caller must switch to the
  // returned window.
  __wrap_SDL_DestroyWindow(window);
  return __wrap_SDL_CreateWindow(title, x, y, w, h, flags);
}
