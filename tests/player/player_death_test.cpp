// Hits, death, the death menu, restart, the items dropped at death and the stuck repair.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "player/g_player_death.h"
#include "player/player_fixture.h"
#include "units/g_buffdebuff.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"

using PlayerDeath = PlayerWorld;

TEST_F(PlayerDeath, DeathMenuThenRestartAtTheSurface) {
  ground(surface_row_top, surface_row_top + 10);
  unit *u = make_player(0, 0, 5, 200.5f, 99.9999f);
  client_data *c = game_globals.client;
  // player_die does not take the hit points away itself; the tests bring them to 0 first, as a
  // fatal hit would.
  u->stats.hit_points = 0;
  player_die(u);
  EXPECT_EQ(c->game_state, game_state_dead);
  EXPECT_EQ(calls.log, std::vector<std::string>{"menu"});
  EXPECT_EQ(calls.menu_title, 70);
  EXPECT_EQ(calls.menu_subtitle, 71);
  EXPECT_EQ(calls.menu_entries, std::vector<int32_t>{1296});  // no homestone
  // The death location is stored in whole tiles: 200.5 and 99.9999 are cut to 200 and 99.
  EXPECT_EQ(pcd(u)->death_location.x, 200);
  EXPECT_EQ(pcd(u)->death_location.y, 99);
  ASSERT_NE(calls.menu_choice, nullptr);
  // A key held at the moment of death must not stay pressed after the restart, or the player would
  // walk off at once.
  c->key_flags = key_flag_left;
  pcd(u)->hunger = 3;
  // The fixture records the menu's callback instead of showing a menu. Calling it with entry 0
  // stands for the player picking the first line.
  calls.menu_choice(c, 0);
  EXPECT_EQ(c->game_state, game_state_playing);
  EXPECT_EQ(c->key_flags, 0);
  EXPECT_EQ(u->stats.hit_points, pcd(u)->max_hit_points);
  EXPECT_EQ(pcd(u)->hunger, pcd(u)->max_hunger / 5);  // raised to a fifth, never lowered
  EXPECT_FLOAT_EQ(u->position.y, 99.9999f);           // on the fixture's ground
  // The restart column is drawn at random, so x itself is not known. Its fraction must be .5, the
  // middle of a tile.
  EXPECT_FLOAT_EQ(u->position.x - floorf(u->position.x), 0.5f);
}

// Styles 2 and 4 allow no restart. The save has to come before the menu, so the death is already
// stored when the player gets a choice.
TEST_F(PlayerDeath, HardStylesSaveAndReturnToTheMainMenu) {
  for (int32_t style : {2, 4}) {
    unit *u = make_player(0, style, 5);
    game_style = style;
    // The recorded calls are cleared on each pass, because the log is compared as a whole and
    // would otherwise still hold the previous style's entries.
    calls = player_calls{};
    u->stats.hit_points = 0;
    player_die(u);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"save", "menu"})) << style;
    EXPECT_EQ(calls.menu_title, 74);
    EXPECT_EQ(calls.menu_subtitle, -1);
    EXPECT_EQ(calls.menu_entries, std::vector<int32_t>{75});
    calls.menu_choice(game_globals.client, 0);
    EXPECT_EQ(calls.log.back(), "main menu") << style;
    EXPECT_EQ(game_globals.client->game_state, game_state_dead);  // no restart
    clients_init();
  }
}

// Levels 4 and 5 in style 0 mark both sides of the limit. Style 1 has no subtitle even at level 9,
// while style 3 at the same level has one.
TEST_F(PlayerDeath, SubtitleOnlyFromLevelFiveAndNotInStyleOne) {
  // clang-format off
  struct { int32_t style, level, subtitle; } cases[] = {{0, 4, -1}, {0, 5, 71}, {1, 9, -1}, {3, 9, 71}};
  // clang-format on
  for (const auto &c : cases) {
    unit *u = make_player(0, c.style, c.level);
    game_style = c.style;
    u->stats.hit_points = 0;
    player_die(u);
    EXPECT_EQ(calls.menu_subtitle, c.subtitle) << c.style << " " << c.level;
    clients_init();
  }
}

TEST_F(PlayerDeath, ImmortalStaysAtOneHitPoint) {
  unit *u = make_player(0, 0, 5);
  // Bit 0x400 is the immortal attribute. It ends the death early: hit points go back to 1 and
  // neither a save nor a menu is requested.
  u->stats.attribute_flags |= 0x400;
  u->stats.hit_points = 0;
  player_die(u);
  EXPECT_EQ(u->stats.hit_points, 1);
  EXPECT_TRUE(calls.log.empty());
  EXPECT_EQ(game_globals.client->game_state, game_state_none);
}

TEST_F(PlayerDeath, SecondPlayerDiesWithItsOwnClient) {
  unit *first = make_player(0, 0, 5);
  unit *second = make_player(0, 0, 5, 120.5f);
  // The first player's client is made current, so the death of the second must switch to client 1
  // for its work and switch back afterwards.
  select(first);
  second->stats.hit_points = 0;
  player_die(second);
  EXPECT_EQ(client[1].game_state, game_state_dead);
  EXPECT_EQ(client[0].game_state, game_state_none);
  EXPECT_EQ(game_globals.client, &client[0]);  // restored
}

