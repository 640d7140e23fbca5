// The lobby's side of a session: the lobby address, the start-up lobby path that hosts or joins a
// game named in the environment before any window opens, the in-place start and end of a session,
// and the hand-over of a hosted game to the copy that comes home from a restarted session.
//
// The password never enters the environment of another process: KVT_LOBBY_PASSWORD is wiped and
// removed as soon as it is read, and the hosted game's password travels to the copy that comes
// home through a pipe inherited across both executions, read once and closed.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "net_link.h"
#include "net_lobby.h"
#include "net_session.h"
#include "net_session_local.h"

#ifndef KVT_LOBBY_DEFAULT_HOST
#define KVT_LOBBY_DEFAULT_HOST "localhost"
#endif

namespace {

// Program-static, outside the game image.
char host_name[64];
char host_password[64];
int host_slot;
char address_cache[128];

constexpr const char *password_fd_variable = "KVT_AUTOHOST_PASSWORD_FD";

// A decimal environment value within low..high, else fallback.
long env_number(const char *name, long low, long high, long fallback) {
  const char *text = getenv(name);
  if (!text || !*text) return fallback;
  char *end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  return (*end || errno || v < low || v > high) ? fallback : v;
}

// The descriptor named by the password variable when it is an inherited pipe (never the link).
int password_pipe() {
  long fd = env_number(password_fd_variable, 3, 0x7fffffff, -1);
  struct stat s;
  if (fd < 0 || fd == net_link_fd() || fstat(int(fd), &s) != 0 || !S_ISFIFO(s.st_mode)) return -1;
  return int(fd);
}

// Closes an inherited password pipe nobody read and removes its variable.
void drop_password_pipe() {
  int fd = password_pipe();
  if (fd >= 0) close(fd);
  unsetenv(password_fd_variable);
}

[[noreturn]] void fail_start(const char *message, char *password, size_t password_size) {
  explicit_bzero(password, password_size);
  fprintf(stderr, "net: %s\n", message);
  exit(1);
}

}  // namespace

const char *net_session_lobby_address() {
  const char *given = getenv("KVT_LOBBY");
  if (given) return given;
  if (!address_cache[0]) {
    FILE *file = fopen("lobby.txt", "rb");
    if (file) {
      char line[128];
      if (fgets(line, sizeof line, file)) {
        line[strcspn(line, "\r\n \t")] = 0;
        snprintf(address_cache, sizeof address_cache, "%s", line);
      }
      fclose(file);
    }
  }
  if (address_cache[0]) return address_cache;
  return KVT_LOBBY_DEFAULT_HOST ":27960";
}

void net_session_remember_host(const char *game_name, const char *password, int slot) {
  snprintf(host_name, sizeof host_name, "%s", game_name ? game_name : "");
  snprintf(host_password, sizeof host_password, "%s", password ? password : "");
  host_slot = slot;
}

void net_session_put_autohost(int is_host) {
  unsetenv("KVT_AUTOHOST_NAME");
  unsetenv("KVT_AUTOHOST_PASSWORD");
  drop_password_pipe();
  if (!is_host || !host_name[0]) return;
  setenv("KVT_AUTOHOST_NAME", host_name, 1);
  char text[32];
  snprintf(text, sizeof text, "%d", host_slot);
  setenv("KVT_AUTOHOST_SLOT", text, 1);
  if (!host_password[0]) return;
  // A pipe holds the password: its read end survives the executions, its write end is closed, so
  // the copy at home reads the bytes and then the end.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  size_t length = strlen(host_password);
  bool written = write(ends[1], host_password, length) == ssize_t(length);
  close(ends[1]);
  if (!written || fcntl(ends[0], F_SETFD, 0) != 0) {
    close(ends[0]);
    return;
  }
  snprintf(text, sizeof text, "%d", ends[0]);
  setenv(password_fd_variable, text, 1);
}

int net_session_take_autohost(char *name, int name_size, char *password, int password_size, int *slot) {
  const char *given = getenv("KVT_AUTOHOST_NAME");
  if (password && password_size > 0) password[0] = 0;
  if (!given) return 0;
  lobby_clean_name(given, name, name_size);
  *slot = int(env_number("KVT_AUTOHOST_SLOT", 1, 99999, 1));
  int fd = password_pipe();
  if (fd >= 0 && password && password_size > 0) {
    // Never blocks: the bytes are there and the write end is closed, or the pipe is not ours.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    int used = 0;
    while (used < password_size - 1) {
      ssize_t n = read(fd, password + used, size_t(password_size - 1 - used));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      used += int(n);
    }
    password[used] = 0;
  }
  if (fd >= 0) close(fd);
  for (const char *variable : {"KVT_AUTOHOST_NAME", "KVT_AUTOHOST_SLOT", "KVT_AUTOHOST_PASSWORD", password_fd_variable})
    unsetenv(variable);
  return 1;
}

