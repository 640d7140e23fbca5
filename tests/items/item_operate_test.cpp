// Operating items: cashing in crystal shards, planting into the preferred mound with the second
// planting and its draw, the planting checks, products and their extras with the draws they take,
// the special conversions and the usable uniques' cooldown queries.
#include <map>
#include <string>
#include <vector>

#include "environment/environment_defs.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_use.h"
#include "items/item_fixture.h"
#include "player/g_player.h"
#include "player/g_player_gold.h"
#include "player/g_player_quests.h"
#include "support/assert_log.h"
#include "ui/g_ui.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

// ---- wrapped services of the operating tests ------------------------------------------------------

namespace {
// Backs the wrapped functions below. The defaults let everything through: room in the inventory,
// adding succeeds, items may be used, and no object is near. SetUp assigns a fresh copy, so no
// answer or record carries over from one test to the next.
struct operate_services {
  std::map<int32_t, uint32_t> near;  // object class -> the closest such object near the player
  bool room = true;
  bool add_ok = true;
  bool may_use = true;
  std::vector<uint32_t> added;
  std::vector<int32_t> survival_exp;
  std::vector<std::vector<int32_t>> objectives;
  std::vector<uint32_t> fertilized;
};
operate_services os;
}  // namespace

// The asm label gives the function the symbol that the linker's wrap option puts in place of the
// real one. The mangled name encodes the parameter types, so a changed signature of the real
// function needs a changed label here too.
extern "C++" bool wrapped_nearby(int32_t) asm("__wrap__Z23player_is_nearby_objecti");
bool wrapped_nearby(int32_t object_class) { return os.near.count(object_class) != 0; }
extern "C++" uint32_t wrapped_closest(int32_t) asm("__wrap__Z25player_get_closest_nearbyi");
// A class without an entry answers invalid_id rather than 0, because 0 is an ordinary unit id and
// may be stored in the map.
uint32_t wrapped_closest(int32_t object_class) {
  auto it = os.near.find(object_class);
  return it == os.near.end() ? invalid_id : it->second;
}
extern "C++" bool wrapped_space(int32_t, int32_t) asm("__wrap__Z26player_has_inventory_spaceii");
bool wrapped_space(int32_t, int32_t) { return os.room; }
extern "C++" bool wrapped_add(uint32_t, bool, bool) asm("__wrap__Z25player_add_inventory_itemjbb");
bool wrapped_add(uint32_t id, bool, bool) {
  // The refusal comes before the push, so os.added holds just the ids that were accepted.
  if (!os.add_ok) return false;
  os.added.push_back(id);
  return true;
}
extern "C++" bool wrapped_can_use(unit *, unit *, int32_t *) asm("__wrap__Z12can_use_itemP4unitS0_Pi");
bool wrapped_can_use(unit *, unit *, int32_t *) { return os.may_use; }
extern "C++" void wrapped_exp(int32_t) asm("__wrap__Z24player_gain_survival_expi");
void wrapped_exp(int32_t amount) { os.survival_exp.push_back(amount); }
extern "C++" void wrapped_objective(int32_t, int32_t, int32_t) asm("__wrap__Z21mark_player_objectiveiii");
void wrapped_objective(int32_t q, int32_t o, int32_t m) { os.objectives.push_back({q, o, m}); }
extern "C++" void wrapped_fertilize(uint32_t, int32_t) asm("__wrap__Z22object_fertilize_moundji");
void wrapped_fertilize(uint32_t id, int32_t) { os.fertilized.push_back(id); }

namespace {

constexpr int32_t seed = 55;         // a seed of spring (season bit 0) growing into object 20
constexpr int32_t summer_seed = 57;  // season bit 1
constexpr int32_t opener = 704;      // opens into product 705
constexpr int32_t product = 705;
// A hundredth above floor_row: cut to a whole row, the position falls in the row over the floor
// tiles and not in the floor itself.
constexpr float ground = floor_row - 0.01f;

struct Operating : ItemWorld {
  std::vector<object_definition_data> objects;

