// Buff save records: a list written and read back in order, the refusals of damaged records, the
// upgrade of records of the older layout, and the oldest saves' shared table in its three layouts.
#include <cstring>
#include <vector>

#include "buffs_fixture.h"
#include "items/item_defs.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_game_globals.h"

namespace {

// Builds pool entries and raw save records by hand, runs them through the save, load and
// conversion calls, and checks the pool slots that result. Entries linked into one player table
// are written to a byte buffer and loaded into another table, while records of the oldest layouts
// go through the shared old table into the monster pool. In each pool a duration of 0 marks a free
// slot, so clearing a pool to zeros empties it. Expected slot numbers rely on that clearing: a
// load into an empty pool starts at slot 0.
struct BuffSave : Buffs {
  // A used entry of type with a marker stat, linked at the head of the player's list.
  uint32_t add(buffdebuff_data *table, uint32_t slot, int32_t type, int32_t duration, int32_t marker) {
    buffdebuff_data &e = table[slot];
    e = buffdebuff_data{};
    e.buffdebuff_type = type;
    e.duration = duration;
    e.stack_size = 1;
    e.stats.gold_find = marker;
    e.item_id = e.emitter_id = invalid_id;
    // The old head has to be stored in next before the slot replaces it; the other way round the
    // entry would point at itself.
    e.next = (int32_t)player->buffdebuff_list;
    player->buffdebuff_list = slot;
    return slot;
  }
};

buffdebuff_save_data record_at(const std::vector<uint8_t> &b, uint32_t i) {
  buffdebuff_save_data r;
  // Copies the record out because the buffer is plain bytes. The index is not checked, so i must
  // be below the count the buffer was sized for.
  memcpy(&r, b.data() + i * 488, 488);
  return r;
}

TEST_F(BuffSave, ListRoundTripKeepsOrderInAFreshTable) {
  buffdebuff_data *t = player_buff_debuff_tables[0];
  add(t, 40, debuff_slow, 600, 1);
  add(t, 7, buff_food_attack, -1, 2);
  add(t, 20, debuff_poisoned, 90, 3);  // newest first: 20, 7, 40
  uint32_t n = buffdebuff_get_list_count(player->buffdebuff_list, t, 64);
  ASSERT_EQ(n, 3u);
  std::vector<uint8_t> b(n * 488);
  ASSERT_TRUE(buffdebuff_set_list_to_save_data(b.data(), player->buffdebuff_list, t, 64));
  // Version 1 marks the current layout; a record with version 0 goes through the upgrade.
  EXPECT_EQ(record_at(b, 0).record_version, 1);
  EXPECT_EQ(record_at(b, 1).buffdebuff_type, buff_food_attack);
  buffdebuff_data *fresh = player_buff_debuff_tables[1];
  uint32_t head = buffdebuff_load_save_data_to_list(player, b.data(), n, fresh, 64);
  // Records take free slots in list order, so the old slots 20, 7 and 40 become 0, 1 and 2, and
  // next is renumbered to match instead of being restored from the old table.
  ASSERT_EQ(head, 0u);
  EXPECT_EQ(fresh[0].next, 1);
  EXPECT_EQ(fresh[1].next, 2);
  EXPECT_EQ(fresh[2].next, -1);
  // Marker 3 belonged to the newest entry, so finding it in slot 0 shows that the load did not
  // reverse the list.
  EXPECT_EQ(fresh[0].stats.gold_find, 3);
  EXPECT_EQ(fresh[1].duration, -1);
  EXPECT_EQ(fresh[2].duration, 600);
  EXPECT_EQ(fresh[1].item_id, invalid_id);
  EXPECT_EQ(fresh[1].emitter_id, invalid_id);
}

TEST_F(BuffSave, DamagedRecordsAreRefusedWithoutKeepingSlots) {
  buffdebuff_data *t = player_buff_debuff_tables[0];
  add(t, 0, debuff_slow, 600, 1);
  add(t, 1, debuff_slow, 600, 2);
  std::vector<uint8_t> good(2 * 488);
  ASSERT_TRUE(buffdebuff_set_list_to_save_data(good.data(), player->buffdebuff_list, t, 64));
  struct damage {
    const char *name;
    size_t offset;
    int32_t value;
  } cases[] = {{"duration 0", 488 + 476, 0}, {"type out of range", 488, 198}};
  for (const damage &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> d = good;
    // The type field is 16 bits wide. Writing four bytes here would also change the two bytes
    // after it, and the refusal could then have another cause.
    if (c.offset == 488) {
      uint16_t v = (uint16_t)c.value;
      memcpy(&d[c.offset], &v, 2);
    } else {
      memcpy(&d[c.offset], &c.value, 4);
    }
    buffdebuff_data *fresh = player_buff_debuff_tables[2];
    memset(fresh, 0, sizeof(buffdebuff_data) * 64);
    std::string log = logged_asserts(
        [&] { EXPECT_EQ(buffdebuff_load_save_data_to_list(player, d.data(), 2, fresh, 64), invalid_id); });
    EXPECT_FALSE(log.empty());
    // The valid first record must not leave a slot taken either, so the whole table has to be free
    // after the refusal.
    for (uint32_t i = 0; i < 64; i++) ASSERT_EQ(fresh[i].duration, 0);
  }
  // A full table takes nothing.
  buffdebuff_data *full = player_buff_debuff_tables[3];
  // Any nonzero duration marks a slot as used. The records passed next are the undamaged ones, so
  // the refusal can come only from the lack of room.
  for (uint32_t i = 0; i < 64; i++) full[i].duration = 5;
  logged_asserts([&] { EXPECT_EQ(buffdebuff_load_save_data_to_list(player, good.data(), 2, full, 64), invalid_id); });
}

TEST_F(BuffSave, OlderLayoutRecordsOfTheListedTypesRerunTheirStart) {
  // The first seven types rerun their start when upgraded; 40 is the counterexample that keeps its
  // saved stats.
  for (int32_t type : {3, 4, 34, 119, 121, 122, 126, 40}) {
    SCOPED_TRACE(type);
    memset(player_buff_debuff_tables[0], 0, sizeof(buffdebuff_data) * 64);
    buffdebuff_save_data r{};
    r.buffdebuff_type = (uint16_t)type;
    r.record_version = 0;
    r.duration = 100;
    r.stack_size = 1;
    // Rank has to survive the upgrade for every type, including those whose other stats are
    // rebuilt.
    r.stats.rank = 2;
    r.stats.luck_rating = 12345;  // no start function writes this: it survives only without a rerun
    std::vector<uint8_t> b(488);
    memcpy(b.data(), &r, 488);
    // Loading for a player works with the current client, and the fixture's SetUp leaves that
    // null. Slot 0 holds this player's client.
    game_globals.client = &client[0];
    uint32_t head = buffdebuff_load_save_data_to_list(player, b.data(), 1, player_buff_debuff_tables[0], 64);
    ASSERT_EQ(head, 0u);
    const buffdebuff_data &e = player_buff_debuff_tables[0][0];
    EXPECT_EQ(e.stats.rank, 2);
    EXPECT_EQ(e.stats.luck_rating, type == 40 ? 12345 : 0);
  }
}

TEST_F(BuffSave, PurifyWithoutEndTakesItsDefinitionDuration) {
  buffdebuff_save_data r{};
  r.buffdebuff_type = 103;
  r.record_version = 1;
  // A duration of -1 means no end, and the round trip test keeps it for a food buff. For type 103
  // the load replaces it with 1800.
  r.duration = -1;
  std::vector<uint8_t> b(488);
  memcpy(b.data(), &r, 488);
  ASSERT_EQ(buffdebuff_load_save_data_to_list(monster, b.data(), 1, monster_buff_debuffs, 128), 0u);
  EXPECT_EQ(monster_buff_debuffs[0].duration, 1800);
}

// Writes 256 old records of a layout: record i has type i % 5, duration 10 + i, next i + 1 for
// the first three, the fourth ends the list; label words filled with a marker.
std::vector<uint8_t> old_table(uint32_t record) {
  std::vector<uint8_t> b(256 * record, 0);
  for (uint32_t i = 0; i < 256; i++) {
    uint8_t *p = b.data() + i * record;
    // Record 3, for example, gets type 3, duration 13 and next -1, which makes the list 0, 1, 2,
    // 3. Records 4 to 255 are filled but not linked.
    int32_t type = (int32_t)(i % 5), duration = 10 + (int32_t)i, stack = 1, next = i < 3 ? (int32_t)i + 1 : -1;
    uint32_t item = 77, marker = 0xDEADBEEF;
    memcpy(p, &type, 4);
    memcpy(p + 476, &duration, 4);
    memcpy(p + 480, &stack, 4);
    // The layouts agree up to byte 484 and then differ. The 488-byte record has next at 484; the
    // 520-byte one has seven label words from 488 and next at 516; the 524-byte one has the item
    // at 484, eight marker words from 488 and next at 520.
    if (record == 488) memcpy(p + 484, &next, 4);
    if (record == 520) {
      for (int w = 0; w < 7; w++) memcpy(p + 488 + 4 * w, &marker, 4);
      memcpy(p + 516, &next, 4);
    }
    if (record == 524) {
      memcpy(p + 484, &item, 4);
      memcpy(p + 488, &marker, 4);
      for (int w = 0; w < 7; w++) memcpy(p + 492 + 4 * w, &marker, 4);
      memcpy(p + 520, &next, 4);
    }
  }
  return b;
}

TEST_F(BuffSave, OldestTablesConvertInEveryLayout) {
  struct layout {
    int32_t version;
    uint32_t record;
    uint32_t item;
  } layouts[] = {{6, 520, invalid_id}, {7, 524, 77}, {9, 488, invalid_id}};
  for (const layout &l : layouts) {
    SCOPED_TRACE(l.version);
    std::vector<uint8_t> b = old_table(l.record);
    ASSERT_TRUE(old_buffdebuff_load(b.data(), (uint32_t)b.size(), l.version));
    EXPECT_EQ(old_buff_debuffs[2].emitter_id, invalid_id);
    // Each pass needs an empty pool, or the entries of the previous layout would push the head
    // away from slot 0.
    memset(monster_buff_debuffs, 0, sizeof monster_buff_debuffs);
    uint32_t head = buffdebuff_convert_old_to_new(0, monster_buff_debuffs, 128);
    ASSERT_EQ(head, 0u);
    EXPECT_EQ(buffdebuff_get_list_count(head, monster_buff_debuffs, 128), 4u);
    EXPECT_EQ(monster_buff_debuffs[3].duration, 13);
    EXPECT_EQ(monster_buff_debuffs[3].buffdebuff_type, 3);
    EXPECT_EQ(monster_buff_debuffs[1].item_id, l.item);
    EXPECT_EQ(monster_buff_debuffs[1].emitter_id, invalid_id);
    // The saved label words never reach a live entry.
    EXPECT_EQ(monster_buff_debuffs[1].label.on_mouse_over, nullptr);
    EXPECT_EQ(monster_buff_debuffs[1].label.popup_string_id, 0);
    // Short data and a bad type are refused.
    logged_asserts([&] { EXPECT_FALSE(old_buffdebuff_load(b.data(), (uint32_t)b.size() - 1, l.version)); });
    int32_t bad = 198;
    // Record 9 is not on the list that starts at 0, so the refusal shows that types are checked
    // across the table and not just along one list.
    memcpy(b.data() + 9 * l.record, &bad, 4);
    logged_asserts([&] { EXPECT_FALSE(old_buffdebuff_load(b.data(), (uint32_t)b.size(), l.version)); });
  }
}

TEST_F(BuffSave, ConversionEndsAtAnIndexOutsideTheOldTableOrALoop) {
  std::vector<uint8_t> b = old_table(488);
  int32_t far = 9999, loop = 0;
  // Record 1 now points past the 256 old records. Conversion keeps entries 0 and 1 and ends the
  // list there, hence the count of 2.
  memcpy(b.data() + 1 * 488 + 484, &far, 4);
  ASSERT_TRUE(old_buffdebuff_load(b.data(), (uint32_t)b.size(), 9));
  memset(monster_buff_debuffs, 0, sizeof monster_buff_debuffs);
  EXPECT_EQ(
      buffdebuff_get_list_count(buffdebuff_convert_old_to_new(0, monster_buff_debuffs, 128), monster_buff_debuffs, 128),
      2u);
  memcpy(b.data() + 1 * 488 + 484, &loop, 4);  // 0 -> 1 -> 0 -> ...
  // Conversion reads the loaded old table, not the byte buffer, so the changed link takes effect
  // only after another load.
  ASSERT_TRUE(old_buffdebuff_load(b.data(), (uint32_t)b.size(), 9));
  memset(monster_buff_debuffs, 0, sizeof monster_buff_debuffs);
  // 256 steps of the loop fill the 128 entries: refused, and nothing stays taken.
  logged_asserts([&] { EXPECT_EQ(buffdebuff_convert_old_to_new(0, monster_buff_debuffs, 128), invalid_id); });
  for (const buffdebuff_data &e : monster_buff_debuffs) ASSERT_EQ(e.duration, 0);
  EXPECT_EQ(buffdebuff_convert_old_to_new(300, monster_buff_debuffs, 128), invalid_id);
}

}  // namespace
