// Per-class item rules: looks, outfits and closet unlocks, blueprints, mushrooms, food, the
// refrigerator, compost, the buyback price and the survival stack and feed rules.
#include "items/g_items_cosmetic.h"

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/items_local.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "world/g_blueprint.h"

namespace {

// A class and the value the table gives it.
struct class_value {
  int32_t item_class;
  int32_t value;
};

// clang-format off
constexpr class_value outfits[] = {
  {879, 25}, {880, 22}, {881, 23}, {882, 30}, {883, 26}, {884, 28}, {885, 24}, {886, 29}, {887, 27},
  {996, 31}, {997, 32},
};
constexpr class_value blueprint_types[] = {
  {277, 0}, {279, 1}, {281, 2}, {282, 3}, {283, 4}, {479, 5}, {530, 6}, {624, 8}, {631, 9}, {632, 10},
  {663, 11}, {669, 12}, {698, 13}, {733, 15},
};
// Closet bits by kind: hats (slot 7), pets (8), backs (10), outfits (11).
constexpr class_value hat_bits[] = {
  {537, 0x20000}, {538, 0x40000}, {595, 0x80000}, {596, 0x100000}, {597, 0x200000}, {998, 0x400000},
  {651, 0x800000},
};
// The table continues where the numbered range in closet_bit ends: classes 329 to 338 use bits 0
// to 9, so the first entry here is bit 10. Two entries with the same bit would unlock each other.
constexpr class_value pet_bits[] = {
  {535, 0x400}, {536, 0x800}, {582, 0x1000}, {584, 0x2000}, {591, 0x4000}, {592, 0x8000}, {593, 0x10000},
  {695, 0x20000}, {871, 0x40000}, {876, 0x80000}, {877, 0x100000}, {878, 0x200000},
};
constexpr class_value back_bits[] = {
  {543, 0x1}, {544, 0x2}, {545, 0x4}, {575, 0x8}, {576, 0x10}, {652, 0x20}, {594, 0x40}, {995, 0x80},
};
constexpr class_value outfit_bits[] = {{996, 0x200}, {997, 0x400}};
// Indexed by the closet kind, so the order must match the numbers closet_bit gives out.
constexpr const char *closet_kind_checks[4] = {"hat_flags != 0", "pet_flags != 0", "back_flags != 0",
                                               "outfit_flags != 0"};
constexpr int32_t meat_classes[] = {81, 82, 481, 482, 524, 525, 613};
// clang-format on

template <size_t N>
int32_t lookup(const class_value (&table)[N], int32_t item_class, int32_t none) {
  // The caller picks the answer for a missing class, and it must be a value that no row holds. The
  // closet and outfit lookups can use 0, but blueprints can't, because class 277 has type 0.
  for (const class_value &e : table)
    if (e.item_class == item_class) return e.value;
  return none;
}

bool is_meat(int32_t c) {
  for (int32_t m : meat_classes)
    if (m == c) return true;
  return false;
}

// The unit, record and row of a live item id; false (asserted) otherwise.
bool parts_of(uint32_t item_id, unit **u, item_custom_data **icd, const item_definition_data **row) {
  *u = item_from_id(item_id);
  // Stops at the first failure, so the out values may be used only after a true answer.
  return *u && item_get_parts(*u, icd, row);
}

// The closet kind and bit of a class; kind -1 when its slot has no closet.
void closet_bit(int32_t slot, int32_t c, int32_t *kind, uint32_t *bit) {
  *bit = 0;
  *kind = slot == 7 ? 0 : slot == 8 ? 1 : slot == 10 ? 2 : slot == 11 ? 3 : -1;
  // Hats 140 to 156 take bits 0 to 16 by position, so class 145 is 0x20. Later hats come from the
  // table. A class found in neither leaves bit at 0, which the caller reports.
  if (*kind == 0) *bit = c >= 140 && c <= 156 ? 1u << (c - 140) : (uint32_t)lookup(hat_bits, c, 0);
  if (*kind == 1) *bit = c >= 329 && c <= 338 ? 1u << (c - 329) : (uint32_t)lookup(pet_bits, c, 0);
  if (*kind == 2) *bit = (uint32_t)lookup(back_bits, c, 0);
  if (*kind == 3) *bit = c >= 879 && c <= 887 ? 1u << (c - 879) : (uint32_t)lookup(outfit_bits, c, 0);
}

// Doubles max_stack when the item is of the kind.
void double_if(uint32_t item_id, bool (*kind)(int32_t, const item_definition_data *)) {
  if (item_id == invalid_id) return;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  // Starts from the row's count and not from the current maximum, so calling it again changes
  // nothing: a row count of 50 always gives 100.
  if (parts_of(item_id, &u, &icd, &row) && kind(u->unit_class, row)) icd->max_stack = 2 * row->stack_count;
}

// Works on the item's current amount, so unlike double_if each call adds another quarter. The
// division rounds down: 10 becomes 12, and 3 stays 3. An amount of 0 is left alone.
void raise_feed(uint32_t item_id, bool (*kind)(int32_t, const item_definition_data *)) {
  if (item_id == invalid_id) return;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (parts_of(item_id, &u, &icd, &row) && kind(u->unit_class, row) && icd->eat_amount != 0)
    icd->eat_amount += icd->eat_amount * 25 / 100;
}

}  // namespace

