// A lockstep session of this copy against a peer the test plays itself over a socket pair: this
// copy's end becomes the link, the test holds the other.
#pragma once
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include "core/gdi_main.h"
#include "native_lockstep.h"
#include "net_link.h"

// Begins lockstep as the joining copy (guest) or the host on a new socket pair, with the link
// clock and the leaving hook given (both stay put in for the session), at step 0 on the main
// menu. buffer_bytes, when set, widens the peer end's send buffer and the link end's receive
// buffer to it. The peer end, non-blocking; -1 when no pair could be made (nothing begun).
inline int lockstep_pair_begin(bool guest, uint32_t (*clock)(), void (*leave)(bool keep), int buffer_bytes = 0) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return -1;
  if (buffer_bytes > 0) {
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &buffer_bytes, sizeof buffer_bytes);
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &buffer_bytes, sizeof buffer_bytes);
  }
  net_link_adopt(pair[0]);
  fcntl(pair[1], F_SETFL, O_NONBLOCK);
  native_lockstep_clock = clock;
  native_lockstep_leave = leave;
  native_lockstep_begin(guest, 99);
  current_app_mode = appmode_main_menu;
  game_tick_count = 0;
  return pair[1];
}

// Closes the link and the peer end (when there is one); the link is left unset.
inline void lockstep_pair_end(int peer) {
  if (net_link_fd() >= 0) close(net_link_fd());
  net_link_adopt(-1);
  if (peer >= 0) close(peer);
}
