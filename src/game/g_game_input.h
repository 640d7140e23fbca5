// Game mouse and keyboard input: the app-mode handlers of the game mode, the buttons and wheel of
// the current client, the camera distance, and the sleep and digging keys.
//
// Use: the app-mode table binds appmode_game_mousemove ... appmode_game_char for app mode 11 (the
// controller slots are g_game_controller.h's).
#pragma once
#include <cstdint>

// The sleep key: wakes, uses a bed in reach, or sleeps on the spot; acts once until released.
void player_hit_sleep_button();
// Sleeps on the spot when the player may (sleep kind 4, no marker offset, drift = facing force).
void player_quick_sleep(int32_t unused);
// Moves the open ancient skill tree by delta ranks (0 .. the ancient's ranks - 1); the wheel and
// the controller's shoulders.
void item_change_ancient_page(int32_t delta);
// Inverts the current client's directional digging and shows the matching located line.
void toggle_directional_dig();
constexpr float camera_dist_min = 20.0f;
constexpr float camera_dist_max = 41.5f;  // reached by Ctrl + wheel
// Makes the client of a mouse or keyboard event current; false (asserted) when there is none.
bool game_select_mouse_client();
// The camera distance the Home key sets for a drawing size and view count (20..31).
float game_home_camera_dist(int32_t width, int32_t height, int32_t views);
void appmode_game_mousemove(int x, int y, unsigned flags);
void appmode_game_lbutton(bool down, unsigned modifiers);
void appmode_game_rbutton(bool down, unsigned modifiers);
void appmode_game_mousewheel(int delta);
void appmode_game_keydown(unsigned key);
void appmode_game_keyup(unsigned key);
void appmode_game_char(unsigned code);
// The left and right buttons of the current client (modifiers 4 while Shift is held); also used
// by the controller handlers.
void process_lbutton(bool down, uint32_t modifiers);
void process_rbutton(bool down, uint32_t modifiers);
// The wheel of the current client: Ctrl zooms (20..41.5), else the open panel or the hotbar.
void handle_mousewheel(int32_t delta);
