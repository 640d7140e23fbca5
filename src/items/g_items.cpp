// Items: the record accessors, the three item lists, the class-group predicates and the
// read-only queries on an item's row.
#include "items/g_items.h"

#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_matrix.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

// Keeps items in intrusive linked lists and answers questions about them from their definition
// rows. The active and inactive lists share the link fields inside each unit, so an item can be in
// only one of them at a time, and unit_flag_active_list records which. Queries go from an id to a
// unit, then to its custom data or its class row, with each step checked. A failed step gives a
// neutral answer such as null, false, 0 or -1, so callers must be ready for it.
KVT_STATE unit *item_active_list;
KVT_STATE int32_t num_active_items;
KVT_STATE unit *item_inactive_list;
KVT_STATE int32_t num_inactive_items;
KVT_STATE unit *item_delete_list;

// ---- records ------------------------------------------------------------------------------------

item_custom_data *item_get_custom_data(unit *item) {
  if (!KVT_ASSERT(item)) return nullptr;
  // The type is checked before the cast because custom_data is raw storage that can be read as
  // item data only for an item.
  if (!KVT_ASSERT(item->unit_type == unit_type_item)) return nullptr;
  return reinterpret_cast<item_custom_data *>(item->custom_data);
}

const item_custom_data *item_get_custom_data(const unit *item) {
  // The cast only reuses the checks above; nothing is written, and the result is const again.
  return item_get_custom_data(const_cast<unit *>(item));
}

// For callers that expect the item to exist: an invalid id, a missing unit and a unit of another
// type each raise an assertion and give null.
unit *item_from_id(uint32_t item_id) {
  if (!KVT_ASSERT(item_id != invalid_id)) return nullptr;
  unit *u = unit_from_id(item_id);
  if (!KVT_ASSERT(u)) return nullptr;
  if (!KVT_ASSERT(u->unit_type == unit_type_item)) return nullptr;
  return u;
}

const item_definition_data *item_class_row(int32_t item_class) {
  // The range test must precede the indexing. Every class predicate below goes through here, so an
  // out-of-range class raises an assertion and then counts as not in the group.
  if (!KVT_ASSERT(item_class >= 0 && item_class < num_item_definitions)) return nullptr;
  if (!KVT_ASSERT(item_definitions)) return nullptr;
  return &item_definitions[item_class];
}

const item_definition_data *item_get_definition(const unit *item) {
  if (!KVT_ASSERT(item)) return nullptr;
  if (!KVT_ASSERT(item->unit_type == unit_type_item)) return nullptr;
  return item_class_row(item->unit_class);
}

bool item_get_parts(unit *item, item_custom_data **icd, const item_definition_data **row) {
  *icd = item_get_custom_data(item);
  // On this path *row is left unwritten, so callers must not read it unless the answer is true.
  if (!*icd) return false;
  *row = item_class_row(item->unit_class);
  return *row != nullptr;
}

int32_t item_picker_choose_at(const char *file, int line) {
  // An empty picker would mean a modulo by zero, so it is refused with -1. Callers must fill the
  // picker first and check for -1.
  if (!KVT_ASSERT_TEXT(picker_size > 0, "picker_current_size() > 0")) return -1;
  return picker_entries[KVT_rand_at(file, line) % picker_size];
}

unit *item_current_player() {
  const client_data *c = game_globals.client;
  // Having no client or player is a normal state here, so it gives null without an assertion,
  // unlike item_from_id.
  if (!c || c->player_id >= (uint32_t)unit_hash_size) return nullptr;
  unit *player = unit_from_id(c->player_id);
  return player && player->unit_type == unit_type_player ? player : nullptr;
}

// The player is checked first, so without one the answer is 0 and the player query is not made.
int32_t item_magic_find() { return item_current_player() ? player_get_magic_find_x10() : 0; }

bool item_player_has_perk(int32_t word, int32_t bit) {
  if (!item_current_player()) return false;
  // word selects the flag word and bit the position in it, 0 to 31; bit 5 tests the mask 32.
  return (player_get_survival_flags(word) & (1u << bit)) != 0;
}

int32_t item_ancient_rank_index(const unit *item, int32_t num_entries) {
  if (!KVT_ASSERT(item && num_entries > 0)) return 0;
  const int32_t rank = item->stats.rank;
  // A rank outside the table is reported, then clamped so the result can still be used as an
  // index. With 4 entries, rank 6 gives 3 and rank -1 gives 0.
  if (!KVT_ASSERT_TEXT(rank >= 0 && rank < num_entries, "rank < num_ranks")) return rank < 0 ? 0 : num_entries - 1;
  return rank;
}

// ---- lists --------------------------------------------------------------------------------------

void items_reset_lists() {
  // Only the heads and counts are cleared. The items' own links and flags stay as they were, so
  // this suits a point where the units themselves are being discarded or set up again.
  item_active_list = item_inactive_list = item_delete_list = nullptr;
  num_active_items = num_inactive_items = 0;
}

void items_count_lists(int32_t *active, int32_t *inactive) {
  *active = num_active_items;
  *inactive = num_inactive_items;
}

