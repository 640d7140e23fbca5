// Fuzz target: the network session's hand-over of files (the start record, the file records and
// their packed data, the end mark) on arbitrary bytes from the other copy. Byte 0 bit 0 makes
// this copy the host; the rest is what the other copy sent, after which its side closes. The
// session folder is prepared in a private working folder that holds this copy's own small saves.
//
// With KVT_FUZZ_SEED_OUT set, the first run first writes there a joiner's input: what a host sends
// through the session's own writer (its start record, its four files and the end mark).
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "net_link.h"
#include "net_session.h"

namespace {

int start_link() {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) abort();
  int big = 1 << 22;
  setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  net_link_adopt(pair[0]);
  return pair[1];
}

void stop_link(int peer) {
  if (net_link_fd() >= 0) close(net_link_fd());
  net_link_adopt(-1);
  close(peer);
}

void own_saves() {
  const std::string character = "character bytes of slot one", world(3000, 'w');
  fuzz_write_file(fuzz_save_dir + "kvtc_1.sav", (const uint8_t *)character.data(), character.size());
  fuzz_write_file(fuzz_save_dir + "kvtw_1.sav", (const uint8_t *)world.data(), world.size());
  const std::string config = "version 4\nvsync 1\nmusic_volume 40\n";
  fuzz_write_file(fuzz_save_dir + "kvt_config.txt", (const uint8_t *)config.data(), config.size());
}

void write_seed(const char *path) {
  int peer = start_link();
  // The joiner's name reply and its end mark, so that the host sends everything.
  std::string joiner(32, '\0');
  joiner.replace(0, 5, "Ysolt");
  joiner += 'E';
  (void)!write(peer, joiner.data(), joiner.size());
  char error[200];
  unsigned seed = 0;
  setenv("KVT_SEED", "77", 1);
  net_session_prepare(1, 1, "seed_session", &seed, error, sizeof error);
  unsetenv("KVT_SEED");
  std::string sent(1, '\0');
  fcntl(peer, F_SETFL, O_NONBLOCK);
  char buffer[65536];
  for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;) sent.append(buffer, (size_t)n);
  fuzz_write_file(path, (const uint8_t *)sent.data(), sent.size());
  stop_link(peer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    fuzz_enter_temp_folder();
    own_saves();
    net_session_set_time_outs(1, 1);
    if (const char *out = getenv("KVT_FUZZ_SEED_OUT")) write_seed(out);
    return true;
  }();
  if (!ready || size < 1 || size > (1u << 20)) return 0;
  int peer = start_link();
  for (size_t done = 1; done < size;) {
    ssize_t n = write(peer, data + done, size - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  shutdown(peer, SHUT_WR);
  char error[200] = "";
  unsigned seed = 0;
  net_session_prepare(data[0] & 1, 1, "session", &seed, error, sizeof error);
  stop_link(peer);
  return 0;
}
