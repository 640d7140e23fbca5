// Two copies of the built kvt-game as a two-player session starts them: each copy's driver makes the
// link on loopback and runs the exchange of saves into the session folder beside the copy's home,
// and the restart hands over to kvt-game there with the link in KVT_NET_FD. Both walk into the game
// by the co-op script with the prepared character (the host's in slot 1 for player 1, the joiner's
// arriving as kvtc_2.sav for player 2), while fake input makes both players walk, dig and punch.
// Each copy has its own parent folder: home/ is its working folder, net/ holds its session folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/e2e_support.h"
#include "lobby_test_util.h"
#include "startup_support.h"
#include "support/free_port.h"

namespace {

namespace fs = std::filesystem;

const std::string agree_line =
    "the two copies of the game no longer agree (this is a bug; nothing from this session is kept)";

std::string lines_with(const std::string &text, const std::string &what) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);)
    if (line.find(what) != std::string::npos) out += line + "\n";
  return out;
}

size_t count_of(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// One copy: its parent folder, home folder and the saves there.
struct copy_folders {
  std::string parent, home, saves;
};

// A parent folder with home/ holding the test pack and the prepared character (slot 1), and with
// slot 2 too when both_slots.
copy_folders make_copy(const std::string &character, bool both_slots) {
  copy_folders c;
  c.parent = startup_make_run_folder(false);
  c.home = c.parent + "/home";
  c.saves = c.home + startup_save_folder;
  fs::copy(character, c.home, fs::copy_options::recursive);
  if (both_slots) {
    fs::copy_file(c.saves + "/kvtc_1.sav", c.saves + "/kvtc_2.sav");
    fs::copy_file(c.saves + "/kvtw_1.sav", c.saves + "/kvtw_2.sav");
  }
  return c;
}

struct copy_run {
  int status = -1;
  bool continued = false;  // the copy went home and started there again (then ended by the test)
  std::string err;
};

// Runs program with arguments in folder with the headless variables and extra ones, standard error
// into err_path. A copy that ends its session goes home and starts kvt-game there again, alone on
// the main menu; that continuation is ended once it reaches its main loop.
copy_run run_copy(const std::string &folder, const std::vector<std::string> &argv,
                  const std::vector<std::string> &extra, const std::string &err_path) {
  copy_run run;
  const std::vector<std::string> env = e2e_game_env(extra);
  pid_t pid = fork();
  if (pid == 0) {
    startup_child_enter(folder, err_path, env);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(strdup(a.c_str()));
    args.push_back(nullptr);
    alarm(5000);  // a net for a copy that hangs, far above any run and below the test's limit
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    usleep(200 * 1000);
    const std::string err = startup_read_file(err_path);
    size_t stop = err.find("; stopping\n");
    if (stop != std::string::npos && err.find("native: main loop reached", stop) != std::string::npos) {
      run.continued = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  run.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  run.err = startup_read_file(err_path);
  return run;
}

struct pair_run {
  copy_run host, joiner;
};

// Both copies started through the driver, the host first.
pair_run run_session(const copy_folders &host, const copy_folders &joiner, std::vector<std::string> host_env,
                     std::vector<std::string> joiner_env, const std::vector<std::string> &joiner_flip = {}) {
  const std::string port = std::to_string(test_free_port());
  std::vector<std::string> host_argv = {KVT_SESSION_DRIVER, "host", port, KVT_GAME};
  std::vector<std::string> joiner_argv = {KVT_SESSION_DRIVER, "join", port, KVT_GAME};
  joiner_argv.insert(joiner_argv.end(), joiner_flip.begin(), joiner_flip.end());
  pair_run run;
  std::thread h([&] { run.host = run_copy(host.home, host_argv, host_env, host.parent + "/stderr.txt"); });
  run.joiner = run_copy(joiner.home, joiner_argv, joiner_env, joiner.parent + "/stderr.txt");
  h.join();
  return run;
}

// The fake input of one player from step first on: rounds of walking right and back, a jump,
// digging below ahead with the button held, and punching ahead; offset makes the players differ.
void write_fake_input(const std::string &path, uint32_t first, uint32_t last, uint32_t offset) {
  std::vector<e2e_timed_event> events;
  e2e_add_play_rounds(events, first, last, offset);
  e2e_write_recording(path, 1, events);
}

// The places of both players at the hash steps: "<unit> at x,y" per line of the records (the
// records write the unit id in hexadecimal).
std::vector<std::string> player_places(const std::string &err) {
  std::vector<std::string> places;
  std::istringstream in(lines_with(err, "   player unit "));
  for (std::string line; std::getline(in, line);) {
    unsigned unit = 0;
    char at[64] = "";
    if (sscanf(line.c_str(), "native input:   player unit %x class %*u level %*u at %63s", &unit, at) == 2)
      places.push_back(std::to_string(unit) + " at " + at);
  }
  return places;
}

// Every file of a save folder with its bytes.
std::map<std::string, std::string> save_files(const std::string &folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry &e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = startup_read_file(e.path().string());
  return files;
}

std::vector<std::string> file_lines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The save files of a copy's session folder (each copy's session lies in net/ beside its home).
std::map<std::string, std::string> session_saves(const copy_folders &c, bool host) {
  return save_files(c.parent + (host ? "/net/session_host" : "/net/session_join") + startup_save_folder);
}

// The names of the character and world saves in a set of save files (their backups left out).
std::set<std::string> save_names(const std::map<std::string, std::string> &files) {
  std::set<std::string> names;
  for (const auto &[name, bytes] : files)
    if ((name.rfind("kvtc_", 0) == 0 || name.rfind("kvtw_", 0) == 0) && name.size() > 4 &&
        name.compare(name.size() - 4, 4, ".sav") == 0)
      names.insert(name);
  return names;
}

// The two copies stayed identical: no disagreement, a hash line for every 32nd step through
// `through` on both and equal, both players moved (many places at the hash steps), and the checksum
// files (one line per step from the game mode on) equal as far as both go, at least `lines` lines.
void expect_identical(const pair_run &run, uint32_t through, const std::string &host_checksum,
                      const std::string &joiner_checksum, size_t lines) {
  for (const copy_run *r : {&run.host, &run.joiner}) {
    EXPECT_EQ(r->err.find("no longer agree"), std::string::npos) << r->err;
    EXPECT_NE(r->err.find("native: script - player 2 picks the character in slot 2\n"), std::string::npos) << r->err;
    // (printed by a copy that ran to the step limit; the other one may have ended as left)
    EXPECT_EQ(count_of(r->err, " different asserts fired\n"), count_of(r->err, "native: 0 different asserts fired\n"))
        << r->err;
  }
  for (const copy_run *r : {&run.host, &run.joiner})
    EXPECT_EQ(r->err.find("native: ASSERT("), std::string::npos) << r->err;
  const std::map<uint32_t, std::string> h = e2e_hash_lines(run.host.err), j = e2e_hash_lines(run.joiner.err);
  for (uint32_t s = 0; s <= through; s += 32) {
    ASSERT_TRUE(h.count(s) && j.count(s)) << "no hash line for step " << s;
    EXPECT_EQ(h.at(s), j.at(s));
  }
  const std::vector<std::string> places = player_places(run.host.err);
  std::map<std::string, std::vector<std::string>> by_unit;
  for (const std::string &place : places) {
    std::vector<std::string> &seen = by_unit[place.substr(0, place.find(" at "))];
    if (std::find(seen.begin(), seen.end(), place) == seen.end()) seen.push_back(place);
  }
  EXPECT_EQ(by_unit.size(), 2u);
  for (const auto &[unit, seen] : by_unit) EXPECT_GE(seen.size(), 10u) << unit;
  const std::vector<std::string> hc = file_lines(host_checksum), jc = file_lines(joiner_checksum);
  const size_t common = std::min(hc.size(), jc.size());
  EXPECT_GE(common, lines);
  EXPECT_TRUE(std::equal(hc.begin(), hc.begin() + common, jc.begin()));
}

class SessionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    character = e2e_prepared_character(&why);
    ASSERT_FALSE(character.empty()) << why;
  }
  std::string character;
};

