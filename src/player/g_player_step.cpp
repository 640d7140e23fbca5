// The per-step update of the current client's player, in its fixed order, and the small
// per-step pieces that belong to no other player module: nearby objects, automatic pick-up,
// held-button harvesting, attribute and status effects with the pulses, paladin blocks, the wand
// recharge, the bars, the damage statistics and the wand geometry.
#include "player/g_player_step.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_controller.h"
#include "core/ec_cursor.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "environment/g_leaves.h"
#include "environment/g_objects.h"
#include "game/g_game_controller.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_view.h"
#include "items/g_items_pickup.h"
#include "items/g_items_world.h"
#include "monsters/g_monsters_hit.h"
#include "player/g_player.h"
#include "player/g_player_actions.h"
#include "player/g_player_create.h"
#include "player/g_player_death.h"
#include "player/g_player_experience.h"
#include "player/g_player_forms.h"
#include "player/g_player_inventory.h"
#include "player/g_player_move.h"
#include "player/g_player_needs.h"
#include "player/g_player_porting.h"
#include "player/g_player_skills.h"
#include "player/g_player_stats.h"
#include "player/player_local.h"
#include "ui/g_ui_inventory.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_selection.h"
#include "units/g_buffdebuff.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

// Pulse tables by the rank of the buff that gives the pulse.
static constexpr int32_t pulse_damage[9] = {25, 50, 100, 200, 400, 600, 800, 1000, 1250};
// These are percentages of attack power, unlike the flat values in pulse_damage.
static constexpr int32_t ukulele_percent[9] = {100, 150, 200, 250, 300, 350, 400, 450, 500};

// The result doubles as the test for holding the buff: -1 means the player lacks it, and the pulse
// functions return on that before doing anything.
static int32_t pulse_rank(unit *player, int32_t buff) {
  uint32_t index = unit_find_buffdebuff_type(player, buff);
  if (index == invalid_id) return -1;
  unit_stats *stats = buffdebuff_get_stats(player_current_buff_table(), index, max_player_buff_debuffs);
  if (!KVT_ASSERT_TEXT(stats, "buffstats")) return -1;
  // A saved rank outside the table is reported and clamped.
  if (!KVT_ASSERT_TEXT(stats->rank >= 0 && stats->rank <= 8, "pulse rank in range")) return stats->rank < 0 ? 0 : 8;
  return stats->rank;
}

// ---- Sub-steps ------------------------------------------------------------------------------------

static void player_update_autosave(pcd_data *pcd) {
  // The counter is raised before the test, so the save falls on the player_autosave_steps-th call
  // and the count starts again from 0.
  if (++pcd->autosave_counter < (uint32_t)player_autosave_steps) return;
  pcd->autosave_counter = 0;
  // Each client's player keeps its own counter, but only client 0 saves, so several players do not
  // multiply the saves.
  if (game_globals.client->client_id == 0) player_imports.game_save(false, false);
}

// The countdown runs only while the player is in the main world at row 320 or higher up, so it
// pauses elsewhere instead of expiring. Remainders 0 to 24 of 1000 launch a firework, about one in
// 40 counted steps.
static void player_process_quest_fireworks(unit *player, pcd_data *pcd) {
  if (player->world_id != world_main || pcd->fireworks_countdown == 0) return;
  if ((int32_t)floorf(player->position.y) > 320) return;
  pcd->fireworks_countdown--;
  if (KVT_RAND() % 1000 <= 24) firework_launch();
}

// The flag is cleared only on a step that finds the timer already at 0, so a timer of 1 keeps the
// flash for this step and loses it on the next. A frozen or stunned player holds its animation
// frame.
static void player_update_hurt_flash(unit *player, pcd_data *pcd) {
  if (pcd->hit_timer > 0)
    pcd->hit_timer--;
  else
    player->flags &= ~player_flag_hurt_flash;
  if (!(player->stats.status_flags & (unit_status_frozen | unit_status_stunned))) unit_animate(player);
}

