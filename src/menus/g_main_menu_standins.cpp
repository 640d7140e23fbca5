// Stand-in for the main menu until the front-end menus provide it: an empty screen on which the
// game clock keeps running (so automated runs reach their step limit).
#include "core/ec_config.h"
#include "core/gdi_main.h"
#include "gfx/vro_engine.h"
#include "menus/g_main_menu.h"
#include "native_input.h"
#include "native_platform.h"

void g_main_menu_image_init() {
  app_mode_table[appmode_main_menu].enter = appmode_main_menu_init;
  app_mode_table[appmode_main_menu].exit = appmode_main_menu_exit;
  app_mode_table[appmode_main_menu].frame = appmode_main_menu_frame;
}

// The first entry records the start state of network sessions (later entries record nothing).
void appmode_main_menu_init() { KVT_input_snapshot_start_state(); }
void mm_do_play(int) {}
void appmode_main_menu_exit() {}

void appmode_main_menu_frame() {
  vro_menu_render(0x000000);
  if (!game_tick_ready() && !config.vsync) KVT_Sleep(10);
}

void main_menu_notice_load_failed(int32_t) {}
