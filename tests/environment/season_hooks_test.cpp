// The seasonal content switches: the building switch's lines and counts once per load and
// season, the decoration entries and the respawn by season, the currency, and the two optional
// pictures of the "mods" folder with their refusals of short files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ec_splash.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "monsters/g_npcs.h"
#include "port/mod_season.h"
#include "support/assert_log.h"
#include "units/g_units.h"

namespace fs = std::filesystem;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Runs the season hooks under chosen seasons, with small files made in a temporary folder, and
// checks the text they print to stderr or the ids they map. The hooks remember across calls what
// they have already tried or reported, so the fixture calls KVT_mod_season_forget on both sides of
// a test, and a silent second call is often the very thing checked. SetUp saves the globals and
// working folder that TearDown puts back; in between, the relative "mods/" paths resolve inside
// the temporary folder.
class SeasonHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    KVT_mod_season_forget();
    saved_season = current_season;
    saved_mode = current_app_mode;
    saved_npc_texture = npc_texture_id;
    old_dir = fs::current_path();
    // The process id keeps test processes that run side by side out of each other's folder;
    // remove_all clears what an earlier process with the same id left.
    dir = fs::temp_directory_path() / ("kvt_season_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "mods");
    fs::current_path(dir);
  }
  void TearDown() override {
    // Step out of the folder before deleting it, or the process would be left in a working folder
    // that no longer exists.
    fs::current_path(old_dir);
    fs::remove_all(dir);
    current_season = saved_season;
    current_app_mode = saved_mode;
    npc_texture_id = saved_npc_texture;
    KVT_mod_season_forget();
  }
  // The bytes are filler, as the tests vary only the size. A failed ASSERT returns from this
  // helper alone; the calling test goes on.
  static void write_file(const char *name, size_t bytes) {
    std::vector<char> data(bytes, 7);
    FILE *f = fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
  }
  template <typename Run>
  static std::string stderr_of(Run run) {
    CaptureStderr();
    run();
    return GetCapturedStderr();
  }
  int32_t saved_season = 0, saved_mode = 0;
  uint32_t saved_npc_texture = 0;
  fs::path old_dir, dir;
};

TEST_F(SeasonHooks, BuildingSwitchOncePerLoadAndSeason) {
  if (!unit_hash_table) {
    ASSERT_TRUE(units_get_memory());
  }
  ASSERT_TRUE(init_units());
  // Five units give an expected count of 2: objects 147 and 145 in world_main. The NPCs do not add
  // to it.
  unit_new(unit_type_object, 147, world_main);
  unit_new(unit_type_npc, 12, world_main);
  unit_new(unit_type_object, 146, world_badlands);  // another world: not a decoration here
  unit_new(unit_type_object, 145, world_main);
  unit_new(unit_type_npc, 11, world_main);

  current_season = season_winter;
  EXPECT_EQ(stderr_of(KVT_mod_season_buildings), "mod season buildings: Winter, Christmas decorations 2 -> 2\n");
  EXPECT_EQ(stderr_of(KVT_mod_season_buildings), "");
  // Announcing a load makes the hook report again although the season is still winter.
  KVT_mod_season_buildings_loading();
  EXPECT_EQ(stderr_of(KVT_mod_season_buildings), "mod season buildings: Winter, Christmas decorations 2 -> 2\n");
  current_season = season_summer;
  EXPECT_EQ(stderr_of(KVT_mod_season_buildings), "mod season buildings: season 1, 2 Christmas decorations put away\n");
  EXPECT_EQ(stderr_of(KVT_mod_season_buildings), "");
  current_season = 7;  // not a season: nothing
  EXPECT_EQ(stderr_of(KVT_mod_season_buildings), "");
  // TearDown does not clear the units, so the test does it itself.
  units_reset();
}

TEST_F(SeasonHooks, DecorationEntriesRespawnAndCurrencyBySeason) {
  struct {
    // A kept value of -1 means the entry is dropped. 196 and 199 survive in season 3, winter;
    // their outer neighbours 195 and 200 stay outside winter too.
    int32_t season, entry, kept;
  } const tiles[] = {{0, 196, -1}, {2, 199, -1}, {3, 196, 196}, {3, 199, 199}, {0, 195, 195}, {1, 200, 200}};
  for (const auto &t : tiles) {
    current_season = t.season;
    EXPECT_EQ(KVT_mod_season_building_tile(t.entry), t.kept) << t.season << " " << t.entry;
  }
  for (int32_t s = 0; s < 4; s++) {
    current_season = s;
    EXPECT_EQ(KVT_mod_season_buildings_no_respawn(), s != season_winter);
    EXPECT_EQ(KVT_mod_season_currency(1022), s == season_autumn ? 533 : 1022);
  }
}

