// The 198 buff and debuff rows with their handlers, bound into the game image by
// buffdebuff_image_init; the handlers of the ancient item and tree rows live in g_ancient.cpp.
// Conventions of the handlers: a start function runs on a fresh entry whose stats are zero, and
// again (without clearing) after each stack change of a counting entry; "= n" replaces a member,
// a flag bit is or-ed in. S is the entry's stack_size, R its stats.rank.
#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "items/g_items_ancient.h"
#include "monsters/g_monsters_ai_dispatch.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "player/g_player.h"
#include "player/g_player_forms.h"
#include "units/buffdebuff_local.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_emitters.h"

// Holds the rows of all buff and debuff kinds, the handlers written for them and the step that
// binds both into the game image. Data flows from a row to its handlers: the duration function
// turns the row's base into steps, the start function writes into the entry's own stats, and the
// end function undoes what was changed outside the entry, such as animation speed or a monster's
// fire emitter. Start functions leave u->stats alone; the entry's stats reach the unit when its
// stats are recalculated. buffdebuff_image_init has to run before any row or import is used.
KVT_STATE buffdebuff_definition_data buffdebuff_definition_records[num_bdtypes];
// The pointers stay null until buffdebuff_image_init fills them, so looking up a type before that
// has no row to read.
KVT_STATE const buffdebuff_definition_data *buffdebuff_definitions[num_bdtypes];

// ---- Shared helpers -----------------------------------------------------------------------------

void bd_start_none(unit *, buffdebuff_data *) {}
// Stands in the duration slot of rows without a rule of their own. A base of -1 passes through
// unchanged, so a row without an end keeps that meaning.
int32_t bd_duration_base(unit *, buffdebuff_data *, int32_t base) { return base; }
// Fills the end slot of rows whose whole effect lies in the entry's stats: once the entry is gone
// there is nothing left to undo.
void bd_end_none(unit *, int32_t) {}
// A neutral row with a handler in each slot, so code that holds it can make the usual calls
// without a null test. Its kind has no bits set, its duration is 0 and its max_duration of -1
// means no cap.
const buffdebuff_definition_data buffdebuff_no_row = {
    0, -1, 0, 0, -1, bd_stack_separate, 0, bd_start_none, bd_duration_base, bd_end_none};

// The result matters as much as the report: handlers branch on it and leave the entry's stats
// untouched when the unit is of the wrong type.
bool bd_only_players(unit *u) { return KVT_ASSERT(u->unit_type == unit_type_player); }
// Counterpart of bd_only_players for effects that rely on monster state. A handler that gets false
// must not go on to the monster_ functions.
bool bd_only_monsters(unit *u) { return KVT_ASSERT(u->unit_type == unit_type_monster); }

// Needed before any read through survival_flags, which takes no unit and answers for the current
// client's player. Without this test another player's effect would be measured with the wrong
// player's flags. The client is tested first because the second line dereferences it.
bool bd_is_current_player(unit *player) {
  if (!KVT_ASSERT(game_globals.client)) return false;
  return KVT_ASSERT(player->id == game_globals.client->player_id);
}

// Zero-based lookup that reports a bad index and then clamps it to the nearest end. With count 5,
// index 7 reads entry 4 and index -1 reads entry 0. The count must be at least 1, since the
// clamped index is always read.
int32_t bd_table_value(const int32_t *table, int32_t count, int32_t index) {
  if (!KVT_ASSERT_TEXT(index >= 0 && index < count, "index < table size")) index = index < 0 ? 0 : count - 1;
  return table[index];
}

// One-based lookup for levels, where 0 or less means not learned and gives 0 without a report.
// With count 3, level 2 reads table[1], while level 5 is reported and reads table[2]. Use
// bd_table_value instead when the first table entry belongs to index 0.
int32_t bd_level_value(const int32_t *table, int32_t count, int32_t level) {
  if (level <= 0) return 0;
  if (!KVT_ASSERT_TEXT(level <= count, "level <= table size")) level = count;
  return table[level - 1];
}

// values must have room for num_damage_kinds elements, one per damage kind, as the resistances
// member has. It assigns, so an earlier value for a single kind is lost if this runs after it.
void bd_set_six(int32_t *values, int32_t value) {
  for (int i = 0; i < num_damage_kinds; i++) values[i] = value;
}

// Speed is set along with the five other attributes, so a value meant for strength or health alone
// should not go through here. Values are replaced and not added, which keeps the result the same
// if a start function runs again.
void bd_set_attributes(unit_stats *s, int32_t value) {
  s->attack_power = s->vitality = s->intelligence = s->dexterity = s->vigor = s->speed = value;
}

// Keeping the id in the entry is what lets the removal of the entry take the emitter away too. Do
// not call this from the start function of a counting row: it runs again on each stack change, and
// the new id would overwrite the old one while the old emitter lives on.
void bd_attach_emitter(unit *u, buffdebuff_data *entry, int32_t type, float y_offset) {
  entry->emitter_id = emitter_create(u->id, type, 0.0f, y_offset, -1);
}

namespace {

// ---- Duration functions -------------------------------------------------------------------------

// A player-only duration: the base for a player that is not the current client's, 0 (reported)
// for another unit.
bool duration_applies(unit *u) { return bd_only_players(u) && bd_is_current_player(u); }

// Lengthens scrolls by the survival flags of page 3. With a base of 18000 steps the result is
// 27000 for bit 0x40000, 22500 for bit 0x20000 and 18000 for neither.
int32_t buff_scroll_duration(unit *u, buffdebuff_data *, int32_t base) {
  if (!bd_only_players(u)) return 0;
  // A player who is not the current one gets the plain base, because the flags read below would be
  // those of somebody else.
  if (!bd_is_current_player(u)) return base;
  uint32_t flags = buffdebuff_imports.survival_flags(3);
  // The larger bonus is tested first, so a player with both bits gets 150 percent; the two do not
  // add up. Multiplying before dividing keeps the integer arithmetic from dropping the bonus.
  if (flags & 0x40000u) return base * 150 / 100;
  if (flags & 0x20000u) return base * 125 / 100;
  return base;
}

// Also serves the mushroom resistance rows and buff_cornucopia_no_digest, so a change here reaches
// beyond food. With bit 0x40 of page 1, 54000 steps become 67500 and 7200 become 9000.
int32_t buff_food_duration(unit *u, buffdebuff_data *, int32_t base) {
  if (!bd_only_players(u)) return 0;
  if (!bd_is_current_player(u)) return base;
  return (buffdebuff_imports.survival_flags(1) & 0x40u) ? base * 125 / 100 : base;
}

// Shared by the mushroom debuffs for poison, the stronger poison, blindness, confusion and
// burning. Bit 0x10000000 of page 2 halves the time: 600 steps become 300, and 1200 become 600.
// Buff mushrooms do not pass through here.
int32_t debuff_mushroom_duration(unit *u, buffdebuff_data *, int32_t base) {
  if (!bd_only_players(u)) return -1;
  if (!bd_is_current_player(u)) return base;
  return (buffdebuff_imports.survival_flags(2) & 0x10000000u) ? base / 2 : base;
}

// Unlike the scroll and food functions this one reads a bit of the player's own stats and not a
// survival page. With the bit 54000 steps become 81000 and 36000 become 54000.
int32_t buff_shrine_duration(unit *u, buffdebuff_data *, int32_t base) {
  if (!bd_only_players(u)) return 0;
  // The player test inside duration_applies has already passed at this point, so what is decided
  // here is whether the player is the current client's.
  if (!duration_applies(u)) return base;
  return (u->stats.attribute2_flags & 0x40000u) ? base * 150 / 100 : base;
}

// A shorter time is the advantage here, as the row is a debuff: with rogue_flags bit 0x4 its 60
// steps become 30.
int32_t buff_execute_zero_duration(unit *u, buffdebuff_data *, int32_t base) {
  if (!bd_only_players(u)) return 0;
  if (!duration_applies(u)) return base;
  return (u->stats.rogue_flags & 0x4u) ? base / 2 : base;
}

// Works for players and monsters alike, so it makes no unit check. It is used by the poison, cold,
// fire and lightning rows: with the bit set 300 steps become 225 and 120 become 90. Stun and the
// short cold row keep their base and are not shortened.
int32_t debuff_status_duration(unit *u, buffdebuff_data *, int32_t base) {
  // Slot 0 of expansion_stats is read as a set of bits, whereas slots 5 and 6 get plain amounts in
  // the handlers below. Subtracting the truncated quarter rounds the remaining time up.
  return (u->stats.expansion_stats[0] & 0x2) ? base - base * 25 / 100 : base;
}

// ---- Scrolls, food, shrines, mushrooms ----------------------------------------------------------

void buff_scroll_blessing_start(unit *u, buffdebuff_data *e) {
  // The amount is the same however often the scroll is read: its row extends the duration on a
  // repeat, and the start function does not run again.
  if (bd_only_players(u)) bd_set_attributes(&e->stats, 5);
}
// Percent regeneration is a pair in these handlers: wherever hit_point_regen_percent is set,
// attribute flag 0x10 is set with it. Keep the two together in a new handler.
void buff_scroll_regen_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= 0x10;
  e->stats.hit_point_regen_percent = 1;
}
// The same bit as buff_cornucopia_no_digest_start. As flags are or-ed, holding both effects gives
// no more than one, but the bit stays until the last of them has gone.
void buff_scroll_no_digest_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute_flags |= 0x2;
}
// Slot 6 is shared with buff_food_stamina_start, which writes 25. The scroll and the food are
// different types with an entry each, so neither overwrites the other.
void buff_scroll_stamina_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.expansion_stats[6] = 50;
}
// Slot 5 is shared by four effects: this scroll and buff_food_sustain_start write 25, the tutorial
// and homestone handlers write 50. Changing what the slot means touches all of them.
void buff_scroll_sustain_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.expansion_stats[5] = 25;
}
// buff_mushroom_light_start sets the same bit, so the light stays on until both effects have run
// out.
void buff_scroll_light_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute_flags |= 0x80000;
}
// The row grants 120 steps, far fewer than the other scrolls, and the scroll bonus still applies:
// 150 or 180 steps for a first add with the survival bits.
void buff_scroll_fog_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute_flags |= 0x8000000;
}
// A percentage in armor_percent, which debuff_armor_reduction_start drives negative and the
// warrior class raises by 20; the flat armor member is a separate one.
void buff_scroll_armor_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.armor_percent = 10;
}
// Sets bit 0x400000 of trigger2_flags, a different member from trigger_flags; the paladin class
// uses bit 0x1 of the same word.
void buff_scroll_compost_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.trigger2_flags |= 0x400000;
}
void buff_scroll_gold_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.gold_find = 50;
}
// luck_rating is the member behind the magic find effects as well as the luck shrine and the
// treasure trigger, so all of these act on one number.
void buff_scroll_magic_find_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.luck_rating = 50;
}
// This bit belongs to attribute2_flags, not attribute_flags; the wizard class sets bit 0x1 of the
// same word, and buff_shrine_duration reads bit 0x40000 from it.
void buff_scroll_rare_chest_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute2_flags |= 0x1000000;
}
// A flat amount of speed, twice what buff_scroll_blessing_start gives to that member along with
// the other attributes.
void buff_scroll_speed_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.speed = 10;
}
void buff_scroll_rainbow_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.weapon_flags |= 0x4;
}

