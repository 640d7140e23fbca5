// The input layer: recording, replay, the event-type rule, questions, the per-player state.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>

#include "gfx/vro_view.h"
#include "net_fixture.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"

namespace {

// Binary mode keeps the newline in the magic and the raw struct bytes as they are on disk. A file
// that cannot be opened gives an empty string, so tests check the size before they look at
// offsets.
std::string read_file(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
// the next line starts a replay from the file.
void write_file(const std::string &name, const std::string &bytes) {
  std::ofstream(name, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
}
// Four bytes in this machine's own order, without a terminator, as the recording's header and
// ticks hold them.
std::string u32(uint32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); }
// One record as the file holds it: a 4-byte tick, then the event's 56 raw bytes, 60 in total. The
// size checks below count in these units after the 12-byte header.
std::string record(uint32_t tick, const SDL_Event &e) {
  return u32(tick) + std::string(reinterpret_cast<const char *>(&e), sizeof e);
}

// Records a fixture run with a seed; answers its checksum lines.
std::vector<std::string> record_run(const std::string &file, uint32_t steps) {
  fresh_layer({{"KVT_RECORD", file}});
  // Two events share step 2, and the one at step 6 is of a type that is not recorded. Six device
  // events therefore leave five records, at ticks 2, 2, 5, 7 and 9; the tests below rely on these
  // numbers.
  fake_device::events = {{2, key_event(SDL_KEYDOWN, 4)},    {2, key_event(SDL_KEYUP, 4)},
                         {5, key_event(SDL_KEYDOWN, 9)},    {6, typed_event(SDL_SYSWMEVENT)},
                         {7, typed_event(SDL_MOUSEMOTION)}, {9, key_event(SDL_KEYDOWN, 30)}};
  fixture_units();
  // Seeding comes after the layer has started recording, as the header has to hold this 4242.
  kvt_srand(4242);
  return fixture_run(steps, true);
}

// The tick is a global that the runs move on, so each test starts it at 0. Dropping the variables
// afterwards turns the layer off, so that no recording or replay reaches into the next test.
struct InputLayer : testing::Test {
  void SetUp() override { game_tick_count = 0; }
  void TearDown() override { fresh_layer({}); }
};

// The file is checked byte by byte first: 8 bytes of magic, 4 of seed, then five records of 60,
// which makes 312. The checksum lines of the replay must then equal the recorded run's, line for
// line.
TEST_F(InputLayer, ARecordedRunReplaysToTheSameChecksumLines) {
  std::string file = temp_name("rec");
  std::vector<std::string> first = record_run(file, 12);
  native_input_reset();  // closes the recording
  std::string bytes = read_file(file);
  ASSERT_GE(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 8), "KVTREC1\n");
  EXPECT_EQ(bytes.substr(8, 4), u32(4242));
  EXPECT_EQ((bytes.size() - 12) % 60, 0u);
  EXPECT_EQ((bytes.size() - 12) / 60, 5u);  // the window-system event is not written

  // The replay ignores this machine's devices (mouse movement every step) and its own seed.
  fresh_layer({{"KVT_REPLAY", file}});
  fake_device::events.clear();
  for (uint32_t s = 0; s < 12; s++) fake_device::events.push_back({s, typed_event(SDL_MOUSEMOTION)});
  fixture_units();
  // A seed unlike the recorded 4242: the lines can only match if the replay puts the file's seed
  // in its place.
  kvt_srand(1);
  EXPECT_EQ(fixture_run(12, true), first);
  EXPECT_TRUE(KVT_input_replay_finished());
  unlink(file.c_str());
}

TEST_F(InputLayer, ARecordingCutShortPlaysUpToItsLastCompleteRecord) {
  std::string file = temp_name("cut");
  std::vector<std::string> first = record_run(file, 12);
  // The recording has to be closed before it is read back, or its last records might still be in a
  // buffer.
  native_input_reset();
  std::string bytes = read_file(file);
  // Cut inside the last record (the key down of step 9): the run up to step 8 is the same.
  write_file(file, bytes.substr(0, bytes.size() - 30));
  // With 30 of 312 bytes gone, 282 remain: the header, four complete records and half of the
  // fifth. Capture starts before the layer does, so the notice about the recording's end is caught
  // wherever it is printed.
  testing::internal::CaptureStderr();
  fresh_layer({{"KVT_REPLAY", file}});
  fixture_units();
  kvt_srand(1);
  std::vector<std::string> again = fixture_run(12, false);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<std::string>(again.begin(), again.begin() + 9),
            std::vector<std::string>(first.begin(), first.begin() + 9));
  EXPECT_NE(again[9], first[9]);
  EXPECT_NE(err.find("native input: end of the recording after 4 events, at tick 7\n"), std::string::npos) << err;
  unlink(file.c_str());
}

