// Declarations shared by the buff modules (lists, definition rows, ancient rows) and their tests.
#pragma once
#include "units/g_buffdebuff.h"

// Named no-ops for the empty handler slots of a row: no start, the base steps, no end.
void bd_start_none(unit *u, buffdebuff_data *entry);
// A duration handler answers how many steps the add should contribute, not the total to hold. The
// tree handlers subtract what the entry already holds, so a handler that ignores entry->duration
// lets repeated adds accumulate.
int32_t bd_duration_base(unit *u, buffdebuff_data *entry, int32_t base);
// An end handler gets the unit and the rank but no entry, so it cannot read the entry's stats,
// item or emitter. Whatever it has to undo must be reachable from the unit, or be chosen by the
// rank.
void bd_end_none(unit *u, int32_t rank);
// A row without effect (rule separate, no-op handlers), answered for a type out of range.
extern const buffdebuff_definition_data buffdebuff_no_row;

// Checks of the start functions: whether u is a player (reports "u->unit_type ==
// unit_type_player" otherwise), a monster ("u->unit_type == unit_type_monster"), and whether a
// player is the current client's ("game_globals.client", "player->id ==
// game_globals.client->player_id").
bool bd_only_players(unit *u);
// These checks report and answer false but do not leave the caller, so a handler must test the
// result before it writes. A handler that returns on false leaves the entry's stats as they were.
bool bd_only_monsters(unit *u);
// Call it after bd_only_players, as the charm hit point handler does with a short-circuit test, so
// that the unit is known to be a player before its id is compared with the client's.
bool bd_is_current_player(unit *player);

// table[index] for a short value table; an index outside it is reported and clamped into it.
int32_t bd_table_value(const int32_t *table, int32_t count, int32_t index);
// The count comes from sizeof, so the argument must be a real array in scope; a pointer would give
// a wrong count. A table of nine int32_t values gives 36 / 4 = 9, so index 9 is reported and reads
// element 8.
#define BD_TABLE(table, index) bd_table_value((table), (int32_t)(sizeof(table) / sizeof((table)[0])), (index))

// table[level] for a node-level table given only for levels 1..count: 0 at level 0, and a level
// above count is reported and clamped.
int32_t bd_level_value(const int32_t *table, int32_t count, int32_t level);
// The first element belongs to level 1. With {10, 20, 40, 80}, level 0 gives 0, level 1 gives 10,
// level 4 gives 80, and level 5 is reported and gives 80. The argument must be a real array here
// too.
#define BD_LEVEL(table, level) bd_level_value((table), (int32_t)(sizeof(table) / sizeof((table)[0])), (level))

// Sets all six values of a per-damage-type stat array.
void bd_set_six(int32_t *values, int32_t value);
// Attack, vitality, intelligence, dexterity, vigor and speed all set to value.
void bd_set_attributes(unit_stats *s, int32_t value);
// Creates an emitter of type on the unit at (0, y_offset), kept in the entry's emitter_id.
void bd_attach_emitter(unit *u, buffdebuff_data *entry, int32_t type, float y_offset);

