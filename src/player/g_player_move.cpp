// Player movement: walking, crouching, jumping, gravity, the tile collision, step-ups and the
// contacts of a step.
#include "player/g_player_move.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "game/g_story.h"
#include "generated/kvt_ids.h"
#include "items/g_items_pickup.h"
#include "player/g_player_actions.h"
#include "player/g_player_death.h"
#include "player/g_player_forms.h"
#include "player/g_player_inventory.h"
#include "player/g_player_needs.h"
#include "player/g_player_quests.h"
#include "player/player_actions_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_cursor.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

// Moves the current client's player by one step: held keys become a walk speed and a vertical
// velocity, the box goes through the tiles, and the contacts found become sounds, effects, damage
// and records. player_move sets the order, and the helpers before it each handle one stage. The
// vertical velocity travels as a plain value through apply_gravity and apply_jump and is written
// to facing.y just before the move. The in-air flag, jump_count, fall_ticks, terminal_fall_ticks
// and player_autoup_active carry state from one step to the next. A landing is recognised by the
// in-air flag being set before the move and clear after it.
KVT_STATE bool player_autoup_active;

namespace {

// clang-format off
constexpr uint32_t expansion_digging_helmet = 0x10;
constexpr uint32_t expansion_half_speed    = 0x20;
constexpr uint32_t unit_flag_ignores_tiles = 0x08000000;
// clang-format on

constexpr float fall_speed_cap = 0.5f;
constexpr float liquid_sink_cap = 0.1f;
// Kept just under fall_speed_cap, the value at which apply_gravity clamps a crouching sink, so the
// clamped speed lies below the limit that triggers the clamp.
constexpr float liquid_crouch_sink_cap = 0.4999f;
constexpr float standing_height = 2.65f;
constexpr float crouching_height = 2.1f;
constexpr int32_t max_drowning_count = 300;
constexpr uint32_t drowning_colour = 0xFF85B7C3u;
constexpr int32_t floating_prevented = 5;
constexpr int32_t floating_quake = 19;
constexpr int32_t debuff_landing = 88;
constexpr int32_t buff_quake_boots = 162;
constexpr int32_t achievement_zone_5 = 10;
// The last row that still divides into zone 5 (1919 / 320 = 5); the rows from 1920 on count as
// zone 0.
constexpr int32_t deepest_row_limit = 1919;

// The movement sounds by their rows of the sound table.
constexpr uint32_t sound_footstep = sound_door_open;
constexpr uint32_t sound_landing = sound_door_close;
constexpr uint32_t sound_land_hard = sound_chest_open;
constexpr uint32_t sound_fall_hurt = sound_thunder;
constexpr uint32_t sound_splash = sound_cauldron;
constexpr uint32_t sound_splash_big = sound_mill;
constexpr uint32_t sound_quake = sound_book_open;

// Drops the held jump bit so that one press gives one jump. Only the client's flags change:
// player_move got its keys by value, so the rest of the current step still sees the bit.
void clear_jump_key() {
  if (game_globals.client) game_globals.client->key_flags &= (uint16_t)~key_flag_jump;
}

bool in_air(const unit *player) { return (player->flags & player_flag_in_air) != 0; }

// Sets the walk speed for a held direction key (step 4 of the move).
void walk_key(unit *player, pcd_data *pcd, float direction) {
  pcd->move_direction = direction;
  // facing.x holds the speed without a side. The side stays in move_direction, and player_move
  // multiplies the two into dx once the liquid factors have been applied.
  player->facing.x = player_calc_speed(player);
  player_end_sleep();
  player_close_storage_uis();
  if (game_globals.client && ui_get_cursor_type(game_globals.client->client_id) != 0) item_cancel_cursor_use();
}

// Gravity with its liquid and slow-fall variants (step 9); returns the new vertical velocity.
float apply_gravity(unit *player, pcd_data *pcd, float vy, bool body_in_liquid, uint32_t keys) {
  // From rest, 0.008 a step passes the 0.5 cap on step 63 (63 * 0.008 = 0.504); race 0 gets there
  // after about 50 steps.
  float g = pcd->race == 0 ? 0.01f : 0.008f;
  if (body_in_liquid || (player->stats.attribute_flags & attribute_flag_slow_fall)) {
    // A rise is braked with full gravity but a sink gains only half of it, so for race 0 a sink
    // from rest reaches the 0.1 limit after about 20 steps of 0.005.
    vy += vy < 0.0f ? g : g * 0.5f;
    // Holding crouch lifts the 0.1 limit: the sink keeps gaining speed until it would reach 0.5
    // and is then held at 0.4999.
    if (keys & key_flag_crouch) {
      if (vy >= fall_speed_cap) vy = liquid_crouch_sink_cap;
    } else if (vy > liquid_sink_cap) {
      vy = liquid_sink_cap;
    }
    // A single step in liquid or under slow fall wipes the count that land_fall_damage turns into
    // damage, however long the fall was before it.
    pcd->terminal_fall_ticks = 0;
    return vy;
  }
  vy += g;
  // Only steps that would go beyond the cap are counted, so a fall that ends before reaching it
  // costs no hit points. A mid-air jump also ends the count, because the next step's velocity is
  // far below the cap.
  if (vy > fall_speed_cap) {
    vy = fall_speed_cap;
    pcd->terminal_fall_ticks += 1;
  } else {
    pcd->terminal_fall_ticks = 0;
  }
  return vy;
}

// The jump key (step 10); returns the new vertical velocity.
float apply_jump(unit *player, pcd_data *pcd, float vy, uint32_t keys) {
  uint32_t attr = player->stats.attribute_flags;
  if (!(keys & key_flag_jump)) {
    // Leaving the ground without jumping uses up the first jump: after walking off a ledge, double
    // jump leaves one more and triple jump two.
    if (in_air(player) && pcd->jump_count == 0) pcd->jump_count = 1;
    return vy;
  }
  if (!in_air(player)) {
    vy = player_calc_jump_speed(player);
    player->flags |= player_flag_in_air;
    pcd->jump_count = 1;
    player_end_sleep();
    player_close_storage_uis();
    if (!(attr & attribute_flag_unlimited_jump)) clear_jump_key();
    return vy;
  }
  // While the key is held the jump speed is set afresh in every airborne step, which gives a
  // steady rise. The key bit is not cleared and jump_count is not touched.
  if (attr & attribute_flag_unlimited_jump) return player_calc_jump_speed(player);
  // Triple jump is tested first and so wins when both attributes are present. Starting from a
  // count of 1, double jump allows 1 to 2, and triple jump 1 to 2 to 3.
  bool again = (attr & attribute_flag_triple_jump) ? pcd->jump_count < 3
                                                   : ((attr & attribute_flag_double_jump) && pcd->jump_count <= 1);
  if (!again) return vy;
  pcd->jump_count += 1;
  clear_jump_key();
  return player_calc_jump_speed(player);
}

// Moves the box by (dx, dy): the collision service, or a free move for a unit that ignores tiles.
uint32_t move_box(unit *player, float dx, float dy, uint32_t flags) {
  // Neither dungeon_box_collide_unit nor dungeon_move_unit takes the offset as an argument; it is
  // handed over in this field, so it has to be set before either is called.
  player->unwrapped_position = vector2d{dx, dy};
  if (!(player->flags & unit_flag_ignores_tiles)) {
    collision_result cr{};
    dungeon_box_collide_unit(player, &cr, flags);
    return cr.result;
  }
  // The free move is meant for rectangles only; another shape falls back to the ordinary tile
  // collision.
  if (!KVT_ASSERT(player->collision_shape == unit_collision_shape_rectangle)) {
    collision_result cr{};
    dungeon_box_collide_unit(player, &cr, flags);
    return cr.result;
  }
  unit_set_collision_box(player);
  if (dx != 0.0f || dy != 0.0f) {
    player->flags |= player_flag_in_air;
    dungeon_move_unit(player);
  }
  // With no contact bits reported, a unit that ignores tiles sets off neither the step-up nor the
  // digging helmet in player_move.
  return 0;
}

// A floating number without a value at a point (two random draws inside the effects service).
void show_floating(const unit *player, vector2d at, int32_t type) {
  floating_damage_number(player->world_id, at, type, damage_colour_default, 0);
}

// The contacts of a landing with impact above 1 (items 1, 3, 4 and 5; 2 is the caller's).
void land_hard_contacts(unit *player, int32_t impact, uint32_t feet_after) {
  // Dust rises 0.3 tiles to each side of the feet, and only when the feet did not end up in
  // liquid.
  if (feet_after == 0) {
    vector2d a{player->position.x - 0.3f, player->position.y};
    dust(player->world_id, &a, impact, 0xFFFFFFFFu, false, 15);
    vector2d b{a.x + 0.6f, a.y};
    dust(player->world_id, &b, impact, 0xFFFFFFFFu, false, 15);
  }
}

// Each step spent at the fall cap costs one percent of the maximum hit points, up to 100 percent:
// 30 ticks with a maximum of 250 give 30 * 250 / 100 = 75. The no-fall-damage and triple-jump
// attributes zero the count first, which shows a floating text instead and also makes land pick
// the softer sound.
void land_fall_damage(unit *player, pcd_data *pcd) {
  uint32_t attr = player->stats.attribute_flags;
  if (pcd->terminal_fall_ticks > 0 && (attr & (attribute_flag_no_fall_damage | attribute_flag_triple_jump))) {
    pcd->terminal_fall_ticks = 0;
    show_floating(player, vector2d{player->position.x, player->position.y - player->height - 0.5f}, floating_prevented);
  }
  if (pcd->terminal_fall_ticks > 0) {
    uint32_t n = (uint32_t)(pcd->terminal_fall_ticks < 100 ? pcd->terminal_fall_ticks : 100);
    uint32_t damage = n * (uint32_t)pcd->max_hit_points / 100u;
    unit_take_undefended_damage(player->id, invalid_id, (int32_t)damage, 1, damage_colour_default);
    player_get_hit(player, true, false);
    channel_play(sound_fall_hurt, 1.0f);
  }
  if (player->stats.trigger_flags & trigger_flag_tabard_jump) {
    uint32_t index = unit_find_buffdebuff_type(player, debuff_landing);
    if (index != invalid_id) unit_remove_buffdebuff(player, index, true);
  }
}

// Step 18: a landing.
void land(unit *player, pcd_data *pcd, int32_t impact, uint32_t feet_after) {
  bool quake = pcd->fall_ticks > 0 && (player->stats.attribute2_flags & attribute2_flag_quake_boots);
  if (impact > 1) land_hard_contacts(player, impact, feet_after);
  // This has to come before land_fall_damage: zeroing the count here is what spares a wearer of
  // the boots the fall damage and the hard landing sound.
  if (quake) {
    pcd->terminal_fall_ticks = 0;
    player_quakeboots(player);
  }
  if (impact > 1) land_fall_damage(player, pcd);
  pcd->jump_count = 0;
  if (pcd->terminal_fall_ticks != 0)
    channel_play(sound_land_hard, 1.0f);
  else if (impact >= 2)
    channel_play(sound_landing, 1.0f);
}

// Step 17: the digging helmet opens the row above the head.
void digging_helmet(unit *player) {
  // position.y is at the feet, so subtracting the height gives the head. With the feet at 100.9
  // and a height of 2.65 the head is in row 98 and row 97 is dug, in each column that the width of
  // the box touches.
  int32_t row = (int32_t)std::floor(player->position.y - player->height) - 1;
  int32_t first = (int32_t)std::floor(player->position.x - player->width / 2.0f);
  int32_t last = (int32_t)std::floor(player->position.x + player->width / 2.0f);
  for (int32_t column = first; column <= last; column++)
    dungeon_dig(player->world_id, column, row, 1000, 1000, 0, 0, false, 1, false, 0);
}

// Step 19: in the air after the move.
void airborne(unit *player, int32_t impact, uint32_t feet_before, uint32_t feet_after) {
  float vy = player->facing.y;
  player_set_animation_mode(player, vy <= 0.0f ? 3 : 4);
  // A splash needs the feet to pass from dry to liquid within this very step, so sinking further
  // makes no second one.
  if (impact < 2 || feet_before != 0 || feet_after == 0) return;
  // The liquid level counts 64ths of a tile up from the lower edge of the row: a level of 32 in
  // row 100 puts the surface at 101 - 0.5 = 100.5.
  float surface = std::trunc(player->position.y) + 1.0f - (float)feet_after / 64.0f;
  vector2d a{player->position.x - 0.3f, surface};
  splash(player->world_id, &a, impact);
  vector2d b{a.x + 0.6f, surface};
  splash(player->world_id, &b, impact);
  channel_play(impact < 4 ? sound_splash : sound_splash_big, 1.0f);
}

// Steps 20 to 23: footsteps, the back layer, the zone and the deepest row.
void after_move(unit *player, pcd_data *pcd, int32_t zone_before) {
  if (pcd->animation_mode == 1 && player->anim_new_frame && (player->anim_frame == 0 || player->anim_frame == 4))
    channel_play(sound_footstep, 1.0f);
  pcd->back_layer_frame = invalid_id;
  if (pcd->look.back_look != 0) pcd->back_layer_frame = (in_air(player) && player->facing.y >= 0.2f) ? 87u : 79u;
  int32_t row = (int32_t)std::floor(player->position.y);
  int32_t zone = player_zone_of_row(row);
  // zone_before was taken at the start of the same step, so the quests hear of a zone once, on the
  // step that crosses its border.
  if (zone != zone_before) {
    quest_check_zone_reached(player, zone);
    if (zone == 5) player_complete_achievement(player, achievement_zone_5);
  }
  if (player->world_id == world_main && pcd->deepest_row < row && pcd->deepest_row <= deepest_row_limit)
    pcd->deepest_row = row;
}

}  // namespace

