// Ancient items: what using one does by class, its cooldown length by class, rank and tree, the
// state of cooldown_ticks (ready, cooling, active -1), the resets and the restore after a load.
// Ranks and tree nodes are bought here too, and a respec gives their gold back.
//
// Every table indexed by a rank or a tree byte checks the index first: an item record out of range
// (from a file or the other machine) is reported and its entry counts as nothing.
#include "items/g_items_ancient.h"

#include <iterator>

#include "core/ec_assert.h"
#include "generated/kvt_ids.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "player/g_player_create.h"
#include "player/g_player_death.h"
#include "player/g_player_forms.h"
#include "player/g_player_gold.h"
#include "player/g_player_skills.h"
#include "player/g_player_step.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_messages.h"
#include "units/g_buffdebuff.h"

namespace {

constexpr uint32_t sound_ancient_heal = sound_dig_dirt, sound_rank = sound_unequip;
constexpr uint32_t colour_red = 0xFFFF0000u;
constexpr int32_t string_no_landing = string_id_msg_no_landing, string_no_dash = string_id_msg_cannot_dash,
                  string_level_low = string_id_msg_level_too_low;
constexpr int32_t active = -1;                      // cooldown_ticks of an ancient whose effect is on
constexpr uint32_t player_flag_whirlwind = 0x4000;  // unit flags of a whirlwinding player
constexpr int32_t vial_off_cooldown = 60;

// Gold from rank r to r + 1.
constexpr int32_t rank_costs[max_ancient_ranks] = {500, 5000, 50000, 100000, 150000, 250000, 350000, 500000, 0};
// Healing of the ancient seal by rank.
constexpr int32_t seal_heal[max_ancient_ranks] = {600, 2000, 4500, 7800, 12500, 18000, 25000, 32000, 40000};
// Cooldowns in seconds by rank or tree byte.
constexpr int32_t translocate_tree_secs[] = {10, 7, 5, 3, 1};    // 267, tree byte 0
// The index is a byte of the item's tree, not its rank. Node 1 at value 2 gives 6 seconds, or 360
// steps.
constexpr int32_t firestorm_tree_secs[] = {10, 8, 6, 4};         // 268, tree byte 1
constexpr int32_t amulet_secs[] = {10, 8, 6, 4, 4, 4, 4, 4, 4};  // 270
// Nine entries, one for each rank 0..8, so a rank that passes rank_in_range has an entry. Rank 8
// gives 40 seconds, or 2400 steps.
constexpr int32_t holy_gloves_secs[] = {240, 210, 180, 150, 120, 90, 60, 50, 40};
// From rank 5 the length is 0. A dash that succeeds then leaves the item ready at once, and
// item_use_ancient returns false although player_dash acted.
constexpr int32_t dash_secs[] = {10, 7, 5, 3, 1, 0, 0, 0, 0};        // 581
constexpr int32_t translocate_secs[] = {10, 8, 6, 4, 1};             // 654
constexpr int32_t firestorm_secs[] = {10, 10, 8, 8, 6, 6, 4, 4, 4};  // 655
// Only ranks 0..4 have an entry here and in translocate_secs, so both are read through
// seconds_capped. The nine-entry tables go through seconds or entry.
constexpr int32_t second_dash_secs[] = {10, 7, 5, 3, 1};             // 658

// A class paired with a length in steps, at 60 steps to the second: 300 stands for 5 seconds.
struct class_value {
  int32_t item_class, value;
};
// The classes of fixed cooldown lengths (steps).
constexpr class_value fixed_cooldowns[] = {
    {250, 300}, {252, 900}, {678, 900}, {254, 1800}, {275, 1800}, {257, 18000}, {274, 600}, {452, 600}, {460, 600},
    {461, 600}, {534, 600}, {659, 600}, {660, 600},  {676, 600},  {463, 480},   {657, 480}, {662, 480}, {546, 180},
};
// Classes a right click on the ancient bar leaves alone (used by key only, or at the cursor).
constexpr int32_t key_only_classes[] = {269, 274, 366, 546, 655, 657, 662, 581, 654, 658};

// N is deduced from the array argument, so a class added to a list is searched without a separate
// count to keep in step.
template <size_t N>
constexpr bool listed(const int32_t (&list)[N], int32_t item_class) {
  for (int32_t c : list)
    if (c == item_class) return true;
  return false;
}

// Returns a pointer into the caller's table, or null when the class is not there. The first match
// wins, so a class entered twice would only ever use its first value.
template <size_t N>
constexpr const class_value *find_class(const class_value (&list)[N], int32_t item_class) {
  for (const class_value &e : list)
    if (e.item_class == item_class) return &e;
  return nullptr;
}

// The entry of a table at an index from an item record; false (reported) outside the table.
template <size_t N>
bool entry(const int32_t (&table)[N], int32_t index, int32_t *value) {
  // The sign is tested before the cast, because a negative index cast to size_t would become a
  // huge number. On failure *value is not written, so a caller must set its own default first.
  if (!KVT_ASSERT_TEXT(index >= 0 && (size_t)index < N, "index < table size")) return false;
  *value = table[index];
  return true;
}

// 60 x the entry, 0 when the index is out of range.
template <size_t N>
int32_t seconds(const int32_t (&table)[N], int32_t index) {
  // The default of 0 is what a bad index leaves, which makes the item ready at once. An entry of 7
  // gives 420 steps.
  int32_t secs = 0;
  return entry(table, index, &secs) ? 60 * secs : 0;
}

// The five-entry tables serve ranks 0..4; higher ranks (the items table allows up to 8) keep the
// last entry.
template <size_t N>
int32_t seconds_capped(const int32_t (&table)[N], int32_t rank) {
  // Rank 6 with a table of five is reported and becomes index 4, so translocate_secs gives 1
  // second, or 60 steps. A negative rank or one of 9 and more is not clamped: it reaches entry
  // unchanged, is reported there and gives 0.
  if (rank < max_ancient_ranks && !KVT_ASSERT_TEXT(rank < (int32_t)N, "rank < table size")) rank = (int32_t)N - 1;
  return seconds(table, rank);
}

// Callers index nine-entry tables directly after this check, so those tables must keep
// max_ancient_ranks entries.
bool rank_in_range(int32_t rank) {
  return KVT_ASSERT_TEXT(rank >= 0 && rank < max_ancient_ranks, "rank < max_ancient_ranks");
}

// The item's record and row when it is an item unit of an ancient class; false (reported) else.
bool ancient_parts(unit *item, item_custom_data **icd, const item_definition_data **row) {
  // The null test has to come before unit_type is read. The out parameters may already be filled
  // when the last check fails, so callers may use them only after a true result.
  if (!KVT_ASSERT(item) || !KVT_ASSERT(item->unit_type == unit_type_item)) return false;
  if (!item_get_parts(item, icd, row)) return false;
  return KVT_ASSERT_TEXT((*row)->is_ancient, "is_ancient");
}

// The parts of an item id without asserting the ancient flag; false (reported) for a bad id.
bool id_parts(uint32_t item_id, unit **item, item_custom_data **icd, const item_definition_data **row) {
  // invalid_id is reported here, so callers for which it is an ordinary input test for it before
  // calling. *item is not written in that case.
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "item_id != invalid_id")) return false;
  *item = item_from_id(item_id);
  // An id that names no item stops at the null test, before item_get_parts is given the pointer.
  return *item && item_get_parts(*item, icd, row);
}

