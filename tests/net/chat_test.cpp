// The chat of a session against a peer the test plays over a socket pair: typing a line into this
// copy's log, sending it, the gap between lines, the bounds, what reaches the game while typing,
// and the other copy's lines (filtered, bounded and limited in rate).
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mod_chat.h"
#include "native_input.h"
#include "native_lockstep.h"
#include "net_fixture.h"
#include "net_link.h"
#include "ui/g_ui_messages.h"

namespace {

// The only time the session and the chat see in these tests. It moves when a test changes it, so
// gaps such as 499 against 500 ms are exact and nothing has to wait.
uint32_t fake_now;
uint32_t fake_clock() { return fake_now; }
// Installed as the session's leave callback; it does nothing, so a session that ends cannot pull
// the test out of its current state.
void stay(bool) {}

// SDL gives keys without a character a code made of the scancode and bit 30, so keypad Enter is
// 0x58 with 0x40000000 set.
constexpr int32_t key_return = 13, key_keypad_enter = 0x40000058, key_escape = 27, key_backspace = 8;

SDL_Event key(uint32_t type, int32_t sym, bool repeat = false) {
  // Zeroed first because the event is a union that is also written raw to a fake-input file, where
  // unset bytes would be arbitrary.
  SDL_Event e = {};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
SDL_Event down(int32_t sym) { return key(SDL_KEYDOWN, sym); }
SDL_Event text(const std::string &typed) {
  SDL_Event e = {};
  e.type = SDL_TEXTINPUT;
  memcpy(e.text.text, typed.data(), typed.size() < 32 ? typed.size() : 32);  // a full 32 bytes has no terminator
  return e;
}

// Keeps the low byte of each character, which is exact for ASCII; the expected lines hold nothing
// else.
std::string narrow(const safestring &s) {
  std::string out;
  for (int i = 0; i < s.length; i++) out += (char)s.text[i];
  return out;
}
// The lines of one player's log in buffer order, oldest first. Log 0 is the host's and log 1 the
// joiner's.
std::vector<std::string> log_of(int client) {
  std::vector<std::string> lines;
  for (int i = 0; i < messages[client].num_messages; i++)
    lines.push_back(narrow(messages[client].message_buffer[i].text));
  return lines;
}

// A test calls start to get one end of a fresh session, feeds events or bytes in, and reads what
// was sent from the peer socket. start and TearDown may be repeated inside one test to run a
// second session.
struct Chat : testing::Test {
  int peer = -1;
  // Bytes read from the peer socket that do not yet form a whole message. They wait here for the
  // next call of sent.
  std::string unread;

  void start(bool guest, const char *name = "A", const std::string &fake = "") {
    fresh_layer({});
    // Values left in the environment would change the session, so they are cleared before the one
    // a test asks for is set.
    for (const char *v : {"KVT_NET_FAKE", "KVT_NET_INPUT", "KVT_NET_DEBUG"}) unsetenv(v);
    if (!fake.empty()) setenv("KVT_NET_FAKE", fake.c_str(), 1);
    unread.clear();
    setenv("KVT_PLAYER", name, 1);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // One end now belongs to the link under test; the other stays with the test, which plays the
    // second copy by hand.
    net_link_adopt(pair[0]);
    peer = pair[1];
    // Reading an empty socket must return at once, since sent reads until nothing is left and
    // would otherwise hang.
    fcntl(peer, F_SETFL, O_NONBLOCK);
    // Far more than 500 above zero, so the first line of a test is not held back by the gap
    // between lines.
    fake_now = 100000;
    // The clocks and the leave callback are in place before the session begins, so nothing in it
    // runs on real time.
    native_lockstep_clock = fake_clock;
    native_lockstep_leave = stay;
    mod_chat_clock = fake_clock;
    native_lockstep_begin(guest, 5);
    KVT_chat_reset();
    ui_messages_reset();
    current_app_mode = appmode_game;
    game_tick_count = 0;
  }
  void TearDown() override {
    // The checks for -1 let this run twice: some tests call it between two sessions, and the
    // framework calls it again at the end.
    if (net_link_fd() >= 0) close(net_link_fd());
    net_link_adopt(-1);
    if (peer >= 0) close(peer);
    peer = -1;
    unsetenv("KVT_PLAYER");
    unsetenv("KVT_NET_FAKE");
    KVT_chat_reset();
    ui_messages_reset();
    mod_chat_clock = net_link_ms;
    fresh_layer({});
    current_app_mode = appmode_main_menu;
    game_tick_count = 0;
  }
  // The messages of kind this copy sent since the last call (the bytes after the kind).
  std::vector<std::string> sent(char kind) {
    char buffer[65536];
    // Ends when the socket has nothing more, where read gives -1, or when the other end is closed,
    // where it gives 0.
    for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;) unread.append(buffer, (size_t)n);
    std::vector<std::string> out;
    while (!unread.empty()) {
      size_t size = 0;
      char k = unread[0];
      // An input message is the kind, a 4-byte step, a 4-byte count and 56 bytes per event. Two
      // events make 9 + 112 = 121 bytes.
      if (k == 'T') {
        uint32_t count;
        if (unread.size() < 9) break;
        memcpy(&count, unread.data() + 5, 4);
        size = 9 + 56 * (size_t)count;
      } else if (k == 'C') {
        size = 9;
      } else if (k == 'P' || k == 'Q') {
        size = 5;
      } else if (k == 'X') {
        size = 6;
      } else if (k == 'M') {
        // A chat message is the kind, one length byte and the text, so "A: hi" takes 2 + 5 = 7
        // bytes. SIZE_MAX means that the length byte itself has not arrived.
        size = unread.size() >= 2 ? 2 + (uint8_t)unread[1] : SIZE_MAX;
      } else {
        // Without a known size the start of the next message cannot be found, so everything unread
        // is thrown away.
        ADD_FAILURE() << "unknown kind " << (int)k;
        unread.clear();
        break;
      }
      // An incomplete message stays in unread and is completed by a later read.
      if (size == SIZE_MAX || unread.size() < size) break;
      if (k == kind) out.push_back(unread.substr(1, size - 1));
      // Messages of every kind are removed, and those of other kinds are not kept. Two calls in a
      // row for different kinds therefore do not both see the same traffic.
      unread.erase(0, size);
    }
    return out;
  }
  std::vector<std::string> chats() {
    std::vector<std::string> lines;
    // sent has already taken off the kind, so the first byte left is the length.
    for (const std::string &m : sent('M')) lines.push_back(m.substr(1));
    return lines;
  }
  // The event types of this copy's input messages (the game's input from this copy's devices).
  std::vector<uint32_t> filed() {
    std::vector<uint32_t> types;
    for (const std::string &m : sent('T')) {
      uint32_t count;
      // Offsets are one lower than in the raw message because the kind is gone: step at 0, count
      // at 4, events from 8. Each event starts with its type.
      memcpy(&count, m.data() + 4, 4);
      for (uint32_t i = 0; i < count; i++) {
        uint32_t type;
        memcpy(&type, m.data() + 8 + 56 * i, 4);
        types.push_back(type);
      }
    }
    return types;
  }
  // Opens the line with Return and leaves it open with the text shown but not sent. It must not be
  // called while a line is open, since that Return would send or end it.
  void type_line(const std::string &typed) {
    EXPECT_EQ(press(key_return), 1);
    KVT_chat_frame();
    const SDL_Event t = text(typed);
    EXPECT_EQ(KVT_chat_event(&t), 1);
    KVT_chat_frame();
  }
  // Returns 1 when the chat takes the key for itself and 0 when it leaves it to the game.
  int press(int32_t sym) {
    SDL_Event e = down(sym);
    return KVT_chat_event(&e);
  }
};

void write_fake(const std::string &path, const std::vector<std::pair<uint32_t, SDL_Event>> &records) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  // The header is 8 bytes of text and 4 zero bytes. The length is given as 12 because the zeros
  // would end a plain C string.
  fwrite("KVTREC1\n\0\0\0\0", 1, 12, f);
  for (const auto &r : records) {
    // Each record is the step at which the event is due, followed by the raw SDL event.
    fwrite(&r.first, 4, 1, f);
    fwrite(&r.second, sizeof r.second, 1, f);
  }
  fclose(f);
}

