// NPC module's private declarations: the class numbers and the checks shared by its files.
#pragma once
#include "monsters/g_npcs.h"

// clang-format off
constexpr int32_t npc_class_firefly           = 0;
constexpr int32_t npc_class_watcher           = 1;
constexpr int32_t npc_class_general_vendor    = 2;
constexpr int32_t npc_class_banker            = 3;
constexpr int32_t npc_class_wizard_vendor     = 4;
constexpr int32_t npc_class_hat_vendor        = 5;
constexpr int32_t npc_class_cow               = 6;
constexpr int32_t npc_class_pet_vendor        = 7;
constexpr int32_t npc_class_collector         = 8;
constexpr int32_t npc_class_chicken           = 9;
constexpr int32_t npc_class_halloween_vendor  = 10;
constexpr int32_t npc_class_harvest_turkey    = 11;
constexpr int32_t npc_class_holiday_vendor    = 12;
constexpr int32_t npc_class_hublen            = 13;
constexpr int32_t npc_class_gnome             = 14;
constexpr int32_t npc_class_scarecrow         = 15;
constexpr int32_t npc_class_barn_cow          = 16;
constexpr int32_t npc_class_beehive           = 17;
constexpr int32_t npc_class_runeword_vendor   = 18;
constexpr int32_t npc_class_emblem_vendor     = 19;
constexpr int32_t npc_class_badlands_vendor   = 20;
constexpr int32_t npc_class_mayor             = 21;
constexpr int32_t npc_class_vault             = 22;
constexpr int32_t npc_class_jack_o_lantern    = 23;
// clang-format on

constexpr float firefly_speed = 0.05f;

// Whether a class is one of the vendors (2, 3, 4, 5, 7, 10, 12, 18, 19, 20).
bool npc_class_is_vendor(int32_t npc_class);
// Binds the interaction's imports to the interface, sound and quest services.
void npc_interact_image_init();
// A non-null unit of type NPC; false (reported) otherwise.
bool npc_check(const unit *npc);

// ---- Stock (g_npcs_vendors.cpp) ----
// Whether a class sells from a stock list (2, 4, 5, 7, 10, 12, 18, 19, 20).
bool npc_class_has_stock(int32_t npc_class);
// Makes the current client's player the owner of the list's 16 items.
void vendor_set_item_player_ids(uint32_t *list);
// One item of a class drawn from the picker (and taken out of it); invalid_id when empty.
uint32_t picker_craft(uint32_t world_id);
// Fills the picker with a pool and stores count picks in the list from entry first on.
void vendor_pick_items(uint32_t world_id, uint32_t *list, int32_t first, int32_t count, const int32_t *pool,
                       int32_t pool_size);
// The refreshes of the nine stock lists: title, a new offer, the owners.
void refresh_general_vendor(uint32_t world_id, npc_custom_data *ncd);
void refresh_wizard_vendor(uint32_t world_id, npc_custom_data *ncd);
void refresh_hat_vendor(uint32_t world_id, npc_custom_data *ncd);
void refresh_pet_vendor(uint32_t world_id, npc_custom_data *ncd);
void refresh_halloween_vendor(uint32_t world_id, npc_custom_data *ncd);
void refresh_holiday_vendor(uint32_t world_id, npc_custom_data *ncd);
void refresh_runeword_vendor(uint32_t world_id, npc_custom_data *ncd);
void refresh_badlands_runeword_vendor(uint32_t world_id, npc_custom_data *ncd);
void refresh_emblem_vendor(uint32_t world_id, npc_custom_data *ncd);
// force_refresh_vendor for every client with a player, in client order.
void npc_refresh_stock_every_client(unit *npc);
// A new stock vendor fills the lists that are still empty, client by client.
void npc_fill_empty_stock(unit *npc);
// The day's new stock of every client whose day has turned and whose vendor panel is closed.
void npcs_refresh_stock_daily();

// ---- Produce (g_npcs_farm.cpp) ----
// Start a produce timer anew when it has run out (two draws), else nothing.
void respawn_chicken_egg_timer(unit *npc);
void respawn_cow_milk_timer(unit *npc);
void respawn_beehive_honey_timer(unit *npc);
void respawn_mushroom_timer(unit *npc);
// One step of a chicken's, barn cow's or beehive's produce timer.
void npc_produce_step(unit *npc);
