// Item names and popups: the display name an item's generation made, the hover popup of an item
// in a container or in the world, the crafting result's lines and the cursor tests of an item
// lying in a world.
#include "items/g_items_names.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/kvt_image.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "items/g_items_create.h"
#include "items/g_items_enchant.h"
#include "items/g_items_read.h"
#include "items/g_items_tooltip.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "items/items_local.h"
#include "monsters/g_monster_scaling.h"
#include "player/g_player.h"
#include "player/g_player_survival.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "units/g_game_globals.h"

// Composes item names and fills the popup line list for items in containers, in the world and as
// crafting results. item_popup is the core: it clears the list, then walks the item's definition
// row and adds its blocks in a fixed order through the small line functions. Two flags steer the
// controller hint: popup_short_form picks its wording, and popup_hint_added tells item_popup
// whether some block has already shown it. item_fill_popup and item_set_world_popup finish by
// passing the result to ui_set_popup, while the crafting lines are only appended.
KVT_STATE uint8_t popup_hint_added;
KVT_STATE uint8_t popup_short_form;

namespace {

constexpr uint32_t colour_character_bound = 0xFFF3ED83u;
constexpr int32_t text_unidentified = 568, text_name_of = 930;
constexpr int32_t desc_interact = 121;

void cat_blank(safestring *s) { safestring_concat_charstr(s, " "); }
void cat_interact_key(safestring *s) { safestring_concat_key(s, config.key_interact, true); }

// In these panels picks and seeds lose their use hints, and class 49 loses its extra lines.
bool trade_view() { return ui_vendor_is_shown() || ui_banker_is_active() || ui_refrigerator_is_active(); }

// The use hint of a pair: the controller's text with the icon of button 1, else the keyboard's.
void use_hint(int32_t controller_text, int32_t key_text) {
  safestring s;
  if (controller_is_active()) {
    popup_text_set(&s, controller_text);
    const int32_t glyph = get_ps_special_char(1);
    // A negative glyph means there is no icon for the button; the text then stands alone.
    if (glyph >= 0) popup_text_cat_char(&s, (wchar16)glyph);
  } else {
    popup_text_set(&s, key_text);
  }
  popup_add_text(&s, popup_yellow);
}

// A line of text with the interact key's name and an apostrophe.
void key_line(int32_t string_id, uint32_t colour) {
  safestring s;
  popup_text_set(&s, string_id);
  cat_interact_key(&s);
  popup_add_text(&s, colour);
}

// A potion of type 1 whose class isn't listed here shows an amount of 0, so a new health potion
// needs a case.
int32_t health_potion_amount(int32_t item_class) {
  switch (item_class) {
    case 176:
      return 200;
    case 179:
      return 800;
    case 180:
      return 1800;
    case 395:
      return 3200;
    case 614:
      return 5000;
    case 615:
      return 7200;
    case 616:
      return 9800;
    case 617:
      return 12800;
    case 618:
      return 16200;
    case 972:
      return 20000;
    default:
      return 0;
  }
}

// 0: the class lists its stats; 1: it is described instead; 2: it lists stats and is described.
int item_needs_description(int32_t item_class) {
  switch (item_class) {
    case 211:
    case 213:
    case 217:
    case 225:
    case 328:
    case 739:
    case 744:
    case 749:
    case 805:
    case 807:
    case 809:
    case 811:
      return 1;
    case 754:
    case 759:
      return 2;
    default:
      return 0;
  }
}

void weapon_lines(unit *item, const item_custom_data *icd, const item_definition_data *row, uint32_t colour) {
  popup_add_blank();
  safestring s;
  popup_text_set(&s, 297);
  popup_text_cat(&s, 246);
  safestring_concat_charstr(&s, "(");
  safestring_concat_int(&s, item->stats.min_damage);
  safestring_concat_charstr(&s, "-");
  safestring_concat_int(&s, item->stats.max_damage);
  safestring_concat_charstr(&s, ")");
  popup_add_text(&s, colour);
  popup_text_set(&s, 296);
  popup_text_cat(&s, 246);
  // Elemental weapons share one text whatever their damage type; the others take 342 plus the
  // type, so those strings must stay in the order of the damage types.
  popup_text_cat(&s, (item->stats.weapon_flags & missile_weapon_elemental) ? 348 : 342 + item->stats.damage_type);
  popup_add_text(&s, colour);
  if (row->weapon_type & weapon_type_wand_or_staff_mask) {
    unit *player = item_current_player();
    const pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
    const int32_t max_mana = pcd ? pcd->max_mana : 0;
    // Both -1 and a charge above the player's maximum mana are shown as full: -1 with a maximum of
    // 50 reads 50/50. Without a player the line reads 0/0, or a lower stored charge.
    const int32_t charges = icd->wand_charges == -1 || icd->wand_charges > max_mana ? max_mana : icd->wand_charges;
    popup_text_set(&s, 366);
    safestring_concat_int(&s, charges);
    safestring_concat_charstr(&s, "/");
    safestring_concat_int(&s, max_mana);
    popup_add_text(&s, colour);
    int32_t steps = icd->wand_recharge_ticks - (player ? player->stats.recharge_speed : 0);
    // Recharge speed can't bring the shown time below 15 steps, a quarter of a second. 90 ticks
    // with a speed of 30 leave 60, shown as one second.
    if (steps < 16) steps = 15;
    popup_text_set(&s, 367);
    safestring_concat_float2(&s, (float)steps / 60.0f);
    safestring_concat_charstr(&s, "s");
    popup_add_text(&s, colour);
  }
  if (icd->item_quality != 0) popup_add_blank();
}

void pick_lines(unit *item, uint32_t colour) {
  popup_add_blank();
  if (trade_view()) return popup_add_item_description(item->unit_class, false, colour);
  popup_add_item_description(item->unit_class, true, colour);
  if (!controller_is_active()) return popup_add_multiline_string(1821, popup_white);
  safestring s;
  popup_text_set(&s, 3832);
  if (controller_glyph_set != 1) popup_text_cat_char(&s, 161);
  popup_add_text(&s, colour);
}

// Steps of a seed; false when the trade view skips the class-49 lines.
bool seed_lines(unit *item, const item_definition_data *row) {
  popup_add_blank();
  popup_add_seed_season(item);
  popup_add_seed_info(item);
  if (trade_view()) {
    // In a trade view the last line added so far is taken back; the test keeps the count from
    // going negative.
    if (num_popup_lines > 0) num_popup_lines--;
    return false;
  }
  // The survival rank is compared only in game styles 0 and 2. In the other styles the seed shows
  // its use hint whatever the rank.
  if ((game_style != 0 && game_style != 2) || player_get_survival_rank() >= row->slevel_req) {
    if (controller_is_active())
      popup_add_id(3738, popup_yellow);
    else
      key_line(143, popup_yellow);
    return true;
  }
  safestring s;
  popup_text_set(&s, 283);
  safestring_concat_int(&s, row->slevel_req);
  popup_text_cat(&s, 284);
  popup_add_text(&s, popup_red);
  return true;
}

void potion_lines(unit *item, const item_definition_data *row, bool short_form) {
  if (row->unique_rarity != 0) popup_add_unique_cooldown(item);
  if (row->potion_type == 1) {
    int32_t amount = health_potion_amount(item->unit_class);
    const uint32_t perks = player_get_survival_flags(3);
    // The stronger perk replaces the weaker, they don't add up: a potion of 800 shows 1000 with
    // bit 0x80, even if 0x40 is set too, and 880 with 0x40 alone. Multiplying before dividing
    // keeps the integer percentage exact for these amounts.
    if (perks & 0x80u)
      amount = amount * 125 / 100;
    else if (perks & 0x40u)
      amount = amount * 110 / 100;
    popup_add_blank();
    safestring s;
    popup_text_set(&s, 2117);
    safestring_concat_int(&s, amount);
    popup_text_cat(&s, 2118);
    popup_add_text(&s, popup_white);
    popup_add_blank();
  } else if (item->unit_class == 175) {
    // Class 175 leaves early, without a description or any use hint.
    return;
  } else {
    popup_add_blank();
    popup_add_item_description(item->unit_class, true, popup_white);
  }
  popup_add_controller_hint(false, true);
  if (!short_form) use_hint(1972, 134);
}

void scroll_lines(unit *item, bool short_form) {
  const int32_t c = item->unit_class;
  popup_add_blank();
  popup_add_item_description(c, !short_form, popup_white);
  // The enchant books: the line added here names the kind the book teaches.
  if (c >= 728 && c <= 731) {
    item_popup_enchant_info(item, false);
    popup_add_blank();
  }
  if (!short_form && !controller_is_active()) {
    key_line(c == 768 ? 118 : 1640, popup_yellow);
    popup_add_blank();
  }
  if ((c >= 284 && c <= 286) || c == 609) {
    popup_add_id(834, popup_red);
    popup_add_blank();
  }
  // A ring recipe already known ends with this notice in place of the use hints, so anything that
  // must show for every scroll belongs above.
  if (item_is_known_ring_recipe(item)) return popup_add_id(249, popup_red);
  if (short_form) return;
  popup_add_controller_hint(false, true);
  if (c == 768)
    use_hint(1974, 136);
  else
    use_hint(1973, 135);
}

bool on_ancient_bar(const unit *item) {
  unit *player = item_current_player();
  const pcd_data *pcd = player ? player_get_pcd(player) : nullptr;
  if (!pcd) return false;
  // The bar is matched by item id, so another item of the same class doesn't count as being on it.
  for (uint32_t id : pcd->ancient_bar)
    if (id == item->id) return true;
  return false;
}

void ancient_lines(unit *item, item_custom_data *icd, const item_definition_data *row) {
  // A negative rank means none is chosen yet. The item's own rank is filled in only then, so a
  // choice already made survives the popup being rebuilt.
  if (icd->can_upgrade && current_ancient_rank < 0) {
    current_ancient_rank = item->stats.rank;
    current_ancient_id = (int32_t)item->id;
  }
  safestring s;
  if (!icd->can_upgrade) {
    popup_text_set(&s, 644);
    // An ancient item that can't be upgraded shows its stack as count and maximum, not a rank.
    safestring_concat_int(&s, icd->stack_count);
    popup_text_cat(&s, 1108);
    safestring_concat_int(&s, icd->max_stack);
    popup_add_text(&s, popup_cyan);
  } else if (row->ancient_version == 0) {
    popup_text_set(&s, 644);
    // Ranks are stored from 0 and shown from 1.
    safestring_concat_int(&s, item->stats.rank + 1);
    popup_add_text(&s, popup_cyan);
  }
  popup_add_blank();
  popup_add_item_description(item->unit_class, true, popup_white);
  item_popup_ancient_ranks(item, item->stats.rank);
  // With a vendor open, the upgrade costs and the ancient bar hints are left out.
  if (ui_vendor_is_shown()) return;
  if (icd->can_upgrade) item_popup_ancient_costs(item);
  popup_add_blank();
  if (on_ancient_bar(item))
    popup_add_key_hint(136, -1, false, 3733, 1, popup_yellow);
  else
    popup_add_key_hint(652, -1, false, 652, 255, popup_red);
}

void special_lines(unit *item, bool short_form) {
  const int32_t c = item->unit_class;
  const int32_t cooldown = special_item_get_max_cooldown(item);
  if (cooldown != 0) popup_add_cooldown(cooldown);
  popup_add_blank();
  popup_add_item_description(c, false, popup_white);
  if (!ui_vendor_is_shown()) item_popup_special_costs(item);
  // Only these four special classes go on to the controller and key hints; a new one that should
  // show them has to be added here.
  if (c != 608 && c != 873 && c != 979 && c != 1017) return;
  popup_add_controller_hint(true, false);
  if (short_form) return;
  popup_add_blank();
  popup_add_key_hint(118, config.key_interact, true, 3733, 1, popup_yellow);
}

// The first lines of a gold-like pile in the world: its amount and currency icon.
bool currency_line(const unit *item, const item_custom_data *icd) {
  wchar16 icon = 0;
  switch (item->unit_class) {
    case item_type_gold:
      icon = icon_coin;
      break;
    case 533:
      icon = 132;
      break;
    case 1022:
      icon = 141;
      break;
    case item_type_compost_currency:
      icon = 130;
      break;
    default:
      // False means that nothing was added, and the caller writes the item's name instead.
      return false;
  }
  safestring s;
  popup_text_set(&s, -1);
  safestring_concat_int(&s, icd->gold);
  popup_text_cat_char(&s, icon);
  popup_add_text(&s, popup_white);
  return true;
}

}  // namespace

