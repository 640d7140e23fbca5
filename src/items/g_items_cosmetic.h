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
