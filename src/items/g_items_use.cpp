// Consuming items: drinking potions and coffee, eating food and mushrooms, reading scrolls through
// the reading module, the Halloween brews and the unique and special items with cooldowns. All of
// it acts for the current client's player.
#include "items/g_items_use.h"

#include "core/ec_assert.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/g_items_enchant.h"
#include "items/g_items_pickup.h"
#include "items/g_items_read.h"
#include "items/g_items_stack.h"
#include "items/items_local.h"
#include "monsters/g_monsters_create.h"
#include "player/g_player.h"
#include "player/g_player_death.h"
#include "player/g_player_needs.h"
#include "player/g_player_recipes.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/g_player_step.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_messages.h"
#include "units/g_buffdebuff.h"
#include "vfx/g_emitters.h"

namespace {

constexpr uint32_t red = 0xFFFF0000u;
constexpr uint32_t neutral = 0xFFFFFFFFu;
constexpr uint32_t drink_refused = 110;

void refuse(uint32_t string_id) {
  ui_message_add_id((int32_t)string_id, red, 0);
  channel_play(sound_ui_refuse, 1.0f);
}

void play_inv_sound(const item_definition_data *row) {
  if (row->inv_sound != -1) channel_play((uint32_t)row->inv_sound, 0.75f);
}

void add_buff(unit *player, int32_t kind) { unit_buffdebuff_add(player, kind, 0, invalid_id); }

// The current client's player; null (reported) without one.
unit *current_player() {
  unit *player = item_current_player();
  KVT_ASSERT(player);
  return player;
}

// The food buff of a class and whether the survival food buffs follow; buff -1 none.
struct food_row {
  int32_t item_class, buff;
  bool survival;
};
constexpr food_row food_table[] = {
    {77, 121, true},  {78, 120, true},  {79, 123, true},  {514, 98, true},   {515, 100, true},
    {516, 122, true}, {519, 97, true},  {526, 99, false}, {527, 100, false}, {528, 101, false},
    {622, 116, true}, {623, 117, true}, {625, 101, true}, {626, 99, true},   {666, 154, true},
};

// Buff kinds of the mushroom types 0..15; -1 nothing, -2 the cure of every status.
constexpr int32_t mushroom_buffs[16] = {49, 50, 51, -2, 118, 52, -1, -1, 168, 169, 170, 171, 172, 173, 174, 175};

// The heal potions and their amounts.
struct heal_row {
  int32_t item_class, amount;
};
constexpr heal_row heal_table[] = {{176, 200},  {179, 800},  {180, 1800},  {395, 3200},  {614, 5000},
                                   {615, 7200}, {616, 9800}, {617, 12800}, {618, 16200}, {972, 20000}};

// The unit eaten leaves the stack's level total; the count itself is the caller's.
void take_unit_level(unit *item, item_custom_data *icd) {
  if (icd->stack_count < 2) return;
  // A damaged total smaller than the unit's level leaves nothing rather than wrapping around.
  const uint32_t level = item->level > 0 ? (uint32_t)item->level : 0;
  icd->total_slevel = icd->total_slevel > level ? icd->total_slevel - level : 0;
  item_calculate_slevel_from_total(item, icd->stack_count - 1);
}

// Starts the cooldown value on the item and every item sharing its class; true when non-zero.
bool start_cooldown(unit *item, item_custom_data *icd, int32_t value) {
  icd->cooldown_ticks = value;
  if (value == 0) return false;
  player_set_all_item_class_cooldowns(item->unit_class, value);
  return true;
}

// Whether the current client's targeting cursor is armed with the item.
bool armed_with(uint32_t item_id) {
  const uint32_t c = item_targeting_client();
  return ui_get_cursor_type(c) != 0 &&
         (identify_scroll_id[c] == item_id || enchant_book_id[c] == item_id || unbind_key_id[c] == item_id);
}

// One unit of the item used: true when the item was deleted.
bool use_one_unit(unit *item, item_custom_data *icd, const item_definition_data *row) {
  if (row->stack_count > 0 && icd->stack_count > 1) {
    icd->stack_count--;
    return false;
  }
  item_delete(item);
  return true;
}

// A health potion used from the hotbar taken from a bag stack of its class instead; true when one
// was found (the used item stays whole).
bool refill_from_bag(unit *player, uint32_t item_id, int32_t item_class) {
  pcd_data *pcd = player_get_pcd(player);
  if (!pcd) return false;
  for (int32_t slot = num_hotbar_slots; slot < num_inventory_slots; slot++) {
    // The used item itself is no refill: taking its last unit here would leave its slot a freed id.
    if (pcd->inventory[slot] == item_id) continue;
    bool found = false, gone = false;
    item_try_potion_refill(pcd->inventory[slot], item_class, &found, &gone);
    if (!found) continue;
    if (gone) pcd->inventory[slot] = invalid_id;
    return true;
  }
  return false;
}

}  // namespace

// ---- queries --------------------------------------------------------------------------------------

