// Using items: consuming (eating, drinking, instant use from the hotbar), operating items from the
// inventory, planting seeds, and the cooldowns of unique and special items.
//
// Use: if (item_can_instant_use(id)) item_consume(id, true);
#pragma once
#include <cstdint>

struct unit;

// Whether a usable unique may operate (identified and not cooling down).
bool unique_item_can_operate(unit *item);
bool item_operate(uint32_t item_id);
// Whether the item takes effect at once from the hotbar; whether it is eaten or drunk.
bool item_can_instant_use(uint32_t item_id);
bool item_is_consumable(uint32_t item_id);
// Uses the item (refilling from the bag when asked); true when it was used up and deleted.
bool item_consume(uint32_t item_id, bool refill);
// Starts the cooldown of a reusable tool.
void unique_item_set_cooldown(uint32_t item_id);
// Whether an item can be operated (used from the inventory); whether a seed can be planted here
// (0, or the error 1, 2 or 3).
bool item_can_operate(uint32_t item_id);
int32_t item_can_plant(uint32_t item_id);
// The item's cooldown in steps.
int32_t item_get_cooldown(uint32_t item_id);

// ---- the parts of consuming -----------------------------------------------------------------------
// A drink's effect for the current client's player: invalid_id when drunk, otherwise the string id
// of the refusal (110 the general one).
uint32_t item_quaff(unit *item);
// Heals the current client's player by amount (with its survival bonuses); false at full health.
bool drink_heal_potion(int32_t amount);
// Coffee: energy and the coffee buffs; invalid_id, or 2883 with too many cups, 110 without a player.
uint32_t drink_coffee(int32_t energy, bool extra);
// The Halloween brew summons its monster in world 1; false (message 1841) elsewhere.
bool use_halloween_brew(int32_t monster_kind);
// The food value of one unit; a stack of 2 or more loses that unit's level from its total.
int32_t item_use_and_get_feed_amount(unit *item);
// The mushroom's colour effect, its food and the colour made known.
void item_mushroom_eat(unit *item);
// The survival food buffs after eating.
void player_apply_food_survival_buff(unit *player);
// Using unique and special items; true when they took effect (the cooldown started).
bool unique_item_operate(unit *item);
bool special_item_operate(unit *item);
// At an item of the class: one unit taken from it (found), and gone when that was its last unit.
void item_try_potion_refill(uint32_t item_id, int32_t item_class, bool *found, bool *gone);

// ---- operating ------------------------------------------------------------------------------------
// Grows the seed's object on a dirt mound.
void item_plant(uint32_t item_id, uint32_t mound_id);
// The end product of a crystal sprout (seed classes 407..411) and of an ore sprout.
void item_set_end_crystal(uint32_t plant_id, int32_t seed_class, int32_t level);
void item_set_end_ore(uint32_t plant_id, int32_t seed_class);
// The extra products after opening an item of the class, made in the world.
void item_try_extra(uint32_t world_id, int32_t item_class);
// The conversions of the special items; true when the item was used up and deleted.
bool special_item_attempt_upgrade(unit *item);
bool use_krampus_eye(unit *item);
bool use_mogravain_hat(unit *item);
