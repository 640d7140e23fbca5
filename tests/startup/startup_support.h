// Helpers of the start-up tests: a temporary working folder holding the test pack, running the
// built kvt-game with extra environment variables, and reading 24-bit BMP screenshots.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A fresh folder below the system's temporary folder (with KVT.zdp copied in when with_pack).
std::string startup_make_run_folder(bool with_pack);

struct startup_run_result {
  int status;       // exit status, or 128 + signal
  bool signalled;   // ended by a signal (a crash)
  std::string err;  // standard error
};

// The wall-clock limit of a long headless run (a game played for a thousand steps or more): a net
// for a game that hangs, far above what such a run takes on a loaded machine (the software
// renderer draws a few frames a second there).
constexpr int startup_hang_timeout = 1200;

// Runs kvt-game in folder with the given arguments and "NAME=value" variables (time-limited).
// In a forked child about to run a copy of the game: enters folder (or ends with status 126),
// writes standard error to err_path, reads and writes standard input and output from /dev/null, and
// adds env to the environment.
void startup_child_enter(const std::string &folder, const std::string &err_path, const std::vector<std::string> &env);
startup_run_result startup_run_game(const std::string &folder, const std::vector<std::string> &args,
                                    const std::vector<std::string> &env, int timeout_seconds = 60);

struct startup_bmp {
  int width = 0, height = 0, bits = 0;
  std::vector<uint8_t> rgb;  // top row first, 3 bytes per pixel
  bool load(const std::string &path);
  uint32_t pixel(int x, int y) const;  // 0xRRGGBB
};

// Where the game keeps its saves, below a run folder.
inline const std::string startup_save_folder = "/native_appdata/Mirrowdel Games/Cinderdeep";

// Writes the configuration of a run folder before the game's first run there: the game's own
// defaults but for the bloom, which is off. The bloom's blur passes over the whole picture cost
// the software renderer most of a game step's time; a run that looks at no picture of the game
// mode plays the same game (the same checksum lines) in a fraction of the time without them.
void startup_config_without_bloom(const std::string &folder);

// A whole file's bytes ("" when it cannot be read).
std::string startup_read_file(const std::string &path);

// Removes a run folder and everything in it.
void startup_remove_folder(const std::string &folder);

// The start-up order up to the engine, in the working folder: image, allocation table, pack,
// string table, clients, configuration, engine_start. False when the pack does not open or the
// engine does not start.
bool startup_engine_in_working_folder();
// Ends what startup_engine_in_working_folder started, in the shutdown order (quit mode, sound,
// engine, window, SDL, string table, pack), so later cases of the process start afresh.
void startup_engine_stop();
