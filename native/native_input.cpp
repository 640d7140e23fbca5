// The input layer: mode choice, recording and replay of events and controller questions, the
// per-player input state the game reads while the layer is active, and the current client.
#include "native_input.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "native_local.h"
#include "native_lockstep.h"
#include "native_services.h"
#include "net_link.h"
#include "net_session.h"

// The one instance behind the whole layer; native_net_epoch clears the per-player arrays field by
// field, so a new per-player field needs its reset there too.
native_input_state native_input;

namespace {

// Assembles the value from single bytes, lowest first, so recordings and greetings read the same
// whatever the machine's byte order.
uint32_t read_u32(const uint8_t *p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void put_u32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

// A recording opens with 12 bytes, the 8-byte magic and then the seed. On failure the mode stays
// off, as native_input_decide set it, and the game runs on live input.
void choose_replay(const char *name) {
  FILE *file = fopen(name, "rb");
  uint8_t head[12];
  if (!file || fread(head, 1, sizeof head, file) != sizeof head || memcmp(head, record_magic, 8) != 0) {
    if (file) fclose(file);
    fprintf(stderr, "native input: cannot replay %s\n", name);
    return;
  }
  native_input.file = file;
  native_input.mode = input_mode_replay;
  native_input.seed = read_u32(head + 8);
  native_input.have_seed = true;
  // The layer holds one record read ahead, because poll_replay and query_replay must look at it
  // before deciding whether to consume it.
  native_input_read_next();
  fprintf(stderr, "native input: replaying %s (seed %u)\n", name, native_input.seed);
}

// Writes the magic only; the seed is not known yet and follows through write_seed_once.
void choose_record(const char *name) {
  FILE *file = fopen(name, "wb");
  if (!file || fwrite(record_magic, 1, 8, file) != 8) {
    if (file) fclose(file);
    fprintf(stderr, "native input: cannot write %s\n", name);
    return;
  }
  native_input.file = file;
  native_input.mode = input_mode_record;
  fprintf(stderr, "native input: recording to %s\n", name);
}

// Record mode: the seed goes right after the magic before anything else is written.
void write_seed_once(uint32_t seed) {
  // The first seed wins: a second write would land among the records and shift everything the
  // replay reads after it.
  if (native_input.have_seed) return;
  native_input.seed = seed;
  native_input.have_seed = true;
  uint8_t bytes[4];
  put_u32(bytes, seed);
  fwrite(bytes, 1, 4, native_input.file);
  fflush(native_input.file);
}

// Events and device questions share this fixed size: 4 bytes of tick, then the body. The reader
// tells them apart by the tick value record_question_tick.
void write_record(uint32_t tick, const void *body) {
  uint8_t record[record_size];
  put_u32(record, tick);
  memcpy(record + 4, body, record_event_size);
  fwrite(record, 1, record_size, native_input.file);
}

int poll_record(KVT_input_source real_poll, SDL_Event *event) {
  if (!real_poll || !real_poll(event)) return 0;
  // If the game has not asked for a seed by now, 0 is fixed as the seed, and KVT_input_seed
  // answers 0 from then on, matching what the file says.
  write_seed_once(0);
  if (native_input_event_recordable(event->type)) {
    write_record(game_tick_count, event);
    if (event->type == SDL_QUIT) fflush(native_input.file);
  }
  // Events that are not recordable still go through here and on to the game; they are only missing
  // from the file.
  native_input_apply(0, event);
  return 1;
}

int poll_replay(KVT_input_source real_poll, SDL_Event *event) {
  // The devices of this machine are not the source; only a quit still closes the window.
  while (real_poll && real_poll(event))
    if (event->type == SDL_QUIT) return 1;
  // A question at the front holds back the events behind it until the game asks it, which keeps
  // the recorded order of events and questions.
  if (!native_input.have_next || native_input.next_tick == record_question_tick) return 0;
  // An event recorded at tick 120 waits while the game is at 119 and is delivered once the count
  // reaches 120.
  if (native_input.next_tick > game_tick_count) return 0;
  // The record fills only record_event_size bytes, so the event is cleared first to leave no stale
  // data beyond them.
  memset(event, 0, sizeof *event);
  memcpy(event, native_input.next_event, record_event_size);
  native_input_apply(0, event);
  native_input.events_done++;
  native_input_read_next();
  return 1;
}

// The player whose state the queries read: the delivering player in lockstep, else client 0 or 1
// when current, else player 0.
int current_player() {
  if (native_input.mode != input_mode_lockstep) return 0;
  if (native_input.event_player == 0 || native_input.event_player == 1) return native_input.event_player;
  return native_app.current_client() == 1 ? 1 : 0;
}

// Answers from the record read ahead if it is a question of the same kind. On a mismatch the
// record is not consumed, so it still serves a later event poll or matching question.
int query_replay(int kind, const char **out_text) {
  const record_question *q = (const record_question *)native_input.next_event;
  const char *what = nullptr;
  if (!native_input.have_next)
    what = "ended";
  else if (native_input.next_tick != record_question_tick)
    what = "an input event";
  else if (q->kind != kind)
    what = "another question";
  if (what) {
    fprintf(stderr,
            "native input: the game asked controller question %d at tick %u where the recording has %s; answering "
            "0\n",
            kind, game_tick_count, what);
    if (out_text) *out_text = "";
    return 0;
  }
  // Four buffers are used in turn, so a returned name stays intact through the next three answered
  // questions.
  char *text = native_input.query_text[native_input.query_next];
  native_input.query_next = (native_input.query_next + 1) % 4;
  memcpy(text, q->text, record_text_size);
  text[record_text_size - 1] = 0;  // a file's text is terminated whatever it holds
  // Taken before reading on, because q points into next_event, which native_input_read_next
  // overwrites.
  int answer = q->answer;
  native_input_read_next();
  if (out_text) *out_text = text;
  return answer;
}

// ---- links -------------------------------------------------------------------------------------

// A copy started by the session restart: the link is the inherited descriptor, the seed and the
// role are handed over, and the epoch at the first main-menu entry starts the lockstep. The
// variable is outside input: only an open stream socket above the standard streams is taken.
void choose_inherited(const char *text) {
  char *end = nullptr;
  long fd = strtol(text, &end, 10);
  int type = 0;
  socklen_t length = sizeof type;
  // The end checks refuse an empty text and trailing characters such as "7x"; the descriptor
  // checks then run from cheap to costly, and getsockopt also fails for anything that is not a
  // socket.
  if (end == text || *end != 0 || fd <= 2 || fd > 65535 || fcntl((int)fd, F_GETFD) == -1 ||
      getsockopt((int)fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_STREAM) {
    fprintf(stderr, "native input: KVT_NET_FD=%s names no open stream socket above 2; this copy plays alone\n", text);
    return;
  }
  net_link_adopt((int)fd);
  const char *seed = getenv("KVT_NET_SEED");
  native_input.seed = seed ? (uint32_t)strtoul(seed, nullptr, 10) : 1u;
  native_input.have_seed = true;
  const char *role = getenv("KVT_NET_ROLE");
  native_input.net_guest = role && strcmp(role, "join") == 0;
  // Only marks the epoch as pending. The mode stays off until native_net_epoch switches it to
  // lockstep.
  native_session_inherited(native_input.net_guest, native_input.seed);
}

// Waits at most seconds in all for count bytes from the link; true when they came.
bool receive_within(uint8_t *bytes, int count, int seconds) {
  uint32_t start = native_lockstep_clock();
  int got = 0;
  while (got < count) {
    // The time spent is measured from the start rather than per wait, so bytes trickling in cannot
    // extend the limit. With 30 seconds and 12000 ms spent, the next poll waits at most 18000 ms.
    // The unsigned difference also survives a wrap of the clock.
    uint32_t spent = native_lockstep_clock() - start;
    if (spent >= (uint32_t)seconds * 1000u) return false;
    pollfd p = {net_link_fd(), POLLIN, 0};
    int ready = poll(&p, 1, (int)((uint32_t)seconds * 1000u - spent));
    if (ready < 0 && errno != EINTR) return false;
    // A timeout or an interrupted wait goes round again, and the check at the top of the loop
    // decides whether time is left.
    if (ready <= 0) continue;
    int n = net_link_receive(bytes + got, count - got, 0);
    if (n < 0) return false;
    got += n;
  }
  return true;
}

// Adopting -1 after the close keeps the link code from using a descriptor number that the system
// may hand out again.
void drop_link() {
  if (net_link_fd() >= 0) close(net_link_fd());
  net_link_adopt(-1);
}

// A direct link set up from the environment: no lobby, no exchange, no epoch; both copies run from
// their own state with the host's seed.
void choose_direct(const char *host, const char *join) {
  uint32_t seed = 0;
  bool guest = false;
  if (host) {
    if (!net_link_host(atoi(host))) return;
    const char *wanted = getenv("KVT_SEED");
    seed = wanted ? (uint32_t)strtol(wanted, nullptr, 10) : (uint32_t)time(nullptr);
    // The greeting is five bytes, 'H' and the seed lowest byte first; the joining branch below
    // reads exactly this form.
    uint8_t hello[5] = {'H'};
    put_u32(hello + 1, seed);
    if (net_link_send(reinterpret_cast<const char *>(hello), 5) != 1) {
      drop_link();
      return;
    }
  } else {
    char name[128];
    const char *colon = strchr(join, ':');
    // "box:4000" gives the name "box" and port 4000, while "box" alone takes port 27960. Names are
    // cut to 127 characters to leave room for the terminator.
    size_t length = colon ? (size_t)(colon - join) : strlen(join);
    snprintf(name, sizeof name, "%.*s", (int)(length < 127 ? length : 127), join);
    int port = colon ? atoi(colon + 1) : 27960;
    if (!net_link_join(name, port, 30)) return;
    uint8_t hello[5];
    // The host's greeting comes within the joiner's 30 seconds, or the joiner plays alone.
    if (!receive_within(hello, 5, 30) || hello[0] != 'H') {
      drop_link();
      return;
    }
    seed = read_u32(hello + 1);
    guest = true;
  }
  native_lockstep_begin(guest, seed);
  fprintf(stderr, "native input: connected as %s (seed %u)\n",
          guest ? "player 2, the joining copy" : "player 1, the hosting copy", seed);
}

}  // namespace

// SDL numbers dropped-file events from 0x1000 and user events from 0x8000. These, like
// SDL_SYSWMEVENT, can carry pointers, which mean nothing when read back in another run.
bool native_input_event_recordable(uint32_t type) { return type <= 0xFFF && type != SDL_SYSWMEVENT; }

void native_input_decide() {
  if (native_input.mode != input_mode_undecided) return;
  // Set before any choice is tried, so a choice that fails leaves the layer off and later calls
  // return at the check above instead of trying again.
  native_input.mode = input_mode_off;
  native_input.event_player = -1;
  // The order of these tests is the precedence: replay, inherited link, direct link, recording. A
  // failed choice does not fall through to the next one.
  if (const char *replay = getenv("KVT_REPLAY")) {
    choose_replay(replay);
    return;
  }
  if (const char *fd = getenv("KVT_NET_FD")) {
    choose_inherited(fd);
    return;
  }
  const char *host = getenv("KVT_NET_HOST"), *join = getenv("KVT_NET_JOIN");
  if (host || join) {
    choose_direct(host, join);
    return;
  }
  if (const char *record = getenv("KVT_RECORD")) choose_record(record);
}

void native_input_read_next() {
  // Cleared first, so every early return leaves no record pending, which KVT_input_replay_finished
  // takes as the end.
  native_input.have_next = false;
  uint8_t record[record_size];
  for (;;) {
    // Either part missing (a recording cut short) ends the replay at the last complete record.
    if (!native_input.file || fread(record, 1, record_size, native_input.file) != (size_t)record_size) {
      fprintf(stderr, "native input: end of the recording after %u events, at tick %u\n", native_input.events_done,
              game_tick_count);
      return;
    }
    // Unwanted event records are skipped by looping; question records pass on their tick alone,
    // since their body starts with a kind and not an event type.
    uint32_t tick = read_u32(record);
    // Events follow the recorder's own rule: a type it would not write never enters the game.
    if (tick == record_question_tick || native_input_event_recordable(read_u32(record + 4))) break;
  }
  native_input.next_tick = read_u32(record);
  memcpy(native_input.next_event, record + 4, record_event_size);
  native_input.have_next = true;
}

// Folds one event into a player's state; recording and replay both pass player 0.
void native_input_apply(int player, const SDL_Event *event) {
  if (player < 0 || player >= input_players) return;
  switch (event->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int32_t code = native_event_scancode(event);
      // Scancodes outside the table are ignored, so the index stays within the player's row.
      if (code >= 0 && code < input_keys) native_input.all_keys[player][code] = event->type == SDL_KEYDOWN;
      break;
    }
    case SDL_CONTROLLERAXISMOTION:
      if (event->caxis.axis < input_pad_axes) native_input.all_pad_axis[player][event->caxis.axis] = event->caxis.value;
      break;
    case SDL_MOUSEMOTION:
      // A motion event carries the full button mask, so it replaces the stored bits, where a press
      // or release changes just one.
      native_input.all_mouse_buttons[player] = event->motion.state;
      native_input.all_mouse_x[player] = event->motion.x;
      native_input.all_mouse_y[player] = event->motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      unsigned button = event->button.button;
      // Button 3 gives 1 << 2, which is 4. Button 0 or one above 32 gives no bit, avoiding an
      // invalid shift, but the position is still updated.
      uint32_t bit = button >= 1 && button <= 32 ? 1u << (button - 1) : 0;
      if (event->type == SDL_MOUSEBUTTONDOWN)
        native_input.all_mouse_buttons[player] |= bit;
      else
        native_input.all_mouse_buttons[player] &= ~bit;
      native_input.all_mouse_x[player] = event->button.x;
      native_input.all_mouse_y[player] = event->button.y;
      break;
    }
    default:
      break;
  }
}