TEST_F(Chat, ReturnHiReturnOnTheHostShowsTheLineInYellowAndTheJoinerPrintsIt) {
  // The host's keys come from a fake-input file, as a scripted copy's do.
  std::string fake = temp_name("chat_fake");
  write_fake(fake, {{4, down(key_return)}, {5, text("hi")}, {7, down(key_return)}});
  start(false, "A", fake);
  std::vector<std::string> typing_lines;
  for (uint32_t t = 0; t < 8; t++) {
    game_tick_count = t;
    SDL_Event e;
    // Polls until nothing is left for this step. The device poll is null, so the fake file is the
    // only source of keys.
    while (KVT_input_poll(nullptr, &e)) {
    }
    std::vector<std::string> lines = log_of(0);
    // Only the newest line is noted after each step, enough to catch the typing line while it is
    // at the bottom of the log.
    if (!lines.empty()) typing_lines.push_back(lines.back());
  }
  unlink(fake.c_str());
  EXPECT_EQ(chats(), std::vector<std::string>{"A: hi"});
  EXPECT_TRUE(filed().empty()) << "the keys typed into the line never reach the game";
  // The typing line shows the text with a cursor while typing; it is replaced by the sent line.
  EXPECT_NE(std::find(typing_lines.begin(), typing_lines.end(), "> hi_"), typing_lines.end());
  ASSERT_EQ(messages[0].num_messages, 2);
  EXPECT_EQ(narrow(messages[0].message_buffer[0].text), " ");  // the typing line, dropped at the next update
  EXPECT_EQ(messages[0].message_buffer[0].timer, 1);
  const message_line_data &line = messages[0].message_buffer[1];
  EXPECT_EQ(narrow(line.text), "A: hi");
  EXPECT_EQ(line.message_colour, 0xFFFFFF00u);
  EXPECT_EQ(line.timer, 600);
  EXPECT_EQ(line.message_size, 2.0f);
  EXPECT_EQ(line.message_string_id, -1);
  EXPECT_EQ(line.message_type, 0);
  EXPECT_EQ(messages[1].num_messages, 0);
  // Ends the host's session so that the same test can go on as the joiner.
  TearDown();

  start(true, "B");
  // The length and the text are separate literals because a hex escape takes every hex digit after
  // it, and "\x05A" would be read as one character.
  const std::string wire = std::string("M\x05", 2) + "A: hi";
  ASSERT_EQ(write(peer, wire.data(), wire.size()), (ssize_t)wire.size());
  game_tick_count = 1;
  testing::internal::CaptureStderr();
  SDL_Event e;
  KVT_input_poll(nullptr, &e);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "chat: A: hi\n");
  EXPECT_EQ(log_of(1), std::vector<std::string>{"A: hi"});
  EXPECT_EQ(messages[1].message_buffer[0].message_colour, 0xFFFFFF00u);
  EXPECT_EQ(messages[0].num_messages, 0);
}

