// The player's tables that read the pack's rows, on the built pack (its items, monsters and
// strings): the hat tech and the swing colours, the recipe locks of items and objects, the map
// boss's announcement and speaker, the porting countdown's text and the Christmas scroll's tries.
// The boss spawn, the monster creation, the message lines and the random source are wrapped (by
// mangled name) so that a test sets what they answer and reads what they were given.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "combat/combat_fixture.h"
#include "core/ec_fileio.h"
#include "core/ec_random.h"
#include "core/ec_strings.h"
#include "core/ec_tables.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "player/g_player.h"
#include "player/g_player_create.h"
#include "player/g_player_porting.h"
#include "player/g_player_scrolls.h"
#include "player/g_player_stats.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "support/game_image.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_blueprint.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

// ---- wrapped services of this program --------------------------------------------------------------

namespace {
struct line_shown {
  int32_t speaker;  // -1: a message line
  int32_t string_id;
  uint32_t colour;
  int32_t kind;
};
struct pack_services {
  std::deque<int> draws;  // what the next draws answer, before the real generator
  int32_t map_boss = -1;  // the class dungeon_spawn_map_boss answers
  std::vector<line_shown> lines;
  std::vector<std::string> timed;  // the timed lines' texts
  std::vector<int32_t> created;    // classes monster_create was asked for
  std::vector<vector2d> created_at;
};
pack_services ps;

std::string narrow(const safestring *s) {
  std::string out;
  for (int32_t i = 0; s && i < s->length; i++) out += (char)s->text[i];
  return out;
}
}  // namespace

extern "C++" int __real__Z11KVT_rand_atPKci(const char *, int) asm("__real__Z11KVT_rand_atPKci");
extern "C++" int w_rand_at(const char *, int) asm("__wrap__Z11KVT_rand_atPKci");
int w_rand_at(const char *file, int line) {
  if (ps.draws.empty()) return __real__Z11KVT_rand_atPKci(file, line);
  const int v = ps.draws.front();
  ps.draws.pop_front();
  return v;
}
// The picker's draw (made inside the random module, out of the wrap's reach) takes the next
// scripted value as well.
extern "C++" int __real__Z16picker_choose_atPKci(const char *, int) asm("__real__Z16picker_choose_atPKci");
extern "C++" int w_picker(const char *, int) asm("__wrap__Z16picker_choose_atPKci");
int w_picker(const char *file, int line) {
  if (ps.draws.empty() || picker_size <= 0) return __real__Z16picker_choose_atPKci(file, line);
  const int v = ps.draws.front();
  ps.draws.pop_front();
  return picker_entries[v % picker_size];
}
extern "C++" int32_t w_map_boss(int32_t) asm("__wrap__Z22dungeon_spawn_map_bossi");
int32_t w_map_boss(int32_t) { return ps.map_boss; }
extern "C++" void w_monster_msg(int32_t, int32_t) asm("__wrap__Z29ui_message_add_monster_msg_idii");
void w_monster_msg(int32_t speaker, int32_t string_id) { ps.lines.push_back({speaker, string_id, 0, 0}); }
extern "C++" void w_message(int32_t, uint32_t, int32_t) asm("__wrap__Z17ui_message_add_idiji");
void w_message(int32_t string_id, uint32_t colour, int32_t kind) { ps.lines.push_back({-1, string_id, colour, kind}); }
extern "C++" void w_timed(const safestring *, uint32_t, int32_t,
                          int32_t) asm("__wrap__Z24ui_message_add_timed_strPK10safestringjii");
void w_timed(const safestring *s, uint32_t colour, int32_t steps, int32_t scale) {
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(steps, 45);
  EXPECT_EQ(scale, 2);
  ps.timed.push_back(narrow(s));
}
extern "C++" uint32_t w_monster_create(int32_t, uint32_t, const vector2d *, int32_t,
                                       int32_t) asm("__wrap__Z14monster_createijPK8vector2dii");
uint32_t w_monster_create(int32_t monster_class, uint32_t, const vector2d *at, int32_t, int32_t) {
  ps.created.push_back(monster_class);
  ps.created_at.push_back(*at);
  return invalid_id;
}