void native_input_reset() {
  // The file must be closed before the state is replaced below, or its handle would be lost.
  if (native_input.file) fclose(native_input.file);
  native_lockstep_reset();
  native_input = native_input_state{};
  native_views_reset();
}

bool KVT_input_active() {
  native_input_decide();
  return native_input.mode != input_mode_off;
}

uint32_t KVT_input_seed(uint32_t wanted) {
  native_input_decide();
  if (native_input.mode == input_mode_off) return wanted;
  // The seed the game wanted is stored on the first call only; later calls get that stored seed
  // back whatever they ask for.
  if (native_input.mode == input_mode_record) write_seed_once(wanted);
  return native_input.seed;
}

int KVT_input_poll(KVT_input_source source, SDL_Event *event) {
  native_input_decide();
  // Forgets who delivered the previous event, so the per-player queries do not keep answering for
  // that player once the event has been handled.
  native_input.event_player = -1;
  switch (native_input.mode) {
    case input_mode_record:
      return poll_record(source, event);
    case input_mode_replay:
      return poll_replay(source, event);
    case input_mode_lockstep:
      return native_lockstep_poll(source, event);
    default:
      return source ? source(event) : 0;
  }
}

bool KVT_input_replaying() {
  native_input_decide();
  return native_input.mode == input_mode_replay || native_input.mode == input_mode_lockstep;
}

