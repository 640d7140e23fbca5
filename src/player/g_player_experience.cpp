// Experience and levels: gains (shared between the players, scaled by the level gap to the
// monster), level-ups with their marks, the marks' announcements one step later, leveling points,
// respec and the account's ancient unlocks.
#include "player/g_player_experience.h"

#include <cstdio>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "game/game_defs.h"
#include "generated/kvt_ids.h"
#include "items/g_items_ancient.h"
#include "menus/g_account.h"
#include "player/g_player.h"
#include "player/g_player_needs.h"
#include "player/g_player_stats.h"
#include "player/player_local.h"
#include "ui/g_ui_level_up.h"
#include "ui/g_ui_messages.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "vfx/g_emitters.h"

// Stands for a need that could not be looked up. It is so high that ordinary experience stays
// below it, so the loop in player_gain_experience stops instead of climbing.
constexpr uint64_t exp_needed_failed = 4294967295u;

// The mark and the quest of each level that has one (bits 1..11).
struct level_mark {
  int32_t level;
  uint32_t flag;
  uint32_t quest;  // invalid_id: no quest objective
};
// clang-format off
static constexpr level_mark level_marks[] = {
  {4,   experience_flag_level_4,   invalid_id},
  {5,   experience_flag_level_5,   16},
  {10,  experience_flag_level_10,  18},
  {15,  experience_flag_level_15,  19},
  {20,  experience_flag_level_20,  20},
  {50,  experience_flag_level_50,  47},
  {60,  experience_flag_level_60,  48},
  {70,  experience_flag_level_70,  49},
  {80,  experience_flag_level_80,  50},
  {90,  experience_flag_level_90,  51},
  {100, experience_flag_level_100, 52},
};
// clang-format on

uint64_t player_level_get_exp_needed(int32_t level) {
  // Set by player_level_row when it has no row because the level lies past the table, which is how
  // a need of 0 is told from a failed lookup.
  bool past_end = false;
  // Rows past the table's end need 0 (the level climbs on to 100); the last row is excluded too.
  if (level >= 1 && (!level_definitions || level >= num_level_definitions)) return 0;
  const level_definition_data *row = player_level_row(level, &past_end);
  if (row) return row->exp_needed;
  return past_end ? 0 : exp_needed_failed;
}

// Marks are ORed in, so several levels gained in one call each keep theirs until
// player_update_experience_flags reports them and clears the field.
static void set_level_mark(pcd_data *pcd, int32_t level) {
  for (const level_mark &m : level_marks)
    if (m.level == level) pcd->experience_flags |= m.flag;
}

// Dead players and those at the top level gain nothing. Marks set here are only recorded; messages
// and quest objectives wait for player_update_experience_flags.
void player_gain_experience(unit *player, int64_t amount) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd || player->stats.hit_points <= 0 || player->level >= max_player_level) return;
  // A level-up rebuilds the stats from the buff table of the current client: the player's own,
  // whichever client's step the gain happens in (a monster's death in the world step gives every
  // local player experience while the first client is current).
  client_scope scope(player);
  // The bonus is truncated to whole points: 250 with 15 percent adds 37, giving 287.
  if (player->stats.exp_percent > 0) amount += amount * player->stats.exp_percent / 100;
  pcd->experience += (uint64_t)amount;
  uint64_t needed = player_level_get_exp_needed(player->level);
  bool gained = false;
  // One gain can cross several levels. With 250 experience and needs of 100, 120 and 150, two
  // levels are gained and 30 remains. A need of 0 always passes this test, so beyond the table the
  // loop ends only at max_player_level.
  while (pcd->experience >= needed) {
    player->level += 1;
    pcd->leveling_points += 1;
    pcd->orbs += 1;
    player->stats.hit_points = pcd->max_hit_points;
    player->stats.mana = pcd->max_mana;
    if (game_style != 3 && game_style != 4) pcd->max_hunger = level_def_get_max_hunger(player->level);
    set_level_mark(pcd, player->level);
    player_calculate_stats(player);
    // At the cap the experience is pinned to the need of the level just left, so no surplus is
    // carried. The mark set above for this level stays for the next flag update.
    if (player->level >= max_player_level) {
      player->level = max_player_level;
      pcd->experience = needed;
      return;
    }
    // The old level's need must come off before the next one is fetched, since experience counts
    // from the start of the current level and not from level 1.
    pcd->experience -= needed;
    needed = player_level_get_exp_needed(player->level);
    gained = true;
  }
  if (gained) pcd->experience_flags |= experience_flag_level_up;
}

