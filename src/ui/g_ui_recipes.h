// Recipes as the interface sees them: the checked recipe rows, the crystal cost of a craft, the
// recount of what the player can craft, unlocking reveal groups with their announcement, and the
// hover popup of a recipe slot. The player record keeps one state byte per recipe.
//
// Use: ui_unlock_recipes(player, group, quiet) when a reveal group is earned;
//      ui_update_recipe_components() after the player's inventory changed; recipe_row(r) to read
//      a row; ui_recipe_fill_popup(r) from a recipe slot's hover.
#pragma once
#include "core/ec_types.h"

struct recipe_definition_data;
struct unit;

// Recipe state bits of a player's state byte per recipe.
constexpr uint8_t recipe_state_requirements = 0x3F;  // four components, shards, compost
constexpr uint8_t recipe_state_visible = 0x40;
constexpr uint8_t recipe_state_new = 0x80;

// The recipe row r when the table loaded whole; null (unreported) otherwise.
const recipe_definition_data *recipe_row(int32_t recipe);
// Crystal shards a craft costs the player: level x 250 / 100 for recipes 162..166, else the row's.
int32_t recipe_get_crystal_cost(unit *player, int32_t recipe);
// Recounts the recipe states of the current client's player.
void ui_update_recipe_components();
// Makes the recipes of a reveal group known to the player (quiet: no announcement).
void ui_unlock_recipes(unit *player, int32_t reveal_group, bool quiet);
// Whether the player knows a recipe of a reveal group.
bool ui_has_unlocked_recipes(unit *player, int32_t reveal_group);
// Builds the hover popup of a recipe for the current client.
void ui_recipe_fill_popup(int32_t recipe);
