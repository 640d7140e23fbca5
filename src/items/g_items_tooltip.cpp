// Item tooltips: the detail lines of an item's popup (stats, quality, levels, cooldowns, sockets,
// prices, ancient ranks and costs, special costs, seeds, feed and set bonuses).
#include "items/g_items_tooltip.h"

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/g_items_enchant.h"
#include "items/g_items_names.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "player/g_player_recipes.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_popup.h"
#include "units/g_game_globals.h"

namespace {

// Grade colours for item quality, with the opaque alpha in the top byte. popup_add_item_quality
// uses the three in this order for its two runs of graded qualities.
constexpr uint32_t popup_blue = 0xFF024ACAu, popup_purple = 0xFF8302CAu, popup_orange = 0xFFE87A17u;
constexpr uint32_t popup_dim_cyan = 0xFF00A0A0u;
// String table ids, not characters: text_colon goes between a stat's label and its number, and
// text_enchanted goes in front of the label when one of the item's enchants belongs to that stat.
constexpr int32_t text_colon = 246, text_enchanted = 4293;
constexpr int32_t object_class_greenhouse = object_class_object_152;

// An id of -1 means "no string" and is turned down quietly, so optional strings can be passed
// straight in. Other ids outside the table trip the assertion and are refused too, which keeps the
// callers from looking up a bad id.
bool string_id_in_table(int32_t id) {
  if (id == -1) return false;
  return KVT_ASSERT(id >= 0 && id < num_string_definitions);
}

void cat_wide(safestring *s, const char *narrow) { safestring_concat_charstr(s, narrow); }

// The icon of the controller's confirm button in the current glyph set (the combination's tail).
wchar16 glyph_confirm() { return controller_glyph_set == 1 ? 138 : 134; }
wchar16 glyph_use() { return controller_glyph_set == 1 ? 137 : 133; }
// A negative glyph means there is no character for the button, so the text stays as it was instead
// of gaining a wrapped wchar16.
void cat_button_1(safestring *s) {
  const int32_t glyph = get_ps_special_char(1);
  if (glyph >= 0) popup_text_cat_char(s, (wchar16)glyph);
}
// Appends the combination icon, a plus sign and the given button glyph. The glyph depends on
// controller_glyph_set, so callers fetch it as they build the line.
void cat_combination(safestring *s, wchar16 glyph) {
  popup_text_cat_char(s, icon_combination);
  popup_text_cat_char(s, (wchar16)'+');
  popup_text_cat_char(s, glyph);
}
void cat_interact_key(safestring *s) { safestring_concat_key(s, config.key_interact, true); }

// True when one of the item's enchant slots holds a kind from first to last, both ends included.
// Without custom data the answer is false, so the stat is shown as not enchanted.
bool has_enchant_kind(const item_custom_data *icd, int32_t first, int32_t last) {
  if (!icd) return false;
  for (int32_t kind : icd->enchant_id)
    if (kind >= first && kind <= last) return true;
  return false;
}

// ---- line forms of the stat list ----

struct stat_lines {
  // One stat_lines lives for one run of popup_item_stats. It carries the list's colour, the custom
  // data searched for enchant kinds and the level used for scaled stats, while any records that at
  // least one stat was reported.
  uint32_t colour;
  const item_custom_data *icd;
  int32_t player_level;
  bool any = false;

