// Selection under the cursor: the hover popup of interface elements and the choice of the world
// unit under the pointer, its range and its left and right click.
#include "ui/g_ui_selection.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/kvt_image.h"
#include "environment/environment_defs.h"
#include "environment/g_objects.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_names.h"
#include "items/g_items_pickup.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_ai.h"
#include "monsters/g_monsters_popup.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_interact.h"
#include "monsters/g_npcs_popup.h"
#include "monsters/monster_record.h"
#include "player/g_player.h"
#include "ui/g_ui_ancient.h"
#include "ui/g_ui_core.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_survival.h"
#include "ui/ui_local.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "world/g_blueprint.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_select.h"

// Each pass settles, for the current client, what the cursor means: a hover popup when the
// interface is under it, otherwise one selected world unit. Units from the tiles around a point
// are gathered into a shared candidate buffer and scanned by pointer or by controller box, and the
// winner is remembered by id and marked by a bit in its own client_flags. The range tests and
// click handlers run later and resolve that stored id again, so id and bit have to change
// together. The selection records are per client, while the candidate buffer, box and nearest-unit
// table are scratch space rewritten during a pass.
KVT_STATE ui_selection_data selection[4];
KVT_STATE label_popup_data label_popup;
KVT_STATE unit *selection_candidates[max_selection_candidates];
KVT_STATE int32_t num_selection_candidates;
KVT_STATE box selection_box;
KVT_STATE closest_selectable_data closest_selectable[4];