static void push_head(unit **head, unit *item) {
  // A null type_previous marks the head, which unlink relies on. The old head must be linked back
  // before *head is replaced.
  item->type_previous = nullptr;
  item->type_next = *head;
  if (*head) (*head)->type_previous = item;
  *head = item;
}

static void unlink(unit **head, unit *item) {
  // An item without a predecessor moves the head only if it really is the head. The item keeps its
  // old links afterwards; push_head overwrites them when it joins another list.
  if (item->type_previous)
    item->type_previous->type_next = item->type_next;
  else if (*head == item)
    *head = item->type_next;
  if (item->type_next) item->type_next->type_previous = item->type_previous;
}

void item_add_active_list(unit *item) {
  if (!KVT_ASSERT(item)) return;
  // The flag, the links and the count change together. The item must already be out of any other
  // list, because push_head overwrites its links.
  item->flags |= unit_flag_active_list;
  push_head(&item_active_list, item);
  num_active_items++;
}

void item_remove_active_list(unit *item) {
  if (!KVT_ASSERT(item)) return;
  // Removing an item that is not flagged active would lower the wrong count, so it stops before
  // touching anything. The flag is left set afterwards, and item_add_inactive_list is what clears
  // it.
  if (!KVT_ASSERT_TEXT(item->flags & unit_flag_active_list, "item->flags & unit_flag_active_list")) return;
  unlink(&item_active_list, item);
  num_active_items--;
}

void item_add_inactive_list(unit *item) {
  if (!KVT_ASSERT(item)) return;
  // A cleared flag is what item_remove_inactive_list later takes as proof that the item is in this
  // list.
  item->flags &= ~unit_flag_active_list;
  push_head(&item_inactive_list, item);
  num_inactive_items++;
}

void item_remove_inactive_list(unit *item) {
  if (!KVT_ASSERT(item)) return;
  if (!KVT_ASSERT_TEXT((item->flags & unit_flag_active_list) == 0, "( item->flags & unit_flag_active_list ) == 0"))
    return;
  unlink(&item_inactive_list, item);
  num_inactive_items--;
}

void item_activate(unit *item) {
  // Items already active or marked for deletion are left alone, so repeated calls do no harm. The
  // item must not be null.
  if (item->flags & (unit_flag_active_list | unit_flag_delete)) return;
  // Removal comes first: it needs the active flag still clear, and adding first would overwrite
  // the links it has to unhook.
  item_remove_inactive_list(item);
  item_add_active_list(item);
}

// ---- class groups -------------------------------------------------------------------------------

static bool class_in(int32_t item_class, std::initializer_list<int32_t> classes) {
  for (int32_t c : classes)
    if (c == item_class) return true;
  return false;
}

bool item_class_is_meat(int32_t c) { return item_class_row(c) && class_in(c, {81, 82, 481, 482, 524, 525, 613}); }
bool item_class_is_mushroom_or_dish(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  // The mushrooms come from the row's flag, while the four classes 620 to 623 are matched by
  // number.
  return row && ((c >= 620 && c <= 623) || row->is_mushroom);
}
bool item_class_is_egg_or_dish(int32_t c) { return item_class_row(c) && (c == 532 || c == 588); }
bool item_class_is_crop(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  return row && row->is_crop > 0;
}
bool item_class_is_ore(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  return row && row->is_ore;
}
bool item_class_is_metal_bar(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  return row && row->is_metal_bar;
}
bool item_class_is_seed(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  // There is no separate seed flag: a class counts as a seed when its row has a positive
  // slevel_req.
  return row && row->slevel_req > 0;
}
bool item_class_is_health_potion(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  return row && row->potion_type == 1;
}
bool item_class_is_any_mushroom(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  return row && row->is_mushroom;
}
bool item_class_is_scroll(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  return row && row->is_scroll;
}
bool item_class_is_coffee(int32_t c) { return item_class_row(c) && class_in(c, {177, 667, 668}); }
bool item_class_is_milk(int32_t c) { return item_class_row(c) && c == 664; }
bool item_class_is_honey(int32_t c) { return item_class_row(c) && c == 670; }

int32_t item_class_get_mushroom_index(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  // The failure answer 0 is also the index of class 195, so callers should test for a mushroom
  // first.
  if (!row || !KVT_ASSERT(row->is_mushroom)) return 0;
  // Two class ranges share one index sequence: 195 to 202 give 0 to 7, and class 760 gives 8.
  if (c >= 195 && c <= 202) return c - 195;
  return c - 752;
}

bool item_class_is_block(int32_t c) {
  const item_definition_data *row = item_class_row(c);
  // Block class 0 is a real block; only -1 means none.
  return row && row->block_class != -1;
}

int32_t item_get_block_class(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  // A bad id and an item that is not a block both give -1.
  return row ? row->block_class : -1;
}

// ---- queries on the row -------------------------------------------------------------------------

// clang-format off
static constexpr uint32_t quality_colors[num_item_qualities] = {
    0,          0xFFF73B2B, 0xFF4A9404, 0xFF024ACA, 0xFF8302CA, 0xFFE87A17, 0xFFBBA37B, 0xFFC30BEC,
    0xFFFFFF00, 0xFFEDC4F9, 0xFFC3AD89, 0xFFCBB99A, 0xFFD2AA64, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00,
};
// clang-format on

