// Per-type dispatch of the unit table: activation of units coming into view, the per-tile draw,
// the per-type delete and the weapon end of players and monsters.
#include <cstdio>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "environment/g_ambient.h"
#include "environment/g_objects.h"
#include "items/g_items_create.h"
#include "items/g_items_draw.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_draw.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_draw.h"
#include "player/g_player_draw.h"
#include "units/g_missiles.h"
#include "units/units_local.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon.h"

// Routes work on a unit to the functions for its type, through a table indexed by unit_type.
// units_image_init has to run first: it fills the table from constant rows and puts do-nothing
// functions in the gaps, so callers use a row's entries without testing them for null. Activation,
// the tile draw and unit_delete then go through the table, and the tile walks follow dungeon_next
// from the head of a tile's list. The weapon end is picked by direct type tests instead.
KVT_STATE unit_type_handler_row unit_type_handlers[num_unit_types];

namespace {

// The players' pet monsters are not counted in a tile's crowd label.
constexpr int32_t pet_monster_classes[] = {32, 43, 49};
constexpr int32_t crowd_label_min = 3;
constexpr int32_t crowd_label_yellow = 6;
constexpr int32_t crowd_label_red = 10;
constexpr uint32_t colour_white = 0xFFFFFFFF, colour_yellow = 0xFFFFFF00, colour_red = 0xFFFF0000;
constexpr float crowd_label_rise = 3.0f;  // tiles above the tile's row

void unit_handler_none(unit *) {}
void unit_draw_none(uint32_t, unit *, bool, bool) {}

void monster_activate(unit *u) {
  monster_remove_inactive_list(u);
  monster_add_active_list(u);
}
void object_activate(unit *u) {
  object_remove_inactive_list(u);
  object_add_active_list(u);
}

void player_draw_one(uint32_t, unit *u, bool, bool) { player_create_geometry(u); }
void monster_draw_one(uint32_t world_id, unit *u, bool infrared, bool) {
  monster_draw(world_id, u, infrared);
  monster_remove_force_draw(u);
}
void item_draw_one(uint32_t, unit *u, bool, bool labels) { item_draw(u, labels); }
void object_draw_one(uint32_t, unit *u, bool, bool) { object_draw(u); }
void npc_draw_one(uint32_t, unit *u, bool, bool) { npc_draw(u); }
void ambient_draw_one(uint32_t, unit *u, bool, bool) { ambient_draw(u); }

// A player is not deleted through the table: the assertion fails for one and the unit is left as
// it was.
void player_delete_refused(unit *u) { KVT_ASSERT(u->unit_type != unit_type_player); }
void npc_delete_by_id(unit *u) { npc_delete(u->id); }

// clang-format off
const unit_type_handler_row unit_type_handler_rows[num_unit_types] = {
  /* unit_type_player  */ {nullptr,          player_draw_one,  player_delete_refused},
  /* unit_type_monster */ {monster_activate, monster_draw_one, monster_delete},
  /* unit_type_missile */ {nullptr,          nullptr,          missile_delete},       // drawn by the missiles
  /* unit_type_item    */ {nullptr,          item_draw_one,    item_delete},
  /* unit_type_object  */ {object_activate,  object_draw_one,  object_delete},
  /* unit_type_npc     */ {nullptr,          npc_draw_one,     npc_delete_by_id},
  /* unit_type_ambient */ {nullptr,          ambient_draw_one, nullptr},
};
// clang-format on

// The type's row, or null for a type outside the table (a corrupt record draws and deletes nothing).
const unit_type_handler_row *unit_handlers_of(const unit *u) {
  if (u->unit_type < 0 || u->unit_type >= num_unit_types) return nullptr;
  return &unit_type_handlers[u->unit_type];
}

// The type is tested before the class because class numbers are read per type: a monster of class
// 43 is a pet and is left out, while an item of class 43 is already refused as no monster.
bool unit_counts_in_crowd(const unit *u) {
  if (u->unit_type != unit_type_monster) return false;
  for (int32_t c : pet_monster_classes)
    if (u->unit_class == c) return false;
  return true;
}

}  // namespace

