// The lockstep exchange's own cost and its traffic, and the state hash two copies compare.
//
//   BM_LockstepStep/n  one game step of the exchange on the host: this copy's devices offer n
//                      events (keys and mouse motion), the other copy's input for the step, with n
//                      events too, is already there, and the step is polled until nothing more is
//                      due (2n events and, at step 3, the controller announcement are delivered).
//                      The other copy is a peer on a socket pair that answers at once: it echoes
//                      every hash message (so the hashes agree), answers every ping with a pong and
//                      pings every 500 ms itself. The clock runs at 60 steps a second. The peer's
//                      own reads and writes are not timed (manual time around the polls of the
//                      step); the unit table is left out of the hash taken every 32 steps (the
//                      hash is measured below).
//                      Counters: bytes_per_step that this copy sent on the link and
//                      received_bytes_per_step that reached it from the other copy (after the
//                      first second, which starts the link up), and expected_bytes_per_step from
//                      the wire sizes: 9 per input message and 56 per event, a ping and a pong (5
//                      bytes each) every 500 ms, a hash message (9 bytes) every 32 steps;
//                      link_KiB_per_s both ways together at 60 steps a second. n = 0 is the idle
//                      link (input messages without events).
//   BM_LockstepPlay    the same with a play-like mix per step: a mouse motion every step, a key
//                      down and up every 15 steps, a button down and up every 20 steps, on both
//                      copies.
//   BM_StateHash/u     net_state_hash with u live units in the table.
//   BM_StateHashWithRecords/u  the hash step with disagreement records on: the hash and
//                      net_debug_record (every page of the game image and every unit's record).
// Run by hand: ./net_lockstep_bench
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_image.h"
#include "core/ec_memory.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "native_input.h"
#include "native_local.h"
#include "native_lockstep.h"
#include "net/lockstep_wire.h"
#include "net_hash.h"
#include "net_link.h"
#include "units/g_units.h"

namespace {

constexpr uint32_t steps_per_second = 60;
constexpr uint32_t ping_every_steps = 500 * steps_per_second / 1000;

bool image_built;  // harness state
void image_ready() {
  if (!image_built) KVT_image_init();
  image_built = true;
}

uint32_t bench_now;
uint32_t bench_clock() { return bench_now; }
void stay(bool) {}

std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); }

SDL_Event key(uint32_t type, int scancode) {
  SDL_Event e = {};
  e.type = type;
  e.key.keysym.scancode = (SDL_Scancode)scancode;
  return e;
}
SDL_Event motion(int x, int y) {
  SDL_Event e = {};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = 1;
  return e;
}
SDL_Event button(uint32_t type) {
  SDL_Event e = {};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  return e;
}

// The events of one step: n of them alternating key downs, key ups and mouse motions, or the play
// mix when n is negative.
std::vector<SDL_Event> step_events(int n, uint32_t step) {
  std::vector<SDL_Event> out;
  if (n < 0) {
    out.push_back(motion((int)(step % 1000), 300));
    if (step % 15 == 0) out.push_back(key(SDL_KEYDOWN, 7));
    if (step % 15 == 5) out.push_back(key(SDL_KEYUP, 7));
    if (step % 20 == 0) out.push_back(button(SDL_MOUSEBUTTONDOWN));
    if (step % 20 == 3) out.push_back(button(SDL_MOUSEBUTTONUP));
    return out;
  }
  for (int i = 0; i < n; i++)
    out.push_back(i % 3 == 2 ? motion(i, (int)step % 500) : key(i % 3 ? SDL_KEYUP : SDL_KEYDOWN, 4 + i % 60));
  return out;
}

// This copy's devices: the events of the current step, once.
std::vector<SDL_Event> device_events;
size_t device_next;
int device_poll(SDL_Event *event) {
  if (device_next >= device_events.size()) return 0;
  *event = device_events[device_next++];
  return 1;
}

// The other copy: reads what this copy sent, echoes hash messages, answers pings.
struct peer_copy {
  int fd = -1;
  std::string unread;
  uint64_t bytes_from_copy = 0;
  uint64_t bytes_to_copy = 0;

  void put(const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
      if (n > 0) done += (size_t)n;
    }
    bytes_to_copy += bytes.size();
  }
  void take() {
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
      unread.append(buffer, (size_t)n);
      bytes_from_copy += (uint64_t)n;
    }
    std::string answer;
    for (;;) {
      if (unread.empty()) break;
      size_t size = wire_message_size(unread);
      if (size == 0) size = unread.size();  // not a message: skipped
      if (size == SIZE_MAX || unread.size() < size) break;
      if (unread[0] == 'C') answer += unread.substr(0, 9);
      if (unread[0] == 'P') answer += "Q" + unread.substr(1, 4);
      unread.erase(0, size);
    }
    if (!answer.empty()) put(answer);
  }
};

// A fresh session as host over a socket pair; false when it cannot be set up.
bool begin_session(peer_copy &peer) {
  for (const char *name : {"KVT_REPLAY", "KVT_RECORD", "KVT_NET_FD", "KVT_NET_HOST", "KVT_NET_JOIN", "KVT_SEED",
                           "KVT_NET_FAKE", "KVT_NET_INPUT", "KVT_NET_DEBUG", "KVT_NET_SPLIT"})
    unsetenv(name);
  native_input_reset();
  net_debug_forget();
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return false;
  net_link_adopt(pair[0]);
  peer.fd = pair[1];
  fcntl(peer.fd, F_SETFL, O_NONBLOCK);
  bench_now = 0;
  native_lockstep_clock = bench_clock;
  native_lockstep_leave = stay;
  native_lockstep_begin(false, 7);
  game_tick_count = 0;
  return true;
}