// The main run: 10,000 steps of play from fake input on both copies, identical throughout, the two
// at different paces of frames: the host's copy draws a frame about every millisecond, many
// between two steps, the joiner's one every 20 ms or more, behind the step rate. Both players go
// back to the main menu at the last step, which saves the game on each copy: the two copies'
// saves are the same bytes.
TEST_F(SessionRun, TwoRestartedCopiesStayIdenticalForTenThousandSteps) {
  constexpr uint32_t steps = 10000;
  copy_folders host = make_copy(character, false), joiner = make_copy(character, false);
  write_fake_input(host.parent + "/fake.rec", 300, steps, 0);
  write_fake_input(joiner.parent + "/fake.rec", 300, steps, 37);
  // The step limit is only a net: both copies leave at the last step and go home.
  const std::vector<std::string> both = {"KVT_FRAMES=" + std::to_string(steps + 300), "KVT_NET_DEBUG=1",
                                         "KVT_TEST_QUIT=2 1 " + std::to_string(steps)};
  std::vector<std::string> host_env = both, joiner_env = both;
  host_env.insert(host_env.end(), {"KVT_SEED=4711", "KVT_FRAME_MS=1", "KVT_NET_FAKE=" + host.parent + "/fake.rec",
                                   "KVT_CHECKSUM=" + host.parent + "/checksum.txt"});
  joiner_env.insert(joiner_env.end(), {"KVT_FRAME_MS=20", "KVT_NET_FAKE=" + joiner.parent + "/fake.rec",
                                       "KVT_CHECKSUM=" + joiner.parent + "/checksum.txt"});
  pair_run run = run_session(host, joiner, host_env, joiner_env);
  for (const copy_run *r : {&run.host, &run.joiner}) EXPECT_TRUE(r->continued) << r->err;
  EXPECT_NE(run.host.err.find("native input: two-player session begins as player 1 (seed 4711)\n"), std::string::npos);
  EXPECT_NE(run.joiner.err.find("native input: two-player session begins as player 2 (seed 4711)\n"),
            std::string::npos);
  expect_identical(run, steps, host.parent + "/checksum.txt.s1", joiner.parent + "/checksum.txt.s1", 9000);
  const std::map<std::string, std::string> host_saves = session_saves(host, true),
                                           joiner_saves = session_saves(joiner, false);
  EXPECT_EQ(save_names(host_saves), (std::set<std::string>{"kvtc_1.sav", "kvtc_2.sav", "kvtw_1.sav"}));
  EXPECT_TRUE(host_saves == joiner_saves) << "the two copies' session saves differ";
  if (!HasFailure()) {
    startup_remove_folder(host.parent);
    startup_remove_folder(joiner.parent);
  }
}

