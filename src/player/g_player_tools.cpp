// Player tool actions: the dig and till swings with their blows, the chop's blow and the place
// action.
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "environment/g_objects.h"
#include "generated/kvt_ids.h"
#include "items/g_items_cosmetic.h"
#include "items/g_items_stack.h"
#include "items/g_items_use.h"
#include "items/g_items_world.h"
#include "monsters/g_monsters_hit.h"
#include "player/g_player_actions.h"
#include "player/g_player_buildings.h"
#include "player/g_player_forms.h"
#include "player/g_player_needs.h"
#include "player/player_actions_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_selection.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

namespace {

// clang-format off
constexpr uint32_t tree0_cheap_dig      = 0x02000000;
constexpr uint32_t tree0_fast_dig       = 0x00002000;
constexpr uint32_t tree0_quick_dig      = 0x00001000;
constexpr uint32_t tree2_fast_till      = 0x00080000;
// Played when a dig, chop or till blow finds no block or object to work on, before the test for a
// monster, so it sounds whether or not one is then struck.
constexpr uint32_t sound_swing_air = sound_player_hurt;
// clang-format on

void request_from_held(pcd_data *pcd) {
  // Turns a button still held into a fresh request, which is how swings repeat without another
  // press. The start functions clear the request again.
  if (pcd->button_state & button_held) pcd->button_state |= button_requested;
}

// The layer a dig or a block placement works on.
int32_t tool_layer(uint32_t keys) {
  // With a controller the layer comes from the player's stored layer state and the keys are
  // ignored. Otherwise ctrl is tested before shift, so both together give layer 2.
  if (controller_is_active()) return player_get_layer_state();
  if (keys & key_flag_ctrl) return 2;
  if (keys & key_flag_shift) return 1;
  return 0;
}

// One step of a dig or till half-swing on period p; answers t', the timer before clamping.
int32_t advance_swing(unit *player, pcd_data *pcd, int32_t t, int32_t p) {
  // The raise (chop_phase false) loses 1 a step and the return loses 2, so the return takes about
  // half as long. With p = 12 that is 12 steps up and 6 back, 18 for a whole swing. An odd period
  // can end below zero: 9 runs 7, 5, 3, 1, -1, hence the clamp before the timer is stored.
  int32_t t1 = pcd->chop_phase ? t - 2 : t - 1;
  int32_t c = t1 > 0 ? t1 : 0;
  pcd->tool_timer = c;
  // The share s climbs from 0 to 1 in the raise and falls back to 0 in the return, so the angle
  // has no jump where the phases meet. At p = 12 and c = 3 it is 0.75 on the way up and 0.25 on
  // the way back. The angle is s times a quarter turn, its sign set by the facing.
  float s = pcd->chop_phase ? (float)c / (float)p : 1.0f - (float)c / (float)p;
  pcd->swing_angle = (float)((double)player_facing(player) * -1.5707963 * (double)s);
  return t1;
}

// The first monster in the box point +- 1: damage, its reaction, the hit effect at the tool tip.
bool strike_monster(unit *player, vector2d point, bool shake) {
  box area{point.x - 1.0f, point.y - 1.0f, point.x + 1.0f, point.y + 1.0f};
  collision_result cr{};
  dungeon_aabb_collide_with_units(player->world_id, &area, collide_team_bad, invalid_id, &cr, false);
  if (!(cr.result & colresult_hit_unit)) return false;
  if (!KVT_ASSERT_TEXT(cr.unit_hit, "cr.unit_hit")) return false;
  if (!KVT_ASSERT_TEXT(cr.unit_hit->unit_type == unit_type_monster, "cr.unit_hit->unit_type == unit_type_monster"))
    return false;
  // Damage goes first, then the monster's reaction. Shadows are broken only once a monster is
  // really struck; the earlier returns leave them alone.
  unit_take_damage(cr.unit_hit->id, &player->stats, player->id, invalid_id);
  monster_get_hit(cr.unit_hit, true);
  effect_shrinking_sprite(player->world_id, pcd_of(player)->wand_tip_position);
  if (shake) player_hit_shake(player);
  player_break_shadows(player);
  return true;
}

// A point 0.88 ahead of the player, with half the height taken off y. At (10, 20) with height 2
// and facing 1 it is (10.88, 19), so strike_monster searches x 9.88 to 11.88 and y 18 to 20.
vector2d blow_point(const unit *player) {
  return vector2d{player->position.x + player_facing(player) * 0.88f, player->position.y - player->height / 2.0f};
}

}  // namespace

void player_hit_shake(const unit *player) {
  if (config.screen_shake) screen_shake(player->world_id, 0.05f, 7);
}

