// Player character: the player record inside a player unit (player_defs.h), its creation and
// removal, its stats, the per-step update, its needs (hunger, energy, sleep), hits, death and
// restart, experience and levels, the quest, story and achievement state, and the queries that
// the rest of the game asks of the current client's player.
//
// Use: client_data *c = player_init(new_world);          (a new character of a new client)
//      player_init_common(u, class, style, false, false); (a loaded player, by the loader)
//      process_player();                                  once per step per playing client
//      unit *p = player_get_unit();                        the current client's player, or null
//      player_get_hit(p, true, true); player_die(p);       from the damage resolution
//      player_restart(at_start);                           from the death menu
//      players_all_gain_experience(amount, monster_level); from a monster's death
// Operations that take a player act on the current client's player and check it by assertion.
#pragma once
#include <cstdint>

#include "player/g_player_inventory.h"
#include "player/player_defs.h"

struct client_data;

// Binds the player code's outside services (called by KVT_image_init).
void player_image_init();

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
// Fills text with the current player's damage, healing and damage-taken per second line; false
// without a current client or player.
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

// The survival rank of the current client's player; 0 without one.
int32_t player_get_survival_rank();
// The current client's player's survival flag word of a page 0..4; 0 without one.
uint32_t player_get_survival_flags(int32_t page);
// Adds survival experience to the current client's player.
void player_gain_survival_exp(int32_t amount);
// Puts count blocks of a block type into the current client's player's block inventory (at most
// 10,000 a type); with try_stack a single block goes first onto an inventory stack of its class
// with room (count must then be 1).
void player_add_to_block_inventory(int32_t tile_id, int32_t count, int32_t try_stack);
// The player's per-step placing (key flags: bit 8 farback, bit 5 background; forced rebuilds).
void player_update_place(unit *player, uint32_t key_flags, bool forced);
// Recounts the buildings of each type of the current client's player.
void player_update_buildings();

// ---- hits, healing and the combat triggers of the current client's player ----
// Reaction of the player to a hit (forms broken, sleep ended, bar refreshed, hurt sound).
void player_get_hit(unit *player, bool flash, bool sound);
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
// Whether the current client's player sleeps; a missing player or record is reported and counts as awake.
bool player_is_asleep();
// The world layer the current client's player stands in (0 surface .. 2 deep), for the HUD.
int32_t player_get_layer_state();
// Whether the current client's player has night vision (attribute bit 0x400000); false without one.
bool player_has_nightvision();
// Whether the current client's player sees infrared (attribute bits 0x400020); false without one.
bool player_can_see_infrared();

// ---- Queries of the current client's player -------------------------------------------------------
// The current client's player unit; null (reported) without a client or player id, null
// (silently) when the id no longer names its unit.
unit *player_get_unit();
// The record of a player unit; null (reported "pcd") without one.
pcd_data *player_get_pcd(unit *player);
// The current player's world; 0 (reported) without one.
uint32_t player_get_world_id();
// Writes mana and maximum mana; answers whether the selected item is a wand or staff.
bool player_get_mana_stats(int32_t *mana, int32_t *max_mana);
// Whether the current player's action mode is chopping (3, 6) or interactive placing (7).
bool player_is_chopping();
bool player_is_interactive_placing();
// Whether that player's action mode is 7 or 8.
bool player_is_any_placing(unit *player);
// The current player's character class; -1 (reported) without one.
int32_t player_get_character_class();
// The class flag word of the player's class; 0 for a class outside 0..7.
uint32_t player_get_class_flags(unit *player);
// The weapon flags of the class of the player with that id; 0 (reported) on failure.
int32_t player_get_weapon_flags(uint32_t player_id);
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
// The client slot whose player id is this id; invalid_id when none.
uint32_t player_id_get_client_id(uint32_t player_id);
// The current player's level; 1 (reported) without one.
int32_t player_get_level();
// The 256 block counts of the current client's player; null (reported) for another unit.
uint16_t *player_get_block_inventory(unit *player);
// Sells the item of an inventory slot 0..45 to the open vendor.
void player_attempt_selling(int32_t slot);
// Whether the player's hit points are 0 or less.
bool player_is_dead(unit *player);
// Sets the current client's view on its player (camera only when asked).
void player_set_view_focus(bool camera_only);

