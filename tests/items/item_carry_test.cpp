// Items a character carries, played through the game's own item, player, save and world code:
// identified items count in the wearer's stats, carried items travel in the character file and
// not in the world file, a new world keeps what the player dropped, vault items keep their
// crystals through an account load and a town-to-account move, a damaged item record stays in
// bounds, and an item places its world object.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ec_cursor.h"
#include "core/ec_fileio.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "environment/environment_defs.h"
#include "environment/g_objects.h"
#include "game/g_save_load.h"
#include "gfx/vro_view.h"
#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_save.h"
#include "items/g_items_socket.h"
#include "items/g_items_world.h"
#include "items/item_defs.h"
#include "menus/g_account.h"
#include "monsters/g_npcs.h"
#include "monsters/monster_defs.h"
#include "player/g_player_death.h"
#include "player/g_player_inventory.h"
#include "player/g_player_save.h"
#include "player/g_player_stats.h"
#include "player/player_fixture.h"
#include "support/pack_rows.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units_save.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_place.h"
#include "world/g_dungeon_select.h"
#include "world/g_rlg.h"
#include "world/world_defs.h"

namespace {

constexpr int32_t plain_class = 5;
constexpr int32_t object_item_class = 50;  // places object class 20
constexpr int32_t placed_object_class = 20;
constexpr int32_t armour_class = 116;   // armour item level 6, worn in slot 2, one socket
constexpr int32_t helm_class = 115;     // armour item level 6, worn in slot 1, one socket
constexpr int32_t ring_class = 205;     // 10 critical hit, 5 critical steal
constexpr int32_t crystal_class = 230;  // a crystal of the first family
constexpr int32_t first_potion_class = 176;
constexpr int32_t building_item_class = 277;  // the blueprint of building type 0 (NPC class 2)

struct CarriedItems : PlayerWorld {
  std::vector<item_definition_data> items = std::vector<item_definition_data>(1000);
  std::vector<monster_scaling_definition_data> scaling = std::vector<monster_scaling_definition_data>(100);
  unit *player = nullptr;

  void SetUp() override {
    PlayerWorld::SetUp();
    for (item_definition_data &r : items) {
      r.display_string = r.desc_string = -1;
      r.block_class = r.object_class = r.operate_class = -1;
      r.icon = 1;
    }
    items[helm_class].slot = 1;
    items[armour_class].slot = 2;
    for (int32_t c : {helm_class, armour_class}) items[c].slot_shape = 1;
    items[ring_class].slot = equipment_slot_ring;
    items[crystal_class].crystal_shape = 1;
    items[first_potion_class].potion_type = 1;
    items[first_potion_class].stack_count = 10;
    items[object_item_class].object_class = placed_object_class;
    item_definitions = items.data();
    num_item_definitions = (int32_t)items.size();
    for (int32_t i = 0; i < (int32_t)scaling.size(); i++) {
      scaling[i].level = i + 1;
      scaling[i].expected_plr_armor = 10 * (i + 1);
    }
    scaling_definitions = scaling.data();
    num_scaling_definitions = (int32_t)scaling.size();
    for (int32_t s = 1; s < num_equipment_slots; s++) equipment_slot_definitions[s].has_stats = 1;
    items_reset_lists();
    account_data_clear();
    ground(100, 110);
    player = make_player(2, 0, 1);
    ASSERT_NE(player, nullptr);
  }
  void TearDown() override {
    rlg_data.worlds[world_main].start_x = rlg_data.worlds[world_main].start_y = 0;
    items_reset_lists();
    item_definitions = nullptr;
    num_item_definitions = 0;
    scaling_definitions = nullptr;
    num_scaling_definitions = 0;
    PlayerWorld::TearDown();
  }

  static uint32_t make(int32_t item_class, int32_t level = 1) {
    const uint32_t id = item_new(world_main, item_class, level, 0, 1, 0);
    EXPECT_NE(id, invalid_id) << item_class;
    return id;
  }
  static unit *of(uint32_t id) { return unit_from_id(id); }
  static item_custom_data *icd(uint32_t id) { return item_get_custom_data(unit_from_id(id)); }
  // A live item of the class, or null.
  static unit *live_item_of_class(int32_t item_class) {
    for (int32_t i = 0; i < unit_hash_size; i++)
      if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_item &&
          unit_hash_table[i].unit_class == item_class)
        return &unit_hash_table[i];
    return nullptr;
  }
  static int32_t live_units_of_type(int32_t type) {
    int32_t n = 0;
    for (int32_t i = 0; i < unit_hash_size; i++)
      if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == type) n++;
    return n;
  }
  // Everything of the running game goes: the state another machine starts a load from.
  static void empty_the_game() {
    for (int32_t i = 0; i < unit_hash_size; i++)
      if (unit_slot_is_live(i) && unit_hash_table[i].unit_type == unit_type_player) player_unload(&unit_hash_table[i]);
    for (int32_t i = 0; i < unit_hash_size; i++)
      if (unit_slot_is_live(i)) unit_free(&unit_hash_table[i]);
    for (uint32_t w = 0; w < num_worlds; w++)
      for (int32_t y = 0; y < 130; y++)
        for (int32_t x = 0; x < irlg_width; x++) world_list[w].dungeon[y][x].unit_list = nullptr;
    items_reset_lists();
    clients_init();
    game_globals.client = nullptr;
  }
  // Drops an item at the player's feet as a death does: placed, then on the dropped-item list.
  static void drop(unit *p, uint32_t id) {
    ASSERT_TRUE(item_place_in_dungeon(id, &p->position, true));
    item_mark_player_dropped(p, id, -1);
  }
};

