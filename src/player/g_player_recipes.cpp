// Recipes and crafting: the player's recipe state bytes, the per-client component counts (item
// stacks in the player's containers and blocks in the block inventory), the craft itself with
// the quality of crafted food, the mushroom colour knowledge and the search for a nearby station.
#include "player/g_player_recipes.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "environment/g_objects.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_create.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "player/g_player.h"
#include "player/g_player_survival.h"
#include "player/player_economy_local.h"
#include "player/player_inventory_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_achievement.h"
#include "ui/g_ui_recipes.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "world/g_dungeon.h"
#include "world/world_defs.h"

// Per client, the number of each item class the player carries (rebuilt on demand).
KVT_STATE int32_t player_component_counts[4][max_item_defs];

namespace {

// A recipe's state byte holds two marks and six ready bits: bits 0 to 3 for the four components,
// 0x10 for the shards and 0x20 for the compost. A byte of 0x7F is a known recipe with everything
// at hand.
constexpr uint8_t recipe_new = 0x80, recipe_known = 0x40, recipe_ready = 0x3F;
constexpr int32_t num_recipe_components = 4;
// Top bit of a mushroom_type_info entry. The entry's index is the colour and its low 16 bits are
// the mushroom type dealt to that colour.
constexpr uint32_t mushroom_identified = 0x80000000u;
constexpr int32_t snack_mushroom_type = 7;
constexpr int32_t survival_exp_per_food = 50;
constexpr int32_t maize_item_class = item_class_misc_888;

// Item classes whose blocks count as components out of the block inventory.
constexpr int32_t block_component_classes[] = {
    1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,   19,
    20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,   38,
    39,  40,  359, 483, 630, 689, 690, 699, 700, 701, 702, 703, 704, 705, 706, 707, 708, 709,  710,
    711, 712, 713, 714, 715, 716, 859, 860, 861, 862, 863, 864, 865, 866, 867, 868, 869, 1001, 1002};
// Catches an entry lost or doubled when the list is edited; a class missing here is left out of
// the counts even when its blocks are owned.
static_assert(sizeof(block_component_classes) / sizeof(int32_t) == 76);

// A crafting request as the crafting panel passes it.
struct craft_request {
  int32_t recipe, final_class, final_quantity;
  // Borrowed arrays of num_recipe_components entries; they must stay alive until the craft,
  // repeats included, has ended.
  const int32_t *classes, *mushrooms, *quantities;
  int32_t crystal_cost, compost_cost;
};

// Maps an item class to its index in block_inventory. The -1 covers a bad class, definitions not
// yet loaded and a class without a block, so callers need test only the sign.
int32_t block_of_class(int32_t item_class) {
  if (item_class < 0 || item_class >= num_item_definitions || !item_definitions) return -1;
  const int32_t b = item_definitions[item_class].block_class;
  return b >= 0 && b < max_inventory_block_types ? b : -1;
}

// The class a component stands for: its own, or the colour class of its mushroom type; -1 none.
int32_t component_class(unit *player, int32_t item_class, int32_t mushroom_type) {
  // The mushroom type matters only when the class is -1, and its answer depends on the colours
  // dealt to this player.
  return item_class != -1 ? item_class : player_get_mushroom_color(player, mushroom_type);
}

// Adds one slot's item to the counts; an empty slot or an item without a definition adds nothing.
void count_item(pcd_data *pcd, int32_t *counts, uint32_t item_id) {
  if (item_id == invalid_id) return;
  unit *item = item_from_id(item_id);
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row || !KVT_ASSERT(item->unit_class >= 0 && item->unit_class < max_item_defs)) return;
  // A mushroom of a colour not yet identified is left out, so it can't light a ready bit until
  // player_identify_mushroom_color has run and the counts are rebuilt.
  if (item_class_is_any_mushroom(item->unit_class)) {
    const int32_t colour = item_class_get_mushroom_index(item->unit_class);
    if (colour < 0 || colour >= num_mushroom_colors || !(pcd->mushroom_type_info[colour] & mushroom_identified)) return;
  }
  // A definition with stack_count 0 doesn't stack, so such an item counts as one whatever its own
  // stack field says.
  counts[item->unit_class] += row->stack_count != 0 ? icd->stack_count : 1;
}

