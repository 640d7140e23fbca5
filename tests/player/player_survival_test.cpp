// Survival rank and tree, porting and the world changes: ranks and points by game style, rank and
// the survival quest; purchases and their immediate effects on the containers; the porting
// countdown, arrival and blocked arrival; the recall's choices; the dungeon redo and its refusals;
// the homestone with two local players; the maize trades; and out-of-range records acting as
// nothing.
#include <string>
#include <utility>
#include <vector>

#include "environment/g_objects.h"
#include "game/game_defs.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_porting.h"
#include "player/g_player_scrolls.h"
#include "player/g_player_survival.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
// The wrapped services below write here and the tests read it back; assigning a fresh value
// between cases wipes every list and restarts the emitter ids. Messages go to both messages and
// log, while sounds, text lines, unlocks and emitters go to their own lists alone, so log can't
// show how those were ordered against the other calls.
struct survival_services {
  std::vector<std::string> log;  // every outside call, in order
  std::vector<int32_t> messages;
  std::vector<uint32_t> sounds;
  std::vector<std::string> lines;                     // text messages, digits only
  std::vector<std::pair<int32_t, bool>> unlocks;      // (group, quiet)
  std::vector<std::pair<int32_t, int32_t>> emitters;  // (type, life)
  std::vector<uint32_t> removed_emitters;
  // Each emitter created takes the next id, so a test can tell a replaced effect from the one that
  // follows it.
  uint32_t next_emitter = 500;
  bool near_homestone = false;
  // A removed buff is overwritten with -1 rather than erased, because erasing would shift the
  // index of every buff behind it.
  std::vector<int32_t> buffs;  // buff types the player holds (index = position)
};
survival_services ss;

// Keeps the digits of a text and drops the rest, so the tests check the number shown and not its
// wording. Two numbers in one text would run together: "3 of 10" gives "310".
std::string digits(const safestring *s) {
  std::string out;
  for (int32_t i = 0; i < s->length; i++)
    if (s->text[i] >= '0' && s->text[i] <= '9') out += (char)s->text[i];
  return out;
}
}  // namespace

