// Town NPCs' hover popup: the title, the trade line of a vendor and the pick-up hint of a building.
//
// Use: npc_set_popup(npc, in_reach) for the NPC the pointer is over.
#pragma once

struct unit;

// Fills and shows the hover popup of a usable, unhidden NPC (can_use: the player is in reach).
void npc_set_popup(unit *npc, bool can_use);