int32_t player_zone_of_row(int32_t row) {
  if (!KVT_ASSERT(row >= 0 && row < irlg_height)) return 0;
  // These rows would divide to 6; returning 0 keeps the result within 0 to 5.
  if (row >= 1920) return 0;
  return row / 320;
}

// The speed is base * (1 + 5s / (s + 50)), so each further point of s adds less: s = 0 gives 0.1,
// s = 50 gives 0.35, and no positive s reaches 0.6. Poison and the half-speed bit each halve the
// base, and running out of energy leaves a fifth of the result.
float player_calc_speed(unit *player) {
  if (!KVT_ASSERT(player)) return 0.0f;
  float base = (player->stats.status_flags & unit_status_poisoned) ? 0.05f : 0.1f;
  if (player->stats.expansion_stats[0] & expansion_half_speed) base *= 0.5f;
  float s = (float)player->stats.speed;
  float t = s * 5.0f;
  t = t / (s + 50.0f);
  t = t * base;
  float speed = t + base;
  if (pcd_of(player)->energy <= 0) speed *= 0.2f;
  return speed;
}

// The speeds work against the gravity of apply_gravity: at 0.01 a step, -0.28 rises 0.28 + 0.27 +
// ... + 0.01 = 4.06 tiles and the high jump 6.3. Without energy the plain jump drops to -0.21,
// about 2.3 tiles.
float player_calc_jump_speed(unit *player) {
  if (!player_is_current(player)) return 0.0f;
  float v = (player->stats.attribute_flags & attribute_flag_high_jump) ? -0.35f : -0.28f;
  if (pcd_of(player)->energy <= 0) v *= 0.75f;
  return v;
}

