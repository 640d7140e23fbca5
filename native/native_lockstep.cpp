// The lockstep exchange: each copy files its devices' events under a later step, sends every step's
// events once, and delivers a step only when both copies' events for it are there, the host's
// first. The other copy is outside input: a message not understood, an event type that never
// travels, or input far ahead of delivery stops the session; a silent copy is cut off.
#include "native_lockstep.h"

#include <cstdlib>
#include <cstring>

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "mod_chat.h"
#include "native_input.h"
#include "native_main.h"
#include "native_services.h"
#include "native_window.h"
#include "net_hash.h"
#include "net_link.h"
#include "net_session.h"

native_lockstep_state native_lockstep;

namespace {

native_lockstep_state &L = native_lockstep;

const char *const why_stopped[3] = {
    "the other copy stopped",
    "the two copies of the game no longer agree (this is a bug; nothing from this session is kept)",
    "the two copies could not understand each other (this is a bug)",
};
const char *const why_left = "the other player has left";

uint32_t link_clock() { return net_link_ms(); }

void leave_process(bool keep) {
  net_session_continue(keep ? 1 : 0, KVT_argv);
  net_link_close(net_link_close_wait_ms);  // the stop message reaches the other copy
  fflush(stderr);
  exit(0);
}

uint32_t get_u32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void put_u32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

bool send_bytes(const uint8_t *bytes, int count) {
  return net_link_send(reinterpret_cast<const char *>(bytes), count) == 1;
}

// Sends kind and one u32; lost (the other player has left) when the send fails.
bool send_kind_u32(char kind, uint32_t value) {
  uint8_t message[5] = {(uint8_t)kind};
  put_u32(message + 1, value);
  if (send_bytes(message, 5)) return true;
  native_lockstep_lost(why_left);
  return false;
}

// ---- filing ------------------------------------------------------------------------------------

// Which local events are sent: KVT_NET_INPUT "k..." keys and mouse only, "p..." the controller
// only, else both; always within the listed types.
bool sent_kind(uint32_t type) {
  if (!native_lockstep_type_listed(type)) return false;
  const char *only = getenv("KVT_NET_INPUT");
  if (only && only[0] == 'k') return type >= 0x300 && type <= 0x4FF;
  if (only && only[0] == 'p') return type >= 0x650 && type <= 0x652;
  return true;
}

void report_first_kind(uint32_t type, bool sent) {
  for (int i = 0; i < L.kind_count; i++)
    if (L.kinds[i] == type) return;
  if (L.kind_count >= 16) return;
  L.kinds[L.kind_count++] = type;
  fprintf(stderr, "native input: first event of kind 0x%x from this copy's devices (%s)\n", type,
          sent ? "sent" : "not used");
}

int64_t clamp64(int64_t v, int64_t low, int64_t high) { return v < low ? low : (v > high ? high : v); }

// The joiner playing at the host's size sends mouse positions in the host's pixels.
void scale_mouse(SDL_Event *e) {
  if (e->type != SDL_MOUSEMOTION && e->type != SDL_MOUSEBUTTONDOWN && e->type != SDL_MOUSEBUTTONUP) return;
  int vw = 0, vh = 0, ww = 0, wh = 0;
  if (!KVT_input_virtual_size(&vw, &vh) || !KVT_window) return;
  SDL_GetWindowSize(KVT_window, &ww, &wh);
  if (ww <= 0 || wh <= 0) return;
  int x = 0, y = 0, w = 0, h = 0;
  KVT_input_letterbox(ww, wh, &x, &y, &w, &h);
  if (w <= 0 || h <= 0) return;
  int32_t *px = e->type == SDL_MOUSEMOTION ? &e->motion.x : &e->button.x;
  int32_t *py = e->type == SDL_MOUSEMOTION ? &e->motion.y : &e->button.y;
  *px = (int32_t)clamp64(((int64_t)*px - (ww - w) / 2) * vw / w, 0, vw - 1);
  *py = (int32_t)clamp64(((int64_t)*py - (wh - h) / 2) * vh / h, 0, vh - 1);
  if (e->type == SDL_MOUSEMOTION) {
    e->motion.xrel = (int32_t)((int64_t)e->motion.xrel * vw / w);
    e->motion.yrel = (int32_t)((int64_t)e->motion.yrel * vh / h);
  }
}

void gather(const SDL_Event *local, uint32_t t) {
  bool sent = sent_kind(local->type);
  report_first_kind(local->type, sent);
  if (!sent) return;
  uint32_t step = t + L.delay > L.sent_through ? t + L.delay : L.sent_through;
  net_bucket &b = L.mine[step & (net_ring_steps - 1)];
  if (b.count >= (uint32_t)net_bucket_events) return;  // a full step drops the rest silently
  SDL_Event e;
  memcpy(&e, local, sizeof e);
  scale_mouse(&e);
  memcpy(b.events[b.count++], &e, record_event_size);
  L.gathered++;
}

// ---- fake input --------------------------------------------------------------------------------

void fake_read_next() {
  uint8_t record[record_size];
  L.fake_have = L.fake && fread(record, 1, record_size, L.fake) == (size_t)record_size;
  if (!L.fake_have) return;
  L.fake_tick = get_u32(record);
  memcpy(L.fake_event, record + 4, record_event_size);
}

void fake_open() {
  if (L.fake) fclose(L.fake);
  L.fake = nullptr;
  L.fake_have = false;
  const char *name = getenv("KVT_NET_FAKE");
  if (!name) return;
  L.fake = fopen(name, "rb");
  if (!L.fake) return;  // the real devices are used
  if (fseek(L.fake, 12, SEEK_SET) != 0) return;
  fake_read_next();
}

void fake_file(uint32_t t) {
  while (L.fake_have && (L.fake_tick == record_question_tick || L.fake_tick <= t)) {
    if (L.fake_tick != record_question_tick) {
      SDL_Event e;
      memcpy(&e, L.fake_event, sizeof e);
      if (!KVT_chat_event(&e)) gather(&e, t);
    }
    fake_read_next();
  }
}

// ---- sending -----------------------------------------------------------------------------------

bool send_due(uint32_t t) {
  while (L.sent_through < t + L.delay) {
    net_bucket &b = L.mine[L.sent_through & (net_ring_steps - 1)];
    uint8_t head[net_input_header] = {'T'};
    put_u32(head + 1, L.sent_through);
    put_u32(head + 5, b.count);
    if (!send_bytes(head, net_input_header) ||
        (b.count > 0 && !send_bytes(b.events[0], (int)(b.count * record_event_size)))) {
      native_lockstep_lost(why_left);
      return false;
    }
    L.sent_through++;
  }
  return true;
}

// ---- receiving ---------------------------------------------------------------------------------

void adjust_delay(uint32_t r) {
  L.rtt[L.rtt_count & (net_rtt_samples - 1)] = r;
  L.rtt_count++;
  uint32_t samples = L.rtt_count < (uint32_t)net_rtt_samples ? L.rtt_count : (uint32_t)net_rtt_samples;
  uint32_t longest = 0;
  for (uint32_t i = 0; i < samples; i++)
    if (L.rtt[i] > longest) longest = L.rtt[i];
  uint32_t h = ((longest >> 1) + 15) >> 4;
  if (h == 0) h = 1;
  uint32_t want = (h < 58 ? h : 58) + 2;
  uint32_t old = L.delay;
  L.delay = want >= old ? want : old - 1;
  if (L.delay != old)
    fprintf(stderr, "native input: round trip %u ms (longest lately %u): input delay %u steps instead of %u\n", r,
            longest, L.delay, old);
}

// The hash of step s from the other copy; compared with this copy's when both are there.
void compare(uint32_t s) {
  int slot = (s >> 5) & (net_hash_slots - 1);
  if (L.my_hash_step[slot] != s + 1 || L.their_hash_step[slot] != s + 1) return;
  if (L.my_hash[slot] == L.their_hash[slot]) return;
  fprintf(stderr, "native input: at step %u this copy's state hash is %08x and the other's %08x\n", s, L.my_hash[slot],
          L.their_hash[slot]);
  native_lockstep_stop(1, s);
}

// Text events carry a terminated text whatever the other copy sent.
void terminate_text(uint8_t *event) {
  uint32_t type = get_u32(event);
  if (type == SDL_TEXTEDITING || type == SDL_TEXTINPUT) event[offsetof(SDL_TextInputEvent, text) + 31] = 0;
}

// An input message at the front of bytes (available of them): the bytes used, 0 when it is not
// complete yet (or the session stopped).
uint32_t take_input(const uint8_t *bytes, uint32_t available, uint32_t t) {
  if (available < (uint32_t)net_input_header) return 0;
  uint32_t s = get_u32(bytes + 1), n = get_u32(bytes + 5);
  if (n > (uint32_t)net_bucket_events || s != L.have_through) {
    fprintf(stderr, "native input: input for step %u with %u events arrived where step %u was due\n", s, n,
            L.have_through);
    native_lockstep_stop(2, t);
    return 0;
  }
  // The ring holds 256 steps from the first one not delivered; a step past that would overwrite
  // input the game has not had yet.
  if ((int64_t)s >= L.delivered_through + 1 + net_ring_steps) {
    fprintf(stderr, "native input: input for step %u arrived %u or more steps ahead of step %lld, not yet delivered\n",
            s, (unsigned)net_ring_steps, (long long)(L.delivered_through + 1));
    native_lockstep_stop(2, t);
    return 0;
  }
  uint32_t size = net_input_header + n * record_event_size;
  if (available < size) return 0;
  const uint8_t *events = bytes + net_input_header;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t type = get_u32(events + i * record_event_size);
    if (!native_lockstep_type_listed(type)) {
      fprintf(stderr, "native input: input for step %u holds an event of kind 0x%x, which is never sent\n", s, type);
      native_lockstep_stop(2, t);
      return 0;
    }
  }
  net_bucket &b = L.theirs[s & (net_ring_steps - 1)];
  b.count = n;
  memcpy(b.events, events, (size_t)n * record_event_size);
  for (uint32_t i = 0; i < n; i++) terminate_text(b.events[i]);
  L.received += n;
  L.have_through = s + 1;
  return size;
}