namespace {

constexpr int world_columns = 512;

// All four edges count as inside, so a point exactly on a border hits.
bool point_in_aabb(const unit *u, vector2d p) {
  return p.x >= u->aabb.x0 && p.x <= u->aabb.x1 && p.y >= u->aabb.y0 && p.y <= u->aabb.y1;
}

// A monster without custom data cannot be hit, and neither can one flagged unselectable, even with
// the pointer on its box.
bool monster_hit(unit *m, vector2d p) {
  const monster_custom_data *mcd = monster_get_custom_data(m);
  return mcd && !(mcd->flags & monster_flags_unselectable) && point_in_aabb(m, p);
}

// An object hit by the pointer; *chop set when only its chopping test hit it.
bool object_hit(unit *object, vector2d p, bool chopping, bool *chop) {
  const object_definition_data *row = object_row(object);
  if (!row || !point_in_aabb(object, p)) return false;
  // Ordinary selection wins here: an object that is both selectable and choppable is hit with
  // *chop left untouched, so callers must start it at false.
  if (row->can_select) return true;
  if (chopping && row->is_chopable) {
    *chop = true;
    return true;
  }
  return false;
}

bool unit_hit(unit *u, vector2d p, bool chopping, bool *chop) {
  switch (u->unit_type) {
    case unit_type_monster:
      return monster_hit(u, p);
    case unit_type_item:
      return item_test_selected(u, &p);
    case unit_type_object:
      return object_hit(u, p, chopping, chop);
    case unit_type_npc:
      return npc_test_selected(u, &p);
    default:
      return true;
  }
}

// The box test of a unit for the controller's choice; *chop set by an object's chopping test.
bool unit_box_hit(unit *u, const box &b, bool chopping, bool *chop) {
  switch (u->unit_type) {
    case unit_type_monster:
      return monster_test_box_selected(u, &b);
    case unit_type_item:
      return item_test_box_selected(u, &b);
    case unit_type_object:
      // The chopping test comes first for the box, so an object that passes both tests is reported
      // as a chopping target.
      if (chopping && object_test_box_chopped(u, &b)) {
        *chop = true;
        return true;
      }
      return object_test_box_selected(u, &b);
    case unit_type_npc:
      return npc_test_box_selected(u, &b);
    default:
      return true;
  }
}

bool selectable_type(int32_t t) {
  return t == unit_type_monster || t == unit_type_item || t == unit_type_object || t == unit_type_npc;
}

void set_selected_bit(unit *u, uint32_t c, bool on) {
  if (on)
    u->client_flags[c] |= client_flag_selected_bit;
  else
    u->client_flags[c] &= ~client_flag_selected_bit;
}

// The pointer's view position becomes a world point with x in 0 to 512 (512 excluded) and y held
// inside the world. The wrap shifts by one world width only: -3.5 becomes 508.5 and 515 becomes 3.
vector2d cursor_world_point(uint32_t c) {
  vector3d w{};
  vro_view_to_world(c, cursor_positions[c], &w);
  vector2d p{w.x, w.y};
  if (p.x < 0.0f) p.x += (float)world_columns;
  // This runs after the addition above because a tiny negative x plus 512 can round to exactly
  // 512, which must become 0 rather than column 512.
  if (p.x >= (float)world_columns) p.x -= (float)world_columns;
  if (p.y < 0.0f) p.y = 0.0f;
  // The value stays just below 1952 so that taking the floor gives row 1951.
  if (p.y >= dungeon_height_f) p.y = 1951.9999f;
  return p;
}

// Collects units from 9 columns by 10 rows around the point, row by row. The rows reach further
// down than up because a unit's position is at its base, with its body above it. The excluded id
// keeps the object being placed from selecting itself.
void gather_candidates(uint32_t world_id, vector2d p, uint32_t excluded) {
  num_selection_candidates = 0;
  const int32_t tx = (int32_t)std::floor(p.x), ty = (int32_t)std::floor(p.y);
  for (int32_t y = ty - 2; y <= ty + 7; y++) {
    // Rows outside the world are skipped, whereas columns wrap around.
    if (y < 0 || y >= (int32_t)dungeon_height_f) continue;
    for (int32_t x = tx - 4; x <= tx + 4; x++) {
      // The double remainder handles negative columns: x = -3 gives -3 + 512 = 509.
      const int32_t wx = ((x % world_columns) + world_columns) % world_columns;
      for (unit *u = dungeon_get_unit_list(world_id, wx, y); u; u = u->dungeon_next) {
        // A full buffer ends the whole search, so units in later tiles are not considered in that
        // pass.
        if (num_selection_candidates >= max_selection_candidates) return;
        if (!selectable_type(u->unit_type) || (u->flags & unit_flag_delete) || u->id == excluded) continue;
        selection_candidates[num_selection_candidates++] = u;
      }
    }
  }
}

int32_t right_mode() {
  const client_data *c = game_globals.client;
  // Without a client or a valid controller index the stick counts as resting, which makes
  // controller_box use the area beside the player.
  if (!c || c->controller_id < 0 || c->controller_id >= max_num_controllers) return right_mode_rest;
  return controller_state[c->controller_id].right_stick_mode;
}

// The controller's box: around the cursor's world point while placing with the right stick,
// otherwise beside the player on its facing side. The point is the box's centre.
vector2d controller_box(uint32_t c, const unit *player) {
  // Besides returning the centre, this writes selection_box, which the caller's hit tests read, so
  // it has to run before them.
  if (right_mode() == right_mode_placing) {
    const vector2d p = cursor_world_point(c);
    selection_box = box{p.x - 1.0f, p.y - 1.0f, p.x + 1.0f, p.y + 1.0f};
    return p;
  }
  const vector2d q = player->position;
  // A zero horizontal force counts as facing left. Facing right at (100, 50) gives a box from
  // (99.5, 48) to (104, 51) with its centre at (101.75, 49.5); facing left the box spans x 96 to
  // 100.5.
  const bool right = player->forces.x > 0.0f;
  selection_box = box{right ? q.x - 0.5f : q.x - 4.0f, q.y - 2.0f, right ? q.x + 4.0f : q.x + 0.5f, q.y + 1.0f};
  return vector2d{(selection_box.x0 + selection_box.x1) * 0.5f, (selection_box.y0 + selection_box.y1) * 0.5f};
}

// These slots index closest_selectable and the order arrays in selection_scan_box, so the three
// must change together.
int32_t type_slot(int32_t type) {
  switch (type) {
    case unit_type_item:
      return 0;
    case unit_type_object:
      return 1;
    case unit_type_npc:
      return 2;
    case unit_type_monster:
      return 3;
    default:
      return -1;
  }
}

void fill_unit_popup(unit *u, bool in_range, bool chop) {
  switch (u->unit_type) {
    case unit_type_monster:
      monster_set_popup(u);
      break;
    case unit_type_item:
      item_set_world_popup(u, in_range);
      break;
    case unit_type_object:
      object_set_popup(u, in_range, chop);
      break;
    case unit_type_npc:
      npc_set_popup(u, in_range);
      break;
    default:
      break;
  }
}

// Stores, marks and describes a unit. The id must be written before ui_selected_in_range, which
// reads it back from the selection record, and the caller must already have set chop_selected,
// which the object popup receives.
void select_unit(ui_selection_data &s, uint32_t c, unit *u, bool chopping) {
  s.unit_id = u->id;
  set_selected_bit(u, c, true);
  fill_unit_popup(u, ui_selected_in_range(chopping), s.chop_selected != 0);
}

// The choice of the current client by the pointer (method 0) or the controller's box (method 1);
// false when nothing is selected.
bool test_selection_location(uint32_t c, int32_t method) {
  ui_selection_data &s = selection[c];
  unit *player = player_get_unit();
  if (!player) return false;
  uint32_t excluded = invalid_id;
  // Blocks are placed interactively too but have no preview object: only a preview id that names
  // no unit is a fault.
  if (player_is_interactive_placing() && place_object_id[c] != invalid_id) {
    // The preview object is marked as selected but not stored in the record; its id only keeps it
    // out of the candidates.
    unit *placed = unit_from_id(place_object_id[c]);
    if (!KVT_ASSERT_TEXT(placed, "place_obj")) return false;
    set_selected_bit(placed, c, true);
    excluded = placed->id;
  }
  s.chop_selected = 0;
  const bool chopping = player_is_chopping();
  // For the controller this call also fills selection_box, used by both the keep test and the scan
  // below.
  const vector2d p = method == 0 ? cursor_world_point(c) : controller_box(c, player);
  if (s.unit_id != invalid_id) {
    unit *old = unit_from_id(s.unit_id);
    bool chop = false;
    // The previous unit is kept as long as it is still hit, even if another candidate would now
    // win, which stops the choice from flickering between overlapping units. Doors are left out of
    // this and compete afresh each pass.
    const bool kept =
        old && !object_is_door(old) &&
        (method == 0 ? unit_hit(old, p, chopping, &chop) : unit_box_hit(old, selection_box, chopping, &chop));
    if (kept) {
      s.chop_selected = chop;
      select_unit(s, c, old, chopping);
      return true;
    }
    // The mark is removed before the id is forgotten, since afterwards nothing here would lead
    // back to the unit. An id that no longer resolves is simply dropped.
    if (old) set_selected_bit(old, c, false);
    s.unit_id = invalid_id;
  }
  gather_candidates(player->world_id, p, excluded);
  bool chop = false;
  unit *chosen = method == 0 ? selection_scan_point(selection_candidates, num_selection_candidates, p, chopping, &chop)
                             : selection_scan_box(selection_candidates, num_selection_candidates, player,
                                                  &selection_box, chopping, &chop);
  if (!chosen) return false;
  s.chop_selected = chop;
  select_unit(s, c, chosen, chopping);
  return true;
}

// A hover text that came out empty takes the old popup away instead of leaving it shown.
void commit_or_clear_popup() {
  if (num_popup_lines > 0)
    ui_set_popup(true, false);
  else
    ui_clear_popup();
}

// Maps the hover kind to the routine that understands hover_id. Kinds 2 and 3 build their lines
// here and commit them, the others hand over to a fill routine, and an unlisted kind leaves the
// popup as it is.
void build_hover_popup(const ui_selection_data &s) {
  // A locked leveling ancient hovers -1 and still shows its popup.
  if (s.hover_id == -1 && s.hover_kind != 8) {
    ui_clear_popup();
    return;
  }
  switch (s.hover_kind) {
    case 2:
      ui_popup_from_string(s.hover_id);
      commit_or_clear_popup();
      break;
    case 3:
      num_popup_lines = 0;
      // Bounded by both the stored count and the array size, so a larger num_lines cannot read
      // past the lines.
      for (int32_t i = 0; i < label_popup.num_lines && i < max_popup_lines; i++)
        popup_add_line(&label_popup.lines[i].text, label_popup.lines[i].popup_line_colour);
      commit_or_clear_popup();
      break;
    case 0:
      item_fill_popup((uint32_t)s.hover_id, false, false, true);
      break;
    case 4:
      item_fill_popup((uint32_t)s.hover_id, false, true, false);
      break;
    case 5:
      item_fill_popup((uint32_t)s.hover_id, true, false, true);
      break;
    case 1:
      ui_recipe_fill_popup(s.hover_id);
      break;
    case 8:
      vault_ancient_fill_popup(s.hover_id);
      break;
    case 9:
      closet_fill_popup(s.hover_id);
      break;
    case 7:
      ui_ancient_fill_popup(s.hover_id);
      break;
    case 6:
      ui_survival_fill_popup(s.hover_id);
      break;
    case 10:
      ui_block_inventory_fill_popup(s.hover_id);
      break;
    default:
      break;
  }
}

int32_t current_left_mode() {
  const client_data *c = game_globals.client;
  if (!c || c->controller_id < 0 || c->controller_id >= max_num_controllers) return left_mode_invalid;
  return controller_state[c->controller_id].left_stick_mode;
}

bool pointer_on_interface(uint32_t c) {
  const ui_core_data &core = ui_core[c];
  // An element or label claims the pointer even inside a passthrough window, because it is tested
  // before the window is.
  if (core.mouse_over_element >= 0 || core.mouse_over_label >= 0) return true;
  if (core.mouse_over_window < 0 || core.mouse_over_window >= max_windows) return false;
  return !core.ui_windows[core.mouse_over_window].passthrough;
}

}  // namespace

