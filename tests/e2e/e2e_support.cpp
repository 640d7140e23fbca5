/*
 * Prepares game runs for tests, starts them through startup_run_game and turns their standard
 * error into values a test can compare. The character folder comes first: it is made or found once
 * per process, then copied into separate homes for paired runs. The process's own folder and
 * failure text are the only state kept between calls, without a lock. The readers at the end are
 * pure text scans that skip lines not in the expected form.
 */
#include "e2e_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "startup_support.h"

std::vector<std::string> e2e_game_env(const std::vector<std::string> &extra) {
  std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                  "MESA_SHADER_CACHE_DISABLE=true"};
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::string e2e_make_character(const std::string &folder) {
  startup_config_without_bloom(folder);
  // Escape leaves the intro; in the world Escape opens the pause menu, whose "save and quit" is
  // one entry down.
  const std::string keys = "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 200 X 30 D 30 E";
  const startup_run_result made = startup_run_game(
      folder, {}, e2e_game_env({"KVT_SEED=1234", "KVT_FRAMES=1000", "KVT_TEST_KEYS=" + keys}), startup_hang_timeout);
  const std::string saves = folder + startup_save_folder;
  // A crash is reported before the missing assert summary, since a run that dies early may never
  // print that summary and would be blamed on an assertion.
  if (made.signalled) return "the game crashed:\n" + made.err;
  if (made.err.find("native: 0 different asserts fired\n") == std::string::npos)
    return "an assertion fired:\n" + made.err;
  // This text means KVT_FRAMES ended the run, so the key script never reached the menu's quit.
  if (made.err.find("frames run, stopping") != std::string::npos) return "the game did not quit:\n" + made.err;
  for (const char *name : {"/kvtc_1.sav", "/kvtw_1.sav"})
    if (!std::filesystem::is_regular_file(saves + name)) return std::string("no ") + (name + 1) + ":\n" + made.err;
  // e2e_make_pair_trees copies the folder whole, so a log left here would end up in both homes.
  std::filesystem::remove(folder + "/stderr.txt");
  return "";
}

namespace {

// This process's own prepared character (made when ctest named none), or why it could not be made.
std::string own_character, own_character_failure;

}  // namespace

std::string e2e_prepared_character(std::string *why) {
  // An empty variable counts as unset. A named folder without a world file is an error; no
  // replacement is made.
  if (const char *given = getenv("KVT_E2E_CHARACTER"); given && *given) {
    if (std::filesystem::is_regular_file(std::string(given) + startup_save_folder + "/kvtw_1.sav")) return given;
    *why = std::string("the fixture made no character in ") + given;
    return "";
  }
  // Both strings empty means not tried yet. A failure is remembered, so later calls return its
  // reason without another slow run.
  if (own_character.empty() && own_character_failure.empty()) {
    const std::string folder = startup_make_run_folder(true);
    own_character_failure = folder.empty() ? "no run folder" : e2e_make_character(folder);
    if (own_character_failure.empty())
      own_character = folder;
    else
      startup_remove_folder(folder);
  }
  *why = own_character_failure;
  return own_character;
}

void e2e_release_prepared_character() {
  if (!own_character.empty()) startup_remove_folder(own_character);
  // Clearing the name lets a later call make a new character instead of returning a removed
  // folder.
  own_character.clear();
}