void refuse(int32_t string_id) {
  ui_message_add_id(string_id, colour_red, 0);
  channel_play(sound_ui_refuse, 1.0f);
}

// The buff value of a toggle or form: the rank of an upgradeable ancient, else its stack count.
int32_t buff_value(const unit *item, const item_custom_data *icd) {
  // The value is read when the buff is added. A later change of rank does not reach a running
  // buff, which is why the rank and tree purchases reset an active item.
  return icd->can_upgrade ? item->stats.rank : icd->stack_count;
}

// Removes the player's newest buff of a type; false when it has none.
bool remove_buff(unit *player, int32_t type) {
  // Takes off a single entry per call. A caller that wants every buff of the type gone must repeat
  // it until it returns false, as item_if_ancient_then_load_init does.
  const uint32_t index = unit_find_buffdebuff_type(player, type);
  if (index == invalid_id) return false;
  unit_remove_buffdebuff(player, index, true);
  return true;
}

int32_t use_ancient_wisp(unit *item, unit *player) {
  item_custom_data *icd = item_get_custom_data(item);
  // A second use while the form is on ends it and starts the cooldown. A positive cooldown_ticks
  // does not get here through item_use_ancient, which turns it away first.
  if (icd->cooldown_ticks == active) {
    player_break_wisp(player);
    return ancient_get_cooldown_max(item);
  }
  player_cure_all_status(100);
  if (player_can_ancient_item(player)) {
    unit_buffdebuff_add(player, buff_ancient_wisp, item->stats.rank, invalid_id);
    player_update_look(player);
  }
  return active;
}

int32_t use_ancient_bat(unit *item, unit *player) {
  item_custom_data *icd = item_get_custom_data(item);
  // Same pattern as the wisp: using the item while it is active ends the form and answers the
  // class's length, which is 600 steps for class 534.
  if (icd->cooldown_ticks == active) {
    player_break_bat(player);
    return ancient_get_cooldown_max(item);
  }
  if (player_can_ancient_item(player)) {
    unit_buffdebuff_add(player, buff_ancient_bat, 0, invalid_id);
    player_update_look(player);
  }
  return active;
}