// Moving px to the copy nearest sx makes the world's seam vanish: px = 511 and sx = 1 are 2
// columns apart and add 4, not 260100.
float ui_selection_wrapped_distance_squared(float px, float py, float sx, float sy) {
  px = dungeon_wrap_toward(px, sx);
  return (px - sx) * (px - sx) + (py - sy) * (py - sy);
}

unit *selection_scan_point(unit *const *candidates, int32_t count, vector2d point, bool chopping, bool *chop) {
  unit *chosen = nullptr;
  bool chosen_chop = false;
  for (int32_t i = 0; i < count; i++) {
    unit *u = candidates[i];
    bool hit_chop = false;
    if (!unit_hit(u, point, chopping, &hit_chop)) continue;
    // An item ends the scan at once and resets *chop, discarding any chopping hit remembered from
    // an earlier candidate. Other types overwrite each other, so the later one in gathering order
    // wins.
    if (u->unit_type == unit_type_item) {
      *chop = false;
      return u;
    }
    chosen = u;
    chosen_chop = hit_chop;
  }
  *chop = chosen_chop;
  return chosen;
}

unit *selection_scan_box(unit *const *candidates, int32_t count, const unit *player, const box *area, bool chopping,
                         bool *chop) {
  *chop = false;
  if (!KVT_ASSERT_TEXT(player, "player") || !area) return nullptr;
  closest_selectable_data(&best)[4] = closest_selectable;
  // The shared table keeps the last scan's units, so it is emptied first. The starting distance
  // doubles as the limit: a unit at 1000 or more never enters.
  for (closest_selectable_data &b : best) b = closest_selectable_data{nullptr, 1000.0f};
  const float rx = player->position.x + player->forces.x, ry = player->position.y;
  for (int32_t i = 0; i < count; i++) {
    unit *u = candidates[i];
    const int32_t slot = type_slot(u->unit_type);
    if (slot < 0) continue;
    // An unusable object must not take the slot, or it would hide a usable one further away.
    if (u->unit_type == unit_type_object) {
      const object_definition_data *row = object_row(u);
      if (!row || !(row->can_select || (chopping && row->is_chopable))) continue;
    }
    const float d = ui_selection_wrapped_distance_squared(rx, ry, u->position.x, u->position.y);
    // The strict comparison keeps the earlier candidate when two are equally far.
    if (d < best[slot].distance_squared) best[slot] = closest_selectable_data{u, d};
  }
  const int32_t chopping_order[4] = {1, 0, 2, 3}, normal_order[4] = {0, 1, 2, 3};
  for (int32_t slot : chopping ? chopping_order : normal_order) {
    unit *u = best[slot].unit_ref;
    bool hit_chop = false;
    // Only the nearest unit of each type is tested; if it misses the box, the search moves on to
    // the next type.
    if (u && unit_box_hit(u, *area, chopping, &hit_chop)) {
      *chop = hit_chop;
      return u;
    }
  }
  return nullptr;
}