e2e_pair_trees e2e_make_pair_trees(const std::string &character) {
  e2e_pair_trees trees;
  trees.root = startup_make_run_folder(false);
  trees.host_home = trees.root + "/host/home";
  trees.join_home = trees.root + "/join/home";
  for (const std::string &home : {trees.host_home, trees.join_home}) {
    // Creates the host and join levels too; the recursive copy would create only the last
    // directory.
    std::filesystem::create_directories(home);
    std::filesystem::copy(character, home,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  return trees;
}

e2e_pair_run e2e_run_pair(const e2e_pair_trees &trees, const std::vector<std::string> &host_env,
                          const std::vector<std::string> &join_env, const std::function<bool()> &hosted,
                          int timeout_seconds) {
  e2e_pair_run run;
  // The thread writes only run.host while this thread writes the other fields. hosted() is called
  // at once, so it must do its own waiting.
  std::thread host([&] { run.host = startup_run_game(trees.host_home, {}, e2e_game_env(host_env), timeout_seconds); });
  run.hosted = hosted();
  if (run.hosted) run.joiner = startup_run_game(trees.join_home, {}, e2e_game_env(join_env), timeout_seconds);
  // Needed even when hosted() said no: the thread uses run and the arguments by reference, and
  // destroying an unjoined std::thread terminates the process.
  host.join();
  return run;
}

void e2e_write_recording(const std::string &path, uint32_t seed, const std::vector<e2e_timed_event> &events) {
  const std::string bytes = recorded_file_bytes(seed, events);
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
}

std::string e2e_mode_at(const std::string &err, const std::string &rest) {
  // A rest of "X 200 X 30 D 30 E" is looked up as "X 200 X 30 D".
  const std::string key = "native: test keys - " + rest.substr(0, 12) + " (app mode ";
  const size_t at = err.find(key);
  if (at == std::string::npos) return "none";
  return err.substr(at + key.size(), err.find(')', at) - at - key.size());
}

std::vector<e2e_player_line> e2e_player_lines(const std::string &err, int player) {
  std::vector<e2e_player_line> lines;
  std::istringstream in(err);
  std::string line;
  const std::string who =
      player == 1 ? "native: player frame " : "native: player " + std::to_string(player) + " frame ";
  while (std::getline(in, line)) {
    e2e_player_line p;
    if (line.rfind(who, 0) != 0) continue;
    // All 13 fields must parse, so a line cut short is dropped rather than returned half filled.
    if (sscanf(line.c_str() + who.size(),
               "%u: at %f,%f world %d, hit points %d, gold %d, items %d, blocks %d, solid near %d, "
               "monsters near %d, pointer at %f,%f, game state %d",
               &p.step, &p.x, &p.y, &p.world, &p.hit_points, &p.gold, &p.items, &p.blocks, &p.solid_near,
               &p.monsters_near, &p.pointer_x, &p.pointer_y, &p.game_state) == 13)
      lines.push_back(p);
  }
  return lines;
}

e2e_player_line e2e_at_step(const std::vector<e2e_player_line> &lines, uint32_t step) {
  for (const e2e_player_line &p : lines)
    if (p.step == step) return p;
  // Callers can tell a miss by comparing the returned step with the one they asked for.
  return e2e_player_line{};
}

std::vector<e2e_carry_line> e2e_carry_lines(const std::string &err, int player) {
  std::vector<e2e_carry_line> lines;
  std::istringstream in(err);
  std::string line;
  const std::string who = "native: player " + std::to_string(player) + " carries at frame ";
  while (std::getline(in, line)) {
    if (line.rfind(who, 0) != 0) continue;
    e2e_carry_line c;
    // The search starts after the prefix because "native: " itself holds a colon and space. From
    // "native: player 1 carries at frame 120: gold 5" come step 120 and "gold 5".
    const size_t colon = line.find(": ", who.size());
    if (colon == std::string::npos || sscanf(line.c_str() + who.size(), "%u", &c.step) != 1) continue;
    c.carried = line.substr(colon + 2);
    lines.push_back(c);
  }
  return lines;
}

std::map<uint32_t, std::string> e2e_hash_lines(const std::string &err) {
  std::map<uint32_t, std::string> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    unsigned step = 0;
    // sscanf returns 1 once the number is read, whatever follows, so the text search is what picks
    // out hash lines. A repeated step keeps its last line.
    if (line.find(" state hash ") != std::string::npos && sscanf(line.c_str(), "native input: step %u", &step) == 1)
      lines[step] = line;
  }
  return lines;
}
