// Handlers of the ancient item rows (strength by the item's rank R, 0..8) and the ancient tree rows
// (strength by the node levels T0..T9 of the granting item's tree). Every value table is read
// through BD_TABLE or BD_LEVEL, which report and clamp an index outside the table.
#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "monsters/g_monsters.h"
#include "player/g_player_create.h"
#include "player/g_player_forms.h"
#include "player/g_player_skills.h"
#include "units/buffdebuff_local.h"
#include "vfx/g_emitters.h"

namespace {

// clang-format off
constexpr int32_t drum_attributes[]    = {4, 8, 12, 16, 20, 0, 0, 0, 0};
// The trailing zeros cover ranks 5 to 8, which therefore yield 0. Without them the table would be
// shorter than the rank range, and rank 6 would be reported and clamped to the last value, 10.
constexpr int32_t drum_speed[]         = {2, 4, 6, 8, 10, 0, 0, 0, 0};
constexpr int32_t drum_crit[]          = {4, 8, 12, 16, 20, 0, 0, 0, 0};
constexpr int32_t base_regen[]         = {15, 35, 60, 90, 130, 170, 210, 260, 325};
// Read by both the cloak and the crit entry that follows it, so an edit changes both. The same
// holds for cloak_speed.
constexpr int32_t cloak_crit[]         = {40, 50, 60, 70, 80, 0, 0, 0, 0};
constexpr int32_t cloak_speed[]        = {4, 8, 12, 16, 20, 0, 0, 0, 0};
constexpr int32_t cowl_expansion[]     = {0, 2, 4, 6, 8, 10, 12, 14, 15};
constexpr int32_t cowl_regen[]         = {200, 800, 1700, 3100, 5000, 7200, 9800, 12700, 16000};
constexpr int32_t boots_dodge[]        = {5, 5, 10, 10, 15, 15, 20, 20, 25};
constexpr int32_t boots_riposte[]      = {25, 50, 100, 200, 400, 600, 800, 1000, 1250};
constexpr int32_t dagger_crit_damage[] = {10, 20, 30, 40, 50, 60, 70, 80, 100};
constexpr int32_t kite_armor[]         = {20, 30, 40, 50, 60, 70, 80, 90, 100};
constexpr int32_t vial_resurrect[]     = {40, 50, 60, 80, 100, 0, 0, 0, 0};
constexpr int32_t brain_intelligence[] = {4, 8, 12, 16, 20, 20, 20, 20, 20};
constexpr int32_t brain_vigor[]        = {0, 0, 4, 8, 12, 16, 20, 20, 20};
constexpr int32_t brain_attack[]       = {0, 0, 0, 0, 4, 8, 12, 16, 20};
constexpr int32_t brain_lightning[]    = {0, 0, 0, 0, 0, 20, 30, 40, 50};
// Negative on purpose of the sum: the values go into the resistance stats of a monster, so rank 0
// takes 20 from each resistance and rank 8 takes 100.
constexpr int32_t prism_resistance[]   = {-20, -30, -40, -50, -60, -70, -80, -90, -100};
constexpr int32_t bone_attack[]        = {10, 10, 10, 15, 15, 20, 20, 25, 25};
constexpr int32_t bone_crit[]          = {30, 30, 35, 35, 40, 40, 45, 45, 50};
constexpr int32_t bone_crit_damage[]   = {0, 50, 50, 50, 60, 70, 80, 90, 100};
constexpr int32_t bone_cold_crit[]     = {0, 0, 0, 0, 20, 20, 30, 30, 40};
// Hit points per stack, not in total; the start handler multiplies by stack_size.
constexpr int32_t ice_skull_hp[]       = {-25, -50, -100, -200, -400, 0, 0, 0, 0};
constexpr int32_t elixir_regen[]       = {10, 12, 14, 16, 18, 20, 20, 20, 20};
constexpr int32_t elixir_rate[]        = {35, 35, 35, 35, 35, 35, 40, 45, 50};
constexpr int32_t elixir_armor[]       = {100, 100, 100, 100, 100, 100, 100, 125, 150};
constexpr int32_t holy_bracers_attack[] = {0, 0, 0, 0, 0, 0, 4, 8, 12};
constexpr int32_t holy_bracers_extra[]  = {10, 20, 40, 60, 80, 100, 100, 100, 100};
constexpr int32_t familiar_elements[]  = {10, 20, 40, 60, 80, 0, 0, 0, 0};
constexpr int32_t plate_bracers_extra[] = {20, 30, 40, 60, 80, 0, 0, 0, 0};
constexpr int32_t plate_bracers_crit[] = {2, 4, 6, 8, 10, 0, 0, 0, 0};
constexpr int32_t plate_bracers_execute[] = {2, 3, 4, 5, 6, 0, 0, 0, 0};
constexpr int32_t tower_taken[]        = {10, 15, 20, 25, 30, 0, 0, 0, 0};
constexpr int32_t tower_done[]         = {10, 12, 14, 16, 18, 0, 0, 0, 0};
constexpr int32_t tower_dodge_block[]  = {2, 4, 8, 16, 30, 0, 0, 0, 0};
constexpr int32_t flask_extra[]        = {25, 25, 30, 30, 35, 35, 40, 40, 45};
constexpr int32_t flask_reset[]        = {15, 35, 60, 90, 130, 170, 210, 260, 325};
// Node-level tables: indexed by a level 0.. (BD_TABLE), or given for levels 1.. (BD_LEVEL).
constexpr int32_t t_frozen_vigor[]     = {0, 2, 4, 6, 10};
// Read with BD_LEVEL, so the six values stand for levels 1 to 6: level 1 gives 4 and level 6 gives
// 10. Adding a leading 0 would shift each level by one.
constexpr int32_t t_bracers_crit[]     = {4, 5, 6, 7, 8, 10};
constexpr int32_t t_tower_reduction[]  = {5, 10, 20, 30, 40, 50};
constexpr int32_t t_chest_reflect[]    = {5, 10, 15, 20, 25, 30};
constexpr int32_t t_charm_armor[]      = {10, 20, 40, 80};
constexpr int32_t t_familiar_damage[]  = {10, 20, 30, 40, 50};
// Flags kept as int32_t so that BD_LEVEL can read them; the handler casts the result back to
// unsigned before the OR. A level selects one flag and does not add those of the lower levels.
constexpr int32_t t_petdmg_flag[]      = {wizard_flag_pet_damage_1, wizard_flag_pet_damage_2, wizard_flag_pet_damage_3, wizard_flag_pet_damage_4};
// Indexed directly by rank after assertions for 0..4, so its length must stay in step with those
// bounds. The same goes for t_boots_pen, whose handler asserts an index below 6.
constexpr int32_t t_familiar_pen[]     = {0, 20, 30, 40, 50};
constexpr int32_t t_boots_dodge[]      = {3, 6, 10, 13, 16, 20};
constexpr int32_t t_boots_pen[]        = {5, 10, 20, 30, 40, 50};
// clang-format on

int32_t rank_of(const buffdebuff_data *e) { return e->stats.rank; }

// The node levels of the entry's item; null (reported "tree") when it has none.
const uint8_t *entry_tree(buffdebuff_data *e) {
  // The tree is found through the entry's item_id, which must therefore be set before a tree
  // handler runs.
  const uint8_t *tree = buffdebuff_imports.ancient_tree(e->item_id);
  KVT_ASSERT_TEXT(tree, "tree");
  // The assertion reports a missing tree but the null is still handed on, so each caller has to
  // test the pointer before it reads a node.
  return tree;
}

// The tree of a player-only tree row, null after reporting why not.
const uint8_t *player_tree(unit *u, buffdebuff_data *e) { return bd_only_players(u) ? entry_tree(e) : nullptr; }

// Removes the player's newest entry of type when there is one.
void remove_type(unit *u, int32_t type) {
  // Returns without a report, because end handlers call this for whatever unit they are given.
  if (u->unit_type != unit_type_player) return;
  uint32_t index = unit_find_buffdebuff_type(u, type);
  // invalid_id means that the player holds no entry of the type, which is an ordinary case and
  // must not reach the removal.
  if (index != invalid_id) unit_remove_buffdebuff(u, index, true);
}

// An emitter at half the unit's height with a colour parameter.
void attach_coloured_emitter(unit *u, buffdebuff_data *e, int32_t type, uint32_t colour) {
  // The offset is negative half the height, so a unit 40 high gets its emitter at y = -20. This
  // call must come first, since it sets the emitter_id tested next.
  bd_attach_emitter(u, e, type, -u->height / 2.0f);
  // Without an emitter there is nothing to colour, so invalid_id skips quietly; any other id must
  // be below max_emitters before it is used.
  if (e->emitter_id != invalid_id && KVT_ASSERT(e->emitter_id < (uint32_t)max_emitters))
    emitter_set_param(e->emitter_id, colour);
}

// A tree duration for a monster: level x per_level steps minus what the entry holds, so that the
// entry holds level x per_level after the add (the row's maximum caps it).
int32_t tree_steps(unit *u, buffdebuff_data *e, int node, int32_t per_level) {
  // These rows act on monsters alone, so any other unit gets no steps, and its entry's tree is not
  // looked up.
  if (u->unit_type != unit_type_monster) return 0;
  const uint8_t *tree = entry_tree(e);
  if (!tree) return 0;
  // At level 3 with 60 steps per level, an entry that holds 50 answers 180 - 50 = 130, which
  // brings it to 180. A repeated hit thus refreshes the entry and does not stack its time. The
  // answer is negative when the entry holds more than the level allows.
  return per_level * tree[node] - e->duration;
}

}  // namespace