  // Builds label, colon text, number and an optional tail such as "%". The tail is plain text and
  // not a string id.
  void value(int32_t id, int32_t v, const char *tail = nullptr) {
    safestring s;
    popup_text_set(&s, id);
    popup_text_cat(&s, text_colon);
    safestring_concat_int(&s, v);
    if (tail) cat_wide(&s, tail);
    add(&s, colour);
  }
  void percent(int32_t id, int32_t v) { value(id, v, "%"); }
  // Same form as value, but the line starts with the enchanted text when the item has an enchant
  // in the given kind range. Otherwise it starts from id -1, which clears the text so that the
  // label comes first.
  void enchanted(int32_t id, int32_t v, int32_t first_kind, int32_t last_kind, const char *tail = nullptr) {
    safestring s;
    popup_text_set(&s, has_enchant_kind(icd, first_kind, last_kind) ? text_enchanted : -1);
    popup_text_cat(&s, id);
    popup_text_cat(&s, text_colon);
    safestring_concat_int(&s, v);
    if (tail) cat_wide(&s, tail);
    add(&s, colour);
  }
  // Stats that grow with the player: v is the amount at level 100, and the line shows the amount
  // at player_level followed by v itself. With v 50 at level 30 it shows 15 and 50. With v 2 at
  // level 30 the division gives 0, which is raised to 1.
  void scaled(int32_t id, int32_t v) {
    // The product is taken unsigned so that a large stat wraps instead of overflowing a signed
    // int. It is turned back to signed before the division, which drops the fraction.
    const int32_t at_level = (int32_t)((uint32_t)v * (uint32_t)player_level) / 100;
    safestring s;
    popup_text_set(&s, id);
    popup_text_cat(&s, 949);
    safestring_concat_int(&s, at_level > 1 ? at_level : 1);
    popup_text_cat(&s, 950);
    safestring_concat_int(&s, v);
    cat_wide(&s, ")");
    add(&s, colour);
  }
  // Adds a line that is a fixed string with no number. Multiline strings must go through the
  // splitter, or their "#n" breaks would stay in the text.
  void flag(int32_t id, uint32_t c, bool multiline) {
    any = true;
    if (multiline) {
      popup_add_multiline_string(id, c);
      return;
    }
    popup_add_id(id, c);
  }
  void add(const safestring *s, uint32_t c) {
    any = true;
    popup_add_text(s, c);
  }
};

// One bit of a flag word and the line it yields. violet replaces the list's own colour, and
// multiline sends the string through popup_add_multiline_string.
struct flag_line {
  uint32_t bit;
  int32_t string_id;
  bool violet;
  bool multiline;
};

// Lines come out in table order, not bit order, so moving a row moves its line in the tooltip. A
// set bit that has no row adds nothing.
void flag_word(stat_lines &out, uint32_t word, const flag_line *lines, int n) {
  if (word == 0) return;
  for (int i = 0; i < n; i++)
    if (word & lines[i].bit)
      out.flag(lines[i].string_id, lines[i].violet ? popup_violet : out.colour, lines[i].multiline);
}

// Written out by hand because a flag_line can't express these cases: the no-fall-damage line takes
// a prefix of its own when enchant kind 36 is present, and the triple jump bit yields two lines.
void attribute_lines(stat_lines &out, uint32_t word) {
  if (word == 0) return;
  if (word & attribute_flag_wide_pulse) out.flag(319, out.colour, false);
  if (word & attribute_flag_no_fall_damage) {
    safestring s;
    popup_text_set(&s, has_enchant_kind(out.icd, 36, 36) ? 4294 : -1);
    popup_text_cat(&s, 619);
    out.add(&s, out.colour);
  }
  if (word & attribute_flag_light) out.flag(632, out.colour, false);
  if (word & attribute_flag_triple_jump) {
    out.flag(613, out.colour, false);
    out.flag(619, out.colour, false);
  }
  if (word & attribute_flag_no_recoil) out.flag(626, out.colour, false);
  if (word & attribute_flag_infrared) out.flag(604, out.colour, false);
}

constexpr flag_line attribute2_table[] = {{attribute2_flag_fast_shield, 1667, false, false},
                                          {attribute2_flag_vitality_hp, 1683, false, false},
                                          {attribute2_flag_luck_damage, 1684, false, false}};
constexpr flag_line trigger_table[] = {
    {trigger_flag_ward, 972, false, false},       {trigger_flag_shield, 974, false, false},
    {trigger_flag_execute, 976, false, false},    {trigger_flag_treasure, 978, false, false},
    {trigger_flag_kill_heal, 980, false, false},  {trigger_flag_life_steal, 990, false, false},
    {trigger_flag_amplify, 994, false, false},    {trigger_flag_growth, 996, false, false},
    {trigger_flag_berserker, 1294, false, false}, {trigger_flag_burn, 1326, false, false},
    {trigger_flag_poison, 1327, false, false},    {trigger_flag_poison_bolt, 1328, false, false},
    {trigger_flag_vitality, 1659, false, false},  {trigger_flag_freeze, 4174, false, false},
    {trigger_flag_shock, 4175, false, false}};
constexpr flag_line trigger2_table[] = {{trigger2_flag_status_regen, 3637, false, false},
                                        {trigger2_flag_struck_speed, 3641, false, false},
                                        {trigger2_flag_hit_haste, 3642, false, false},
                                        {trigger2_flag_trophy, 3646, false, false},
                                        {trigger2_flag_lightning_explode, 3656, false, false}};
// The rows are deliberately usable out of bit order: an item with bits 0x1, 0x2 and 0x4 lists
// strings 3631, 3633 and 3632.
constexpr flag_line expansion_table[] = {
    {0x4, 3631, false, false},  {0x2, 3633, false, false},  {0x1, 3632, false, false},
    {0x8, 3634, false, false},  {0x10, 3635, false, false}, {0x20, 3636, false, false},
    {0x40, 3640, false, false}, {0x80, 3643, false, false}, {0x100, 4172, false, false}};
constexpr flag_line bard_table[] = {{0x1, 3652, false, false}, {0x2, 4136, true, false}, {0x4, 4247, true, false}};
constexpr flag_line cleric_table[] = {{0x1, 3654, false, false}, {0x2, 4137, true, false}, {0x4, 4248, true, false}};
constexpr flag_line enchanter_table[] = {{0x1, 3655, false, false}, {0x2, 4138, true, false}, {0x4, 4249, true, false}};
constexpr flag_line necro_table[] = {
    {0x2, 3658, false, false}, {0x1, 3657, false, false}, {0x4, 4139, true, false}, {0x8, 4250, true, false}};
constexpr flag_line paladin_table[] = {{0x1, 3705, false, false}, {0x2, 3706, false, false}, {0x4, 3707, false, false},
                                       {0x8, 3708, false, false}, {0x10, 4140, true, false}, {0x20, 4251, true, false}};
constexpr flag_line rogue_table[] = {{0x1, 3709, false, false},
                                     {0x2, 3710, false, false},
                                     {0x4, 3711, false, false},
                                     {0x10, 4141, true, false},
                                     {0x20, 4252, true, false}};
constexpr flag_line warrior_table[] = {{warrior_flag_whirl_bonus, 3712, false, false},
                                       {warrior_flag_reflect_bonus, 3713, false, false},
                                       {warrior_flag_dash_debuff, 3714, false, false},
                                       {warrior_flag_dash_damage, 4142, true, false},
                                       {warrior_flag_whirl_dexterity, 4253, true, false}};
// The last two rows are both violet and multiline, so their strings may hold "#n" breaks.
constexpr flag_line wizard_table[] = {{wizard_flag_fast_shield, 3715, false, false},
                                      {wizard_flag_fire_lightning, 3716, false, false},
                                      {wizard_flag_lightning_fire, 3717, false, false},
                                      {wizard_flag_translocate_storm, 4143, true, true},
                                      {wizard_flag_shield_vitality, 4254, true, true}};
// The row count comes from sizeof, so table must be the array itself. A pointer would compile and
// give a wrong count.
#define FLAG_WORD(out, word, table) flag_word(out, word, table, (int)(sizeof(table) / sizeof(table[0])))

// The set fields in the order the set bonus looks for the item's set, and their lines.
struct set_line {
  // The line's string and the value the player's own set field must reach for the line to light
  // up.
  int32_t string_id;
  uint32_t threshold;
};
// n is the number of lines in use. A set with two lines leaves the third zeroed, so loops must
// stop at n and not at 3.
struct set_bonus {
  set_line lines[3];
  int n;
};
// The row index is the index given to set_field, so the two must stay in step. Row 1, for example,
// belongs to aspire_set and has lines that light up at 2, 4 and 5.
constexpr set_bonus set_bonuses[9] = {
    {{{890, 2}, {891, 5}}, 2},
    {{{876, 2}, {877, 4}, {878, 5}}, 3},
    {{{1397, 2}, {1398, 4}}, 2},
    {{{1998, 2}, {1999, 3}, {4110, 4}}, 3},
    {{{3390, 2}, {3391, 4}, {3392, 5}}, 3},
    {{{3404, 2}, {3405, 4}, {3406, 5}}, 3},
    {{{3418, 2}, {3419, 4}, {3420, 5}}, 3},
    {{{3432, 2}, {3433, 4}, {3434, 5}}, 3},
    {{{3446, 2}, {3447, 4}, {3448, 5}}, 3},
};
// Maps a row of set_bonuses to its stat field. Indexes 4 to 8 land on future_sets[0] to
// future_sets[4]; a negative index would also reach the default branch and read before the array,
// so callers must pass 0 to 8.
uint32_t set_field(const unit_stats &s, int index) {
  switch (index) {
    case 0:
      return s.cosmic_set;
    case 1:
      return s.aspire_set;
    case 2:
      return s.regen_set;
    case 3:
      return s.holiday_set;
    default:
      return s.future_sets[index - 4];
  }
}

// Season n is bit n of the flags, so flags of 5 list seasons 0 and 2. The range test comes before
// the shift, because shifting by a negative or too large season would be undefined.
bool season_listed(int32_t season_flags, int32_t season) {
  return season >= 0 && season < num_seasons && (season_flags & (1 << season)) != 0;
}

}  // namespace

