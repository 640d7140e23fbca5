#include "net_link.h"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The current link; -1 when there is none. Platform state, outside the game image.
int link_socket = -1;

void set_no_delay(int fd) {
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void sleep_ms(int ms) { usleep(useconds_t(ms) * 1000); }

// A port the system can take as it is; the resolver and htons would quietly take any other number
// modulo 65536 and so reach another port than the one asked for.
bool port_valid(int port) { return port >= 0 && port <= 65535; }

// The IPv4 stream addresses of host:port (free them with freeaddrinfo), or null.
addrinfo *resolve(const char *host, int port) {
  if (!host || !port_valid(port)) return nullptr;
  char service[16];
  snprintf(service, sizeof service, "%d", port);
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  if (getaddrinfo(host, service, &hints, &found) != 0) return nullptr;
  return found;
}

}  // namespace

int net_link_host(int port) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return 0;
  int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(uint16_t(port));
  int error = port_valid(port) ? 0 : EINVAL;
  if (!error &&
      (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(listener, 1) != 0))
    error = errno;
  if (error) {
    fprintf(stderr, "net: cannot listen on port %d: %s\n", port, strerror(error));
    close(listener);
    return 0;
  }
  fprintf(stderr, "net: waiting for the other player on port %d\n", port);
  link_socket = accept(listener, nullptr, nullptr);
  close(listener);
  if (link_socket < 0) return 0;
  set_no_delay(link_socket);
  return 1;
}

int net_link_join(const char *host, int port, int seconds) {
  addrinfo *found = resolve(host, port);
  if (!found) {
    fprintf(stderr, "net: cannot find %s\n", host ? host : "");
    return 0;
  }
  // A joiner that starts before the host keeps trying for about the given seconds.
  long long attempts = seconds > 0 ? 4LL * seconds : 0;
  for (long long i = 0; i < attempts && link_socket < 0; i++) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
      sleep_ms(250);
      continue;
    }
    if (connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
      close(fd);
      sleep_ms(250);
      continue;
    }
    link_socket = fd;
  }
  freeaddrinfo(found);
  if (link_socket < 0) {
    fprintf(stderr, "net: nobody is hosting at %s:%d\n", host, port);
    return 0;
  }
  set_no_delay(link_socket);
  return 1;
}

int net_link_connect(const char *host, int port, int seconds) {
  addrinfo *found = resolve(host, port);
  if (!found) return -1;
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd >= 0) {
    // The send time-out also bounds the connect on this platform; it stays set on the socket.
    timeval limit = {seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd >= 0) set_no_delay(fd);
  return fd;
}

void net_link_adopt(int descriptor) {
  link_socket = descriptor;
  if (descriptor >= 0) set_no_delay(descriptor);
}

int net_link_fd() { return link_socket; }

int net_link_send(const char *bytes, int count) {
  int sent = 0;
  while (sent < count) {
    // MSG_NOSIGNAL: a closed peer fails the send instead of killing the process with SIGPIPE.
    ssize_t n = send(link_socket, bytes + sent, size_t(count - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += int(n);
      continue;
    }
    if (n == 0) return 0;
    // A full socket (or an expired send time-out) waits a little and tries again.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      sleep_ms(1);
      continue;
    }
    return 0;
  }
  return 1;
}

int net_link_receive(void *buffer, int room, int wait) {
  // No room reads nothing: a read of 0 bytes would look like a closed link, and a negative room
  // would be taken as a huge one.
  if (room <= 0) return 0;
  ssize_t n = recv(link_socket, buffer, size_t(room), wait ? 0 : MSG_DONTWAIT);
  if (n > 0) return int(n);
  if (n == 0) return -1;  // the peer closed the connection
  if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return 0;
  return -1;
}

int net_link_receive_all(char *buffer, int count, int seconds) {
  // The time-out bounds each single wait, not the whole transfer.
  timeval limit = {seconds, 0};
  setsockopt(link_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  int got = 0;
  while (got < count) {
    ssize_t n = recv(link_socket, buffer + got, size_t(count - got), 0);
    if (n > 0) {
      got += int(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return 0;  // closed, timed out or failed: the time-out stays set
  }
  timeval none = {0, 0};
  setsockopt(link_socket, SOL_SOCKET, SO_RCVTIMEO, &none, sizeof none);
  return 1;
}

uint32_t net_link_ms() {
  timeval now;
  gettimeofday(&now, nullptr);
  return uint32_t(now.tv_sec) * 1000u + uint32_t(now.tv_usec / 1000);
}