// Calls visit on each slot of the component sources in order: inventory, open bank, fridge.
template <typename Visit>
void for_each_source(pcd_data *pcd, Visit visit) {
  // The slot is passed by reference so that a removal can write the new id back. A false from
  // visit ends the whole walk, not just the current container.
  for (uint32_t &slot : pcd->inventory)
    if (!visit(slot)) return;
  // Only opened bank slots are sources; the second bound keeps a bad num_banking_slots from
  // running past the array.
  for (int32_t i = 0; i < pcd->num_banking_slots && i < max_banking_slots; i++)
    if (!visit(pcd->bank[i])) return;
  for (uint32_t &slot : pcd->fridge)
    if (!visit(slot)) return;
}

// How many of a class the removal could take: the block inventory and every stack of the class.
int32_t removable_count(pcd_data *pcd, int32_t item_class) {
  // Reads the containers directly instead of player_component_counts, which may be out of date at
  // the moment of a craft.
  const int32_t block = block_of_class(item_class);
  // Summed in 64 bits and capped on return, so large stacks can't wrap to a negative count that
  // would look like a shortage.
  int64_t total = block >= 0 ? pcd->block_inventory[block] : 0;
  for_each_source(pcd, [&](uint32_t &slot) {
    if (slot == invalid_id || item_get_class(slot) != item_class) return true;
    const int32_t n = item_get_stack_count(slot);
    // Classes 802 and 498, like items that can't stack, count as one per slot even if their stack
    // count is higher.
    total += item_can_stack(slot) && item_class != 802 && item_class != 498 ? n : 1;
    return true;
  });
  return total > INT32_MAX ? INT32_MAX : (int32_t)total;
}

// Whether every component is there in the needed quantity (so that the removal takes them all).
bool components_present(unit *player, pcd_data *pcd, const craft_request &r) {
  for (int32_t i = 0; i < num_recipe_components; i++) {
    const int32_t c = component_class(player, r.classes[i], r.mushrooms[i]);
    // An entry that resolves to no class or asks for nothing is passed over, just as
    // player_remove_component treats it as done.
    if (c == -1 || r.quantities[i] <= 0) continue;
    if (removable_count(pcd, c) < r.quantities[i]) return false;
  }
  return true;
}

// Uses up the block inventory first and then the slots in source order. For 10 wanted with 4
// blocks and a stack of 8, the blocks drop to 0, left becomes 6 and the stack gives those 6.
bool player_remove_component(unit *player, pcd_data *pcd, int32_t item_class, int32_t mushroom_type, int32_t left) {
  item_class = component_class(player, item_class, mushroom_type);
  if (item_class == -1 || left <= 0) return true;
  const int32_t block = block_of_class(item_class);
  if (block >= 0) {
    // With more blocks than needed the slots are never touched. An equal number falls through:
    // left becomes 0 and the walk stops at its first slot.
    if (pcd->block_inventory[block] > left) {
      pcd->block_inventory[block] = (uint16_t)(pcd->block_inventory[block] - left);
      return true;
    }
    left -= pcd->block_inventory[block];
    pcd->block_inventory[block] = 0;
  }
  for_each_source(pcd, [&](uint32_t &slot) {
    if (left <= 0) return false;
    if (slot == invalid_id) return true;
    int32_t removed = 0;
    // The slot takes whatever id the call returns, while removed tells how much of left was
    // covered.
    slot = item_try_remove_component(slot, item_class, left, &removed);
    left -= removed;
    return true;
  });
  return KVT_ASSERT_TEXT(left <= 0, "total_left == 0");
}

// Walks the slots in the same order as the removal but takes nothing, adding up the levels of the
// items that would go. It therefore has to run before the components are removed.
int32_t component_slevel(unit *player, pcd_data *pcd, int32_t item_class, int32_t mushroom_type, int32_t quantity) {
  item_class = component_class(player, item_class, mushroom_type);
  if (item_class == -1 || quantity < 1) return 0;
  int32_t left = quantity, total = 0;
  for_each_source(pcd, [&](uint32_t &slot) {
    if (left <= 0) return false;
    if (slot == invalid_id) return true;
    int32_t slevel = 0;
    const int32_t taken = item_combine_component_slevel(slot, item_class, left, &slevel);
    if (taken > 0) {
      total += slevel;
      left -= taken;
    }
    return true;
  });
  return total;
}

