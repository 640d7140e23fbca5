// Item save records: the 364 bytes byte for byte, a round trip, the upgrade chain and the
// refusals of a record that cannot be read safely.
#include <cstring>
#include <string>

#include "items/g_items.h"
#include "items/g_items_create.h"
#include "items/g_items_save.h"
#include "items/g_items_world.h"
#include "items/item_fixture.h"
#include "support/assert_log.h"
#include "units/g_game_globals.h"

namespace {

using ItemSave = ItemWorld;

// A fresh item unit of a class with the header fields a unit loader would have read.
unit *loaded_unit(int32_t item_class, int32_t version, int32_t rank = 0) {
  // item_load fills only the item's own data from the buffer. Version, rank, position and flags
  // belong to the unit header, so a test has to set them before the load that reads them.
  unit *u = unit_new(unit_type_item, item_class, world_main);
  u->data_version = version;
  u->stats.rank = rank;
  return u;
}

TEST_F(ItemSave, RecordIsSavedByteForByteAndLoadsBack) {
  const uint32_t id = item_new(world_main, 31, 40, 0, 1, 0);
  item_custom_data *icd = record(id);
  // Marks bytes that carry no meaning, so a save that copied field by field and skipped them would
  // fail the comparison.
  icd->reserved_3 = 0x5A;  // padding travels as it lies in memory
  icd->reserved_97[1] = 0x33;
  icd->cost = 1234;
  uint8_t buffer[400];
  // The buffer is larger than the record and filled with a known byte, so a write past byte 363
  // would show at index 364.
  std::memset(buffer, 0xEE, sizeof buffer);
  ASSERT_EQ(item_save(buffer, unit_of(id)), 364);
  EXPECT_EQ(std::memcmp(buffer, icd, 364), 0);
  EXPECT_EQ(buffer[364], 0xEE);  // nothing past the record
  EXPECT_EQ(buffer[3], 0x5A);
  EXPECT_EQ(buffer[284], 0xFF);  // player_id invalid_id, little-endian
  // Version 22 is the current one, so no upgrade step changes the data and the loaded record can
  // be compared byte for byte.
  unit *copy = loaded_unit(31, 22);
  int32_t size = 0;
  ASSERT_TRUE(item_load(buffer, copy, &size));
  EXPECT_EQ(size, 364);
  EXPECT_EQ(std::memcmp(item_get_custom_data(copy), buffer, 364), 0);
  // The source item and its copy both count as inactive, since neither lies in the world.
  EXPECT_EQ(num_inactive_items, 2);
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(item_save(nullptr, unit_of(id)), 0); }), "");
}

TEST_F(ItemSave, AnItemInAWorldIsRelinkedAndOneFlaggedForDeletionDeletedAgain) {
  const uint32_t id = item_new(world_main, 31, 40, 0, 1, 0);
  const vector2d at{120.5f, floor_row - 0.01f};
  item_place_in_dungeon(id, &at, false);
  uint8_t buffer[364];
  item_save(buffer, unit_of(id));
  unit *copy = loaded_unit(31, 22);
  // The saved record says that the item is in the world, but the place comes from the unit, so it
  // must be set before loading.
  copy->position = at;
  int32_t size = 0;
  ASSERT_TRUE(item_load(buffer, copy, &size));
  EXPECT_TRUE(copy->flags & unit_flag_active_list);
  unit *gone = loaded_unit(31, 22);
  gone->position = at;
  // Set before the load: the item is linked like any other and then deleted again, so it ends at
  // the head of the delete list and the active count stays at 2.
  gone->flags |= unit_flag_delete;
  ASSERT_TRUE(item_load(buffer, gone, &size));
  EXPECT_EQ(item_delete_list, gone);
  EXPECT_TRUE(gone->flags & unit_flag_delete);
  EXPECT_EQ(num_active_items, 2);  // the placed item and the first copy
}

