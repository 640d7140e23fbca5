// Vendors' stock: the nine stock lists of the current client's player record, their refreshes (at a
// vendor's spawn when its list is empty, every game day, and on an NPC's request), and a purchase
// from a list. Stock items are ordinary items that lie nowhere until bought.
//
// Use: npc_buy_vendor_item(npc_id, slot) from the vendor panel;
//      int32_t list = npc_get_vendor_inv_index(npc_class);   the stock list of a vendor class
#pragma once
#include <cstdint>

struct unit;

// The vendor stock list (0..8) of a vendor class; -1 (reported) for any other class.
int32_t npc_get_vendor_inv_index(int32_t npc_class);
// The current client's player buys entry index (0..15) of the vendor's stock list: the entry
// keeps the item when refused, the rest of a stack, or becomes invalid_id.
void npc_buy_vendor_item(uint32_t npc_id, int32_t index);
// Deletes a vendor's stock of the current client's player and restocks it; re-arms the
// hublen's timer.
void force_refresh_vendor(unit *npc);