// Length of the raise in steps, also used as the starting timer of the return. The fast bit is
// tested first, so it wins when both are owned. Whole swings take 9, 14 or 18 steps for periods 6,
// 9 and 12.
int32_t player_dig_period(const unit *player) {
  uint32_t tree = pcd_of(player)->survival_tree[0];
  if (tree & tree0_fast_dig) return 6;
  if (tree & tree0_quick_dig) return 9;
  return 12;
}

int32_t player_till_period(const unit *player) { return (pcd_of(player)->survival_tree[2] & tree2_fast_till) ? 6 : 12; }

// ---- digging ---------------------------------------------------------------------------------------

void player_update_dig(unit *player, uint32_t keys) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  uint32_t attr = player->stats.attribute_flags;
  // The selection is renewed every step, even in mid-swing, so the blow lands on what is selected
  // when the return ends, not on what was selected at the start.
  dungeon_block_select_dig(player->id, tool_layer(keys), (attr & attribute_flag_area_dig) != 0,
                           (player->stats.attribute2_flags & attribute2_flag_hardened) != 0);
  int32_t t = pcd->tool_timer;
  if (t != 0) {
    int32_t p = player_dig_period(player);
    int32_t t1 = advance_swing(player, pcd, t, p);
    if (t1 > 0) return;
    if (!pcd->chop_phase) {
      // End of the raise: the timer is refilled for the return, and the blow waits until that runs
      // out too.
      pcd->chop_phase = true;
      pcd->tool_timer = p;
      return;
    }
    player_dig_damage(player);
  }
  // Reached when idle and also straight after a blow. With the button held, the next swing
  // therefore starts in the same step as the blow, and blows at period 12 come 18 steps apart.
  pcd->swing_angle = 0.0f;
  request_from_held(pcd);
  if (pcd->button_state & button_requested) player_start_digging(player);
}

void player_start_digging(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  pcd->tool_timer = player_dig_period(player);
  pcd->chop_phase = false;
  // A request left standing would start one more swing after the button was released.
  pcd->button_state &= ~button_requested;
  player_end_sleep();
  player_break_wisp(player);
  player_break_bat(player);
}

void player_dig_damage(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  // Energy is spent before the button is checked, so letting go in mid-swing still costs the 5 or
  // 10 but strikes nothing.
  player_use_energy(player, (pcd->survival_tree[0] & tree0_cheap_dig) ? 5 : 10);
  if (!(pcd->button_state & button_held)) return;
  const unit_stats &s = player->stats;
  if (dungeon_block_dig_selected(player->world_id, s.min_damage, s.max_damage, s.attack_power,
                                 (s.attribute_flags & attribute_flag_area_dig) != 0,
                                 (s.attribute_flags & attribute_flag_block_collect) ? 1 : 0,
                                 (s.attribute2_flags & attribute2_flag_hardened) != 0, pcd->survival_tree[0]))
    return;
  channel_play(sound_swing_air, 1.0f);
  vector2d p = blow_point(player);
  // Floor, not a plain cast, picks the cell, so x = -0.3 gives cell -1 instead of 0. A blow point
  // inside a solid cell ends the blow, and no monster there is struck.
  if (dungeon_location_is_solid(player->world_id, (int32_t)std::floor(p.x), (int32_t)std::floor(p.y))) return;
  strike_monster(player, p, true);
}

// ---- chopping ----------------------------------------------------------------------------------------

void player_start_chopping(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  pcd->button_state &= ~button_requested;
  pcd->tool_timer = 8;
  pcd->chop_phase = false;
  player_break_wisp(player);
  player_break_bat(player);
}

void player_chop_damage(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  player_use_energy(player, 10);
  // A choppable selection in range claims the blow: this branch returns in every case, so a
  // monster standing there is not struck, even when the button was released.
  if (ui_choppable_selection_in_range()) {
    uint32_t selected = ui_get_selected_id();
    if (!(pcd->button_state & button_held) || selected == invalid_id || !ui_selected_in_range(true)) return;
    const unit_stats &s = player->stats;
    // When object_chop answers true the swing ends at once, and the held bit is cleared with the
    // rest so that it cannot be turned into a new request.
    if (object_chop(selected, s.min_damage, s.max_damage, s.attack_power)) {
      pcd->tool_timer = 0;
      pcd->swing_angle = 0.0f;
      pcd->button_state = 0;
    }
    return;
  }
  channel_play(sound_swing_air, 1.0f);
  strike_monster(player, blow_point(player), true);
}

// ---- tilling -----------------------------------------------------------------------------------------

void player_start_tilling(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  // The swing starts only if a block could be selected. Otherwise the timer keeps its value, which
  // player_update_till reads as no swing begun. The request is cleared either way, and a held
  // button renews it on the next step.
  if (dungeon_block_select_till(player->id)) {
    pcd->chop_phase = false;
    pcd->tool_timer = player_till_period(player);
  }
  pcd->button_state &= ~button_requested;
  player_break_wisp(player);
  player_break_bat(player);
}