// ---- Ancient item buffs (player only unless noted) -----------------------------------------------

void buff_ancient_shield_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger2_flags |= trigger2_flag_last_stand;
}
void debuff_ancient_shield_cooldown_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.status_flags |= unit_status_shield_cooldown;
}
void buff_ancient_ukulele_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= attribute_flag_ukulele;
  attach_coloured_emitter(u, e, 18, 0xFFF7EF83u);
}
void buff_ancient_flute_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= attribute_flag_pulse;
  attach_coloured_emitter(u, e, 18, 0xFFE34F2Du);
}
void buff_ancient_drum_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  unit_stats &s = e->stats;
  // One value serves all the attributes: at rank 2 it is 12, with speed 6 and critical hit 12.
  int32_t v = BD_TABLE(drum_attributes, rank_of(e));
  s.attack_power = s.vitality = s.vigor = v;
  // Just one of the two attributes is raised, chosen by the import. The query takes no unit, so
  // the answer does not depend on the u passed here.
  if (buffdebuff_imports.uses_int())
    s.intelligence = v;
  else
    s.dexterity = v;
  s.speed = BD_TABLE(drum_speed, rank_of(e));
  s.critical_hit = BD_TABLE(drum_crit, rank_of(e));
  attach_coloured_emitter(u, e, 17, 0xFF0CAA2Fu);
}
void buff_ancient_harp_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  // All six resistances get the same linear value, from 20 at rank 0 to 28 at rank 8.
  bd_set_six(e->stats.resistances, rank_of(e) + 20);
  attach_coloured_emitter(u, e, 17, 0xFF198DBDu);
}
void buff_ancient_base_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.hit_point_regen = BD_TABLE(base_regen, rank_of(e));
  attach_coloured_emitter(u, e, 17, 0xFF808080u);
}
void buff_ancient_mic_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger_flags |= trigger_flag_scream;
}
void buff_ancient_cloak_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= attribute_flag_shadows;
  e->stats.critical_hit = BD_TABLE(cloak_crit, rank_of(e));
  e->stats.speed = BD_TABLE(cloak_speed, rank_of(e));
  // Acts on the monsters at once and not through the entry's stats, so it happens when the start
  // handler runs and has no counterpart in the end handler.
  monsters_clear_target(u->id);
}
// The end of the cloak adds a second entry that carries on its critical hit and speed without the
// shadows flag. The rank is passed on because the new entry's tables are read by it.
void buff_ancient_cloak_end(unit *u, int32_t rank) { unit_buffdebuff_add(u, buff_cloak_crit, rank, invalid_id); }
void buff_cloak_crit_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.critical_hit = BD_TABLE(cloak_crit, rank_of(e));
  e->stats.speed = BD_TABLE(cloak_speed, rank_of(e));
}
void buff_ancient_cowl_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute2_flags |= attribute2_flag_cowl_execute;
  e->stats.expansion_stats[4] = BD_TABLE(cowl_expansion, rank_of(e));
  // Ranks run to 8, so the melee execute belongs to the top rank alone; the lower ranks get the
  // cowl execute flag and the expansion stat.
  if (rank_of(e) >= 8) e->stats.trigger2_flags |= trigger2_flag_melee_execute;
}
void buff_ancient_cowl_regen_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.hit_point_regen = BD_TABLE(cowl_regen, rank_of(e));
}
void buff_ancient_boots_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.trigger2_flags |= trigger2_flag_riposte;
  // Dodge rises with every second rank while riposte rises with each: rank 4 gives 15 and 400,
  // rank 5 gives 15 and 600.
  e->stats.dodge_percent = BD_TABLE(boots_dodge, rank_of(e));
  e->stats.riposte = BD_TABLE(boots_riposte, rank_of(e));
}
void debuff_ancient_boots_stun_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.status_flags |= unit_status_stunned;
}
void buff_ancient_dagger_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.crit_damage_percent = BD_TABLE(dagger_crit_damage, rank_of(e));
}
void buff_ancient_kite_shield_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.armor_percent = BD_TABLE(kite_armor, rank_of(e));
}
void buff_ancient_circlet_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger_flags |= trigger_flag_smite;
}
void buff_ancient_holy_vial_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= attribute_flag_resurrect;
  e->stats.resurrect_percent = BD_TABLE(vial_resurrect, rank_of(e));
}
void buff_ancient_fire_tome_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.ele_damage[damage_type_fire] = rank_of(e) + 20;
}
void buff_ancient_ice_heart_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.ele_damage[damage_type_cold] = rank_of(e) + 20;
}
void debuff_ancient_jade_skull_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.status_flags |= unit_status_stunned;
}
// The row has no stats of its own. The call is made just for its report on a unit that is not a
// player, so its result is dropped.
void buff_ancient_amulet_start(unit *u, buffdebuff_data *) { bd_only_players(u); }
void buff_ancient_wisp_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute2_flags |= attribute2_flag_wisp;
  e->stats.attribute_flags |= attribute_flag_slow_fall | attribute_flag_unlimited_jump | attribute_flag_fog;
  // Ranks below 3 get the form and movement flags alone. From 3 on the regeneration is a fixed 2
  // percent that does not grow with the rank; the flag and the percentage are set together.
  if ((uint32_t)rank_of(e) >= 3) {
    e->stats.attribute_flags |= attribute_flag_regen;
    e->stats.hit_point_regen_percent = 2;
  }
}
void buff_ancient_wisp_end(unit *u, int32_t) {
  // The start handler only fills the entry, while the end also asks for the player's look to be
  // updated.
  if (u->unit_type == unit_type_player) player_update_look(u);
}
void buff_ancient_bat_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute2_flags |= attribute2_flag_bat;
  e->stats.attribute_flags |= attribute_flag_slow_fall | attribute_flag_unlimited_jump;
}
void buff_ancient_brain_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  int32_t r = rank_of(e);
  e->stats.attribute_flags |= attribute_flag_free_shots;
  // The four tables set in one after another: rank 1 has intelligence 8 and nothing else, rank 4
  // has 20, vigor 12 and attack 4, and lightning damage begins at rank 5 with 20.
  e->stats.intelligence = BD_TABLE(brain_intelligence, r);
  e->stats.vigor = BD_TABLE(brain_vigor, r);
  e->stats.attack_power = BD_TABLE(brain_attack, r);
  e->stats.ele_damage[damage_type_lightning] = BD_TABLE(brain_lightning, r);
}
void buff_ancient_prism_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= attribute_flag_pulse;
  bd_attach_emitter(u, e, 29, -u->height / 2.0f);
}
void debuff_ancient_prism_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) bd_set_six(e->stats.resistances, BD_TABLE(prism_resistance, rank_of(e)));
}
void buff_ancient_bone_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  int32_t r = rank_of(e);
  e->stats.attack_power = BD_TABLE(bone_attack, r);
  e->stats.critical_hit = BD_TABLE(bone_crit, r);
  e->stats.crit_damage_percent = BD_TABLE(bone_crit_damage, r);
  e->stats.elemental_crit[damage_type_cold] = BD_TABLE(bone_cold_crit, r);
  // The thresholds add to the table values. Rank 1 has critical damage 50 and no steal, rank 2
  // gains the steal of 10, and rank 5 also gets the double soul flag.
  if (r >= 2) e->stats.hit_points_crit_steal = 10;
  if (r >= 5) e->stats.attribute2_flags |= attribute2_flag_double_soul;
  // Changes the player outside the entry's stats, so removing the entry does not undo it by
  // itself; buff_ancient_bone_end makes the matching call with false.
  player_ancient_bone_head(u, true);
}
void buff_ancient_bone_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_player) player_ancient_bone_head(u, false);
}
void buff_ancient_black_heart_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  int32_t r = rank_of(e);
  e->stats.attribute_flags |= attribute_flag_slow_fall | attribute_flag_unlimited_jump;
  // Each test stands alone, so the bonuses accumulate: rank 3 has the expansion stat, infrared and
  // kill regeneration, and rank 4 adds the vitality flag to them.
  if (r >= 1) e->stats.expansion_stats[5] = 25;
  if (r >= 2) e->stats.attribute_flags |= attribute_flag_infrared;
  if (r >= 3) e->stats.trigger_flags |= trigger_flag_kill_regen;
  if (r >= 4) e->stats.attribute_flags |= attribute_flag_vitality_resist;
}
void buff_ancient_goblet_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute_flags |= attribute_flag_goblet;
}
void buff_ancient_goblet_regen_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= attribute_flag_regen;
  // The rank itself is the percentage, so rank 0 sets the regeneration flag with 0 percent.
  e->stats.hit_point_regen_percent = rank_of(e);
}
void buff_ancient_soul_jar_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger_flags |= trigger_flag_soul_charge | trigger_flag_soul_jar;
}
// The soul entry belongs to the jar and is taken away with it. A player without a soul entry is
// left unchanged.
void buff_ancient_soul_jar_end(unit *u, int32_t) { remove_type(u, buff_ancient_soul); }
void buff_ancient_soul_start(unit *u, buffdebuff_data *) { bd_only_players(u); }
void debuff_ancient_ice_skull_start(unit *u, buffdebuff_data *e) {
  // At rank 2 with three stacks this is -100 * 3 = -300 hit points. The product is stored when the
  // handler runs, so it reflects the stack size of that moment.
  if (bd_only_players(u)) e->stats.hit_points = BD_TABLE(ice_skull_hp, rank_of(e)) * e->stack_size;
}
void buff_ancient_nimble_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger_flags |= trigger_flag_ancient_crit_dodge;
}
void buff_ancient_lifeforce_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger_flags |= trigger_flag_lifeforce;
}
void buff_ancient_reverse_fate_start(unit *, buffdebuff_data *e) {
  e->stats.trigger_flags |= trigger_flag_reverse_fate;
}
void buff_ancient_cauterize_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger_flags |= trigger_flag_cauterize;
}
void buff_ancient_cauterize_regen_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  // The strength comes from the cauterize entry, not from this one. A result of 0 or less leaves
  // this entry without the regeneration flag as well as without a percentage.
  int32_t r = unit_find_buffdebuff_rank(u, buff_ancient_cauterize);
  if (r <= 0) return;
  e->stats.attribute_flags |= attribute_flag_regen;
  e->stats.hit_point_regen_percent = r;
}
void buff_ancient_endless_elixir_start(unit *u, buffdebuff_data *e) {
  int32_t r = rank_of(e);
  e->stats.attribute_flags |= attribute_flag_regen;
  e->stats.hit_point_regen_percent = BD_TABLE(elixir_regen, r);
  e->stats.rate_modifier = BD_TABLE(elixir_rate, r);
  e->stats.armor_percent = BD_TABLE(elixir_armor, r);
  // Tests the unit's own flags and takes a tenth of its intelligence, rounded down: 57 gives 5.
  // The value is copied into the entry, so a later change of intelligence does not alter it.
  if (u->stats.cleric_flags & 0x4u) e->stats.extra_attack_percent = (int32_t)((uint32_t)u->stats.intelligence / 10u);
}
void buff_start_ancient_tabard(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger_flags |= trigger_flag_tabard_jump;
}
// The attack entry is built up under the tabard, so it must not outlast it.
void buff_end_ancient_tabard(unit *u, int32_t) { remove_type(u, buff_ancient_tabard_attack); }
void buff_start_ancient_tabard_attack(unit *u, buffdebuff_data *e) {
  // The stack size and the rank count alike: three stacks at rank 2 give 2 * (3 + 2) = 10.
  if (bd_only_players(u)) e->stats.attack_power = 2 * (e->stack_size + rank_of(e));
}
void buff_start_ancient_holy_tome(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= attribute_flag_pulse;
  bd_attach_emitter(u, e, 36, -u->height / 2.0f);
}
void buff_start_ancient_holy_bulwark(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute2_flags |= attribute2_flag_purified_armor;
  e->stats.trigger2_flags |= trigger2_flag_kill_heal;
  // Linear from 40 at rank 0 to 200 at rank 8, so it passes 100 from rank 4 on.
  e->stats.purified_armor_percent = 20 * rank_of(e) + 40;
}
void buff_start_ancient_holy_bracers(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  // Attack power starts only at rank 6, just after the extra attack percentage has reached its
  // ceiling of 100 at rank 5.
  e->stats.attack_power = BD_TABLE(holy_bracers_attack, rank_of(e));
  e->stats.extra_attack_percent = BD_TABLE(holy_bracers_extra, rank_of(e));
}
void buff_start_ancient_holy_gloves(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= attribute_flag_invulnerable;
  // Placed at the unit's own y, unlike the other emitters here, which sit half the height above or
  // below it by their negative offset.
  bd_attach_emitter(u, e, 38, 0.0f);
}
void buff_ancient_frozen_shield_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute2_flags |= attribute2_flag_shield;
  bd_attach_emitter(u, e, 22, -u->height / 2.0f);
}
void buff_ancient_frozen_shield_end(unit *u, int32_t) {
  // The absorb shield is state of the player besides the entry's flag and has to be ended
  // explicitly. The two tree shields end through the same call.
  if (u->unit_type == unit_type_player) player_end_absorb_shield(u);
}
void buff_ancient_familiar_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  // Creates the familiar outside the entry, so the end handler has to remove it. This version
  // takes the rank alone; the tree version takes the unit and its node levels.
  player_create_familiar(rank_of(e));
  // Indices 1 to 5 are set and index 0 is left out on purpose of the loop bounds, so bd_set_six
  // would not do here. Rank 1 gives each of the five 20.
  for (int i = 1; i <= 5; i++) e->stats.ele_damage[i] = BD_TABLE(familiar_elements, rank_of(e));
}
void buff_ancient_familiar_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_player) player_remove_familiar(u);
}
void buff_start_ancient_plate_bracers(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.extra_attack_percent = BD_TABLE(plate_bracers_extra, rank_of(e));
  e->stats.critical_hit = BD_TABLE(plate_bracers_crit, rank_of(e));
  e->stats.execute = BD_TABLE(plate_bracers_execute, rank_of(e));
}
void buff_start_ancient_tower_shield(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  int32_t r = rank_of(e);
  e->stats.damage_taken_reduction_percent = BD_TABLE(tower_taken, r);
  e->stats.damage_done_reduction_percent = BD_TABLE(tower_done, r);
  e->stats.dodge_percent = e->stats.block_percent = BD_TABLE(tower_dodge_block, r);
  // Regeneration changes its kind at rank 3. Ranks 0 to 2 get the flat values 5, 10 and 15; from
  // rank 3 it is a percentage that starts again at 1, and this one needs the regeneration flag.
  if (r < 3) {
    e->stats.hit_point_regen = 5 * r + 5;
  } else {
    e->stats.attribute_flags |= attribute_flag_regen;
    e->stats.hit_point_regen_percent = r - 2;
  }
}
void buff_start_ancient_plate_chest(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.warrior_flags |= warrior_flag_reflect_missiles;
  // Runs from 15 at rank 0 to 55 at rank 8 and works together with the reflect flag set above.
  e->stats.reflect_percent = 5 * rank_of(e) + 15;
}
void buff_start_ancient_whirlwind_charm(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.armor_percent = 100;
}
void buff_ancient_seal_blessing_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) bd_set_attributes(&e->stats, 5);
}
void buff_ancient_poison_tome_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute2_flags |= attribute2_flag_poison_spread;
}
void debuff_no_poison_spread_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.status_flags |= unit_status_no_poison_spread;
}
void buff_ancient_leech_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.life_steal_percent = rank_of(e);
}
void buff_ancient_quakeboots_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute2_flags |= attribute2_flag_quake_boots;
}
void buff_ancient_bloodlust_start(unit *u, buffdebuff_data *e) {
  // Three percent of the unit's attack power per rank. Multiplying before dividing keeps the
  // fraction as long as possible: rank 2 with 150 attack gives 900 / 100 = 9.
  if (bd_only_players(u)) e->stats.attack_power = rank_of(e) * u->stats.attack_power * 3 / 100;
}
void buff_ancient_explosive_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute2_flags |= attribute2_flag_explosive;
}
void buff_ancient_conductor_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute2_flags |= attribute2_flag_conductor;
}
void buff_ancient_deep_freeze_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger2_flags |= trigger2_flag_deep_freeze;
}
void buff_ancient_swarm_start(unit *u, buffdebuff_data *) { bd_only_players(u); }
void buff_ancient_flask_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.rogue_flags |= 0x8;
}
void buff_ancient_flask_trigger_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  // The rank is that of the flask entry, so the trigger's own rank is ignored. At flask rank 4 the
  // values are 35 and 130.
  int32_t r = unit_find_buffdebuff_rank(u, buff_ancient_flask);
  e->stats.extra_attack_percent = BD_TABLE(flask_extra, r);
  e->stats.execute_reset_percent = BD_TABLE(flask_reset, r);
}
void debuff_ancient_plate_boots_stun_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.status_flags |= unit_status_stunned;
}