  void SetUp() override {
    ItemWorld::SetUp();
    // Must precede the test body, since mound() writes into os.near and the wrapped functions
    // append to the vectors.
    os = operate_services{};
    objects.assign(num_object_types, object_definition_data{});
    for (object_definition_data &r : objects) {
      r.world_width = r.world_height = 1.0f;
      r.hit_points = 10;
      // These fields refer to other items or objects by class. Zero would be a class number, so -1
      // stands for none.
      r.interact_item = r.replace = r.pickup_item = r.season_item = r.new_world_item = -1;
    }
    // The global table points straight into the fixture's vector. Resizing objects during a test
    // would leave the pointer dangling.
    object_definitions = objects.data();
    num_object_definitions = (int32_t)objects.size();
    objects_image_init();
    object_active_list = object_inactive_list = object_delete_list = nullptr;
    num_active_objects = num_inactive_objects = num_objects = 0;
    current_season = 0;
    // All three seeds grow into class 20, the class that plants() searches for.
    for (int32_t c : {seed, summer_seed, 53}) row(c).object_class = 20;
    row(opener).operate_class = product;
    row(opener).stack_count = 10;
    row(opener).inv_sound = 40;
    row(product).stack_count = 10;
    row(979).is_special = 1;
    row(979).stack_count = 10;
    // High enough for the rank check of planting; tests of the refusal lower it to 0.
    services.survival_rank = 5;
  }
  void TearDown() override {
    // The pointer is dropped here because the vector behind it dies with the fixture, after
    // TearDown.
    object_definitions = nullptr;
    num_object_definitions = 0;
    object_active_list = object_inactive_list = object_delete_list = nullptr;
    ItemWorld::TearDown();
  }

  uint32_t make(int32_t item_class, int32_t count = 1) {
    const uint32_t id = item_new(world_main, item_class, 10, 10, count, 0);
    EXPECT_NE(id, invalid_id);
    // Class and count are written again after creation, so a test gets exactly what it asked for
    // even where creation settles on other values.
    unit_of(id)->unit_class = item_class;
    record(id)->stack_count = count;
    return id;
  }
  // A mound object standing at column x; near the player when asked.
  uint32_t mound(int32_t object_class, float x, bool near = true) {
    const vector2d at{x, ground};
    const uint32_t id = object_create(world_main, &at, object_class, 0);
    EXPECT_NE(id, invalid_id);
    // The map keeps one id per class, so a second near mound of the same class replaces the first.
    // With near false the object stands in the world but the nearby queries do not report it.
    if (near) os.near[object_class] = id;
    return id;
  }
  // Deletes every object (a fresh ground for the next case).
  static void clear_objects() {
    // The units are collected before any is deleted, so the walk along type_next does not depend
    // on links that object_delete may change.
    std::vector<unit *> all;
    for (unit *u = object_active_list; u; u = u->type_next)
      if (!(u->flags & unit_flag_delete)) all.push_back(u);
    for (unit *u : all) object_delete(u);
  }
  // Deletion shows as a flag on a unit that can still be looked up by id, which is why list walks
  // in these tests have to skip flagged units.
  static bool deleted(uint32_t id) { return (unit_from_id(id)->flags & unit_flag_delete) != 0; }
  // The plant objects (class 20) standing in world 0, by column.
  static std::map<int32_t, uint32_t> plants() {
    std::map<int32_t, uint32_t> out;
    for (unit *u = object_active_list; u; u = u->type_next)
      if (u->unit_class == 20 && !(u->flags & unit_flag_delete))
        out[(int32_t)u->position.x] = object_ocd(u)->object_flags;
    return out;
  }
};

// ---- crystal shards, products and extras ----------------------------------------------------------

TEST_F(Operating, AShardItemIsCashedInOnceAndDeletedWhole) {
  const uint32_t id = make(700, 5);
  // The shard value differs from the stack count on purpose: the player gains 7, not 5 and not 5
  // times 7, and the whole stack goes at once.
  record(id)->crystal_shards = 7;
  const int32_t before = player_get_pcd(player)->crystal_shards;
  EXPECT_TRUE(item_can_operate(id));
  EXPECT_TRUE(item_operate(id));
  EXPECT_EQ(player_get_pcd(player)->crystal_shards, before + 7);
  EXPECT_TRUE(deleted(id));
}

TEST_F(Operating, ExtraPercentGivesExtrasByItsDraws) {
  // Each round takes one draw and gives an extra when the draw is below the percentage left, then
  // 100 is taken off. With 150, a draw of 99 passes against 150; the second round has 50 left, so
  // 49 passes and 50 does not. Nothing is drawn at zero or below, or without room.
  struct extra_case {
    int32_t percent;
    bool room;
    std::initializer_list<int> script;
    int32_t draws, extras;
  };
  const extra_case cases[] = {
      {0, true, {}, 0, 0},           {100, true, {99}, 1, 1}, {100, false, {}, 0, 0}, {150, true, {99, 49}, 2, 2},
      {150, true, {0, 50}, 2, 1},    {30, true, {30}, 1, 0},  {30, true, {29}, 1, 1}, {-20, true, {}, 0, 0},
      {INT32_MAX, true, {}, 10, 10},  // a damaged row's chance stops at ten rounds
  };
  for (const extra_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.percent << " %");
    os.added.clear();
    os.room = c.room;
    row(opener).extra_percent = c.percent;
    // Setting the script also starts the draw count again at zero, so each case counts its own
    // draws.
    script(c.script);
    item_try_extra(world_main, opener);
    EXPECT_EQ(services.draws, c.draws);
    EXPECT_EQ((int32_t)os.added.size(), c.extras);
    for (uint32_t id : os.added) EXPECT_EQ(unit_of(id)->unit_class, product);
  }
}

