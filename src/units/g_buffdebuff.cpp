// Buff and debuff lists: the pools, the add with its stacking rules, find, the removals, the
// per-step countdown and the stat sum. Handlers of the rows live in g_buffdebuff_defs.cpp and
// g_ancient.cpp.
#include "units/g_buffdebuff.h"

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "units/buffdebuff_local.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_emitters.h"

KVT_STATE buffdebuff_data monster_buff_debuffs[max_monster_buff_debuffs];
KVT_STATE buffdebuff_data player_buff_debuff_tables[num_player_buff_debuff_tables][max_player_buff_debuffs];
KVT_STATE buffdebuff_import_table buffdebuff_imports;

namespace {

constexpr int32_t list_end = -1;

// The row of type, or an empty row (no handlers, rule separate) for a type out of range.
const buffdebuff_definition_data *bd_definition(int32_t type) {
  if (!KVT_ASSERT(type >= 0 && type < num_bdtypes) || !buffdebuff_definitions[type]) return &buffdebuff_no_row;
  return buffdebuff_definitions[type];
}

// The unit's pool and its capacity: the current client's table for a player, the shared monster
// pool for a monster; null (asserted) for any other unit.
buffdebuff_data *unit_pool(unit *u, uint32_t *capacity) {
  buffdebuff_data *pool = nullptr;
  if (u->unit_type == unit_type_player) {
    pool = player_get_buff_debuff_table(u, capacity);
  } else if (u->unit_type == unit_type_monster) {
    pool = monster_buff_debuffs;
    *capacity = max_monster_buff_debuffs;
  }
  KVT_ASSERT_TEXT(pool, "buff_debuffs");
  return pool;
}

void recalculate_unit(unit *u) {
  if (u->unit_type == unit_type_monster)
    buffdebuff_imports.monster_recalculate(u);
  else
    buffdebuff_imports.player_recalculate(u);
}

void remove_entry_emitter(buffdebuff_data *e) {
  if (e->emitter_id == invalid_id) return;
  emitter_remove(e->emitter_id);
  e->emitter_id = invalid_id;
}

// Finds index on the unit's list; the entry before it in *previous (list_end at the head).
// False (asserted "list < max_size" or "found") when it is not there.
bool find_on_list(unit *u, buffdebuff_data *pool, uint32_t capacity, uint32_t index, int32_t *previous) {
  int32_t list = (int32_t)u->buffdebuff_list;
  *previous = list_end;
  for (uint32_t walked = 0; list != list_end; walked++) {
    if (!KVT_ASSERT_TEXT((uint32_t)list < capacity && walked < capacity, "list < max_size")) return false;
    if ((uint32_t)list == index) return true;
    *previous = list;
    list = pool[list].next;
  }
  return KVT_ASSERT_TEXT(false, "found");
}

// Steps granted to entry by its row: the duration function's answer for the row's duration.
int32_t granted_steps(unit *u, buffdebuff_data *e, const buffdebuff_definition_data *def) {
  return def->duration_function(u, e, def->duration);
}

// A repeated add of a present entry under rules 2 and 3. A duration that comes to 0 ends the entry
// (a listed entry never holds the free mark).
uint32_t add_to_present(unit *u, buffdebuff_data *pool, uint32_t index, const buffdebuff_definition_data *def) {
  buffdebuff_data *e = &pool[index];
  if (def->stack_rule == bd_stack_once) return index;
  e->duration += granted_steps(u, e, def);
  if (def->max_duration != -1 && e->duration > def->max_duration) e->duration = def->max_duration;
  if (e->duration == 0) {
    e->duration = 1;  // still listed: remove it properly
    unit_remove_buffdebuff(u, index, true);
    return invalid_id;
  }
  if (def->stack_rule == bd_stack_extend) return index;
  e->stack_size += 1;
  if ((uint32_t)e->stack_size > def->max_stacks) e->stack_size = (int32_t)def->max_stacks;
  def->start_function(u, e);
  recalculate_unit(u);
  return index;
}

// A new entry at the head of the unit's list.
uint32_t add_new_entry(unit *u, buffdebuff_data *pool, uint32_t capacity, int32_t type, int32_t rank,
                       uint32_t item_id) {
  const buffdebuff_definition_data *def = bd_definition(type);
  uint32_t index = 0;
  while (index < capacity && pool[index].duration != 0) index++;
  if (!KVT_ASSERT_TEXT(index < capacity, "index < max_size")) return invalid_id;
  buffdebuff_data *e = &pool[index];
  *e = buffdebuff_data{};
  e->buffdebuff_type = type;
  e->stats.rank = rank;
  e->item_id = item_id;
  e->stack_size = 1;
  e->emitter_id = invalid_id;
  e->next = (int32_t)u->buffdebuff_list;
  int32_t steps = granted_steps(u, e, def);
  if (!KVT_ASSERT(steps != 0)) {  // 0 steps would list the entry with its slot marked free
    e->next = list_end;
    return invalid_id;
  }
  e->duration = steps;
  u->buffdebuff_list = index;
  if (u->unit_type == unit_type_player) add_new_buffdebuff_label(u, pool, index, capacity);
  def->start_function(u, e);
  recalculate_unit(u);
  return index;
}

uint32_t add_to_pool(unit *u, int32_t type, int32_t rank, uint32_t item_id) {
  uint32_t capacity = 0;
  buffdebuff_data *pool = unit_pool(u, &capacity);
  if (!pool) return invalid_id;
  const buffdebuff_definition_data *def = bd_definition(type);
  uint32_t present = unit_find_buffdebuff_type(u, type);
  if (present != invalid_id && def->stack_rule != bd_stack_separate) return add_to_present(u, pool, present, def);
  return add_new_entry(u, pool, capacity, type, rank, item_id);
}

// Frees a listed entry that has already been unlinked: duration 0, next -1, no emitter, no label.
// Answers its rank for the end function.
int32_t free_unlinked_entry(unit *u, buffdebuff_data *pool, uint32_t capacity, uint32_t index) {
  buffdebuff_data *e = &pool[index];
  int32_t rank = e->stats.rank;
  e->duration = 0;
  e->next = list_end;
  remove_entry_emitter(e);
  if (u->unit_type == unit_type_player) remove_buffdebuff_label(u, pool, index, capacity);
  return rank;
}

// The stats one entry adds into the unit's: added, or-ed, or left alone member by member.
void add_entry_stats(unit_stats *to, const unit_stats &s) {
  to->attack_power += s.attack_power;
  to->attack_power_scaled += s.attack_power_scaled;
  to->vitality += s.vitality;
  to->vitality_scaled += s.vitality_scaled;
  to->intelligence += s.intelligence;
  to->intelligence_scaled += s.intelligence_scaled;
  to->dexterity += s.dexterity;
  to->dexterity_scaled += s.dexterity_scaled;
  to->vigor += s.vigor;
  to->vigor_scaled += s.vigor_scaled;
  to->speed += s.speed;
  for (int i = 0; i < num_damage_kinds; i++) {
    to->resistances[i] += s.resistances[i];
    to->ele_damage[i] += s.ele_damage[i];
    to->elemental_crit[i] += s.elemental_crit[i];
  }
  to->critical_hit += s.critical_hit;
  to->hit_points_percent += s.hit_points_percent;
  to->hit_points_crit_steal += s.hit_points_crit_steal;
  to->hit_point_regen += s.hit_point_regen;
  to->armor += s.armor;
  to->armor_percent += s.armor_percent;
  to->min_plus += s.min_plus;
  to->max_plus += s.max_plus;
  to->undead_percent += s.undead_percent;
  to->demon_percent += s.demon_percent;
  to->rate_modifier += s.rate_modifier;
  to->execute += s.execute;
  to->armor_damage_percent += s.armor_damage_percent;
  to->dodge_percent += s.dodge_percent;
  to->block_percent += s.block_percent;
  to->amplify += s.amplify;
  to->crit_damage_percent += s.crit_damage_percent;
  to->resurrect_percent += s.resurrect_percent;
  to->gold_find += s.gold_find;
  to->luck_rating += s.luck_rating;
  to->exp_percent += s.exp_percent;
  to->crit_crit += s.crit_crit;
  to->crit_dodge += s.crit_dodge;
  to->mind_crit += s.mind_crit;
  to->extra_attack_percent += s.extra_attack_percent;
  to->reflect_percent += s.reflect_percent;
  to->damage_done_reduction_percent += s.damage_done_reduction_percent;
  to->hit_point_regen_percent += s.hit_point_regen_percent;
  to->purified_armor_percent += s.purified_armor_percent;
  to->execute_reset_percent += s.execute_reset_percent;
  to->recharge_speed += s.recharge_speed;
  to->armor_penetration += s.armor_penetration;
  to->riposte += s.riposte;
  to->damage_taken_reduction_percent += s.damage_taken_reduction_percent;
  to->life_steal_percent += s.life_steal_percent;
  for (int i = 4; i < 7; i++) to->expansion_stats[i] += s.expansion_stats[i];
  to->bard_flags += s.bard_flags;
  to->cleric_flags += s.cleric_flags;
  to->enchanter_flags += s.enchanter_flags;
  to->necro_flags += s.necro_flags;
  to->paladin_flags += s.paladin_flags;
  to->rogue_flags += s.rogue_flags;
  to->warrior_flags += s.warrior_flags;
  to->wizard_flags += s.wizard_flags;
  to->attribute_flags |= s.attribute_flags;
  to->attribute2_flags |= s.attribute2_flags;
  to->weapon_flags |= s.weapon_flags;
  to->trigger_flags |= s.trigger_flags;
  to->trigger2_flags |= s.trigger2_flags;
  to->status_flags |= s.status_flags;
}

// The newest entry of type on a player's list (the current client's table), or null.
buffdebuff_data *player_newest_entry(unit *player, int32_t type) {
  if (!KVT_ASSERT(player)) return nullptr;
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return nullptr;
  uint32_t capacity = 0;
  buffdebuff_data *pool = unit_pool(player, &capacity);
  uint32_t index = unit_find_buffdebuff_type(player, type);
  if (!pool || index == invalid_id) return nullptr;
  return &pool[index];
}

}  // namespace

