// The lockstep exchange against a peer the test plays byte by byte over a socket pair: the wire,
// the input delay, the order of delivery, and a peer that sends what it never should.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gfx/vro_view.h"
#include "lockstep_wire.h"
#include "native_input.h"
#include "native_lockstep.h"
#include "net_fixture.h"
#include "net_hash.h"
#include "support/lockstep_pair.h"

namespace {

uint32_t fake_now;
uint32_t fake_clock() { return fake_now; }
int leaves;
bool left_keep;
void fake_leave(bool keep) {
  leaves++;
  left_keep = keep;
}

std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); }
std::string event_bytes(const SDL_Event &e) { return std::string(reinterpret_cast<const char *>(&e), sizeof e); }
std::string input(uint32_t step, const std::vector<SDL_Event> &events) {
  std::string m = "T" + u32(step) + u32((uint32_t)events.size());
  for (const SDL_Event &e : events) m += event_bytes(e);
  return m;
}
std::string empty_inputs(uint32_t from, uint32_t to) {
  std::string m;
  for (uint32_t s = from; s < to; s++) m += input(s, {});
  return m;
}

struct message {
  char kind;
  std::string bytes;
};

struct Lockstep : testing::Test {
  int peer = -1;
  std::string unread;  // bytes from this copy not yet split into messages

