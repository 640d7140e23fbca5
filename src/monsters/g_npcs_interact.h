// Using a town NPC: the recipe gate of the NPCs a player must first learn about, the class actions
// (sounds, the town panels, the farm produce, the seasonal quest visits) and the vendors' trade
// panels.
//
// Use: if (player_can_interact_with_npc(npc)) npc_interact(npc);   the player used a town character
// The interface and quest services it calls go through npc_interact_imports (tests may rebind them).
#pragma once
#include <cstdint>

struct unit;

// Talks to or opens the trade of a town character the player clicked.
void npc_interact(unit *npc);
// Whether the current client's player may use the NPC: a gated class needs its recipe known;
// otherwise the refusal message and the error sound (a missing player is reported the same way).
bool player_can_interact_with_npc(unit *npc);
// The currency kind of a vendor class (1 Halloween, 5 holiday, 2 runeword, 4 emblem, 3 badlands
// runeword, 0 gold and every other class).
int32_t npc_get_currency_type(int32_t npc_class);
// The seasonal visitors' quest visit: makes their quest new when hidden, then opens the quest
// dialog; nothing once the quest is active.
void interact_harvest_turkey(unit *npc);
void interact_jack_o_lantern(unit *npc);
// What the interaction asks of the interface and the quests; bound by npcs_image_init to the real
// services, tests may rebind them.
struct npc_interact_import_table {
  void (*message_id)(int32_t string_id, uint32_t colour, int32_t kind);
  int32_t (*play_sound)(uint32_t sound_id, float volume);
  void (*vendor_activate)(uint32_t npc_id, int32_t title_string_id, uint32_t *item_list, int32_t currency);
  void (*banker_activate)();
  void (*quest_set_new)(int32_t quest, bool play_sound);
  void (*quest_open)();
};
extern npc_interact_import_table npc_interact_imports;
