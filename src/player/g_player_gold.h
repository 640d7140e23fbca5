// Currencies and vendor trades of the current client's player: gold, orbs, quartz, crystal shards,
// compost, heroic emblems and the event currencies, spending them, the vendors' stock, buying,
// selling and buying back, and the magic find the luck rating gives.
//
// Use: if (player_attempt_spend_gold(p, cost)) ...;   a purchase
//      player_add_gold(amount, true);                 a picked-up gold pile
#pragma once
#include <cstdint>

struct unit;
struct vector2d;

// The scream trigger.
void player_trigger_scream(unit *player);
// floor(2000 L / (100 + L) + 0.5) for the current player's luck rating L; 0 without one.
int32_t player_get_magic_find_x10();
// The currency adders of the pickups (kind of event currency 1 or 5). Gold is capped at
// 100,000,000; with show a floating gold number rises at the cursor.
void player_add_gold(int32_t amount, bool show);
void player_add_event_currency(int32_t amount, int32_t kind);
void player_add_compost(int32_t amount);
void player_add_heroic_emblems(int32_t amount);
void player_add_quartz(int32_t amount, const vector2d *position);
// Gold, orbs, quartz, crystal shards, compost and heroic emblems; 0 (reported) on a failed check.
int32_t player_get_gold(unit *player);
int32_t player_get_orbs(unit *player);
int32_t player_get_quartz(unit *player);
int32_t player_get_crystal_shards(unit *player);
int32_t player_get_compost(unit *player);
int32_t player_get_heroic_emblems(unit *player);
// The event currency of type 1 or 5; 0 for any other type.
int32_t player_get_event_currency(unit *player, int32_t currency_type);
// The player's carried count of maize.
int32_t player_get_maize_count(unit *player);
// Spends gold; false with string 140 and the error sound when there is not enough.
bool player_attempt_spend_gold(unit *player, int32_t amount);
// 0 when gold and orbs cover the costs; else bit 0 gold short, bit 1 orbs short.
int32_t player_can_afford_ancient_rank(int32_t gold_cost, int32_t orb_cost);
// The 16 stock ids of a vendor inventory 0..8; null (reported) on failure.
uint32_t *player_get_vendor_items_list(int32_t vendor_inventory);
// Buys a vendor item in a currency 0..5 (any other type is refused); the id that stays in the
// vendor's slot: invalid_id when the whole item was bought.
uint32_t player_attempt_buying(uint32_t item_id, int32_t currency);
// Sells the item of an inventory slot 0..45 or an ancient bar slot 0..5 into the buyback list;
// refused (error sound, the item stays) while the list is full and its oldest may not be trashed.
void player_attempt_selling(int32_t slot);
void player_attempt_ancient_selling(int32_t slot);
// Buys back the item of a buyback slot 0..5 onto the cursor.
void player_attempt_buyback(int32_t slot);
// Puts a sold item into the buyback list, dropping the oldest when all six are taken; false
// (reported, nothing changed) when the oldest may not be trashed.
bool player_add_buyback_item(unit *player, uint32_t item_id);
