// Unit save records: the header layout, the save lists, list round trips with remapped ids and
// the refusal of damaged input. The parts of the types other subsystems own are replaced by small
// fake rows: a fixed 16-byte part (class and a referenced unit id) for objects and NPCs, and a
// monster part whose size is given by its first word.
#include <cstring>
#include <vector>

#include "monsters/monster_defs.h"
#include "player/g_player_save.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units_save.h"
#include "units/units_fixture.h"

namespace {

// This is the size in bytes of the four 32-bit words that fake_save writes.
constexpr uint32_t fake_part = 16;
// The id a fake unit refers to, kept in its custom data.
uint32_t &ref_of(unit *u) { return *reinterpret_cast<uint32_t *>(u->custom_data); }

// The words are the part's size, the class, the referenced id and a fixed marker. fake_load checks
// the size and the marker, so a damaged part can be told from a good one.
int32_t fake_save(uint8_t *dest, unit *u) {
  uint32_t words[4] = {fake_part, (uint32_t)u->unit_class, ref_of(u), 0xABCD};
  memcpy(dest, words, sizeof words);
  return (int32_t)fake_part;
}
// The length is checked before the copy, so a cut-off part is never read past its end. The size
// word is then compared with the bytes that are left, and handed back through used so that the
// loader can find the next record.
bool fake_load(const uint8_t *data, uint32_t avail, unit *u, uint32_t *used) {
  uint32_t words[4];
  if (avail < sizeof words) return false;
  memcpy(words, data, sizeof words);
  if (words[3] != 0xABCD || words[0] > avail) return false;
  ref_of(u) = words[2];
  *used = words[0];
  return true;
}
void fake_remap(unit *u) {
  // An id of invalid_id means no reference, so it is kept and not looked up as a saved id.
  if (ref_of(u) != invalid_id) ref_of(u) = unit_get_remap_id(ref_of(u));
}
// The count lets a test see that a refused load gave back the units it had already made through
// their own row.
int fake_unloads;
void fake_unload(unit *u) {
  fake_unloads++;
  unit_free(u);
}

struct UnitSave : UnitTable {
  void SetUp() override {
    UnitTable::SetUp();
    clients_init();
    game_globals.client = nullptr;
    unit_save_image_init();
    // The fakes go in after unit_save_image_init, so nothing that call sets up can replace them.
    // Players and items keep their own rows, which is why their sizes in the tests below are not
    // built from fake_part.
    for (int32_t t : {unit_type_monster, unit_type_object, unit_type_npc}) {
      unit_save_part_row &row = unit_save_parts_table[t];
      row.fixed_size = t == unit_type_monster ? 0 : fake_part;
      row.size = [](unit *) { return fake_part; };
      row.save = fake_save;
      row.load = fake_load;
      row.remap = fake_remap;
      row.unload = fake_unload;
    }
    fake_unloads = 0;
  }
  void TearDown() override {
    unit_save_image_init();
    UnitTable::TearDown();
  }
  // The reference goes into the first word of the custom data for every type. For an item, that
  // same word is what fake_owner reads, and for a player it is the start of its pcd_data.
  static unit *make(int32_t type, int32_t cls, uint32_t world, float x, float y, uint32_t ref = invalid_id) {
    unit *u = unit_new(type, cls, world);
    u->position = {x, y};
    ref_of(u) = ref;
    return u;
  }
  // The list knows its size in bytes before anything is written. The buffer is made to exactly
  // that size, and the writer must report the same number.
  static std::vector<uint8_t> save(const unit_save_list &list) {
    std::vector<uint8_t> out(list.size);
    EXPECT_EQ(units_save_list(&list, out.data(), (uint32_t)out.size()), list.size);
    return out;
  }
  // Empties the table so a load starts from nothing.
  static void clear_table() {
    for (int32_t i = 0; i < unit_hash_size; i++)
      if (unit_slot_is_live(i)) unit_free(&unit_hash_table[i]);
  }
};

// The word is copied out because a byte offset in a buffer need not be aligned for a 32-bit read.
uint32_t word_at(const std::vector<uint8_t> &b, size_t offset) {
  uint32_t w;
  memcpy(&w, b.data() + offset, 4);
  return w;
}

// The offsets are written as plain numbers on purpose: they are the saved format, and a field that
// moves would make existing saves load wrongly. The stats block starts at 24, so rank lies at 24 +
// 228 = 252, and the world word at 544 is the last of the 548 bytes.
TEST_F(UnitSave, HeaderFieldsLieAtTheirOffsets) {
  unit *u = make(unit_type_npc, 7, world_badlands, 12.5f, 300.25f);
  u->unit_mode = 3;
  u->flags = 0x00400001;
  u->stats.rank = 9;
  u->level = 42;
  u->radius = 0.75f;
  u->data_version = 6;
  std::vector<uint8_t> b(unit_save_header_size);
  // unit_save writes the header alone, so a buffer of the header size is enough. The type's part
  // is added by unit_save_parts.
  ASSERT_EQ(unit_save(u, b.data()), 548u);
  float x, radius;
  memcpy(&x, &b[500], 4);
  memcpy(&radius, &b[532], 4);
  EXPECT_EQ(word_at(b, 0), 1u);
  EXPECT_EQ(word_at(b, 4), u->id);
  EXPECT_EQ(word_at(b, 8), 5u);
  EXPECT_EQ(word_at(b, 12), 7u);
  EXPECT_EQ(word_at(b, 16), 3u);
  EXPECT_EQ(word_at(b, 20), 0x00400001u);
  EXPECT_EQ(word_at(b, 24 + 228), 9u);  // stats.rank
  EXPECT_EQ(word_at(b, 496), 42u);
  EXPECT_EQ(x, 12.5f);
  EXPECT_EQ(radius, 0.75f);
  EXPECT_EQ(word_at(b, 540), 6u);
  EXPECT_EQ(word_at(b, 544), 2u);
}

// A version-0 header has no world word and is 544 bytes long. A loader that stepped over 548 bytes
// would read the second record four bytes too late.
TEST_F(UnitSave, OldHeaderLoadsIntoTheMainWorldAndTheNextRecordFollowsIt) {
  unit *a = make(unit_type_npc, 1, world_main, 3.5f, 10.0f);
  unit *b = make(unit_type_npc, 2, world_main, 4.5f, 11.0f);
  std::vector<uint8_t> rec(2 * (unit_save_header_size + fake_part));
  ASSERT_GT(unit_save_parts(rec.data(), (uint32_t)rec.size(), a), 0u);
  // The second record starts at 548 + 16 = 564.
  ASSERT_GT(unit_save_parts(rec.data() + 564, (uint32_t)rec.size() - 564, b), 0u);
  // Turn the first into a version-0 record: drop its world word.
  uint32_t zero = 0;
  memcpy(rec.data(), &zero, 4);
  // The first record shrinks to 544 + 16 = 560 bytes, so the second now starts at 560 and the
  // whole buffer is 1124 bytes long.
  rec.erase(rec.begin() + 544, rec.begin() + 548);
  clear_table();
  ASSERT_TRUE(units_town_load(rec.data(), (uint32_t)rec.size(), 2));
  ASSERT_EQ(num_units, 2);
  int seen = 0;
  for (int32_t i = 0; i < unit_hash_size; i++) {
    if (!unit_slot_is_live(i)) continue;
    unit *u = &unit_hash_table[i];
    // The old record also reads version 1 once loaded, so the rest of the game sees one version
    // only.
    EXPECT_EQ(u->unit_version, 1u);
    EXPECT_EQ(u->world_id, 0u);
    // The classes are 1 and 2, so a sum of 3 shows that both records arrived, whichever slots they
    // took.
    seen += u->unit_class;
  }
  EXPECT_EQ(seen, 3);
}

TEST_F(UnitSave, SaveListsSortUnitsByOwnerAndTown) {
  unit *player = make(unit_type_player, 2, world_main, 50.5f, 100.0f);
  client_add(player);
  unit *pet = make(unit_type_monster, 32, world_main, 51.5f, 100.0f);
  // A pet is saved with its player because its id is in this array. Being of a pet class is not
  // enough: stray_pet is in neither the character list nor the world list.
  reinterpret_cast<pcd_data *>(player->custom_data)->monster_pet_ids[3] = pet->id;
  unit *stray_pet = make(unit_type_monster, 43, world_main, 52.5f, 100.0f);
  // The town ends between y 319.5 and 320.5, and only in the main world. The unit in world_secret
  // has a small y as well but still goes to the world list.
  unit *town_monster = make(unit_type_monster, 5, world_main, 10.5f, 319.5f);
  unit *deep_monster = make(unit_type_monster, 5, world_main, 10.5f, 320.5f);
  unit *secret_monster = make(unit_type_monster, 5, world_secret, 10.5f, 100.5f);
  unit *town_npc = make(unit_type_npc, 5, world_main, 10.5f, 200.5f);
  units_set_save_lists(true);
  const unit_save_list &chars = unit_save_character_lists[0];
  ASSERT_EQ(chars.count, 2);
  EXPECT_EQ(chars.ids[0], player->id);
  EXPECT_EQ(chars.ids[1], pet->id);
  // The player takes a 548-byte header and a part of 6135 bytes, the pet a header and the 16-byte
  // fake part, 7247 bytes in all.
  EXPECT_EQ(chars.size, 548u + 6135u + 548u + fake_part);
  const unit_save_list &world = unit_save_world_list;
  std::vector<uint32_t> ids(world.ids, world.ids + world.count);
  EXPECT_EQ(ids, (std::vector<uint32_t>{deep_monster->id, secret_monster->id}));
  ASSERT_EQ(unit_save_town_list.count, 1);
  EXPECT_EQ(unit_save_town_list.ids[0], town_npc->id);
  (void)stray_pet;
  (void)town_monster;
  // The lists are built afresh on each call, so the town list drops back to 0 here.
  units_set_save_lists(false);  // without a town save the town's units go with the world
  EXPECT_EQ(unit_save_world_list.count, 4);
  EXPECT_EQ(unit_save_town_list.count, 0);
}

TEST_F(UnitSave, WorldListRoundTripRemapsIds) {
  // Monster 0 refers to the object, the object to the npc; saved ids must resolve after loading
  // into different slots.
  unit *m = make(unit_type_monster, 4, world_secret, 1.5f, 400.5f);
  unit *o = make(unit_type_object, 8, world_main, 2.5f, 500.5f);
  unit *n = make(unit_type_npc, 9, world_badlands, 3.5f, 600.5f);
  // The monster's record comes before that of the object it refers to. Its reference can only be
  // resolved once all the records have been read and have their new ids.
  ref_of(m) = o->id;
  ref_of(o) = n->id;
  units_set_save_lists(false);
  std::vector<uint8_t> data = save(unit_save_world_list);
  ASSERT_EQ(data.size(), 3u * (548u + fake_part));
  clear_table();
  // New units are placed from this cursor on, so setting it to 0 puts the missiles in slots 0 to 4
  // and the loaded units in 5 to 7. The saved ids were low ones too, so a reference left unmapped
  // would point at a missile.
  unit_search_cursor = 0;
  for (int32_t i = 0; i < 5; i++) unit_new(unit_type_missile, 0, world_main);  // occupy slots 0..4
  ASSERT_TRUE(units_world_load(data.data(), (uint32_t)data.size(), 3));
  EXPECT_EQ(unit_load_size, (int32_t)data.size());
  unit *lm = nullptr, *lo = nullptr, *ln = nullptr;
  for (int32_t i = 5; i < 8; i++) {
    unit *u = &unit_hash_table[i];
    if (u->unit_type == unit_type_monster) lm = u;
    if (u->unit_type == unit_type_object) lo = u;
    if (u->unit_type == unit_type_npc) ln = u;
  }
  ASSERT_TRUE(lm && lo && ln);
  EXPECT_EQ(ref_of(lm), lo->id);
  EXPECT_EQ(ref_of(lo), ln->id);
  EXPECT_EQ(lm->world_id, (uint32_t)world_secret);
  EXPECT_EQ(ln->position.y, 600.5f);
  EXPECT_EQ(lo->unit_class, 8);
}

// A header-only record has no part after it, so the next record starts at 548. It counts towards
// the 2 records passed to the loader, though only one unit exists afterwards.
TEST_F(UnitSave, HeaderOnlyRecordsLoadAndLeaveNoUnit) {
  unit *n = make(unit_type_npc, 1, world_main, 1.5f, 10.5f);
  unit *gone = make(unit_type_npc, 2, world_main, 1.5f, 10.5f);
  std::vector<uint8_t> b(548 + 548 + fake_part);
  unit_save(gone, b.data());
  int32_t minus_one = unit_type_header_only;
  memcpy(&b[8], &minus_one, 4);
  ASSERT_GT(unit_save_parts(b.data() + 548, 548 + fake_part, n), 0u);
  clear_table();
  ASSERT_TRUE(units_town_load(b.data(), (uint32_t)b.size(), 2));
  EXPECT_EQ(num_units, 1);
}

// Each case damages a saved list of two NPC records; the load must fail and leave the table empty.
struct damage_case {
  const char *name;
  size_t offset;  // into the second record's header unless noted
  // The value is written as a raw 32-bit word, also over float fields. 0x7FC00000 is a NaN, and
  // 0x6FC00000 is 1.5 x 2^96, a finite number far beyond any map.
  uint32_t value;
  uint32_t cut;  // bytes removed from the end
};

// The damage is in the second record each time, so the first has already been loaded when the
// refusal comes. The load must undo that unit and its remap entry, not just stop.
TEST_F(UnitSave, DamagedRecordsAreRefusedAndTheTableIsLeftAsItWas) {
  unit *a = make(unit_type_npc, 1, world_main, 1.5f, 10.5f);
  unit *b = make(unit_type_npc, 2, world_main, 2.5f, 10.5f);
  ref_of(a) = b->id;
  units_set_save_lists(false);
  const std::vector<uint8_t> good = save(unit_save_world_list);
  const size_t second = 548 + fake_part;
  const damage_case cases[] = {
      {"saved id outside the table", second + 4, 16384, 0},
      {"type out of range", second + 8, 7, 0},
      {"world out of range", second + 544, 3, 0},
      {"class out of range", second + 12, 0xFFFFFFFE, 0},
      {"unknown header version", second, 2, 0},
      {"type the list does not hold", second + 8, unit_type_player, 0},
      {"part refused", second + 548 + 12, 0, 0},
      {"part longer than the input", second + 548, 4096, 0},
      {"truncated part", 0, 0, 3},
      {"truncated header", 0, 0, fake_part + 100},
      {"non-finite position", second + 500, 0x7FC00000, 0},
      {"position far outside the worlds", second + 504, 0x6FC00000, 0},
  };
  for (const damage_case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> d = good;
    // A row either overwrites a word or shortens the data. Cutting 3 bytes leaves 13 of the
    // 16-byte part, and cutting 116 leaves 448 bytes of the 548-byte header.
    if (c.cut == 0) memcpy(&d[c.offset], &c.value, 4);
    d.resize(d.size() - c.cut);
    clear_table();
    // The remap table is filled with invalid_id first, so an entry that the failed load leaves
    // behind shows up in the check below.
    for (int32_t i = 0; i < unit_hash_size; i++) unit_id_remap[i] = invalid_id;
    std::string log = logged_asserts([&] { EXPECT_FALSE(units_world_load(d.data(), (uint32_t)d.size(), 2)); });
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(num_units, 0);
    for (int32_t i = 0; i < unit_hash_size; i++) ASSERT_EQ(unit_id_remap[i], invalid_id);
  }
  EXPECT_GT(fake_unloads, 0);  // the first record was taken back by its owner
}

// A count must be at least 0 and below max_units. Null data is refused even for a count of 0,
// while a real pointer with no bytes and no records is a valid empty list.
TEST_F(UnitSave, CountsOutsideTheTableAreRefused) {
  uint8_t byte = 0;
  EXPECT_FALSE(units_world_load(&byte, 1, -1));
  EXPECT_FALSE(units_world_load(&byte, 1, max_units));
  EXPECT_FALSE(units_world_load(nullptr, 0, 0));
  EXPECT_TRUE(units_world_load(&byte, 0, 0));
}

}  // namespace