buffdebuff_data *player_get_buff_debuff_table(unit *player, uint32_t *capacity) {
  if (!KVT_ASSERT_TEXT(player, "player")) return nullptr;
  if (!KVT_ASSERT(player->unit_type == unit_type_player)) return nullptr;
  if (!KVT_ASSERT_TEXT(capacity, "max_size")) return nullptr;
  uint32_t table = 0;
  if (game_globals.client && game_globals.client->client_id < (uint32_t)num_player_buff_debuff_tables)
    table = game_globals.client->client_id;
  *capacity = max_player_buff_debuffs;
  return player_buff_debuff_tables[table];
}

uint32_t unit_buffdebuff_add(unit *u, int32_t buffdebuff_type, int32_t rank, uint32_t item_id) {
  if (!KVT_ASSERT(u)) return invalid_id;
  if (!KVT_ASSERT(buffdebuff_type >= 0) || !KVT_ASSERT(buffdebuff_type < num_bdtypes)) return invalid_id;
  // A player's entry is added with the player's own client current; any other unit's with the
  // current one.
  client_data *own = game_globals.client;
  if (u->unit_type == unit_type_player) {
    own = nullptr;
    for (int i = 0; i < max_clients; i++)
      if (client[i].player_id == u->id) own = &client[i];
    if (!KVT_ASSERT_TEXT(own, "game_globals.client")) return invalid_id;
  }
  client_scope scope(own);
  return add_to_pool(u, buffdebuff_type, rank, item_id);
}

