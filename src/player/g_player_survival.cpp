// Survival rank and the survival tree: survival experience and the ranks it buys (a point for each
// rank up to 90), the purchase of a tree skill and what a purchase does at once (recipe groups,
// doubled stack limits of matching items held, more nourishing meat and mushrooms, one more
// regrowth of perennial plants), and the survival bar's values.
#include "player/g_player_survival.h"

#include <cstdint>
#include <initializer_list>

#include "core/ec_assert.h"
#include "core/ec_strings.h"
#include "environment/g_objects.h"
#include "game/game_defs.h"
#include "generated/kvt_ids.h"
#include "items/g_items_cosmetic.h"
#include "player/g_player.h"
#include "player/player_local.h"
#include "ui/g_ui_messages.h"
#include "ui/g_ui_recipes.h"
#include "ui/g_ui_survival.h"
#include "units/g_game_globals.h"
#include "vfx/g_emitters.h"

namespace {

constexpr int32_t max_survival_rank = 100;
constexpr int32_t last_point_rank = 90;
constexpr uint32_t survival_exp_bonus = 0x100;  // bit of the first expansion stat word
constexpr int32_t survival_quest = 7;           // hidden (state 0) until the survival tree is told of

// Calls the item rule on every slot of the containers: inventory, bank, altar, buyback and, when
// asked, the refrigerator, each in slot order.
void each_held(pcd_data *pcd, bool with_fridge, void (*rule)(uint32_t)) {
  for (uint32_t id : pcd->inventory) rule(id);
  for (uint32_t id : pcd->bank) rule(id);
  for (uint32_t id : pcd->altar) rule(id);
  for (uint32_t id : pcd->buyback) rule(id);
  if (with_fridge)
    for (uint32_t id : pcd->fridge) rule(id);
}

// The first group announced (unless quiet), the others quiet.
void unlock_groups(unit *player, std::initializer_list<int32_t> groups, bool quiet) {
  bool first = true;
  for (int32_t g : groups) {
    ui_unlock_recipes(player, g, quiet || !first);
    first = false;
  }
}

void announce_rank(unit *player, int32_t rank) {
  player_imports.play_sound(sound_item_pickup, 1.0f);
  emitter_create(player->id, 12, 0.0f, 0.0f, 60);
  player_imports.message_id(279, colour_white, 0);
  safestring line{};  // empty should the string table lack the id
  safestring_create_from_id(&line, 280);
  safestring_concat_int(&line, rank);
  ui_message_add_str(&line, colour_yellow, 1);
  if (ui_survival_panel_mode() == 0) survival_button_activate(player_get_client_id());
}

// The immediate effect of a skill just bought; a flag without one only keeps its bit.
void apply_skill(unit *player, pcd_data *pcd, int32_t page, uint32_t flag) {
  struct recipe_skill {
    int32_t page;
    uint32_t flag;
    int32_t group;
  };
  // clang-format off
  static constexpr recipe_skill single_groups[] = {
    {0, 0x1, 111}, {0, 0x2, 112}, {0, 0x4, 120}, {0, 0x8, 174}, {0, 0x10, 175},
    {1, 0x1, 149}, {1, 0x2, 150}, {1, 0x4, 151}, {1, 0x8, 152}, {1, 0x10, 153}, {1, 0x20, 154},
    {1, 0x1000, 139}, {1, 0x10000, 134}, {1, 0x200000, 140}, {1, 0x400000, 173}, {1, 0x800000, 176},
    {2, 0x20000, 178}, {2, 0x40000, 113}, {2, 0x100000, 165}, {2, 0x1000000, 172},
    {3, 0x4, 169}, {3, 0x8, 170}, {3, 0x10, 171},
    {4, 0x1, 159}, {4, 0x100, 179}, {4, 0x400, 180}, {4, 0x800, 181}, {4, 0x10000, 183}, {4, 0x20000, 184},
  };
  // clang-format on
  for (const recipe_skill &s : single_groups)
    if (s.page == page && s.flag == flag) return ui_unlock_recipes(player, s.group, false);
  const uint32_t key = (uint32_t)page << 28;  // pages 0..4 and flags below 0x10000000 keep apart
  switch (key | flag) {
    case (0u << 28) | 0x10000:
      return each_held(pcd, false, item_try_double_ore_stack_size);
    case (0u << 28) | 0x20000:
      return each_held(pcd, false, item_try_double_bar_stack_size);
    case (1u << 28) | 0x4000:
      return player_unlock_magic_ore_recipes(player, false);
    case (1u << 28) | 0x8000:
      return player_unlock_magic_crystal_recipes(player, false);
    case (2u << 28) | 0x2:
      return objects_set_extra_bloom();
    case (2u << 28) | 0x4:
      return each_held(pcd, true, item_try_double_crop_stack_size);
    case (2u << 28) | 0x100:
      return each_held(pcd, true, item_try_double_seed_stack_size);
    case (2u << 28) | 0x200000:
      return each_held(pcd, true, item_try_double_meat_stack_size);
    case (2u << 28) | 0x400000:
      return each_held(pcd, true, item_try_meat_feed);
    case (2u << 28) | 0x4000000:
      return each_held(pcd, true, item_try_double_mushroom_stack_size);
    case (2u << 28) | 0x8000000:
    case (4u << 28) | 0x8:
      return each_held(pcd, true, item_try_mushroom_feed);
    case (3u << 28) | 0x1:
      return unlock_groups(player, {121, 122, 123, 124}, false);
    case (3u << 28) | 0x2:
      return unlock_groups(player, {166, 167, 168}, false);
    case (3u << 28) | 0x20:
      return each_held(pcd, false, item_try_double_health_potion_stack_size);
    case (3u << 28) | 0x10000:
      return each_held(pcd, true, item_try_double_scroll_stack_size);
    case (3u << 28) | 0x200000:
      return each_held(pcd, true, item_try_double_coffee_stack_size);
    case (3u << 28) | 0x800000:
      ui_unlock_recipes(player, 117, false);
      return ui_unlock_recipes(player, 182, false);
    case (4u << 28) | 0x1000:
      return each_held(pcd, true, item_try_double_milk_stack_size);
    case (4u << 28) | 0x100000:
      return each_held(pcd, true, item_try_double_honey_stack_size);
    default:
      return;
  }
}

}  // namespace