void use_ancient_holy_gloves(unit *item, unit *player) {
  if (!KVT_ASSERT_TEXT(item->stats.rank >= 0, "rank >= 0")) return;
  player_cure_all_status(100);
  // Heals by the full maximum rather than by the missing part, so no current hit points need to be
  // read. The bar is refreshed after the cure and the heal so that it shows the result of both.
  player_heal_amount(player_get_max_hit_points(player));
  player_refresh_hp_bar();
  channel_play(sound_ancient_heal, 1.0f);
  unit_buffdebuff_add(player, buff_ancient_holy_gloves, 0, invalid_id);
}

int32_t toggle_soul_jar(unit *item, unit *player) {
  item_custom_data *icd = item_get_custom_data(item);
  // Going on hands the buff the item's rank and id, and the active state tells the next use to go
  // the other way.
  if (icd->cooldown_ticks != active) {
    unit_buffdebuff_add(player, buff_ancient_soul_jar, item->stats.rank, item->id);
    return active;
  }
  // Switching off removes two buffs. Type 38 has to be there and its absence is reported, while a
  // missing 39 is accepted. The removal runs inside the check, so the macro has to evaluate its
  // condition in every build.
  KVT_ASSERT_TEXT(remove_buff(player, 38), "soul jar buff");
  remove_buff(player, 39);
  return ancient_get_cooldown_max(item);
}

void use_t_ancient_thunderstorm(unit *item, unit *player) {
  item_custom_data *icd = item_get_custom_data(item);
  if (!player_can_ancient_item(player)) return;
  // The centre lies half the player's height from position.y, on the side of smaller y.
  const vector2d centre{player->position.x, player->position.y - player->height * 0.5f};
  player_do_thunderstorm(player, 100, icd->ancient_tree, &centre);
  // Tree node 5 adds a further buff tied to this item; with the node at 0 only the storm itself is
  // started.
  if (icd->ancient_tree[5] != 0) unit_buffdebuff_add(player, buff_t_ancient_thunderstorm_text, 0, item->id);
}

void use_seal(unit *item, unit *player) {
  const int32_t rank = item->stats.rank;
  // Guards the direct index into seal_heal below. Rank 2 heals 4500.
  if (!rank_in_range(rank)) return;
  player_cure_all_status(100);
  player_heal_amount(seal_heal[rank]);
  player_refresh_hp_bar();
  channel_play(sound_ancient_heal, 1.0f);
  // Only rank 8, the last one, adds the blessing on top of the heal.
  if (rank == max_ancient_ranks - 1) unit_buffdebuff_add(player, buff_ancient_seal_blessing, 0, invalid_id);
}

void use_endless_elixir(unit *item, unit *player) {
  if (!KVT_ASSERT_TEXT(item->stats.rank >= 0, "rank >= 0")) return;
  player_cure_all_status(100);
  // Unlike the seal and the gloves there is no direct heal here; the rank goes into the buff
  // instead.
  player_refresh_hp_bar();
  unit_buffdebuff_add(player, buff_ancient_endless_elixir, item->stats.rank, invalid_id);
  channel_play(sound_ancient_heal, 1.0f);
}

void use_firestorm(unit *item, unit *player) {
  if (!rank_in_range(item->stats.rank) || !player_can_ancient_item(player)) return;
  // Shadows, wisp and bat are all ended before the firestorm starts, and only once the rank and
  // the player have passed the checks above.
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
  do_firestorm_opus(player, item->stats.rank, 100);
}

// One use of an ancient: the item, its record, the player, the class's cooldown length, the rank
// and the row's buff type.
struct activation {
  // act fills this by position in a braced list, so the order of the fields must match that call.
  // The cooldown is worked out before the action runs and reflects the rank and tree at that
  // moment.
  unit *item;
  item_custom_data *icd;
  unit *player;
  int32_t cooldown, rank, buff_type;
};

// A plain toggle of the row's buff type.
int32_t toggle(const activation &a) { return toggle_ancient_item_buff(a.item, a.player, a.buff_type); }

// The bracers and the tower shield of a kind exclude each other: the partner goes off first.
template <int32_t partner>
int32_t toggle_after_partner(const activation &a) {
  // The partner is a template argument so that each pairing is a plain function that fits the
  // table's pointer type. The partner is turned off on every use, also on the one that switches
  // this item off.
  player_turn_off_ancient(partner);
  return toggle(a);
}

// An action that refuses with a message when it cannot act.
int32_t cooldown_or_refuse(bool acted, const activation &a, int32_t string_id) {
  // The action has already run when this is called; only its outcome is judged. The 0 returned on
  // failure leaves the item ready, so the player can try again at once.
  if (acted) return a.cooldown;
  refuse(string_id);
  return 0;
}

// What using an ancient of a class does and the buff type behind its lasting effect (-1: none;
// a reset removes that buff). `use` answers the cooldown to leave: the class's length unless the
// action replaces it, 0 when the use is refused or dropped. Any class not listed acts with no
// effect and keeps its cooldown.
struct ancient_row {
  // The actions are plain function pointers, so a lambda in the table cannot capture and must take
  // all it needs from the activation. buff_type also drives the reset, the pick up and the restore
  // after a load, so a row whose effect those must find has to name its buff here.
  int32_t item_class, buff_type;
  int32_t (*use)(const activation &a);
};

