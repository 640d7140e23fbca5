// Vendors' stock and the farm produce: the refreshes of the stock lists (with the random source
// scripted and its draws counted), the purchase checks, the day's refresh held back by an open
// vendor panel, the lists of a second local player, the produce timers, collecting, the markers,
// the barn visitor and the hublen's mushrooms, and damaged produce counts that act as nothing.
#include <algorithm>
#include <string>
#include <vector>

#include "environment/g_objects.h"
#include "game/g_game.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/item_fixture.h"
#include "menus/g_account.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_farm.h"
#include "monsters/g_npcs_save.h"
#include "monsters/g_npcs_step.h"
#include "monsters/g_npcs_vendors.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "player/player_defs.h"
#include "support/assert_log.h"
#include "units/g_client.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

// ---- wrapped services of this binary -------------------------------------------------------------

namespace {
// Holds what the wrapped functions were called with, and the answers they give back. Tests change
// the answers to set a scene and assign a fresh object to forget earlier calls.
struct stock_services {
  std::vector<uint32_t> sounds;          // channel_play
  std::vector<uint32_t> world_sounds;    // channel_play_at_position
  std::vector<int32_t> marker_textures;  // constant_particle_create
  std::vector<float> marker_offsets;     // their y offsets
  std::vector<int32_t> texture_changes;  // constant_particle_set_texture_id
  std::vector<uint32_t> markers_ended;   // constant_particle_end
  std::vector<float> depths;             // particle_set_depth
  std::vector<uint32_t> depth_ids;       // the render particles given those depths
  // One answer for whatever channel is asked about, since the fake does not look at the channel
  // number.
  bool channel_playing = false;
  bool vendor_panel_open[max_clients]{};  // per client
  // The recipe groups that count as unlocked; a group missing here is answered as unknown.
  std::vector<int32_t> known_groups;
  bool town_file_okay = false;
};
stock_services ss;
constexpr uint32_t first_marker = 5;           // the slot the fake marker creation answers
constexpr uint32_t first_marker_sprite = 300;  // the render particle of that slot
}  // namespace

// With the linker's --wrap option, calls to a symbol go to the same name with __wrap_ in front.
// The asm label spells out that name around the mangled one, where "jf" stands for the unsigned
// and float parameters. If the signature of channel_play changes, the label has to change with it,
// or the call no longer reaches this fake.
extern "C++" int32_t wrapped_channel_play(uint32_t, float) asm("__wrap__Z12channel_playjf");
int32_t wrapped_channel_play(uint32_t id, float) {
  ss.sounds.push_back(id);
  return 3;
}
extern "C++" int32_t wrapped_play_at(uint32_t, int32_t, float, float) asm("__wrap__Z24channel_play_at_positionjiff");
int32_t wrapped_play_at(uint32_t id, int32_t, float, float) {
  ss.world_sounds.push_back(id);
  return 4;
}
extern "C++" bool wrapped_is_playing(int32_t) asm("__wrap__Z18channel_is_playingi");
bool wrapped_is_playing(int32_t) { return ss.channel_playing; }
extern "C++" uint32_t wrapped_marker(uint32_t, vector2d, float,
                                     int32_t) asm("__wrap__Z24constant_particle_createj8vector2dfi");
uint32_t wrapped_marker(uint32_t, vector2d offset, float, int32_t texture) {
  // Only the texture and the vertical offset are recorded; the unit, the horizontal offset and the
  // remaining float are dropped.
  ss.marker_textures.push_back(texture);
  ss.marker_offsets.push_back(offset.y);
  // The slot number and the render particle's id are made different on purpose, 5 and 300. Code
  // that passes the slot where the sprite is wanted then shows up in depth_ids.
  constant_particles[first_marker].particle_id = first_marker_sprite;
  return first_marker;
}
extern "C++" void wrapped_marker_texture(uint32_t, int32_t) asm("__wrap__Z32constant_particle_set_texture_idji");
void wrapped_marker_texture(uint32_t, int32_t texture) { ss.texture_changes.push_back(texture); }
extern "C++" void wrapped_marker_end(uint32_t) asm("__wrap__Z21constant_particle_endj");
void wrapped_marker_end(uint32_t id) { ss.markers_ended.push_back(id); }
extern "C++" void wrapped_depth(uint32_t, float) asm("__wrap__Z18particle_set_depthjf");
void wrapped_depth(uint32_t id, float depth) {
  ss.depth_ids.push_back(id);
  ss.depths.push_back(depth);
}
extern "C++" uint32_t wrapped_emitter(uint32_t, int32_t, float, float, int32_t) asm("__wrap__Z14emitter_createjiffi");
// Answers that no emitter was made, so the code under test gets no emitter id to work with.
uint32_t wrapped_emitter(uint32_t, int32_t, float, float, int32_t) { return invalid_id; }
extern "C++" bool wrapped_vendor_shown() asm("__wrap__Z18ui_vendor_is_shownv");
bool wrapped_vendor_shown() {
  const client_data *c = game_globals.client;
  // Turns the current client pointer into an index, so client[1] reads vendor_panel_open[1]. A
  // null pointer, or one outside the client array, counts as a closed panel and does not index
  // past the flags.
  return c && c >= client && c < client + max_clients && ss.vendor_panel_open[c - client];
}
extern "C++" bool wrapped_has_recipes(unit *, int32_t) asm("__wrap__Z23ui_has_unlocked_recipesP4uniti");
bool wrapped_has_recipes(unit *, int32_t group) {
  return std::find(ss.known_groups.begin(), ss.known_groups.end(), group) != ss.known_groups.end();
}
extern "C++" bool wrapped_town_okay() asm("__wrap__Z19game_town_file_okayv");
bool wrapped_town_okay() { return ss.town_file_okay; }
extern "C++" void wrapped_message(int32_t, uint32_t, int32_t) asm("__wrap__Z17ui_message_add_idiji");
void wrapped_message(int32_t, uint32_t, int32_t) {}

namespace {

constexpr int32_t egg = 532, milk_item = 664, honey_item = 670;
// Large enough for the object classes used below, which go up to 170.
constexpr int32_t num_test_object_classes = 300;

// Fixture on top of ItemWorld with blank object definitions, empty NPC and object tables and one
// player ready to trade. The vendor tests read the stock lists in the player's pcd, while the
// produce tests step the NPCs or interact with them directly.
struct Stock : ItemWorld {
  pcd_data *pcd = nullptr;
  std::vector<object_definition_data> objects;

