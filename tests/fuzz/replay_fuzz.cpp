// Fuzz target: a recording (the "KVT_REPLAY" file) on arbitrary bytes. The input is the whole
// file; it is replayed as the game would: the seed taken, the events polled step by step (the
// step jumping to the next record's), the controller questions asked, the input state read.
//
// With KVT_FUZZ_SEED_OUT set, the first run first records a short session through the layer's own
// writer into that file (the corpus seed).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "fuzz/fuzz_support.h"
#include "native_input.h"
#include "native_local.h"

namespace {

void fresh_layer() {
  for (const char *name : {"KVT_REPLAY", "KVT_RECORD", "KVT_NET_FD", "KVT_NET_HOST", "KVT_NET_JOIN", "KVT_SEED"})
    unsetenv(name);
  native_input_reset();
}

// A short session recorded by the layer: key, mouse and pad events on three steps and two
// questions.
void record_seed(const char *path) {
  fresh_layer();
  setenv("KVT_RECORD", path, 1);
  KVT_input_seed(4242);
  static int next = 0;
  static SDL_Event events[5];
  memset(events, 0, sizeof events);
  events[0].type = SDL_KEYDOWN;
  events[0].key.keysym.scancode = SDL_SCANCODE_D;
  events[1].type = SDL_MOUSEMOTION;
  events[1].motion.x = 640;
  events[1].motion.y = 360;
  events[1].motion.state = 1;
  events[2].type = SDL_MOUSEBUTTONDOWN;
  events[2].button.button = 3;
  events[3].type = SDL_CONTROLLERAXISMOTION;
  events[3].caxis.axis = 2;
  events[3].caxis.value = -20000;
  events[4].type = SDL_KEYUP;
  events[4].key.keysym.scancode = SDL_SCANCODE_D;
  auto source = [](SDL_Event *e) {
    if (next >= 5 || (next >= 2 && game_tick_count < 3)) return 0;
    *e = events[next++];
    return 1;
  };
  SDL_Event e;
  for (game_tick_count = 0; game_tick_count < 6; game_tick_count++) {
    while (KVT_input_poll(source, &e)) {
    }
    if (game_tick_count == 1) KVT_input_query(1, 7, "Brannoc", nullptr);
    if (game_tick_count == 4) KVT_input_query(2, 0, nullptr, nullptr);
  }
  fresh_layer();
  game_tick_count = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    fuzz_enter_temp_folder();
    if (const char *out = getenv("KVT_FUZZ_SEED_OUT")) record_seed(out);
    return true;
  }();
  if (!ready) return 0;
  fuzz_write_file("replay.rec", data, size);
  fresh_layer();
  setenv("KVT_REPLAY", "replay.rec", 1);
  KVT_input_seed(1);
  game_tick_count = 0;
  // Every round takes at least one record or ends the replay.
  const size_t rounds = size / record_size + 2;
  SDL_Event e;
  for (size_t round = 0; round < rounds && KVT_input_replaying(); round++) {
    if (native_input.have_next && native_input.next_tick != record_question_tick &&
        native_input.next_tick > game_tick_count)
      game_tick_count = native_input.next_tick;
    for (int i = 0; i < 1000 && KVT_input_poll(nullptr, &e); i++) {
    }
    if (native_input.have_next && native_input.next_tick == record_question_tick) {
      int32_t kind;
      memcpy(&kind, native_input.next_event, sizeof kind);
      const char *text = nullptr;
      KVT_input_query(round % 5 == 4 ? kind + 1 : kind, 0, "", &text);
      if (!text || strlen(text) >= record_text_size) abort();
    }
    int x = 0, y = 0;
    KVT_input_mouse(&x, &y);
    for (int axis = 0; axis < input_pad_axes; axis++) KVT_input_pad_axis(axis);
    if (!KVT_input_keys()) abort();
    if (KVT_input_replay_finished()) break;
  }
  fresh_layer();
  game_tick_count = 0;
  return 0;
}
