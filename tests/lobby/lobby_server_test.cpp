// End-to-end tests of kvt-lobby with real TCP clients on loopback; each test runs its own server.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "lobby_test_util.h"
#include "protocol.h"
#include "sha256.h"

using namespace lobby_test;
using kvt_lobby::hex_digest;

namespace {

// Two valid build ids that differ. Clients of one build see each other's games in full and may
// join them; games of the other build are only counted.
const std::string build_a = "00000000000000aa";
const std::string build_b = "00000000000000bb";

// Runs kvt-lobby with the arguments; returns the exit status and what it wrote to stderr.
std::pair<int, std::string> run_lobby(std::vector<std::string> args) {
  int err[2];
  if (pipe(err) != 0) return {-1, ""};
  pid_t pid = fork();
  if (pid == 0) {
    // The child's stderr becomes the pipe, so the messages of the program it turns into arrive in
    // the parent.
    dup2(err[1], 2);
    close(err[0]);
    std::vector<char *> argv{const_cast<char *>(KVT_LOBBY_BIN)};
    for (auto &a : args) argv.push_back(a.data());
    // execv finds the end of the arguments by this null pointer. The other pointers lead into
    // args, which is this function's own copy and outlives the call.
    argv.push_back(nullptr);
    execv(KVT_LOBBY_BIN, argv.data());
    // Reached only when execv fails. _exit leaves without running the exit handlers copied from
    // the test process.
    _exit(127);
  }
  // The parent's copy of the writing end has to go, or read() would never report the end of input
  // after the child has exited.
  close(err[1]);
  std::string text;
  char buf[512];
  // One deadline covers both the reading and the wait for the exit, so a child that keeps running
  // costs about five seconds in all.
  auto deadline = clock_type::now() + std::chrono::seconds(5);
  for (;;) {
    pollfd p{err[0], POLLIN, 0};
    // The 100 ms limit brings the loop round to the deadline check even when the child writes
    // nothing.
    if (poll(&p, 1, 100) > 0) {
      ssize_t n = read(err[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, size_t(n));
    }
    if (clock_type::now() > deadline) break;
  }
  close(err[0]);
  int status = 0;
  pid_t done = 0;
  // waitpid comes first in the condition, so the child is asked at least once even if reading has
  // used up the time.
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && clock_type::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Still running: the server accepted arguments it should have refused. It is killed and then
  // reaped, so that no process is left behind, and the caller gets -1.
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return {-1, text};
  }
  // A child ended by a signal also gives -1, which no exit status can equal.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// The same seed gives the same bytes on each run, so a failure can be repeated. The bytes take any
// value, line ends and nulls included, which suits a relay that must not interpret them.
std::string payload(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto &c : s) c = char(rng());
  return s;
}

// Gives "" both for no reply and for a refusal, so a caller that checks for 32 characters covers
// these failures as well.
std::string nonce_of(const std::optional<std::string> &ok) {
  return ok && ok->rfind("OK\t", 0) == 0 ? ok->substr(3) : "";
}

// Fractions are cut off: 389.9 ms counts as 389.
long elapsed_ms(clock_type::time_point since) {
  return long(std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count());
}

}  // namespace

TEST(LobbyServer, CommandLineRefusalsEndWithFailure) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--x"}, "usage: kvt-lobby [--port <number>]      (default 27960)\n"},
      {{"--port", "0", "extra"}, "usage: kvt-lobby [--port <number>]      (default 27960)\n"},
      {{"--port"}, "--port needs a number\n"},
      {{"--port", "70000"}, "--port needs a number\n"},
      {{"--port", "abc"}, "--port needs a number\n"},
      {{"--port", "-1"}, "--port needs a number\n"},
  };
  for (const auto &[args, text] : cases) {
    auto [status, err] = run_lobby(args);
    EXPECT_EQ(err, text) << args[0];
    EXPECT_NE(status, 0) << args[0];
    // -1 is run_lobby's own value for a child that was killed or did not end, so a refusal has to
    // be an exit by the program itself.
    EXPECT_NE(status, -1) << args[0];
  }
  // A port that is taken: the message names the port and the system's reason.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address means any interface and port 0, for which the system picks a free port;
  // getsockname below tells which one.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
  std::string port = std::to_string(ntohs(a.sin_port));
  // The last --port wins, and the message shows the number without its plus sign. The listening
  // socket stays open until this run is over, or the port would be free again.
  auto [status, err] = run_lobby({"--port", "1", "--port", "+" + port});
  EXPECT_EQ(err, "cannot listen on port " + port + ": Address already in use\n");
  EXPECT_EQ(status, 1);
  close(fd);
}

