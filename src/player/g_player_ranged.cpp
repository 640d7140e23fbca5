// Player ranged attacks: the wand and staff shot, the spray of spraying wands, the recharge and its
// bar, the passive tree firestorm, and the small player effects other modules use (burning, a
// debuff removed, an emitter on the player).
#include "player/g_player_ranged.h"

#include <algorithm>
#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "generated/kvt_ids.h"
#include "items/g_items.h"
#include "items/g_items_world.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_forms.h"
#include "player/g_player_needs.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/player_actions_local.h"
#include "player/player_defs.h"
#include "player/player_local.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_missiles.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"

namespace {

// clang-format off
constexpr uint32_t attr_free_shots        = 0x04000000;
constexpr uint32_t attr_no_recoil         = 0x00020000;
constexpr uint32_t attr_frozen_shield     = 0x00008000;
constexpr uint32_t attr2_shield_bar       = 0x00000400;
constexpr uint32_t weapon_random_element  = 0x4;
constexpr uint32_t trigger_shot_buff      = 0x800;
constexpr uint32_t wizard_passive_storm   = 0x40;
// Delivery bits and weapon_flags bits belong to different words. Delivery 0x02 turns on weapon
// flag 0x20, while delivery 0x20 means spray, so the two sets must not be mixed.
constexpr uint32_t delivery_triple        = 0x01;
constexpr uint32_t delivery_pass_0x20     = 0x02;
constexpr uint32_t delivery_pass_0x3      = 0x04;
constexpr uint32_t delivery_spread        = 0x08;
constexpr uint32_t delivery_pass_0x10     = 0x10;
constexpr uint32_t delivery_spray         = 0x20;  // wand_dt_flags_spray
constexpr uint32_t delivery_no_extra      = 0x40;
constexpr uint32_t spray_weapon_flag      = 0x100;
constexpr int32_t  buff_free_shots        = 30;
constexpr int32_t  buff_shot              = 60;
constexpr int32_t  buff_passive_storm     = 134;
constexpr int32_t  emitter_recharge       = 24;
constexpr int32_t  emitter_fire           = 9;
constexpr uint32_t sound_recharge = sound_sleep;
constexpr uint32_t bar_colour             = 0xFF5168F2u;
constexpr uint32_t bar_back_colour        = 0xFF202020u;
// player_update_recharge_bar starts the bar 0.75 left of the player, half this width, so a new
// width needs a new offset there to stay centred.
constexpr float    bar_width              = 1.5f;
constexpr float    pi_f                   = 3.1415925f;
// clang-format on

// Free-shot chance in percent by the rank of the free-shot buff.
constexpr int32_t free_shot_percent[9] = {20, 30, 40, 50, 60, 70, 80, 90, 95};

// __LINE__ expands here, so each draw in this file passes the same line number, whichever function
// asked for it.
int draw() { return KVT_rand_at("g_player_ranged", __LINE__); }

// Keeps the vector's length. y grows downwards, so a positive angle turns a shot to the right
// towards the ground: (1, 0) by a quarter turn becomes (0, 1).
vector2d rotated(vector2d d, float a) {
  const float c = kvt_cosf(a), s = kvt_sinf(a);
  return vector2d{d.x * c - d.y * s, d.y * c + d.x * s};
}

// Within +-18 degrees.
float small_angle() { return (float)(draw() % 10000) / 10000.0f * 0.62831849f - 0.31415924f; }

// Integer halves with a floor of 1, so weak weapons still do damage: 7 becomes 3 and 1 stays 1.
void halve(unit_stats &s) {
  s.min_damage = std::max(1, s.min_damage / 2);
  s.max_damage = std::max(1, s.max_damage / 2);
}

// Same floor as halve: 25 becomes 2, and anything below 10 becomes 1.
void tenth(unit_stats &s) {
  s.min_damage = std::max(1, s.min_damage / 10);
  s.max_damage = std::max(1, s.max_damage / 10);
}

// Rounds down but yields at least 1: 2 gives 1, 5 gives 2 and 10 gives 4.
int32_t four_tenths(int32_t d) { return 4 * d < 10 ? 1 : 4 * d / 10; }

// The use sound of an item's row, -1 without one.
int32_t use_sound_of(uint32_t item_id) {
  const unit *item = item_from_id(item_id);
  const item_definition_data *row = item ? item_get_definition(item) : nullptr;
  return row ? row->use_sound : -1;
}

// Whether the free-shot buff makes this shot free (one draw with the buff).
bool free_shot(unit *player) {
  // The cheap flag and buff tests come first, so a player without the buff uses no draw. At rank 0
  // the draws 0 to 19 of 100 are free, and at rank 8 the draws 0 to 94.
  if (!(player->stats.attribute_flags & attr_free_shots)) return false;
  if (unit_find_buffdebuff_type(player, buff_free_shots) == invalid_id) return false;
  const int32_t r = draw() % 100;
  const int32_t rank = unit_find_buffdebuff_rank(player, buff_free_shots);
  if (!KVT_ASSERT_TEXT(rank >= 0 && rank < 9, "rank < free shot table size")) return false;
  return r < free_shot_percent[rank];
}

void fire(unit *player, const unit_stats &stats, const pcd_data *pcd, vector2d direction, int32_t missile_type) {
  missile_add(player, &stats, &pcd->wand_tip_position, &direction, missile_type);
}

void break_forms(unit *player) {
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
}

}  // namespace