// ---- names ----

void fill_name_string(unit *item, safestring *name) {
  if (!KVT_ASSERT(name)) return;
  // String id -1 leaves the text empty, so an item without custom data ends up with an empty name,
  // not with what the buffer held before.
  popup_text_set(name, -1);
  const item_custom_data *icd = item_get_custom_data(item);
  if (!icd) return;
  // The first id that isn't -1 decides the form of the name, so the order of these tests is the
  // rule. An unidentified item must be tested first, or its unique or rare name would be given
  // away.
  if (icd->unidentified_string_id != -1) return popup_text_set(name, icd->unidentified_string_id);
  if (icd->unique_string_id != -1) return popup_text_set(name, icd->unique_string_id);
  if (icd->rare_string_id != -1) {
    // A rare name is made of prefix and rare string only; the item's base name doesn't appear in
    // it.
    popup_text_set(name, icd->prefix_string_id);
    cat_blank(name);
    popup_text_cat(name, icd->rare_string_id);
    return;
  }
  if (icd->suffix_string_id != -1) {
    popup_text_set(name, icd->prefix_string_id);
    cat_blank(name);
    safestring_concat(name, &item->name);
    popup_text_cat(name, text_name_of);
    popup_text_cat(name, icd->suffix_string_id);
    return;
  }
  // The delivery string stands in front of the base name only when there is no prefix.
  const int32_t before = icd->prefix_string_id != -1 ? icd->prefix_string_id : icd->delivery_string_id;
  if (before != -1) {
    popup_text_set(name, before);
    cat_blank(name);
  }
  safestring_concat(name, &item->name);
}