// ---- identified items count in the stats --------------------------------------------------------

TEST_F(CarriedItems, IdentifiedWornItemsAddTheirStats) {
  // Armour of item level 6 worn in slot 2 (share 0.414): floor(6 x 3000 / 50 x 0.414 + 0.5) = 149
  // hit points and floor(60 x 0.414 + 0.5) = 25 armour; ring 205: 10 critical hit, 5 critical steal.
  const uint32_t armour = make(armour_class), ring = make(ring_class);
  EXPECT_EQ(of(armour)->stats.hit_points, 149);
  EXPECT_EQ(of(armour)->stats.armor, 25);
  EXPECT_TRUE(item_id_is_identified(armour));
  pcd(player)->max_hit_points = 100;
  player->stats.hit_points = 50;
  ASSERT_TRUE(player_add_inventory_item(armour, true, false));
  ASSERT_TRUE(player_add_inventory_item(ring, true, false));
  EXPECT_EQ(pcd(player)->equipment[2], armour);
  EXPECT_EQ(pcd(player)->equipment[equipment_slot_ring], ring);
  EXPECT_EQ(pcd(player)->max_hit_points, 100 + 149);  // level 1 gives 100
  EXPECT_EQ(player->stats.armor, 25);
  EXPECT_EQ(player->stats.critical_hit, 10);
  EXPECT_EQ(player->stats.hit_points_crit_steal, 5);

  // A player at 50 of 100 who puts on +100 maximum hit points ends at 100 of 200.
  pcd(player)->equipment[2] = invalid_id;
  player_calculate_stats(player);
  player->stats.hit_points = 50;
  of(armour)->stats = unit_stats{};
  of(armour)->stats.hit_points = 100;
  pcd(player)->equipment[2] = armour;
  player_calculate_stats(player);
  EXPECT_EQ(pcd(player)->max_hit_points, 200);
  EXPECT_EQ(player->stats.hit_points, 100);
}

TEST_F(CarriedItems, AnUnidentifiedItemIsNotPutOnAndAddsNothingWorn) {
  const uint32_t ring = make(ring_class);
  icd(ring)->identified = 0;
  EXPECT_FALSE(item_id_is_identified(ring));
  EXPECT_FALSE(item_is_identified(of(ring)));
  ASSERT_TRUE(player_add_inventory_item(ring, true, false));
  EXPECT_EQ(pcd(player)->equipment[equipment_slot_ring], invalid_id);
  EXPECT_NE(player_find_inventory_index(player, ring), -1);
  pcd(player)->equipment[equipment_slot_ring] = ring;
  player_calculate_stats(player);
  EXPECT_EQ(player->stats.critical_hit, 0);

  // Ids that name no item are reported and answer false.
  const uint32_t npc = unit_new(unit_type_npc, 2, world_main)->id;
  for (uint32_t id : {invalid_id, npc}) {
    bool identified = true;
    EXPECT_NE(logged_asserts([&] { identified = item_id_is_identified(id); }), "") << id;
    EXPECT_FALSE(identified) << id;
  }
}

// ---- the pack's own ring rows ------------------------------------------------------------------

// The item rows of the built test pack (build/KVT.zdp) in place of the fixture's own table.
struct PackItems : CarriedItems {
  std::vector<item_definition_data> pack_rows;
  void SetUp() override {
    CarriedItems::SetUp();
    ASSERT_TRUE(pack_rows_load("xls\\items.zdt", &pack_rows));
    for (item_definition_data &r : pack_rows) r.display_string = r.desc_string = -1;  // no string table here
    item_definitions = pack_rows.data();
    num_item_definitions = (int32_t)pack_rows.size();
  }
  // The classes whose code name starts with the family's name.
  std::vector<int32_t> family(const char *name) const {
    std::vector<int32_t> classes;
    const size_t n = std::strlen(name);
    for (int32_t c = 0; c < (int32_t)pack_rows.size(); c++)
      if (std::strncmp(pack_rows[c].item_type, name, n) == 0) classes.push_back(c);
    return classes;
  }
};

TEST_F(PackItems, EveryRingIsWornInTheRingSlotAndALevelOnePickUpNeverFillsTheSecond) {
  const std::vector<int32_t> rings = family("ring_");
  // The twelve stat rings 205, 207 .. 227, the set rings 323, 328, 739, 744, 749, 754, 759, the
  // resistance rings 539, 542, 874 and the described rings 805, 807, 809, 811.
  ASSERT_EQ(rings.size(), 26u);
  for (int32_t c : rings) EXPECT_EQ(pack_rows[c].slot, equipment_slot_ring) << pack_rows[c].item_type;
  // Picked up one after the other at level 1: the first that the player may wear goes into the
  // ring slot, every other one into the bag; the second ring slot (locked below level 25) stays
  // empty whatever the ring.
  ASSERT_EQ(player->level, 1);
  int32_t worn = 0;
  for (int32_t c : rings) {
    const uint32_t ring = make(c);
    ASSERT_TRUE(player_add_inventory_item(ring, true, false)) << c;
    EXPECT_EQ(pcd(player)->equipment[6], invalid_id) << pack_rows[c].item_type;
    worn += pcd(player)->equipment[equipment_slot_ring] == ring ? 1 : 0;
  }
  EXPECT_EQ(worn, 1);
  EXPECT_NE(pcd(player)->equipment[equipment_slot_ring], invalid_id);
}

