// Enchanting with a book, the enchantment kinds and lines, the unique and special cooldowns, the
// unique leveler and the cornucopias.
#include "items/g_items_enchant.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_strings.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_read.h"
#include "items/items_local.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/g_player_quests.h"
#include "player/g_player_stats.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_popup.h"
#include "units/g_buffdebuff.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_select.h"

namespace {

// Writes enchantments from books onto items, applies and lists them, and gives some usable unique
// and special items their effects and cooldowns. One number from 0 to 39 names an enchantment:
// kind / 4 picks the stat family and kind % 4 the grade, and the stats, tooltip strings and
// colours all derive from it. Using a book checks the cursor, book, target, free slot and level
// before anything is written; then the slot is filled, the stats are raised and the book is
// deleted. The use functions carry out an effect and answer the cooldown for their caller to
// start.
constexpr int32_t first_enchant_book = 728, last_enchant_book = 731;
// Inclusive item level ranges, indexed by book class minus 728: book 730 takes levels 66 to 90.
// The ranges join without gaps or overlaps.
constexpr int32_t book_levels[4][2] = {{1, 35}, {36, 65}, {66, 90}, {91, 100}};
constexpr uint32_t grade_colours[4] = {0xFF4A9404, 0xFF024ACA, 0xFF8302CA, 0xFFE87A17};
constexpr uint32_t colour_red = 0xFFFF0000, colour_grey = 0xFF808080;
constexpr int32_t string_slots_full = string_id_msg_no_free_socket, string_level_too_low = string_id_msg_book_level_low,
                  string_level_too_high = string_id_msg_book_level_high;
constexpr int32_t string_free_slots = string_id_popup_free_slots;
constexpr uint32_t enchanting_achievement = 15, enchanting_goal = 10;

// Percent steps of the armour and damage kinds, flat steps of the attribute kinds and of the speed
// and critical kinds, by grade.
constexpr int32_t percent_steps[4] = {5, 10, 15, 20};
constexpr int32_t attribute_steps[4] = {2, 4, 6, 10};
constexpr int32_t small_steps[4] = {1, 2, 3, 5};

bool kind_ok(int32_t kind) { return kind >= 0 && kind < num_enchant_kinds; }

// The product is taken in 64 bits so a large stat can't overflow it. The division drops the
// fraction: 250 at 15 percent gains 37, while 19 at 5 percent gains nothing.
int32_t add_percent(int32_t stat, int32_t percent) { return (int32_t)(stat + (int64_t)stat * percent / 100); }

void play(uint32_t sound) { channel_play(sound, 1.0f); }

}  // namespace

bool item_class_is_enchant_book(int32_t item_class) {
  return item_class >= first_enchant_book && item_class <= last_enchant_book;
}

int32_t item_enchant_string_id(int32_t kind) {
  if (!kind_ok(kind)) return -1;
  // The strings lie in three separate runs, so each run subtracts its own first kind: kind 18
  // gives 3471 and kind 30 gives 3669.
  if (kind < 16) return 3335 + kind;
  if (kind < 24) return 3469 + kind - 16;
  return 3663 + kind - 24;
}

uint32_t item_enchant_colour(int32_t kind) { return kind_ok(kind) ? grade_colours[kind % 4] : 0; }

// Adds to the stats in place and keeps no record of it, so a second call for the same slot applies
// the kind twice. Percent kinds work on the current value and therefore compound: 100 armour with
// two kinds of 10 percent becomes 110, then 121.
void item_calculate_enchantments(unit *item, int32_t slot) {
  item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  if (!KVT_ASSERT(icd) || !KVT_ASSERT(slot >= 0 && slot < num_enchant_slots)) return;
  const int32_t kind = icd->enchant_id[slot];
  if (kind == (int32_t)invalid_id || !KVT_ASSERT_TEXT(kind_ok(kind), "enchant kind < 40")) return;
  unit_stats &s = item->stats;
  // Kind 13, for example, is family 3 at grade 1, which adds 4 vigor.
  const int32_t grade = kind % 4;
  switch (kind / 4) {
    case 0:
      s.armor = add_percent(s.armor, percent_steps[grade]);
      break;
    case 1:
      s.min_damage = add_percent(s.min_damage, percent_steps[grade]);
      s.max_damage = add_percent(s.max_damage, percent_steps[grade]);
      break;
    case 2:
      s.attack_power += attribute_steps[grade];
      break;
    case 3:
      s.vigor += attribute_steps[grade];
      break;
    case 4:
      s.intelligence += attribute_steps[grade];
      break;
    case 5:
      s.dexterity += attribute_steps[grade];
      break;
    case 6:
      s.vitality += attribute_steps[grade];
      break;
    case 7:
      s.speed += small_steps[grade];
      break;
    case 8:
      s.critical_hit += small_steps[grade];
      break;
    default:
      // The last family has no grades: each of the kinds 36 to 39 is an effect of its own with a
      // fixed amount.
      if (kind == 36) s.attribute_flags |= attribute_flag_no_fall_damage;
      if (kind == 37) s.crit_damage_percent += 5;
      if (kind == 38) s.rate_modifier += 2;
      if (kind == 39) s.execute += 2;
      break;
  }
}