// ---- Quests, story and achievements -----------------------------------------------------------
void player_set_quest_state(unit *player, uint32_t quest_id, int32_t quest_state);
void player_set_quest_objective(unit *player, uint32_t quest_id, uint8_t bits);
uint8_t player_get_quest_objectives(unit *player, uint32_t quest_id);
// Writes the listed active quests (hidden ones only when complete) and their count.
void player_get_active_quest_list(unit *player, uint32_t *list, int32_t *num_active);
void player_force_quest_hidden(unit *player, uint32_t quest_id);
void player_set_start_quest(unit *player, uint32_t quest_id);
void player_force_finish_quest(unit *player, uint32_t quest_id);
uint32_t player_get_story_flags();
// Adds story flag bits; false when any was already held (string 3233 with announce).
bool player_set_story_flag(uint32_t flags, bool announce);
void player_complete_achievement(unit *player, uint32_t achievement_id);
void player_complete_achievement__g_player(uint32_t achievement_id);
uint32_t player_get_achievement_data(uint32_t achievement_id);
void player_set_achievement_data(uint32_t achievement_id, uint32_t value);
bool player_achievement_is_complete(unit *player, uint32_t achievement_id);
bool check_all_closet_unlocks(unit *player);
bool player_has_unique_item(unit *player);
void player_check_pickaxes(unit *player);
void player_complete_initial_achievements();

// ---- Creation and removal ---------------------------------------------------------------------
// Creates the player unit of a new client; the client record, or null (reported).
client_data *player_init(bool new_world);
// Shared set-up of a created or loaded player (class 0..7, style 0..4).
void player_init_common(unit *player, int32_t character_class, int32_t style, bool skip_stats, bool new_world);
void player_set_weapon_flash_and_swoosh(unit *player);
// Every entry of the four player buff tables: type -1, value 0.
void player_buffdebuff_tables_clear();
void player_init_hp_bar(unit *player);
void player_remove_hp_bar(unit *player);
void player_remove_recharge_bar(unit *player);
// Frees a player unit with its equipment and inventory items.
void do_player_free(unit *player);
void player_add_map_mkp(uint32_t points);
void player_add_map_difficulty_buff(unit *player);
void player_add_class_buff();

// ---- Stats ------------------------------------------------------------------------------------
bool can_use_item(unit *player, unit *item, int32_t *reason);
bool player_can_use_item_id(unit *player, uint32_t item_id, int32_t *reason);
// The usable item in the selected hotbar slot, or invalid_id.
uint32_t player_check_sel_id(unit *player, int32_t *reason);
bool player_can_interact_object(int32_t object_class, uint32_t message_id);
void player_add_item_stats(unit *player, uint32_t item_id, bool with_weapon);
// value x level / 100, at least 1 for a non-zero value; 0 (reported) for a level outside 1..100.
int32_t stat_level_scale(int32_t value, int32_t level);
// Rebuilds the player's stats from its record, equipment, selection, buffs, trees and sets.
void player_calculate_stats(unit *player);

// ---- The step ---------------------------------------------------------------------------------
// One step of the current client's player.
void process_player();
void player_check_nearby_objects(unit *player);
void player_check_auto_pickup_items(unit *player);
void player_update_crop_picking_or_planting(unit *player, uint32_t key_flags);
void player_update_attribute_flags(unit *player);
void player_update_paladin_blocks(unit *player);
void player_update_recharge(unit *player);
void player_update_hp_bar_particles(unit *player);
void player_do_flute_damage(unit *player);
void player_do_ukulele_damage(unit *player);
void player_do_atone_damage(unit *player);
void player_do_prism_debuff(unit *player);
// Creates the bars when needed and redraws them at once.
void player_refresh_hp_bar();
void player_update_wand_positions(unit *player);

// ---- Hunger, energy and sleep -----------------------------------------------------------------
void player_use_energy(unit *player, int32_t amount);
bool player_gain_energy(int32_t amount);
// Fills the stomach; false when refused (a young character's full stomach) or on a failed check.
bool player_eat(int32_t feed, bool force);
void player_update_hunger(unit *player);
bool check_sleep_ok(unit *player);
void start_sleep(unit *player);
void player_update_sleep(unit *player);
void player_end_sleep();
// Stomach size of a level; 0 beyond the table, -1 (reported) for a bad level or row.
int32_t level_def_get_max_hunger(int32_t level);