// ---- carried items travel with the character ----------------------------------------------------

struct CharacterFiles : CarriedItems {
  std::string previous, folder;
  void SetUp() override {
    CarriedItems::SetUp();
    char cwd[4096];
    previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
    char pattern[] = "/tmp/kvt_carry_XXXXXX";
    folder = mkdtemp(pattern);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    std::filesystem::create_directories("native_appdata/Mirrowdel Games/Cinderdeep");
    if (!game_file_memory) save_memory_allocate();
    game_save_number = 100;
    current_town_save_number = current_account_save_number = 100;
    for (bool &may : player_may_save) may = true;
    for (int32_t &slot : character_slot) slot = 0;
    game_globals.uses_shared_town = false;
    for (bool &flag : game_start_flags) flag = false;
    name(player, u"Brannoc");
  }
  void TearDown() override {
    (void)!chdir(previous.c_str());
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    CarriedItems::TearDown();
  }
  static void name(unit *p, const char16_t *text) {
    safestring_create(&p->name, text);
    pcd(p)->town_id = invalid_id;
    p->data_version = current_player_data_version;
  }
  static bool listed(const unit_save_list &list, uint32_t id) {
    for (int32_t i = 0; i < list.count; i++)
      if (list.ids[i] == id) return true;
    return false;
  }
};

TEST_F(CharacterFiles, ACharacterLoadedWithoutItsWorldHasEverythingItCarries) {
  // The first player: a ring worn, armour worn with a crystal in its socket, a hotbar item, a bag
  // item, a bank item and an item it dropped; besides, an item lying in the world.
  const uint32_t ring = make(ring_class), armour = make(armour_class), crystal = make(crystal_class);
  const int32_t crystal_made = of(crystal)->unit_class;
  uint32_t previous = 0;
  ASSERT_TRUE(item_do_crystal_placement(of(armour), crystal, &previous));
  ASSERT_TRUE(player_add_inventory_item(ring, true, false));
  ASSERT_TRUE(player_add_inventory_item(armour, true, false));
  std::vector<uint32_t> carried;
  for (int32_t i = 0; i < num_hotbar_slots; i++) {  // the free hotbar slots, then the first bag slot
    carried.push_back(make(plain_class));
    ASSERT_TRUE(player_add_inventory_item(carried.back(), false, false));
  }
  const int32_t bag_slot = player_find_inventory_index(player, carried.back());
  ASSERT_GE(bag_slot, num_hotbar_slots);
  const int32_t hotbar_slot = player_find_inventory_index(player, carried.front());
  ASSERT_LT(hotbar_slot, num_hotbar_slots);
  const uint32_t banked = make(helm_class);
  pcd(player)->bank[3] = banked;
  item_set_player_id(banked, player->id);
  const uint32_t dropped = make(ring_class);
  drop(player, dropped);
  const uint32_t lying = make(plain_class);
  const vector2d elsewhere{140.5f, 99.5f};
  ASSERT_TRUE(item_place_in_dungeon(lying, &elsewhere, false));
  // The second local player carries one item of its own.
  unit *second = make_player(3, 0, 1, 120.5f);
  ASSERT_NE(second, nullptr);
  name(second, u"Wren");
  const uint32_t seconds = make(plain_class);
  ASSERT_TRUE(player_add_inventory_item(seconds, false, false));
  select(player);

  units_set_save_lists(false);
  for (uint32_t id : {ring, armour, crystal, banked, dropped, carried.front(), carried.back()}) {
    EXPECT_TRUE(listed(unit_save_character_lists[0], id)) << id;
    EXPECT_FALSE(listed(unit_save_world_list, id)) << id;
  }
  EXPECT_TRUE(listed(unit_save_character_lists[1], seconds));
  EXPECT_FALSE(listed(unit_save_character_lists[0], seconds));
  EXPECT_TRUE(listed(unit_save_world_list, lying));
  EXPECT_FALSE(listed(unit_save_character_lists[0], lying));
  // Each character file is written with its own player current, as the game's save does.
  select(second);
  ASSERT_TRUE(game_save_player(1, 1, 0));
  select(player);
  ASSERT_TRUE(game_save_player(0, 0, 0));

  // Another machine: no world file, nothing in memory.
  empty_the_game();
  client_data *first = game_load_player(0, true);
  ASSERT_NE(first, nullptr);
  unit *p = unit_from_id(first->player_id);
  ASSERT_NE(p, nullptr);
  const pcd_data *r = pcd(p);
  auto class_at = [](uint32_t id) { return id == invalid_id || !unit_from_id(id) ? -1 : unit_from_id(id)->unit_class; };
  EXPECT_EQ(class_at(r->equipment[equipment_slot_ring]), ring_class);
  EXPECT_EQ(class_at(r->equipment[2]), armour_class);
  EXPECT_EQ(class_at(r->inventory[hotbar_slot]), plain_class);
  EXPECT_EQ(class_at(r->inventory[bag_slot]), plain_class);
  EXPECT_EQ(class_at(r->bank[3]), helm_class);
  const uint32_t socketed = icd(r->equipment[2])->crystal_ids[0];
  EXPECT_EQ(class_at(socketed), crystal_made);
  EXPECT_EQ(icd(socketed)->player_id, p->id);
  ASSERT_NE(r->dropped_item_list, invalid_id);
  EXPECT_EQ(class_at(r->dropped_item_list), ring_class);
  EXPECT_TRUE(icd(r->dropped_item_list)->in_world);
  EXPECT_EQ(live_units_of_type(unit_type_item), 11);  // 2 worn, a crystal, 6 in the bag, banked, dropped

  // The second player's file loads beside it with its own item and nothing of the first.
  client_data *other = game_load_player(1, false);
  ASSERT_NE(other, nullptr);
  unit *q = unit_from_id(other->player_id);
  EXPECT_EQ(std::u16string(q->name.text), u"Wren");
  int32_t held = 0;
  for (uint32_t id : pcd(q)->inventory)
    if (id != invalid_id) {
      held++;
      EXPECT_EQ(class_at(id), plain_class);
    }
  EXPECT_EQ(held, 1);
  EXPECT_EQ(live_units_of_type(unit_type_item), 12);
}

