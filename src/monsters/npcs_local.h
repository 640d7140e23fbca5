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
