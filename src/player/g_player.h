// Player character: the player sprite sheets.
#pragma once
#include <cstdint>

// Loads the player sprite sheets with their textures and materials (loading step at 15 %).
void player_load_gfx();
// Frees them (app mode 12).
void player_free_gfx();

struct vector2d;
// Writes the current client's player's position and answers its world id; 0 (reported, the
// output untouched) without a current player.
int32_t player_get_position(vector2d *position);

struct safestring;
// Fills text with the current player's position, velocity and wand value for the debug block;
// false (reported, text untouched) without a current client or player.
bool player_fill_status_string(safestring *text);
// Fills text with the player's damage-per-second line; false when there is none to show.
bool player_make_dps_string(safestring *text);

// The current client's player's map start level 1..100; 1 (reported) without a current player
// or with a stored value outside that range.
int32_t player_get_map_start_level();

struct unit;
// Moves a player standing inside solid ground out of it; nothing for other units.
void KVT_fix_stuck_player(unit *u);
// Builds the player's vertices (body, arms, weapon, name) for the current client.
void player_create_geometry(unit *player);
// Copies the weapon end position, direction and angle the player update stored in the player's
// record; false when there is none to copy.
bool player_copy_wand_end(const unit *player, vector2d *position, vector2d *direction, float *angle);

// The current client's player unit; null (reported) without a current client or player.
unit *player_get_unit();
// The world of the current client's player; 0 (reported) without one.
uint32_t player_get_world_id();
// The client of the current client's player (reported, 0 without one).
uint32_t player_get_client_id();
// The client index 0..3 of a player unit (reported, 0 for a null unit).
uint32_t player_unit_get_client_id(const unit *player);
// The survival rank of the current client's player; 0 without one.
int32_t player_get_survival_rank();
// The current client's player's survival flag word of a page 0..4; 0 without one.
uint32_t player_get_survival_flags(int32_t page);
// Adds survival experience to the current client's player.
void player_gain_survival_exp(int32_t amount);
// Puts count blocks of a tile id into the current client's player's block inventory.
void player_add_to_block_inventory(int32_t tile_id, int32_t count, int32_t show);
// Whether the player places an object, block or blueprint (placing modes 7 and 8).
bool player_is_any_placing(const unit *player);
// Whether the current client's player places with an interactive preview (placing mode 7).
bool player_is_interactive_placing();
// The player's per-step placing (key flags: bit 8 farback, bit 5 background; forced rebuilds).
void player_update_place(unit *player, uint32_t key_flags, bool forced);
// Recounts the buildings of each type of the current client's player.
void player_update_buildings();

// ---- hits, healing and the combat triggers of the current client's player ----
// Reaction of the player to a hit (forms broken, sleep ended, bar refreshed, hurt sound).
void player_get_hit(unit *player, bool area, bool effect);
// Adds a hit's damage taken by, or dealt by, the current client's player to its statistics.
void player_add_taken_per_second(int32_t amount);
int32_t player_add_dps(int32_t amount);
// Kills the player (or resurrects it at once, or leaves it at 1 hit point when immortal).
void player_die(unit *player);
// Heals the current client's player by an amount, or by percent of its maximum (sound 13 when asked).
void player_heal_amount(int32_t amount);
void player_heal_percent(int32_t percent, bool play_sound);
// Heals the current client's player's familiar by its tree's percentage, or by an amount.
void player_familiar_heal();
void player_familiar_heal_amount(int32_t amount);
// End the shadow, wisp and bat forms and start their cooldowns.
void player_break_shadows(unit *player);
void player_break_wisp(unit *player);
void player_break_bat(unit *player);
// The scream and soul-jar triggers, the frozen-shield tree's thunderstorm, the plate chest's
// melee reflection, the ancient cooldown cut, the absorb-shield refill and the firestorm cast.
void player_trigger_scream(unit *player);
void player_trigger_soul_jar(unit *player);
void player_t_trigger_autostorm(unit *player, int32_t damage);
void player_trigger_melee_reflect(unit *attacker);
void player_reduce_ancient_cooldown(unit *player);
void player_absorb_shield_heal(unit *player);
void player_t_trigger_autofire();
// Removes the curable debuffs of the current client's player.
void player_cure_all_status(int32_t percent);
// The player's attack range for an area hit of a damage type; false on failure.
bool player_calculate_min_max_damage(unit *player, int32_t *min_damage, int32_t *max_damage, int32_t damage_type);
// ---- Services the buffs use (the data lies in the player record) ---------------------------------
// Recomputes the stats of the current client's player (nothing for another unit).
void player_buffdebuff_recalculate(unit *player);
// The player's maximum hit points; 0 without a player record.
int32_t player_get_max_hit_points(unit *player);
// Whether the current client's player's class uses intelligence (else dexterity).
bool player_uses_int();
// Sets the player on fire (its fire emitter kept in the player record), and ends it.
void player_start_on_fire(unit *player);
void player_end_on_fire(unit *player);
// Clears the player's confusion word and the current client's key flags.
void player_end_confusion(unit *player);
// Rebuilds the player's look and texture.
void player_update_look(unit *player);
// Creates the ancient familiar of the given rank as the current client's player's pet.
void player_create_familiar(int32_t rank);
// Creates the tree familiar from the item's ten node levels when pet slot 0 is empty.
void player_create_t_familiar(unit *player, const uint8_t *tree);
// Takes the player's familiar (monster class 43 or 49) off the good team and deletes it.
void player_remove_familiar(unit *player);
// Re-activates the tree familiar's items when the player is alive and has no pet in slot 0.
void player_familiar_res(unit *player);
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

// ---- Services the items use ------------------------------------------------------------------------

// floor(2000 L / (100 + L) + 0.5) for the current player's luck rating L; 0 without one.
int32_t player_get_magic_find_x10();
// Weapon-kind bits of the player's character class (1 wand ... 64 two-handed mace); 0 without one.
int32_t player_get_weapon_flags(uint32_t player_id);
// The current player's knowledge word of a mushroom colour 0..15 (negative once known).
int32_t player_get_mushroom_type_info(int32_t colour);
// The current player's level; 1 without one.
int32_t player_get_level();
// The current player's character class; -1 without one.
int32_t player_get_character_class();
// Records the item as the current player's homestone when it has none.
void player_set_homestone_id(uint32_t item_id);
// Makes the item the head of the player's dropped-item list; the former head (invalid_id none).
uint32_t player_add_dropped_item(unit *player, uint32_t item_id);
// Whether the item (or an older id of it) is in any container or socket of the player.
bool player_find_crystal_anywhere(unit *player, uint32_t item_id);
// The first item id of the player's dropped-item list (the head kept in the player record);
// invalid_id when it is empty.
uint32_t player_get_dropped_item_head(unit *player);