TEST_F(ItemSave, ARankOutsideZeroToEightRefusesTheRecord) {
  uint8_t buffer[364];
  item_save(buffer, unit_of(item_new(world_main, 600, 10, 0, 1, 0)));
  int32_t size = 0;
  EXPECT_TRUE(item_load(buffer, loaded_unit(600, 22, 8), &size));
  // Rank 8 is the last one accepted. The log is searched for the condition's text, so a refusal
  // for some other reason would not pass.
  for (int32_t rank : {9, -1, 1 << 30}) {
    const std::string log = logged_asserts([&] { EXPECT_FALSE(item_load(buffer, loaded_unit(600, 22, rank), &size)); });
    EXPECT_NE(log.find("rank <= max_saved_rank"), std::string::npos) << rank;
  }
  unit *ancient = loaded_unit(600, 22, 7);
  // An index for 5 entries runs from 0 to 4, so rank 7 is reported and held at 4, while rank 3 is
  // returned unchanged.
  EXPECT_NE(logged_asserts([&] { EXPECT_EQ(item_ancient_rank_index(ancient, 5), 4); }), "");
  ancient->stats.rank = 3;
  EXPECT_EQ(item_ancient_rank_index(ancient, 5), 3);
}

TEST_F(ItemSave, AnOlderEmptyLinkOfZeroBecomesInvalid) {
  const uint32_t id = item_new(world_main, 31, 40, 0, 1, 0);
  record(id)->item_flags |= item_flag_player_dropped;
  record(id)->next_dropped = 0;
  uint8_t buffer[364];
  item_save(buffer, unit_of(id));
  int32_t size = 0;
  // Both loads read the same bytes and differ only in the version. At 21 a link of 0 means none
  // and becomes invalid_id; at 22 it names unit 0 and must be kept.
  unit *old = loaded_unit(31, 21);
  ASSERT_TRUE(item_load(buffer, old, &size));
  EXPECT_EQ(item_get_custom_data(old)->next_dropped, invalid_id);
  unit *current = loaded_unit(31, 22);
  ASSERT_TRUE(item_load(buffer, current, &size));
  EXPECT_EQ(item_get_custom_data(current)->next_dropped, 0u);  // unit 0 on a current list
}

TEST_F(ItemSave, VersionOneReachesTheCurrentVersionInOneCall) {
  unit *u = loaded_unit(194, 1);
  item_custom_data *icd = item_get_custom_data(u);
  icd->total_slevel = 77;
  icd->crystal_id = 42;
  icd->slot_shape = 2;
  icd->max_stack = 20;
  u->stats.attribute_flags = 0x10000;
  u->stats.min_plus = 9;
  u->stats.max_plus = 1;
  // The upgrade turns this bit into an armour penetration value. With level 0 and a draw of 99
  // that is 49 / 10, cut to 4, plus 10, so 14. Neither this bit nor 0x10000 is left at the end,
  // only 0x80000000.
  u->stats.attribute_flags |= 0x800;  // armour penetration from one draw at version 5
  u->level = 0;
  script({99});
  check_upgrade_item(u);
  EXPECT_EQ(u->data_version, 22);
  EXPECT_EQ(services.draws, 1);
  EXPECT_EQ(icd->total_slevel, 0u);
  EXPECT_EQ(u->stats.attribute_flags, 0x80000000u);
  EXPECT_EQ(u->stats.armor_penetration, (0 + 99 - 50) / 10 + 10);
  EXPECT_EQ(u->stats.min_plus, 4);
  EXPECT_EQ(u->stats.max_plus, 1);
  EXPECT_EQ(icd->num_crystal_slots, 1);
  // The single crystal_id of the old layout moves into the first socket, and the number of slots
  // becomes 1.
  EXPECT_EQ(icd->crystal_ids[0], 42u);
  EXPECT_EQ(icd->crystal_ancient_affix_id, -1);
  EXPECT_EQ(icd->max_stack, 250);  // class 194
  unit *current = loaded_unit(194, 22);
  // A copy by value, so the comparison shows that upgrading an item already at the current version
  // changes no byte.
  const item_custom_data before = *item_get_custom_data(current);
  check_upgrade_item(current);
  EXPECT_EQ(std::memcmp(&before, item_get_custom_data(current), sizeof before), 0);
}

TEST_F(ItemSave, WandRechargeIsRecomputedFromVersionFour) {
  struct wand_case {
    int32_t prefix, ticks;
  };
  // At level 20 a wand without a prefix recharges in 30 ticks. Prefixes 985 and 981 lengthen that
  // to 45 and 37, and 983 shortens it to 20.
  const wand_case cases[] = {{-1, 30}, {985, 45}, {983, 20}, {981, 37}};
  for (const wand_case &c : cases) {
    unit *u = loaded_unit(157, 4);
    u->level = 20;
    item_get_custom_data(u)->prefix_string_id = c.prefix;
    check_upgrade_item(u);
    EXPECT_EQ(item_get_custom_data(u)->wand_recharge_ticks, c.ticks) << c.prefix;
  }
}

