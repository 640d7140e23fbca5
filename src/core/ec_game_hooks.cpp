// The engine's calls into the game (see ec_game_hooks.h).
#include "core/ec_game_hooks.h"

#include "core/kvt_image.h"

// Holds the engine's table of game callbacks in image state and checks it for gaps; the slots are
// called directly, so the table must be complete before the first use.
KVT_STATE game_hooks_data game_hooks;

bool game_hooks_all_set() {
  const game_hooks_data &h = game_hooks;
  return h.current_controller_id && h.current_client_index && h.current_player_uses_controller && h.interface_scale &&
         h.set_interface_scale && h.load_all_graphics && h.free_all_graphics && h.draw_debug_overlay &&
         h.reset_game_wide_state && h.clients_init && h.allocate_game_memory && h.free_game_memory &&
         h.game_is_inactive && h.game_has_active_client && h.menu_pause && h.suspend_save && h.force_shutdown;
}
