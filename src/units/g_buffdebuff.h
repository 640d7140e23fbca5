// Buffs and debuffs of players and monsters: each active effect is one buffdebuff_data entry in a
// fixed pool, holding the unit_stats it adds to its unit; a unit's entries form a singly linked list
// (newest first) headed by unit.buffdebuff_list. Monsters share monster_buff_debuffs (128 entries);
// each client slot has a player table of 64 entries (player_buff_debuff_tables), and every player
// operation except the add works on the table of the current client (game_globals.client), so the
// caller makes the player's client current first. The 198 kinds are the rows of
// buffdebuff_definitions, bound to their handlers when the image is built.
//
// Use: uint32_t i = unit_buffdebuff_add(u, debuff_poisoned, rank, invalid_id);
//      if (unit_find_buffdebuff_type(u, buff_ancient_cloak) != invalid_id) ...;
//      unit_process_buffdebuffs(u, pool, capacity) once per step (player step, monster update);
//      base stats first, then hp_sum = unit_buffdebuff_calculate_stats(u, pool, capacity);
//      unit_remove_all_buffdebuffs(u, true) when a monster is freed or dies.
#pragma once
#include <cstddef>

#include "core/ec_types.h"
#include "ui/g_ui_core.h"
#include "units/g_units.h"

constexpr int num_bdtypes = 198;
constexpr uint32_t max_monster_buff_debuffs = 128;
constexpr uint32_t max_player_buff_debuffs = 64;
constexpr int num_player_buff_debuff_tables = 4;  // one per client slot
constexpr int num_ancient_tree_nodes = 10;

