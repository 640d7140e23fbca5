// Player creation: the record's starting values, the shape and team of the unit, the draws of the
// set-up, the mushroom deal and copy, the hat tech, the class and map buffs, and removal.
#include <algorithm>

#include "game/g_save_load.h"
#include "menus/g_character_create.h"
#include "player/g_player.h"
#include "player/g_player_create.h"
#include "player/player_fixture.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_teams.h"
#include "world/g_dungeon.h"

using PlayerCreate = PlayerWorld;

// Taking the array by reference lets N be deduced, so the scan covers its full length. A pointer
// argument would not compile, which rules out checking part of a table by mistake.
template <size_t N>
static bool all_none(const uint32_t (&ids)[N]) {
  return std::all_of(ids, ids + N, [](uint32_t id) { return id == invalid_id; });
}

// One row per whole-number field. The values are widened to int64_t, so an unsigned id of
// 0xFFFFFFFF would become 4294967295; the casts to int32_t first turn it into -1, the value the
// rows expect. A wrong field is reported by name and the loop goes on to the next.
TEST_F(PlayerCreate, RecordAtCreationHoldsTheStartingValues) {
  unit *u = make_player(3, 0);
  ASSERT_NE(u, nullptr);
  const pcd_data *p = pcd(u);
  // clang-format off
  struct { const char *field; int64_t value, expected; } rows[] = {
    {"num_banking_slots",     p->num_banking_slots,                     60},
    {"energy",                p->energy,                                40000},
    {"max_energy",            p->max_energy,                            40000},
    {"survival_rank",         p->survival_rank,                         1},
    {"orbs",                  p->orbs,                                  1},
    {"survival_tree_version", p->survival_tree_version,                 22},
    {"start_quest",           p->start_quest,                           0},
    {"map_status",            (int32_t)p->map_status,                   -1},
    {"town_id",               (int32_t)p->town_id,                      -1},
    {"recharge_max",          p->recharge_max,                          60},
    {"melee_frame",           p->melee_frame,                           64},
    {"chop_phase",            p->chop_phase,                            1},
    {"hp_bar_visible",        p->hp_bar_visible,                        1},
    {"mouse_item_id",         (int32_t)p->mouse_item_id,                -1},
    {"dropped_item_list",     (int32_t)p->dropped_item_list,            -1},
    {"homestone_id",          (int32_t)p->homestone_id,                 -1},
    {"fire_emitter_id",       (int32_t)p->fire_emitter_id,              -1},
    {"ambient_id",            (int32_t)p->ambient_id,                   -1},
    {"linked_unit_id",        (int32_t)p->linked_unit_id,               -1},
    {"world_boss_id",         (int32_t)p->world_boss_id,                -1},
    {"hp_bar_id",             (int32_t)p->hp_bar_id,                    -1},
    {"shield_bar_black",      (int32_t)p->shield_bar_black,             -1},
    {"recharge_bar_id",       (int32_t)p->recharge_bar_id,              -1},
    {"porting_emitter_id",    (int32_t)p->porting_emitter_id,           -1},
    {"game_style",            p->game_style,                            0},
    {"hunger",                p->hunger,                                fixture_stomach_level_1},
    {"max_hunger",            p->max_hunger,                            fixture_stomach_level_1},
    {"controller_hotbar[0]",  p->controller_hotbar[0],                  10},
    {"controller_hotbar[3]",  p->controller_hotbar[3],                  4},
    {"experience",            (int64_t)p->experience,                   0},
    {"gold",                  p->gold,                                  0},
    {"unit_class",            u->unit_class,                            3},
    {"team bits",             u->flags & unit_team_mask,                unit_flag_team_good},
    {"hand flags, none held",  u->flags & 0x00232000,                    0},
    {"light colour",          u->light_color,                           0xFFFFFF},
  };
  // clang-format on
  for (const auto &row : rows) EXPECT_EQ(row.value, row.expected) << row.field;
  // These fields are floats, which the table's int64_t columns cannot hold: 2.65 would be cut to
  // 2. They are compared here with a float tolerance instead.
  EXPECT_FLOAT_EQ(p->move_direction, 1.0f);
  EXPECT_FLOAT_EQ(u->width, 1.1f);
  EXPECT_FLOAT_EQ(u->height, 2.65f);
  EXPECT_FLOAT_EQ(u->light_radius, 10.0f);
  EXPECT_FLOAT_EQ(u->light_intensity, 32.0f);
  // Empty slots hold invalid_id rather than 0, because 0 is a valid unit id. A record that was
  // merely zeroed would therefore look full of unit 0 and fail here.
  EXPECT_TRUE(all_none(p->equipment) && all_none(p->inventory) && all_none(p->ancient_bar) && all_none(p->bank) &&
              all_none(p->altar) && all_none(p->buyback) && all_none(p->fridge) && all_none(p->vendor_items) &&
              all_none(p->monster_pet_ids) && all_none(p->building_saved_unit_list) &&
              all_none(p->building_saved_blueprint_id));
  // Creation also links the unit into its team's list. With a single player made, that player is
  // the head.
  EXPECT_EQ(good_guys_list, u);
  // The stats were computed: level 1's 100 base hit points, full health and mana.
  EXPECT_EQ(p->max_hit_points, 100);
  EXPECT_EQ(u->stats.hit_points, 100);
  EXPECT_EQ(u->stats.mana, p->max_mana);
  EXPECT_EQ(game_style, 0);
}