// Example: "Red#nBlue" gives two lines, "A#n" gives one because an empty remainder is not added,
// and "A#n#nB" keeps a blank line in the middle.
void ui_popup_from_string(int32_t string_id) {
  num_popup_lines = 0;
  safestring text{}, line{};
  safestring_create_from_id(&text, (uint32_t)string_id);
  safestring_create_from_char(&line, "");
  wchar16 one[2] = {0, 0};
  for (int32_t i = 0; i < text.length; i++) {
    const wchar16 ch = safestring_get_char(&text, i);
    if (ch == '#') {
      if (i + 1 < text.length && safestring_get_char(&text, i + 1) == 'n') {
        popup_add_line(&line, 0xFFFFFFFFu);
        safestring_create_from_char(&line, "");
      }
      // Steps over the character after '#', whether or not it was an 'n', so neither is printed.
      i++;
      continue;
    }
    // Characters beyond 1023 in a line are dropped, but the loop goes on so that a later "#n"
    // still starts a new line.
    if (line.length >= 1023) continue;
    one[0] = ch;
    safestring_concat_str(&line, one);
  }
  if (line.length > 0) popup_add_line(&line, 0xFFFFFFFFu);
}

void ui_do_unit_selection() {
  const uint32_t c = ui_client_index();
  ui_selection_data &s = selection[c];
  if (pointer_on_interface(c)) {
    build_hover_popup(s);
    // With the interface under the pointer the world unit is released, so a click on a panel
    // cannot also act on a unit behind it.
    if (s.unit_id != invalid_id) {
      if (unit *u = unit_from_id(s.unit_id)) set_selected_bit(u, c, false);
      s.unit_id = invalid_id;
    }
    return;
  }
  const int32_t method = controller_is_active() && current_left_mode() != left_mode_interface_pointer ? 1 : 0;
  if (test_selection_location(c, method)) return;
  ui_clear_popup();
  // The selection test can return early with an old id still stored, so the id is reset here for
  // every failure.
  s.unit_id = invalid_id;
  if (!player_is_interactive_placing() || place_object_id[c] == invalid_id) return;  // a block: no preview
  unit *placed = unit_from_id(place_object_id[c]);
  if (KVT_ASSERT_TEXT(placed, "place_object")) set_selected_bit(placed, c, true);
}

