// The unit table: filling, the creation cursor, lookups, the cleared record and the table's life.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "units/units_fixture.h"

namespace {

using UnitTableFill = UnitTable;
using UnitTableCursor = UnitTable;
using UnitTableLookup = UnitTable;
using UnitTableLife = UnitTable;
using UnitRecord = UnitTable;

// The unit class is 7 in every call, and callers choose just the type and world. The result is
// whatever unit_new returns, so it is null once the table is full.
unit *make(int32_t type = unit_type_object, uint32_t world = world_main) { return unit_new(type, 7, world); }

// The modulo arguments run through every type and world while the slots fill in order. A creation
// beyond the last slot must return null, log its assertion and leave the count as it was.
TEST_F(UnitTableFill, SixteenThousandThreeHundredEightyFourUnitsFillTheTableAndTheNextIsRefused) {
  for (int32_t i = 0; i < max_units; i++) {
    unit *u = make(i % num_unit_types, (uint32_t)(i % num_worlds));
    ASSERT_NE(u, nullptr) << i;
    ASSERT_EQ(u->id, (uint32_t)i);  // an empty table is filled from slot 0 upward
  }
  EXPECT_EQ(num_units, max_units);
  // The assertion is written to the log and execution goes on, which is why the return value can
  // be checked afterwards.
  unit *extra = nullptr;
  std::string log = logged_asserts([&] { extra = make(); });
  EXPECT_EQ(extra, nullptr);
  EXPECT_NE(log.find("ASSERT( num_units < max_units )"), std::string::npos) << log;
  EXPECT_EQ(num_units, max_units);
  // With no free slot the search gives -1, not a slot number.
  EXPECT_EQ(unit_find_free_slot(), -1);
}

TEST_F(UnitTableCursor, AFreedSlotIsReusedOnlyAfterTheCursorWraps) {
  for (int i = 0; i < 6; i++) make();
  // Six creations took slots 0 to 5. Freeing slot 5 does not pull the cursor back to it.
  unit_free(&unit_hash_table[5]);  // cursor at 6
  EXPECT_EQ(unit_search_cursor, 6);
  struct step {
    int32_t creations;   // units made in this step
    uint32_t last_slot;  // slot of the last of them
  };
  // The steps add up to a full table: 5 units are live at the start, then 1 + 16377 + 1 creations
  // make 16384. The middle step takes slots 7 to 16383.
  const step steps[] = {
      {1, 6},              // the free slot 5 is behind the cursor
      {16383 - 6, 16383},  // on to the end of the table
      {1, 5},              // the search wraps: 0..4 are live, 5 is free
  };
  for (const step &s : steps) {
    unit *last = nullptr;
    for (int i = 0; i < s.creations; i++) last = make();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->id, s.last_slot);
  }
  // The wrapped search found slot 5 and left the cursor one past it.
  EXPECT_EQ(unit_search_cursor, 6);
  EXPECT_EQ(num_units, max_units);
}

TEST_F(UnitTableCursor, FreeSlotSearchMovesTheCursorWithoutTakingTheSlot) {
  make();
  // The search returns slot 1 and steps past it without marking it as taken, so a caller that
  // drops the result skips that slot until the cursor wraps.
  EXPECT_EQ(unit_find_free_slot(), 1);
  EXPECT_EQ(unit_search_cursor, 2);
  EXPECT_EQ(num_units, 1);
  EXPECT_EQ(make()->id, 2u);  // slot 1 waits for the wrap
}

TEST_F(UnitTableLookup, LookupsOfLiveFreedAndReusedSlots) {
  unit *a = make(unit_type_monster, world_secret);
  // The id is copied first because unit_free replaces the one in the record with invalid_id.
  const uint32_t id = a->id;
  EXPECT_EQ(unit_from_id(id), a);
  unit_free(a);
  EXPECT_EQ(unit_from_id(id), nullptr);
  EXPECT_FALSE(unit_slot_is_live((int32_t)id));
  // Reuse the slot: take every other slot first, then the wrap comes back to it.
  for (int32_t i = 1; i < max_units; i++) make();
  // Slots 1 to 16383 are taken now, so the search wraps to slot 0, the one that was freed.
  unit *b = make(unit_type_item, world_badlands);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->id, id);
  EXPECT_EQ(unit_from_id(id), b);  // the same id now names the new unit
  EXPECT_EQ(b->unit_type, unit_type_item);
  EXPECT_EQ(unit_id_get_world(id), (uint32_t)world_badlands);
}