TEST_F(Chat, ALineWithinHalfASecondOfTheLastIsHeldUntilReturnComesLater) {
  start(false);
  type_line("one");
  EXPECT_EQ(press(key_return), 1);
  EXPECT_EQ(chats(), std::vector<std::string>{"A: one"});
  // All later times count from this moment. Typing the next line is allowed at once; only sending
  // it has to wait.
  const uint32_t sent_at = fake_now;
  // Return a keypad Enter alike; held at 300 and 499 ms, sent at 500.
  type_line("two");
  fake_now = sent_at + 300;
  EXPECT_EQ(press(key_keypad_enter), 1);
  fake_now = sent_at + 499;
  EXPECT_EQ(press(key_return), 1);
  EXPECT_TRUE(chats().empty());
  KVT_chat_frame();
  EXPECT_EQ(log_of(0).back(), "> two_") << "typing goes on";
  fake_now = sent_at + 500;
  EXPECT_EQ(press(key_return), 1);
  EXPECT_EQ(chats(), std::vector<std::string>{"A: two"});
  EXPECT_EQ(log_of(0).back(), "A: two");
}

TEST_F(Chat, TypedAndSentLinesAreBoundedAndKeepPrintableAsciiOnly) {
  // A name of 40 characters (with a control character and an accented letter): the player's name
  // is cut to 32 bytes without the control character, and the chat keeps its ASCII letters.
  start(false,
        "Zo\xC3\xAB\x1b"
        "bcdefghijklmnopqrstuvwxyz0123456789ABCDE");
  // Both bytes of the accented letter and the tab are dropped, while the spaces and the
  // exclamation mark stay.
  type_line("caf\xC3\xA9 au lait\t!");
  KVT_chat_frame();
  EXPECT_EQ(log_of(0).back(), "> caf au lait!_");
  EXPECT_EQ(press(key_backspace), 1);
  KVT_chat_frame();
  EXPECT_EQ(log_of(0).back(), "> caf au lait_");
  EXPECT_EQ(press(key_escape), 1);  // discarded
  EXPECT_TRUE(chats().empty());
  // 61 characters typed in two pieces: the 61st is ignored.
  type_line(std::string(32, 'x'));
  // 32 characters are in already, so the 28 y's fill the line to 60 and the z is the one too many.
  const SDL_Event rest = text(std::string(28, 'y') + "z");
  EXPECT_EQ(KVT_chat_event(&rest), 1);
  KVT_chat_frame();
  const std::string typed = std::string(32, 'x') + std::string(28, 'y');
  EXPECT_EQ(log_of(0).back(), "> " + typed + "_");
  EXPECT_EQ(press(key_return), 1);
  // Without the control character, the cut at 32 bytes keeps "Zo", the two bytes of the accented
  // letter and 28 more, up to the digit 2. Dropping the two non-ASCII bytes leaves 30 characters.
  const std::string name = "Zobcdefghijklmnopqrstuvwxyz012";
  std::vector<std::string> lines = chats();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], name + ": " + typed);
  EXPECT_LE(lines[0].size(), (size_t)mod_chat_sent_max);
  EXPECT_EQ(log_of(0).back(), lines[0]);
  // Return on an empty line ends the typing without sending.
  fake_now += 1000;
  // The first Return opens an empty line and the second closes it.
  EXPECT_EQ(press(key_return), 1);
  EXPECT_EQ(press(key_return), 1);
  EXPECT_TRUE(chats().empty());
  SDL_Event x = down('x');
  EXPECT_EQ(KVT_chat_event(&x), 0) << "typing stopped";
}