// ---- looks and cosmetics ------------------------------------------------------------------------

bool item_is_pick(unit *item) {
  const item_definition_data *row = item_get_definition(item);
  return row && row->is_pick;
}

int32_t item_unit_get_look(unit *item) {
  const item_definition_data *row = item_get_definition(item);
  return row ? row->gfx_offset : 0;
}

int32_t item_get_look(uint32_t item_id) {
  if (item_id == invalid_id) return 0;
  unit *u = item_from_id(item_id);
  return u ? item_unit_get_look(u) : 0;
}

int32_t item_get_outfit(uint32_t item_id) {
  if (item_id == invalid_id) return 0;
  // No outfit has the value 0, so 0 can stand for "not listed". It is asserted but still returned.
  const int32_t outfit = lookup(outfits, item_get_class(item_id), 0);
  KVT_ASSERT_TEXT(outfit != 0, "item == NULL");
  return outfit;
}

// Answers true only when this call newly unlocks something. An item already in the closet, one
// without a closet slot and an invalid id all give false, so a caller can use the answer to
// announce an unlock once.
bool item_id_check_closet_unlock(uint32_t item_id) {
  if (item_id == invalid_id) return false;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row)) return false;
  int32_t kind;
  uint32_t bit;
  closet_bit(row->slot, u->unit_class, &kind, &bit);
  // A slot without a closet is an ordinary case and leaves quietly, while a closet slot with an
  // unlisted class is reported below.
  if (kind < 0) return false;
  if (bit == 0) {  // both checks report, the value's and the kind's
    KVT_ASSERT_TEXT(bit != 0, "ret_val != 0");
    KVT_ASSERT_TEXT(bit != 0, closet_kind_checks[kind]);
    return false;
  }
  const uint32_t word = account_get_closet_word(kind);
  if (word & bit) return false;
  // The word holds the unlocks of a whole kind, so the new bit is or-ed into the value just read.
  // Writing bit alone would lock the others again.
  account_set_closet_word(kind, word | bit);
  return true;
}

// ---- blueprints ---------------------------------------------------------------------------------

bool item_is_blueprint(uint32_t item_id) {
  if (item_id == invalid_id) return false;
  unit *u = item_from_id(item_id);
  const item_definition_data *row = u ? item_get_definition(u) : nullptr;
  return row && row->is_blueprint;
}

// The miss value is -1 because 0 is a real type.
int32_t item_class_get_blueprint_type(int32_t item_class) { return lookup(blueprint_types, item_class, -1); }

int32_t item_get_blueprint_type(uint32_t item_id) {
  unit *u = item_from_id(item_id);
  // An item already marked for deletion counts as gone, even though its id still resolves.
  if (!u || (u->flags & unit_flag_delete)) return -1;
  return item_class_get_blueprint_type(u->unit_class);
}