TEST(LobbyServer, StartLineShowsTheBoundPort) {
  server srv;
  ASSERT_NE(srv.port(), 0);
  client c("127.0.0.1", srv.port());
  EXPECT_TRUE(c.ok());
}

TEST(LobbyServer, HelloAndItsRefusals) {
  server srv;
  struct hcase {
    std::string first;  // "" sends nothing and ends the sending side
    std::string reply;
  };
  const hcase cases[] = {
      {"", "ERROR\tsay HELLO first"},
      {"LIST", "ERROR\tsay HELLO first"},
      {"HELLO\t2\t" + build_a + "\tAnna", "ERROR\tthis server speaks a different protocol version"},
      {"HELLO\t1\t" + std::string(16, 'A') + "\tAnna", "ERROR\tmalformed build id"},
      {"HELLO\t1\t" + build_a + "\t Anna", "ERROR\tplayer name not acceptable"},
      {"BOGUS", "ERROR\tunknown request"},
  };
  // Until HELLO has been accepted a refusal also ends the connection, so each case needs a new
  // client.
  for (const auto &c : cases) {
    client cl("127.0.0.1", srv.port());
    // Ends only the sending direction: the server sees the end of input while the reply can still
    // be read.
    if (c.first.empty())
      shutdown(cl.fd(), SHUT_WR);
    else
      cl.send_line(c.first);
    EXPECT_EQ(cl.line(), c.reply) << c.first;
    EXPECT_TRUE(cl.closed_within(2000)) << c.first;
  }
  client a("127.0.0.1", srv.port()), b("127.0.0.1", srv.port());
  std::string na = nonce_of(a.hello("Anna", build_a)), nb = nonce_of(b.hello("Bo", build_a));
  EXPECT_EQ(na.size(), 32u);
  EXPECT_TRUE(kvt_lobby::is_hex(na, 32));
  EXPECT_NE(na, nb);
  EXPECT_TRUE(srv.wait_log("127.0.0.1: Anna says hello, build " + build_a, 2000));
  // In the request loop: refusals keep the connection.
  const std::pair<std::string, std::string> loop[] = {
      {"PING", "PONG"},
      {"HELLO\t1\t" + build_a + "\tAnna", "ERROR\tnot now"},
      {"READY", "ERROR\tnot now"},
      {"PING\t", "ERROR\tunknown request"},
      {"JOIN\t4294967296\t-", "ERROR\tmalformed game id"},
      {"HOST\tg\t-\t" + std::string(64, 'a'), "ERROR\tsalt and verifier go together"},
      {"LIST\r", "END"},
      {"PING", "PONG"},
  };
  // These run in order over one connection, and the closing PING shows that it outlived the
  // refusals before it. "LIST\r" is answered like LIST because the line reader removes one CR.
  for (const auto &[req, reply] : loop) {
    a.send_line(req);
    EXPECT_EQ(a.line(), reply) << req;
  }
}