// clang-format off
constexpr ancient_row ancient_rows[] = {
    {250, 17,  toggle},
    {251, 19,  toggle},
    {252, -1,  [](const activation &a) {
       // This adds buff 20 while the row's buff type is -1, so a reset, a pick up or a load does
       // not look for that buff. The item is never marked active by its own use; it goes straight
       // to its 900 steps.
       if (KVT_ASSERT_TEXT(a.rank >= 0, "rank >= 0")) unit_buffdebuff_add(a.player, 20, a.rank, a.item->id);
       return a.cooldown;
     }},
    {253, 21,  toggle},
    {254, -1,  [](const activation &a) { use_seal(a.item, a.player); return a.cooldown; }},
    {255, 22,  toggle},
    {256, 23,  toggle},
    {257, 24,  [](const activation &a) {
       // toggle answers -1 when the buff goes on and the class length of 18000 when it goes off.
       // Only the positive answer is replaced, so switching off by hand costs 60 steps, while
       // do_ancient_reset still applies the full 18000.
       const int32_t result = toggle(a);
       return result > 0 ? vial_off_cooldown : result;
     }},
    {258, 10,  toggle},
    {260, 11,  toggle},
    {261, 13,  toggle},
    {262, 12,  toggle},
    {263, 14,  toggle},
    {264, 15,  toggle},
    {265, 25,  toggle},
    {266, 26,  toggle},
    {267, -1,  [](const activation &a) {
       // The tree bytes go to the action, and tree byte 0 also sets the length: 2 gives 5 seconds,
       // or 300 steps.
       return cooldown_or_refuse(player_t_translocate(a.item->id, a.icd->ancient_tree), a, string_no_landing);
     }},
    {268, 134, [](const activation &a) {
       // Node 8 turns the item from a single cast into a toggle of buff 134.
       // ancient_get_cooldown_max tests the same node and answers 60 steps for the toggle, so the
       // two tests must stay in agreement.
       if (a.icd->ancient_tree[8] != 0) return toggle(a);
       player_use_t_firestorm(a.item->id, a.icd->ancient_tree);
       return a.cooldown;
     }},
    {269, -1,  [](const activation &a) { player_use_jade_skull(); return a.cooldown; }},
    {270, 28,  [](const activation &a) { player_use_amulet(a.rank); return a.cooldown; }},
    {271, 29,  [](const activation &a) { return use_ancient_wisp(a.item, a.player); }},
    {272, 30,  toggle},
    {273, -1,  [](const activation &a) { return player_use_ice_skull(a.rank) ? a.cooldown : 0; }},
    {274, -1,  [](const activation &a) { player_use_scythe(a.rank); return a.cooldown; }},
    {275, 33,  [](const activation &a) { unit_buffdebuff_add(a.player, 33, a.rank, a.item->id); return a.cooldown; }},
    {276, 35,  toggle},
    {364, 36,  toggle},
    {365, 16,  toggle},
    {366, 31,  toggle},
    {367, 34,  toggle},
    {368, 38,  [](const activation &a) { return toggle_soul_jar(a.item, a.player); }},
    {369, -1,  [](const activation &a) { player_use_phial(a.icd->stack_count); return a.cooldown; }},
    {370, 94,  toggle},
    {371, -1,  [](const activation &a) { use_t_ancient_thunderstorm(a.item, a.player); return a.cooldown; }},
    {405, 193, toggle},
    {434, 65,  toggle},
    {435, 67,  toggle},
    {436, 68,  toggle},
    {437, 69,  toggle},
    {452, -1,  [](const activation &a) { use_endless_elixir(a.item, a.player); return a.cooldown; }},
    {459, -1,  [](const activation &) { return 0; }},  // worn, never used
    {460, 80,  toggle_after_partner<461>},
    {461, 81,  toggle_after_partner<460>},
    {462, 82,  toggle},
    {463, 87,  [](const activation &a) { return player_start_t_whirlwind(a.item->id, a.icd->ancient_tree) ? a.cooldown : 0; }},
    {478, 83,  toggle},
    {534, 102, [](const activation &a) { return use_ancient_bat(a.item, a.player); }},
    {546, 107, [](const activation &a) {
       unit_buffdebuff_add(a.player, 107, a.rank, invalid_id);
       player_use_ancient_bracers();
       return a.cooldown;
     }},
    {578, 104, toggle},
    {579, 105, toggle},
    {580, 108, [](const activation &a) { use_ancient_holy_gloves(a.item, a.player); return a.cooldown; }},
    {581, -1,  [](const activation &a) { return cooldown_or_refuse(player_dash(581, 1), a, string_no_dash); }},
    {653, 148, toggle},
    {654, -1,  [](const activation &a) { return cooldown_or_refuse(player_translocate(), a, string_no_landing); }},
    {655, -1,  [](const activation &a) { use_firestorm(a.item, a.player); return a.cooldown; }},
    {656, 149, toggle},
    {657, -1,  [](const activation &a) { player_use_thunderstorm(a.rank); return a.cooldown; }},
    {658, -1,  [](const activation &a) {
       // While the player whirlwinds the dash is dropped without a message or sound, and the 0
       // keeps the item ready.
       if (a.player->flags & player_flag_whirlwind) return 0;
       return cooldown_or_refuse(player_dash(0, 0), a, string_no_dash);
     }},
    {659, 150, toggle_after_partner<660>},
    {660, 151, toggle_after_partner<659>},
    {661, 152, toggle},
    {662, 153, [](const activation &a) { return player_start_whirlwind(a.rank) ? a.cooldown : 0; }},
    {675, 159, toggle},
    {676, 161, [](const activation &a) { unit_buffdebuff_add(a.player, 161, a.icd->stack_count, a.item->id); return a.cooldown; }},
    {677, 162, toggle},
    {678, 163, [](const activation &a) { unit_buffdebuff_add(a.player, 163, a.icd->stack_count, a.item->id); return a.cooldown; }},
    {679, 164, toggle},
    {680, 165, toggle},
    {681, 167, toggle},
    {682, 166, toggle},
};
// clang-format on

