// Fuzz target: the lockstep's link message reader on arbitrary bytes from the other copy. Byte 0
// bit 0 makes this copy the joining one; the rest arrives on the link before the first step. The
// steps are then polled on a clock of the target's own (half a second a step) until the session
// ends or 300 steps have passed; nothing of a bad message may be read or written out of bounds.
//
// With KVT_FUZZ_SEED_OUT set, the first run first writes there the messages this copy sends over
// its first steps (the corpus seed, in the layer's own wire form).
#include <SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/gdi_main.h"
#include "fuzz/fuzz_support.h"
#include "native_input.h"
#include "native_local.h"
#include "native_lockstep.h"
#include "support/lockstep_pair.h"

namespace {

uint32_t fake_now;
uint32_t fake_clock() { return fake_now; }
void fake_leave(bool) {}

void fresh_layer() {
  for (const char *name : {"KVT_REPLAY", "KVT_RECORD", "KVT_NET_FD", "KVT_NET_HOST", "KVT_NET_JOIN", "KVT_SEED",
                           "KVT_NET_FAKE", "KVT_NET_INPUT", "KVT_NET_DEBUG"})
    unsetenv(name);
  native_input_reset();
}

// Starts a session with the peer end returned.
int start(bool guest) {
  fresh_layer();
  fake_now = 0;
  const int peer = lockstep_pair_begin(guest, fake_clock, fake_leave, 1 << 20);
  if (peer < 0) abort();
  return peer;
}

void stop(int peer) {
  lockstep_pair_end(peer);
  fresh_layer();
  game_tick_count = 0;
}

// Polls steps from..to-1 (each half a second later) while the session lasts; what this copy sends
// is taken off the peer's end (into sent when given), so that its sends never wait.
void run_steps(int peer, uint32_t from, uint32_t to, std::string *sent = nullptr) {
  SDL_Event e;
  char buffer[65536];
  for (uint32_t t = from; t < to && !native_lockstep.lost; t++) {
    for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;)
      if (sent) sent->append(buffer, (size_t)n);
    game_tick_count = t;
    fake_now += 500;
    for (int i = 0; i < 1000 && KVT_input_poll(nullptr, &e); i++) {
    }
    KVT_input_tick_allowed();
    if (t % 7 == 3) KVT_input_net_send_chat("hello", 5);
  }
}

void write_seed(const char *path) {
  int peer = start(false);
  std::string sent(1, '\0');
  run_steps(peer, 0, 12, &sent);
  char buffer[65536];
  for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;) sent.append(buffer, (size_t)n);
  fuzz_write_file(path, (const uint8_t *)sent.data(), sent.size());
  stop(peer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    if (const char *out = getenv("KVT_FUZZ_SEED_OUT")) write_seed(out);
    return true;
  }();
  if (!ready || size < 1 || size > 65536) return 0;
  int peer = start(data[0] & 1);
  for (size_t done = 1; done < size;) {
    ssize_t n = write(peer, data + done, size - done);
    if (n <= 0) break;
    done += (size_t)n;
  }
  run_steps(peer, 0, 300);
  stop(peer);
  return 0;
}
