// Town NPCs' hover popup: the title, the trade line of a vendor and the pick-up hint of a building.
#include "monsters/g_npcs_popup.h"

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "monsters/g_npcs.h"
#include "ui/g_ui_popup.h"
#include "units/g_units.h"

namespace {

// clang-format off
constexpr int32_t npc_titles[num_npc_types] = {
  -1, -1, 1094, 1096, 1099, 1101, 1105, 1103, 1622, 1782, 1825, 1950,
  1993, 2131, 2514, 2515, 1105, 2888, 3089, 3275, 3276, 3354, 3375, 3684,
};
// clang-format on
constexpr uint32_t colour_white = 0xFFFFFFFFu;
constexpr uint32_t colour_red = 0xFFFF0000u;
constexpr uint32_t colour_yellow = 0xFFFFFF00u;
constexpr int32_t text_use_controller = 1964, text_use = 1112, text_out_of_reach = 1113;
constexpr int32_t text_pickup_key = 1620, text_pickup_button = 3752;
constexpr wchar16 glyph_use_playstation = 138, glyph_use = 134;

// Takes the next free entry of the shared popup_lines; once max_popup_lines are in use, a further
// text is dropped without a report.
void add_line(int32_t text_id, uint32_t colour) {
  if (num_popup_lines >= max_popup_lines) return;
  popup_line_data &line = popup_lines[num_popup_lines++];
  safestring_create_from_id(&line.text, (uint32_t)text_id);
  line.popup_line_colour = colour;
}

void add_vendor_line(bool can_use) {
  const uint32_t colour = can_use ? colour_white : colour_red;
  if (!controller_is_active()) {
    add_line(can_use ? text_use : text_out_of_reach, colour);
    return;
  }
  add_line(can_use ? text_use_controller : text_out_of_reach, colour);
  if (!can_use || num_popup_lines == 0) return;
  // add_line has just written the last counted line, so the glyph joins that text. The test for a
  // zero count above keeps this index from becoming -1.
  safestring &text = popup_lines[num_popup_lines - 1].text;
  const wchar16 glyph[2] = {controller_glyph_set == glyph_set_playstation ? glyph_use_playstation : glyph_use, 0};
  // One place is kept for the ending zero: the glyph goes in only if length + 1 is at most
  // max_string_size - 1.
  if (text.length < max_string_size - 1) safestring_concat_str(&text, glyph);
}

}  // namespace

void npc_set_popup(unit *npc, bool can_use) {
  const npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd || !(ncd->npc_flags & npc_flag_usable) || (ncd->npc_flags & npc_flag_hidden)) return;
  // The class is range-checked before it indexes npc_titles; classes 0 and 1 and those outside the
  // table all give -1.
  const int32_t title = npc->unit_class >= 0 && npc->unit_class < num_npc_types ? npc_titles[npc->unit_class] : -1;
  // Tested before the line count is reset, so an NPC without a title leaves the previous popup
  // lines as they were.
  if (!KVT_ASSERT_TEXT(title != -1, "title_id != invalid_id")) return;
  num_popup_lines = 0;
  add_line(title, colour_white);
  if (ncd->is_vendor) add_vendor_line(can_use);
  if (npc_is_building_pickup(npc))
    popup_concat_key_hint(text_pickup_key, -1, false, text_pickup_button, 1, colour_yellow);
  ui_set_popup(false, false);
}