// This handler and its neighbours test no unit type. For the rows bound to buff_food_duration that
// function makes the check, reporting a unit that is not a player and granting 0 steps.
void buff_food_vitality_start(unit *, buffdebuff_data *e) { e->stats.vitality = 10; }
void buff_food_attack_start(unit *, buffdebuff_data *e) { e->stats.attack_power = 10; }
void buff_food_magic_find_start(unit *, buffdebuff_data *e) { e->stats.luck_rating = 25; }
// Uses vitality_scaled, a separate member from the flat vitality of the handler above. The two
// foods are also separate types, so a player can hold both at once.
void buff_food_vitality_scaled_start(unit *, buffdebuff_data *e) { e->stats.vitality_scaled = 25; }
void buff_food_crit_start(unit *, buffdebuff_data *e) { e->stats.critical_hit = 10; }
// Carries the flag and percent pair of buff_scroll_regen_start, but as a type of its own it runs
// on its own countdown.
void buff_food_regen_start(unit *, buffdebuff_data *e) {
  e->stats.attribute_flags |= 0x10;
  e->stats.hit_point_regen_percent = 1;
}
// Half the amount of the stamina scroll in the same slot.
void buff_food_stamina_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.expansion_stats[6] = 25;
}
// Equal in amount to the sustain scroll; the rows differ in length, 10800 steps here against 7200
// there before any bonus.
void buff_food_sustain_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.expansion_stats[5] = 25;
}
// The same five points as the blessing scroll, for a base of 54000 steps instead of 18000.
void buff_food_blessing_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) bd_set_attributes(&e->stats, 5);
}
// Writes the member that buff_shrine_experience_start sets to 100, so the food is worth 15 where
// the shrine is worth 100.
void buff_food_experience_start(unit *, buffdebuff_data *e) { e->stats.exp_percent = 15; }
// Differs from the scroll with the same flag in its duration rule: the cornucopia version is
// lengthened by the food bit, the scroll by the scroll bits.
void buff_cornucopia_no_digest_start(unit *, buffdebuff_data *e) { e->stats.attribute_flags |= 0x2; }
// Attack power rises through the scaled member while speed is a flat 5. Regeneration is 2 percent,
// double that of the food and scroll, and needs the 0x10 flag like them. Its row uses the plain
// base of 36000 steps, so the food bonus does not lengthen it.
void buff_cornucopia_start(unit *, buffdebuff_data *e) {
  e->stats.attribute_flags |= 0x10;
  e->stats.attack_power_scaled = 30;
  e->stats.hit_point_regen_percent = 2;
  e->stats.speed = 5;
}
// Checks the unit itself because its row uses bd_duration_base and has no later test. The 25 and
// 50 point versions are different types; eating one does not replace the other.
void buff_food_resist25_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) bd_set_six(e->stats.resistances, 25);
}
void buff_food_resist50_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) bd_set_six(e->stats.resistances, 50);
}
// The row runs 10800 steps and takes no food or scroll bonus.
void buff_tutorial_sustain_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.expansion_stats[5] = 50;
}
// Same slot and amount as the tutorial effect, but its row has no end, so the entry stays until
// something removes it.
void buff_homestone_slow_digest_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.expansion_stats[5] = 50;
}
// Flat regeneration in hit_point_regen, which in these handlers goes without the 0x10 flag that
// accompanies the percent form. Its row does not end by itself.
void buff_homestone_regen_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.hit_point_regen = 5;
}

// The shrine start functions leave the player test to buff_shrine_duration, which their rows
// share.
void buff_shrine_experience_start(unit *, buffdebuff_data *e) { e->stats.exp_percent = 100; }
void buff_shrine_luck_start(unit *, buffdebuff_data *e) { e->stats.luck_rating = 50; }
// The scaled member makes this grow with the player, unlike the flat intelligence that a blessing
// adds.
void buff_shrine_intelligence_start(unit *, buffdebuff_data *e) { e->stats.intelligence_scaled = 50; }
// Five attributes rise through their scaled members, while speed gets the flat 5. The
// single-attribute shrines give 50 to their scaled member, so this one trades height for breadth.
void buff_shrine_attributes_start(unit *, buffdebuff_data *e) {
  unit_stats &s = e->stats;
  s.attack_power_scaled = s.vitality_scaled = s.intelligence_scaled = s.dexterity_scaled = s.vigor_scaled = 30;
  s.speed = 5;
}
void buff_shrine_dexterity_start(unit *, buffdebuff_data *e) { e->stats.dexterity_scaled = 50; }

// The current client's player's animations run at half speed while poisoned.
void player_start_poisoned(unit *u) {
  // Multiplying keeps any factor already in place; a larger value means slower animation.
  // debuff_poisoned_end is the other half and has to run for the speed to come back.
  if (bd_is_current_player(u)) u->anim_speed_mod *= 2.0f;
}

// The status flag is for any player, while the slower animation goes to the current client's
// player. The start runs once per entry, since its rows extend on a repeat, so eating again does
// not double the factor a second time.
void debuff_mushroom_poison_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.status_flags |= unit_status_poisoned;
  player_start_poisoned(u);
}
// Sets the same flag as debuff_trigger_blind_start; this version is for players and has its time
// halved by the mushroom survival bit.
void debuff_blind_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.status_flags |= unit_status_blind;
}
// Starting confusion needs no more than the flag, but ending it does: the row pairs this with
// debuff_mushroom_confusion_end.
void debuff_mushroom_confused_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.status_flags |= unit_status_confused;
}
// Runs after the entry has left the list, so it finishes the player's side of the effect. The type
// test is a plain one and reports nothing for other units.
void debuff_mushroom_confusion_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_player) player_end_confusion(u);
}
// Beyond the flag, player_start_on_fire begins state on the player that debuff_on_fire_end closes
// with player_end_on_fire. A new row using this start needs that end function too.
void debuff_mushroom_burning_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.status_flags |= unit_status_burning;
  player_start_on_fire(u);
}
// The bit is the one the light scroll uses; the mushroom version takes no scroll bonus to its
// 18000 steps.
void buff_mushroom_light_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute_flags |= 0x80000;
}
// hit_points_percent is also the member of the warrior bonus and of the hunger penalty, which
// lowers it by 5 per stack.
void buff_mushroom_hps_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.hit_points_percent = 15;
}
void buff_mushroom_glide_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.attribute_flags = 0x200000;
}
// Half the luck_rating of the magic find scroll and equal to that of the magic find food.
void buff_mushroom_magic_find_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.luck_rating = 25;
}
// Covers one damage kind with 25, whereas the food-timed mushroom buff for poison and fire gives
// 10 to both.
void buff_mushroom_poison_resist_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.resistances[damage_type_poison] = 25;
}
void buff_mushroom_fire_resist_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.resistances[damage_type_fire] = 25;
}
// Makes no unit test because its row is timed by buff_food_duration, which does. The same holds
// for the lightning and cold version below.
void buff_mushroom_resist_poison_fire_start(unit *, buffdebuff_data *e) {
  e->stats.resistances[damage_type_poison] = e->stats.resistances[damage_type_fire] = 10;
}
void buff_mushroom_resist_lightning_cold_start(unit *, buffdebuff_data *e) {
  e->stats.resistances[damage_type_cold] = e->stats.resistances[damage_type_lightning] = 10;
}

// ---- Element status debuffs ---------------------------------------------------------------------