// The drops of a seeded death, modelled from the same 13 draws taken beforehand.
TEST_F(PlayerDeath, DropStuffDrawsThirteenTimesAndKeepsTheCaps) {
  for (uint32_t seed : {1u, 7u, 99u, 2024u}) {
    unit *u = make_player(0, 0, 5);
    pcd_data *p = pcd(u);
    for (int32_t s = 0; s < num_hotbar_slots; s++) p->inventory[s] = unit_new(unit_type_item, 1, world_main)->id;
    for (int32_t s = 1; s <= 7; s++) p->equipment[s] = unit_new(unit_type_item, 1, world_main)->id;
    kvt_srand(seed);
    // The 13 values are read ahead, then the generator is seeded again, so player_drop_stuff meets
    // the same sequence. The first six decide the hotbar slots and the other seven equipment slots
    // 1 to 7.
    int32_t draws[13];
    for (int32_t &d : draws) d = kvt_rand();
    kvt_srand(seed);
    EXPECT_EQ(draws_of([&] { player_drop_stuff(u); }), 13);
    int32_t taken = 0;
    for (int32_t s = 0; s < 6; s++) {
      // A remainder of 0 to 49 drops the item, an even chance, until three are gone. Draws of 10,
      // 20, 30 and 40 empty slots 0 to 2, and slot 3 keeps its item. A slot past the cap still
      // uses up its draw, which keeps the later slots in step.
      bool drop = draws[s] % 100 <= 49 && taken < 3;
      taken += drop;
      EXPECT_EQ(p->inventory[s] == invalid_id, drop) << seed << " hotbar " << s;
    }
    taken = 0;
    for (int32_t s = 1; s <= 7; s++) {
      // Equipment starts at slot 1, so slot 1 uses draws[6] and slot 7 uses draws[12]. Its cap is
      // two and is counted apart from the hotbar's.
      bool drop = draws[5 + s] % 100 <= 49 && taken < 2;
      taken += drop;
      EXPECT_EQ(p->equipment[s] == invalid_id, drop) << seed << " equipment " << s;
    }
    clients_init();
  }
}

TEST_F(PlayerDeath, NothingDroppedBelowLevelFiveOrInStyleOne) {
  // The first pair fails on level alone and the second on style alone. Both return before drawing
  // a number.
  for (auto [level, style] : {std::pair{4, 0}, std::pair{9, 1}}) {
    unit *u = make_player(0, style, level);
    game_style = style;
    EXPECT_EQ(draws_of([&] { player_drop_stuff(u); }), 0);
  }
  unit *u = make_player(0, 0, 5);  // empty slots: still 13 draws
  EXPECT_EQ(draws_of([&] { player_drop_stuff(u); }), 13);
}

// Without any ground the search gives up after its bound: 4096 column draws of its own, then the
// world's start (whose own search may draw too).
TEST_F(PlayerDeath, RestartSearchEndsWithoutGround) {
  unit *u = make_player(0, 0, 5);
  char *trace = nullptr;
  // open_memstream fills in the buffer and its size, and the buffer must be released with free.
  // The text is copied into a string after tracing has been switched off.
  size_t size = 0;
  KVT_native_rand_trace(open_memstream(&trace, &size), 0xFFFFFFFFu);
  std::string log = logged_asserts([] { player_restart(true); });
  KVT_native_rand_trace(nullptr, 0);
  std::string lines(trace, size);
  free(trace);
  size_t own = 0;
  // The trace names the source file of a draw. Counting just this file's name leaves out the draws
  // made by the world's own start search.
  for (size_t at = lines.find("g_player_death.cpp"); at != std::string::npos;
       at = lines.find("g_player_death.cpp", at + 1))
    own++;
  EXPECT_EQ(own, 4096u);
  EXPECT_NE(log.find("restart spot found"), std::string::npos);
  // The player is revived with full hit points even when no spot was found.
  EXPECT_EQ(u->stats.hit_points, pcd(u)->max_hit_points);
}

TEST_F(PlayerDeath, HealingIsCappedAndCounted) {
  unit *u = make_player(0, 0);
  u->stats.hit_points = 90;
  player_heal_amount(30);
  EXPECT_EQ(u->stats.hit_points, 100);
  // The counter takes the full 30 asked for, though the cap let only 10 of them reach the hit
  // points.
  EXPECT_EQ(pcd(u)->dps_heals, 30);
  EXPECT_TRUE(player_is_full_health());
  u->stats.hit_points = 0;
  player_heal_percent(50, false);
  EXPECT_EQ(u->stats.hit_points, 0);  // the dead are not healed
  logged_asserts([] { player_heal_percent(101, false); });
}

