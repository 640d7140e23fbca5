// The local co-op key: F5 on the main menu opens the local two-player set-up.
#include "mod_local_coop.h"

#include "core/gdi_main.h"

int KVT_mod_local_coop_key(unsigned key, bool pressed) {
  constexpr unsigned key_f5 = 0x4000003Eu;
  if (key != key_f5 || current_app_mode != appmode_main_menu) return 0;
  if (pressed) next_app_mode = appmode_local_input;
  return 1;
}