// Here d is the monster's level minus the player's. Monsters up to 10 levels either way give 100
// percent. Weaker ones fall from 90 at -11 to 0 at -20 and below; stronger ones fall from 95 at 11
// to 10 at 28 and stay there.
static int64_t level_gap_percent(int64_t d) {
  if (d <= -11) return 200 + (10 * d > -200 ? 10 * d : -200);
  if (d <= 10) return 100;
  int64_t p = (30 - d) * 5;
  return p > 10 ? p : 10;
}

void player_level_scale_and_gain_experience(unit *player, int64_t amount, int32_t source_level) {
  uint32_t quest = (game_style == 3 || game_style == 4) ? quest_monster_experience_survival : quest_monster_experience;
  // Until this quest is finished, scaled gains are dropped entirely; player_gain_experience called
  // directly has no such gate.
  if (player_get_quest_state(player, quest) != quest_state_finished) return;
  int64_t d = (int64_t)source_level - player->level;
  player_gain_experience(player, amount * level_gap_percent(d) / 100);
}

void players_all_gain_experience(int64_t amount, int32_t source_level) {
  // The pool grows by half a share per extra player, and each player then receives the whole
  // result: 100 stays 100 for one player, becomes 150 for two and 250 for four.
  amount = amount * (int64_t)((uint32_t)num_local_players + 1u) / 2;
  for (const client_data &c : client) {
    if (c.player_id == invalid_id) continue;
    unit *player = unit_from_id(c.player_id);
    // An id without a unit ends the whole loop, so later clients get nothing, while a unit of the
    // wrong type below is merely skipped.
    if (!KVT_ASSERT(player)) return;
    if (!KVT_ASSERT(player->unit_type == unit_type_player)) continue;
    // A source level of -1 means there is no monster level to compare, so both the quest gate and
    // the level gap are bypassed.
    if (source_level == -1)
      player_gain_experience(player, amount);
    else
      player_level_scale_and_gain_experience(player, amount, source_level);
  }
}

// Runs once however many levels were gained, because they share one flag, and shows the level
// finally reached. It reads the level 4 and 5 marks, so it has to run before the flags are
// cleared.
static void announce_level_up(unit *player, const pcd_data *pcd) {
  player_imports.play_sound(sound_item_pickup, 1.0f);
  emitter_create(player->id, 12, 0.0f, 0.0f, 60);
  level_up_button_activate();
  player_imports.message_id(272, colour_white, 0);
  safestring line;
  safestring_create_from_id(&line, 274);
  safestring_concat_int(&line, player->level);
  ui_message_add_str(&line, colour_yellow, 1);
  safestring_create_from_id(&line, 275);
  ui_message_add_str(&line, colour_yellow, 1);
  if ((game_style == 0 || game_style == 2) && (pcd->experience_flags & experience_flag_level_4))
    player_imports.message_id(1402, colour_red, 0);
  if (game_style != 1 && (pcd->experience_flags & experience_flag_level_5))
    player_imports.message_id(278, colour_red, 0);
}

void player_update_experience_flags(unit *player) {
  // Flags of a player who is not current are left in place and wait for a call made while that
  // player is current.
  if (!player_is_current(player)) return;
  pcd_data *pcd = pcd_of(player);
  if (pcd->experience_flags == 0) return;
  if (pcd->experience_flags & experience_flag_level_up) announce_level_up(player, pcd);
  // Quest marks are handled apart from the level-up flag, so a mark is reported even when that
  // flag is not set.
  for (const level_mark &m : level_marks)
    if (m.quest != invalid_id && (pcd->experience_flags & m.flag)) player_imports.mark_objective(player, m.quest, 1, 1);
  // Cleared last, after both readers; otherwise the same messages and objectives would repeat on
  // the next call.
  pcd->experience_flags = 0;
}