bool item_is_consumable(uint32_t item_id) {
  if (item_id == invalid_id) return false;
  unit *item = item_from_id(item_id);
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  return row && (row->is_consumable || row->potion_type != 0 || row->is_scroll);
}

bool item_can_instant_use(uint32_t item_id) {
  if (item_id == invalid_id) return false;
  unit *item = item_from_id(item_id);
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  if (!row) return false;
  return row->potion_type != 0 || row->is_scroll ||
         (row->is_consumable && (row->unique_rarity != 0 || row->is_special)) || row->feed > 0 || row->is_mushroom;
}

// ---- consuming ------------------------------------------------------------------------------------

bool item_consume(uint32_t item_id, bool refill) {
  if (!KVT_ASSERT(item_id != invalid_id)) return false;
  unit *item = item_from_id(item_id);
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row)) return false;
  unit *player = current_player();
  if (!player) return false;
  const int32_t item_class = item->unit_class;

  if (row->unique_rarity != 0) {
    if (!unique_item_operate(item)) channel_play(sound_ui_refuse, 1.0f);
    return false;
  }
  if (row->is_special) {
    special_item_operate(item);
    return false;
  }
  int32_t reason = (int32_t)drink_refused;
  if (row->potion_type != 0) {
    if (!can_use_item(player, item, &reason)) {
      refuse((uint32_t)reason);
      return false;
    }
    const uint32_t result = item_quaff(item);
    if (result != invalid_id) {
      refuse(result);
      return false;
    }
    play_inv_sound(row);
  } else if (row->is_scroll) {
    const uint32_t result = item_read(item);
    if (result != invalid_id) {
      ui_message_add_id((int32_t)result, neutral, 0);
      return false;
    }
    // A targeting cursor armed with this scroll now waits for a click: the cursor uses it up.
    if (armed_with(item_id)) return false;
    play_inv_sound(row);
  } else if (row->is_mushroom) {
    item_mushroom_eat(item);
    channel_play(sound_salvage, 1.0f);
  } else if (row->feed >= 1) {
    if (!KVT_ASSERT(row->is_consumable)) return false;
    if (!can_use_item(player, item, &reason)) {
      refuse((uint32_t)reason);
      return false;
    }
    // The stack level changes only once the bite is eaten.
    if (!player_eat(icd->eat_amount, false)) {
      ui_message_add_id(109, neutral, 0);
      channel_play(sound_ui_refuse, 1.0f);
      return false;
    }
    take_unit_level(item, icd);
    channel_play(sound_salvage, 1.0f);
    for (const food_row &f : food_table) {
      if (f.item_class != item_class) continue;
      add_buff(player, f.buff);
      if (f.survival) player_apply_food_survival_buff(player);
      break;
    }
  } else {
    play_inv_sound(row);
  }

  if (refill && row->potion_type == 1 && refill_from_bag(player, item_id, item_class)) return false;
  return use_one_unit(item, icd, row);
}

void item_try_potion_refill(uint32_t item_id, int32_t item_class, bool *found, bool *gone) {
  *found = *gone = false;
  if (item_id == invalid_id) return;
  unit *item = item_from_id(item_id);
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || item->unit_class != item_class || !item_get_parts(item, &icd, &row)) return;
  // A class that does not stack is no refill (the potion itself is used instead).
  if (!KVT_ASSERT(row->stack_count > 0)) return;
  *found = true;
  if (icd->stack_count > 1) {
    icd->stack_count--;
    return;
  }
  item_delete(item);
  *gone = true;
}

// ---- drinks ---------------------------------------------------------------------------------------

uint32_t item_quaff(unit *item) {
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  if (!KVT_ASSERT(row)) return drink_refused;
  unit *player = current_player();
  if (!player) return drink_refused;
  const int32_t c = item->unit_class;
  for (const heal_row &h : heal_table)
    if (h.item_class == c) return drink_heal_potion(h.amount) ? invalid_id : drink_refused;
  switch (c) {
    case 175:
      if (game_style != 3 && game_style != 4) add_buff(player, 119);
      return invalid_id;
    case 177:
      return drink_coffee(12000, false);
    case 667:
      return drink_coffee(20000, false);
    case 668:
      return drink_coffee(20000, true);
    case 540:
      return use_halloween_brew(44) ? invalid_id : drink_refused;
    case 541:
      return use_halloween_brew(45) ? invalid_id : drink_refused;
    case 875:
      return use_halloween_brew(72) ? invalid_id : drink_refused;
    case 619:
      add_buff(player, 115);
      return invalid_id;
    case 671: {
      if (player_is_full_health()) return drink_refused;
      const pcd_data *pcd = player_get_pcd(player);
      if (!pcd) return drink_refused;
      player_heal_amount(pcd->max_hit_points * 40 / 100);
      channel_play(sound_dig_dirt, 1.0f);
      player_refresh_hp_bar();
      return invalid_id;
    }
    default:
      return drink_refused;
  }
}