  void start(bool guest) {
    fresh_layer({});
    unsetenv("KVT_NET_FAKE");
    unsetenv("KVT_NET_INPUT");
    unsetenv("KVT_NET_DEBUG");
    fake_now = 0;
    leaves = 0;
    peer = lockstep_pair_begin(guest, fake_clock, fake_leave);
    ASSERT_GE(peer, 0);
    fake_device::events.clear();
    fake_device::next = 0;
  }
  void TearDown() override {
    lockstep_pair_end(peer);
    fresh_layer({});
    game_tick_count = 0;
  }
  void send(const std::string &bytes) { ASSERT_EQ(write(peer, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  // What this copy sent since the last call, as messages (an incomplete tail stays).
  std::vector<message> sent() {
    char buffer[65536];
    for (ssize_t n; (n = read(peer, buffer, sizeof buffer)) > 0;) unread.append(buffer, (size_t)n);
    std::vector<message> out;
    for (;;) {
      if (unread.empty()) break;
      const size_t size = wire_message_size(unread);
      if (size == 0) {
        ADD_FAILURE() << "unknown kind " << (int)unread[0];
        unread.clear();
        return out;
      }
      if (size == SIZE_MAX || unread.size() < size) break;
      out.push_back({unread[0], unread.substr(0, size)});
      unread.erase(0, size);
    }
    return out;
  }
  std::vector<message> sent_of(char kind) {
    std::vector<message> out;
    for (const message &m : sent())
      if (m.kind == kind) out.push_back(m);
    return out;
  }
  // Polls at step t until nothing is due; the delivered events and their players.
  std::vector<std::pair<uint32_t, int>> poll_step(uint32_t t, KVT_input_source device = nullptr) {
    game_tick_count = t;
    std::vector<std::pair<uint32_t, int>> got;
    SDL_Event e;
    for (int i = 0; i < 1000 && KVT_input_poll(device, &e); i++) got.push_back({e.type, native_input.event_player});
    return got;
  }
  // Steps 0..to-1 with the peer's empty input for each step as it is due.
  void run_idle(uint32_t to) {
    for (uint32_t t = 0; t < to; t++) {
      if (t >= net_start_step) send(input(t, {}));
      poll_step(t);
      ASSERT_TRUE(KVT_input_tick_allowed()) << t;
    }
  }
  void expect_stop(uint8_t reason, uint32_t step) {
    std::vector<message> x = sent_of('X');
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ((uint8_t)x[0].bytes[1], reason);
    EXPECT_EQ(get_u32(x[0].bytes, 2), step);
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(native_lockstep.lost);
  }
};

SDL_Event mouse_button(uint32_t type, int button, int x, int y) {
  SDL_Event e = {};
  e.type = type;
  e.button.button = (uint8_t)button;
  e.button.x = x;
  e.button.y = y;
  return e;
}

TEST_F(Lockstep, IdleCopiesSendOneEmptyInputPerStepAndAdvanceTogether) {
  start(false);
  EXPECT_TRUE(poll_step(0).empty());
  EXPECT_TRUE(KVT_input_tick_allowed());  // steps 0..2 carry no input
  std::vector<message> first = sent();
  ASSERT_EQ(first.size(), 1u);  // the hash of step 0, no input yet: step 3 goes out at step 1
  EXPECT_EQ(first[0].bytes, "C" + u32(0) + u32(net_state_hash()));
  poll_step(1);
  poll_step(2);
  // At step 3 this copy waits for the other's step 3, then announces the controller first.
  EXPECT_TRUE(poll_step(3).empty());
  EXPECT_FALSE(KVT_input_tick_allowed());
  send(input(3, {}));
  auto got = poll_step(3);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, (uint32_t)SDL_CONTROLLERDEVICEADDED);
  EXPECT_EQ(got[0].second, -1);
  EXPECT_TRUE(KVT_input_tick_allowed());
  for (uint32_t t = 4; t < 10; t++) {
    send(input(t, {}));
    EXPECT_TRUE(poll_step(t).empty());
    EXPECT_TRUE(KVT_input_tick_allowed());
  }
  std::vector<message> inputs = sent_of('T');
  ASSERT_EQ(inputs.size(), 9u);  // steps 3..11: three ahead of step 9
  for (uint32_t i = 0; i < inputs.size(); i++) EXPECT_EQ(inputs[i].bytes, input(3 + i, {}));
  EXPECT_EQ(leaves, 0);
}

TEST_F(Lockstep, TheInputDelayFollowsTheLongestRecentRoundTrip) {
  struct {
    std::vector<uint32_t> trips;
    std::vector<uint32_t> delays;
  } cases[] = {
      {{80, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, {5, 5, 5, 5, 5, 5, 5, 5, 4, 3, 3}},
      {{0}, {3}},
      {{1}, {3}},
      {{5000}, {60}},
      {{5000, 0, 0, 0, 0, 0, 0, 0, 0}, {60, 60, 60, 60, 60, 60, 60, 60, 59}},
  };
  for (const auto &c : cases) {
    start(false);
    fake_now = 100000;
    for (size_t i = 0; i < c.trips.size(); i++) {
      send("Q" + u32(fake_now - c.trips[i]));
      poll_step(0);
      EXPECT_EQ(native_lockstep.delay, c.delays[i]) << "round trip " << i << " of " << c.trips[0];
    }
    TearDown();
  }
}

TEST_F(Lockstep, PingsGoOutEveryHalfSecondAndAreAnswered) {
  start(false);
  fake_now = 499;
  poll_step(0);
  EXPECT_TRUE(sent_of('P').empty());
  fake_now = 500;
  poll_step(0);
  std::vector<message> pings = sent_of('P');
  ASSERT_EQ(pings.size(), 1u);
  EXPECT_EQ(pings[0].bytes, "P" + u32(500));
  send("P" + u32(0xDEADBEEF));
  poll_step(0);
  std::vector<message> pongs = sent_of('Q');
  ASSERT_EQ(pongs.size(), 1u);
  EXPECT_EQ(pongs[0].bytes, "Q" + u32(0xDEADBEEF));
}

TEST_F(Lockstep, StepsDeliverTheHostsEventsFirstOnBothCopies) {
  SDL_Event host_key = key_event(SDL_KEYDOWN, 4), joiner_key = key_event(SDL_KEYDOWN, 5);
  for (bool guest : {false, true}) {
    start(guest);
    const SDL_Event &own = guest ? joiner_key : host_key;
    const SDL_Event &other = guest ? host_key : joiner_key;
    fake_device::events = {{0, own}};
    poll_step(0, fake_device::poll);  // filed under step 3
    poll_step(1);
    poll_step(2);
    send(input(3, {other}));
    auto got = poll_step(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, (uint32_t)SDL_CONTROLLERDEVICEADDED);
    EXPECT_EQ(got[1], std::make_pair((uint32_t)SDL_KEYDOWN, 0));
    EXPECT_EQ(got[2], std::make_pair((uint32_t)SDL_KEYDOWN, 1));
    EXPECT_EQ(native_input.all_keys[0][4], 1);
    EXPECT_EQ(native_input.all_keys[1][5], 1);
    EXPECT_EQ(native_input.all_keys[0][5] + native_input.all_keys[1][4], 0);
    TearDown();
  }
}

// While every player sleeps one frame runs several steps: the clock goes from 10 to 14 without
// frames of its own for steps 11 to 13. Their input, this copy's key (filed under step 13) and the
// other copy's (step 12), is delivered before step 14 runs, each key once, in the order of its
// step; the bucket is emptied, so the ring's turn 256 steps later sends nothing again.
TEST_F(Lockstep, StepsTheSleepingClockPassesAreDeliveredOnceBeforeTheNextStep) {
  start(false);
  run_idle(10);
  send(input(10, {}));
  fake_device::events = {{0, key_event(SDL_KEYDOWN, 29)}};  // 'z', pressed at step 10
  poll_step(10, fake_device::poll);
  ASSERT_TRUE(KVT_input_tick_allowed());
  send(input(11, {}) + input(12, {key_event(SDL_KEYDOWN, 7)}) + input(13, {}) + input(14, {}));
  auto got = poll_step(14);
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, int>>{{SDL_KEYDOWN, 1}, {SDL_KEYDOWN, 0}}));
  EXPECT_EQ(native_input.all_keys[1][7], 1);
  EXPECT_EQ(native_input.all_keys[0][29], 1);
  EXPECT_TRUE(KVT_input_tick_allowed());
  std::vector<message> inputs = sent_of('T');
  ASSERT_FALSE(inputs.empty());
  for (uint32_t t = 15; t < 14 + 256 + 8; t++) {
    send(input(t, {}));
    EXPECT_TRUE(poll_step(t).empty()) << t;
    ASSERT_TRUE(KVT_input_tick_allowed()) << t;
  }
  for (const message &m : sent_of('T')) inputs.push_back(m);
  uint32_t keys_sent = 0;
  for (const message &m : inputs) keys_sent += get_u32(m.bytes, 5);
  EXPECT_EQ(keys_sent, 1u);
  EXPECT_EQ(leaves, 0);
}

TEST_F(Lockstep, A193rdEventOfOneStepIsDropped) {
  start(false);
  for (int i = 0; i < 193; i++) fake_device::events.push_back({0, key_event(SDL_KEYDOWN, 4 + i % 100)});
  poll_step(0, fake_device::poll);
  poll_step(1);
  std::vector<message> inputs = sent_of('T');
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(get_u32(inputs[0].bytes, 1), 3u);
  EXPECT_EQ(get_u32(inputs[0].bytes, 5), 192u);
  EXPECT_EQ(inputs[0].bytes.size(), 9u + 56u * 192u);
}

TEST_F(Lockstep, OnlyListedEventsAreSentAndKvtNetInputNarrowsThem) {
  SDL_Event axis = {};
  axis.type = SDL_CONTROLLERAXISMOTION;
  SDL_Event window = typed_event(SDL_WINDOWEVENT);
  struct {
    const char *only;
    uint32_t count;
  } cases[] = {{nullptr, 2}, {"keys", 1}, {"pad", 1}};
  for (const auto &c : cases) {
    start(false);
    if (c.only) setenv("KVT_NET_INPUT", c.only, 1);
    fake_device::events = {{0, key_event(SDL_KEYDOWN, 4)}, {0, axis}, {0, window}};
    poll_step(0, fake_device::poll);
    poll_step(1);
    std::vector<message> inputs = sent_of('T');
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(get_u32(inputs[0].bytes, 5), c.count) << (c.only ? c.only : "both");
    unsetenv("KVT_NET_INPUT");
    TearDown();
  }
}

TEST_F(Lockstep, ALocalQuitIsHandedToTheGameAtOnce) {
  start(false);
  run_idle(3);
  // Step 3 waits for the other copy; the quit still comes through at once.
  fake_device::events = {{0, typed_event(SDL_QUIT)}};
  auto got = poll_step(3, fake_device::poll);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, (uint32_t)SDL_QUIT);
  EXPECT_TRUE(native_lockstep.window_closing);
  EXPECT_FALSE(native_lockstep.lost);
}