// Averages the component levels into the level of crafted food; other products get 0. A level sum
// of 46 over 4 items gives 11 with remainder 2, which reaches q / 2, so the food gets level 12.
// The result is held to 1 to 100.
int32_t crafted_slevel(unit *player, pcd_data *pcd, const craft_request &r) {
  if (!item_class_is_food(r.final_class)) return 0;
  int32_t s = 0, q = 0;
  for (int32_t i = 0; i < num_recipe_components; i++) {
    s += component_slevel(player, pcd, r.classes[i], r.mushrooms[i], r.quantities[i]);
    q += r.quantities[i];
  }
  // Without a level among the components there is nothing to average, so the player's survival
  // rank stands in; this also keeps q from dividing by zero.
  if (s == 0 || q <= 0) return pcd->survival_rank;
  const int32_t level = s / q + (s % q >= q / 2 ? 1 : 0);
  return level < 1 ? 1 : level > 100 ? 100 : level;
}

bool costs_covered(const pcd_data *pcd, const craft_request &r) {
  // Trusts the ready bits last stored by player_update_recipe_component, but compares the balances
  // afresh. The unsigned compare turns a cost of -1 into 4294967295, which no ordinary balance
  // covers.
  return (pcd->recipe_states[r.recipe] & recipe_ready) == recipe_ready &&
         (uint32_t)pcd->crystal_shards >= (uint32_t)r.crystal_cost &&
         (uint32_t)pcd->compost >= (uint32_t)r.compost_cost;
}

// The refusal of a craft about room and the held item; 0 when it may go on.
int32_t craft_refusal(const pcd_data *pcd, const craft_request &r) {
  // The numbers returned are the codes handed to inventory_refuse. The checks run from no room at
  // all (138), through a held item of another class (141), to a held stack that would overflow
  // (142).
  const uint32_t held = pcd->mouse_item_id;
  bool empty_slot = false;
  for (uint32_t id : pcd->inventory) empty_slot = empty_slot || id == invalid_id;
  // A full inventory is still acceptable when the product can join the held stack.
  if (!empty_slot && !(held != invalid_id && item_and_class_can_be_stacked_together(held, r.final_class))) return 138;
  if (held == invalid_id) return 0;
  if (item_get_class(held) != r.final_class) return 141;
  int32_t count, limit;
  economy_stack_room(held, &count, &limit);
  // With 18 held, a limit of 20 and a product of 4, the sum 22 passes the limit and the craft is
  // refused.
  return count + r.final_quantity > limit ? 142 : 0;
}

// One batch: checks every component and makes the product before anything is taken, so that a
// craft that cannot finish takes nothing. The product, or invalid_id when none was made.
uint32_t craft_one(unit *player, pcd_data *pcd, const craft_request &r, int32_t slevel) {
  if (!KVT_ASSERT_TEXT(components_present(player, pcd, r), "all_mats")) return invalid_id;
  // Made before the removal because creation can fail; at this point returning still costs the
  // player nothing.
  const uint32_t product = item_new(player->world_id, r.final_class, 3, slevel, r.final_quantity, 0);
  if (!KVT_ASSERT(product != invalid_id)) return invalid_id;
  bool all = true;
  // The removal stands to the left of &&, so the remaining components are still taken after one
  // has fallen short.
  for (int32_t i = 0; i < num_recipe_components; i++)
    all = player_remove_component(player, pcd, r.classes[i], r.mushrooms[i], r.quantities[i]) && all;
  KVT_ASSERT_TEXT(all, "all_mats");
  // Subtracted without a check here: callers must have passed costs_covered for this very batch.
  pcd->crystal_shards -= r.crystal_cost;
  pcd->compost -= r.compost_cost;
  return product;
}

// Needs an item on the cursor; player_attempt_crafting makes sure of that before the repeats
// start.
bool held_has_room(const pcd_data *pcd, const craft_request &r) {
  int32_t count, limit;
  economy_stack_room(pcd->mouse_item_id, &count, &limit);
  return count + r.final_quantity <= limit;
}