// A nonzero recharge_count is the whole recharging state. player_shoot asserts that it is zero, so
// callers must test this first.
bool player_is_recharging(unit *player) {
  const pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return false;
  return pcd->recharge_count != 0;
}

// Fires one full shot of the selected wand or staff. The player's mana serves as the wand's charge
// count, and the item's own charges may not exceed it. The order is cost, buffs, element,
// delivery, missiles and then the side effects on the player.
void player_shoot(unit *player, bool flash) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return;
  if (!KVT_ASSERT(!player_is_recharging(player))) return;
  // Set before the checks below, so an attempt that ends in a recharge also starts the wait for
  // the next shot.
  pcd->shot_counter = (uint32_t)player_calculate_attack_rate(player);
  pcd->button_state &= ~button_requested;
  const uint32_t wand = player_check_sel_id(player, nullptr);
  if (!KVT_ASSERT(wand != invalid_id)) return;
  const int32_t charges = item_get_charges(wand);
  if (!KVT_ASSERT(charges >= 0)) return;
  if (!KVT_ASSERT(charges <= player->stats.mana)) return;
  // An empty wand starts its recharge instead of firing. Nothing has been spent and no form broken
  // at this point.
  if (player->stats.mana == 0) {
    player_recharge();
    return;
  }
  // The new mana is written back to the item, which keeps its charges in step with the player. A
  // free shot changes neither.
  if (!free_shot(player)) {
    player->stats.mana -= 1;
    item_set_charges(wand, player->stats.mana);
  }
  // These two run for free shots as well, so stacks build on shots fired and not on charges spent.
  if (player->stats.wizard_flags & wizard_passive_storm) player_check_t_passive_firestorm(player);
  if (player->stats.trigger_flags & trigger_shot_buff) unit_buffdebuff_add(player, buff_shot, 0, invalid_id);
  if (flash) muzzle_flash(player->id);

  // Damage and weapon flag changes below are made to this copy. Applied to the player's own stats,
  // they would compound with each shot.
  unit_stats s = player->stats;
  // The element is 1 to 5, and its bonus is a whole percentage: 20 damage with a 50 percent bonus
  // becomes 30. This must precede the missile lookup, which depends on the damage type.
  if (s.weapon_flags & weapon_random_element) {
    const int32_t type = draw() % 5 + 1;
    s.damage_type = player->stats.damage_type = type;
    s.min_damage += s.min_damage * s.ele_damage[type] / 100;
    s.max_damage += s.max_damage * s.ele_damage[type] / 100;
  }
  int32_t missile_type = -1;
  uint32_t delivery = 0;
  item_get_delivery_missile_info(wand, &missile_type, &delivery, s.damage_type);
  if (!KVT_ASSERT(missile_type >= 0)) return;
  // Halved once even when both bits are set. From 40 damage the main missile does 20.
  if (delivery & (delivery_triple | delivery_spread)) halve(s);
  if (delivery & delivery_pass_0x3) s.weapon_flags |= 0x3;
  if (delivery & delivery_pass_0x10) s.weapon_flags |= 0x10;
  if (delivery & delivery_pass_0x20) s.weapon_flags |= 0x20;
  if (delivery & delivery_spread) s.weapon_flags |= 0x8;
  if (delivery & delivery_spray) tenth(s);

  fire(player, s, pcd, pcd->aim_direction, missile_type);
  // The draw is made only when an extra shot is possible. At 25 percent the draws 0 to 24 succeed.
  // The extra missile flies at main-shot damage because it is fired before the reductions below.
  if (player->stats.extra_attack_percent > 0 && !(delivery & (delivery_spray | delivery_no_extra)) &&
      draw() % 100 < player->stats.extra_attack_percent)
    fire(player, s, pcd, rotated(pcd->aim_direction, small_angle()), missile_type);
  if (delivery & delivery_triple) {
    // The second halving applies to the side missiles only: 40 base damage gives 20 in the middle
    // and 10 on each side.
    halve(s);
    // The divisor runs from 8 to just under 24, which puts the side missile between 7.5 and 22.5
    // degrees off the aim. The other side draws its own angle, so the pair is seldom symmetrical.
    const float a = pi_f / ((float)(draw() % 10000) / 10000.0f * 16.0f + 8.0f);
    fire(player, s, pcd, rotated(pcd->aim_direction, a), missile_type);
    const float b = pi_f / ((float)(draw() % 10000) / 10000.0f * 16.0f + 8.0f);
    fire(player, s, pcd, rotated(pcd->aim_direction, -b), missile_type);
  }
  if (delivery & delivery_spread) {
    // Works on damage already halved: 40 becomes 20 for the main missile and 8 for each of the
    // four here. If the triple bit was also set, they start from its side damage of 10 and do 4.
    s.min_damage = four_tenths(s.min_damage);
    s.max_damage = four_tenths(s.max_damage);
    for (int i = 0; i < 4; i++) {
      // Up to 63 degrees to either side of the aim.
      const float a = (float)(draw() % 10000) / 10000.0f * 2.1991148f - 1.0995574f;
      fire(player, s, pcd, rotated(pcd->aim_direction, a), missile_type);
    }
  }
  if (config.screen_shake) screen_shake(0.05f, 7, 0.0071428571f);
  const int32_t sound = use_sound_of(wand);
  if (sound >= 0) channel_play((uint32_t)sound, 1.0f);
  // Forms break only once missiles have left; the early returns above leave them in place.
  break_forms(player);
  // Recoil replaces the horizontal movement instead of adding to it, and pushes against the
  // facing. Crouching or the no-recoil attribute prevents it.
  if (!(player->flags & player_flag_crouching) && !(player->stats.attribute_flags & attr_no_recoil))
    player->movement.x = player_facing(player) * -0.05f;
}

