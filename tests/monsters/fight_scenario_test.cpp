// A fight played through the real code paths, one game step at a time. The player clicks the left
// button through the game's click handler (process_lbutton, as in play); the player's step
// (process_player) starts the punch and, on its hit frame, player_punch_damage strikes the monster
// in front with unit_take_damage; the last punch kills it (monster_die: experience, the treasure
// roll, the gold item placed beside it) and the step's removal pass frees it; the gold lies under
// pick-up protection while the item step lets it fall and rest, then the player's step picks it up
// by touch (item_check_auto_pickup): the gold count rises by the stack and the item is freed.
// Only the tables are the fixture's own (monster rows and scaling, a small items and treasure
// table); no code on the way is stubbed. The fixture has no string or sound table and no view
// size, so the three assertions those lookups log are expected; any other assertion fails.
#include <functional>
#include <string>
#include <vector>

#include "core/gdi_main.h"
#include "game/g_game_input.h"
#include "game/g_game_world.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "monsters/g_monsters.h"
#include "monsters/monster_fixture.h"
#include "player/g_player_actions.h"
#include "player/g_player_gold.h"
#include "player/g_player_quests.h"
#include "player/g_player_step.h"
#include "sound/sound_defs.h"
#include "support/assert_log.h"
#include "ui/g_ui_core.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"

namespace {

constexpr int32_t gold_table = 5;  // the treasure table of the fixture's plain class
constexpr int32_t monster_hp = 12;
constexpr int32_t punch_min = 1, punch_max = 5;  // a new character's bare-handed damage
constexpr int32_t start_gold = 100;
constexpr int32_t level_one_gold = 5;    // 5 x level - level / 2 + draw % level at level 1
constexpr uint64_t level_one_xp = 100;   // the fixture's scaling row 1
constexpr int32_t quest_monster_xp = 3;  // finished: kills give experience

// The assertion lines of the fixture's missing tables and view, taken out of a log.
std::string without_environment(std::string log) {
  const char *expected[] = {"ASSERT( width > 0 )", "ASSERT( sound_id < (dword)num_sound_definitions )",
                            "ASSERT( id < (uint32_t)num_string_definitions )"};
  for (const char *line : expected) {
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line)) {
      size_t end = log.find('\n', at);
      log.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
  }
  return log;
}

struct FightScenario : MonsterWorld {
  std::vector<item_definition_data> items;
  std::vector<treasure_definition_data> treasure;
  unit *player = nullptr;

  void SetUp() override {
    MonsterWorld::SetUp();
    items.assign(1100, item_definition_data{});
    for (item_definition_data &r : items) {
      r.display_string = r.desc_string = -1;
      r.block_class = r.object_class = r.operate_class = -1;
      r.icon = 1;
    }
    items[item_type_gold].auto_pickup = 1;
    treasure.assign(20, treasure_definition_data{});
    for (treasure_definition_data &t : treasure) {
      t.item_0 = t.item_1 = t.item_2 = t.item_3 = t.item_4 = -1;
      t.table_0 = t.table_1 = t.table_2 = t.table_3 = t.table_4 = -1;
    }
    treasure[gold_table].weight_0 = 1;
    treasure[gold_table].item_0 = item_type_gold;
    item_definitions = items.data();
    num_item_definitions = (int32_t)items.size();
    treasure_definitions = treasure.data();
    num_treasure_definitions = (int32_t)treasure.size();
    items_reset_lists();
    ui_core_init();  // no window open: clicks reach the player

    // A plain walker of level 1 without armour, whose death always rolls its treasure.
    row(fixture_plain_class).hp = monster_hp;
    row(fixture_plain_class).drop_rate = 100;
    row(fixture_plain_class).can_be_unique = 0;
    scaling(1).armor = 0;
    player = make_player(2, 0, 1, 100.5f, fixture_ground_y);
    ASSERT_NE(player, nullptr);
    game_globals.client->game_state = game_state_playing;
    player_set_quest_state(player, quest_monster_xp, quest_state_finished);
    pcd(player)->gold = start_gold;
  }
  void TearDown() override {
    items_reset_lists();
    item_definitions = nullptr;
    num_item_definitions = 0;
    treasure_definitions = nullptr;
    num_treasure_definitions = 0;
    MonsterWorld::TearDown();
  }

  // One game step of a client that steps, in the frame's order: the world's monsters, missiles
  // and items, the player, then the removal of the units the step flagged. before_removal sees the
  // state between the player's step and the removal.
  static void step(const std::function<void()> &before_removal = {}) {
    process_monsters();
    process_missiles();
    process_items();
    process_player();
    if (before_removal) before_removal();
    destroy_monsters();
    destroy_items();
    game_tick_count++;
  }

  static std::vector<unit *> live_items() {
    std::vector<unit *> out;
    for (int32_t i = 0; i < unit_hash_size; i++)
      if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_item) out.push_back(&unit_hash_table[i]);
    return out;
  }
};

