// World objects: using an object (the dispatch by class, crafting stations, beds, the altar, the
// bank, the refrigerator, the composter and event doors) and the hover popup with its hints.
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_strings.h"
#include "environment/environment_defs.h"
#include "environment/objects_local.h"
#include "generated/kvt_ids.h"
#include "items/g_items_pickup.h"
#include "items/item_defs.h"
#include "player/g_player_death.h"
#include "player/g_player_needs.h"
#include "player/g_player_recipes.h"
#include "player/g_player_stats.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_cursor.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_popup.h"
#include "ui/g_ui_storage.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"

namespace {

// The low four bits of key_flags, which open_crafting_station clears when a controller is in use.
constexpr uint16_t movement_key_flags = 0x0F;
// Packed with alpha in the top byte, then red, green and blue.
constexpr uint32_t white = 0xFFFFFFFFu, green = 0xFF00FF00u, red = 0xFFFF0000u;

// Both the dispatch and the hints below depend on this set. The pickup source keeps its own copy,
// so a class added here has to be added there too.
bool is_crystal_plant(int32_t c) { return (c >= 113 && c <= 115) || c == 129 || c == 130; }

// Classes 5 and 36 share category 4. A class without a case gives -1, which open_crafting_station
// hands on as it is, so a new station needs its own case.
int32_t crafting_category(int32_t object_class) {
  switch (object_class) {
    case 5:
    case 36:
      return 4;
    case 30:
      return 1;
    case 31:
      return 3;
    case 167:
      return 2;
    default:
      return -1;
  }
}

// A negative controller_id counts as no controller, and so does a null client.
bool controller_active() { return game_globals.client && game_globals.client->controller_id >= 0; }

void open_crafting_station(const unit *object) {
  client_data *c = game_globals.client;
  if (!c) return;
  if (controller_active()) c->key_flags &= (uint16_t)~movement_key_flags;
  // Both window calls are toggles, so each is guarded by its state test; without the test, using a
  // station with the window already open would close it.
  if (!ui_inventory_open()) ui_toggle_inventory();
  if (!ui_crafting_shown()) ui_crafting_toggle();
  // Returning here leaves the windows open but keeps the category and recipe buttons as they were.
  if (item_cancel_cursor_use()) return;  // a pending identify, composter, enchant or unbind cursor
  ui_crafting_set_category(crafting_category(object->unit_class));
  crafting_refresh_recipe_buttons(c->client_id);
}

// The player is put to sleep first and then tied to the bed. The offset runs from player to bed,
// raised by one unit because y grows downwards: a bed at (10, 50) and a player at (8, 50) give (2,
// -1).
void operate_bed(unit *bed) {
  unit *player = objects_player();
  if (!player || !check_sleep_ok(player)) return;
  start_sleep(player);
  const vector2d offset{bed->position.x - player->position.x, bed->position.y - 1.0f - player->position.y};
  player_set_sleep_bed(player, &offset, bed->forces.x, 8);
}

// Using the altar again closes its window, and the click sounds either way.
void operate_altar() {
  if (!game_globals.client) return;
  if (ui_altar_shown())
    ui_altar_close();
  else
    ui_altar_activate(game_globals.client->client_id);
  channel_play(sound_ui_click, 1.0f);
}

// Using the composter consumes nothing yet. It arms the composter cursor and makes sure the
// inventory is open to pick from. A refused player gets neither, with 3372 passed as the message
// id.
void operate_composter() {
  if (!player_can_interact_object(128, 3372)) return;
  ui_set_cursor_type(cursor_type_composter);
  channel_play(sound_ui_click, 1.0f);
  if (!ui_inventory_open()) ui_toggle_inventory();
}

void operate_event_door(unit *door) {
  const object_definition_data &row = object_definitions[door->unit_class];
  if (!KVT_ASSERT(row.can_operate)) return;
  // World 0 leads to world 1, and every other world leads back to world 0.
  const uint32_t target = door->world_id == 0 ? 1 : 0;
  const int32_t g = dungeon_get_column_ground(target, (int32_t)floorf(door->position.x), 0);
  // The player keeps the door's x and lands just above the lower edge of row g. With g = 100 the y
  // is 100.9999, which still floors to row 100; a full 101 would count as the next row.
  const vector2d to{door->position.x, (float)(g + 1) - 0.0001f};
  player_transfer_worlds(&to, target);
  channel_play((uint32_t)row.use_sound, 1.0f);
}

// Routes a usable object to its handler by class number. A class with no case ends in
// operate_object, which asserts that its row has an interact_item, so an operable class that
// yields no item needs a case here. Several handlers delete the object, so it must not be used
// after this returns.
void dispatch_operate(unit *object) {
  const int32_t c = object->unit_class;
  if (is_crystal_plant(c)) {
    crystal_plant_to_shards(object);
    return;
  }
  switch (c) {
    case 33:
      operate_bed(object);
      return;
    case 34:
      operate_homestone(object);
      return;
    case 74:
      operate_chest(object, true);
      return;
    case 76:
      operate_rare_chest(object, true);
      return;
    // Open and closed doors share one handler, which works out the direction from the class.
    case 78:
    case 79:
    case 80:
    case 81:
    case 82:
    case 83:
      operate_door(object);
      return;
    case 84:
      operate_shrine(object);
      return;
    case 86:
      operate_altar();
      return;
    case 88:
      operate_secret_portal(object);
      return;
    case 97:
    case 98:
    case 99:
      operate_crystal_vein(object);
      return;
    case 100:
    case 101:
      operate_gold_pile(object);
      return;
    case 102:
      operate_object_spawn_item(object);
      return;
    case 103:
      operate_seed_bag(object);
      return;
    case 104:
      operate_rune_stone(object, true);
      return;
    case 105:
      operate_rune_stone(object, false);
      return;
    case 106:
      operate_runeword_chest(object, true);
      return;
    case 109:
      ui_banker_activate();
      return;
    case 127:
      if (player_can_interact_object(127, 3372)) ui_refrigerator_activate();
      return;
    case 128:
      operate_composter();
      return;
    case 136:
      operate_boss_door(object);
      return;
    case 140:
    case 144:
      operate_event_door(object);
      return;
    case 154:
      operate_story_stand(object);
      return;
    case 161:
      operate_badlands_portal(object);
      return;
    default:
      operate_object(object);
  }
}

// One hint line: key text, key (interact_key: the configured interact key), apostrophe,
// controller text, controller button.
struct hint {
  int32_t key_text, key;
  bool apostrophe;
  int32_t controller_text, button;
};
// add_hint swaps this for the configured key. It has to differ from -1 and 0, which the hints
// below already use as plain key values.
constexpr int32_t interact_key = -2;

// The hint lines of one rule: up to two, the second a continuation when plus is set.
struct hint_lines {
  // Only the first count entries of line are shown.
  int32_t count;
  hint line[2];
  bool plus;
};

// The hint is repeated just to fill both slots; a count of 1 keeps the second copy out of the
// popup.
hint_lines one(hint a) { return hint_lines{1, {a, a}, false}; }
hint_lines two(hint a, hint b, bool plus) { return hint_lines{2, {a, b}, plus}; }

bool in_class_list(int32_t c, std::initializer_list<int32_t> list) {
  for (int32_t v : list)
    if (v == c) return true;
  return false;
}

// Class 79's line: close when the door can close, else the blocked text.
hint door_hint(bool can_close, bool in_range, int32_t key) {
  // A blocked door shows text 125 whether or not the player is in range. Classes 81 and 83 come
  // through here too, passing 0 instead of -1 as the out-of-range key.
  if (!can_close) return hint{125, in_range ? -1 : key, true, 125, -1};
  return in_range ? hint{124, key, true, 3742, 1} : hint{119, key, true, 119, -1};
}

// Picks the lines for an operable object by class group, with the last return covering classes
// that no group names. In range, a pair is joined into one line; out of range it stays as two.
// Class 33 in range gives 118 joined with 114, and out of range gives 119 and then 115. Class 109
// is the exception: its two lines are never joined.
hint_lines operate_hints(unit *object, bool in_range) {
  const int32_t c = object->unit_class, K = interact_key;
  const hint pick{114, -1, true, 1965, 1}, out_pick{115, -1, true, 115, -1};
  if (in_class_list(c, {33, 34, 128}))
    return in_range ? two({118, K, true, 3733, 1}, pick, true) : two({119, 0, false, 119, -1}, out_pick, false);
  if (in_class_list(c, {74, 76, 78, 106}))
    return one(in_range ? hint{123, K, true, 3741, 1} : hint{119, -1, true, 119, -1});
  // door_can_close asserts class 79, 81 or 83, so it is called just for these and not for the
  // closed doors.
  if (c == 79) return one(door_hint(door_can_close(object), in_range, in_range ? K : -1));
  if (in_class_list(c, {80, 82, 127}))
    return in_range ? two({123, K, true, 3741, 1}, pick, true)
                    : two({119, 0, false, 119, -1}, {115, -1, true, -1, -1}, false);
  if (c == 81 || c == 83) {
    const hint door = door_hint(door_can_close(object), in_range, in_range ? K : 0);
    return in_range ? two(door, pick, true) : two(door, out_pick, false);
  }
  if (in_class_list(c, {84, 86, 88, 136, 140, 144, 154, 161}) || (c >= 97 && c <= 105))
    return one(in_range ? hint{118, K, true, 3733, 1} : hint{119, -1, true, 119, -1});
  if (c == 109)
    return two({1429, 0, true, 1429, -1}, in_range ? hint{118, K, true, 3733, 1} : hint{119, -1, true, 119, -1}, false);
  if (is_crystal_plant(c))
    return in_range ? two({1638, 0, false, 1968, 1}, {1639, K, false, 1639, 1}, true)
                    : two({115, 0, false, 115, -1}, {119, -1, false, 119, -1}, false);
  return in_range ? two({120, 0, true, 1967, 1}, {121, K, true, 3732, 1}, true)
                  : two({115, 0, true, 115, -1}, {119, -1, true, 119, -1}, false);
}

// The first matching rule wins: chopping, then operating, then pickup with shift, then plain
// pickup. An object that matches none gets a count of 0, so its popup has no hint lines.
hint_lines popup_hints(unit *object, bool in_range, bool show_chop) {
  const object_definition_data &row = object_definitions[object->unit_class];
  const int32_t c = object->unit_class;
  // With a controller, classes up to 3 and 133 need the shift pickup even if their row does not
  // ask for it. object_pick_up applies the same rule, so the two must change together.
  const bool shift_pickup = row.shift_pickup || (controller_active() && (c <= 3 || c == 133));
  if (show_chop && row.is_chopable) return one(in_range ? hint{116, -1, true, 3740, -1} : hint{117, -1, true, 117, -1});
  if (row.can_operate) return operate_hints(object, in_range);
  if (row.can_pickup && shift_pickup) {
    const hint second = in_range ? hint{114, -1, true, 1965, 1} : hint{115, -1, true, 115, -1};
    if (!row.open_crafting) return one(second);
    return two({3749, interact_key, true, 3750, 1}, second, in_range);
  }
  if (row.can_pickup) return one(in_range ? hint{113, -1, true, 1965, 1} : hint{115, -1, true, 115, -1});
  return hint_lines{0, {}, false};
}

void add_hint(const hint &h, bool concat, uint32_t colour) {
  // The key is looked up each time a popup is built, so a changed binding shows up in the next
  // one.
  const int32_t key = h.key == interact_key ? config.key_interact : h.key;
  if (concat)
    popup_concat_key_hint(h.key_text, key, h.apostrophe, h.controller_text, h.button, colour);
  else
    popup_add_key_hint(h.key_text, key, h.apostrophe, h.controller_text, h.button, colour);
}

// A popup line: its text (cleared), colour, and the count raised past it.
safestring *new_popup_line(uint32_t colour) {
  // A full popup yields null, so callers have to test the result before adding text.
  if (!KVT_ASSERT(num_popup_lines >= 0 && num_popup_lines < max_popup_lines)) return nullptr;
  // The count is raised at once, so the new line is the one at num_popup_lines - 1;
  // object_popup_add_time_line counts on that.
  popup_line_data &line = popup_lines[num_popup_lines++];
  safestring_create_from_char(&line.text, "");
  line.popup_line_colour = colour;
  return &line.text;
}

void add_number_line(int32_t text_id, int32_t value, const char *unit_text, uint32_t colour) {
  safestring *line = new_popup_line(colour);
  if (!line) return;
  safestring_concat_from_id(line, (uint32_t)text_id);
  safestring_concat_int(line, value);
  safestring_concat_charstr(line, unit_text);
}

}  // namespace