// ---- text and line helpers ----

void popup_text_set(safestring *text, int32_t string_id) {
  // The text is emptied before the lookup, so callers don't need to initialise a fresh safestring,
  // and passing -1 is the usual way to start an empty line for appending.
  if (!KVT_ASSERT(text)) return;
  text->length = 0;
  text->text[0] = 0;
  // A refused id leaves the text empty and not with its former contents.
  if (string_id_in_table(string_id)) safestring_create_from_id(text, (uint32_t)string_id);
}

// Appending id -1 changes nothing, which lets callers append optional strings without a test. A
// null text is ignored here without an assertion, unlike in popup_text_set.
void popup_text_cat(safestring *text, int32_t string_id) {
  if (text && string_id_in_table(string_id)) safestring_concat_from_id(text, (uint32_t)string_id);
}

// The string functions take zero-terminated text, so the single character is wrapped in a
// two-element array.
void popup_text_cat_char(safestring *text, wchar16 ch) {
  const wchar16 one[2] = {ch, 0};
  safestring_concat_str(text, one);
}

void popup_add_text(const safestring *text, uint32_t colour) { popup_add_line(text, colour); }

// A refused id adds no line at all, whereas popup_add_multiline_string still adds an empty one.
void popup_add_id(int32_t string_id, uint32_t colour) {
  if (!string_id_in_table(string_id)) return;
  safestring s;
  safestring_create_from_id(&s, (uint32_t)string_id);
  popup_add_line(&s, colour);
}

// Uses the colour held in the popup_lines slot at the current line count. The index is checked
// first because a full popup would put it one past the array; in that case the line is white.
void popup_add_blank() {
  const bool room = num_popup_lines >= 0 && num_popup_lines < max_popup_lines;
  popup_add_blank(room ? popup_lines[num_popup_lines].popup_line_colour : popup_white);
}

// The empty text still goes through popup_add_line like other lines, so a blank counts as a line
// and not just as spacing.
void popup_add_blank(uint32_t colour) {
  safestring s;
  s.length = 0;
  s.text[0] = 0;
  popup_add_line(&s, colour);
}

// Splits a string at its "#n" marks and adds the pieces as separate lines. "ab#ncd" becomes "ab"
// and "cd". A "#" before another character is dropped together with that character, so "a#xb"
// becomes "ab", while a "#" at the very end is kept as text.
void popup_add_multiline_string(int32_t string_id, uint32_t colour) {
  safestring text, line;
  popup_text_set(&text, string_id);
  popup_text_set(&line, -1);
  for (int32_t i = 0; i < text.length; i++) {
    const wchar16 ch = text.text[i];
    if (ch == (wchar16)'#' && i + 1 < text.length) {
      if (text.text[i + 1] == (wchar16)'n') {
        popup_add_line(&line, colour);
        popup_text_set(&line, -1);
      }
      // Steps over the character after the "#"; the loop's own increment then steps past the pair.
      i++;
      continue;
    }
    popup_text_cat_char(&line, ch);
  }
  // The rest after the last break is added unconditionally, so an empty string or an id of -1
  // yields one empty line.
  popup_add_line(&line, colour);
}

// ---- the stat list ----