// Tests the box a tenth of a tile ahead and one tile up; if it does not fit there, no step-up is
// possible. A solid tile further on, one row above the feet, means the stairs go on, and a second
// test two tiles up decides between 1 and 2.
int32_t player_determine_autoup_one(unit *player, float direction) {
  if (!player_is_current(player)) return 0;
  if (!config.auto_walk_up_one || direction == 0.0f) return 0;
  const pcd_data *pcd = pcd_of(player);
  if (game_globals.client->direction_dig && pcd->action_mode == 4 && pcd->button_state != 0) return 0;
  if (in_air(player)) return 0;
  float x = player->position.x, y = player->position.y;
  float x1 = x + (float)((double)direction * 0.1);
  vector2d lifted{x1, y - 1.0f};
  if (dungeon_test_box_area(player->world_id, &lifted, player->width, player->height, dbits_collide) != 0) return 0;
  int32_t column = (int32_t)std::floor((x1 + direction) + direction);
  // This is the row just above the feet row: with y = 100.9 it is floor(98.9) + 1 = 99.
  int32_t row = (int32_t)std::floor(y - 2.0f) + 1;
  if (!dungeon_location_is_solid(player->world_id, column, row)) return 1;
  vector2d higher{x1 + direction, y - 2.0f};
  return dungeon_test_box_area(player->world_id, &higher, player->width, player->height, dbits_collide) == 0 ? 2 : 1;
}