// The fourth argument of player_init_common skips the stat computation. What remains are the plain
// defaults: 100 hit points, 12 maximum mana and no mana filled in, whereas the computed path above
// ends with mana equal to max_mana.
TEST_F(PlayerCreate, SkipStatsKeepsTheHundredAndTwelve) {
  unit *u = unit_new(unit_type_player, 0, world_main);
  // The set-up steps are done by hand here because make_player would run the initialisation
  // itself. The unit is given a client, and that client is made current, before player_init_common
  // runs.
  game_globals.client = client_add(u);
  // y grows downwards and 99.9999 still floors to row 99, so the unit stands just above row 100
  // instead of inside it.
  u->position = {100.5f, 99.9999f};
  player_init_common(u, 0, 4, true, true);
  EXPECT_EQ(u->stats.hit_points, 100);
  EXPECT_EQ(pcd(u)->max_mana, 12);
  EXPECT_EQ(u->stats.mana, 0);
  EXPECT_EQ(game_style, 4);
}

// The draw count is pinned because random numbers come from one sequence: one draw more or fewer
// during set-up would shift what later code gets from the same seed.
TEST_F(PlayerCreate, NewWorldSetUpMakesSeventeenDrawsAndDealsTheMushrooms) {
  unit *u = unit_new(unit_type_player, 0, world_main);
  game_globals.client = client_add(u);
  u->position = {100.5f, 99.9999f};
  u->level = 1;
  // The fifth argument is true for a new character and false for a loaded one. The new one is
  // dealt its own mushroom table, which is examined below.
  EXPECT_EQ(draws_of([&] { player_init_common(u, 1, 0, false, true); }), 17);
  const uint32_t *info = pcd(u)->mushroom_type_info;
  std::vector<uint32_t> low, high;
  // An entry keeps the mushroom type in its low 16 bits and a "known" mark in bit 31, so a known
  // type 7 reads 0x80000007. Entries 0 to 7 and 8 to 15 are gathered apart because they are dealt
  // from separate ranges.
  for (int i = 0; i < 8; i++) {
    low.push_back(info[i] & 0xFFFF);
    high.push_back(info[i + 8] & 0xFFFF);
    // Two booleans are compared, so this fails both when type 7 lacks the mark and when another
    // type carries it. Type 7 may sit in any of the first eight entries.
    EXPECT_EQ((info[i] & 0x80000000u) != 0, (info[i] & 0xFFFF) == 7) << i;  // type 7 is known at once
    EXPECT_EQ(info[i + 8] & 0x80000000u, 0u) << i + 8;
  }
  // Sorting removes the random order. If the result equals the full run of eight types, the deal
  // was a permutation: a type dealt twice would push another one out and break the match.
  std::sort(low.begin(), low.end());
  std::sort(high.begin(), high.end());
  EXPECT_EQ(low, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(high, (std::vector<uint32_t>{8, 9, 10, 11, 12, 13, 14, 15}));
}

TEST_F(PlayerCreate, SecondPlayerCopiesTheFirstPlayersMushroomsWithOneDraw) {
  ground(surface_row_top, surface_row_top + 10);  // the loaded second player stands on ground
  // The first player has to exist beforehand, as its table is the source of the copy.
  unit *first = make_player(0, 0);
  unit *second = unit_new(unit_type_player, 0, world_main);
  game_globals.client = client_add(second);
  second->position = {120.5f, 99.9999f};
  second->level = 1;
  // The count includes the rest of the loaded player's set-up, so a fresh deal in place of the
  // copy would show up as extra draws.
  EXPECT_EQ(draws_of([&] { player_init_common(second, 5, 0, false, false); }), 1);
  // Whole 32-bit entries are compared, so the known marks must be carried over along with the
  // types.
  EXPECT_TRUE(
      std::equal(pcd(first)->mushroom_type_info, pcd(first)->mushroom_type_info + 16, pcd(second)->mushroom_type_info));
}

// The ground fills rows surface_row_top to surface_row_top + 10. The three heights put the player
// inside it (105.5), standing on it (99.9999) and in the air far above it (60).
TEST_F(PlayerCreate, LoadedPlayerInRockOrOnNothingGoesToTheStart) {
  ground(surface_row_top, surface_row_top + 10);
  // In rock: the stuck test moves it; on the surface it stays.
  struct {
    float y;
    bool moved;
  } cases[] = {{105.5f, true}, {99.9999f, false}, {60.0f, true}};
  for (const auto &c : cases) {
    unit *u = unit_new(unit_type_player, 0, world_main);
    game_globals.client = client_add(u);
    u->position = {200.5f, c.y};
    u->level = 1;
    player_init_common(u, 0, 0, false, false);
    // An untouched position keeps its exact bits, so plain float comparison is right here. Either
    // coordinate counts, because the start could share one of them with the original spot.
    bool moved = u->position.x != 200.5f || u->position.y != c.y;
    EXPECT_EQ(moved, c.moved) << c.y;
    // The client table is reset so that the next case starts with no client left from this one.
    clients_init();
  }
}

// logged_asserts gathers the reports of failed asserts as text, so the test can go on after a
// refusal and look for the failed condition in it.
TEST_F(PlayerCreate, BadClassOrStyleIsRefused) {
  unit *u = unit_new(unit_type_player, 0, world_main);
  game_globals.client = client_add(u);
  std::string log = logged_asserts([&] {
    // The two calls each have one bad argument: class 8 with the valid style 0, then style 5 with
    // the valid class 0. Each report can thus be traced to its own check.
    player_init_common(u, 8, 0, false, true);
    player_init_common(u, 0, 5, false, true);
  });
  EXPECT_NE(log.find("character_class < num_character_classes"), std::string::npos);
  EXPECT_NE(log.find("style < num_game_styles"), std::string::npos);
  // A completed set-up would have left 40000 here, as the record test shows.
  EXPECT_EQ(pcd(u)->energy, 0);  // nothing was set up
}

// Difficulties 1 to 3 select their debuff directly. Difficulty 8 derives it from map_start_level +
// 7: 22 gives 29 and no debuff, 23 gives 30 and nightmare, 77 would give 84 and still hell, 78
// gives 85 and inferno.
TEST_F(PlayerCreate, ClassAndDifficultyBuffs) {
  unit *u = make_player(6, 0);
  // clang-format off
  struct { int32_t difficulty, map_start_level; int32_t expected; } cases[] = {
    {0, 0,  -1},
    {1, 0,  debuff_nightmare},
    {2, 0,  debuff_hell},
    {3, 0,  debuff_inferno},
    {8, 22, -1},                        // 22 + 7 < 30
    {8, 23, debuff_nightmare},
    {8, 60, debuff_hell},               // 67 up to 84
    {8, 78, debuff_inferno},            // 85 above 84
    {6, 1,  debuff_ultimate_map_debuff},
  };
  // clang-format on
  for (const auto &c : cases) {
    // Without this, a debuff from the previous case would still be on the unit and the absence
    // checks below would fail.
    unit_remove_all_buffdebuffs(u, false);
    game_globals.difficulty = c.difficulty;
    pcd(u)->map_start_level = c.map_start_level;
    player_add_class_buff();
    EXPECT_NE(unit_find_buffdebuff_type(u, buff_class_warrior), invalid_id) << c.difficulty;
    // The four debuffs exclude one another: the expected one must be present and the other three
    // absent. An expected value of -1 matches none of them, so all four must be absent.
    for (int32_t type : {debuff_nightmare, debuff_hell, debuff_inferno, debuff_ultimate_map_debuff})
      EXPECT_EQ(unit_find_buffdebuff_type(u, type) != invalid_id, type == c.expected)
          << c.difficulty << " " << c.map_start_level << " " << type;
  }
}

TEST_F(PlayerCreate, MapKillPointsSpawnAtMostOneBossAttempt) {
  unit *u = make_player(0, 0);
  game_globals.difficulty = 8;
  // A new record holds -1 here; 0 is the state in which kill points are counted towards the boss.
  pcd(u)->map_status = 0;
  player_add_map_mkp(349);
  EXPECT_EQ(pcd(u)->map_status, 0u);
  logged_asserts([] { player_add_map_mkp(1); });  // 350: the boss is asked for (none spawns here)
  EXPECT_EQ(pcd(u)->map_status, 1u);
  player_add_map_mkp(1000);
  // The total is 349 + 1. The 1000 points added afterwards are discarded, not stored for later.
  EXPECT_EQ(pcd(u)->map_kill_points, 350u);  // status 1 blocks further counting
}

TEST_F(PlayerCreate, QueriesAnswerForTheCurrentClientsPlayer) {
  unit *u = make_player(5, 0);
  u->stats.rogue_flags = 0x1234;
  vector2d position{};
  EXPECT_EQ(player_get_unit(), u);
  EXPECT_EQ(player_get_position(&position), (int32_t)world_main);
  EXPECT_FLOAT_EQ(position.x, 100.5f);
  // The flags come from the stats field that belongs to the unit's class, here rogue_flags for
  // class 5. Class 9 below has no such field and yields 0.
  EXPECT_EQ(player_get_class_flags(u), 0x1234u);
  EXPECT_EQ(player_get_character_class(), 5);
  // The weapon flag is a single bit at the class index, so class 5 gives 32.
  EXPECT_EQ(player_get_weapon_flags(u->id), 1 << 5);
  EXPECT_FALSE(player_uses_int());
  u->unit_class = 9;
  EXPECT_EQ(player_get_class_flags(u), 0u);
  // A removed player: null without a report; no player id: null with one.
  uint32_t id = u->id;
  // The client still holds the freed unit's id, so the lookup finds no unit. That counts as an
  // ordinary state and is not reported, unlike a client without a player id.
  unit_free(u);
  EXPECT_EQ(logged_asserts([] { EXPECT_EQ(player_get_unit(), nullptr); }), "");
  game_globals.client->player_id = invalid_id;
  // The 7 and 8 are marker values: on failure the function returns 0 and must leave the caller's
  // vector as it was.
  vector2d untouched{7.0f, 8.0f};
  std::string log = logged_asserts([&] { EXPECT_EQ(player_get_position(&untouched), 0); });
  EXPECT_NE(log.find("game_globals.client->player_id != invalid_id"), std::string::npos);
  EXPECT_FLOAT_EQ(untouched.x, 7.0f);
  (void)id;
}

TEST_F(PlayerCreate, MapStartLevelOutsideItsRangeAnswersOne) {
  unit *u = make_player(0, 0);
  // 0 and 101 lie just outside the accepted range and -5 covers negative values. The stored number
  // is replaced by 1 in the answer.
  for (int32_t stored : {0, 101, -5}) {
    pcd(u)->map_start_level = stored;
    logged_asserts([] { EXPECT_EQ(player_get_map_start_level(), 1); });
  }
  pcd(u)->map_start_level = 42;
  EXPECT_EQ(player_get_map_start_level(), 42);
}

TEST_F(PlayerCreate, FreeingReleasesTheSlot) {
  unit *u = make_player(0, 0);
  int32_t before = num_units;
  u->dungeon_next = nullptr;
  // The unit is taken out of the dungeon's list before its slot is released, so the list does not
  // keep a link to a freed unit.
  dungeon_remove_unit(u);
  logged_asserts([&] { do_player_free(u); });  // no model was made: the safe free reports it
  EXPECT_EQ(num_units, before - 1);
}

// player_init receives no choices as arguments. It reads them from entry 0 of the character
// creation globals, which must be filled in before the call.
TEST_F(PlayerCreate, PlayerInitBindsAClientAndTakesTheCreationChoices) {
  ground(surface_row_top, surface_row_top + 10);
  cc_looks[0] = player_look_data{};
  cc_looks[0].race = 1;
  cc_looks[0].hair_choice = 3;
  player_classes[0] = 6;
  safestring_create_from_char(&player_names[0], "Ash");
  client_data *c = nullptr;
  // logged_asserts returns the log, so the client is handed out through the captured variable.
  logged_asserts([&] { c = player_init(true); });
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(game_globals.client, c);
  unit *u = player_get_unit();
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->unit_class, 6);
  EXPECT_EQ(u->data_version, 93);
  EXPECT_EQ(u->level, 1);
  // A positive forces.x means facing right.
  EXPECT_FLOAT_EQ(u->forces.x, 1.0f);
  EXPECT_EQ(game_save_number, 100);
  EXPECT_EQ(pcd(u)->race, 1);
  EXPECT_EQ(pcd(u)->look.hair_choice, 3);
  EXPECT_EQ(u->name.length, 3);
  // The globals outlive the test, so they are put back to their empty state for the tests that
  // follow.
  cc_looks[0] = player_look_data{};
  player_classes[0] = 0;
  player_names[0] = safestring{};
}