// Does not trigger the mode choice: before a mode is chosen it answers false.
bool KVT_input_replay_finished() { return native_input.mode == input_mode_replay && !native_input.have_next; }

bool KVT_input_net_session() {
  native_input_decide();
  return native_input.mode == input_mode_lockstep;
}

bool KVT_input_net_guest() {
  native_input_decide();
  return native_input.mode == input_mode_lockstep && native_input.net_guest;
}

// Returns the live array, not a copy, so its contents change as further events are applied for
// that player.
const uint8_t *KVT_input_keys() { return native_input.all_keys[current_player()]; }

uint32_t KVT_input_mouse(int *x, int *y) {
  int player = current_player();
  if (x) *x = native_input.all_mouse_x[player];
  if (y) *y = native_input.all_mouse_y[player];
  return native_input.all_mouse_buttons[player];
}

int16_t KVT_input_pad_axis(int axis) {
  if (axis < 0 || axis >= input_pad_axes) return 0;
  return native_input.all_pad_axis[current_player()][axis];
}

int KVT_input_query(int kind, int real_value, const char *real_text, const char **out_text) {
  native_input_decide();
  // Set up front so that off and record mode hand back the real name, with an empty text in place
  // of null; the other modes overwrite it.
  if (out_text) *out_text = real_text ? real_text : "";
  switch (native_input.mode) {
    case input_mode_lockstep:
      if (out_text) *out_text = "Network player";
      // Fixed answers hide this machine's real devices from the game: kinds 1 to 3 give 1, and the
      // other kinds give 0.
      return kind >= 1 && kind <= 3 ? 1 : 0;
    case input_mode_replay:
      return query_replay(kind, out_text);
    case input_mode_record: {
      write_seed_once(0);
      record_question q = {};
      q.kind = kind;
      q.answer = real_value;
      // Copies at most one byte less than the field; with q zeroed above, the text stays
      // terminated.
      if (real_text) strncpy(q.text, real_text, record_text_size - 1);
      write_record(record_question_tick, &q);
      return real_value;
    }
    default:
      return real_value;
  }
}

client_data *KVT_input_select_client() {
  // Between events event_player is -1, so this returns null and leaves the current client as it
  // is.
  if (native_input.mode != input_mode_lockstep || native_input.event_player < 0 ||
      native_input.event_player >= input_players)
    return nullptr;
  return native_app.select_client(native_input.event_player, native_input.event_is_pad ? 2 : 1);
}