void monster_start_poisoned(unit *u, buffdebuff_data *e) {
  // Despite the name this serves players as well as monsters, so the flag is set for either and
  // the animation is then handled by unit type.
  e->stats.status_flags |= unit_status_poisoned;
  // Monsters are slowed without a client test; players go through player_start_poisoned, which
  // changes the current client's player alone.
  if (u->unit_type == unit_type_monster) u->anim_speed_mod *= 2.0f;
  if (u->unit_type == unit_type_player) player_start_poisoned(u);
}
// Serves both poison mushrooms as well as the ordinary poison. A monster gets its base velocity
// set again through monster_set_velocity, while a player's animation factor goes straight back to
// 1.
void debuff_poisoned_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_monster) monster_set_velocity(u, monster_get_base_velocity(u));
  if (u->unit_type == unit_type_player) u->anim_speed_mod = 1.0f;
}
// Shared by debuff_cold and debuff_cold_short, so both look alike to code that tests the frozen
// flag. They differ in their rows: 120 steps that a status bonus can cut, against a fixed 30
// capped at 60 on repeats.
void debuff_cold_start(unit *, buffdebuff_data *e) { e->stats.status_flags |= unit_status_frozen; }
// The flame of a monster is recorded on the monster and not in the entry's emitter_id. Removing
// the entry therefore does not remove it; debuff_on_fire_end has to.
void monster_start_on_fire(unit *u, buffdebuff_data *e) {
  e->stats.status_flags |= unit_status_burning;
  // An emitter is made just when the monster has none. Otherwise the stored id would be
  // overwritten and the first emitter could no longer be found to remove it.
  if (u->unit_type == unit_type_monster && monster_get_fire_emitter(u) == invalid_id)
    monster_set_fire_emitter(u, emitter_create(u->id, 9, 0.0f, -u->height, -1));
  // Players get their own fire handling through player_start_on_fire and no emitter from here.
  if (u->unit_type == unit_type_player) player_start_on_fire(u);
}
// Undoes monster_start_on_fire and debuff_mushroom_burning_start by unit type. The status flag
// needs no clearing, as it went with the entry's stats.
void debuff_on_fire_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_player) player_end_on_fire(u);
  if (u->unit_type != unit_type_monster) return;
  uint32_t emitter_id = monster_get_fire_emitter(u);
  // The id may be invalid_id if no emitter was recorded, so it is tested before the removal.
  if (emitter_id != invalid_id) emitter_remove(emitter_id);
  // Clearing the id is what allows the next fire to create an emitter; a stale id would make
  // monster_start_on_fire skip it.
  monster_set_fire_emitter(u, invalid_id);
}
// No start or end work beyond the flag. Its row is one of the four whose time
// debuff_status_duration can shorten.
void debuff_lightning_start(unit *, buffdebuff_data *e) { e->stats.status_flags |= unit_status_shocked; }
// The row gives 15 steps and caps repeats at 60, so a run of stuns on one target stops growing at
// four times the base.
void debuff_stun_start(unit *, buffdebuff_data *e) { e->stats.status_flags |= unit_status_stunned; }

// ---- Other status buffs and debuffs -------------------------------------------------------------

void debuff_slow_start(unit *, buffdebuff_data *e) { e->stats.rate_modifier = -50; }
// Accepts monsters and players, unlike debuff_blind_start. Its row is not touched by the mushroom
// bit: 120 steps, capped at 300.
void debuff_trigger_blind_start(unit *, buffdebuff_data *e) { e->stats.status_flags |= unit_status_blind; }
// Has no end function, whereas the mushroom version of confusion finishes with
// player_end_confusion.
void debuff_trigger_confusion_start(unit *, buffdebuff_data *e) { e->stats.status_flags |= unit_status_confused; }
// Used by three rows that last 60, 180 and 60 steps: the critical hit, potion and wisp versions.
// They share flag 0x400, and each entry owns its emitter, so one of them running out leaves the
// other's emitter in place.
void buff_invulnerable_start(unit *u, buffdebuff_data *e) {
  e->stats.attribute_flags |= 0x400;
  bd_attach_emitter(u, e, 46, 0.0f);
}
// Chains one effect to the next: when the 60 steps of invulnerability are over, a 120 step entry
// marks the player as guarded. The first entry has already gone when this runs, but the unit's
// list changes inside an end function, which callers that walk the list must allow for.
void buff_crit_invulnerable_end(unit *u, int32_t) { unit_buffdebuff_add(u, buff_status_crit_prot_zero, 0, invalid_id); }
// The row comes from buff_crit_invulnerable_end and carries a marker flag, no numbers. A repeat is
// held to 120 steps by the row's cap.
void buff_status_crit_prot_zero_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.status_flags |= unit_status_crit_guarded;
}
// A marker like the one above. Its time comes from buff_execute_zero_duration: 60 steps, or 30
// with the rogue bit.
void buff_status_execute_zero_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.status_flags |= unit_status_execute_spent;
}
// The entry carries a status flag and no damage figure; any amount of bleeding must come from code
// that tests the flag.
void debuff_melee_bleed_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.status_flags |= unit_status_bleeding;
}
// Lasts 15 steps and must be paired with debuff_melee_knockback_end, which tells the monster code
// that the movement is over.
void debuff_melee_knockback_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.status_flags |= unit_status_knocked_back;
}
// Runs however the entry goes, by running down or by removal, so the monster does not stay in its
// knocked back state.
void debuff_melee_knockback_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_monster) monster_end_knockback(u);
}
// A longer relative of the knockback, 30 steps against 15, with its own status flag but the same
// closing call, monster_end_knockback.
void debuff_monster_pushed_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_monsters(u)) return;
  e->stats.status_flags |= unit_status_pushed;
  // This flag is set on the monster itself and not in the entry's stats, so dropping the entry
  // does not take it back the way it does the status flag.
  monster_set_custom_flags(u, 0x1);
}
void debuff_monster_pushed_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_monster) monster_end_knockback(u);
}
// The emitter sits at half the monster's height and is owned by the entry, so the row needs no end
// function to remove it.
void debuff_mind_break_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_monsters(u)) return;
  e->stats.status_flags |= unit_status_mind_broken;
  bd_attach_emitter(u, e, 27, -u->height / 2.0f);
}
// Negative 80 percent works against armor bonuses in the same member. The row never runs down and
// ignores repeats, so the effect lasts until it is removed and cannot deepen.
void debuff_armor_reduction_start(unit *, buffdebuff_data *e) { e->stats.armor_percent = -80; }
// Penalties grow with the stacks, up to 10. At 4 stacks hit points, armor and all resistances are
// at -20 and attack power and speed at -4; at 10 stacks they are at -50 and -10.
void debuff_hungry_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  int32_t s = e->stack_size;
  // Each value is computed from the whole stack count and assigned. Adding to the old value would
  // count earlier stacks again, because the function reruns on the same uncleared stats.
  e->stats.hit_points_percent = e->stats.armor_percent = -5 * s;
  bd_set_six(e->stats.resistances, -5 * s);
  e->stats.attack_power = e->stats.speed = -s;
}
// Writes no stats: the stack count, capped at 5 by its row, is all this entry carries. The call is
// there for its report when the unit is not a player.
void debuff_coffee_start(unit *u, buffdebuff_data *) { bd_only_players(u); }
void buff_first_aid_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  // One fifth of the missing hit points plus 1: with a maximum of 100 and 40 left it gives 60 / 5
  // + 1 = 13. The 1 keeps the rate above zero when less than five are missing. The rate is fixed
  // when the entry is made; a repeat extends the time but does not measure again.
  e->stats.hit_point_regen = (buffdebuff_imports.max_hit_points(u) - u->stats.hit_points) / 5 + 1;
}

// ---- Triggered buffs ----------------------------------------------------------------------------

void buff_trigger_ward_start(unit *u, buffdebuff_data *e) {
  // Grows to 50 in each resistance at the row's cap of 10 stacks, with the value replaced on every
  // stack change.
  if (bd_only_players(u)) bd_set_six(e->stats.resistances, 5 * e->stack_size);
}
// 5 percent per stack, so 50 at the cap of 10. Losing a stack lowers it too, since the function
// runs again for that change.
void buff_trigger_shield_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.armor_percent = 5 * e->stack_size;
}
// Gold and luck always move together here: 3 stacks give 15 in both, 10 stacks give 50.
void buff_trigger_treasure_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.gold_find = e->stats.luck_rating = 5 * e->stack_size;
}
// One point per stack, at most 10 by the row's cap.
void buff_trigger_execute_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.execute = e->stack_size;
}
// 20, 30 or 40 for the rank 1, 2 or 3 of the player's entry of type, else 10; 0 without one.
int32_t crit_bonus_from(unit *u, int32_t type) {
  // This test must come first: the rank lookup gives 0 both for a missing entry and for one of
  // rank 0. Here a missing entry yields 0 and a rank of 0 yields 10.
  if (unit_find_buffdebuff_type(u, type) == invalid_id) return 0;
  int32_t rank = unit_find_buffdebuff_rank(u, type);
  // Rank 2 gives 10 + 10 * 2 = 30. A rank outside 1 to 3 falls back to 10, so a new higher rank
  // needs this range widened.
  return rank >= 1 && rank <= 3 ? 10 + 10 * rank : 10;
}
// The bonus depends on another entry, the cowl, at the moment this one is created. A repeat
// extends the time without looking again, so a change of cowl in between has no effect on it.
void buff_trigger_crit_crit_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.crit_crit = crit_bonus_from(u, buff_ancient_cowl);
}
// Works like the handler above, with the rank taken from the boots. The boots entry itself runs
// for 300 steps, so if it is no longer there when this one starts, the bonus is 0.
void buff_trigger_crit_dodge_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.crit_dodge = crit_bonus_from(u, buff_ancient_boots);
}
// The monster side of amplify, at most 10 stacks; buff_trigger_growth_start uses the same member
// for players.
void debuff_trigger_amplify_start(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.amplify = e->stack_size;
}
// Reaches 50 through its row, whose entry does not run down, so the stacks stay until they are
// taken off or the entry is removed.
void buff_trigger_growth_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.amplify = e->stack_size;
}
// Keeps the flag and percent pair of the other regeneration effects. Its row caps repeats at 900
// steps, three times the base.
void buff_trigger_regen_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= 0x10;
  e->stats.hit_point_regen_percent = 1;
}
// Both values follow the stacks: 4 give 4 attack power and 12 percent armor, the cap of 10 gives
// 10 and 30.
void buff_trigger_berzerker_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attack_power = e->stack_size;
  e->stats.armor_percent = 3 * e->stack_size;
}
// Up to 50 in rate_modifier at 10 stacks. Its end function also closes the flask trigger, so the
// two effects finish together.
void buff_trigger_deep_wounds_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.rate_modifier = 5 * e->stack_size;
}
// The flask trigger's row has no countdown, so this removal is what ends it along with the deep
// wounds. It starts a second removal from inside an end function, so code that walks the list
// around end functions must not rely on a remembered next entry.
void buff_trigger_deep_wounds_end(unit *u, int32_t) {
  if (u->unit_type != unit_type_player) return;
  // The index is looked up by type at this moment, because the removal needs a slot index and the
  // trigger may not be present at all.
  uint32_t index = unit_find_buffdebuff_type(u, buff_ancient_flask_trigger);
  if (index != invalid_id) unit_remove_buffdebuff(u, index, true);
}
// The critical damage part depends on the rank of buff_ancient_nimble: rank 3 gives 15. Without
// that entry the lookup returns 0 and just the 50 crit_dodge remains.
void buff_trigger_ancient_crit_dodge_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.crit_dodge = 50;
  e->stats.crit_damage_percent = 5 * unit_find_buffdebuff_rank(u, buff_ancient_nimble);
}
// Armor per stack by rank, where rank 0 is the first entry. A further rank needs a further value
// here.
constexpr int32_t smite_armor[] = {10, 50, 100, 250, 500};
// Rank and stacks multiply: rank 2 with 3 stacks gives attack power 3 * (2 + 1) = 9 and armor 3 *
// 100 = 300. The rank counts from 0, hence the + 1, without which rank 0 would add no attack
// power.
void buff_trigger_smite_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attack_power = e->stack_size * (e->stats.rank + 1);
  e->stats.armor = e->stack_size * BD_TABLE(smite_armor, e->stats.rank);
}
// Two members with different slopes: at 10 stacks critical_hit is 10 and vitality 20.
void buff_trigger_vitality_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.critical_hit = e->stack_size;
  e->stats.vitality = 2 * e->stack_size;
}
// The paladin bit raises the gain per stack from 5 to 8, so 10 stacks give 80 instead of 50. The
// bit is read again at each stack change and then applies to all stacks, not just the new one.
void buff_trigger_purified_haste_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.rate_modifier = e->stack_size * ((u->stats.paladin_flags & 0x8u) ? 8 : 5);
}
// Same stats as buff_trigger_regen_start, but its row has 600 steps and no cap, so repeats go on
// adding time.
void buff_trigger_status_regen_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= 0x10;
  e->stats.hit_point_regen_percent = 1;
}
// Fixed amounts: its row extends and does not count, and the cap equals the base of 180 steps, so
// being hit often keeps the effect going without strengthening it.
void buff_trigger_get_hit_speed_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.speed = 20;
  e->stats.rate_modifier = 10;
}
// One point per stack with a cap of 30, the highest stack limit among the rate_modifier triggers
// here. The cap lives in the row and not in this function.
void buff_trigger_hit_haste_30_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.rate_modifier = e->stack_size;
}

