// The server's time-outs on a manual clock (lobby_clock_server): the 90 s bound of a whole line,
// the quiet host's 90 s, the 20 s for READY, the joiner's 40 s wait and the relay's 120 s, each
// put to the millisecond where the server's own wait allows it: still open just before, ended at
// the limit. The time-outs on the real clock are in lobby_timeout_test.cpp.
#include <gtest/gtest.h>

#include <thread>

#include "lobby_test_util.h"

using namespace lobby_test;
using std::chrono::milliseconds;

namespace {

const std::string timeout_text = "Resource temporarily unavailable";

// True while a LIST on c shows game 1.
bool game_one_listed(client &c) {
  c.send_line("LIST");
  bool listed = false;
  for (std::optional<std::string> l = c.line(); l && *l != "END"; l = c.line())
    if (l->rfind("GAME\t1\t", 0) == 0) listed = true;
  return listed;
}

// A host (Anna, game "g" with id 1) and a joiner (Jo) brought to the point where the host has
// been told JOINED, with the clock at 250 ms: the joiner's wait for the hand-over began at 0, the
// host's wait for READY at 250 ms (its look at the joiner queue between waits of 250 ms for a
// line). Call it inside ASSERT_NO_FATAL_FAILURE.
void match_on_manual_clock(server &srv, client &host, client &joiner, const std::string &join = "JOIN\t1\t-\n") {
  ASSERT_TRUE(host.hello("Anna"));
  ASSERT_TRUE(joiner.hello("Jo"));
  host.send_line("HOST\tg\t-\t-");
  ASSERT_EQ(host.line(), "HOSTING\t1");
  // The host waits for a line (it looks at the joiner queue when that wait ends at 250 ms), the
  // joiner for its next request.
  ASSERT_TRUE(srv.await_waiting(2));
  joiner.send_raw(join);
  // The joiner's thread has taken the game off the list once a LIST no longer shows it.
  client watcher("127.0.0.3", srv.port());
  ASSERT_TRUE(watcher.hello("Wat"));
  for (int i = 0; i < 500 && game_one_listed(watcher); i++) std::this_thread::sleep_for(milliseconds(10));
  ASSERT_FALSE(game_one_listed(watcher));
  watcher.close_now();
  // The host waits for a line, the joiner for the hand-over; the watcher's thread has ended.
  ASSERT_TRUE(srv.await_waiting(2));
  ASSERT_TRUE(srv.advance(milliseconds(250)));
  ASSERT_EQ(host.line(), "JOINED\tJo");
  // The host waits for READY now.
  ASSERT_TRUE(srv.await_waiting(2));
}

}  // namespace

TEST(LobbyClock, AWaitForALineEndsAtNinetySecondsBeforeAndAfterHello) {
  server srv(server_clock::manual);
  client talked("127.0.0.1", srv.port()), silent("127.0.0.2", srv.port());
  ASSERT_TRUE(talked.hello("Idle"));
  // Both connections wait for a line: one after its HELLO, one for its first line.
  ASSERT_TRUE(srv.await_waiting(2));
  ASSERT_TRUE(srv.advance(milliseconds(89999)));
  EXPECT_FALSE(talked.closed_within(100));
  EXPECT_FALSE(silent.closed_within(100));
  ASSERT_TRUE(srv.advance(milliseconds(1)));
  EXPECT_TRUE(talked.closed_within(10000));
  EXPECT_TRUE(silent.closed_within(10000));
  EXPECT_TRUE(srv.wait_log("127.0.0.1: closed: " + timeout_text, 5000));
  EXPECT_TRUE(srv.wait_log("127.0.0.2: closed: " + timeout_text, 5000));
}

TEST(LobbyClock, ATricklingLineEndsNinetySecondsAfterItsWaitBegan) {
  server srv(server_clock::manual);
  client c("127.0.0.1", srv.port());
  ASSERT_TRUE(c.hello("Slow"));
  ASSERT_TRUE(srv.await_waiting(1));
  // One byte a second, never a line end: each byte arrives well within the time left.
  for (int i = 0; i < 89; i++) {
    ASSERT_TRUE(c.send_raw("x"));
    ASSERT_TRUE(srv.advance(milliseconds(1000)));
  }
  EXPECT_FALSE(c.closed_within(100));
  ASSERT_TRUE(c.send_raw("x"));
  ASSERT_TRUE(srv.advance(milliseconds(1000)));
  EXPECT_TRUE(c.closed_within(10000)) << "a bound restarted by each byte would outlast the line";
  EXPECT_TRUE(srv.wait_log("127.0.0.1: closed: " + timeout_text, 5000));
}