TEST_F(PlayerDeath, DroppedListKeepsAHeadOfUnitIdZero) {
  // Unit id 0 is a real item; the 0 that older records hold for none is turned into invalid_id
  // by their load, not here.
  unit *u = make_player(0, 0);
  // The function returns the previous head and puts the new id in its place. The first call finds
  // an empty list; the second must return 0 as a real id and not mistake it for an empty list.
  EXPECT_EQ(player_add_dropped_item(u, 0), invalid_id);
  EXPECT_EQ(player_add_dropped_item(u, 78), 0u);
  EXPECT_EQ(pcd(u)->dropped_item_list, 78u);
}

// An empty line means that no repair may be reported. A negative y_after means that the final
// height is not checked, as for the move to the world's start.
struct StuckCase {
  const char *what;
  int32_t type;
  float y;
  int32_t rock_top, rock_bottom;  // solid rows of column 40
  const char *line;               // expected standard error
  float y_after;
};

TEST_F(PlayerDeath, StuckRepair) {
  // clang-format off
  const StuckCase cases[] = {
    {"lifted", unit_type_player, 10.5f, 8, 12,
     "fix stuck player: was inside solid ground at 40,10; moved up to 40,7\n", 7.9999f},
    {"own tile free", unit_type_player, 10.5f, 3, 9, "", 10.5f},
    {"row 2", unit_type_player, 2.5f, 0, 5, "", 2.5f},
    {"a monster", unit_type_monster, 10.5f, 8, 12, "", 10.5f},
    {"400 rows of rock", unit_type_player, 500.5f, 3, 600,
     "fix stuck player: was inside solid ground at 40,500; moved to the world's start\n", -1.0f},
  };
  // clang-format on
  for (const StuckCase &c : cases) {
    // The column is cleared first, so rock from the previous case cannot reach into this one.
    for (int32_t y = 0; y < irlg_height; y++) world_list[world_main].dungeon[y][40].flags = 0;
    for (int32_t y = c.rock_top; y <= c.rock_bottom; y++) world_list[world_main].dungeon[y][40].flags = dbits_collide;
    unit *u = unit_new(c.type, 0, world_main);
    u->position = {40.5f, c.y};
    testing::internal::CaptureStderr();
    logged_asserts([&] { KVT_fix_stuck_player(u); });
    std::string err = testing::internal::GetCapturedStderr(), lines;
    // Other messages may reach standard error as well, so just the repair lines are picked out,
    // each with its line break. Were the break missing, npos + 1 would wrap to 0 and substr would
    // take the rest of the text.
    for (size_t at = err.find("fix stuck player: "); at != std::string::npos;
         at = err.find("fix stuck player: ", at + 1))
      lines += err.substr(at, err.find('\n', at) + 1 - at);
    EXPECT_EQ(lines, c.line) << c.what;
    if (c.y_after >= 0.0f) {
      EXPECT_FLOAT_EQ(u->position.y, c.y_after) << c.what;
    }
    unit_free(u);
  }
  for (int32_t y = 0; y < irlg_height; y++) world_list[world_main].dungeon[y][40].flags = 0;
}

TEST_F(PlayerDeath, ResurrectionRaisesTheSecondPlayerWithItsOwnPercent) {
  unit *first = make_player(0, 0, 5);
  unit *second = make_player(0, 0, 5, 120.5f);
  // The vial is added while the second player's client is still current, before the first is
  // selected.
  unit_buffdebuff_add(second, buff_ancient_holy_vial, 0, invalid_id);
  select(first);
  // The resurrection bit and the percent are set on the second player alone. Reading them from the
  // current client's player, the first, would find no resurrection and end in the death menu.
  second->stats.attribute_flags |= 0x1000000;
  second->stats.resurrect_percent = 50;
  second->stats.hit_points = 0;
  player_die(second);
  EXPECT_EQ(client[1].game_state, game_state_none);  // not dead: no menu
  EXPECT_TRUE(calls.log.empty());
  EXPECT_GT(second->stats.hit_points, 1);
  EXPECT_EQ(game_globals.client, &client[0]);
  // Selecting the second client again is needed before the lookups. The vial must be used up and
  // replaced by a spell of invulnerability.
  select(second);  // a player's buffs live in its own client's table
  EXPECT_NE(unit_find_buffdebuff_type(second, buff_crit_invulnerable), invalid_id);
  EXPECT_EQ(unit_find_buffdebuff_type(second, buff_ancient_holy_vial), invalid_id);
}

// The hit lands on the second player while the first is current, so its effects must show in the
// second's record and the current client must be restored.
TEST_F(PlayerDeath, HitsFlashWakeAndShowTheBar) {
  unit *first = make_player(0, 0, 5);
  unit *second = make_player(0, 0, 5, 120.5f);
  select(first);
  pcd(second)->sleeping = true;
  player_get_hit(second, true, true);
  EXPECT_NE(second->flags & player_flag_hurt_flash, 0u);
  EXPECT_EQ(pcd(second)->hit_timer, 3);
  EXPECT_FALSE(pcd(second)->sleeping);
  EXPECT_EQ(pcd(second)->hp_bar_timer, 150u);
  EXPECT_EQ(game_globals.client, &client[0]);
}