// Returns false when the object has no use or its mound refuses the player. True means the use was
// passed on, not that it succeeded: a bed that the player may not sleep in still gives true.
bool object_interact(unit *object) {
  if (!KVT_ASSERT(object_is_valid(object))) return false;
  const object_definition_data &row = object_definitions[object->unit_class];
  if (!row.can_operate && !row.open_crafting) return false;
  // Crafting comes first, so a row with both flags set opens the station and never reaches the
  // dispatch.
  if (row.open_crafting) {
    open_crafting_station(object);
    return true;
  }
  if (object_is_crop(object) && !object_test_mound_interact(object, true)) return false;
  dispatch_operate(object);
  return true;
}

void object_set_popup(unit *object, bool in_range, bool show_chop) {
  if (!KVT_ASSERT(object_is_valid(object))) return;
  const object_definition_data &row = object_definitions[object->unit_class];
  const int32_t c = object->unit_class;
  num_popup_lines = 0;
  safestring *name = new_popup_line(white);
  if (!name) return;
  // These two runs of eight classes take their name from what the player knows of them. The call
  // overwrites popup_lines[0], so the name line must already exist.
  if ((c >= 89 && c <= 96) || (c >= 169 && c <= 176))
    set_mushroom_popup_name(object);
  else
    safestring_create_from_id(name, (uint32_t)row.display_string);
  const uint32_t colour = in_range ? white : red;
  const hint_lines lines = popup_hints(object, in_range, show_chop);
  for (int32_t i = 0; i < lines.count; i++) add_hint(lines.line[i], i == 1 && lines.plus, colour);
  const ocd *d = object_ocd(object);
  // The two flags read object_timer in different units. A value of 150 shows as 2m 30s for rot,
  // but as 2s for timed, where it is divided by 60 first.
  if (d->object_flags & object_flag_rot) object_popup_add_time_line(d->object_timer);
  if (d->object_flags & timed) add_number_line(1430, d->object_timer / 60, "s", green);
  if (d->object_flags & regrows) add_number_line(1460, d->object_param, "", d->object_param >= 2 ? green : red);
  ui_set_popup(false, false);
}