// Goes on crafting onto the held stack until the costs, the room or the components run out. A held
// 5 with limit 20 and 4 per batch takes three more, to 17, since 21 would be too many.
void craft_repeats(unit *player, pcd_data *pcd, const craft_request &r, int32_t slevel) {
  const bool food = item_class_is_food(r.final_class);
  while (costs_covered(pcd, r) && held_has_room(pcd, r)) {
    // The previous batch may have used up a stack, so the next food can have other component
    // levels and needs its own average.
    if (food) slevel = crafted_slevel(player, pcd, r);
    // Running out is the normal end of the loop. The test here ends it quietly, where the same
    // test in craft_one would report it.
    if (!components_present(player, pcd, r)) return;
    const uint32_t product = craft_one(player, pcd, r, slevel);
    if (product == invalid_id) return;
    if (food) player_gain_survival_exp(survival_exp_per_food);
    const uint32_t left = items_stack_together(product, pcd->mouse_item_id, stack_mode_full);
    // held_has_room promised that the whole product fits; should something be left over anyway, it
    // is dropped at the player's feet instead of being lost.
    if (!KVT_ASSERT_TEXT(left == invalid_id, "leftover_id == invalid_id")) economy_drop_at_feet(player, left);
    ui_update_recipe_components();
  }
}

// Gate for the functions that work on the current player: given a unit, it also insists that this
// is the current client's player and reports a mismatch. Callers must handle null.
pcd_data *current_pcd(unit *given = nullptr) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return nullptr;
  if (given && !KVT_ASSERT_TEXT(given == player, "player->id == game_globals.client->player_id")) return nullptr;
  return pcd;
}

}  // namespace

// ---- recipe states ------------------------------------------------------------------------------

bool player_has_unlocked_recipe(unit *player, int32_t recipe) {
  const pcd_data *pcd = current_pcd(player);
  if (!pcd || !KVT_ASSERT(recipe >= 0 && recipe < num_recipes)) return false;
  // Compares the whole byte, so the new mark (0x80) passes as well as the known bit, while ready
  // bits alone reach at most 0x3F and don't.
  return pcd->recipe_states[recipe] >= recipe_known;
}

void player_clear_new_recipes() {
  pcd_data *pcd = current_pcd();
  if (!pcd) return;
  // Clears only the top bit: 0xC5 becomes 0x45, with the known and ready bits kept.
  for (uint8_t &s : pcd->recipe_states) s &= (uint8_t)~recipe_new;
}

// Hands out the live array, not a copy, so writes through the pointer change the player's record.
uint8_t *player_get_recipe_states() {
  pcd_data *pcd = current_pcd();
  return pcd ? pcd->recipe_states : nullptr;
}

// Only sets a flag; the counts stay as they are until player_update_component_count runs.
void player_needs_recipe_component_update() {
  pcd_data *pcd = current_pcd();
  if (pcd) pcd->recipe_components_stale = true;
}

// Counts from zero each time, so it can be repeated freely. Run it before
// player_update_recipe_component, which reads these counts.
void player_update_component_count(unit *player) {
  pcd_data *pcd = current_pcd(player);
  if (!pcd || !KVT_ASSERT(num_item_definitions < max_item_defs)) return;
  const int32_t c = player_unit_get_client_id(player);
  if (!KVT_ASSERT_TEXT(c >= 0 && c < 4, "client_id < max_clients")) return;
  int32_t *counts = player_component_counts[c];
  for (int32_t i = 0; i < max_item_defs; i++) counts[i] = 0;
  for_each_source(pcd, [&](uint32_t &slot) {
    count_item(pcd, counts, slot);
    return true;
  });
  for (int32_t item_class : block_component_classes) {
    const int32_t block = block_of_class(item_class);
    // Added rather than assigned, because the same class may also have been counted as items in
    // the containers.
    if (block >= 0 && item_class < max_item_defs) counts[item_class] += pcd->block_inventory[block];
  }
}

// Gives the count as of the last rebuild. Without a current client it reads the row of client 0.
int32_t player_get_component_count(int32_t item_class) {
  const uint32_t c = game_globals.client ? game_globals.client->client_id : 0;
  if (c >= 4 || item_class < 0 || item_class >= max_item_defs) return 0;
  return player_component_counts[c][item_class];
}