void item_get_blueprints(uint32_t item_id, const int32_t **foreground, const int32_t **background,
                         const int32_t **farback) {
  if (!KVT_ASSERT(foreground) || !KVT_ASSERT(background) || !KVT_ASSERT(farback)) return;
  *foreground = *background = *farback = nullptr;
  unit *u = item_from_id(item_id);
  const item_definition_data *row = u ? item_get_definition(u) : nullptr;
  if (!row || !KVT_ASSERT_TEXT(row->is_blueprint, "item_definitions[ item->unit_class ].is_blueprint")) return;
  // The layers are shared by all blueprints and refilled only when a different item id asks.
  // Pointers handed out earlier may therefore show another blueprint after the next call, so they
  // should be used at once.
  if (item_id != current_blueprint_id) {
    const int32_t type = item_class_get_blueprint_type(u->unit_class);
    if (type >= 0) blueprint_fill_arrays(type);
    current_blueprint_id = item_id;
  }
  *foreground = blueprint_layers.foreground;
  *background = blueprint_layers.background;
  *farback = blueprint_layers.farback;
}

// ---- mushrooms ----------------------------------------------------------------------------------

void items_init_mushrooms(uint32_t *entries, int32_t, int32_t first) {
  if (!KVT_ASSERT_TEXT(entries, "mushroom_array")) return;
  // Deals the eight values from first to first + 7 into the entries in random order, each exactly
  // once. entries must have room for eight. The picker is shared, so it is emptied before use.
  picker_size = 0;
  for (int32_t i = 0; i < 8; i++) picker_add(first + i);
  for (int32_t i = 0; i < 8; i++) {
    const int32_t value = picker_choose();
    entries[i] = (uint32_t)value;
    // Taking the value out is what prevents repeats. Without it two entries could get the same
    // value.
    picker_remove_value(value);
  }
}

bool item_class_is_original_mushroom(int32_t item_class) { return item_class >= 195 && item_class <= 202; }

void item_try_identify_mushroom_color(uint32_t item_id, int32_t index) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row) || !row->is_mushroom) return;
  // index names one colour, and mushrooms of other colours are left untouched, so a caller can
  // offer an item without checking it first.
  if (item_class_get_mushroom_index(u->unit_class) != index) return;
  icd->identified = 1;
  icd->prefix_string_id = 3490 + index;
  // Only the low 16 bits of mushroom_type choose the string: 0x20005 gives 3506 + 5, or 3511. The
  // prefix comes from index instead, so index 3 gives 3493.
  icd->rare_string_id = 3506 + (icd->mushroom_type & 0xFFFF);
}

// ---- food, refrigerator, compost, trade ---------------------------------------------------------

bool item_class_is_food(int32_t item_class) {
  const item_definition_data *row = item_class_row(item_class);
  if (!row) return false;
  // Classes 81 and 481 count as food even when their row has no feed value.
  return row->is_mushroom || item_class == 81 || item_class == 481 || row->feed > 0;
}

bool item_id_can_fridge(uint32_t item_id) {
  const int32_t c = item_get_class(item_id);
  const item_definition_data *row = c >= 0 ? item_class_row(c) : nullptr;
  if (!row) return false;
  // Wider than food: crops and seeds may go in as well. The last line then adds 82 and 482, which
  // need not pass the food test.
  if (row->is_mushroom || row->is_crop > 0 || item_class_is_seed(c) || item_class_is_food(c)) return true;
  return c == 81 || c == 82 || c == 481 || c == 482;
}

