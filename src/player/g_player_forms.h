// Forms, shields and status effects of a player: the shadow, wisp and bat forms, the running dash,
// burning and confusion, the absorb shield and the tree shield, the lich head, and the status
// queries (blindness, night vision, infrared).
//
// Use: player_break_shadows(p);   a hit or an attack ends the shadow form
//      if (player_is_blind()) ...;
#pragma once
#include <cstdint>

struct unit;

// End the shadow, wisp and bat forms and start their cooldowns.
void player_break_shadows(unit *player);
void player_break_wisp(unit *player);
void player_break_bat(unit *player);
// The absorb-shield refill.
void player_absorb_shield_heal(unit *player);
// Sets the player on fire (its fire emitter kept in the player record), and ends it.
void player_start_on_fire(unit *player);
void player_end_on_fire(unit *player);
// Clears the player's confusion word and the current client's key flags.
void player_end_confusion(unit *player);
// Sets the maximum of the warrior's tree shield.
void player_set_warrior_t_shield_max(unit *player, int32_t amount, int32_t level);
// Puts the lich head on (keeping the current head) or gives the kept head back.
void player_ancient_bone_head(unit *player, bool on);
// Absorb shield to 0, its two shield particles removed.
void player_end_absorb_shield(unit *player);
// Whether the current client's player is blind (status bit 0x20); false (reported) without one.
bool player_is_blind();
// Whether the current client's player has night vision (attribute bit 0x400000); false without one.
bool player_has_nightvision();
// Whether the current client's player sees infrared (attribute bits 0x400020); false without one.
bool player_can_see_infrared();
// The running dash's step; true while a dash runs (the step ends there).
bool player_update_dash(unit *player);
// The trail of a plain dash: digs around the player's centre tile, with the warrior tree's area
// damage and debuffs.
void warrior_update_dash(unit *player);
// The paladin dash's trail: the 3 x 3 tiles around (cx, cy) become timed paladin blocks (rows
// outside the world skipped); nothing (reported) for a world or centre outside the world.
void dungeon_small_aoe_replace_paladin(uint32_t world_id, int32_t cx, int32_t cy);