// experience / needed clamped to 0..1, with the need's failure and end-of-table cases.
static float experience_fraction(const pcd_data *pcd, uint64_t needed) {
  // Avoids dividing by zero for levels beyond the table and shows them as an empty bar.
  if (needed == 0) return 0.0f;
  double f = (double)(int64_t)pcd->experience / (double)(int64_t)needed;
  return (float)(f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f);
}

float player_experience_percent(unit *player) {
  if (!player_is_current(player)) return 0.0f;
  pcd_data *pcd = pcd_of(player);
  return experience_fraction(pcd, player_level_get_exp_needed(player->level));
}

void player_get_experience_details(uint64_t *experience, uint64_t *needed, float *fraction) {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  // Without a current player the three outputs stay untouched, so callers should initialise them.
  if (!pcd) return;
  if (!KVT_ASSERT(experience)) return;
  if (!KVT_ASSERT(needed)) return;
  if (!KVT_ASSERT(fraction)) return;
  *experience = pcd->experience;
  *needed = player_level_get_exp_needed(player->level);
  *fraction = experience_fraction(pcd, *needed);
}

int32_t player_get_leveling_points() {
  pcd_data *pcd = player_current_pcd(nullptr);
  return pcd ? pcd->leveling_points : 0;
}

void player_spend_leveling_point(int32_t attribute) {
  if (!KVT_ASSERT(attribute >= 0)) return;
  if (!KVT_ASSERT(attribute < num_leveling_attributes)) return;
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return;
  int32_t *field = nullptr;
  switch (attribute) {
    case 0:
      field = &pcd->attack_power_points;
      break;
    case 1:
      field = &pcd->vitality_points;
      break;
    case 2:
      // The third attribute has two stores, and the current character decides which one receives
      // the point.
      field = player_uses_int() ? &pcd->intelligence_points : &pcd->dexterity_points;
      break;
    case 3:
      field = &pcd->vigor_points;
      break;
    default:
      break;
  }
  if (!KVT_ASSERT_TEXT(field, "ok")) return;
  *field += 1;
  player_calculate_stats(player);
  // The count is lowered without being tested, so the caller must make sure a point is left.
  pcd->leveling_points -= 1;
}

void player_respec_and_refund(unit *player, bool refund) {
  pcd_data *pcd = pcd_of(player);
  if (!pcd) return;
  pcd->attack_power_points = pcd->vitality_points = pcd->intelligence_points = 0;
  pcd->old_attribute_points = pcd->dexterity_points = pcd->vigor_points = 0;
  // Matches the one point per level-up given by player_gain_experience, counted from level 1,
  // while orbs come to one more: level 20 gives back 19 points and 20 orbs.
  pcd->leveling_points = player->level - 1;
  pcd->orbs = player->level;
  // Ids go in unfiltered, so item_attempt_ancient_respec also receives invalid_id for empty slots.
  for (uint32_t id : pcd->ancient_bar) item_attempt_ancient_respec(id, refund);
  for (uint32_t id : pcd->inventory) item_attempt_ancient_respec(id, refund);
  for (uint32_t id : pcd->bank) item_attempt_ancient_respec(id, refund);
  // Must follow the resets above, or the stats would still include the removed points.
  player_calculate_stats(player);
}

static constexpr int32_t tier_levels[5] = {1, 5, 10, 15, 20};

void account_set_ancient_flag(unit *player) {
  if (!KVT_ASSERT(player)) return;
  int32_t char_class = player->unit_class;
  if (!KVT_ASSERT(char_class >= 0)) return;
  if (!KVT_ASSERT(char_class < num_character_classes)) return;
  uint32_t &flags = account_ancient_flags[char_class];
  uint32_t before = flags;
  // Bit n stands for tier_levels[n]: level 12 passes 1, 5 and 10 and sets bits 0 to 2. Bits are
  // only added, so a lower-level character of the same class takes none away.
  for (int tier = 0; tier < 5; tier++)
    if (player->level >= tier_levels[tier]) flags |= 1u << tier;
  // Since flags refers to the account's own entry, the earlier copy is what shows whether a tier
  // is new; repeated calls at the same level stay silent.
  if (flags != before) ui_message_add_timed_id(3847, colour_yellow, 600, 2);
}

void player_check_ancient_unlocks() {
  unit *player = nullptr;
  if (player_current_pcd(&player)) account_set_ancient_flag(player);
}
