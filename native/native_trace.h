// Crash trace: a last-resort diagnostic. Every instrumented function of the game records its
// entry in a ring of the 512 most recent entries (the compiler's -finstrument-functions hooks);
// on a fatal signal one line listing them goes to standard error before the signal takes its
// normal course. Platform-layer state: ordinary globals, outside the game image.
//
// Use: KVT_native_trace_init() first thing in main().
// Each entry is the function's address relative to the start of the executable's image
// (__executable_start), cut to 32 bits, so "addr2line -e kvt-game 0x<entry>" names it.
#pragma once
#include <cstdint>

constexpr unsigned native_trace_ring_size = 512;

// Installs the handler for SIGSEGV, SIGILL, SIGBUS, SIGTRAP, SIGABRT and SIGFPE, keeping each
// previous action to restore.
void KVT_native_trace_init();
// The i-th most recent entry (0 the newest); 0 when i >= 512 or fewer than i + 1 were recorded.
uint32_t KVT_native_trace_entry(unsigned i);
// Forgets every recorded entry (a fresh ring, as at process start).
void KVT_native_trace_clear();

extern "C" {
// Compiler hooks: entry records the function; exit does nothing.
void __cyg_profile_func_enter(void *function, void *call_site) __attribute__((no_instrument_function));
void __cyg_profile_func_exit(void *function, void *call_site) __attribute__((no_instrument_function));
}
