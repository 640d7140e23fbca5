// Vendors' stock: the nine stock lists of the current client's player record, their refreshes
// (at a vendor's spawn when its list is empty, every game day, and on an NPC's request), and a
// purchase from a list. Stock items are ordinary items that lie nowhere until bought. Every local
// player has lists of its own: the spawn fill and the day's refresh serve the clients one by one
// in client order.
#include "monsters/g_npcs_vendors.h"

#include <iterator>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "game/g_save_load.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/g_items_save.h"
#include "monsters/g_npcs.h"
#include "monsters/npcs_local.h"
#include "player/g_player.h"
#include "player/g_player_clock.h"
#include "player/g_player_gold.h"
#include "player/g_player_inventory.h"
#include "player/g_player_recipes.h"
#include "player/g_player_survival.h"
#include "player/player_defs.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_vendor.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

namespace {

constexpr int32_t num_currency_types = 6;
constexpr int32_t stock_item_level = 3;

// clang-format off
constexpr int32_t general_potions[]   = {61, 74, 64, 70, 72, 66, 68, 59, 53};
constexpr int32_t hats[]              = {140, 141, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 142,
                                         153, 156, 155, 154, 651, 652};
constexpr int32_t pets[]              = {329, 330, 331, 332, 333, 334, 335, 336, 337, 338, 695};
constexpr int32_t halloween_masks[]   = {534, 535, 536, 876, 877, 878};
constexpr int32_t halloween_others[]  = {879, 880, 881, 882, 883, 884, 885, 886, 887, 537, 538, 543};
constexpr int32_t holiday_first[]     = {595, 596, 597, 998};
constexpr int32_t holiday_second[]    = {594, 995};
constexpr int32_t holiday_third[]     = {996, 997};
constexpr int32_t runewords[]         = {309, 310, 311, 312, 313, 314, 315, 316, 317, 318};
constexpr int32_t runeword_others[]   = {684, 685, 686, 687, 688};
struct bank_upgrade {
  uint32_t flag;
  int32_t item_class;
};
// The order matters: refresh_general_vendor offers only the first entry whose flag the player
// lacks. With flags 0x11, items 610 and 339 are passed over and 340 is stocked.
constexpr bank_upgrade bank_upgrades[] = {
  {0x10, 610}, {0x1, 339}, {0x2, 340}, {0x4, 341}, {0x8, 342},
  {0x20, 611}, {0x40, 973}, {0x80, 974}, {0x100, 975}, {0x200, 976},
};
// clang-format on
constexpr int32_t badlands_first = item_class_misc_813, badlands_count = 25, badlands_class_item = item_class_misc_840;
constexpr int32_t num_character_classes = 8;

// The stock list being filled and its next free entry; a full list takes nothing more.
struct stock_fill {
  uint32_t world_id;
  uint32_t *list;
  int32_t next = 0;
  void put(uint32_t id) {
    // An item that finds the list full is deleted, since no entry would hold its id and a later
    // refresh could not find it.
    if (!KVT_ASSERT_TEXT(next < vendor_items_per_list, "index < max_vendor_items")) {
      if (id != invalid_id) item_id_delete(id);
      return;
    }
    list[next++] = id;
  }
  void add(int32_t item_class, int32_t second_level = 0, int32_t count = 1) {
    put(item_new(world_id, item_class, stock_item_level, second_level, count, 0));
  }
  template <size_t N>
  void pick(const int32_t (&pool)[N], int32_t count) {
    // The picks are written straight into the list from next on; next then has to move past them,
    // or the following add would overwrite the first pick.
    vendor_pick_items(world_id, list, next, count, pool, (int32_t)N);
    next += count;
  }
};

unit *current_player_quiet() {
  if (!game_globals.client || game_globals.client->player_id == invalid_id) return nullptr;
  return unit_from_id(game_globals.client->player_id);
}

bool player_uses_account_town() { return game_globals.client && game_globals.client->account_town != -1; }

bool runeword_vendor_exists() {
  for (unit *u = npc_list; u; u = u->type_next)
    if (u->unit_class == npc_class_runeword_vendor) return true;
  return false;
}

// The list of a vendor class with every entry emptied; null when there is none.
uint32_t *cleared_list(int32_t npc_class) {
  const int32_t index = npc_get_vendor_inv_index(npc_class);
  uint32_t *list = index < 0 ? nullptr : player_get_vendor_items_list(index);
  if (!list) return nullptr;
  // Only the ids are overwritten; no item is deleted. The caller must have dealt with the old
  // stock first, as force_refresh_vendor does by deleting it and npc_fill_empty_stock by checking
  // that there is none.
  for (int32_t i = 0; i < vendor_items_per_list; i++) list[i] = invalid_id;
  return list;
}

// Sets the title and empties the list; null when the refresh has nothing to fill.
uint32_t *refresh_start(npc_custom_data *ncd, int32_t npc_class, int32_t title) {
  if (!KVT_ASSERT_TEXT(ncd, "ncd")) return nullptr;
  ncd->vendor_title_id = title;
  return cleared_list(npc_class);
}

// These cases must match npc_class_has_stock: a class listed there but not here would have its old
// stock deleted and get nothing in return.
void run_refresh(int32_t npc_class, uint32_t world_id, npc_custom_data *ncd) {
  switch (npc_class) {
    case npc_class_general_vendor:
      refresh_general_vendor(world_id, ncd);
      break;
    case npc_class_wizard_vendor:
      refresh_wizard_vendor(world_id, ncd);
      break;
    case npc_class_hat_vendor:
      refresh_hat_vendor(world_id, ncd);
      break;
    case npc_class_pet_vendor:
      refresh_pet_vendor(world_id, ncd);
      break;
    case npc_class_halloween_vendor:
      refresh_halloween_vendor(world_id, ncd);
      break;
    case npc_class_holiday_vendor:
      refresh_holiday_vendor(world_id, ncd);
      break;
    case npc_class_runeword_vendor:
      refresh_runeword_vendor(world_id, ncd);
      break;
    case npc_class_badlands_vendor:
      refresh_badlands_runeword_vendor(world_id, ncd);
      break;
    case npc_class_emblem_vendor:
      refresh_emblem_vendor(world_id, ncd);
      break;
    default:
      break;
  }
}

// Runs fn once for every client slot with a player, in slot order, each made current.
template <typename Fn>
void for_each_player_client(Fn fn) {
  for (client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    // The scope lasts to the end of the loop body, so the player and list lookups inside fn refer
    // to this slot's client. A return inside fn ends only this client's turn, not the loop.
    client_scope scope(&c);
    fn();
  }
}

}  // namespace

