// Forms, shields and status effects of a player: the ends of the shadow, wisp and bat forms, the
// absorb shields, the soul jar, the running dash and its trails, burning's and confusion's ends,
// the lich head, the storage panels closed on a hit, and the status queries.
#include "player/g_player_forms.h"

#include <algorithm>
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "game/g_story.h"
#include "generated/kvt_ids.h"
#include "items/g_items_ancient.h"
#include "player/g_player.h"
#include "player/g_player_create.h"
#include "player/g_player_gfx.h"
#include "player/g_player_inventory.h"
#include "player/g_player_move.h"
#include "player/g_player_quests.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/player_defs.h"
#include "player/player_local.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui_altar.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_dig.h"
#include "world/g_dungeon_select.h"

namespace {

// clang-format off
constexpr uint32_t unit_flag_dash_start  = 0x08000000;
constexpr int32_t  buff_shadows          = 17;
constexpr int32_t  buff_t_frozen_shield  = 25;
constexpr int32_t  buff_wisp             = 29;
constexpr int32_t  buff_soul_jar         = 38;
constexpr int32_t  buff_soul_charges     = 39;
constexpr int32_t  buff_bat              = 102;
constexpr int32_t  buff_paladin_trail    = 103;
constexpr int32_t  buff_wisp_after       = 157;
constexpr int32_t  buff_dash_190         = 190;
constexpr int32_t  buff_dash_197         = 197;
constexpr int32_t  wisp_item_class = item_class_ancient_271;
constexpr int32_t  bat_item_class = item_class_ancient_534;
constexpr int32_t  soul_missile          = 48;
constexpr uint32_t sound_soul_jar = sound_craft;
constexpr int32_t  achievement_zone_5    = 10;
// Used as an index into the byte array that unit_find_buffdebuff_ancient_tree returns, where the
// byte is the rank of that node.
constexpr int32_t  frozen_crit_recharge  = 4;  // node of the frozen-shield tree
constexpr int32_t  last_main_row         = 1919;
constexpr int32_t  num_soul_jar_ranks    = 9;
// clang-format on

constexpr int32_t tree_shield_max[6] = {250, 500, 750, 1000, 1250, 1500};
// Both soul tables are indexed by the jar buff's rank, counted from 0: rank 0 fires 2 missiles of
// base damage 25, rank 8 fires 6 of 3000. They must keep num_soul_jar_ranks entries in step.
constexpr int32_t soul_damage[num_soul_jar_ranks] = {25, 50, 100, 200, 400, 800, 1400, 2100, 3000};
constexpr int32_t soul_count[num_soul_jar_ranks] = {2, 2, 3, 3, 4, 4, 5, 5, 6};
// The paladin trail, row by row.
constexpr int32_t trail[9][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

int draw() { return KVT_rand_at("g_player_forms", __LINE__); }

// Whether the player's box overlaps a solid tile (columns wrap; rows outside the world are solid).
bool box_in_rock(const unit *player) {
  // The position is the middle of the feet, so the box reaches half a width to each side and one
  // height upward. At x 10.2 with width 1.5 it spans columns 9 to 10. Both ends are inclusive, so
  // feet at exactly 20.0 also test row 20.
  const float half = player->width / 2.0f;
  const int32_t x0 = (int32_t)floorf(player->position.x - half), x1 = (int32_t)floorf(player->position.x + half);
  const int32_t y0 = (int32_t)floorf(player->position.y - player->height), y1 = (int32_t)floorf(player->position.y);
  for (int32_t y = y0; y <= y1; y++)
    for (int32_t x = x0; x <= x1; x++)
      if (dungeon_location_is_solid(player->world_id, x & (irlg_width - 1), y)) return true;
  return false;
}

// Moves the player up by 0.1 while its box overlaps rock; the feet stop at row 0 at the latest.
void push_out_of_rock(unit *player) {
  while (box_in_rock(player)) {
    // Rows outside the world count as solid, so without this stop a player stuck at the top would
    // keep the loop running forever.
    if (!KVT_ASSERT_TEXT(player->position.y >= 0.1f, "dash push-up within the world")) return;
    // For dungeon_move_unit this field holds the step to take, not a destination;
    // player_update_dash fills it the same way.
    player->unwrapped_position = vector2d{0.0f, -0.1f};
    dungeon_move_unit(player);
  }
}

// Row of the body's middle rather than the feet: feet at 20.0 with height 3 give 18.5, so row 18.
// The dash effects are centred on it.
int32_t centre_row(const unit *player) { return (int32_t)floorf(player->position.y - player->height / 2.0f); }

}  // namespace

// ---- forms ----------------------------------------------------------------------------------------

void player_break_shadows(unit *player) {
  // The attribute flag is the cheap test for being in the form, which lets callers invoke this
  // freely. With the flag set, the buff itself is expected to exist, hence the assertion below.
  if (!player || !(player->stats.attribute_flags & attribute_flag_shadows)) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd || !player_is_current(player)) return;
  const uint32_t shadows_id = unit_find_buffdebuff_type(player, buff_shadows);
  if (!KVT_ASSERT(shadows_id != invalid_id)) return;
  unit_remove_buffdebuff(player, shadows_id, true);
  // The cloak cooldown is offered to every item in the inventory as well as the ancient bar,
  // whereas the wisp and bat ends go through the bar only.
  for (uint32_t id : pcd->inventory)
    if (id != invalid_id) item_activate_ancient_cloak_cooldown(id);
  for (uint32_t id : pcd->ancient_bar)
    if (id != invalid_id) item_activate_ancient_cloak_cooldown(id);
}

