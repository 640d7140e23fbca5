// The statistics page of the inventory panel: 52 lines describing the current player (scrolled
// by whole lines) and the six currency counters under the paper doll.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_gold.h"
#include "player/g_player_survival.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_inventory.h"
#include "units/g_character_class.h"
#include "units/g_units.h"

namespace {

// Draws the scrolled list of player statistics and the currency counters beneath it. The page is a
// constant table whose rows name a line kind, a label and a function reading the quantity;
// draw_line picks the helper for the kind and reports whether a gap follows. draw_player_stats
// walks the table from the scroll position, moving a pen down until the next line would not fit.
// Values are read from the player on every draw and nothing is cached. The damage formula is also
// callable from outside and explains the shares shown beside the attributes.
constexpr uint32_t white = 0xFFFFFFFFu, yellow = 0xFFFFFF00u;
constexpr uint32_t unit_flag_double_block = 0x800000u;  // bit 23
constexpr uint32_t warrior_flag_double_armour = 0x20u;
// Sizes the table and bounds the loop. If it were larger than the number of rows written, the
// extra rows would be zeroed and drawn as line_name, the kind with value 0.
constexpr int32_t num_stat_lines = 52;
// The string id that text() appends between a label and its value.
constexpr int32_t separator = 246;

// The place of one line: label and value columns, its top and the text scale.
struct stat_pen {
  // Helpers receive the pen as const and draw on a single row; only draw_player_stats moves y.
  float label_x, value_x, y, scale;
};

// Starts the string anew, so it has to come before any value is appended.
void text(safestring *s, int32_t id) {
  safestring_create_from_id(s, (uint32_t)id);
  safestring_concat_from_id(s, separator);
}

void draw(const stat_pen &pen, float x, const safestring *s, uint32_t colour = white) {
  ui_font_draw_string(x, pen.y, s, colour, pen.scale, true);
}

void percent(safestring *s) { safestring_concat_charstr(s, "%"); }

// label + 246 + value [+ suffix]
void value_line(const stat_pen &pen, int32_t label, int32_t value, bool with_percent) {
  safestring s{};
  text(&s, label);
  safestring_concat_int(&s, value);
  if (with_percent) percent(&s);
  draw(pen, pen.label_x, &s);
}

// Shows an attribute in yellow with the percentage of base damage it adds. The divisors in use, 25
// for attack power and 50 for intelligence or dexterity, mirror those in
// player_get_attribute_damage and should change with them.
void share_line(const stat_pen &pen, int32_t value, int32_t label, int32_t divisor) {
  safestring s{};
  text(&s, label);
  draw(pen, pen.label_x, &s, yellow);
  // The same string is reused for the value column, so the label must be drawn before this
  // replaces it.
  safestring_create_from_char(&s, "");
  safestring_concat_int(&s, value);
  if (divisor != 0) {
    safestring_concat_charstr(&s, " (+");
    // Integer division truncates: 37 with divisor 25 shows +148%, and 37 with divisor 50 shows
    // +74%. A divisor of 0 leaves the bracket out.
    safestring_concat_int(&s, value * 100 / divisor);
    safestring_concat_charstr(&s, "%)");
  }
  draw(pen, pen.value_x, &s, yellow);
}

void chance_line(const stat_pen &pen, int32_t value, int32_t label, int32_t level) {
  // Each player level takes 2 points off. A value of 30 gives 90 at level 20 and 30 at level 50;
  // the result is held within 0 to 100, while the line also prints the unclamped value.
  int32_t chance = value + 100 - 2 * level;
  if (chance < 0) chance = 0;
  if (chance > 100) chance = 100;
  safestring s{};
  text(&s, label);
  safestring_concat_int(&s, value);
  safestring_concat_from_id(&s, 2127);
  safestring_concat_int(&s, chance);
  safestring_concat_from_id(&s, 2128);
  draw(pen, pen.label_x, &s);
}

void rating_line(const stat_pen &pen, int32_t value, int32_t label, int32_t rating) {
  safestring s{};
  text(&s, label);
  safestring_concat_int(&s, value);
  safestring_concat_charstr(&s, " (");
  // Ratings arrive in tenths of a percent, so 125 is printed as 12.5%. Every function feeding this
  // line has to use that scale.
  safestring_concat_float1(&s, (float)rating / 10.0f);
  safestring_concat_charstr(&s, "%)");
  draw(pen, pen.label_x, &s);
}

// Rounds to the nearest whole number with halves going up, so 2.5 becomes 3.
int32_t round_rating(float x) { return (int32_t)std::floor(x + 0.5f); }
// The rating functions follow a curve of diminishing returns and yield tenths of a percent. Here
// 50 gives 5 x 50 / 100 x 1000 = 2500, shown as 250.0%, and the curve approaches 500%. Negative
// speed counts as 0, which also keeps the divisor above zero.
int32_t speed_rating(int32_t s) { return s < 0 ? 0 : round_rating(5.0f * s / (s + 50.0f) * 1000.0f); }
// Serves both block and dodge: 20 gives 150, shown as 15.0%, with 30% as the ceiling it
// approaches.
int32_t block_rating(int32_t v) { return v < 1 ? 0 : round_rating(30.0f * v / (v + 20.0f) * 10.0f); }
// 25 gives 250, shown as 25.0%, and the curve approaches 50%.
int32_t crit_rating(int32_t c) { return c < 1 ? 0 : round_rating(50.0f * c / (c + 25.0f) * 10.0f); }
// 50 gives 75, shown as 7.5%, and the curve approaches 15%.
int32_t elemental_rating(int32_t e) { return e < 1 ? 0 : round_rating(15.0f * e / (e + 50.0f) * 10.0f); }
int32_t expansion_rating(int32_t v) {
  const float f = (float)(uint32_t)v;
  // 100 gives 100 / 200 x 1000 = 500, shown as 50.0%, and the curve approaches 100%.
  return round_rating(f / (100.0f + f) * 1000.0f);
}

// The pieces of the page that are not one label and one value.
void name_line(const stat_pen &pen, unit *player) {
  safestring s{};
  safestring_copy(&s, &player->name);
  draw(pen, pen.label_x, &s);
}

void class_line(const stat_pen &pen, unit *player) {
  safestring s{};
  safestring_create_from_id(&s, (uint32_t)character_class_get_name_id(player->unit_class));
  draw(pen, pen.label_x, &s);
}

// Two separate texts share this row: the level at the label column and the survival rank 35
// interface units to its right.
void level_line(const stat_pen &pen, int32_t level) {
  safestring s{};
  safestring_create_from_id(&s, 20);
  safestring_concat_int(&s, level);
  draw(pen, pen.label_x, &s);
  safestring_create_from_id(&s, 282);
  safestring_concat_int(&s, player_get_survival_rank());
  draw(pen, pen.label_x + 35.0f * ui_scale_x3, &s);
}

// An attribute without a share: label in the label column, value in the value column, yellow.
void attribute_line(const stat_pen &pen, int32_t label, int32_t value) {
  safestring s{};
  text(&s, label);
  draw(pen, pen.label_x, &s, yellow);
  safestring_create_from_char(&s, "");
  safestring_concat_int(&s, value);
  draw(pen, pen.value_x, &s, yellow);
}

void damage_line(const stat_pen &pen, unit *player) {
  const unit_stats &st = player->stats;
  safestring s{};
  text(&s, 297);
  // Both ends of the range go through the full damage formula, so the line includes attribute and
  // armour bonuses rather than the bare stats.
  safestring_concat_int(&s, player_get_attribute_damage(player, st.min_damage));
  safestring_concat_charstr(&s, "-");
  safestring_concat_int(&s, player_get_attribute_damage(player, st.max_damage));
  draw(pen, pen.label_x, &s);
}

void attack_time_line(const stat_pen &pen, unit *player) {
  safestring s{};
  text(&s, 298);
  // The rate is only calculated when the stat is not zero. A result of 0 or less prints a fixed
  // text instead, which also avoids dividing by zero; a rate of 24 prints 60 / 24 = 2.50.
  const int32_t rate = player->stats.attack_rate != 0 ? player_calculate_attack_rate(player) : 0;
  if (rate > 0) {
    safestring_concat_float2(&s, 60.0f / (float)rate);
    safestring_concat_from_id(&s, 322);
  } else {
    safestring_concat_from_id(&s, 1319);
  }
  draw(pen, pen.label_x, &s);
}

void recharge_line(const stat_pen &pen, unit *player) {
  safestring s{};
  text(&s, 2221);
  // Converts a count of sixtieths of a second: 90 prints as 1.50s.
  safestring_concat_float2(&s, (float)player->stats.recharge_speed / 60.0f);
  safestring_concat_charstr(&s, "s");
  draw(pen, pen.label_x, &s);
}

void damage_type_line(const stat_pen &pen, unit *player) {
  safestring s{};
  text(&s, 296);
  // The names of the damage types are consecutive string ids from 342, so type 3 reads string 345.
  // A new type needs its name at the matching id.
  safestring_concat_from_id(&s, (uint32_t)(342 + player->stats.damage_type));
  draw(pen, pen.label_x, &s);
}

void crit_steal_line(const stat_pen &pen, unit *player) {
  safestring s{};
  text(&s, 1401);
  // The stat is stored in tenths, so 25 prints as 2.5%.
  safestring_concat_float1(&s, (float)player->stats.hit_points_crit_steal / 10.0f);
  percent(&s);
  draw(pen, pen.label_x, &s);
}

void heading_line(const stat_pen &pen, int32_t label) {
  safestring s{};
  // Bypasses text() so that no separator follows the heading.
  safestring_create_from_id(&s, (uint32_t)label);
  draw(pen, pen.label_x, &s);
}

enum stat_line_kind : uint8_t {
  line_name,         // the player's name
  line_class,        // the class's name
  line_level,        // level and survival rank
  line_share,        // share line, with the divisor in `arg`
  line_share_int,    // share line of the attribute the class uses: the label, or `arg` with dexterity
  line_attribute,    // yellow label and value
  line_value,        // label + 246 + value
  line_percent,      // label + 246 + value + %
  line_percent_int,  // as line_percent, the label or `arg` by the attribute the class uses
  line_rating,       // rating line, with the rating of `rating`
  line_chance,       // chance line at the player's level
  line_damage,       // minimum and maximum damage
  line_attack_time,  // seconds per attack
  line_recharge,     // recharge seconds
  line_damage_type,  // the damage type's name
  line_crit_steal,   // tenths of a percent
  line_heading,      // the label alone
};

enum stat_rating : uint8_t {
  rating_none,
  rating_speed,
  rating_block,
  rating_crit,
  rating_elemental,
  rating_expansion,
  rating_magic_find
};

// Turns a raw quantity into tenths of a percent for rating_line. Magic find ignores the value
// passed in and asks the player code for its own figure, so that row prints the stat beside a
// rating computed elsewhere.
int32_t rating_of(stat_rating rating, int32_t value) {
  switch (rating) {
    case rating_none:
      return 0;
    case rating_speed:
      return speed_rating(value);
    case rating_block:
      return block_rating(value);
    case rating_crit:
      return crit_rating(value);
    case rating_elemental:
      return elemental_rating(value);
    case rating_expansion:
      return expansion_rating(value);
    case rating_magic_find:
      return player_get_magic_find_x10();
  }
  return 0;
}

// One line of the page: what it shows, its label, the quantity (null for lines that read their own),
// the divisor or second label, the rating, and whether a gap follows.
struct stat_line {
  // Selects the helper in draw_line and thereby which of the other fields are read.
  stat_line_kind kind;
  int32_t label;
  // Share, attribute, value, percent, rating and chance rows are called through this pointer
  // without a null check, so such rows must supply a function. The STAT lambdas capture nothing
  // and therefore convert to this plain pointer type.
  int32_t (*value)(unit *player);
  // Read as the divisor in line_share rows and as the dexterity label in the two rows that depend
  // on the class's attribute; other kinds ignore it.
  int32_t arg;
  stat_rating rating;
  bool gap;
};

constexpr bool gap = true, no_gap = false;
constexpr int32_t no_label = 0;

// With this flag the block row shows twice the stat; the armour row doubles only if the warrior
// flag is set as well.
bool doubled_block(const unit *player) { return (player->flags & unit_flag_double_block) != 0; }

// The quantity of a line: an expression of the player's stats `st` (or of the player `p`).
#define STAT(expression)             \
  [](unit *p) -> int32_t {           \
    const unit_stats &st = p->stats; \
    (void)st;                        \
    return (expression);             \
  }

// clang-format off
constexpr stat_line stat_lines[num_stat_lines] = {
    {line_name,        no_label, nullptr,                                   0,    rating_none,       no_gap},  // 0
    {line_class,       no_label, nullptr,                                   0,    rating_none,       no_gap},
    {line_level,       no_label, nullptr,                                   0,    rating_none,       gap},
    {line_share,       286,  STAT(st.attack_power),                         25,   rating_none,       no_gap},
    {line_attribute,   290,  STAT(st.vitality),                             0,    rating_none,       no_gap},
    {line_share_int,   291,  nullptr,                                       1493, rating_none,       no_gap},  // 5
    {line_attribute,   1494, STAT(st.vigor),                                0,    rating_none,       gap},
    {line_rating,      293,  STAT(st.speed),                                0,    rating_speed,      gap},
    {line_value,       287,  STAT((st.warrior_flags & warrior_flag_double_armour) && doubled_block(p) ? st.armor * 2 : st.armor),
                                                                            0,    rating_none,       no_gap},
    {line_rating,      1498, STAT(doubled_block(p) ? st.block_percent * 2 : st.block_percent),
                                                                            0,    rating_block,      no_gap},
    {line_rating,      1527, STAT(st.dodge_percent),                        0,    rating_block,      no_gap},  // 10
    {line_percent,     4040, STAT(st.armor_percent),                        0,    rating_none,       gap},
    {line_damage,      no_label, nullptr,                                   0,    rating_none,       no_gap},
    {line_attack_time, no_label, nullptr,                                   0,    rating_none,       no_gap},
    {line_percent,     1306, STAT(st.rate_modifier),                        0,    rating_none,       no_gap},
    {line_recharge,    no_label, nullptr,                                   0,    rating_none,       no_gap},  // 15
    {line_damage_type, no_label, nullptr,                                   0,    rating_none,       no_gap},
    {line_percent,     2245, STAT(st.armor_penetration),                    0,    rating_none,       no_gap},
    {line_value,       4102, STAT(st.min_plus),                             0,    rating_none,       no_gap},
    {line_value,       4103, STAT(st.max_plus),                             0,    rating_none,       gap},
    {line_rating,      294,  STAT(st.critical_hit),                         0,    rating_crit,       no_gap},  // 20
    {line_rating,      2497, STAT(st.elemental_crit[0]),                    0,    rating_elemental,  no_gap},
    {line_rating,      2498, STAT(st.elemental_crit[1]),                    0,    rating_elemental,  no_gap},
    {line_rating,      2499, STAT(st.elemental_crit[3]),                    0,    rating_elemental,  no_gap},
    {line_rating,      2500, STAT(st.elemental_crit[2]),                    0,    rating_elemental,  no_gap},
    {line_percent,     1303, STAT(st.crit_damage_percent + 200),            0,    rating_none,       no_gap},  // 25
    {line_crit_steal,  no_label, nullptr,                                   0,    rating_none,       no_gap},
    {line_percent,     1409, STAT(st.execute),                              0,    rating_none,       gap},
    {line_value,       1585, STAT(st.hit_point_regen),                      0,    rating_none,       no_gap},
    {line_percent,     1584, STAT(st.hit_point_regen_percent),              0,    rating_none,       gap},
    {line_heading,     2129, nullptr,                                       0,    rating_none,       no_gap},  // 30
    {line_chance,      1304, STAT(st.resistances[2]),                       0,    rating_none,       no_gap},
    {line_chance,      1305, STAT(st.resistances[3]),                       0,    rating_none,       no_gap},
    {line_chance,      1308, STAT(st.resistances[5]),                       0,    rating_none,       no_gap},
    {line_chance,      1307, STAT(st.resistances[4]),                       0,    rating_none,       gap},
    {line_percent,     1309, STAT(st.undead_percent),                       0,    rating_none,       no_gap},  // 35
    {line_percent,     1310, STAT(st.demon_percent),                        0,    rating_none,       gap},
    {line_percent,     1543, STAT(st.ele_damage[1]),                        0,    rating_none,       no_gap},
    {line_percent,     1314, STAT(st.ele_damage[2]),                        0,    rating_none,       no_gap},
    {line_percent,     1315, STAT(st.ele_damage[3]),                        0,    rating_none,       no_gap},
    {line_percent,     1317, STAT(st.ele_damage[5]),                        0,    rating_none,       no_gap},  // 40
    {line_percent,     1316, STAT(st.ele_damage[4]),                        0,    rating_none,       gap},
    {line_percent,     4098, STAT((int32_t)st.future_sets[11]),             0,    rating_none,       no_gap},
    {line_percent_int, 4099, nullptr,                                       4100, rating_none,       no_gap},
    {line_percent,     4101, STAT((int32_t)st.future_sets[14]),             0,    rating_none,       gap},
    {line_rating,      4160, STAT(st.expansion_stats[5]),                   0,    rating_expansion,  no_gap},  // 45
    {line_rating,      4161, STAT(st.expansion_stats[6]),                   0,    rating_expansion,  gap},
    {line_percent,     1311, STAT(st.gold_find),                            0,    rating_none,       no_gap},
    {line_rating,      1312, STAT(st.luck_rating),                          0,    rating_magic_find, no_gap},
    {line_percent,     1313, STAT(st.exp_percent),                          0,    rating_none,       gap},
    {line_value,       1824, STAT(player_get_event_currency(p, 1)), 0,    rating_none,       no_gap},  // 50
    {line_value,       4299, STAT(player_get_event_currency(p, 5)), 0,    rating_none,       no_gap},
};
// clang-format on
#undef STAT

// Line 0..51 of the page (a line past the table draws the last one); true when a gap follows.
bool draw_line(const stat_pen &pen, int32_t line, unit *player) {
  // Kept at hand for the two kinds that choose between stats themselves; other rows read their
  // quantity through the table or in their helper.
  const unit_stats &st = player->stats;
  const int32_t level = player_get_level();
  // An index outside the table falls back to the last row, so the lookup stays within bounds.
  const stat_line &row = stat_lines[line >= 0 && line < num_stat_lines ? line : num_stat_lines - 1];
  switch (row.kind) {
    case line_name:
      name_line(pen, player);
      break;
    case line_class:
      class_line(pen, player);
      break;
    case line_level:
      level_line(pen, level);
      break;
    case line_share:
      share_line(pen, row.value(player), row.label, row.arg);
      break;
    case line_share_int:
      // Label and stat must be chosen together: label 291 with intelligence, or 1493 from arg with
      // dexterity. Both use the divisor 50.
      if (player_uses_int())
        share_line(pen, st.intelligence, row.label, 50);
      else
        share_line(pen, st.dexterity, row.arg, 50);
      break;
    case line_attribute:
      attribute_line(pen, row.label, row.value(player));
      break;
    case line_value:
    case line_percent:
      // The two kinds differ only in the percent sign, which the comparison passes on.
      value_line(pen, row.label, row.value(player), row.kind == line_percent);
      break;
    case line_percent_int:
      if (player_uses_int())
        value_line(pen, row.label, (int32_t)st.future_sets[12], true);
      else
        value_line(pen, row.arg, (int32_t)st.future_sets[13], true);
      break;
    case line_rating: {
      // Read once and used twice, so the printed quantity and its rating come from the same
      // number.
      const int32_t value = row.value(player);
      rating_line(pen, value, row.label, rating_of(row.rating, value));
      break;
    }
    case line_chance:
      chance_line(pen, row.value(player), row.label, level);
      break;
    case line_damage:
      damage_line(pen, player);
      break;
    case line_attack_time:
      attack_time_line(pen, player);
      break;
    case line_recharge:
      recharge_line(pen, player);
      break;
    case line_damage_type:
      damage_type_line(pen, player);
      break;
    case line_crit_steal:
      crit_steal_line(pen, player);
      break;
    case line_heading:
      heading_line(pen, row.label);
      break;
  }
  return row.gap;
}

void draw_counters(unit *player, float x0, float y0) {
  struct counter {
    int32_t amount, glyph, bx, by;
  };
  // Each entry holds an amount, the character code drawn after it and the corner of its cell in
  // interface units. Four cells form two columns at x 5 and 49, and the other two sit centred
  // above them at x 27.
  const counter counters[6] = {
      {player_get_gold(player), 128, 5, 87},
      {player_get_quartz(player), 144, 49, 87},
      {player_get_crystal_shards(player), 129, 5, 97},
      {player_get_compost(player), 130, 49, 97},
      {player_get_heroic_emblems(player), 162, 27, 76},
      {player_get_event_currency(player, 5), 141, 27, 66},
  };
  const float u = ui_scale_x3;
  for (const counter &c : counters) {
    safestring s{};
    safestring_create_from_char(&s, "");
    safestring_concat_int(&s, c.amount);
    // A character with a terminating zero, so that it can be appended as a string.
    const wchar16 glyph[2] = {(wchar16)c.glyph, 0};
    safestring_concat_str(&s, glyph);
    // Measured after the glyph is appended, so number and glyph are centred together.
    const float w = ui_font_pixel_strlen(&s, ui_scale);
    // Each cell is 42 units wide. With u = 3 and a text 60 pixels wide, the margin is (126 - 60) /
    // 2 = 33 pixels on either side.
    ui_font_draw_string(x0 + (float)c.bx * u + (42.0f * u - w) / 2.0f, y0 + (float)c.by * u, &s, white, ui_scale, true);
  }
}

}  // namespace