TEST(LobbyServer, HostListAndHostLeaving) {
  server srv;
  client empty("127.0.0.9", srv.port());
  empty.hello("Eve", build_a);
  empty.send_line("LIST");
  EXPECT_EQ(empty.line(), "END");

  client h1("127.0.0.1", srv.port()), h2("127.0.0.2", srv.port()), h3("127.0.0.3", srv.port());
  h1.hello("Anna", build_a);
  h2.hello("Bo", build_a);
  h3.hello("Cy", build_b);
  const std::string salt = std::string(16, '1'), verifier = std::string(64, '2');
  const std::string character = std::string(408, 'c');
  h1.send_line("HOST\tOpen game\t-\t-");
  EXPECT_EQ(h1.line(), "HOSTING\t1");
  h2.send_line("HOST\tLocked\t" + salt + "\t" + verifier + "\t" + character);
  EXPECT_EQ(h2.line(), "HOSTING\t2");
  h3.send_line("HOST\tOther build\t-\t-\t-");
  EXPECT_EQ(h3.line(), "HOSTING\t3");
  EXPECT_TRUE(srv.wait_log("127.0.0.2: Bo hosts game 2 \"Locked\"", 2000));

  client a("127.0.0.4", srv.port());
  a.hello("Dan", build_a);
  a.send_line("LIST");
  // The fourth field tells whether the game is locked. A locked game shows its salt, which a
  // joiner needs for the proof, but not its verifier; absent values appear as "-".
  EXPECT_EQ(a.line(), "GAME\t1\tOpen game\t0\tAnna\t0\t-\t-");
  EXPECT_EQ(a.line(), "GAME\t2\tLocked\t1\tBo\t0\t" + salt + "\t" + character);
  // Cy's game belongs to build_b, so Dan gets it as a count and not as a GAME line.
  EXPECT_EQ(a.line(), "OTHER\t1");
  EXPECT_EQ(a.line(), "END");

  empty.send_line("LIST");  // a third build sees only the count
  empty.line();
  client z("127.0.0.5", srv.port());
  z.hello("Zed", "00000000000000cc");
  z.send_line("LIST");
  EXPECT_EQ(z.line(), "OTHER\t3");
  EXPECT_EQ(z.line(), "END");

  // A waiting host may only PING.
  h1.send_line("LIST");
  EXPECT_EQ(h1.line(), "ERROR\tonly PING while hosting");
  h1.send_line("garbage");
  // While hosting, even a word the parser does not know gets this answer and not "unknown
  // request".
  EXPECT_EQ(h1.line(), "ERROR\tonly PING while hosting");
  h1.send_line("PING");
  EXPECT_EQ(h1.line(), "PONG");
  // ... and the refused lines cost it nothing: its game is still listed.
  a.send_line("LIST");
  EXPECT_EQ(a.line(), "GAME\t1\tOpen game\t0\tAnna\t0\t-\t-");
  EXPECT_EQ(a.line(), "GAME\t2\tLocked\t1\tBo\t0\t" + salt + "\t" + character);
  EXPECT_EQ(a.line(), "OTHER\t1");
  EXPECT_EQ(a.line(), "END");

  // A host that leaves takes its game off the list.
  h1.close_now();
  // The server notices the closed connection in its own time; listing before this log line could
  // still show game 1.
  EXPECT_TRUE(srv.wait_log("127.0.0.1: game 1 ended", 3000));
  a.send_line("LIST");
  EXPECT_EQ(a.line(), "GAME\t2\tLocked\t1\tBo\t0\t" + salt + "\t" + character);
  EXPECT_EQ(a.line(), "OTHER\t1");
  EXPECT_EQ(a.line(), "END");
  // Leaving in good order and having requests refused must not be logged as a forced close.
  EXPECT_EQ(srv.count_log(": closed:"), 0);
}

