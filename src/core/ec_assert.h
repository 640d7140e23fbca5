// Assertions: a failed check is reported once per site to standard error and once per site into
// the debug log, counted, and the caller continues with its neutral result. Nothing traps.
//
// Use: if (!KVT_ASSERT(id < max_things)) return invalid_id;
// KVT_ASSERT(expr) evaluates to true when expr holds, else reports and evaluates to false.
#pragma once
#include "core/ec_types.h"

#define KVT_ASSERT(expr) ((expr) ? true : __wrap_assert_failed(#expr, __FILE__, __PRETTY_FUNCTION__, __LINE__, false))
// As KVT_ASSERT, but reports the given text in place of the expression (for checks whose
// report names a variable, e.g. KVT_ASSERT_TEXT(fd >= 0, "file")).
#define KVT_ASSERT_TEXT(expr, text) \
  ((expr) ? true : __wrap_assert_failed((text), __FILE__, __PRETTY_FUNCTION__, __LINE__, false))

constexpr int max_assert_sites = 512;       // standard-error sites (platform layer)
constexpr int max_assert_log_sites = 4096;  // debug-log sites

// Main-loop passes on which the event queue was found empty; shown as "(frame %u)". Platform-layer
// state, outside the game image.
extern uint32_t frames;

// Reports a failed assertion: stderr line once per site (at most 512 sites), counts repeats,
// then assert_failed(). Always answers false.
bool __wrap_assert_failed(const char *expression, const char *file, const char *signature, int line, bool stack);
// Writes the four debug-log lines once per (line, file) site. Always answers false.
bool assert_failed(const char *expression, const char *file, const char *signature, int line, bool stack);
// Whether the (line, file) site was logged before; records it when not.
bool assert_exists(int line, const char *file);
// Prints the repeat counts of the standard-error sites and how many sites fired.
void KVT_native_assert_summary();
// Clears the debug-log site table (start-up does this before anything is allocated).
void assert_reset_sites();
// Times the standard-error site (file text by identity, line) fired; 0 when it never did.
unsigned assert_site_count(const char *file, int line);