safestring *item_get_name(uint32_t item_id) {
  unit *item = item_from_id(item_id);
  if (!item) return nullptr;
  // Every call overwrites the same scratch string. Use or copy the name before asking for the next
  // one, and don't free it.
  fill_name_string(item, &scratch_string);
  return &scratch_string;
}

// ---- line helpers ----

bool popup_add_controller_hint(bool blank_before, bool blank_after) {
  if (!controller_is_active()) return false;
  // Remembered so that item_popup doesn't add the hint a second time at its end. Without a
  // controller the flag stays as it was.
  popup_hint_added = 1;
  if (blank_before) popup_add_blank(popup_white);
  safestring s;
  popup_text_set(&s, popup_short_form ? 3776 : 3753);
  popup_text_cat_char(&s, controller_glyph_set == 1 ? 137 : 133);
  popup_add_text(&s, popup_yellow);
  if (blank_after) popup_add_blank(popup_white);
  return true;
}

void popup_add_item_description(int32_t item_class, bool blank_after, uint32_t colour) {
  const item_definition_data *row = item_class_row(item_class);
  if (!row || row->desc_string == -1) return;
  const bool controller = controller_is_active();
  safestring text, line;
  popup_text_set(&text, controller && row->desc_string == desc_interact ? 3733 : row->desc_string);
  popup_text_set(&line, -1);
  for (int32_t i = 0; i < text.length; i++) {
    const wchar16 ch = text.text[i];
    // A # starts a two-character code, except as the very last character, where it is printed as
    // it is. An unknown code vanishes together with its #.
    if (ch != (wchar16)'#' || i + 1 >= text.length) {
      popup_text_cat_char(&line, ch);
      continue;
    }
    const wchar16 code = text.text[++i];
    if (code == (wchar16)'n') {
      // The whole line takes the colour in force when it ends, so a #y in mid-line also colours
      // the words before it. The colour then lasts until the next code: "Wood#n#yRare" gives Wood
      // in the caller's colour and Rare in yellow.
      popup_add_text(&line, colour);
      popup_text_set(&line, -1);
    } else if (code == (wchar16)'y') {
      colour = popup_yellow;
    } else if (code == (wchar16)'w') {
      colour = popup_white;
    }
  }
  // This one description ends with the button or key to press, which depends on the settings and
  // so can't be part of the stored text.
  if (row->desc_string == desc_interact) {
    if (controller) {
      popup_text_cat_char(&line, icon_combination);
      popup_text_cat_char(&line, (wchar16)'+');
      popup_text_cat_char(&line, controller_glyph_set == 1 ? 138 : 134);
    } else {
      cat_interact_key(&line);
    }
  }
  popup_add_text(&line, colour);
  if (blank_after) popup_add_blank();
}

