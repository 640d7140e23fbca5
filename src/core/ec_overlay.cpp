// Debug overlay switches, and the frame handlers' call of the overlay.
#include "core/ec_overlay.h"

#include "core/ec_game_hooks.h"
#include "core/kvt_image.h"

KVT_STATE bool debug_overlay;
KVT_STATE bool debug_show_dps;
KVT_STATE bool debug_show_log;

void debug_draw_overlay() { game_hooks.draw_debug_overlay(); }
