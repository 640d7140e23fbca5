// Every start chain of the built pack can be played through: for each game style and character
// class, the chain the quest rules build (the start quest of the class, the table's next quests
// after the start-flow reordering) is walked in order, and each objective of each quest is shown
// doable with what the pack gives a player by then: an item to craft has a recipe in a recipe
// group the quests have unlocked by then, whose components the player can get and whose station
// an item the player can get places; an item to pick up, use or place can be got (dug from the
// ground, picked up on the surface, bought from the general vendor, dropped by the first zones'
// monsters, given by an earlier quest, or crafted so); an object to place is placed by an item
// the player can get. The recipe groups each quest unlocks and the objectives each craft marks
// are the quest rules' own answers (quest_start_unlocks, quest_reward_unlocks,
// quest_crafted_marks); the other places that mark an objective are listed below, beside the
// code that marks them.
#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data_tables_support.h"
#include "environment/environment_defs.h"
#include "game/g_quests.h"
#include "game/game_defs.h"
#include "items/g_items.h"
#include "items/item_defs.h"
#include "monsters/monster_defs.h"
#include "port/mod_start_flow.h"
#include "units/g_game_globals.h"
#include "units/unit_defs.h"
#include "world/world_defs.h"

namespace {

constexpr int32_t num_styles = 5;
constexpr int32_t styles_all = 0x1F, styles_survival = 0x07, styles_needs = 0x05;

bool dungeon(int32_t style) { return style == 3 || style == 4; }

// How an objective bit is marked, where it is not by crafting.
enum class way {
  pickup,        // the player carries `count` of item class `what` (quest_check_item_pickup)
  start_pickup,  // the start quest of the class: two of item 85 carried (quest_check_item_pickup)
  place_object,  // object class `what` placed (dungeon_object_place_selected)
  build,         // blueprint item `what` built (dungeon_blueprint_place_selected)
  hotbar,        // item class `what` put on the hotbar and used from it (quest checks of the hotbar)
  ancient,       // the class's first ancient item used from the hotbar
  eat,           // something eaten (player_eat)
  plant,         // a seed planted in tilled ground (the seed's use; tilling with a hoe)
  socket,        // a crystal set into an item (the socket code)
  meat,          // three pieces of meat carried (quest_check_item_pickup)
  level_up,      // the level-up panel's points spent after a level gained
  deed,          // something the player does with nothing to get first (a zone, a kill, a panel)
};

struct marker {
  int32_t quest;
  uint32_t bit;
  int32_t styles;  // bit s: marked in game style s
  way how;
  int32_t what, count;
};

// clang-format off
const marker markers[] = {
    // the start quests' sticks, in every start quest of both sets
    {0, 1, styles_all, way::start_pickup, 85, 2},  {21, 1, styles_all, way::start_pickup, 85, 2},
    {22, 1, styles_all, way::start_pickup, 85, 2}, {24, 1, styles_all, way::start_pickup, 85, 2},
    {25, 1, styles_all, way::start_pickup, 85, 2}, {31, 1, styles_all, way::start_pickup, 85, 2},
    {32, 1, styles_all, way::start_pickup, 85, 2}, {33, 1, styles_all, way::start_pickup, 85, 2},
    // eating (player_eat, the cornucopia) and sleeping (player_start_sleep), not in styles 3, 4
    {1, 1, styles_survival, way::eat, -1, 0},      {1, 2, styles_survival, way::deed, -1, 0},
    // the level-up panel (g_ui_level_up)
    {3, 1, styles_all, way::level_up, -1, 0},      {27, 1, styles_all, way::level_up, -1, 0},
    // the learning potion on the hotbar and used from it
    {4, 1, styles_all, way::hotbar, 175, 1},       {4, 2, styles_all, way::hotbar, 175, 1},
    {28, 1, styles_all, way::hotbar, 175, 1},      {28, 2, styles_all, way::hotbar, 175, 1},
    // the home base: item 2 carried, objects 30 and 32 placed
    {5, 1, styles_all, way::pickup, 2, 1},         {30, 1, styles_all, way::pickup, 2, 1},
    {5, 2, styles_all, way::place_object, 30, 0},  {30, 2, styles_all, way::place_object, 30, 0},
    {5, 4, styles_all, way::place_object, 32, 0},  {30, 4, styles_all, way::place_object, 32, 0},
    // the garden: its blueprint built, a seed planted (not in styles 3, 4)
    {6, 2, styles_all, way::build, 632, 0},        {6, 4, styles_survival, way::plant, -1, 0},
    // the survival tree opened (g_ui_survival), not in styles 3, 4
    {7, 1, styles_survival, way::deed, -1, 0},
    // the corruption found (g_dungeon_rooms)
    {8, 4, styles_all, way::deed, -1, 0},
    // the homestone placed, the recall to it and back (g_player_porting)
    {9, 1, styles_all, way::place_object, 34, 0},  {9, 2, styles_all, way::deed, -1, 0},
    {9, 4, styles_all, way::deed, -1, 0},
    // the builder's blueprint built
    {10, 1, styles_all, way::build, 277, 0},
    // the zones reached (quest_check_zone_reached) and their guardians killed (g_monsters_die)
    {11, 1, styles_all, way::deed, -1, 0},         {11, 2, styles_all, way::deed, -1, 0},
    {14, 1, styles_all, way::deed, -1, 0},         {14, 2, styles_all, way::deed, -1, 0},
    {15, 1, styles_all, way::deed, -1, 0},         {15, 2, styles_all, way::deed, -1, 0},
    {23, 1, styles_all, way::deed, -1, 0},         {23, 2, styles_all, way::deed, -1, 0},
    {40, 1, styles_all, way::deed, -1, 0},         {40, 2, styles_all, way::deed, -1, 0},
    // a crystal set into an item
    {12, 2, styles_all, way::socket, -1, 0},
    // the levels reached (g_player_experience)
    {16, 1, styles_all, way::deed, -1, 0},         {18, 1, styles_all, way::deed, -1, 0},
    {19, 1, styles_all, way::deed, -1, 0},         {20, 1, styles_all, way::deed, -1, 0},
    // the ancient item used: quest 17 in the survival set, 29 in the dungeon set
    {17, 1, styles_survival, way::ancient, -1, 0}, {29, 1, styles_all & ~styles_survival, way::ancient, -1, 0},
    // the workbench placed (a warm meal)
    {34, 1, styles_all, way::place_object, 5, 0},
    // the mysterious egg upgraded (the special item's use)
    {36, 1, styles_all, way::deed, -1, 0},
    // meat carried and mushrooms known, in styles 0 and 2
    {38, 1, styles_needs, way::meat, -1, 3},       {39, 1, styles_needs, way::deed, -1, 0},
    // a map entered (g_player_porting) and its fifth-zone guardian killed at its difficulty
    {41, 1, styles_all, way::deed, -1, 0},         {41, 2, styles_all, way::deed, -1, 0},
    {42, 1, styles_all, way::deed, -1, 0},         {42, 2, styles_all, way::deed, -1, 0},
    {43, 1, styles_all, way::deed, -1, 0},         {43, 2, styles_all, way::deed, -1, 0},
    // the badlands portal built and travelled through (g_objects_travel, g_blueprint)
    {44, 1, styles_all, way::build, 698, 0},       {44, 2, styles_all, way::deed, -1, 0},
    // the badlands' third zone and its guardian
    {45, 1, styles_all, way::deed, -1, 0},         {45, 2, styles_all, way::deed, -1, 0},
    // the block pages: a block picked up, the pages opened (g_ui_inventory_actions)
    {54, 1, styles_all, way::pickup, 1, 1},        {55, 1, styles_all, way::pickup, 1, 1},
    {54, 2, styles_all, way::deed, -1, 0},         {55, 2, styles_all, way::deed, -1, 0},
};
// The objects a new world's surface has from its first day (spawn_first_surface_plants): the
// surface plants in styles 0..2, grass, sticks and wheat.
struct surface_object { int32_t object_class, styles; };
const surface_object surface_objects[] = {{26, styles_survival}, {45, styles_survival}, {47, styles_survival},
                                          {29, styles_all}, {28, styles_all}, {41, styles_all},
                                          {42, styles_all}, {43, styles_all}};
// The general vendor's stock that does not depend on luck (refresh_general_vendor): blocks 1
// and 2 and item 92 always, and in styles 3 and 4 a few items more.
const int32_t vendor_stock[] = {92, 1, 2};
const int32_t vendor_stock_dungeon[] = {529, 634, 890, 633, 673, 872};
// clang-format on

// What a character of a class in a style can have at a point of its chain.
struct reach {
  int32_t style = 0, cls = 0;
  std::set<int32_t> groups;  // recipe groups unlocked
  std::set<int32_t> items;   // item classes it can get
  int64_t experience = 0;    // experience of the quests finished
};

bool valid_item(int32_t c) { return c >= 0 && c < num_item_definitions; }

void add_treasure(reach &r, int32_t table, int depth) {
  if (table < 0 || table >= num_treasure_definitions || depth > 8) return;
  const treasure_definition_data &t = treasure_definitions[table];
  const int32_t weight[5] = {t.weight_0, t.weight_1, t.weight_2, t.weight_3, t.weight_4};
  const int32_t item[5] = {t.item_0, t.item_1, t.item_2, t.item_3, t.item_4};
  const int32_t sub[5] = {t.table_0, t.table_1, t.table_2, t.table_3, t.table_4};
  for (int k = 0; k < 5; k++) {
    if (weight[k] <= 0) continue;
    if (valid_item(item[k]))
      r.items.insert(item[k]);
    else
      add_treasure(r, sub[k], depth + 1);
  }
}

// Whether an item class is placed as an object of a class (a blueprint is built and a seed planted
// instead, whatever their object class says: item_is_placeable_object).
bool places(int32_t item_class, int32_t object_class) {
  const item_definition_data &d = item_definitions[item_class];
  return !d.is_blueprint && d.slevel_req <= 0 && d.object_class == object_class;
}

// A station is there when an item the player can get places it (or the alchemy table for the
// workbench, which counts as one).
bool station_there(const reach &r, int32_t object_class) {
  if (object_class < 0) return true;
  for (int32_t c : r.items)
    if (places(c, object_class) || (object_class == 5 && places(c, 36))) return true;
  return false;
}

// Whether a recipe can be crafted: known, its components got, its station placed, no shards or
// compost needed (a start has neither).
bool recipe_ready(const reach &r, int32_t rec) {
  const recipe_definition_data &d = recipe_definitions[rec];
  if (!r.groups.count(d.reveal_group)) return false;
  const int32_t item[4] = {d.item_1, d.item_2, d.item_3, d.item_4};
  const int32_t mushroom[4] = {d.mushroom_1, d.mushroom_2, d.mushroom_3, d.mushroom_4};
  const int32_t quantity[4] = {d.quantity_1, d.quantity_2, d.quantity_3, d.quantity_4};
  for (int k = 0; k < 4; k++) {
    if (mushroom[k] >= 0) return false;
    if (item[k] >= 0 && quantity[k] > 0 && !r.items.count(item[k])) return false;
  }
  if (d.crystal_shards > 0 || d.compost > 0) return false;
  return station_there(r, d.nearby_object);
}

// Adds every item the known recipes make from what the player can get, until nothing changes.
void close_over_recipes(reach &r) {
  for (bool more = true; more;) {
    more = false;
    for (int32_t rec = 0; rec < num_recipe_definitions; rec++)
      if (valid_item(recipe_definitions[rec].final_item) && !r.items.count(recipe_definitions[rec].final_item) &&
          recipe_ready(r, rec)) {
        r.items.insert(recipe_definitions[rec].final_item);
        more = true;
      }
  }
}

// What a new character of the class can get before its first quest.
reach start_reach(int32_t style, int32_t cls) {
  reach r;
  r.style = style, r.cls = cls;
  for (int32_t t = 0; t < num_tile_definitions; t++)
    if (valid_item(tile_definitions[t].item)) r.items.insert(tile_definitions[t].item);
  for (const surface_object &o : surface_objects) {
    if (!(o.styles & 1 << style) || o.object_class >= num_object_definitions) continue;
    const object_definition_data &d = object_definitions[o.object_class];
    if (d.can_pickup && valid_item(d.pickup_item)) r.items.insert(d.pickup_item);
  }
  for (int32_t c : vendor_stock) r.items.insert(c);
  if (dungeon(style))
    for (int32_t c : vendor_stock_dungeon) r.items.insert(c);
  for (int32_t m = 0; m < num_monster_definitions; m++)
    if (monster_definitions[m].zone == 0 || monster_definitions[m].zone == 1)
      add_treasure(r, monster_definitions[m].treasure, 0);
  return r;
}

void unlock_start(reach &r, int32_t quest) {
  quest_group_unlock g[max_quest_unlocks];
  const int32_t n = quest_start_unlocks(quest, r.cls, r.style, g, max_quest_unlocks);
  for (int32_t i = 0; i < n; i++) r.groups.insert(g[i].group);
  close_over_recipes(r);
}

void finish(reach &r, int32_t quest) {
  quest_group_unlock g[max_quest_unlocks];
  const int32_t n = quest_reward_unlocks(quest, r.style, g, max_quest_unlocks);
  for (int32_t i = 0; i < n; i++) r.groups.insert(g[i].group);
  const quest_definition_data &q = quest_definitions[quest];
  if (valid_item(q.reward)) r.items.insert(q.reward);
  r.experience += q.experience;
  close_over_recipes(r);
}

std::string item_text(int32_t c) { return "item " + std::to_string(c); }

// What is missing for one objective bit of a quest; empty when it can be done.
std::string missing(const reach &r, int32_t quest, uint32_t bit) {
  // Crafting: any item class whose craft marks this bit for the class and style.
  std::vector<int32_t> crafts;
  for (int32_t c = 0; c < num_item_definitions; c++) {
    quest_objective_mark m[max_quest_marks];
    const int32_t n = quest_crafted_marks(r.cls, r.style, c, m, max_quest_marks);
    for (int32_t i = 0; i < n; i++)
      if (m[i].quest == quest && m[i].bit == bit) crafts.push_back(c);
  }
  std::string why;
  for (int32_t c : crafts) {
    if (r.items.count(c)) return "";
    why += (why.empty() ? "" : "; ") + item_text(c) + " has no recipe the player can craft by then";
  }
  for (const marker &m : markers) {
    if (m.quest != quest || m.bit != bit) continue;
    if (!(m.styles & 1 << r.style)) {
      why += (why.empty() ? "" : "; ") + std::string("not marked in this style");
      continue;
    }
    switch (m.how) {
      case way::start_pickup:
        if (quest_start_for_class(r.cls, r.style) != quest) return "not the class's start quest";
        [[fallthrough]];
      case way::pickup:
      case way::hotbar:
        if (r.items.count(m.what)) return "";
        return item_text(m.what) + " cannot be got";
      case way::place_object:
        if (station_there(r, m.what)) return "";
        return "no item the player can get places object " + std::to_string(m.what);
      case way::build:
        if (r.items.count(m.what) && item_definitions[m.what].is_blueprint) return "";
        return "blueprint " + item_text(m.what) + " cannot be got";
      case way::ancient: {
        const int32_t a = character_class_definitions[r.cls].ancient_1;
        if (valid_item(a) && item_definitions[a].is_ancient) return "";
        return "the class's first ancient item is not an ancient item";
      }
      case way::eat:
        for (int32_t c : r.items)
          if (item_definitions[c].is_consumable && item_definitions[c].feed > 0) return "";
        return "nothing to eat can be got";
      case way::meat: {
        for (int32_t c : {81, 481, 82, 482})
          if (r.items.count(c)) return "";
        return "no meat of classes 81, 481, 82, 482 can be got";
      }
      case way::plant: {
        bool seed = false, hoe = false;
        for (int32_t c : r.items) {
          seed |= item_class_is_seed(c) && item_definitions[c].slevel_req > 0 && item_definitions[c].object_class >= 0;
          hoe |= item_definitions[c].is_hoe != 0;
        }
        if (seed && hoe) return "";
        return seed ? "no hoe can be got" : "no seed can be got";
      }
      case way::socket:
        for (int32_t c : r.items)
          if (item_definitions[c].crystal_shape > 0) return "";
        return "no crystal can be got";
      case way::level_up:
        if (num_level_definitions > 0 && (uint64_t)r.experience >= level_definitions[0].exp_needed) return "";
        return "the quests before it give too little experience for a level";
      case way::deed:
        return "";
    }
  }
  return why.empty() ? "no game code marks it" : why;
}

// The chain of a class in a style as the quest rules build it: the class's start quest, then the
// table's next quests after the start-flow reordering.
std::vector<int32_t> chain_of(int32_t style, int32_t cls) {
  game_style = style;
  KVT_mod_start_flow_forget();
  KVT_mod_start_flow();
  std::vector<int32_t> chain;
  for (int32_t q = quest_start_for_class(cls, style); q >= 0 && q < num_quests && chain.size() < (size_t)num_quests;
       q = quest_definitions[q].next_quest)
    chain.push_back(q);
  return chain;
}

struct walk_result {
  std::vector<int32_t> chain;
  int32_t last_done = -1;  // the last quest of the chain shown doable
  std::vector<std::string> faults;
};

// Walks a chain; the homestone quest, which the start flow offers with the home-base quest,
// is walked beside it.
walk_result walk(int32_t style, int32_t cls) {
  walk_result w;
  w.chain = chain_of(style, cls);
  reach r = start_reach(style, cls);
  const int32_t home_base = dungeon(style) ? 30 : 5;
  const int32_t ancient_quest = dungeon(style) ? 29 : 17;
  auto check = [&](int32_t q) {
    const quest_definition_data &row = quest_definitions[q];
    bool ok = true;
    if (row.hidden)
      w.faults.push_back("quest " + std::to_string(q) + " is hidden: the list never shows it"), ok = false;
    for (int32_t k = 0; k < row.num_objectives && k < max_quest_objectives; k++) {
      const std::string why = missing(r, q, 1u << k);
      if (!why.empty()) {
        w.faults.push_back("quest " + std::to_string(q) + " objective bit " + std::to_string(1 << k) + ": " + why);
        ok = false;
      }
    }
    return ok;
  };
  bool blocked = false;
  for (int32_t q : w.chain) {
    // Offered: its start actions, the start flow's gifts.
    unlock_start(r, q);
    if (q == ancient_quest) r.items.insert(character_class_definitions[cls].ancient_1);
    if (q == home_base) {
      r.items.insert(114);
      close_over_recipes(r);
      unlock_start(r, 9);
      if (!check(9)) blocked = true;
      finish(r, 9);
    }
    if (!check(q)) blocked = true;
    if (blocked) break;
    w.last_done = q;
    finish(r, q);
  }
  return w;
}

class quest_reach_test : public built_pack_test {
 protected:
  void TearDown() override {
    KVT_mod_start_flow_forget();
    game_style = 0;
  }
};

TEST_F(quest_reach_test, every_start_chain_of_every_style_and_class_can_be_played_through) {
  ASSERT_EQ(num_quest_definitions, num_quests);
  std::ostringstream table;
  table << "style x class: last quest reachable (of the chain's last)\n";
  for (int32_t style = 0; style < num_styles; style++) {
    table << "  style " << style << ":";
    for (int32_t cls = 0; cls < num_start_classes; cls++) {
      SCOPED_TRACE("style " + std::to_string(style) + " class " + std::to_string(cls));
      const walk_result w = walk(style, cls);
      ASSERT_FALSE(w.chain.empty());
      table << " " << w.last_done << "/" << w.chain.back();
      for (const std::string &f : w.faults) ADD_FAILURE() << f;
      EXPECT_EQ(w.last_done, w.chain.back());
    }
    table << "\n";
  }
  std::printf("%s", table.str().c_str());
}

TEST_F(quest_reach_test, both_sets_reach_the_home_base_vile_the_instant_items_and_the_homestone) {
  for (int32_t style = 0; style < num_styles; style++)
    for (int32_t cls = 0; cls < num_start_classes; cls++) {
      SCOPED_TRACE("style " + std::to_string(style) + " class " + std::to_string(cls));
      const std::vector<int32_t> chain = chain_of(style, cls);
      const std::set<int32_t> in(chain.begin(), chain.end());
      const bool d = dungeon(style);
      EXPECT_TRUE(in.count(d ? 30 : 5)) << "home base";
      EXPECT_TRUE(in.count(8)) << "Commander Vile";
      EXPECT_TRUE(in.count(d ? 28 : 4)) << "instant items";
      EXPECT_TRUE(in.count(d ? 27 : 3)) << "the level-up quest";
      // The homestone quest comes with the home base under the new order: the start flow must be
      // in force for the pack's table.
      EXPECT_EQ(quest_definitions[8].reward, 175) << "the start flow's order is not in force";
    }
}

TEST_F(quest_reach_test, no_chain_holds_a_quest_with_an_objective_nothing_marks_in_its_style) {
  // The quests the pack once chained though nothing marks an objective of theirs in some style.
  for (int32_t style = 0; style < num_styles; style++)
    for (int32_t cls = 0; cls < num_start_classes; cls++) {
      const std::vector<int32_t> chain = chain_of(style, cls);
      for (int32_t q : {35, 37, 53}) EXPECT_EQ(std::count(chain.begin(), chain.end(), q), 0) << q;
      if (dungeon(style)) {
        for (int32_t q : {1, 6, 7, 17, 38, 39}) EXPECT_EQ(std::count(chain.begin(), chain.end(), q), 0) << q;
      }
    }
}

// Every recipe group some quest unlocks (when offered or when its reward is taken), in any style
// and for any class.
std::set<int32_t> groups_quests_unlock() {
  std::set<int32_t> groups;
  quest_group_unlock g[max_quest_unlocks];
  for (int32_t style = 0; style < num_styles; style++)
    for (int32_t q = 0; q < num_quests; q++) {
      for (int32_t cls = 0; cls < num_start_classes; cls++)
        for (int32_t i = 0, n = quest_start_unlocks(q, cls, style, g, max_quest_unlocks); i < n; i++)
          groups.insert(g[i].group);
      for (int32_t i = 0, n = quest_reward_unlocks(q, style, g, max_quest_unlocks); i < n; i++)
        groups.insert(g[i].group);
    }
  return groups;
}

TEST_F(quest_reach_test, every_item_a_quest_asks_to_craft_has_a_recipe_in_a_group_a_quest_unlocks) {
  // The first weapons, the workbench's tools, the garden plot, Vile's better weapons, the
  // crystals, the warm meals, the hunter's dishes, the pet and the builder's blueprint.
  const int32_t asked[] = {157, 420, 438, 464, 547, 561, 42,  45,  632, 158, 421, 439, 465, 548, 562, 119, 120,
                           121, 122, 75,  76,  82,  482, 522, 523, 524, 525, 613, 585, 277, 115, 116, 117, 118};
  const std::set<int32_t> unlocked = groups_quests_unlock();
  for (int32_t item : asked) {
    std::string groups;
    bool found = false;
    for (int32_t r = 0; r < num_recipe_definitions; r++) {
      if (recipe_definitions[r].final_item != item) continue;
      groups += " " + std::to_string(recipe_definitions[r].reveal_group);
      found |= unlocked.count(recipe_definitions[r].reveal_group) > 0;
    }
    EXPECT_TRUE(found) << "item " << item << ": recipes in groups" << groups;
  }
  // The sticks of every start quest: picked up from the surface's sticks, two of them in one slot.
  ASSERT_GT(num_object_definitions, 28);
  EXPECT_EQ(object_definitions[28].pickup_item, 85);
  EXPECT_TRUE(object_definitions[28].can_pickup);
  EXPECT_GE(item_definitions[85].stack_count, 2);
}

TEST_F(quest_reach_test, the_home_base_objects_and_the_homestone_are_placed_by_items_they_become_again) {
  ASSERT_GT(num_item_definitions, 114);
  EXPECT_EQ(item_definitions[114].object_class, 34);
  for (int32_t object_class : {5, 30, 32, 34}) {
    SCOPED_TRACE("object " + std::to_string(object_class));
    std::vector<int32_t> placers;
    for (int32_t c = 0; c < num_item_definitions; c++)
      if (places(c, object_class)) placers.push_back(c);
    ASSERT_FALSE(placers.empty());
    // Picked up, the object becomes the item that places it.
    const object_definition_data &o = object_definitions[object_class];
    EXPECT_TRUE(o.can_pickup);
    EXPECT_NE(std::find(placers.begin(), placers.end(), o.pickup_item), placers.end()) << o.pickup_item;
  }
}

}  // namespace