TEST(LobbyServer, JoinRefusalsWaitAndKeepTheConnection) {
  server srv;
  client host("127.0.0.1", srv.port()), other("127.0.0.2", srv.port());
  std::string host_nonce = nonce_of(host.hello("Anna", build_a));
  other.hello("Olga", build_b);
  const std::string password = "sesame";
  std::string salt = hex_digest("1700000000" + host_nonce + "Locked").substr(0, 16);
  // The server receives only this digest of salt and password. A joiner proves the password with
  // hex_digest(own nonce + verifier), which the server can work out for itself from what it holds.
  std::string verifier = hex_digest(salt + password);
  host.send_line("HOST\tLocked\t" + salt + "\t" + verifier);
  ASSERT_EQ(host.line(), "HOSTING\t1");
  other.send_line("HOST\tElsewhere\t-\t-");
  ASSERT_EQ(other.line(), "HOSTING\t2");

  client j("127.0.0.3", srv.port());
  std::string jn = nonce_of(j.hello("Jo", build_a));
  // Game 2 was hosted with build_b, hence the refusal for its build. The last proof uses the right
  // verifier but the host's nonce in place of the joiner's, so a proof made for one connection
  // does not open the game on another.
  const std::pair<std::string, std::string> refusals[] = {
      {"JOIN\t99\t-", "DENIED\tthat game is no longer there"},
      {"JOIN\t2\t-", "DENIED\tthat game runs a different build"},
      {"JOIN\t1\t-", "DENIED\tthis game needs its password"},
      {"JOIN\t1\t" + hex_digest(jn + hex_digest(salt + "wrong")), "DENIED\twrong password"},
      {"JOIN\t1\t" + hex_digest(host_nonce + verifier), "DENIED\twrong password"},  // replayed
  };
  for (const auto &[req, reply] : refusals) {
    auto t0 = clock_type::now();
    j.send_line(req);
    EXPECT_EQ(j.line(), reply) << req;
    // Each refusal has to be held back. The bound is a lower one only, so an answer delayed by a
    // busy machine does not fail this check.
    EXPECT_GE(elapsed_ms(t0), 390) << req;
  }
  j.send_line("PING");
  EXPECT_EQ(j.line(), "PONG");
  // The right password opens it.
  j.send_line("JOIN\t1\t" + hex_digest(jn + hex_digest(salt + password)));
  EXPECT_EQ(host.line(), "JOINED\tJo");
  host.send_line("READY");
  EXPECT_EQ(j.line(), "OK");
  EXPECT_TRUE(srv.wait_log("127.0.0.3: Jo joined game 1 \"Locked\"", 2000));
}

TEST(LobbyServer, HandOverRelaysMegabytesBothWays) {
  server srv;
  client host("127.0.0.1", srv.port()), joiner("127.0.0.2", srv.port());
  host.hello("Anna", build_a);
  joiner.hello("Jo", build_a);
  host.send_line("HOST\tBig\t-\t-\t-");
  ASSERT_EQ(host.line(), "HOSTING\t1");

  // The two sizes differ, 1052675 and 1049353 bytes, so the counts in the log cannot be mistaken
  // for each other, and neither is a round number of blocks.
  const std::string from_host = payload((1 << 20) + 4099, 1);
  const std::string from_joiner = payload((1 << 20) + 777, 2);
  // The first bytes of each side travel in the same write as its last lobby line, and an
  // unlocked game takes any proof.
  ASSERT_TRUE(joiner.send_raw("JOIN\t1\t" + std::string(64, 'f') + "\n" + from_joiner.substr(0, 1000)));
  ASSERT_EQ(host.line(), "JOINED\tJo");
  // A PING before READY gets no answer; the host's next bytes must be the joiner's.
  ASSERT_TRUE(host.send_raw("PING\nREADY\n" + from_host.substr(0, 3000)));
  ASSERT_EQ(joiner.line(), "OK");

  // Both directions are sent and read at the same time. One thread that sent a megabyte before
  // reading could block for good once the socket buffers were full.
  std::thread host_sender([&] { host.send_raw(from_host.substr(3000)); });
  std::thread joiner_sender([&] { joiner.send_raw(from_joiner.substr(1000)); });
  std::optional<std::string> at_host, at_joiner;
  // The expected size includes the 1000 bytes sent together with JOIN, which the server already
  // held when the relay began.
  std::thread host_reader([&] { at_host = host.bytes(from_joiner.size(), 20000); });
  at_joiner = joiner.bytes(from_host.size(), 20000);
  host_reader.join();
  host_sender.join();
  joiner_sender.join();
  ASSERT_TRUE(at_host && at_joiner);
  // Comparing digests keeps a failure from printing megabytes of random bytes.
  EXPECT_EQ(hex_digest(*at_host), hex_digest(from_joiner));
  EXPECT_EQ(hex_digest(*at_joiner), hex_digest(from_host));

  // Each side's end reaches the other, and the relay ends when both have closed.
  host.close_now();
  EXPECT_TRUE(joiner.closed_within(3000));
  joiner.close_now();
  // The count equals the payload alone: PING and READY are left out, while the 3000 bytes that
  // came in the same write are included.
  EXPECT_TRUE(srv.wait_log("relay: " + std::to_string(from_host.size()) + " bytes from the host", 3000));
  EXPECT_TRUE(
      srv.wait_log("127.0.0.2: game 1: " + std::to_string(from_joiner.size()) + " bytes from the joiner", 3000));
  EXPECT_TRUE(srv.wait_log("127.0.0.1: game 1 ended", 3000));
  EXPECT_EQ(srv.count_log(": closed:"), 0);
}