bool item_use_enchantment_book(uint32_t target_id) {
  if (!KVT_ASSERT(ui_get_cursor_type() == cursor_type_enchant)) return false;
  // The pending book is remembered per client, so the lookup must use the client that is targeting
  // now.
  const uint32_t book_id = enchant_book_id[item_targeting_client()];
  unit *book = book_id != invalid_id ? item_from_id(book_id) : nullptr;
  item_custom_data *book_icd = book ? item_get_custom_data(book) : nullptr;
  if (!KVT_ASSERT_TEXT(book_icd, "enchant_book") || !KVT_ASSERT(item_class_is_enchant_book(book->unit_class)))
    return false;
  unit *target = target_id != invalid_id ? item_from_id(target_id) : nullptr;
  item_custom_data *icd = nullptr;
  const item_definition_data *row = nullptr;
  if (!KVT_ASSERT_TEXT(target, "item") || !item_get_parts(target, &icd, &row)) return false;
  unit *player = item_current_player();
  if (!KVT_ASSERT_TEXT(player, "player")) return false;
  // Unlike the refusals further down, this one leaves the enchant cursor and the pending book
  // alone, so another item can still be chosen.
  if (!row->can_enchant) {
    play(sound_ui_refuse);
    return false;
  }
  // Ends at the first free slot, or at num_enchant_slots when all are taken.
  int32_t slot = 0;
  while (slot < num_enchant_slots && icd->enchant_id[slot] != (int32_t)invalid_id) slot++;
  const int32_t kind = book_icd->enchant_id[0];
  int32_t refusal = -1;
  if (slot == num_enchant_slots) {
    refusal = string_slots_full;
  } else {
    const int32_t armor_level = item_get_armor_ilevel(target);
    // Armour is judged by its armour item level; 0 there means the item's own level counts
    // instead.
    const int32_t level = armor_level != 0 ? armor_level : target->level;
    const int32_t *range = book_levels[book->unit_class - first_enchant_book];
    if (level < range[0]) refusal = string_level_too_low;
    // At most one of the two tests can hit. With book 729 (36 to 65), level 35 is too low and
    // level 66 too high.
    if (level > range[1]) refusal = string_level_too_high;
  }
  if (refusal >= 0) {
    ui_message_add_id(refusal, colour_red, 0);
    play(sound_ui_refuse);
    item_cancel_cursor_use();
    return false;
  }
  // A book whose kind names no enchantment (a damaged record) teaches nothing and stays.
  if (!KVT_ASSERT_TEXT(kind_ok(kind), "enchant kind < 40")) {
    item_cancel_cursor_use();
    return false;
  }
  // The slot is written first because item_calculate_enchantments reads the kind back from it.
  icd->enchant_id[slot] = kind;
  item_calculate_enchantments(target, slot);
  ui_set_cursor_type(0);
  // Forgotten before the book is deleted, so the cursor state doesn't keep the id of a deleted
  // item.
  enchant_book_id[item_targeting_client()] = invalid_id;
  const uint32_t done = player_get_achievement_data(enchanting_achievement);
  // The count stops at the goal, so the achievement is completed just once, on the step from 9 to
  // 10.
  if (done < enchanting_goal) {
    player_set_achievement_data(enchanting_achievement, done + 1);
    if (done + 1 == enchanting_goal) player_complete_achievement(player, enchanting_achievement);
  }
  // The book has to leave the slots before it is deleted, or a slot would go on naming an item
  // about to be freed.
  KVT_ASSERT_TEXT(item_read_take_out_of_slots(book->id), "found");
  item_delete(book);
  player_calculate_stats(player);
  play(sound_ui_click);
  return true;
}

