// The player's currencies (gold, crystal shards, compost, quartz, heroic emblems, orbs and the two
// event currencies) and the vendor trades: buying from a vendor's stock, selling for gold and
// buying back one of the last six items sold.
#include "player/g_player_gold.h"

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_stack.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/g_player_recipes.h"
#include "player/g_player_stats.h"
#include "player/player_economy_local.h"
#include "player/player_inventory_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_achievement.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_missiles.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"

namespace {

// Ceilings for capped_add; both event currencies share one. They lie far below the int32_t
// maximum, so a clamped total converts back without loss.
constexpr int32_t gold_cap = 100000000;
constexpr int32_t event_currency_cap = 100000000;
constexpr int32_t quartz_cap = 10000000;
constexpr uint32_t survival_double_quartz = 0x4000000u;  // survival page 0
constexpr int32_t fdn_gold = 8, fdn_quartz = 20, fdn_quartz_doubled = 24;
constexpr uint32_t sound_compost = sound_collect_egg;

// Record of the current client's player, checked to be that player when one is given.
pcd_data *current_pcd(unit *given = nullptr) {
  // Without a given unit the identity check is skipped. With one that is not the current player
  // the result is null, which the getters below turn into 0 and the changing functions into doing
  // nothing.
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return nullptr;
  if (given && !KVT_ASSERT_TEXT(given == player, "player->id == game_globals.client->player_id")) return nullptr;
  return pcd;
}

int32_t capped_add(int32_t have, int32_t amount, int32_t cap) {
  // The sum is made in 64 bits so that it cannot wrap before the comparison. With a cap of
  // 100000000, having 99999950 and adding 100 gives exactly the cap, and the other 50 are lost.
  const int64_t total = (int64_t)have + amount;
  return total > cap ? cap : (int32_t)total;
}

// The field that pays in a vendor currency 0..5; null for any other type.
int32_t *paying_field(pcd_data *pcd, int32_t currency) {
  // Hands out the live field rather than its value, so player_attempt_buying can check and charge
  // any currency through one pointer. Numbers 1 and 5 mean the same two event currencies here as
  // in player_add_event_currency.
  switch (currency) {
    case 0:
      return &pcd->gold;
    case 1:
      return reinterpret_cast<int32_t *>(&pcd->event_currency);
    case 2:
      return &pcd->compost;
    case 3:
      return &pcd->quartz;
    case 4:
      return &pcd->heroic_emblems;
    case 5:
      return &pcd->second_event_currency;
    default:
      return nullptr;
  }
}

// The refusals of a purchase about the held item (class, room, food level); 0 when it may go on.
int32_t held_refusal(uint32_t held, int32_t bought_class, int32_t bought_count, int32_t bought_level) {
  // An empty cursor has nothing to conflict with the purchase.
  if (held == invalid_id) return 0;
  if (item_get_class(held) != bought_class) return 141;
  int32_t count, limit;
  economy_stack_room(held, &count, &limit);
  // The merged amount may reach the limit but not pass it: 18 held with a limit of 20 accepts 2
  // more and refuses 3.
  if (count + bought_count > limit) return 142;
  // The classes are known to be equal by now, so testing the bought class covers the held item
  // too. Food of another level is refused although its class matches.
  if (item_class_is_food(bought_class) && item_from_id(held)->level != bought_level) return 1725;
  return 0;
}

// Whether a sold item can go into the buyback list: a free slot, or an oldest entry that may go.
bool buyback_has_room(const pcd_data *pcd) {
  // Must agree with player_add_buyback_item, which takes the first free slot wherever it is and
  // otherwise gives up entry 0. sell_from relies on this answer before it pays anything.
  for (uint32_t id : pcd->buyback)
    if (id == invalid_id) return true;
  return item_okay_to_trash(pcd->buyback[0]);
}

// Sells the item in a container slot (inventory or ancient bar).
void sell_from(unit *player, pcd_data *pcd, uint32_t *slot, bool ancient) {
  // Selling needs an empty cursor. This case and an empty slot end quietly, without the refusal
  // sound.
  if (pcd->mouse_item_id != invalid_id || *slot == invalid_id) return;
  const uint32_t item = *slot;
  int32_t count = 0, price = 0, percent = 0;
  item_get_gold_amounts(item, &count, &price, &percent);
  // A zero price or percentage makes the item worthless to the vendor. It can still leave the slot
  // for nothing, provided it may be trashed.
  const bool paid = price != 0 && percent != 0;
  // The sale is refused while the buyback list cannot take the item: it never leaves its slot
  // for nowhere.
  if ((!paid && !item_okay_to_trash(item)) || !buyback_has_room(pcd)) {
    channel_play(sound_ui_refuse, 1.0f);
    return;
  }
  int32_t value = 0;
  if (paid) {
    // Integer division rounds down for one item before the count is applied, with a minimum of 1
    // gold each. Price 7 at 25 percent gives 175 / 100 = 1, so three sell for 3; price 3 gives 0,
    // which is raised to 1.
    const int32_t each = price * percent / 100;
    value = (each > 1 ? each : 1) * count;
    player_add_gold(value, true);
  }
  // Records the whole sum just paid, so player_attempt_buyback charges what the sale brought in;
  // an unpaid item comes back for 0.
  item_set_buyback_price(item, value);
  player_add_buyback_item(player, item);
  if (ancient) item_if_ancient_then_reset(item, true);
  *slot = invalid_id;
  player_finished_item_placing(player, true);
  if (!ancient) player_needs_recipe_component_update();
  if (paid) achievement_check_sold(player, count);
  channel_play(paid ? sound_buy : sound_ui_click, 1.0f);
}

}  // namespace