int32_t player_get_survival_exp_needed(int32_t rank) {
  if (!KVT_ASSERT_TEXT(rank > 0, "rank > 0")) return -1;
  // A rank past the table's rows (a short table, or a rank a save or a peer made up) has no need.
  if (!KVT_ASSERT_TEXT(level_definitions && rank - 1 < num_level_definitions, "rank - 1 < num_level_definitions"))
    return -1;
  return level_definitions[rank - 1].survival_exp_needed;
}

int32_t player_get_survival_rank() {
  pcd_data *pcd = player_current_pcd(nullptr);
  return pcd ? pcd->survival_rank : 1;
}

void player_gain_survival_exp(int32_t amount) {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd || player->stats.hit_points <= 0 || game_style == 3 || game_style == 4) return;
  if (pcd->survival_rank >= max_survival_rank) return;
  if ((uint32_t)player->stats.expansion_stats[0] & survival_exp_bonus)
    amount = (int32_t)((uint32_t)amount + (uint32_t)amount * (uint32_t)player->stats.exp_percent / 100u);
  pcd->survival_experience = (int32_t)((uint32_t)pcd->survival_experience + (uint32_t)amount);
  const uint8_t told = pcd->quest_states[survival_quest];
  bool gained = false;
  int32_t needed = player_get_survival_exp_needed(pcd->survival_rank);
  // A failed lookup (-1) ends the climb: a rank without a need is never left.
  while (needed >= 0 && pcd->survival_experience >= needed) {
    pcd->survival_rank += 1;
    if (pcd->survival_rank <= last_point_rank) pcd->survival_points += 1;
    pcd->survival_experience -= needed;
    gained = true;
    if (pcd->survival_rank >= max_survival_rank) break;
    needed = player_get_survival_exp_needed(pcd->survival_rank);
  }
  if (gained && told != 0) announce_rank(player, pcd->survival_rank);
}

void player_buy_survival_skill(int32_t page, uint32_t flag) {
  unit *player = nullptr;
  pcd_data *pcd = player_current_pcd(&player);
  if (!pcd) return;
  if (!KVT_ASSERT_TEXT(page >= 0, "survival_page >= 0")) return;
  if (!KVT_ASSERT_TEXT(page < num_survival_pages, "survival_page < num_ui_survival_pages")) return;
  if (!KVT_ASSERT_TEXT(pcd->survival_points > 0, "pcd->survival_points > 0")) return;
  if (!KVT_ASSERT_TEXT((pcd->survival_tree[page] & flag) == 0, "( pcd->survival_tree[page] & survival_flag ) == 0"))
    return;
  pcd->survival_points -= 1;
  pcd->survival_tree[page] |= flag;
  apply_skill(player, pcd, page, flag);
}

void player_unlock_magic_ore_recipes(unit *player, bool quiet) {
  unlock_groups(player, {130, 131, 132, 133, 147, 148, 185, 186}, quiet);
}

void player_unlock_magic_crystal_recipes(unit *player, bool quiet) {
  unlock_groups(player, {125, 126, 127, 128, 129}, quiet);
}

void player_get_survival_details(int32_t *experience, int32_t *needed, float *fraction) {
  pcd_data *pcd = player_current_pcd(nullptr);
  if (!pcd || !KVT_ASSERT(experience) || !KVT_ASSERT(needed) || !KVT_ASSERT(fraction)) return;
  *experience = pcd->survival_experience;
  *needed = pcd->survival_rank >= max_survival_rank ? 0 : player_get_survival_exp_needed(pcd->survival_rank);
  if (*needed <= 0) {
    *fraction = 0.0f;
    return;
  }
  const double f = (double)*experience / (double)*needed;
  *fraction = (float)(f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f);
}

float player_survival_percent(unit *player) {
  if (!player_is_current(player)) return 0.0f;
  int32_t experience = 0, needed = 0;
  float fraction = 0.0f;
  player_get_survival_details(&experience, &needed, &fraction);
  return fraction;
}
