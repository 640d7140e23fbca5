// The restart into a session folder with the hand-over in the environment, the end of a restarted
// session (copy-back, home, restart), and the clean-up of the connections a restarted copy
// inherited.
#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "native_window.h"
#include "net_link.h"
#include "net_session.h"
#include "net_session_local.h"

namespace {

void set_number(const char *name, long long value) {
  char text[32];
  snprintf(text, sizeof text, "%lld", value);
  setenv(name, text, 1);
}

// Re-executes the program in the current folder, its inherited sockets listed for the new process;
// returns only when both ways of executing it failed.
void restart(char **argv) {
  char path[1024];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  path[length > 0 ? length : 0] = 0;
  int x = 0, y = 0;
  KVT_native_window_position(&x, &y);
  if (x != 0 || y != 0) {
    char text[16];
    snprintf(text, sizeof text, "%d", x);
    setenv("KVT_WINDOW_X", text, 1);
    snprintf(text, sizeof text, "%d", y);
    setenv("KVT_WINDOW_Y", text, 1);
  }
  // Sockets that would close on the exec stay open, so that whatever was connected through them
  // (the lobby) does not see this copy leave; the new process closes them once its picture shows.
  char list[400] = {};
  for (int fd = 3; fd <= 255; fd++) {
    if (fd == net_link_fd()) continue;
    int type = 0;
    socklen_t size = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) continue;
    int flags = fcntl(fd, F_GETFD);
    if (flags < 0 || !(flags & FD_CLOEXEC)) continue;
    size_t used = strlen(list);
    if (used > 391) continue;
    fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    snprintf(list + used, sizeof list - used, "%d ", fd);
  }
  setenv("KVT_OLD_CONNECTIONS", list, 1);
  fflush(nullptr);
  if (path[0]) execv(path, argv);
  execv("/proc/self/exe", argv);
}

// Replaces path with the rest of in's bytes through a temporary file in the same folder, flushed
// to disk and renamed into place, one block at a time (a world file is never held in memory
// beside the game's own, which is at its largest when a session ends): path is either its old
// self or all the new bytes. False when in cannot be read to its end or holds more than a session
// file may, or when path cannot be written.
bool replace_file_from(const char *path, FILE *in) {
  std::string temporary = std::string(path) + ".net_new";
  int fd = net_session_create_file(temporary.c_str());
  if (fd < 0) return false;
  std::vector<char> block(1 << 16);
  uint64_t total = 0;
  bool ok = true;
  while (ok) {
    size_t n = fread(block.data(), 1, block.size(), in);
    total += n;
    ok = total <= net_session_max_file;
    for (size_t done = 0; ok && done < n;) {
      ssize_t written = write(fd, block.data() + done, n - done);
      if (written < 0 && errno == EINTR) continue;
      ok = written > 0;
      if (ok) done += size_t(written);
    }
    if (n < block.size()) break;
  }
  ok = ok && !ferror(in) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temporary.c_str(), path) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

void net_session_run(int is_host, const char *folder, unsigned seed, char **argv) {
  set_number("KVT_NET_FD", net_link_fd());
  setenv("KVT_NET_ROLE", is_host ? "host" : "join", 1);
  set_number("KVT_NET_SEED", seed);
  setenv("KVT_SCRIPT", "coop", 1);
  setenv("KVT_SLOT", "1", 1);
  setenv("KVT_SLOT2", "2", 1);
  std::string keep = std::string(folder) + "/keep.txt";
  setenv("KVT_NET_KEEP", keep.c_str(), 1);
  setenv("KVT_WINDOW_TITLE",
         is_host ? "Cinderdeep - player 1 (keyboard and mouse)" : "Cinderdeep - player 2 (controller)", 0);
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  for (const char *name : {"KVT_LOBBY_HOST", "KVT_LOBBY_JOIN", "KVT_REPLAY", "KVT_TEST_KEYS", "KVT_RECORD"})
    unsetenv(name);
  char working[900];
  if (!getenv("KVT_NET_HOME") && getcwd(working, sizeof working)) setenv("KVT_NET_HOME", working, 1);
  net_session_put_autohost(is_host);
  if (chdir(folder) != 0) {
    fprintf(stderr, "net: cannot enter the session folder %s\n", folder);
    return;
  }
  restart(argv);
  fprintf(stderr, "net: cannot restart into the session: %s\n", strerror(errno));
}

void net_session_continue(int keep, char **argv) {
  if (!getenv("KVT_NET_HOME") || !getenv("KVT_NET_FD")) return;
  std::string home = getenv("KVT_NET_HOME");
  net_session_keep(keep);
  net_link_close(net_link_close_wait_ms);
  for (const char *name : {"KVT_NET_FD", "KVT_NET_ROLE", "KVT_NET_SEED", "KVT_NET_KEEP", "KVT_SCRIPT", "KVT_SLOT",
                           "KVT_SLOT2", "KVT_WINDOW_TITLE"})
    unsetenv(name);
  if (chdir(home.c_str()) != 0) {
    fprintf(stderr, "net: cannot go back to %s\n", home.c_str());
    exit(1);
  }
  unsetenv("KVT_NET_HOME");
  restart(argv);
  fprintf(stderr, "net: cannot restart at home: %s\n", strerror(errno));
  exit(1);
}

void net_session_keep(int keep) {
  const char *keep_path = getenv("KVT_NET_KEEP");
  if (!keep_path) return;
  FILE *list = fopen(keep_path, "rb");
  if (!list) return;
  std::string folder = keep_path;
  size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  char line[1400];
  while (fgets(line, sizeof line, list)) {
    char *tab = strchr(line, '\t');
    if (!tab) continue;
    *tab = 0;
    const char *name = line;
    char *target = tab + 1;
    target[strcspn(target, "\n")] = 0;
    if (!keep) {
      fprintf(stderr, "net: %s is NOT kept: the two copies had fallen out of step\n", name);
      continue;
    }
    // A save the session never wrote, left empty or made larger than a session file may be is
    // skipped.
    std::string source = folder + "/" + net_session_save_folder + "/" + name;
    FILE *in = fopen(source.c_str(), "rb");
    if (!in) continue;
    struct stat status = {};
    if (fstat(fileno(in), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == 0 ||
        status.st_size > off_t(net_session_max_file)) {
      fclose(in);
      continue;
    }
    if (FILE *old = fopen(target, "rb")) {
      std::string backup = std::string(target) + ".before_net";
      bool backed_up = replace_file_from(backup.c_str(), old);
      fclose(old);
      if (!backed_up) {
        fprintf(stderr, "net: progress NOT kept: %s - its backup %s could not be written\n", target, backup.c_str());
        fclose(in);
        continue;
      }
    }
    bool written = replace_file_from(target, in);
    fclose(in);
    fprintf(stderr, "net: progress kept: %s%s\n", target, written ? "" : " - FAILED to write");
  }
  fclose(list);
  unsetenv("KVT_NET_KEEP");
}

void net_session_drop_old_connections() {
  const char *list = getenv("KVT_OLD_CONNECTIONS");
  if (!list) return;
  const char *at = list;
  while (*at) {
    char *after = nullptr;
    long fd = strtol(at, &after, 10);
    if (after == at) {
      at++;
      continue;
    }
    if (fd >= 3 && fd <= 0x7fffffff && fd != net_link_fd()) close(int(fd));
    at = after;
  }
  unsetenv("KVT_OLD_CONNECTIONS");
}