// ---- shared delivery ----------------------------------------------------------------------------

void economy_stack_room(uint32_t item_id, int32_t *count, int32_t *limit) {
  *count = 1;
  *limit = 1;
  // An item without unit, custom data or definition, or whose definition has no positive stack
  // count, keeps the defaults of 1 and 1. held_refusal then sees a full stack, since 1 + 1 exceeds
  // 1.
  unit *item = item_from_id(item_id);
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  const item_definition_data *row = icd ? item_get_definition(item) : nullptr;
  if (!row || row->stack_count <= 0) return;
  *count = icd->stack_count;
  *limit = icd->max_stack;
}

// The world is changed before the placement because the position used is one in the player's
// world.
void economy_drop_at_feet(unit *player, uint32_t item_id) {
  if (item_id == invalid_id) return;
  item_change_worlds(item_id, player->world_id);
  item_place_in_dungeon(item_id, &player->position, false);
}

// Tries three destinations in turn: the stack on the cursor, then the inventory with the cursor
// pointed at the new slot, then the ground at the player's feet. A full inventory therefore does
// not lose an item that has already been paid for.
void economy_deliver_to_cursor(unit *player, uint32_t item_id) {
  const uint32_t held = player_get_mouse_item(player).item_id;
  if (held != invalid_id && items_can_stack_together(item_id, held)) {
    const uint32_t left = items_stack_together(item_id, held, stack_mode_full);
    if (!KVT_ASSERT_TEXT(left == invalid_id, "leftover_id == invalid_id")) economy_drop_at_feet(player, left);
    return;
  }
  if (!player_add_inventory_item(item_id, false, true)) {
    economy_drop_at_feet(player, item_id);
    return;
  }
  player_finished_item_placing(player, true);
  // player_add_inventory_item reports only success, so the slot has to be looked up afterwards.
  // The cursor refers to the item as one taken from that inventory slot.
  const int32_t slot = player_find_inventory_index(player, item_id);
  if (!KVT_ASSERT_TEXT(slot != -1, "index != (int)invalid_id")) return;
  player_set_mouse_item(player, item_id, false, mouse_item_from_inventory, slot);
}

// ---- currencies ---------------------------------------------------------------------------------

void player_add_gold(int32_t amount, bool show) {
  pcd_data *pcd = current_pcd();
  if (!pcd || !KVT_ASSERT(amount >= 0)) return;
  pcd->gold = capped_add(pcd->gold, amount, gold_cap);
  // Shows the amount passed in, even when the cap kept part of it out of the total.
  if (show) floating_number_at_cursor(fdn_gold, amount);
}