void update_drowning(unit *player, uint32_t head_liquid_level) {
  if (!player_is_current(player)) return;
  if (player->stats.hit_points < 1) return;
  pcd_data *pcd = pcd_of(player);
  if (head_liquid_level == 0) {
    // Air comes back five times as fast as it runs out: a full count of 300 is gone after 60
    // steps, and the count stops at 0.
    if (pcd->drowning_count > 0) pcd->drowning_count = pcd->drowning_count > 5 ? pcd->drowning_count - 5 : 0;
    return;
  }
  pcd->drowning_count += 1;
  if (pcd->drowning_count < max_drowning_count) return;
  // Holding the count at the limit makes every further step under liquid deal damage again. A
  // maximum of 600 loses 10 a step, and the division drops the remainder.
  pcd->drowning_count = max_drowning_count;
  int32_t damage = (int32_t)((uint32_t)pcd->max_hit_points / 60u);
  unit_take_undefended_damage(player->id, invalid_id, damage, 1, drowning_colour);
}

void player_quakeboots(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (pcd->fall_ticks < 20) return;
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
  int32_t rank = unit_find_buffdebuff_rank(player, buff_quake_boots);
  // The fall counts in whole tens of steps: 45 steps at rank 2 and level 10 give 4 * 20 = 80.
  int32_t damage = (pcd->fall_ticks / 10) * (rank * player->level);
  unit_do_aoe_damage(player->id, 4.0f, damage, 0, true);
  if (config.damage_numbers != 2) show_floating(player, player->position, floating_quake);
  channel_play(sound_quake, 1.0f);
  if (config.screen_shake) screen_shake(player->world_id, 0.15f, 30);
  for (int i = 0; i < 20; i++) {
    // Both offsets lie from -4 up to just below 4, which matches the damage radius of 4.
    float dx = (float)(KVT_rand_at("g_player", __LINE__) % 10000) / 10000.0f * 8.0f - 4.0f;
    float dy = (float)(KVT_rand_at("g_player", __LINE__) % 10000) / 10000.0f * 8.0f - 4.0f;
    vector2d at{player->position.x + dx, player->position.y + dy};
    dust(player->world_id, &at, 1, 0xFFFFFFFFu, true, 60);
  }
}

