// Recipes as the interface sees them: the checked recipe rows, the crystal cost of a craft, the
// recount of what the player can craft, unlocking reveal groups with their announcement, and the
// hover popup of a recipe slot.

#include "ui/g_ui_recipes.h"

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_strings.h"
#include "environment/environment_defs.h"
#include "game/game_defs.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_names.h"
#include "items/g_items_stack.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_death.h"
#include "player/g_player_gold.h"
#include "player/g_player_recipes.h"
#include "player/player_defs.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_crafting.h"
#include "ui/g_ui_font.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_popup.h"
#include "ui/ui_local.h"
#include "units/g_units.h"
#include "world/g_blueprint.h"

namespace {

// Turns the recipe table and a player's recipe state bytes into what the crafting interface shows.
// Every read of a row here goes through recipe_row or a range check first. The recount hands each
// recipe's needs to the player code; the popup then reads component bits 0 to 3 of the state byte,
// but tests shards, compost, nearby object and building limits afresh. Unlocking a reveal group
// writes the visible and new bits into the same bytes and marks the components stale.
constexpr uint32_t white = 0xFFFFFFFFu, red = 0xFFFF0000u, yellow = 0xFFFFFF00u, green = 0xFF00FF00u,
                   grey = 0xFF808080u;
constexpr int32_t shard_priced_first = 162, shard_priced_last = 166;
constexpr int32_t homestone_class = item_class_misc_114;
constexpr int32_t station_alternative = 36;  // counts for a recipe asking for object class 5
constexpr int32_t first_mushroom_class = item_class_mushroom_195;
// The long time goes with a group that has its own text, because four messages are then put up
// instead of two.
constexpr int32_t announce_long = 480, announce_short = 240;

struct group_text {
  int32_t group, text;
};
// Groups 103 and 104 share one text. A group missing here, such as 4 or 107, still unlocks but
// gets only the two general messages.
constexpr group_text group_texts[] = {{1, 1164},   {2, 1165},   {3, 1166},  {5, 1167},   {6, 1168},
                                      {7, 1169},   {8, 1170},   {9, 1171},  {103, 1174}, {104, 1174},
                                      {105, 1172}, {106, 1173}, {108, 1175}};

// Group 105 gives 1172 and group 4 gives -1, which ui_unlock_recipes takes as "no text of its
// own".
int32_t group_text_id(int32_t group) {
  for (const group_text &g : group_texts)
    if (g.group == group) return g.text;
  return -1;
}

void add_line(const safestring *s, uint32_t colour) { popup_add_line(s, colour); }

// An empty string still takes up a line, which is how the popup's sections are spaced apart.
void add_empty_line() {
  safestring s{};
  safestring_create_from_char(&s, "");
  add_line(&s, white);
}

void add_id_line(int32_t id, uint32_t colour) {
  safestring s{};
  safestring_create_from_id(&s, (uint32_t)id);
  add_line(&s, colour);
}

// Appends to s. With no object table or a class out of range, s stays as it was and the caller's
// line just lacks the name.
void concat_object_name(safestring *s, int32_t object_class) {
  if (!object_definitions || !KVT_ASSERT(object_class >= 0 && object_class < num_object_definitions)) return;
  safestring_concat_from_id(s, (uint32_t)object_definitions[object_class].display_string);
}

// Names an original mushroom by what the player's type info says of its colour, and any other item
// by its class name.
void concat_component_name(safestring *s, int32_t item_class) {
  if (item_class_is_original_mushroom(item_class)) {
    const int32_t colour = item_class - first_mushroom_class;
    const int32_t info = player_get_mushroom_type_info(colour);
    // The sign bit is a flag and the low 16 bits are an offset: colour 2 with info 0x80000005
    // joins strings 3492 and 3511.
    if (info & (int32_t)0x80000000u) {
      safestring_concat_from_id(s, (uint32_t)(3490 + colour));
      safestring_concat_charstr(s, " ");
      safestring_concat_from_id(s, (uint32_t)(3506 + (info & 0xFFFF)));
    } else {
      // Without the flag the two strings are the same for every colour, so the line does not tell
      // mushrooms apart.
      safestring_concat_from_id(s, 219);
      safestring_concat_charstr(s, " ");
      safestring_concat_from_id(s, 3489);
    }
    return;
  }
  safestring_concat_from_id(s, (uint32_t)item_get_class_name_id(item_class));
}

}  // namespace

const recipe_definition_data *recipe_row(int32_t recipe) {
  // A table with any other row count gives null for every index, so the loops below stop at the
  // first null instead of skipping it.
  if (!recipe_definitions || num_recipe_definitions != num_recipes) return nullptr;
  if (recipe < 0 || recipe >= num_recipes) return nullptr;
  return &recipe_definitions[recipe];
}