int32_t player_get_gold(unit *player) {
  const pcd_data *pcd = current_pcd(player);
  return pcd ? pcd->gold : 0;
}

bool player_attempt_spend_gold(unit *player, int32_t amount) {
  pcd_data *pcd = current_pcd(player);
  if (!pcd || !KVT_ASSERT(amount > 0)) return false;
  // Spending is all or nothing: asking for 60 with 50 in hand plays refusal 140 and leaves the 50
  // untouched, so gold cannot go below zero here.
  if (pcd->gold < amount) {
    inventory_refuse(140);
    return false;
  }
  pcd->gold -= amount;
  return true;
}

int32_t player_get_magic_find_x10() {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd)) return 0;
  const float m = (float)player->stats.luck_rating;
  // Diminishing returns in tenths of a percent, rounded to the nearest: a rating of 100 gives 1000
  // (100.0 percent), 300 gives 1500, and higher ratings approach 2000 without passing it.
  return (int32_t)floorf(2.0f * m / (100.0f + m) * 1000.0f + 0.5f);
}

int32_t player_get_orbs(unit *player) {
  const pcd_data *pcd = current_pcd(player);
  return pcd ? pcd->orbs : 0;
}

int32_t player_can_afford_ancient_rank(int32_t gold_cost, int32_t orb_cost) {
  const pcd_data *pcd = current_pcd();
  if (!pcd || !KVT_ASSERT(gold_cost > 0)) return 0;
  // A mask of what is lacking, not a yes or no: 0 means both costs are covered, 1 too little gold,
  // 2 too few orbs, 3 both.
  return (pcd->gold < gold_cost ? 1 : 0) | (pcd->orbs < orb_cost ? 2 : 0);
}

void player_add_event_currency(int32_t amount, int32_t currency_type) {
  pcd_data *pcd = current_pcd();
  // Type -1 stands for no currency and is ignored quietly. Any other type besides 1 and 5 reaches
  // the assertion at the end and adds nothing.
  if (!pcd || !KVT_ASSERT(amount >= 0) || currency_type == -1) return;
  if (currency_type == 1)
    pcd->event_currency = (uint32_t)capped_add((int32_t)pcd->event_currency, amount, event_currency_cap);
  else if (currency_type == 5)
    pcd->second_event_currency = capped_add(pcd->second_event_currency, amount, event_currency_cap);
  else
    KVT_ASSERT_TEXT(currency_type == -1, "currency_type == invalid_id");
}

int32_t player_get_event_currency(unit *player, int32_t currency_type) {
  const pcd_data *pcd = current_pcd(player);
  if (!pcd) return 0;
  if (currency_type == 5) return pcd->second_event_currency;
  return currency_type == 1 ? (int32_t)pcd->event_currency : 0;
}

void player_add_quartz(int32_t amount, const vector2d *position) {
  unit *player;
  pcd_data *pcd;
  if (!inventory_current(&player, &pcd) || !KVT_ASSERT(amount >= 0) || !KVT_ASSERT(position)) return;
  int32_t type = fdn_quartz;
  // Rolls 0 to 199 out of 1000 double the amount, a chance of about 20 percent. The flag is tested
  // first, so players without it draw no random number. Doubling comes before the cap, and the
  // floating number shows the doubled amount.
  if ((player_get_survival_flags(0) & survival_double_quartz) && KVT_RAND() % 1000 < 200) {
    amount *= 2;
    type = fdn_quartz_doubled;
  }
  pcd->quartz = capped_add(pcd->quartz, amount, quartz_cap);
  floating_damage_number(player->world_id, *position, type, invalid_id, amount);
}

int32_t player_get_quartz(unit *player) {
  const pcd_data *pcd = current_pcd(player);
  return pcd ? pcd->quartz : 0;
}

int32_t player_get_crystal_shards(unit *player) {
  const pcd_data *pcd = current_pcd(player);
  return pcd ? pcd->crystal_shards : 0;
}