  void SetUp() override {
    ItemWorld::SetUp();
    ss = stock_services{};
    objects.assign(num_test_object_classes, object_definition_data{});
    // The global points into the vector's storage, so the vector must not grow after this.
    // TearDown clears the pointer before the fixture, and the vector with it, goes away.
    object_definitions = objects.data();
    num_object_definitions = (int32_t)objects.size();
    objects_image_init();
    npcs_image_init();
    invaders_left = 0;
    account_set_barn_state(0);
    // Stack sizes for the items that are sold or collected in piles. The tests rely on them: the
    // general vendor is expected to offer 100 of item 1 and 20 of item 92.
    for (int32_t c : {1, 2}) row(c).stack_count = 100;
    row(92).stack_count = 20;
    for (int32_t c : {egg, milk_item, honey_item}) row(c).stack_count = 10;
    for (int32_t c : {607, 988, 994}) row(c).stack_count = 10;
    pcd = prepare(player);
    // The general vendor picks its health potion by level; the tests ask for the potion of level
    // 30 to match.
    player->level = 30;
    // With 0 here the player counts as living in the account town, which takes item 804 off the
    // wizard vendor's list.
    client[0].account_town = -1;
  }
  void TearDown() override {
    npcs_free();
    object_definitions = nullptr;
    num_object_definitions = 0;
    ItemWorld::TearDown();
  }
  // Makes a player ready for the tests: invalid_id marks an empty entry, so the bag, the
  // equipment, the stock lists and the mouse are filled with it. No bank upgrade is owned, no
  // refresh is due, and there is ample gold for the purchases.
  static pcd_data *prepare(unit *p) {
    pcd_data *d = player_get_pcd(p);
    for (uint32_t &s : d->inventory) s = invalid_id;
    for (uint32_t &s : d->equipment) s = invalid_id;
    for (uint32_t &s : d->vendor_items) s = invalid_id;
    d->mouse_item_id = invalid_id;
    d->bank_flags = 0;
    d->vendor_refresh = 0;
    d->gold = 1000000;
    return d;
  }
  // The tiny step up from floor_row makes the row truncate to floor_row - 1, the tile right above
  // the floor. The tests look up dropped eggs and mushrooms by that row.
  static unit *spawn(int32_t npc_class, float x = 100.5f, float y = floor_row - 0.0001f) {
    const vector2d p{x, y};
    const uint32_t id = npc_spawn(world_main, &p, npc_class);
    return id == invalid_id ? nullptr : unit_from_id(id);
  }
  static npc_custom_data *ncd(unit *npc) { return reinterpret_cast<npc_custom_data *>(npc->custom_data); }
  // The classes of a stock list up to its first empty entry, and the count of empty entries.
  static std::vector<int32_t> classes(const uint32_t *list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < vendor_items_per_list && list[i] != invalid_id; i++)
      out.push_back(unit_of(list[i])->unit_class);
    return out;
  }
  // Looks at the whole list and so also counts items behind a gap, where classes() has already
  // stopped. The two agree only when the items are packed at the front, which is what comparing
  // them checks.
  static int32_t filled(const uint32_t *list) {
    return (int32_t)std::count_if(list, list + vendor_items_per_list, [](uint32_t id) { return id != invalid_id; });
  }
  uint32_t *list_of(pcd_data *d, int32_t index) { return &d->vendor_items[index * vendor_items_per_list]; }
  // Runs a refresh of a spawned vendor with the draws scripted; the draws made.
  int refresh(unit *vendor, std::initializer_list<int> draws) {
    script(draws);
    // Set to zero after the script and right before the refresh, so that draws made while the
    // vendor was spawned are not counted. The script may be shorter than the draws made; several
    // tests pass an empty one.
    services.draws = 0;
    force_refresh_vendor(vendor);
    return services.draws;
  }
  // Adds up stack counts, not bag entries, so three eggs count as 3 whether they share an entry or
  // not.
  int32_t held(int32_t item_class) const {
    int32_t n = 0;
    for (uint32_t id : pcd->inventory)
      if (id != invalid_id && unit_of(id)->unit_class == item_class) n += record(id)->stack_count;
    return n;
  }
};

// ---- stock --------------------------------------------------------------------------------------

TEST_F(Stock, the_general_vendor_offers_its_random_potion_in_one_refresh_of_ten) {
  unit *vendor = spawn(2);
  const int32_t health = item_health_potion_class_for_ilevel(30);
  const std::vector<int32_t> plain = {health, 92, 1, 2, 610, 672};
  int32_t with_potion = 0;
  for (int d = 0; d < 100; d++) {
    // The first draw decides on the potion, and the two after it are used only when there is one.
    // Adding 200 shows that the draw is reduced by 100: d = 5 gives 205, which leaves 5 and brings
    // the potion, while d = 10 leaves 10 and does not.
    const int draws = refresh(vendor, {d + 200, 2, 1});
    const uint32_t *list = list_of(pcd, 0);
    const bool potion = (d + 200) % 100 <= 9;
    std::vector<int32_t> want = plain;
    // The potion takes the first entry and moves the other goods down by one.
    if (potion) want.insert(want.begin(), 64);
    ASSERT_EQ(classes(list), want) << d;
    EXPECT_EQ(filled(list), (int32_t)want.size()) << d;
    EXPECT_EQ(draws, potion ? 3 : 1) << d;
    if (potion) {
      with_potion++;
      EXPECT_EQ(record(list[0])->stack_count, 2);
    }
  }
  EXPECT_EQ(with_potion, 10);
  EXPECT_EQ(ncd(vendor)->vendor_title_id, 1094);
  // The last round had d = 99 and so no potion; that puts item 92 at entry 1 and item 1 at entry
  // 2.
  EXPECT_EQ(record(list_of(pcd, 0)[1])->stack_count, 20);
  EXPECT_EQ(record(list_of(pcd, 0)[2])->stack_count, 100);
}

