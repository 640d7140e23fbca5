// Stand-ins for the container actions of the targeting cursors and the ends of the mouse item
// before they are built: the cursor actions, the removal of a used-up scroll or book and the unbind
// key do nothing, and the mouse item stays held.
#include "items/g_items_pickup.h"
#include "player/g_player_inventory.h"

void player_attempt_identify_inventory(int32_t) {}
void player_attempt_unbind_inventory(int32_t) {}
void player_remove_item_from_inv_or_bank(uint32_t) {}
void player_trash_mouse_item() {}
void player_to_world_mouse_item() {}
void player_to_block_mouse_item() {}
bool item_use_unbind_key(uint32_t) { return false; }