TEST_F(UnitTableLookup, SlotsTheCursorNeverReachedAreFree) {
  make();  // slot 0
  struct probe {
    uint32_t id;
    bool live;
  };
  // Only slot 0 was filled. The others cover its neighbours, the middle of the table and its last
  // slot, 16383.
  const probe probes[] = {{0, true}, {1, false}, {2, false}, {8191, false}, {16383, false}};
  for (const probe &p : probes) {
    EXPECT_EQ(unit_from_id(p.id) != nullptr, p.live) << p.id;
    EXPECT_EQ(unit_slot_is_live((int32_t)p.id), p.live) << p.id;
  }
  unit_free(&unit_hash_table[0]);
  EXPECT_EQ(unit_from_id(0), nullptr);  // slot 0 holds id 0 only while a unit lives there
}

TEST_F(UnitTableLookup, IdsOutsideTheTableAreReportedAndGiveNothing) {
  // 16384 is the first id past the table, and the other two lie far beyond it.
  for (uint32_t id : {16384u, 0x7FFFFFFFu, invalid_id}) {
    // The pointer starts non-null, so a null afterwards must come from the lookup.
    unit *u = &unit_hash_table[0];
    std::string log = logged_asserts([&] { u = unit_from_id(id); });
    EXPECT_EQ(u, nullptr) << id;
    EXPECT_NE(log.find("ASSERT( ( id >= 0 ) && ( id < unit_hash_size ) )"), std::string::npos) << log;
  }
  // Starting from 9 shows that the 0 is the function's own answer on failure.
  uint32_t world = 9;
  std::string log = logged_asserts([&] { world = unit_id_get_world(invalid_id); });
  EXPECT_EQ(world, 0u);
  EXPECT_NE(log.find("ASSERT( unit_id != invalid_id )"), std::string::npos) << log;
  // Id 3 is within the table, so it passes the invalid_id check and fails later, on the missing
  // unit.
  log = logged_asserts([&] { world = unit_id_get_world(3); });  // a free slot
  EXPECT_EQ(world, 0u);
  EXPECT_NE(log.find("ASSERT( u )"), std::string::npos) << log;
}

TEST_F(UnitRecord, ANewUnitIsClearedWithItsFixedValuesSetEvenOverAnOldRecord) {
  unit *old = make();
  const uint32_t slot = old->id;
  // The overwrite starts at byte 8 to leave the id intact, since unit_free compares it with the
  // slot.
  memset((char *)old + 8, 0xAB, sizeof(unit) - 8);  // a previous unit's leftovers
  unit_free(old);
  // Filling the other slots forces the next creation to wrap onto the overwritten record.
  for (int32_t i = 1; i < max_units; i++) make();
  unit *u = unit_new(unit_type_npc, 12, world_secret);
  ASSERT_EQ(u->id, slot);

  static unit expected;  // zero-filled: every byte not named below must be 0
  // The comparison below covers padding bytes too, so these must be zero as well as the fields.
  memset(&expected, 0, sizeof expected);
  expected.unit_version = 1;
  expected.id = slot;
  expected.unit_type = unit_type_npc;
  expected.unit_class = 12;
  expected.world_id = world_secret;
  expected.model_id = invalid_id;
  expected.anim_speed_mod = 1.0f;
  expected.buffdebuff_list = invalid_id;
  for (uint32_t &e : expected.emitter_ids) e = invalid_id;
  EXPECT_EQ(memcmp(u, &expected, sizeof expected), 0);
}