TEST_F(Lockstep, PartialMessagesWaitForTheirRest) {
  start(false);
  poll_step(0);
  uint32_t mine = net_state_hash();
  std::string check = "C" + u32(0) + u32(mine);
  send(check.substr(0, 5));  // 'C' and 4 bytes alone
  poll_step(0);
  EXPECT_EQ(native_lockstep.inbox_size, 5u);
  EXPECT_EQ(native_lockstep.their_hash_step[0], 0u);
  send(check.substr(5));
  poll_step(0);
  EXPECT_EQ(native_lockstep.inbox_size, 0u);
  EXPECT_EQ(native_lockstep.their_hash_step[0], 1u);
  EXPECT_FALSE(native_lockstep.lost);
  // An input message byte by byte is used when its last byte arrives.
  std::string step3 = input(3, {key_event(SDL_KEYDOWN, 7)});
  for (size_t i = 0; i < step3.size(); i++) {
    send(step3.substr(i, 1));
    poll_step(0);
    EXPECT_EQ(native_lockstep.have_through, i + 1 < step3.size() ? 3u : 4u) << i;
  }
  EXPECT_EQ(leaves, 0);
}

TEST_F(Lockstep, DifferentHashesStopBothCopiesWithReasonOne) {
  start(false);
  poll_step(0);
  send("C" + u32(0) + u32(net_state_hash() ^ 1));
  testing::internal::CaptureStderr();
  poll_step(0);
  std::string err = testing::internal::GetCapturedStderr();
  expect_stop(1, 0);
  EXPECT_FALSE(left_keep);
  EXPECT_TRUE(KVT_input_net_out_of_step());
  EXPECT_NE(err.find("native input: the two copies of the game no longer agree (this is a bug; nothing from this "
                     "session is kept) at step 0; stopping\n"),
            std::string::npos)
      << err;
  EXPECT_STREQ(KVT_input_net_ended(),
               "the two copies of the game no longer agree (this is a bug; nothing from this "
               "session is kept)");
  EXPECT_EQ(KVT_input_net_ended(), nullptr);  // told once
}

