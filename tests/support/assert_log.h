// Captures the assertions a test provokes through the debug log: a fresh log and site table,
// so every report of the test is logged once, whatever fired earlier in the process.
//
// Use: start_assert_log(); ...; std::string log = take_assert_log();
//      or std::string log = logged_asserts([&] { ... });
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/ec_assert.h"
#include "core/ec_debug_log.h"

inline void start_assert_log() {
  debug_log_data = nullptr;
  num_debug_log_lines = 0;
  assert_reset_sites();
  debug_log_start();
}

// The "ASSERT( ... )" lines logged since start_assert_log; the log is released.
inline std::string take_assert_log() {
  std::string out;
  for (int i = 0; debug_log_data && i < num_debug_log_lines; i++) {
    const char *line = debug_log_data + (size_t)i * max_debug_log_line_length;
    if (strncmp(line, "ASSERT( ", 8) == 0) out += line;
  }
  num_debug_log_lines = 0;
  if (debug_log_data) debug_log_save(true);
  return out;
}

// The "ASSERT( ... )" lines the debug log takes while `run` runs.
template <typename Run>
std::string logged_asserts(Run run) {
  start_assert_log();
  run();
  return take_assert_log();
}

// Total firings of all assertion sites in this process, read from the summary the assertion
// module prints (sites that fired once are not listed by line, so they count as one each).
inline unsigned assert_total() {
  fflush(stderr);
  FILE *capture = tmpfile();
  int saved = dup(2);
  dup2(fileno(capture), 2);
  KVT_native_assert_summary();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  rewind(capture);
  unsigned total = 0, listed = 0, sites = 0;
  char line[512];
  while (fgets(line, sizeof line, capture)) {
    int at;
    unsigned n;
    if (sscanf(line, "native: assert at line %d fired %u times", &at, &n) == 2) {
      total += n;
      listed++;
    } else if (sscanf(line, "native: %u different asserts fired", &n) == 1) {
      sites = n;
    }
  }
  fclose(capture);
  return total + (sites - listed);
}