void player_move(unit *player, uint32_t keys) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  uint32_t world = player->world_id;
  int32_t zone_before = player_zone_of_row((int32_t)std::floor(player->position.y));
  // Input: crouch, then walking (right wins when both are held).
  player->facing.x = 0.0f;
  pcd->move_direction = 0.0f;
  player->flags &= ~player_flag_crouching;
  // In the air the key does not crouch, yet it still counts further down, for sinking faster in
  // liquid and for dropping through platforms. With a controller active, crouching also needs a
  // weapon type other than 0.
  if ((keys & key_flag_crouch) && !in_air(player) && (!controller_is_active() || player_get_weapon_type(player) != 0)) {
    player->flags |= player_flag_crouching;
    player_end_sleep();
  }
  bool crouching = (player->flags & player_flag_crouching) != 0;
  if (!crouching) {
    if (keys & key_flag_left) walk_key(player, pcd, -1.0f);
    if (keys & key_flag_right) walk_key(player, pcd, 1.0f);
  }
  uint32_t feet_before = dungeon_get_liquid_level(world, player->position.x, player->position.y);
  uint32_t body = dungeon_get_liquid_level(world, player->position.x, player->position.y - 1.0f);
  // Liquid one tile above the feet halves the walk speed, while liquid at the feet alone takes a
  // tenth.
  if (body != 0)
    player->facing.x *= 0.5f;
  else if (feet_before != 0)
    player->facing.x *= 0.9f;
  float vy = player->facing.y;
  // Letting go of the walk key during an automatic step-up stops the rise at once.
  if (pcd->move_direction == 0.0f && player_autoup_active && vy < 0.0f) vy = 0.0f;
  player->height = crouching ? crouching_height : standing_height;
  float dx = pcd->move_direction * player->facing.x;
  if (!pcd->sleeping) player_set_animation_mode(player, dx != 0.0f ? 1 : (crouching ? 2 : 0));
  vy = apply_gravity(player, pcd, vy, body != 0, keys);
  // The jump comes after gravity because it replaces vy, so it starts at its full speed.
  vy = apply_jump(player, pcd, vy, keys);
  // Contact bookkeeping before the move.
  float dy = vy;
  // The impact is the speed in tenths, rounded: 0.14 gives 1, which land treats as a light touch,
  // 0.28 gives 3 and the cap of 0.5 gives 5.
  int32_t impact = (int32_t)std::floor(10.0f * vy + 0.5f);
  // Read after apply_jump, so a jump begun in this step already counts as being in the air.
  bool was_in_air = in_air(player);
  pcd->fall_ticks = (was_in_air && vy >= 0.0f) ? pcd->fall_ticks + 1 : 0;
  if (was_in_air && pcd->sleeping) player_end_sleep();
  if (dx != 0.0f || was_in_air) player_use_energy(player, 2);
  // A push is added once and then cleared. It comes after the energy test, so being pushed while
  // standing costs no energy.
  if (player->movement.x != 0.0f) {
    dx += player->movement.x;
    player->movement.x = 0.0f;
  }
  player->facing.y = vy;
  uint32_t hits = move_box(player, dx, dy, (keys & key_flag_crouch) ? collide_drop_through_platforms : 0);
  uint32_t feet_after = dungeon_get_liquid_level(world, player->position.x, player->position.y);
  update_drowning(player, dungeon_get_liquid_level(world, player->position.x, player->position.y - 2.0f));
  if (hits & colresult_hit) {
    int32_t r = player_determine_autoup_one(player, pcd->move_direction);
    if (r != 0) {
      player_autoup_active = true;
      // The speeds just clear the ledge at gravity 0.01: 0.15 + 0.14 + ... + 0.01 = 1.2 tiles, and
      // from 0.2 the sum is 2.1.
      player->facing.y = r == 1 ? -0.15f : -0.2f;
      player->flags |= player_flag_in_air;
      move_box(player, 0.0f, player->facing.y, 0);
    }
  }
  if ((hits & colresult_ceiling) && (player->stats.expansion_stats[0] & expansion_digging_helmet))
    digging_helmet(player);
  if (!in_air(player)) {
    player_autoup_active = false;
    if (was_in_air) land(player, pcd, impact, feet_after);
  } else {
    airborne(player, impact, feet_before, feet_after);
  }
  after_move(player, pcd, zone_before);
}