uint32_t unit_find_buffdebuff_type(unit *u, int32_t type) {
  if (!KVT_ASSERT(u)) return invalid_id;
  uint32_t capacity = 0;
  buffdebuff_data *pool = unit_pool(u, &capacity);
  if (!pool) return invalid_id;
  int32_t list = (int32_t)u->buffdebuff_list;
  for (uint32_t walked = 0; list != list_end; walked++) {
    if (!KVT_ASSERT_TEXT((uint32_t)list < capacity && walked < capacity, "list < max_size")) return invalid_id;
    if (pool[list].buffdebuff_type == type) return (uint32_t)list;
    list = pool[list].next;
  }
  return invalid_id;
}

void unit_remove_buffdebuff(unit *u, uint32_t index, bool remove_label) {
  if (!KVT_ASSERT(u)) return;
  uint32_t capacity = 0;
  buffdebuff_data *pool = unit_pool(u, &capacity);
  if (!pool || !KVT_ASSERT_TEXT(index < capacity, "id < max_size")) return;
  int32_t previous = list_end;
  if (!find_on_list(u, pool, capacity, index, &previous)) return;
  buffdebuff_data *e = &pool[index];
  int32_t rank = e->stats.rank;
  int32_t type = e->buffdebuff_type;
  e->duration = 0;
  remove_entry_emitter(e);
  if (previous == list_end)
    u->buffdebuff_list = (uint32_t)e->next;
  else
    pool[previous].next = e->next;
  e->next = list_end;
  if (u->unit_type == unit_type_player && remove_label) remove_buffdebuff_label(u, pool, index, capacity);
  recalculate_unit(u);
  bd_definition(type)->end_function(u, rank);
}

