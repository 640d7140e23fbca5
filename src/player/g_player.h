// Player character: the player record inside a player unit (player_defs.h) and the queries the
// rest of the game asks of the current client's player (its unit, record, world, class, level,
// quest states, client slot), the stat recalculation the buffs ask for and the per-item-change
// update. The player's other modules (creation, step, needs, death, stats, experience, currencies,
// quests, recipes, buildings ...) have their own headers beside this one.
//
// Use: unit *p = player_get_unit();          the current client's player, or null
//      pcd_data *pcd = player_get_pcd(p);    its record
//      player_update_item_changes(p);        after an item moved into or out of its equipment
// Operations that take a player act on the current client's player and check it by assertion.
#pragma once
#include <cstdint>

#include "player/player_defs.h"

struct unit;
struct vector2d;
struct safestring;

// Binds the player code's outside services (called by KVT_image_init).
void player_image_init();
// Writes the current client's player's position and answers its world id; 0 (reported, the
// output untouched) without a current player.
int32_t player_get_position(vector2d *position);
// Fills text with the current player's position, velocity and wand value for the debug block;
// false (reported, text untouched) without a current client or player.
bool player_fill_status_string(safestring *text);
// The current client's player's map start level 1..100; 1 (reported) without a current player
// or with a stored value outside that range.
int32_t player_get_map_start_level();
// The current client's player's survival flag word of a page 0..4; 0 without one.
uint32_t player_get_survival_flags(int32_t page);
// Recomputes the stats of the current client's player (nothing for another unit).
void player_buffdebuff_recalculate(unit *player);
// The player's maximum hit points; 0 without a player record.
int32_t player_get_max_hit_points(unit *player);
// Whether the current client's player's class uses intelligence (else dexterity).
bool player_uses_int();
// The current client's player unit; null (reported) without a client or player id, null
// (silently) when the id no longer names its unit.
unit *player_get_unit();
// The record of a player unit; null (reported "pcd") without one.
pcd_data *player_get_pcd(unit *player);
// The current player's world; 0 (reported) without one.
uint32_t player_get_world_id();
// Rebuilds the dungeon at a difficulty 0..11 when every player is ready; false when refused.
bool player_attempt_dungeon_redo(int32_t difficulty, bool effects);
// Writes mana and maximum mana; answers whether the selected item is a wand or staff.
bool player_get_mana_stats(int32_t *mana, int32_t *max_mana);
// Whether the current player's action mode is interactive placing (7).
bool player_is_interactive_placing();
// Whether that player's action mode is 7 or 8.
bool player_is_any_placing(unit *player);
// The current player's character class; -1 (reported) without one.
int32_t player_get_character_class();
// The class flag word of the player's class; 0 for a class outside 0..7.
uint32_t player_get_class_flags(unit *player);
// The quest's state 0..4; -1 (reported) for a bad player or quest id.
int32_t player_get_quest_state(unit *player, uint32_t quest_id);
// Turns the current player towards its cursor and places its wand (not while paused or held).
void player_update_cursor_follow();
// Brings mana, stats, animation, action mode, look and pets up to date after an item change.
void player_update_item_changes(unit *player);
// Spawns, replaces or removes the item pet to match the pet slot.
void player_update_pet_slot(unit *player);
// Gives or takes the pet buff (176) of every monster pet.
void player_update_pet_stats(unit *player);
// The current client's id (0..3); 0 (reported) without a current player.
uint32_t player_get_client_id();
// The client slot whose player is this unit; -1 when none.
int32_t player_unit_get_client_id(unit *player);
// The current player's level; 1 (reported) without one.
int32_t player_get_level();
// Whether the player's hit points are 0 or less.
bool player_is_dead(unit *player);
// Sets the current client's view on its player (camera only when asked).
void player_set_view_focus(bool camera_only);
// Whether the current client's player's action is chopping (selection reach of an axe).
bool player_is_chopping();
// The client index 0..3 of a player id; 4 (reported) when the id names no player.
uint32_t player_id_get_client_id(uint32_t player_id);
// Weapon-kind bits of the player's character class (1 wand ... 64 two-handed mace); 0 without one.
int32_t player_get_weapon_flags(uint32_t player_id);
