// Item tooltips: the line builders behind an item's popup. Every builder appends coloured lines to
// the shared popup builder (popup_lines, num_popup_lines, ui/g_ui_popup.h) and never reads a line
// back; a builder refused by a full buffer (64 lines) simply adds nothing more. The names module
// (g_items_names) puts the lines in order and commits the popup.
//
// Use: num_popup_lines = 0; popup_add_text(&name, colour); popup_item_stats(item, colour, level);
// String ids read from item records are outside input: an id outside the string table is
// reported and gives an empty text.
#pragma once
#include <cstdint>

#include "core/ec_types.h"

struct unit;
struct safestring;
struct item_custom_data;

constexpr uint32_t popup_white = 0xFFFFFFFFu;
constexpr uint32_t popup_black = 0xFF000000u;
constexpr uint32_t popup_yellow = 0xFFFFFF00u;
constexpr uint32_t popup_red = 0xFFFF0000u;
constexpr uint32_t popup_grey = 0xFF808080u;
constexpr uint32_t popup_dark_grey = 0xFF404040u;
constexpr uint32_t popup_cyan = 0xFF00FFFFu;
constexpr uint32_t popup_magenta = 0xFFFF00FFu;
constexpr uint32_t popup_violet = 0xFFC30BECu;
constexpr uint32_t popup_green = 0xFF51F293u;
// Icon characters of the interface font.
constexpr wchar16 icon_coin = 128, icon_crystal_shard = 129, icon_combination = 158;

// ---- text and line helpers ----
// Text becomes the string's text: empty for -1; reported and empty for an id outside the table.
void popup_text_set(safestring *text, int32_t string_id);
// Appends the string's text (nothing for -1; reported for an id outside the table).
void popup_text_cat(safestring *text, int32_t string_id);
void popup_text_cat_char(safestring *text, wchar16 ch);
// Appends a line holding text; a line holding the string's text (none for an id outside the table).
void popup_add_text(const safestring *text, uint32_t colour);
void popup_add_id(int32_t string_id, uint32_t colour);
// Appends a blank line: the slot keeps its colour, or takes the one given.
void popup_add_blank();
void popup_add_blank(uint32_t colour);
// The string's text split at each "#n", every line in the one colour.
void popup_add_multiline_string(int32_t string_id, uint32_t colour);

// ---- detail lines ----
// The stat list of an item (or of a crystal in it); true when a stat line was added.
bool popup_item_stats(unit *item, uint32_t colour, int32_t player_level);
// The second line naming the quality 1..15.
void popup_add_item_quality(int32_t quality);
// The second line of a weapon of quality 2..6: its delivery and kind, and a red line when the
// player's class cannot wield it.
void popup_add_weapon_delivery(const item_custom_data *icd, int32_t weapon_type);
// The item-level line; the level-requirement line (player level 1 or more).
void popup_add_item_level(unit *item);
void item_popup_level_req(unit *item, int32_t player_level);
// A cooldown of steps: tenths of seconds below 60 steps, seconds below 3600, else minutes.
void popup_add_cooldown(int32_t steps);
// The cooldown line of a usable unique item.
void popup_add_unique_cooldown(unit *item);
// The sockets of an item: each crystal's name and stats, or the empty socket line.
void popup_add_crystal_description(unit *item, const item_custom_data *icd, int32_t player_level, bool short_form);
// The crystal shards an item is worth (shards above 0).
void popup_add_crystal_shards(int32_t shards);
// The sell price of an item of a class (or why it cannot be sold).
void popup_add_price(int32_t item_class, int32_t cost, bool unsellable, int32_t stack_count, int32_t sell_percent);
// The skill-tree description of an ancient; the rank lines and the rank cost lines of an ancient.
void popup_ancient_tree_description(unit *item);
void item_popup_ancient_ranks(unit *item, int32_t rank);
void item_popup_ancient_costs(unit *item);
// The price of a special item in its currency and whether the player can pay it.
void item_popup_special_costs(unit *item);
// The seasons a seed grows in; how long its crop takes to grow.
void popup_add_seed_season(unit *item);
void popup_add_seed_info(unit *item);
// The feeding level and amount of food (game styles 0 and 2); true when added.
bool popup_add_feed_amount(unit *item);
// The set-bonus lines of the item's set.
void popup_add_set_bonus(unit *item);