// Rows of buffdebuff_definitions (a buff type is its row).
enum buffdebuff_type_id : int32_t {
  buff_scroll_blessing = 0,
  buff_scroll_regen = 1,
  buff_scroll_no_digest = 2,
  buff_scroll_stamina = 3,
  buff_scroll_sustain = 4,
  buff_crit_invulnerable = 5,
  debuff_slow = 6,
  buff_scroll_light = 7,
  debuff_trigger_blind = 8,
  debuff_trigger_confusion = 9,
  buff_ancient_shield = 10,
  buff_ancient_ukulele = 11,
  buff_ancient_flute = 12,
  buff_ancient_drum = 13,
  buff_ancient_harp = 14,
  buff_ancient_base = 15,
  buff_ancient_mic = 16,
  buff_ancient_cloak = 17,
  buff_cloak_crit = 18,
  buff_ancient_cowl = 19,
  buff_ancient_boots = 20,
  buff_ancient_dagger = 21,
  buff_ancient_kite_shield = 22,
  buff_ancient_circlet = 23,
  buff_ancient_holy_vial = 24,
  buff_t_ancient_frozen_shield = 25,
  buff_ancient_fire_tome = 26,
  debuff_ancient_jade_skull = 27,
  buff_ancient_amulet = 28,
  buff_ancient_wisp = 29,
  buff_ancient_brain = 30,
  buff_ancient_prism = 31,
  debuff_ancient_prism = 32,
  buff_ancient_bone = 33,
  buff_ancient_black_heart = 34,
  buff_ancient_ice_heart = 35,
  buff_ancient_goblet = 36,
  buff_ancient_goblet_regen = 37,
  buff_ancient_soul_jar = 38,
  buff_ancient_soul = 39,
  debuff_poisoned = 40,
  debuff_cold = 41,
  debuff_on_fire = 42,
  debuff_lightning = 43,
  debuff_stun = 44,
  buff_shrine_experience = 45,
  buff_shrine_luck = 46,
  buff_shrine_intelligence = 47,
  buff_shrine_attributes = 48,
  debuff_mushroom_poison = 49,
  debuff_blind = 50,
  debuff_mushroom_confused = 51,
  buff_first_aid = 52,
  buff_trigger_ward = 53,
  buff_trigger_shield = 54,
  buff_trigger_treasure = 55,
  buff_trigger_execute = 56,
  buff_trigger_crit_crit = 57,
  buff_trigger_crit_dodge = 58,
  debuff_trigger_amplify = 59,
  buff_trigger_growth = 60,
  buff_trigger_regen = 61,
  buff_trigger_berzerker = 62,
  debuff_ancient_ice_skull = 63,
  buff_trigger_deep_wounds = 64,
  buff_ancient_nimble = 65,
  buff_trigger_ancient_crit_dodge = 66,
  buff_ancient_lifeforce = 67,
  buff_ancient_reverse_fate = 68,
  buff_ancient_cauterize = 69,
  buff_ancient_endless_elixir = 70,
  buff_ancient_cauterize_regen = 71,
  buff_class_bard = 72,
  buff_class_cleric = 73,
  buff_class_enchanter = 74,
  buff_class_necromancer = 75,
  buff_class_paladin = 76,
  buff_class_rogue = 77,
  buff_class_warrior = 78,
  buff_class_wizard = 79,
  buff_t_ancient_plate_bracers = 80,
  buff_t_ancient_tower_shield = 81,
  buff_t_ancient_plate_chest = 82,
  buff_ancient_tabard = 83,
  buff_shrine_dexterity = 84,
  buff_trigger_smite = 85,
  debuff_ancient_boots_stun = 86,
  buff_t_ancient_whirlwind_charm = 87,
  buff_ancient_tabard_attack = 88,
  debuff_hungry = 89,
  debuff_melee_bleed = 90,
  debuff_melee_knockback = 91,
  buff_trigger_vitality = 92,
  debuff_cold_short = 93,
  buff_t_ancient_familiar = 94,
  debuff_mind_break = 95,
  debuff_nightmare = 96,
  buff_food_vitality = 97,
  buff_food_attack = 98,
  buff_food_magic_find = 99,
  buff_food_vitality_scaled = 100,
  buff_food_crit = 101,
  buff_ancient_bat = 102,
  debuff_paladin_purify = 103,
  buff_ancient_holy_tome = 104,
  buff_ancient_holy_bulwark = 105,
  buff_trigger_purified_haste = 106,
  buff_ancient_holy_bracers = 107,
  buff_ancient_holy_gloves = 108,
  debuff_paladin_yank = 109,
  buff_paladin_holy_bubble = 110,
  buff_cornucopia = 111,
  buff_status_execute_zero = 112,
  debuff_hell = 113,
  debuff_inferno = 114,
  buff_potion_invulnerable = 115,
  buff_mushroom_resist_poison_fire = 116,
  buff_mushroom_resist_lightning_cold = 117,
  buff_cornucopia_no_digest = 118,
  buff_tutorial_sustain = 119,
  buff_food_regen = 120,
  buff_food_stamina = 121,
  buff_food_sustain = 122,
  buff_food_blessing = 123,
  buff_food_resist25 = 124,
  buff_food_resist50 = 125,
  buff_homestone_slow_digest = 126,
  buff_homestone_regen = 127,
  buff_t_ancient_translocate_resist = 128,
  buff_t_ancient_translocate_petdmg = 129,
  debuff_familiar_armor_pen = 130,
  buff_t_ancient_firestorm_opus = 131,
  buff_t_ancient_thunderstorm_text = 132,
  buff_t_ancient_familiar_res = 133,
  buff_t_ancient_firestorm_passive = 134,
  debuff_monster_pushed = 135,
  buff_t_ancient_plate_boots_buff = 136,
  debuff_t_ancient_plate_boots_armor_pen = 137,
  debuff_t_ancient_plate_boots_stun = 138,
  buff_t_ancient_plate_boots_shield = 139,
  debuff_t_ancient_plate_boots_bleed = 140,
  buff_t_ancient_plate_boots_riposte = 141,
  buff_t_ancient_plate_chest_crit_next = 142,
  buff_ancient_tower_shield_blockdmg_next = 143,
  buff_t_ancient_plate_bracer_atk = 144,
  buff_t_ancient_charm_crit_hps = 145,
  buff_t_ancient_charm_execute_hps = 146,
  buff_status_crit_prot_zero = 147,
  buff_ancient_frozen_shield = 148,
  buff_ancient_familiar = 149,
  buff_ancient_plate_bracers = 150,
  buff_ancient_tower_shield = 151,
  buff_ancient_plate_chest = 152,
  buff_ancient_whirlwind_charm = 153,
  buff_food_experience = 154,
  debuff_coffee = 155,
  buff_ancient_seal_blessing = 156,
  buff_wisp_invulnerable = 157,
  debuff_ancient_shield_cooldown = 158,
  buff_ancient_poison_tome = 159,
  debuff_no_poison_spread = 160,
  buff_ancient_leech = 161,
  buff_ancient_quakeboots = 162,
  buff_ancient_bloodlust = 163,
  buff_ancient_explosive = 164,
  buff_ancient_conductor = 165,
  buff_ancient_deep_freeze = 166,
  buff_ancient_swarm = 167,
  buff_mushroom_light = 168,
  buff_mushroom_hps = 169,
  buff_mushroom_glide = 170,
  buff_mushroom_magic_find = 171,
  debuff_mushroom_burning = 172,
  debuff_mushroom_poison_strong = 173,
  buff_mushroom_poison_resist = 174,
  buff_mushroom_fire_resist = 175,
  buff_unique_minion_power = 176,
  buff_trigger_status_regen = 177,
  buff_trigger_get_hit_speed = 178,
  buff_trigger_hit_haste_30 = 179,
  buff_scroll_fog = 180,
  buff_scroll_armor = 181,
  buff_scroll_compost = 182,
  buff_scroll_gold = 183,
  buff_scroll_magic_find = 184,
  buff_scroll_rare_chest = 185,
  buff_scroll_speed = 186,
  buff_scroll_rainbow = 187,
  buff_badlands_boss_hps = 188,
  buff_badlands_boss_attack = 189,
  debuff_armor_reduction = 190,
  buff_wizard_fire_buff_lightning = 191,
  buff_wizard_lightning_buff_fire = 192,
  buff_ancient_flask = 193,
  buff_ancient_flask_trigger = 194,
  buff_ancient_cowl_regen = 195,
  debuff_ultimate_map_debuff = 196,
  debuff_ancient_plate_boots_stun = 197,
};

