// The built kvt-game driven by test keys from a fresh working folder: main menu, character
// selection, creation's pages and back, and a used slot that loads (or fails and returns to the
// main menu). Slot 2 holds garbage, slot 3 a character header without a world, slot 4 that header
// cut inside itself, slot 5 the header with its records cut. The damaged files show as damaged, a
// good header as used, and no run writes or removes a character file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/g_save_load.h"
#include "startup_support.h"

namespace {

const std::string save_folder = "/native_appdata/Mirrowdel Games/Cinderdeep";

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
}

// Every character and world file of the save folder by name, with its bytes.
std::map<std::string, std::string> slot_files(const std::string &folder) {
  std::map<std::string, std::string> files;
  for (const std::filesystem::directory_entry &e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("kvtc_", 0) != 0 && name.rfind("kvtw_", 0) != 0) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    files[name] = bytes.str();
  }
  return files;
}

// The mode in which the test-key line showing this rest of the script ran.
std::string mode_at(const std::string &err, const std::string &rest) {
  const std::string key = "native: test keys - " + rest + " (app mode ";
  const size_t at = err.find(key);
  if (at == std::string::npos) return "none";
  return err.substr(at + key.size(), err.find(')', at) - at - key.size());
}

TEST(char_menus_e2e, main_menu_to_selection_creation_and_back_then_a_used_slot_and_a_damaged_one) {
  const std::string folder = startup_make_run_folder(true);
  std::filesystem::create_directories(folder + save_folder);
  std::vector<uint8_t> garbage(3000);
  for (size_t i = 0; i < garbage.size(); i++) garbage[i] = (uint8_t)(i * 37 + 11);
  write_file(folder + save_folder + "/kvtc_2.sav", garbage);
  save_header header{};
  header.version = save_header_version;
  header.magic = save_file_magic;
  header.data_version = save_data_version;
  strcpy(header.name, "Bea");
  header.level = 5;
  header.character_class = 2;
  header.alive = 1;
  header.account_town_id = -1;
  header.save_number = file_save_number_start;
  std::vector<uint8_t> bytes(sizeof header + 16, 0);
  memcpy(bytes.data(), &header, sizeof header);
  write_file(folder + save_folder + "/kvtc_3.sav", bytes);
  write_file(folder + save_folder + "/kvtc_4.sav", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200));
  header.num_units = 3;
  bytes.assign(sizeof header + 16, 0);
  memcpy(bytes.data(), &header, sizeof header);
  write_file(folder + save_folder + "/kvtc_5.sav", bytes);
  const std::map<std::string, std::string> before = slot_files(folder + save_folder);

  const std::string keys = "P 2 E 20 C2 30 E 20 E 20 T:Ada 20 X 20 X 20 X 40 C3 60";
  startup_run_result run =
      startup_run_game(folder, {},
                       {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "MESA_SHADER_CACHE_DISABLE=true",
                        "KVT_FRAMES=420", "KVT_WATCH_SLOTS=1", "KVT_TEST_KEYS=" + keys},
                       240);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(run.signalled);
  // Play opens the selection; the damaged slot 2 starts creation.
  EXPECT_EQ(mode_at(run.err, "C2 30 E 20 E"), "6") << run.err;
  EXPECT_EQ(mode_at(run.err, "30 E 20 E 20"), "7");
  // Race and class, look, name typed; Escape back through the look and race pages to selection.
  EXPECT_EQ(mode_at(run.err, "X 40 C3 60"), "7");
  EXPECT_EQ(mode_at(run.err, "C3 60"), "6");
  // The used slot 3 loads (mode 10); without its world the load fails back to the main menu.
  EXPECT_EQ(mode_at(run.err, "60"), "10");
  EXPECT_NE(run.err.find("native: frame 420, app mode 2\n"), std::string::npos) << run.err;
  // The selection shows the garbage and the cut header as damaged, a good header as used, even
  // with its records cut (only a load reads them).
  EXPECT_NE(run.err.find(": 1 empty 2 damaged 3 used 4 damaged 5 used 6 empty 7 empty 8 empty 9 empty 10 empty\n"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(slot_files(folder + save_folder) == before);
  // The failed load reports the missing world; the game start it left frees without assertions.
  EXPECT_NE(run.err.find("ASSERT( load_ok )"), std::string::npos) << run.err;
  for (const char *text : {"ASSERT( num_units == 0 )", "ASSERT( num_objects == 0 )", "ASSERT( new_id == invalid_id )"})
    EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
  startup_remove_folder(folder);
}

}  // namespace