// A single weak missile for the steps between full shots. It costs no mana, leaves shot_counter
// alone and causes no recoil, and it requires a weapon whose delivery has the spray bit.
void player_spray(unit *player) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return;
  const uint32_t wand = player_check_sel_id(player, nullptr);
  if (!KVT_ASSERT(wand != invalid_id)) return;
  unit_stats s = player->stats;
  if (s.weapon_flags & weapon_random_element) {
    player->stats.damage_type = draw() % 5 + 1;
    s.weapon_flags |= weapon_random_element;
  }
  int32_t missile_type = -1;
  uint32_t delivery = 0;
  item_get_delivery_missile_info(wand, &missile_type, &delivery, player->stats.damage_type);
  if (!KVT_ASSERT(missile_type >= 0)) return;
  if (!KVT_ASSERT(delivery & delivery_spray)) return;
  // Only missiles from this function get this flag here; the full shot of a spraying wand goes
  // without it.
  s.weapon_flags |= spray_weapon_flag;
  tenth(s);
  fire(player, s, pcd, rotated(pcd->aim_direction, small_angle()), missile_type);
}

// Alternates full shots and spray while the button is held. With an attack rate of 10,
// player_shoot sets the counter to 10, the next nine calls spray as it falls from 9 to 1, and the
// tenth reaches 0 and shoots again. A recharge suspends all of this, the counter included.
void player_update_spray(unit *player) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return;
  if (player_is_recharging(player)) return;
  // Counts down before the button is looked at, so the wait also passes while it is released, yet
  // letting go and pressing again cannot cut it short.
  if (pcd->shot_counter != 0) pcd->shot_counter -= 1;
  if (!(pcd->button_state & button_held)) {
    pcd->button_state = 0;
    return;
  }
  pcd->button_state |= button_requested;
  if (pcd->shot_counter != 0)
    player_spray(player);
  else
    player_shoot(player, pcd->action_mode == action_spray);
}