bool ui_selected_in_range(bool use_positions) {
  const uint32_t c = ui_client_index();
  const ui_selection_data &s = selection[c];
  unit *player = player_get_unit();
  if (player) {
    // Placing: the placement decides whether the spot is within reach.
    const bool interactive = player_is_interactive_placing();
    const bool placing = player_is_any_placing(player) && !interactive;
    // During interactive placing, a selected unit other than the preview is still measured by
    // distance; with no selection or the preview itself, the placement result decides.
    if (placing || (interactive && (s.unit_id == invalid_id || s.unit_id == place_object_id[c])))
      return place_selection.ok[c];
  }
  if (s.unit_id == invalid_id) return false;
  unit *u = unit_from_id(s.unit_id);
  if (!KVT_ASSERT_TEXT(u, "selected") || !player) return false;
  float py = player->position.y, sy = u->position.y;
  // y grows downwards and positions lie at the base, so half the height is subtracted to reach the
  // centre. Heights 3 and 1, both at y = 50, give centres 48.5 and 49.5, hence 1 apart instead of
  // 0.
  if (!use_positions) {
    py -= player->height / 2.0f;
    sy -= u->height / 2.0f;
  }
  return ui_selection_wrapped_distance_squared(player->position.x, py, u->position.x, sy) < selection_range_squared;
}