// Long on purpose: one line per stat in the tooltip's fixed order; a split would only cut the list.
bool popup_item_stats(unit *item, uint32_t colour, int32_t player_level) {
  // Both pointers must be filled before stats are read. A false result therefore means either that
  // the item's parts could not be had or that no stat was reported.
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item_get_parts(item, &icd, &row)) return false;
  const unit_stats &s = item->stats;
  stat_lines out{colour, icd, player_level};
  // Tested against zero and not for being positive, so a negative attack power is shown. The two
  // numbers after the value are the enchant kinds that raise this stat's prefix.
  if (s.attack_power != 0) out.enchanted(286, s.attack_power, 8, 11);
  if (s.vitality > 0) out.enchanted(290, s.vitality, 24, 27);
  if (s.intelligence > 0) out.enchanted(291, s.intelligence, 16, 19);
  if (s.dexterity > 0) out.enchanted(1493, s.dexterity, 20, 23);
  if (s.vigor > 0) out.enchanted(1494, s.vigor, 12, 15);
  if (s.armor > 0) out.enchanted(287, s.armor, 0, 3);
  if (s.speed > 0) out.enchanted(293, s.speed, 28, 31);
  if (s.hit_points > 0) out.value(288, s.hit_points);
  if (s.mana > 0) out.value(289, s.mana);
  // Covers resistances 2 to 5, whose names are the consecutive strings 344 to 347: index 4, for
  // example, takes string 346. Lower indexes are not shown.
  for (int32_t i = 2; i <= 5; i++) {
    if (s.resistances[i] <= 0) continue;
    safestring t;
    popup_text_set(&t, 295);
    cat_wide(&t, " ");
    popup_text_cat(&t, 344 + (i - 2));
    popup_text_cat(&t, text_colon);
    safestring_concat_int(&t, s.resistances[i]);
    out.add(&t, colour);
  }
  if (s.block_percent > 0) out.value(1498, s.block_percent);
  if (s.dodge_percent > 0) out.value(1527, s.dodge_percent);
  // Reaching the first melee flag already counts as having a stat. The kind is then matched by
  // equality and not by bit, so weapon_flags must be exactly one of the six values to get a kind
  // line.
  if (s.weapon_flags >= weapon_flag_first_melee) {
    out.any = true;
    constexpr uint32_t kinds[6] = {0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000};
    constexpr int32_t ids[6] = {1650, 1651, 1652, 1653, 1654, 3834};
    for (int i = 0; i < 6; i++)
      if (s.weapon_flags == kinds[i]) out.flag(ids[i], colour, false);
  }
  // Element indexes start at 1, hence the i - 1 into the table. The ids are not consecutive and so
  // can't be computed from the index.
  constexpr int32_t ele_ids[5] = {1543, 1314, 1315, 1316, 1317};
  for (int32_t i = 1; i <= 5; i++)
    if (s.ele_damage[i] > 0) out.value(ele_ids[i - 1], s.ele_damage[i], "%");
  if (s.critical_hit > 0) out.enchanted(294, s.critical_hit, 32, 35);
  if (s.crit_damage_percent > 0) out.enchanted(1303, s.crit_damage_percent, 37, 37, "%");
  if (s.execute > 0) out.enchanted(1409, s.execute, 39, 39, "%");
  // The order matters: indexes 4 and 5 take 2500 and then 2499, so sorting the ids would swap two
  // elements' labels.
  constexpr int32_t crit_ids[5] = {3653, 2497, 2498, 2500, 2499};
  for (int32_t i = 1; i <= 5; i++)
    if (s.elemental_crit[i] > 0) out.value(crit_ids[i - 1], s.elemental_crit[i]);
  // The scaled stats reuse the label ids of their flat counterparts, so an item with both kinds
  // shows two lines under the same label.
  if (s.attack_power_scaled > 0) out.scaled(286, s.attack_power_scaled);
  if (s.vitality_scaled > 0) out.scaled(290, s.vitality_scaled);
  if (s.intelligence_scaled > 0) out.scaled(291, s.intelligence_scaled);
  if (s.dexterity_scaled > 0) out.scaled(1493, s.dexterity_scaled);
  if (s.vigor_scaled > 0) out.scaled(1494, s.vigor_scaled);
  if (s.armor_scaled > 0) out.scaled(287, s.armor_scaled);
  if (s.armor_percent > 0) out.percent(303, s.armor_percent);
  if (s.armor_damage_percent > 0) out.percent(1325, s.armor_damage_percent);
  if (s.armor_penetration > 0) out.percent(2245, s.armor_penetration);
  // The expansion stats are tested against zero, so negative percentages appear as well. Index 2
  // is listed before index 1.
  if (s.expansion_stats[2] != 0) out.percent(3644, s.expansion_stats[2]);
  if (s.expansion_stats[1] != 0) out.percent(3645, s.expansion_stats[1]);
  if (s.hit_points_scaled > 0) out.scaled(288, s.hit_points_scaled);
  if (s.hit_points_percent != 0) out.percent(304, s.hit_points_percent);
  // Stored in tenths and shown as a fraction: 25 is printed as 2.5.
  if (s.hit_points_crit_steal > 0) {
    safestring t;
    popup_text_set(&t, 305);
    safestring_concat_float1(&t, (float)s.hit_points_crit_steal / 10.0f);
    popup_text_cat(&t, 320);
    out.add(&t, colour);
  }
  if (s.hit_point_regen > 0) {
    safestring t;
    popup_text_set(&t, 306);
    safestring_concat_int(&t, s.hit_point_regen);
    popup_text_cat(&t, 321);
    out.add(&t, colour);
  }
  if (s.mana_scaled > 0) out.scaled(289, s.mana_scaled);
  if (s.mana_percent > 0) out.percent(307, s.mana_percent);
  // Assembled by hand and not through enchanted, because a space stands between label and number
  // where that form puts the colon text.
  if (s.rate_modifier > 0) {
    safestring t;
    popup_text_set(&t, has_enchant_kind(icd, 38, 38) ? text_enchanted : -1);
    popup_text_cat(&t, 318);
    cat_wide(&t, " ");
    safestring_concat_int(&t, s.rate_modifier);
    cat_wide(&t, "%");
    out.add(&t, colour);
  }
  if (s.min_plus > 0) out.value(311, s.min_plus);
  if (s.max_plus > 0) out.value(312, s.max_plus);
  if (s.undead_percent > 0) out.percent(313, s.undead_percent);
  if (s.demon_percent > 0) out.percent(314, s.demon_percent);
  // The value counts sixtieths of a second, so 90 is shown as one and a half seconds.
  if (s.recharge_speed > 0) {
    safestring t;
    popup_text_set(&t, 2221);
    popup_text_cat(&t, text_colon);
    safestring_concat_float2(&t, (float)s.recharge_speed / 60.0f);
    cat_wide(&t, "s");
    out.add(&t, colour);
  }
  if (s.expansion_stats[5] != 0) out.value(4160, s.expansion_stats[5]);
  if (s.expansion_stats[6] != 0) out.value(4161, s.expansion_stats[6]);
  // The flag words follow the numeric stats, and their order here is the order in the tooltip. The
  // remaining numeric lines come after them.
  attribute_lines(out, s.attribute_flags);
  FLAG_WORD(out, s.attribute2_flags, attribute2_table);
  FLAG_WORD(out, s.trigger_flags, trigger_table);
  FLAG_WORD(out, s.trigger2_flags, trigger2_table);
  FLAG_WORD(out, (uint32_t)s.expansion_stats[0], expansion_table);
  FLAG_WORD(out, s.bard_flags, bard_table);
  FLAG_WORD(out, s.cleric_flags, cleric_table);
  FLAG_WORD(out, s.enchanter_flags, enchanter_table);
  FLAG_WORD(out, s.necro_flags, necro_table);
  FLAG_WORD(out, s.paladin_flags, paladin_table);
  FLAG_WORD(out, s.rogue_flags, rogue_table);
  FLAG_WORD(out, s.warrior_flags, warrior_table);
  FLAG_WORD(out, s.wizard_flags, wizard_table);
  if (s.luck_rating > 0) out.value(1312, s.luck_rating);
  if (s.gold_find > 0) out.percent(310, s.gold_find);
  if (s.exp_percent > 0) out.percent(1313, s.exp_percent);
  // Slots 11 to 14 of future_sets are shown as percentages with strings 4094 to 4097. They are not
  // set counts; set_field reads the first five slots for those.
  for (int32_t i = 11; i <= 14; i++)
    if (s.future_sets[i] != 0) out.percent(4094 + (i - 11), (int32_t)s.future_sets[i]);
  // Taken before the affix description is added, so an item that has a description but no stat
  // lines still returns false.
  const bool any = out.any;
  if (icd->affix_description_id != -1) popup_add_id(icd->affix_description_id, colour);
  return any;
}