// Bits of buffdebuff_definition_data.kind.
constexpr uint32_t bd_kind_debuff = 1;
constexpr uint32_t bd_kind_buff = 2;
constexpr uint32_t bd_kind_scroll = 4;   // survives death while the player's survival page 3 has 0x100000
constexpr uint32_t bd_kind_ancient = 8;  // always survives death

// What a repeated add of a present type does.
enum bd_stack_rule_id : int32_t {
  bd_stack_separate = 0,  // a further entry
  bd_stack_once = 1,      // nothing; the entry never runs down
  bd_stack_extend = 2,    // the duration grows (capped by max_duration)
  bd_stack_count = 3,     // the duration grows and one more stack (capped by max_stacks)
};

// One active buff or debuff. Invariants: a slot is free exactly when duration is 0 (negative
// durations are in use and never end in play); a used slot is on exactly one unit's list; only the
// list operations of this module and the buff loader change duration, next and the unit's list
// head; handlers change only the stats and emitter of the entry they are given. label is the
// hover area the interface points at while the entry lives (players only). Run-time only: label,
// emitter_id (the loader resets it), item_id (ancient items restore it after a load).
struct buffdebuff_data {
  int32_t buffdebuff_type;  // row of buffdebuff_definitions
  unit_stats stats;         // what the entry adds to its unit; stats.rank is the entry's rank
  int32_t duration;         // steps left; 0 free
  int32_t stack_size;       // 1 when created
  uint32_t item_id;         // granting item, invalid_id none
  uint32_t emitter_id;      // attached emitter, invalid_id none
  uint32_t reserved_label;  // always 0
  label_definition_data label;
  int32_t next;  // next entry of the same unit in the same pool, -1 at the end
  uint32_t reserved_end;
};
static_assert(offsetof(buffdebuff_data, stats) == 4);
static_assert(offsetof(buffdebuff_data, duration) == 476);
static_assert(offsetof(buffdebuff_data, stack_size) == 480);
static_assert(offsetof(buffdebuff_data, item_id) == 484);
static_assert(offsetof(buffdebuff_data, emitter_id) == 488);
static_assert(offsetof(buffdebuff_data, label) == 496);
static_assert(offsetof(buffdebuff_data, next) == 528);
static_assert(sizeof(buffdebuff_data) == 536);

// The saved form of one entry (little-endian, written in list order, newest first).
struct buffdebuff_save_data {
  uint16_t buffdebuff_type;
  uint16_t record_version;  // 1 when written; 0 in records of the older layout
  unit_stats stats;
  int32_t duration;
  int32_t stack_size;
  int32_t next;  // as it was in memory; not used when loading
};
static_assert(offsetof(buffdebuff_save_data, record_version) == 2);
static_assert(offsetof(buffdebuff_save_data, stats) == 4);
static_assert(offsetof(buffdebuff_save_data, duration) == 476);
static_assert(offsetof(buffdebuff_save_data, stack_size) == 480);
static_assert(offsetof(buffdebuff_save_data, next) == 484);
static_assert(sizeof(buffdebuff_save_data) == 488);

// Handler forms of a definition row.
typedef void (*bd_start_function)(unit *u, buffdebuff_data *entry);                      // fills the entry's stats
typedef int32_t (*bd_duration_function)(unit *u, buffdebuff_data *entry, int32_t base);  // steps
typedef void (*bd_end_function)(unit *u, int32_t rank);  // runs after the entry has gone

// One kind of effect; read-only after the image is built. Empty handler slots hold named no-ops
// (the duration no-op grants the base), so callers call without testing.
struct buffdebuff_definition_data {
  uint32_t kind;  // bd_kind_*
  int32_t text_id;
  int32_t icon;
  int32_t duration;      // steps an add grants, -1 no end
  int32_t max_duration;  // cap after a repeated add, -1 none
  int32_t stack_rule;    // bd_stack_rule_id
  uint32_t max_stacks;   // cap on stack_size for bd_stack_count
  bd_start_function start_function;
  bd_duration_function duration_function;
  bd_end_function end_function;
};