// ---- popups ----

// Long on purpose: the popup's blocks in their fixed order; the later ones read the result and hint so far.
bool item_popup(unit *item, bool short_form) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item_get_parts(item, &icd, &row)) return false;
  const int32_t c = item->unit_class;
  const uint32_t colour = get_quality_color(c, icd);
  const bool identified = icd->identified != 0;
  const int32_t level = player_get_level();
  bool result = false;
  // These three are reset before any line is added: the helpers read the short form and set the
  // hint flag, and clearing the count drops the previous popup. Lines a caller adds before
  // item_popup are therefore lost.
  popup_hint_added = 0;
  popup_short_form = short_form ? 1 : 0;
  num_popup_lines = 0;
  safestring name;
  fill_name_string(item, &name);
  popup_add_text(&name, colour);

  if (!identified) {
    // An unidentified item shows this in place of its quality, which would give it away.
    popup_add_id(text_unidentified, popup_red);
  } else if (icd->item_quality >= 2) {
    if (row->weapon_type != 0)
      popup_add_weapon_delivery(icd, row->weapon_type);
    else if (row->is_ancient)
      popup_add_id(354, popup_grey);
    else if (!row->is_scroll || (row->crystal_shape != 0 && icd->item_quality == 9))
      popup_add_item_quality(icd->item_quality);
  }
  if (icd->item_flags & item_flag_character_bound) popup_add_id(3449, colour_character_bound);
  if (row->show_ilevel) {
    popup_add_item_level(item);
    item_popup_level_req(item, level);
    if ((row->slot >= 1 && row->slot <= 4) || (row->crystal_shape != 0 && identified)) popup_add_blank();
  }
  if (row->is_ancient) {
    popup_add_cooldown(ancient_get_cooldown_max(item));
    if (icd->can_upgrade && KVT_ASSERT(level >= 1)) {
      safestring s;
      popup_text_set(&s, 3367);
      safestring_concat_int(&s, icd->level_required);
      popup_add_text(&s, (uint32_t)level < (uint32_t)icd->level_required ? popup_red : popup_dark_grey);
    }
  }
  // A minimum damage of at least 1 is what makes an item a weapon here, not its weapon type.
  if (item->stats.min_damage >= 1) {
    weapon_lines(item, icd, row, colour);
    result = true;
  }
  if (row->is_pick) pick_lines(item, colour);
  // Unidentified items stop here. A block that reveals rolled stats, set bonuses or crystals has
  // to stay below this point.
  if (!identified) {
    popup_add_controller_hint(false, false);
    popup_hint_added = 1;
    return controller_is_active() ? true : result;
  }

  const int described = item_needs_description(c);
  // A ring that is described gets its text ahead of the stats; with value 1 the stat list is then
  // left out.
  if (row->slot == equipment_slot_ring) {
    popup_add_blank();
    if (described) popup_add_item_description(c, false, colour);
  }
  if (described != 1) popup_item_stats(item, colour, level);
  const int32_t q = icd->item_quality;
  if (q == 8 || q == 13 || q == 14 || q == 15) popup_add_set_bonus(item);
  if (item_is_usable_unique(item)) {
    popup_add_unique_cooldown(item);
    popup_add_blank();
    popup_add_item_description(c, false, popup_white);
    popup_add_controller_hint(true, false);
    result = true;
  }
  if (c == 50 || c == 62) {
    popup_add_blank();
    popup_add_controller_hint(true, true);
    popup_add_item_description(c, true, popup_yellow);
    result = true;
  }
  // Special consumables are left to special_lines, which has its own cooldown and hints; handling
  // them here as well would show both twice.
  if (row->is_consumable && !row->is_special) {
    int32_t pad_text = 1971, key_text = 133;
    if (row->unique_rarity != 0) {
      popup_add_unique_cooldown(item);
      popup_add_blank();
      popup_add_item_description(c, true, colour);
      pad_text = 1974;
      key_text = 136;
    } else {
      if (popup_add_feed_amount(item)) popup_add_blank();
      popup_add_controller_hint(false, true);
      popup_add_item_description(c, true, popup_yellow);
    }
    if (!short_form) use_hint(pad_text, key_text);
  }
  if (row->show_desc) {
    popup_add_blank();
    popup_add_item_description(c, false, popup_white);
  }
  const bool seed = row->slevel_req > 0;
  // seed_lines runs only for seeds, because the or stops early for other items. Its answer matters
  // just to class 49, whose lines are also left out in a trade view.
  const bool class_49_lines = !seed || seed_lines(item, row);
  if (class_49_lines && c == 49 && !trade_view()) {
    popup_add_blank();
    popup_add_item_description(c, true, popup_white);
    key_line(144, popup_yellow);
  }
  if (row->potion_type != 0) potion_lines(item, row, short_form);
  if (row->is_scroll) scroll_lines(item, short_form);
  if (row->is_ancient) {
    ancient_lines(item, icd, row);
    result = true;
  }
  if (row->is_special) {
    special_lines(item, short_form);
    result = true;
  }
  if (row->is_runeword != 0) {
    popup_add_blank();
    popup_add_item_description(c, false, popup_white);
  }
  if (row->can_enchant) item_popup_enchant_info(item, true);
  // A slot shape other than 0 is what brings in the crystal lines.
  if (icd->slot_shape != 0) popup_add_crystal_description(item, icd, level, short_form);
  if (row->is_ambient && row->desc_string != -1) popup_add_item_description(c, false, popup_grey);
  if (row->slot == equipment_slot_hat) popup_add_id(1834, popup_grey);
  if (row->slot == equipment_slot_back) popup_add_id(1850, popup_grey);
  if (row->slot == equipment_slot_outfit) popup_add_id(3680, popup_grey);
  // The last chance for the controller hint, taken only when no block above has shown it. With the
  // keyboard the call adds nothing and the result stays as it is.
  if (!popup_hint_added && popup_add_controller_hint(true, false)) result = true;
  return result;
}