const ancient_row *ancient_row_of(int32_t item_class) {
  // A linear search in which the first row of a class wins. A null result is normal for a class
  // with no row: act then keeps the cooldown and ancient_item_get_buff_type answers -1.
  for (const ancient_row &row : ancient_rows)
    if (row.item_class == item_class) return &row;
  return nullptr;
}

// The action of the class; the cooldown it leaves (see ancient_row).
int32_t act(unit *item, item_custom_data *icd, unit *player, int32_t cooldown) {
  const ancient_row *row = ancient_row_of(item->unit_class);
  if (!row) return cooldown;
  // The braces fill activation in the order of its fields. The rank is copied, so an action sees
  // the value from before it ran.
  return row->use({item, icd, player, cooldown, item->stats.rank, row->buff_type});
}

// The item's parts for an id of an ancient (false, silently, for any other item).
bool ancient_id_parts(uint32_t item_id, unit **item, item_custom_data **icd) {
  // Only the ancient test is silent. id_parts still reports invalid_id, so the callers rule that
  // out first.
  const item_definition_data *row;
  return id_parts(item_id, item, icd, &row) && row->is_ancient;
}

}  // namespace

// ---- queries ------------------------------------------------------------------------------------

bool item_is_ancient(uint32_t item_id) {
  // A plain question that may be asked of an empty slot, so neither invalid_id nor an id without
  // an item goes through the reporting of id_parts.
  if (item_id == invalid_id) return false;
  unit *item = item_from_id(item_id);
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  return row && row->is_ancient;
}

int32_t item_get_cooldown(uint32_t item_id) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!id_parts(item_id, &item, &icd, &row)) return 0;
  // The condition covers both tests before the question mark. The result can be -1 for an ancient
  // whose effect is on, so callers must not treat it as a plain count of steps.
  return row->is_ancient || (icd->item_flags & item_flag_always_active) ? icd->cooldown_ticks : 0;
}

int32_t item_get_pet_count(uint32_t item_id) {
  constexpr int32_t pet_item_class = item_class_ancient_273, pet_buff_type = 63;
  if (item_id == invalid_id) return 0;
  unit *item = item_from_id(item_id);
  // An id that names no item is reported, while an item of another class quietly counts as no
  // pets.
  if (!KVT_ASSERT_TEXT(item, "item") || item->unit_class != pet_item_class) return 0;
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return 0;
  const uint32_t index = unit_find_buffdebuff_type(player, pet_buff_type);
  if (index == invalid_id) return 0;
  // The table call fills in the capacity, which is then passed on with the index. It must
  // therefore run before the stack size is read.
  uint32_t capacity = 0;
  buffdebuff_data *pool = player_get_buff_debuff_table(player, &capacity);
  return pool ? buffdebuff_get_stack_size(pool, index, capacity) : 0;
}

bool item_ancient_needs_target(uint32_t item_id) {
  if (item_id == invalid_id) return false;
  unit *item = item_from_id(item_id);
  if (!item) return false;
  // These three classes are also in key_only_classes, so a right click in the inventory answers 3
  // for them instead of activating them without a target.
  return item->unit_class == 581 || item->unit_class == 654 || item->unit_class == 658;
}

uint32_t item_ancient_can_activate_from_inventory(uint32_t item_id) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!id_parts(item_id, &item, &icd, &row) || !KVT_ASSERT_TEXT(row->is_ancient, "is_ancient")) return 1;
  // Only a positive count blocks. An active item holds -1 and passes, so a right click can also
  // switch a toggle off. The cooldown is tested before the list, so a key-only class that is
  // cooling answers 2, not 3.
  if (icd->cooldown_ticks > 0) return 2;
  return listed(key_only_classes, item->unit_class) ? 3 : 0;
}

