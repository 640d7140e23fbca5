// The event pump of the platform layer and the program's kept argument vector.
//
// Every event the main loop dispatches comes from __wrap_SDL_PollEvent: it takes the next event
// through the input layer of network play, offers key events to the local two-player key hook,
// keeps the keyboard state, and when the queue is empty runs the network menu's background step
// and the per-frame automation hook and counts the pass in `frames`. The key hook and the
// automation hook sit above the platform layer: it reaches them through native_app.
#pragma once

union SDL_Event;

extern char **KVT_argv;  // the argument vector kept for a later re-execution

// 1 with an event to dispatch, 0 when the queue is empty.
int __wrap_SDL_PollEvent(SDL_Event *event);