// ---- Character classes, class skills, map difficulty, monsters ----------------------------------

void buff_start_class_bard(unit *u, buffdebuff_data *e) {
  // unit_class has to match the class this entry stands for. On a mismatch the stats stay zero, so
  // a player cannot gain another class's bonus through a wrong type.
  if (!KVT_ASSERT(u->unit_class == character_class_bard)) return;
  // All eight class handlers set this bit, so a new class needs it as well to be treated like the
  // others.
  e->stats.attribute_flags |= 0x10000;
  e->stats.ele_damage[1] = 20;
}
// Class rows follow the once rule and have no end: adding the class again changes nothing, and the
// entry stays until it is removed.
void buff_start_class_cleric(unit *u, buffdebuff_data *e) {
  if (!KVT_ASSERT(u->unit_class == character_class_cleric)) return;
  e->stats.attribute_flags |= 0x10000;
  e->stats.armor_damage_percent = 5;
}
void buff_start_class_enchanter(unit *u, buffdebuff_data *e) {
  if (!KVT_ASSERT(u->unit_class == character_class_enchanter)) return;
  e->stats.attribute_flags |= 0x10000;
  // Bit 31 is the sign bit of a 32 bit int, hence the unsigned literal.
  e->stats.trigger_flags |= 0x80000000u;
  e->stats.mind_crit = 30;
  e->stats.ele_damage[damage_type_lightning] = 20;
}
// Cold appears on both sides, 20 as resistance and 20 as damage; the two arrays are indexed by the
// same damage type.
void buff_start_class_necromancer(unit *u, buffdebuff_data *e) {
  if (!KVT_ASSERT(u->unit_class == character_class_necromancer)) return;
  e->stats.attribute_flags |= 0x10000;
  e->stats.resistances[damage_type_cold] = 20;
  e->stats.ele_damage[damage_type_cold] = 20;
}
// Beyond the common class bit this is a single trigger flag. Other paladin effects in this code
// read paladin_flags, which is not set here.
void buff_start_class_paladin(unit *u, buffdebuff_data *e) {
  if (!KVT_ASSERT(u->unit_class == character_class_paladin)) return;
  e->stats.attribute_flags |= 0x10000;
  e->stats.trigger2_flags |= 0x1;
}
// Uses a bit of trigger_flags, whereas the paladin's bit is in trigger2_flags; the two words must
// not be mixed up.
void buff_start_class_rogue(unit *u, buffdebuff_data *e) {
  if (!KVT_ASSERT(u->unit_class == character_class_rogue)) return;
  e->stats.attribute_flags |= 0x10000;
  e->stats.trigger_flags |= 0x100000;
  e->stats.ele_damage[damage_type_poison] = 20;
}
// Armor and hit points rise by percentages, so their worth grows with the warrior's other gear and
// level.
void buff_start_class_warrior(unit *u, buffdebuff_data *e) {
  if (!KVT_ASSERT(u->unit_class == character_class_warrior)) return;
  e->stats.attribute_flags |= 0x10000;
  e->stats.armor_percent = 20;
  e->stats.hit_points_percent = 20;
}
// The class bit lies in attribute2_flags here while the common bit above it lies in
// attribute_flags.
void buff_start_class_wizard(unit *u, buffdebuff_data *e) {
  if (!KVT_ASSERT(u->unit_class == character_class_wizard)) return;
  e->stats.attribute_flags |= 0x10000;
  e->stats.attribute2_flags |= 0x1;
}

// The emitter belongs to the entry, so it goes with it and no end function is needed. The row
// holds repeats to 1800 steps, the same as a single add.
void debuff_start_paladin_purify(unit *u, buffdebuff_data *e) {
  if (!bd_only_monsters(u)) return;
  e->stats.status_flags |= unit_status_purified;
  bd_attach_emitter(u, e, 37, -u->height / 2.0f);
}
// Lasts 15 steps and relies on debuff_paladin_yank_end to hand the monster back to its normal
// movement.
void debuff_start_paladin_yank(unit *u, buffdebuff_data *e) {
  if (bd_only_monsters(u)) e->stats.status_flags |= unit_status_yanked;
}
// Separate from monster_end_knockback: being yanked is a state of its own on the monster and needs
// its own closing call.
void debuff_paladin_yank_end(unit *u, int32_t) {
  if (u->unit_type == unit_type_monster) monster_end_yanked(u);
}
// Protects through the same 0x400 bit as buff_invulnerable_start, with a different emitter. Its
// row has no end function, so unlike the critical hit version it is not followed by the guarded
// marker.
void buff_start_paladin_holy_bubble(unit *u, buffdebuff_data *e) {
  if (!bd_only_players(u)) return;
  e->stats.attribute_flags |= 0x400;
  bd_attach_emitter(u, e, 38, 0.0f);
}
// The kinds cross over: this one raises lightning damage, its counterpart below raises fire. Each
// has its own entry of 180 steps, so both can be active together.
void buff_wizard_fire_buff_lightning_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.ele_damage[damage_type_lightning] = 100;
}
void buff_wizard_lightning_buff_fire_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) e->stats.ele_damage[damage_type_fire] = 100;
}

// First of four map penalties, at -50, -100, -150 and -250 to all resistances. They are separate
// types that do not run down, and none of the handlers removes another, so changing difficulty
// means removing the old entry before the new one applies alone.
void debuff_nightmare_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) bd_set_six(e->stats.resistances, -50);
}
void debuff_hell_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) bd_set_six(e->stats.resistances, -100);
}
void debuff_inferno_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) bd_set_six(e->stats.resistances, -150);
}
// The steepest step of the four, 100 below inferno. Like them it ignores a repeated add, so
// entering twice does not double it.
void debuff_ultimate_map_debuff_start(unit *u, buffdebuff_data *e) {
  if (bd_only_players(u)) bd_set_six(e->stats.resistances, -250);
}

// Three bonuses for monsters, without an end in the row and without stacks: the amounts are the
// same at any rank.
void buff_unique_minion_power_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_monsters(u)) return;
  e->stats.hit_points_percent = 50;
  e->stats.attack_power = 5;
  e->stats.rate_modifier = 10;
}
void buff_badlands_boss_hps_start(unit *u, buffdebuff_data *e) {
  // The type test comes first because unit_class holds a character class for players and a monster
  // type for monsters; comparing it with a monster type means nothing until the unit is known to
  // be a monster.
  if (!bd_only_monsters(u) || !KVT_ASSERT(u->unit_class == monster_type_badlands_boss)) return;
  e->stats.hit_points_percent = 100;
}
// Kept apart from the hit point version so that either can be given without the other. Both follow
// the once rule and have no end.
void buff_badlands_boss_attack_start(unit *u, buffdebuff_data *e) {
  if (!bd_only_monsters(u) || !KVT_ASSERT(u->unit_class == monster_type_badlands_boss)) return;
  e->stats.attack_power = 25;
}

// ---- The rows -----------------------------------------------------------------------------------

constexpr uint32_t bd_debuff = bd_kind_debuff;
constexpr uint32_t bd_buff = bd_kind_buff;
// The scroll bit makes survival of death conditional on a flag of the player, so giving it to a
// row changes what a death removes.
constexpr uint32_t bd_buff_scroll = bd_kind_buff | bd_kind_scroll;
// The ancient bit keeps the entry through death without any condition. Several rows of ancient
// effects use bd_buff instead, so do not infer survival from a row's name.
constexpr uint32_t bd_buff_ancient = bd_kind_buff | bd_kind_ancient;