TEST_F(InputLayer, FilesThatAreNoRecordingAreRefused) {
  std::string file = temp_name("bad");
  // The first case has the full 12 bytes, so only its magic can be the reason for refusal. The
  // others stop before the seed is complete.
  struct {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"bad magic", "KVTREC2\n" + u32(7)},
      {"no seed", "KVTREC1\n"},
      {"half a seed", "KVTREC1\n\x01\x02"},
      {"empty", ""},
  };
  for (const auto &c : cases) {
    write_file(file, c.bytes);
    testing::internal::CaptureStderr();
    fresh_layer({{"KVT_REPLAY", file}});
    EXPECT_FALSE(KVT_input_active()) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "native input: cannot replay " + file + "\n") << c.what;
    // A refused replay leaves the layer off, and the game's own seed comes back unchanged.
    EXPECT_EQ(KVT_input_seed(77), 77u) << c.what;
  }
  unlink(file.c_str());
}

// Both variables are set: the failed replay must not fall back to recording, so the other file is
// not even created.
TEST_F(InputLayer, AMissingReplayIsRefusedAndNothingIsRecorded) {
  std::string missing = temp_name("missing"), rec = temp_name("notwritten");
  testing::internal::CaptureStderr();
  fresh_layer({{"KVT_REPLAY", missing}, {"KVT_RECORD", rec}});
  EXPECT_FALSE(KVT_input_active());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "native input: cannot replay " + missing + "\n");
  EXPECT_NE(access(rec.c_str(), F_OK), 0);
}

TEST_F(InputLayer, ReplayedEventsFollowTheRecordersTypeRule) {
  std::string file = temp_name("types");
  SDL_Event focus = typed_event(SDL_WINDOWEVENT), quit = typed_event(SDL_QUIT), wm = typed_event(SDL_SYSWMEVENT),
            user = typed_event(0x8000), above = typed_event(0x1000), last = typed_event(0xFFF);
  wm.syswm.msg = reinterpret_cast<SDL_SysWMmsg *>(0x1234);  // a pointer from another process
  // Six records are due at the same tick and three come through. A refused record is skipped and
  // does not end the pass: the quit, written last, still arrives. The pair 0xFFF and 0x1000 marks
  // the upper edge of the accepted types.
  write_file(file, "KVTREC1\n" + u32(3) + record(0, focus) + record(0, wm) + record(0, user) + record(0, above) +
                       record(0, last) + record(0, quit));
  fresh_layer({{"KVT_REPLAY", file}});
  game_tick_count = 0;
  std::vector<uint32_t> types;
  SDL_Event e;
  while (KVT_input_poll(nullptr, &e)) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<uint32_t>{SDL_WINDOWEVENT, 0xFFF, SDL_QUIT}));
  unlink(file.c_str());
}

TEST_F(InputLayer, DueEventsComeInThePassOfTheirStep) {
  std::string file = temp_name("due");
  write_file(file, "KVTREC1\n" + u32(3) + record(500, key_event(SDL_KEYDOWN, 5)) +
                       record(500, key_event(SDL_KEYDOWN, 6)) + record(501, key_event(SDL_KEYDOWN, 7)));
  fresh_layer({{"KVT_REPLAY", file}});
  SDL_Event e;
  // One step before the first record is due, so the poll must give nothing and keep the events for
  // later.
  game_tick_count = 499;
  EXPECT_EQ(KVT_input_poll(nullptr, &e), 0);
  game_tick_count = 520;  // a late pass takes every due event, one per poll
  int delivered = 0;
  while (KVT_input_poll(nullptr, &e)) delivered++;
  EXPECT_EQ(delivered, 3);
  // Delivery also updates the key state, for the event of step 500 as for that of 501, though both
  // came at tick 520.
  EXPECT_EQ(KVT_input_keys()[5], 1);
  EXPECT_EQ(KVT_input_keys()[7], 1);
  unlink(file.c_str());
}