// One bit of the host's character differs in the joiner's session copy (the lowest bit of the
// saved x position, byte 804: the player's unit record follows the 304-byte save header, its
// position at 500). The first hash step after the characters are loaded stops both copies; each
// writes its records into its home folder, nothing is kept and the home saves stay as they were.
TEST_F(SessionRun, OneBitOfDifferenceStopsBothCopiesAtTheFirstHashStep) {
  copy_folders host = make_copy(character, false), joiner = make_copy(character, false);
  const std::map<std::string, std::string> host_saves = save_files(host.saves), joiner_saves = save_files(joiner.saves);
  const std::vector<std::string> both = {"KVT_FRAMES=1500", "KVT_NET_DEBUG=1"};
  std::vector<std::string> host_env = both;
  host_env.push_back("KVT_SEED=99");
  pair_run run = run_session(host, joiner, host_env, both, {"kvtc_1.sav", "804", "0"});
  const std::map<uint32_t, std::string> h = e2e_hash_lines(run.host.err), j = e2e_hash_lines(run.joiner.err);
  // The first step whose hash lines differ.
  uint32_t first = 0;
  bool found = false;
  for (const auto &[step, line] : h) {
    if (!j.count(step)) break;
    if (line != j.at(step)) {
      first = step;
      found = true;
      break;
    }
  }
  ASSERT_TRUE(found) << run.host.err << run.joiner.err;
  EXPECT_GT(first, 0u);
  std::vector<std::string> records;
  for (const auto &[r, c, role] : {std::tuple{&run.host, &host, "host"}, std::tuple{&run.joiner, &joiner, "joiner"}}) {
    SCOPED_TRACE(role);
    const std::string &err = r->err;
    // The copy stops there: no hash line after it, the message, and its way home.
    EXPECT_EQ(e2e_hash_lines(err).rbegin()->first, first) << err;
    EXPECT_NE(err.find("native input: " + agree_line + " at step "), std::string::npos) << err;
    const bool noticed =
        err.find("native input: at step " + std::to_string(first) + " this copy's state hash is ") != std::string::npos;
    const bool told = err.find("native input: the other copy stops at its step " + std::to_string(first) +
                               " (reason 1)\n") != std::string::npos;
    EXPECT_TRUE(noticed || told) << err;
    EXPECT_TRUE(r->continued) << err;
    const std::vector<std::string> kept = std::string(role) == "host"
                                              ? std::vector<std::string>{"kvtc_1.sav", "kvtw_1.sav"}
                                              : std::vector<std::string>{"kvtc_2.sav"};
    for (const std::string &name : kept)
      EXPECT_NE(err.find("net: " + name + " is NOT kept: the two copies had fallen out of step\n"), std::string::npos)
          << err;
    EXPECT_EQ(err.find("net: progress kept"), std::string::npos) << err;
    // The records: at most 8 hash steps, oldest first, the last the one of the disagreement.
    const std::string record = c->home + "/net_desync_" + std::to_string(first) + ".txt";
    records.push_back(record);
    const std::vector<std::string> lines = file_lines(record);
    ASSERT_FALSE(lines.empty()) << record;
    EXPECT_EQ(lines[0], std::string("KVT desync record, ") + role + ", disagreement at step " + std::to_string(first));
    std::vector<uint32_t> steps;
    for (const std::string &line : lines) {
      unsigned step = 0;
      if (sscanf(line.c_str(), "step %u rand", &step) == 1) steps.push_back(step);
    }
    ASSERT_FALSE(steps.empty());
    EXPECT_LE(steps.size(), 8u);
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), first);
  }
  EXPECT_EQ(save_files(host.saves), host_saves);
  EXPECT_EQ(save_files(joiner.saves), joiner_saves);
  // The tool the message names shows the first lines where the two records part.
  ASSERT_EQ(records.size(), 2u);
  const std::string command = std::string(KVT_SOURCE_DIR) + "/tools/compare_desync " + records[0] + " " + records[1];
  FILE *tool = popen(command.c_str(), "r");
  ASSERT_NE(tool, nullptr);
  char line[512] = "";
  EXPECT_NE(fgets(line, sizeof line, tool), nullptr);
  EXPECT_EQ(std::string(line).rfind("line ", 0), 0u) << line;
  EXPECT_EQ(WEXITSTATUS(pclose(tool)), 1);
  // Among all the lines that differ, the step of the disagreement holds the unit whose place differs.
  tool = popen((command + " 1000000").c_str(), "r");
  ASSERT_NE(tool, nullptr);
  std::string all;
  while (fgets(line, sizeof line, tool)) all += line;
  pclose(tool);
  EXPECT_NE(all.find("(step " + std::to_string(first) + "): unit "), std::string::npos);
  if (!HasFailure()) {
    startup_remove_folder(host.parent);
    startup_remove_folder(joiner.parent);
  }
}