bool ui_choppable_selection_in_range() {
  const ui_selection_data &s = selection[ui_client_index()];
  if (s.unit_id == invalid_id) return false;
  unit *u = unit_from_id(s.unit_id);
  if (!KVT_ASSERT_TEXT(u, "selected")) return false;
  if (u->unit_type != unit_type_object) return false;
  const object_definition_data *row = object_row(u);
  // Reach is measured between positions here, the same way select_unit measures it while chopping.
  return row && row->is_chopable && u->stats.hit_points > 0 && ui_selected_in_range(true);
}

uint32_t ui_get_selected_id() { return selection[ui_client_index()].unit_id; }

// Several clients may have the same unit selected, so all four records and marks are cleared, not
// just the current one.
void clear_all_client_selected(unit *u) {
  if (!KVT_ASSERT_TEXT(u, "selected")) return;
  for (uint32_t c = 0; c < 4; c++) {
    set_selected_bit(u, c, false);
    if (selection[c].unit_id == u->id) selection[c].unit_id = invalid_id;
  }
}

void ui_clear_selected() {
  const uint32_t id = selection[ui_client_index()].unit_id;
  if (id == invalid_id) return;
  unit *u = unit_from_id(id);
  if (!KVT_ASSERT_TEXT(u, "selected")) {
    // When the id no longer resolves there is no unit to unmark, so only this client's record is
    // reset.
    selection[ui_client_index()].unit_id = invalid_id;
    return;
  }
  clear_all_client_selected(u);
}

void ui_clear_hover() {
  ui_selection_data &s = selection[ui_client_index()];
  // The kind is checked before the next line overwrites it; only an item hover also resets the
  // ancient.
  if (s.hover_kind == 0) current_ancient_id = current_ancient_rank = -1;
  s.hover_id = s.hover_kind = -1;
}

bool ui_selection_lbutton() {
  ui_selection_data &s = selection[ui_client_index()];
  if (s.unit_id == invalid_id || s.chop_selected || !ui_selected_in_range(false)) return false;
  unit *u = unit_from_id(s.unit_id);
  if (!KVT_ASSERT_TEXT(u, "selected")) return false;
  bool acted = false;
  if (u->unit_type == unit_type_object) {
    // With a controller the two buttons swap roles on crops: this one picks the crop up and the
    // right one interacts with it.
    if (controller_is_active() && object_is_crop(u)) {
      object_pick_up(u, false);
      acted = true;
    } else {
      acted = object_interact(u);
    }
  } else if (u->unit_type == unit_type_npc) {
    npc_interact(u);
    acted = true;
  }
  // The selection is released even when nothing acted, as with an item or monster; the next pass
  // chooses again.
  clear_all_client_selected(u);
  return acted;
}

void ui_selection_rbutton(bool shift) {
  ui_selection_data &s = selection[ui_client_index()];
  if (s.unit_id == invalid_id || s.chop_selected) return;
  unit *u = unit_from_id(s.unit_id);
  if (!KVT_ASSERT_TEXT(u, "selected")) return;
  const bool building = u->unit_type == unit_type_npc && shift && npc_is_building_pickup(u);
  // The column is wrapped into 0 to 511, so a position of -0.5 has floor -1 and gives 511.
  const int32_t tx = ((int32_t)std::floor(u->position.x) % world_columns + world_columns) % world_columns;
  if (!ui_selected_in_range(false)) {
    // A building can be removed from any distance, so this comes before the range test ends the
    // click; the selection stays in that case.
    if (building) dungeon_try_blueprint_remove(u->world_id, tx, (int32_t)std::floor(u->position.y));
    return;
  }
  switch (u->unit_type) {
    case unit_type_monster:
      // Returning rather than breaking keeps the monster selected after the click.
      return;
    case unit_type_item:
      item_pick_up(u);
      break;
    case unit_type_object:
      if (controller_is_active() && object_is_crop(u))
        object_interact(u);
      else
        object_pick_up(u, shift);
      break;
    case unit_type_npc:
      if (!shift)
        npc_interact(u);
      else if (building)
        dungeon_try_blueprint_remove(u->world_id, tx, (int32_t)std::floor(u->position.y));
      break;
    default:
      break;
  }
  clear_all_client_selected(u);
}