// ---- Death, resurrection and restart ----------------------------------------------------------
void do_player_die(unit *player);
void player_death_fall(unit *player);
void player_drop_stuff(unit *player);
void player_kill_all_pets(unit *player);
void player_restart(bool at_start);
void player_restart_actions(unit *player);
void player_restart_location(unit *player, bool at_start);
bool player_transfer_worlds(const vector2d *position, uint32_t world_id);
// Takes a player standing on the secret world's surface (rows 0..319) to its homestone or the
// main world's start; anything else is left where it is.
void player_warp_to_main_world(unit *player);
bool player_is_full_health();
bool player_has_homestone(bool any);
int32_t player_get_death_cost();
uint32_t player_add_dropped_item(unit *player, uint32_t item_id);
void player_remove_dropped_item(uint32_t item_id);
int32_t player_get_num_dropped(unit *u);

// ---- Experience and levels --------------------------------------------------------------------
// Experience needed to leave a level; 0 beyond the table, 4294967295 (reported) for a bad row.
uint64_t player_level_get_exp_needed(int32_t level);
void player_gain_experience(unit *player, int64_t amount);
void players_all_gain_experience(int64_t amount, int32_t source_level);
void player_level_scale_and_gain_experience(unit *player, int64_t amount, int32_t source_level);
void player_update_experience_flags(unit *player);
float player_experience_percent(unit *player);
void player_get_experience_details(uint64_t *experience, uint64_t *needed, float *fraction);
// The survival bar's values: experience in the rank, experience the rank needs, and 0..1 progress.
void player_get_survival_details(int32_t *experience, int32_t *needed, float *fraction);
float player_survival_percent(unit *player);
int32_t player_get_leveling_points();
void player_spend_leveling_point(int32_t attribute);
void player_respec_and_refund(unit *player, bool refund);
void player_check_ancient_unlocks();
void account_set_ancient_flag(unit *player);

