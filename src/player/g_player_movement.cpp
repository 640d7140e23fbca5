// The class skills that move the player: the two translocations (a jump to the cursor, plain and
// with a skill tree), the dash towards the cursor with its finish and the paladin's landing, and
// the two whirlwind starts. The running dash and whirlwind are carried on by the player step.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "game/g_story.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_ancient.h"
#include "monsters/g_monsters_familiar.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_death.h"
#include "player/g_player_forms.h"
#include "player/g_player_move.h"
#include "player/g_player_quests.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/player_defs.h"
#include "player/player_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_messages.h"
#include "units/g_buffdebuff.h"
#include "units/g_game_globals.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_select.h"

namespace {

// Landing places tried around the aimed tile, in order; the last four only with a controller.
constexpr int32_t landing_offsets[][2] = {{0, 0},  {0, -1}, {0, 1},  {-1, 0}, {1, 0},  {-1, -1}, {1, -1},
                                          {-1, 1}, {1, 1},  {0, -2}, {0, 2},  {-2, 0}, {2, 0}};
constexpr int32_t num_landing_mouse = 9;
constexpr int32_t num_landing_controller = 13;
constexpr float last_row_y = 1951.9999f;
// Keeps the feet a hair above the lower edge of a tile, so that rounding down still gives that
// tile's row.
constexpr float above_edge = 0.0001f;

constexpr uint32_t dash_flags = 0x9008000;
constexpr uint32_t monster_flag_unaffected = 0x100000;
constexpr uint32_t wizard_flag_translocate_storm = 0x800000;
constexpr int32_t class_fire_tree = 268;
constexpr int32_t class_firestorm = 655;
constexpr int32_t deepest_row_limit = 1919;
constexpr uint32_t achievement_zone_5 = 10;
constexpr int32_t action_whirlwind = 14;

// Translocation tree nodes.
constexpr int32_t node_buff_a = 1, node_buff_b = 2, node_clear_storm = 4, node_heal = 5, node_push = 6;
constexpr int32_t node_storm_before = 7, node_storm_after = 8, node_lengthen = 9;
constexpr int32_t familiar_node_aoe = 5;
constexpr int32_t whirlwind_node_rate = 6;
constexpr int32_t buff_translocate_a = 128, buff_translocate_b = 129, buff_last_lengthened = 132;
constexpr int32_t buff_familiar = 94, buff_dash_daze = 86, buff_t_whirlwind = 87, buff_whirlwind = 153;
constexpr int32_t lengthen_steps = 180;

constexpr int32_t emitter_leave = 40, emitter_arrive = 23, emitter_dash = 30, emitter_whirlwind = 31;
constexpr int32_t sound_translocate = sound_dig_ore, sound_dash = sound_fireworks;
constexpr int32_t message_wrong_weapon = 3850;

// __LINE__ is the line of this helper and not of its caller, so each draw through it names the
// same place to the generator.
int draw() { return KVT_rand_at("g_player_movement", __LINE__); }

// Fetches the current client's player and its pcd. The callers pass uninitialised pointers, so
// both may be used only after a true result.
bool current(unit **player, pcd_data **pcd) {
  if (!KVT_ASSERT(game_globals.client)) return false;
  *player = player_get_unit();
  if (!KVT_ASSERT(*player)) return false;
  *pcd = player_get_pcd(*player);
  return KVT_ASSERT(*pcd);
}

// position.y is at the feet and y grows downward, so the centre lies half a height above it.
vector2d centre_of(const unit *u) { return vector2d{u->position.x, u->position.y - u->height / 2.0f}; }

// The current client's cursor in the world, its row kept inside the world.
vector2d cursor_in_world() {
  const uint32_t c = game_globals.client->client_id;
  vector3d w{};
  vro_view_to_world(c, cursor_get_position(c), &w);
  vector2d p{w.x, w.y};
  // Written as a negated comparison so that a row that is not a number also ends up as 0. The
  // column is passed on as it came.
  if (!(p.y >= 0.0f)) p.y = 0.0f;
  if (p.y > last_row_y) p.y = last_row_y;
  return p;
}

// The first landing place around the base point where the player's box meets no solid tile.
bool find_landing(const unit *player, vector2d base, vector2d *target) {
  const int32_t n = controller_is_active() ? num_landing_controller : num_landing_mouse;
  for (int32_t i = 0; i < n; i++) {
    const vector2d at{base.x + (float)landing_offsets[i][0], base.y + (float)landing_offsets[i][1]};
    // target is written only on success. The offsets are whole tiles, so each place tried keeps
    // the base point's position within its tile.
    if (dungeon_test_box_area(player->world_id, &at, player->width, player->height, dbits_collide) ==
        boxcollide_hit_none) {
      *target = at;
      return true;
    }
  }
  return false;
}

// Puts the middle of the body at the cursor and then lowers the feet to just above the bottom edge
// of their tile. With a height of 2.65 and the cursor at 50.2, the feet would be at 51.525 and end
// at 51.9999.
float base_row(const unit *player, float cursor_y) {
  return std::trunc(cursor_y + player->height / 2.0f) + 1.0f - above_edge;
}

bool aim_translocation(unit *player, vector2d *target) {
  const vector2d cursor = cursor_in_world();
  if (!player_can_ancient_item(player)) return false;
  // The column snaps to the middle of its tile, so a cursor at 12.8 aims at 12.5. player_dash
  // shares the row rule but keeps the cursor's exact x.
  const vector2d base{std::trunc(cursor.x) + 0.5f, base_row(player, cursor.y)};
  return find_landing(player, base, target);
}

// Each active buff 128..132 that stacks by extending runs 180 steps longer (to its cap).
void lengthen_translocate_buffs(unit *player) {
  uint32_t capacity = 0;
  buffdebuff_data *table = player_get_buff_debuff_table(player, &capacity);
  if (!table) return;
  for (int32_t type = buff_translocate_a; type <= buff_last_lengthened; type++) {
    const uint32_t index = unit_find_buffdebuff_type(player, type);
    if (index == invalid_id || !KVT_ASSERT(index < capacity)) continue;
    const buffdebuff_definition_data *def = buffdebuff_definitions[type];
    if (!def || def->stack_rule != bd_stack_extend) continue;
    buffdebuff_data &entry = table[index];
    if (entry.duration <= 0) continue;  // an endless entry stays endless
    int32_t d = entry.duration + lengthen_steps;
    // A maximum of -1 means no cap. Otherwise 100 steps left with a maximum of 200 become 280 and
    // are cut back to 200.
    if (def->max_duration != -1 && d > def->max_duration) d = def->max_duration;
    entry.duration = d;
  }
}

// Applies the tree's nodes once the player stands at the new place, so whatever reads the position
// here works from the landing. Each node acts only with at least one point in it, and its value
// scales the chance or the strength.
void after_jump_tree(unit *player, pcd_data *pcd, uint32_t item_id, const uint8_t *tree) {
  if (tree[node_buff_a] > 0) unit_buffdebuff_add(player, buff_translocate_a, 0, item_id);
  if (tree[node_buff_b] > 0) unit_buffdebuff_add(player, buff_translocate_b, 0, item_id);
  if (pcd->monster_pet_ids[0] != invalid_id) {
    const uint8_t *familiar_tree = unit_find_buffdebuff_ancient_tree(player, buff_familiar);
    // A familiar is expected to come with the tree of buff 94; when that is absent only the
    // familiar's effect is skipped, and the nodes below still run.
    if (KVT_ASSERT_TEXT(familiar_tree, "familiar_tree") && familiar_tree[familiar_node_aoe] > 0)
      monster_familiar_start_aoe(pcd->monster_pet_ids[0], familiar_tree, tree);
  }
  // Two percent a point: with 3 points, the draws 0 to 5 out of 100 succeed.
  if (tree[node_clear_storm] > 0 && draw() % 100 < 2 * tree[node_clear_storm]) player_clear_ancient_cooldown(player);
  if (tree[node_heal] > 0 && kvt_rand() % 100 <= tree[node_heal]) {
    // With 3 points and an intelligence of 20 this heals 4 * 20 * 2 = 160; the line below raises
    // anything under 1 to 1.
    const int32_t amount = (tree[node_heal] + 1) * player->stats.intelligence * 2;
    player_heal_amount(amount < 1 ? 1 : amount);
  }
  if (tree[node_storm_after] > 0) player_t_translocate_trigger_firestorm(player, tree[node_storm_after] * 5);
  if (tree[node_lengthen] > 0 && draw() % 100 < 5 * tree[node_lengthen]) lengthen_translocate_buffs(player);
  if (tree[node_push] > 0) player_push_aoe(player);
}

// The plain translocation of a wizard with the storm trait fires the bar's first firestorm.
void after_jump_plain(unit *player, pcd_data *pcd) {
  if (!(player->stats.wizard_flags & wizard_flag_translocate_storm)) return;
  for (uint32_t id : pcd->ancient_bar) {
    if (id == invalid_id) continue;
    // An id that finds no item is passed over. The search ends at the first match, so the order of
    // the bar decides which firestorm is fired.
    unit *item = item_from_id(id);
    if (!KVT_ASSERT(item)) continue;
    if (item->unit_class != class_firestorm) continue;
    do_firestorm_opus(player, item->stats.rank, player->stats.intelligence / 2);
    return;
  }
}

// The jump itself, once a landing place is found; tree is null for the plain kind.
bool translocate_to(unit *player, pcd_data *pcd, vector2d target, uint32_t item_id, const uint8_t *tree) {
  // Has to be read before the warp, which changes the position that the zone test below compares
  // against.
  const int32_t zone_before = player_zone_of_row((int32_t)std::floor(player->position.y));
  // The leaving effect is given a point in the world because the player is about to go elsewhere;
  // the arriving one below is given an offset from the feet.
  emitter_create(player->id, emitter_leave, centre_of(player), 10);
  channel_play(sound_translocate, 1.0f);
  // The firestorm is centred on where the player stands at the time of the call, so this node
  // fires at the place being left, while node_storm_after, run from after_jump_tree, fires at the
  // landing.
  if (tree && tree[node_storm_before] > 0) player_t_translocate_trigger_firestorm(player, tree[node_storm_before] * 5);
  dungeon_clear_nightvision(game_globals.client->client_id);
  dungeon_warp_unit(player, &target);
  if (tree)
    after_jump_tree(player, pcd, item_id, tree);
  else
    after_jump_plain(player, pcd);
  emitter_create(player->id, emitter_arrive, vector2d{0.0f, -player->height / 2.0f}, 10);
  const int32_t row = (int32_t)std::floor(player->position.y);
  const int32_t zone = player_zone_of_row(row);
  // player_move only compares rows within its own step and would miss a zone crossed by a warp
  // between two steps, so the quest and the achievement are handled here as well.
  if (zone != zone_before) {
    quest_check_zone_reached(player, zone);
    if (zone == 5) player_complete_achievement(player, achievement_zone_5);
  }
  if (player->world_id == world_main && pcd->deepest_row < row && pcd->deepest_row <= deepest_row_limit)
    pcd->deepest_row = row;
  return true;
}

// Buff 86 to every enemy on the 5 x 5 tiles around the player's centre.
void daze_around(unit *player) {
  const int32_t cx = (int32_t)std::floor(player->position.x);
  const int32_t cy = (int32_t)std::floor(player->position.y - player->height / 2.0f);
  // The world wraps sideways but not up and down: columns are masked, so -1 becomes the last
  // column, while rows outside the world are skipped. The mask works only while world_columns is a
  // power of two.
  for (int32_t y = cy - 2; y <= cy + 2; y++) {
    if (y < 0 || y >= world_rows) continue;
    for (int32_t x = cx - 2; x <= cx + 2; x++)
      for (unit *u = dungeon_get_unit_list(player->world_id, x & (world_columns - 1), y); u; u = u->dungeon_next)
        if ((u->flags & unit_flag_team_bad) && !(u->flags & monster_flag_unaffected))
          unit_buffdebuff_add(u, buff_dash_daze, 0, invalid_id);
  }
}

// A place for which dungeon_tile gives null counts as empty.
bool holds_fore_tile(uint32_t world_id, int32_t x, int32_t y) {
  const dungeon_location *tile = dungeon_tile(world_id, x, y);
  return tile && tile->tile[tile_layer_fore] != rlg_tile_empty;
}

// Shared by both whirlwinds; a null tree selects the plain one. Only the plain kind breaks the
// player's forms and reports a wrong weapon with a message and a sound, while the tree kind just
// returns false. Both need a melee weapon and are refused during a dash.
bool start_whirlwind(uint32_t item_id, const uint8_t *tree, int32_t rank) {
  unit *player;
  pcd_data *pcd;
  if (!current(&player, &pcd)) return false;
  if (!player_can_ancient_item(player)) return false;
  if (player->flags & unit_flag_dashing) return false;
  if (!tree) {
    player_break_shadows(player);
    player_break_wisp(player);
    player_break_bat(player);
  }
  int32_t reason = 0;
  const uint32_t held = player_check_sel_id(player, &reason);
  if (held == invalid_id) return false;
  if (!(item_id_get_weapon_type(held) & weapon_type_all_melee_mask)) {
    if (!tree) {
      ui_message_add_id(message_wrong_weapon, colour_red, 0);
      channel_play(sound_ui_refuse, 1.0f);
    }
    return false;
  }
  if (tree)
    unit_buffdebuff_add(player, buff_t_whirlwind, 0, item_id);
  else
    unit_buffdebuff_add(player, buff_whirlwind, rank, invalid_id);
  player->flags |= unit_flag_whirlwind;
  pcd->action_mode = action_whirlwind;
  pcd->whirlwind_angle = 0.0f;
  pcd->whirlwind_ticks = 0;
  // The sum is a percentage, with 4 for each node point in the tree kind. Nothing gives 60 / 12 =
  // 5, a sum of 50 gives 60 / 18 = 3.33 and so 3, and from 95 on the denominator stays at 23.4.
  const int32_t sum = tree ? 4 * tree[whirlwind_node_rate] + player->stats.rate_modifier : player->stats.rate_modifier;
  const float r = (float)sum / 100.0f;
  const float denominator = (r < 0.95f ? r : 0.95f) * 12.0f + 12.0f;
  int32_t rate = 2;
  // A rate cut of 100 percent or more leaves no speed to turn at: the slowest rate below.
  if (denominator > 0.0f) {
    const float v = 60.0f / denominator;
    // The tree kind rounds down and the plain kind to the nearest, so at the 95 percent limit 2.56
    // becomes 2 for the tree and 3 for the plain one.
    const float stored = tree ? std::floor(v) : std::floor(v + 0.5f);
    // The upper bound keeps the conversion to an integer in range when a strongly negative
    // modifier brings the denominator close to 0.
    rate = stored < 3.0f ? 2 : (stored > 1.0e6f ? 1000000 : (int32_t)stored);
  }
  pcd->whirlwind_rate = rate;
  emitter_create(player->id, emitter_whirlwind, vector2d{0.0f, -player->height / 2.0f}, 180);
  return true;
}

}  // namespace

