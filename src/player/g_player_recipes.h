// Recipes and crafting of the current client's player: the recipe states, the component counts,
// the ready bits of a recipe, crafting onto the cursor, the mushroom colours dealt to the player
// and the nearby crafting objects.
//
// Use: player_update_component_count(p);   after the containers changed
//      player_attempt_crafting(recipe, ...);  the crafting panel's button
#pragma once
#include <cstdint>

struct unit;

// The colour knowledge of mushroom i (0..15): top bit set when its colour is known, colour in
// the low 16 bits.
int32_t player_get_mushroom_type_info(int32_t index);
// The mushroom colour (0..7) of the current player's snack patch.
int32_t player_get_mushroom_snack_effect_index();
// Flags the current client's player's recipe components for recounting.
void player_needs_recipe_component_update();
// Whether the current client's player stands near an object of the class.
bool player_is_nearby_object(int32_t object_class);
// Whether the recipe 0..283 is known (state 64 or more).
bool player_has_unlocked_recipe(unit *player, int32_t recipe);
// Clears the new mark of every recipe.
void player_clear_new_recipes();
// The 512 recipe state bytes; null (reported) without a player.
uint8_t *player_get_recipe_states();
// Takes quantity items of a class (-1: the class of the mushroom type) from the block inventory,
// then the inventory, the bank and the refrigerator; false (reported) when some were missing.
bool player_remove_component(unit *player, int32_t item_class, int32_t mushroom_type, int32_t quantity);
// Rebuilds the client's component counts from the containers and the block inventory.
void player_update_component_count(unit *player);
// The counted quantity of an item class for the current client (0 outside the item classes).
int32_t player_get_component_count(int32_t item_class);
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
