// A loopback port for a test's listener.
#pragma once
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

// A loopback port free at the moment of asking, below the range the system hands out to outgoing
// connections: other runs on the machine take ports of that range meanwhile, and a connection to a
// port of it with nobody listening can even be given that port as its own source and meet itself.
// 0 when none is found.
inline int test_free_port() {
  static unsigned turn = (unsigned)getpid();
  for (int attempt = 0; attempt < 1000; attempt++) {
    const int port = 20000 + (int)((turn++ * 7919u) % 12000u);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons((uint16_t)port);
    const bool free = bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    close(fd);
    if (free) return port;
  }
  return 0;
}
