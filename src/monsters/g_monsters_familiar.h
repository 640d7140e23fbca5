// The start of a familiar's elemental area effect: the effect's length, element and rank, its
// emitter and the shake that announces it. The familiar's step then pulses the effect
// (g_monsters_pets.h).
//
// Use: monster_familiar_start_aoe(familiar_id, familiar_tree, translocation_tree) when the skill fires.
#pragma once
#include <cstdint>

// Starts the familiar's area effect: its rank from byte 5 of the familiar's tree; a non-zero byte 3
// of the translocation tree fixes the damage type to 2. A familiar whose effect runs keeps it.
void monster_familiar_start_aoe(uint32_t familiar_id, const uint8_t *familiar_tree, const uint8_t *translocate_tree);