TEST_F(Stock, the_general_vendor_offers_the_first_missing_bank_upgrade_and_the_survival_goods) {
  struct case_row {
    uint32_t bank_flags;
    int32_t style;
    bool runeword_vendor;
    std::vector<int32_t> tail;  // after the health potion, 92, 1 and 2
  };
  // The upgrades are not offered in the order of the bits. With 0x10 alone the offer passes from
  // 610 to 339 although the four lower bits are clear, and 0x1F, which adds those, moves it on to
  // 611. Item 672 closes the list unless the runeword vendor is present, and the survival goods
  // come with styles 3 and 4.
  const case_row cases[] = {
      {0x0, 0, false, {610, 672}},
      {0x10, 0, false, {339, 672}},
      {0x1F, 0, false, {611, 672}},
      {0x1FF, 0, false, {976, 672}},
      {0x3FF, 0, false, {672}},  // every upgrade bought: the rest moves up
      {0x3FF, 0, true, {}},
      {0x3FF, 3, true, {529, 634, 890, 633, 673, 872}},
      {0x3FF, 4, false, {529, 634, 890, 633, 673, 872, 672}},
  };
  const int32_t health = item_health_potion_class_for_ilevel(30);
  for (const case_row &c : cases) {
    npcs_free();
    // Starts from an empty table, as a runeword vendor left from an earlier row would take 672 off
    // the list.
    npcs_image_init();
    unit *vendor = spawn(2);
    if (c.runeword_vendor) spawn(18, 120.5f);
    pcd->bank_flags = c.bank_flags;
    game_style = c.style;
    // A draw of 50 is above 9, so the random potion stays out and the list begins with the health
    // potion.
    refresh(vendor, {50});
    std::vector<int32_t> want = {health, 92, 1, 2};
    want.insert(want.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(classes(list_of(pcd, 0)), want) << c.bank_flags << " style " << c.style;
  }
  // What the player already knows is not offered again.
  npcs_free();
  npcs_image_init();
  unit *vendor = spawn(2);
  pcd->bank_flags = 0x3FF;
  game_style = 3;
  ss.known_groups = {134};
  // 64 is 0x40, one of the two bits that mark a recipe as known. Together with group 134 the two
  // recipes remove 529, 673 and 872 from the six survival goods; 672 is back because no runeword
  // vendor was spawned here.
  pcd->recipe_states[258] = 64;
  pcd->recipe_states[263] = 64;
  refresh(vendor, {50});
  EXPECT_EQ(classes(list_of(pcd, 0)), (std::vector<int32_t>{health, 92, 1, 2, 634, 890, 633, 672}));
}

TEST_F(Stock, the_wizard_vendor_offers_by_the_players_level_and_the_town_rule) {
  struct case_row {
    int32_t level;
    bool town_okay;
    int32_t account_town;
    std::vector<int32_t> want;
  };
  // Levels 24 and 25 stand on either side of the step that brings 285 and the three 891. The rows
  // for 55 and 80 add 286 and then 609, with 627 staying behind them.
  const case_row cases[] = {
      {24, false, -1, {284, 627}},
      {24, true, -1, {284, 627, 804}},
      {24, true, 0, {284, 627}},  // living in the account town
      {25, false, -1, {284, 285, 891, 891, 891, 627}},
      {55, false, -1, {284, 285, 286, 891, 891, 891, 627}},
      {80, false, -1, {284, 285, 286, 609, 891, 891, 891, 627}},
  };
  unit *vendor = spawn(4);
  for (const case_row &c : cases) {
    player->level = c.level;
    ss.town_file_okay = c.town_okay;
    client[0].account_town = c.account_town;
    // This stock depends on the level and the town alone, so a refresh must leave the random
    // source untouched.
    EXPECT_EQ(refresh(vendor, {}), 0);
    EXPECT_EQ(classes(list_of(pcd, 1)), c.want) << c.level;
    EXPECT_EQ(filled(list_of(pcd, 1)), (int32_t)c.want.size());
  }
}

TEST_F(Stock, the_hat_and_pet_vendors_offer_two_to_four_different_items) {
  unit *hats = spawn(5), *pets = spawn(7, 110.5f);
  // The first draw gives the count, each pick one draw; a picked class leaves the picker.
  EXPECT_EQ(refresh(hats, {0, 0, 0}), 3);
  EXPECT_EQ(classes(list_of(pcd, 2)), (std::vector<int32_t>{140, 652}));
  EXPECT_EQ(refresh(hats, {1, 0, 0, 0}), 4);
  EXPECT_EQ(classes(list_of(pcd, 2)), (std::vector<int32_t>{140, 652, 651}));
  EXPECT_EQ(refresh(pets, {2, 0, 0, 0, 0}), 5);
  EXPECT_EQ(classes(list_of(pcd, 3)), (std::vector<int32_t>{329, 695, 338, 337}));
  // Whatever the draws, 2..4 hats and never one twice.
  for (int round = 0; round < 40; round++) {
    script({});
    force_refresh_vendor(hats);
    std::vector<int32_t> got = classes(list_of(pcd, 2));
    ASSERT_GE(got.size(), 2u);
    ASSERT_LE(got.size(), 4u);
    EXPECT_EQ(filled(list_of(pcd, 2)), (int32_t)got.size());
    // Sorting brings equal classes next to each other, which adjacent_find needs to see a repeat.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
  }
}

TEST_F(Stock, the_seasonal_runeword_and_emblem_vendors_fill_their_lists) {
  unit *halloween = spawn(10), *holiday = spawn(12, 104.5f), *runeword = spawn(18, 108.5f);
  unit *badlands = spawn(20, 112.5f), *emblem = spawn(19, 116.5f);
  // Ten picks, one draw each, and five fixed items make the 15 entries; 1016 is the last of the
  // fixed ones.
  EXPECT_EQ(refresh(halloween, {}), 10);
  EXPECT_EQ(filled(list_of(pcd, 4)), 15);
  EXPECT_EQ(classes(list_of(pcd, 4)).back(), 1016);
  EXPECT_EQ(refresh(holiday, {0, 0, 1, 1}), 4);
  EXPECT_EQ(classes(list_of(pcd, 5)),
            (std::vector<int32_t>{595, 998, 591, 592, 593, 995, 997, 602, 603, 604, 605, 608, 607, 988, 994}));
  // Entry 12 is item 607, one of the three given a stack size of 10 in SetUp; these draws give a
  // pile of 3.
  EXPECT_EQ(record(list_of(pcd, 5)[12])->stack_count, 3);
  EXPECT_EQ(refresh(runeword, {}), 8);
  EXPECT_EQ(classes(list_of(pcd, 6)).size(), 9u);
  EXPECT_EQ(classes(list_of(pcd, 6)).back(), 683);
  // The last entry of the badlands vendor depends on the character class, and class 2 gets 842. It
  // follows ten picks, which makes 11 entries.
  player->unit_class = 2;
  EXPECT_EQ(refresh(badlands, {}), 10);
  EXPECT_EQ(classes(list_of(pcd, 7)).size(), 11u);
  EXPECT_EQ(classes(list_of(pcd, 7)).back(), 842);
  EXPECT_EQ(refresh(emblem, {}), 0);
  EXPECT_EQ(classes(list_of(pcd, 8)), (std::vector<int32_t>{1015, 1016, 1019, 889}));
  // A character class past the table: the picks stay, the class item and the owners do not.
  player->unit_class = 8;
  // The assertion is expected, so it is captured and its text checked. The ten picks made before
  // it must still be in the list.
  std::string log = logged_asserts([&] { refresh(badlands, {}); });
  EXPECT_NE(log.find("item_class != -1"), std::string::npos);
  EXPECT_EQ(filled(list_of(pcd, 7)), 10);
}

// Every entry of the Halloween and runeword pools, in their order, reached by two refreshes with
// the draws scripted (a pick takes entry draw % size and the last entry fills its place).
TEST_F(Stock, the_halloween_and_runeword_pools_hold_their_entries_in_order) {
  unit *halloween = spawn(10), *runeword = spawn(18, 108.5f);
  struct pool_case {
    unit *vendor;
    int32_t list;
    std::initializer_list<int> draws;
    std::vector<int32_t> classes;
  };
  // The high draws walk a pool from its end and the low ones from its start, so the two cases
  // together fix the order. Halloween picks three from a pool of 6, then seven from a pool of 12.
  // In the second case the last draw meets 6 remaining entries: 6 % 6 = 0 takes the first place,
  // where 543 was moved when 879 left. The runeword vendor picks five from 10, then three from 5.
  const pool_case cases[] = {
      {halloween,
       4,
       {5, 4, 3, 11, 10, 9, 8, 7, 6, 5},
       {878, 877, 876, 543, 538, 537, 887, 886, 885, 884, 540, 541, 875, 1015, 1016}},
      {halloween,
       4,
       {0, 1, 2, 0, 1, 2, 3, 4, 5, 6},
       {534, 535, 536, 879, 880, 881, 882, 883, 884, 543, 540, 541, 875, 1015, 1016}},
      {runeword, 6, {9, 8, 7, 6, 5, 4, 3, 2}, {318, 317, 316, 315, 314, 688, 687, 686, 683}},
      {runeword, 6, {0, 1, 2, 3, 4, 0, 1, 2}, {309, 310, 311, 312, 313, 684, 685, 686, 683}},
  };
  for (const pool_case &c : cases) {
    SCOPED_TRACE(c.vendor->unit_class);
    refresh(c.vendor, c.draws);
    EXPECT_EQ(classes(list_of(pcd, c.list)), c.classes);
  }
}

TEST_F(Stock, a_spawned_vendor_fills_an_empty_list_and_keeps_one_that_holds_items) {
  spawn(5);
  EXPECT_GE(filled(list_of(pcd, 2)), 2);
  const std::vector<int32_t> before = classes(list_of(pcd, 2));
  // Frees the NPCs but not the items, whose ids stay in the player's list. The second vendor
  // therefore finds its stock already there.
  npcs_free();
  npcs_image_init();
  script({0});
  services.draws = 0;
  spawn(5);
  EXPECT_EQ(services.draws, 1);  // the facing only
  EXPECT_EQ(classes(list_of(pcd, 2)), before);
}

TEST_F(Stock, a_refresh_deletes_the_previous_offer_and_sets_the_owner) {
  unit *vendor = spawn(7);
  const uint32_t old = list_of(pcd, 3)[0];
  ASSERT_NE(old, invalid_id);
  force_refresh_vendor(vendor);
  // The old item may already be gone or may still wait with its delete flag; either counts as
  // deleted.
  EXPECT_TRUE(unit_of(old) == nullptr || (unit_of(old)->flags & unit_flag_delete));
  EXPECT_EQ(record(list_of(pcd, 3)[0])->player_id, player->id);
}

TEST_F(Stock, buying_a_single_item_empties_its_entry_and_a_stack_keeps_the_rest) {
  unit *vendor = spawn(4);
  uint32_t *list = list_of(pcd, 1);
  const uint32_t single = list[0];
  npc_buy_vendor_item(vendor->id, 0);
  EXPECT_EQ(list[0], invalid_id);
  EXPECT_EQ(pcd->mouse_item_id, single);

  unit *general = spawn(2, 120.5f);
  // Draw 50 keeps the random potion out, so the index 1 used below is item 92 and not the health
  // potion.
  refresh(general, {50});
  uint32_t *goods = list_of(pcd, 0);
  const uint32_t stack = goods[1];  // item 92, 20 of them
  // The first purchase left its item on the mouse, and the next one has to start with an empty
  // hand.
  pcd->mouse_item_id = invalid_id;
  npc_buy_vendor_item(general->id, 1);
  EXPECT_EQ(goods[1], stack);
  EXPECT_EQ(record(stack)->stack_count, 19);
  // An empty entry buys nothing and reports nothing.
  const std::string log = logged_asserts([&] { npc_buy_vendor_item(general->id, 15); });
  EXPECT_EQ(log, "");
}

// A vendor hidden by a night invasion sells nothing, quietly, and sells again once it is back.
TEST_F(Stock, a_hidden_vendor_sells_nothing) {
  unit *vendor = spawn(4);
  uint32_t *list = list_of(pcd, 1);
  const uint32_t single = list[0];
  ASSERT_NE(single, invalid_id);
  ncd(vendor)->npc_flags |= npc_flag_hidden;
  const std::string log = logged_asserts([&] { npc_buy_vendor_item(vendor->id, 0); });
  EXPECT_EQ(log, "");
  EXPECT_EQ(list[0], single);
  EXPECT_EQ(pcd->mouse_item_id, invalid_id);
  // Ending the invasion brings the vendor back. The same purchase now succeeds, which shows that
  // the flag alone had stopped it.
  npcs_end_invasion();
  npc_buy_vendor_item(vendor->id, 0);
  EXPECT_EQ(pcd->mouse_item_id, single);
}

// The seasonal quest NPCs show marker 24 two heights above them, drawn at depth -0.1, while their
// quest is not yet done.
TEST_F(Stock, the_seasonal_quest_markers_are_drawn_at_their_depth) {
  unit *turkey = spawn(11), *lantern = spawn(23, 110.5f);
  process_npcs();
  EXPECT_EQ(ss.marker_textures, (std::vector<int32_t>{24, 24}));
  ASSERT_EQ(ss.marker_offsets.size(), 2u);
  EXPECT_EQ(ss.depths, (std::vector<float>{-0.1f, -0.1f}));
  // The marker's own sprite: the slot number names another unit's render particle.
  EXPECT_EQ(ss.depth_ids, (std::vector<uint32_t>{first_marker_sprite, first_marker_sprite}));
  // The NPC keeps the slot number, not the sprite's id. Both NPCs hold the same value here because
  // the fake answers one fixed slot.
  EXPECT_EQ(ncd(turkey)->particle_id, first_marker);
  EXPECT_EQ(ncd(lantern)->particle_id, first_marker);
}

TEST_F(Stock, a_purchase_checks_its_vendor_and_index_in_order) {
  unit *vendor = spawn(4);
  unit *chicken = spawn(9, 110.5f);
  unit *banker = spawn(3, 114.5f);
  unit *gone = spawn(15, 118.5f);
  const uint32_t gone_id = gone->id;
  npc_delete(gone_id);
  // npc_delete alone leaves the unit to be removed later. After this call its id no longer finds a
  // unit, which is the case the "npc" row needs.
  npcs_delete_flagged();
  struct case_row {
    const char *text;
    uint32_t id;
    int32_t index;
    int32_t vendor_type;
    bool no_client;
  };
  // Each row passes the checks listed above it and fails at its own. The banker, for example, is a
  // vendor but has no stock list, and the vendor types 6 and -7 get as far as the currency and
  // find none.
  const case_row cases[] = {
      {"npc_id != invalid_id", invalid_id, 0, 0, false},
      {"npc", gone_id, 0, 0, false},
      {"npc->unit_type == unit_type_npc", player->id, 0, 0, false},
      {"ncd->is_vendor", chicken->id, 0, 0, false},
      {"ncd->vendor_type != vendor_type_none", vendor->id, 0, vendor_type_none, false},
      {"index >= 0", vendor->id, -1, 0, false},
      {"index < max_vendor_items", vendor->id, 16, 0, false},
      {"vendor_index >= 0", banker->id, 0, 0, false},
      {"id_list", vendor->id, 0, 0, true},
      {"currency_type != -1", vendor->id, 0, 6, false},
      {"currency_type != -1", vendor->id, 0, -7, false},
  };
  uint32_t *list = list_of(pcd, 1);
  const uint32_t first = list[0];
  for (const case_row &c : cases) {
    // Set for each row, since all rows share this vendor and the odd types must not carry over to
    // the next one.
    ncd(vendor)->vendor_type = c.vendor_type;
    if (c.no_client) game_globals.client = nullptr;
    const std::string log = logged_asserts([&] { npc_buy_vendor_item(c.id, c.index); });
    // Put back before the checks, so that the row without a client does not affect the rows after
    // it.
    game_globals.client = &client[0];
    EXPECT_NE(log.find(std::string("ASSERT( ") + c.text + " )"), std::string::npos) << c.text << ": " << log;
    // A refused purchase must change nothing: the item stays on offer and the mouse stays empty.
    EXPECT_EQ(list[0], first) << c.text;
    EXPECT_EQ(pcd->mouse_item_id, invalid_id) << c.text;
  }
}

TEST_F(Stock, an_open_vendor_panel_delays_the_days_refresh_until_it_closes) {
  unit *vendor = spawn(7);
  const uint32_t offer = list_of(pcd, 3)[0];
  pcd->vendor_refresh = 1;
  ss.vendor_panel_open[0] = true;
  process_npcs();
  EXPECT_EQ(list_of(pcd, 3)[0], offer);
  // The refresh stays due while the panel is open; if it were dropped here, the player would miss
  // the new day's stock.
  EXPECT_TRUE(pcd->vendor_refresh);
  ss.vendor_panel_open[0] = false;
  process_npcs();
  // Compares item ids, not classes. A renewed list may hold the same classes again, but its items
  // are new.
  EXPECT_NE(list_of(pcd, 3)[0], offer);
  EXPECT_FALSE(pcd->vendor_refresh);
  (void)vendor;
}

TEST_F(Stock, a_second_local_player_gets_and_renews_lists_of_its_own_in_client_order) {
  unit *second = CombatWorld::player(260.5f, floor_row - 0.01f);
  // Joins the second player to the second client, which makes it a local player with stock lists
  // of its own.
  client[1].player_id = second->id;
  pcd_data *pcd2 = prepare(second);
  // The facing, then the first client's count and picks, then the second's.
  script({0, 0, 0, 0, 1, 0, 0, 0});
  services.draws = 0;
  unit *hats = spawn(5);
  // One draw for the facing, three for the first player (a count of two and two picks) and four
  // for the second (a count of three and three picks).
  EXPECT_EQ(services.draws, 8);
  EXPECT_EQ(classes(list_of(pcd, 2)), (std::vector<int32_t>{140, 652}));
  EXPECT_EQ(classes(list_of(pcd2, 2)), (std::vector<int32_t>{140, 652, 651}));
  EXPECT_EQ(record(list_of(pcd, 2)[0])->player_id, player->id);
  EXPECT_EQ(record(list_of(pcd2, 2)[0])->player_id, second->id);
  // Stocking the second player's list must leave the first client as the current one.
  EXPECT_EQ(game_globals.client, &client[0]);

  // A new day for both; the second player's panel is open, so only the first renews.
  const uint32_t first_offer = list_of(pcd, 2)[0], second_offer = list_of(pcd2, 2)[0];
  pcd->vendor_refresh = pcd2->vendor_refresh = 1;
  ss.vendor_panel_open[1] = true;
  process_npcs();
  EXPECT_NE(list_of(pcd, 2)[0], first_offer);
  EXPECT_EQ(list_of(pcd2, 2)[0], second_offer);
  EXPECT_FALSE(pcd->vendor_refresh);
  EXPECT_TRUE(pcd2->vendor_refresh);
  ss.vendor_panel_open[1] = false;
  process_npcs();
  EXPECT_NE(list_of(pcd2, 2)[0], second_offer);
  EXPECT_FALSE(pcd2->vendor_refresh);
  EXPECT_EQ(game_globals.client, &client[0]);
  (void)hats;
}

// ---- produce ------------------------------------------------------------------------------------

TEST_F(Stock, the_produce_timers_draw_twice_r1_first_and_only_once_run_out) {
  struct case_row {
    int32_t npc_class;
    int r1, r2;
    int32_t timer;
  };
  // The timer is a base plus r1 % 6 times 1800 plus r2 % 30 times 60; the beehive takes r1 % 4.
  // For class 13, 11 % 6 = 5 gives 9000 and 59 % 30 = 29 gives 1740, on a base of 10800.
  const case_row cases[] = {
      {9, 1, 0, 21600 + 1800},                                            // swapped draws would give 21660
      {9, 7, 31, 21600 + 1800 + 60},                                      // 7 % 6 = 1, 31 % 30 = 1
      {16, 5, 29, 16200 + 9000 + 1740},  {17, 7, 31, 28800 + 5400 + 60},  // the beehive counts hours % 4
      {13, 11, 59, 10800 + 9000 + 1740},
  };
  for (const case_row &c : cases) {
    unit *npc = spawn(c.npc_class, 150.5f);
    // Arming draws only when the timer has run out, so it is set to 0 to undo whatever spawning
    // left there.
    ncd(npc)->produce_timer = 0;
    script({c.r1, c.r2});
    services.draws = 0;
    npc_arm_produce_timer(npc);
    EXPECT_EQ(services.draws, 2) << c.npc_class;
    EXPECT_EQ(ncd(npc)->produce_timer, c.timer) << c.npc_class;
    services.draws = 0;
    npc_arm_produce_timer(npc);  // the timer runs: nothing drawn
    EXPECT_EQ(services.draws, 0);
    EXPECT_EQ(ncd(npc)->produce_timer, c.timer);
    npc_delete(npc->id);
    npcs_delete_flagged();
  }
  unit *chicken = spawn(9);
  ncd(chicken)->produce_timer = 5;
  services.draws = 0;
  process_npcs();
  // A step takes one off a running timer and draws nothing.
  EXPECT_EQ(ncd(chicken)->produce_timer, 4);
  EXPECT_EQ(services.draws, 0);
}

TEST_F(Stock, a_long_idle_chicken_holds_three_eggs_with_a_marker_for_the_count) {
  unit *chicken = spawn(9);
  for (int i = 0; i < 5; i++) {
    // Forces the timer to run out in each of the five rounds, which is more often than the three
    // eggs a chicken can hold.
    ncd(chicken)->produce_timer = 0;
    services.draws = 0;
    process_npcs();
    EXPECT_EQ(services.draws, 2) << i;  // the timer starts anew
  }
  EXPECT_EQ(ncd(chicken)->num_foods, 3);
  EXPECT_EQ(ss.marker_textures, (std::vector<int32_t>{35}));
  EXPECT_FLOAT_EQ(ss.marker_offsets[0], -1.75f * chicken->height);
  // The first egg creates the marker with texture 35, and the next two only change it to 36 and
  // 37. Rounds four and five add no egg, so they neither change the marker nor play sound 133.
  EXPECT_EQ(ss.texture_changes, (std::vector<int32_t>{36, 37}));
  EXPECT_EQ(ss.world_sounds, (std::vector<uint32_t>{133, 133, 133}));
  EXPECT_EQ(ncd(chicken)->particle_id, first_marker);
  EXPECT_EQ(ss.depths, (std::vector<float>{-0.1f}));
}

TEST_F(Stock, collecting_eggs_gives_the_count_or_up_to_twice_with_the_survival_bonus) {
  struct case_row {
    uint32_t bonus;
    std::initializer_list<int> draws;
    int32_t eggs;
    int draws_made;
  };
  // The bonus makes one draw for each egg. With 4, 5 and 104 the remainders are 4, 5 and 4; two of
  // them are below 5, so three eggs become five. Flag 0x1 is a different choice and makes no draw.
  const case_row cases[] = {
      {0x0, {}, 3, 0},        {0x2, {99, 99, 99}, 3, 3}, {0x2, {4, 5, 104}, 5, 3},  // a draw % 100 below 5 adds a piece
      {0x2, {0, 0, 0}, 6, 3}, {0x1, {}, 3, 0},                                      // another flag of the page
  };
  for (const case_row &c : cases) {
    // Empties the bag, so that held() sees only the eggs of this case.
    for (uint32_t &s : pcd->inventory) s = invalid_id;
    unit *chicken = spawn(9, 150.5f);
    ncd(chicken)->num_foods = 3;
    // Produce is handed out only while its marker is shown, so a count set by hand needs a marker
    // as well.
    ncd(chicken)->particle_id = first_marker;
    services.survival_flags[4] = c.bonus;
    ss = stock_services{};
    script(c.draws);
    services.draws = 0;
    interact_chicken(chicken);
    EXPECT_EQ(services.draws, c.draws_made);
    EXPECT_EQ(held(egg), c.eggs) << c.bonus;
    EXPECT_EQ(ncd(chicken)->num_foods, 0);
    EXPECT_EQ(ncd(chicken)->particle_id, invalid_id);
    EXPECT_EQ(ss.markers_ended, (std::vector<uint32_t>{first_marker}));
    EXPECT_EQ(ss.sounds, (std::vector<uint32_t>{49}));
    npc_delete(chicken->id);
    npcs_delete_flagged();
  }
  // Nothing waits: nothing happens.
  unit *chicken = spawn(9, 160.5f);
  ss = stock_services{};
  interact_chicken(chicken);
  EXPECT_TRUE(ss.sounds.empty());
}

TEST_F(Stock, with_a_full_bag_the_eggs_fall_at_the_chickens_feet) {
  // Fills each bag entry with another item, which leaves the eggs no free entry and no pile to
  // join.
  for (uint32_t &s : pcd->inventory) s = item_new(world_main, 100, 3, 0, 1, 0);
  unit *chicken = spawn(9, 150.5f);
  ncd(chicken)->num_foods = 2;
  ncd(chicken)->particle_id = first_marker;
  interact_chicken(chicken);
  EXPECT_EQ(held(egg), 0);
  int32_t lying = 0;
  // Walks the units on the tile where the chicken stands. It counts units and not stack counts, so
  // the eggs have to lie there as two separate items.
  for (unit *u = dungeon_get_unit_list(world_main, 150, (int32_t)floor_row - 1); u; u = u->dungeon_next)
    if (u->unit_type == unit_type_item && u->unit_class == egg) lying++;
  EXPECT_EQ(lying, 2);
}

TEST_F(Stock, the_barn_cow_and_the_beehive_give_their_produce) {
  unit *cow = spawn(16, 150.5f), *hive = spawn(17, 160.5f);
  ncd(cow)->num_foods = 1;
  ncd(cow)->particle_id = first_marker;
  ncd(hive)->num_foods = 2;
  ncd(hive)->particle_id = first_marker;
  interact_barn_cow(cow);
  interact_beehive(hive);
  EXPECT_EQ(held(milk_item), 1);
  EXPECT_EQ(held(honey_item), 2);
  EXPECT_EQ(ss.sounds, (std::vector<uint32_t>{132, 49}));
  // The cow's milk marker and the hive's honey marker start at their own textures.
  ncd(cow)->produce_timer = 0;
  ncd(hive)->produce_timer = 0;
  process_npcs();
  // 38 is the hive's first texture and 32 the cow's. The hive comes first because it was spawned
  // last.
  EXPECT_EQ(ss.marker_textures, (std::vector<int32_t>{38, 32}));  // newest first on the list
}

TEST_F(Stock, a_barn_cow_without_milk_moos_once_while_its_sound_plays) {
  unit *cow = spawn(16);
  ss.channel_playing = true;
  // The first use starts sound 72 and the second finds it still playing. Once the channel has
  // stopped, it takes a step of the cow before the sound can play again.
  interact_barn_cow(cow);
  interact_barn_cow(cow);
  EXPECT_EQ(ss.sounds, (std::vector<uint32_t>{72}));
  ss.channel_playing = false;
  process_npcs();  // the barn cow forgets the finished sound
  interact_barn_cow(cow);
  EXPECT_EQ(ss.sounds, (std::vector<uint32_t>{72, 72}));
}

TEST_F(Stock, the_barn_calls_the_runeword_vendor_once_and_the_blueprint_sees_the_same_state) {
  struct case_row {
    int32_t state;
    float cow_x;
    float vendor_x;  // 0: none comes
    int32_t after;
  };
  // State 1 is the one that calls the vendor, 4 to the right of the cow, and it then becomes 2.
  // From 510.5 that would be 514.5, which wraps round by 512 to 2.5.
  const case_row cases[] = {
      {0, 100.5f, 0.0f, 0},
      {1, 100.5f, 104.5f, 2},
      {1, 510.5f, 2.5f, 2},  // past the world's edge
      {2, 100.5f, 0.0f, 2},
  };
  for (const case_row &c : cases) {
    npcs_free();
    npcs_image_init();
    account_set_barn_state(c.state);
    spawn(16, c.cow_x);
    process_npcs();
    // The second step would bring another vendor if the first had not moved the state on from 1.
    process_npcs();
    int32_t vendors = 0;
    for (unit *u = npc_list; u; u = u->type_next)
      if (u->unit_class == 18) {
        vendors++;
        EXPECT_FLOAT_EQ(u->position.x, c.vendor_x);
      }
    EXPECT_EQ(vendors, c.vendor_x > 0.0f ? 1 : 0) << c.state << " " << c.cow_x;
    EXPECT_EQ(account_get_barn_state(), c.after);
    EXPECT_EQ(msogre_state(), c.after);
  }
  // Checks the other direction: a state set through the blueprint's function is the one the
  // account reports.
  msogre_set_state(1);
  EXPECT_EQ(account_get_barn_state(), 1);
}

TEST_F(Stock, the_hublen_grows_one_mushroom_per_timer_on_a_mound_beside_him) {
  pcd->mushroom_type_info[0] = 7;  // kind 7 has colour 195: object class 89
  struct case_row {
    int32_t dx, dy;
    bool grows;
  };
  // A mound counts one or two columns to either side and exactly one row above the hublen. The
  // remaining rows step just outside that: his own column, three columns away, and one row too low
  // or too high.
  const case_row cases[] = {
      {-2, -1, true}, {-1, -1, true},  {1, -1, true}, {2, -1, true},  {0, -1, false},  // his own column
      {3, -1, false}, {-3, -1, false}, {1, 0, false}, {1, -2, false},
  };
  for (const case_row &c : cases) {
    npcs_free();
    npcs_image_init();
    destroy_objects();  // the step's end frees what the last case deleted
    objects_free();
    unit *hublen = spawn(13, 200.5f);
    unit *mound = object_new(108, world_main);
    ASSERT_NE(mound, nullptr);
    mound->position = vector2d{200.5f + (float)c.dx, floor_row - 0.0001f + (float)c.dy};
    object_place_in_world(mound);
    // With 1 left, the timer runs out in the very next step.
    ncd(hublen)->produce_timer = 1;
    script({0});
    services.draws = 0;
    process_npcs();
    // Growing replaces the mound with a new object, so the mound's delete flag tells whether it
    // happened.
    EXPECT_EQ((mound->flags & unit_flag_delete) != 0, c.grows) << c.dx << " " << c.dy;
    // The kind, the new object's three, then the timer's two.
    EXPECT_EQ(services.draws, c.grows ? 6 : 2) << c.dx << " " << c.dy;
    const unit *grown = dungeon_get_unit_list(world_main, 200 + c.dx, (int32_t)floor_row - 1 + c.dy);
    if (c.grows) {
      ASSERT_NE(grown, nullptr);
      EXPECT_EQ(grown->unit_class, 89);
      // The mushroom must carry the mark of the mound it grew from.
      EXPECT_TRUE(object_ocd(grown)->object_flags & mound_108);
      EXPECT_FLOAT_EQ(object_ocd(grown)->depth_offset, -1.0f);
    }
  }
  // Two mounds: the first found grows, the other waits for the next timer.
  npcs_free();
  npcs_image_init();
  destroy_objects();
  objects_free();
  unit *hublen = spawn(13, 300.5f);
  unit *left = object_new(108, world_main), *right = object_new(108, world_main);
  // The mounds stand 2 to the left and 1 to the right of the hublen, both within reach. The left
  // one is found first even though the right one is nearer.
  left->position = vector2d{298.5f, floor_row - 1.0001f};
  right->position = vector2d{301.5f, floor_row - 1.0001f};
  object_place_in_world(left);
  object_place_in_world(right);
  ncd(hublen)->produce_timer = 1;
  process_npcs();
  EXPECT_TRUE(left->flags & unit_flag_delete);
  EXPECT_FALSE(right->flags & unit_flag_delete);
  process_npcs();  // the new timer runs
  EXPECT_FALSE(right->flags & unit_flag_delete);
}

// The mushroom kinds in the picker's order, 7, 7, 6, 6, 4, and with the survival choice 11 and 9
// after them; each kind grows as the object of the colour the player gave it (colour - 106 below
// kind 8, colour - 591 from it).
TEST_F(Stock, a_mushroom_grows_by_the_kind_the_draw_picks_in_order) {
  // Clears the other entries, so that each kind used here is tied to one colour only. The index
  // gives the colour and the value the kind.
  for (uint32_t &info : pcd->mushroom_type_info) info = 0xFFFF;
  pcd->mushroom_type_info[0] = 7;   // colour 195: object 89
  pcd->mushroom_type_info[1] = 6;   // colour 196: object 90
  pcd->mushroom_type_info[2] = 4;   // colour 197: object 91
  pcd->mushroom_type_info[8] = 11;  // colour 760: object 169
  pcd->mushroom_type_info[9] = 9;   // colour 761: object 170
  struct grow_case {
    bool more_kinds;
    int draw;
    int32_t object_class;
  };
  // The draw is reduced by the number of choices. Without the survival choice there are five, so
  // draw 5 wraps round to the first, kind 7 and object 89; with it there are seven, and the same
  // draw reaches kind 11, object 169.
  const grow_case cases[] = {{false, 0, 89}, {false, 1, 89}, {false, 2, 90}, {false, 3, 90}, {false, 4, 91},
                             {false, 5, 89}, {true, 4, 91},  {true, 5, 169}, {true, 6, 170}};
  for (const grow_case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.more_kinds << " " << c.draw);
    services.survival_flags[1] = c.more_kinds ? 0x01000000u : 0u;
    destroy_objects();
    objects_free();
    unit *mound = object_new(108, world_main);
    ASSERT_NE(mound, nullptr);
    mound->position = vector2d{200.5f, floor_row - 1.0001f};
    object_place_in_world(mound);
    script({c.draw});
    create_random_mushroom(mound);
    // The mound lies at floor_row - 1.0001, which truncates to this row, and the mushroom takes
    // its place.
    const unit *grown = dungeon_get_unit_list(world_main, 200, (int32_t)floor_row - 2);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->unit_class, c.object_class);
  }
  services.survival_flags[1] = 0;
}