void unit_remove_buffdebuff_stack(unit *u, uint32_t index, int32_t amount) {
  if (!KVT_ASSERT(u)) return;
  uint32_t capacity = 0;
  buffdebuff_data *pool = unit_pool(u, &capacity);
  if (!pool || !KVT_ASSERT_TEXT(index < capacity, "id < max_size")) return;
  int32_t previous = list_end;
  if (!find_on_list(u, pool, capacity, index, &previous)) return;
  buffdebuff_data *e = &pool[index];
  if (!KVT_ASSERT_TEXT(e->stack_size >= amount, "buff_debuffs[list].stack_size >= amount")) return;
  e->stack_size -= amount;
  if (e->stack_size < 1) {
    unit_remove_buffdebuff(u, index, true);
    return;
  }
  bd_definition(e->buffdebuff_type)->start_function(u, e);
  if (!KVT_ASSERT(u->unit_type == unit_type_player)) return;
  buffdebuff_imports.player_recalculate(u);
}

// Each entry is unlinked before its end function runs, so a follow-up effect the end function adds
// lands on a sound list; the walk goes on until the list is empty, follow-ups included.
void unit_remove_all_buffdebuffs(unit *u, bool recalculate) {
  if (!KVT_ASSERT(u)) return;
  uint32_t capacity = 0;
  buffdebuff_data *pool = unit_pool(u, &capacity);
  if (!pool) return;
  for (uint32_t walked = 0; (int32_t)u->buffdebuff_list != list_end; walked++) {
    int32_t list = (int32_t)u->buffdebuff_list;
    if (!KVT_ASSERT_TEXT((uint32_t)list < capacity && walked < 2 * capacity, "list < max_size")) return;
    if (!KVT_ASSERT_TEXT(pool[list].duration != 0, "buff_debuffs[ list ].duration != 0")) return;
    u->buffdebuff_list = (uint32_t)pool[list].next;
    int32_t type = pool[list].buffdebuff_type;
    int32_t rank = free_unlinked_entry(u, pool, capacity, (uint32_t)list);
    bd_definition(type)->end_function(u, rank);
  }
  u->buffdebuff_list = invalid_id;
  if (recalculate) recalculate_unit(u);
}

namespace {
bool stays_at_death(const buffdebuff_definition_data *def, bool scrolls_stay) {
  return (def->kind & bd_kind_ancient) || ((def->kind & bd_kind_scroll) && scrolls_stay);
}
}  // namespace

// As remove-all, each leaving entry is unlinked before its end function runs; it is unlinked from
// the entry now before it, which is a follow-up an earlier end function put at the head when no
// entry has stayed yet.
void player_remove_all_death_buffdebuffs(unit *player, buffdebuff_data *table) {
  if (!KVT_ASSERT(player) || !KVT_ASSERT_TEXT(table, "buff_debuffs")) return;
  constexpr uint32_t capacity = max_player_buff_debuffs;
  bool scrolls_stay = (buffdebuff_imports.survival_flags(3) & 0x100000u) != 0;
  int32_t list = (int32_t)player->buffdebuff_list;
  for (uint32_t walked = 0; list != list_end; walked++) {
    if (!KVT_ASSERT_TEXT((uint32_t)list < capacity && walked < capacity, "list < max_size")) return;
    buffdebuff_data *e = &table[list];
    if (!KVT_ASSERT_TEXT(e->duration != 0, "buff_debuffs[ list ].duration != 0")) return;
    int32_t next = e->next;
    const buffdebuff_definition_data *def = bd_definition(e->buffdebuff_type);
    int32_t previous = list_end;
    if (!stays_at_death(def, scrolls_stay) && find_on_list(player, table, capacity, (uint32_t)list, &previous)) {
      if (previous == list_end)
        player->buffdebuff_list = (uint32_t)next;
      else
        table[previous].next = next;
      int32_t rank = free_unlinked_entry(player, table, capacity, (uint32_t)list);
      def->end_function(player, rank);
    }
    list = next;
  }
  buffdebuff_imports.player_recalculate(player);
}