// Clears only the held bit. player_update_spray sees that on its next call outside a recharge and
// resets the rest of the button state.
void player_end_left_button() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return;
  pcd_data *pcd = player_get_pcd(player);
  if (!KVT_ASSERT(pcd)) return;
  pcd->button_state &= ~button_held;
}

bool player_has_wand_selected() {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return false;
  const uint32_t id = player_check_sel_id(player, nullptr);
  if (id == invalid_id) return false;
  unit *item = item_from_id(id);
  return item && (item_is_wand(item) || item_is_staff(item));
}

uint32_t player_emit(int32_t emitter_type, int32_t parameter, vector2d offset) {
  unit *player = player_get_unit();
  if (!KVT_ASSERT(player)) return invalid_id;
  return emitter_create(player->id, emitter_type, offset, parameter);
}

// Begins the recharge and shows its bar; the mana is not refilled here. A call during a recharge
// does nothing, so repeated key presses cannot restart the count.
void player_recharge() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return;
  if (pcd->recharge_count != 0) return;
  if (!KVT_ASSERT(pcd->hotbar_selection < (uint32_t)num_hotbar_slots)) return;
  if (!player_has_wand_selected()) return;
  if (player->stats.mana == pcd->max_mana) {
    channel_play(sound_ui_refuse, 1.0f);
    return;
  }
  if (pcd->sleeping) player_end_sleep();
  const item_custom_data *icd = item_get_custom_data(item_from_id(player_check_sel_id(player, nullptr)));
  if (!KVT_ASSERT(icd)) return;
  // Recharge speed is subtracted in steps: 60 less 20 takes 40. The floor of 15 also keeps the
  // count above zero, which would otherwise read as not recharging.
  int32_t steps = icd->wand_recharge_ticks - player->stats.recharge_speed;
  if (steps < 16) steps = 15;
  pcd->recharge_max = pcd->recharge_count = steps;
  // The two bar particles are created as a pair and reused while their ids remain in the record,
  // so one without the other is reported.
  if (pcd->recharge_bar_id == invalid_id) {
    if (!KVT_ASSERT(pcd->recharge_bar_black_id == invalid_id)) return;
    pcd->recharge_bar_position = pcd->recharge_bar_black_position = player->position;
    pcd->recharge_bar_id = particle_plain_add(invalid_id, &pcd->recharge_bar_position, bar_colour, 1.0f, 0.2f);
    pcd->recharge_bar_black_id =
        particle_plain_add(invalid_id, &pcd->recharge_bar_black_position, bar_back_colour, 0.0f, 0.2f);
    for (uint32_t id : {pcd->recharge_bar_id, pcd->recharge_bar_black_id}) {
      if (id == invalid_id) continue;
      particle_anchor_move(id, false, false);
      particle_set_unlit(id);
      particle_set_depth(id, 1.5f);
    }
    // Sets the place and widths at once, so a new bar does not first appear at the player's feet
    // with its creation size.
    player_update_recharge_bar(player);
  }
  player_emit(emitter_recharge, steps, vector2d{0.0f, -player->height * 0.5f});
  // The buff that shots build up ends when a recharge starts.
  const uint32_t shot_buff = unit_find_buffdebuff_type(player, buff_shot);
  if (shot_buff != invalid_id) unit_remove_buffdebuff(player, shot_buff, true);
  channel_play(sound_recharge, 1.0f);
}

