// Fuzz target: the lobby client's reply parser on arbitrary bytes from the lobby. A listener of the
// target's own on the loopback plays the lobby: it takes the connection, sends the input (after
// byte 0) and closes its side. The client says HELLO and, when accepted, runs the requests byte 0
// picks: host (with or without a character and a password), wait for a joiner, list and join the
// first listed game, reading each listed character summary.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "net_lobby.h"

namespace {

int listener = -1;
int port = 0;

bool listen_once() {
  listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return false;
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  if (bind(listener, (sockaddr *)&a, sizeof a) != 0 || listen(listener, 4) != 0 ||
      getsockname(listener, (sockaddr *)&a, &n) != 0)
    return false;
  port = ntohs(a.sin_port);
  lobby_set_reply_time_out(2000);
  return true;
}

// The lobby's side: the reply bytes, then the end, then whatever the client still says.
void serve(const uint8_t *data, size_t size) {
  int fd = accept(listener, nullptr, nullptr);
  if (fd < 0) return;
  for (size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  shutdown(fd, SHUT_WR);
  char sink[4096];
  while (read(fd, sink, sizeof sink) > 0) {
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = listen_once();
  if (!ready || size < 1 || size > 65536) return 0;
  const uint8_t pick = data[0];
  std::thread lobby(serve, data + 1, size - 1);
  char address[32], error[200] = "";
  snprintf(address, sizeof address, "127.0.0.1:%d", port);
  if (lobby_connect(address, "Brannoc", error, sizeof error)) {
    char name[64];
    if (pick & 1) {
      lobby_set_character(pick & 2 ? "00ff" : nullptr);
      if (lobby_host("My game", pick & 4 ? "secret" : "", error, sizeof error))
        for (int i = 0; i < 8 && lobby_wait(name, sizeof name) == 0; i++) {
        }
    } else {
      lobby_game games[4];
      int count = lobby_list(games, pick & 2 ? 1 : 4, error, sizeof error);
      lobby_character_limits limits = {};
      limits.classes = 8;
      for (int f = 0; f < lobby_look_fields; f++) limits.look_high[f] = 255;
      for (int i = 0; i < count; i++) {
        lobby_character c;
        lobby_character_read(games[i].character, limits, &c);
      }
      if (count > 0) lobby_join(&games[0], "secret", error, sizeof error);
    }
    if (pick & 8) lobby_wait(name, sizeof name);
  }
  if (strnlen(error, sizeof error) == sizeof error) abort();
  lobby_disconnect();
  lobby.join();
  return 0;
}