// Adds the attack power and attribute shares to a base damage, then a flat armour bonus. A base of
// 10 with attack power 50 and attribute 25 gives 10 + 20 + 5 = 35. A null player is reported and
// the base is returned unchanged.
int32_t player_get_attribute_damage(unit *player, int32_t base) {
  if (!KVT_ASSERT_TEXT(player, "player")) return base;
  const unit_stats &st = player->stats;
  // Chosen by the class of the unit passed in, so the formula does not depend on who the current
  // player is.
  const int32_t attribute = character_class_uses_int(player->unit_class) ? st.intelligence : st.dexterity;
  // Each share multiplies before dividing and is truncated separately: 10 x 12 / 50 adds 2,
  // whereas dividing 12 by 50 first would add nothing.
  int32_t damage = base + (int32_t)((uint32_t)(st.attack_power * base) / 25u) + base * attribute / 50;
  // The armour bonus does not scale with the base: 10 percent of 200 armour adds 20 to any hit. It
  // uses the plain armour stat, not the doubled figure the armour row may show.
  if (st.armor_damage_percent > 0) damage += st.armor_damage_percent * st.armor / 100;
  return damage;
}

void draw_player_stats(uint32_t client, float x0, float y0) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const float u = ui_scale_x3, h = 20.0f * ui_scale;
  // A client index past 3 falls back to the first panel's scroll. The limits below apply to this
  // local copy, and the stored position is not changed.
  int32_t scroll = inventory_panel[client < 4 ? client : 0].stats_scroll;
  if (scroll < 0) scroll = 0;
  if (scroll > max_stats_scroll) scroll = max_stats_scroll;
  // The label column starts 98 units and the value column 145 units from the panel's left edge.
  stat_pen pen{x0 + 98.0f * u, x0 + 145.0f * u, y0 + 10.0f * u, ui_scale};
  const float limit = y0 + 112.0f * u;
  // A line is drawn only if its full height ends above the limit, so none is cut off at the
  // bottom. A row with a gap moves the pen by one and a half heights, for example 30 instead of
  // 20, so the number of visible lines varies with the scroll position.
  for (int32_t line = scroll; line < num_stat_lines && pen.y + h < limit; line++)
    pen.y += draw_line(pen, line, player) ? 1.5f * h : h;
  // Drawn from the panel's corner rather than the pen, so the counters stay in place while the
  // lines scroll.
  draw_counters(player, x0, y0);
}
