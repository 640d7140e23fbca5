// The lockstep exchange of the input layer (native/ only, and the tests): per-step buckets of
// both copies' events, filing, sending, receiving and delivery, the input delay, the hash exchange
// every 32 steps, and the end of a session. Program-static state, outside the game image.
//
// The wire between the two copies (every message begins with its kind byte; numbers are
// little-endian and unaligned):
//   'H' u32 seed                      5 bytes, direct link only, host to joiner, before lockstep
//   'T' u32 step, u32 count, events   9 + 56 * count bytes (count 0..192)
//   'P' u32 sender's link clock       5 bytes
//   'Q' u32 the value of the 'P'      5 bytes
//   'C' u32 step, u32 state hash      9 bytes (every step that is a multiple of 32)
//   'X' byte reason, u32 step         6 bytes (0 stopped, 1 states disagree, 2 not understood)
//   'M' byte length, text             2 + length bytes
#pragma once
#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "native_local.h"

constexpr int net_bucket_events = 192;
constexpr int net_ring_steps = 256;
constexpr int net_inbox_size = 65536;
constexpr int net_hash_slots = 64;
constexpr int net_rtt_samples = 8;
constexpr uint32_t net_start_step = 3;         // steps 0..2 carry no input
constexpr uint32_t net_wait_limit_ms = 60000;  // waiting this long for the other copy's step: lost
constexpr uint32_t net_ping_every_ms = 500;
constexpr int net_input_header = 9;

// One step's input of one copy.
struct net_bucket {
  uint32_t count;  // 0..192
  uint8_t events[net_bucket_events][record_event_size];
};

struct native_lockstep_state {
  net_bucket mine[net_ring_steps];    // this copy's events, by step & 255
  net_bucket theirs[net_ring_steps];  // the other copy's
  uint32_t sent_through;              // every step below it was sent
  uint32_t have_through;              // every step below it arrived
  int64_t delivered_through;          // the last step delivered completely (-1 none)
  uint32_t deliver_position;          // events of the current step delivered so far
  uint32_t delay;                     // input delay in steps (3..60)
  uint32_t rtt[net_rtt_samples];
  uint32_t rtt_count;
  uint32_t ping_sent_ms;
  uint8_t inbox[net_inbox_size];
  uint32_t inbox_size;
  uint32_t my_hash[net_hash_slots], their_hash[net_hash_slots];
  uint32_t my_hash_step[net_hash_slots], their_hash_step[net_hash_slots];  // step + 1, 0 none
  bool announced;       // the synthetic controller event was delivered
  bool window_closing;  // the local window was closed
  bool lost;            // the session ended: nothing more is sent, received or delivered
  bool link_ended;      // the other copy closed the link: what it sent is still delivered
  const char *ended_why;
  bool out_of_step;
  bool in_place;  // the session began in place (the network menu ends it)
  // A restarted session's player chose to leave the game: 1 back to the main menu (the session
  // ends there), 2 exit the program (the session ends with it); leaving_why is this copy's line.
  int leaving;
  const char *leaving_why;
  uint32_t gathered, received;
  uint32_t kinds[16];  // event types already reported by the filing line
  int kind_count;
  FILE *fake;  // KVT_NET_FAKE, while open
  bool fake_have;
  uint32_t fake_tick;
  uint8_t fake_event[record_event_size];
  int64_t waiting_step;  // the step whose input from the other copy is awaited (-1 none)
  uint32_t waiting_since;
  int64_t progress_printed;  // the last step whose progress line was printed
};
extern native_lockstep_state native_lockstep;

// The link clock in ms (net_link_ms); the tests put in their own.
extern uint32_t (*native_lockstep_clock)();
// What a copy does when its session ends (not in place): by default hands over to the session
// continuation with keep, and ends the process with status 0 when that returns. The tests put in
// their own.
extern void (*native_lockstep_leave)(bool keep);

// Starts lockstep as joiner (guest) or host: fresh counters, buckets, inbox and flags, the mode
// lockstep, the fake input opened again when KVT_NET_FAKE is set.
void native_lockstep_begin(bool guest, uint32_t seed);
// KVT_input_poll in lockstep mode.
int native_lockstep_poll(int (*real_poll)(SDL_Event *), SDL_Event *event);
// Whether an event of this type may travel between the copies: keys and text 0x300..0x303, mouse
// 0x400..0x403, controller axis and buttons 0x650..0x652.
bool native_lockstep_type_listed(uint32_t type);
// Stops the session: sends 'X' with reason and step; reason 1 marks the copies out of step and
// writes the desync record; then the session is lost with the reason's text.
void native_lockstep_stop(uint8_t reason, uint32_t step);
// Ends the session once with why (later calls do nothing).
void native_lockstep_lost(const char *why);
// A restarted session whose player chose to leave: at the main menu the session ends as a lost
// one (progress kept, the program restarted at home); a no-op otherwise.
void native_lockstep_leave_at_menu();
// The normal end of a program whose player chose to exit in a restarted session: the progress
// kept at home and the link closed, so the other copy hears it; a no-op otherwise.
void native_lockstep_program_end();
// Closes the fake input and forgets the lockstep state (the tests' fresh start).
void native_lockstep_reset();