TEST_F(Operating, OpeningAnItemGivesItsProductOrRefusesWithoutRoom) {
  const uint32_t id = make(opener, 3);
  os.room = false;
  // False covers both a refusal and a use that leaves some of the stack, so the stack count is
  // what tells them apart. Without room all 3 stay; with room 2 are left.
  EXPECT_FALSE(item_operate(id));
  EXPECT_EQ(record(id)->stack_count, 3);
  os.room = true;
  script({});
  EXPECT_FALSE(item_operate(id));  // one of the stack used
  EXPECT_EQ(record(id)->stack_count, 2);
  ASSERT_EQ(os.added.size(), 1u);
  EXPECT_EQ(unit_of(os.added[0])->unit_class, product);
  // The row's extra_percent is still 0, so opening gives the product alone and takes no draw.
  EXPECT_EQ(services.draws, 0);
}

TEST_F(Operating, AProductWithoutAPlaceIsDroppedAtThePlayersFeet) {
  const uint32_t id = make(opener, 1);
  // Room is still reported, so the opening goes ahead and it is the add itself that fails. The
  // last unit is used up all the same, hence the result true.
  os.add_ok = false;
  script({});
  EXPECT_TRUE(item_operate(id));
  EXPECT_EQ(services.draws, 2);  // the drop's throw
  unit *dropped = nullptr;
  // The refused id never reached os.added, so the product has to be found by its class on the
  // active item list.
  for (unit *u = item_active_list; u; u = u->type_next)
    if (u->unit_class == product) dropped = u;
  ASSERT_NE(dropped, nullptr);
  EXPECT_TRUE(item_get_custom_data(dropped)->in_world);
  EXPECT_NEAR(dropped->position.x, player->position.x, 1.0f);
}

TEST_F(Operating, AProductWithUnitIdZeroIsGiven) {
  // Unit id 0 is an ordinary id: slot 0 of the unit table, free again once its first unit went.
  if (player->id == 0) {  // the player moves out of slot 0
    unit *keep = unit_new(unit_type_ambient, 0, world_main);
    ASSERT_NE(keep, nullptr);
    // The position is copied first because player points at the unit about to be freed. Afterwards
    // client[0] has to name the new unit, or it would keep the old id.
    const vector2d at = player->position;
    unit_free(player);
    player = CombatWorld::player(at.x, at.y);
    client[0].player_id = player->id;
    ASSERT_NE(player->id, 0u);
  }
  row(opener).extra_percent = 100;
  const uint32_t id = make(opener, 3);
  ASSERT_NE(id, 0u);
  // Empties slot 0 and sends the search for a free slot back to the start, so the next unit
  // created, the product, gets id 0. It has to follow make(), or the opener itself would take the
  // slot.
  if (unit_slot_is_live(0)) unit_free(&unit_hash_table[0]);
  unit_search_cursor = 0;
  script({0});
  // Code that took id 0 for a failed creation would lose the product here. The draw of 0 is below
  // 100, so one extra follows and two units are added.
  EXPECT_FALSE(item_operate(id));
  ASSERT_EQ(os.added.size(), 2u);  // the product, then the certain extra
  EXPECT_EQ(os.added[0], 0u);
  for (uint32_t added : os.added) {
    EXPECT_EQ(unit_of(added)->unit_class, product);
    EXPECT_FALSE(unit_of(added)->flags & unit_flag_delete);
  }
  EXPECT_EQ(record(id)->stack_count, 2);
}

