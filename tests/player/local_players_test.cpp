// Two local players in one world on the built test pack. The world step runs with the first
// client current, as the game frame runs it; what it does for the second player (the hits it
// takes, its kills and level-ups, its triggers) must act for that player, its own record and its
// own buff table. A new second character joins the first player's game as it is.
#include <gtest/gtest.h>

#include <string>

#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_strings.h"
#include "core/ec_tables.h"
#include "core/gdi_main.h"
#include "game/g_game.h"
#include "game/g_game_frame.h"
#include "game/g_game_start.h"
#include "game/g_game_world.h"
#include "game/g_loading.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "menus/g_character_create.h"
#include "monsters/g_monsters_create.h"
#include "monsters/g_monsters_die.h"
#include "monsters/monster_defs.h"
#include "player/g_player.h"
#include "player/g_player_create.h"
#include "player/g_player_step.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "support/game_image.h"
#include "units/g_buffdebuff.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_damage.h"
#include "units/g_game_globals.h"
#include "units/g_missiles.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

namespace {

constexpr uint32_t stand_in_model = 41;

// The pack's tables, loaded once and recorded as every test's image.
struct pack_environment : ::testing::Environment {
  void SetUp() override {
    restore_game_image();
    ASSERT_TRUE(packfile_load_from(KVT_BINARY_DIR "/KVT.zdp")) << "build the kvt_test_pack target";
    init_definitions();
    read_data_excel_file();
    // No graphics are loaded here: every monster sheet gets a stand-in model, as the drawing
    // start-up gives it one.
    for (int32_t i = 0; i < num_monster_sprite_sheet_definitions; i++)
      monster_sprite_sheet_definitions[i].model_id = stand_in_model;
    record_game_image();
  }
};
const auto *registered = ::testing::AddGlobalTestEnvironment(new pack_environment);

constexpr int32_t ground_row = 200;  // world 0's floor: rows 200..205, every column
constexpr int32_t slime = 0;         // monster class of the pack: 40 hit points, gives experience
constexpr int32_t necro_pet = 32;    // an allied summon that takes a master
constexpr int32_t wand_bolt = 1;     // missile type of the pack: flies straight, hits units
constexpr int32_t scream_missile = 44, soul_missile = 48;
constexpr int32_t buff_soul_charges = 39, buff_ice_pets = 63;
constexpr int32_t item_plate_bracers = 460, item_plate_chest = 462;   // the ancients of buffs 80 and 82
constexpr int32_t item_tower_shield = 461;                            // the ancient of buff 81
constexpr int32_t item_frozen_shield = 265, item_thunderstorm = 371;  // of buff 25, and the storm's tree
constexpr int32_t buff_frozen_shield = 25, storm_bolt = 6, ice_spear = 5;
constexpr int32_t item_dual_swords = 438;  // weapon type 8, the dual swords range

// An empty world with a floor and two side-by-side views, no player yet.
struct LocalWorld : ::testing::Test {
  void SetUp() override {
    restore_game_image();
    // The unit table and the worlds are made anew for each test (the restore frees them).
    ASSERT_TRUE(units_get_memory());
    ASSERT_TRUE(world_allocate_memory());
    ASSERT_TRUE(init_units());
    clients_init();
    particles_init();
    effects_init();
    emitters_init();
    game_unit_lists_reset();
    for (int32_t y = ground_row; y < ground_row + 6; y++)
      for (int32_t x = 0; x < irlg_width; x++) {
        world_list[world_main].dungeon[y][x].tile[0] = 1;
        world_list[world_main].dungeon[y][x].flags |= dbits_collide;
      }
    game_style = 0;
    config.default_style = 0;
    num_local_players = 2;
    num_views = 2;
    screen_size = ivector2d{1280, 720};
    config.camera_dist = 30.0f;
    vro_view_init();
    game_tick_count = 1;
  }

  // A new character of a class on the next client, standing on the floor at column x, with the
  // class buff the game start gives it; its client stays current.
  static unit *start_player(bool new_world, int32_t character_class, float x) {
    const int32_t slot = num_clients;
    player_classes[slot] = character_class;
    client_data *c = player_init(new_world);
    if (!c) return nullptr;
    unit *p = unit_from_id(c->player_id);
    const vector2d at{x, (float)ground_row - 0.001f};
    dungeon_warp_unit(p, &at);
    player_add_class_buff();
    return p;
  }
};

struct TwoLocalPlayers : LocalWorld {
  unit *first = nullptr, *second = nullptr;
  pcd_data *first_pcd = nullptr, *second_pcd = nullptr;