int32_t ancient_item_get_buff_type(unit *item) {
  if (!KVT_ASSERT(item)) return -1;
  const ancient_row *row = ancient_row_of(item->unit_class);
  return row ? row->buff_type : -1;
}

const uint8_t *item_get_ancient_tree(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!item || !item_get_parts(item, &icd, &row)) return nullptr;
  // The pointer leads into the item's own record and is no copy: later purchases show through it,
  // and it must not be kept longer than the record.
  return row->is_ancient && icd->can_upgrade ? icd->ancient_tree : nullptr;
}

const uint8_t *item_get_ancient_tree__g_items(uint32_t item_id) {
  if (!KVT_ASSERT_TEXT(item_id != invalid_id, "item_id != invalid_id")) return nullptr;
  unit *item = item_from_id(item_id);
  return item ? item_get_ancient_tree(item) : nullptr;
}

// ---- cooldowns ----------------------------------------------------------------------------------

int32_t ancient_get_cooldown_max(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  // A class of -1 marks no usable item and is turned away before its record is looked up.
  if (!KVT_ASSERT(item) || item->unit_class == -1) return 0;
  if (!item_get_parts(item, &icd, &row)) return 0;
  const int32_t item_class = item->unit_class;
  // The fixed table is searched first, so a class entered there would never reach its case below.
  if (const class_value *fixed = find_class(fixed_cooldowns, item_class)) return fixed->value;
  const int32_t rank = item->stats.rank;
  const uint8_t *tree = icd->ancient_tree;
  switch (item_class) {
    case 267:
      return seconds(translocate_tree_secs, tree[0]);
    case 268:
      // With node 8 bought the item is a toggle and waits 60 steps after going off. Otherwise node
      // 1 picks the length, so a value of 3 gives 4 seconds, or 240 steps.
      return tree[8] != 0 ? 60 : seconds(firestorm_tree_secs, tree[1]);
    case 269:
      // Each rank takes off one second: rank 3 gives 300 steps and rank 8 gives 0, which leaves
      // the item ready after use.
      return rank_in_range(rank) ? 480 - 60 * rank : 0;
    case 270: {
      int32_t secs = 0;
      if (!entry(amulet_secs, rank, &secs)) return 0;
      const unit *player = item_current_player();
      const bool enchanted = player && (player->stats.enchanter_flags & 0x4);
      // The flag takes one second off the table's value before the conversion to steps. Rank 2
      // gives 6 seconds, so 360 steps, or 300 with the flag set.
      return 60 * (secs - (enchanted ? 1 : 0));
    }
    case 271:
    case 369:
      return rank_in_range(rank) ? 600 - 120 * rank : 0;
    case 371: {
      unit *player = item_current_player();
      // The shorter length needs both the class flag and a running buff of type 25, the one class
      // 265 toggles. Without either of them the length stays at 480.
      if (!player || !(player_get_class_flags(player) & 0x2)) return 480;
      const uint8_t *storm = unit_find_buffdebuff_ancient_tree(player, 25);
      // Byte 6 of the tree found with that buff takes off a second per point, so a value of 3
      // gives 300 steps.
      return storm ? 480 - 60 * storm[6] : 480;
    }
    case 459:
      // An empty node is a case of its own, since the formula would give 540 for it instead of
      // 600. A value of 1 gives 420 and 2 gives 300.
      return tree[0] == 0 ? 600 : 540 - 120 * tree[0];
    case 580:
      return seconds(holy_gloves_secs, rank);
    case 581:
      return seconds(dash_secs, rank);
    case 654:
      return seconds_capped(translocate_secs, rank);
    case 655:
      return seconds(firestorm_secs, rank);
    case 658:
      return seconds_capped(second_dash_secs, rank);
    default:
      // Classes with no entry and no case, which includes many of the plain toggles, wait one
      // second after going off.
      return 60;
  }
}

void item_activate_cooldown_on_type(uint32_t item_id, int32_t item_class, int32_t cooldown) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!id_parts(item_id, &item, &icd, &row)) return;
  // Writes the count of this one item and nothing else: no buff is removed and other copies keep
  // their own cooldown.
  if (item->unit_class == item_class) icd->cooldown_ticks = cooldown;
}

void item_activate_ancient_item_cooldown(uint32_t item_id, int32_t item_class) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!id_parts(item_id, &item, &icd, &row)) return;
  if (item->unit_class == item_class) icd->cooldown_ticks = ancient_get_cooldown_max(item);
}

void item_activate_ancient_cloak_cooldown(uint32_t item_id) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!id_parts(item_id, &item, &icd, &row) || item->unit_class != 250) return;
  // 17 is the buff type in the row of class 250, and the two must stay equal. The cooldown starts
  // even when there is no player or no such buff.
  if (unit *player = item_current_player()) remove_buff(player, 17);
  icd->cooldown_ticks = ancient_get_cooldown_max(item);
}