TEST_F(Stock, markers_return_after_a_load_and_damaged_counts_act_as_nothing) {
  unit *chicken = spawn(9, 150.5f), *cow = spawn(16, 160.5f), *hive = spawn(17, 170.5f);
  ncd(chicken)->num_foods = 2;
  ncd(cow)->num_foods = 1;
  ncd(hive)->num_foods = 3;
  npcs_update_food_particles();
  // The texture is the NPC's first one plus the count less one: 38 + 2 for the hive, 32 for the
  // cow and 35 + 1 for the chicken.
  EXPECT_EQ(ss.marker_textures, (std::vector<int32_t>{40, 32, 36}));  // newest first
  EXPECT_EQ(ss.depths.size(), 3u);
  npcs_update_food_particles();  // markers shown: nothing more
  EXPECT_EQ(ss.marker_textures.size(), 3u);

  // A record whose count is past the three markers: reported and forgotten, no marker read.
  ss = stock_services{};
  // A marker already shown ends the update early, as the call above proves, so it is taken away to
  // let the count be looked at.
  ncd(chicken)->particle_id = invalid_id;
  ncd(chicken)->num_foods = 7;
  std::string log = logged_asserts([&] { npc_update_food_particle(chicken, -1.75f, 35); });
  EXPECT_NE(log.find("ncd->num_foods <= max_npc_foods"), std::string::npos);
  EXPECT_EQ(ncd(chicken)->num_foods, 0);
  EXPECT_TRUE(ss.marker_textures.empty());

  ncd(chicken)->num_foods = 9;
  ncd(chicken)->particle_id = first_marker;
  log = logged_asserts([&] { interact_chicken(chicken); });
  EXPECT_NE(log.find("ncd->num_foods <= max_npc_foods"), std::string::npos);
  // The eggs must not be handed out by a count past the limit, even though a marker is present
  // this time.
  EXPECT_EQ(held(egg), 0);

  ncd(chicken)->num_foods = 40;
  ncd(chicken)->produce_timer = 0;
  log = logged_asserts([&] { process_npcs(); });
  EXPECT_NE(log.find("ncd->num_foods <= max_npc_foods"), std::string::npos);
  // The damaged 40 is first reset to 0, and the timer that ran out in the same step then adds one
  // egg.
  EXPECT_EQ(ncd(chicken)->num_foods, 1);
  EXPECT_EQ(ss.texture_changes, (std::vector<int32_t>{35}));  // the first marker, never 35 + 40

  // Produce waiting without a marker gives nothing.
  ncd(cow)->particle_id = invalid_id;
  log = logged_asserts([&] { interact_barn_cow(cow); });
  EXPECT_NE(log.find("ncd->particle_id != invalid_id"), std::string::npos);
  EXPECT_EQ(held(milk_item), 0);
  (void)hive;
}