namespace {

// units_load_list refuses monsters when there are no monster definitions to look their class up
// in, and refuses a count above max_z0_monsters. The failed load leaves remap entries from an
// earlier load in place.
TEST_F(UnitSave, TownMonsterListsNeedAClassRowAndStayUnderTheirLimit) {
  unit *m = make(unit_type_monster, 3, world_main, 10.5f, 100.5f);
  units_set_save_lists(false);
  std::vector<uint8_t> data = save(unit_save_world_list);
  clear_table();
  unit_id_remap[77] = 5;  // from the world load before: kept
  monster_definition_data *saved = monster_definitions;
  int32_t saved_count = num_monster_definitions;
  monster_definitions = nullptr;
  num_monster_definitions = 0;
  logged_asserts([&] { EXPECT_FALSE(units_load_list(data.data(), (uint32_t)data.size(), 1)); });
  // The definitions are global, so they go back before the checks. The count test below then fails
  // because of its count and not for want of a class row.
  monster_definitions = saved;
  num_monster_definitions = saved_count;
  EXPECT_EQ(num_units, 0);
  EXPECT_EQ(unit_id_remap[77], 5u);
  logged_asserts([&] { EXPECT_FALSE(units_load_list(data.data(), (uint32_t)data.size(), max_z0_monsters + 1)); });
  (void)m;
}

}  // namespace

