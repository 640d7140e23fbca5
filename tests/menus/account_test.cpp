// The account check's judgement of "account.sav", the damaged file kept aside, and the vault ids.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/ec_fileio.h"
#include "core/gdi_main.h"
#include "menus/g_account.h"
#include "support/assert_log.h"
#include "units/g_units.h"

namespace {

// Checks which account files are accepted, how a damaged one is set aside, and how the vault ids
// and closet words in memory behave. The file tests run in a fixture that enters a temporary
// folder and points the global account_header_memory at its own buffer, so paths under this
// relative prefix land in that folder. The vault tests touch no files but change process-wide
// account data, so they reset it at both ends and gather assertion text with logged_asserts.
const std::string appdata = "native_appdata/Mirrowdel Games/Cinderdeep/";

// Runs in a fresh working folder with a header buffer of its own.
class AccountFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kvt_account_XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so pattern has to be a writable array
    // and not a string literal.
    folder = mkdtemp(pattern);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    saved_header = account_header_memory;
    account_header_memory = header;
  }
  void TearDown() override {
    account_header_memory = saved_header;
    // Steps out of the folder before deleting it, so the next test does not start in a directory
    // that no longer exists.
    ASSERT_EQ(chdir("/tmp"), 0);
    std::string command = "rm -rf '" + folder + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  // Puts the version in bytes 0 to 3 and the magic in bytes 4 and 5, each only if it fits. With
  // size 3 neither does, so the file is three zero bytes whatever the case names.
  static std::vector<uint8_t> header_bytes(uint32_t version, uint16_t magic, size_t size) {
    std::vector<uint8_t> bytes(size, 0);
    if (size >= 4) memcpy(bytes.data(), &version, 4);
    if (size >= 6) memcpy(bytes.data() + 4, &magic, 2);
    return bytes;
  }
  static void write_account(const std::vector<uint8_t> &bytes) {
    appdata_file_save(u"account.sav", bytes.data(), (uint32_t)bytes.size());
  }
  // The marker text tells an absent file from an empty one, which reads as "".
  static std::string read(const std::string &name) {
    std::ifstream in(appdata + name, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string("(missing)");
  }
  std::string folder;
  uint8_t *saved_header = nullptr;
  uint8_t header[1024] = {};
};

TEST_F(AccountFiles, TheHeaderIsJudgedByItsVersionsOwnSize) {
  struct file_case {
    const char *name;
    uint32_t version;
    uint16_t magic;
    size_t size;
    bool okay;
  } cases[] = {
      {"current header", 2, 85, 732, true},
      {"current header with records", 2, 85, 2000, true},
      {"current header cut short", 2, 85, 731, false},
      {"wrong magic", 2, 84, 732, false},
      {"version 1 without records", 1, 85, 176, true},
      {"version 1 cut short", 1, 85, 175, false},
      {"three bytes", 2, 85, 3, false},
  };
  // Has to come before the loop, whose first write leaves a file behind.
  EXPECT_FALSE(game_account_file_okay()) << "no file";
  for (const file_case &c : cases) {
    write_account(header_bytes(c.version, c.magic, c.size));
    // The log is opened around each check and its text dropped, as only the verdict is compared
    // here.
    start_assert_log();
    EXPECT_EQ(game_account_file_okay(), c.okay) << c.name;
    take_assert_log();
  }
}

TEST_F(AccountFiles, ADamagedAccountFileIsMovedAsideBeforeItIsReplaced) {
  EXPECT_TRUE(account_move_damaged_file()) << "nothing in the way";
  write_account({'o', 'n', 'e'});
  EXPECT_TRUE(account_move_damaged_file());
  EXPECT_EQ(read("account.sav"), "(missing)");
  EXPECT_EQ(read("account.damaged"), "one");
  // The first copy still holds the plain name, so this second file has to end up under the
  // numbered one.
  write_account({'t', 'w', 'o'});
  EXPECT_TRUE(account_move_damaged_file());
  EXPECT_EQ(read("account.damaged"), "one");  // an older copy is never overwritten
  EXPECT_EQ(read("account.damaged.1"), "two");
}

TEST(AccountVault, SwapChecksBothIndicesAndRemapLeavesLaterSlots) {
  account_data_reset();
  for (int i = 0; i < num_vault_slots; i++) account_vault_force_id(i, 100u + (uint32_t)i);
  // Slot i holds 100 + i, so swapping the first and last slots puts 129 in slot 0 and 100 in slot
  // 29.
  account_vault_swap_id(0, 29);
  EXPECT_EQ(account_vault_get_id(0), 129u);
  EXPECT_EQ(account_vault_get_id(29), 100u);
  std::string log = logged_asserts([] {
    account_vault_swap_id(-1, 3);
    account_vault_swap_id(3, 30);
  });
  EXPECT_NE(log.find("index_1 >= 0"), std::string::npos) << log;
  EXPECT_NE(log.find("index_2 < num_vault_slots"), std::string::npos) << log;
  EXPECT_EQ(account_vault_get_id(3), 103u);

  std::vector<uint32_t> remap(max_units, invalid_id);
  // The table is indexed by old id: slot 0, now holding 129, becomes 1129, and slot 23 goes from
  // 123 to 1123.
  for (uint32_t id = 100; id < 130; id++) remap[id] = id + 1000;
  remap[105] = invalid_id;  // a unit the load did not bring back keeps its old id
  uint32_t *saved = unit_id_remap;
  unit_id_remap = remap.data();
  log = logged_asserts([] { account_vault_remap_ids(0, 24); });
  // Put back before remap goes out of scope, or the global would point at freed memory.
  unit_id_remap = saved;
  EXPECT_EQ(account_vault_get_id(0), 1129u);
  EXPECT_EQ(account_vault_get_id(23), 1123u);
  EXPECT_EQ(account_vault_get_id(5), 105u);
  EXPECT_NE(log.find("new_id != invalid_id"), std::string::npos) << log;
  // Slot 29 still holds the swapped 100 although the table maps 100 to 1100, which shows that the
  // remap stopped before slot 24.
  for (int i = 24; i < num_vault_slots; i++) EXPECT_EQ(account_vault_get_id(i), i == 29 ? 100u : 100u + (uint32_t)i);
  account_data_reset();
  EXPECT_EQ(account_vault_get_id(7), invalid_id);
}

TEST(AccountVault, ClosetWordsByKind) {
  account_data_reset();
  account_set_closet_word(0, 1);
  account_set_closet_word(1, 2);
  account_set_closet_word(2, 4);
  account_set_closet_word(3, 8);
  EXPECT_EQ(account_hat_flags, 1u);
  EXPECT_EQ(account_pet_flags, 2u);
  EXPECT_EQ(account_back_flags, 4u);
  EXPECT_EQ(account_outfit_flags, 8u);
  uint32_t hat = 0, back = 0, pet = 0, outfit = 0;
  // The arguments run hat, back, pet, outfit, while the kinds above run hat, pet, back, outfit. A
  // different bit for each kind makes a mix-up show.
  account_save_cosmetic_flags(&hat, &back, &pet, &outfit);
  EXPECT_EQ(hat, 1u);
  EXPECT_EQ(back, 4u);
  EXPECT_EQ(pet, 2u);
  EXPECT_EQ(outfit, 8u);
  account_data_reset();
}

}  // namespace
