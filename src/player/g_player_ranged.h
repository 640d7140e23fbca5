// Player ranged attacks: the wand and staff shot (its free shots, random element, extra, triple
// and spread missiles), the in-between spray of spraying wands, the recharge of an empty wand with
// its bar above the player, the passive tree firestorm that builds up from shots, and small player
// effects (emitters on the player, removing a debuff).
//
// A wand's charges are the player's mana; a recharge runs while pcd.recharge_count > 0 and is
// counted down by the player step.
//
// Use: player_shoot(player, true);      the action update decides a shot is due
//      player_recharge();               the recharge key
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"

struct unit;

// One spray missile of the held spraying wand (costs no mana).
void player_spray(unit *player);
// Whether the current client's player's selected usable item is a wand or a staff.
bool player_has_wand_selected();
// An emitter of the type on the current client's player (its parameter, at the offset).
uint32_t player_emit(int32_t emitter_type, int32_t parameter, vector2d offset);
// Removes the player's newest buff of the kind (its stats recomputed); reported when none.
void player_remove_debuff(unit *player, int32_t buff_kind);
// A stack of the passive tree firestorm; a full build-up casts the firestorm.
void player_check_t_passive_firestorm(unit *player);