TEST_F(Lockstep, TheOtherCopysStopEndsTheSession) {
  struct {
    uint8_t reason;
    const char *why;
    bool out_of_step;
  } cases[] = {
      {0, "the other copy stopped", false},
      {1, "the two copies of the game no longer agree (this is a bug; nothing from this session is kept)", true},
      {2, "the two copies could not understand each other (this is a bug)", false},
      {7, "the other copy stopped", false},
  };
  for (const auto &c : cases) {
    start(false);
    send(std::string("X") + (char)c.reason + u32(40));
    testing::internal::CaptureStderr();
    poll_step(0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("native input: the other copy stops at its step 40 (reason " + std::to_string(c.reason) + ")"),
              std::string::npos)
        << err;
    EXPECT_STREQ(KVT_input_net_ended(), c.why);
    EXPECT_EQ(KVT_input_net_out_of_step(), c.out_of_step);
    EXPECT_EQ(leaves, 1);
    EXPECT_TRUE(sent_of('X').empty());
    TearDown();
  }
}

// Whatever the other copy sends that it never should stops the session with reason 2 before
// anything of it reaches the game.
TEST_F(Lockstep, AHostilePeerIsStoppedWithReasonTwoAndNothingOfItIsDelivered) {
  auto typed = [](uint32_t type) { return input(3, {typed_event(type)}); };
  struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"unknown kind", "Z"},
      {"a greeting in play", "H" + u32(5)},
      {"step 4 where 3 is due", input(4, {})},
      {"193 events", "T" + u32(3) + u32(193)},
      {"a quit", typed(SDL_QUIT)},
      {"a window event", typed(SDL_WINDOWEVENT)},
      {"a window-system event", typed(SDL_SYSWMEVENT)},
      {"a dropped file", typed(SDL_DROPFILE)},
      {"a user event", typed(SDL_USEREVENT)},
      {"a controller added", typed(SDL_CONTROLLERDEVICEADDED)},
      {"a touch", typed(SDL_FINGERDOWN)},
      {"an unknown type", typed(0x7777)},
      {"a listed event after a quit", input(3, {key_event(SDL_KEYDOWN, 4), typed_event(SDL_QUIT)})},
  };
  for (const auto &c : cases) {
    start(false);
    poll_step(0);
    poll_step(1);
    poll_step(2);
    sent();
    send(c.bytes);
    std::vector<std::pair<uint32_t, int>> got;
    for (uint32_t t = 3; t < 6; t++)
      for (const auto &e : poll_step(t)) got.push_back(e);
    SCOPED_TRACE(c.what);
    expect_stop(2, 3);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(native_lockstep.window_closing);
    EXPECT_EQ(native_input.all_keys[1][4], 0);
    EXPECT_STREQ(KVT_input_net_ended(), "the two copies could not understand each other (this is a bug)");
    EXPECT_FALSE(KVT_input_tick_allowed());
    TearDown();
  }
}