// Asked before npc_get_vendor_inv_index, which reports classes without a list. Each class named
// here needs a list number there and a case in run_refresh.
bool npc_class_has_stock(int32_t c) {
  switch (c) {
    case npc_class_general_vendor:
    case npc_class_wizard_vendor:
    case npc_class_hat_vendor:
    case npc_class_pet_vendor:
    case npc_class_halloween_vendor:
    case npc_class_holiday_vendor:
    case npc_class_runeword_vendor:
    case npc_class_emblem_vendor:
    case npc_class_badlands_vendor:
      return true;
    default:
      return false;
  }
}

// The class is the place in the table and the value is the list number. The last two are not in
// class order: class 19 has list 8 and class 20 has list 7. A class outside the table, or one
// marked -1, is reported and gives -1.
int32_t npc_get_vendor_inv_index(int32_t npc_class) {
  // clang-format off
  constexpr int32_t lists[] = {-1, -1, 0, -1, 1, 2, -1, 3, -1, -1, 4, -1, 5, -1, -1, -1, -1, -1, 6, 8, 7};
  // clang-format on
  const int32_t index = npc_class >= 0 && npc_class < (int32_t)std::size(lists) ? lists[npc_class] : -1;
  KVT_ASSERT_TEXT(index != -1, "vendor_index != -1");
  return index;
}

void vendor_set_item_player_ids(uint32_t *list) {
  if (!KVT_ASSERT_TEXT(list, "id_list")) return;
  unit *player = current_player_quiet();
  // Without a current player the items get invalid_id as their owner. The whole list is marked in
  // one go, so the refreshes call this last, after their items are in.
  const uint32_t owner = KVT_ASSERT_TEXT(player, "game_globals.client") ? player->id : invalid_id;
  for (int32_t i = 0; i < vendor_items_per_list; i++) item_set_player_id(list[i], owner);
}

