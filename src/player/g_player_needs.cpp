// Hunger, energy and sleep: the hunger clock with starvation, eating, spending and regaining
// energy, falling asleep, the sleep marks and waking up, and the stomach size of each level.
#include "player/g_player_needs.h"

#include <cmath>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/gdi_main.h"
#include "generated/kvt_ids.h"
#include "player/g_player_actions.h"
#include "player/g_player_create.h"
#include "player/g_player_forms.h"
#include "player/player_local.h"
#include "ui/g_ui_selection.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_light.h"
#include "world/g_dungeon_query.h"
#include "world/g_dungeon_select.h"

// The hungry debuff stops growing at this stack size; from then on player_update_hunger deals
// damage instead of adding a stack.
constexpr int32_t max_starvation_stacks = 10;
constexpr int32_t sleep_mark_steps = 60;
constexpr int32_t sleep_counter_steps = 1800;

// Styles 0 and 2 run the hunger clock and charge for energy. Style 1 does neither, but still takes
// food and energy gains, while in styles 3 and 4 eating and gaining succeed without changing the
// player.
static bool needs_run(int32_t style) { return style == 0 || style == 2; }
static bool free_style(int32_t style) { return style == 3 || style == 4; }

// The stomach's fill in percent; 0 (an empty stomach) for a stomach size of 0.
static uint32_t hunger_percent(const pcd_data *pcd) {
  if (pcd->max_hunger == 0) return 0;
  // Multiplying before the integer division keeps the percentage: 23 of 400 gives 2300 / 400 = 5,
  // rounded down.
  return (uint32_t)pcd->hunger * 100u / (uint32_t)pcd->max_hunger;
}

int32_t level_def_get_max_hunger(int32_t level) {
  bool past_end = false;
  const level_definition_data *row = player_level_row(level, &past_end);
  if (row) return row->stomach;
  // The row is null in both failing cases, and past_end tells a level beyond the table from a bad
  // one.
  return past_end ? 0 : -1;
}

// Steps between two hunger losses. An empty stomach gives 60. Otherwise 480 is the base, a level
// below 4 adds 240 and sleep adds 120, so a sleeping level 2 player gets 840.
static int32_t hunger_interval(unit *player, const pcd_data *pcd) {
  if (pcd->hunger == 0) return 60;
  return 480 + 60 * (4 * (player->level < 4) + 2 * (pcd->sleeping ? 1 : 0));
}

void player_update_hunger(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || !needs_run(game_style) || (player->stats.attribute_flags & attribute_flag_no_digest)) return;
  // The game's tick count drives the clock, not a timer of the player's own, so a changed interval
  // (by falling asleep, say) applies at once: 480 falls due at tick 960, 600 at tick 1200.
  if ((int32_t)game_tick_count % hunger_interval(player, pcd) != 0) return;
  // About one percent of the stomach size, rounded to the nearest whole number: 400 gives 4.
  float e = floorf((float)((double)pcd->max_hunger * 0.0099999998) + 0.5f);
  float s = (float)(uint32_t)player->stats.expansion_stats[5];
  // The stat cuts the loss with diminishing effect: at 100 it takes off half (4 becomes 2), and
  // higher values approach the full loss without reaching it.
  e -= floorf(e * s / (100.0f + s) + 0.5f);
  int32_t loss = (int32_t)e;
  // At least 1 is lost, also when rounding gives 0, as with a stomach size of 40. This also takes
  // an empty stomach below 0, which leads into the starvation branch again.
  pcd->hunger -= loss > 1 ? loss : 1;
  if (pcd->hunger > 0) return;
  pcd->hunger = 0;
  // Starvation runs every 60 steps while the stomach stays empty: first stacks of the debuff,
  // then, at the full stack, a tenth of the maximum hit points each time.
  if (unit_find_buffdebuff_stack_size(player, debuff_hungry) == max_starvation_stacks)
    unit_take_undefended_damage(player->id, invalid_id, pcd->max_hit_points / 10, 0, 0xFFFFFF00);
  else
    unit_buffdebuff_add(player, debuff_hungry, 0, invalid_id);
}

bool player_eat(int32_t feed, bool force) {
  if (!KVT_ASSERT(game_globals.client)) return false;
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || !KVT_ASSERT(feed > 0)) return false;
  if (free_style(game_style)) return true;
  // A low-level player is refused when even a quarter of the food would not fit. With a stomach of
  // 100 and food of 40, a fill of 95 is refused (95 + 10 > 100), while 90 is accepted and capped
  // at 100.
  if (!force && game_style != 1 && player->level <= 4 && pcd->max_hunger < pcd->hunger + feed * 25 / 100) return false;
  int32_t fill = pcd->hunger + feed;
  pcd->hunger = fill < pcd->max_hunger ? fill : pcd->max_hunger;
  player_imports.mark_objective(player, 1, 1, 3);
  // Any accepted meal ends the hungry debuff, however little it fills.
  uint32_t index = unit_find_buffdebuff_type(player, debuff_hungry);
  if (index != invalid_id) unit_remove_buffdebuff(player, index, true);
  return true;
}