void item_if_active_ancient_type_reset(uint32_t item_id, int32_t item_class) {
  unit *item;
  item_custom_data *icd;
  const item_definition_data *row;
  if (!id_parts(item_id, &item, &icd, &row)) return;
  // Passing true also spreads the cooldown to the player's other items of the class, which
  // do_ancient_reset does only in that mode.
  if (item->unit_class == item_class && icd->cooldown_ticks == active) do_ancient_reset(item, true);
}

void item_if_pick_up_ancient_set_cooldown(uint32_t item_id) {
  unit *item;
  item_custom_data *icd;
  if (item_id == invalid_id || !ancient_id_parts(item_id, &item, &icd)) return;
  const int32_t type = ancient_item_get_buff_type(item);
  unit *player = item_current_player();
  // Marking the item active keeps it in step with the buff already running, so its next use
  // switches that buff off instead of adding a second one. A cooldown left on the item is
  // overwritten.
  if (type != -1 && player && unit_find_buffdebuff_type(player, type) != invalid_id) icd->cooldown_ticks = active;
}

// ---- activation ---------------------------------------------------------------------------------

int32_t toggle_ancient_item_buff(unit *item, unit *player, int32_t buff_type) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!ancient_parts(item, &icd, &row) || !KVT_ASSERT(player)) return 0;
  // Any count other than -1 switches the buff on. Callers must turn away a cooling item
  // themselves, as item_use_ancient does.
  if (icd->cooldown_ticks != active) {
    unit_buffdebuff_add(player, buff_type, buff_value(item, icd), item->id);
    return active;
  }
  // The item claimed to be active but its buff is gone. The 0 returned makes item_use_ancient
  // leave the item ready, so the next use can switch it on again. The removal itself happens
  // inside the check.
  if (!KVT_ASSERT_TEXT(remove_buff(player, buff_type), "buff of the toggle")) return 0;
  return ancient_get_cooldown_max(item);
}

bool item_use_ancient(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!ancient_parts(item, &icd, &row)) return false;
  unit *player = item_current_player();
  if (!KVT_ASSERT(player)) return false;
  // Only a positive count blocks the use. The active value -1 must get through, because the second
  // use of a toggle is what ends it.
  if (icd->cooldown_ticks > 0) return false;
  if (icd->can_upgrade && (uint32_t)player->level < (uint32_t)icd->level_required) {
    refuse(string_level_low);
    return false;
  }
  // The length is computed before the action runs, so a change the action makes to rank or tree
  // would not alter it.
  const int32_t cooldown = act(item, icd, player, ancient_get_cooldown_max(item));
  // The action's answer replaces whatever the count was, including -1. A refusal writes 0 and ends
  // below, before the other copies are touched.
  icd->cooldown_ticks = cooldown;
  if (cooldown == 0) return false;
  // Other items of the class get the same state, be it a length or -1, so a second copy cannot be
  // used to get round the wait.
  player_set_all_ancient_cooldowns(item->unit_class, cooldown);
  return true;
}

void do_ancient_reset(unit *item, bool all) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!ancient_parts(item, &icd, &row)) return;
  unit *player = item_current_player();
  // The pets go before the test for the active state, so they are lost even when the item itself
  // is idle and nothing else happens.
  if (player && (item->unit_class == 656 || item->unit_class == 273)) player_kill_all_pets(player);
  if (!all && icd->cooldown_ticks != active) return;
  const int32_t type = ancient_item_get_buff_type(item);
  // Must come before the new count is written: once the item is no longer marked active, its next
  // use would add a buff beside the old one.
  if (player && type != -1) remove_buff(player, type);
  icd->cooldown_ticks = ancient_get_cooldown_max(item);
  // Copies receive the value just stored, so the line has to follow the assignment. With all
  // unset, only this item cools down.
  if (all) player_set_all_ancient_cooldowns(item->unit_class, icd->cooldown_ticks);
}

void item_if_ancient_then_load_init(uint32_t item_id) {
  unit *item;
  item_custom_data *icd;
  if (item_id == invalid_id || !ancient_id_parts(item_id, &item, &icd) || icd->cooldown_ticks != active) return;
  // For a class without a buff type nothing is removed, but the item is still used afresh below.
  const int32_t type = ancient_item_get_buff_type(item);
  unit *player = item_current_player();
  if (player && type != -1) {
    // Each pass removes one entry, so the list's capacity bounds the loop.
    for (uint32_t n = 0; n < max_player_buff_debuffs && remove_buff(player, type); n++) {
    }
  }
  // Without this the use below would still see -1 and take the path that switches the effect off,
  // looking for a buff the loop has just removed.
  icd->cooldown_ticks = 0;
  // The usual checks apply again. If the player's level is too low the use is refused and the item
  // simply stays ready.
  item_use_ancient(item);
}

// ---- ranks and trees ----------------------------------------------------------------------------

