// The per-frame automation hook: progress lines and the step limit of KVT_FRAMES.
#include "native_input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/ec_assert.h"
#include "core/gdi_main.h"

namespace {
int64_t last_tick_seen = -1;
bool step_limit_read = false;
uint32_t step_limit = (uint32_t)INT32_MAX;  // unset: the largest int
}  // namespace

uint32_t KVT_native_step_limit() {
  if (!step_limit_read) {
    step_limit_read = true;
    const char *text = getenv("KVT_FRAMES");
    if (text && *text) {
      char *end = nullptr;
      unsigned long value = strtoul(text, &end, 10);
      if (*end == 0 && text[0] != '-' && value <= (unsigned long)INT32_MAX) step_limit = (uint32_t)value;
    }
  }
  return step_limit;
}

void KVT_native_frame(uint32_t) {
  uint32_t step = game_tick_count;
  if ((int64_t)step == last_tick_seen) return;
  last_tick_seen = step;
  if (step == 0) fprintf(stderr, "native: main loop reached\n");
  if (step % 30 == 0) fprintf(stderr, "native: frame %u, app mode %d\n", step, current_app_mode);
  if (step >= KVT_native_step_limit()) {
    fprintf(stderr, "native: %u frames run, stopping\n", step);
    KVT_native_assert_summary();
    fflush(stderr);
    exit(0);
  }
}