TEST_F(CharacterFiles, TheAccountScreenSendsCarriedItemsToTheFirstCharacter) {
  ASSERT_NE(make_player(3, 0, 1, 120.5f), nullptr);  // the second local player, made current
  const uint32_t seconds = make(plain_class);
  ASSERT_TRUE(player_add_inventory_item(seconds, false, false));
  game_start_flags[4] = true;
  units_set_save_lists(false);
  game_start_flags[4] = false;
  EXPECT_TRUE(listed(unit_save_character_lists[0], seconds));
  EXPECT_FALSE(listed(unit_save_character_lists[1], seconds));
}

// ---- a new world ---------------------------------------------------------------------------------

TEST_F(CarriedItems, ANewWorldKeepsTheDroppedItemsAtThePlayerAndDeletesTheRest) {
  rlg_data.worlds[world_main].start_x = 200;
  rlg_data.worlds[world_main].start_y = 90;
  const uint32_t bagged = make(plain_class);
  ASSERT_TRUE(player_add_inventory_item(bagged, false, false));
  const uint32_t lying = make(plain_class);
  const vector2d there{140.5f, 99.5f};
  ASSERT_TRUE(item_place_in_dungeon(lying, &there, false));
  // Dropped in the badlands, far from the start.
  const uint32_t dropped = make(ring_class);
  const vector2d badlands_spot{30.5f, 20.5f};
  item_change_worlds(dropped, world_badlands);
  ASSERT_TRUE(item_place_in_dungeon(dropped, &badlands_spot, true));
  item_mark_player_dropped(player, dropped, -1);
  icd(dropped)->on_ground_count = 400;
  icd(dropped)->bounces = 5;
  icd(dropped)->spawn_life = 0;

  int draws = 0;
  logged_asserts([&] { draws = draws_of([] { units_new_world_version(); }); });
  EXPECT_EQ(draws, 2);  // direction and speed of the one hop
  EXPECT_EQ(player->world_id, (uint32_t)world_main);
  EXPECT_FLOAT_EQ(player->position.x, 200.5f);
  EXPECT_EQ(unit_from_id(lying), nullptr);
  ASSERT_NE(unit_from_id(bagged), nullptr);
  EXPECT_GE(player_find_inventory_index(player, bagged), 0);
  EXPECT_FALSE(icd(bagged)->in_world);
  unit *hop = unit_from_id(dropped);
  ASSERT_NE(hop, nullptr);
  EXPECT_EQ(hop->world_id, (uint32_t)world_main);
  EXPECT_EQ(hop->position.x, player->position.x);
  EXPECT_EQ(hop->position.y, player->position.y);
  EXPECT_EQ(icd(dropped)->on_ground_count, 0);
  EXPECT_EQ(icd(dropped)->bounces, 0);
  EXPECT_EQ(icd(dropped)->spawn_life, 30);
  EXPECT_TRUE(hop->flags & unit_flag_airborne);
  EXPECT_FLOAT_EQ(hop->facing.y, -0.2f);
  EXPECT_TRUE(hop->forces.x == 1.0f || hop->forces.x == -1.0f);
  EXPECT_GE(hop->facing.x, 0.01f);
  EXPECT_LT(hop->facing.x, 0.05f);
  // On the tile list of its new place, in no other.
  const dungeon_location &at = world_list[world_main].dungeon[(int32_t)hop->position.y][(int32_t)hop->position.x];
  bool linked = false;
  for (unit *u = at.unit_list; u; u = u->dungeon_next) linked = linked || u == hop;
  EXPECT_TRUE(linked);
  EXPECT_EQ(world_list[world_badlands].dungeon[20][30].unit_list, nullptr);
}

