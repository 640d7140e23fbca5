// Stand-ins for the game flow's services built later: saves and controller input.
#include "core/kvt_image.h"
#include "game/g_game.h"

void game_save(int32_t, int32_t) {}

KVT_STATE int32_t game_save_number;
KVT_STATE bool game_new_world_requested;
KVT_STATE int32_t msogre_state;

void process_controller_axis() {}