// The landing place is settled first, so when none is free the call returns false before any
// effect, firestorm or buff is started.
bool player_t_translocate(uint32_t item_id, const uint8_t *tree) {
  unit *player;
  pcd_data *pcd;
  if (!current(&player, &pcd) || !KVT_ASSERT_TEXT(tree, "tree")) return false;
  vector2d target{};
  if (!aim_translocation(player, &target)) return false;
  return translocate_to(player, pcd, target, item_id, tree);
}

// The null tree sends translocate_to through after_jump_plain, which needs no item id.
bool player_translocate() {
  unit *player;
  pcd_data *pcd;
  if (!current(&player, &pcd)) return false;
  vector2d target{};
  if (!aim_translocation(player, &target)) return false;
  return translocate_to(player, pcd, target, invalid_id, nullptr);
}

// Finds the first item of class 268 on the bar and fires it with that item's own tree, scaled by
// percent; the translocation passes 5 for each node point. Without such an item nothing happens,
// and a matching item without a tree ends the search.
void player_t_translocate_trigger_firestorm(unit *player, int32_t percent) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  for (uint32_t id : pcd->ancient_bar) {
    if (id == invalid_id) continue;
    unit *item = item_from_id(id);
    if (!KVT_ASSERT(item)) continue;
    if (item->unit_class != class_fire_tree) continue;
    const uint8_t *tree = item_get_ancient_tree(item);
    if (!KVT_ASSERT_TEXT(tree, "firetree")) return;
    const vector2d centre = centre_of(player);
    do_t_firestorm_opus(player, &centre, id, tree, percent);
    return;
  }
}