void set_mushroom_popup_name(unit *object) {
  if (!KVT_ASSERT(object_is_valid(object)) || !KVT_ASSERT(num_popup_lines >= 1)) return;
  const int32_t c = object->unit_class;
  // Folds the two class runs into one index: 89 to 96 become 0 to 7, and 169 to 176 become 8 to
  // 15.
  const int32_t i = c >= 89 && c <= 96 ? c - 89 : c - 161;
  if (!KVT_ASSERT(i >= 0 && i < 16)) return;
  const int32_t k = player_get_mushroom_type_info(i);
  safestring *line = &popup_lines[0].text;
  // The top bit selects the full name, and the low 16 bits then choose its second part. Class 170
  // has index 9, so a value of 0x80000003 joins texts 3499 and 3509. Without the bit, text 219
  // stands before the name.
  if (k & (int32_t)0x80000000u) {
    safestring_create_from_id(line, (uint32_t)(3490 + i));
    safestring_concat_charstr(line, " ");
    safestring_concat_from_id(line, (uint32_t)(3506 + (k & 0xFFFF)));
  } else {
    safestring_create_from_id(line, 219);
    safestring_concat_charstr(line, " ");
    safestring_concat_from_id(line, (uint32_t)(3490 + i));
  }
}

// The line starts red and turns green from 60 upwards: 59 gives a red 59s, 60 gives a green 1m 0s,
// and 125 gives a green 2m 5s.
void object_popup_add_time_line(int32_t value) {
  safestring *line = new_popup_line(red);
  if (!line) return;
  safestring_concat_from_id(line, 418);
  if (value >= 60) {
    safestring_concat_int(line, value / 60);
    safestring_concat_charstr(line, "m ");
    popup_lines[num_popup_lines - 1].popup_line_colour = green;
    value %= 60;
  }
  safestring_concat_int(line, value);
  safestring_concat_charstr(line, "s");
}