TEST_F(SeasonHooks, AutumnArtRefusesAShortFileOnce) {
  // One byte less than the 524,288 that the outfit test gets accepted.
  write_file("mods/objects_halloween.raw", 524287);
  const std::string line =
      "mod season buildings: mods/objects_halloween.raw not found or too short; no pumpkins on the furniture in "
      "Autumn (tools/make_season_npcs.py makes it)\n";
  EXPECT_EQ(stderr_of(KVT_mod_season_buildings_art), line);
  write_file("mods/objects_halloween.raw", 600000);
  EXPECT_EQ(stderr_of(KVT_mod_season_buildings_art), "");  // never read again in this run
  // Without this the silence below would prove nothing; after it, a refusal would print the line
  // again.
  KVT_mod_season_forget();
  EXPECT_EQ(stderr_of(KVT_mod_season_buildings_art), "");  // 600,000 bytes: accepted
}

// Rebuilding the object sheet lays the autumn art over it in autumn only: without the art file the
// hook's one line shows that it ran.
TEST_F(SeasonHooks, TheObjectSheetTakesTheAutumnArtInAutumn) {
  const uint32_t saved_texture = object_texture_id;
  object_texture_id = 3;
  const std::string line =
      "mod season buildings: mods/objects_halloween.raw not found or too short; no pumpkins on the furniture in "
      "Autumn (tools/make_season_npcs.py makes it)\n";
  // Autumn must come last: the line is printed once, so seasons after it would be silent whatever
  // the hook did.
  for (int32_t s : {season_spring, season_summer, season_winter, season_autumn}) {
    SCOPED_TRACE(s);
    current_season = s;
    std::string out;
    logged_asserts([&] { out = stderr_of(objects_update_seasons_gfx); });  // no texture 3 in the tests
    EXPECT_EQ(out.find(line) != std::string::npos, s == season_autumn);
  }
  object_texture_id = saved_texture;
}

TEST_F(SeasonHooks, OutfitSwitchOncePerSeasonInTheGameMode) {
  // Neither early return uses up spring's single try: the short file is still reported for spring
  // further down.
  npc_texture_id = invalid_id;
  current_app_mode = appmode_game;
  current_season = season_spring;
  EXPECT_EQ(stderr_of(KVT_mod_season_outfits), "");  // no NPC sheet yet
  npc_texture_id = 3;
  current_app_mode = 2;
  EXPECT_EQ(stderr_of(KVT_mod_season_outfits), "");  // not the game mode
  current_app_mode = appmode_game;
  write_file("mods/npcs_plain.raw", 524287);
  EXPECT_EQ(stderr_of(KVT_mod_season_outfits),
            "mod season outfits: mods/npcs_plain.raw not found or too short; vendors left as they are "
            "(tools/make_season_npcs.py makes it)\n");
  EXPECT_EQ(stderr_of(KVT_mod_season_outfits), "");  // tried once per change of season
  write_file("mods/npcs_christmas.raw", 524288);
  current_season = season_winter;
  std::string out;
  logged_asserts([&] { out = stderr_of(KVT_mod_season_outfits); });  // no texture 3 in the tests
  const std::string worn = "mod season outfits: season 3, vendors wear christmas\n";
  // Guards the subtraction below: with shorter output the unsigned difference would wrap and
  // substr would throw.
  ASSERT_GE(out.size(), worn.size());
  EXPECT_EQ(out.substr(out.size() - worn.size()), worn);
  // This file was never written, so a missing file gets the same message as a short one.
  current_season = season_autumn;
  EXPECT_EQ(stderr_of(KVT_mod_season_outfits),
            "mod season outfits: mods/npcs_halloween.raw not found or too short; vendors left as they are "
            "(tools/make_season_npcs.py makes it)\n");
}

}  // namespace