uint32_t get_quality_color(int32_t item_class, const item_custom_data *icd) {
  if (!KVT_ASSERT(icd)) return 0xFFFFFFFF;
  // Entry 0 of the table is not used: quality 0 and values out of range take a colour from the
  // row's slot instead. The class is looked up only in that case.
  if (icd->item_quality >= 1 && icd->item_quality < num_item_qualities) return quality_colors[icd->item_quality];
  const item_definition_data *row = item_class_row(item_class);
  if (!row) return 0xFFFFFFFF;
  switch (row->slot) {
    case 7:
    case 10:
    case 11:
      return 0xFF00FFFF;
    case 8:
      return 0xFF00FFAF;
    default:
      return 0xFFFFFFFF;
  }
}

int32_t item_get_weapon_type(const unit *item) {
  const item_definition_data *row = item_get_definition(item);
  // 0 has no type bits set, so mask tests such as item_is_wand simply fail for a bad item.
  return row ? row->weapon_type : 0;
}

int32_t item_id_get_weapon_type(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  return item ? item_get_weapon_type(item) : 0;
}

bool item_is_wand(const unit *item) { return (item_get_weapon_type(item) & weapon_type_wand) != 0; }

void item_get_weapon_flash(const unit *item, vector2d *point) {
  const item_definition_data *row = item_get_definition(item);
  if (!row || !KVT_ASSERT(point)) return;
  // Only wands and staves have a flash point. On any failure *point is left unchanged, so callers
  // should give it a value beforehand.
  if (!KVT_ASSERT(row->weapon_type & weapon_type_wand_or_staff_mask)) return;
  point->x = row->weapon_end_x;
  point->y = row->weapon_end_y;
}

static uint32_t delivery_flags_of(int32_t delivery) {
  // Delivery 4 is not listed and gives 0 here; item_get_delivery_missile_info sets its flags
  // itself.
  switch (delivery) {
    case 1:
      return 64;
    case 2:
      return 1;
    case 3:
      return 2;
    case 5:
      return 16;
    case 6:
      return 8;
    case 7:
      return 32;
    default:
      return 0;
  }
}

void item_get_delivery_missile_info(uint32_t item_id, int32_t *missile_type, uint32_t *delivery_flags,
                                    int32_t damage_type) {
  *missile_type = -1;
  *delivery_flags = 0;
  // Both outputs already hold their "none" values, -1 and 0, so every early return below leaves
  // them defined.
  unit *item = item_from_id(item_id);
  if (!item) return;
  const item_custom_data *icd = item_get_custom_data(item);
  const item_definition_data *row = item_get_definition(item);
  if (!icd || !row || !KVT_ASSERT(row->weapon_type & weapon_type_wand_or_staff_mask)) return;
  // These two classes have fixed missiles and return before the flags are worked out, so their
  // flags stay 0.
  if (item->unit_class == 158) return void(*missile_type = 1);
  if (item->unit_class == 157) return void(*missile_type = 0);
  const int32_t delivery = icd->weapon_delivery_type;
  *delivery_flags = delivery_flags_of(delivery);
  if (delivery == 1) {
    // Damage types 0 to 5 give missiles 8 to 13. This delivery uses the item's own damage type and
    // ignores the damage_type argument.
    if (item->stats.damage_type >= 0 && item->stats.damage_type < 6) *missile_type = item->stats.damage_type + 8;
    return;
  }
  // Class 485 has a fixed missile but keeps the flags of its delivery, and it must be tested
  // before the general cases below.
  if (item->unit_class == 485) return void(*missile_type = 47);
  // With bit 4 set in weapon_flags the caller's damage type decides the missile; otherwise the
  // item's own does.
  const int32_t type = (item->stats.weapon_flags & 4) ? damage_type : item->stats.damage_type;
  if (delivery == 4) {
    *delivery_flags = 6;
    // Each delivery group has six missiles in a row, one per damage type. Type 3 gives 17 here, 11
    // for delivery 1 and 5 for the rest. A type outside 0 to 5 leaves the missile at -1 while the
    // flags stay set.
    if (type >= 0 && type < 6) *missile_type = 14 + type;
    return;
  }
  if (type >= 0 && type < 6) *missile_type = 2 + type;
}

// ---- identification -----------------------------------------------------------------------------

bool item_is_identified(unit *item) {
  const item_custom_data *icd = item_get_custom_data(item);
  return icd && icd->identified != 0;
}

bool item_id_is_identified(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  // A bad id answers false, the same as an item not yet identified.
  return item && item_is_identified(item);
}

// ---- the object an item places ------------------------------------------------------------------

int32_t item_get_object_class(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  // Meant only for items that place an object: one without an object class raises an assertion as
  // well as giving -1, unlike item_get_block_class, where -1 is an ordinary answer.
  if (!row || !KVT_ASSERT_TEXT(row->object_class >= 0, "object_class >= 0")) return -1;
  return row->object_class;
}