uint32_t picker_craft(uint32_t world_id) {
  // An empty picker would make the modulo below divide by zero, so the result is invalid_id
  // instead.
  if (!KVT_ASSERT_TEXT(picker_current_size() > 0, "picker_current_size() > 0")) return invalid_id;
  const int32_t item_class = picker_entries[KVT_RAND() % picker_size];
  // A drawn class leaves the picker, so one round of picks does not offer it twice.
  picker_remove_value(item_class);
  return item_new(world_id, item_class, stock_item_level, 0, 1, 0);
}

void vendor_pick_items(uint32_t world_id, uint32_t *list, int32_t first, int32_t count, const int32_t *pool,
                       int32_t pool_size) {
  if (!KVT_ASSERT_TEXT(list, "id_list") || !KVT_ASSERT_TEXT(pool || pool_size == 0, "pool")) return;
  if (!KVT_ASSERT_TEXT(first >= 0 && count >= 0 && first + count <= vendor_items_per_list, "index < max_vendor_items"))
    return;
  // The picker is shared, so whatever an earlier fill left in it is dropped before this pool goes
  // in. If count exceeds the pool, the surplus entries get invalid_id from picker_craft.
  picker_size = 0;
  for (int32_t i = 0; i < pool_size; i++) picker_add(pool[i]);
  for (int32_t i = 0; i < count; i++) list[first + i] = picker_craft(world_id);
}

void refresh_general_vendor(uint32_t world_id, npc_custom_data *ncd) {
  uint32_t *list = refresh_start(ncd, npc_class_general_vendor, 1094);
  if (!list) return;
  stock_fill s{world_id, list};
  const int32_t rank = player_get_survival_rank();
  // The draw runs from 0 to 99, so 0 to 9 is a one-in-ten chance of an extra potion entry with a
  // count of 1 to 3.
  if (KVT_RAND() % 100 <= 9) {
    const int32_t potion = general_potions[KVT_RAND() % (int32_t)std::size(general_potions)];
    const int32_t count = KVT_RAND() % 3 + 1;
    s.add(potion, rank, count);
  }
  unit *player = current_player_quiet();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  s.add(item_health_potion_class_for_ilevel(player_get_level()), rank, 5);
  s.add(92, 0, 20);
  s.add(1, 0, 100);
  s.add(2, 0, 100);
  const uint32_t bank_flags = player_get_bank_flags();
  for (const bank_upgrade &b : bank_upgrades)
    if (!(bank_flags & b.flag)) {
      s.add(b.item_class);
      break;
    }
  if (game_style == 3 || game_style == 4) {
    if (!ui_has_unlocked_recipes(player, 134)) s.add(529);
    s.add(634);
    s.add(890);
    s.add(633);
    if (!player_has_unlocked_recipe(player, 258)) s.add(673);
    if (!player_has_unlocked_recipe(player, 263)) s.add(872);
  }
  // Item 672 is on sale only while no runeword vendor stands in npc_list. With everything else
  // offered too, it is the 13th entry of the list.
  if (!runeword_vendor_exists()) s.add(672);
  vendor_set_item_player_ids(list);
}

void refresh_wizard_vendor(uint32_t world_id, npc_custom_data *ncd) {
  uint32_t *list = refresh_start(ncd, npc_class_wizard_vendor, 1099);
  if (!list) return;
  stock_fill s{world_id, list};
  s.add(284);
  if (KVT_ASSERT_TEXT(current_player_quiet(), "player")) {
    const int32_t level = player_get_level();
    // The thresholds add up rather than replace one another: level 60 brings 285, 286 and three
    // separate entries of 891, but not 609.
    if (level >= 25) s.add(285);
    if (level >= 55) s.add(286);
    if (level >= 80) s.add(609);
    if (level >= 25)
      for (int32_t i = 0; i < 3; i++) s.add(891);
  }
  s.add(627);
  if (!player_uses_account_town() && game_town_file_okay()) s.add(804);
  vendor_set_item_player_ids(list);
}

