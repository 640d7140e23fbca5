// Class skills of the current client's player: skill targeting, the mana recharge, the combat
// triggers of the skill trees and items, and the familiars, summoned pets and ambient pets.
//
// Use: player_recharge();                      the recharge key
//      player_familiar_died(monster_id);       a familiar's death
#pragma once
#include <cstdint>

#include "core/ec_matrix.h"

struct unit;
struct unit_stats;

// Heals the current client's player's familiar by its tree's percentage, or by an amount.
void player_familiar_heal();
void player_familiar_heal_amount(int32_t amount);
// The soul-jar trigger, the frozen-shield tree's thunderstorm, the plate chest's melee reflection,
// the ancient cooldown cut and the firestorm cast.
void player_trigger_soul_jar(unit *player);
void player_t_trigger_autostorm(unit *player, int32_t damage);
void player_trigger_melee_reflect(unit *attacker);
void player_reduce_ancient_cooldown(unit *player);
void player_t_trigger_autofire();
// Creates the ancient familiar of the given rank as the current client's player's pet.
void player_create_familiar(int32_t rank);
// Creates the tree familiar from the item's ten node levels when pet slot 0 is empty.
void player_create_t_familiar(unit *player, const uint8_t *tree);
// Takes the player's familiar (monster class 43 or 49) off the good team and deletes it.
void player_remove_familiar(unit *player);
// Re-activates the tree familiar's items when the player is alive and has no pet in slot 0.
void player_familiar_res(unit *player);
// The controller's skill targeting: one for the whole game, owned by the client that started it.
extern bool skill_targeting_active;
// Whether targeting runs and belongs to the current client (only then its action mode is 16).
bool player_skill_targeting_is_current();
// Starts targeting for the current client with the cursor offset at (0, 0).
void player_start_skill_targeting();
// Ends the current client's targeting (another client's keeps running) and sets the current
// player's action mode again.
void player_end_skill_targeting();
void player_update_recharge_bar(unit *player);
void player_despawn_ambient_pet(unit *player);
void player_spawn_ambient_pet(unit *player, int32_t ambient_type);
void player_set_t_familiar_attack_speed(unit *player);
// A player's summoned pet or familiar died.
void player_necro_pet_died(uint32_t monster_id);
void player_familiar_died(uint32_t monster_id);
// The current player's conductor effect from a shocked monster.
void player_try_conductor(unit *monster);
// Starts a recharge of the current client's player's mana skill.
void player_recharge();
// Starts a cooldown of ticks on every item of the class in the current client's player's
// inventory, ancient bar, bank and altar.
void player_set_all_item_class_cooldowns(int32_t item_class, int32_t ticks);
// The targeting cursor of the skill, relative to its player's centre (tiles; the controller steps
// it by 0.4 times the stick).
extern vector2d skill_target_cursor;
// Every item of class 371 on the player's ancient bar is ready again.
void player_clear_ancient_cooldown(unit *player);
// Writes the ids of the bar's tree ancients (room for 6) in bar order; how many (0 reported).
int32_t player_fill_class_ancient_bar_id_list(uint32_t *list);
// Buff 135 and a knock-back to every enemy within about six tiles of the player.
void player_push_aoe(unit *player);

// ---- the ancients' skills and their cooldowns ----
// Gives every copy of an item class in the current client's player's inventory, ancient bar, bank
// and altar the cooldown ticks.
void player_set_all_ancient_cooldowns(int32_t item_class, int32_t ticks);
// Switches off every active ancient of the class on the current client's player's ancient bar.
void player_turn_off_ancient(int32_t item_class);
// The common test of every skill: false for a dead player; wakes a sleeping one and closes the
// storage panels.
bool player_can_ancient_item(unit *player);
// The skills the ancients start; those answering bool report whether the skill took place.
bool player_t_translocate(uint32_t item_id, const uint8_t *tree);
bool player_translocate();
bool player_dash(int32_t unused, int32_t kind);
void player_use_t_firestorm(uint32_t item_id, const uint8_t *tree);
void player_use_jade_skull();
void player_use_amulet(int32_t rank);
bool player_use_ice_skull(int32_t rank);
void player_use_scythe(int32_t rank);
void player_use_phial(int32_t count);
bool player_start_t_whirlwind(uint32_t item_id, const uint8_t *tree);
bool player_start_whirlwind(int32_t rank);
// The tree firestorm of the bar's first class-268 ancient at the player's centre, at percent of its
// damage; nothing without one.
void player_t_translocate_trigger_firestorm(unit *player, int32_t percent);
// Ends the current client's player's dash (the paladin landing or the daze around a plain dash).
void player_finish_dash();
void player_use_ancient_bracers();
void do_firestorm_opus(unit *player, int32_t rank, int32_t percent);
// The tree firestorm of the item at a location, at percent of its damage.
void do_t_firestorm_opus(unit *player, const vector2d *location, uint32_t item_id, const uint8_t *tree,
                         int32_t percent);
void player_use_thunderstorm(int32_t rank);
void player_do_thunderstorm(unit *player, int32_t percent, const uint8_t *tree, const vector2d *location);
// The tree firestorm of the item at a location with a percent of its damage.
void do_t_firestorm_opus(unit *player, const vector2d *location, uint32_t item_id, const uint8_t *tree,
                         int32_t percent);
// The amulet's lightning on every monster within 9 tiles of the player.
void do_amulet_damage(unit *player, int32_t min_damage, int32_t max_damage);
// The scythe's drain of one tile: every team-2 monster hit with the stats, the player healed by
// heal for each, a red streak from each towards the centre.
void monsters_damage_drain(uint32_t world_id, int32_t column, int32_t row, const unit_stats *stats, int32_t heal,
                           const vector2d *centre);
// Turns the ground around the player's feet into paladin blocks (the end of a paladin dash).
void paladin_finish_dash(unit *player);
