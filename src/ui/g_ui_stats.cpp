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

constexpr uint32_t white = 0xFFFFFFFFu, yellow = 0xFFFFFF00u;
constexpr uint32_t unit_flag_double_block = 0x800000u;  // bit 23
constexpr int32_t num_stat_lines = 52;
constexpr int32_t separator = 246;

// The place of one line: label and value columns, its top and the text scale.
struct stat_pen {
  float label_x, value_x, y, scale;
};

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

void share_line(const stat_pen &pen, int32_t value, int32_t label, int32_t divisor) {
  safestring s{};
  text(&s, label);
  draw(pen, pen.label_x, &s, yellow);
  safestring_create_from_char(&s, "");
  safestring_concat_int(&s, value);
  if (divisor != 0) {
    safestring_concat_charstr(&s, " (+");
    safestring_concat_int(&s, value * 100 / divisor);
    safestring_concat_charstr(&s, "%)");
  }
  draw(pen, pen.value_x, &s, yellow);
}

void chance_line(const stat_pen &pen, int32_t value, int32_t label, int32_t level) {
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
  safestring_concat_float1(&s, (float)rating / 10.0f);
  safestring_concat_charstr(&s, "%)");
  draw(pen, pen.label_x, &s);
}

int32_t round_rating(float x) { return (int32_t)std::floor(x + 0.5f); }
int32_t speed_rating(int32_t s) { return s < 0 ? 0 : round_rating(5.0f * s / (s + 50.0f) * 1000.0f); }
int32_t block_rating(int32_t v) { return v < 1 ? 0 : round_rating(30.0f * v / (v + 20.0f) * 10.0f); }
int32_t crit_rating(int32_t c) { return c < 1 ? 0 : round_rating(50.0f * c / (c + 25.0f) * 10.0f); }
int32_t elemental_rating(int32_t e) { return e < 1 ? 0 : round_rating(15.0f * e / (e + 50.0f) * 10.0f); }
int32_t expansion_rating(int32_t v) {
  const float f = (float)(uint32_t)v;
  return round_rating(f / (100.0f + f) * 1000.0f);
}

