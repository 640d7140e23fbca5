// Stand-in for the item use the enchant cursor applies before it is built: the enchantment book
// takes no effect.
// Stand-ins for the container actions of the targeting cursors and the ends of the mouse item
// before they are built: the cursor actions, the removal of a used-up scroll or book and the unbind
// key do nothing, and the mouse item stays held.
#include "items/g_items_pickup.h"