void player_update_recipe_component(unit *player, int32_t recipe, const int32_t *classes, const int32_t *mushrooms,
                                    const int32_t *quantities, int32_t crystal_cost, int32_t compost_cost) {
  pcd_data *pcd = current_pcd(player);
  if (!pcd || !KVT_ASSERT(recipe >= 0 && recipe < num_recipes) || !KVT_ASSERT(classes && mushrooms && quantities))
    return;
  const int32_t c = player_unit_get_client_id(player);
  if (!KVT_ASSERT_TEXT(c >= 0 && c < 4, "client_id < max_clients")) return;
  // Starts from the two marks alone, so ready bits from an earlier state of the containers can't
  // survive.
  uint8_t state = pcd->recipe_states[recipe] & (recipe_new | recipe_known);
  for (int32_t i = 0; i < num_recipe_components; i++) {
    const int32_t k = component_class(player, classes[i], mushrooms[i]);
    // An unused entry sets its bit too; otherwise a recipe with fewer than four components could
    // never reach 0x3F. If only the third component is missing the six bits read 0x3B, and
    // costs_covered refuses the craft.
    if (k == -1 || (k < max_item_defs && player_component_counts[c][k] >= quantities[i])) state |= (uint8_t)(1u << i);
  }
  if ((uint32_t)pcd->crystal_shards >= (uint32_t)crystal_cost) state |= 0x10;
  if ((uint32_t)pcd->compost >= (uint32_t)compost_cost) state |= 0x20;
  pcd->recipe_states[recipe] = state;
}

// ---- crafting -----------------------------------------------------------------------------------

void player_attempt_crafting(int32_t recipe, int32_t final_class, int32_t final_quantity, const int32_t *classes,
                             const int32_t *mushrooms, const int32_t *quantities, int32_t crystal_cost,
                             int32_t compost_cost, bool all) {
  if (!KVT_ASSERT_TEXT(final_class != -1, "final_item_class != invalid_id") ||
      !KVT_ASSERT_TEXT(classes && mushrooms, "component_class") || !KVT_ASSERT_TEXT(quantities, "component_quantity") ||
      !KVT_ASSERT(recipe >= 0 && recipe < num_recipes))
    return;
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return;
  const craft_request r{recipe,    final_class, final_quantity, classes,
                        mushrooms, quantities,  crystal_cost,   compost_cost};
  // Ends without a message, unlike the refusals about room and the held item below.
  if (!costs_covered(pcd, r)) return;
  // Worked out while the components are still in their slots, since craft_one takes them.
  const int32_t slevel = crafted_slevel(player, pcd, r);
  const int32_t refusal = craft_refusal(pcd, r);
  if (refusal) {
    inventory_refuse(refusal);
    return;
  }
  const uint32_t product = craft_one(player, pcd, r, slevel);
  if (product == invalid_id) return;
  // Quest and achievement are told once per request; batches made later by craft_repeats don't
  // report again.
  quest_check_crafted(final_class);
  achievement_check_crafted(final_class);
  if (item_class_is_food(final_class)) player_gain_survival_exp(survival_exp_per_food);
  // Looked up while the product is still separate; row is needed again after the delivery to
  // decide on repeats.
  const item_definition_data *row = item_get_definition(item_from_id(product));
  if (row && row->inv_sound >= 0) channel_play((uint32_t)row->inv_sound, 0.75f);
  economy_deliver_to_cursor(player, product);
  ui_update_recipe_components();
  // A product that can't stack has no held stack to grow, so even a request for all ends after
  // one.
  if (!all || !row || row->stack_count < 1) return;
  if (!KVT_ASSERT_TEXT(pcd->mouse_item_id != invalid_id, "mouse_data.item_id != invalid_id")) return;
  craft_repeats(player, pcd, r, slevel);
}

// ---- mushrooms ----------------------------------------------------------------------------------

int32_t player_get_mushroom_color(unit *player, int32_t mushroom_type) {
  if (mushroom_type < 0) return -1;
  if (!KVT_ASSERT(mushroom_type < num_mushroom_colors)) return -1;
  const pcd_data *pcd = current_pcd(player);
  if (!pcd) return -1;
  // Searches the colours for the one dealt this type and turns its index into an item class. The
  // classes lie in two ranges: colour 3 gives 198, colour 8 gives 760 and colour 15 gives 767.
  for (int32_t c = 0; c < num_mushroom_colors; c++)
    if ((int32_t)(pcd->mushroom_type_info[c] & 0xFFFFu) == mushroom_type) return c < 8 ? 195 + c : 752 + c;
  return -1;
}