// ---- quality, delivery, levels, cooldowns ----

void popup_add_item_quality(int32_t quality) {
  // Quality is used below as a 1-based index, so zero or less would read before the table.
  if (!KVT_ASSERT(quality > 0)) return;
  // Strings for qualities 1 to 8. The sixth and seventh ids are not in ascending order: quality 6
  // takes 355 and quality 7 takes 354, so the table can't be replaced by an addition.
  constexpr int32_t plain[8] = {349, 350, 351, 352, 353, 355, 354, 356};
  constexpr uint32_t grade[3] = {popup_blue, popup_purple, popup_orange};
  if (quality <= 8) return popup_add_id(plain[quality - 1], popup_grey);
  if (quality == 9) return popup_add_id(4154, popup_grey);
  // Two runs of three graded qualities share the colours blue, purple and orange. Quality 14, for
  // example, takes string 4179 in purple.
  if (quality <= 12) return popup_add_id(4164 + (quality - 10), grade[quality - 10]);
  if (quality <= 15) return popup_add_id(4178 + (quality - 13), grade[quality - 13]);
  // Qualities above 15 have no string; the blank line keeps a line in the popup where the quality
  // would stand.
  popup_add_blank(popup_grey);
}

// Builds one line from a quality word, the delivery word and the weapon kind, then a red line when
// the current player's weapon flags share no bit with weapon_type.
void popup_add_weapon_delivery(const item_custom_data *icd, int32_t weapon_type) {
  if (!KVT_ASSERT(icd)) return;
  const int32_t quality = icd->item_quality;
  // Keeps quality - 2 inside the five-entry table. Outside 2 to 6 the function adds nothing, the
  // red line included.
  if (!KVT_ASSERT(quality >= 2 && quality <= 6)) return;
  constexpr int32_t by_quality[5] = {357, 358, 359, 360, 360};
  safestring s;
  popup_text_set(&s, by_quality[quality - 2]);
  // Without a delivery word the last character of the quality text is cut off. The length test
  // keeps an empty text from being truncated to -1.
  if (icd->delivery_string_id != -1)
    popup_text_cat(&s, icd->delivery_string_id);
  else if (s.length > 0)
    safestring_truncate(&s, s.length - 1);
  // -1 stands for a weapon type with no text here. It ends the function after the switch, before a
  // half-built line can be added.
  int32_t kind_text = -1;
  switch (weapon_type) {
    case weapon_type_wand:
    case weapon_type_staff:
      kind_text = 361;
      break;
    case weapon_type_sword_and_shield:
      kind_text = 1646;
      break;
    case weapon_type_dual_swords:
      kind_text = 1647;
      break;
    case weapon_type_mace_and_shield:
      kind_text = 1648;
      break;
    case weapon_type_sword2h:
      kind_text = 1904;
      break;
    case weapon_type_mace2h:
      kind_text = 1905;
      break;
    default:
      break;
  }
  if (!KVT_ASSERT(kind_text != -1)) return;
  popup_text_cat(&s, kind_text);
  popup_add_text(&s, popup_grey);
  const unit *player = item_current_player();
  // Without a current player there is nothing to compare with, so the red line is left out.
  if (player && (player_get_weapon_flags(player->id) & weapon_type) == 0) popup_add_id(3630, popup_red);
}

