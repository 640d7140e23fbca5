// Clients for one and two local players, the full client table, the client scope, and the
// character class rows with their leveling ancient items.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ec_config.h"
#include "items/item_defs.h"
#include "units/g_character_class.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/unit_defs.h"
#include "units/units_fixture.h"

namespace {

using Clients = UnitTable;

// Checks how local players get client slots, how the current client is switched and put back, and
// how class rows answer lookups of names and ancient items. The client tests work on the global
// client table, which clients_init empties before each scenario, and on the current client pointer
// in game_globals. The class tests point the global class table at rows built byte by byte and
// restore it afterwards. Refused calls run inside logged_asserts, so that both the returned value
// and the reported assertion can be checked.
struct client_want {
  int32_t kind;
  int32_t controller;
  bool dig;
};

TEST_F(Clients, KindsControllersAndDigModeForOneAndTwoLocalPlayers) {
  struct kind_case {
    const char *name;
    int32_t local_players;
    bool config_dig;
    std::vector<client_want> clients;  // one per client_add, in order
  };
  // With one local player the client takes controller 0 and the configured dig mode. With two, the
  // first has no controller (-1) and follows the configuration, while the second takes controller
  // 0 and digs by direction whatever the configuration says.
  const kind_case cases[] = {
      {"one player", 1, false, {{client_kind_single, 0, false}}},
      {"one player, configured dig", 1, true, {{client_kind_single, 0, true}}},
      {"two players", 2, false, {{client_kind_first, -1, false}, {client_kind_second, 0, true}}},
      {"two players, configured dig", 2, true, {{client_kind_first, -1, true}, {client_kind_second, 0, true}}},
  };
  const int32_t saved_players = num_local_players;
  const bool saved_dig = config.direction_dig;
  for (const kind_case &c : cases) {
    // The reset comes first because client_add must start again at slot 0 for the comparison with
    // client[i] to hold.
    clients_init();
    num_local_players = c.local_players;
    config.direction_dig = c.config_dig;
    for (size_t i = 0; i < c.clients.size(); i++) {
      unit *player = unit_new(unit_type_player, character_class_rogue, world_main);
      client_data *cd = client_add(player);
      ASSERT_EQ(cd, &client[i]) << c.name;
      EXPECT_EQ(cd->player_id, player->id) << c.name;
      EXPECT_EQ(cd->client_kind, c.clients[i].kind) << c.name << " client " << i;
      EXPECT_EQ(cd->controller_id, c.clients[i].controller) << c.name << " client " << i;
      EXPECT_EQ(cd->direction_dig, c.clients[i].dig) << c.name << " client " << i;
    }
    EXPECT_EQ(num_clients, (int32_t)c.clients.size()) << c.name;
  }
  num_local_players = saved_players;
  config.direction_dig = saved_dig;
}

TEST_F(Clients, AFifthClientIsRefusedAndAFreedSlotIsTakenFirst) {
  clients_init();
  unit *player = unit_new(unit_type_player, 0, world_main);
  // The same player fills every slot, so client_add does not refuse a player who already has a
  // client.
  for (int i = 0; i < max_clients; i++) ASSERT_NE(client_add(player), nullptr);
  client_data before[max_clients];
  memcpy(before, client, sizeof before);
  // Starts out non-null, so the null seen below has to come from the refused call.
  client_data *fifth = &client[0];
  std::string log = logged_asserts([&] { fifth = client_add(player); });
  EXPECT_EQ(fifth, nullptr);
  EXPECT_NE(log.find("ASSERT( index != invalid_id )"), std::string::npos) << log;
  EXPECT_EQ(num_clients, max_clients);
  // A refusal must leave the table untouched byte for byte, not just return null.
  EXPECT_EQ(memcmp(before, client, sizeof before), 0);
  log = logged_asserts([&] { fifth = client_add(nullptr); });
  EXPECT_EQ(fifth, nullptr);
  EXPECT_NE(log.find("ASSERT( player )"), std::string::npos) << log;

  // Invalidating player_id is enough to free a slot. The count still stands at max_clients here,
  // so client_add must go by the slots and not by num_clients.
  client[2].player_id = invalid_id;  // the game end frees a slot
  EXPECT_EQ(client_add(player), &client[2]);
}

TEST_F(Clients, TheResetFreesEverySlot) {
  // These values differ from the reset state, so the comparison below would catch a slot that
  // clients_init skipped or cleared only in part.
  client[1].game_state = game_state_dead;
  client[1].key_flags = 0x1F;
  client[1].account_town = -1;
  clients_init();
  for (int i = 0; i < max_clients; i++) {
    // The comparison covers the whole struct, so each field not set here must be zero after a
    // reset. A new nonzero default in clients_init has to be added here too.
    client_data want{};
    want.player_id = invalid_id;
    want.client_id = (uint32_t)i;
    want.client_kind = client_kind_first;
    want.controller_id = -1;
    EXPECT_EQ(memcmp(&client[i], &want, sizeof want), 0) << i;
  }
  EXPECT_EQ(num_clients, 0);
}

TEST_F(Clients, TheScopeMakesAClientCurrentAndPutsThePreviousBack) {
  clients_init();
  unit *first = unit_new(unit_type_player, 0, world_main);
  unit *second = unit_new(unit_type_player, 0, world_main);
  unit *stranger = unit_new(unit_type_player, 0, world_main);  // holds no client
  ASSERT_EQ(client_add(first), &client[0]);
  ASSERT_EQ(client_add(second), &client[1]);
  struct scope_case {
    const char *name;
    client_data *before;
    const unit *player;  // the scope's player when by_client is false
    client_data *made;   // the scope's client when by_client is true
    bool by_client;
    client_data *inside;  // current while the scope lasts
  };
  // The two kinds of scope treat null differently. A null player, or one without a client, leaves
  // the current client as it was, while a null client makes the current client null.
  const scope_case cases[] = {
      {"a player's client", &client[0], second, nullptr, false, &client[1]},
      {"from no client", nullptr, first, nullptr, false, &client[0]},
      {"a player without a client", &client[1], stranger, nullptr, false, &client[1]},
      {"no player", &client[0], nullptr, nullptr, false, &client[0]},
      {"a client", &client[0], nullptr, &client[3], true, &client[3]},
      {"no client", &client[2], nullptr, nullptr, true, nullptr},
  };
  for (const scope_case &c : cases) {
    game_globals.client = c.before;
    {
      // The constructors take different pointer types, so a flag picks between them. Each scope
      // sits in its own block, and its destructor has run before the check after the block.
      if (c.by_client) {
        client_scope scope(c.made);
        EXPECT_EQ(game_globals.client, c.inside) << c.name;
        // The destructor must restore the pointer saved on entry even when the body has changed
        // the current client, so the change is made on purpose.
        game_globals.client = &client[2];  // what the scope's body does to the current client
      } else {
        client_scope scope(c.player);
        EXPECT_EQ(game_globals.client, c.inside) << c.name;
        game_globals.client = &client[2];
      }
    }
    EXPECT_EQ(game_globals.client, c.before) << c.name;
  }
  // Nested scopes put back in reverse order.
  game_globals.client = nullptr;
  {
    // The outer scope saves null and selects client 0; the inner one saves client 0 and selects
    // client 1. Leaving them restores client 0 and then null.
    client_scope outer(first);
    {
      client_scope inner(&client[1]);
      EXPECT_EQ(game_globals.client, &client[1]);
    }
    EXPECT_EQ(game_globals.client, &client[0]);
  }
  EXPECT_EQ(game_globals.client, nullptr);
}

// ---- character classes -----------------------------------------------------------------------

// One 100-byte row as it stands in the class table: token, name and description string ids,
// locked and uses-int bytes, weapon flags and the five ancient item classes.
void put_row(uint8_t *row, const char *token, int32_t name, bool uses_int, const int32_t (&ancients)[5]) {
  // Zeroing first gives the token its padding and clears the bytes that no later line sets. The
  // token must fit in the 64 bytes before the name id.
  memset(row, 0, 100);
  strcpy((char *)row, token);
  // The description id is always the name id plus one, so a name of 2006 goes with a description
  // of 2007.
  int32_t desc = name + 1, weapons = 0x30;
  memcpy(row + 64, &name, 4);
  memcpy(row + 68, &desc, 4);
  row[72] = 1;
  row[73] = uses_int;
  memcpy(row + 76, &weapons, 4);
  // Five 32-bit item classes take 20 bytes and end exactly at byte 100, the end of the row.
  memcpy(row + 80, ancients, 20);
}

// Replaces the global class table with rows of known content for one test at a time. The rows live
// in the fixture object, so the global pointer must be put back before that object is destroyed.
struct CharacterClasses : ::testing::Test {
  character_class_definition_data rows[num_character_classes];
  character_class_definition_data *saved_rows = nullptr;
  int32_t saved_count = 0;
  void SetUp() override {
    saved_rows = character_class_definitions;
    saved_count = num_character_class_definitions;
    uint8_t bytes[num_character_classes][100];
    for (int32_t c = 0; c < num_character_classes; c++) {
      // The hundreds and tens give the class and the last digit the rank: 164 is class 6 at rank
      // 4, and 173 is class 7 at rank 3.
      const int32_t base = 100 + 10 * c;  // class c's ancients: base, base + 1, ..., base + 4
      put_row(bytes[c], "class", 2000 + 2 * c, c == character_class_wizard || c == character_class_cleric,
              {base, base + 1, base + 2, base + 3, base + 4});
    }
    // Overwrites the row the loop made. Item 113 now stands in two rows at different ranks, and
    // 115, which no other row lists, stands at rank 2.
    put_row(bytes[character_class_paladin], "paladin", 2008, false,
            {113, 141, 115, 143, 144});  // cleric's rank 3 at rank 0
    // The copy below fills the struct rows from raw 100-byte rows, so a change of the struct's
    // size must stop the build instead of shifting fields.
    static_assert(sizeof rows == sizeof bytes);
    memcpy(rows, bytes, sizeof rows);
    character_class_definitions = rows;
    num_character_class_definitions = num_character_classes;
  }
  void TearDown() override {
    character_class_definitions = saved_rows;
    num_character_class_definitions = saved_count;
  }
};

TEST_F(CharacterClasses, RowsAreReadAtTheirFileOffsets) {
  // The necromancer is class 3, which gives name id 2000 + 2 * 3 = 2006 and ancients 130 to 134.
  const character_class_definition_data &row = rows[character_class_necromancer];
  EXPECT_STREQ(row.object_type, "class");
  EXPECT_EQ(row.char_class_string, 2006);
  EXPECT_EQ(row.char_class_desc, 2007);
  EXPECT_EQ(row.is_locked, 1);
  EXPECT_EQ(row.weapon_flags, 0x30);
  EXPECT_EQ(row.ancient_1, 130);
  EXPECT_EQ(row.ancient_20, 134);
  EXPECT_EQ(character_class_get_name_id(character_class_necromancer), 2006);
  EXPECT_EQ(character_class_get_desc_id(character_class_necromancer), 2007);
}

TEST_F(CharacterClasses, LookupsOfUsesIntAncientsAndTheirLevels) {
  struct lookup_case {
    const char *what;
    int32_t got, want;
  };
  // The lookups run while this array is being built; the loop below only compares their results.
  // Ranks 0, 2, 3 and 4 stand for levels 1, 10, 15 and 20, and an item of -1 gives level 1. Item
  // 113 is at rank 3 for the cleric and rank 0 for the paladin, and the lookup without a class
  // must return the lower level, 1.
  const lookup_case cases[] = {
      {"wizard uses int", character_class_uses_int(character_class_wizard), 1},
      {"rogue uses dex", character_class_uses_int(character_class_rogue), 0},
      {"bard rank 0", character_class_get_ancient(character_class_bard, 0), 100},
      {"warrior rank 4", character_class_get_ancient(character_class_warrior, 4), 164},
      {"rogue's ancient_1 level", character_class_get_ancient_item_level(character_class_rogue, 150), 1},
      {"rogue's ancient_10 level", character_class_get_ancient_item_level(character_class_rogue, 152), 10},
      {"rogue's ancient_20 level", character_class_get_ancient_item_level(character_class_rogue, 154), 20},
      {"paladin lists 115 at rank 2", character_class_get_ancient_item_level(character_class_paladin, 115), 10},
      {"no ancient", character_class_get_ancient_item_level(character_class_rogue, -1), 1},
      {"requirement of a rank-3 ancient", character_class_get_ancient_level_requirement(173), 15},
      {"rank 0 of a later class before rank 3 of an earlier", character_class_get_ancient_level_requirement(113), 1},
      {"requirement of none", character_class_get_ancient_level_requirement(-1), 1},
  };
  for (const lookup_case &c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST_F(CharacterClasses, OutOfRangeClassesRanksAndItemsAreReported) {
  struct fault_case {
    const char *what;
    // A plain function pointer delays the call until the loop runs it under logged_asserts. The
    // lambdas can convert to it because they capture nothing.
    int32_t (*run)();
    int32_t result;
    const char *assertion;
  };
  // The fallback depends on the lookup: -1 for a bad class or rank where an id or level is asked
  // for, 0 for the uses-int question, and 1 for an item that no searched row lists. An item of -1
  // satisfies the last assertion, so only real but unlisted ids such as 999 are reported.
  const fault_case cases[] = {
      {"class 8", [] { return character_class_get_ancient(8, 0); }, -1, "char_class < num_character_class_definitions"},
      {"class -1", [] { return character_class_get_ancient(-1, 0); }, -1, "char_class >= 0"},
      {"rank 5", [] { return character_class_get_ancient(0, 5); }, -1, "rank < num_leveling_ancient_items"},
      {"rank -1", [] { return character_class_get_ancient(0, -1); }, -1, "rank >= 0"},
      {"level, class 9", [] { return character_class_get_ancient_item_level(9, 100); }, -1,
       "char_class < num_character_class_definitions"},
      {"level, unlisted item", [] { return character_class_get_ancient_item_level(0, 999); }, 1,
       "ancient_item_class == -1"},
      {"requirement, unlisted item", [] { return character_class_get_ancient_level_requirement(999); }, 1,
       "ancient_item_class == -1"},
      {"uses int, class 8", [] { return (int32_t)character_class_uses_int(8); }, 0,
       "char_class < num_character_class_definitions"},
      {"name, class -2", [] { return character_class_get_name_id(-2); }, -1, "char_class >= 0"},
  };
  for (const fault_case &c : cases) {
    int32_t result = 0;
    std::string log = logged_asserts([&] { result = c.run(); });
    EXPECT_EQ(result, c.result) << c.what;
    // The text is rebuilt in the logged form, for example ASSERT( rank >= 0 ), so a case fails if
    // a different check fired.
    EXPECT_NE(log.find(std::string("ASSERT( ") + c.assertion + " )"), std::string::npos) << c.what << "\n" << log;
  }
}

TEST_F(CharacterClasses, AShortTableIsSearchedOnlyAsFarAsItsRows) {
  // Leaves rows 0 and 1 in the search, with items 100 to 104 and 110 to 114. Item 113 is then
  // found only at the cleric's rank 3 and needs level 15. Item 173 stands in row 7, so it counts
  // as unlisted and gives 1 with an assertion. TearDown restores the count.
  num_character_class_definitions = 2;
  EXPECT_EQ(character_class_get_ancient_level_requirement(113), 15);  // the paladin row is not searched
  std::string log = logged_asserts([] { EXPECT_EQ(character_class_get_ancient_level_requirement(173), 1); });
  EXPECT_NE(log.find("ASSERT( ancient_item_class == -1 )"), std::string::npos) << log;
}

}  // namespace