// ---- Services of the player's later modules (graphics, animation, actions, movement, forms,
// ---- porting, pets) that the modules above call -------------------------------------------------
extern bool skill_targeting_active;  // skill targeting mode of the current client
extern bool player_autoup_active;    // automatic climbing of the current client
// The material of the client's composed player picture; invalid_id before the sheets are loaded.
uint32_t player_get_material_id(uint32_t client_id);
// Composes the look into the current client's player texture (nothing when unchanged and not forced).
void player_update_texture(const player_look_data *look, bool force);
void player_set_animation_mode(unit *player, int32_t animation_mode);
void player_check_reset_handed_animation(unit *player);
// Sets the action mode from the selected item.
void player_set_action_mode(unit *player);
// Turns the player towards its cursor or stick.
void player_update_facing(unit *player);
// The step's action update (key flags' low 16 bits).
void player_update_action(unit *player, uint32_t key_flags);
// The step's movement.
void player_move(unit *player, uint32_t key_flags);
// The running dash's step; true while a dash runs (the step ends there).
bool player_update_dash(unit *player);
void player_update_porting(unit *player);
void player_update_recharge_bar(unit *player);
void player_end_skill_targeting();
// Closes the vendor, bank, altar, refrigerator and vault panels the current client has open.
void player_close_storage_uis();
void player_despawn_ambient_pet(unit *player);
void player_spawn_ambient_pet(unit *player, int32_t ambient_type);
void player_set_t_familiar_attack_speed(unit *player);
// The death menu's choice: restart (entry 0 at the surface, 1 at the homestone), back to playing.
void dead_menu_select(client_data *c, int32_t entry);
// How many buildings of a blueprint type the player owns, counting carried blueprints.
int32_t player_get_building_count(int32_t type);
// Frees the saved-building slots of a blueprint item that hold no keepsakes.
void player_clear_saved_blueprint_id(uint32_t item_id);
// Records a picked-up building's blueprint item and the head of its keepsake chain.
void player_set_building_unit_list(uint32_t item_id, uint32_t head);
// Whether a saved-building slot is free.
bool player_has_building_pickup_space();
// ---- what the day clock asks of the current client's player ------------------------------------
// Whether any objective bit of quest 11 is set (invasions may start); false without a player.
bool player_okay_for_invasions();
// Whether the gatekeeper has been killed (quest 8, or 46 in the account town, state 3 or more).
bool player_has_killed_gatekeeper();
// The vendor-refresh flag the day clock sets and the NPC step reads (false / nothing without a
// player).
bool player_get_vendor_refresh();
void player_set_vendor_refresh(bool refresh);
// The story flag word; 0 without a player.
uint32_t player_get_story_flags();
// The invasion fields (chance in percent, hour 0..5 or -1, happening); false (untouched) without
// a player.
bool player_get_invasion(int32_t *chance, int32_t *hour, int32_t *happening);
// Writes the invasion fields; nothing without a player.
void player_set_invasion(int32_t chance, int32_t hour, int32_t happening);
// The state 0..4 of a quest of a player; 0 without a player record.
int32_t player_get_quest_state(unit *player, uint32_t quest_id);
// ---- Services the world objects and pets use ------------------------------------------------------
// Wakes the current client's player when it sleeps.
void player_end_sleep();
// Clears the homestone id of every player.
void player_all_clear_homestone_id();
// The player's homestone id (invalid_id none), and setting it.
uint32_t player_get_homestone_id(const unit *player);
void player_set_homestone_id(unit *player, uint32_t homestone_id);
// Whether the current client's player's action is chopping (selection reach of an axe).
bool player_is_chopping();
// The player's walking speed in tiles per step.
float player_calc_speed(unit *player);
// The client index 0..3 of a player id; 4 (reported) when the id names no player.
uint32_t player_id_get_client_id(uint32_t player_id);
// The chain head of the objects a taken-down building of the blueprint item keeps; invalid_id none.
uint32_t player_get_building_list_head(uint32_t blueprint_item_id);
// Takes a unit id out of the blueprint item's building list.
void player_remove_building_unit_id(uint32_t blueprint_item_id, uint32_t unit_id);
// Homestone travel of the current client's player: a teleport under way, a return point set and
// free to stand on, and the port to it.
bool player_is_porting();
bool player_has_return_set();
bool player_return_location_ok();
void player_port_to_return(unit *player);
// The current client's player's map status word (map dungeons).
int32_t player_get_map_status();
// Sets or clears story flags; true when a set flag was new.
bool player_set_story_flag(uint32_t flag, bool on);
// Whether the player may sleep now (a refusal shows its message), and the start of sleep.
bool check_sleep_ok(unit *player);
void start_sleep(unit *player);
// The bed of a sleeping player: where its sleep bubbles rise (offset from the player), the facing
// it sleeps with and the energy it gains a step.
void player_set_sleep_bed(unit *player, const vector2d *offset, float facing, int32_t rate);
// The colour knowledge of mushroom i (0..15): top bit set when its colour is known, colour in
// the low 16 bits.
int32_t player_get_mushroom_type_info(int32_t index);
// ---- Services the items use ------------------------------------------------------------------------

// floor(2000 L / (100 + L) + 0.5) for the current player's luck rating L; 0 without one.
int32_t player_get_magic_find_x10();
// Weapon-kind bits of the player's character class (1 wand ... 64 two-handed mace); 0 without one.
int32_t player_get_weapon_flags(uint32_t player_id);
// The current player's knowledge word of a mushroom colour 0..15 (negative once known).
int32_t player_get_mushroom_type_info(int32_t colour);
// The current player's level; 1 without one.
int32_t player_get_level();
// The mushroom colour (0..7) of the current player's snack patch.
int32_t player_get_mushroom_snack_effect_index();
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

// ---- Services the monsters use ------------------------------------------------------------------
// Whether the player with that id is in shadow form (no monster targets it).
bool player_id_is_in_shadows(uint32_t player_id);
// floor(2000 L / (100 + L) + 0.5) for the current player's luck rating L; 0 without one.
int32_t player_get_magic_find_x10();
// A player's summoned pet or familiar died.
void player_necro_pet_died(uint32_t monster_id);
void player_familiar_died(uint32_t monster_id);
// The current player's conductor effect from a shocked monster.
void player_try_conductor(unit *monster);
// ---- Services of the game mode's input -----------------------------------------------------------
// Starts a recharge of the current client's player's mana skill.
void player_recharge();
// Starts the recall to the homestone.
void player_attempt_recall();
// Selects a hotbar slot (0..5) of the current client's player.
void player_set_hotbar_selection(int32_t slot, bool from_key);
// Moves the hotbar selection by wheel steps.
void player_wheel_hotbar_selection(int32_t delta);
// Uses the item of an ancient bar slot (0..5) of the current client's player.
void player_use_hotbar_ancient(int32_t slot);

