// main: the command line of kvt-lobby; opens the listener and hands it to the Lobby.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "lobby.h"
#include "protocol.h"

int main(int argc, char **argv) {
  using namespace kvt_lobby;
  uint32_t port = 27960;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--port") != 0) {
      std::fputs("usage: kvt-lobby [--port <number>]      (default 27960)\n", stderr);
      return 2;
    }
    uint32_t value = 0;
    if (i + 1 >= argc || !parse_u32(argv[i + 1], value) || value > 65535) {
      std::fputs("--port needs a number\n", stderr);
      return 2;
    }
    port = value;
    i++;
  }
  // A peer that vanishes mid-write must end only its own connection.
  std::signal(SIGPIPE, SIG_IGN);

  lobby_limits limits;
  // Each connection holds one descriptor; keep headroom for the listener and hand-overs.
  long descriptors = raise_descriptor_limit();
  if (descriptors - 64 < limits.max_connections)
    limits.max_connections = descriptors > 128 ? int(descriptors - 64) : 64;

  uint16_t bound = 0;
  std::string error;
  int listener = listen_tcp(uint16_t(port), bound, error);
  if (listener < 0) {
    std::fprintf(stderr, "cannot listen on port %u: %s\n", unsigned(port), error.c_str());
    return 1;
  }
  log_line("kvt-lobby: listening on port " + std::to_string(bound));
  auto lobby = std::make_shared<Lobby>(limits);
  lobby->serve(listener);
}
