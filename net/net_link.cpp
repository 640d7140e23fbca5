#include "net_link.h"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The current link; -1 when there is none. Platform state, outside the game image.
int link_socket = -1;
// A send that makes no progress for this long fails.
int send_stall_seconds = 60;

// Monotonic milliseconds: deadlines must not move with the wall clock.
int64_t monotonic_ms() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits up to ms for the link to become readable (POLLIN) or writable (POLLOUT): 1 when it did (or
// reports an error the next call will see), 0 on a time-out.
int wait_for(short events, int64_t ms) {
  pollfd p = {link_socket, events, 0};
  for (;;) {
    int n = poll(&p, 1, ms > 0x7fffffff ? 0x7fffffff : int(ms));
    if (n >= 0) return n > 0;
    if (errno != EINTR) return 1;  // the following send or recv reports the failure
  }
}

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

void (*net_link_pause)(int ms) = sleep_ms;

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
      net_link_pause(250);
      continue;
    }
    if (connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
      close(fd);
      net_link_pause(250);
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
  int64_t last_progress = monotonic_ms();
  while (sent < count) {
    // MSG_NOSIGNAL: a closed peer fails the send instead of killing the process with SIGPIPE.
    // MSG_DONTWAIT: a full socket is waited for below, bounded, never inside send.
    ssize_t n = send(link_socket, bytes + sent, size_t(count - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += int(n);
      last_progress = monotonic_ms();
      continue;
    }
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return 0;
    // A full socket: wait for room, but a peer that takes nothing for the stall time is given up.
    int64_t left = last_progress + int64_t(send_stall_seconds) * 1000 - monotonic_ms();
    if (left <= 0 || !wait_for(POLLOUT, left)) return 0;
  }
  return 1;
}

void net_link_set_send_stall(int seconds) { send_stall_seconds = seconds > 0 ? seconds : 60; }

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
  // The seconds bound the whole record: a peer trickling a byte now and then is still cut off.
  // Each blocking recv gets the time that is left as its receive time-out.
  int64_t deadline = monotonic_ms() + int64_t(seconds) * 1000;
  int got = 0;
  while (got < count) {
    timeval limit = {0, 0};
    if (seconds > 0) {
      int64_t left = deadline - monotonic_ms();
      if (left <= 0) return 0;  // the time is up: the last time-out stays set
      limit.tv_sec = time_t(left / 1000);
      limit.tv_usec = suseconds_t(left % 1000) * 1000;
    }
    setsockopt(link_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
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

void net_link_close(int wait_ms) {
  if (link_socket < 0) return;
  // Closing a socket that still holds unread input resets the connection, and a reset can take
  // with it what this copy sent last (its stop message). So the end of the stream goes out behind
  // everything sent, and the other copy's input is read and dropped until it closes its end too,
  // or the wait is over.
  shutdown(link_socket, SHUT_WR);
  const int64_t deadline = monotonic_ms() + (wait_ms > 0 ? wait_ms : 0);
  char sink[4096];
  for (;;) {
    const int64_t left = deadline - monotonic_ms();
    if (left <= 0) break;
    pollfd p = {link_socket, POLLIN, 0};
    int ready = poll(&p, 1, int(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = recv(link_socket, sink, sizeof sink, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;
  }
  close(link_socket);
  link_socket = -1;
}
