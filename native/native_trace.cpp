// Crash trace: ring of function entries and the fatal-signal printer. This file must never be
// built with -finstrument-functions (its hooks would call themselves).
#include "native_trace.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

extern "C" char __executable_start[];  // from the linker's default script

namespace {

uint32_t ring[native_trace_ring_size];
unsigned ring_at;  // entries recorded so far; the next goes to ring[ring_at & 511]
volatile sig_atomic_t printed;

constexpr int trace_signals[] = {SIGSEGV, SIGILL, SIGBUS, SIGTRAP, SIGABRT, SIGFPE};
constexpr int num_trace_signals = sizeof trace_signals / sizeof trace_signals[0];
struct sigaction previous_actions[num_trace_signals];

__attribute__((no_instrument_function)) void put_hex8(char *out, uint32_t value) {
  static const char digits[] = "0123456789abcdef";
  for (int i = 7; i >= 0; i--, value >>= 4) out[i] = digits[value & 15];
}

__attribute__((no_instrument_function)) void write_all(const char *text, size_t n) {
  while (n > 0) {
    ssize_t w = write(2, text, n);
    if (w <= 0) return;
    text += w;
    n -= (size_t)w;
  }
}

__attribute__((no_instrument_function)) void on_signal(int signal, siginfo_t *info, void *) {
  if (!printed) {
    printed = 1;
    // "native: TRACE signal 0000000b entered:" + 512 x " xxxxxxxx " + "\n"
    char line[64 + native_trace_ring_size * 10];
    size_t n = 0;
    const char head[] = "native: TRACE signal ";
    memcpy(line + n, head, sizeof head - 1);
    n += sizeof head - 1;
    put_hex8(line + n, (uint32_t)signal);
    n += 8;
    const char entered[] = " entered:";
    memcpy(line + n, entered, sizeof entered - 1);
    n += sizeof entered - 1;
    unsigned at = __atomic_load_n(&ring_at, __ATOMIC_RELAXED);
    unsigned count = at < native_trace_ring_size ? at : native_trace_ring_size;
    for (unsigned i = 0; i < count; i++) {
      line[n++] = ' ';
      put_hex8(line + n, ring[(at - 1 - i) & (native_trace_ring_size - 1)]);
      n += 8;
      line[n++] = ' ';
    }
    line[n++] = '\n';
    write_all(line, n);
  }
  for (int i = 0; i < num_trace_signals; i++) {
    if (trace_signals[i] != signal) continue;
    const struct sigaction &old = previous_actions[i];
    bool own_handler = (old.sa_flags & SA_SIGINFO) ? old.sa_sigaction != nullptr
                                                   : (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN);
    if (own_handler) {
      sigaction(signal, &old, nullptr);
    } else {
      struct sigaction def;
      memset(&def, 0, sizeof def);
      def.sa_handler = SIG_DFL;
      sigemptyset(&def.sa_mask);
      sigaction(signal, &def, nullptr);
    }
  }
  // A fault raised by an instruction happens again on return and now takes its normal course.
  // A signal sent by a process (raise, kill) and a trap (a breakpoint instruction, which
  // resumes after itself) would not come back by itself: send it again so the program does not
  // run on after a fatal signal.
  if ((info && info->si_code <= 0) || signal == SIGTRAP) raise(signal);
}

}  // namespace

extern "C" void __cyg_profile_func_enter(void *function, void *) {
  unsigned at = __atomic_load_n(&ring_at, __ATOMIC_RELAXED);
  __atomic_store_n(&ring[at & (native_trace_ring_size - 1)],
                   (uint32_t)((uintptr_t)function - (uintptr_t)__executable_start), __ATOMIC_RELAXED);
  __atomic_store_n(&ring_at, at + 1, __ATOMIC_RELAXED);
}

extern "C" void __cyg_profile_func_exit(void *, void *) {}

void KVT_native_trace_init() {
  for (int i = 0; i < num_trace_signals; i++) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = on_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(trace_signals[i], &action, &previous_actions[i]);
  }
}

uint32_t KVT_native_trace_entry(unsigned i) {
  unsigned at = __atomic_load_n(&ring_at, __ATOMIC_RELAXED);
  if (i >= native_trace_ring_size || i + 1 > at) return 0;
  return ring[(at - 1 - i) & (native_trace_ring_size - 1)];
}

void KVT_native_trace_clear() {
  __atomic_store_n(&ring_at, 0u, __ATOMIC_RELAXED);
  memset(ring, 0, sizeof ring);
}