// Squared distance with the world's wrap: x of the player moved by 512 when the two lie across it.
static float wrapped_distance_sq(vector2d a, vector2d b) {
  a.x = dungeon_wrap_toward(a.x, b.x);
  float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// Calls visit for every unit on the tiles within reach rows and columns of the player's tile.
template <typename F>
static void for_units_around(unit *player, int32_t reach, F visit) {
  int32_t tx = (int32_t)floorf(player->position.x), ty = (int32_t)floorf(player->position.y);
  for (int32_t y = ty - reach; y <= ty + reach; y++) {
    // Rows do not wrap, so those outside the world are skipped. Columns do wrap: the mask below
    // turns column -1 into the last one, which needs world_columns to be a power of two.
    if (y < 0 || y >= irlg_height) continue;
    for (int32_t x = tx - reach; x <= tx + reach; x++) {
      for (unit *u = dungeon_get_unit_list(player->world_id, x & (world_columns - 1), y); u;) {
        // The next link is read before the visit, so visit may unlink or delete the unit it is
        // given. It must not remove the unit that follows.
        unit *next = u->dungeon_next;
        visit(u);
        u = next;
      }
    }
  }
}

void player_check_nearby_objects(unit *player) {
  if (!KVT_ASSERT(game_globals.client) || !pcd_of(player)) return;
  for_units_around(player, 4, [player](unit *u) {
    if (u->unit_type != unit_type_object || (u->flags & unit_flag_delete)) return;
    if (!object_checks_nearby(u) || u->world_id != player->world_id) return;
    // The limit is compared squared: 4.0 stands for a distance of 2 tiles.
    if (wrapped_distance_sq(player->position, u->position) <= 4.0f)
      object_set_nearby_state(u, game_globals.client->client_id);
  });
}

void player_check_auto_pickup_items(unit *player) {
  if (!pcd_of(player)) return;
  // A picked-up item may leave its tile list during the visit, which for_units_around allows for.
  for_units_around(player, 3, [player](unit *u) {
    if (u->unit_type == unit_type_item) item_check_auto_pickup(player, u);
  });
}

// A crop that fails the mound test is not refused yet and still goes through the class tests.
// Classes 6, 7, 8, 28 and 29 qualify as they are, while the two longer ranges must also pass the
// mound test.
static bool harvest_qualifies(unit *object) {
  if (object_is_crop(object) && object_test_mound_interact(object, false)) return true;
  int32_t c = object->unit_class;
  if (c == 6 || c == 7 || c == 8 || c == 28 || c == 29) return true;
  if ((c >= 89 && c <= 96) || (c >= 169 && c <= 176)) return object_test_mound_interact(object, false);
  return false;
}

// process_player passes the key flags as they stand before player_update_input applies this step's
// confusion, freeze or stun, so those do not alter the harvesting done here.
void player_update_crop_picking_or_planting(unit *player, uint32_t keys) {
  (void)player;
  uint32_t selected_id = ui_get_selected_id();
  unit *selected = selected_id == invalid_id ? nullptr : unit_from_id(selected_id);
  // A selected id without a unit is reported, then treated as no selection, since object stays
  // false.
  if (selected_id != invalid_id) KVT_ASSERT_TEXT(selected, "selected");
  bool object = selected && selected->unit_type == unit_type_object;
  if ((keys & key_flag_right_button) && object && harvest_qualifies(selected)) {
    // Only a client that plays with the controller has a left trigger: the keyboard player of two
    // has no controller id to read one by.
    const bool pad = controller_is_active();
    if (pad && object_is_crop(selected))
      ui_selection_lbutton();
    else if (pad && controller_get_axis(controller_axis_left_trigger) != 0)
      ui_selection_rbutton(true);
    else
      ui_selection_rbutton(false);
  }
  // Planting does not depend on the selected object, so it also runs with nothing selected.
  if (keys & key_flag_repeat_planting) player_operate_hotbar_seeds(false);
  if ((keys & key_flag_rapid_harvest) && object && object_is_crop(selected)) ui_selection_lbutton();
}

// A class_bit of 0 means that no class flag widens the pulse, which is how the flute and ukulele
// call it. Only the attribute flag can then raise the radius from 8 to 12.
static float pulse_radius(unit *player, uint32_t class_bit_flags, uint32_t class_bit) {
  bool wide =
      (player->stats.attribute_flags & attribute_flag_wide_pulse) || (class_bit && (class_bit_flags & class_bit));
  return wide ? 12.0f : 8.0f;
}

// Callers run this after the rank test, so a player without the matching buff keeps its form. The
// prism pulse does not call it and leaves the forms alone.
static void end_forms(unit *player) {
  player_break_shadows(player);
  player_break_wisp(player);
  player_break_bat(player);
}

void player_do_flute_damage(unit *player) {
  int32_t rank = pulse_rank(player, buff_ancient_flute);
  if (rank < 0) return;
  end_forms(player);
  const unit_stats &s = player->stats;
  // Rank 3 with the bard flag and 40 dexterity gives 200 + 80 = 280.
  int32_t damage = pulse_damage[rank] + ((s.bard_flags & 0x02) ? 2 * s.dexterity : 0);
  unit_do_aoe_damage(player->id, pulse_radius(player, 0, 0), damage, 1, true);
}

void player_do_ukulele_damage(unit *player) {
  int32_t rank = pulse_rank(player, buff_ancient_ukulele);
  if (rank < 0) return;
  end_forms(player);
  const unit_stats &s = player->stats;
  // Integer division applies at each step. Rank 1 with 80 attack power gives 150 * 80 / 100 = 120;
  // with the bard flag and 52 dexterity, 52 / 5 = 10 percent adds 12, making 132.
  int32_t damage = ukulele_percent[rank] * s.attack_power / 100;
  if (s.bard_flags & 0x04) damage += damage * (s.dexterity / 5) / 100;
  unit_do_aoe_damage(player->id, pulse_radius(player, 0, 0), damage, 1, true);
}

// The team-2 units in the square of half-size radius around the player.
static void units_in_square(unit *player, float radius, collision_result *cr) {
  // The square is centred on the player's position, which lies at the feet, not on the middle of
  // the body.
  box area = {player->position.x - radius, player->position.y - radius, player->position.x + radius,
              player->position.y + radius};
  cr->num_units = 0;
  dungeon_aabb_collide_with_units(player->world_id, &area, collide_team_bad, player->id, cr, true);
}

static void pulse_effect(unit *target) {
  effect_shrinking_sprite(target->world_id, {target->position.x, target->position.y - target->height / 2.0f});
}

// Works in two stages: a target without the purified status only receives the debuff, and one that
// already has it takes the damage. The damage branch does not add the debuff again.
void player_do_atone_damage(unit *player) {
  int32_t rank = pulse_rank(player, buff_ancient_holy_tome);
  if (rank < 0) return;
  end_forms(player);
  collision_result cr{};
  units_in_square(player, pulse_radius(player, player->stats.paladin_flags, 0x02), &cr);
  if (cr.num_units == 0) return;
  // This is a copy, so the pulse damage and damage type set below never reach the player's own
  // stats.
  unit_stats source = player->stats;
  int32_t damage = pulse_damage[rank] + ((source.paladin_flags & 0x10) ? 2 * source.dexterity : 0);
  source.min_damage = source.max_damage = damage;
  source.damage_type = 1;
  // The call does its work inside the assert, so the macro must evaluate its argument in every
  // build. A false result is reported and the loop still runs.
  KVT_ASSERT_TEXT(player_calculate_min_max_damage(player, &source.min_damage, &source.max_damage, 1), "okay");
  for (int32_t i = 0; i < cr.num_units; i++) {
    unit *target = cr.unit_list[i];
    if (target->stats.status_flags & unit_status_purified) {
      unit_take_damage(target->id, &source, player->id, invalid_id);
      monster_get_hit(target, true);
    } else {
      unit_buffdebuff_add(target, debuff_paladin_purify, 0, invalid_id);
    }
    pulse_effect(target);
  }
}

// Follows the same two stages as the holy tome pulse, but adds the debuff on every pulse, to
// damaged targets as well.
void player_do_prism_debuff(unit *player) {
  int32_t rank = pulse_rank(player, buff_ancient_prism);
  if (rank < 0) return;
  collision_result cr{};
  units_in_square(player, pulse_radius(player, player->stats.enchanter_flags, 0x01), &cr);
  if (cr.num_units == 0) return;
  unit_stats source = player->stats;
  // Rank 4 with the enchanter flag and 30 intelligence gives 400 + 60 = 460.
  int32_t damage = pulse_damage[rank] + ((source.enchanter_flags & 0x02) ? 2 * source.intelligence : 0);
  source.min_damage = source.max_damage = damage;
  source.damage_type = 1;
  KVT_ASSERT_TEXT(player_calculate_min_max_damage(player, &source.min_damage, &source.max_damage, 1), "damage_ok");
  for (int32_t i = 0; i < cr.num_units; i++) {
    unit *target = cr.unit_list[i];
    // The status is tested before this pulse adds its debuff, so a target that was not yet mind
    // broken takes no damage from the pulse that first marks it.
    if (target->stats.status_flags & unit_status_mind_broken) {
      unit_take_damage(target->id, &source, player->id, invalid_id);
      monster_get_hit(target, true);
    }
    unit_buffdebuff_add(target, debuff_ancient_prism, rank, invalid_id);
    pulse_effect(target);
  }
}

void player_update_attribute_flags(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  // A reference to the live stats, so a status flag changed by an earlier effect in this function
  // is seen by the tests after it.
  const unit_stats &s = player->stats;
  uint32_t t = game_tick_count;
  int32_t maxhp = pcd->max_hit_points;
  if ((s.attribute_flags & attribute_flag_regen) && t % 60 == 0) {
    // The share is rounded down but never below 1: 3 percent of 250 is 7, and 1 percent of 50
    // becomes 1.
    uint32_t amount = (uint32_t)s.hit_point_regen_percent * (uint32_t)maxhp / 100u;
    player_heal_amount(amount < 1 ? 1 : (int32_t)amount);
  }
  // Poison and fire are called on every step while their flag is set; no interval is applied here.
  if (s.status_flags & unit_status_poisoned) unit_take_poisoned_damage(player->id, maxhp);
  if (s.status_flags & unit_status_burning) unit_take_on_fire_damage(player->id, maxhp);
  if (s.status_flags & (unit_status_frozen | unit_status_stunned)) pcd->button_state = 0;
  // Remainders 0 to 9 of 1000 pass, a chance of about 1 percent a step. The shock costs a fiftieth
  // of the maximum, at least 1 (240 gives 4), and adds a stun.
  if ((s.status_flags & unit_status_shocked) && KVT_RAND() % 1000 <= 9) {
    unit_take_undefended_damage(player->id, invalid_id, maxhp / 50 > 1 ? maxhp / 50 : 1, 1, 0xFF00FFFF);
    unit_buffdebuff_add(player, debuff_stun, 0, invalid_id);
  }
  bool bard = (s.bard_flags & 0x01) != 0;
  // One flag serves three buffs, so all three pulses are tried and each returns if its own buff is
  // absent. The bard flag shortens the interval from 60 to 48 ticks, five pulses in the time of
  // four.
  if ((s.attribute_flags & attribute_flag_pulse) && t % (bard ? 48u : 60u) == 0 && !pcd->sleeping) {
    player_do_flute_damage(player);
    player_do_prism_debuff(player);
    player_do_atone_damage(player);
  }
  if ((s.attribute_flags & attribute_flag_ukulele) && t % (bard ? 24u : 30u) == 0 && !pcd->sleeping)
    player_do_ukulele_damage(player);
  // The mask is 0 to 30, so it touches only the five lowest key bits, and 0 leaves the keys
  // unchanged. player_update_input applies it later in the same step.
  if ((s.status_flags & unit_status_confused) && t % 60 == 0) pcd->confused_key_mask = (uint32_t)(KVT_RAND() % 31);
  // With a maximum of 250 the limit is 50, so 49 hit points trigger the rescue. Negative hit
  // points become huge as unsigned numbers and do not. The cooldown status keeps it from firing on
  // every low-health step.
  if ((s.trigger2_flags & trigger2_flag_last_stand) && !(s.status_flags & unit_status_shield_cooldown) &&
      (uint32_t)player->stats.hit_points < (uint32_t)maxhp * 20u / 100u) {
    int32_t rank = player_buff_rank(player, buff_ancient_shield);
    // A missing buff counts as rank 0 and heals 25 percent; rank 3 heals 3 * 5 + 25 = 40.
    player_heal_percent((rank < 0 ? 0 : rank) * 5 + 25, true);
    unit_buffdebuff_add(player, debuff_ancient_shield_cooldown, 0, invalid_id);
  }
}

void player_update_paladin_blocks(unit *player) {
  if (!pcd_of(player)) return;
  if (player->unit_class != character_class_paladin || game_tick_count % 60 != 0) return;
  if (player->flags & player_flag_in_air) return;
  int32_t x = (int32_t)floorf(player->position.x), y = (int32_t)floorf(player->position.y) + 1;
  if (y < 0 || y >= irlg_height) return;
  // Looks at the tile under the feet, then right, then left, and returns at the first match, so
  // standing by several such blocks heals only once.
  for (int32_t dx : {0, 1, -1}) {
    dungeon_location *tile = dungeon_tile(player->world_id, (x + dx) & (world_columns - 1), y);
    if (tile && tile->tile[tile_layer_fore] == 72) {
      player_heal_amount(pcd_of(player)->max_hit_points / 100);
      return;
    }
  }
}

void player_update_recharge(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  if (pcd->recharge_count == 0) return;
  // A count of 1 reaches 0 here and completes the recharge in the same step; higher counts only
  // redraw the bar.
  if (--pcd->recharge_count > 0) {
    player_update_recharge_bar(player);
    return;
  }
  // The count is already 0 by now, so a check that fails here ends the recharge without restoring
  // mana, and later steps do not try again.
  if (!KVT_ASSERT(pcd->hotbar_selection < num_hotbar_slots)) return;
  uint32_t wand = player_check_sel_id(player, nullptr);
  if (!KVT_ASSERT_TEXT(wand != invalid_id, "wand_id != invalid_id")) return;
  player->stats.mana = pcd->max_mana;
  item_set_charges(wand, pcd->max_mana);
  player_remove_recharge_bar(player);
}

// The two particles share a width of 1.5: a fill of 0.5 leaves 1.0 for the black part, which
// starts where the fill ends. The positions are written even when a particle is missing or not
// plain.
static void place_bar(uint32_t id, uint32_t black, vector2d *position, vector2d *black_position, float x0, float y,
                      float fill) {
  *position = {x0, y};
  *black_position = {x0 + fill, y};
  if (id != invalid_id && particle_is_plain(id)) particle_set_width_height(id, fill, 0.2f);
  if (black != invalid_id && particle_is_plain(black)) particle_set_width_height(black, 1.5f - fill, 0.2f);
}

void player_update_hp_bar_particles(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  const vector2d p = player->position;
  if ((player->stats.attribute_flags & attribute_flag_frozen_shield) ||
      (player->stats.attribute2_flags & attribute2_flag_shield)) {
    // A shield maximum of 0 shows an empty bar rather than dividing by it.
    float fill = pcd->absorb_shield_max != 0 ? player->stats.absorb_shield * 1.5f / pcd->absorb_shield_max : 0.0f;
    place_bar(pcd->shield_bar_id, pcd->shield_bar_black, &pcd->shield_bar_position, &pcd->shield_bar_black_position,
              p.x - 0.75f, p.y - player->height - 1.0f - 0.2f, fill);
  }
  float x0 = p.x - 0.75f;
  // The left edge can fall across the world's seam: a player at x 0.5 gives -0.25, which becomes
  // 511.75.
  if (x0 < 0.0f) x0 += 512.0f;
  float y = (float)((double)p.y - player->height - 0.69999999 - 0.2);
  // Scales the hit points to the bar's width: 60 of 100 gives 0.9.
  float fill = pcd->max_hit_points != 0 ? player->stats.hit_points * 1.5f / pcd->max_hit_points : 0.0f;
  place_bar(pcd->hp_bar_id, pcd->hp_bar_black, &pcd->hp_bar_position, &pcd->hp_bar_black_position, x0, y, fill);
}

// Sets the positions right after the init, so the bar is placed without waiting for
// player_update_bars.
void player_refresh_hp_bar() {
  unit *player = nullptr;
  if (!player_current_pcd(&player)) return;
  player_init_hp_bar(player);
  player_update_hp_bar_particles(player);
}

void player_update_regen(unit *player) {
  int32_t r = player->stats.hit_point_regen;
  if (r == 0) return;
  uint32_t t = game_tick_count;
  // With the bard flag, the base buff's share is paid every 48 ticks. The subtraction matters when
  // both intervals meet, as at tick 240: a regen of 30 with a rank 3 share of 20 pays 20 here and
  // the other 10 below, not 30 on top.
  if ((player->stats.bard_flags & 0x01) && t % 48 == 0) {
    int32_t rank = player_buff_rank(player, buff_ancient_base);
    if (rank >= 0) {
      int32_t amount = rank * 5 + 5;
      // Only rank 8 reaches 45, and it pays 50 instead.
      if (amount == 45) amount = 50;
      player_heal_amount(amount);
      r -= amount;
      if (r == 0) return;
    }
  }
  if (t % 60 == 0) player_heal_amount(r);
}

static void player_update_energy(pcd_data *pcd) {
  if (game_style == 3 || game_style == 4 || !pcd->sleeping) return;
  player_gain_energy(pcd->sleep_rate);
  // The division needs a rate of at least 4 to give 1 percent; a rate of 8 heals 2 percent every
  // 30 ticks.
  if (pcd->sleep_rate >= 4 && game_tick_count % 30 == 0) player_heal_percent(pcd->sleep_rate / 4, false);
  // A stomach size of 0 counts as an empty stomach rather than dividing by it. The hunger test
  // holds for every step that began asleep: a ground sleeper just woken at full energy still
  // hears that it is too hungry.
  uint32_t fill = pcd->max_hunger != 0 ? (uint32_t)pcd->hunger * 100u / (uint32_t)pcd->max_hunger : 0;
  // Hunger counts down towards empty, and the percentage is rounded down: 11 of 200 gives 5 and
  // wakes the player, while 12 gives 6 and lets it sleep on.
  if (fill <= 5) {
    player_imports.message_id(106, colour_white, 0);
    player_imports.play_sound(sound_ui_refuse, 1.0f);
    player_end_sleep();
  }
}

void player_update_absorb_shield(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  unit_stats &s = player->stats;
  if (!(s.attribute2_flags & attribute2_flag_shield) || pcd->absorb_shield_max == s.absorb_shield) return;
  uint32_t interval =
      ((s.attribute2_flags & attribute2_flag_fast_shield) || (s.wizard_flags & wizard_flag_fast_shield)) ? 30 : 60;
  if (game_tick_count % interval != 0) return;
  // Adds 5 percent of the maximum and stops at the maximum: with 200, a shield of 195 goes to 200,
  // not 205. A shield above the maximum is brought down to it.
  int32_t raised = s.absorb_shield + pcd->absorb_shield_max * 5 / 100;
  s.absorb_shield = raised < pcd->absorb_shield_max ? raised : pcd->absorb_shield_max;
}

// Writes the result back to the client's flags, so later readers in this step see the changed keys
// too. Freeze and stun come last and clear whatever confusion produced.
static uint32_t player_update_input(unit *player, pcd_data *pcd) {
  client_data *c = game_globals.client;
  if (player->stats.status_flags & unit_status_confused) c->key_flags ^= (uint16_t)pcd->confused_key_mask;
  if (player->stats.status_flags & (unit_status_frozen | unit_status_stunned)) c->key_flags = 0;
  return c->key_flags;
}

static void player_update_bars(unit *player, pcd_data *pcd) {
  // A timer of 0 means no bar is showing. With the config option on, the timer is not counted
  // down, so a showing bar stays.
  if (pcd->hp_bar_timer == 0) return;
  if (config.hp_bar) {
    player_update_hp_bar_particles(player);
    return;
  }
  if (--pcd->hp_bar_timer == 0)
    player_remove_hp_bar(player);
  else
    player_update_hp_bar_particles(player);
}

static void player_update_dps(pcd_data *pcd) {
  // Sixty calls fill one ring slot, so each history entry is the total of about a second rather
  // than of a single step.
  if (++pcd->dps_ticks < 60) return;
  pcd->dps_ticks = 0;
  int32_t i = pcd->dps_index;
  if (i < 0 || i >= num_dps_seconds) i = 0;  // a loaded ring position out of range starts over
  pcd->dps_history[i] = pcd->dps_damage;
  pcd->heals_history[i] = pcd->dps_heals;
  pcd->taken_history[i] = pcd->dps_taken;
  if ((uint32_t)pcd->dps_damage > pcd->dps_peak) pcd->dps_peak = (uint32_t)pcd->dps_damage;
  // Afterwards the index names the slot to be written next, so the newest finished second is the
  // one before it, as player_make_dps_string expects.
  pcd->dps_index = (i + 1) % num_dps_seconds;
  pcd->dps_damage = pcd->dps_heals = pcd->dps_taken = 0;
}

// ---- The step -------------------------------------------------------------------------------------

void process_player() {
  if (!KVT_ASSERT(game_globals.client)) return;
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return;
  // The calls from here to the hit point test run for a dead player as well.
  player_update_autosave(pcd);
  player_process_quest_fireworks(player, pcd);
  player_update_experience_flags(player);
  // The flag lets several changes within one step share a single rebuild.
  if (pcd->recipe_components_stale) {
    ui_update_recipe_components();
    pcd->recipe_components_stale = false;
  }
  player_update_hurt_flash(player, pcd);
  player_check_nearby_objects(player);
  // A dead player only falls: buffs, input, movement and the damage statistics all stop here.
  if (player->stats.hit_points <= 0) {
    player_death_fall(player);
    return;
  }
  player_update_crop_picking_or_planting(player, game_globals.client->key_flags);
  unit_process_buffdebuffs(player, player_current_buff_table(), max_player_buff_debuffs);
  player_update_regen(player);
  player_update_recharge(player);
  player_update_hunger(player);
  player_update_energy(pcd);
  player_update_porting(player);
  player_update_attribute_flags(player);
  player_update_paladin_blocks(player);
  player_update_absorb_shield(player);
  // A running dash takes over the rest of the step, so input, movement, actions, bars, pick-up and
  // statistics are skipped.
  if (player_update_dash(player)) return;
  // Tested again because poison, fire or shock damage may have killed the player since the first
  // test.
  if (player->stats.hit_points <= 0) return;
  // Must come after player_update_attribute_flags, which picks the confusion mask and may add a
  // stun that blocks this step's keys.
  uint32_t keys = player_update_input(player, pcd);
  player_move(player, keys);
  player_set_view_focus(true);
  player_update_action(player, keys & 0xFFFF);
  player_update_bars(player, pcd);
  player_check_auto_pickup_items(player);
  player_update_dps(pcd);
}

// Returns the amount unchanged, so a call can wrap a damage value inside an expression. Without a
// current player the amount is not counted but is still returned.
int32_t player_add_dps(int32_t amount) {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (pcd) pcd->dps_damage += amount;
  return amount;
}

static int32_t ring_average(const int32_t (&ring)[num_dps_seconds]) {
  int64_t sum = 0;  // ten 32-bit entries may exceed 32 bits together
  for (int32_t v : ring) sum += v;
  // Divides by the full ring size, so slots still at 0 lower the average: two seconds of 500 in an
  // otherwise empty ring of ten show as 100.
  return (int32_t)(sum / num_dps_seconds);
}

bool player_make_dps_string(safestring *text) {
  if (!game_globals.client) return false;
  unit *player = player_get_unit();
  pcd_data *pcd = player ? pcd_of(player) : nullptr;
  if (!pcd || !KVT_ASSERT(text)) return false;
  // The slot before the current one, wrapped: a ring position of 0 reads slot 9.
  int32_t i = pcd->dps_index >= 0 && pcd->dps_index < num_dps_seconds ? pcd->dps_index : 0;
  int32_t p = (i + num_dps_seconds - 1) % num_dps_seconds;
  // snprintf cuts the text to fit, so very large numbers can shorten the line but not overrun the
  // buffer.
  char line[128];
  snprintf(line, sizeof line, "DPS:(%i) Avg Last 10s:(%i) High:(%i) | HPS:(%i) HPS10:(%i) | TPS:(%i) TPS10:(%i)",
           pcd->dps_history[p], ring_average(pcd->dps_history), (int32_t)pcd->dps_peak, pcd->heals_history[p],
           ring_average(pcd->heals_history), pcd->taken_history[p], ring_average(pcd->taken_history));
  safestring_create_from_char(text, line);
  return true;
}

void player_add_taken_per_second(int32_t amount) {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (pcd) pcd->dps_taken += amount;
}

// ---- Wand geometry --------------------------------------------------------------------------------

struct hand_entry {
  // Counted in eighths of a world unit, with x measured from column 16 and y from row 32 at the
  // feet.
  int8_t hand[2][2];   // by race: x, y
  // The point of the held sprite that sits in the hand; the flash offset is measured from it to
  // find the wand tip.
  int8_t pivot[2][2];  // by race: x, y
};
// clang-format off
static constexpr hand_entry wand_geometry[6] = {
  {{{0, 0},   {0, 0}},   {{0, 0},   {0, 0}}},
  {{{11, 20}, {11, 17}}, {{10, 20}, {9, 18}}},
  {{{13, 22}, {13, 20}}, {{13, 22}, {13, 22}}},
  {{{16, 20}, {19, 18}}, {{16, 20}, {16, 20}}},
  {{{18, 20}, {19, 18}}, {{18, 20}, {18, 20}}},
  {{{18, 22}, {19, 19}}, {{18, 22}, {18, 22}}},
};
// clang-format on

static vector2d normalised_aim(vector2d v) {
  float len_sq = v.x * v.x + v.y * v.y;
  // A vector already of unit length is returned untouched, and one near zero gives (0, 0) rather
  // than a division by almost nothing.
  if (len_sq >= 0.9999f && len_sq <= 1.0001f) return v;
  float len = sqrtf(len_sq);
  if (len <= 0.0001f) return {0.0f, 0.0f};
  return {v.x / len, v.y / len};
}

// The aim of a controller player, by the controller's aim (right-stick) mode; the stick word (the
// left-stick mode) tells whether the left stick aims too. A resting stick aims at (0, 0).
static vector2d player_controller_aim(unit *player) {
  int32_t stick_word = 0, aim_mode = 0;
  controller_get_modes(&stick_word, &aim_mode);
  const vector2d facing = player->forces;
  vector2d stick{0.0f, 0.0f};
  switch (aim_mode) {
    case right_mode_placing:
      return normalised_aim(right_stick_vector);
    case right_mode_free_aim:
      controller_get_adjusted_right_stick(&stick);
      return stick;
    case right_mode_digging_aim:
    case right_mode_skill_targeting:
    case right_mode_tilling_aim:
      // The order of preference is facing while a skill is being targeted, then the right stick,
      // then facing if the left stick does not aim, and last the left stick.
      if (skill_targeting_active) return facing;
      if (controller_get_adjusted_right_stick(&stick)) return stick;
      if (stick_word == 0) return facing;
      controller_get_adjusted_left_stick(&stick);
      return stick;
    default:
      if (stick_word == 0 || ui_inventory_is_open()) return facing;
      controller_get_adjusted_left_stick(&stick);
      return stick;
  }
}

static vector2d player_aim(unit *player) {
  if (controller_is_active()) return player_controller_aim(player);
  vector3d world{};
  vro_view_to_world(game_globals.client->client_id, cursor_get_position(game_globals.client->client_id), &world);
  // The cursor can point outside the world vertically, so its row is clamped before the aim is
  // taken from the middle of the player's body.
  if (world.y < 0.0f) world.y = 0.0f;
  if (world.y > 1951.9999f) world.y = 1951.9999f;
  vector2d centre = {player->position.x, player->position.y - player->height / 2.0f};
  return normalised_aim({world.x - centre.x, world.y - centre.y});
}

void player_update_wand_positions(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || !(player->flags & player_flag_held_pose)) return;
  // A locked angle replaces the whole calculation: the aim direction and the wand tip keep their
  // earlier values.
  if (player->flags & player_flag_angle_locked) {
    pcd->wand_angle = pcd->whirlwind_angle;
    return;
  }
  pcd->aim_direction = player_aim(player);
  int32_t h = pcd->held_handedness;
  if (!KVT_ASSERT_TEXT(h >= 0 && h < 6, "held_handedness in range")) h = h < 0 ? 0 : 5;
  int race = pcd->race == 0 ? 0 : 1;
  const hand_entry &g = wand_geometry[h];
  float fx = player->forces.x;
  vector2d hand;
  // Multiplying by the facing mirrors the hand across the body. Row 1 of the first race gives (11
  // - 16) * 0.125 + 0.0625 = -0.5625, so facing right the hand lies 0.5625 left of the position
  // before the animation offset.
  hand.x = ((g.hand[race][0] - 16) * 0.125f + 0.0625f) * fx + player->position.x + player->wand_anim_offset.x;
  hand.y = (g.hand[race][1] - 32) * 0.125f + player->position.y + 0.0625f + player->wand_anim_offset.y;
  // y grows downwards, so adding to it lowers the hand with the crouching body.
  if (player->flags & player_flag_crouching) hand.y += h == 2 ? 0.25f : 0.4f;
  float px = g.pivot[race][0], py = g.pivot[race][1];
  float oy = (pcd->weapon_flash_offset.y - py) * 0.125f, ox, angle;
  vector2d aim = pcd->aim_direction;
  if (fx > 0.0f) {
    ox = (pcd->weapon_flash_offset.x - px) * 0.125f;
    angle = kvt_atan2f(aim.y, aim.x);
  } else {
    // Facing left, both the tip offset and the aim are mirrored, so a level aim to the left gives
    // an angle of 0, as a level aim to the right does.
    ox = (px - pcd->weapon_flash_offset.x) * 0.125f;
    angle = kvt_atan2f(-aim.y, -aim.x);
  }
  // Tilts the wand by 45 degrees, with the sign of the facing so that both sides tilt alike.
  if (pcd->action_mode == 11 || pcd->action_mode == 2) angle += fx * 0.78539813f;
  pcd->wand_angle = angle;
  float c = kvt_cosf(angle), s = kvt_sinf(angle);
  // Rotates the offset about the hand; at angle 0 the tip is simply the hand plus (ox, oy). This
  // needs the angle before the half turn below, because a left-facing offset is already mirrored.
  pcd->wand_tip_position = {hand.x + (c * ox - s * oy), hand.y + (s * ox + c * oy)};
  if (fx < 0.0f) pcd->wand_angle += 3.1415925f;
}