TEST_F(Chat, WhileTypingKeyReleasesAndTheMouseReachTheGameAndKeyPressesDoNot) {
  start(false);
  // Each pass offers the events of one step; the game's input from this copy goes out in its
  // input messages.
  SDL_Event motion = typed_event(SDL_MOUSEMOTION);
  // Of the eight events four reach the game: the w press before typing, the repeated Return, the w
  // release and the mouse motion. The Return that opens the line, both w presses made while typing
  // and the text stay with the chat.
  fake_device::events = {{0, down('w')},           {1, key(SDL_KEYDOWN, key_return, true)},  // a repeat starts nothing
                         {2, down(key_return)},    {3, down('w')},
                         {3, key(SDL_KEYUP, 'w')}, {3, motion},
                         {4, text("w")},           {4, key(SDL_KEYDOWN, 'w', true)}};
  fake_device::next = 0;
  for (uint32_t t = 0; t < 6; t++) {
    game_tick_count = t;
    SDL_Event e;
    while (KVT_input_poll(fake_device::poll, &e)) {
    }
    if (t >= net_start_step) {
      // From net_start_step on, the session needs the peer's input for each step, so the test
      // answers with an input message that has a count of 0.
      const std::string empty = "T" + std::string(reinterpret_cast<const char *>(&t), 4) + std::string(4, '\0');
      ASSERT_EQ(write(peer, empty.data(), empty.size()), (ssize_t)empty.size());
    }
  }
  EXPECT_EQ(filed(), (std::vector<uint32_t>{SDL_KEYDOWN, SDL_KEYDOWN, SDL_KEYUP, SDL_MOUSEMOTION}));
  KVT_chat_frame();
  EXPECT_EQ(log_of(0).back(), "> w_");
}