// ---- planting -----------------------------------------------------------------------------------

TEST_F(Operating, Mound153WinsOverACloserDirtMound) {
  // Both mounds are reported as near, and the wrapped queries carry no distance, so the class has
  // to decide. The mound of class 153 in column 260 is used up and the one in column 250 stays.
  const uint32_t far = mound(153, 260.5f);
  const uint32_t close = mound(72, 250.5f);
  const uint32_t id = make(seed, 4);
  EXPECT_FALSE(item_operate(id));
  EXPECT_EQ(record(id)->stack_count, 3);
  EXPECT_TRUE(deleted(far));
  EXPECT_FALSE(deleted(close));
  const auto p = plants();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p.begin()->first, 260);
  EXPECT_EQ(p.begin()->second & 0x180000u, 0x180000u);
  EXPECT_TRUE(p.begin()->second & planted);
  // One planting grants 25 survival experience and marks one objective; a second entry in either
  // list would mean a second planting.
  EXPECT_EQ(os.survival_exp, std::vector<int32_t>{25});
  EXPECT_EQ(os.objectives, (std::vector<std::vector<int32_t>>{{6, 4, 7}}));
}

TEST_F(Operating, ThePlantRecordsTheMoundItReplaced) {
  struct mound_case {
    int32_t mound_class;
    uint32_t flags;  // the mound bits on the plant
    float depth;     // the plant's depth offset
  };
  // The mask 0x1C0600 used below picks out the bits of all four mounds. Classes 152 and 153 share
  // 0x80000 and differ in the other bit, 0x40000 against 0x100000, so the whole masked value must
  // be compared. Only 152 also shifts the depth, by -1.
  const mound_case cases[] = {{72, 0x400u, 0.0f}, {73, 0x200u, 0.0f}, {152, 0xC0000u, -1.0f}, {153, 0x180000u, 0.0f}};
  for (const mound_case &c : cases) {
    clear_objects();
    os.near.clear();
    const uint32_t at = mound(c.mound_class, 260.5f);
    // Calls item_plant directly with the mound's id, so neither the choice of a mound nor the
    // planting checks take part.
    item_plant(make(seed, 1), at);
    EXPECT_TRUE(deleted(at)) << c.mound_class;
    unit *plant = nullptr;
    for (unit *u = object_active_list; u; u = u->type_next)
      if (u->unit_class == 20 && !(u->flags & unit_flag_delete)) plant = u;
    ASSERT_NE(plant, nullptr) << c.mound_class;
    EXPECT_EQ(object_ocd(plant)->object_flags & 0x1C0600u, c.flags) << c.mound_class;
    EXPECT_EQ(object_ocd(plant)->depth_offset, c.depth) << c.mound_class;
  }
}

TEST_F(Operating, TheSecondPlantingDrawsAndPrefersTheLeftMound) {
  struct second_case {
    float first_x;
    int draw;  // every draw answers this
    std::vector<int32_t> planted_columns;
  };
  // The second planting happens when the draw modulo 1000 is below 100: 99 passes, 1099 leaves 99
  // and passes, 100 fails.
  const second_case cases[] = {
      {250.5f, 99, {249, 250}},    // left of the first mound taken
      {250.5f, 1099, {249, 250}},  // % 1000
      {250.5f, 100, {250}},        // no second planting
      {0.5f, 99, {0, 511}},        // column 0 looks at 511
  };
  for (const second_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first_x << " draw " << c.draw);
    clear_objects();
    os = operate_services{};
    // This bit switches the second planting on; the last part of the test clears it to show that
    // the draw goes away with it.
    services.survival_flags[2] = 0x200;
    mound(72, c.first_x);
    // Columns wrap around the world's edge, so the left neighbour of 0.5 is 511.5.
    const float left = c.first_x < 1.0f ? 511.5f : c.first_x - 1.0f;
    // Neither neighbour is reported as near, so they can be found only by their place beside the
    // first mound. Both would do, and the left one is expected to win.
    mound(73, left, false);
    mound(152, c.first_x + 1.0f, false);
    const uint32_t id = make(seed, 2);
    // Planting may take other draws besides this one, so every answer is the same and the test
    // does not depend on which draw comes first.
    services.script.assign(64, c.draw);
    EXPECT_FALSE(item_operate(id));
    EXPECT_EQ(record(id)->stack_count, 1);  // the second plant uses no further unit
    std::vector<int32_t> columns;
    for (const auto &p : plants()) columns.push_back(p.first);
    EXPECT_EQ(columns, c.planted_columns);
    EXPECT_EQ(os.survival_exp.size(), c.planted_columns.size());
  }
  // Without the perk there is no draw for it.
  clear_objects();
  services.survival_flags[2] = 0;
  mound(72, 250.5f);
  const uint32_t id = make(seed, 2);
  // A draw of 100 refuses the second planting, so both runs plant once and differ by exactly the
  // one draw of the perk. The script is assigned directly here, so the draw count is cleared by
  // hand.
  services.script.assign(64, 100);
  services.draws = 0;
  item_operate(id);
  const int plain_draws = services.draws;
  mound(72, 250.5f);
  services.survival_flags[2] = 0x200;
  services.script.assign(64, 100);
  services.draws = 0;
  item_operate(id);
  EXPECT_EQ(services.draws, plain_draws + 1);
}