// Each wrapper is declared first with an asm label and defined after it, since the compiler takes
// such a label on a declaration but not on a definition. The label is the linker's __wrap_ prefix
// plus the mangled name of the real function, and that name encodes the parameter types: iji is
// int, unsigned, int. If the real signature changes, the label has to change with it or the call
// no longer lands here.
extern "C++" void w_message(int32_t, uint32_t, int32_t) asm("__wrap__Z17ui_message_add_idiji");
void w_message(int32_t id, uint32_t, int32_t) {
  ss.messages.push_back(id);
  ss.log.push_back("message " + std::to_string(id));
}
extern "C++" int32_t w_sound(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t w_sound(uint32_t id, float) {
  ss.sounds.push_back(id);
  return 0;
}
extern "C++" void w_str(const safestring *, uint32_t, int32_t) asm("__wrap__Z18ui_message_add_strPK10safestringji");
void w_str(const safestring *s, uint32_t, int32_t) { ss.lines.push_back(digits(s)); }
extern "C++" void w_timed(const safestring *, uint32_t, int32_t,
                          int32_t) asm("__wrap__Z24ui_message_add_timed_strPK10safestringjii");
// Colour, timer and size are checked on every call here, so each test that shows a timed text
// checks them without asking.
void w_timed(const safestring *s, uint32_t colour, int32_t timer, int32_t size) {
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(timer, 45);
  EXPECT_EQ(size, 2);
  ss.lines.push_back(digits(s));
}
extern "C++" uint32_t w_emitter(uint32_t, int32_t, vector2d, int32_t) asm("__wrap__Z14emitter_createji8vector2di");
uint32_t w_emitter(uint32_t, int32_t type, vector2d, int32_t life) {
  ss.emitters.emplace_back(type, life);
  return ss.next_emitter++;
}
extern "C++" uint32_t w_emitter_f(uint32_t, int32_t, float, float, int32_t) asm("__wrap__Z14emitter_createjiffi");
// The overload that takes two floats records into the same list as the vector2d one, so a test
// doesn't depend on which of them the code calls.
uint32_t w_emitter_f(uint32_t, int32_t type, float, float, int32_t life) {
  ss.emitters.emplace_back(type, life);
  return ss.next_emitter++;
}
extern "C++" void w_emitter_remove(uint32_t) asm("__wrap__Z14emitter_removej");
void w_emitter_remove(uint32_t id) { ss.removed_emitters.push_back(id); }
extern "C++" void w_unlock(unit *, int32_t, bool) asm("__wrap__Z17ui_unlock_recipesP4unitib");
void w_unlock(unit *, int32_t group, bool quiet) { ss.unlocks.emplace_back(group, quiet); }
extern "C++" void w_button(uint32_t) asm("__wrap__Z24survival_button_activatej");
void w_button(uint32_t c) { ss.log.push_back("survival button " + std::to_string(c)); }
extern "C++" void w_zone(unit *, int32_t) asm("__wrap__Z24quest_check_zone_reachedP4uniti");
void w_zone(unit *, int32_t zone) { ss.log.push_back("zone " + std::to_string(zone)); }
extern "C++" void w_achievement(unit *, uint32_t) asm("__wrap__Z27player_complete_achievementP4unitj");
void w_achievement(unit *, uint32_t a) { ss.log.push_back("achievement " + std::to_string(a)); }
extern "C++" bool w_transfer(const vector2d *, uint32_t) asm("__wrap__Z22player_transfer_worldsPK8vector2dj");
// Reports success without moving the player, who therefore keeps both position and world after a
// transfer in these tests.
bool w_transfer(const vector2d *, uint32_t w) {
  ss.log.push_back("transfer " + std::to_string(w));
  return true;
}
extern "C++" void w_redo(int32_t, int32_t) asm("__wrap__Z12dungeon_redoii");
void w_redo(int32_t from, int32_t to) { ss.log.push_back("redo " + std::to_string(from) + "->" + std::to_string(to)); }
extern "C++" void w_clear_map(uint32_t) asm("__wrap__Z20ui_map_clear_texturej");
void w_clear_map(uint32_t w) { ss.log.push_back("clear map " + std::to_string(w)); }
extern "C++" void w_rebuild() asm("__wrap__Z19dungeon_rebuild_mapv");
void w_rebuild() { ss.log.push_back("rebuild map"); }
extern "C++" void w_textures() asm("__wrap__Z32monsters_set_difficulty_texturesv");
void w_textures() { ss.log.push_back("textures"); }
extern "C++" void w_difficulty(int32_t) asm("__wrap__Z19game_set_difficultyi");
void w_difficulty(int32_t d) { ss.log.push_back("difficulty " + std::to_string(d)); }
extern "C++" void w_map_buff(unit *) asm("__wrap__Z30player_add_map_difficulty_buffP4unit");
void w_map_buff(unit *) { ss.log.push_back("map buff"); }
extern "C++" void w_objective(int32_t, int32_t, int32_t) asm("__wrap__Z21mark_player_objectiveiii");
void w_objective(int32_t q, int32_t o, int32_t) {
  ss.log.push_back("objective " + std::to_string(q) + "." + std::to_string(o));
}
extern "C++" bool w_nearby(int32_t) asm("__wrap__Z23player_is_nearby_objecti");
// Answers for object class 34 alone; asking about another class gives false even when
// near_homestone is set.
bool w_nearby(int32_t c) { return c == 34 && ss.near_homestone; }
extern "C++" uint32_t w_buff_add(unit *, int32_t, int32_t, uint32_t) asm("__wrap__Z19unit_buffdebuff_addP4unitiij");
// Returns the position of the new entry, the same index that w_buff_find gives and w_buff_remove
// expects.
uint32_t w_buff_add(unit *, int32_t type, int32_t, uint32_t) {
  ss.log.push_back("buff " + std::to_string(type));
  ss.buffs.push_back(type);
  return (uint32_t)ss.buffs.size() - 1;
}
extern "C++" uint32_t w_buff_find(unit *, int32_t) asm("__wrap__Z25unit_find_buffdebuff_typeP4uniti");
// Gives the first position that holds the type, or invalid_id when there is none. Removed entries
// hold -1 and so no longer match their old type.
uint32_t w_buff_find(unit *, int32_t type) {
  for (size_t i = 0; i < ss.buffs.size(); i++)
    if (ss.buffs[i] == type) return (uint32_t)i;
  return invalid_id;
}
extern "C++" void w_buff_remove(unit *, uint32_t, bool) asm("__wrap__Z22unit_remove_buffdebuffP4unitjb");
// The type is logged before the slot is overwritten, as it can't be read afterwards. The index
// must be one that w_buff_find or w_buff_add returned.
void w_buff_remove(unit *, uint32_t index, bool) {
  ss.log.push_back("unbuff " + std::to_string(ss.buffs[index]));
  ss.buffs[index] = -1;
}

extern "C++" void w_restart_actions(unit *) asm("__wrap__Z22player_restart_actionsP4unit");
void w_restart_actions(unit *) { ss.log.push_back("restart actions"); }
extern "C++" void w_restart_location(unit *, bool) asm("__wrap__Z23player_restart_locationP4unitb");
void w_restart_location(unit *, bool at_start) { ss.log.push_back(at_start ? "restart at start" : "restart location"); }
extern "C++" void w_retrieve(const vector2d *) asm("__wrap__Z29items_retrieve_player_droppedPK8vector2d");
void w_retrieve(const vector2d *) { ss.log.push_back("retrieve dropped"); }
extern "C++" void w_shift_down() asm("__wrap__Z18dungeon_shift_downv");
void w_shift_down() { ss.log.push_back("shift down"); }
extern "C++" void w_secret_surface() asm("__wrap__Z29dungeon_create_secret_surfacev");
void w_secret_surface() { ss.log.push_back("secret surface"); }

namespace {

constexpr int32_t ore = 710, potion = 711, meat = 81, maize = 888, egg_reward = 712, filler = 713;

// The fixture adds three things to ItemWorld: a fresh recorder, a level table with easy round
// numbers, and a rank 1 player whose containers are all empty. Tests then change just the fields
// their case is about.
struct Survival : ItemWorld {
  pcd_data *pcd = nullptr;
  // Owns the table that level_definitions points into, so it must not be resized once SetUp has
  // taken its data pointer.
  std::vector<level_definition_data> levels;

  void SetUp() override {
    ItemWorld::SetUp();
    // Done after the base set-up, so that no call made there is counted against a test.
    ss = survival_services{};
    // Ranks 1..99 need 100 x rank; the row of rank 100 is never asked.
    levels.assign(max_player_level, level_definition_data{});
    // Row i belongs to rank i + 1: row 0 holds 100 for leaving rank 1 and row 98 holds 9900 for
    // leaving rank 99.
    for (int32_t i = 0; i < max_player_level; i++) {
      levels[(size_t)i].level = i + 1;
      levels[(size_t)i].survival_exp_needed = 100 * (i + 1);
    }
    level_definitions = levels.data();
    num_level_definitions = max_player_level;
    row(ore).is_ore = 1;
    row(ore).stack_count = 50;
    row(potion).potion_type = 1;
    row(potion).stack_count = 10;
    row(meat).feed = 40;
    row(meat).stack_count = 10;
    row(maize).stack_count = 999;
    row(filler).stack_count = 1;
    row(egg_reward).stack_count = 1;
    pcd = player_get_pcd(player);
    // The slots hold unit ids and invalid_id marks an empty one. Any other value, 0 included,
    // would be read as an item, so each container is filled explicitly.
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    for (uint32_t &s : pcd->equipment) s = invalid_id;
    for (uint32_t &s : pcd->ancient_bar) s = invalid_id;
    for (uint32_t &s : pcd->bank) s = invalid_id;
    for (uint32_t &s : pcd->altar) s = invalid_id;
    for (uint32_t &s : pcd->fridge) s = invalid_id;
    for (uint32_t &s : pcd->buyback) s = invalid_id;
    pcd->mouse_item_id = invalid_id;
    pcd->survival_rank = 1;
    pcd->homestone_id = invalid_id;
    pcd->porting_emitter_id = invalid_id;
    pcd->map_status = invalid_id;
    pcd->map_start_level = 1;
    player->width = 1.1f;
    player->height = 2.65f;
    player->level = 30;
    num_local_players = 1;
    // Starts every test with an empty log, so the comparisons of the whole log see the test's own
    // calls and nothing from the set-up.
    ss.log.clear();
  }
  // The global pointer is dropped here because the vector behind it dies with the fixture, and a
  // later test must not find it dangling.
  void TearDown() override {
    level_definitions = nullptr;
    num_level_definitions = 0;
    ItemWorld::TearDown();
  }
  // Creates an item in the main world but puts it in no container; the test stores the returned id
  // in a slot itself. The check is an EXPECT because googletest's ASSERT macros can't be used in a
  // function that returns a value.
  uint32_t make(int32_t item_class, int32_t count = 1) {
    const uint32_t id = item_new(world_main, item_class, 10, 10, count, 0);
    EXPECT_NE(id, invalid_id);
    return id;
  }
  static int32_t max_stack(uint32_t id) { return record(id)->max_stack; }
  // A placed homestone object at x, on the floor.
  uint32_t homestone(float x) {
    // Besides placing the object, this makes it the player's homestone, so a test that wants none
    // must not call it or must reset homestone_id afterwards.
    unit *h = place(unit_type_object, x, floor_row - 0.01f, 1.0f, 1.0f);
    EXPECT_TRUE(h);
    pcd->homestone_id = h->id;
    return h->id;
  }
  // A bare object on the active object list.
  unit *object(float x, float y, uint32_t world, uint32_t flags) {
    unit *o = place(unit_type_object, x, y, 1.0f, 1.0f, world);
    EXPECT_TRUE(o);
    object_add_active_list(o);
    object_ocd(o)->object_flags = flags;
    return o;
  }
  // Looks for an exact entry anywhere in the log. Tests that care about the order compare the
  // whole vector or its ends instead.
  static bool has(const std::vector<std::string> &log, const std::string &entry) {
    for (const std::string &e : log)
      if (e == entry) return true;
    return false;
  }
};

// ---- survival rank ------------------------------------------------------------------------------

TEST_F(Survival, GainsRanksAndPointsByStyleRankAndTheSurvivalQuest) {
  // Needs: rank r leaves with 100 r.
  // clang-format off
  struct {
    // Each row gives the state before, the amount gained and the state after. In the two-rank row
    // 350 pays 100 for rank 1 and 200 for rank 2, which leaves 50 at rank 3. In the row below the
    // need 20 + 79 = 99, one short of 100. In the last row 9950 - 9900 = 50 stays as experience at
    // rank 100.
    const char *name; int32_t style, rank, experience; uint8_t quest; int32_t amount;
    int32_t rank_after, experience_after, points; bool announced;
  } cases[] = {
    {"style 3 never gains",            3, 1,   0, 1, 500,  1,   0, 0, false},
    {"style 4 never gains",            4, 1,   0, 1, 500,  1,   0, 0, false},
    {"rank 100 gains nothing",         0, 100, 7, 1, 500,  100, 7, 0, false},
    {"below the need",                 0, 1,  20, 1, 79,   1,  99, 0, false},
    {"two ranks, two points, once",    0, 1,   0, 1, 350,  3,  50, 2, true},
    {"hidden quest: silent point",     0, 1,   0, 0, 100,  2,   0, 1, false},
    {"89 to 90 gives a point",         2, 89,  0, 1, 8900, 90,  0, 1, true},
    {"90 to 91 gives none",            0, 90,  0, 1, 9000, 91,  0, 0, true},
    {"99 to 100 keeps what is left",   0, 99,  0, 1, 9950, 100, 50, 0, true},
  };
  // clang-format on
  for (const auto &c : cases) {
    ss = survival_services{};
    game_style = c.style;
    pcd->survival_rank = c.rank;
    pcd->survival_experience = c.experience;
    pcd->survival_points = 0;
    // With this state at 0 the rank and its point are still given, but nothing is shown or played;
    // the announced column depends on it.
    pcd->quest_states[7] = c.quest;
    services.draws = 0;
    player_gain_survival_exp(c.amount);
    EXPECT_EQ(services.draws, 0) << c.name;  // the rank draws nothing
    EXPECT_EQ(pcd->survival_rank, c.rank_after) << c.name;
    EXPECT_EQ(pcd->survival_experience, c.experience_after) << c.name;
    EXPECT_EQ(pcd->survival_points, c.points) << c.name;
    if (c.announced) {
      // The list must hold exactly one entry, so a gain of two ranks is announced once, and the
      // text on the next line carries the final rank rather than each rank passed.
      EXPECT_EQ(ss.messages, std::vector<int32_t>{279}) << c.name;
      EXPECT_EQ(ss.lines, std::vector<std::string>{std::to_string(c.rank_after)}) << c.name;
      EXPECT_EQ(ss.sounds, std::vector<uint32_t>{7}) << c.name;
      EXPECT_EQ(ss.emitters, (std::vector<std::pair<int32_t, int32_t>>{{12, 60}})) << c.name;
      EXPECT_EQ(ss.log.back(), "survival button 0") << c.name;
    } else {
      EXPECT_TRUE(ss.messages.empty() && ss.lines.empty() && ss.sounds.empty() && ss.emitters.empty()) << c.name;
    }
  }
}

// With the stat bit and 50 percent set, a gain of 40 becomes 40 + 20 = 60. The 1000 given to the
// dead player would be enough for several ranks, so an unchanged 60 at rank 1 shows that the whole
// gain was dropped.
TEST_F(Survival, TheBonusStatRaisesTheGainAndTheDeadGainNothing) {
  player->stats.expansion_stats[0] = 0x100;
  player->stats.exp_percent = 50;
  player_gain_survival_exp(40);
  EXPECT_EQ(pcd->survival_experience, 60);
  player->stats.hit_points = 0;
  player_gain_survival_exp(1000);
  EXPECT_EQ(pcd->survival_experience, 60);
  EXPECT_EQ(pcd->survival_rank, 1);
}

// A rank with no row in the table gets the need -1. Any experience is above -1, so a gain that
// compared the two without checking first would go on raising the rank; this test holds it to
// leaving rank and points alone.
TEST_F(Survival, RanksOutsideTheTableAreReportedAndNeverLeft) {
  EXPECT_EQ(player_get_survival_exp_needed(1), 100);
  EXPECT_EQ(player_get_survival_exp_needed(99), 9900);
  // Fifty rows serve ranks 1 to 50. Rank 51 would read row 50, the first one past the shortened
  // end, and 99 is valid in the full table but not in this one.
  num_level_definitions = 50;  // a short table
  // clang-format off
  struct { int32_t rank; const char *report; } cases[] = {
    {0,   "rank > 0"},
    {-5,  "rank > 0"},
    {51,  "rank - 1 < num_level_definitions"},
    {99,  "rank - 1 < num_level_definitions"},
  };
  // clang-format on
  for (const auto &c : cases) {
    pcd->survival_rank = c.rank;
    pcd->survival_experience = 0;
    pcd->survival_points = 0;
    pcd->quest_states[7] = 1;
    std::string log;
    log = logged_asserts([&] { EXPECT_EQ(player_get_survival_exp_needed(c.rank), -1); });
    EXPECT_NE(log.find(c.report), std::string::npos) << c.rank;
    // The amount is far above every need in the table, so a rank that stays put can't be explained
    // by too little experience. The asserts raised on the way are collected and not compared.
    logged_asserts([&] { player_gain_survival_exp(100000); });
    EXPECT_EQ(pcd->survival_rank, c.rank);
    EXPECT_EQ(pcd->survival_points, 0);
    EXPECT_TRUE(ss.messages.empty());
  }
}

// At rank 3 the need is 300, so 75 fills a quarter of the bar. Rank 100 has nothing left to reach:
// need and fraction are both 0, and no division by that 0 may happen.
TEST_F(Survival, SurvivalBarValues) {
  pcd->survival_rank = 3;
  pcd->survival_experience = 75;
  int32_t experience = 0, needed = 0;
  float fraction = 0.0f;
  player_get_survival_details(&experience, &needed, &fraction);
  EXPECT_EQ(experience, 75);
  EXPECT_EQ(needed, 300);
  EXPECT_FLOAT_EQ(fraction, 0.25f);
  EXPECT_FLOAT_EQ(player_survival_percent(player), 0.25f);
  pcd->survival_rank = 100;
  player_get_survival_details(&experience, &needed, &fraction);
  EXPECT_EQ(needed, 0);
  EXPECT_EQ(fraction, 0.0f);
}

// ---- the survival tree --------------------------------------------------------------------------

TEST_F(Survival, APurchaseWithoutAPointOrOfATakenBitChangesNothing) {
  // clang-format off
  struct { const char *name; int32_t points; uint32_t taken; int32_t page; uint32_t flag; const char *report; } cases[] = {
    {"no points",  0, 0,   0, 0x1, "pcd->survival_points > 0"},
    {"bit taken",  3, 0x1, 0, 0x1, "( pcd->survival_tree[page] & survival_flag ) == 0"},
    {"page -1",    3, 0,  -1, 0x1, "survival_page >= 0"},
    {"page 5",     3, 0,   5, 0x1, "survival_page < num_ui_survival_pages"},
  };
  // clang-format on
  for (const auto &c : cases) {
    pcd->survival_points = c.points;
    // Every page gets the same word, so the loop after the purchase also catches a bit written to
    // the wrong page. For pages -1 and 5 that matters most, as they lie just outside the valid 0
    // to 4.
    for (uint32_t &w : pcd->survival_tree) w = c.taken;
    const std::string log = logged_asserts([&] { player_buy_survival_skill(c.page, c.flag); });
    EXPECT_NE(log.find(c.report), std::string::npos) << c.name;
    EXPECT_EQ(pcd->survival_points, c.points) << c.name;
    for (uint32_t w : pcd->survival_tree) EXPECT_EQ(w, c.taken) << c.name;
    EXPECT_TRUE(ss.unlocks.empty()) << c.name;
  }
}

TEST_F(Survival, PurchasesUnlockTheirRecipeGroups) {
  using unlocks = std::vector<std::pair<int32_t, bool>>;
  // clang-format off
  struct { int32_t page; uint32_t flag; unlocks expected; } cases[] = {
    {0, 0x1,      {{111, false}}},
    {1, 0x20,     {{154, false}}},
    {1, 0x4000,   {{130, false}, {131, true}, {132, true}, {133, true}, {147, true}, {148, true}, {185, true}, {186, true}}},
    {1, 0x8000,   {{125, false}, {126, true}, {127, true}, {128, true}, {129, true}}},
    {3, 0x1,      {{121, false}, {122, true}, {123, true}, {124, true}}},
    {3, 0x800000, {{117, false}, {182, false}}},
    {4, 0x20000,  {{184, false}}},
    {4, 0x2,      {}},  // no immediate effect: only the bit
  };
  // clang-format on
  for (const auto &c : cases) {
    // The tree itself isn't cleared between the rows. That works because no row repeats a page and
    // flag, and a bit already taken would be refused. A new row has to keep to this.
    ss.unlocks.clear();
    pcd->survival_points = 1;
    player_buy_survival_skill(c.page, c.flag);
    EXPECT_EQ(pcd->survival_points, 0) << c.page << " " << c.flag;
    EXPECT_EQ(pcd->survival_tree[c.page] & c.flag, c.flag);
    // The order and the quiet flag are compared too. In the longer sets the first group is loud
    // and the others quiet, so one purchase gives one notice; page 3 with 0x800000 differs, as
    // both of its groups are loud.
    EXPECT_EQ(ss.unlocks, c.expected) << c.page << " " << c.flag;
  }
  // Item use unlocks the same sets quietly.
  ss.unlocks.clear();
  // These are the groups of page 1, flag 0x8000, but here the first one is quiet as well.
  player_unlock_magic_crystal_recipes(player, true);
  EXPECT_EQ(ss.unlocks, (unlocks{{125, true}, {126, true}, {127, true}, {128, true}, {129, true}}));
}

// A purchase has to reach items that already exist, not just those made later. Each item sits in a
// container chosen to show which ones an update visits: the ore in the bank goes from 50 to 100
// and the carried potion from 10 to 20, while both items in the refrigerator keep their limits.
TEST_F(Survival, PurchasesDoubleStacksAndFeedOfTheItemsHeld) {
  const uint32_t banked_ore = make(ore, 5), fridge_potion = make(potion), carried_potion = make(potion);
  const uint32_t carried_meat = make(meat), fridge_ore = make(ore);
  pcd->bank[200] = banked_ore;
  pcd->fridge[0] = fridge_potion;
  pcd->fridge[1] = fridge_ore;
  pcd->inventory[3] = carried_potion;
  pcd->inventory[4] = carried_meat;
  // Set by hand so that the later 50 is measured from a known 40.
  record(carried_meat)->eat_amount = 40;
  pcd->survival_points = 4;
  player_buy_survival_skill(0, 0x10000);
  EXPECT_EQ(max_stack(banked_ore), 100);
  EXPECT_EQ(max_stack(fridge_ore), 50);  // the ore update leaves the refrigerator out
  player_buy_survival_skill(3, 0x20);
  EXPECT_EQ(max_stack(carried_potion), 20);
  EXPECT_EQ(max_stack(fridge_potion), 10);
  player_buy_survival_skill(2, 0x400000);
  EXPECT_EQ(record(carried_meat)->eat_amount, 50);
  EXPECT_EQ(max_stack(banked_ore), 100);  // the other items untouched
  // Three purchases out of four points leave one, so each of them took exactly one point.
  EXPECT_EQ(pcd->survival_points, 1);
}

// ---- porting ------------------------------------------------------------------------------------

TEST_F(Survival, PortingCountsDownAndArrivesOnTheLastStep) {
  // clang-format off
  struct { uint32_t stat_flags; int32_t steps; std::vector<std::pair<int, std::string>> countdown; } cases[] = {
    {0,       180, {{1, "3"}, {61, "2"}, {121, "1"}}},
    {0x10000, 135, {{16, "2"}, {76, "1"}}},
  };
  // clang-format on
  for (const auto &c : cases) {
    ss = survival_services{};
    const vector2d start{250.5f, floor_row - 0.01f};
    // The previous case ended at the destination, so the player is put back before the next trip;
    // otherwise the position checks during the countdown would start from 300.5.
    dungeon_warp_unit(player, &start);
    player->stats.attribute2_flags = c.stat_flags;
    const vector2d to{300.5f, floor_row - 0.01f};
    services.draws = 0;
    player_start_porting(player, to, world_main);
    // The stat bit shortens the trip from 180 steps to 135. A number appears when the count before
    // the step is a multiple of 60, and it shows that count divided by 60. From 180 that is 3 at
    // step 1, 2 at step 61 and 1 at step 121. From 135 the count reaches 120 at step 16 and 60 at
    // step 76, so no 3 is shown.
    EXPECT_EQ(pcd->porting, c.steps);
    ASSERT_EQ(ss.emitters, (std::vector<std::pair<int32_t, int32_t>>{{10, -1}}));
    const uint32_t effect = pcd->porting_emitter_id;
    EXPECT_EQ(ss.sounds, std::vector<uint32_t>{14});
    std::vector<std::pair<int, std::string>> shown;
    for (int step = 1; step <= c.steps; step++) {
      EXPECT_TRUE(player_is_porting()) << step;
      // The number of lines before the update tells whether this very step added one, which pairs
      // each text with its step.
      const size_t before = ss.lines.size();
      player_update_porting(player);
      if (ss.lines.size() > before) shown.emplace_back(step, ss.lines.back());
      if (step < c.steps) {
        EXPECT_EQ(player->position.x, 250.5f) << step;
      }
    }
    EXPECT_EQ(shown, c.countdown);
    EXPECT_EQ(services.draws, 0);  // neither the countdown nor the arrival draws
    EXPECT_FALSE(player_is_porting());
    EXPECT_EQ(player->position.x, 300.5f);
    EXPECT_EQ(ss.sounds.back(), 15u);
    // The effect was created with life -1, and the arrival has to remove it by the id it was
    // given. That id is read before the loop because the field is reset to invalid_id on arrival.
    EXPECT_EQ(ss.removed_emitters, std::vector<uint32_t>{effect});
    EXPECT_EQ(pcd->porting_emitter_id, invalid_id);
    player_update_porting(player);  // idle: nothing
    EXPECT_EQ(ss.removed_emitters.size(), 1u);
  }
}

TEST_F(Survival, ABlockedDestinationKeepsThePlayerAndEndsTheEffect) {
  // Solid tiles cover the destination and the space around it, so a player 1.1 wide and 2.65 high
  // can't stand at 301.5, 98.
  tiles(300, 90, 302, 99, dbits_collide);
  player_start_porting(player, vector2d{301.5f, 98.0f}, world_main);
  const uint32_t effect = pcd->porting_emitter_id;
  // All 180 steps are run before anything is checked. The refusal must then leave the same clean
  // state as an arrival: count ended, effect removed and its id reset.
  for (int i = 0; i < 180; i++) player_update_porting(player);
  EXPECT_EQ(player->position.x, 250.5f);
  EXPECT_EQ(ss.messages, std::vector<int32_t>{338});
  EXPECT_EQ(ss.sounds.back(), 2u);
  EXPECT_FALSE(player_is_porting());
  EXPECT_EQ(ss.removed_emitters, std::vector<uint32_t>{effect});
  EXPECT_EQ(pcd->porting_emitter_id, invalid_id);
}

TEST_F(Survival, ArrivalInAnotherWorldOrZoneAndBadRecords) {
  // Another world goes through the world transfer.
  player_start_porting(player, vector2d{100.5f, 50.0f}, world_secret);
  // The wrapped transfer moves nobody, so the player is still at 250.5 in the main world for the
  // parts that follow.
  for (int i = 0; i < 180; i++) player_update_porting(player);
  EXPECT_TRUE(has(ss.log, "transfer 1"));
  // A porting started over a running one replaces it, its effect too.
  ss = survival_services{};
  player_start_porting(player, vector2d{300.5f, floor_row - 0.01f}, world_main);
  const uint32_t first = pcd->porting_emitter_id;
  for (int i = 0; i < 30; i++) player_update_porting(player);
  player_start_porting(player, vector2d{310.5f, floor_row - 0.01f}, world_main);
  EXPECT_EQ(ss.removed_emitters, std::vector<uint32_t>{first});
  // The new trip counts from the full 180 and doesn't go on from the 150 that the first one had
  // left.
  EXPECT_EQ(pcd->porting, 180);
  // A world or a count out of range (a save's) ports nowhere.
  pcd->porting_world = 9;
  // With a count of 1 the next update is the arrival step, where the world is used. World 9 must
  // be reported before anything is looked up with it, and the effect must still end.
  pcd->porting = 1;
  std::string log = logged_asserts([&] { player_update_porting(player); });
  EXPECT_NE(log.find("porting_world < num_worlds"), std::string::npos);
  EXPECT_EQ(player->position.x, 250.5f);
  EXPECT_EQ(pcd->porting_emitter_id, invalid_id);
  // A negative count would never come down to 0, so it is reported and set to 0, which leaves the
  // player free to port again.
  pcd->porting = -60;
  log = logged_asserts([&] { player_update_porting(player); });
  EXPECT_NE(log.find("pcd->porting >= 0"), std::string::npos);
  EXPECT_EQ(pcd->porting, 0);
  EXPECT_FALSE(player_is_porting());
}

// ---- the recall ---------------------------------------------------------------------------------

TEST_F(Survival, TheRecallChoosesItsTrip) {
  // clang-format off
  struct {
    // The rows also fix which refusal wins: a missing homestone (336) comes before a porting under
    // way (341). A message of -1 marks a row in which the trip starts.
    const char *name; bool homestone, porting, near, blocked; int32_t message; bool to_return, to_homestone;
  } cases[] = {
    {"no homestone",           false, false, false, false, 336,  false, false},
    {"no homestone, porting",  false, true,  false, false, 336,  false, false},
    {"porting",                true,  true,  false, false, 341,  false, false},
    {"next to the homestone",  true,  false, true,  false, -1,   true,  false},
    {"away from it",           true,  false, false, false, -1,   false, true},
    {"away, with buff 126",    true,  false, false, true,  3267, false, false},
  };
  // clang-format on
  for (const auto &c : cases) {
    ss = survival_services{};
    pcd->porting = c.porting ? 50 : 0;
    pcd->homestone_id = invalid_id;
    pcd->homestone_return_set = true;
    // A stored return point at 120.5, away from both the player at 250.5 and the homestone at
    // 400.5, so the destination alone tells which trip was chosen.
    pcd->homestone_return_location = {120.5f, floor_row - 0.01f};
    pcd->homestone_return_world = world_main;
    if (c.homestone) homestone(400.5f);
    ss.near_homestone = c.near;
    if (c.blocked) ss.buffs.push_back(126);
    player_attempt_recall();
    if (c.message >= 0) {
      EXPECT_EQ(ss.messages, std::vector<int32_t>{c.message}) << c.name;
      EXPECT_EQ(ss.sounds, std::vector<uint32_t>{2}) << c.name;
      // A refused recall must not disturb a porting that is already running: its count stays at
      // 50.
      EXPECT_EQ(pcd->porting, c.porting ? 50 : 0) << c.name;
      continue;
    }
    EXPECT_EQ(pcd->porting, 180) << c.name;
    if (c.to_return) {
      EXPECT_EQ(pcd->porting_destination.x, 120.5f) << c.name;
    }
    if (c.to_homestone) {
      EXPECT_EQ(pcd->porting_destination.x, 400.5f) << c.name;
      // Going to the homestone overwrites the stored return point with the place of departure, and
      // a recall made beside the homestone later leads back there.
      EXPECT_EQ(pcd->homestone_return_location.x, 250.5f) << c.name;  // where it left from
    }
  }
}

// With two local players, setting a second homestone is ignored without an assert and the first id
// stays. With one player the same call is reported, since the id is then expected to be empty.
TEST_F(Survival, TwoLocalPlayersKeepAnExistingHomestone) {
  pcd->homestone_id = 77;
  num_local_players = 2;
  std::string log = logged_asserts([&] { player_set_homestone_id(88); });
  EXPECT_EQ(log, "");
  EXPECT_EQ(pcd->homestone_id, 77u);
  pcd->homestone_id = invalid_id;
  player_set_homestone_id(88);
  EXPECT_EQ(pcd->homestone_id, 88u);
  num_local_players = 1;
  log = logged_asserts([&] { player_set_homestone_id(99); });
  EXPECT_NE(log.find("pcd->homestone_id == invalid_id"), std::string::npos);
  // Clearing stops a porting under way.
  pcd->porting = 40;
  pcd->porting_emitter_id = 321;
  player_all_clear_homestone_id();
  EXPECT_EQ(pcd->homestone_id, invalid_id);
  EXPECT_EQ(pcd->porting, 0);
  EXPECT_EQ(ss.removed_emitters, std::vector<uint32_t>{321});
}

// ---- the dungeon redo ---------------------------------------------------------------------------

TEST_F(Survival, RedoSetsTheMapStartLevel) {
  // clang-format off
  struct { int32_t difficulty, level, start_level; uint32_t status; } cases[] = {
    {6, 30, 93, 0}, {7, 3, 93, 0}, {11, 50, 93, 0}, {5, 3, 1, 0}, {5, 30, 23, 0}, {4, 8, 1, 0}, {2, 30, 1, invalid_id},
  };
  // clang-format on
  for (const auto &c : cases) {
    ss = survival_services{};
    // Start level and difficulty are put back for each row, so a 93 from the row before can't pass
    // for a result and the logged redo starts from 0 every time.
    pcd->map_start_level = 1;
    pcd->difficulty = 0;
    pcd->map_kill_points = 12;
    player->level = c.level;
    EXPECT_TRUE(player_attempt_dungeon_redo(c.difficulty, true)) << c.difficulty;
    // Difficulties 6, 7 and 11 start at 93 whatever the player's level. For difficulty 5 the level
    // counts: level 30 gives 23, while level 3 gives 1 and nothing below it. Difficulty 2 is no
    // map start, so the level stays 1 and the map status is invalid_id.
    EXPECT_EQ(pcd->map_start_level, c.start_level) << c.difficulty << " " << c.level;
    EXPECT_EQ(pcd->difficulty, (uint32_t)c.difficulty);
    EXPECT_EQ(pcd->map_status, c.status);
    EXPECT_TRUE(has(ss.log, "redo 0->" + std::to_string(c.difficulty)));
    EXPECT_EQ(pcd->map_kill_points, c.difficulty >= 4 ? 0u : 12u);  // a map start clears them
  }
}

TEST_F(Survival, RedoOfDifficultyTwoInOrder) {
  pcd->homestone_return_set = true;
  pcd->death_world = 2;
  // The player already holds buff 113 at index 0, so the redo has one to find. It is taken off
  // before the world changes and given again afterwards.
  ss.buffs = {113};
  EXPECT_TRUE(player_attempt_dungeon_redo(2, true));
  EXPECT_FALSE(pcd->homestone_return_set);
  EXPECT_EQ(pcd->death_world, 0u);
  // The full sequence is fixed here: the difficulty is set before the dungeon is redone, and the
  // maps are cleared and rebuilt after it. The message appears in this list because the message
  // wrapper writes to the log as well.
  const std::vector<std::string> expected = {
      "unbuff 113",  "difficulty 2", "redo 0->2", "clear map 0", "clear map 1",    "clear map 2",
      "rebuild map", "textures",     "buff 113",  "message 833", "objective 42.1", "achievement 5",
  };
  EXPECT_EQ(ss.log, expected);
  EXPECT_EQ(ss.emitters, (std::vector<std::pair<int32_t, int32_t>>{{15, 120}}));
  EXPECT_EQ(ss.sounds, std::vector<uint32_t>{71});
}

// Every row breaks one condition and leaves the others fulfilled, so each refusal has a single
// cause.
TEST_F(Survival, RedoIsRefusedWhileAnyPlayerIsNotReady) {
  // clang-format off
  struct { const char *name; float y; int32_t porting; uint32_t world; int32_t invaders; } cases[] = {
    {"deeper than row 287", 288.0f, 0,  world_main,   0},
    {"porting",             99.99f, 10, world_main,   0},
    {"another world",       99.99f, 0,  world_secret, 0},
    {"an invasion",         99.99f, 0,  world_main,   3},
  };
  // clang-format on
  for (const auto &c : cases) {
    ss = survival_services{};
    player->position.y = c.y;
    pcd->porting = c.porting;
    player->world_id = c.world;
    invaders_left = c.invaders;
    // Difficulty 6 would set 93, so a start level still at 40 shows that the refusal came before
    // any state was written.
    pcd->map_start_level = 40;
    EXPECT_FALSE(player_attempt_dungeon_redo(6, true)) << c.name;
    EXPECT_EQ(ss.sounds, std::vector<uint32_t>{2}) << c.name;
    EXPECT_TRUE(ss.log.empty()) << c.name;
    EXPECT_EQ(pcd->map_start_level, 40) << c.name;
    // World and invasion are put back after the row, and the last row leaves depth and porting at
    // accepted values. The two calls below are thus refused for their difficulty alone.
    player->world_id = world_main;
    invaders_left = 0;
  }
  // The values on either side of the valid 0 to 11. Both must be turned down before the log gets
  // an entry.
  for (int32_t d : {-1, 12}) {
    const std::string log = logged_asserts([&] { EXPECT_FALSE(player_attempt_dungeon_redo(d, true)); });
    EXPECT_NE(log.find(d < 0 ? "difficulty >= 0" : "difficulty < num_dungeon_difficulties"), std::string::npos);
  }
  EXPECT_TRUE(ss.log.empty());
}

TEST_F(Survival, ExtraBloomGivesEveryRegrowingObjectOneMoreRegrowth) {
  unit *perennial = object(260.5f, 99.0f, world_main, regrows), *rock = object(270.5f, 99.0f, world_main, 0);
  unit *resting = object(280.5f, 99.0f, world_main, regrows);
  // Moves one object to the inactive list, because the purchase has to reach resting objects as
  // well as active ones. Its count goes from 0 to 1, while the rock, without the regrows flag,
  // stays at 0.
  object_remove_active_list(resting);
  object_add_inactive_list(resting);
  object_ocd(perennial)->object_param = 2;
  pcd->survival_points = 1;
  player_buy_survival_skill(2, 0x2);
  EXPECT_EQ(object_ocd(perennial)->object_param, 3);
  EXPECT_EQ(object_ocd(resting)->object_param, 1);
  EXPECT_EQ(object_ocd(rock)->object_param, 0);
}

// ---- homestone, remake and the secret surface ---------------------------------------------------

TEST_F(Survival, TheHomestoneIsTheCarriedItemOrThePlacedObject) {
  // The stored id is kept when it names an item of class 114. An id that names an item of another
  // class, or no unit at all, is replaced by placed_homestone_id; 4242 is just a value to
  // recognise and needs no unit behind it.
  const uint32_t carried = make(114);
  placed_homestone_id = 4242;
  pcd->homestone_id = carried;
  player_init_homestone_id();
  EXPECT_EQ(pcd->homestone_id, carried);
  pcd->homestone_id = make(ore);
  player_init_homestone_id();
  EXPECT_EQ(pcd->homestone_id, 4242u);
  pcd->homestone_id = 16000;  // names no unit
  player_init_homestone_id();
  EXPECT_EQ(pcd->homestone_id, 4242u);
}

TEST_F(Survival, TheRemakeStopsPortingAndRedoesAtTheGamesDifficulty) {
  game_globals.difficulty = 3;
  pcd->porting = 90;
  pcd->porting_emitter_id = 77;
  EXPECT_TRUE(player_remake_world());
  EXPECT_EQ(pcd->porting, 0);
  EXPECT_EQ(ss.removed_emitters, std::vector<uint32_t>{77});
  // Guards the iterator arithmetic below, which takes the first three entries and would run past
  // the end of a shorter log.
  ASSERT_GE(ss.log.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(ss.log.begin(), ss.log.begin() + 3),
            (std::vector<std::string>{"restart actions", "restart location", "retrieve dropped"}));
  // The target 3 comes from game_globals.difficulty. The three restart steps come before the redo,
  // and the shift down closes the sequence.
  EXPECT_TRUE(has(ss.log, "redo 0->3"));
  EXPECT_EQ(ss.log.back(), "shift down");
  EXPECT_TRUE(ss.emitters.empty());  // no effects
}

TEST_F(Survival, TheSecretSurfaceIsClearedAndBuiltAgainAfterAMapRun) {
  pcd->map_state = 0;
  // Without a map run behind it the call still returns true but does nothing, so true doesn't mean
  // that the surface was rebuilt.
  EXPECT_TRUE(player_attempt_secret_surface());
  EXPECT_TRUE(ss.log.empty());
  // Three objects separate the two conditions: the same world at depth 100 and at 400, and depth
  // 100 in the main world. Just the first is cleared, so both world and depth count.
  unit *surface = object(40.5f, 100.0f, world_secret, 0), *deep = object(40.5f, 400.0f, world_secret, 0);
  unit *main_world = object(40.5f, 100.0f, world_main, 0);
  pcd->map_state = 1;
  client[0].town_value = 3.5f;
  EXPECT_TRUE(player_attempt_secret_surface());
  // Clearing sets the delete flag and leaves the unit in place, so its pointer can still be read
  // here.
  EXPECT_TRUE(surface->flags & unit_flag_delete);
  EXPECT_FALSE(deep->flags & unit_flag_delete);
  EXPECT_FALSE(main_world->flags & unit_flag_delete);
  EXPECT_EQ(ss.log, std::vector<std::string>{"secret surface"});
  EXPECT_EQ(pcd->map_state, 0u);
  EXPECT_EQ(client[0].town_value, 0.0f);
  // The current client must be the same after the call as before it, whatever the rebuild did in
  // between.
  EXPECT_EQ(game_globals.client, &client[0]);
}

// The count is an optional output: the second call leaves it out. A map_status of invalid_id comes
// back as -1.
TEST_F(Survival, MapStatusAndItsCount) {
  pcd->map_status = 0;
  pcd->map_kill_points = 140;
  int32_t count = -1;
  EXPECT_EQ(player_get_map_status(&count), 0);
  EXPECT_EQ(count, 140);
  pcd->map_status = invalid_id;
  EXPECT_EQ(player_get_map_status(), -1);
}

// ---- the maize trades ---------------------------------------------------------------------------

TEST_F(Survival, MaizeTradesCountTakeAndMake) {
  // 499 maize: too few.
  pcd->inventory[0] = make(maize, 499);
  services.draws = 0;
  EXPECT_FALSE(player_attempt_upgrade_mysterious_egg(egg_reward));
  EXPECT_EQ(ss.messages, std::vector<int32_t>{1952});
  EXPECT_EQ(ss.sounds, std::vector<uint32_t>{2});
  // 500 and no room: nothing taken.
  record(pcd->inventory[0])->stack_count = 500;
  // Slot 0 keeps the maize and every other slot gets a filler that can't stack, so no slot is
  // free. Taking all 500 would empty slot 0, yet the trade is still refused: room is looked for
  // before anything is taken.
  for (int32_t i = 1; i < num_inventory_slots; i++) pcd->inventory[i] = make(filler);
  ss = survival_services{};
  EXPECT_FALSE(player_attempt_upgrade_mysterious_egg(egg_reward));
  EXPECT_EQ(ss.messages, std::vector<int32_t>{138});
  EXPECT_EQ(ss.sounds, std::vector<uint32_t>{2});
  EXPECT_EQ(record(pcd->inventory[0])->stack_count, 500);
  EXPECT_EQ(services.draws, 0);
  // Room for it: the maize goes and the egg comes, with the draws of making one item.
  const int32_t item_draws = [&] {
    // The draws of making one item are measured rather than written as a number, so the test still
    // holds if item creation changes. This sample egg goes into no slot and isn't counted among
    // the eggs below.
    services.draws = 0;
    make(egg_reward);
    return services.draws;
  }();
  // Frees one slot for the reward.
  pcd->inventory[9] = invalid_id;
  ss = survival_services{};
  services.draws = 0;
  EXPECT_TRUE(player_attempt_maize_twine(egg_reward));
  EXPECT_EQ(services.draws, item_draws);
  // The twine trade costs 250, so 500 - 250 = 250 remain. The egg trade above was refused at 499,
  // one short of its 500.
  EXPECT_EQ(record(pcd->inventory[0])->stack_count, 250);
  int32_t eggs = 0;
  // The check for an empty slot has to come first, because unit_of is meant for ids that name a
  // unit.
  for (uint32_t id : pcd->inventory) eggs += id != invalid_id && unit_of(id)->unit_class == egg_reward;
  EXPECT_EQ(eggs, 1);
  EXPECT_EQ(ss.sounds, std::vector<uint32_t>{70});
  EXPECT_FALSE(player_attempt_maize_twine((int32_t)invalid_id));
}

}  // namespace
