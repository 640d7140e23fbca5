// The per-frame automation hook: the event pump calls KVT_native_frame each time the event queue
// is empty (through the platform layer's table native_app); it acts at most once per game step:
// progress lines, the scripts that walk the menus, the test keys and test hooks of the KVT_*
// variables, the named screenshots of KVT_SCREENSHOT_STEPS, the checksum file of KVT_CHECKSUM, and
// the step limit of KVT_FRAMES. Its state is program-static, outside the game image, so putting
// the start state back does not rewind it.
//
// Use: KVT_native_frame(frames++);   when the queue is empty
#pragma once
#include <cstdint>

// The per-frame automation hook (frame: the pump's pass counter).
void KVT_native_frame(uint32_t frame);
// The step limit of KVT_FRAMES (the largest int when unset, not a number or above it).
uint32_t KVT_native_step_limit();
// Restarts the scripts: closes the checksum file (the next gets the next generation's name) and
// counts from the next main-menu step again.
void KVT_native_script_restart();
// Forgets the hook's state and the variables it read once (the tests' fresh start).
void app_frame_reset();
