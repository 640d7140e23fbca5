// Random source and random picker. Every random number of the game logic comes from one
// deterministic generator, so two machines with the same state and seed stay in step and a
// recorded game replays. Each draw names its source file and line so a trace of draws can be
// compared between machines. A guard ends the program after an absurd number of draws within one
// game step (a search that does not end); the game clock restarts its count at every step. The
// picker collects candidates and chooses one uniformly.
//
// Use: int r = KVT_RAND();            // 0..32767, tagged with this file's name and line
//      picker_size = 0; picker_add(a); picker_add(b); int v = picker_choose();
#pragma once
#include <cstdio>

#include "core/ec_types.h"

constexpr int max_picker_size = 1024;
constexpr int rand_stuck_draws = 200000000;  // the draw of one game step that ends the program

// Picker candidates (game image). Empty the picker by setting picker_size to 0.
extern int picker_size;
extern int picker_entries[max_picker_size];

// The calling source file's own name, without its folders: a build path differs between
// machines, so traces of two copies could never be compared line by line.
#ifdef __FILE_NAME__
#define KVT_SOURCE_FILE_NAME __FILE_NAME__
#else
constexpr const char *kvt_file_name_of(const char *path) {
  const char *name = path;
  for (const char *p = path; *p; p++)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}
#define KVT_SOURCE_FILE_NAME kvt_file_name_of(__FILE__)
#endif

#define KVT_RAND() KVT_rand_at(KVT_SOURCE_FILE_NAME, __LINE__)

// One draw 0..32767 tagged with the calling site (written to an open draw trace).
int KVT_rand_at(const char *file, int line);
// One untagged draw; shares the state and the draw counter with KVT_rand_at.
int kvt_rand();
// Seeds the generator (app mode 0): KVT_SEED, when set, replaces the seed; the draw counter stays.
void kvt_srand(uint32_t seed);
// Seeds the generator for a network session and restarts the draw counter.
void KVT_native_set_seed(uint32_t seed);
// The generator state.
uint32_t KVT_native_rand_state();
// Puts back a state read by KVT_native_rand_state; the draw counter stays. A front-end screen
// whose looks draw numbers leaves the game's sequence as it found it.
void KVT_native_rand_restore(uint32_t state);
// Draws since the current game step began (or since the last session seeding).
int KVT_native_rand_calls();
// Restarts the draw counter of the runaway guard; called at the start of every game step.
void KVT_native_rand_step_start();
// Traces every tagged draw ("%u %s:%d\n") into file until game_tick_count reaches until_step;
// an open trace is closed first (unless file is that same stream). The trace takes ownership
// of file (null: no trace).
void KVT_native_rand_trace(FILE *file, uint32_t until_step);

// Adds a candidate; at 1024 held it reports an assertion and adds nothing.
void picker_add(int value);
// Answers a held candidate chosen by one draw tagged with the caller's site; -1 when empty.
int picker_choose_at(const char *file, int line);
#define picker_choose() picker_choose_at(KVT_SOURCE_FILE_NAME, __LINE__)
// Replaces the first entry equal to value by the last one; a missing value changes nothing.
void picker_remove_value(int value);
// Candidates held.
int picker_current_size();

// Network play's seed hook: the seed to use (the wanted one outside recording and replay).
uint32_t KVT_input_seed(uint32_t wanted);
// Network play's runaway-search stop: prints the diagnostic and the assertion summary, aborts.
[[noreturn]] void KVT_native_stuck();
