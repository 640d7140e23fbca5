// Main menu (app mode 2).
#pragma once

// Binds the handlers of app mode 2. Called by KVT_image_init.
void g_main_menu_image_init();
void appmode_main_menu_init();
void appmode_main_menu_exit();
void appmode_main_menu_frame();
// The Play button (button id 100).
void mm_do_play(int button_id);
#include <cstdint>
// Shows, on the main menu's next frames, that the saves of a character slot could not be loaded.
void main_menu_notice_load_failed(int32_t slot);