TEST_F(Chat, LeavingTheGameModeWhileTypingRemovesTheTypingLine) {
  struct {
    const char *what;
    bool by_event;
  } cases[] = {{"the next pass", false}, {"the next event", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    start(false);
    type_line("ab");
    ASSERT_EQ(log_of(0), std::vector<std::string>{"> ab_"});
    current_app_mode = appmode_main_menu;
    if (c.by_event) {
      SDL_Event e = down('q');
      // The key that reveals the change of mode is not swallowed; it goes on to whatever runs now.
      EXPECT_EQ(KVT_chat_event(&e), 0);
    } else {
      KVT_chat_frame();
    }
    EXPECT_EQ(log_of(0), std::vector<std::string>{" "});
    EXPECT_EQ(messages[0].message_buffer[0].timer, 1);
    current_app_mode = appmode_game;
    // Coming back to the game does not resume the old line, so text is refused until Return opens
    // a new one.
    SDL_Event t = text("c");
    EXPECT_EQ(KVT_chat_event(&t), 0) << "typing stopped";
    KVT_chat_frame();
    EXPECT_EQ(log_of(0), std::vector<std::string>{" "});
    TearDown();
  }
}

TEST_F(Chat, TheLogKeepsTheLastEightLinesAndTheTypingLineTakesTheOldestsPlace) {
  start(true, "B");
  testing::internal::CaptureStderr();
  for (int i = 1; i <= 9; i++) {
    // Half a second between lines keeps all nine under the rate limit, so the missing first line
    // is due to the log's size alone.
    fake_now += 500;
    const std::string line = "A: line " + std::to_string(i);
    KVT_chat_received(line.data(), (int)line.size());
  }
  testing::internal::GetCapturedStderr();
  std::vector<std::string> expected;
  for (int i = 2; i <= 9; i++) expected.push_back("A: line " + std::to_string(i));
  EXPECT_EQ(log_of(1), expected);
  type_line("x");
  expected.erase(expected.begin());
  expected.push_back("> x_");
  EXPECT_EQ(log_of(1), expected);
  EXPECT_EQ(messages[0].num_messages, 0);
}

TEST_F(Chat, ReceivedLinesLoseControlCharactersAndAreCutTo120) {
  start(true, "B");
  // Only the escape byte is removed, so the rest of its sequence remains as harmless text: "[2J"
  // is still in the result. The delete character, the two bytes above ASCII, the line ends and the
  // tab go too.
  const std::string hostile = "E\x1b[2J\x7f\xC2\x85vil\r\n: hi\tthere";
  testing::internal::CaptureStderr();
  KVT_chat_received(hostile.data(), (int)hostile.size());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "chat: E[2Jvil: hithere\n");
  fake_now += 500;
  // 255 is the longest text that the single length byte of a chat message can announce.
  const std::string longest(255, 'w');
  testing::internal::CaptureStderr();
  KVT_chat_received(longest.data(), (int)longest.size());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "chat: " + std::string(120, 'w') + "\n");
  // Nothing printable left: dropped silently.
  fake_now += 500;
  testing::internal::CaptureStderr();
  // Unprintable bytes, an empty line and a null pointer with a length of 3 must all leave no
  // output and no log entry.
  KVT_chat_received("\x01\x02\x1b\n\xff", 5);
  KVT_chat_received("", 0);
  KVT_chat_received(nullptr, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(log_of(1), (std::vector<std::string>{"E[2Jvil: hithere", std::string(120, 'w')}));
}

TEST_F(Chat, AFloodOfReceivedLinesIsDroppedNotPrinted) {
  start(true, "B");
  testing::internal::CaptureStderr();
  // The clock stands still, so the thousand lines arrive in the same millisecond and no allowance
  // is regained between them.
  for (int i = 1; i <= 1000; i++) {
    const std::string line = "spam " + std::to_string(i);
    KVT_chat_received(line.data(), (int)line.size());
  }
  std::string said = testing::internal::GetCapturedStderr();
  // A burst of eight passes (a full log); the rest is dropped with one notice.
  std::string expected;
  for (int i = 1; i <= 8; i++) expected += "chat: spam " + std::to_string(i) + "\n";
  expected += "chat: the other copy sends lines too fast; dropping them\n";
  EXPECT_EQ(said, expected);
  EXPECT_EQ(log_of(1).back(), "spam 8");
  // Half a second later one line passes again; a steady two a second all pass.
  testing::internal::CaptureStderr();
  for (int i = 0; i < 20; i++) {
    // Each half second earns back one line, so this pace never runs out. Exactly 20 output lines
    // also means that the notice about dropped lines does not come again.
    fake_now += 500;
    const std::string line = "steady " + std::to_string(i);
    KVT_chat_received(line.data(), (int)line.size());
  }
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 20) << said;
  EXPECT_EQ(log_of(1).back(), "steady 19");
}

// The chat calls every entry of the root's table without a check.
TEST(ChatServices, TheRootSetsEveryEntryOfTheChatTable) {
  const void *const entries[] = {
      (const void *)mod_chat_game.game_mode, (const void *)mod_chat_game.player_name,
      (const void *)mod_chat_game.log_lines, (const void *)mod_chat_game.log_text,
      (const void *)mod_chat_game.log_set,   (const void *)mod_chat_game.log_add,
  };
  // Every entry is a pointer, so the two sizes agree only when the counts do; a new entry in the
  // table stops the build until it is listed here.
  static_assert(sizeof entries == sizeof(mod_chat_services), "an entry of the table is missing from this list");
  for (const void *entry : entries) EXPECT_NE(entry, nullptr);
}

}  // namespace