void item_fill_popup(uint32_t item_id, bool unsellable, bool short_form, bool with_prices) {
  unit *item = item_from_id(item_id);
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item || !item_get_parts(item, &icd, &row)) return;
  // item_popup clears the line list, so the shards, the price and the panel hints have to be added
  // after it.
  bool result = item_popup(item, short_form);
  if (with_prices) {
    if (icd->crystal_shards > 0) popup_add_crystal_shards(icd->crystal_shards);
    if (ui_vendor_is_shown())
      popup_add_price(item->unit_class, icd->cost, unsellable, icd->stack_count, row->sell_percent);
  }
  const bool panels[3] = {ui_banker_is_active(), ui_altar_panel_is_open(), ui_refrigerator_is_active()};
  // Each open panel adds its own hint line, so two open panels give two.
  for (bool open : panels) {
    if (!open) continue;
    popup_add_blank();
    popup_concat_key_hint(1098, -1, false, 3755, 0, popup_white);
  }
  if (!icd->identified) result = true;
  ui_set_popup(true, result);
}

void item_set_world_popup(unit *item, bool in_range) {
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!item_get_parts(item, &icd, &row)) return;
  // This popup doesn't go through item_popup, so it must empty the line list itself.
  num_popup_lines = 0;
  const bool currency = currency_line(item, icd);
  // For a currency pile the amount and its icon stand in place of the name.
  if (!currency) {
    safestring name;
    fill_name_string(item, &name);
    popup_add_text(&name, get_quality_color(item->unit_class, icd));
  }
  if (row->show_ilevel) popup_add_item_level(item);
  if (row->is_scroll && item_is_known_ring_recipe(item)) popup_add_id(249, popup_red);
  if (row->auto_pickup) popup_add_id(112, popup_white);
  // Being out of reach goes before both pick-up hints, so no button or key is offered for an item
  // that can't be reached.
  if (!in_range) {
    popup_add_id(115, popup_red);
  } else if (controller_is_active()) {
    safestring s;
    popup_text_set(&s, 1965);
    const int32_t glyph = get_ps_special_char(1);
    if (glyph >= 0) popup_text_cat_char(&s, (wchar16)glyph);
    popup_add_text(&s, popup_white);
  } else {
    popup_add_id(113, popup_white);
  }
  ui_set_popup(false, currency);
}