TEST_F(CarriedItems, ADroppedItemOfUnitIdZeroStaysOnTheDroppedList) {
  // Unit id 0 is an ordinary id (slot 0, free once its first unit went): the player moves out of it.
  if (player->id == 0) {
    ASSERT_NE(unit_new(unit_type_ambient, 0, world_main), nullptr);
    player_unload(player);
    player = make_player(2, 0, 1);
    ASSERT_NE(player, nullptr);
  }
  if (unit_slot_is_live(0)) unit_free(&unit_hash_table[0]);
  unit_search_cursor = 0;
  const uint32_t zero = make(plain_class);
  ASSERT_EQ(zero, 0u);
  const uint32_t later = make(plain_class);
  const vector2d far_off{30.5f, 99.5f};
  for (uint32_t id : {zero, later}) {
    ASSERT_TRUE(item_place_in_dungeon(id, &far_off, false));
    item_mark_player_dropped(player, id, -1);
  }
  // The list: later, then id 0.
  EXPECT_EQ(player_get_dropped_item_head(player), later);
  EXPECT_EQ(item_get_dropped_next(later), 0u);
  EXPECT_EQ(player_get_num_dropped(player), 2);
  player_remove_dropped_item(later);
  EXPECT_EQ(player_get_dropped_item_head(player), 0u);
  EXPECT_EQ(player_get_num_dropped(player), 1);
  player_remove_dropped_item(zero);
  EXPECT_EQ(player_get_dropped_item_head(player), invalid_id);
  EXPECT_EQ(player_get_num_dropped(player), 0);
}

TEST_F(CarriedItems, ADroppedItemOutOfTheWorldIsReportedAndStays) {
  const uint32_t dropped = make(ring_class);
  item_mark_player_dropped(player, dropped, -1);
  const std::string log = logged_asserts([&] { item_new_world(of(dropped), &player->position); });
  EXPECT_NE(log.find("icd->in_world"), std::string::npos);
  EXPECT_FALSE(icd(dropped)->in_world);
  EXPECT_FALSE(of(dropped)->flags & unit_flag_delete);
}

TEST_F(CarriedItems, BuildingsGiveTheirBlueprintBackOnANewWorld) {
  struct class_case {
    int32_t blueprint_class, expected;
    const char *report;
  } cases[] = {
      {457, first_potion_class, nullptr},  // the health potion of item level 1
      {458, -1, "depth >= 0"},
      {-1, -1, nullptr},
      {building_item_class, building_item_class, nullptr},
  };
  for (const class_case &c : cases) {
    int32_t got = 0;
    const std::string log = logged_asserts([&] { got = units_new_world_building_item_class(c.blueprint_class); });
    EXPECT_EQ(got, c.expected) << c.blueprint_class;
    if (c.report) {
      EXPECT_NE(log.find(c.report), std::string::npos) << c.blueprint_class;
    } else {
      EXPECT_EQ(log, "") << c.blueprint_class;
    }
  }
  // A building NPC of a new world version leaves its blueprint at the player's feet.
  rlg_data.worlds[world_main].start_x = 200;
  rlg_data.worlds[world_main].start_y = 90;
  unit *keeper = unit_new(unit_type_npc, 2, world_main);
  ASSERT_NE(keeper, nullptr);
  ASSERT_EQ(npc_get_building_type(keeper), 0);
  logged_asserts([] { units_new_world_version(); });
  unit *blueprint = live_item_of_class(building_item_class);
  ASSERT_NE(blueprint, nullptr);
  EXPECT_TRUE(item_get_custom_data(blueprint)->in_world);
  EXPECT_EQ(blueprint->position.x, player->position.x);
}

// ---- vault items keep their crystals -------------------------------------------------------------

struct VaultFiles : CharacterFiles {
  // Armour in vault slot 3 with a crystal in its socket, made after a few other items so that
  // their ids change on the way back.
  uint32_t armour = invalid_id, crystal = invalid_id;
  void make_vault_item() {
    for (int32_t i = 0; i < 5; i++) make(plain_class);
    armour = make(armour_class);
    crystal = make(crystal_class);
    uint32_t previous = 0;
    ASSERT_TRUE(item_do_crystal_placement(of(armour), crystal, &previous));
    account_vault_set_id(3, armour);
    ASSERT_TRUE(item_is_in_vault(crystal));
  }
  // The vault item of slot 3 and the crystal id in its socket; both must be live items.
  static void expect_socket_names_the_crystal(int32_t crystal_made) {
    const uint32_t held = account_vault_get_id(3);
    ASSERT_NE(held, invalid_id);
    ASSERT_NE(unit_from_id(held), nullptr);
    EXPECT_EQ(unit_from_id(held)->unit_class, armour_class);
    unit *loaded_crystal = live_item_of_class(crystal_made);
    ASSERT_NE(loaded_crystal, nullptr);
    EXPECT_EQ(icd(held)->crystal_ids[0], loaded_crystal->id);
    EXPECT_TRUE(item_is_in_vault(loaded_crystal->id));
  }
};