void player_break_wisp(unit *player) {
  if (!player || !(player->stats.attribute2_flags & attribute2_flag_wisp)) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd || !player_is_current(player)) return;
  const uint32_t wisp_id = unit_find_buffdebuff_type(player, buff_wisp);
  if (!KVT_ASSERT(wisp_id != invalid_id)) return;
  // The rank has to be read while the buff is still in the table, because it decides the
  // after-effect once the buff is gone. Missing stats count as rank 0.
  uint32_t capacity = 0;
  const unit_stats *stats = buffdebuff_get_stats(player_get_buff_debuff_table(player, &capacity), wisp_id, capacity);
  const int32_t rank = stats ? stats->rank : 0;
  unit_remove_buffdebuff(player, wisp_id, true);
  for (uint32_t id : pcd->ancient_bar)
    if (id != invalid_id) item_activate_ancient_item_cooldown(id, wisp_item_class);
  // Comes after the buff's removal so that the look is rebuilt for a player no longer in the form.
  player_update_look(player);
  // Only ranks of 4 and up leave the follow-up buff behind.
  if (rank > 3) unit_buffdebuff_add(player, buff_wisp_after, 0, invalid_id);
}

// Same order as player_break_wisp: remove the buff, start the cooldown of the matching items on
// the bar, rebuild the look. No rank is needed, as nothing follows the form.
void player_break_bat(unit *player) {
  if (!player || !(player->stats.attribute2_flags & attribute2_flag_bat)) return;
  pcd_data *pcd = pcd_of(player);
  if (!pcd || !player_is_current(player)) return;
  const uint32_t bat_id = unit_find_buffdebuff_type(player, buff_bat);
  if (!KVT_ASSERT(bat_id != invalid_id)) return;
  unit_remove_buffdebuff(player, bat_id, true);
  for (uint32_t id : pcd->ancient_bar)
    if (id != invalid_id) item_activate_ancient_item_cooldown(id, bat_item_class);
  player_update_look(player);
}

// ---- shields ------------------------------------------------------------------------------------

void player_set_warrior_t_shield_max(unit *player, int32_t amount, int32_t rank) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return;
  if (!KVT_ASSERT(amount > 0)) return;
  if (!KVT_ASSERT(rank > 0)) return;
  if (!KVT_ASSERT(rank <= 6)) return;
  // The maximum is set first so that the new rank's limit caps the sum. At rank 2, a shield of 450
  // plus 100 ends at 500; moving to a lower rank can also shrink a larger shield.
  pcd->absorb_shield_max = tree_shield_max[rank - 1];
  player->stats.absorb_shield = std::min(pcd->absorb_shield_max, player->stats.absorb_shield + amount);
}