TEST_F(Operating, PlantingChecks) {
  struct plant_case {
    int32_t item_class, style, rank;
    bool may_use, mound_152;
    int32_t result;
  };
  // Result 0 allows planting, 1 is a rank too low, 2 the wrong season and 3 an item the player may
  // not use. A near mound of class 152 lifts the season check. Rank 0 is refused in styles 0 and 2
  // but passes in style 1.
  const plant_case cases[] = {
      {seed, 0, 5, true, false, 0},
      {summer_seed, 0, 5, true, false, 2},
      {summer_seed, 0, 5, true, true, 0},
      {seed, 0, 0, true, false, 1},
      {seed, 2, 0, true, false, 1},
      {seed, 1, 0, true, false, 0},
      {seed, 0, 5, false, false, 3},
      // The survival styles 3 and 4 have no survival rank to ask for.
      {seed, 3, 0, true, false, 0},
      {seed, 4, 0, true, false, 0},
  };
  for (const plant_case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.item_class << " style " << c.style);
    game_style = c.style;
    services.survival_rank = c.rank;
    os.may_use = c.may_use;
    os.near.clear();
    // The entry alone makes the mound near; its value 0 is a usable id, not a sign for none.
    if (c.mound_152) os.near[152] = 0;
    EXPECT_EQ(item_can_plant(make(c.item_class)), c.result);
  }
  // Not a seed in a style that asks for the survival rank: a failed check.
  game_style = 0;
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(item_can_plant(make(700)), (int32_t)invalid_id); }), "");
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(item_can_plant(invalid_id), (int32_t)invalid_id); }), "");
  // A rank too low refuses the planting itself with message 285.
  services.survival_rank = 0;
  // The last case left may_use true and the seed is in season, so the rank is the one check that
  // can refuse. The seeds stay at 2 and nothing grows.
  mound(72, 250.5f);
  const uint32_t id = make(seed, 2);
  EXPECT_FALSE(item_operate(id));
  EXPECT_EQ(record(id)->stack_count, 2);
  EXPECT_TRUE(plants().empty());
}

TEST_F(Operating, TheTwentiethPlantingOfClass53CompletesTheAchievement) {
  achievements_enabled = true;
  row(53).season_flags = 1;
  // Starts two short of the goal: the count goes 18, 19, 20 and then stays at 20 on the third
  // planting. The achievement is complete from the second round on.
  player_set_achievement_data(11, 18);
  for (int32_t n = 0; n < 3; n++) {
    // Planting uses up the mound, so each round needs a new one.
    mound(72, 250.5f);
    item_operate(make(53, 1));
    EXPECT_EQ(player_get_achievement_data(11), n == 0 ? 19u : 20u);
    EXPECT_EQ(player_achievement_is_complete(player, 11), n >= 1);
  }
}