// Draws the bar as two rectangles that meet and always total 1.5 in width. With 40 steps and 10
// left, the filled part is 30 / 40 * 1.5 = 1.125 wide, and the dark part covers the remaining
// 0.375 from there.
void player_update_recharge_bar(unit *player) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return;
  const float x0 = player->position.x - 0.75f;
  float y0 = player->position.y - player->height - 1.0f - 0.2f;
  // Each of these attributes lifts the bar by 0.3, so both together lift it by 0.6.
  if (player->stats.attribute_flags & attr_frozen_shield) y0 -= 0.3f;
  if (player->stats.attribute2_flags & attr2_shield_bar) y0 -= 0.3f;
  // A record without a recharge length (a damaged save) shows an empty bar rather than dividing.
  const float filled = pcd->recharge_max > 0
                           ? (float)(pcd->recharge_max - pcd->recharge_count) / (float)pcd->recharge_max * bar_width
                           : 0.0f;
  pcd->recharge_bar_position = vector2d{x0, y0};
  pcd->recharge_bar_black_position = vector2d{x0 + filled, y0};
  if (pcd->recharge_bar_id != invalid_id) particle_set_width_height(pcd->recharge_bar_id, filled, 0.2f);
  if (pcd->recharge_bar_black_id != invalid_id)
    particle_set_width_height(pcd->recharge_bar_black_id, bar_width - filled, 0.2f);
}

void player_start_on_fire(unit *player) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return;
  // The stored id marks the player as burning, so a second call does not leave an extra emitter
  // that nothing could remove.
  if (pcd->fire_emitter_id != invalid_id) return;
  pcd->fire_emitter_id = emitter_create(player->id, emitter_fire, vector2d{0.0f, -player->height}, -1);
}

void player_end_on_fire(unit *player) {
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!KVT_ASSERT(pcd)) return;
  if (pcd->fire_emitter_id != invalid_id) emitter_remove(pcd->fire_emitter_id);
  pcd->fire_emitter_id = invalid_id;
}

// The debuff must be present. Its absence is reported as an error, so callers check first.
void player_remove_debuff(unit *player, int32_t buff_kind) {
  if (!KVT_ASSERT(player)) return;
  const uint32_t index = unit_find_buffdebuff_type(player, buff_kind);
  if (!KVT_ASSERT(index != invalid_id)) return;
  unit_remove_buffdebuff(player, index, true);
}

// Adds a stack for the shot and releases a firestorm once enough have gathered. With tree[8] at 1
// the need falls from 50 stacks to 10 as tree[1] goes from 0 to 4; with tree[8] at 2 it falls from
// 30 to 6.
void player_check_t_passive_firestorm(unit *player) {
  if (!KVT_ASSERT(player)) return;
  if (unit_buffdebuff_add(player, buff_passive_storm, 0, invalid_id) == invalid_id) return;
  const int32_t stacks = unit_find_buffdebuff_stack_size(player, buff_passive_storm);
  const uint8_t *tree = unit_find_buffdebuff_ancient_tree(player, buff_passive_storm);
  if (!KVT_ASSERT(tree)) return;
  if (!KVT_ASSERT(tree[8] == 1 || tree[8] == 2)) return;
  // Node 1 has four levels; a larger byte (a damaged item) would ask for no stacks at all.
  if (!KVT_ASSERT_TEXT(tree[1] < 5, "index < table size")) return;
  const int32_t needed = (tree[8] == 1 ? 10 : 6) * (5 - tree[1]);
  if (stacks < needed) return;
  // The item id and tree come from the buff, so the firestorm is cast before its stacks are taken.
  // The index is looked up afterwards, so none is held across the call.
  player_use_t_firestorm(unit_find_buffdebuff_item_id(player, buff_passive_storm), tree);
  const uint32_t index = unit_find_buffdebuff_type(player, buff_passive_storm);
  if (index != invalid_id) unit_remove_buffdebuff_stack(player, index, needed - 1);
}

void player_use_t_firestorm(uint32_t item_id, const uint8_t *tree) {
  unit *player = nullptr;
  if (!player_current_pcd(&player)) return;
  // Tested before the forms are broken, so a refused use costs the player nothing.
  if (!player_can_ancient_item(player)) return;
  break_forms(player);
  // The position is at the feet, so half the height upwards centres the effect on the body.
  const vector2d at{player->position.x, player->position.y - player->height / 2.0f};
  do_t_firestorm_opus(player, &at, item_id, tree, 100);
}
