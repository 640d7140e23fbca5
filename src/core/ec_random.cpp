// Random source (platform-layer state, outside the game image, so restoring the start state
// never rewinds the generator) and the random picker (in the game image).
#include "core/ec_random.h"

#include <cstdlib>

#include "core/ec_assert.h"
#include "core/kvt_image.h"

extern uint32_t game_tick_count;  // the game clock's step counter (gdi_main)

KVT_STATE int picker_size;
KVT_STATE int picker_entries[max_picker_size];

namespace {

uint32_t rand_state = 1;
int rand_calls;
FILE *rand_trace;
uint32_t rand_trace_end;

// Left out of the crash trace: it is always inlined into the draw functions, which are recorded.
__attribute__((no_instrument_function)) inline int draw() {
  if (++rand_calls == rand_stuck_draws) KVT_native_stuck();
  rand_state = rand_state * 214013u + 2531011u;
  return (int)(rand_state >> 16 & 0x7FFF);
}

}  // namespace

int KVT_rand_at(const char *file, int line) {
  if (rand_trace) {
    if (game_tick_count < rand_trace_end) {
      fprintf(rand_trace, "%u %s:%d\n", game_tick_count, file ? file : "", line);
    } else {
      fclose(rand_trace);
      rand_trace = nullptr;
      rand_trace_end = 0;
    }
  }
  return draw();
}

int kvt_rand() { return draw(); }

void kvt_srand(uint32_t seed) {
  // Outside input: a malformed value reads as atoi would (leading digits, else 0), never fails.
  if (const char *text = getenv("KVT_SEED")) seed = (uint32_t)strtol(text, nullptr, 10);
  rand_state = KVT_input_seed(seed);
}

void KVT_native_set_seed(uint32_t seed) {
  rand_state = seed;
  rand_calls = 0;
}

// A search that does not end runs inside one step, so counting per step still catches it, while
// hours of play (the world draws every step) never add up to the limit. Both machines of a
// session step alike, so they count alike.
void KVT_native_rand_step_start() { rand_calls = 0; }

uint32_t KVT_native_rand_state() { return rand_state; }
void KVT_native_rand_restore(uint32_t state) { rand_state = state; }
int KVT_native_rand_calls() { return rand_calls; }

void KVT_native_rand_trace(FILE *file, uint32_t until_step) {
  // The same stream handed in again keeps tracing; closing it would leave a dangling target.
  if (rand_trace && rand_trace != file) fclose(rand_trace);
  rand_trace = file;
  rand_trace_end = file ? until_step : 0;
}

void picker_add(int value) {
  if (!KVT_ASSERT(picker_size < max_picker_size)) return;
  picker_entries[picker_size++] = value;
}

int picker_choose_at(const char *file, int line) {
  if (!KVT_ASSERT(picker_size > 0)) return -1;
  // A size outside the table (only a caller writing picker_size directly can do that) is clamped.
  int size = picker_size < max_picker_size ? picker_size : max_picker_size;
  return picker_entries[KVT_rand_at(file, line) % size];
}

void picker_remove_value(int value) {
  for (int i = 0; i < picker_size && i < max_picker_size; i++) {
    if (picker_entries[i] == value) {
      picker_entries[i] = picker_entries[picker_size - 1];
      picker_size--;
      return;
    }
  }
}

int picker_current_size() { return picker_size; }