TEST_F(InputLayer, QuestionsAreRecordedAndAnsweredInOrder) {
  std::string file = temp_name("q");
  fresh_layer({{"KVT_RECORD", file}});
  const char *name = nullptr;
  EXPECT_EQ(KVT_input_query(1, 2, nullptr, &name), 2);  // before the seed: seed 0 goes first
  // The question above already had the header written, with seed 0. The game must now play with
  // that same 0 and not its own 99, or a replay would run with a different seed.
  EXPECT_EQ(KVT_input_seed(99), 0u);
  std::string long_name(80, 'n');
  KVT_input_query(6, 0, long_name.c_str(), &name);
  native_input_reset();
  std::string bytes = read_file(file);
  // The header and two questions: 12 + 2 * 60 = 132 bytes. Questions use records of the same size
  // as events, told apart by the tick 0xFFFFFFFF, which is checked below.
  ASSERT_EQ(bytes.size(), 12u + 2 * 60);
  EXPECT_EQ(bytes.substr(8, 4), u32(0));
  EXPECT_EQ(bytes.substr(12, 4), u32(0xFFFFFFFF));

  testing::internal::CaptureStderr();
  fresh_layer({{"KVT_REPLAY", file}});
  EXPECT_EQ(KVT_input_query(2, 1, nullptr, &name), 0);  // another kind: 0, kind 1 still pending
  EXPECT_STREQ(name, "");
  // The answer is the recorded 2, not the 0 passed in now. The question of another kind just
  // before did not use the record up.
  EXPECT_EQ(KVT_input_query(1, 0, nullptr, &name), 2);
  KVT_input_query(6, 0, nullptr, &name);
  // The 80 characters were cut to 47, which leaves room for the terminator in a text of 48 bytes.
  EXPECT_EQ(std::string(name), std::string(47, 'n'));
  EXPECT_EQ(KVT_input_query(5, 0, nullptr, &name), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("native input: the game asked controller question 2 at tick 0 where the recording has another "
                     "question; answering 0\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("question 5 at tick 0 where the recording has ended; answering 0\n"), std::string::npos) << err;
  unlink(file.c_str());
}

TEST_F(InputLayer, EventsOutsideTheStateChangeNothing) {
  std::string file = temp_name("odd");
  SDL_Event axis = typed_event(SDL_CONTROLLERAXISMOTION), big_button = typed_event(SDL_MOUSEBUTTONDOWN),
            button = typed_event(SDL_MOUSEBUTTONDOWN);
  // Axis 9 and button 200, like key 600 below, lie outside what the state holds. Only button 3 at
  // 40, 50 may leave a trace.
  axis.caxis.axis = 9;
  axis.caxis.value = 100;
  big_button.button.button = 200;
  button.button.button = 3;
  button.button.x = 40;
  button.button.y = 50;
  write_file(file, "KVTREC1\n" + u32(3) + record(0, key_event(SDL_KEYDOWN, 600)) + record(0, axis) +
                       record(0, big_button) + record(0, button));
  fresh_layer({{"KVT_REPLAY", file}});
  game_tick_count = 0;
  SDL_Event e;
  int delivered = 0;
  while (KVT_input_poll(nullptr, &e)) delivered++;
  EXPECT_EQ(delivered, 4);  // delivered to the game, but only the last changes the state
  for (int k = 0; k < 512; k++) EXPECT_EQ(KVT_input_keys()[k], 0);
  EXPECT_EQ(KVT_input_pad_axis(9), 0);
  int x = 0, y = 0;
  // SDL's button mask has bit n - 1 for button n, so button 3 gives 1 << 2 = 4.
  EXPECT_EQ(KVT_input_mouse(&x, &y), 4u);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 50);
  unlink(file.c_str());
}

// Recordings are outside input: damaged ones (every length, flipped bytes, odd ticks, kinds and
// texts) replay without reading or writing out of bounds (the sanitizer build checks) and every
// delivered event follows the type rule.
TEST_F(InputLayer, DamagedRecordingsReplaySafely) {
  std::string file = temp_name("damaged");
  record_question q = {};
  q.kind = 6;
  // The text is filled to its last byte, with no terminator, so a reader that trusts it would run
  // past its end.
  memset(q.text, 'z', sizeof q.text);
  SDL_Event question;
  memcpy(&question, &q, sizeof q);
  SDL_Event button = typed_event(SDL_MOUSEBUTTONDOWN);
  // Button 0 has no bit in the mask, as SDL counts from 1. The key -5 below and the key 511 are
  // likewise chosen at or beyond the edges of the state.
  button.button.button = 0;
  std::string good = "KVTREC1\n" + u32(9) + record(0, key_event(SDL_KEYDOWN, -5)) + record(0xFFFFFFFF, question) +
                     record(1, button) + record(2, typed_event(SDL_SYSWMEVENT)) + record(3, key_event(SDL_KEYUP, 511));
  // A fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 random(20261217);
  testing::internal::CaptureStderr();
  for (int round = 0; round < 400; round++) {
    std::string bytes = good.substr(0, round < (int)good.size() ? (size_t)round : good.size());
    // The undamaged file has 12 + 5 * 60 = 312 bytes. Rounds 0 to 311 cut it to that many bytes;
    // rounds 312 to 399 keep the full length and overwrite six random places, the header included.
    // The modulo is thus never taken of an empty string.
    if (round >= (int)good.size())
      for (int flips = 0; flips < 6; flips++) bytes[random() % bytes.size()] = (char)random();
    write_file(file, bytes);
    fresh_layer({{"KVT_REPLAY", file}});
    KVT_input_seed(1);
    SDL_Event e;
    for (uint32_t step = 0; step < 5; step++) {
      game_tick_count = step;
      // Each kind is asked at each step, whatever the file holds, so that questions and events
      // meet in orders no real run would give. The text must stay a terminated string under 48
      // bytes, even with no matching record.
      for (int kind = 1; kind <= 6; kind++) {
        const char *text = nullptr;
        KVT_input_query(kind, 0, nullptr, &text);
        ASSERT_NE(text, nullptr);
        ASSERT_LT(strlen(text), 48u);
      }
      while (KVT_input_poll(nullptr, &e)) ASSERT_TRUE(native_input_event_recordable(e.type)) << e.type;
      KVT_input_keys();
      KVT_input_mouse(nullptr, nullptr);
    }
  }
  testing::internal::GetCapturedStderr();
  unlink(file.c_str());
}

TEST_F(InputLayer, WithoutVariablesTheLayerIsOffAndPassesSdlThrough) {
  fresh_layer({});
  fake_device::events = {{0, key_event(SDL_KEYDOWN, 4)}};
  fake_device::next = 0;
  game_tick_count = 0;
  SDL_Event e;
  EXPECT_EQ(KVT_input_poll(fake_device::poll, &e), 1);
  EXPECT_EQ(e.type, (uint32_t)SDL_KEYDOWN);
  // Without a device function to pass through to, the poll reports no event.
  EXPECT_EQ(KVT_input_poll(nullptr, &e), 0);
  EXPECT_FALSE(KVT_input_active());
  EXPECT_FALSE(KVT_input_replaying());
  EXPECT_EQ(KVT_input_seed(31), 31u);
  // The caller's own answer comes back, and a caller with no interest in the name may pass null.
  EXPECT_EQ(KVT_input_query(1, 3, nullptr, nullptr), 3);
  EXPECT_EQ(KVT_input_select_client(), nullptr);
  // Views keep the plain sizes outside sessions; three views change nothing.
  EXPECT_FALSE(KVT_input_full_views());
  EXPECT_EQ(KVT_input_view_offset(), 0);
  EXPECT_EQ(KVT_input_view_width(1280), 1280);
  int w = 0, h = 0;
  EXPECT_EQ(KVT_input_virtual_size(&w, &h), 0);
  int lx, ly, lw, lh;
  // With no virtual size there is nothing to fit, so the picture takes the whole window, even at
  // 1280x1024.
  KVT_input_letterbox(1280, 1024, &lx, &ly, &lw, &lh);
  EXPECT_EQ(lx, 0);
  EXPECT_EQ(lw, 1280);
  EXPECT_EQ(lh, 1024);
}

}  // namespace

