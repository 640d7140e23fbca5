// The main road without a person: the built kvt-game, in a fresh folder, goes through the main
// menu, character selection, creation and the intro by test keys, then plays through a recording
// this test writes (walking right and left with held keys, a jump, the inventory panel opened and
// closed; then, with the empty hand, punches that dig the one-tile rise right of the start, a
// right click that picks the dug block up into the block inventory, the block page of the
// inventory panel handing that block out into the hotbar, and the block placed back into the
// hole), saves and quits through the pause menu; a second run picks the character in slot 1,
// loads it where it was saved and quits again, rotating the saves to .bak.
// Fighting is played by fight_e2e_test.cpp.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "game/g_save_load.h"
#include "startup_support.h"

namespace {

constexpr uint32_t seed = 1234;

// Window points (the headless window is 1024 by 720; a tile is about 34 pixels and the view
// centre lies 0.7 tiles above the player's feet): the player's middle, a point right of it (the
// player faces the pointer), the pause menu's "save", "quit to main menu" and "quit" entries, the
// inventory panel's next-page arrow and the block page's cell of the dug block (the dirt block,
// item class 29: top row second from the bottom, ninth column), the dug block where it came to
// rest (at 78.4,96.0 for this seed and script: the dig throws it in a random direction, and every
// draw of the world's monsters before it moves that), and the hole it left.
constexpr int centre_x = 512, centre_y = 360;
constexpr int facing_right_x = 600;
constexpr int save_entry_y = 234, main_menu_entry_y = 298, quit_entry_y = 362;
constexpr int next_page_x = 461, next_page_y = 557;
constexpr int dirt_cell_x = 635, dirt_cell_y = 654;
constexpr int dug_block_x = 621, dug_block_y = 346;
constexpr int hole_x = 556, hole_y = 367;

// ---- the recording -----------------------------------------------------------------------------

// Steps of the played part. The game mode starts near step 470 for this seed and script; the
// first event waits for it (checked below).
constexpr uint32_t first_event = 500;
constexpr uint32_t walk_right_from = 510, walk_right_to = 570;
constexpr uint32_t walk_left_from = 600, walk_left_to = 630;
constexpr uint32_t jump_at = 650;
constexpr uint32_t inventory_open = 720, inventory_close = 750;
// To the rise (tile 76,96): from x 70.5 the walk stops at 75.2, a quarter tile short of it, with
// the punch point (0.88 ahead of the player) inside it.
constexpr uint32_t to_rise_from = 780, to_rise_to = 827;
// A punch per click (a click during a running punch is lost), 30 steps apart.
constexpr uint32_t first_punch = 850, punches = 11, punch_every = 30;
constexpr uint32_t dig_done = first_punch + punches * punch_every;  // 1180
constexpr uint32_t pick_up_click = 1200;
constexpr uint32_t blocks_open = 1230, next_page_click = 1260, dirt_cell_click = 1290, blocks_close = 1320;
constexpr uint32_t hotbar_key = 1330;
constexpr uint32_t place_from = 1350, place_to = 1390;
constexpr uint32_t save_click = 1460, quit_click = 1560;

std::vector<e2e_timed_event> play_events() {
  std::vector<e2e_timed_event> events;
  events.push_back({first_event, e2e_motion_event(centre_x, centre_y)});
  e2e_hold_key(events, walk_right_from, walk_right_to, SDLK_d, SDL_SCANCODE_D);
  e2e_hold_key(events, walk_left_from, walk_left_to, SDLK_a, SDL_SCANCODE_A);
  e2e_hold_key(events, jump_at, jump_at + 10, SDLK_SPACE, SDL_SCANCODE_SPACE);
  e2e_hold_key(events, inventory_open, inventory_open + 2, SDLK_i, SDL_SCANCODE_I);
  e2e_hold_key(events, inventory_close, inventory_close + 2, SDLK_i, SDL_SCANCODE_I);
  // Punches into the rise with the empty hand.
  e2e_hold_key(events, to_rise_from, to_rise_to, SDLK_d, SDL_SCANCODE_D);
  events.push_back({first_punch - 10, e2e_motion_event(facing_right_x, centre_y)});
  for (uint32_t i = 0; i < punches; i++) {
    const uint32_t at = first_punch + i * punch_every;
    events.push_back({at, e2e_button_event(true, facing_right_x, centre_y)});
    events.push_back({at + 3, e2e_button_event(false, facing_right_x, centre_y)});
  }
  // A right click on the dug block picks it up.
  e2e_hold_button(events, pick_up_click, pick_up_click + 2, dug_block_x, dug_block_y, SDL_BUTTON_RIGHT);
  // The inventory panel, its next page (block page 1), the dirt cell: the block goes into the
  // first free hotbar slot (slot 1 for this seed and script); closing the panel drops it from
  // the cursor back there.
  e2e_hold_key(events, blocks_open, blocks_open + 2, SDLK_i, SDL_SCANCODE_I);
  e2e_hold_button(events, next_page_click, next_page_click + 2, next_page_x, next_page_y);
  e2e_hold_button(events, dirt_cell_click, dirt_cell_click + 2, dirt_cell_x, dirt_cell_y);
  e2e_hold_key(events, blocks_close, blocks_close + 2, SDLK_i, SDL_SCANCODE_I);
  // The block lands in the second hotbar slot for this seed and script: key 2 takes it in hand;
  // the held left button over the hole places it there.
  e2e_hold_key(events, hotbar_key, hotbar_key + 2, SDLK_2, SDL_SCANCODE_2);
  e2e_hold_button(events, place_from, place_to, hole_x, hole_y);
  // Escape opens the pause menu; a click on "save" saves and resumes, a click on "quit" leaves.
  e2e_hold_key(events, save_click - 20, save_click - 18, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  e2e_hold_button(events, save_click, save_click + 2, centre_x, save_entry_y);
  e2e_hold_key(events, quit_click - 20, quit_click - 18, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  // The press on "quit" leaves the game (its release never comes).
  events.push_back({quit_click - 5, e2e_motion_event(centre_x, quit_entry_y)});
  events.push_back({quit_click, e2e_button_event(true, centre_x, quit_entry_y)});
  return events;
}

bool is_save_file(const std::string &bytes) {
  if (bytes.size() < sizeof(save_header)) return false;
  save_header h;
  memcpy(&h, bytes.data(), sizeof h);
  return h.magic == save_file_magic && h.version == save_header_version;
}

TEST(e2e_play, create_play_save_quit_then_load_the_character_where_it_was_saved) {
  const std::string folder = startup_make_run_folder(true);
  startup_config_without_bloom(folder);
  const std::string saves = folder + startup_save_folder;
  e2e_write_recording(folder + "/play.rec", seed, play_events());

  // ---- first run: a new character, played, saved and quit through the pause menu ----
  const std::string keys = "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 20";
  startup_run_result first =
      startup_run_game(folder, {},
                       e2e_game_env({"KVT_FRAMES=1800", "KVT_SEED=" + std::to_string(seed), "KVT_REPLAY=play.rec",
                                     "KVT_WATCH_PLAYER=1", "KVT_CHECKSUM=checksum.txt", "KVT_TEST_KEYS=" + keys}),
                       startup_hang_timeout);
  ASSERT_FALSE(first.signalled) << first.err;
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.err.find("native: main loop reached\n"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("native input: replaying play.rec (seed 1234)\n"), std::string::npos) << first.err;
  // Play opens the selection, the empty slot 1 creation; the name is typed there; Escape leaves the intro.
  EXPECT_EQ(e2e_mode_at(first.err, "C1 30 E 20 E 20"), "6") << first.err;
  EXPECT_EQ(e2e_mode_at(first.err, "30 E 20 E 20 T:Ada"), "7");
  EXPECT_EQ(e2e_mode_at(first.err, "20 E 20 E 20 E 20"), "7");
  EXPECT_EQ(e2e_mode_at(first.err, "X 20"), "9");
  EXPECT_NE(first.err.find("native: 0 different asserts fired\n"), std::string::npos) << first.err;
  // Every recorded event was delivered, and the quit came before the step limit.
  EXPECT_NE(
      first.err.find("native input: end of the recording after " + std::to_string(play_events().size()) + " events"),
      std::string::npos)
      << first.err;
  EXPECT_EQ(first.err.find("frames run, stopping"), std::string::npos) << first.err;

  const std::vector<e2e_player_line> played = e2e_player_lines(first.err);
  ASSERT_FALSE(played.empty()) << first.err;
  EXPECT_LT(played.front().step, first_event) << "the game mode started after the recording's first event";
  const e2e_player_line start = e2e_at_step(played, walk_right_from), right = e2e_at_step(played, walk_right_to + 10),
                        left = e2e_at_step(played, walk_left_to + 10), rest = e2e_at_step(played, jump_at),
                        high = e2e_at_step(played, jump_at + 20), landed = e2e_at_step(played, jump_at + 60);
  ASSERT_EQ(start.step, walk_right_from) << first.err;
  // Held keys walk while held and stop when released; the jump rises and lands again.
  EXPECT_GT(right.x, start.x + 2.0f) << first.err;
  EXPECT_EQ(e2e_at_step(played, walk_right_to + 20).x, right.x);
  EXPECT_LT(left.x, right.x - 1.0f);
  EXPECT_EQ(e2e_at_step(played, walk_left_to + 20).x, left.x);
  EXPECT_LT(high.y, rest.y - 1.0f) << first.err;
  EXPECT_EQ(landed.y, rest.y);
  EXPECT_EQ(landed.world, 0);
  EXPECT_GT(landed.hit_points, 0);
  // The inventory key opens the panel (a window state) and closes it again; Escape pauses, and
  // the click on "save" saves and resumes.
  constexpr int window_open = 1, playing = 2, menu_paused = 3;
  EXPECT_EQ(e2e_at_step(played, inventory_open - 10).game_state, playing);
  EXPECT_EQ(e2e_at_step(played, inventory_open + 10).game_state, window_open);
  EXPECT_EQ(e2e_at_step(played, inventory_close + 10).game_state, playing);
  EXPECT_EQ(e2e_at_step(played, save_click - 10).game_state, menu_paused);
  EXPECT_EQ(e2e_at_step(played, save_click + 20).game_state, playing);

  // Digging: the punches take the rise's tile (one solid tile fewer near the player), and the
  // block lies in the world until the right click counts it into the block inventory.
  const e2e_player_line before_dig = e2e_at_step(played, first_punch - 10), dug = e2e_at_step(played, dig_done);
  EXPECT_NEAR(before_dig.x, 75.2f, 0.05f) << first.err;
  EXPECT_EQ(before_dig.blocks, 0);
  EXPECT_EQ(dug.solid_near, before_dig.solid_near - 1) << first.err;
  EXPECT_EQ(dug.blocks, 0);
  const e2e_player_line picked = e2e_at_step(played, pick_up_click + 10);
  EXPECT_EQ(e2e_at_step(played, pick_up_click - 10).blocks, 0);
  EXPECT_NEAR(picked.pointer_x, 78.4f, 0.3f) << first.err;
  EXPECT_EQ(picked.blocks, 1) << first.err;
  // The block page hands the block out as an item; the panel closes again.
  EXPECT_EQ(e2e_at_step(played, next_page_click - 10).game_state, window_open);
  const e2e_player_line handed = e2e_at_step(played, dirt_cell_click + 10);
  EXPECT_EQ(handed.blocks, 0) << first.err;
  EXPECT_EQ(handed.items, picked.items + 1);
  EXPECT_EQ(e2e_at_step(played, blocks_close + 10).game_state, playing);
  // Placing: the pointer over the hole, the item is used up and the hole is solid again.
  const e2e_player_line before_place = e2e_at_step(played, place_from - 10),
                        placed = e2e_at_step(played, place_to + 10);
  EXPECT_NEAR(e2e_at_step(played, place_from).pointer_x, 76.5f, 0.3f) << first.err;
  EXPECT_NEAR(e2e_at_step(played, place_from).pointer_y, 96.5f, 0.3f);
  EXPECT_EQ(before_place.items, handed.items);
  EXPECT_EQ(placed.items, handed.items - 1) << first.err;
  EXPECT_EQ(placed.solid_near, before_place.solid_near + 1);
  const e2e_player_line saved = played.back();

  // The character, its world and the account are saved; the second save kept the first as .bak.
  for (const char *name : {"/kvtc_1.sav", "/kvtw_1.sav", "/kvtc_1.bak", "/kvtw_1.bak"})
    EXPECT_TRUE(is_save_file(startup_read_file(saves + name))) << name << "\n" << first.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(saves + "/account.sav"));
  EXPECT_GT(std::filesystem::file_size(folder + "/checksum.txt"), 0u);
  const std::string character_after_first = startup_read_file(saves + "/kvtc_1.sav");
  // The character file's header is what character selection shows in the slot.
  if (character_after_first.size() >= sizeof(save_header)) {
    save_header h;
    memcpy(&h, character_after_first.data(), sizeof h);
    EXPECT_STREQ(std::string(h.name, strnlen(h.name, sizeof h.name)).c_str(), "Ada");
    EXPECT_GE(h.level, 1);
    EXPECT_EQ(h.alive, 1);
    EXPECT_TRUE(h.character_class >= 0 && h.character_class < 8) << h.character_class;
  }
  const std::string world_after_first = startup_read_file(saves + "/kvtw_1.sav");

  // ---- second run: slot 1 loads the character; Escape and a click on "quit" save again ----
  const std::string load_keys = "P 2 E 20 C1 300 X 20 M512," + std::to_string(quit_entry_y) + " 10 L 10 R 60";
  startup_run_result second = startup_run_game(
      folder, {},
      e2e_game_env({"KVT_FRAMES=900", "KVT_WATCH_TOWN=1", "KVT_WATCH_SLOTS=1", "KVT_TEST_KEYS=" + load_keys}),
      startup_hang_timeout);
  ASSERT_FALSE(second.signalled) << second.err;
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(e2e_mode_at(second.err, "C1 300 X 20 M512"), "6") << second.err;
  // The selection read slot 1 as a used slot, the others as empty.
  EXPECT_NE(second.err.find(": 1 used 2 empty 3 empty"), std::string::npos) << second.err;
  EXPECT_EQ(e2e_mode_at(second.err, "300 X 20 M512,362"), "10");
  // No creation and no intro: the selection loads the game straight away.
  EXPECT_EQ(second.err.find("app mode 7"), std::string::npos) << second.err;
  EXPECT_EQ(second.err.find("app mode 9"), std::string::npos) << second.err;
  EXPECT_EQ(e2e_mode_at(second.err, "20 M512,362 10 L"), "11") << second.err;
  EXPECT_EQ(second.err.find("frames run, stopping"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("native: 0 different asserts fired\n"), std::string::npos) << second.err;
  char where[96];
  snprintf(where, sizeof where, "player at %.0f,%.0f world %d\n", (double)saved.x, (double)saved.y, saved.world);
  EXPECT_NE(second.err.find(where), std::string::npos) << where << second.err;

  // The second run's saves moved the first run's files to .bak.
  EXPECT_TRUE(startup_read_file(saves + "/kvtc_1.bak") == character_after_first);
  EXPECT_TRUE(startup_read_file(saves + "/kvtw_1.bak") == world_after_first);
  EXPECT_TRUE(is_save_file(startup_read_file(saves + "/kvtc_1.sav")));
  EXPECT_TRUE(is_save_file(startup_read_file(saves + "/kvtw_1.sav")));

  // ---- third run: the character again, then "Quit to Main Menu" from the pause menu ----
  // Nothing of the game's interface stays over the main menu: its top right corner, where the
  // HUD's buff icons stood, is as it was before the game (the title picture below it animates).
  const std::string menu_keys =
      "S:menu-before P 2 E 20 C1 300 X 20 M512," + std::to_string(main_menu_entry_y) + " 10 L 10 R 100 S:menu-after";
  startup_run_result third = startup_run_game(
      folder, {},
      e2e_game_env({"KVT_FRAMES=800", "KVT_NULL_DEVICE=pictures", "KVT_SCREENSHOT_STEPS=", "KVT_SCREENSHOTS=" + folder,
                    "KVT_TEST_KEYS=" + menu_keys}),
      startup_hang_timeout);
  ASSERT_FALSE(third.signalled) << third.err;
  EXPECT_EQ(e2e_mode_at(third.err, "S:menu-after"), "2") << third.err;  // the main menu
  startup_bmp before, after;
  ASSERT_TRUE(before.load(folder + "/menu-before.bmp")) << third.err;
  ASSERT_TRUE(after.load(folder + "/menu-after.bmp")) << third.err;
  ASSERT_EQ(before.width, after.width);
  ASSERT_EQ(before.height, after.height);
  int changed = 0;
  for (int y = 0; y < after.height * 7 / 100; y++)
    for (int x = after.width * 3 / 4; x < after.width; x++) {
      const uint32_t a = before.pixel(x, y), b = after.pixel(x, y);
      for (int shift : {0, 8, 16})
        if (std::abs((int)(a >> shift & 0xFF) - (int)(b >> shift & 0xFF)) > 24) {
          changed++;
          break;
        }
    }
  EXPECT_EQ(changed, 0) << "pixels of the main menu's top right corner changed by the game";
  if (!HasFailure())
    startup_remove_folder(folder);
  else
    printf("kept %s\n", folder.c_str());
}

}  // namespace
