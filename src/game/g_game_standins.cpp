// Stand-ins for the game flow's services built later: saves, quests and controller input.
#include "core/kvt_image.h"
#include "game/g_game.h"

void quest_check_item_pickup(int32_t) {}

KVT_STATE bool game_new_world_requested;
void mark_objective(unit *, uint32_t, uint32_t, uint32_t) {}
KVT_STATE int32_t msogre_state;

void process_controller_axis() {}