TEST_F(VaultFiles, ASocketedVaultItemNamesItsCrystalAfterEveryAccountLoad) {
  make_vault_item();
  const int32_t crystal_made = of(crystal)->unit_class;
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_account(0));
  empty_the_game();
  ASSERT_TRUE(game_load_account());
  ASSERT_NE(account_vault_get_id(3), armour);  // the ids did change
  expect_socket_names_the_crystal(crystal_made);
  // Saved and loaded again, the socket still names the crystal.
  units_set_save_lists(false);
  ASSERT_TRUE(game_save_account(0));
  items_reset_lists();
  ASSERT_TRUE(game_load_account());
  expect_socket_names_the_crystal(crystal_made);
}

// Damaged account files: the vault armour's socket names the armour itself, or its crystal names
// the armour back (a crystal given a socket of its own). The load drops such a socket and the
// vault mark's walk stays bounded; before, either file overflowed the stack.
TEST_F(VaultFiles, AVaultItemHoldingItselfOrItsHolderLoadsWithoutTheLoop) {
  struct loop_case {
    const char *what;
    bool through_crystal;  // armour -> crystal -> armour, else armour -> armour
  };
  const loop_case cases[] = {{"holds itself", false}, {"its crystal holds it", true}};
  for (const loop_case &c : cases) {
    SCOPED_TRACE(c.what);
    make_vault_item();
    const int32_t crystal_made = of(crystal)->unit_class;
    if (c.through_crystal) {
      icd(crystal)->slot_shape = 1;
      icd(crystal)->num_crystal_slots = 1;
      icd(crystal)->crystal_ids[0] = armour;
    } else {
      icd(armour)->num_crystal_slots = 2;
      icd(armour)->crystal_ids[1] = armour;
    }
    units_set_save_lists(false);
    ASSERT_TRUE(game_save_account(0));
    empty_the_game();
    bool loaded = false;
    const std::string log = logged_asserts([&] { loaded = game_load_account(); });
    ASSERT_TRUE(loaded);
    EXPECT_NE(log.find("socket names a crystal"), std::string::npos) << log;
    expect_socket_names_the_crystal(crystal_made);
    const uint32_t held = account_vault_get_id(3);
    EXPECT_EQ(icd(held)->crystal_ids[1], invalid_id);
    EXPECT_EQ(icd(icd(held)->crystal_ids[0])->crystal_ids[0], invalid_id);
    // Taken out of the vault and put back, every mark follows without a loop.
    account_vault_set_id(3, invalid_id);
    EXPECT_FALSE(item_is_in_vault(held));
    account_vault_set_id(3, held);
    EXPECT_TRUE(item_is_in_vault(icd(held)->crystal_ids[0]));
    account_vault_set_id(3, invalid_id);
    empty_the_game();
    account_data_clear();
  }
}

// Ids already in memory that loop (as the vault marks meet them before any load check) are
// walked once each: the mark's recursion is bounded.
TEST_F(CarriedItems, TheVaultMarkOfLoopingCrystalsIsBounded) {
  const uint32_t first = make(crystal_class), second = make(crystal_class);
  for (uint32_t id : {first, second}) {
    icd(id)->slot_shape = 1;
    icd(id)->num_crystal_slots = 2;
  }
  icd(first)->crystal_ids[0] = second;
  icd(first)->crystal_ids[1] = first;
  icd(second)->crystal_ids[0] = first;
  std::string log = logged_asserts([&] { item_mark_vault(first); });
  EXPECT_NE(log.find("crystal chain"), std::string::npos);
  EXPECT_TRUE(item_is_in_vault(first));
  EXPECT_TRUE(item_is_in_vault(second));
  log = logged_asserts([&] { item_remove_vault(second); });
  EXPECT_NE(log.find("crystal chain"), std::string::npos);
  EXPECT_FALSE(item_is_in_vault(first));
  EXPECT_FALSE(item_is_in_vault(second));
  EXPECT_EQ(icd(first)->player_id, player->id);
  // A chain without a loop is followed four deep (an item, its crystals, two more levels) and no
  // further.
  uint32_t chain[5];
  for (uint32_t &id : chain) {
    id = make(crystal_class);
    icd(id)->slot_shape = 1;
    icd(id)->num_crystal_slots = 1;
  }
  for (int32_t i = 0; i < 4; i++) icd(chain[i])->crystal_ids[0] = chain[i + 1];
  log = logged_asserts([&] { item_mark_vault(chain[0]); });
  EXPECT_NE(log.find("crystal chain"), std::string::npos);
  for (int32_t i = 0; i < 5; i++) EXPECT_EQ(item_is_in_vault(chain[i]), i < 4) << i;
}

// Tile rows the town blocks may hold (the loaders check every tile id against the table).
tile_definition_data town_tiles[num_rlg_tiles];