TEST(LobbyClock, AHostQuietForMoreThanNinetySecondsIsDroppedAndAPingRestartsTheTime) {
  server srv(server_clock::manual);
  client host("127.0.0.1", srv.port());
  ASSERT_TRUE(host.hello("Anna"));
  host.send_line("HOST\tg\t-\t-");
  ASSERT_EQ(host.line(), "HOSTING\t1");
  ASSERT_TRUE(srv.await_waiting(1));
  ASSERT_TRUE(srv.advance(milliseconds(60000)));
  host.send_line("PING");
  ASSERT_EQ(host.line(), "PONG");
  ASSERT_TRUE(srv.await_waiting(1));
  // 89.9 s after the PING (149.9 s after HOSTING) the host is still listed.
  ASSERT_TRUE(srv.advance(milliseconds(89900)));
  EXPECT_FALSE(host.closed_within(100));
  // The server looks every 250 ms; past 90 s its next look drops the host.
  ASSERT_TRUE(srv.advance(milliseconds(300)));
  EXPECT_TRUE(host.closed_within(10000));
  EXPECT_TRUE(srv.wait_log("127.0.0.1: game 1 ended", 5000));
  EXPECT_TRUE(srv.wait_log("127.0.0.1: closed: host went quiet", 5000));
}

TEST(LobbyClock, AHostSilentForTwentySecondsAfterJoinedIsDroppedAndTheJoinerToldAtOnce) {
  server srv(server_clock::manual);
  client host("127.0.0.1", srv.port()), joiner("127.0.0.2", srv.port());
  ASSERT_NO_FATAL_FAILURE(match_on_manual_clock(srv, host, joiner));
  ASSERT_TRUE(srv.advance(milliseconds(19999)));
  EXPECT_FALSE(host.closed_within(100));
  ASSERT_TRUE(srv.advance(milliseconds(1)));
  EXPECT_TRUE(host.closed_within(10000));
  EXPECT_TRUE(srv.wait_log("127.0.0.1: closed: " + timeout_text, 5000));
  // The clock stands still: the joiner is told because the hand-over was dropped, 20 s before
  // its own 40 s wait would end.
  EXPECT_EQ(joiner.line(10000), "DENIED\tthe host did not answer");
  EXPECT_TRUE(joiner.closed_within(5000));
}

TEST(LobbyClock, AJoinerWaitsFortySecondsForAHostThatOnlyPings) {
  server srv(server_clock::manual);
  client host("127.0.0.1", srv.port()), joiner("127.0.0.2", srv.port());
  ASSERT_NO_FATAL_FAILURE(match_on_manual_clock(srv, host, joiner));
  // PINGs every 5 s keep the host's READY wait going (no PONG comes back); the joiner's wait,
  // begun at 0, ends at 40 s.
  for (int i = 0; i < 7; i++) {
    host.send_line("PING");
    ASSERT_TRUE(srv.advance(milliseconds(5000)));
  }
  host.send_line("PING");
  ASSERT_TRUE(srv.advance(milliseconds(4749)));
  ASSERT_EQ(srv.clock_ms(), 39999);
  EXPECT_EQ(joiner.line(100), std::nullopt);
  ASSERT_TRUE(srv.advance(milliseconds(1)));
  EXPECT_EQ(joiner.line(10000), "DENIED\tthe host did not answer");
  EXPECT_TRUE(joiner.closed_within(5000));
  EXPECT_EQ(host.line(100), std::nullopt);
  // The host's next line finds nobody to hand over to: its connection ends without an error.
  host.send_line("PING");
  EXPECT_TRUE(host.closed_within(5000));
  EXPECT_TRUE(srv.wait_log("127.0.0.1: game 1 ended", 5000));
  EXPECT_EQ(srv.count_log("127.0.0.1: closed:"), 0);
}

TEST(LobbyClock, ARelayEndsWhenOneDirectionIsSilentFor120Seconds) {
  server srv(server_clock::manual);
  client host("127.0.0.1", srv.port()), joiner("127.0.0.2", srv.port());
  ASSERT_NO_FATAL_FAILURE(match_on_manual_clock(srv, host, joiner, "JOIN\t1\t-\nhi"));
  host.send_line("READY");
  ASSERT_EQ(joiner.line(), "OK");
  ASSERT_EQ(host.bytes(2), "hi");
  // Both directions wait for bytes now.
  ASSERT_TRUE(srv.await_waiting(2));
  const long start = srv.clock_ms();
  // The host sends a byte every 5 s; the joiner stays silent until the server ends both, 120 s
  // after its last bytes.
  int sent = 0;
  for (int i = 0; i < 24; i++) {
    if (host.send_raw("h")) sent++;
    ASSERT_TRUE(srv.advance(milliseconds(i < 23 ? 5000 : 4999)));
  }
  ASSERT_EQ(srv.clock_ms() - start, 119999);
  EXPECT_FALSE(joiner.closed_within(100));
  ASSERT_TRUE(srv.advance(milliseconds(1)));
  EXPECT_TRUE(joiner.closed_within(10000));
  EXPECT_TRUE(host.closed_within(5000));
  EXPECT_TRUE(srv.wait_log("127.0.0.2: game 1: 2 bytes from the joiner", 5000));
  auto line = srv.wait_log("relay: ", 5000);
  ASSERT_TRUE(line);
  int relayed = std::stoi(line->substr(7));
  EXPECT_GE(relayed, sent - 1);
  EXPECT_LE(relayed, sent);
}