// Answers the id the caller should keep: the same one when the item can't be composted, invalid_id
// when it was consumed or not found. After a success the old id must not be used.
uint32_t item_turn_to_compost(unit *player, uint32_t item_id) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row)) return invalid_id;
  // The survival flags are read only for the client's own player. The order of the tests matters,
  // because the last one reads through both pointers.
  const bool current =
      KVT_ASSERT(player) && KVT_ASSERT(game_globals.client) && KVT_ASSERT(player->id == game_globals.client->player_id);
  uint32_t word = current ? player_get_survival_flags(2) : 0;
  // These two styles set each flag, so meat and seeds can be composted there without the matching
  // survival flag.
  if (game_style == 3 || game_style == 4) word = 0xFFFFFFFFu;
  const int32_t c = u->unit_class;
  bool compostable = row->is_mushroom || row->is_crop > 0;
  compostable = compostable || ((word & 0x00800000u) && is_meat(c)) || ((word & 0x400u) && item_class_is_seed(c));
  if (!compostable) return item_id;
  // Worked out before item_delete, since it reads the unit and its record. A stack of 5 at level
  // 12 gives 60, and a stack count of 0 or less counts as one item.
  const int32_t amount = u->level * (icd->stack_count > 0 ? icd->stack_count : 1);
  item_delete(u);
  player_add_compost(amount);
  if (num_floating_damage_numbers < max_floating_damage_numbers) floating_number_at_cursor(18, amount);
  return invalid_id;
}

uint32_t item_update_compost_currency(uint32_t item_id) {
  if (item_id == invalid_id) return invalid_id;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  // Class 48 is compost in item form. It is credited one for one by stack count, without the level
  // factor used above. Other items come back with their id unchanged.
  if (!parts_of(item_id, &u, &icd, &row) || u->unit_class != 48) return item_id;
  player_add_compost(icd->stack_count);
  item_delete(u);
  return invalid_id;
}

void item_set_buyback_price(uint32_t item_id, int32_t price) {
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!parts_of(item_id, &u, &icd, &row) || !KVT_ASSERT_TEXT(price >= 0, "buyback_price >= 0")) return;
  icd->buyback_price = price;
}

// ---- survival stack and feed rules --------------------------------------------------------------

void item_try_double_crop_stack_size(uint32_t id) {
  double_if(id, [](int32_t, const item_definition_data *r) { return r->is_crop > 0; });
}
void item_try_double_ore_stack_size(uint32_t id) {
  double_if(id, [](int32_t, const item_definition_data *r) { return r->is_ore != 0; });
}
void item_try_double_bar_stack_size(uint32_t id) {
  double_if(id, [](int32_t, const item_definition_data *r) { return r->is_metal_bar != 0; });
}
void item_try_double_seed_stack_size(uint32_t id) {
  double_if(id, [](int32_t c, const item_definition_data *) { return item_class_is_seed(c); });
}
void item_try_double_health_potion_stack_size(uint32_t id) {
  double_if(id, [](int32_t, const item_definition_data *r) { return r->potion_type == 1; });
}
void item_try_double_meat_stack_size(uint32_t id) {
  double_if(id, [](int32_t c, const item_definition_data *) { return is_meat(c); });
}
void item_try_double_mushroom_stack_size(uint32_t id) {
  double_if(id, [](int32_t, const item_definition_data *r) { return r->is_mushroom != 0; });
}
void item_try_double_scroll_stack_size(uint32_t id) {
  double_if(id, [](int32_t, const item_definition_data *r) { return r->is_scroll != 0; });
}
void item_try_double_coffee_stack_size(uint32_t id) {
  double_if(id, [](int32_t c, const item_definition_data *) { return c == 177 || c == 667 || c == 668; });
}
void item_try_double_milk_stack_size(uint32_t id) {
  double_if(id, [](int32_t c, const item_definition_data *) { return c == 664; });
}
void item_try_double_honey_stack_size(uint32_t id) {
  double_if(id, [](int32_t c, const item_definition_data *) { return c == 670; });
}

void item_try_meat_feed(uint32_t id) {
  raise_feed(id, [](int32_t c, const item_definition_data *) { return is_meat(c); });
}
void item_try_mushroom_feed(uint32_t id) {
  // Classes 620 to 623 get the mushroom bonus although their rows need not be marked as mushrooms.
  raise_feed(id, [](int32_t c, const item_definition_data *r) { return r->is_mushroom || (c >= 620 && c <= 623); });
}

void item_update_stack_size(uint32_t item_id) {
  if (item_id == invalid_id) return;
  unit *u;
  item_custom_data *icd;
  const item_definition_data *row;
  // Rows with a stack count of 0 are skipped, so items that have no stack size are never given one
  // here.
  if (parts_of(item_id, &u, &icd, &row) && row->stack_count != 0) item_set_stack_size(u);
}
