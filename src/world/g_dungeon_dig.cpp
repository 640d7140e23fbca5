// Digging, the surface conversions, falling units, map reveal, the area digs and tilling.
#include "world/g_dungeon_dig.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_quests.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_affix.h"
#include "items/g_items_create.h"
#include "items/g_items_pickup.h"
#include "items/g_items_world.h"
#include "monsters/g_monsters_hit.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_buildings.h"
#include "player/g_player_inventory.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_map.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"
#include "world/world_defs.h"
#include "world/world_local.h"

namespace {

// Damages and breaks single tiles, then settles what the gap changes around it: grass and flesh
// surfaces, drops, unsupported units and the map. dungeon_dig is the centre, and the two area digs
// call it cell by cell. It clears the tile before updating the surroundings, so that they see the
// gap, but leaves the prop until break_drop, because the dropped item depends on it. Grass and
// flesh share convert_surface, and falling units pass through dungeon_drop_units to unit_fall. A
// true result from dungeon_dig means the strike was handled, not that the tile broke.
constexpr int32_t npc_class_surface_creature = 1;
constexpr int32_t object_class_torch_left = object_class_standing_torch;  // hangs on the tile to its right
constexpr int32_t object_class_torch_right = object_class_wall_torch;     // hangs on the tile to its left
constexpr int32_t item_class_quartz = item_class_currency_718;
constexpr int32_t item_class_quest_94 = item_class_misc_94;
// While this flag is set, take_dug_item sends dug items that are not blocks straight to the
// inventory, not just quartz.
constexpr uint32_t survival_flag_quartz = 0x01000000u;
constexpr uint32_t survival_flag_exp_half = 0x8000u;
constexpr uint32_t survival_flag_exp_quarter = 0x4000u;
constexpr int32_t surface_rows = zone_height;  // rows the grass and flesh conversions search

// Monsters clinging to a broken tile: above, left, right, below.
constexpr ivector2d clinging_neighbours[4] = {{0, -1}, {-1, 0}, {1, 0}, {0, 1}};
// Area dig: a disc of radius 2 without its corners, row by row from the top.
constexpr ivector2d area_dig_cells[21] = {{-1, -2}, {0, -2}, {1, -2}, {-2, -1}, {-1, -1}, {0, -1}, {1, -1},
                                          {2, -1},  {-2, 0}, {-1, 0}, {0, 0},   {1, 0},   {2, 0},  {-2, 1},
                                          {-1, 1},  {0, 1},  {1, 1},  {2, 1},   {-1, 2},  {0, 2},  {1, 2}};
// Small area dig: the 3 x 3 block, row by row from the top.
constexpr ivector2d small_area_dig_cells[9] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                               {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
// The falling animation of a pet: one frame (7), looping.
constexpr anim_data pet_fall_anim = {anim_flag_loop, 1, 100, {7}, {0.0f, 0.0f}};

bool carries_prop(const dungeon_location &loc) { return loc.prop > 0; }

vector2d tile_centre(int32_t x, int32_t y) { return vector2d{(float)x + 0.5f, (float)y + 0.5f}; }

// Map colour of a tile id in full, half or quarter intensity (0..2); 0 for an id the loaded
// table does not hold. Row 0 (the empty tile) is a row of its own.
uint32_t tile_map_colour(int32_t tile_id, int intensity) {
  if (tile_id < 0 || tile_id >= num_rlg_tiles || tile_id >= num_tile_definitions || !tile_definitions) return 0;
  const tile_definition_data &row = tile_definitions[tile_id];
  return intensity == 0 ? row.map_color : intensity == 1 ? row.map_color_half : row.map_color_quarter;
}

// The digging experience of the current client's player for breaking a tile of base hit points.
void player_gain_digging_survival_exp(int32_t base) {
  if (!KVT_ASSERT_TEXT(game_globals.client, "game_globals.client")) return;
  if (!KVT_ASSERT_TEXT(player_get_unit() != nullptr, "player")) return;
  const float rank = (float)player_get_survival_rank();
  // The gain shrinks with rank and is rounded to the nearest whole number: base 120 gives 10 at
  // rank 0 and 6 at rank 25. From rank 100 on the factor is zero or negative, and the minimum of 1
  // below applies.
  int32_t exp = (int32_t)floorf((float)base / 12.0f * (1.0f - 2.0f * rank / (100.0f + rank)) + 0.5f);
  if (exp < 1) exp = 1;
  const uint32_t flags = player_get_survival_flags(0);
  // The two bonuses do not add up, the half wins: 10 becomes 15 with it, 12 with the quarter, and
  // 1 stays 1 with either.
  if (flags & survival_flag_exp_half)
    exp += exp / 2;
  else if (flags & survival_flag_exp_quarter)
    exp += exp / 4;
  player_gain_survival_exp(exp);
}

// Damage of one dig: min + draw mod the range (no draw for an empty range), raised by bonus / 20.
int32_t dig_damage(int32_t min_damage, int32_t max_damage, int32_t bonus) {
  // Computed in 64 bits so that the difference of two extreme limits cannot overflow.
  const int64_t span = (int64_t)max_damage - min_damage + 1;
  int64_t r = min_damage;
  // With limits 10 and 14 the span is 5 and the result 10..14. A maximum one below the minimum
  // gives span 0, which must not reach the remainder.
  if (span != 0) r += KVT_RAND() % span;
  // The bonus is cut to whole points: 12 with bonus 5 gains 60 / 20 = 3, while 3 with bonus 5
  // gains nothing.
  return (int32_t)(r + r * bonus / 20);
}

// Walks a tile's unit list, taking each successor first (the action may unlink the unit).
template <typename F>
void for_each_unit_on(uint32_t world_id, int32_t x, int32_t y, F action) {
  dungeon_location *loc = dungeon_tile(world_id, x, y);
  if (!loc) return;
  for (unit *u = loc->unit_list, *next = nullptr; u; u = next) {
    // The action may unlink its own unit, but must leave the successor alone, since the walk
    // continues from it.
    next = u->dungeon_next;
    action(u);
  }
}

// The surface conversion shared by grass and flesh: `from` open to the sky becomes `to` with a
// prop above it, and `to` further down the column goes back to `from`.
struct surface_conversion {
  int32_t from;
  // Flag that is set on the tile above a converted foreground tile.
  uint32_t prop_bit;
  bool to_is_grass;  // the tiles turned back are any grass kind (else exactly `to`)
};

bool column_open_above(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  // Rows 0 and 1 are not looked at; for y of 2 or less the loop does not run and the column counts
  // as open.
  for (int32_t r = y - 1; r >= 2; r--)
    if (tile_id_is_block(dungeon_tile(world_id, x, r)->tile[layer])) return false;
  return true;
}

void convert_surface(uint32_t world_id, int32_t x, int32_t y, int32_t layer, const surface_conversion &c, int32_t to) {
  if (!KVT_ASSERT(world_id < num_worlds) || !world_list) return;
  // The farthest layer has no surface to convert, so just foreground and back pass.
  if (y < 0 || y > surface_rows || layer < 0 || layer >= tile_layer_farback) return;
  dungeon_location *loc = dungeon_tile(world_id, x, y);
  if (loc->tile[layer] != c.from) return;
  if (!column_open_above(world_id, x, y, layer)) return;
  for (int32_t side = -1; side <= 1; side += 2)
    if (y - dungeon_get_column_ground(world_id, x + side, layer) > 3) return;
  loc->tile[layer] = to;
  dungeon_set_mapped(world_id, x, y, true);
  // The draw comes last in the condition, so a back layer conversion takes nothing from the random
  // sequence.
  if (y >= 1 && layer == tile_layer_fore && KVT_RAND() % 100 <= grass_prop_chance)
    dungeon_tile(world_id, x, y - 1)->flags |= c.prop_bit;
  // An old surface further down is now covered, so it reverts. The search runs on to row 319
  // instead of stopping at the first match, as a column can hold several.
  for (int32_t r = y + 1; r < surface_rows; r++) {
    dungeon_location *below = dungeon_tile(world_id, x, r);
    const bool turned = c.to_is_grass ? tile_is_grass(below->tile[layer]) : below->tile[layer] == to;
    if (!turned) continue;
    below->tile[layer] = c.from;
    if (r - 1 >= 0) dungeon_remove_props(world_id, x, r - 1);
    // Forced, because these tiles may already be on the map in their old colour.
    dungeon_set_mapped(world_id, x, r, true);
  }
}

void ambient_fall(unit *pet, bool hard) {
  if (!hard || (pet->flags & unit_flag_airborne)) return;
  pet->unwrapped_position = vector2d{0.0f, 0.01f};
  // The collision runs with a y value of just 0.01; the fall animation starts only if that leaves
  // the pet airborne.
  collision_result cr{};
  dungeon_box_collide_unit(pet, &cr, 0);
  if (pet->flags & unit_flag_airborne) unit_set_animation(pet, &pet_fall_anim);
}

// Everything a tile breaking in a layer sets off before its drop: occlusion, dirt borders and
// the surface conversion of the tile below.
void after_break_surroundings(uint32_t world_id, int32_t x, int32_t y, int32_t layer, int32_t broken) {
  if (layer == tile_layer_farback) return;
  if (layer == tile_layer_back) dungeon_calc_surrounding_ao(world_id, x, y, tile_layer_back);
  if (layer == tile_layer_fore) {
    // Broken dirt changes the dirt borders of its neighbours; other tiles need just the occlusion
    // update.
    if (broken == tile_dirt) dungeon_calc_surrounding_dirt(world_id, x, y);
    dungeon_calc_surrounding_ao(world_id, x, y, tile_layer_fore);
  }
  const dungeon_location *below = dungeon_tile(world_id, x, y + 1);
  // The bottom row has no tile below it.
  if (!below) return;
  // At most one of these two conversions acts, since dirt turns into grass, which is not deep
  // flesh.
  if (below->tile[layer] == tile_dirt) check_dirt_to_grass(world_id, x, y + 1, layer);
  if (below->tile[layer] == tile_flesh_deep) check_corruption_top(world_id, x, y + 1, layer);
}

void break_drop(uint32_t world_id, int32_t x, int32_t y, dungeon_location &loc, int32_t broken, int32_t chance,
                int32_t collect) {
  // A prop forces a real item drop whatever the collect mode.
  if (collect == collect_world || carries_prop(loc)) {
    dungeon_spawn_block_item(world_id, x, y, broken, false);
    // Only props can drop twice: a chance of 25 succeeds on draws 0..24. Without a prop no random
    // number is drawn.
    if (carries_prop(loc) && KVT_RAND() % 100 < chance) dungeon_spawn_block_item(world_id, x, y, broken, true);
    // Cleared after both drops, since dungeon_spawn_block_item reads the prop from the tile to
    // choose the item.
    loc.prop = 0;
    return;
  }
  // Modes other than world and block give nothing for a plain tile; the effect below is shown
  // either way.
  if (collect == collect_block) player_add_to_block_inventory(broken, 1, 1);
  const vector2d centre = tile_centre(x, y);
  no_block_effect(world_id, &centre, tile_map_colour(broken, 0));
}

void release_clinging_units(uint32_t world_id, int32_t x, int32_t y) {
  if (y != irlg_height - 1) {
    // A torch hangs on one side only, so each neighbour is searched for the one class that was
    // fixed to the broken tile.
    for_each_unit_on(world_id, x - 1, y, [](unit *u) {
      if (u->unit_type == unit_type_object && u->unit_class == object_class_torch_left) object_wall_torch_fall(u);
    });
    for_each_unit_on(world_id, x + 1, y, [](unit *u) {
      if (u->unit_type == unit_type_object && u->unit_class == object_class_torch_right) object_wall_torch_fall(u);
    });
  }
  for (const ivector2d &n : clinging_neighbours)
    for_each_unit_on(world_id, x + n.x, y + n.y, [&n](unit *u) {
      // The negated offset points from the monster back to the gap: one above, at (0, -1), gets
      // (0, 1).
      if (u->unit_type == unit_type_monster) monster_wall_fall(u, -n.x, -n.y);
    });
}

}  // namespace

// ---- the single-tile dig ------------------------------------------------------------------------

bool dungeon_dig(uint32_t world_id, int32_t x, int32_t y, int32_t min_damage, int32_t max_damage, int32_t bonus,
                 int32_t double_drop_chance, bool survival_exp, int32_t collect, bool dig_flesh, int32_t layer) {
  if (!dungeon_world_ok(world_id)) return false;
  if (y < 0 || y >= irlg_height) return false;
  if (!KVT_ASSERT(layer >= 0 && layer < num_tile_layers)) return false;
  dungeon_location &loc = *dungeon_tile(world_id, x, y);
  // dig_flesh lifts the refusal for flesh tiles only; vendor tiles stay refused.
  const uint32_t refused = dbits_vendor | (dig_flesh ? 0u : dbits_flesh_tile);
  // Negative maximum hit points mark a layer that cannot be dug. The result is true, so callers
  // treat the strike as handled.
  if ((loc.flags & refused) || loc.max_hp[layer] < 0) {
    if (collect == collect_world) channel_play(sound_ui_refuse, 1.0f);
    return true;
  }
  // A generator code left in a layer is no tile: nothing to strike, nothing in front.
  if (!tile_id_is_block(loc.tile[layer])) return false;
  // A layer can be struck only when the one directly in front is open: back needs an empty
  // foreground, farback an empty back.
  if (layer > 0 && tile_id_is_block(loc.tile[layer - 1])) return false;
  const int32_t damage = dig_damage(min_damage, max_damage, bonus);
  // The id is kept here because the tile is zeroed before the drop and the surroundings need it.
  const int32_t broken = loc.tile[layer];
  const tile_definition_data *row = tile_definition_get(broken);
  const uint32_t sound = carries_prop(loc) ? sound_dig_prop : row ? (uint32_t)row->dig_sound : invalid_id;
  channel_play_at_position(sound, (int32_t)world_id, (float)x + 0.5f, (float)y + 0.5f);
  loc.hp[layer] -= damage;
  // Damage stays on the tile, so several weak digs add up to a break.
  if (loc.hp[layer] > 0) return true;

  // Must come before the next line, which zeroes the maximum hit points the experience is based
  // on.
  if (survival_exp) player_gain_digging_survival_exp(loc.max_hp[layer]);
  loc.hp[layer] = loc.max_hp[layer] = loc.tile[layer] = 0;
  loc.flags &= ~dbits_collide;
  // Runs on the emptied tile, since the surface conversion below it requires an open column above.
  after_break_surroundings(world_id, x, y, layer, broken);
  break_drop(world_id, x, y, loc, broken, double_drop_chance, collect);
  if (layer == tile_layer_fore) {
    dungeon_remove_props(world_id, x, y - 1);
    // A hard fall moves monsters and pets too; the soft one for the back layer reaches just items
    // and objects.
    dungeon_drop_units(world_id, x, y - 1, true);
    release_clinging_units(world_id, x, y);
  } else if (layer == tile_layer_back) {
    dungeon_drop_units(world_id, x, y - 1, false);
  }
  // Forced, because a tile that was already mapped would otherwise keep its old colour.
  dungeon_set_mapped(world_id, x, y, true);
  const vector2d centre = tile_centre(x, y);
  block_explode(world_id, &centre);
  return true;
}

// ---- drops --------------------------------------------------------------------------------------

// The item class a broken tile drops: its prop's item while it carries one, else its row's.
static int32_t block_drop_class(const dungeon_location &loc, int32_t rlg_tile) {
  if (carries_prop(loc)) {
    const prop_definition_data *prop = prop_definition_get(loc.prop);
    // The prop's item is final even when it is -1; the tile's own item is used only if the prop
    // has no definition.
    if (prop) return prop->dig_item;
  }
  const tile_definition_data *row = tile_definition_get(rlg_tile);
  return row ? row->item : -1;
}

// Takes a dug item straight into the player's inventory; false when it must be dropped instead.
static bool take_dug_item(uint32_t item_id, int32_t item_class) {
  // Block items are left to be placed in the world even when the flag is set.
  if (item_class_is_block(item_class) || !(player_get_survival_flags(0) & survival_flag_quartz)) return false;
  if (item_class == item_class_quartz) {
    // Quartz has its own pickup path and skips the check for inventory space.
    item_quartz_pickup(unit_from_id(item_id));
    return true;
  }
  // Space is tested first, so the item is not offered to a full inventory; on false the caller
  // places it in the world.
  if (!player_has_inventory_space(item_class, 1) || !player_add_inventory_item(item_id, false, false)) return false;
  item_reveal_recipe_group(item_class);
  if (item_class == item_class_quest_94) quest_check_item_pickup(item_class_quest_94);
  return true;
}

static void show_bonus_number(uint32_t world_id, vector2d position) {
  // Both draws are taken in separate statements because C++ leaves the order of evaluation inside
  // a call's argument list open.
  const int32_t d_x = KVT_RAND();
  const int32_t d_life = KVT_RAND();
  // Spreads the number up to half a tile to either side: a draw of 2500 gives 0.25 - 0.5 = -0.25.
  const float x = position.x + (float)(d_x % 10000) / 10000.0f - 0.5f;
  const float scale = config.damage_numbers == 1 ? 0.5f : 1.0f;
  floating_damage_number_add(world_id, x, position.y, scale, floating_damage_number_get_color(floating_number_bonus),
                             60 + d_life % 30, floating_number_bonus, 0);
}

void dungeon_spawn_block_item(uint32_t world_id, int32_t x, int32_t y, int32_t rlg_tile, bool bonus) {
  if (!dungeon_world_ok(world_id)) return;
  if (!KVT_ASSERT(rlg_tile >= 0)) return;
  if (!KVT_ASSERT(rlg_tile < num_rlg_tiles)) return;
  const dungeon_location *loc = dungeon_tile(world_id, x, y);
  if (!loc) return;
  const float bottom = (float)y + 1.0f;
  // Sits just inside the tile's lower edge: y = 10 gives 10.9999, which still floors to row 10.
  const vector2d position{(float)x + 0.5f, bottom - 0.0001f};
  const int32_t item_class = block_drop_class(*loc, rlg_tile);
  // A tile without an item still shows the break effect in its map colour.
  if (item_class == -1) {
    no_block_effect(world_id, &position, tile_map_colour(rlg_tile, 0));
    return;
  }
  const int32_t item_level = item_get_drop_ilevel(world_id, y);  // draws before the rank is read
  const uint32_t item_id = item_create(world_id, item_class, item_level, player_get_survival_rank(), -1);
  if (item_id == invalid_id) return;
  if (!take_dug_item(item_id, item_class)) item_place_in_dungeon(item_id, &position, false);
  // The number appears only when the drop happens in the world the player is in.
  if (bonus && world_id == player_get_world_id()) show_bonus_number(world_id, position);
}

// ---- falling units ------------------------------------------------------------------------------

void unit_fall(unit *u, bool hard) {
  if (!KVT_ASSERT(u)) return;
  switch (u->unit_type) {
    case unit_type_monster:
      // Monsters ignore a soft fall, while items and objects receive the flag and decide for
      // themselves.
      if (hard) monster_fall(u);
      break;
    case unit_type_item:
      item_fall(u, hard);
      break;
    case unit_type_object:
      object_fall(u, hard);
      break;
    case unit_type_ambient:
      ambient_fall(u, hard);
      break;
    // Other unit types, such as NPCs, are not made to fall by this path.
    default:
      break;
  }
}

void dungeon_drop_units(uint32_t world_id, int32_t x, int32_t y, bool hard) {
  if (!dungeon_world_ok(world_id)) return;
  // The last row is excluded because the row below is read as support.
  if (y < 0 || y >= irlg_height - 1) return;
  for (int32_t dx = -1; dx <= 1; dx++) {
    // Neighbouring columns are checked too, and one that still has a foreground block beneath it
    // keeps its units.
    if (tile_id_is_block(dungeon_tile(world_id, x + dx, y + 1)->tile[tile_layer_fore])) continue;
    for_each_unit_on(world_id, x + dx, y, [hard](unit *u) { unit_fall(u, hard); });
  }
}

void dungeon_remove_props(uint32_t world_id, int32_t x, int32_t y) {
  if (!dungeon_world_ok(world_id)) return;
  dungeon_location *loc = dungeon_tile(world_id, x, y);
  if (!loc) return;
  loc->flags &= ~dbits_props;
  for_each_unit_on(world_id, x, y, [](unit *u) {
    // Surface creatures live on the props, so they go with them.
    if (u->unit_type == unit_type_npc && u->unit_class == npc_class_surface_creature) npc_delete(u->id);
  });
}

// ---- surface conversions ------------------------------------------------------------------------

int32_t get_season_grass(int32_t season) {
  constexpr int32_t season_grass[4] = {68, 69, 2, 70};
  // A season outside 0..3 falls back to the grass of season 0.
  return season >= 0 && season < 4 ? season_grass[season] : season_grass[0];
}

void dungeon_replace_season_grass(int32_t old_season) {
  if (!dungeon_world_ok(world_main)) return;
  // current_season must already hold the new season when this is called, or old and new grass are
  // the same.
  const int32_t old_grass = get_season_grass(old_season), new_grass = get_season_grass(current_season);
  for (int32_t y = 2; y < surface_rows; y++)
    for (dungeon_location &loc : world_list[world_main].dungeon[y])
      for (int32_t layer = tile_layer_fore; layer <= tile_layer_back; layer++)
        if (loc.tile[layer] == old_grass) loc.tile[layer] = new_grass;
}

void check_dirt_to_grass(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  // The last field makes grass of whatever season further down the column turn back to dirt, not
  // just the current kind.
  const surface_conversion grass{tile_dirt, dbits_grass_prop, true};
  convert_surface(world_id, x, y, layer, grass, get_season_grass(current_season));
}

void check_corruption_top(uint32_t world_id, int32_t x, int32_t y, int32_t layer) {
  const surface_conversion flesh{tile_flesh_deep, dbits_flesh_prop, false};
  convert_surface(world_id, x, y, layer, flesh, tile_flesh_top);
}

// ---- the map ------------------------------------------------------------------------------------

void dungeon_set_mapped(uint32_t world_id, int32_t x, int32_t y, bool force) {
  if (!dungeon_world_ok(world_id)) return;
  if (!KVT_ASSERT_TEXT(y >= 0, "dy >= 0")) return;
  if (!KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height")) return;
  dungeon_location &loc = *dungeon_tile(world_id, x, y);
  // Checked before force, so a map icon is not painted over even by a forced update.
  if (loc.flags & dbits_map_icon) return;
  // Without force a tile needs some light in the low eight bits and must not be mapped yet, so
  // each is plotted once as it is seen.
  if (!force && ((loc.light & 0xFFu) == 0 || (loc.flags & dbits_mapped))) return;
  uint32_t colour;
  // The nearest visible thing gives the colour: prop, then foreground in full, back in half, and
  // farback in quarter intensity.
  const prop_definition_data *prop = carries_prop(loc) ? world_prop_row(loc.prop) : nullptr;
  if (prop)
    colour = prop->map_color;
  else if (tile_id_is_block(loc.tile[tile_layer_fore]))
    colour = tile_map_colour(loc.tile[tile_layer_fore], 0);
  else if (tile_id_is_block(loc.tile[tile_layer_back]))
    colour = tile_map_colour(loc.tile[tile_layer_back], 1);
  else
    colour = tile_map_colour(loc.tile[tile_layer_farback], 2);
  // The flag is set only when the plot succeeded, so a failed one can be tried again later.
  if (ui_map_plot(world_id, x & (irlg_width - 1), y, colour)) loc.flags |= dbits_mapped;
}

// ---- area digs and tilling ----------------------------------------------------------------------

bool dungeon_aoe_dig(uint32_t world_id, int32_t cx, int32_t cy, const unit_stats *stats, int32_t, int32_t collect) {
  if (!KVT_ASSERT(world_id < num_worlds)) return false;
  if (!KVT_ASSERT(stats)) return false;
  if (!KVT_ASSERT_TEXT(cy >= 0, "center_y >= 0")) return false;
  if (!KVT_ASSERT_TEXT(cy < irlg_height, "center_y < irlg_height")) return false;
  for (const ivector2d &c : area_dig_cells) {
    // The mask wraps columns in both directions, -1 becoming the last one; rows do not wrap and
    // are skipped outside the grid.
    const int32_t x = (cx + c.x) & (irlg_width - 1), y = cy + c.y;
    if (y < 0 || y >= irlg_height) continue;
    // Attack power takes the place of the dig bonus. Area digs give no digging experience, no
    // double drops and do not break flesh.
    if (!dungeon_dig(world_id, x, y, stats->min_damage, stats->max_damage, stats->attack_power, 0, false, collect,
                     false, tile_layer_fore))
      continue;
    const vector2d centre = tile_centre(x, y);
    bullet_explode(world_id, &centre, 8, 0xFFFFFFFFu, 0xFF404040u);
  }
  return true;
}

bool dungeon_small_aoe_dig(uint32_t world_id, int32_t cx, int32_t cy, const unit_stats *stats, int32_t, int32_t,
                           int32_t, int32_t *count) {
  if (!KVT_ASSERT(world_id < num_worlds)) return false;
  if (!KVT_ASSERT(stats)) return false;
  if (!KVT_ASSERT_TEXT(cx >= 0, "center_x >= 0")) return false;
  if (!KVT_ASSERT_TEXT(cx < irlg_width, "center_x < irlg_width")) return false;
  if (!KVT_ASSERT_TEXT(cy >= 0, "center_y >= 0")) return false;
  if (!KVT_ASSERT_TEXT(cy < irlg_height, "center_y < irlg_height")) return false;
  int32_t struck = 0;
  for (const ivector2d &c : small_area_dig_cells) {
    const int32_t x = (cx + c.x) & (irlg_width - 1), y = cy + c.y;
    if (y < 0 || y >= irlg_height) continue;
    // Uses block collection, so plain tiles go to the block inventory instead of falling as items.
    if (!dungeon_dig(world_id, x, y, stats->min_damage, stats->max_damage, stats->attack_power, 0, false, collect_block,
                     false, tile_layer_fore))
      continue;
    const vector2d centre = tile_centre(x, y);
    bullet_explode(world_id, &centre, 8, 0xFFFFFFFFu, 0xFF404040u);
    // Counts handled strikes, including refused tiles and ones that still have hit points left,
    // not broken tiles.
    struck++;
  }
  if (count) *count = struck;
  return true;
}

// Whether the foreground f of tile (x, y) may be tilled.
static bool tillable(uint32_t world_id, int32_t x, int32_t y, int32_t f) {
  // Grass is accepted without looking at the tile above, while dirt needs an open one.
  if (tile_is_grass(f)) return true;
  const tile_definition_data *row = world_tile_row(f);
  return row && row->is_dirt && !tile_id_is_block(dungeon_get_foreground_tile(world_id, x, y - 1));
}

static void till_screen_shake(uint32_t world_id) {
  // The shake is meant for a player who is there to see it, so tilling in another world does not
  // trigger it.
  if (!config.screen_shake || world_id != player_get_world_id()) return;
  screen_shake(0.02f, 6, 0.02f / 6.0f);
}

bool dungeon_till(uint32_t world_id, int32_t x, int32_t y) {
  if (!dungeon_world_ok(world_id)) return false;
  // Row 0 is refused because the tilled object stands in the row above.
  if (!KVT_ASSERT_TEXT(y >= 1, "dy >= 1")) return false;
  if (!KVT_ASSERT_TEXT(y < irlg_height, "dy < irlg_height")) return false;
  dungeon_location &loc = *dungeon_tile(world_id, x, y);
  const int32_t f = loc.tile[tile_layer_fore];
  if (!tillable(world_id, x, y, f)) return false;
  // Grass turns into plain dirt; other dirt kinds keep their id but get plain dirt's hit points
  // below.
  if (tile_is_grass(f)) loc.tile[tile_layer_fore] = tile_dirt;
  const tile_definition_data *dirt = tile_definition_get(tile_dirt);
  int32_t h = dirt ? dirt->hp : 0;
  // Game style 1 halves the hit points: 30 becomes 15. The lower bound of 2 keeps 1 from being
  // halved to 0.
  if (h >= 2 && game_style == 1) h /= 2;
  loc.max_hp[tile_layer_fore] = loc.hp[tile_layer_fore] = h;
  // Clears the row above before the tilled object is put there.
  dungeon_remove_props(world_id, x, y - 1);
  // Just above the tilled tile's top edge: y = 50 gives 49.9999, so the object belongs to row 49.
  const vector2d stand{(float)x + 0.5f, (float)y - 0.0001f};
  object_create(world_id, &stand, object_class_tilled, 0);
  const vector2d above{(float)x + 0.5f, (float)y - 0.5f};
  block_explode(world_id, &above);
  till_screen_shake(world_id);
  channel_play(sound_till, 1.0f);
  return true;
}