// One message of kind at the front: the bytes used, 0 when incomplete or not of that kind.
uint32_t take_one(char kind, const uint8_t *p, uint32_t available, uint32_t t) {
  if (available == 0 || p[0] != (uint8_t)kind) return 0;
  switch (kind) {
    case 'C': {
      if (available < 9) return 0;
      uint32_t s = get_u32(p + 1);
      int slot = (s >> 5) & (net_hash_slots - 1);
      L.their_hash[slot] = get_u32(p + 5);
      L.their_hash_step[slot] = s + 1;
      compare(s);
      return 9;
    }
    case 'X': {
      if (available < 6) return 0;
      uint8_t reason = p[1];
      uint32_t s = get_u32(p + 2);
      if (L.lost) return 6;
      fprintf(stderr, "native input: the other copy stops at its step %u (reason %u)\n", s, reason);
      if (reason == 1) {
        L.out_of_step = true;
        net_debug_write(s);
      }
      native_lockstep_lost(why_stopped[reason <= 2 ? reason : 0]);
      return 6;
    }
    case 'M': {
      if (available < 2 || available < 2u + p[1]) return 0;
      if (p[1] > 0) KVT_chat_received(reinterpret_cast<const char *>(p + 2), p[1]);
      return 2u + p[1];
    }
    case 'P':
      if (available < 5) return 0;
      send_kind_u32('Q', get_u32(p + 1));
      return 5;
    case 'Q':
      if (available < 5) return 0;
      adjust_delay(native_lockstep_clock() - get_u32(p + 1));
      return 5;
    case 'T':
      return take_input(p, available, t);
    default:
      return 0;
  }
}