// kind, caption, icon, duration, max duration, stacking rule, max stacks, start, duration, end
// clang-format off
const buffdebuff_definition_data buffdebuff_rows[num_bdtypes] = {
  {bd_buff_scroll,    997,   0,  18000,     -1, 2,   0, buff_scroll_blessing_start, buff_scroll_duration, bd_end_none},  // 0 buff_scroll_blessing
  {bd_buff_scroll,   1000,   3,   7200,     -1, 2,   0, buff_scroll_regen_start, buff_scroll_duration, bd_end_none},  // 1 buff_scroll_regen
  {bd_buff_scroll,    998,   4,   7200,     -1, 2,   0, buff_scroll_no_digest_start, buff_scroll_duration, bd_end_none},  // 2 buff_scroll_no_digest
  {bd_buff_scroll,   1001,   2,   7200,     -1, 2,   0, buff_scroll_stamina_start, buff_scroll_duration, bd_end_none},  // 3 buff_scroll_stamina
  {bd_buff_scroll,    998,   1,   7200,     -1, 2,   0, buff_scroll_sustain_start, buff_scroll_duration, bd_end_none},  // 4 buff_scroll_sustain
  {bd_buff,           606,   5,     60,     60, 2,   0, buff_invulnerable_start, bd_duration_base, buff_crit_invulnerable_end},  // 5 buff_crit_invulnerable
  {bd_debuff,          -1,   0,     -1,     -1, 1,   0, debuff_slow_start, bd_duration_base, bd_end_none},  // 6 debuff_slow
  {bd_buff_scroll,    574,  28,  18000,     -1, 2,   0, buff_scroll_light_start, buff_scroll_duration, bd_end_none},  // 7 buff_scroll_light
  {bd_debuff,        1008,  54,    120,    300, 2,   0, debuff_trigger_blind_start, bd_duration_base, bd_end_none},  // 8 debuff_trigger_blind
  {bd_debuff,        1009,  53,    120,    300, 2,   0, debuff_trigger_confusion_start, bd_duration_base, bd_end_none},  // 9 debuff_trigger_confusion
  {bd_buff_ancient,   677,   6,     -1,     -1, 2,   0, buff_ancient_shield_start, bd_duration_base, bd_end_none},  // 10 buff_ancient_shield
  {bd_buff_ancient,  2893,   7,     -1,     -1, 0,   0, buff_ancient_ukulele_start, bd_duration_base, bd_end_none},  // 11 buff_ancient_ukulele
  {bd_buff_ancient,  2911,  14,     -1,     -1, 0,   0, buff_ancient_flute_start, bd_duration_base, bd_end_none},  // 12 buff_ancient_flute
  {bd_buff_ancient,  2904,  12,     -1,     -1, 0,   0, buff_ancient_drum_start, bd_duration_base, bd_end_none},  // 13 buff_ancient_drum
  {bd_buff_ancient,   719,  13,     -1,     -1, 0,   0, buff_ancient_harp_start, bd_duration_base, bd_end_none},  // 14 buff_ancient_harp
  {bd_buff_ancient,  2922,  15,     -1,     -1, 0,   0, buff_ancient_base_start, bd_duration_base, bd_end_none},  // 15 buff_ancient_base
  {bd_buff_ancient,  2933,  39,     -1,     -1, 0,   0, buff_ancient_mic_start, bd_duration_base, bd_end_none},  // 16 buff_ancient_mic
  {bd_buff_ancient,  3038,  23,     -1,     -1, 1,   0, buff_ancient_cloak_start, bd_duration_base, buff_ancient_cloak_end},  // 17 buff_ancient_cloak
  {bd_buff,          3038,  26,    180,    180, 2,   0, buff_cloak_crit_start, bd_duration_base, bd_end_none},  // 18 buff_cloak_crit
  {bd_buff_ancient,  3078,   8,     -1,     -1, 1,   0, buff_ancient_cowl_start, bd_duration_base, bd_end_none},  // 19 buff_ancient_cowl
  {bd_buff_ancient,  3045,  24,    300,    300, 0,   0, buff_ancient_boots_start, bd_duration_base, bd_end_none},  // 20 buff_ancient_boots
  {bd_buff_ancient,  3056,  33,     -1,     -1, 1,   0, buff_ancient_dagger_start, bd_duration_base, bd_end_none},  // 21 buff_ancient_dagger
  {bd_buff_ancient,  3002,  21,     -1,     -1, 0,   0, buff_ancient_kite_shield_start, bd_duration_base, bd_end_none},  // 22 buff_ancient_kite_shield
  {bd_buff_ancient,  3013,  22,     -1,     -1, 0,   0, buff_ancient_circlet_start, bd_duration_base, bd_end_none},  // 23 buff_ancient_circlet
  {bd_buff_ancient,  3020,  36,     -1,     -1, 0,   0, buff_ancient_holy_vial_start, bd_duration_base, bd_end_none},  // 24 buff_ancient_holy_vial
  {bd_buff,          2311,  27,     -1,     -1, 0,   0, buff_t_ancient_frozen_shield_start, bd_duration_base, buff_t_ancient_frozen_shield_end},  // 25 buff_t_ancient_frozen_shield
  {bd_buff_ancient,   749,  29,     -1,     -1, 0,   0, buff_ancient_fire_tome_start, bd_duration_base, bd_end_none},  // 26 buff_ancient_fire_tome
  {bd_debuff,        1007,  53,    180,    180, 2,   0, debuff_ancient_jade_skull_start, bd_duration_base, bd_end_none},  // 27 debuff_ancient_jade_skull
  {bd_buff_ancient,  3148,  30,     -1,     -1, 0,   0, buff_ancient_amulet_start, bd_duration_base, bd_end_none},  // 28 buff_ancient_amulet
  {bd_buff,          3159,  75,     -1,     -1, 1,   0, buff_ancient_wisp_start, bd_duration_base, buff_ancient_wisp_end},  // 29 buff_ancient_wisp
  {bd_buff_ancient,  3166,  35,     -1,     -1, 0,   0, buff_ancient_brain_start, bd_duration_base, bd_end_none},  // 30 buff_ancient_brain
  {bd_buff_ancient,  3177,  44,     -1,     -1, 0,   0, buff_ancient_prism_start, bd_duration_base, bd_end_none},  // 31 buff_ancient_prism
  {bd_debuff,          -1,  53,   1800,  36000, 2,   0, debuff_ancient_prism_start, bd_duration_base, bd_end_none},  // 32 debuff_ancient_prism
  {bd_buff_ancient,  3112,  32,    900,    900, 2,   0, buff_ancient_bone_start, bd_duration_base, buff_ancient_bone_end},  // 33 buff_ancient_bone
  {bd_buff_ancient,  3123,  40,     -1,     -1, 0,   0, buff_ancient_black_heart_start, bd_duration_base, bd_end_none},  // 34 buff_ancient_black_heart
  {bd_buff_ancient,   811,  34,     -1,     -1, 0,   0, buff_ancient_ice_heart_start, bd_duration_base, bd_end_none},  // 35 buff_ancient_ice_heart
  {bd_buff_ancient,  1337,  38,     -1,     -1, 0,   0, buff_ancient_goblet_start, bd_duration_base, bd_end_none},  // 36 buff_ancient_goblet
  {bd_buff_ancient,  1337,   3,    600,    600, 2,   0, buff_ancient_goblet_regen_start, bd_duration_base, bd_end_none},  // 37 buff_ancient_goblet_regen
  {bd_buff_ancient,  3130,  41,     -1,     -1, 0,   0, buff_ancient_soul_jar_start, bd_duration_base, buff_ancient_soul_jar_end},  // 38 buff_ancient_soul_jar
  {bd_buff_ancient,  3130,  42,     -1,     -1, 3,  10, buff_ancient_soul_start, bd_duration_base, bd_end_none},  // 39 buff_ancient_soul
  {bd_debuff,        1003,  49,    300,    600, 2,   0, monster_start_poisoned, debuff_status_duration, debuff_poisoned_end},  // 40 debuff_poisoned
  {bd_debuff,        1004,  50,    120,    600, 2,   0, debuff_cold_start, debuff_status_duration, bd_end_none},  // 41 debuff_cold
  {bd_debuff,        1005,  52,    300,    600, 2,   0, monster_start_on_fire, debuff_status_duration, debuff_on_fire_end},  // 42 debuff_on_fire
  {bd_debuff,        1006,  51,    300,    600, 2,   0, debuff_lightning_start, debuff_status_duration, bd_end_none},  // 43 debuff_lightning
  {bd_debuff,        1007,  53,     15,     60, 2,   0, debuff_stun_start, bd_duration_base, bd_end_none},  // 44 debuff_stun
  {bd_buff,           129,   9,  54000,     -1, 2,   0, buff_shrine_experience_start, buff_shrine_duration, bd_end_none},  // 45 buff_shrine_experience
  {bd_buff,           132,  11,  54000,     -1, 2,   0, buff_shrine_luck_start, buff_shrine_duration, bd_end_none},  // 46 buff_shrine_luck
  {bd_buff,           130,  10,  36000,     -1, 2,   0, buff_shrine_intelligence_start, buff_shrine_duration, bd_end_none},  // 47 buff_shrine_intelligence
  {bd_buff,           131,   0,  36000,     -1, 2,   0, buff_shrine_attributes_start, buff_shrine_duration, bd_end_none},  // 48 buff_shrine_attributes
  {bd_debuff,        1003,  49,    600,   1200, 2,   0, debuff_mushroom_poison_start, debuff_mushroom_duration, debuff_poisoned_end},  // 49 debuff_mushroom_poison
  {bd_debuff,        1008,  54,    600,   1200, 2,   0, debuff_blind_start, debuff_mushroom_duration, bd_end_none},  // 50 debuff_blind
  {bd_debuff,        1009,  53,    300,    600, 2,   0, debuff_mushroom_confused_start, debuff_mushroom_duration, debuff_mushroom_confusion_end},  // 51 debuff_mushroom_confused
  {bd_buff,          1000,   3,    300,    600, 2,   0, buff_first_aid_start, bd_duration_base, bd_end_none},  // 52 buff_first_aid
  {bd_buff,           971,  20,    300,   1200, 3,  10, buff_trigger_ward_start, bd_duration_base, bd_end_none},  // 53 buff_trigger_ward
  {bd_buff,            -1,  19,    300,   1200, 3,  10, buff_trigger_shield_start, bd_duration_base, bd_end_none},  // 54 buff_trigger_shield
  {bd_buff,            -1,  11,    120,    600, 3,  10, buff_trigger_treasure_start, bd_duration_base, bd_end_none},  // 55 buff_trigger_treasure
  {bd_buff,          1409,  18,    120,    600, 3,  10, buff_trigger_execute_start, bd_duration_base, bd_end_none},  // 56 buff_trigger_execute
  {bd_buff,          3078,  26,    300,   1200, 2,   0, buff_trigger_crit_crit_start, bd_duration_base, bd_end_none},  // 57 buff_trigger_crit_crit
  {bd_buff,          3045,  25,    300,   1200, 2,   0, buff_trigger_crit_dodge_start, bd_duration_base, bd_end_none},  // 58 buff_trigger_crit_dodge
  {bd_debuff,         993,   0,    120,    600, 3,  10, debuff_trigger_amplify_start, bd_duration_base, bd_end_none},  // 59 debuff_trigger_amplify
  {bd_debuff,         995,  31,     -1,     -1, 3,  50, buff_trigger_growth_start, bd_duration_base, bd_end_none},  // 60 buff_trigger_growth
  {bd_buff,          1000,   3,    300,    900, 2,   0, buff_trigger_regen_start, bd_duration_base, bd_end_none},  // 61 buff_trigger_regen
  {bd_buff,          1292,  37,    120,    600, 3,  10, buff_trigger_berzerker_start, bd_duration_base, bd_end_none},  // 62 buff_trigger_berzerker
  {bd_buff_ancient,  3094,  43,     -1,     -1, 3,   5, debuff_ancient_ice_skull_start, bd_duration_base, bd_end_none},  // 63 debuff_ancient_ice_skull
  {bd_buff,          1480,  45,    180,    300, 3,  10, buff_trigger_deep_wounds_start, bd_duration_base, buff_trigger_deep_wounds_end},  // 64 buff_trigger_deep_wounds
  {bd_buff_ancient,  1481,  56,     -1,     -1, 0,   0, buff_ancient_nimble_start, bd_duration_base, bd_end_none},  // 65 buff_ancient_nimble
  {bd_buff,          1481,  25,    180,    180, 2,   0, buff_trigger_ancient_crit_dodge_start, bd_duration_base, bd_end_none},  // 66 buff_trigger_ancient_crit_dodge
  {bd_buff_ancient,  1483,  57,     -1,     -1, 0,   0, buff_ancient_lifeforce_start, bd_duration_base, bd_end_none},  // 67 buff_ancient_lifeforce
  {bd_buff_ancient,  1485,  58,     -1,     -1, 0,   0, buff_ancient_reverse_fate_start, bd_duration_base, bd_end_none},  // 68 buff_ancient_reverse_fate
  {bd_buff_ancient,  1487,  59,     -1,     -1, 0,   0, buff_ancient_cauterize_start, bd_duration_base, bd_end_none},  // 69 buff_ancient_cauterize
  {bd_buff_ancient,  3027,   3,    180,    180, 2,   0, buff_ancient_endless_elixir_start, bd_duration_base, bd_end_none},  // 70 buff_ancient_endless_elixir
  {bd_buff_ancient,  1487,   3,    300,    600, 2,   0, buff_ancient_cauterize_regen_start, bd_duration_base, bd_end_none},  // 71 buff_ancient_cauterize_regen
  {bd_buff,          1544,  61,     -1,     -1, 1,   0, buff_start_class_bard, bd_duration_base, bd_end_none},  // 72 buff_class_bard
  {bd_buff,          1592,  67,     -1,     -1, 1,   0, buff_start_class_cleric, bd_duration_base, bd_end_none},  // 73 buff_class_cleric
  {bd_buff,          1668,  74,     -1,     -1, 1,   0, buff_start_class_enchanter, bd_duration_base, bd_end_none},  // 74 buff_class_enchanter
  {bd_buff,          1656,  69,     -1,     -1, 1,   0, buff_start_class_necromancer, bd_duration_base, bd_end_none},  // 75 buff_class_necromancer
  {bd_buff,          1934,  77,     -1,     -1, 1,   0, buff_start_class_paladin, bd_duration_base, bd_end_none},  // 76 buff_class_paladin
  {bd_buff,          1541,  60,     -1,     -1, 1,   0, buff_start_class_rogue, bd_duration_base, bd_end_none},  // 77 buff_class_rogue
  {bd_buff,          1583,  62,     -1,     -1, 1,   0, buff_start_class_warrior, bd_duration_base, bd_end_none},  // 78 buff_class_warrior
  {bd_buff,          1663,  72,     -1,     -1, 1,   0, buff_start_class_wizard, bd_duration_base, bd_end_none},  // 79 buff_class_wizard
  {bd_buff,          1555,  66,     -1,     -1, 1,   0, buff_start_t_ancient_plate_bracers, bd_duration_base, bd_end_none},  // 80 buff_t_ancient_plate_bracers
  {bd_buff,          1561,  65,     -1,     -1, 1,   0, buff_start_t_ancient_tower_shield, bd_duration_base, bd_end_none},  // 81 buff_t_ancient_tower_shield
  {bd_buff,          1567,  64,     -1,     -1, 1,   0, buff_start_t_ancient_plate_chest, bd_duration_base, bd_end_none},  // 82 buff_t_ancient_plate_chest
  {bd_buff_ancient,  1573,  63,     -1,     -1, 1,   0, buff_start_ancient_tabard, bd_duration_base, buff_end_ancient_tabard},  // 83 buff_ancient_tabard
  {bd_buff,          1591,  19,  36000,     -1, 2,   0, buff_shrine_dexterity_start, buff_shrine_duration, bd_end_none},  // 84 buff_shrine_dexterity
  {bd_buff,          1593,  20,    600,    600, 3,   5, buff_trigger_smite_start, bd_duration_base, bd_end_none},  // 85 buff_trigger_smite
  {bd_debuff,        1007,  53,     60,     60, 2,   0, debuff_ancient_boots_stun_start, bd_duration_base, bd_end_none},  // 86 debuff_ancient_boots_stun
  {bd_buff,          1613,  68,    180,    180, 2,   0, buff_start_t_ancient_whirlwind_charm, bd_duration_base, bd_end_none},  // 87 buff_t_ancient_whirlwind_charm
  {bd_buff_ancient,  1573,  63,     -1,     -1, 3,  10, buff_start_ancient_tabard_attack, bd_duration_base, bd_end_none},  // 88 buff_ancient_tabard_attack
  {bd_debuff,        1621,  55,     -1,     -1, 3,  10, debuff_hungry_start, bd_duration_base, bd_end_none},  // 89 debuff_hungry
  {bd_debuff,          -1,   0,    180,    180, 2,   0, debuff_melee_bleed_start, bd_duration_base, bd_end_none},  // 90 debuff_melee_bleed
  {bd_debuff,          -1,   0,     15,     15, 2,   0, debuff_melee_knockback_start, bd_duration_base, debuff_melee_knockback_end},  // 91 debuff_melee_knockback
  {bd_buff,          1657,  70,    120,    600, 3,  10, buff_trigger_vitality_start, bd_duration_base, bd_end_none},  // 92 buff_trigger_vitality
  {bd_debuff,        1004,  50,     30,     60, 2,   0, debuff_cold_start, bd_duration_base, bd_end_none},  // 93 debuff_cold_short
  {bd_buff,          2235,  73,     -1,     -1, 1,   4, buff_t_ancient_familiar_start, bd_duration_base, buff_t_ancient_familiar_end},  // 94 buff_t_ancient_familiar
  {bd_debuff,          -1,  50,    180,    600, 2,   0, debuff_mind_break_start, bd_duration_base, bd_end_none},  // 95 debuff_mind_break
  {bd_debuff,        1711,  76,     -1,     -1, 1,   0, debuff_nightmare_start, bd_duration_base, bd_end_none},  // 96 debuff_nightmare
  {bd_buff,           290,  70,  54000,     -1, 2,   0, buff_food_vitality_start, buff_food_duration, bd_end_none},  // 97 buff_food_vitality
  {bd_buff,           286,  45,  54000,     -1, 2,   0, buff_food_attack_start, buff_food_duration, bd_end_none},  // 98 buff_food_attack
  {bd_buff,          1312,  11,  54000,     -1, 2,   0, buff_food_magic_find_start, buff_food_duration, bd_end_none},  // 99 buff_food_magic_find
  {bd_buff,           290,  70,  54000,     -1, 2,   0, buff_food_vitality_scaled_start, buff_food_duration, bd_end_none},  // 100 buff_food_vitality_scaled
  {bd_buff,           294,  26,  54000,     -1, 2,   0, buff_food_crit_start, buff_food_duration, bd_end_none},  // 101 buff_food_crit
  {bd_buff,          1826,  75,     -1,     -1, 1,   0, buff_ancient_bat_start, bd_duration_base, bd_end_none},  // 102 buff_ancient_bat
  {bd_buff,            -1,   0,   1800,   1800, 2,   0, debuff_start_paladin_purify, bd_duration_base, bd_end_none},  // 103 debuff_paladin_purify
  {bd_buff_ancient,  2955,  71,     -1,     -1, 0,   0, buff_start_ancient_holy_tome, bd_duration_base, bd_end_none},  // 104 buff_ancient_holy_tome
  {bd_buff_ancient,  2966,  79,     -1,     -1, 0,   0, buff_start_ancient_holy_bulwark, bd_duration_base, bd_end_none},  // 105 buff_ancient_holy_bulwark
  {bd_buff,          1306,  80,    120,    600, 3,  10, buff_trigger_purified_haste_start, bd_duration_base, bd_end_none},  // 106 buff_trigger_purified_haste
  {bd_buff_ancient,  2944,  78,    180,    180, 2,   0, buff_start_ancient_holy_bracers, bd_duration_base, bd_end_none},  // 107 buff_ancient_holy_bracers
  {bd_buff_ancient,  2973,  81,    180,    180, 2,   0, buff_start_ancient_holy_gloves, bd_duration_base, bd_end_none},  // 108 buff_ancient_holy_gloves
  {bd_buff,            -1,   0,     15,     15, 2,   0, debuff_start_paladin_yank, bd_duration_base, debuff_paladin_yank_end},  // 109 debuff_paladin_yank
  {bd_buff,          2944,  81,     60,     60, 2,   0, buff_start_paladin_holy_bubble, bd_duration_base, bd_end_none},  // 110 buff_paladin_holy_bubble
  {bd_buff,          1937,  82,  36000,     -1, 2,   0, buff_cornucopia_start, bd_duration_base, bd_end_none},  // 111 buff_cornucopia
  {bd_debuff,        1409,  83,     60,     60, 2,   0, buff_status_execute_zero_start, buff_execute_zero_duration, bd_end_none},  // 112 buff_status_execute_zero
  {bd_debuff,        2011,  76,     -1,     -1, 1,   0, debuff_hell_start, bd_duration_base, bd_end_none},  // 113 debuff_hell
  {bd_debuff,        2014,  76,     -1,     -1, 1,   0, debuff_inferno_start, bd_duration_base, bd_end_none},  // 114 debuff_inferno
  {bd_buff,          2081,  84,    180,    180, 2,   0, buff_invulnerable_start, bd_duration_base, bd_end_none},  // 115 buff_potion_invulnerable
  {bd_buff,          2123,  85,  54000,     -1, 2,   0, buff_mushroom_resist_poison_fire_start, buff_food_duration, bd_end_none},  // 116 buff_mushroom_resist_poison_fire
  {bd_buff,          2124,  86,  54000,     -1, 2,   0, buff_mushroom_resist_lightning_cold_start, buff_food_duration, bd_end_none},  // 117 buff_mushroom_resist_lightning_cold
  {bd_buff,           998,   4,   7200,     -1, 2,   0, buff_cornucopia_no_digest_start, buff_food_duration, bd_end_none},  // 118 buff_cornucopia_no_digest
  {bd_buff,           998,   1,  10800,     -1, 2,   0, buff_tutorial_sustain_start, bd_duration_base, bd_end_none},  // 119 buff_tutorial_sustain
  {bd_buff,           450,   3,   7200,     -1, 2,   0, buff_food_regen_start, buff_food_duration, bd_end_none},  // 120 buff_food_regen
  {bd_buff,          1001,   2,  10800,     -1, 2,   0, buff_food_stamina_start, buff_food_duration, bd_end_none},  // 121 buff_food_stamina
  {bd_buff,           998,   1,  10800,     -1, 2,   0, buff_food_sustain_start, buff_food_duration, bd_end_none},  // 122 buff_food_sustain
  {bd_buff,           997,   0,  54000,     -1, 2,   0, buff_food_blessing_start, buff_food_duration, bd_end_none},  // 123 buff_food_blessing
  {bd_buff,          2035,  72,  54000,     -1, 2,   0, buff_food_resist25_start, bd_duration_base, bd_end_none},  // 124 buff_food_resist25
  {bd_buff,          2037,  72,  54000,     -1, 2,   0, buff_food_resist50_start, bd_duration_base, bd_end_none},  // 125 buff_food_resist50
  {bd_buff,          3242,   1,     -1,     -1, 2,   0, buff_homestone_slow_digest_start, bd_duration_base, bd_end_none},  // 126 buff_homestone_slow_digest
  {bd_buff,           489,   3,     -1,     -1, 2,   0, buff_homestone_regen_start, bd_duration_base, bd_end_none},  // 127 buff_homestone_regen
  {bd_buff,          2301,  87,    180,    360, 2,   0, buff_t_ancient_translocate_resist_start, bd_duration_base, bd_end_none},  // 128 buff_t_ancient_translocate_resist
  {bd_buff,          2301,  88,    300,    300, 2,   0, buff_t_ancient_translocate_petdmg_start, bd_duration_base, bd_end_none},  // 129 buff_t_ancient_translocate_petdmg
  {bd_debuff,          -1,  50,    180,    360, 2,   0, debuff_familiar_armor_pen_start, bd_duration_base, bd_end_none},  // 130 debuff_familiar_armor_pen
  {bd_buff,          2246,  89,    180,    360, 2,   0, buff_t_ancient_firestorm_opus_start, bd_duration_base, bd_end_none},  // 131 buff_t_ancient_firestorm_opus
  {bd_buff,          2256,  90,    180,    360, 2,   0, buff_t_ancient_thunderstorm_text_start, bd_duration_base, bd_end_none},  // 132 buff_t_ancient_thunderstorm_text
  {bd_buff,          2386,  91,     -1,     -1, 0,   0, bd_start_none, buff_t_ancient_familiar_res_duration, buff_t_ancient_familiar_res_end},  // 133 buff_t_ancient_familiar_res
  {bd_buff,          2246,  92,     -1,     -1, 3, 100, buff_t_ancient_firestorm_passive_start, bd_duration_base, bd_end_none},  // 134 buff_t_ancient_firestorm_passive
  {bd_debuff,          -1,   0,     30,     30, 2,   0, debuff_monster_pushed_start, bd_duration_base, debuff_monster_pushed_end},  // 135 debuff_monster_pushed
  {bd_buff,          1549,   0,    180,    360, 2,   0, buff_t_ancient_plate_boots_buff_start, bd_duration_base, bd_end_none},  // 136 buff_t_ancient_plate_boots_buff
  {bd_debuff,          -1,   0,     -1,     -1, 1,   0, debuff_t_ancient_plate_boots_armor_pen_start, bd_duration_base, bd_end_none},  // 137 debuff_t_ancient_plate_boots_armor_pen
  {bd_debuff,        1007,  53,     60,    120, 2,   0, debuff_t_ancient_plate_boots_stun_start, debuff_t_ancient_plate_boots_duration, bd_end_none},  // 138 debuff_t_ancient_plate_boots_stun
  {bd_debuff,          -1,  27,     -1,     -1, 1,   0, buff_t_ancient_plate_boots_shield_start, bd_duration_base, buff_t_ancient_plate_boots_shield_end},  // 139 buff_t_ancient_plate_boots_shield
  {bd_debuff,          -1,   0,    120,    240, 2,   0, debuff_t_ancient_plate_boots_bleed_start, debuff_t_ancient_plate_boots_bleed_duration, bd_end_none},  // 140 debuff_t_ancient_plate_boots_bleed
  {bd_buff,          1549,   0,    180,    360, 2,   0, buff_t_ancient_plate_boots_riposte_start, bd_duration_base, bd_end_none},  // 141 buff_t_ancient_plate_boots_riposte
  {bd_buff,          1567,   0,     -1,     -1, 1,   0, buff_t_ancient_plate_chest_crit_next_start, bd_duration_base, bd_end_none},  // 142 buff_t_ancient_plate_chest_crit_next
  {bd_buff,          1561,   0,     -1,     -1, 1,   0, buff_ancient_tower_shield_blockdmg_next_start, bd_duration_base, bd_end_none},  // 143 buff_ancient_tower_shield_blockdmg_next
  {bd_buff,          1555,  66,    120,    120, 3,  10, buff_t_ancient_plate_bracer_atk_start, bd_duration_base, bd_end_none},  // 144 buff_t_ancient_plate_bracer_atk
  {bd_buff,          1613,  68,    180,    180, 3,  10, buff_t_ancient_charm_crit_hps_start, bd_duration_base, bd_end_none},  // 145 buff_t_ancient_charm_crit_hps
  {bd_buff,          1613,  68,    300,    300, 3,  10, buff_t_ancient_charm_execute_hps_start, bd_duration_base, bd_end_none},  // 146 buff_t_ancient_charm_execute_hps
  {bd_debuff,         606,   5,    120,    120, 2,   0, buff_status_crit_prot_zero_start, bd_duration_base, bd_end_none},  // 147 buff_status_crit_prot_zero
  {bd_buff_ancient,  2789,  27,     -1,     -1, 0,   0, buff_ancient_frozen_shield_start, bd_duration_base, buff_ancient_frozen_shield_end},  // 148 buff_ancient_frozen_shield
  {bd_buff_ancient,  2818,  73,     -1,     -1, 1,   4, buff_ancient_familiar_start, bd_duration_base, buff_ancient_familiar_end},  // 149 buff_ancient_familiar
  {bd_buff_ancient,  2843,  66,     -1,     -1, 1,   0, buff_start_ancient_plate_bracers, bd_duration_base, bd_end_none},  // 150 buff_ancient_plate_bracers
  {bd_buff_ancient,  2850,  65,     -1,     -1, 1,   0, buff_start_ancient_tower_shield, bd_duration_base, bd_end_none},  // 151 buff_ancient_tower_shield
  {bd_buff_ancient,  2857,  64,     -1,     -1, 1,   0, buff_start_ancient_plate_chest, bd_duration_base, bd_end_none},  // 152 buff_ancient_plate_chest
  {bd_buff_ancient,  2868,  68,    180,    180, 2,   0, buff_start_ancient_whirlwind_charm, bd_duration_base, bd_end_none},  // 153 buff_ancient_whirlwind_charm
  {bd_buff,          2882,   9,  54000,     -1, 2,   0, buff_food_experience_start, buff_food_duration, bd_end_none},  // 154 buff_food_experience
  {bd_debuff,        3241,  93,     -1,     -1, 3,   5, debuff_coffee_start, bd_duration_base, bd_end_none},  // 155 debuff_coffee
  {bd_buff_ancient,   997,   0,   7200,     -1, 2,   0, buff_ancient_seal_blessing_start, bd_duration_base, bd_end_none},  // 156 buff_ancient_seal_blessing
  {bd_buff,          3148,  30,     60,     60, 2,   0, buff_invulnerable_start, bd_duration_base, bd_end_none},  // 157 buff_wisp_invulnerable
  {bd_debuff,         677,  94,   1800,   1800, 2,   0, debuff_ancient_shield_cooldown_start, bd_duration_base, bd_end_none},  // 158 debuff_ancient_shield_cooldown
  {bd_buff_ancient,  3190,  95,     -1,     -1, 2,   0, buff_ancient_poison_tome_start, bd_duration_base, bd_end_none},  // 159 buff_ancient_poison_tome
  {bd_debuff,        3190,   0,     -1,     -1, 2,   0, debuff_no_poison_spread_start, bd_duration_base, bd_end_none},  // 160 debuff_no_poison_spread
  {bd_buff_ancient,  3192,  96,    180,    180, 2,   0, buff_ancient_leech_start, bd_duration_base, bd_end_none},  // 161 buff_ancient_leech
  {bd_buff_ancient,  3194,  96,     -1,     -1, 2,   0, buff_ancient_quakeboots_start, bd_duration_base, bd_end_none},  // 162 buff_ancient_quakeboots
  {bd_buff_ancient,  3196,  96,    120,    120, 2,   0, buff_ancient_bloodlust_start, bd_duration_base, bd_end_none},  // 163 buff_ancient_bloodlust
  {bd_buff_ancient,  3198,  96,     -1,     -1, 2,   0, buff_ancient_explosive_start, bd_duration_base, bd_end_none},  // 164 buff_ancient_explosive
  {bd_buff_ancient,  3200,  96,     -1,     -1, 2,   0, buff_ancient_conductor_start, bd_duration_base, bd_end_none},  // 165 buff_ancient_conductor
  {bd_buff_ancient,  3204,  96,     -1,     -1, 2,   0, buff_ancient_deep_freeze_start, bd_duration_base, bd_end_none},  // 166 buff_ancient_deep_freeze
  {bd_buff_ancient,  3202,  96,     -1,     -1, 2,   0, buff_ancient_swarm_start, bd_duration_base, bd_end_none},  // 167 buff_ancient_swarm
  {bd_buff,          3514,  28,  18000,     -1, 2,   0, buff_mushroom_light_start, bd_duration_base, bd_end_none},  // 168 buff_mushroom_light
  {bd_buff,          3515,  70,  18000,     -1, 2,   0, buff_mushroom_hps_start, bd_duration_base, bd_end_none},  // 169 buff_mushroom_hps
  {bd_buff,          3516,  98,  18000,     -1, 2,   0, buff_mushroom_glide_start, bd_duration_base, bd_end_none},  // 170 buff_mushroom_glide
  {bd_buff,          3517,  11,  18000,     -1, 2,   0, buff_mushroom_magic_find_start, bd_duration_base, bd_end_none},  // 171 buff_mushroom_magic_find
  {bd_debuff,        1005,  52,   1200,   3600, 2,   0, debuff_mushroom_burning_start, debuff_mushroom_duration, debuff_on_fire_end},  // 172 debuff_mushroom_burning
  {bd_debuff,        1003,  49,   1200,   3600, 2,   0, debuff_mushroom_poison_start, debuff_mushroom_duration, debuff_poisoned_end},  // 173 debuff_mushroom_poison_strong
  {bd_buff,          3648,  97,  18000,     -1, 2,   0, buff_mushroom_poison_resist_start, bd_duration_base, bd_end_none},  // 174 buff_mushroom_poison_resist
  {bd_buff,          3649,  89,  18000,     -1, 2,   0, buff_mushroom_fire_resist_start, bd_duration_base, bd_end_none},  // 175 buff_mushroom_fire_resist
  {bd_buff,            -1,   0,     -1,     -1, 2,   0, buff_unique_minion_power_start, bd_duration_base, bd_end_none},  // 176 buff_unique_minion_power
  {bd_buff,          3553,   3,    600,     -1, 2,   0, buff_trigger_status_regen_start, bd_duration_base, bd_end_none},  // 177 buff_trigger_status_regen
  {bd_buff,          3556,  37,    180,    180, 2,   0, buff_trigger_get_hit_speed_start, bd_duration_base, bd_end_none},  // 178 buff_trigger_get_hit_speed
  {bd_buff,            -1,  37,    180,    180, 3,  30, buff_trigger_hit_haste_30_start, bd_duration_base, bd_end_none},  // 179 buff_trigger_hit_haste_30
  {bd_buff_scroll,   3522,  25,    120,    120, 2,   0, buff_scroll_fog_start, buff_scroll_duration, bd_end_none},  // 180 buff_scroll_fog
  {bd_buff_scroll,   3524,  21,  18000,     -1, 2,   0, buff_scroll_armor_start, buff_scroll_duration, bd_end_none},  // 181 buff_scroll_armor
  {bd_buff_scroll,   3526,  99,  18000,     -1, 2,   0, buff_scroll_compost_start, buff_scroll_duration, bd_end_none},  // 182 buff_scroll_compost
  {bd_buff_scroll,   3528, 100,  18000,     -1, 2,   0, buff_scroll_gold_start, buff_scroll_duration, bd_end_none},  // 183 buff_scroll_gold
  {bd_buff_scroll,   3534,  11,  18000,     -1, 2,   0, buff_scroll_magic_find_start, buff_scroll_duration, bd_end_none},  // 184 buff_scroll_magic_find
  {bd_buff_scroll,   3530, 101,  18000,     -1, 2,   0, buff_scroll_rare_chest_start, buff_scroll_duration, bd_end_none},  // 185 buff_scroll_rare_chest
  {bd_buff_scroll,   3532, 102,  18000,     -1, 2,   0, buff_scroll_speed_start, buff_scroll_duration, bd_end_none},  // 186 buff_scroll_speed
  {bd_buff_scroll,   3536, 102,  18000,     -1, 2,   0, buff_scroll_rainbow_start, buff_scroll_duration, bd_end_none},  // 187 buff_scroll_rainbow
  {bd_buff,            -1,   0,     -1,     -1, 1,   0, buff_badlands_boss_hps_start, bd_duration_base, bd_end_none},  // 188 buff_badlands_boss_hps
  {bd_buff,            -1,   0,     -1,     -1, 1,   0, buff_badlands_boss_attack_start, bd_duration_base, bd_end_none},  // 189 buff_badlands_boss_attack
  {bd_debuff,          -1,   0,     -1,     -1, 1,   0, debuff_armor_reduction_start, bd_duration_base, bd_end_none},  // 190 debuff_armor_reduction
  {bd_buff,          3716,  90,    180,    180, 2,   0, buff_wizard_fire_buff_lightning_start, bd_duration_base, bd_end_none},  // 191 buff_wizard_fire_buff_lightning
  {bd_buff,          3717,  89,    180,    180, 2,   0, buff_wizard_lightning_buff_fire_start, bd_duration_base, bd_end_none},  // 192 buff_wizard_lightning_buff_fire
  {bd_buff,          3067, 103,     -1,     -1, 1,   0, buff_ancient_flask_start, bd_duration_base, bd_end_none},  // 193 buff_ancient_flask
  {bd_buff,          3067, 103,     -1,     -1, 1,   0, buff_ancient_flask_trigger_start, bd_duration_base, bd_end_none},  // 194 buff_ancient_flask_trigger
  {bd_buff,          3078,   3,    300,    300, 2,   0, buff_ancient_cowl_regen_start, bd_duration_base, bd_end_none},  // 195 buff_ancient_cowl_regen
  {bd_debuff,        4121,  76,     -1,     -1, 1,   0, debuff_ultimate_map_debuff_start, bd_duration_base, bd_end_none},  // 196 debuff_ultimate_map_debuff
  {bd_debuff,        1007,  53,     60,     60, 2,   0, debuff_ancient_plate_boots_stun_start, bd_duration_base, bd_end_none},  // 197 debuff_ancient_plate_boots_stun
};
// clang-format on

}  // namespace

