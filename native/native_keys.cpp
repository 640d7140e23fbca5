// Key codes, key names and the key state of the platform layer (see native_keys.h).
#include "native_keys.h"

#include <SDL2/SDL.h>

#include "native_window.h"

// Ties the layer's key, scan code and button numbers to SDL's, so a mismatch stops the build and
// values pass between the two without translation. The functions below rely on this and forward to
// SDL or its wrapper.
static_assert(KVT_KEY_UNKNOWN == SDLK_UNKNOWN && KVT_KEY_BACKSPACE == SDLK_BACKSPACE && KVT_KEY_RETURN == SDLK_RETURN);
static_assert(KVT_KEY_ESCAPE == SDLK_ESCAPE && KVT_KEY_SPACE == SDLK_SPACE && KVT_KEY_DELETE == SDLK_DELETE);
// Checking the ends is enough, since codes between are consecutive characters: KVT_KEY_a + 1 is
// 98, SDLK_b.
static_assert(KVT_KEY_0 == SDLK_0 && KVT_KEY_9 == SDLK_9 && KVT_KEY_a == SDLK_a && KVT_KEY_z == SDLK_z);
static_assert(KVT_KEY_F1 == SDLK_F1 && KVT_KEY_F2 == SDLK_F2 && KVT_KEY_F3 == SDLK_F3 && KVT_KEY_F12 == SDLK_F12);
static_assert(KVT_KEY_INSERT == SDLK_INSERT && KVT_KEY_HOME == SDLK_HOME && KVT_KEY_PAGEUP == SDLK_PAGEUP);
static_assert(KVT_KEY_END == SDLK_END && KVT_KEY_PAGEDOWN == SDLK_PAGEDOWN);
static_assert(KVT_KEY_RIGHT == SDLK_RIGHT && KVT_KEY_LEFT == SDLK_LEFT && KVT_KEY_DOWN == SDLK_DOWN &&
              KVT_KEY_UP == SDLK_UP);
static_assert(KVT_KEY_KP_ENTER == SDLK_KP_ENTER && KVT_KEY_RETURN2 == SDLK_RETURN2);
// Plain array indexes without bit 30: left Ctrl is 224 here.
static_assert(KVT_SCANCODE_LCTRL == SDL_SCANCODE_LCTRL && KVT_SCANCODE_RCTRL == SDL_SCANCODE_RCTRL);
static_assert(KVT_SCANCODE_LALT == SDL_SCANCODE_LALT && KVT_SCANCODE_RALT == SDL_SCANCODE_RALT);
static_assert(KVT_PAD_BUTTON_X == SDL_CONTROLLER_BUTTON_X && KVT_PAD_BUTTON_Y == SDL_CONTROLLER_BUTTON_Y);
static_assert(KVT_PAD_BUTTON_LEFTSHOULDER == SDL_CONTROLLER_BUTTON_LEFTSHOULDER &&
              KVT_PAD_BUTTON_RIGHTSHOULDER == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);

// SDL may reuse the name's buffer, so copy it before asking for another.
const char *KVT_native_key_name(int32_t key) { return SDL_GetKeyName((SDL_Keycode)key); }

const uint8_t *KVT_native_keyboard_state(int *count) { return __wrap_SDL_GetKeyboardState(count); }