// Every complete message of one kind in a row (one 'X' at most): the bytes used.
uint32_t take_run(const char *kinds, bool once, uint32_t at, uint32_t t) {
  uint32_t used = 0;
  while (!L.lost) {
    uint32_t n = 0;
    for (const char *k = kinds; *k && n == 0; k++) n = take_one(*k, L.inbox + at + used, L.inbox_size - at - used, t);
    if (n == 0) break;
    used += n;
    if (once) break;
  }
  return used;
}

void parse(uint32_t t) {
  uint32_t at = 0;
  for (;;) {
    uint32_t round = 0;
    round += take_run("C", false, at + round, t);
    if (!L.lost) round += take_run("X", true, at + round, t);
    if (!L.lost) round += take_run("M", false, at + round, t);
    if (!L.lost) round += take_run("PQ", false, at + round, t);
    if (!L.lost) round += take_run("T", false, at + round, t);
    at += round;
    if (round == 0 || L.lost) break;
  }
  memmove(L.inbox, L.inbox + at, L.inbox_size - at);
  L.inbox_size -= at;
  if (L.lost || L.inbox_size == 0) return;
  if (!strchr("CMPQTX", (char)L.inbox[0]) || L.inbox[0] == 0) {
    fprintf(stderr, "native input: unknown message kind 0x%02x (%u bytes waiting, %u used)\n", L.inbox[0], L.inbox_size,
            at);
    native_lockstep_stop(2, t);
  }
}