// ---- Game image ---------------------------------------------------------------------------------

extern buffdebuff_data monster_buff_debuffs[max_monster_buff_debuffs];
extern buffdebuff_data player_buff_debuff_tables[num_player_buff_debuff_tables][max_player_buff_debuffs];
extern buffdebuff_definition_data buffdebuff_definition_records[num_bdtypes];
extern const buffdebuff_definition_data *buffdebuff_definitions[num_bdtypes];

// Binds every definition row with its values and handlers (KVT_image_init).
void buffdebuff_image_init();

// ---- Operations ---------------------------------------------------------------------------------

// Adds an effect of type with rank and granting item (invalid_id none), by the type's stacking
// rule; for a player it selects the player's client and restores the current one. The index of
// the entry added or changed; invalid_id (asserted) on a bad unit or type, an unknown client or a
// full pool.
uint32_t unit_buffdebuff_add(unit *u, int32_t buffdebuff_type, int32_t rank, uint32_t item_id);
// Index of the newest entry of type on the unit's list, invalid_id when none.
uint32_t unit_find_buffdebuff_type(unit *u, int32_t type);
// Removes the entry at index from the unit's list (its emitter too), recalculates the unit's stats,
// then runs the end function with its rank; nothing (asserted) when it is not on the list.
void unit_remove_buffdebuff(unit *u, uint32_t index, bool remove_label);
// Takes amount stacks off a player's entry; below 1 stack the entry goes. Nothing (asserted) when
// the entry has fewer stacks or the unit is not a player.
void unit_remove_buffdebuff_stack(unit *u, uint32_t index, int32_t amount);
// Frees every entry of the unit (end functions run), empties its list, recalculates when asked.
void unit_remove_all_buffdebuffs(unit *u, bool recalculate);
// Frees a dead player's entries except the ancient ones and, while its survival page 3 has bit
// 0x100000, the scrolls; then recalculates its stats.
void player_remove_all_death_buffdebuffs(unit *player, buffdebuff_data *table);
// One step of countdown: every entry but the bd_stack_once ones loses a step; those that had 1 go.
void unit_process_buffdebuffs(unit *u, buffdebuff_data *pool, uint32_t capacity);
// Adds the entries' stats into the unit's (added, or-ed or untouched member by member); the sum of
// the entries' stats.hit_points, 0 (asserted) on a broken list.
int32_t unit_buffdebuff_calculate_stats(unit *u, buffdebuff_data *pool, uint32_t capacity);
// The stats of a used entry of a player table (index < 64), null (asserted) otherwise.
unit_stats *buffdebuff_get_stats(buffdebuff_data *table, uint32_t index, uint32_t capacity);
// The stack size of a used entry, 0 (asserted) otherwise.
int32_t buffdebuff_get_stack_size(buffdebuff_data *pool, uint32_t index, uint32_t capacity);
// The rank of the player's newest entry of type, 0 when none.
int32_t unit_find_buffdebuff_rank(unit *player, int32_t type);
// The granting item of the player's newest entry of type, invalid_id when none.
uint32_t unit_find_buffdebuff_item_id(unit *player, int32_t type);
// The ten node levels of the ancient tree of the item of the player's newest entry of type; null
// when none (asserted when the entry has no item).
const uint8_t *unit_find_buffdebuff_ancient_tree(unit *player, int32_t type);
// The stack size of the unit's newest entry of type, 0 when none.
int32_t unit_find_buffdebuff_stack_size(unit *u, int32_t type);

// The buff table of the current client (table 0 without one or with a client id above 3) and its
// capacity 64; null (asserted) for a null unit or capacity pointer, or a unit that is not a player.
buffdebuff_data *player_get_buff_debuff_table(unit *player, uint32_t *capacity);

// ---- Imports ------------------------------------------------------------------------------------

// What the buff code asks of the player, monster and item subsystems; bound by buffdebuff_image_init
// to their functions (tests may rebind them).
struct buffdebuff_import_table {
  void (*player_recalculate)(unit *player);          // player_buffdebuff_recalculate
  void (*monster_recalculate)(unit *monster);        // monster_calc_stats
  uint32_t (*survival_flags)(int32_t page);          // player_get_survival_flags (current client's player)
  int32_t (*max_hit_points)(unit *player);           // player_get_max_hit_points
  bool (*uses_int)();                                // player_uses_int (current client's player)
  const uint8_t *(*ancient_tree)(uint32_t item_id);  // item_get_ancient_tree__g_items
};
extern buffdebuff_import_table buffdebuff_imports;
