// Key codes, key names, the key state and controller button numbers of the platform layer: what
// game code needs to read the keyboard and controllers without naming SDL.
//
// The values are SDL's own (checked at compile time in native_keys.cpp): key codes are stored in
// the configuration and in recorded input, so they keep their values. A key code is a character
// (KVT_KEY_a is 'a') or a scan code with bit 30 set; KVT_SCANCODE_* index the key state.
//
// Use: if (key == KVT_KEY_ESCAPE) ...;
//      int count = 0; const uint8_t *keys = KVT_native_keyboard_state(&count);
//      if (keys && count > KVT_SCANCODE_LALT && keys[KVT_SCANCODE_LALT]) ...;
#pragma once
#include <cstdint>

constexpr int32_t KVT_KEY_SCANCODE_BIT = 1 << 30;  // key codes of keys without a character

constexpr int32_t KVT_KEY_UNKNOWN = 0;
constexpr int32_t KVT_KEY_BACKSPACE = 8;
constexpr int32_t KVT_KEY_RETURN = 13;
constexpr int32_t KVT_KEY_ESCAPE = 27;
constexpr int32_t KVT_KEY_SPACE = 32;
constexpr int32_t KVT_KEY_0 = '0';
constexpr int32_t KVT_KEY_9 = '9';
constexpr int32_t KVT_KEY_a = 'a';
constexpr int32_t KVT_KEY_z = 'z';
constexpr int32_t KVT_KEY_DELETE = 127;
constexpr int32_t KVT_KEY_F1 = KVT_KEY_SCANCODE_BIT | 58;
constexpr int32_t KVT_KEY_F2 = KVT_KEY_SCANCODE_BIT | 59;
constexpr int32_t KVT_KEY_F3 = KVT_KEY_SCANCODE_BIT | 60;
constexpr int32_t KVT_KEY_F12 = KVT_KEY_SCANCODE_BIT | 69;
constexpr int32_t KVT_KEY_INSERT = KVT_KEY_SCANCODE_BIT | 73;
constexpr int32_t KVT_KEY_HOME = KVT_KEY_SCANCODE_BIT | 74;
constexpr int32_t KVT_KEY_PAGEUP = KVT_KEY_SCANCODE_BIT | 75;
constexpr int32_t KVT_KEY_END = KVT_KEY_SCANCODE_BIT | 77;
constexpr int32_t KVT_KEY_PAGEDOWN = KVT_KEY_SCANCODE_BIT | 78;
constexpr int32_t KVT_KEY_RIGHT = KVT_KEY_SCANCODE_BIT | 79;
constexpr int32_t KVT_KEY_LEFT = KVT_KEY_SCANCODE_BIT | 80;
constexpr int32_t KVT_KEY_DOWN = KVT_KEY_SCANCODE_BIT | 81;
constexpr int32_t KVT_KEY_UP = KVT_KEY_SCANCODE_BIT | 82;
constexpr int32_t KVT_KEY_KP_ENTER = KVT_KEY_SCANCODE_BIT | 88;
constexpr int32_t KVT_KEY_RETURN2 = KVT_KEY_SCANCODE_BIT | 158;

// Indexes of the key state.
constexpr int32_t KVT_SCANCODE_LCTRL = 224;
constexpr int32_t KVT_SCANCODE_LALT = 226;
constexpr int32_t KVT_SCANCODE_RCTRL = 228;
constexpr int32_t KVT_SCANCODE_RALT = 230;

// Controller button numbers.
constexpr int32_t KVT_PAD_BUTTON_X = 2;
constexpr int32_t KVT_PAD_BUTTON_Y = 3;
constexpr int32_t KVT_PAD_BUTTON_LEFTSHOULDER = 9;
constexpr int32_t KVT_PAD_BUTTON_RIGHTSHOULDER = 10;

// The key's name in the current keyboard layout ("" for a key without one); never null.
const char *KVT_native_key_name(int32_t key);
// The key state the game sees (per scan code, 1 down), its entry count through count when given:
// the input layer's state while it is active, else the keyboard's.
const uint8_t *KVT_native_keyboard_state(int *count);
