// Item creation and removal: item_new (or item_create, which first resolves the generic potion
// and crystal classes) makes an item, the unique, ancient, potion and crystal picks choose a
// class, and item_delete parks an item on the delete list until destroy_items frees it at the end
// of the step.
//
// Use: uint32_t id = item_new(world, item_class, item_level, feed_level, count, depth);
//      item_delete(item);  ...  destroy_items();   when the step's units are freed
#pragma once
#include <cstdint>

struct unit;

// Creates (not places) an item; invalid_id when none is made. The feed level is the level of a
// food class, count is clamped to 1..max_stack, depth (tile row, 0 none) steers the unique pick.
uint32_t item_new(uint32_t world_id, int32_t item_class, int32_t item_level, int32_t feed_level, int32_t count,
                  int32_t depth);
// item_new with count 1 after resolving the generic health potion and crystal classes.
uint32_t item_create(uint32_t world_id, int32_t item_class, int32_t item_level, int32_t feed_level, int32_t depth);
// A weapon class of a kind the players' classes use for a placeholder wand class 159..170.
int32_t convert_to_class_weapon_type(int32_t item_class);
// A random unique class of a rarity 1..3 (with the zone's unique crystal at rarity 1 and a depth).
int32_t item_do_unique_pick(uint32_t world_id, int32_t rarity, int32_t depth);
// A random ancient class of a rolled rarity.
int32_t item_do_ancient_pick();
int32_t item_crystal_class_for_depth(uint32_t world_id, int32_t depth);
// Name, collision box, reserved bytes and list membership of a new or loaded item.
void item_init_common(unit *item);
// max_stack from the row and the current player's stack perks.
void item_set_stack_size(unit *item);
int32_t item_get_base_feed_amount(unit *item);
void item_scale_eat_amount(unit *item);
void item_init_feed_amount(unit *item);
void item_set_required_level(unit *item);
int32_t item_class_get_armor_ilevel(int32_t item_class);
int32_t item_get_armor_ilevel(unit *item);
void item_armor_set_armor_hp(unit *item, int32_t level);
void item_set_character_bound(unit *item);
bool item_is_character_bound(const unit *item);
bool item_id_is_character_bound(uint32_t item_id);
// Flags an item for deletion and takes it off its list and the clients' selections.
void item_delete(unit *item);
void item_id_delete(uint32_t item_id);
// Deletes the item when it has the class (invalid_id), else answers its id (also when no item has it).
uint32_t item_if_class_then_delete(uint32_t item_id, int32_t item_class);
// Changes the class (and the name) of an item of class old_class; answers the id.
uint32_t item_if_class_then_change_class(uint32_t item_id, int32_t old_class, int32_t new_class);
// Takes the item off its list and frees it at once.
void item_force_free(uint32_t item_id);
// Unlinks the item from the world and frees its unit slot.
void item_free(unit *item);
// Frees every item on the delete list.
void destroy_items();
// The level required to use the item, its crystals included.
int32_t item_get_level_req(unit *item);
// The health potion class of an item level.
int32_t item_health_potion_class_for_ilevel(int32_t item_level);
// The crystal family of the ore at a row of a world.
int32_t item_ore_class_for_depth(uint32_t world_id, int32_t row);
// Recomputes the armour stats of an armour item (nothing for other items or invalid_id).
void item_update_armor_stats(uint32_t item_id);