// Only appends: the line count isn't reset here, so lines already in the popup stay above these.
void item_class_set_crafted_popup(int32_t item_class) {
  const item_definition_data *row = item_class_row(item_class);
  if (!row) return;
  bool added = false;
  int32_t lo = row->min_damage, hi = row->max_damage;
  if (row->weapon_type != 0) {
    // Weapon rows hold damage on a larger scale than is shown: 100 to 200 becomes 6 to 12. The
    // division drops the fraction, so a minimum of 16 or less becomes 0, and the damage and attack
    // rate lines are left out.
    lo = lo * 3 / 50;
    hi = hi * 3 / 50;
  }
  safestring s;
  if (lo != 0) {
    popup_text_set(&s, 297);
    popup_text_cat(&s, 246);
    safestring_concat_int(&s, lo);
    safestring_concat_charstr(&s, "-");
    safestring_concat_int(&s, hi);
    popup_add_text(&s, popup_white);
    added = true;
    // The rate is the number of steps between attacks, so 20 shows as 3 a second; the test also
    // keeps a zero out of the division.
    if (row->atk_rate != 0) {
      popup_text_set(&s, 298);
      popup_text_cat(&s, 246);
      safestring_concat_float2(&s, 60.0f / (float)row->atk_rate);
      popup_text_cat(&s, 322);
      popup_add_text(&s, popup_white);
    }
  }
  const int32_t ilevel = item_class_get_armor_ilevel(item_class);
  if (ilevel != 0) {
    // The parts of the four armour slots 1 to 4 add up to 1, so one piece for each slot at the
    // same item level together reaches the full expected armour, apart from rounding. Any other
    // slot gets a share of 0.
    constexpr float share[5] = {0.0f, 0.116f, 0.414f, 0.295f, 0.175f};
    const float m = row->slot >= 1 && row->slot <= 4 ? share[row->slot] : 0.0f;
    popup_text_set(&s, 287);
    popup_text_cat(&s, 246);
    safestring_concat_int(&s, (int32_t)floorf(m * (float)monster_get_expected_armor(ilevel) + 0.5f));
    popup_add_text(&s, popup_white);
    popup_text_set(&s, 288);
    popup_text_cat(&s, 246);
    // 3000 / 50 makes 60 points per item level. Level 50 gives 3000, and slot 2 with its share of
    // 0.414 shows 1242. Adding 0.5 before floorf rounds to the nearest whole number.
    safestring_concat_int(&s, (int32_t)floorf((float)(ilevel * 3000 / 50) * m + 0.5f));
    popup_add_text(&s, popup_white);
    added = true;
    constexpr int32_t shapes[6] = {-1, 323, 324, 325, 326, 1414};
    // Checked before the table is read, since a shape outside 0 to 5 would index past it. Shape 0
    // means no socket line, so the -1 in the table isn't printed.
    if (!KVT_ASSERT(row->slot_shape >= 0 && row->slot_shape <= 5)) return;
    if (row->slot_shape != 0) popup_add_id(shapes[row->slot_shape], popup_white);
  }
  // Only rings and class 404 close with their description; the blank line goes in only when no
  // stats stand above it.
  if (row->slot != equipment_slot_ring && item_class != 404) return;
  if (!added) popup_add_blank();
  popup_add_id(row->desc_string, popup_yellow);
}

bool item_test_selected(unit *item, const vector2d *point) {
  const item_custom_data *icd = item_get_custom_data(item);
  if (!icd || !KVT_ASSERT(point) || !KVT_ASSERT(icd->in_world)) return false;
  const box &b = item->aabb;
  // The edges belong to the box, so a point exactly on the border selects the item.
  return b.x0 <= point->x && point->x <= b.x1 && b.y0 <= point->y && point->y <= b.y1;
}

bool item_test_box_selected(unit *item, const box *area) {
  if (!KVT_ASSERT(item && area)) return false;
  const box &b = item->aabb;
  // Two boxes meet unless one lies wholly beyond the other on some axis; touching edges count as a
  // hit. Unlike the point test, this one doesn't check that the item is in a world.
  return area->x1 >= b.x0 && area->x0 <= b.x1 && area->y1 >= b.y0 && area->y0 <= b.y1;
}