void ancient_item_get_rank_cost(unit *item, int32_t *gold, int32_t *orbs) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!ancient_parts(item, &icd, &row) || !KVT_ASSERT(gold && orbs)) return;
  // Gold ranks exist only for version 0. For other versions both results keep what the caller put
  // there, so the caller must set them beforehand.
  if (!KVT_ASSERT_TEXT(row->ancient_version == 0, "ancient_version == 0")) return;
  int32_t cost = 0;
  // The entry at rank r is the price of going to r + 1: at rank 3 it is 100000. Rank 8 has the
  // closing 0, as there is no further rank.
  if (!entry(rank_costs, item->stats.rank, &cost)) return;
  *gold = cost;
  *orbs = 0;
}

int32_t item_ancient_get_tree_rank_cost(unit *item, int32_t node) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!ancient_parts(item, &icd, &row)) return 0;
  // The purchase relies on this check for its own index, since a node out of range makes the cost
  // 0 and ends it.
  if (!KVT_ASSERT_TEXT(node >= 0 && node < max_ancient_tree_nodes, "node < max_ancient_tree_nodes")) return 0;
  if (!KVT_ASSERT_TEXT(row->ancient_version != 0, "ancient_version != 0")) return 0;
  return 1;
}

void item_ancient_purchase_tree_node(unit *item, int32_t node) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!ancient_parts(item, &icd, &row) || !icd->can_upgrade) return;
  const int32_t cost = item_ancient_get_tree_rank_cost(item, node);
  // A cost of 0 means a failed check, a bad node among them, so past this line node is a valid
  // index into ancient_tree.
  if (cost <= 0) return;
  unit *player = item_current_player();
  if (!KVT_ASSERT(player)) return;
  // Gold has to cover the price, and at least one orb must be held.
  if (player_get_gold(player) < cost || player_get_orbs(player) <= 0) return;
  // The payment is made inside the check, and the node rises only after it succeeded.
  if (!KVT_ASSERT_TEXT(player_attempt_spend_gold(player, cost), "spent")) return;
  icd->ancient_tree[node]++;
  channel_play(sound_rank, 1.0f);
  // The running effect was started with the old tree, so an active item is reset once the node has
  // risen.
  if (icd->cooldown_ticks == active) item_if_ancient_then_reset(item->id, true);
}

void ancient_item_attempt_ranking(unit *item) {
  item_custom_data *icd;
  const item_definition_data *row;
  if (!ancient_parts(item, &icd, &row)) return;
  // Tree ancients buy nothing here: the panel opens and each node is bought through
  // item_ancient_purchase_tree_node.
  if (row->ancient_version != 0) {
    ui_ancient_activate(item);
    return;
  }
  // The cost table ends at rank 8, whatever the row's number of ranks.
  const int32_t top = (row->ancient_ranks < max_ancient_ranks ? row->ancient_ranks : max_ancient_ranks) - 1;
  // An item with five ranks has a top of 4, so its last purchase goes from 3 to 4.
  if (item->stats.rank >= top || !icd->can_upgrade) return;
  int32_t gold = 0, orbs = 0;
  // The test against top does not catch a negative rank; this one does, before the cost is read.
  if (!rank_in_range(item->stats.rank)) return;
  ancient_item_get_rank_cost(item, &gold, &orbs);
  unit *player = item_current_player();
  if (!KVT_ASSERT(player)) return;
  if (player_get_gold(player) < gold || player_get_orbs(player) < orbs) return;
  player_attempt_spend_gold(player, gold);
  item->stats.rank++;
  current_ancient_id = current_ancient_rank = -1;
  channel_play(sound_rank, 1.0f);
  // A toggle gave its buff the rank held when it was switched on, so an active item has to be
  // reset for the new rank to count.
  if (icd->cooldown_ticks == active) item_if_ancient_then_reset(item->id, true);
}

void item_attempt_ancient_respec(uint32_t item_id, bool refund) {
  unit *item;
  item_custom_data *icd;
  if (item_id == invalid_id || !ancient_id_parts(item_id, &item, &icd) || !icd->can_upgrade) return;
  if (refund) {
    int32_t gold = 0;
    // A rank beyond the table refunds nothing for its ranks.
    if (rank_in_range(item->stats.rank))
      for (int32_t r = 0; r < item->stats.rank; r++) gold += rank_costs[r];
    // Each point in a node gives back 1 gold, the price item_ancient_get_tree_rank_cost asks; if
    // that price changes, this sum must follow. The ranks above add what was paid for them: rank 3
    // returns 500 + 5000 + 50000 = 55500.
    for (uint8_t node : icd->ancient_tree) gold += node;
    player_add_gold(gold, false);
  }
  // Cleared only after the refund has been summed from the old values, and cleared whether or not
  // a refund was asked for.
  item->stats.rank = 0;
  for (uint8_t &node : icd->ancient_tree) node = 0;
  // Comes last so that the reset finds rank 0 and an empty tree. Unlike a purchase, a respec asks
  // for the reset even when the item is not active.
  item_if_ancient_then_reset(item_id, true);
}