void player_identify_mushroom_color(int32_t colour) {
  pcd_data *pcd = current_pcd();
  if (!pcd || !KVT_ASSERT(colour >= 0 && colour < num_mushroom_colors)) return;
  // A colour already known needs no second pass over the items.
  if (pcd->mushroom_type_info[colour] & mushroom_identified) return;
  pcd->mushroom_type_info[colour] |= mushroom_identified;
  for (uint32_t id : pcd->inventory)
    if (id != invalid_id) item_try_identify_mushroom_color(id, colour);
  for (uint32_t id : pcd->bank)
    if (id != invalid_id) item_try_identify_mushroom_color(id, colour);
  // count_item now accepts mushrooms of this colour, so the old counts are too low.
  pcd->recipe_components_stale = true;
}

int32_t player_get_mushroom_type_info(int32_t colour) {
  const pcd_data *pcd = current_pcd();
  if (!pcd || !KVT_ASSERT(colour >= 0 && colour < num_mushroom_colors)) return 0;
  // The identified bit lands in the sign, so a known colour comes back negative; mask with 0xFFFF
  // to get the type.
  return (int32_t)pcd->mushroom_type_info[colour];
}

// Finds the colour that was dealt the snack type; 0 is returned both for colour 0 and when there
// is no match.
int32_t player_get_mushroom_snack_effect_index() {
  const pcd_data *pcd = current_pcd();
  if (!pcd) return 0;
  for (int32_t c = 0; c < num_mushroom_colors; c++)
    if ((pcd->mushroom_type_info[c] & 0xFFFFu) == (uint32_t)snack_mushroom_type) return c;
  return 0;
}

// ---- nearby stations ----------------------------------------------------------------------------

uint32_t player_get_closest_nearby(int32_t object_class) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return invalid_id;
  const uint32_t near_bit = client_flag_near;
  const int32_t c = player_unit_get_client_id(player);
  if (c < 0) return invalid_id;
  const float px = player->position.x, py = player->position.y;
  // At x 100.5 with width 2 the columns run from 96 to 105. Flooring rather than truncating keeps
  // the box right for negative x near the seam.
  const int32_t x0 = (int32_t)floorf(px - player->width / 2 - 3.5f),
                x1 = (int32_t)floorf(px + player->width / 2 + 3.5f);
  const int32_t y0 = (int32_t)floorf(py - player->height), y1 = (int32_t)floorf(py + 7.0f);
  uint32_t best = invalid_id;
  // A squared distance, so candidates about 31.6 tiles away or farther are ignored.
  float best_d2 = 1000.0f;
  for (int32_t y = y0; y <= y1; y++) {
    if (y < 0 || y >= irlg_height) continue;
    for (int32_t x = x0; x <= x1; x++) {
      // The world wraps in x: the mask turns column -2 into irlg_width - 2, which needs a width
      // that is a power of two. Rows don't wrap and are skipped when outside.
      for (unit *u = dungeon_get_unit_list(player->world_id, x & (irlg_width - 1), y); u; u = u->dungeon_next) {
        if (u->unit_type != unit_type_object || !(u->client_flags[c] & near_bit) || !object_is_nearby(u, object_class))
          continue;
        // Moves the player's x to the copy nearest the object, so a station just across the seam
        // measures as close and not a world's width away.
        const float ax = dungeon_wrap_toward(px, u->position.x);
        const float dx = u->position.x - ax, dy = u->position.y - py;
        const float d2 = dx * dx + dy * dy;
        // Strictly less, so of two equally distant objects the first one found stays.
        if (d2 < best_d2) {
          best_d2 = d2;
          best = u->id;
        }
      }
    }
  }
  return best;
}

bool player_is_nearby_object(int32_t object_class) { return player_get_closest_nearby(object_class) != invalid_id; }

bool player_remove_component(unit *player, int32_t item_class, int32_t mushroom_type, int32_t quantity) {
  pcd_data *pcd = current_pcd(player);
  // Without a current player nothing is taken and the answer is false.
  return pcd && player_remove_component(player, pcd, item_class, mushroom_type, quantity);
}

// Reads the stored counts, so it is only as fresh as the last player_update_component_count.
int32_t player_get_maize_count(unit *player) {
  const int32_t c = player_unit_get_client_id(player);
  if (!KVT_ASSERT_TEXT(c >= 0 && c < 4, "client_id < max_clients")) return 0;
  return player_component_counts[c][maize_item_class];
}