void player_use_energy(unit *player, int32_t amount) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || !needs_run(game_style)) return;
  float s = (float)(uint32_t)player->stats.expansion_stats[6];
  // The chance of a free use, in thousandths: a stat of 25 gives 200, a stat of 100 gives 500.
  int32_t saving = (int32_t)floorf(s / (100.0f + s) * 1000.0f + 0.5f);
  // The saving is all or nothing: a lucky roll costs no energy, any other costs the full amount.
  if (KVT_RAND() % 1000 < saving) return;
  pcd->energy -= amount;
  if (pcd->energy > 0) return;
  pcd->energy = 0;
  // The flag stays until player_gain_energy clears it.
  player->flags |= player_flag_exhausted;
}

bool player_gain_energy(int32_t amount) {
  if (!KVT_ASSERT(game_globals.client)) return false;
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || !KVT_ASSERT(amount > 0)) return false;
  if (free_style(game_style)) return true;
  // Any gain ends exhaustion, not just a full refill.
  player->flags &= ~player_flag_exhausted;
  pcd->energy += amount;
  if (pcd->energy < pcd->max_energy) return true;
  pcd->energy = pcd->max_energy;
  if (game_style != 1) {
    // Only a sleep at rate 4 ends by itself when energy is full; at other rates the player sleeps
    // on.
    if (pcd->sleeping && pcd->sleep_rate == 4) player_end_sleep();
    player_imports.message_id(107, colour_white, 0);
  }
  return true;
}

bool check_sleep_ok(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || pcd->sleeping || player->stats.hit_points < 1) return false;
  if (player->flags & (player_flag_in_air | player_flag_angle_locked)) return false;
  if (game_style == 1 || free_style(game_style)) return true;
  // The percentage is rounded down, so a stomach of 400 needs at least 24 (6 percent). This is the
  // one refusal that shows a message; the earlier ones are silent.
  if (hunger_percent(pcd) > 5) return true;
  player_imports.message_id(106, colour_white, 0);
  player_imports.play_sound(sound_ui_refuse, 1.0f);
  return false;
}

// Does not test whether sleep is allowed; callers ask check_sleep_ok first.
void start_sleep(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  player_break_wisp(player);
  player_break_bat(player);
  dungeon_clear_all_selected();
  // Asleep the player holds nothing in hand and lies down at once, also in the middle of a punch:
  // the mode and the animation are set here, past the held-item pose and the punch's wait for its
  // last frame that player_set_animation_mode keeps.
  pcd->action_mode = action_sleep;
  player->flags &= ~player_flag_held_pose;
  pcd->animation_mode = anim_mode_sleep;
  unit_set_animation(player, player_sleep_animation());
  pcd->sleeping = true;
  // A timer of 0 makes the first player_update_sleep add a mark at once.
  pcd->sleep_mark_timer = 0;
  if (!free_style(game_style)) player_imports.mark_objective(player, 1, 2, 3);
}

void player_set_sleep_bed(unit *player, const vector2d *offset, float facing, int32_t rate) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || !KVT_ASSERT(offset)) return;
  pcd->sleep_rate = rate;
  pcd->sleep_offset = *offset;
  pcd->sleep_angle = facing;
}

bool player_is_asleep() {
  const pcd_data *pcd = player_current_pcd(nullptr);
  return pcd && pcd->sleeping;
}

static void add_sleep_mark(unit *player, const pcd_data *pcd) {
  // With the particle pool full the mark is skipped, and the next try comes a full period later.
  if (num_effect_particles >= max_effect_particles) return;
  // Separate statements fix the order of the two draws, which would be unspecified if both were
  // arguments of one call.
  int32_t draw1 = KVT_RAND();
  int32_t draw2 = KVT_RAND();
  vector2d at = {player->position.x + pcd->sleep_offset.x - 0.40000001f * player->forces.x,
                 player->position.y + pcd->sleep_offset.y - 0.80000001f};
  // The sine of a random angle over a full turn, so the sideways value lies between -1 and 1.
  float dx = kvt_sinf((float)(draw1 % 10000) / 10000.0f * 6.283185f);
  effect_sleep_mark(player->world_id, at, dx, draw2 % 60 + 180);
}

void player_update_sleep(unit *player) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  if (pcd->sleep_mark_timer != 0) pcd->sleep_mark_timer--;
  // Setting the timer again in the step where it reaches 0 gives one mark every 60 steps.
  if (pcd->sleep_mark_timer == 0) {
    pcd->sleep_mark_timer = sleep_mark_steps;
    add_sleep_mark(player, pcd);
  }
  // Neither start_sleep nor player_end_sleep resets this counter, so short sleeps add up towards
  // the next coffee stack taken off.
  pcd->sleep_counter++;
  // Clears the buttons each step, so that input does not pile up during sleep.
  pcd->button_state = 0;
  if (pcd->sleep_counter < sleep_counter_steps) return;
  pcd->sleep_counter = 0;
  uint32_t index = unit_find_buffdebuff_type(player, debuff_coffee);
  if (index != invalid_id) unit_remove_buffdebuff_stack(player, index, 1);
}

void player_end_sleep() {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  // Waking an awake player does nothing, so callers such as arrive need no check of their own.
  if (!pcd || !pcd->sleeping) return;
  // Cleared first, so that the animation and action calls below see a player who is awake.
  pcd->sleeping = false;
  player_set_animation_mode(player, 0);
  player_check_reset_handed_animation(player);
  player_set_action_mode(player);
  player_update_look(player);
  ui_clear_selected();
}