void item_popup_enchant_info(unit *item, bool blank_line_first) {
  const item_custom_data *icd = item ? item_get_custom_data(item) : nullptr;
  if (!KVT_ASSERT(icd)) return;
  safestring line;
  if (blank_line_first) {
    safestring_create_from_char(&line, "");
    popup_add_line(&line, 0xFFFFFFFF);
  }
  int32_t free_slots = 0;
  for (int32_t slot = 0; slot < num_enchant_slots; slot++) {
    const int32_t kind = icd->enchant_id[slot];
    if (kind == (int32_t)invalid_id) {
      free_slots++;
      continue;
    }
    // A slot with an unknown kind gets no line and doesn't count as free either.
    if (!KVT_ASSERT_TEXT(kind_ok(kind), "enchant kind < 40")) continue;
    safestring_create_from_id(&line, (uint32_t)item_enchant_string_id(kind));
    popup_add_line(&line, item_enchant_colour(kind));
  }
  // A book uses its slots only to hold the kind it teaches, so a count of free ones would mislead.
  if (item_class_is_enchant_book(item->unit_class) || free_slots == 0) return;
  safestring_create_from_id(&line, (uint32_t)string_free_slots);
  safestring_concat_int(&line, free_slots);
  popup_add_line(&line, colour_grey);
}

int32_t unique_get_max_cooldown(unit *item) {
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  if (!row || !KVT_ASSERT(row->unique_rarity != 0)) return 0;
  switch (item->unit_class) {
    case 0:
      return 0;
    case 259:
    case 498:
    case 802:
      return 30;
    case 499:
      return 900;
    case 803:
      return 120;
    // A usable unique class needs its own case above; otherwise it asserts and gets no cooldown.
    default:
      KVT_ASSERT_TEXT(false, "unique class with a cooldown");
      return 0;
  }
}

int32_t special_item_get_max_cooldown(unit *item) {
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  if (!row || !KVT_ASSERT(row->is_special)) return 0;
  switch (item->unit_class) {
    case 583:
    case 587:
      // Cooldowns are in game steps: at 60 a second, 216000 is one hour.
      return 216000;
    case 873:
      return 180;
    case 0:
    case 585:
    case 586:
    case 608:
    case 979:
    case 1017:
    case 1019:
      return 0;
    default:
      KVT_ASSERT_TEXT(false, "special class with a cooldown");
      return 0;
  }
}

int32_t use_unique_leveler(unit *item, unit *player) {
  if (!KVT_ASSERT(item && item->unit_type == unit_type_item) ||
      !KVT_ASSERT(player && player->unit_type == unit_type_player))
    return 0;
  if (player_is_any_placing(player)) dungeon_clear_all_selected();
  // The dig uses made-up stats with a fixed damage of 2500, so neither the item's nor the player's
  // own stats change the result.
  unit_stats dig{};
  dig.attack_power = 1;
  dig.min_damage = dig.max_damage = 2500;
  dungeon_aoe_dig(player->world_id, (int32_t)std::floor(player->position.x),
                  (int32_t)std::floor(player->position.y) + 2, &dig, 0, 1);
  unit *local = player_get_unit();
  // Shakes only for a local player in the same world as the digging one, and only when the setting
  // allows it.
  if (config.screen_shake && local && local->world_id == player->world_id) screen_shake(0.2f, 60, 0.2f / 60.0f);
  return unique_get_max_cooldown(item);
}

int32_t use_cornucopia(unit *item, unit *player) {
  if (!KVT_ASSERT(item && item->unit_type == unit_type_item) ||
      !KVT_ASSERT(player && player->unit_type == unit_type_player))
    return 0;
  pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT(pcd)) return 0;
  if (item->unit_class == 583) {
    pcd->hunger = pcd->max_hunger;
    if (game_style != 3 && game_style != 4) mark_objective(player, 1, 1, 3);
    // Hunger has just been filled, so a hungry debuff still running is taken off before the buff
    // is added.
    const uint32_t hungry = unit_find_buffdebuff_type(player, debuff_hungry);
    if (hungry != invalid_id) unit_remove_buffdebuff(player, hungry, true);
    unit_buffdebuff_add(player, buff_cornucopia_no_digest, 0, invalid_id);
  } else if (item->unit_class == 587) {
    unit_buffdebuff_add(player, buff_cornucopia, 0, invalid_id);
  }
  return special_item_get_max_cooldown(item);
}