int net_session_enter(const char *folder) {
  char working[900];
  if (getcwd(working, sizeof working)) setenv("KVT_NET_HOME", working, 1);
  std::string keep = std::string(folder) + "/keep.txt";
  setenv("KVT_NET_KEEP", keep.c_str(), 1);
  if (chdir(folder) != 0) {
    fprintf(stderr, "net: cannot enter the session folder %s\n", folder);
    return 1;
  }
  return 0;
}

void net_session_leave(int keep) {
  const char *home_variable = getenv("KVT_NET_HOME");
  std::string home = home_variable ? home_variable : "";
  net_session_keep(keep);
  // As at the end of a restarted session: what this copy sent last (its stop message) reaches
  // the other copy before the link closes, rather than being lost to a reset.
  net_link_close(net_link_close_wait_ms);
  if (!home.empty() && chdir(home.c_str()) != 0) fprintf(stderr, "net: cannot go back to %s\n", home.c_str());
  unsetenv("KVT_NET_HOME");
  unsetenv("KVT_NET_KEEP");
}

void net_session_abandon() {
  const char *home_variable = getenv("KVT_NET_HOME");
  std::string home = home_variable ? home_variable : "";
  if (!home.empty() && chdir(home.c_str()) != 0) fprintf(stderr, "net: cannot go back to %s\n", home.c_str());
  for (const char *variable :
       {"KVT_NET_FD", "KVT_NET_ROLE", "KVT_NET_SEED", "KVT_NET_KEEP", "KVT_SCRIPT", "KVT_SLOT", "KVT_SLOT2",
        "KVT_NET_HOME", "KVT_AUTOHOST_NAME", "KVT_AUTOHOST_SLOT", "KVT_AUTOHOST_PASSWORD", "KVT_OLD_CONNECTIONS"})
    unsetenv(variable);
  drop_password_pipe();
}

void net_session_from_environment(char **argv) {
  // The password is taken out of the environment before anything else: no child ever sees it,
  // and its bytes in this process's environment block are wiped.
  char password[256] = "";
  if (char *given = getenv("KVT_LOBBY_PASSWORD")) {
    snprintf(password, sizeof password, "%s", given);
    explicit_bzero(given, strlen(given));
    unsetenv("KVT_LOBBY_PASSWORD");
  }
  const char *to_host = getenv("KVT_LOBBY_HOST");
  const char *to_join = getenv("KVT_LOBBY_JOIN");
  if (getenv("KVT_NET_FD") || (!to_host && !to_join)) {
    explicit_bzero(password, sizeof password);
    return;
  }
  int is_host = to_host != nullptr;
  char game[lobby_name_bytes + 1];
  lobby_clean_name(is_host ? to_host : to_join, game, sizeof game);
  int slot = int(env_number("KVT_SLOT", 1, 99999, 1));
  char folder[1024];
  net_session_root(is_host, folder, sizeof folder);

  char error[300];
  if (!lobby_connect(net_session_lobby_address(), net_session_player_name(), error, sizeof error))
    fail_start(error, password, sizeof password);
  if (is_host) {
    if (!lobby_host(game, password, error, sizeof error)) fail_start(error, password, sizeof password);
    fprintf(stderr, "net: hosting \"%s\"%s, waiting for a player\n", game, password[0] ? " (password protected)" : "");
    char joiner[100];
    for (;;) {
      int arrived = lobby_wait(joiner, sizeof joiner);
      if (arrived < 0) fail_start("the game server is gone", password, sizeof password);
      if (arrived > 0) break;
      usleep(200 * 1000);
    }
    fprintf(stderr, "net: %s joined\n", joiner);
  } else {
    constexpr int room = 64;
    lobby_game *games = static_cast<lobby_game *>(calloc(room, sizeof(lobby_game)));
    if (!games) fail_start("out of memory", password, sizeof password);
    int count = lobby_list(games, room, error, sizeof error);
    if (count < 0) fail_start(error, password, sizeof password);
    int chosen = -1;
    for (int i = 0; i < count; i++)
      if (strcmp(games[i].name, game) == 0) chosen = i;
    if (chosen < 0) {
      snprintf(error, sizeof error, "no game called \"%s\" on the server (%d on offer)", game, count);
      fail_start(error, password, sizeof password);
    }
    if (!lobby_join(&games[chosen], password, error, sizeof error)) fail_start(error, password, sizeof password);
    fprintf(stderr, "net: joined \"%s\" hosted by %s\n", games[chosen].name, games[chosen].host);
    free(games);
  }
  explicit_bzero(password, sizeof password);

  unsigned seed = 0;
  if (!net_session_prepare(is_host, slot, folder, &seed, error, sizeof error)) fail_start(error, password, 1);
  net_session_run(is_host, folder, seed, argv);
}