bool player_dash(int32_t, int32_t kind) {
  unit *player;
  pcd_data *pcd;
  if (!current(&player, &pcd)) return false;
  if (!player_can_ancient_item(player)) return false;
  const vector2d cursor = cursor_in_world();
  vector2d target{};
  // Only the landing place is tested for room, not the way there.
  if (!find_landing(player, vector2d{cursor.x, base_row(player, cursor.y)}, &target)) return false;
  // Cleared here and again in player_finish_dash, so a long fall before the dash does not turn
  // into fall damage afterwards.
  pcd->terminal_fall_ticks = 0;
  pcd->dash_kind = kind;
  const vector2d d{target.x - player->position.x, target.y - player->position.y};
  const float squared = d.x * d.x + d.y * d.y;
  // An offset already of length 1 is taken as it is, without a square root. Otherwise the offset
  // is split into direction and length: (3, -4) becomes (0.6, -0.8) and 5. A length of almost
  // nothing gets a zero direction, which avoids dividing by zero.
  if (squared >= 0.9999f && squared <= 1.0001f) {
    pcd->dash_direction = d;
    pcd->dash_distance = 1.0f;
  } else {
    const float length = std::sqrt(squared);
    if (length <= 0.0001f) {
      pcd->dash_direction = vector2d{0.0f, 0.0f};
      pcd->dash_distance = 0.0f;
    } else {
      pcd->dash_direction = vector2d{d.x / length, d.y / length};
      pcd->dash_distance = length;
    }
  }
  player->flags |= dash_flags;
  player_set_animation_mode(player, 1);
  // The emitter gets the distance in whole tiles but at least 1: 5.7 gives 5, and a dash on the
  // spot gives 1.
  const int32_t whole = (int32_t)std::floor(pcd->dash_distance);
  emitter_create(player->id, emitter_dash, vector2d{0.0f, -player->height / 2.0f}, whole < 1 ? 1 : whole);
  channel_play(sound_dash, 1.0f);
  return true;
}

