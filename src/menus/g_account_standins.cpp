// Stand-in for the account check until the front-end menus provide it: nothing to check or
// convert, so the mode draws one blank frame and opens the main menu on the next game step.
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "gfx/vro_engine.h"
#include "menus/g_account.h"

void g_account_image_init() {
  app_mode_table[appmode_account].enter = appmode_account_init;
  app_mode_table[appmode_account].exit = appmode_account_exit;
  app_mode_table[appmode_account].frame = appmode_account_frame;
}

void appmode_account_init() {}
void appmode_account_exit() {}

void appmode_account_frame() {
  vro_menu_render(0x000000);
  if (game_tick_ready()) next_app_mode = appmode_main_menu;
}

KVT_STATE uint32_t account_ancient_flags[num_account_class_flags];
uint32_t account_vault_item(int32_t) { return invalid_id; }
void account_vault_remap_ids(int32_t, int32_t) {}

// The account record's barn state and reset, kept here until the account record is built.
KVT_STATE static int32_t barn_state;
int32_t account_get_barn_state() { return barn_state; }
void account_set_barn_state(int32_t state) { barn_state = state; }
void account_data_clear() {
  for (uint32_t &flags : account_ancient_flags) flags = 0;
  for (int32_t kind = 0; kind < 4; kind++) account_set_closet_word(kind, 0);
  for (int32_t slot = 0; slot < num_vault_slots; slot++) account_vault_force_id(slot, invalid_id);
  barn_state = 0;
}
void account_load_ancient_flags(const uint32_t *flags) {
  for (int32_t i = 0; i < num_account_class_flags; i++) account_ancient_flags[i] = flags[i];
}