// Over the direct link the copies start from their own folders, which hold the same saves (the
// prepared character in slots 1 and 2), with the host's seed from its greeting; the co-op script
// walks both into the game as in a session.
TEST_F(SessionRun, TwoCopiesOverADirectLinkWithTheSameSavesStayIdentical) {
  constexpr uint32_t steps = 1300;
  copy_folders host = make_copy(character, true), joiner = make_copy(character, true);
  write_fake_input(host.parent + "/fake.rec", 500, steps, 0);
  write_fake_input(joiner.parent + "/fake.rec", 500, steps, 37);
  const std::string port = std::to_string(test_free_port());
  const std::vector<std::string> both = {"KVT_FRAMES=" + std::to_string(steps + 80), "KVT_NET_DEBUG=1",
                                         "KVT_SCRIPT=coop", "KVT_SLOT=1", "KVT_SLOT2=2"};
  std::vector<std::string> host_env = both, joiner_env = both;
  host_env.insert(host_env.end(), {"KVT_NET_HOST=" + port, "KVT_SEED=815", "KVT_NET_FAKE=" + host.parent + "/fake.rec",
                                   "KVT_CHECKSUM=" + host.parent + "/checksum.txt"});
  joiner_env.insert(joiner_env.end(), {"KVT_NET_JOIN=127.0.0.1:" + port, "KVT_NET_FAKE=" + joiner.parent + "/fake.rec",
                                       "KVT_CHECKSUM=" + joiner.parent + "/checksum.txt"});
  pair_run run;
  std::thread h([&] { run.host = run_copy(host.home, {KVT_GAME}, host_env, host.parent + "/stderr.txt"); });
  run.joiner = run_copy(joiner.home, {KVT_GAME}, joiner_env, joiner.parent + "/stderr.txt");
  h.join();
  for (const copy_run *r : {&run.host, &run.joiner}) {
    EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_FALSE(r->continued) << r->err;
  }
  EXPECT_NE(run.host.err.find("native input: connected as player 1, the hosting copy (seed 815)\n"), std::string::npos)
      << run.host.err;
  EXPECT_NE(run.joiner.err.find("native input: connected as player 2, the joining copy (seed 815)\n"),
            std::string::npos)
      << run.joiner.err;
  expect_identical(run, steps, host.parent + "/checksum.txt", joiner.parent + "/checksum.txt", 500);
  if (!HasFailure()) {
    startup_remove_folder(host.parent);
    startup_remove_folder(joiner.parent);
  }
}