void player_finish_dash() {
  unit *player;
  pcd_data *pcd;
  if (!current(&player, &pcd)) return;
  if (pcd->dash_kind == 1)
    paladin_finish_dash(player);
  else
    daze_around(player);
  // Gravity starts again from rest after the dash, whatever vertical speed the player had before
  // it.
  player->facing.y = 0.0f;
  pcd->terminal_fall_ticks = 0;
}

// Tries one placement in each of the seven columns around the player, wrapping at the side of the
// world. The row below the feet decides whether a column is searched upward or downward, and a
// column where the search finds nothing within three rows is left out.
void paladin_finish_dash(unit *player) {
  if (!pcd_of(player)) return;
  const int32_t fx = (int32_t)std::floor(player->position.x), r = (int32_t)std::floor(player->position.y);
  const uint32_t w = player->world_id;
  for (int32_t column = fx - 3; column <= fx + 3; column++) {
    const int32_t x = column & (world_columns - 1);
    if (r + 1 >= 0 && r + 1 < world_rows && holds_fore_tile(w, x, r + 1)) {
      // Standing on ground: the top of that ground column, when open air lies within three rows.
      for (int32_t k = r; k >= r - 2; k--) {
        // Climbs from the feet row to the first open tile and uses the one below it. With r = 50,
        // tiles in rows 51 and 50 and none in 49, the place is row 50; if rows 50, 49 and 48 are
        // all filled, nothing is placed. A row outside the world counts as open.
        if (k >= 0 && k < world_rows && holds_fore_tile(w, x, k)) continue;
        dungeon_try_place_paladin(w, x, k + 1);
        break;
      }
    } else {
      // With no ground directly below the feet row, the first filled tile further down is used, so
      // a gap or a slope still gets its place as long as the ground is near.
      for (int32_t k = r + 1; k <= r + 3; k++) {
        if (!holds_fore_tile(w, x, k)) continue;
        dungeon_try_place_paladin(w, x, k);
        break;
      }
    }
  }
}

// The rank is passed as 0 because start_whirlwind uses it only for the buff of the plain kind;
// here the strength comes from the tree.
bool player_start_t_whirlwind(uint32_t item_id, const uint8_t *tree) {
  if (!KVT_ASSERT_TEXT(tree, "tree")) return false;
  return start_whirlwind(item_id, tree, 0);
}

bool player_start_whirlwind(int32_t rank) { return start_whirlwind(invalid_id, nullptr, rank); }