// An end function may remove further entries of the unit (row 64 takes row 194 with it). When it
// took the entry the walk was to visit next, the walk goes on after the last entry it kept.
void unit_process_buffdebuffs(unit *u, buffdebuff_data *pool, uint32_t capacity) {
  if (!KVT_ASSERT(u) || !KVT_ASSERT_TEXT(pool, "buff_debuffs")) return;
  int32_t kept = list_end;
  int32_t list = (int32_t)u->buffdebuff_list;
  for (uint32_t walked = 0; list != list_end; walked++) {
    if (!KVT_ASSERT_TEXT((uint32_t)list < capacity && walked < capacity, "list < max_size")) return;
    buffdebuff_data *e = &pool[list];
    if (!KVT_ASSERT_TEXT(e->duration != 0, "buff_debuffs[ list ].duration != 0")) return;
    int32_t next = e->next;
    bool ends = bd_definition(e->buffdebuff_type)->stack_rule != bd_stack_once && e->duration == 1;
    if (!ends) {
      if (bd_definition(e->buffdebuff_type)->stack_rule != bd_stack_once) e->duration -= 1;
      kept = list;
      list = next;
      continue;
    }
    unit_remove_buffdebuff(u, (uint32_t)list, true);
    if (next != list_end && (uint32_t)next < capacity && pool[next].duration == 0)
      next = kept == list_end ? (int32_t)u->buffdebuff_list : pool[kept].next;
    list = next;
  }
}

int32_t unit_buffdebuff_calculate_stats(unit *u, buffdebuff_data *pool, uint32_t capacity) {
  if (!KVT_ASSERT(u) || !KVT_ASSERT_TEXT(pool, "buff_debuffs")) return 0;
  int32_t hit_points = 0;
  int32_t list = (int32_t)u->buffdebuff_list;
  for (uint32_t walked = 0; list != list_end; walked++) {
    if (!KVT_ASSERT_TEXT((uint32_t)list < capacity && walked < capacity, "list < max_size")) return 0;
    add_entry_stats(&u->stats, pool[list].stats);
    hit_points += pool[list].stats.hit_points;
    list = pool[list].next;
  }
  return hit_points;
}

unit_stats *buffdebuff_get_stats(buffdebuff_data *table, uint32_t index, uint32_t) {
  if (!KVT_ASSERT_TEXT(table, "buff_debuffs")) return nullptr;
  if (!KVT_ASSERT_TEXT(index < max_player_buff_debuffs, "id < max_size")) return nullptr;
  if (!KVT_ASSERT_TEXT(table[index].duration != 0, "buff_debuffs[ id ].duration != 0")) return nullptr;
  return &table[index].stats;
}

int32_t buffdebuff_get_stack_size(buffdebuff_data *pool, uint32_t index, uint32_t capacity) {
  if (!KVT_ASSERT_TEXT(pool, "buff_debuffs")) return 0;
  if (!KVT_ASSERT_TEXT(index < capacity, "id < max_size")) return 0;
  if (!KVT_ASSERT_TEXT(pool[index].duration != 0, "buff_debuffs[ id ].duration != 0")) return 0;
  return pool[index].stack_size;
}

int32_t unit_find_buffdebuff_rank(unit *player, int32_t type) {
  buffdebuff_data *e = player_newest_entry(player, type);
  return e ? e->stats.rank : 0;
}

uint32_t unit_find_buffdebuff_item_id(unit *player, int32_t type) {
  buffdebuff_data *e = player_newest_entry(player, type);
  return e ? e->item_id : invalid_id;
}

const uint8_t *unit_find_buffdebuff_ancient_tree(unit *player, int32_t type) {
  buffdebuff_data *e = player_newest_entry(player, type);
  if (!e) return nullptr;
  if (!KVT_ASSERT_TEXT(e->item_id != invalid_id, "buff_debuffs[ list ].item_id != invalid_id")) return nullptr;
  return buffdebuff_imports.ancient_tree(e->item_id);
}

int32_t unit_find_buffdebuff_stack_size(unit *u, int32_t type) {
  uint32_t capacity = 0;
  if (!KVT_ASSERT(u)) return 0;
  buffdebuff_data *pool = unit_pool(u, &capacity);
  uint32_t index = unit_find_buffdebuff_type(u, type);
  if (!pool || index == invalid_id) return 0;
  return pool[index].stack_size;
}