// A link the other copy has closed is read no more; the session ends once what it sent before is
// delivered (see link_used_up).
void receive(uint32_t t) {
  while (!L.link_ended) {
    int n = net_link_receive(L.inbox + L.inbox_size, (int)(net_inbox_size - L.inbox_size), 0);
    if (n < 0) {
      L.link_ended = true;
      return;
    }
    if (n > 0) {
      L.inbox_size += (uint32_t)n;
      parse(t);
    }
    if (n == 0 || L.lost) return;
  }
}

// The other copy closed the link and the step the game needs next (step t, or the first step with
// input) was not among those it sent. A copy that ends, by its player's choice or at a step limit,
// has sent its input some steps ahead: the copy behind plays those steps as well and so takes the
// same choice at the same step (and saves the same game) instead of ending wherever the close
// found it.
bool link_used_up(uint32_t t) {
  const uint32_t needed = t > net_start_step ? t : net_start_step;
  return L.link_ended && (int64_t)needed > L.delivered_through && needed >= L.have_through;
}

// ---- delivery ----------------------------------------------------------------------------------

void exchange_hash(uint32_t t) {
  uint32_t h = net_state_hash();
  if (net_debug_on()) native_app.state_dump(t, h);
  int slot = (t >> 5) & (net_hash_slots - 1);
  L.my_hash[slot] = h;
  L.my_hash_step[slot] = t + 1;
  net_debug_record(t);
  uint8_t message[9] = {'C'};
  put_u32(message + 1, t);
  put_u32(message + 5, h);
  if (!send_bytes(message, 9)) {
    native_lockstep_lost(why_left);
    return;
  }
  compare(t);
}

// Delivers the steps from the first one not yet delivered through t, in order, one event per
// call. The clock passes steps without a frame of their own while every player sleeps (the sleep
// runs several steps in one); their input is delivered here before the next step runs, on both
// copies alike, so none is lost and none is sent again when the ring comes round.
int deliver(uint32_t t, SDL_Event *event) {
  while (L.delivered_through < (int64_t)t) {
    const uint32_t d = (uint32_t)(L.delivered_through + 1);
    if (d >= L.sent_through || d >= L.have_through) return 0;
    if (d >= net_start_step && !L.announced) {
      memset(event, 0, sizeof *event);
      event->type = SDL_CONTROLLERDEVICEADDED;
      L.announced = true;
      native_input.event_player = -1;
      return 1;
    }
    const net_bucket &h = native_input.net_guest ? L.theirs[d & 255] : L.mine[d & 255];
    const net_bucket &j = native_input.net_guest ? L.mine[d & 255] : L.theirs[d & 255];
    if (d >= net_start_step && L.deliver_position < h.count + j.count) {
      uint32_t p = L.deliver_position++;
      int player = p < h.count ? 0 : 1;
      const uint8_t *bytes = player == 0 ? h.events[p] : j.events[p - h.count];
      memset(event, 0, sizeof *event);
      memcpy(event, bytes, record_event_size);
      native_input.event_player = player;
      native_input.event_is_pad = event->type >= 0x650;
      native_input_apply(player, event);
      return 1;
    }
    L.delivered_through = d;
    L.deliver_position = 0;
    L.mine[d & 255].count = 0;
    if ((d & 31) == 0) exchange_hash(d);
    if (L.lost) return 0;
  }
  return 0;
}

// Waiting for the other copy's input of the current step for a minute ends the session.
void check_waiting(uint32_t t) {
  if (L.delivered_through >= (int64_t)t || t < L.have_through) {
    L.waiting_step = -1;
    return;
  }
  uint32_t now = native_lockstep_clock();
  if (L.waiting_step != (int64_t)t) {
    L.waiting_step = t;
    L.waiting_since = now;
  } else if (now - L.waiting_since >= net_wait_limit_ms) {
    native_lockstep_lost(why_left);
  }
}

}  // namespace

uint32_t (*native_lockstep_clock)() = link_clock;
void (*native_lockstep_leave)(bool keep) = leave_process;

bool native_lockstep_type_listed(uint32_t type) {
  return (type >= 0x300 && type <= 0x303) || (type >= 0x400 && type <= 0x403) || (type >= 0x650 && type <= 0x652);
}