// One player's input as a person plays: a round of walking, a jump, digging and punching; then the
// pointer swept around while each of the first four hotbar slots is tried with the button held
// (the pickaxe digs, the wand both players were given shoots, the hands hit); at low hit points
// (the test hurts both players at `hurt`) the pause menu is opened, the pointer moved over it and
// the menu closed; then the player lies down to sleep at `sleep` and gets up again at `wake`.
void write_played_input(const std::string &path, uint32_t hurt, uint32_t sleep, uint32_t wake, uint32_t offset) {
  std::vector<e2e_timed_event> events;
  e2e_add_play_rounds(events, 300 + offset, 1000 + offset, 0);
  uint32_t s = 1050 + offset;
  const SDL_Keycode slots[4] = {SDLK_1, SDLK_2, SDLK_3, SDLK_4};
  const SDL_Scancode codes[4] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4};
  for (int slot = 0; slot < 4; slot++, s += 70) {
    e2e_hold_key(events, s, s + 3, slots[slot], codes[slot]);
    events.push_back({s + 8, e2e_button_event(true, 700, 300)});
    for (uint32_t k = 0; k < 10; k++)
      events.push_back({s + 10 + 5 * k, e2e_motion_event(300 + 70 * (int)k, 200 + 35 * (int)(k % 4))});
    events.push_back({s + 62, e2e_button_event(false, 900, 330)});
  }
  const uint32_t pause = hurt + 20;
  e2e_hold_key(events, pause, pause + 2, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  for (uint32_t k = 0; k < 12; k++)
    events.push_back({pause + 10 + 9 * k, e2e_motion_event(600 + 13 * (int)k, 300 + 17 * (int)k)});
  e2e_hold_key(events, pause + 150, pause + 152, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  e2e_hold_key(events, sleep + offset, sleep + offset + 3, SDLK_z, SDL_SCANCODE_Z);
  for (uint32_t k = 0; k < 6; k++) events.push_back({sleep + 40 + 30 * k, e2e_motion_event(500 + 40 * (int)k, 400)});
  e2e_hold_key(events, wake + offset, wake + offset + 3, SDLK_z, SDL_SCANCODE_Z);
  std::stable_sort(events.begin(), events.end(),
                   [](const e2e_timed_event &a, const e2e_timed_event &b) { return a.tick < b.tick; });
  e2e_write_recording(path, 1, events);
}

// Two copies meet through kvt-lobby by the start-up lobby path and play as people do, at different
// paces: the host's copy draws every frame with the OpenGL device and waits 25 ms after each, behind
// the step rate; the joiner's runs on the null device and draws a frame every millisecond, many
// between two steps. Nothing makes it an automated run (no step limit, no test keys): the paused
// menu's interface, the aim and the sleep run as in a person's game. The input moves the pointer,
// digs, shoots, hits, pauses at low hit points and sleeps; both players go back to the main menu
// at the last step. Every checksum line is the same on both copies, and so are their saves.
TEST_F(SessionRun, TwoCopiesAtDifferentPacesPlayedLikePeopleStayIdentical) {
  constexpr uint32_t hurt = 1450, sleep = 1700, wake = 2000, last = 2300;
  signal(SIGPIPE, SIG_IGN);
  lobby_test::server lobby;
  ASSERT_NE(lobby.port(), 0);
  copy_folders host = make_copy(character, false), joiner = make_copy(character, false);
  write_played_input(host.parent + "/fake.rec", hurt, sleep, wake, 0);
  write_played_input(joiner.parent + "/fake.rec", hurt, sleep, wake + 60, 11);
  const std::vector<std::string> both = {"KVT_LOBBY=127.0.0.1:" + std::to_string(lobby.port()),
                                         "KVT_TEST_HURT=" + std::to_string(hurt) + ",15",
                                         "KVT_TEST_QUIT=2 1 " + std::to_string(last),
                                         "KVT_TEST_GIVE=1040,158,1",
                                         "KVT_NET_DEBUG=1",
                                         "KVT_WATCH_PLAYER=1",
                                         "KVT_WATCH_MISSILES=1"};
  std::vector<std::string> host_env = both, joiner_env = both;
  host_env.insert(host_env.end(),
                  {"KVT_LOBBY_HOST=paces", "KVT_PLAYER=A", "KVT_SEED=2024", "KVT_NULL_DEVICE=0", "KVT_FRAME_MS=25",
                   "KVT_NET_FAKE=" + host.parent + "/fake.rec", "KVT_CHECKSUM=" + host.parent + "/checksum.txt"});
  joiner_env.insert(joiner_env.end(),
                    {"KVT_LOBBY_JOIN=paces", "KVT_PLAYER=B", "KVT_NULL_DEVICE=1", "KVT_FRAME_MS=1",
                     "KVT_NET_FAKE=" + joiner.parent + "/fake.rec", "KVT_CHECKSUM=" + joiner.parent + "/checksum.txt"});
  pair_run run;
  std::thread h([&] { run.host = run_copy(host.home, {KVT_GAME}, host_env, host.parent + "/stderr.txt"); });
  const bool hosted = lobby.wait_log("A hosts game 1 \"paces\"", 120000).has_value();
  if (hosted) run.joiner = run_copy(joiner.home, {KVT_GAME}, joiner_env, joiner.parent + "/stderr.txt");
  h.join();
  ASSERT_TRUE(hosted) << run.host.err;
  for (const copy_run *r : {&run.host, &run.joiner}) {
    EXPECT_TRUE(r->continued) << r->err;
    EXPECT_EQ(r->err.find("frames run, stopping"), std::string::npos) << r->err;
    EXPECT_NE(r->err.find("native: test hurt at frame " + std::to_string(hurt) + ": player 2 has "), std::string::npos)
        << r->err;
  }
  expect_identical(run, last - 32, host.parent + "/checksum.txt.s1", joiner.parent + "/checksum.txt.s1", 1500);
  // The play did what it says: a wand's missiles flew, each player stood in the pause menu at low
  // hit points, and both slept at once (the clock then runs 7 steps a frame: 4 for each of the two
  // players' steps, less the one they share).
  EXPECT_NE(run.host.err.find(" missiles alive\n"), std::string::npos) << run.host.err;
  constexpr int max_hit_points = 50;  // the prepared character's at level 1
  for (int player : {1, 2}) {
    bool paused_low = false;
    for (const e2e_player_line &line : e2e_player_lines(run.host.err, player))
      paused_low = paused_low || (line.game_state == 3 && line.hit_points * 100 / max_hit_points < 20);
    EXPECT_TRUE(paused_low) << "player " << player;
  }
  bool slept = false;
  uint32_t previous = 0;
  for (const std::string &line : file_lines(host.parent + "/checksum.txt.s1")) {
    const uint32_t step = (uint32_t)strtoul(line.c_str(), nullptr, 10);
    slept = slept || step == previous + 7;
    previous = step;
  }
  EXPECT_TRUE(slept);
  const std::map<std::string, std::string> host_saves = session_saves(host, true),
                                           joiner_saves = session_saves(joiner, false);
  EXPECT_EQ(save_names(host_saves), (std::set<std::string>{"kvtc_1.sav", "kvtc_2.sav", "kvtw_1.sav"}));
  EXPECT_TRUE(host_saves == joiner_saves) << "the two copies' session saves differ";
  if (!HasFailure()) {
    startup_remove_folder(host.parent);
    startup_remove_folder(joiner.parent);
  }
}

}  // namespace