namespace {

// The built pack and its tables, opened once; every test starts from the image recorded then.
struct pack_environment : ::testing::Environment {
  void SetUp() override {
    restore_game_image();
    ASSERT_TRUE(packfile_load_from(KVT_BINARY_DIR "/KVT.zdp")) << "build the kvt_test_pack target";
    init_definitions();
    read_data_excel_file();
    record_game_image();
  }
  void TearDown() override { packfile_close(); }
};
const auto *registered = ::testing::AddGlobalTestEnvironment(new pack_environment);

struct PlayerPack : CombatWorld {
  unit *player = nullptr;
  pcd_data *pcd = nullptr;
  void SetUp() override {
    CombatWorld::SetUp();
    ps = pack_services{};
    clients_init();
    tiles(0, 100, irlg_width - 1, 101, dbits_collide);
    player = CombatWorld::player(250.5f, 99.9999f);
    ASSERT_NE(player, nullptr);
    player->level = 100;
    pcd = player_get_pcd(player);
    ASSERT_NE(pcd, nullptr);
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    for (uint8_t &r : pcd->recipe_states) r = 0;
    pcd->mouse_item_id = invalid_id;
    pcd->hotbar_selection = 0;
    client[0].player_id = player->id;
    client[0].game_state = game_state_playing;
    game_globals.client = &client[0];
    game_style = 0;
  }
  void TearDown() override {
    ps = pack_services{};
    game_globals.client = nullptr;
    game_globals.difficulty = 0;
    game_style = 0;
    clients_init();
  }
  static uint32_t item(int32_t item_class) { return item_new(world_main, item_class, 1, 0, 1, 0); }
  static std::string text(int32_t string_id) {
    safestring s{};
    safestring_create_from_id(&s, (uint32_t)string_id);
    return narrow(&s);
  }
};

// ---- the look ---------------------------------------------------------------------------------------

// The hat tech: 0 without a hat, 0 for class 139, 3 for class 142 and 1 for any other.
TEST_F(PlayerPack, the_hat_tech_by_the_hats_class) {
  const struct {
    int32_t hat_class;  // -1: none
    int32_t tech;
  } cases[] = {{-1, 0}, {139, 0}, {142, 3}, {140, 1}, {141, 1}, {143, 1}, {156, 1}};
  for (const auto &c : cases) {
    pcd->equipment[7] = c.hat_class < 0 ? invalid_id : item(c.hat_class);
    if (c.hat_class >= 0) {
      ASSERT_NE(pcd->equipment[7], invalid_id) << c.hat_class;
      // Every class the rule names is a hat of the pack, so a player can wear it.
      const item_definition_data *row = item_definition_get(c.hat_class);
      ASSERT_NE(row, nullptr) << c.hat_class;
      EXPECT_EQ(row->slot, 7) << c.hat_class;
    }
    pcd->look.hat_tech = 77;
    logged_asserts([&] { player_update_look(player); });
    EXPECT_EQ(pcd->look.hat_tech, c.tech) << c.hat_class;
  }
}

// The swing colour of a melee weapon (weapon types 4, 8, 16, 32 and 64) by its damage type, and the
// flash offset every selection starts from; a wand or a staff leaves the colour.
TEST_F(PlayerPack, the_swing_colour_by_the_weapons_damage_type) {
  const struct {
    int32_t damage_type;
    uint32_t colour;
  } cases[] = {{1, 0xFF9C0EB3u}, {2, 0xFFFF8800u}, {3, 0xFF39B1D8u}, {4, 0xFFD2EDF9u},
               {5, 0xFF178F39u}, {0, 0xFFFFFFFFu}, {6, 0xFFFFFFFFu}};
  const struct {
    int32_t item_class, weapon_type;
  } weapons[] = {{420, 4}, {438, 8}, {464, 16}, {547, 32}, {561, 64}, {158, 1}, {171, 2}};
  for (const auto &w : weapons) {
    SCOPED_TRACE(w.item_class);
    const uint32_t id = pcd->inventory[0] = item(w.item_class);
    ASSERT_NE(id, invalid_id);
    ASSERT_EQ(item_get_weapon_type(unit_from_id(id)), w.weapon_type);
    const bool melee = w.weapon_type >= 4;
    for (const auto &c : cases) {
      unit_from_id(id)->stats.damage_type = c.damage_type;
      pcd->swoosh_color = 0x12345678u;
      pcd->weapon_flash_offset = vector2d{1.0f, 2.0f};
      logged_asserts([&] { player_set_weapon_flash_and_swoosh(player); });
      EXPECT_EQ(pcd->swoosh_color, melee ? c.colour : 0x12345678u) << c.damage_type;
      if (melee) {
        EXPECT_EQ(pcd->weapon_flash_offset.x, 26.0f);
        EXPECT_EQ(pcd->weapon_flash_offset.y, 21.0f);
      }
    }
  }
}

// ---- the recipe locks -------------------------------------------------------------------------------

// Each locked item class with the recipe it needs: refused (3370) while the recipe is unknown in
// styles 0, 2 and above 4, allowed past the lock once its state byte reaches 64, free of it in
// styles 1, 3 and 4.
TEST_F(PlayerPack, each_locked_item_needs_its_recipe_in_the_styles_with_recipes) {
  const struct {
    int32_t item_class, recipe;
  } locks[] = {{43, 2},    {44, 3},    {47, 7},    {77, 204},  {78, 201},  {79, 201},  {356, 141},
               {407, 162}, {409, 162}, {411, 162}, {412, 167}, {415, 167}, {497, 167}, {511, 167},
               {696, 167}, {697, 167}, {514, 239}, {625, 239}, {626, 239}, {515, 204}, {519, 204},
               {516, 201}, {619, 233}, {620, 234}, {623, 234}, {628, 241}, {634, 241}, {629, 242},
               {665, 259}, {666, 260}, {667, 261}, {668, 261}, {671, 264}};
  for (const auto &l : locks) {
    SCOPED_TRACE(l.item_class);
    const uint32_t id = item(l.item_class);
    ASSERT_NE(id, invalid_id);
    unit *it = unit_from_id(id);
    for (int32_t style : {0, 1, 2, 3, 4, 5}) {
      game_style = style;
      const bool locked = style == 0 || style == 2 || style > 4;
      pcd->recipe_states[l.recipe] = 63;
      int32_t reason = -1;
      const bool usable = can_use_item(player, it, &reason);
      EXPECT_EQ(reason == 3370, locked) << "style " << style;
      if (locked) {
        EXPECT_FALSE(usable);
      }
      pcd->recipe_states[l.recipe] = 64;
      reason = -1;
      can_use_item(player, it, &reason);
      EXPECT_NE(reason, 3370) << "style " << style;
    }
    pcd->recipe_states[l.recipe] = 0;
  }
  // Neighbours of the locked ranges are free.
  for (int32_t free_class : {42, 45, 76, 80, 406, 416, 618, 624, 627, 670, 672}) {
    int32_t reason = -1;
    game_style = 0;
    can_use_item(player, unit_from_id(item(free_class)), &reason);
    EXPECT_NE(reason, 3370) << free_class;
  }
  // Class 46 needs recipe 6 or recipe 222, in styles 0 and 2 only.
  const uint32_t c46 = item(46);
  for (int32_t style : {0, 1, 2, 3, 4, 5}) {
    game_style = style;
    for (int32_t known : {-1, 6, 222}) {
      pcd->recipe_states[6] = pcd->recipe_states[222] = 0;
      if (known >= 0) pcd->recipe_states[known] = 64;
      int32_t reason = -1;
      can_use_item(player, unit_from_id(c46), &reason);
      EXPECT_EQ(reason == 3370, known < 0 && (style == 0 || style == 2)) << style << " " << known;
    }
  }
}

// The objects that need a known recipe before they are used: by class, which recipe and in which
// styles; without it the message asked for (or, for class 72, message 3373) in red.
TEST_F(PlayerPack, each_locked_object_needs_its_recipe) {
  const struct {
    int32_t object_class, recipe;
    bool styles_3_4;  // needed in styles 3 and 4 too
    bool styles_1;    // needed in style 1
  } locks[] = {{108, 238, false, true},  {113, 162, false, true},  {115, 162, false, true}, {129, 162, false, true},
               {130, 162, false, true},  {118, 167, false, true},  {121, 167, false, true}, {132, 167, false, true},
               {134, 167, false, true},  {159, 167, false, true},  {160, 167, false, true}, {152, 244, false, true},
               {127, 175, false, false}, {128, 174, false, false}, {161, 267, true, true}};
  for (const auto &l : locks) {
    for (int32_t style : {0, 1, 2, 3, 4}) {
      SCOPED_TRACE(::testing::Message() << "class " << l.object_class << " style " << style);
      game_style = style;
      const bool needed = style == 0 || style == 2 || (style == 1 && l.styles_1) || (style >= 3 && l.styles_3_4);
      pcd->recipe_states[l.recipe] = 0;
      ps.lines.clear();
      EXPECT_EQ(player_can_interact_object(l.object_class, 901), !needed);
      if (needed) {
        ASSERT_EQ(ps.lines.size(), 1u);
        EXPECT_EQ(ps.lines[0].string_id, 901);
        EXPECT_EQ(ps.lines[0].colour, 0xFFFF0000u);
      }
      EXPECT_TRUE(ps.lines.empty() || needed);
      pcd->recipe_states[l.recipe] = 64;
      EXPECT_TRUE(player_can_interact_object(l.object_class, 901));
      pcd->recipe_states[l.recipe] = 0;
    }
  }
  // Unlisted classes inside and outside the range.
  game_style = 0;
  for (int32_t c : {0, 71, 107, 109, 112, 116, 117, 122, 131, 133, 151, 153, 162, 182})
    EXPECT_TRUE(player_can_interact_object(c, 901)) << c;
  // Class 72: recipe 6 or 222, message 3373 whatever was asked, not in styles 3 and 4.
  for (int32_t style : {0, 1, 2, 3, 4}) {
    game_style = style;
    pcd->recipe_states[6] = pcd->recipe_states[222] = 0;
    ps.lines.clear();
    EXPECT_EQ(player_can_interact_object(72, 901), style >= 3) << style;
    if (style < 3) {
      ASSERT_EQ(ps.lines.size(), 1u);
      EXPECT_EQ(ps.lines[0].string_id, 3373);
    }
    for (int32_t known : {6, 222}) {
      pcd->recipe_states[6] = pcd->recipe_states[222] = 0;
      pcd->recipe_states[known] = 64;
      EXPECT_TRUE(player_can_interact_object(72, invalid_id)) << style << " " << known;
    }
  }
}

// ---- the map boss -----------------------------------------------------------------------------------

// The announcement of the boss by difficulty (difficulty 4 by one draw mod 4), said by the boss's
// speaker when its class has one, else a red message line of kind 3.
TEST_F(PlayerPack, the_map_boss_is_announced_by_difficulty_and_said_by_its_speaker) {
  const struct {
    int32_t difficulty, draw, string_id;
  } lines[] = {{4, 0, 4048}, {4, 1, 4111}, {4, 2, 4112}, {4, 7, 4113},  {5, 0, 4126}, {6, 0, 4126},
               {7, 0, 4213}, {8, 0, 4224}, {9, 0, 4224}, {10, 0, 4277}, {11, 0, 4277}};
  for (const auto &l : lines) {
    SCOPED_TRACE(::testing::Message() << "difficulty " << l.difficulty << " draw " << l.draw);
    game_globals.difficulty = l.difficulty;
    pcd->map_status = 0;
    pcd->map_kill_points = 0;
    ps.lines.clear();
    ps.map_boss = 22;  // no speaker
    ps.draws = {l.draw};
    player_add_map_mkp(1000);
    ps.draws.clear();
    ASSERT_EQ(ps.lines.size(), 1u);
    EXPECT_EQ(ps.lines[0].speaker, -1);
    EXPECT_EQ(ps.lines[0].string_id, l.string_id);
    EXPECT_EQ(ps.lines[0].colour, 0xFFFF0000u);
    EXPECT_EQ(ps.lines[0].kind, 3);
    EXPECT_EQ(pcd->map_status, 1u);
  }
  const struct {
    int32_t monster_class, speaker;
  } speakers[] = {{15, 139}, {21, 140}, {28, 141}, {39, 142}, {50, 143}, {14, -1}, {16, -1}, {40, -1}, {51, -1}};
  game_globals.difficulty = 8;
  for (const auto &s : speakers) {
    pcd->map_status = 0;
    pcd->map_kill_points = 0;
    ps.lines.clear();
    ps.map_boss = s.monster_class;
    player_add_map_mkp(350);
    ASSERT_EQ(ps.lines.size(), 1u) << s.monster_class;
    EXPECT_EQ(ps.lines[0].speaker, s.speaker) << s.monster_class;
    EXPECT_EQ(ps.lines[0].string_id, 4224) << s.monster_class;
  }
}

// ---- porting ----------------------------------------------------------------------------------------

// The countdown's lines read as the player sees them: string 339, the seconds left, string 340.
TEST_F(PlayerPack, the_porting_countdown_reads_its_strings_and_seconds) {
  const std::string before = text(339), after = text(340);
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  logged_asserts([&] { player_start_porting(player, vector2d{300.5f, 99.9999f}, world_main); });
  std::vector<std::pair<int, std::string>> shown;
  for (int step = 1; step <= 180; step++) {
    const size_t n = ps.timed.size();
    logged_asserts([&] { player_update_porting(player); });
    if (ps.timed.size() > n) shown.emplace_back(step, ps.timed.back());
  }
  const std::vector<std::pair<int, std::string>> expected = {
      {1, before + " 3 " + after}, {61, before + " 2 " + after}, {121, before + " 1 " + after}};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(player->position.x, 300.5f);
}

// ---- the Christmas scroll ---------------------------------------------------------------------------

// The scroll tries up to 26 columns of the picker (one draw each) for a free 2 x 3 box above the
// ground; the 26th try may still find one, a 27th is never made.
TEST_F(PlayerPack, the_christmas_scroll_tries_26_columns) {
  corruption_left = 100;
  corruption_right = 110;  // the picker: columns 95 to 114
  // Ground at row 100 everywhere; a box stands on it from row 92 to row 95, and row 92, its top,
  // is solid in every box but column 114's.
  tiles(0, 92, irlg_width - 1, 92, dbits_collide);
  for (int32_t x = 113; x <= 115; x++) world_list[world_main].dungeon[92][x].flags &= ~dbits_collide;
  for (int32_t x = 0; x < irlg_width; x++) world_list[world_main].dungeon[100][x].tile[0] = 1;
  for (const int32_t tries : {25, 26}) {
    SCOPED_TRACE(tries);
    ps = pack_services{};
    for (int i = 0; i < tries; i++) ps.draws.push_back(0);  // column 95: blocked
    ps.draws.push_back(19);                                 // column 114: free
    const int left_after_last_try = 0;
    logged_asserts([] { player_scroll_xmas(); });
    if (tries == 25) {
      ASSERT_EQ(ps.created, std::vector<int32_t>{46});
      EXPECT_FLOAT_EQ(ps.created_at[0].x, 114.5f);
      EXPECT_NEAR(ps.created_at[0].y, 95.9999f, 1e-4);
      ASSERT_FALSE(ps.lines.empty());
      EXPECT_EQ(ps.lines.back().string_id, 2008);
      EXPECT_EQ(ps.lines.back().colour, 0xFFFF0000u);
      EXPECT_EQ(ps.lines.back().kind, 3);
      EXPECT_EQ((int)ps.draws.size(), left_after_last_try);
    } else {
      EXPECT_TRUE(ps.created.empty());
      EXPECT_EQ(ps.draws.size(), 1u);  // the free column's draw is never taken
    }
  }
}

// ---- the buildings ------------------------------------------------------------------------------------

// A building type may stand twice only with its survival bit: type 6 page 4 bit 0x4, type 10 page 1
// bit 0x100000, type 12 page 4 bit 0x80000; every other type once, whatever the player learnt, and
// once without a current client.
TEST_F(PlayerPack, a_building_may_stand_twice_only_with_its_survival_bit) {
  const struct {
    int32_t type, page;
    uint32_t bit;
  } seconds[] = {{6, 4, 0x4}, {10, 1, 0x100000}, {12, 4, 0x80000}};
  for (int32_t type = 0; type < 16; type++) {
    SCOPED_TRACE(type);
    for (uint32_t &w : pcd->survival_tree) w = 0;
    EXPECT_EQ(blueprint_get_building_max(type), 1);
    for (uint32_t &w : pcd->survival_tree) w = 0xFFFFFFFFu;
    int32_t expected = 1;
    for (const auto &s : seconds)
      if (s.type == type) expected = 2;
    EXPECT_EQ(blueprint_get_building_max(type), expected);
    for (const auto &s : seconds) {
      if (s.type != type) continue;
      for (uint32_t &w : pcd->survival_tree) w = 0xFFFFFFFFu;
      pcd->survival_tree[s.page] &= ~s.bit;  // every bit but its own
      EXPECT_EQ(blueprint_get_building_max(type), 1);
      for (uint32_t &w : pcd->survival_tree) w = 0;
      pcd->survival_tree[s.page] = s.bit;  // its own bit alone
      EXPECT_EQ(blueprint_get_building_max(type), 2);
    }
  }
  game_globals.client = nullptr;
  EXPECT_EQ(blueprint_get_building_max(12), 1);
}

}  // namespace
