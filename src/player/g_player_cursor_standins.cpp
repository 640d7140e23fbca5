// Stand-ins for the enchant cursor's container actions and the ends of the mouse item before they
// are built: the enchant actions do nothing, and the mouse item stays held.
#include "items/g_items_pickup.h"
#include "player/g_player_inventory.h"

void player_attempt_enchant_inventory(int32_t) {}
void player_attempt_enchant_equipment(int32_t) {}
void player_trash_mouse_item() {}
void player_to_world_mouse_item() {}
void player_to_block_mouse_item() {}