void player_absorb_shield_heal(unit *player) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return;
  if (!(player->stats.attribute_flags & attribute_flag_frozen_shield)) return;
  if (player->stats.absorb_shield >= pcd->absorb_shield_max) return;
  // The recharge strength comes from the tree stored with the shield buff, so the buff must still
  // be present when this runs.
  const uint8_t *tree = unit_find_buffdebuff_ancient_tree(player, buff_t_frozen_shield);
  if (!KVT_ASSERT(tree)) return;
  const int32_t rank = tree[frozen_crit_recharge];
  // Callers must come here only when the recharge node has been taken; rank 0 is treated as a
  // mistake, not as a recharge of nothing.
  if (!KVT_ASSERT_TEXT(rank > 0, "tree[ ancient_frozen_shield_crit_recharge ] > 0")) return;
  // The percentage is of the maximum, not of what is left, and is truncated: with a maximum of
  // 750, rank 1 restores 15 and higher ranks 37.
  const int32_t percent = rank == 1 ? 2 : 5;
  player->stats.absorb_shield =
      std::min(pcd->absorb_shield_max, player->stats.absorb_shield + percent * pcd->absorb_shield_max / 100);
}

void player_end_absorb_shield(unit *player) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  player->stats.absorb_shield = 0;
  // Both bar particles are removed and their ids reset, so a second call finds nothing to remove
  // and cannot hit a particle that later reuses the id.
  for (uint32_t *id : {&pcd->shield_bar_id, &pcd->shield_bar_black}) {
    if (*id == invalid_id) continue;
    particle_remove(*id);
    *id = invalid_id;
  }
}

// ---- the soul jar -----------------------------------------------------------------------------------

void player_trigger_soul_jar(unit *player) {
  if (!KVT_ASSERT(player)) return;
  if (!(player->stats.trigger_flags & trigger_flag_soul_charge)) return;
  const uint32_t charges = unit_find_buffdebuff_type(player, buff_soul_charges);
  if (charges == invalid_id) return;
  // One charge is spent per trigger, before the jar buff is looked up, so it is gone even if a
  // check below fails.
  unit_remove_buffdebuff_stack(player, charges, 1);
  const uint32_t jar_buff = unit_find_buffdebuff_type(player, buff_soul_jar);
  if (!KVT_ASSERT(jar_buff != invalid_id)) return;
  uint32_t capacity = 0;
  const unit_stats *jar_stats =
      buffdebuff_get_stats(player_get_buff_debuff_table(player, &capacity), jar_buff, capacity);
  if (!KVT_ASSERT(jar_stats)) return;
  const int32_t r = jar_stats->rank;
  if (!KVT_ASSERT_TEXT(r >= 0 && r < num_soul_jar_ranks, "index < table size")) return;
  // A copy, so that the missiles get their own damage, type and flags while the player's stats
  // stay as they are.
  unit_stats source = player->stats;
  source.min_damage = source.max_damage = soul_damage[r];
  source.damage_type = 3;
  source.weapon_flags = missile_weapon_bouncing;
  // Takes the rank's base damage in both fields and rewrites them in place, so they must be filled
  // beforehand.
  player_calculate_min_max_damage(player, &source.min_damage, &source.max_damage, 3);
  const vector2d at{player->position.x, player->position.y - player->height / 2.0f};
  for (int32_t i = 0; i < soul_count[r]; i++) {
    // Each missile goes left or right with equal weight and a vertical part from -0.7 to just
    // under 0.7: a draw of 0 gives -0.7 and 5000 gives 0. The vector is not normalised here.
    const float x = draw() % 100 >= 50 ? 1.0f : -1.0f;
    const float y = (float)(draw() % 10000) / 10000.0f * 1.4f - 0.69999999f;
    const vector2d direction{x, y};
    missile_add(player, &source, &at, &direction, soul_missile);
  }
  channel_play(sound_soul_jar, 1.0f);
  const unit *current = player_get_unit();
  // The shake is for the player of the current client, who may be someone other than the one
  // firing, so it is skipped when they are in different worlds.
  if (config.screen_shake && current && current->world_id == player->world_id) screen_shake(0.25f, 30, 1.0f / 120.0f);
}