TEST_F(FightScenario, PunchesKillAMonsterWhoseGoldDropReachesThePlayersCount) {
  pcd_data *p = pcd(player);
  unit *m = make(fixture_plain_class, 101.5f, 1);  // one tile in front of the player, who faces right
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->stats.hit_points, monster_hp);
  const uint32_t monster_slot = m->id & unit_id_mask;
  const vector2d monster_at = m->position;
  start_assert_log();

  // The fight: a click every 30 steps (a click during a running punch is lost). Each punch lands
  // on the hit frame of its animation and takes the bare hand's damage off the monster.
  std::vector<int32_t> hp{monster_hp};
  bool flagged_in_its_step = false, on_delete_list = false;
  int32_t items_at_death = -1;
  bool dead = false;
  for (int32_t click = 0; click < 20 && !dead; click++) {
    process_lbutton(true, 0);
    for (int32_t k = 0; k < 30 && !dead; k++) {
      if (k == 3) process_lbutton(false, 0);
      step([&] {
        if (m->stats.hit_points == hp.back()) return;
        hp.push_back(m->stats.hit_points);
        if (m->stats.hit_points > 0) return;
        dead = true;
        flagged_in_its_step = (m->flags & unit_flag_delete) != 0;
        on_delete_list = monster_delete_list == m;
        items_at_death = (int32_t)live_items().size();
      });
    }
  }
  ASSERT_TRUE(dead) << "hit points " << hp.back();
  ASSERT_GE(hp.size(), 4u);  // three punches at least
  for (size_t i = 1; i < hp.size(); i++) {
    EXPECT_GE(hp[i - 1] - hp[i], punch_min) << "punch " << i;
    if (hp[i] > 0) {
      EXPECT_LE(hp[i - 1] - hp[i], punch_max) << "punch " << i;
    }
  }
  // The death: flagged in its step, freed by the step's removal pass.
  EXPECT_TRUE(flagged_in_its_step);
  EXPECT_TRUE(on_delete_list);
  EXPECT_FALSE(unit_slot_is_live((int32_t)monster_slot));
  EXPECT_EQ(live_units(unit_type_monster), 0);
  EXPECT_EQ(num_active_monsters, 0);
  EXPECT_EQ(p->experience, level_one_xp);

  // The drop: one gold item of the level's amount, lying in the world beside the monster.
  EXPECT_EQ(items_at_death, 1);
  std::vector<unit *> loot = live_items();
  ASSERT_EQ(loot.size(), 1u);
  unit *gold = loot[0];
  const uint32_t gold_slot = gold->id & unit_id_mask;
  const item_custom_data *icd = item_get_custom_data(gold);
  EXPECT_EQ(gold->unit_class, item_type_gold);
  EXPECT_EQ(icd->gold, level_one_gold);
  EXPECT_TRUE(icd->in_world);
  EXPECT_EQ(icd->spawn_life, item_spawn_life);
  EXPECT_NEAR(gold->position.x, monster_at.x, 1.0f);
  EXPECT_NEAR(gold->position.y, monster_at.y, 1.0f);
  EXPECT_EQ(p->gold, start_gold);

  // The pick-up: nothing while the protection lasts (the item step counts it down before the
  // player's step looks), then the touch of the player's step.
  int32_t steps = 0;
  bool taken = false;
  while (steps < 120 && !taken) {
    steps++;
    step([&] {
      taken = (gold->flags & unit_flag_delete) != 0;
      if (steps < item_spawn_life) {
        EXPECT_EQ(p->gold, start_gold) << "step " << steps;
      }
    });
  }
  ASSERT_TRUE(taken);
  EXPECT_GE(steps, item_spawn_life);
  EXPECT_EQ(p->gold, start_gold + level_one_gold);
  EXPECT_EQ(player_get_gold(player), start_gold + level_one_gold);
  EXPECT_FALSE(unit_slot_is_live((int32_t)gold_slot));
  EXPECT_TRUE(live_items().empty());
  EXPECT_EQ(player->stats.hit_points, p->max_hit_points);  // the weak monster never struck back

  EXPECT_EQ(without_environment(take_assert_log()), "");
}

// Holding the button punches again and again, a punch for each run of the animation; letting go
// ends the punching once the running punch is over.
TEST_F(FightScenario, AHeldButtonKeepsPunchingUntilItIsLetGo) {
  row(fixture_plain_class).hp = 1000;
  unit *m = make(fixture_plain_class, 101.5f, 1);
  ASSERT_NE(m, nullptr);
  start_assert_log();
  int32_t hits = 0, last = m->stats.hit_points;
  auto count_hits = [&] {
    if (m->stats.hit_points != last) hits++;
    last = m->stats.hit_points;
  };
  process_lbutton(true, 0);
  for (int32_t k = 0; k < 200; k++) step(count_hits);
  EXPECT_GE(hits, 5) << "a held button punched " << hits << " times in 200 steps";
  const int32_t held_hits = hits;
  process_lbutton(false, 0);
  for (int32_t k = 0; k < 200; k++) step(count_hits);
  EXPECT_LE(hits - held_hits, 1);  // at most the punch that was running
  EXPECT_EQ(without_environment(take_assert_log()), "");
}

}  // namespace