void player_update_till(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  int32_t t = pcd->tool_timer;
  if (t == 0) {
    request_from_held(pcd);
    if (pcd->button_state & button_requested) player_start_tilling(player);
    if (pcd->tool_timer == 0) {
      // No swing is running, so the selection is refreshed here to keep following the player.
      // During a swing it is not renewed here, unlike in digging.
      dungeon_block_select_till(player->id);
      pcd->swing_angle = 0.0f;
      return;
    }
    // A swing just started takes its first step at once, so the timer must be read again.
    t = pcd->tool_timer;
  }
  int32_t p = player_till_period(player);
  int32_t t1 = advance_swing(player, pcd, t, p);
  if (t1 > 0) return;
  // The timer has already been clamped to 0 here, so after the blow the next step takes the idle
  // path and may start another swing.
  if (pcd->chop_phase) {
    player_till_damage(player);
  } else {
    pcd->chop_phase = true;
    pcd->tool_timer = p;
  }
}

void player_till_damage(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  // Unlike a dig, the blow does not ask whether the button is still held: a swing once started is
  // carried through.
  player_use_energy(player, 10);
  if (dungeon_block_till_selected(player->world_id)) return;
  channel_play(sound_swing_air, 1.0f);
  collision_result cr{};
  // The search is centred on the tool tip instead of the blow point used by dig and chop, and a
  // hit gives no screen shake.
  dungeon_point_collide_with_units(player->world_id, &pcd->wand_tip_position, 1.0f, collide_team_bad, &cr);
  if (!(cr.result & colresult_hit_unit) || !cr.unit_hit) return;
  if (!KVT_ASSERT_TEXT(cr.unit_hit->unit_type == unit_type_monster, "cr.unit_hit->unit_type == unit_type_monster"))
    return;
  unit_take_damage(cr.unit_hit->id, &player->stats, player->id, invalid_id);
  monster_get_hit(cr.unit_hit, true);
  effect_shrinking_sprite(player->world_id, pcd->wand_tip_position);
  player_break_shadows(player);
}

// ---- placing -----------------------------------------------------------------------------------------

void player_update_place(unit *player, uint32_t keys, bool restoring) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  uint32_t item = invalid_id;
  // An active cursor item comes first. An inactive one, or an open inventory, cancels the
  // placement and drops the button state; only then is the hotbar slot used.
  if (pcd->mouse_item_id != invalid_id && pcd->mouse_item_active) {
    item = pcd->mouse_item_id;
  } else if (ui_inventory_is_open() || pcd->mouse_item_id != invalid_id) {
    dungeon_clear_all_selected();
    pcd->button_state = 0;
    return;
  } else {
    if (!KVT_ASSERT_TEXT(pcd->hotbar_selection < num_hotbar_slots, "pcd->hotbar_selection < num_hotbar_slots")) return;
    item = pcd->inventory[pcd->hotbar_selection];
    if (!KVT_ASSERT_TEXT(item != invalid_id, "item_id != invalid_id")) return;
  }
  unit *item_unit = unit_from_id(item);
  if (!KVT_ASSERT_TEXT(item_unit, "item")) return;
  // The kinds are tested in order and exclude each other: block, blueprint, then any other object,
  // for which alone the unique test is made.
  bool block = item_is_block(item), blueprint = !block && item_is_blueprint(item);
  bool unique = !block && !blueprint && item_is_usable_unique(item_unit);
  if (block)
    dungeon_block_select_place(player->id, item, tool_layer(keys));
  else if (blueprint)
    dungeon_blueprint_select_place(player->id, item);
  else
    dungeon_object_select_place(player->id, item, !restoring);
  // The selection above has already been updated, so it follows the player while the button is up;
  // placing needs the button held.
  if (!(pcd->button_state & button_held)) {
    pcd->button_state = 0;
    return;
  }
  if (block) {
    // A held button goes on placing; once the stack is used up (its slot no longer holds it) the
    // action stops. Whether a block went down or not, the crafting panel counts its components
    // again, so it never shows a recipe ready out of blocks just placed.
    bool from_cursor = pcd->mouse_item_id == item;
    dungeon_block_place_selected(player->world_id, player->id, item);
    uint32_t now = from_cursor ? pcd->mouse_item_id : pcd->inventory[pcd->hotbar_selection];
    if (now != item) pcd->button_state = 0;
    ui_update_recipe_components();
    return;
  }
  if (blueprint) {
    dungeon_blueprint_place_selected(item);
  } else if (unique && !unique_item_can_operate(item_unit)) {
    // A unique item that cannot operate is refused with a sound and nothing is placed.
    channel_play(sound_ui_refuse, 1.0f);
  } else {
    dungeon_object_place_selected(player->id);
  }
  // Blueprints and objects go down once per press, refused or not, whereas blocks return earlier
  // and keep the button state while the stack lasts.
  pcd->button_state = 0;
}