int32_t recipe_get_crystal_cost(unit *player, int32_t recipe) {
  if (!KVT_ASSERT_TEXT(player, "player") ||
      !KVT_ASSERT(recipe >= 0 && recipe < num_recipe_definitions && recipe_definitions))
    return 0;
  if (recipe >= shard_priced_first && recipe <= shard_priced_last) {
    if (!KVT_ASSERT(player->level >= 1 && player->level <= max_player_level)) return 0;
    // Multiplying before the integer division keeps the half: level 2 costs 5, level 3 costs 750 /
    // 100 = 7.
    return player->level * 250 / 100;
  }
  return recipe_definitions[recipe].crystal_shards;
}

void ui_update_recipe_components() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  // Run once, ahead of the loop; the calls per recipe pass only what is needed, not what the
  // player holds.
  player_update_component_count(player);
  for (int32_t r = 0; r < num_recipes; r++) {
    const recipe_definition_data *row = recipe_row(r);
    if (!row) return;
    // Index i means the same component slot in all three arrays. The popup lists its slots in the
    // same order, so bit i of the state byte must keep matching it.
    const int32_t classes[4] = {row->item_1, row->item_2, row->item_3, row->item_4};
    const int32_t mushrooms[4] = {row->mushroom_1, row->mushroom_2, row->mushroom_3, row->mushroom_4};
    const int32_t quantities[4] = {row->quantity_1, row->quantity_2, row->quantity_3, row->quantity_4};
    // The cost comes from recipe_get_crystal_cost, not from the row, so level-priced recipes are
    // judged at the price the popup shows.
    player_update_recipe_component(player, r, classes, mushrooms, quantities, recipe_get_crystal_cost(player, r),
                                   row->compost);
  }
}

bool ui_has_unlocked_recipes(unit *player, int32_t group) {
  if (!KVT_ASSERT_TEXT(player, "player") || !KVT_ASSERT(group >= 0)) return false;
  for (int32_t r = 0; r < num_recipes; r++) {
    const recipe_definition_data *row = recipe_row(r);
    // False also when the table did not load whole.
    if (!row) return false;
    if (row->reveal_group == group && player_has_unlocked_recipe(player, r)) return true;
  }
  return false;
}

// Works on the player's bytes but on the current client's crafting panel, so the player passed
// should be that client's own.
void ui_unlock_recipes(unit *player, int32_t group, bool silent) {
  if (!KVT_ASSERT_TEXT(player, "player") || !KVT_ASSERT(group >= 0)) return;
  pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT_TEXT(pcd, "pcd")) return;
  uint8_t *states = pcd->recipe_states;
  bool any_new = false;
  for (int32_t r = 0; r < num_recipes; r++) {
    const recipe_definition_data *row = recipe_row(r);
    if (!row) return;
    // The six requirement bits reach at most 0x3F, so a byte of 0x40 or more has the visible or
    // new bit set. Such recipes are left alone and do not count as new.
    if (row->reveal_group != group || states[r] >= recipe_state_visible) continue;
    // The plain assignment gives 0xC0 and clears the requirement bits; the stale flag set below
    // marks them as due for a recount.
    states[r] = recipe_state_visible | recipe_state_new;
    any_new = true;
  }
  // Unlocking the same group again ends here, with no message, sound or change to the panel.
  if (!any_new) return;
  const uint32_t c = ui_client_index();
  crafting[c].scroll = 0;
  pcd->recipe_components_stale = true;
  if (!silent) {
    const int32_t text = group_text_id(group);
    const int32_t display_time = text != -1 ? announce_long : announce_short;
    ui_message_add_timed_id(243, yellow, display_time, 0);
    ui_message_add_timed_both_ids(244, config.key_crafting, true, 3734, 6, grey, display_time, 1);
    if (text != -1) {
      ui_message_add_timed_id(1163, white, display_time, 0);
      ui_message_add_timed_id(text, white, display_time, 0);
    }
    channel_play(sound_socket_crystal, 1.0f);
  }
  // An open panel is removed and shown again so that it is built with the added recipes; a closed
  // one needs nothing.
  if (crafting[c].visible) {
    ui_core_window_remove(crafting_window_id);
    ui_crafting_show(c);
    crafting[c].new_recipe_timer = crafting_new_recipe_steps;
  }
}