TEST_F(Stock, a_loaded_chicken_shows_the_marker_of_its_eggs_again) {
  unit *chicken = spawn(9);
  ncd(chicken)->num_foods = 2;
  std::vector<uint8_t> bytes(npc_record_size);
  // The save answers the number of bytes written, which must fill the whole record.
  ASSERT_EQ(npc_save(bytes.data(), chicken), (int32_t)npc_record_size);
  npcs_free();
  npcs_image_init();
  unit *back = unit_new(unit_type_npc, 9, world_main);
  // The position and the data version are set on the new unit by hand before npc_load gets the
  // record bytes.
  back->position = vector2d{100.5f, floor_row - 0.0001f};
  back->data_version = npc_data_version;
  ss = stock_services{};
  ASSERT_TRUE(npc_load(bytes.data(), back));
  npc_finish_load();
  // Two eggs bring back texture 36. The recorder was cleared just before the load, so the marker
  // comes from the load and npc_finish_load.
  EXPECT_EQ(ss.marker_textures, (std::vector<int32_t>{36}));
  EXPECT_EQ(ncd(back)->particle_id, first_marker);
}

TEST_F(Stock, a_loaded_runeword_vendor_of_version_4_counts_as_arrived_and_the_barn_calls_no_second) {
  unit *vendor = spawn(18, 104.5f);
  std::vector<uint8_t> bytes(npc_record_size);
  ASSERT_EQ(npc_save(bytes.data(), vendor), (int32_t)npc_record_size);
  npcs_free();
  npcs_image_init();
  // State 1 would make the next barn cow call a vendor. Loading one that is already there has to
  // move it to 2.
  account_set_barn_state(1);
  unit *back = unit_new(unit_type_npc, 18, world_main);
  back->position = vector2d{104.5f, floor_row - 0.0001f};
  back->data_version = 4;
  ASSERT_TRUE(npc_load(bytes.data(), back));
  npc_finish_load();
  EXPECT_EQ(account_get_barn_state(), 2);
  spawn(16);
  process_npcs();
  int32_t vendors = 0;
  for (unit *u = npc_list; u; u = u->type_next) vendors += u->unit_class == 18 ? 1 : 0;
  // The loaded vendor is the one that counts; a second would mean that the cow had still called
  // its own.
  EXPECT_EQ(vendors, 1);
}

}  // namespace