bool drink_heal_potion(int32_t amount) {
  if (player_is_full_health()) return false;
  if (!KVT_ASSERT(amount > 0)) return false;
  unit *player = current_player();
  if (!player) return false;
  const uint32_t flags = player_get_survival_flags(3);
  if (flags & 0x80)
    amount = amount * 125 / 100;
  else if (flags & 0x40)
    amount = amount * 110 / 100;
  player_heal_amount(amount);
  player_refresh_hp_bar();
  if (player->stats.attribute_flags & attribute_flag_goblet) {
    // The ancient goblet: a kind-36 buff gives kind 37 at its rank.
    if (KVT_ASSERT(unit_find_buffdebuff_type(player, buff_ancient_goblet) != invalid_id))
      unit_buffdebuff_add(player, buff_ancient_goblet_regen, unit_find_buffdebuff_rank(player, buff_ancient_goblet),
                          invalid_id);
  }
  emitter_create(player->id, 11, vector2d{0.0f, 0.0f}, 60);
  channel_play(sound_dig_dirt, 1.0f);
  return true;
}

uint32_t drink_coffee(int32_t energy, bool extra) {
  unit *player = current_player();
  uint32_t capacity = 0;
  if (!player || !KVT_ASSERT(player_get_buff_debuff_table(player, &capacity))) return drink_refused;
  if (unit_find_buffdebuff_stack_size(player, debuff_coffee) > 4) return 2883;
  const uint32_t flags = player_get_survival_flags(3);
  if (flags & 0x1000000) energy = energy * 125 / 100;
  player_gain_energy(energy);
  emitter_create(player->id, 13, vector2d{0.0f, 0.0f}, 60);
  add_buff(player, 155);
  if (flags & 0x400000) add_buff(player, 3);
  if (extra) add_buff(player, 4);
  return invalid_id;
}

bool use_halloween_brew(int32_t monster_kind) {
  unit *player = current_player();
  if (!player) return false;
  if (player->world_id == 1) {
    monster_summon_halloween_dread(player, monster_kind);
    return true;
  }
  refuse(1841);
  return false;
}

// ---- eating ---------------------------------------------------------------------------------------

int32_t item_use_and_get_feed_amount(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row)) return 0;
  const int32_t amount = icd->eat_amount;
  take_unit_level(item, icd);
  return amount;
}

void item_mushroom_eat(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row) || !KVT_ASSERT(row->is_mushroom)) return;
  unit *player = current_player();
  if (!player) return;
  const int32_t type = icd->mushroom_type;
  // A type outside the table (a damaged record) has no effect; the mushroom still feeds.
  if (KVT_ASSERT(type >= 0)) {
    const int32_t buff = type < 16 ? mushroom_buffs[type] : -1;
    if (buff == -2)
      player_cure_all_status(100);
    else if (buff >= 0)
      add_buff(player, buff);
  }
  player_eat(item_use_and_get_feed_amount(item), true);
  player_identify_mushroom_color(item_class_get_mushroom_index(item->unit_class));
}

void player_apply_food_survival_buff(unit *player) {
  if (!KVT_ASSERT(player)) return;
  const uint32_t flags = player_get_survival_flags(1);
  if (flags & 0x100) {
    const uint32_t index = unit_find_buffdebuff_type(player, buff_food_resist25);
    if (index != invalid_id) unit_remove_buffdebuff(player, index, true);
    add_buff(player, 125);
  } else if (flags & 0x80) {
    add_buff(player, 124);
  }
}

// ---- unique and special items ---------------------------------------------------------------------

bool unique_item_operate(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row)) return false;
  if (!icd->identified || icd->cooldown_ticks > 0) return false;
  unit *player = current_player();
  if (!player || !KVT_ASSERT(player->unit_type == unit_type_player)) return false;
  int32_t value = 0;
  switch (item->unit_class) {
    case 803:  // the identify book: its cooldown starts when the cursor identifies
      ui_set_cursor_type(cursor_type_identify);
      channel_play(sound_ui_click, 1.0f);
      identify_scroll_id[item_targeting_client()] = item->id;
      return true;
    case 499:
      if (!drink_heal_potion(player->level * player->level * 3)) {
        refuse(drink_refused);
        icd->cooldown_ticks = 0;
        return false;
      }
      value = unique_get_max_cooldown(item);
      break;
    case 259:
      value = use_unique_leveler(item, player);
      break;
    default:
      break;
  }
  return start_cooldown(item, icd, value);
}

bool special_item_operate(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row)) return false;
  if (icd->cooldown_ticks > 0) return false;
  unit *player = current_player();
  if (!player || !KVT_ASSERT(player->unit_type == unit_type_player)) return false;
  const int32_t c = item->unit_class;
  // The red button (873) and every other special class have no effect.
  const int32_t value = c == 583 || c == 587 ? use_cornucopia(item, player) : 0;
  return start_cooldown(item, icd, value);
}