namespace {

// The parts of the layer a lockstep session uses, with the mode set directly (the exchange itself
// is not built yet).
struct Session : testing::Test {
  // The layer makes its own decision first and the mode is set by hand after it, so the test's
  // choice stands. The clients are all made free; a test gives ids to those it needs.
  void SetUp() override {
    fresh_layer({});
    unsetenv("KVT_NET_SPLIT");
    native_input_decide();
    native_input.mode = input_mode_lockstep;
    saved_client = game_globals.client;
    saved_size = screen_size;
    for (client_data &c : client) c.player_id = invalid_id;
  }
  // The current client and the screen size are globals outside the layer, which the tests change,
  // so they are put back by hand.
  void TearDown() override {
    game_globals.client = saved_client;
    screen_size = saved_size;
    for (client_data &c : client) c.player_id = invalid_id;
    fresh_layer({});
  }
  client_data *saved_client;
  ivector2d saved_size;
};

// The ids 3 and 4 differ from the indices on purpose: event player 1 selects client[1] by its
// place in the array. The kind follows the delivering device, 2 for a pad and 1 otherwise, and is
// updated even when the client is already current.
TEST_F(Session, TheDeliveringPlayersClientBecomesCurrent) {
  client[0].player_id = 3;
  client[1].player_id = 4;
  game_globals.client = &client[0];
  native_input.event_player = 1;
  native_input.event_is_pad = true;
  EXPECT_EQ(KVT_input_select_client(), &client[1]);
  EXPECT_EQ(game_globals.client, &client[1]);
  EXPECT_EQ(client[1].client_kind, 2);
  native_input.event_is_pad = false;
  KVT_input_select_client();
  EXPECT_EQ(client[1].client_kind, 1);

  client[1].player_id = invalid_id;  // a free client: null, the current one stays
  game_globals.client = &client[0];
  EXPECT_EQ(KVT_input_select_client(), nullptr);
  EXPECT_EQ(game_globals.client, &client[0]);
  native_input.event_player = -1;
  EXPECT_EQ(KVT_input_select_client(), nullptr);
}

TEST_F(Session, EachPlayerHasItsOwnInputState) {
  native_input.all_keys[1][40] = 1;
  native_input.all_pad_axis[1][2] = -300;
  native_input.event_player = 1;
  EXPECT_EQ(KVT_input_keys()[40], 1);
  EXPECT_EQ(KVT_input_pad_axis(2), -300);
  native_input.event_player = -1;  // no delivery: the current client's player
  game_globals.client = &client[1];
  EXPECT_EQ(KVT_input_keys()[40], 1);
  // A third client has no input of its own here: it reads as idle and does not see player 1's key.
  // With no current client the answer is 0 too.
  game_globals.client = &client[2];
  EXPECT_EQ(KVT_input_keys()[40], 0);
  game_globals.client = nullptr;
  EXPECT_EQ(KVT_input_pad_axis(2), 0);
  const char *name = nullptr;
  // In a session the local machine's answers do not count, since they could differ between the two
  // copies: 0 and "pad" become 1 and a fixed name, and the 9 below becomes 0.
  EXPECT_EQ(KVT_input_query(2, 0, "pad", &name), 1);
  EXPECT_STREQ(name, "Network player");
  EXPECT_EQ(KVT_input_query(4, 9, nullptr, &name), 0);
}

TEST_F(Session, TwoViewsDrawAtDoubleWidth) {
  screen_size = {1920, 1080};
  KVT_input_views(2);
  EXPECT_EQ(screen_size.x, 3840);
  EXPECT_TRUE(KVT_input_full_views());
  EXPECT_EQ(KVT_input_view_offset(), 0);  // the host shows x 0..1919
  EXPECT_EQ(KVT_input_view_width(1920), 3840);
  native_input.net_guest = true;
  EXPECT_EQ(KVT_input_view_offset(), 1920);  // the joiner x 1920..3839
  // The game size is that of one player's view, 3840 / 2 = 1920 wide, while screen_size holds both
  // views side by side.
  int w = 0, h = 0;
  KVT_input_game_size(&w, &h);
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  KVT_input_views(3);  // changes nothing
  EXPECT_EQ(screen_size.x, 3840);
  // Going back to one view halves the width again, and the joiner's offset returns to 0 although
  // it is still the guest.
  KVT_input_views(1);
  EXPECT_EQ(screen_size.x, 1920);
  EXPECT_EQ(KVT_input_view_offset(), 0);
}

TEST_F(Session, ASplitScreenKeepsThePlainSizes) {
  setenv("KVT_NET_SPLIT", "1", 1);
  screen_size = {1920, 1080};
  // With the split variable set, two views share the normal width, so neither the doubling nor the
  // offset applies.
  KVT_input_views(2);
  EXPECT_EQ(screen_size.x, 1920);
  EXPECT_FALSE(KVT_input_full_views());
  EXPECT_EQ(KVT_input_view_offset(), 0);
  unsetenv("KVT_NET_SPLIT");
}

}  // namespace
