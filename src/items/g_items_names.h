// Item names and popups: the display name of an item, the popups of an item in the world and in
// a container, the lines a crafting result adds to the crafting panel's popup, and whether an
// item in the world is under the cursor. The detail lines come from g_items_tooltip.
//
// Use: safestring *name = item_get_name(id);
//      item_fill_popup(id, false, false, true);   an item hovered in a container
#pragma once
#include <cstdint>

struct unit;
struct safestring;
struct box;
struct vector2d;

// A controller hint line was added to the popup being built; the short form was asked for.
extern uint8_t popup_hint_added;
extern uint8_t popup_short_form;

// Writes the item's display name into name (empty, reported, without a record).
void fill_name_string(unit *item, safestring *name);
// Fills scratch_string with the item's name and answers it; null (reported) for a bad id.
safestring *item_get_name(uint32_t item_id);
// Fills and commits the popup of an item lying in the world (pick-up hint when in range).
void item_set_world_popup(unit *item, bool in_range);
// Fills and commits the hover popup of an item in a container: name, details, shards and price
// (with_prices), the storage panels' hints; commits nothing for a bad id.
void item_fill_popup(uint32_t item_id, bool unsellable, bool short_form, bool with_prices);
// The body of that popup; true when lines beyond the name were added.
bool item_popup(unit *item, bool short_form);
// Appends the lines of an item class offered as a crafting result.
void item_class_set_crafted_popup(int32_t item_class);
// Whether an item lying in a world has the point inside its box (borders included); false
// (reported) for an item not in a world.
bool item_test_selected(unit *item, const vector2d *point);
// Whether the item's box and the box overlap (borders included).
bool item_test_box_selected(unit *item, const box *area);

// Popup line helpers shared with the detail lines.
// Only with the controller active: the hint line to use the item (blank lines around as asked);
// whether it was added.
bool popup_add_controller_hint(bool blank_before, bool blank_after);
// The class's description split into lines ("#n" breaks, "#y" yellow, "#w" white).
void popup_add_item_description(int32_t item_class, bool blank_after, uint32_t colour);