// A copy that stops sends its reason, shuts its sending side and reads on until the other copy
// closes. Through the relay its last bytes arrive before the end, the other copy's bytes still
// reach it after its half-close, and neither side is reset.
TEST(LobbyServer, ACopyThatStopsIsHeardToTheEndAndStillHearsTheOther) {
  server srv;
  client host("127.0.0.1", srv.port()), joiner("127.0.0.2", srv.port());
  // An ASSERT inside the helper leaves only the helper; this wrapper stops the test as well.
  ASSERT_NO_FATAL_FAILURE(match_host_and_joiner(host, joiner));
  host.send_line("READY");
  ASSERT_EQ(joiner.line(), "OK");
  // The joiner keeps talking while the host stops.
  const std::string input = payload(200000, 3);
  std::thread talker([&] { joiner.send_raw(input); });
  const std::string stop = "X-stop-reason-1";
  ASSERT_TRUE(host.send_raw(stop));
  host.shut_write();
  ASSERT_TRUE(joiner.ends_orderly_within(10000));
  EXPECT_EQ(joiner.unread(), stop);
  // The sender must be finished before "after" goes out on the same socket, or the two could mix
  // and the exact comparison below would fail.
  talker.join();
  ASSERT_TRUE(joiner.send_raw("after"));
  joiner.shut_write();
  ASSERT_TRUE(host.ends_orderly_within(10000));
  EXPECT_EQ(host.unread(), input + "after");
  EXPECT_TRUE(srv.wait_log("relay: " + std::to_string(stop.size()) + " bytes from the host", 3000));
  // 200000 bytes of input and the 5 of "after" make 200005.
  EXPECT_TRUE(srv.wait_log("game 1: " + std::to_string(input.size() + 5) + " bytes from the joiner", 3000));
  EXPECT_EQ(srv.count_log(": closed:"), 0);
}