void popup_add_item_level(unit *item) {
  if (!KVT_ASSERT(item)) return;
  // A nonzero armour item level takes the place of the unit's own level; zero means there is none.
  const int32_t armour = item_get_armor_ilevel(item);
  safestring s;
  popup_text_set(&s, 1723);
  safestring_concat_int(&s, armour != 0 ? armour : item->level);
  popup_add_text(&s, popup_magenta);
}

// Shows the highest level required by the item or a crystal in it, in red when player_level is
// below it. An item of level 40 holding a crystal of level 52 requires 52.
void item_popup_level_req(unit *item, int32_t player_level) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item_get_parts(item, &icd, &row) || !KVT_ASSERT(player_level >= 1)) return;
  int32_t required = icd->level_required;
  for (uint32_t crystal_id : icd->crystal_ids) {
    if (crystal_id == invalid_id) continue;
    // The id may no longer lead to custom data, so the result is tested before use and such a
    // crystal doesn't affect the requirement.
    const item_custom_data *crystal = item_get_custom_data(item_from_id(crystal_id));
    if (crystal && crystal->level_required > required) required = crystal->level_required;
  }
  // Applied after the maximum is found, so class 5 gets the reduction on crystals as well: 52
  // becomes 42. The floor of 1 covers requirements of 10 or less.
  if (player_get_character_class() == 5) required -= 10;
  if (required < 1) required = 1;
  safestring s;
  popup_text_set(&s, 3367);
  safestring_concat_int(&s, required);
  popup_add_text(&s, player_level < required ? popup_red : popup_dark_grey);
}

// steps are sixtieths of a second. Below 60 a fraction of a second is shown (30 gives 0.5), below
// 3600 whole seconds, and from there whole minutes. Remainders are dropped, so 150 steps read "2s"
// and 5400 read "1m".
void popup_add_cooldown(int32_t steps) {
  safestring s;
  popup_text_set(&s, 646);
  if (steps < 60) {
    safestring_concat_float1(&s, (float)steps / 60.0f);
    popup_text_cat(&s, 647);
  } else if (steps < 3600) {
    safestring_concat_int(&s, steps / 60);
    cat_wide(&s, "s");
  } else {
    safestring_concat_int(&s, steps / 3600);
    cat_wide(&s, "m");
  }
  popup_add_text(&s, popup_grey);
}

void popup_add_unique_cooldown(unit *item) {
  const item_definition_data *row = item_get_definition(item);
  // The cooldown is looked up only for items whose row has a unique rarity; calling this for
  // others trips the assertion and adds nothing.
  if (!row || !KVT_ASSERT(row->unique_rarity != 0)) return;
  popup_add_cooldown(unique_get_max_cooldown(item));
}

// ---- sockets, shards, price ----

void popup_add_crystal_description(unit *item, const item_custom_data *icd, int32_t player_level, bool short_form) {
  if (!KVT_ASSERT(item && icd)) return;
  int32_t sockets = icd->num_crystal_slots;
  // A bad socket count is reported and then clamped instead of ending the function, so the loop
  // stays inside crystal_ids: -1 becomes 0 and too many become max_crystal_slots.
  if (!KVT_ASSERT(sockets >= 0 && sockets <= max_crystal_slots)) sockets = sockets < 0 ? 0 : max_crystal_slots;
  bool listed = false;
  for (int32_t i = 0; i < sockets; i++) {
    popup_add_blank();
    // An empty socket gets its own grey line but does not set listed, so an item with empty
    // sockets alone shows no hints below.
    if (icd->crystal_ids[i] == invalid_id) {
      popup_add_id(640, popup_grey);
      continue;
    }
    unit *crystal = item_from_id(icd->crystal_ids[i]);
    const item_custom_data *c = crystal ? item_get_custom_data(crystal) : nullptr;
    if (!c) continue;
    const uint32_t colour = get_quality_color(crystal->unit_class, c);
    safestring s;
    // A unique name replaces the whole composed name. Otherwise the name is the prefix followed by
    // the rare name, by text 638 when there is no suffix, or by text 639 and the suffix. A rare
    // name wins over a suffix.
    if (c->unique_string_id != -1) {
      popup_text_set(&s, c->unique_string_id);
    } else {
      popup_text_set(&s, c->prefix_string_id);
      cat_wide(&s, " ");
      if (c->rare_string_id != -1) {
        popup_text_cat(&s, c->rare_string_id);
      } else if (c->suffix_string_id == -1) {
        popup_text_cat(&s, 638);
      } else {
        popup_text_cat(&s, 639);
        cat_wide(&s, " ");
        popup_text_cat(&s, c->suffix_string_id);
      }
    }
    popup_add_text(&s, colour);
    // The crystal's stats go through the same list as an item's, in the crystal's quality colour.
    // The result is not needed, because the crystal counts as listed even without stats.
    popup_item_stats(crystal, colour, player_level);
    listed = true;
  }
  if (!listed) return;
  popup_add_controller_hint(true, false);
  // The short form keeps the controller hint but leaves out the yellow instruction line.
  if (short_form) return;
  popup_add_blank(popup_white);
  safestring s;
  if (controller_is_active()) {
    popup_text_set(&s, 3737);
    cat_button_1(&s);
  } else {
    popup_text_set(&s, 329);
  }
  popup_add_text(&s, popup_yellow);
}

// The prompt differs between controller and keyboard, but both end in the shard count and its
// icon, which are appended after the branch.
void popup_add_crystal_shards(int32_t shards) {
  if (!KVT_ASSERT(shards > 0)) return;
  popup_add_blank();
  safestring s;
  if (controller_is_active()) {
    popup_text_set(&s, 3735);
    cat_combination(&s, glyph_confirm());
    popup_text_cat(&s, 3736);
  } else {
    popup_text_set(&s, 641);
  }
  safestring_concat_int(&s, shards);
  popup_text_cat_char(&s, icon_crystal_shard);
  popup_add_text(&s, popup_yellow);
}

