// The hover popup of a monster under the cursor: name, level coloured by the gap to the player's
// level (with the experience share beyond ten levels), kind, health, nightmare buff and unique
// affix.
#include "monsters/g_monsters_popup.h"

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_stats.h"
#include "monsters/monster_defs.h"
#include "player/g_player.h"
#include "ui/g_ui_popup.h"
#include "units/g_units.h"

namespace {

constexpr uint32_t colour_white = 0xFFFFFFFFu;
constexpr uint32_t colour_green = 0xFF00FF00u;
constexpr uint32_t colour_yellow = 0xFFFFFF00u;
constexpr uint32_t colour_red = 0xFFFF0000u;
constexpr uint32_t text_level = 20, text_demon = 155, text_undead = 156, text_health = 288;
constexpr uint32_t text_experience = 1290, text_more_experience = 2110, text_less_experience = 2111;
// clang-format off
constexpr int32_t nightmare_buff_string_ids[15] = {
  -1, 1685, 1686, 1687, 1688, 1689, 1690, 1691, 4050, 4051, 4052, 4053, 4054, 4055, 4056,
};
constexpr int32_t unique_affix_string_ids[10] = {184, 185, 186, 187, 188, 4071, 4072, 4073, 4074, 4075};
// clang-format on

// A fresh line at the end of the popup; null when the popup is full.
popup_line_data *new_line(uint32_t colour) {
  // Callers must cope with null: a full popup drops further lines without a report.
  if (num_popup_lines >= max_popup_lines) return nullptr;
  popup_line_data &line = popup_lines[num_popup_lines++];
  safestring_create(&line.text, u"");
  line.popup_line_colour = colour;
  return &line;
}

void add_text_line(uint32_t text_id, uint32_t colour) {
  if (popup_line_data *line = new_line(colour)) safestring_create_from_id(&line->text, text_id);
}

int32_t clamp_percent(int32_t p) { return p < 0 ? 0 : (p > 100 ? 100 : p); }

// The experience share line: its text, then the percent and "%".
void add_share_line(uint32_t text_id, int32_t percent, uint32_t colour) {
  popup_line_data *line = new_line(colour);
  if (!line) return;
  safestring_create_from_id(&line->text, text_id);
  safestring_concat_int(&line->text, clamp_percent(percent));
  safestring_concat_str(&line->text, u"%");
}

}  // namespace

void monster_set_popup(unit *m) {
  if (!KVT_ASSERT_TEXT(m && m->unit_class >= 0 && m->unit_class < num_monster_definitions,
                       "monster->unit_class < num_monster_definitions"))
    return;
  monster_custom_data *mcd = monster_get_custom_data(m);
  if (!KVT_ASSERT_TEXT(mcd, "mcd")) return;
  const monster_definition_data &def = monster_definitions[m->unit_class];
  // Reset only after the checks, so a refused monster leaves the earlier lines untouched.
  num_popup_lines = 0;

  // A named monster's line joins its name parts in stored order; others show the text of their
  // class.
  if (popup_line_data *name = new_line(colour_white)) {
    if (mcd->flags & monster_flags_named)
      for (uint32_t id : mcd->name_string_ids) safestring_concat_from_id(&name->text, id);
    else
      safestring_create_from_id(&name->text, (uint32_t)def.display_string);
  }

  // The pointer is kept because the colour is decided only below. Green stays for gaps from -10 to
  // 10.
  popup_line_data *level = new_line(colour_green);
  if (level) {
    safestring_create_from_id(&level->text, text_level);
    safestring_concat_int(&level->text, m->level);
  }
  const int32_t gap = m->level - player_get_level();
  if (gap > 10) {
    // x drops by 5 a level: gap 11 gives 95 and shows 5%, gap 27 gives 15 and shows 85%. From gap
    // 28 on x is at most 10, so the line turns red and stays at 90%.
    const int32_t x = 5 * (30 - gap);
    const uint32_t colour = x >= 11 ? colour_yellow : colour_red;
    if (level) level->popup_line_colour = colour;
    add_text_line(text_experience, colour);
    add_share_line(text_more_experience, x >= 11 ? 100 - x : 90, colour);
  } else if (gap < -10) {
    // y drops by 10 a level: gap -11 gives 90 and shows 10%, gap -15 gives 50 and shows 50%. From
    // gap -20 on y is 0, shown as 100% in red.
    int32_t y = 10 * gap + 200;
    if (y < 0) y = 0;
    const uint32_t colour = y == 0 ? colour_red : colour_yellow;
    if (level) level->popup_line_colour = colour;
    add_text_line(text_experience, colour);
    add_share_line(text_less_experience, 100 - y, colour);
  }

  if (def.is_demon) add_text_line(text_demon, colour_white);
  if (def.is_undead) add_text_line(text_undead, colour_white);

  if (popup_line_data *health = new_line(colour_white)) {
    int32_t percent = monster_get_hp_percent(m);
    // Held to 1 at the lowest, so a monster with a sliver of health left does not read 0%.
    percent = percent < 1 ? 1 : (percent > 100 ? 100 : percent);
    safestring_concat_int(&health->text, percent);
    safestring_concat_str(&health->text, u"% ");
    safestring_concat_from_id(&health->text, text_health);
  }

  // The buff number sits in bits 8 to 15 of the flags. 0 means none, so the table's first entry,
  // -1, is not looked up.
  const uint32_t nightmare = (mcd->flags >> 8) & 0xFFu;
  if (nightmare != 0 && KVT_ASSERT_TEXT(nightmare < 15, "nightmare_buff < 15"))
    add_text_line((uint32_t)nightmare_buff_string_ids[nightmare], colour_red);
  // Minions carry the power copied from their unique and so show the same affix. A power outside
  // the table's ten entries adds no line and is not reported.
  if ((mcd->flags & (monster_flags_unique | monster_flags_unique_minion)) && mcd->unique_power >= 0 &&
      mcd->unique_power < 10)
    add_text_line((uint32_t)unique_affix_string_ids[mcd->unique_power], colour_red);

  // Comes last, once the lines and their colours are final.
  ui_set_popup(false, false);
}