void player_add_compost(int32_t amount) {
  pcd_data *pcd = current_pcd();
  if (!pcd || !KVT_ASSERT(amount > 0)) return;
  pcd->compost += amount;
  player_needs_recipe_component_update();
  channel_play(sound_compost, 1.0f);
}

int32_t player_get_compost(unit *player) {
  const pcd_data *pcd = current_pcd(player);
  return pcd ? pcd->compost : 0;
}

void player_add_heroic_emblems(int32_t amount) {
  pcd_data *pcd = current_pcd();
  if (!pcd || !KVT_ASSERT(amount >= 0)) return;
  pcd->heroic_emblems += amount;
}

int32_t player_get_heroic_emblems(unit *player) {
  const pcd_data *pcd = current_pcd(player);
  return pcd ? pcd->heroic_emblems : 0;
}

// ---- vendor trades ------------------------------------------------------------------------------

uint32_t *player_get_vendor_items_list(int32_t vendor_inventory) {
  pcd_data *pcd = current_pcd();
  if (!pcd || !KVT_ASSERT(vendor_inventory >= 0 && vendor_inventory < num_vendor_inventories)) return nullptr;
  // All lists lie back to back in one array, so list 2 starts at 2 * vendor_items_per_list. The
  // pointer leads into the player's record: writes through it change the stock, and only
  // vendor_items_per_list entries belong to this list.
  return &pcd->vendor_items[vendor_inventory * vendor_items_per_list];
}

// Returns the id that remains with the vendor: the same id after a refusal or when part of a stack
// is left, invalid_id when the single item was sold.
uint32_t player_attempt_buying(uint32_t item_id, int32_t currency) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(item_id != invalid_id) || !inventory_current(&player, &pcd)) return item_id;
  unit *item = item_from_id(item_id);
  if (!KVT_ASSERT(item)) return item_id;
  // Only the six vendor currencies have a field that pays: any other type is refused, not free.
  int32_t *field = paying_field(pcd, currency);
  if (!KVT_ASSERT(field)) return item_id;
  int32_t item_class = -1, count = 1, limit = 1, price = 0;
  item_get_currency_class_stack_cost(item_id, currency, &item_class, &count, &limit, &price);
  // The first refusal found wins, in the order money, inventory room, held item. Nothing is
  // changed until all three have passed.
  int32_t refusal = (uint32_t)*field < (uint32_t)price ? 140 : 0;
  if (!refusal && !player_has_inventory_space(item_class, 0)) refusal = 138;
  if (!refusal) refusal = held_refusal(pcd->mouse_item_id, item_class, count, item->level);
  if (refusal) {
    inventory_refuse(refusal);
    return item_id;
  }
  *field -= price;
  channel_play(sound_buy, 1.0f);
  uint32_t bought = item_id, stays = invalid_id;
  // One unit is sold at a time. The split-off unit goes to the player under its own id, while the
  // original id keeps the rest of the stack.
  if (count >= 2) {
    bought = item_split_by_one(item_id);
    stays = item_id;
  }
  economy_deliver_to_cursor(player, bought);
  player_needs_recipe_component_update();
  return stays;
}

void player_attempt_selling(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0 && slot < num_inventory_slots) || !inventory_current(&player, &pcd)) return;
  sell_from(player, pcd, &pcd->inventory[slot], false);
}

void player_attempt_ancient_selling(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0 && slot < num_ancient_bar_slots) || !inventory_current(&player, &pcd)) return;
  sell_from(player, pcd, &pcd->ancient_bar[slot], true);
}

bool player_add_buyback_item(unit *player, uint32_t item_id) {
  pcd_data *pcd = current_pcd(player);
  if (!pcd || !KVT_ASSERT(item_id != invalid_id)) return false;
  item_if_ancient_then_reset(item_id, false);
  // Buying back can leave a gap in the middle of the list, so the first free slot is not
  // necessarily the last one.
  for (uint32_t &slot : pcd->buyback) {
    if (slot != invalid_id) continue;
    slot = item_id;
    return true;
  }
  if (!KVT_ASSERT_TEXT(item_okay_to_trash(pcd->buyback[0]), "item_okay_to_trash( top_item->id )")) return false;
  // Entry 0 must be trashed before the shift overwrites its id. A full list a b c d e f that
  // receives g becomes b c d e f g.
  item_try_trash(pcd->buyback[0], stack_mode_none, false);
  for (int32_t i = 0; i + 1 < num_buyback_slots; i++) pcd->buyback[i] = pcd->buyback[i + 1];
  pcd->buyback[num_buyback_slots - 1] = item_id;
  return true;
}