void native_lockstep_begin(bool guest, uint32_t seed) {
  FILE *fake = L.fake;
  memset(&L, 0, sizeof L);
  L.fake = fake;
  L.sent_through = L.have_through = net_start_step;
  L.delay = net_start_step;
  L.delivered_through = -1;
  L.waiting_step = -1;
  L.progress_printed = -1;
  L.ping_sent_ms = native_lockstep_clock();
  native_input.seed = seed;
  native_input.have_seed = true;
  native_input.net_guest = guest;
  native_input.event_player = -1;
  native_input.mode = input_mode_lockstep;
  fake_open();
}

void native_lockstep_epoch(bool guest) {
  KVT_chat_reset();
  if (L.fake) fclose(L.fake);
  L.fake = nullptr;
  net_debug_trace_start();
  native_lockstep_begin(guest, native_input.seed);  // opens KVT_NET_FAKE again
}

void native_lockstep_reset() {
  if (L.fake) fclose(L.fake);
  memset(&L, 0, sizeof L);
  native_lockstep_clock = link_clock;
  native_lockstep_leave = leave_process;
}

void native_lockstep_stop(uint8_t reason, uint32_t step) {
  if (L.lost) return;
  uint8_t message[6] = {'X', reason};
  put_u32(message + 2, step);
  send_bytes(message, 6);  // the session ends whether the other copy hears it or not
  if (reason == 1) {
    L.out_of_step = true;
    net_debug_write(step);
  }
  native_lockstep_lost(why_stopped[reason <= 2 ? reason : 0]);
}

void native_lockstep_lost(const char *why) {
  if (L.lost) return;
  L.lost = true;
  L.ended_why = why;
  KVT_native_rand_trace(nullptr, 0);
  fprintf(stderr, "native input: %s at step %u; stopping\n", why, game_tick_count);
  if (!L.out_of_step && current_app_mode == appmode_game) native_app.save_game();
  if (!L.in_place) native_lockstep_leave(!L.out_of_step);
}

void native_lockstep_leave_at_menu() {
  if (L.leaving == 1 && !L.lost && !L.in_place && current_app_mode == appmode_main_menu)
    native_lockstep_lost(L.leaving_why);
}

void native_lockstep_program_end() {
  if (L.leaving != 2 || L.lost || L.in_place) return;
  L.lost = true;
  L.ended_why = L.leaving_why;
  fprintf(stderr, "native input: %s at step %u; stopping\n", L.leaving_why, game_tick_count);
  net_session_keep(L.out_of_step ? 0 : 1);
  net_link_close(net_link_close_wait_ms);
}

int native_lockstep_poll(int (*real_poll)(SDL_Event *), SDL_Event *event) {
  uint32_t t = game_tick_count;
  native_lockstep_leave_at_menu();
  if (L.lost) {
    while (real_poll && real_poll(event))
      if (event->type == SDL_QUIT) return 1;
    return 0;
  }
  KVT_chat_frame();
  while (real_poll && real_poll(event)) {
    if (event->type == SDL_QUIT) {
      L.window_closing = true;
      return 1;
    }
    if (L.fake || KVT_chat_event(event)) continue;
    gather(event, t);
  }
  fake_file(t);
  if (!send_due(t)) return 0;
  uint32_t now = native_lockstep_clock();
  if (now - L.ping_sent_ms >= net_ping_every_ms) {
    L.ping_sent_ms = now;
    if (!send_kind_u32('P', now)) return 0;
  }
  native_views_one_view();
  receive(t);
  if (!L.lost && link_used_up(t)) native_lockstep_lost(why_left);
  if (L.lost) return 0;
  check_waiting(t);
  if (L.lost) return 0;
  if (t % 600 == 0 && L.delivered_through < (int64_t)t && L.progress_printed != (int64_t)t) {
    L.progress_printed = t;
    fprintf(stderr, "native input: step %u, events sent %u, received %u\n", t, L.gathered, L.received);
  }
  return deliver(t, event);
}

int KVT_input_net_send_chat(const char *text, int length) {
  if (length <= 0 || native_input.mode != input_mode_lockstep || L.lost) return 0;
  if (length > 255) length = 255;
  uint8_t message[2 + 255] = {'M', (uint8_t)length};
  memcpy(message + 2, text, (size_t)length);
  return net_link_send(reinterpret_cast<const char *>(message), 2 + length);
}

const char *KVT_input_net_ended() {
  const char *why = L.ended_why;
  L.ended_why = nullptr;
  return why;
}

bool KVT_input_net_out_of_step() { return L.out_of_step; }

bool KVT_input_tick_allowed() {
  if (native_input.mode != input_mode_lockstep) return true;
  return L.delivered_through >= (int64_t)game_tick_count;
}