TEST_F(Lockstep, InputForStepNineWhereEightIsDueStops) {
  start(false);
  run_idle(8);
  sent();
  send(input(9, {}));
  testing::internal::CaptureStderr();
  poll_step(8);
  std::string err = testing::internal::GetCapturedStderr();
  expect_stop(2, 8);
  EXPECT_NE(err.find("native input: input for step 9 with 0 events arrived where step 8 was due\n"), std::string::npos)
      << err;
}

TEST_F(Lockstep, InputTwoHundredFiftySixStepsAheadOfDeliveryStops) {
  start(false);
  run_idle(3);  // steps 0..2 delivered: step 3 is the first not delivered
  send(empty_inputs(3, 259));
  poll_step(2);  // the game still at step 2: nothing more is delivered
  EXPECT_FALSE(native_lockstep.lost);
  EXPECT_EQ(native_lockstep.have_through, 259u);  // the ring is full: steps 3..258
  sent();
  send(input(259, {}));
  poll_step(2);
  expect_stop(2, 2);
}

TEST_F(Lockstep, OutOfRangeFieldsChangeNoStateTheyShouldNot) {
  start(false);
  run_idle(3);
  SDL_Event axis = {};
  axis.type = SDL_CONTROLLERAXISMOTION;
  axis.caxis.axis = 12;
  axis.caxis.value = 1234;
  SDL_Event motion = {};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.state = 5;
  motion.motion.x = INT32_MIN;
  motion.motion.y = INT32_MAX;
  SDL_Event text = {};
  text.type = SDL_TEXTINPUT;
  memset(text.text.text, 'a', sizeof text.text.text);  // no terminator
  send(input(3, {key_event(SDL_KEYDOWN, 600), motion, mouse_button(SDL_MOUSEBUTTONDOWN, 200, INT32_MAX, INT32_MIN),
                 axis, text}));
  game_tick_count = 3;
  SDL_Event e;
  std::vector<uint32_t> types;
  std::string delivered_text;
  while (KVT_input_poll(nullptr, &e)) {
    types.push_back(e.type);
    if (e.type == SDL_TEXTINPUT) delivered_text.assign(e.text.text, strnlen(e.text.text, sizeof e.text.text));
  }
  EXPECT_EQ(types.size(), 6u);  // the controller announcement and all five
  EXPECT_EQ(delivered_text, std::string(31, 'a'));
  EXPECT_EQ(native_input.all_mouse_buttons[1], 5u);  // button 200 has no bit
  EXPECT_EQ(native_input.all_mouse_x[1], INT32_MAX);
  EXPECT_EQ(native_input.all_mouse_y[1], INT32_MIN);
  for (int a = 0; a < 8; a++) EXPECT_EQ(native_input.all_pad_axis[1][a], 0);
  for (int k = 0; k < 512; k++) EXPECT_EQ(native_input.all_keys[1][k], 0);
  EXPECT_FALSE(native_lockstep.lost);
}

TEST_F(Lockstep, AMinuteWithoutTheOtherCopysStepEndsTheSession) {
  start(false);
  run_idle(5);
  poll_step(5);
  fake_now = 59999;
  // Pings and pongs alone do not keep a session alive.
  send("P" + u32(1) + "Q" + u32(59000));
  poll_step(5);
  EXPECT_FALSE(native_lockstep.lost);
  testing::internal::CaptureStderr();
  fake_now = 60000;
  poll_step(5);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(native_lockstep.lost);
  EXPECT_EQ(leaves, 1);
  EXPECT_TRUE(left_keep);
  EXPECT_NE(err.find("native input: the other player has left at step 5; stopping\n"), std::string::npos) << err;
}

TEST_F(Lockstep, AClosedLinkEndsTheSessionAsLeft) {
  start(true);
  close(peer);
  peer = -1;
  poll_step(0);
  EXPECT_STREQ(KVT_input_net_ended(), "the other player has left");
  EXPECT_EQ(leaves, 1);
  EXPECT_TRUE(left_keep);
}

