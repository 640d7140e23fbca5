// Bad input and load: the server stays up, keeps answering others, and returns to its baseline
// of threads and descriptors. Every loop is bounded in count; how many connections a second the
// server takes is a benchmark figure (bench/lobby), not checked here.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "lobby_test_util.h"

using namespace lobby_test;

namespace {

// Waits until the server's threads and descriptors are back to the baseline. A thousand closing
// connection threads take seconds on a loaded machine: the wait is long (the test's own time
// limit is longer), and a server that never gets back is still caught.
constexpr int baseline_wait_ms = 180000;
bool back_to_baseline(server &srv, int threads, int fds) {
  auto deadline = clock_type::now() + std::chrono::milliseconds(baseline_wait_ms);
  while (clock_type::now() < deadline) {
    if (srv.threads() <= threads && srv.descriptors() <= fds) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// One served connection first, so that threads a runtime starts lazily count in the baseline.
void warm_up(server &srv) {
  {
    client c("127.0.0.1", srv.port());
    c.hello("Warm");
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

}  // namespace

TEST(LobbyRobustness, BadInputLeavesServerUpAndAtBaseline) {
  raise_fd_limit();
  server srv;
  ASSERT_NE(srv.port(), 0);
  warm_up(srv);
  const int threads0 = srv.threads(), fds0 = srv.descriptors();

  constexpr int workers = 24, per_worker = 125;  // 3000 connections
  std::atomic<int> done{0};
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0}, unanswered{0};
  std::string first_miss;
  // Another player keeps using the server meanwhile.
  std::thread bystander([&] {
    client c("127.0.0.1", srv.port());
    if (!c.hello("Calm")) return;
    for (int i = 0; i < 2000 && !stop; i++) {
      c.send_line("LIST");
      // Games hosted by the junk senders may come first; the answer must still end.
      auto reply = c.line(5000);
      for (int k = 0; k < 300 && reply && reply->rfind("GAME\t", 0) == 0; k++) reply = c.line(5000);
      if (reply && reply->rfind("OTHER\t", 0) == 0) reply = c.line(5000);
      if (reply == "END") {
        answered++;
      } else {
        if (unanswered++ == 0) first_miss = reply.value_or("(nothing)") + " at " + std::to_string(i);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; w++) {
    pool.emplace_back([&, w] {
      std::mt19937 rng(1234 + w);
      std::string src = addr(0, 2, 1 + w);
      for (int i = 0; i < per_worker; i++) {
        client c(src, srv.port());
        if (!c.ok()) continue;
        std::string junk(rng() % 4096, '\0');
        for (auto &ch : junk) ch = char(rng());
        switch (i % 7) {
          case 0:
            c.send_raw(junk);
            break;  // random bytes
          case 1:
            c.send_raw(std::string(2048, 'a') + "\n");
            break;  // over-long line
          case 2:
            c.send_raw("HELLO\t1\t0123456789abcdef\t\xff\xfe\n");
            break;  // not UTF-8
          case 3:
            c.send_raw("HELLO\t1\t0123456789abcdef\tNoEnd");
            break;  // no LF
          case 4:
            c.send_raw(junk.substr(0, 100));
            c.reset_now();
            break;  // abrupt close
          case 5:
            c.send_raw("HELLO\t1\t0123456789abcdef\tX\n" + junk + "\n");
            break;
          case 6:
            c.send_raw("HELLO\t1\t0123456789abcdef\tY\nHOST\tg\t-\t-\n" + junk);
            break;
        }
        if (c.ok()) {
          if (i % 2) c.closed_within(300);  // let the server end some, cut others short
          c.close_now();
        }
        done++;
      }
    });
  }
  for (auto &t : pool) t.join();
  stop = true;
  bystander.join();
  EXPECT_GE(done.load(), workers * per_worker * 2 / 3) << "most connections were made";
  EXPECT_TRUE(srv.alive());
  EXPECT_GT(answered.load(), 0);
  EXPECT_EQ(unanswered.load(), 0) << first_miss;
  EXPECT_TRUE(back_to_baseline(srv, threads0, fds0)) << "threads " << srv.threads() << " (was " << threads0 << "), fds "
                                                     << srv.descriptors() << " (was " << fds0 << ")";
  EXPECT_GT(srv.count_log("closed: not UTF-8"), 0);
  EXPECT_GT(srv.count_log("closed: line too long or cut off"), 0);
  // Still serving afterwards.
  client after("127.0.0.1", srv.port());
  auto ok = after.hello("After");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->substr(0, 3), "OK\t");
}

TEST(LobbyRobustness, GlobalConnectionLimitRefusesAndRecovers) {
  raise_fd_limit();
  server srv;
  ASSERT_NE(srv.port(), 0);
  warm_up(srv);
  const int threads0 = srv.threads(), fds0 = srv.descriptors();
  std::vector<client> held;
  held.reserve(4200);
  std::optional<std::string> refusal;
  // 8 per address over many addresses, until the server turns one away (at most 4200).
  for (int i = 0; i < 4200 && !refusal; i++) {
    client c(addr(0, 4 + i / 8 / 250, 1 + (i / 8) % 250), srv.port());
    ASSERT_TRUE(c.ok());
    c.send_line("HELLO\t1\t0123456789abcdef\tP");
    auto reply = c.line(5000);
    ASSERT_TRUE(reply);
    if (reply->rfind("OK\t", 0) != 0) {
      refusal = reply;
      EXPECT_TRUE(c.closed_within(2000));
    } else {
      held.push_back(std::move(c));
    }
  }
  ASSERT_TRUE(refusal);
  EXPECT_EQ(*refusal, "ERROR\tthe server is busy, try again later");
  EXPECT_LE(held.size(), 4096u);
  EXPECT_GE(held.size(), 900u);
  EXPECT_TRUE(srv.alive());
  held.clear();
  EXPECT_TRUE(back_to_baseline(srv, threads0, fds0)) << "threads " << srv.threads() << " (was " << threads0 << "), fds "
                                                     << srv.descriptors() << " (was " << fds0 << ")";
  client again("127.0.0.1", srv.port());
  auto ok = again.hello("Again");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->substr(0, 3), "OK\t");
}