// ---- Ancient tree buffs ---------------------------------------------------------------------------

void buff_t_ancient_frozen_shield_start(unit *u, buffdebuff_data *e) {
  // player_tree covers both failures, a unit that is not a player and an item without a tree. In
  // either case the entry keeps its stats and no emitter is made.
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  e->stats.attribute_flags |= attribute_flag_frozen_shield;
  e->stats.vigor = BD_TABLE(t_frozen_vigor, t[3]);
  // From here a node counts as on at any level above 0; the level matters only for vigor, where
  // level 4 gives 10.
  if (t[4]) e->stats.trigger2_flags |= trigger2_flag_shield_heal;
  if (t[7]) e->stats.trigger2_flags |= trigger2_flag_autostorm;
  if (t[6]) e->stats.wizard_flags |= wizard_flag_frozen_node_6;
  if (t[8]) e->stats.wizard_flags |= wizard_flag_familiar_speed;
  bd_attach_emitter(u, e, 22, -u->height / 2.0f);
}
void buff_t_ancient_frozen_shield_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_player) player_end_absorb_shield(u);
}
void buff_start_t_ancient_plate_bracers(unit *u, buffdebuff_data *e) {
  // This handler reads nodes 0 to 9. A change of the tree's size stops the build here, so that the
  // node indices are looked at again.
  static_assert(num_ancient_tree_nodes == 10);
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  unit_stats &s = e->stats;
  // Level 0 still gives the base of 20, and level 3 gives 35.
  s.extra_attack_percent = 5 * t[0] + 20;
  if (t[1]) s.critical_hit = BD_LEVEL(t_bracers_crit, t[1]);
  if (t[2]) s.warrior_flags |= warrior_flag_bracer_vitality;
  if (t[3]) s.trigger2_flags |= trigger2_flag_struck_bracers;
  if (t[4]) s.warrior_flags |= warrior_flag_bracer_dexterity;
  if (t[5]) s.warrior_flags |= warrior_flag_second_hit;
  if (t[6]) s.warrior_flags |= warrior_flag_life_steal;
  if (t[7]) s.warrior_flags |= warrior_flag_missing_hp;
  if (t[8]) s.warrior_flags |= warrior_flag_dexterity_execute;
  if (t[9]) s.warrior_flags |= warrior_flag_whirlwind_cooldown;
}
void buff_start_t_ancient_tower_shield(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  unit_stats &s = e->stats;
  int32_t v = BD_TABLE(t_tower_reduction, t[0]);
  s.damage_done_reduction_percent = s.damage_taken_reduction_percent = v;
  // Node 4 lowers the damage done reduction alone, so it must follow the line that sets both. With
  // v = 30 and level 2 it falls to 10 while the damage taken reduction stays 30; with v = 10 and
  // level 3 it stops at 0.
  if (t[4] >= 1) s.damage_done_reduction_percent = v - 10 * t[4] < 0 ? 0 : v - 10 * t[4];
  // Level 1 already gives 4, since the formula adds 2 once the node is taken; without the test,
  // level 0 would give 2.
  if (t[1] >= 1) s.dodge_percent = s.block_percent = 2 * t[1] + 2;
  if (t[2] >= 1) {
    s.attribute_flags |= attribute_flag_regen;
    s.hit_point_regen_percent = t[2];
  }
  if (t[3]) s.warrior_flags |= warrior_flag_double_armour;
  if (t[5] >= 1) s.reflect_percent = 2 * t[5];
  if (t[6]) s.warrior_flags |= warrior_flag_dual_dexterity;
  if (t[7]) s.warrior_flags |= warrior_flag_shield_vitality;
  if (t[8]) s.warrior_flags |= warrior_flag_vitality_damage;
  if (t[9]) s.warrior_flags |= warrior_flag_block_damage;
}
void buff_start_t_ancient_plate_chest(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  // The table is indexed directly below, so the level is checked first. A level of 6 or more is
  // reported and leaves the whole entry unset, where BD_TABLE would go on with a clamped value.
  if (!t || !KVT_ASSERT_TEXT(t[0] < 6, "index < 6")) return;
  unit_stats &s = e->stats;
  s.reflect_percent = t_chest_reflect[t[0]];
  s.warrior_flags |= warrior_flag_reflect_missiles;
  if (t[1] >= 1) s.block_percent = 2 * t[1];
  if (t[2] >= 1) s.dexterity = 2 * t[2];
  if (t[4] >= 1) s.hit_points_crit_steal = t[4];
  // Adds to the value set from node 0, so it has to come after it: node 0 at level 2 gives 15, and
  // node 6 at level 3 raises it to 30.
  if (t[6] >= 1) s.reflect_percent += 5 * t[6];
  if (t[8]) s.trigger2_flags |= trigger2_flag_melee_reflect;
  if (t[7]) s.warrior_flags |= warrior_flag_reflect_missiles | warrior_flag_block_reflect;
}
void buff_start_t_ancient_whirlwind_charm(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  unit_stats &s = e->stats;
  // Four levels, each doubling the armour percentage: 10, 20, 40, 80.
  if (t[7]) s.armor_percent = BD_LEVEL(t_charm_armor, t[7]);
  if (t[9] >= 1) s.block_percent = 2 * t[9];
  if (t[1]) s.trigger2_flags |= trigger2_flag_charm_crit;
  if (t[2]) s.trigger2_flags |= trigger2_flag_charm_execute;
  if (t[8]) s.trigger2_flags |= trigger2_flag_charm_heal;
  if (t[4] >= 1) s.reflect_percent = 2 * t[4];
}
void buff_t_ancient_familiar_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  // The familiar lives outside the entry and is removed by buff_t_ancient_familiar_end. It is
  // created only after the tree has been found, since its node levels are passed on.
  player_create_t_familiar(u, t);
  unit_stats &s = e->stats;
  int32_t d = BD_TABLE(t_familiar_damage, t[0]);
  s.ele_damage[1] = s.ele_damage[3] = s.ele_damage[5] = d;
  // Elements 2 and 4 replace the shared value with a raised one. With node 0 at level 1 and node 1
  // at level 2, element 2 gets 20 + 10 = 30 while 1, 3 and 5 stay at 20.
  s.ele_damage[2] = d + 5 * t[1];
  s.ele_damage[4] = d + 5 * t[2];
  s.recharge_speed = 6 * t[3];
  if (t[4]) s.wizard_flags |= wizard_flag_familiar_node_4;
  if (t[5]) s.wizard_flags |= wizard_flag_familiar_node_5;
  if (t[7]) s.wizard_flags |= wizard_flag_fire_familiar_heal;
}
void buff_t_ancient_familiar_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_player) player_remove_familiar(u);
}
void buff_t_ancient_translocate_resist_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (t) bd_set_six(e->stats.resistances, 5 * t[1]);
}
void buff_t_ancient_translocate_petdmg_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  // Level 0 has no flag, so the node is tested first; a level above 4 is reported and gives the
  // flag of level 4.
  if (t && t[2]) e->stats.wizard_flags |= (uint32_t)BD_LEVEL(t_petdmg_flag, t[2]);
}
void debuff_familiar_armor_pen_start(unit *u, buffdebuff_data *e) {
  buffdebuff_data *bd_data = e;
  // The unit and both rank bounds are tested before the direct table read; any failure leaves the
  // armour penetration unset. Rank 0 is valid and gives 0.
  if (!bd_only_monsters(u) || !KVT_ASSERT(bd_data->stats.rank >= 0) || !KVT_ASSERT(bd_data->stats.rank <= 4)) return;
  e->stats.armor_penetration = t_familiar_pen[rank_of(e)];
}
void buff_t_ancient_firestorm_opus_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  e->stats.elemental_crit[damage_type_fire] = 5 * t[2];
  e->stats.elemental_crit[damage_type_lightning] = 5 * t[4];
  e->stats.ele_damage[damage_type_lightning] = 20 * t[5];
}
void buff_t_ancient_thunderstorm_text_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  e->stats.ele_damage[damage_type_lightning] = 20 * t[5];
  // Multiplies the level by the player's intelligence of this moment: level 2 with 40 gives 80.
  // The stored value does not follow later changes.
  e->stats.resistances[damage_type_lightning] = t[6] * u->stats.intelligence;
}
int32_t buff_t_ancient_familiar_res_duration(unit *u, buffdebuff_data *, int32_t) {
  if (u->unit_type != unit_type_player) return 0;
  // A non-negative random number gives 120 to 239 steps, so the familiar's return is not at a
  // fixed moment.
  return 120 + KVT_RAND() % 120;
}
void buff_t_ancient_familiar_res_end(unit *u, int32_t) {
  // The row does its work here, when the delay has run out; it acts on the player directly and
  // leaves no stats behind.
  if (u->unit_type == unit_type_player) player_familiar_res(u);
}
void buff_t_ancient_firestorm_passive_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  e->stats.wizard_flags |= wizard_flag_passive_storm;
  if (t[9]) e->stats.trigger2_flags |= trigger2_flag_autofire;
}
void buff_t_ancient_plate_boots_buff_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  e->stats.speed = 2 * t[8];
  if (t[9]) e->stats.dodge_percent = BD_LEVEL(t_boots_dodge, t[9]);
}
void debuff_t_ancient_plate_boots_armor_pen_start(unit *u, buffdebuff_data *e) {
  int32_t index = rank_of(e);
  if (!bd_only_monsters(u) || !KVT_ASSERT(index >= 0) || !KVT_ASSERT(index < 6)) return;
  // Ranks 0 to 5 are the six table entries, so rank 0 already gives 5 and rank 2 gives 20.
  e->stats.armor_penetration = t_boots_pen[index];
}
void debuff_t_ancient_plate_boots_stun_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.status_flags |= unit_status_stunned;
}
// Node 4 sets the length at 60 steps a level, so level 2 tops the entry up to 120. The base value
// is ignored.
int32_t debuff_t_ancient_plate_boots_duration(unit *u, buffdebuff_data *e, int32_t) { return tree_steps(u, e, 4, 60); }
void buff_t_ancient_plate_boots_shield_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  e->stats.attribute_flags |= attribute_flag_frozen_shield;
  // The maximum grows with both node 3 and the rank: level 2 at rank 3 gives 2 * 3 * 5 = 30. The
  // level is also passed by itself. This sets player state, which the end handler clears through
  // player_end_absorb_shield.
  player_set_warrior_t_shield_max(u, t[3] * rank_of(e) * 5, t[3]);
  bd_attach_emitter(u, e, 45, -u->height / 2.0f);
}
void buff_t_ancient_plate_boots_shield_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_player) player_end_absorb_shield(u);
}
void debuff_t_ancient_plate_boots_bleed_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.status_flags |= unit_status_bleeding;
}
int32_t debuff_t_ancient_plate_boots_bleed_duration(unit *u, buffdebuff_data *e, int32_t) {
  // Node 6 gives 120 steps a level: at level 2, an entry that holds 100 gets 140 more.
  return tree_steps(u, e, 6, 120);
}
void buff_t_ancient_plate_boots_riposte_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  e->stats.trigger2_flags |= trigger2_flag_riposte;
  // The player's dexterity is the base and the node adds its level for each rank: level 3 at rank
  // 4 with dexterity 50 gives 62.
  e->stats.riposte = t[7] * rank_of(e) + u->stats.dexterity;
}
void buff_t_ancient_plate_chest_crit_next_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  e->stats.trigger2_flags |= trigger2_flag_crit_next_spent;
  // Level 1 gives 10 and each further level 20 more, so level 3 gives 50.
  e->stats.critical_hit = 20 * t[3] - 10;
}
void buff_ancient_tower_shield_blockdmg_next_start(unit *u, buffdebuff_data *e) {
  const uint8_t *t = player_tree(u, e);
  if (!t) return;
  e->stats.trigger2_flags |= trigger2_flag_block_next_spent;
  // Level 1 gives 0 percent and each further level 25 more: at level 3 a player with 400 hit
  // points gets 400 * 50 / 100 = 200. Both ends of the range are equal, so the bonus is a fixed
  // amount.
  e->stats.min_plus = e->stats.max_plus = u->stats.hit_points * (25 * t[9] - 25) / 100;
}
void buff_t_ancient_plate_bracer_atk_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  const unit_stats &p = u->stats;
  int32_t r = rank_of(e), sum = 0;
  // The ranks accumulate attributes: rank 1 takes vitality, rank 3 vitality, dexterity and vigor.
  // At rank 3 with 30, 20 and 10 and two stacks the attack power is 120. A rank outside 1..4 sums
  // nothing and gives 0.
  if (r >= 1 && r <= 4) sum += p.vitality;
  if (r >= 2 && r <= 4) sum += p.dexterity;
  if (r >= 3 && r <= 4) sum += p.vigor;
  if (r == 4) sum += p.critical_hit;
  e->stats.attack_power = e->stack_size * sum;
}
void buff_t_ancient_charm_crit_hps_start(unit *u, buffdebuff_data *e) {
  // The type test comes first so that the client comparison sees a player. For another client's
  // player the hit points are not set here.
  if (!bd_only_players(u) || !bd_is_current_player(u)) return;
  // The division is done before the stacks are applied, so each stack is worth the same whole
  // number: 250 hit points at rank 3 give 7 a stack and 14 for two, not 15.
  e->stats.hit_points = (buffdebuff_imports.max_hit_points(u) * rank_of(e) / 100) * e->stack_size;
}
void buff_t_ancient_charm_execute_hps_start(unit *u, buffdebuff_data *e) {
  // Rank 2 is worth four times any other rank: dexterity 10 with three stacks gives 480 at rank 2
  // and 120 otherwise.
  if (bd_only_players(u)) e->stats.hit_points = u->stats.dexterity * e->stack_size * (rank_of(e) == 2 ? 16 : 4);
}