TEST_F(Operating, SproutsTakeTheirEndProducts) {
  const vector2d at{100.5f, ground};
  const uint32_t crystal = object_create(world_main, &at, 111, 0);
  item_set_end_crystal(crystal, 409, 33);
  EXPECT_EQ(object_ocd(unit_from_id(crystal))->object_param, 239);
  EXPECT_EQ(unit_from_id(crystal)->level, 33);
  const uint32_t ore = object_create(world_main, &at, 116, 0);
  item_set_end_ore(ore, 697);
  EXPECT_EQ(object_ocd(unit_from_id(ore))->object_param, 160);
  // A refused product is reported and leaves object_param as it was, 160 for the ore. The crystal
  // setter also refuses an ore object, and the crystal keeps its 239.
  EXPECT_NE(logged_asserts([&] { item_set_end_ore(ore, 700); }), "");
  EXPECT_EQ(object_ocd(unit_from_id(ore))->object_param, 160);
  EXPECT_NE(logged_asserts([&] { item_set_end_crystal(crystal, 406, 1); }), "");
  EXPECT_NE(logged_asserts([&] { item_set_end_crystal(ore, 407, 1); }), "");
  EXPECT_EQ(object_ocd(unit_from_id(crystal))->object_param, 239);
}

// ---- special items and queries ------------------------------------------------------------------

TEST_F(Operating, KrampusEyesLoseOneAndTheLastIsDeleted) {
  const uint32_t eyes = make(979, 3);
  const int32_t before = player_get_event_currency(player, 5);
  // Each use pays 50 of event currency 5 and takes one from the stack. The result is false while
  // some remain and true once the last one is gone.
  EXPECT_FALSE(item_operate(eyes));
  EXPECT_EQ(record(eyes)->stack_count, 2);
  EXPECT_EQ(player_get_event_currency(player, 5), before + 50);
  const uint32_t last = make(979, 1);
  EXPECT_TRUE(item_operate(last));
  EXPECT_TRUE(unit_of(last)->flags & unit_flag_delete);
}

TEST_F(Operating, WhichItemsCanBeOperated) {
  row(710).is_special = 1;
  row(711).is_scroll = 1;
  // Class 600 needs no change to its row here, while 710, 711 and the opener each qualify by one
  // field set on theirs. Class 700 has none of these and is refused.
  const int32_t yes[] = {600, 710, 711, opener};
  for (int32_t c : yes) EXPECT_TRUE(item_can_operate(make(c))) << c;
  EXPECT_FALSE(item_can_operate(make(700)));
  EXPECT_NE(logged_asserts([] { EXPECT_FALSE(item_can_operate(invalid_id)); }), "");
}

TEST_F(Operating, AUsableUniqueOperatesWhenIdentifiedAndCool) {
  struct unique_case {
    bool identified;
    int32_t cooldown;
    bool result;
  };
  // Any cooldown of zero or below counts as ready, so -3 passes while 1 does not. An unidentified
  // item is refused even when ready.
  const unique_case cases[] = {{true, 0, true}, {true, -3, true}, {true, 1, false}, {false, 0, false}};
  for (const unique_case &c : cases) {
    const uint32_t id = make(259);
    record(id)->identified = c.identified;
    record(id)->cooldown_ticks = c.cooldown;
    EXPECT_EQ(unique_item_can_operate(unit_of(id)), c.result) << c.cooldown;
  }
  EXPECT_NE(logged_asserts([&] { EXPECT_FALSE(unique_item_can_operate(unit_of(make(700)))); }), "");
  EXPECT_NE(logged_asserts([&] { EXPECT_FALSE(unique_item_can_operate(nullptr)); }), "");
  const uint32_t leveler = make(259);
  unique_item_set_cooldown(leveler);
  EXPECT_EQ(record(leveler)->cooldown_ticks, 30);
}

TEST_F(Operating, OreFamilyByDifficultyAndZone) {
  script({});
  // A zone is 320 rows deep. Rows 0 and 1280, zones 0 and 4, have a fixed answer and take no draw;
  // at row 1600, zone 5, one draw decides, with 49 giving 389 and 50 giving 244.
  EXPECT_EQ(item_ore_class_for_depth(world_main, 0), 229);
  EXPECT_EQ(item_ore_class_for_depth(world_main, 4 * 320), 244);
  EXPECT_EQ(services.draws, 0);
  script({49});
  EXPECT_EQ(item_ore_class_for_depth(world_main, 5 * 320), 389);
  script({50});
  EXPECT_EQ(item_ore_class_for_depth(world_main, 5 * 320), 244);
  EXPECT_EQ(services.draws, 1);
  // A row above the world is reported and read as the surface.
  EXPECT_NE(logged_asserts([] { EXPECT_EQ(item_ore_class_for_depth(world_main, -700), 229); }), "");
}

}  // namespace