// Adds one line after a blank, chosen in a fixed order: unsellable first, then a sale price when
// cost and percentage are both positive, then whether the class can be trashed, and last the red
// text for items that allow neither.
void popup_add_price(int32_t item_class, int32_t cost, bool unsellable, int32_t stack_count, int32_t sell_percent) {
  const item_definition_data *row = item_class_row(item_class);
  if (!row) return;
  popup_add_blank();
  if (unsellable) return popup_add_id(1111, popup_red);
  if (cost > 0 && sell_percent > 0) {
    safestring s;
    if (controller_is_active()) {
      popup_text_set(&s, 3756);
      cat_combination(&s, glyph_use());
      popup_text_cat(&s, 3775);
    } else {
      popup_text_set(&s, 1109);
    }
    // The unit price is rounded down, and raised to at least 1, before it is multiplied by the
    // count. A cost of 30 at 25 percent gives 7 each, so a stack of 4 shows 28 and not 30.
    const int32_t each = (int32_t)((uint32_t)cost * (uint32_t)sell_percent) / 100;
    // Non-stacking items report a count of 0 and a failed count check gives -1, so both are priced
    // as a single unit.
    const int32_t count = stack_count > 1 ? stack_count : 1;
    safestring_concat_int(&s, (int32_t)((uint32_t)(each > 1 ? each : 1) * (uint32_t)count));
    popup_text_cat_char(&s, icon_coin);
    if (stack_count >= 2) popup_text_cat(&s, 1118);
    return popup_add_text(&s, popup_white);
  }
  if (row->can_trash) return popup_add_id(1110, popup_yellow);
  popup_add_id(2757, popup_red);
}

// ---- ancients ----

void popup_ancient_tree_description(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item_get_parts(item, &icd, &row)) return;
  // Node 0 is described even at rank 0, while the other nodes appear once they have a rank.
  for (int32_t node = 0; node < 16; node++) {
    const int32_t rank = icd->ancient_tree[node];
    if (node > 0 && rank <= 0) continue;
    const int32_t text = ui_ancient_get_description(item->unit_class, node, rank);
    // A node without a description ends the whole list, and the closing blank line is then left
    // out too.
    if (!KVT_ASSERT(text != -1)) return;
    popup_add_multiline_string(text, popup_cyan);
  }
  popup_add_blank();
}

// Items with an ancient_version have a tree instead of ranks and are handed over. For the rest
// this describes the rank held in current_ancient_rank, which may differ from the item's own rank
// passed in.
void item_popup_ancient_ranks(unit *item, int32_t rank) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item_get_parts(item, &icd, &row)) return;
  if (row->ancient_version != 0) return popup_ancient_tree_description(item);
  if (!icd->can_upgrade) return;
  if (!KVT_ASSERT(rank >= 0 && rank < row->ancient_ranks)) return;
  const int32_t shown = current_ancient_rank;
  // The shown rank is shared state set elsewhere, so it is checked against this item's row before
  // it is used to compute a string id.
  if (!KVT_ASSERT(shown >= 0 && shown < row->ancient_ranks)) return;
  // Cyan marks the rank the item has, dim cyan a rank above it and grey a rank below it.
  const uint32_t colour = shown == rank ? popup_cyan : (shown > rank ? popup_dim_cyan : popup_grey);
  safestring s;
  safestring_create_from_char(&s, "_");
  popup_add_text(&s, popup_white);
  popup_add_blank(popup_black);
  popup_text_set(&s, 645);
  // Ranks count from 0 in the data and from 1 on screen: shown 0 of 5 ranks reads as 1 and 5.
  safestring_concat_int(&s, shown + 1);
  popup_text_cat(&s, 1108);
  safestring_concat_int(&s, row->ancient_ranks);
  if (shown == rank) popup_text_cat(&s, 2144);
  popup_add_text(&s, colour);
  // The rank texts follow the row's desc_string in the string table, so rank 0 uses desc_string +
  // 1 and rank 2 uses desc_string + 3.
  if (row->desc_string != -1) popup_add_multiline_string(row->desc_string + shown + 1, colour);
  popup_add_blank(popup_black);
  if (controller_is_active()) {
    popup_text_set(&s, 3829);
    // These are glyph codes for the controller prompt and not string ids, so they must be added as
    // characters.
    popup_text_cat_char(&s, 155);
    popup_text_cat_char(&s, 156);
  } else {
    popup_text_set(&s, 2142);
  }
  popup_add_text(&s, popup_yellow);
  popup_add_blank();
  safestring_create_from_char(&s, "_");
  popup_add_text(&s, popup_white);
}

void item_popup_ancient_costs(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item_get_parts(item, &icd, &row)) return;
  if (row->ancient_version != 0) return popup_add_id(2344, popup_yellow);
  // Ranks are zero-based, so with 5 ranks an item at rank 4 has no next rank and gets no cost
  // lines.
  if (item->stats.rank >= row->ancient_ranks - 1) return;
  int32_t gold = 0, orbs = 0;
  // The orb cost isn't printed, but it does go into the affordability check below.
  ancient_item_get_rank_cost(item, &gold, &orbs);
  popup_add_blank();
  safestring s;
  popup_text_set(&s, 648);
  safestring_concat_int(&s, gold);
  popup_text_cat_char(&s, icon_coin);
  popup_add_text(&s, popup_white);
  // 0 means the rank can be bought and gives the prompt for the active input device. The other
  // results pick the red line that says why not.
  switch (player_can_afford_ancient_rank(gold, orbs)) {
    case 0:
      if (controller_is_active()) {
        popup_text_set(&s, 3751);
        cat_combination(&s, glyph_confirm());
      } else {
        popup_text_set(&s, 651);
        cat_interact_key(&s);
      }
      return popup_add_text(&s, popup_yellow);
    case 1:
      return popup_add_id(650, popup_red);
    case 2:
      return popup_add_id(2223, popup_red);
    default:
      return popup_add_id(2224, popup_red);
  }
}

