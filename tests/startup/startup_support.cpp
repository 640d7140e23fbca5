/*
 * Runs the game as a child process and collects its exit status and standard error, or brings the
 * engine up and down inside the test process itself. The child's path goes through fork,
 * startup_child_enter and execv, and its standard error lands in a file in the run folder, which
 * the parent reads once waitpid returns. The in-process path works on global state and expects the
 * run folder to be the working directory already. The other helpers make, fill and delete that
 * folder and decode screenshots.
 */
#include "startup_support.h"

#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/ec_config.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_view.h"
#include "sound/ec_fmod.h"
#include "support/game_image.h"
#include "units/g_client.h"

std::string startup_make_run_folder(bool with_pack) {
  // mkdtemp overwrites the X's in place, so the pattern has to be a writable array.
  // startup_remove_folder checks for the same prefix.
  char pattern[] = "/tmp/kvt_startup_XXXXXX";
  const char *made = mkdtemp(pattern);
  if (!made) return "";
  std::string folder = made;
  if (with_pack) {
    std::ifstream in(std::string(KVT_BINARY_DIR) + "/KVT.zdp", std::ios::binary);
    std::ofstream out(folder + "/KVT.zdp", std::ios::binary);
    out << in.rdbuf();
  }
  return folder;
}

void startup_child_enter(const std::string &folder, const std::string &err_path, const std::vector<std::string> &env) {
  // _exit skips the exit handlers and buffered output that the forked copy inherited from the test
  // process.
  if (chdir(folder.c_str()) != 0) _exit(126);
  int fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) dup2(fd, 2);
  int null_fd = open("/dev/null", O_RDWR);
  if (null_fd >= 0) {
    dup2(null_fd, 0);
    dup2(null_fd, 1);
  }
  // putenv keeps the pointer it is given, so each assignment gets a copy that is never freed.
  for (const std::string &assignment : env) putenv(strdup(assignment.c_str()));
}

startup_run_result startup_run_game(const std::string &folder, const std::vector<std::string> &args,
                                    const std::vector<std::string> &env, int timeout_seconds) {
  startup_run_result result{-1, false, ""};
  std::string err_path = folder + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    startup_child_enter(folder, err_path, env);
    std::vector<char *> argv;
    argv.push_back(strdup(KVT_GAME));
    for (const std::string &a : args) argv.push_back(strdup(a.c_str()));
    argv.push_back(nullptr);
    // A pending alarm survives execv, so a hanging game is ended by SIGALRM and reported as
    // signalled with status 128 + 14 = 142.
    alarm((unsigned)timeout_seconds);
    execv(KVT_GAME, argv.data());
    // Reached only when execv fails, so status 127 means the game never started.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) {
    result.signalled = true;
    result.status = 128 + WTERMSIG(status);
  } else {
    result.status = WEXITSTATUS(status);
  }
  std::ifstream in(err_path);
  std::stringstream text;
  text << in.rdbuf();
  result.err = text.str();
  return result;
}

bool startup_bmp::load(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The two headers take 14 + 40 = 54 bytes, which covers every fixed offset read below.
  if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return false;
  auto u32 = [&](size_t o) {
    return (uint32_t)d[o] | (uint32_t)d[o + 1] << 8 | (uint32_t)d[o + 2] << 16 | (uint32_t)d[o + 3] << 24;
  };
  uint32_t offset = u32(10);
  width = (int)u32(18);
  int32_t h = (int32_t)u32(22);
  bits = d[28] | d[29] << 8;
  if (bits != 24 || width <= 0 || h == 0) return false;
  bool bottom_up = h > 0;
  height = bottom_up ? h : -h;
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, stored as 16.
  size_t row = ((size_t)width * 3 + 3) & ~(size_t)3;
  if (offset + row * (size_t)height > d.size()) return false;
  rgb.assign((size_t)width * height * 3, 0);
  for (int y = 0; y < height; y++) {
    const uint8_t *src = &d[offset + row * (size_t)(bottom_up ? height - 1 - y : y)];
    for (int x = 0; x < width; x++) {
      // The file stores blue, green, red; the copy turns them into red, green, blue.
      rgb[((size_t)y * width + x) * 3 + 0] = src[3 * x + 2];
      rgb[((size_t)y * width + x) * 3 + 1] = src[3 * x + 1];
      rgb[((size_t)y * width + x) * 3 + 2] = src[3 * x + 0];
    }
  }
  return true;
}

uint32_t startup_bmp::pixel(int x, int y) const {
  // A real pixel fills only the low 24 bits, so this value cannot be mistaken for one.
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
  const uint8_t *p = &rgb[((size_t)y * width + x) * 3];
  return (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
}

void startup_config_without_bloom(const std::string &folder) {
  const std::string appdata = folder + startup_save_folder;
  std::filesystem::create_directories(appdata);
  // The current version, so the game reads the file as it stands and keeps its defaults for every
  // other key; its lines end in CR LF.
  std::ofstream(appdata + "/kvt_config.txt", std::ios::binary)
      << "version " << config_current_version << "\r\nbloom 0\r\n";
}

std::string startup_read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void startup_remove_folder(const std::string &folder) {
  // Refuses every path without the prefix, including the empty name returned when mkdtemp failed.
  if (folder.rfind("/tmp/kvt_startup_", 0) != 0) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

bool startup_engine_in_working_folder() {
  restore_game_image();
  if (!packfile_load()) return false;
  read_data_excel_file();
  clients_init();
  config_load();
  return engine_start();
}

void startup_engine_stop() {
  // Quit mode comes first because it releases graphics while the engine still exists.
  if (current_app_mode != appmode_quit) set_app_mode(appmode_quit);
  sound_system_stop();
  vro_shutdown();
  vro_destroy_app_window();
  SDL_Quit();
  free_data_excel_file();
  if (pack_file) packfile_close();
}