void player_attempt_buyback(int32_t slot) {
  unit *player;
  pcd_data *pcd;
  if (!KVT_ASSERT(slot >= 0 && slot < num_buyback_slots) || !inventory_current(&player, &pcd)) return;
  const uint32_t item_id = pcd->buyback[slot];
  unit *item = item_id != invalid_id ? item_from_id(item_id) : nullptr;
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  // Covers an empty slot as well as an id that no longer yields an item with custom data.
  if (!icd) return;
  const int32_t price = icd->buyback_price;
  int32_t refusal = pcd->gold < price ? 140 : 0;
  if (!refusal && !player_has_inventory_space(item->unit_class, 0)) refusal = 138;
  // The cursor must be free because the bought item ends up on it; unlike a purchase, no merging
  // with a held stack is tried.
  if (!refusal && pcd->mouse_item_id != invalid_id) refusal = 1116;
  if (refusal) {
    inventory_refuse(refusal);
    return;
  }
  // Gold and the list entry change only after the inventory has taken the item. If that fails, the
  // player keeps the gold and the item can still be bought back.
  if (!KVT_ASSERT(player_add_inventory_item(item_id, false, true))) return;
  pcd->gold -= price;
  pcd->buyback[slot] = invalid_id;
  player_finished_item_placing(player, true);
  const int32_t index = player_find_inventory_index(player, item_id);
  if (KVT_ASSERT_TEXT(index != -1, "index != (int)invalid_id"))
    player_set_mouse_item(player, item_id, false, mouse_item_from_inventory, index);
}

// ---- the scream ---------------------------------------------------------------------------------

namespace {
constexpr int32_t scream_buff = 16, scream_missile = 44;
constexpr int32_t scream_damage[9] = {5, 10, 20, 30, 40, 50, 60, 70, 80};

}  // namespace

// Fires four missiles from the player, with damage set by the rank of the scream buff, which must
// be active.
void player_trigger_scream(unit *player) {
  if (!current_pcd(player) ||
      !KVT_ASSERT_TEXT(unit_find_buffdebuff_type(player, scream_buff) != invalid_id, "buff_id != invalid_id"))
    return;
  int32_t rank = unit_find_buffdebuff_rank(player, scream_buff);
  // Keeps the index inside the nine entries of scream_damage; a negative rank counts as 0 and
  // anything above 8 as 8.
  rank = rank < 0 ? 0 : rank > 8 ? 8 : rank;
  // Works on a copy, so the damage, type and flags set below reach the missiles without altering
  // the player's own stats.
  unit_stats stats = player->stats;
  stats.min_damage = stats.max_damage = scream_damage[rank];
  stats.damage_type = 1;
  stats.weapon_flags = 32;
  player_calculate_min_max_damage(player, &stats.min_damage, &stats.max_damage, 1);
  const vector2d origin{player->position.x, player->position.y - player->height / 2};
  for (int32_t i = 0; i < 4; i++) {
    // Each missile picks its side independently with even odds, so all four may fly the same way.
    const float dx = KVT_RAND() % 100 >= 50 ? 1.0f : -1.0f;
    const float fraction = (float)(KVT_RAND() % 10000) / 10000.0f;
    // Spreads the vertical part from about -0.7 to just under 0.7: a fraction of 0 gives -0.7, 0.5
    // gives about 0. The horizontal part stays at full length, so the vector is not of unit
    // length.
    const vector2d direction{dx, (float)(fraction * 1.4 - 0.69999999)};
    missile_add(player, &stats, &origin, &direction, scream_missile);
  }
  if (config.screen_shake) screen_shake(0.25f, 30, 1.0f / 120.0f);
}