// ---- Services of the game start ------------------------------------------------------------------
// Shifts the world down and redoes it for the current client's player (a remake request).
void player_remake_world();
// Finds the current client's player's homestone among the objects.
void player_init_homestone_id();
// Opens the secret surface when the player has earned it.
void player_attempt_secret_surface();
// Shows the level-up buttons of a loaded player that has points to spend.
void player_check_both_level_up_activate();
// Re-creates the buff labels of a loaded player.
void player_activate_buffdebuff_labels();
// Puts a loaded player that died into the dead state.
void player_check_if_alive();
// ---- Player services of the containers ---------------------------------------------------------------
// Flags the current client's player's recipe components for recounting.
void player_needs_recipe_component_update();
// Takes up to amount blocks of a block type out of the block inventory; the number taken.
int32_t player_remove_blocks(int32_t block_type, int32_t amount);
// The currency adders of the pickups (kind of event currency 1 or 5). Gold is capped at
// 100,000,000; with show a floating gold number rises at the cursor.
void player_add_gold(int32_t amount, bool show);
void player_add_event_currency(int32_t amount, int32_t kind);
void player_add_compost(int32_t amount);
void player_add_heroic_emblems(int32_t amount);
void player_add_quartz(int32_t amount, const vector2d *position);
// Whether the current client's player stands near an object of the class.
bool player_is_nearby_object(int32_t object_class);
// The targeting cursor of the current client's skill, relative to its player.
extern vector2d skill_target_cursor;

// ---- Currencies and vendor trades (current client's player; a given player must be it) -----------
// Gold, orbs, quartz, crystal shards, compost and heroic emblems; 0 (reported) on a failed check.
int32_t player_get_gold(unit *player);
int32_t player_get_orbs(unit *player);
int32_t player_get_quartz(unit *player);
int32_t player_get_crystal_shards(unit *player);
int32_t player_get_compost(unit *player);
int32_t player_get_heroic_emblems(unit *player);
// The event currency of type 1 or 5; 0 for any other type.
int32_t player_get_event_currency(unit *player, int32_t currency_type);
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

// ---- Recipes and crafting ------------------------------------------------------------------------
// Whether the recipe 0..283 is known (state 64 or more).
bool player_has_unlocked_recipe(unit *player, int32_t recipe);
// Clears the new mark of every recipe.
void player_clear_new_recipes();
// The 512 recipe state bytes; null (reported) without a player.
uint8_t *player_get_recipe_states();
// Rebuilds the client's component counts from the containers and the block inventory.
void player_update_component_count(unit *player);
// Recomputes the six ready bits of a recipe from the counts and the shard and compost costs.
void player_update_recipe_component(unit *player, int32_t recipe, const int32_t *classes, const int32_t *mushrooms,
                                    const int32_t *quantities, int32_t crystal_cost, int32_t compost_cost);
// One craft onto the cursor, or with all as many as fit onto the held stack. Nothing is taken
// unless every component is there and the product is made.
void player_attempt_crafting(int32_t recipe, int32_t final_class, int32_t final_quantity, const int32_t *classes,
                             const int32_t *mushrooms, const int32_t *quantities, int32_t crystal_cost,
                             int32_t compost_cost, bool all);
// The item class of the colour dealt a mushroom type; -1 when none.
int32_t player_get_mushroom_color(unit *player, int32_t mushroom_type);
// Marks a colour 0..15 identified, with the mushrooms carried of it.
void player_identify_mushroom_color(int32_t colour);
// The closest object of a class marked near the current player; invalid_id when none.
uint32_t player_get_closest_nearby(int32_t object_class);

// ---- Buildings, scrolls and the block inventory ----------------------------------------------------
// The 256 block counts of the current client's player; null (reported) for another unit.
uint16_t *player_get_block_inventory(unit *player);
// Cycles the display layer 0 -> 1 -> 2 -> 0 with its notice; nothing while cycling is off (-1).
void player_update_layer_state();
// The layer state 0..2, or -1 while cycling is off; 0 without a player.
int32_t player_get_layer_state();
// The scrolls' effects around the current client's player, and the Christmas present.
void player_scroll_magic_map();
void player_scroll_destruction();
void player_scroll_death();
void player_scroll_portal_location();
void player_scroll_xmas();
void player_xmas_present();
// The world boss the Christmas scroll called; invalid_id when none.
uint32_t player_get_world_boss_id();