// Handlers of the ancient item and ancient tree rows (g_ancient.cpp).
void buff_ancient_amulet_start(unit *u, buffdebuff_data *entry);
// Start handlers share this signature so that a definition row can point to any of them. Those in
// g_ancient.cpp put their strength into entry->stats and leave u->stats unwritten; some also act
// on the player, and such effects need a matching end handler.
void buff_ancient_base_start(unit *u, buffdebuff_data *entry);
void buff_ancient_bat_start(unit *u, buffdebuff_data *entry);
void buff_ancient_black_heart_start(unit *u, buffdebuff_data *entry);
void buff_ancient_bloodlust_start(unit *u, buffdebuff_data *entry);
void buff_ancient_bone_start(unit *u, buffdebuff_data *entry);
void buff_ancient_boots_start(unit *u, buffdebuff_data *entry);
void buff_ancient_brain_start(unit *u, buffdebuff_data *entry);
// Takes its strength from the unit's buff_ancient_cauterize entry and not from its own rank, so
// that entry has to be on the unit when this one starts.
void buff_ancient_cauterize_regen_start(unit *u, buffdebuff_data *entry);
void buff_ancient_cauterize_start(unit *u, buffdebuff_data *entry);
void buff_ancient_circlet_start(unit *u, buffdebuff_data *entry);
void buff_ancient_cloak_start(unit *u, buffdebuff_data *entry);
void buff_ancient_conductor_start(unit *u, buffdebuff_data *entry);
void buff_ancient_cowl_regen_start(unit *u, buffdebuff_data *entry);
void buff_ancient_cowl_start(unit *u, buffdebuff_data *entry);
void buff_ancient_dagger_start(unit *u, buffdebuff_data *entry);
void buff_ancient_deep_freeze_start(unit *u, buffdebuff_data *entry);
void buff_ancient_drum_start(unit *u, buffdebuff_data *entry);
// Makes no unit type check, so unlike most handlers here it also fills the entry of a unit that is
// not a player.
void buff_ancient_endless_elixir_start(unit *u, buffdebuff_data *entry);
void buff_ancient_explosive_start(unit *u, buffdebuff_data *entry);
void buff_ancient_familiar_start(unit *u, buffdebuff_data *entry);
void buff_ancient_fire_tome_start(unit *u, buffdebuff_data *entry);
void buff_ancient_flask_start(unit *u, buffdebuff_data *entry);
// Like the cauterize regeneration, it reads the rank of another entry, here buff_ancient_flask.
// The rank given to the trigger entry itself has no influence on the result.
void buff_ancient_flask_trigger_start(unit *u, buffdebuff_data *entry);
void buff_ancient_flute_start(unit *u, buffdebuff_data *entry);
void buff_ancient_frozen_shield_start(unit *u, buffdebuff_data *entry);
void buff_ancient_goblet_regen_start(unit *u, buffdebuff_data *entry);
void buff_ancient_goblet_start(unit *u, buffdebuff_data *entry);
void buff_ancient_harp_start(unit *u, buffdebuff_data *entry);
void buff_ancient_holy_vial_start(unit *u, buffdebuff_data *entry);
void buff_ancient_ice_heart_start(unit *u, buffdebuff_data *entry);
void buff_ancient_kite_shield_start(unit *u, buffdebuff_data *entry);
void buff_ancient_leech_start(unit *u, buffdebuff_data *entry);
void buff_ancient_lifeforce_start(unit *u, buffdebuff_data *entry);
void buff_ancient_mic_start(unit *u, buffdebuff_data *entry);
void buff_ancient_nimble_start(unit *u, buffdebuff_data *entry);
void buff_ancient_poison_tome_start(unit *u, buffdebuff_data *entry);
void buff_ancient_prism_start(unit *u, buffdebuff_data *entry);
void buff_ancient_quakeboots_start(unit *u, buffdebuff_data *entry);
void buff_ancient_reverse_fate_start(unit *u, buffdebuff_data *entry);
void buff_ancient_seal_blessing_start(unit *u, buffdebuff_data *entry);
void buff_ancient_shield_start(unit *u, buffdebuff_data *entry);
void buff_ancient_soul_jar_start(unit *u, buffdebuff_data *entry);
void buff_ancient_soul_start(unit *u, buffdebuff_data *entry);
void buff_ancient_swarm_start(unit *u, buffdebuff_data *entry);
// Despite its name it reads the node levels of the granting item, so the entry's item_id must lead
// to an ancient tree.
void buff_ancient_tower_shield_blockdmg_next_start(unit *u, buffdebuff_data *entry);
void buff_ancient_ukulele_start(unit *u, buffdebuff_data *entry);
void buff_ancient_wisp_start(unit *u, buffdebuff_data *entry);
// Started by the end handler of the cloak row, which passes its own rank on. Both handlers read
// the same tables, so a change of those values shows in both entries.
void buff_cloak_crit_start(unit *u, buffdebuff_data *entry);
void buff_start_ancient_holy_bracers(unit *u, buffdebuff_data *entry);
void buff_start_ancient_holy_bulwark(unit *u, buffdebuff_data *entry);
void buff_start_ancient_holy_gloves(unit *u, buffdebuff_data *entry);
void buff_start_ancient_holy_tome(unit *u, buffdebuff_data *entry);
void buff_start_ancient_plate_bracers(unit *u, buffdebuff_data *entry);
void buff_start_ancient_plate_chest(unit *u, buffdebuff_data *entry);
void buff_start_ancient_tabard(unit *u, buffdebuff_data *entry);
void buff_start_ancient_tabard_attack(unit *u, buffdebuff_data *entry);
void buff_start_ancient_tower_shield(unit *u, buffdebuff_data *entry);
void buff_start_ancient_whirlwind_charm(unit *u, buffdebuff_data *entry);
void buff_start_t_ancient_plate_bracers(unit *u, buffdebuff_data *entry);
void buff_start_t_ancient_plate_chest(unit *u, buffdebuff_data *entry);
void buff_start_t_ancient_tower_shield(unit *u, buffdebuff_data *entry);
void buff_start_t_ancient_whirlwind_charm(unit *u, buffdebuff_data *entry);
void buff_t_ancient_charm_crit_hps_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_charm_execute_hps_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_familiar_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_firestorm_opus_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_firestorm_passive_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_frozen_shield_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_plate_boots_buff_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_plate_boots_riposte_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_plate_boots_shield_start(unit *u, buffdebuff_data *entry);
// Reads no tree. The rank chooses which of the player's attributes are summed and stack_size
// multiplies the sum, so whoever adds the entry must supply both.
void buff_t_ancient_plate_bracer_atk_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_plate_chest_crit_next_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_thunderstorm_text_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_translocate_petdmg_start(unit *u, buffdebuff_data *entry);
void buff_t_ancient_translocate_resist_start(unit *u, buffdebuff_data *entry);
void debuff_ancient_boots_stun_start(unit *u, buffdebuff_data *entry);
void debuff_ancient_ice_skull_start(unit *u, buffdebuff_data *entry);
void debuff_ancient_jade_skull_start(unit *u, buffdebuff_data *entry);
void debuff_ancient_plate_boots_stun_start(unit *u, buffdebuff_data *entry);
void debuff_ancient_prism_start(unit *u, buffdebuff_data *entry);
void debuff_ancient_shield_cooldown_start(unit *u, buffdebuff_data *entry);
// The rank must be 0..4. Outside that range it is reported and the entry gets no armour
// penetration, where the table macros would clamp instead.
void debuff_familiar_armor_pen_start(unit *u, buffdebuff_data *entry);
void debuff_no_poison_spread_start(unit *u, buffdebuff_data *entry);
void debuff_t_ancient_plate_boots_armor_pen_start(unit *u, buffdebuff_data *entry);
void debuff_t_ancient_plate_boots_bleed_start(unit *u, buffdebuff_data *entry);
void debuff_t_ancient_plate_boots_stun_start(unit *u, buffdebuff_data *entry);
// Ignores base and draws a random length. The row's effect lies in its end handler, so this
// duration is the delay before that handler acts.
int32_t buff_t_ancient_familiar_res_duration(unit *u, buffdebuff_data *entry, int32_t base);
// Answers 0 for a unit that is not a monster and for an entry whose item has no tree, so such an
// add contributes no steps.
int32_t debuff_t_ancient_plate_boots_bleed_duration(unit *u, buffdebuff_data *entry, int32_t base);
int32_t debuff_t_ancient_plate_boots_duration(unit *u, buffdebuff_data *entry, int32_t base);
// End handlers with a player side effect test the unit type quietly, since they may be called for
// a unit whose start was refused; the start has already made the report.
void buff_ancient_bone_end(unit *u, int32_t rank);
void buff_ancient_cloak_end(unit *u, int32_t rank);
void buff_ancient_familiar_end(unit *u, int32_t rank);
void buff_ancient_frozen_shield_end(unit *u, int32_t rank);
void buff_ancient_soul_jar_end(unit *u, int32_t rank);
void buff_ancient_wisp_end(unit *u, int32_t rank);
void buff_end_ancient_tabard(unit *u, int32_t rank);
void buff_t_ancient_familiar_end(unit *u, int32_t rank);
void buff_t_ancient_familiar_res_end(unit *u, int32_t rank);
void buff_t_ancient_frozen_shield_end(unit *u, int32_t rank);
void buff_t_ancient_plate_boots_shield_end(unit *u, int32_t rank);