// Call this before the first effect is added and before tests replace an import: a later call puts
// the game's own functions back over theirs.
void buffdebuff_image_init() {
  // A row's position is its type, and saved records store that number, so new kinds belong at the
  // end with num_bdtypes raised. If the count grows without a row, the language fills the gap with
  // zeros, leaving null handlers that callers would call untested.
  for (int i = 0; i < num_bdtypes; i++) {
    buffdebuff_definition_records[i] = buffdebuff_rows[i];
    // The pointer goes to the copy in the image and not to the constant row, so both ways of
    // reaching a definition see the same record.
    buffdebuff_definitions[i] = &buffdebuff_definition_records[i];
  }
  // From here on the unit operations can reach the player, monster and item code through the table
  // and need not name those functions.
  buffdebuff_imports.player_recalculate = player_buffdebuff_recalculate;
  buffdebuff_imports.monster_recalculate = monster_calc_stats;
  // Takes a page number but no unit, which is why the duration functions above compare the player
  // with the current client first.
  buffdebuff_imports.survival_flags = player_get_survival_flags;
  // Unlike the survival flags this one is given the player, so buff_first_aid_start can use it
  // without checking the current client.
  buffdebuff_imports.max_hit_points = player_get_max_hit_points;
  buffdebuff_imports.uses_int = player_uses_int;
  buffdebuff_imports.ancient_tree = item_get_ancient_tree__g_items;
}