void refresh_hat_vendor(uint32_t world_id, npc_custom_data *ncd) {
  uint32_t *list = refresh_start(ncd, npc_class_hat_vendor, 1101);
  if (!list) return;
  stock_fill s{world_id, list};
  // Two to four hats: a draw of 7 gives 7 % 3 + 2 = 3. The picker keeps them all different.
  const int32_t d = KVT_RAND();
  s.pick(hats, d % 3 + 2);
  vendor_set_item_player_ids(list);
}

void refresh_pet_vendor(uint32_t world_id, npc_custom_data *ncd) {
  uint32_t *list = refresh_start(ncd, npc_class_pet_vendor, 1103);
  if (!list) return;
  stock_fill s{world_id, list};
  const int32_t d = KVT_RAND();
  s.pick(pets, d % 3 + 2);
  vendor_set_item_player_ids(list);
}

void refresh_halloween_vendor(uint32_t world_id, npc_custom_data *ncd) {
  uint32_t *list = refresh_start(ncd, npc_class_halloween_vendor, 1825);
  if (!list) return;
  stock_fill s{world_id, list};
  // Each pick loads the picker afresh from its own pool, so the split of three masks and seven
  // others is fixed; with the five constant goods that makes 15 entries.
  s.pick(halloween_masks, 3);
  s.pick(halloween_others, 7);
  for (int32_t c : {540, 541, 875, 1015, 1016}) s.add(c);
  vendor_set_item_player_ids(list);
}

void refresh_holiday_vendor(uint32_t world_id, npc_custom_data *ncd) {
  uint32_t *list = refresh_start(ncd, npc_class_holiday_vendor, 1993);
  if (!list) return;
  stock_fill s{world_id, list};
  s.pick(holiday_first, 2);
  for (int32_t c : {591, 592, 593}) s.add(c);
  s.pick(holiday_second, 1);
  s.pick(holiday_third, 1);
  for (int32_t c : {602, 603, 604, 605, 608}) s.add(c);
  // Each of these entries holds three of its item. The whole list is 2 + 3 + 1 + 1 + 5 + 3 = 15
  // entries.
  for (int32_t c : {607, 988, 994}) s.add(c, 0, 3);
  vendor_set_item_player_ids(list);
}

void refresh_runeword_vendor(uint32_t world_id, npc_custom_data *ncd) {
  uint32_t *list = refresh_start(ncd, npc_class_runeword_vendor, 3090);
  if (!list) return;
  stock_fill s{world_id, list};
  s.pick(runewords, 5);
  s.pick(runeword_others, 3);
  s.add(683);
  vendor_set_item_player_ids(list);
}

void refresh_badlands_runeword_vendor(uint32_t world_id, npc_custom_data *ncd) {
  uint32_t *list = refresh_start(ncd, npc_class_badlands_vendor, 3278);
  if (!list) return;
  stock_fill s{world_id, list};
  int32_t pool[badlands_count];
  for (int32_t i = 0; i < badlands_count; i++) pool[i] = badlands_first + i;
  s.pick(pool, 10);
  unit *player = current_player_quiet();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const int32_t character_class = player->unit_class;
  if (!KVT_ASSERT_TEXT(character_class >= 0 && character_class < num_character_classes, "item_class != -1")) return;
  // The item follows the player's character class: class 3 gets badlands_class_item + 3. The range
  // check above keeps the offset between 0 and 7.
  s.add(badlands_class_item + character_class);
  vendor_set_item_player_ids(list);
}

void refresh_emblem_vendor(uint32_t world_id, npc_custom_data *ncd) {
  uint32_t *list = refresh_start(ncd, npc_class_emblem_vendor, 3275);
  if (!list) return;
  stock_fill s{world_id, list};
  for (int32_t c : {1015, 1016, 1019}) s.add(c);
  // The 5 is the second level, not a count; the count stays 1.
  s.add(889, 5);
  vendor_set_item_player_ids(list);
}