// num_worlds is the first value out of range. The refusal comes before the slot search, so neither
// count nor cursor moves.
TEST_F(UnitRecord, AWorldOutsideTheThreeIsRefused) {
  unit *u = &unit_hash_table[0];
  std::string log = logged_asserts([&] { u = unit_new(unit_type_monster, 1, num_worlds); });
  EXPECT_EQ(u, nullptr);
  EXPECT_NE(log.find("ASSERT( world_id < num_worlds )"), std::string::npos) << log;
  EXPECT_EQ(num_units, 0);
  EXPECT_EQ(unit_search_cursor, 0);
}

TEST_F(UnitTableLife, FreeingTwiceOrAnotherSlotsRecordChangesNothing) {
  unit *a = make();
  unit *b = make();
  unit copy = *a;
  // The id becomes 2, an empty slot, so the copy looks live but its slot's id does not match.
  copy.id = b->id + 1;  // names a slot that holds no unit
  unit_free(a);
  std::string log = logged_asserts([&] {
    unit_free(a);
    unit_free(&copy);
  });
  EXPECT_NE(log.find("ASSERT( u->id != invalid_id )"), std::string::npos) << log;
  EXPECT_NE(log.find("ASSERT( unit_hash_table[ key ].id == u->id )"), std::string::npos) << log;
  // Two units were made and only the first free counted, which leaves one.
  EXPECT_EQ(num_units, 1);
  EXPECT_EQ(unit_from_id(b->id), b);
}

TEST_F(UnitTableLife, InitUnitsEmptiesTheTableAndTheRemapTable) {
  for (int i = 0; i < 40; i++) make();
  unit_id_remap[3] = 17;
  num_units = 0;  // as if the owners had freed nothing but reset the count
  ASSERT_TRUE(init_units());
  for (int32_t i = 0; i < 40; i++) EXPECT_FALSE(unit_slot_is_live(i)) << i;
  EXPECT_EQ(unit_hash_table[39].unit_type, 0);  // records cleared
  EXPECT_EQ(unit_get_remap_id(3), invalid_id);
  EXPECT_EQ(unit_search_cursor, 0);
  EXPECT_EQ(make()->id, 0u);
}

// Unlike init_units, which clears the records, this reset leaves the old unit type readable
// although the lookup already gives null.
TEST_F(UnitTableLife, UnitsResetFreesEverySlotButKeepsTheRecords) {
  for (int i = 0; i < 3; i++) make(unit_type_item);
  unit_id_remap[1] = 2;
  units_reset();
  EXPECT_EQ(num_units, 0);
  EXPECT_EQ(unit_search_cursor, 0);
  EXPECT_EQ(unit_from_id(1), nullptr);
  EXPECT_EQ(unit_hash_table[1].unit_type, unit_type_item);
  EXPECT_EQ(unit_get_remap_id(1), invalid_id);
}

TEST_F(UnitTableLife, InitUnitsWithoutTablesIsRefused) {
  // The pointer is put back straight after the call, before any expectation runs.
  uint32_t *remap = unit_id_remap;
  unit_id_remap = nullptr;
  bool ok = true;
  std::string log = logged_asserts([&] { ok = init_units(); });
  unit_id_remap = remap;
  EXPECT_FALSE(ok);
  EXPECT_NE(log.find("ASSERT( unit_id_remap != NULL )"), std::string::npos) << log;
  uint32_t id = 0;
  log = logged_asserts([&] { id = unit_get_remap_id(16384); });
  EXPECT_EQ(id, invalid_id);
  EXPECT_NE(log.find("old_id < unit_hash_size"), std::string::npos) << log;
}

TEST_F(UnitTableLife, FreeUnitsNamesEveryUnitLeftOver) {
  make();
  make();
  make();
  unit_free(&unit_hash_table[1]);
  // Slots 0 and 2 are still live, so both are named and the count assertion fails; slot 1 was
  // freed and must not appear.
  std::string log = logged_lines([] { free_units(); });
  EXPECT_NE(log.find("Unit not freed: 0\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Unit not freed: 1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Unit not freed: 2\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("ASSERT( num_units == 0 )"), std::string::npos) << log;
}

}  // namespace