// The other copy ends (its player left at its step 9) and closes the link as net_link_close does
// (the end of its stream, then it reads on until this copy's end) with its input sent through step
// 9; this copy, behind at step 5, plays steps 5 to 9 from it, as the other did, and ends as left
// only at step 10, whose input never comes.
TEST_F(Lockstep, AfterTheLinkClosesTheStepsAlreadyReceivedArePlayedFirst) {
  start(false);
  run_idle(5);
  send(input(5, {}) + input(6, {key_event(SDL_KEYDOWN, 7)}) + input(7, {}) + input(8, {}) + input(9, {}));
  shutdown(peer, SHUT_WR);
  for (uint32_t t = 5; t < 10; t++) {
    auto got = poll_step(t);
    EXPECT_EQ(got.size(), t == 6 ? 1u : 0u) << t;
    ASSERT_TRUE(KVT_input_tick_allowed()) << t;
    ASSERT_FALSE(native_lockstep.lost) << t;
  }
  testing::internal::CaptureStderr();
  poll_step(10);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("native input: the other player has left at step 10; stopping\n"), std::string::npos) << err;
  EXPECT_FALSE(KVT_input_tick_allowed());
  EXPECT_EQ(leaves, 1);
  EXPECT_TRUE(left_keep);
}

TEST_F(Lockstep, TheProgressLineOfEvery600thStepIsPrintedOnce) {
  start(false);
  native_lockstep.delivered_through = 599;
  native_lockstep.sent_through = 603;
  native_lockstep.have_through = 600;
  native_lockstep.announced = true;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 5; i++) poll_step(600);
  send(input(600, {}));
  poll_step(600);
  std::string err = testing::internal::GetCapturedStderr();
  size_t first = err.find("native input: step 600, events sent 0, received 0\n");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("native input: step 600,", first + 1), std::string::npos) << err;
  EXPECT_TRUE(KVT_input_tick_allowed());
}

TEST_F(Lockstep, ChatTextsAreCutTo255Bytes) {
  start(false);
  std::string text(300, 'x');
  EXPECT_EQ(KVT_input_net_send_chat(text.c_str(), 0), 0);
  EXPECT_EQ(KVT_input_net_send_chat(text.c_str(), 300), 1);
  std::vector<message> chats = sent_of('M');
  ASSERT_EQ(chats.size(), 1u);
  EXPECT_EQ(chats[0].bytes, std::string("M\xFF") + std::string(255, 'x'));
  // Received chat messages of any length are taken whole.
  send(std::string("M\x03", 2) + "abc" + std::string("M\0", 2));
  poll_step(0);
  EXPECT_EQ(native_lockstep.inbox_size, 0u);
  EXPECT_FALSE(native_lockstep.lost);
}

int views_shown = 2;
int32_t shown_views() { return views_shown; }

// Under double width a game that draws one view again gets the remembered view width back as its
// drawing width at the next poll; with two views, or with the split override, the width stays.
TEST_F(Lockstep, BackAtOneViewThePollRestoresTheViewWidth) {
  struct restore {
    int32_t (*views)() = vro_view_imports.num_views;
    ivector2d size = screen_size;
    ~restore() {
      vro_view_imports.num_views = views;
      screen_size = size;
    }
  } saved;
  vro_view_imports.num_views = shown_views;
  start(true);
  screen_size = {1920, 1080};
  views_shown = 2;
  KVT_input_views(2);
  ASSERT_EQ(screen_size.x, 3840);
  poll_step(0);
  EXPECT_EQ(screen_size.x, 3840);  // two views drawn
  views_shown = 1;
  poll_step(0);
  EXPECT_EQ(screen_size.x, 1920);
  EXPECT_EQ(KVT_input_view_offset(), 0);
  EXPECT_EQ(KVT_input_view_width(1920), 1920);
  setenv("KVT_NET_SPLIT", "1", 1);
  screen_size.x = 3840;
  poll_step(0);
  EXPECT_EQ(screen_size.x, 3840);
  unsetenv("KVT_NET_SPLIT");
  // No view width remembered yet: nothing to write back.
  TearDown();
  start(false);
  screen_size = {2560, 1080};
  poll_step(0);
  EXPECT_EQ(screen_size.x, 2560);
  EXPECT_FALSE(native_lockstep.lost);
}

}  // namespace
