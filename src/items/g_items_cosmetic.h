// Small per-class item rules the player, the containers and the world grid ask of items: looks,
// outfits and the closet cosmetics an item unlocks, blueprint types and layers, the mushroom
// colour deal and identification, food, the refrigerator, composting, the buyback price, and the
// survival choices that double stack sizes or raise food values.
//
// Use: if (!item_id_can_fridge(held)) refuse(1504);
//      if (item_id_check_closet_unlock(id)) announce the new cosmetic;
#pragma once
#include <cstdint>

struct unit;

// A mushroom row, class 81 or 481, or a row with a feed value.
bool item_class_is_food(int32_t item_class);
// Mushrooms, crops, seeds, food and the meat classes 81, 82, 481, 482 may go into the refrigerator.
bool item_id_can_fridge(uint32_t item_id);
// Whether the class is one of the eight original mushrooms (195..202).
bool item_class_is_original_mushroom(int32_t item_class);
// Identifies a mushroom item whose colour index is index.
void item_try_identify_mushroom_color(uint32_t item_id, int32_t index);
// Turns a compostable item into compost for the player; -1 when it went, else the id.
uint32_t item_turn_to_compost(unit *player, uint32_t item_id);
// A compost item (class 48) counts into the player's compost: -1; other items keep their id.
uint32_t item_update_compost_currency(uint32_t item_id);
void item_set_buyback_price(uint32_t item_id, int32_t price);
// The survival doublings of max_stack, one per kind of item; other items are left alone.
void item_try_double_crop_stack_size(uint32_t item_id);
void item_try_double_ore_stack_size(uint32_t item_id);
void item_try_double_bar_stack_size(uint32_t item_id);
void item_try_double_seed_stack_size(uint32_t item_id);
void item_try_double_health_potion_stack_size(uint32_t item_id);
void item_try_double_meat_stack_size(uint32_t item_id);
void item_try_double_mushroom_stack_size(uint32_t item_id);
void item_try_double_scroll_stack_size(uint32_t item_id);
void item_try_double_coffee_stack_size(uint32_t item_id);
void item_try_double_milk_stack_size(uint32_t item_id);
void item_try_double_honey_stack_size(uint32_t item_id);
// eat_amount grows by a quarter (integer) for meat, or for mushrooms and mushroom dishes.
void item_try_meat_feed(uint32_t item_id);
void item_try_mushroom_feed(uint32_t item_id);
// Recomputes max_stack of a stacking class (item_set_stack_size).
void item_update_stack_size(uint32_t item_id);

// ---- looks, blueprints and mushrooms ------------------------------------------------------------
// The look of an item (its class row's gfx_offset); 0 for invalid_id.
int32_t item_get_look(uint32_t item_id);
int32_t item_unit_get_look(unit *item);
// The outfit look of an outfit item; 0 for invalid_id.
int32_t item_get_outfit(uint32_t item_id);
bool item_is_pick(unit *item);
// Unlocks the item's cosmetic in the closet; true when new.
bool item_id_check_closet_unlock(uint32_t item_id);
bool item_is_blueprint(uint32_t item_id);
// Deals first .. first + 7 over the 8 entries through the random picker (8 draws); unused is not read.
void items_init_mushrooms(uint32_t *entries, int32_t unused, int32_t first);
// Blueprint items (the layouts are the world's, src/world/g_blueprint.h).
// Points the three layers at the decoded layouts of the item's type (decoding it unless
// current_blueprint_id is the item already, which it then becomes); null pointers for no blueprint.
void item_get_blueprints(uint32_t item_id, const int32_t **foreground, const int32_t **background,
                         const int32_t **farback);
// The blueprint type 0..15 of a blueprint item, -1 for other items.
int32_t item_get_blueprint_type(uint32_t item_id);
// The blueprint type of an item class, -1 for classes that are no blueprint.
int32_t item_class_get_blueprint_type(int32_t item_class);