// ---- the dash -------------------------------------------------------------------------------------

void dungeon_small_aoe_replace_paladin(uint32_t world_id, int32_t cx, int32_t cy) {
  if (!KVT_ASSERT(world_id < num_worlds)) return;
  if (!KVT_ASSERT_TEXT(cx >= 0, "center_x >= 0")) return;
  if (!KVT_ASSERT_TEXT(cx < irlg_width, "center_x < irlg_width")) return;
  if (!KVT_ASSERT_TEXT(cy >= 0, "center_y >= 0")) return;
  if (!KVT_ASSERT_TEXT(cy < irlg_height, "center_y < irlg_height")) return;
  // Covers the 3 x 3 tiles around the centre. Rows beyond the world are skipped, while columns
  // wrap: with cx 0, the left neighbour is column irlg_width - 1.
  for (const auto &t : trail) {
    const int32_t y = cy + t[1];
    if (y < 0 || y >= irlg_height) continue;
    dungeon_try_place_paladin(world_id, (cx + t[0]) & (irlg_width - 1), y);
  }
}

void warrior_update_dash(unit *player) {
  if (!KVT_ASSERT(player)) return;
  const int32_t cx = (int32_t)floorf(player->position.x), cy = centre_row(player);
  unit_stats source = player->stats;
  source.damage_type = 0;
  // The dig starts from 10 damage per level, so 300 at level 30, and not from the weapon's damage;
  // the call below then adjusts it for the player.
  source.min_damage = source.max_damage = 10 * player->level;
  player_calculate_min_max_damage(player, &source.min_damage, &source.max_damage, 0);
  int32_t count = 0;
  dungeon_small_aoe_dig(player->world_id, cx, cy, &source, 0, 0, 0, &count);
  const unit_stats &own = player->stats;
  if (own.warrior_flags & warrior_flag_dash_damage) {
    // Mean weapon damage scaled by dexterity as a percentage, in whole numbers: 40 to 61 gives 50,
    // and dexterity 120 makes it 60. It uses the player's own stats, not the dig's altered copy.
    const int32_t damage = (own.min_damage + (own.max_damage - own.min_damage) / 2) * own.dexterity / 100;
    unit_do_aoe_damage(player->id, 2.0f, damage, 0, false);
    unit_do_aoe_buffdebuff(player->id, 2.0f, buff_dash_197, 0);
  }
  // Tested apart from the damage flag, so a dash can apply either effect, both or neither.
  if (own.warrior_flags & warrior_flag_dash_debuff) unit_do_aoe_buffdebuff(player->id, 2.0f, buff_dash_190, 0);
}