TEST_F(VaultFiles, ATownTurnedIntoTheAccountKeepsTheCrystalOfItsVaultItem) {
  tile_definition_data *kept_tiles = tile_definitions;
  const int32_t kept_num_tiles = num_tile_definitions;
  for (tile_definition_data &t : town_tiles) t.hp = 10;
  tile_definitions = town_tiles;
  num_tile_definitions = num_rlg_tiles;
  current_town_id = 4242;
  make_vault_item();
  const int32_t crystal_made = of(crystal)->unit_class;
  // A town file of the older form: its units hold the vault item and its crystal, and its header
  // names the vault item in the first of its 24 vault slots.
  unit_save_town_list.count = unit_save_town_list.size = 0;
  for (uint32_t id : {armour, crystal}) {
    unit_save_town_list.ids[unit_save_town_list.count++] = id;
    unit_save_town_list.size += unit_get_save_size(of(id));
  }
  ASSERT_TRUE(game_save_town(0));
  const std::string town_path = "native_appdata/Mirrowdel Games/Cinderdeep/town.sav";
  {
    FILE *f = fopen(town_path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    uint32_t vault[24];
    for (uint32_t &id : vault) id = invalid_id;
    vault[0] = armour;
    const uint32_t version = 2;  // only towns of versions 1 and 2 hold a vault
    ASSERT_EQ(fseek(f, (long)offsetof(town_save_header, version), SEEK_SET), 0);
    ASSERT_EQ(fwrite(&version, sizeof version, 1, f), 1u);
    ASSERT_EQ(fseek(f, (long)offsetof(town_save_header, old_vault), SEEK_SET), 0);
    ASSERT_EQ(fwrite(vault, sizeof vault, 1, f), 1u);
    fclose(f);
  }
  empty_the_game();
  account_vault_force_id(3, invalid_id);
  ASSERT_TRUE(game_convert_town_to_account());
  const uint32_t held = account_vault_get_id(0);
  ASSERT_NE(held, invalid_id);
  ASSERT_NE(unit_from_id(held), nullptr);
  unit *loaded_crystal = live_item_of_class(crystal_made);
  ASSERT_NE(loaded_crystal, nullptr);
  EXPECT_EQ(icd(held)->crystal_ids[0], loaded_crystal->id);
  // The account written from it reads back with the same pairing.
  empty_the_game();
  ASSERT_TRUE(game_load_account());
  const uint32_t again = account_vault_get_id(0);
  ASSERT_NE(again, invalid_id);
  EXPECT_EQ(icd(again)->crystal_ids[0], live_item_of_class(crystal_made)->id);
  tile_definitions = kept_tiles;
  num_tile_definitions = kept_num_tiles;
}

// ---- damaged item records ------------------------------------------------------------------------

// A crafted character of player data version 78 wearing two socketed pieces: the helm holds a
// unique crystal, and the armour's record claims 0x7FFFFFFF sockets. The load brings the count
// back to 4, and the step-78 check of unique crystals reads only the four real sockets.
TEST_F(CarriedItems, AnOldCharacterWithAHugeSocketCountLoadsWithinTheRecord) {
  const uint32_t helm = make(helm_class), armour = make(armour_class), crystal = make(crystal_class);
  uint32_t previous = 0;
  ASSERT_TRUE(item_do_crystal_placement(of(helm), crystal, &previous));
  icd(crystal)->unique_crystal_type = 3;
  icd(armour)->num_crystal_slots = 0x7FFFFFFF;
  pcd(player)->equipment[1] = helm;
  pcd(player)->equipment[2] = armour;
  pcd(player)->difficulty = 4;  // no props to scatter on the way up
  player->data_version = 78;
  std::vector<uint8_t> file(1 << 16);
  uint32_t pos = unit_save(player, file.data());
  for (const savefile_table_entry *e = savefile_table; e->type != savefile_type_end; e++)
    if (e->version_added <= 78) pos += savefile_save(e, file.data() + pos, player->custom_data);
  for (uint32_t id : {helm, armour, crystal})
    pos += unit_save_parts(file.data() + pos, (uint32_t)file.size() - pos, of(id));
  file.resize(pos);

  empty_the_game();
  client_data *c = nullptr;
  const std::string log = logged_asserts([&] { c = units_player_load(file.data(), (uint32_t)file.size(), 4, true); });
  EXPECT_NE(log.find("num_crystal_slots <= max_crystal_slots"), std::string::npos);
  ASSERT_NE(c, nullptr);
  unit *p = unit_from_id(c->player_id);
  EXPECT_EQ(p->data_version, current_player_data_version);
  int32_t n = 0;
  EXPECT_NE(item_get_full_crystal_slot_info(pcd(p)->equipment[2], &n), nullptr);
  EXPECT_EQ(n, max_crystal_slots);
  // The helm keeps its crystal: no other worn socket holds one of its kind.
  const uint32_t kept = icd(pcd(p)->equipment[1])->crystal_ids[0];
  ASSERT_NE(kept, invalid_id);
  EXPECT_EQ(item_get_crystal_unique_type(kept), 3u);
}

TEST_F(CarriedItems, LoadedCountsAreBroughtIntoRange) {
  struct count_case {
    const char *what;
    int32_t sockets, stack, max_stack;
    int32_t want_sockets, want_stack, want_max;
    const char *report;
  } cases[] = {
      {"in range", 2, 7, 10, 2, 7, 10, nullptr},
      {"sockets past four", 5, 1, 1, 4, 1, 1, "num_crystal_slots <= max_crystal_slots"},
      {"negative sockets", -3, 1, 1, 0, 1, 1, "num_crystal_slots <= max_crystal_slots"},
      {"negative stack", 1, -8, 10, 1, 0, 10, "stack_count >= 0"},
      {"negative stack limit", 1, 3, -1, 1, 3, 0, "max_stack >= 0"},
  };
  for (const count_case &k : cases) {
    SCOPED_TRACE(k.what);
    item_custom_data record = *icd(make(armour_class));
    record.num_crystal_slots = k.sockets;
    record.stack_count = k.stack;
    record.max_stack = k.max_stack;
    unit *loaded = unit_new(unit_type_item, armour_class, world_main);
    ASSERT_NE(loaded, nullptr);
    loaded->data_version = item_record_version;
    int32_t size = 0;
    bool ok = false;
    const std::string log = logged_asserts([&] { ok = item_load((const uint8_t *)&record, loaded, &size); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(size, item_save_size);
    const item_custom_data *got = item_get_custom_data(loaded);
    EXPECT_EQ(got->num_crystal_slots, k.want_sockets);
    EXPECT_EQ(got->stack_count, k.want_stack);
    EXPECT_EQ(got->max_stack, k.want_max);
    if (k.report) {
      EXPECT_NE(log.find(k.report), std::string::npos);
    } else {
      EXPECT_EQ(log, "");
    }
  }
}

// ---- placing the object of an item ----------------------------------------------------------------

struct ObjectPlacing : CarriedItems {
  std::vector<object_definition_data> objects = std::vector<object_definition_data>(num_object_types);
  void SetUp() override {
    CarriedItems::SetUp();
    for (object_definition_data &r : objects) {
      r = object_definition_data{};
      r.place_ground = 1;
      r.world_width = r.world_height = 1.0f;
      r.hit_points = 10;
      r.interact_item = r.replace = r.pickup_item = r.season_item = r.new_world_item = -1;
    }
    object_definitions = objects.data();
    num_object_definitions = (int32_t)objects.size();
    object_active_list = object_inactive_list = object_delete_list = nullptr;
    num_active_objects = num_inactive_objects = num_objects = 0;
    place_object_id[0] = invalid_id;
    place_selection.ok[0] = false;
    // The view looks at tile (105, 99), with the cursor in its centre.
    screen_size = ivector2d{1280, 720};
    num_views = 1;
    vro_view_init();
    client_view_data &cv = client_views[0];
    cv.eye = vector3d{105.5f, 99.5f, -30.0f};
    cv.look_at = vector3d{105.5f, 99.5f, 0.0f};
    vector3d up{0.0f, -1.0f, 0.0f};
    matrix_lookat_lh(&cv.view, &cv.eye, &cv.look_at, &up);
    matrix_perspective_fov_lh(&cv.projection, vro_view_fov, 1280, 720, vro_view_near, vro_view_far);
    cursor_positions[0] = ivector2d{640, 360};
  }
  void TearDown() override {
    object_active_list = object_inactive_list = object_delete_list = nullptr;
    num_active_objects = num_inactive_objects = num_objects = 0;
    object_definitions = nullptr;
    num_object_definitions = 0;
    CarriedItems::TearDown();
  }
};

TEST_F(ObjectPlacing, AnItemFromTheHotbarPlacesItsObject) {
  const uint32_t item = make(object_item_class);
  EXPECT_EQ(item_get_object_class(item), placed_object_class);
  ASSERT_TRUE(player_add_inventory_item(item, false, false));
  const int32_t slot = player_find_inventory_index(player, item);
  ASSERT_GE(slot, 0);
  ASSERT_LT(slot, num_hotbar_slots);
  player_set_hotbar_selection(slot, true);
  ASSERT_EQ(pcd(player)->hotbar_selection, (uint32_t)slot);

  dungeon_object_select_place(player->id, item, false);
  ASSERT_NE(place_object_id[0], invalid_id);
  unit *object = unit_from_id(place_object_id[0]);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->unit_class, placed_object_class);
  EXPECT_EQ(object_place_selection[0].x, 105);
  EXPECT_EQ(object_place_selection[0].y, 99);
  ASSERT_TRUE(place_selection.ok[0]);
  dungeon_object_place_selected(player->id);
  EXPECT_EQ(place_object_id[0], invalid_id);
  EXPECT_EQ(object->position.x, 105.5f);
  EXPECT_EQ(world_list[world_main].dungeon[99][105].unit_list, object);
  EXPECT_EQ(pcd(player)->inventory[slot], invalid_id);  // the item is used up
  const unit *used = unit_from_id(item);
  EXPECT_TRUE(!used || (used->flags & unit_flag_delete));
}

TEST_F(ObjectPlacing, AnItemWithoutAnObjectPlacesNothing) {
  const uint32_t plain = make(plain_class);
  for (uint32_t id : {plain, invalid_id}) {
    int32_t got = 0;
    EXPECT_NE(logged_asserts([&] { got = item_get_object_class(id); }), "") << id;
    EXPECT_EQ(got, -1) << id;
  }
  logged_asserts([&] { dungeon_object_select_place(player->id, plain, false); });
  EXPECT_EQ(place_object_id[0], invalid_id);
  EXPECT_EQ(num_objects, 0);
}

}  // namespace