// Long on purpose: the popup's lines in their fixed order; each also decides whether the recipe can be made.
void ui_recipe_fill_popup(int32_t recipe) {
  if (!KVT_ASSERT(recipe >= 0 && recipe < num_recipes)) return;
  const recipe_definition_data *row = recipe_row(recipe);
  unit *player = player_get_unit();
  const uint8_t *states = player_get_recipe_states();
  if (!row || !states) return;
  const uint8_t state = states[recipe];
  // Each unmet requirement turns this false and nothing turns it back, so one missing item is
  // enough to drop the crafting hints.
  bool craftable = true;
  // Drops the lines of the previous popup before the first one is added.
  num_popup_lines = 0;
  safestring s{};
  safestring_create_from_id(&s, (uint32_t)item_get_class_name_id(row->final_item));
  if (row->final_quantity > 1) {
    safestring_concat_charstr(&s, " x ");
    safestring_concat_int(&s, row->final_quantity);
  }
  add_line(&s, white);
  item_class_set_crafted_popup(row->final_item);
  if (row->desc_string != -1) {
    add_empty_line();
    add_id_line(row->desc_string, yellow);
  }
  const int32_t items[4] = {row->item_1, row->item_2, row->item_3, row->item_4};
  const int32_t mushrooms[4] = {row->mushroom_1, row->mushroom_2, row->mushroom_3, row->mushroom_4};
  const int32_t quantities[4] = {row->quantity_1, row->quantity_2, row->quantity_3, row->quantity_4};
  bool any_component = row->crystal_shards > 0 || row->compost > 0;
  for (int32_t i = 0; i < 4; i++) any_component = any_component || items[i] != -1 || mushrooms[i] != -1;
  if (any_component) {
    add_empty_line();
    add_id_line(245, white);
  }
  for (int32_t i = 0; i < 4; i++) {
    // A mushroom entry wins over the item entry and is first turned into a class for this player.
    // A slot with -1 in both is empty and gets no line.
    const int32_t k = mushrooms[i] != -1 ? player_get_mushroom_color(player, mushrooms[i]) : items[i];
    if (k == -1) continue;
    // This bit is as fresh as the last recount. A low nibble of 0101 means slots 0 and 2 are met.
    const bool have = (state >> i) & 1;
    safestring_create_from_char(&s, "");
    // A missing component reads like "1 of 3 x name" in red, a met one "3 x name" in white.
    if (!have) {
      safestring_concat_int(&s, player_get_component_count(k));
      safestring_concat_charstr(&s, " of ");
    }
    safestring_concat_int(&s, quantities[i]);
    safestring_concat_charstr(&s, " x ");
    concat_component_name(&s, k);
    add_line(&s, have ? white : red);
    craftable = craftable && have;
  }
  // The row's own value decides whether the line appears; the amount shown and tested is the
  // calculated cost.
  if (row->crystal_shards > 0) {
    if (!KVT_ASSERT_TEXT(player, "player")) return;
    const int32_t cost = recipe_get_crystal_cost(player, recipe);
    safestring_create_from_id(&s, 248);
    safestring_concat_int(&s, cost);
    ui_font_append_glyph(&s, 129);
    const bool short_of = player_get_crystal_shards(player) < cost;
    add_line(&s, short_of ? red : white);
    craftable = craftable && !short_of;
  }
  if (row->compost > 0) {
    if (!KVT_ASSERT_TEXT(player, "player")) return;
    safestring_create_from_id(&s, 1713);
    safestring_concat_int(&s, row->compost);
    ui_font_append_glyph(&s, 130);
    const bool short_of = player_get_compost(player) < row->compost;
    add_line(&s, short_of ? red : white);
    craftable = craftable && !short_of;
  }
  if (row->nearby_object != -1) {
    add_empty_line();
    safestring_create_from_char(&s, "Must be standing near: ");
    concat_object_name(&s, row->nearby_object);
    if (row->nearby_object == 5) {
      safestring_concat_charstr(&s, " or ");
      concat_object_name(&s, station_alternative);
    }
    const bool near = player_is_nearby_object(row->nearby_object);
    add_line(&s, near ? green : red);
    craftable = craftable && near;
  }
  if (item_class_is_blueprint(row->final_item)) {
    add_empty_line();
    const int32_t type = item_class_get_blueprint_type(row->final_item);
    // A type outside 0 to 15 gives 0/0, and as 0 < 0 is false the line turns red and the recipe
    // counts as not craftable. A valid type at 2/3 passes, at 3/3 it does not.
    const int32_t count = type >= 0 && type < 16 ? player_get_building_count(type) : 0;
    const int32_t most = type >= 0 && type < 16 ? blueprint_get_building_max(type) : 0;
    safestring_create_from_id(&s, 247);
    safestring_concat_int(&s, count);
    safestring_concat_charstr(&s, "/");
    safestring_concat_int(&s, most);
    add_line(&s, count < most ? white : red);
    craftable = craftable && count < most;
  }
  // At most one may be placed, so an existing homestone blocks the craft like any unmet
  // requirement.
  if (row->final_item == homestone_class) {
    add_empty_line();
    const bool placed = player_has_homestone(true);
    safestring_create_from_id(&s, 247);
    safestring_concat_charstr(&s, placed ? "1" : "0");
    safestring_concat_charstr(&s, "/1");
    add_line(&s, placed ? red : white);
    if (placed || !craftable) {
      ui_set_popup(true, false);
      return;
    }
  } else if (!craftable) {
    ui_set_popup(true, false);
    return;
  }
  // Reached only when every requirement above is met; the other paths have already set the popup
  // without the crafting hints.
  add_empty_line();
  if (controller_is_active()) {
    safestring_create_from_id(&s, 3780);
    ui_font_append_glyph(&s, get_ps_special_char(0));
  } else {
    safestring_create_from_id(&s, 1189);
  }
  add_line(&s, white);
  const item_definition_data *item_row = item_definition_get(row->final_item);
  // The second hint is added only for items whose definition has a stack count above 0.
  if (item_row && item_row->stack_count > 0) popup_concat_key_hint(1190, -1, false, 3781, 0, white);
  ui_set_popup(true, false);
}
