// The server's time-outs on the real clock, one test for each kind (90 s line, 90 s quiet host,
// 20 s READY, 40 s joiner wait, 120 s relay): kvt-lobby itself keeps them. Each is its own test so
// that ctest -j runs them side by side; each takes up to ~2 min. lobby_clock_test.cpp puts the
// same time-outs, and a line trickling in byte by byte, to the millisecond on a manual clock.
#include <gtest/gtest.h>

#include "lobby_test_util.h"

using namespace lobby_test;

namespace {

long seconds_since(clock_type::time_point t0) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - t0).count() / 1000);
}

const std::string timeout_text = "Resource temporarily unavailable";

}  // namespace

TEST(LobbyTimeout, IdleClientIsDroppedAfter90Seconds) {
  server srv;
  client c("127.0.0.1", srv.port());
  ASSERT_TRUE(c.hello("Idle"));
  auto t0 = clock_type::now();
  EXPECT_TRUE(c.closed_within(100000));
  EXPECT_GE(seconds_since(t0), 89);
  EXPECT_TRUE(srv.wait_log("127.0.0.1: closed: " + timeout_text, 2000));
}

TEST(LobbyTimeout, QuietHostIsDroppedAfter90Seconds) {
  server srv;
  client host("127.0.0.1", srv.port());
  host.hello("Anna");
  host.send_line("HOST\tg\t-\t-");
  ASSERT_EQ(host.line(), "HOSTING\t1");
  auto t0 = clock_type::now();
  EXPECT_TRUE(host.closed_within(100000));
  EXPECT_GE(seconds_since(t0), 89);
  EXPECT_TRUE(srv.wait_log("127.0.0.1: game 1 ended", 2000));
  EXPECT_TRUE(srv.wait_log("127.0.0.1: closed: host went quiet", 2000));
}

TEST(LobbyTimeout, SilentHostAfterJoinedAndJoinerGivingUp) {
  server srv;
  client host("127.0.0.1", srv.port()), joiner("127.0.0.2", srv.port());
  ASSERT_NO_FATAL_FAILURE(match_host_and_joiner(host, joiner));
  auto t0 = clock_type::now();
  // The host says nothing: after 20 s its connection ends with the time-out.
  EXPECT_TRUE(host.closed_within(30000));
  EXPECT_GE(seconds_since(t0), 19);
  EXPECT_TRUE(srv.wait_log("127.0.0.1: closed: " + timeout_text, 2000));
  // Its dropped hand-over tells the joiner at once, well before the joiner's own 40 s wait ends
  // (another 20 s from here).
  EXPECT_EQ(joiner.line(10000), "DENIED\tthe host did not answer");
  EXPECT_TRUE(joiner.closed_within(2000));
}

TEST(LobbyTimeout, HostPingingInsteadOfReadyLeavesJoinerAfter40Seconds) {
  server srv;
  client host("127.0.0.1", srv.port()), joiner("127.0.0.2", srv.port());
  ASSERT_NO_FATAL_FAILURE(match_host_and_joiner(host, joiner));
  auto t0 = clock_type::now();
  // PINGs keep the host's READY wait going; the joiner gives up after 40 s.
  std::optional<std::string> reply;
  for (int i = 0; i < 50 && !reply; i++) {
    host.send_line("PING");
    reply = joiner.line(1000);
  }
  EXPECT_EQ(reply, "DENIED\tthe host did not answer");
  EXPECT_GE(seconds_since(t0), 39);
  EXPECT_TRUE(joiner.closed_within(2000));
  // The host's next line finds nobody to hand over to: its connection ends without an error.
  host.send_line("PING");
  EXPECT_TRUE(host.closed_within(3000));
  EXPECT_TRUE(srv.wait_log("127.0.0.1: game 1 ended", 2000));
  EXPECT_EQ(srv.count_log("127.0.0.1: closed:"), 0);
}

TEST(LobbyTimeout, RelayEndsAfter120SilentSeconds) {
  server srv;
  client host("127.0.0.1", srv.port()), joiner("127.0.0.2", srv.port());
  host.hello("Anna");
  joiner.hello("Jo");
  host.send_line("HOST\tg\t-\t-");
  ASSERT_EQ(host.line(), "HOSTING\t1");
  joiner.send_raw("JOIN\t1\t-\nhi");
  ASSERT_EQ(host.line(), "JOINED\tJo");
  host.send_line("READY");
  ASSERT_EQ(joiner.line(), "OK");
  ASSERT_EQ(host.bytes(2), "hi");
  auto t0 = clock_type::now();
  // The host keeps sending a byte every 5 s; the joiner stays silent until the server ends both.
  int sent = 0;
  bool closed = false;
  while (!closed && seconds_since(t0) < 140) {
    if (host.send_raw("h")) sent++;
    closed = joiner.closed_within(5000);
  }
  EXPECT_TRUE(closed);
  EXPECT_GE(seconds_since(t0), 119);
  EXPECT_TRUE(host.closed_within(3000));
  EXPECT_TRUE(srv.wait_log("127.0.0.2: game 1: 2 bytes from the joiner", 3000));
  EXPECT_TRUE(srv.wait_log("relay: ", 3000));
  auto line = srv.wait_log("relay: ", 10);
  ASSERT_TRUE(line);
  int relayed = std::stoi(line->substr(7));
  EXPECT_GE(relayed, sent - 1);
  EXPECT_LE(relayed, sent);
}