void end_session(peer_copy &peer) {
  close(net_link_fd());
  net_link_adopt(-1);
  close(peer.fd);
  native_lockstep_reset();
  native_input_reset();
}

std::string input_message(uint32_t step, const std::vector<SDL_Event> &events) {
  std::string m = "T" + u32(step) + u32((uint32_t)events.size());
  for (const SDL_Event &e : events) m.append(reinterpret_cast<const char *>(&e), sizeof e);
  return m;
}

void run_steps(benchmark::State &state, int n) {
  // The hash every 32 steps sees no unit table here: it is measured on its own.
  net_game_import_table saved_imports = net_game_imports;
  net_game_imports = {};
  image_ready();
  peer_copy peer;
  if (!begin_session(peer)) return state.SkipWithError("no socket pair");
  double mean_events = 0;
  for (uint32_t s = 0; s < 600; s++) mean_events += (double)step_events(n, s).size() / 600;
  uint32_t t = 0, peer_ping_at = 0;
  uint64_t delivered = 0, steps = 0;
  uint64_t bytes_before = 0, received_before = 0;
  for (auto _ : state) {
    peer.take();
    if (t == 60) {  // the first second starts the link up
      bytes_before = peer.bytes_from_copy;
      received_before = peer.bytes_to_copy;
    }
    bench_now = t * 1000 / steps_per_second;
    if (bench_now - peer_ping_at >= 500) {
      peer_ping_at = bench_now;
      peer.put("P" + u32(bench_now));
    }
    if (t >= net_start_step) peer.put(input_message(t, step_events(n, t)));
    device_events = step_events(n, t);
    device_next = 0;
    game_tick_count = t;
    auto begin = std::chrono::steady_clock::now();
    SDL_Event e;
    while (KVT_input_poll(device_poll, &e)) delivered++;
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    if (!KVT_input_tick_allowed() || native_lockstep.lost) {
      state.SkipWithError("the step was not delivered");
      break;
    }
    t++;
    if (t > 60) steps++;
  }
  peer.take();
  double bytes_per_step = steps ? (double)(peer.bytes_from_copy - bytes_before) / (double)steps : 0;
  double received_per_step = steps ? (double)(peer.bytes_to_copy - received_before) / (double)steps : 0;
  double expected = 9 + 56 * mean_events + 10.0 / ping_every_steps + 9.0 / 32;
  state.counters["events_per_step"] = mean_events;
  state.counters["delivered_per_step"] = t ? (double)delivered / t : 0;
  state.counters["bytes_per_step"] = bytes_per_step;
  state.counters["received_bytes_per_step"] = received_per_step;
  state.counters["expected_bytes_per_step"] = expected;
  state.counters["link_KiB_per_s"] = (bytes_per_step + received_per_step) * steps_per_second / 1024;
  state.counters["delay"] = native_lockstep.delay;
  end_session(peer);
  net_game_imports = saved_imports;
}

void BM_LockstepStep(benchmark::State &state) { run_steps(state, (int)state.range(0)); }
BENCHMARK(BM_LockstepStep)->Arg(0)->Arg(10)->Arg(192)->Iterations(6000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_LockstepPlay(benchmark::State &state) { run_steps(state, -1); }
BENCHMARK(BM_LockstepPlay)->Iterations(6000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A unit table with count live units of mixed types, moving.
bool populate(int count) {
  if (!unit_hash_table) {
    image_ready();
    memory_system_reset();
    if (!units_get_memory()) return false;
    units_connect_net();
  }
  if (!init_units()) return false;
  for (int i = 0; i < count; i++) {
    unit *u = unit_new(i % 8, i, 0);
    if (!u) return false;
    u->position = {(float)(i % 1024), (float)(i / 1024)};
    u->forces = {0.5f, -0.25f};
  }
  return true;
}

void BM_StateHash(benchmark::State &state) {
  if (!populate((int)state.range(0))) return state.SkipWithError("no unit table");
  uint32_t h = 0;
  for (auto _ : state) {
    h ^= net_state_hash();
    unit_hash_table[0].position.x += 1.0f;
  }
  benchmark::DoNotOptimize(h);
  state.counters["image_KiB"] = (double)kvt_image_size() / 1024;
}
BENCHMARK(BM_StateHash)->Arg(500)->Arg(4000)->Unit(benchmark::kMicrosecond);

void BM_StateHashWithRecords(benchmark::State &state) {
  if (!populate((int)state.range(0))) return state.SkipWithError("no unit table");
  setenv("KVT_NET_DEBUG", "1", 1);
  net_debug_forget();
  uint32_t h = 0, step = 0;
  for (auto _ : state) {
    h ^= net_state_hash();
    net_debug_record(step);
    step += 32;
    unit_hash_table[0].position.x += 1.0f;
  }
  benchmark::DoNotOptimize(h);
  state.counters["image_KiB"] = (double)kvt_image_size() / 1024;
  net_debug_forget();
  unsetenv("KVT_NET_DEBUG");
}
BENCHMARK(BM_StateHashWithRecords)->Arg(500)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