namespace {

// Fake item queries: class 1 lies in the vault, class 2 belongs to the player its custom data
// names, anything else lies in the world.
bool fake_in_vault(const unit *item) { return item->unit_class == 1; }
bool fake_on_character(const unit *item) { return item->unit_class == 2; }
// The owner is the unit id of a player, not a client number, so it has to be matched against the
// players on the clients.
uint32_t fake_owner(const unit *item) { return *reinterpret_cast<const uint32_t *>(item->custom_data); }

// A carried item goes to the list of the client whose player owns it. If no client has that
// player, as with id 4000, it falls back to the world list and is not lost.
TEST_F(UnitSave, ItemsGoToTheVaultTheirOwnersListOrTheWorld) {
  unit_save_item_imports = unit_save_item_import_table{fake_in_vault, fake_on_character, fake_owner};
  unit *first = make(unit_type_player, 2, world_main, 50.5f, 100.0f);
  unit *second = make(unit_type_player, 3, world_main, 60.5f, 100.0f);
  client_add(first);
  client_add(second);
  unit *vault = make(unit_type_item, 1, world_main, 1.5f, 5.0f);
  unit *mine = make(unit_type_item, 2, world_main, 1.5f, 5.0f, second->id);
  unit *orphan = make(unit_type_item, 2, world_main, 1.5f, 5.0f, 4000);  // its player is on no client
  unit *loose = make(unit_type_item, 7, world_main, 1.5f, 5.0f);
  units_set_save_lists(false);
  ASSERT_EQ(unit_save_vault_list.count, 1);
  EXPECT_EQ(unit_save_vault_list.ids[0], vault->id);
  // Items keep their own save row, so this is the 548-byte header plus an item part of 364 bytes.
  EXPECT_EQ(unit_save_vault_list.size, 912u);
  ASSERT_EQ(unit_save_character_lists[1].count, 2);
  // The player comes first in its own list, so its item is at index 1.
  EXPECT_EQ(unit_save_character_lists[1].ids[1], mine->id);
  std::vector<uint32_t> world(unit_save_world_list.ids, unit_save_world_list.ids + unit_save_world_list.count);
  EXPECT_EQ(world, (std::vector<uint32_t>{orphan->id, loose->id}));
  game_start_flags[4] = true;  // the account screen: carried items go to client 0
  units_set_save_lists(false);
  // The flag is global and is cleared before the checks. Client 0 then has its player and both
  // carried items, making 3, and client 1 has only its player.
  game_start_flags[4] = false;
  EXPECT_EQ(unit_save_character_lists[0].count, 3);
  EXPECT_EQ(unit_save_character_lists[1].count, 1);
}

}  // namespace