void force_refresh_vendor(unit *npc) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd) return;
  // This class has no stock list, so it is handled before the stock test below, which would return
  // without touching its timer.
  if (npc->unit_class == npc_class_hublen) {
    respawn_mushroom_timer(npc);
    return;
  }
  if (!npc_class_has_stock(npc->unit_class)) return;
  uint32_t *list = player_get_vendor_items_list(npc_get_vendor_inv_index(npc->unit_class));
  if (!list) return;
  for (int32_t i = 0; i < vendor_items_per_list; i++)
    if (list[i] != invalid_id) {
      // The old item is deleted here because the refresh that follows only overwrites ids;
      // emptying the entry as well leaves no id of a deleted item behind.
      item_id_delete(list[i]);
      list[i] = invalid_id;
    }
  run_refresh(npc->unit_class, npc->world_id, ncd);
}

void npc_refresh_stock_every_client(unit *npc) {
  // The request belongs to the NPC but the stock lists belong to the players, so one request
  // renews the list of every client with a player.
  for_each_player_client([&] { force_refresh_vendor(npc); });
}

void npc_fill_empty_stock(unit *npc) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd || !npc_class_has_stock(npc->unit_class)) return;
  for_each_player_client([&] {
    const uint32_t *list = player_get_vendor_items_list(npc_get_vendor_inv_index(npc->unit_class));
    if (!list) return;
    // One remaining item is enough to keep the list: only a wholly empty one is filled, so a
    // vendor's spawn does not replace stock the player already has. The return skips just this
    // client.
    for (int32_t i = 0; i < vendor_items_per_list; i++)
      if (list[i] != invalid_id) return;
    run_refresh(npc->unit_class, npc->world_id, ncd);
  });
}

void npcs_refresh_stock_daily() {
  for_each_player_client([] {
    // While the vendor window is shown the refresh waits and the player's flag stays set, so the
    // items on show are not deleted under it; a later step tries again.
    if (!player_get_vendor_refresh() || ui_vendor_is_shown()) return;
    for (unit *npc = npc_list; npc; npc = npc->type_next) force_refresh_vendor(npc);
    player_set_vendor_refresh(false);
  });
}

// The list searched is the current client's, so the buyer's client must be the current one when
// this is called.
void npc_buy_vendor_item(uint32_t npc_id, int32_t index) {
  if (!KVT_ASSERT_TEXT(npc_id != invalid_id, "npc_id != invalid_id")) return;
  unit *npc = unit_from_id(npc_id);
  if (!KVT_ASSERT_TEXT(npc, "npc")) return;
  if (!KVT_ASSERT_TEXT(npc->unit_type == unit_type_npc, "npc->unit_type == unit_type_npc")) return;
  npc_custom_data *ncd = reinterpret_cast<npc_custom_data *>(npc->custom_data);
  if (!KVT_ASSERT_TEXT(ncd->is_vendor, "ncd->is_vendor")) return;
  if (ncd->npc_flags & npc_flag_hidden) return;  // gone for the night invasion: it does not trade
  if (!KVT_ASSERT_TEXT(ncd->vendor_type != vendor_type_none, "ncd->vendor_type != vendor_type_none")) return;
  if (!KVT_ASSERT_TEXT(index >= 0, "index >= 0")) return;
  if (!KVT_ASSERT_TEXT(index < vendor_items_per_list, "index < max_vendor_items")) return;
  // The stock test comes first so that a class without a list is reported once, below, and not
  // also by npc_get_vendor_inv_index.
  const int32_t vendor_index = npc_class_has_stock(npc->unit_class) ? npc_get_vendor_inv_index(npc->unit_class) : -1;
  if (!KVT_ASSERT_TEXT(vendor_index >= 0, "vendor_index >= 0")) return;
  uint32_t *list = player_get_vendor_items_list(vendor_index);
  if (!KVT_ASSERT_TEXT(list, "id_list")) return;
  if (list[index] == invalid_id) return;
  // A currency kind outside the six (a damaged record) buys nothing.
  if (!KVT_ASSERT_TEXT(ncd->vendor_type >= 0 && ncd->vendor_type < num_currency_types, "currency_type != -1")) return;
  // vendor_type is passed on as the currency kind. Whatever id the purchase returns takes the
  // entry's place, so the list follows its result.
  list[index] = player_attempt_buying(list[index], ncd->vendor_type);
}