// Line 0..51 of the page; true when the line is followed by a gap.
bool draw_line(const stat_pen &pen, int32_t line, unit *player) {
  const unit_stats &st = player->stats;
  const int32_t level = player_get_level();
  safestring s{};
  switch (line) {
    case 0:
      safestring_copy(&s, &player->name);
      draw(pen, pen.label_x, &s);
      return false;
    case 1:
      safestring_create_from_id(&s, (uint32_t)character_class_get_name_id(player->unit_class));
      draw(pen, pen.label_x, &s);
      return false;
    case 2:
      safestring_create_from_id(&s, 20);
      safestring_concat_int(&s, level);
      draw(pen, pen.label_x, &s);
      safestring_create_from_id(&s, 282);
      safestring_concat_int(&s, player_get_survival_rank());
      draw(pen, pen.label_x + 35.0f * ui_scale_x3, &s);
      return true;
    case 3:
      share_line(pen, st.attack_power, 286, 25);
      return false;
    case 4:
    case 6:
      text(&s, line == 4 ? 290 : 1494);
      draw(pen, pen.label_x, &s, yellow);
      safestring_create_from_char(&s, "");
      safestring_concat_int(&s, line == 4 ? st.vitality : st.vigor);
      draw(pen, pen.value_x, &s, yellow);
      return line == 6;
    case 5:
      if (player_uses_int())
        share_line(pen, st.intelligence, 291, 50);
      else
        share_line(pen, st.dexterity, 1493, 50);
      return false;
    case 7:
      rating_line(pen, st.speed, 293, speed_rating(st.speed));
      return true;
    case 8: {
      const bool doubled = (st.warrior_flags & warrior_flag_double_armour) && (player->flags & unit_flag_double_block);
      value_line(pen, 287, doubled ? st.armor * 2 : st.armor, false);
      return false;
    }
    case 9: {
      const int32_t v = (player->flags & unit_flag_double_block) ? st.block_percent * 2 : st.block_percent;
      rating_line(pen, v, 1498, block_rating(v));
      return false;
    }
    case 10:
      rating_line(pen, st.dodge_percent, 1527, block_rating(st.dodge_percent));
      return false;
    case 11:
      value_line(pen, 4040, st.armor_percent, true);
      return true;
    case 12:
      text(&s, 297);
      safestring_concat_int(&s, player_get_attribute_damage(player, st.min_damage));
      safestring_concat_charstr(&s, "-");
      safestring_concat_int(&s, player_get_attribute_damage(player, st.max_damage));
      draw(pen, pen.label_x, &s);
      return false;
    case 13: {
      text(&s, 298);
      const int32_t rate = st.attack_rate != 0 ? player_calculate_attack_rate(player) : 0;
      if (rate > 0) {
        safestring_concat_float2(&s, 60.0f / (float)rate);
        safestring_concat_from_id(&s, 322);
      } else {
        safestring_concat_from_id(&s, 1319);
      }
      draw(pen, pen.label_x, &s);
      return false;
    }
    case 14:
      value_line(pen, 1306, st.rate_modifier, true);
      return false;
    case 15:
      text(&s, 2221);
      safestring_concat_float2(&s, (float)st.recharge_speed / 60.0f);
      safestring_concat_charstr(&s, "s");
      draw(pen, pen.label_x, &s);
      return false;
    case 16:
      text(&s, 296);
      safestring_concat_from_id(&s, (uint32_t)(342 + st.damage_type));
      draw(pen, pen.label_x, &s);
      return false;
    case 17:
      value_line(pen, 2245, st.armor_penetration, true);
      return false;
    case 18:
      value_line(pen, 4102, st.min_plus, false);
      return false;
    case 19:
      value_line(pen, 4103, st.max_plus, false);
      return true;
    case 20:
      rating_line(pen, st.critical_hit, 294, crit_rating(st.critical_hit));
      return false;
    case 21:
    case 22:
    case 23:
    case 24: {
      constexpr int32_t labels[4] = {2497, 2498, 2499, 2500}, kinds[4] = {0, 1, 3, 2};
      const int32_t e = st.elemental_crit[kinds[line - 21]];
      rating_line(pen, e, labels[line - 21], elemental_rating(e));
      return false;
    }
    case 25:
      value_line(pen, 1303, st.crit_damage_percent + 200, true);
      return false;
    case 26:
      text(&s, 1401);
      safestring_concat_float1(&s, (float)st.hit_points_crit_steal / 10.0f);
      percent(&s);
      draw(pen, pen.label_x, &s);
      return false;
    case 27:
      value_line(pen, 1409, st.execute, true);
      return true;
    case 28:
      value_line(pen, 1585, st.hit_point_regen, false);
      return false;
    case 29:
      value_line(pen, 1584, st.hit_point_regen_percent, true);
      return true;
    case 30:
      safestring_create_from_id(&s, 2129);
      draw(pen, pen.label_x, &s);
      return false;
    case 31:
    case 32:
    case 33:
    case 34: {
      constexpr int32_t labels[4] = {1304, 1305, 1308, 1307}, kinds[4] = {2, 3, 5, 4};
      chance_line(pen, st.resistances[kinds[line - 31]], labels[line - 31], level);
      return line == 34;
    }
    case 35:
      value_line(pen, 1309, st.undead_percent, true);
      return false;
    case 36:
      value_line(pen, 1310, st.demon_percent, true);
      return true;
    case 37:
    case 38:
    case 39:
    case 40:
    case 41: {
      constexpr int32_t labels[5] = {1543, 1314, 1315, 1317, 1316}, kinds[5] = {1, 2, 3, 5, 4};
      value_line(pen, labels[line - 37], st.ele_damage[kinds[line - 37]], true);
      return line == 41;
    }
    case 42:
      value_line(pen, 4098, (int32_t)st.future_sets[11], true);
      return false;
    case 43:
      if (player_uses_int())
        value_line(pen, 4099, (int32_t)st.future_sets[12], true);
      else
        value_line(pen, 4100, (int32_t)st.future_sets[13], true);
      return false;
    case 44:
      value_line(pen, 4101, (int32_t)st.future_sets[14], true);
      return true;
    case 45:
    case 46: {
      const int32_t v = st.expansion_stats[line == 45 ? 5 : 6];
      rating_line(pen, v, line == 45 ? 4160 : 4161, expansion_rating(v));
      return line == 46;
    }
    case 47:
      value_line(pen, 1311, st.gold_find, true);
      return false;
    case 48:
      rating_line(pen, st.luck_rating, 1312, player_get_magic_find_x10());
      return false;
    case 49:
      value_line(pen, 1313, st.exp_percent, true);
      return true;
    case 50:
      value_line(pen, 1824, player_get_event_currency(player, 1), false);
      return false;
    default:
      value_line(pen, 4299, player_get_event_currency(player, 5), false);
      return false;
  }
}

void draw_counters(unit *player, float x0, float y0) {
  struct counter {
    int32_t amount, glyph, bx, by;
  };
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
    const wchar16 glyph[2] = {(wchar16)c.glyph, 0};
    safestring_concat_str(&s, glyph);
    const float w = ui_font_pixel_strlen(&s, ui_scale);
    ui_font_draw_string(x0 + (float)c.bx * u + (42.0f * u - w) / 2.0f, y0 + (float)c.by * u, &s, white, ui_scale, true);
  }
}

}  // namespace

int32_t player_get_attribute_damage(unit *player, int32_t base) {
  if (!KVT_ASSERT_TEXT(player, "player")) return base;
  const unit_stats &st = player->stats;
  const int32_t attribute = character_class_uses_int(player->unit_class) ? st.intelligence : st.dexterity;
  int32_t damage = base + (int32_t)((uint32_t)(st.attack_power * base) / 25u) + base * attribute / 50;
  if (st.armor_damage_percent > 0) damage += st.armor_damage_percent * st.armor / 100;
  return damage;
}

void draw_player_stats(uint32_t client, float x0, float y0) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  const float u = ui_scale_x3, h = 20.0f * ui_scale;
  int32_t scroll = inventory_panel[client < 4 ? client : 0].stats_scroll;
  if (scroll < 0) scroll = 0;
  if (scroll > max_stats_scroll) scroll = max_stats_scroll;
  stat_pen pen{x0 + 98.0f * u, x0 + 145.0f * u, y0 + 10.0f * u, ui_scale};
  const float limit = y0 + 112.0f * u;
  for (int32_t line = scroll; line < num_stat_lines && pen.y + h < limit; line++)
    pen.y += draw_line(pen, line, player) ? 1.5f * h : h;
  draw_counters(player, x0, y0);
}