void units_image_init() {
  units_connect_net();
  for (int t = 0; t < num_unit_types; t++) {
    const unit_type_handler_row &row = unit_type_handler_rows[t];
    unit_type_handlers[t].activate = row.activate ? row.activate : unit_handler_none;
    unit_type_handlers[t].draw = row.draw ? row.draw : unit_draw_none;
    unit_type_handlers[t].remove = row.remove ? row.remove : unit_handler_none;
  }
}

void units_activate_list(unit *list) {
  for (unit *u = list; u; u = u->dungeon_next) {
    if (u->unit_type != unit_type_monster && u->unit_type != unit_type_object) continue;
    // Read before the unit is marked in view. A unit already on the active list, or waiting for
    // deletion, still gets the in-view flag but must not be listed a second time or have its
    // emitters started again.
    bool listed = (u->flags & (unit_flag_active_list | unit_flag_delete)) != 0;
    u->flags |= unit_flag_in_view;
    if (listed) continue;
    // No range check is needed here, as the test at the top of the loop lets through just monsters
    // and objects.
    unit_type_handlers[u->unit_type].activate(u);
    for (uint32_t emitter : u->emitter_ids)
      if (emitter != invalid_id) emitter_activate(emitter);
  }
}

int32_t units_tile_monster_count(unit *list) {
  int32_t count = 0;
  for (unit *u = list; u; u = u->dungeon_next)
    if (unit_counts_in_crowd(u)) count++;
  return count;
}

// Below three monsters it returns false and leaves text and colour unset, so the caller may read
// them only after true. Counts 3 to 5 give white, 6 to 9 yellow and 10 or more red; 7 becomes a
// no-break space followed by "7" in yellow.
bool units_crowd_label(int32_t count, safestring *text, uint32_t *colour) {
  if (count < crowd_label_min) return false;
  char digits[16];
  snprintf(digits, sizeof digits, "%i", count);
  const wchar16 nbsp[] = {0x00A0, 0};
  safestring_create(text, nbsp);
  safestring_concat_charstr(text, digits);
  *colour = count < crowd_label_yellow ? colour_white : count < crowd_label_red ? colour_yellow : colour_red;
  return true;
}

// Draws the tile's units in list order and then the crowd label, which is counted over the same
// list.
void player_draw(uint32_t world_id, int32_t tile_x, int32_t tile_y, unit *list, bool infrared, bool labels) {
  for (unit *u = list; u; u = u->dungeon_next) {
    const unit_type_handler_row *row = unit_handlers_of(u);
    if (row) row->draw(world_id, u, infrared, labels);
  }
  safestring text;
  uint32_t colour;
  if (!units_crowd_label(units_tile_monster_count(list), &text, &colour)) return;
  // Half a tile is added to centre the label on the column before the wrap. For tile_y 100 the
  // label is drawn at row 97.
  float x = dungeon_wrap_view_x((float)tile_x + 0.5f);
  worldtext_draw_string(colour, &text, 1.0f, x, (float)tile_y - crowd_label_rise);
}

// A null unit trips the assertion and a type outside the table is ignored, so neither reaches a
// handler.
void unit_delete(unit *u) {
  if (!KVT_ASSERT(u)) return;
  const unit_type_handler_row *row = unit_handlers_of(u);
  if (row) row->remove(u);
}

bool player_get_end_of_wand(unit *u, vector2d *position, vector2d *direction, float *angle) {
  if (!KVT_ASSERT_TEXT(direction, "wand_direction")) return false;
  if (!KVT_ASSERT_TEXT(position, "end_of_wand")) return false;
  if (!KVT_ASSERT_TEXT(angle, "wand_angle")) return false;
  if (!KVT_ASSERT(u)) return false;
  if (u->unit_type == unit_type_monster) return monster_get_end_of_wand(u, position, direction, angle);
  if (u->unit_type == unit_type_player) {
    // A player has a weapon end only with the wand flag set and at least 1 hit point; otherwise
    // the outputs stay untouched.
    if (!(u->flags & unit_flag_wand) || u->stats.hit_points < 1) return false;
    return player_copy_wand_end(u, position, direction, angle);
  }
  // Monsters have returned above, so this assertion fails whenever it is reached and reports a
  // unit of the wrong type.
  KVT_ASSERT(u->unit_type == unit_type_monster);
  return false;
}