// Shows an item's price in a special currency and then either a red refusal or the prompt to buy.
// Items without a positive cost and three particular classes are left out.
void item_popup_special_costs(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item_get_parts(item, &icd, &row)) return;
  const int32_t c = item->unit_class;
  if (icd->cost <= 0 || c == 608 || c == 979 || c == 1017) return;
  // Decides both the icon and which balance is compared, so the two can't disagree: these classes
  // are paid from the maize count, the others from event currency 1.
  const bool maize = c == 586 || c == 1019;
  wchar16 icon = (wchar16)'#';
  if (c == 533) icon = 132;
  if (maize) icon = 131;
  if (c == 1022) icon = 141;
  popup_add_blank();
  safestring s;
  popup_text_set(&s, 1953);
  safestring_concat_int(&s, icd->cost);
  popup_text_cat_char(&s, icon);
  popup_add_text(&s, popup_white);
  popup_add_blank();
  unit *player = item_current_player();
  // With no current player the balance is 0, and since the cost is positive here the refusal line
  // is shown.
  const int32_t owned = !player ? 0 : (maize ? player_get_maize_count(player) : player_get_event_currency(player, 1));
  if (owned < icd->cost) return popup_add_id(1952, popup_red);
  popup_text_set(&s, 1951);
  if (controller_is_active())
    popup_text_cat_char(&s, glyph_confirm());
  else
    cat_interact_key(&s);
  popup_add_text(&s, popup_yellow);
}

// ---- seeds, feed, sets ----

void popup_add_seed_season(unit *item) {
  const item_definition_data *row = item_get_definition(item);
  if (!row || row->season_flags == 0) return;
  constexpr int32_t names[num_seasons] = {1715, 1716, 1717, 1720};
  // The seasons are gathered first because the separator after a name depends on how many names
  // still follow.
  int32_t listed[num_seasons], n = 0;
  for (int32_t season = 0; season < num_seasons; season++)
    if (season_listed(row->season_flags, season)) listed[n++] = season;
  safestring s;
  popup_text_set(&s, 1714);
  for (int32_t i = 0; i < n; i++) {
    popup_text_cat(&s, names[listed[i]]);
    // Two or more names to come give text 1719, exactly one gives text 1718 and none gives no
    // separator. With three seasons the line is name, 1719, name, 1718, name.
    const int32_t following = n - 1 - i;
    if (following >= 2) popup_text_cat(&s, 1719);
    if (following == 1) popup_text_cat(&s, 1718);
  }
  // Standing near the greenhouse object makes the line white whatever the season.
  const bool ok = player_is_nearby_object(object_class_greenhouse) || season_listed(row->season_flags, current_season);
  popup_add_text(&s, ok ? popup_white : popup_red);
  popup_add_blank();
}

// Shows the days a seed needs to grow, green when planting now would work out and red when not. A
// row without an object class grows into nothing and adds no lines.
void popup_add_seed_info(unit *item) {
  const item_definition_data *row = item_get_definition(item);
  if (!row || row->object_class == -1) return;
  const int32_t days = object_class_get_grow_days(row->object_class);
  // Seasons run from 0 to 3, so the one after 3 is 0 again.
  const int32_t next_season = current_season >= 3 ? 0 : current_season + 1;
  // The seed is in time when its days plus the current day stay below 15, or when it may go on
  // growing in the next season. 6 days on day 8 make 14 and fit; on day 9 they make 15, and the
  // next season must be listed.
  const bool in_time = days + current_season_day < 15 || season_listed(row->season_flags, next_season);
  const bool nearby = player_is_nearby_object(object_class_greenhouse);
  const bool ok = nearby || (season_listed(row->season_flags, current_season) && in_time);
  const uint32_t colour = ok ? popup_green : popup_red;
  safestring s;
  popup_text_set(&s, 1959);
  safestring_concat_int(&s, days);
  popup_add_text(&s, colour);
  // This reason is given for lack of time alone. A seed that is merely out of season gets the red
  // line above without it.
  if (!nearby && !in_time) popup_add_id(1960, colour);
  popup_add_blank();
}

// Returns true when the feed lines were added. They apply in game styles 0 and 2 to items whose
// row has a feed value; in other cases the popup is left unchanged.
bool popup_add_feed_amount(unit *item) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item_get_parts(item, &icd, &row)) return false;
  if ((game_style != 0 && game_style != 2) || row->feed == 0) return false;
  safestring s;
  popup_text_set(&s, 1722);
  safestring_concat_int(&s, item->level);
  popup_add_text(&s, popup_grey);
  popup_add_blank();
  popup_text_set(&s, 1724);
  safestring_concat_int(&s, icd->eat_amount);
  popup_add_text(&s, popup_white);
  return true;
}

// Lists the bonuses of the first set found on the item and then stops, so an item with two set
// fields shows the one with the lower index.
void popup_add_set_bonus(unit *item) {
  if (!KVT_ASSERT(item)) return;
  const unit *player = item_current_player();
  for (int set = 0; set < 9; set++) {
    if (set_field(item->stats, set) == 0) continue;
    popup_add_blank();
    // The thresholds are compared with the player's total and not with the item's own field. For
    // row 1 and a total of 4, the lines for 2 and 4 are yellow and the line for 5 is dark grey.
    // Without a player the total is 0 and the lines stay grey.
    const uint32_t own = player ? set_field(player->stats, set) : 0;
    const set_bonus &b = set_bonuses[set];
    for (int i = 0; i < b.n; i++)
      popup_add_id(b.lines[i].string_id, own >= b.lines[i].threshold ? popup_yellow : popup_dark_grey);
    return;
  }
}