  void SetUp() override {
    LocalWorld::SetUp();
    first = start_player(true, character_class_warrior, 100.5f);  // its class buff: 20 % more hit points
    second = start_player(false, 0, 140.5f);
    ASSERT_TRUE(first && second);
    first_pcd = player_get_pcd(first);
    second_pcd = player_get_pcd(second);
    game_globals.client = &client[0];
  }

  // One world step as the frame runs it: every client's view wakes the units near it, then the
  // world step runs with the first client current and the units it flagged go at its end.
  static void world_step() {
    for (client_data &c : client) {
      if (c.player_id == invalid_id) continue;
      game_globals.client = &c;
      player_set_view_focus(false);
    }
    game_globals.client = &client[0];
    game_tick_count++;
    world_step_done = false;
    game_process_world();
    game_delete_flagged_units();
    world_step_done = true;
  }
  // One whole step of the game as the frame makes it: the world step with the first client
  // current, then every client's own player step with its client current.
  static void game_step() {
    world_step();
    for (client_data &c : client) {
      if (c.player_id == invalid_id) continue;
      game_globals.client = &c;
      process_player();
    }
    game_globals.client = &client[0];
  }
  // A monster of a pack class on the floor at column x.
  static unit *monster_at(int32_t monster_class, float x, int32_t level) {
    const vector2d at{x, (float)ground_row - 0.001f};
    const uint32_t id = monster_create(monster_class, world_main, &at, -1, level);
    return id == invalid_id ? nullptr : unit_from_id(id);
  }
  // A wand bolt of the source's stats with a fixed damage, shot from column x at knee height.
  static void bolt(unit *source, float x, float direction, int32_t damage) {
    unit_stats stats = source->stats;
    stats.min_damage = stats.max_damage = damage;
    stats.weapon_flags = 0;
    const vector2d from{x, (float)ground_row - 0.5f}, towards{direction, 0.0f};
    ASSERT_NE(missile_add(source, &stats, &from, &towards, wand_bolt), invalid_id);
  }
  // Missiles of a type in flight whose source is the unit.
  static int missiles_from(const unit *source, int32_t type) {
    int n = 0;
    for (unit *m = missile_list; m; m = m->type_next)
      if (m->unit_class == type && reinterpret_cast<missile_custom_data *>(m->custom_data)->source_id == source->id)
        n++;
    return n;
  }
  // Every missile in flight whose source is the unit.
  static int missile_count_from(const unit *source) {
    int n = 0;
    for (unit *m = missile_list; m; m = m->type_next)
      if (reinterpret_cast<missile_custom_data *>(m->custom_data)->source_id == source->id) n++;
    return n;
  }
  // An ancient item of a class with an upgradable tree whose node holds level.
  static uint32_t ancient(int32_t item_class, int node, uint8_t level) {
    const uint32_t id = item_new(world_main, item_class, 10, 10, 1, 0);
    item_custom_data *icd = id == invalid_id ? nullptr : item_get_custom_data(unit_from_id(id));
    if (!icd) return invalid_id;
    icd->can_upgrade = 1;
    icd->ancient_tree[node] = level;
    return id;
  }
  // The stacks of the player's buff of a type, read from its own client's table.
  static int32_t own_stacks(unit *player, int32_t type) {
    client_scope scope(player);
    return unit_find_buffdebuff_stack_size(player, type);
  }
  // Whether the player has a buff of a type in its own client's table.
  static bool has_own_buff(unit *player, int32_t type) {
    client_scope scope(player);
    return unit_find_buffdebuff_type(player, type) != invalid_id;
  }
  // The rank of the player's newest buff of a type, read from its own client's table.
  static int32_t own_rank(unit *player, int32_t type) {
    client_scope scope(player);
    return unit_find_buffdebuff_rank(player, type);
  }
};

// ---- a kill in the world step ----------------------------------------------------------------------

TEST_F(TwoLocalPlayers, AKillByTheSecondPlayersBoltLevelsItUpFromItsOwnBuffs) {
  second_pcd->quest_states[3] = quest_state_finished;  // experience from kills starts with quest 3
  second_pcd->experience = 95;                         // 5 short of level 2
  ASSERT_EQ(player_get_max_hit_points(second), 50);    // level 1's row
  ASSERT_EQ(player_get_max_hit_points(first), 60);     // level 1's 50 and the warrior's 20 %
  unit *m = monster_at(slime, 143.0f, 1);
  ASSERT_NE(m, nullptr);
  bolt(second, 141.0f, 1.0f, 1000);
  for (int32_t i = 0; i < 10 && !(m->flags & unit_flag_delete) && m->stats.hit_points > 0; i++) world_step();
  ASSERT_EQ(m->stats.hit_points, 0);
  // The slime's 12 experience, once and a half for two players: 95 + 18 leaves level 1 (100).
  EXPECT_EQ(second->level, 2);
  EXPECT_EQ(second_pcd->experience, 13u);
  EXPECT_EQ(player_get_max_hit_points(second), 60);  // level 2's row; nothing of the warrior's buff
  EXPECT_EQ(second->stats.hit_points, 60);
  EXPECT_EQ(first->level, 1);
  EXPECT_EQ(player_get_max_hit_points(first), 60);
  // The bolt's damage counts for the second player's statistics, not the first's.
  EXPECT_GT(second_pcd->dps_damage, 0);
  EXPECT_EQ(first_pcd->dps_damage, 0);
}

TEST_F(TwoLocalPlayers, APetsHitCountsForItsMasterAndAMonstersForNoPlayer) {
  ASSERT_EQ(first->id, 0u);  // the unit id a monster without a master must not be taken for
  unit *m = monster_at(slime, 146.0f, 1);
  unit *pet = monster_at(necro_pet, 141.5f, 1);
  ASSERT_TRUE(m && pet);
  monster_pet_set_master(pet->id, second->id);
  EXPECT_EQ(monster_source_player(m->id), nullptr);
  EXPECT_EQ(monster_source_player(pet->id), second);
  EXPECT_EQ(monster_source_player(second->id), second);
  EXPECT_EQ(monster_source_player(invalid_id), nullptr);
  bolt(pet, 143.0f, 1.0f, 5);
  for (int32_t i = 0; i < 10 && missile_list; i++) world_step();
  ASSERT_EQ(m->stats.hit_points, 37);    // 5, of which two local players' monsters lose 5 x 10 / 15
  EXPECT_EQ(second_pcd->dps_damage, 5);  // the master's statistics
  EXPECT_EQ(first_pcd->dps_damage, 0);
}

TEST_F(TwoLocalPlayers, TheSecondPlayersPetKilledInTheWorldStepLeavesItsOwnSlot) {
  unit *pet = monster_at(necro_pet, 150.5f, 1);
  unit *m = monster_at(slime, 154.0f, 1);
  ASSERT_TRUE(pet && m);
  monster_pet_set_master(pet->id, second->id);  // as the summon does
  second_pcd->monster_pet_ids[1] = pet->id;
  {
    client_scope own(second);
    unit_buffdebuff_add(second, buff_ice_pets, 0, invalid_id);
  }
  const int32_t stacks = own_stacks(second, buff_ice_pets);
  ASSERT_GE(stacks, 1);
  pet->stats.hit_points = 1;
  bolt(m, 153.0f, -1.0f, 50);
  for (int32_t i = 0; i < 10 && !(pet->flags & unit_flag_delete); i++) world_step();
  EXPECT_EQ(second_pcd->monster_pet_ids[1], invalid_id);
  EXPECT_EQ(own_stacks(second, buff_ice_pets), stacks - 1);  // the pet's stack spent
}

// ---- hits on the second player in the world step --------------------------------------------------

TEST_F(TwoLocalPlayers, AHitOnTheSecondPlayerFiresItsOwnTriggers) {
  client_scope own(second);
  unit_buffdebuff_add(second, buff_ancient_mic, 2, invalid_id);       // screams: four missiles
  unit_buffdebuff_add(second, buff_ancient_soul_jar, 0, invalid_id);  // rank 0: two souls
  unit_buffdebuff_add(second, buff_soul_charges, 0, invalid_id);      // one charge to spend
  unit_buffdebuff_add(second, buff_t_ancient_plate_bracers, 1, ancient(item_plate_bracers, 3, 2));
  // The frozen shield's node 7 storms from the thunderstorm ancient on the bar.
  unit_buffdebuff_add(second, buff_frozen_shield, 1, ancient(item_frozen_shield, 7, 1));
  second_pcd->ancient_bar[0] = ancient(item_thunderstorm, 0, 0);
  unit_buffdebuff_add(second, debuff_cold, 0, invalid_id);  // frozen: a hit breaks the ice
  ASSERT_NE(second->stats.status_flags & unit_status_frozen, 0u);
  ASSERT_NE(second->stats.trigger_flags & trigger_flag_scream, 0u);
  ASSERT_NE(second->stats.trigger_flags & trigger_flag_soul_jar, 0u);
  ASSERT_NE(second->stats.trigger2_flags & trigger2_flag_struck_bracers, 0u);
  ASSERT_NE(second->stats.trigger2_flags & trigger2_flag_autostorm, 0u);
  game_globals.client = &client[0];
  unit *m = monster_at(slime, 146.0f, 1);
  ASSERT_NE(m, nullptr);
  const int32_t hit_points = second->stats.hit_points;
  second_pcd->absorb_shield_max = 20;
  second->stats.absorb_shield = 4;  // the frozen shield takes 4 of the hit and shoots its spears
  bolt(m, 145.0f, -1.0f, 10);
  std::string log;
  for (int32_t i = 0; i < 10 && second->stats.hit_points == hit_points; i++)
    log += logged_asserts([] { world_step(); });
  ASSERT_LT(second->stats.hit_points, hit_points);
  EXPECT_EQ(log.find("player->id == game_globals.client->player_id"), std::string::npos) << log;
  EXPECT_EQ(log.find("tree"), std::string::npos) << log;
  EXPECT_EQ(missiles_from(second, scream_missile), 4);
  EXPECT_EQ(missiles_from(second, soul_missile), 2);
  EXPECT_EQ(own_rank(second, buff_t_ancient_plate_bracer_atk), 2);  // the struck bracers' node 3
  EXPECT_EQ(missiles_from(second, storm_bolt), 6);                  // a storm of the tree's first size
  EXPECT_EQ(missiles_from(second, ice_spear), 2);
  EXPECT_EQ(second->stats.absorb_shield, 0);
  EXPECT_FALSE(has_own_buff(second, debuff_cold));
  EXPECT_EQ(missile_count_from(first), 0);
  // The hit counts as taken by the second player.
  EXPECT_EQ(second_pcd->dps_taken, hit_points - second->stats.hit_points);
  EXPECT_EQ(first_pcd->dps_taken, 0);
}

TEST_F(TwoLocalPlayers, AMeleeHitOnTheSecondPlayerIsAnsweredByItsOwnHeldItem) {
  struct reflect_case {
    const char *name;
    bool first_holds, second_holds;  // dual swords in hand and the plate chest's reflecting node
    bool answered;
  };
  const reflect_case cases[] = {
      {"the second player holds them", false, true, true},
      {"only the first player holds them", true, false, false},
  };
  for (const reflect_case &c : cases) {
    SetUp();
    for (unit *p : {first, second}) {
      if (!(p == first ? c.first_holds : c.second_holds)) continue;
      client_scope own(p);
      pcd_data *pcd = player_get_pcd(p);
      pcd->inventory[0] = item_new(world_main, item_dual_swords, 10, 10, 1, 0);
      pcd->hotbar_selection = 0;
      unit_buffdebuff_add(p, buff_t_ancient_plate_chest, 1, ancient(item_plate_chest, 8, 10));  // every hit
      ASSERT_NE(p->stats.trigger2_flags & trigger2_flag_melee_reflect, 0u) << c.name;
    }
    game_globals.client = &client[0];
    unit *m = monster_at(slime, 142.0f, 1);
    ASSERT_NE(m, nullptr) << c.name;
    const int32_t monster_hit_points = m->stats.hit_points, player_hit_points = second->stats.hit_points;
    // The slime's melee strike as its behaviour deals it in the world step.
    unit_stats strike = m->stats;
    strike.min_damage = strike.max_damage = 10;
    unit_take_damage(second->id, &strike, m->id, invalid_id);
    ASSERT_LT(second->stats.hit_points, player_hit_points) << c.name;
    EXPECT_EQ(m->stats.hit_points < monster_hit_points, c.answered) << c.name;
    // What the answer dealt counts for the second player's statistics.
    EXPECT_EQ(second_pcd->dps_damage > 0, c.answered) << c.name;
    EXPECT_EQ(first_pcd->dps_damage, 0) << c.name;
    TearDown();
  }
}

// ---- pick-ups in the second player's step -------------------------------------------------------

TEST_F(TwoLocalPlayers, GoldBesideTheSecondPlayerGoesToItsOwnPurse) {
  const uint32_t gold = item_new(world_main, item_type_gold, 1, 0, 1, 0);
  ASSERT_NE(gold, invalid_id);
  unit *g = unit_from_id(gold);
  const vector2d above{second->position.x, second->position.y - 0.3f};
  ASSERT_TRUE(item_place_in_dungeon(gold, &above, false));
  item_get_custom_data(g)->gold = 25;
  const int32_t first_gold = first_pcd->gold, second_gold = second_pcd->gold;
  // A placed item is thrown: once it lies still, the second player stands beside it.
  for (int32_t i = 0; i < 120 && item_get_custom_data(g)->bounces < item_bounces_at_rest; i++) world_step();
  const vector2d beside{g->position.x + 0.5f, second->position.y};
  dungeon_warp_unit(second, &beside);
  for (int32_t i = 0; i < 60 && second_pcd->gold == second_gold; i++) game_step();
  EXPECT_EQ(second_pcd->gold, second_gold + 25);
  EXPECT_EQ(first_pcd->gold, first_gold);
}

TEST_F(TwoLocalPlayers, TheSecondPlayersBlockCarriesItsOwnTowerShield) {
  // The tower shield's node 9 makes a block charge the next strike; node 1 blocks.
  const uint32_t shield = ancient(item_tower_shield, 9, 1);
  item_get_custom_data(unit_from_id(shield))->ancient_tree[1] = 5;
  {
    client_scope own(second);
    unit_buffdebuff_add(second, buff_t_ancient_tower_shield, 1, shield);
  }
  ASSERT_NE(second->stats.warrior_flags & warrior_flag_block_damage, 0u);
  ASSERT_EQ(second->stats.block_percent, 12);  // 2 x 5 + 2: a block chance of 112 per mille
  game_globals.client = &client[0];
  unit *m = monster_at(slime, 142.0f, 1);
  ASSERT_NE(m, nullptr);
  unit_stats strike = m->stats;
  strike.min_damage = strike.max_damage = 1;
  // The slime's strikes as its behaviour deals them in the world step, until one is blocked.
  for (int32_t i = 0; i < 100 && !has_own_buff(second, buff_ancient_tower_shield_blockdmg_next); i++) {
    second->stats.hit_points = player_get_max_hit_points(second);
    unit_take_damage(second->id, &strike, m->id, invalid_id);
  }
  client_scope own(second);
  EXPECT_EQ(unit_find_buffdebuff_item_id(second, buff_ancient_tower_shield_blockdmg_next), shield);
}

// ---- a new second character ------------------------------------------------------------------------

TEST_F(LocalWorld, ANewSecondCharacterJoinsTheRunningGameAsTheFirstPlayerSetIt) {
  struct join_case {
    int32_t style, difficulty;
    int32_t start[3], range[3];  // the world levels of the difficulty: main, second, badlands
  };
  const join_case cases[] = {
      {3, 2, {60, 60, 85}, {30, 30, 10}},
      {1, 6, {100, 100, 100}, {10, 10, 10}},
  };
  for (const join_case &c : cases) {
    SetUp();
    config.default_style = c.style;
    unit *first = start_player(true, 0, 100.5f);
    ASSERT_NE(first, nullptr);
    game_set_difficulty(c.difficulty);  // as a loaded first character's record sets it
    unit *second = start_player(false, 1, 140.5f);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(game_style, c.style);
    EXPECT_EQ(game_globals.difficulty, c.difficulty);
    for (int w = 0; w < 3; w++) {
      EXPECT_EQ(world_level_start[w], c.start[w]) << c.style << " world " << w;
      EXPECT_EQ(world_level_range[w], c.range[w]) << c.style << " world " << w;
    }
    EXPECT_EQ(player_get_pcd(second)->game_style, c.style);
    EXPECT_EQ(player_get_pcd(first)->game_style, c.style);
    TearDown();
  }
}

}  // namespace