TEST_F(ItemSave, RemapReplacesTheHeldIdsOnce) {
  unit *u = loaded_unit(31, 22);
  item_custom_data *icd = item_get_custom_data(u);
  // Zero is a real unit id, so an empty socket has to hold invalid_id or it would be remapped like
  // a used one.
  for (uint32_t &c : icd->crystal_ids) c = invalid_id;
  icd->crystal_id = invalid_id;
  icd->crystal_ids[1] = 7;
  icd->next_dropped = 0;
  icd->player_id = invalid_id;
  icd->dropper_id = 9;
  icd->item_flags = item_flag_player_dropped;
  // Old id i maps to 100 + i: the link 0 becomes 100 and the dropper 9 becomes 109. Entry 7 is
  // then pointed at a real crystal for the socket.
  for (uint32_t i = 0; i < 16; i++) unit_id_remap[i] = 100 + i;
  const uint32_t crystal = item_new(world_main, 229, 10, 0, 1, 0);  // a socket names a crystal
  unit_id_remap[7] = crystal;
  item_do_id_remap(u);
  // The second call must change nothing. Otherwise the new ids would themselves be looked up as
  // old ones.
  item_do_id_remap(u);
  EXPECT_EQ(icd->crystal_ids[1], crystal);
  EXPECT_EQ(icd->crystal_ids[0], invalid_id);
  EXPECT_EQ(icd->next_dropped, 100u);
  EXPECT_EQ(icd->dropper_id, 109u);
  // The remap table is global, so the entries are cleared for the tests that follow.
  for (uint32_t i = 0; i < 16; i++) unit_id_remap[i] = invalid_id;
}

}  // namespace

namespace {

using ItemSaveWorld = ItemWorld;

TEST_F(ItemSaveWorld, SharedTownItemsInWallsOrAirMoveToTheGround) {
  game_globals.uses_shared_town = true;
  // Makes one floor tile solid under column 60, the ground that the item in the air is moved down
  // to. It is cleared again at the end because the world outlives the loop.
  world_list[world_main].dungeon[(int32_t)floor_row][60].tile[0] = 1;  // column 60's ground is row 99
  struct town_case {
    vector2d at;
    vector2d expected;
  };
  const town_case cases[] = {
      {{60.3f, 95.5f}, {60.5f, 99.9999f}},  // in the air: moved onto the ground
      {{60.3f, 99.5f}, {60.3f, 99.5f}},     // standing on the floor: kept
      {{60.3f, 330.5f}, {60.3f, 330.5f}},   // row 320 or deeper: never moved
  };
  for (const town_case &c : cases) {
    const uint32_t id = item_new(world_main, 31, 1, 0, 1, 0);
    // Only the flag is set, without placing this item; the position checked is the one given to
    // the loaded unit.
    record(id)->in_world = 1;
    uint8_t buffer[364];
    item_save(buffer, unit_of(id));
    unit *u = unit_new(unit_type_item, 31, world_main);
    u->data_version = 22;
    u->position = c.at;
    int32_t size = 0;
    ASSERT_TRUE(item_load(buffer, u, &size));
    EXPECT_EQ(u->position.x, c.expected.x) << c.at.y;
    EXPECT_FLOAT_EQ(u->position.y, c.expected.y) << c.at.y;
    // Takes the loaded unit out of the world again, so the next case does not meet it.
    dungeon_remove_unit(u);
  }
  game_globals.uses_shared_town = false;
  world_list[world_main].dungeon[(int32_t)floor_row][60].tile[0] = 0;
}

TEST_F(ItemSaveWorld, ACrystalInNoContainerIsDroppedAtThePlayersFeetForGood) {
  script({20000});  // a plain crystal of quality 0
  const uint32_t crystal = item_new(world_main, 231, 10, 0, 1, 0);
  const uint32_t other = item_new(world_main, 31, 10, 0, 1, 0);
  // Makes the search for the crystal's container fail. The other item is equally unplaced, which
  // shows that the repair goes by item class and leaves the rest alone.
  services.crystal_found = false;
  items_fix_crystal_bug();
  EXPECT_EQ(record(crystal)->in_world, 1);
  EXPECT_EQ(record(crystal)->never_decay, 1);
  EXPECT_NEAR(unit_of(crystal)->position.x, player->position.x, 0.001f);
  EXPECT_EQ(record(other)->in_world, 0);  // not a crystal
}

}  // namespace