TEST(LobbyServer, NinthConnectionFromOneAddressIsRefused) {
  server srv;
  std::vector<client> eight;
  for (int i = 0; i < 8; i++) {
    eight.emplace_back("127.0.0.7", srv.port());
    ASSERT_EQ(nonce_of(eight.back().hello("P" + std::to_string(i))).size(), 32u);
  }
  client ninth("127.0.0.7", srv.port());
  // The refusal comes without a HELLO, as soon as the connection is made.
  EXPECT_EQ(ninth.line(), "ERROR\ttoo many connections from your address");
  EXPECT_TRUE(ninth.closed_within(2000));
  client elsewhere("127.0.0.8", srv.port());
  EXPECT_EQ(nonce_of(elsewhere.hello("Q")).size(), 32u);
  // When one of the eight leaves, the address may connect again.
  eight[0].close_now();
  bool admitted = false;
  // The server frees the place only when it has noticed the close, so a first refusal is no
  // failure. Fifty tries with pauses of 20 ms allow at least a second for it.
  for (int tries = 0; tries < 50 && !admitted; tries++) {
    client again("127.0.0.7", srv.port());
    admitted = nonce_of(again.hello("R")).size() == 32;
    if (!admitted) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(admitted);
}

TEST(LobbyServer, FullAtTwoHundredGames) {
  server srv;
  std::vector<client> hosts;
  for (int i = 0; i < 200; i++) {
    // i / 8 puts eight hosts on each address, the most that one may have: hosts 0 to 7 share the
    // first and host 199 is on the 25th.
    hosts.emplace_back(addr(0, 1, 1 + i / 8), srv.port());
    hosts.back().hello("H" + std::to_string(i));
    hosts.back().send_line("HOST\tg" + std::to_string(i) + "\t-\t-");
    ASSERT_EQ(hosts.back().line(), "HOSTING\t" + std::to_string(i + 1));
  }
  client late("127.0.0.99", srv.port());
  late.hello("Late");
  late.send_line("HOST\tlate\t-\t-");
  EXPECT_EQ(late.line(), "ERROR\tthe server is full");
  late.send_line("PING");
  // Being full refuses the HOST but keeps the connection, which the second attempt below needs.
  EXPECT_EQ(late.line(), "PONG");
  hosts[0].close_now();
  ASSERT_TRUE(srv.wait_log("127.0.1.1: game 1 ended", 3000));
  late.send_line("HOST\tlate\t-\t-");
  EXPECT_EQ(late.line(), "HOSTING\t202");  // the refused HOST used up 201
}

TEST(LobbyServer, TwoRacingJoinsOneWins) {
  server srv;
  client host("127.0.0.1", srv.port()), j1("127.0.0.2", srv.port()), j2("127.0.0.3", srv.port());
  host.hello("Anna");
  j1.hello("One");
  j2.hello("Two");
  host.send_line("HOST\tRace\t-\t-");
  ASSERT_EQ(host.line(), "HOSTING\t1");
  // Both threads count themselves in and spin until the other is there, so the two JOIN lines
  // leave as close together as possible.
  std::atomic<int> ready{0};
  auto go = [&](client &c) {
    ready++;
    while (ready < 2) std::this_thread::yield();
    c.send_line("JOIN\t1\t-");
  };
  auto t0 = clock_type::now();  // before the joins are sent: the delay is measured from them
  std::thread t1([&] { go(j1); }), t2([&] { go(j2); });
  t1.join();
  t2.join();
  auto joined = host.line();
  ASSERT_TRUE(joined);
  host.send_line("READY");
  // Either joiner may win; the name the host was told decides which client must get which answer.
  client &winner = *joined == "JOINED\tOne" ? j1 : j2;
  client &loser = *joined == "JOINED\tOne" ? j2 : j1;
  EXPECT_EQ(winner.line(), "OK");
  EXPECT_EQ(loser.line(), "DENIED\tthat game is no longer there");
  EXPECT_GE(elapsed_ms(t0), 350);
  loser.send_line("PING");
  EXPECT_EQ(loser.line(), "PONG");
}

TEST(LobbyServer, HostThatDoesNotSayReadyIsDropped) {
  server srv;
  client host("127.0.0.1", srv.port()), joiner("127.0.0.2", srv.port());
  ASSERT_NO_FATAL_FAILURE(match_host_and_joiner(host, joiner));
  // Any line but READY would do as long as it is not PING, which the server passes over at this
  // point.
  host.send_line("LIST");
  EXPECT_TRUE(host.closed_within(3000));
  EXPECT_EQ(joiner.line(), "DENIED\tthe host did not answer");
  // Here the joiner is closed too, unlike after the other DENIED answers, which leave the
  // connection open for another try.
  EXPECT_TRUE(joiner.closed_within(3000));
  ASSERT_TRUE(srv.wait_log("127.0.0.1: closed: host did not say READY", 3000));
  auto log = srv.log();
  auto ended = std::find(log.begin(), log.end(), "127.0.0.1: game 1 ended");
  auto closed = std::find(log.begin(), log.end(), "127.0.0.1: closed: host did not say READY");
  // The game must be gone before the host's connection is reported closed. If the "ended" line
  // were absent, find would return end(), which lies behind the other line, and the check would
  // fail too.
  EXPECT_LT(ended, closed);
}