// Advances the dash by one step and returns true if there was one to advance, including the step
// that ends it. A player who is not dashing gets false and is not moved.
bool player_update_dash(unit *player) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return false;
  if (!(player->flags & unit_flag_dashing)) return false;
  // Taken before the move, as tile and zone changes are found by comparing with these values
  // afterwards.
  const int32_t old_x = (int32_t)floorf(player->position.x), old_y = (int32_t)floorf(player->position.y);
  const int32_t old_zone = player_zone_of_row(old_y);
  // A remainder below 1 shortens the last step so that the dash covers its exact length: a
  // distance of 2.5 takes two full steps and one of half length.
  if (pcd->dash_distance < 1.0f) {
    player->unwrapped_position =
        vector2d{pcd->dash_direction.x * pcd->dash_distance, pcd->dash_direction.y * pcd->dash_distance};
    pcd->dash_distance = 0.0f;
  } else {
    player->unwrapped_position = pcd->dash_direction;
    pcd->dash_distance -= 1.0f;
  }
  dungeon_move_unit(player);
  const int32_t x = (int32_t)floorf(player->position.x), y = (int32_t)floorf(player->position.y);
  const int32_t zone = player_zone_of_row(y);
  if (zone != old_zone) {
    quest_check_zone_reached(player, zone);
    if (zone == 5) player_complete_achievement(player, achievement_zone_5);
  }
  // Only the main world counts towards the depth record. The limit is tested against the record as
  // it stood, not against the new row.
  if (player->world_id == world_main && pcd->deepest_row < y && pcd->deepest_row <= last_main_row) pcd->deepest_row = y;
  // Effects happen only on entering another tile, so short steps within one tile do not repeat the
  // digging or the trail.
  if (x != old_x || y != old_y) {
    if (pcd->dash_kind != 0) {
      dungeon_small_aoe_replace_paladin(player->world_id, x, centre_row(player));
      unit_do_aoe_buffdebuff(player->id, 2.0f, buff_paladin_trail, 1);
    } else {
      warrior_update_dash(player);
    }
  }
  if (pcd->dash_distance <= 0.0f) {
    // Comes before the dash state is cleared, because the final step can leave the body
    // overlapping solid tiles, where ordinary movement would start from inside rock.
    push_out_of_rock(player);
    pcd->dash_direction = vector2d{0.0f, 0.0f};
    // With the dashing flag gone, the next call returns false at once.
    player->flags &= ~(unit_flag_dashing | unit_flag_dash_start);
    player_finish_dash();
  }
  return true;
}

// ---- burning, confusion, the lich head, the panels ---------------------------------------------------

void player_end_confusion(unit *player) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return;
  pcd->confused_key_mask = 0;
  // The key flags belong to the current client, not to the player passed in, so this should be
  // called while that player's client is current.
  if (KVT_ASSERT(game_globals.client)) game_globals.client->key_flags = 0;
}

void player_ancient_bone_head(unit *player, bool on) {
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (!KVT_ASSERT_TEXT(pcd->look.race >= 0 && pcd->look.race < num_character_races, "look->race < num_character_races"))
    return;
  // The last head of the race: the choices creation offers leave it out. Without the race's
  // heads loaded there is none to put on.
  const int32_t lich_head = plrgfx_get_num_head_choices(&pcd->look);
  if (!KVT_ASSERT(lich_head >= 0)) return;
  if (on) {
    // Putting the head on twice would save the lich head as the player's own and lose the real
    // choice, so the second attempt is refused.
    if (!KVT_ASSERT(pcd->look.head_choice != lich_head)) return;
    pcd->saved_head_choice = pcd->look.head_choice;
    pcd->look.head_choice = lich_head;
  } else {
    // Taking off a head that is not worn would restore a stale saved choice.
    if (!KVT_ASSERT(pcd->look.head_choice == lich_head)) return;
    pcd->look.head_choice = pcd->saved_head_choice;
  }
  player_update_look(player);
}

void player_close_storage_uis() {
  // Each panel is closed only if its own query says it is open, so the call does nothing when none
  // is.
  if (!KVT_ASSERT(game_globals.client)) return;
  if (ui_vendor_is_shown()) ui_vendor_close();
  if (ui_banker_is_active()) ui_banker_close();
  if (ui_altar_panel_is_open()) ui_altar_close();
  if (ui_refrigerator_is_active()) ui_refrigerator_close();
  if (ui_vault_is_active()) ui_vault_close();
}

// ---- status queries -------------------------------------------------------------------------------

bool player_is_blind() {
  if (!KVT_ASSERT(game_globals.client)) return false;
  const unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return false;
  return (player->stats.status_flags & unit_status_blind) != 0;
}

bool player_has_nightvision() {
  if (!KVT_ASSERT(game_globals.client)) return false;
  const unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return false;
  return (player->stats.attribute_flags & attribute_flag_nightvision) != 0;
}

bool player_can_see_infrared() {
  if (!KVT_ASSERT(game_globals.client)) return false;
  const unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return false;
  // Either flag is enough, so night vision includes seeing infrared, but infrared alone does not
  // satisfy player_has_nightvision.
  return (player->stats.attribute_flags & (attribute_flag_nightvision | attribute_flag_infrared)) != 0;
}
