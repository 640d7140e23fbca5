// The lobby client against the real kvt-lobby (started on a port it picks) and, for what the real
// one never does, a fake lobby: a thread on a loopback port that plays a script. The start-up lobby
// path runs in a small helper program (lobby_start_helper.cpp), each copy in its own folder tree.
// The client is one per process: a second client of a case runs in a forked child.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lobby_test_util.h"
#include "net_digest.h"
#include "net_link.h"
#include "net_lobby.h"
#include "net_session.h"
#include "net_session_local.h"
#include "support/text_files.h"

extern char **environ;

namespace {

using lobby_test::server;

std::string address_of(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

// Reads one line (without its LF) from fd within 10 s; empty when none came.
std::string read_fd_line(int fd) {
  std::string line;
  for (;;) {
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0) return line;
    char c;
    if (recv(fd, &c, 1, 0) != 1) return line;
    if (c == '\n') return line;
    line += c;
  }
}

void write_fd(int fd, const std::string &bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += size_t(n);
  }
}

// A lobby that plays a script on the first connection to a loopback port (0: one the system picks).
class fake_lobby {
 public:
  explicit fake_lobby(std::function<void(int fd)> script, uint16_t wanted = 0) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(wanted);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || listen(listener_, 4) != 0) {
      close(listener_);
      listener_ = -1;
      return;
    }
    socklen_t size = sizeof a;
    getsockname(listener_, reinterpret_cast<sockaddr *>(&a), &size);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, script] {
      pollfd p = {listener_, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) return;
      int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      script(fd);
      close(fd);
    });
  }
  ~fake_lobby() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  bool ok() const { return listener_ >= 0; }
  uint16_t port() const { return port_; }
  // Joins the script's thread (the script has ended).
  void finish() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};

// The fake's greeting: takes HELLO, answers OK with a nonce.
void greet(int fd) {
  read_fd_line(fd);
  write_fd(fd, "OK\t0123456789abcdef0123456789abcdef\n");
}

class LobbyClient : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    lobby_set_reply_time_out(0);
    lobby_set_character(nullptr);
  }
  void TearDown() override {
    lobby_disconnect();
    lobby_set_reply_time_out(0);
    lobby_set_character(nullptr);
  }
};

// Runs body in a forked child (the other client of a case); returns its pid.
pid_t in_child(const std::function<int()> &body) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int child_status(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A joiner's raw connection to the real lobby's game 1 without a password: hello, join, the
// lobby's answer.
std::string raw_join(lobby_test::client &joiner, const std::string &name) {
  joiner.hello(name, lobby_build_id());
  joiner.send_line("JOIN\t1\t-");
  return joiner.line(20000).value_or("(nothing)");
}

TEST(LobbyBuild, TheBuildIdIsTheDigestOfTheVersionText) {
  EXPECT_STREQ(lobby_build_id(), "65cac54610ea7f7f");
  EXPECT_EQ(strlen(lobby_version()), 190u);
  EXPECT_EQ(strncmp(lobby_version(), "v0.8+KVT_MOD_SEASON_OUTFITS+", 28), 0);
}

TEST_F(LobbyClient, AHostWaitsUntilTheJoinerIsAnnouncedAndAnswersReady) {
  server lobby;
  ASSERT_NE(lobby.port(), 0);
  char error[200] = "";
  ASSERT_EQ(lobby_connect(address_of(lobby.port()).c_str(), "Anna", error, sizeof error), 1) << error;
  ASSERT_EQ(lobby_host("g", nullptr, error, sizeof error), 1) << error;
  char name[100] = "";
  EXPECT_EQ(lobby_wait(name, sizeof name), 0);  // nobody yet, and the call did not wait

  lobby_test::client joiner("127.0.0.2", lobby.port());
  std::string answer;
  std::thread join([&] { answer = raw_join(joiner, "Jo"); });
  int arrived = 0;
  for (int i = 0; i < 2000 && arrived == 0; i++) {
    arrived = lobby_wait(name, sizeof name);
    if (arrived == 0) usleep(10 * 1000);
  }
  join.join();
  ASSERT_EQ(arrived, 1);
  EXPECT_STREQ(name, "Jo");
  EXPECT_EQ(answer, "OK");  // the lobby had READY from the host
  // The connection now reaches the joiner.
  ASSERT_EQ(net_link_send("S123", 4), 1);
  EXPECT_EQ(joiner.bytes(4), "S123");
}

TEST_F(LobbyClient, ListAndJoinWithThePasswordProofAndTheExchangeByteComesNext) {
  server lobby;
  ASSERT_NE(lobby.port(), 0);
  const std::string address = address_of(lobby.port());
  lobby_character summary = {};
  snprintf(summary.name, sizeof summary.name, "Hero");
  summary.level = 7;
  char hex[lobby_character_digits + 1];
  lobby_character_write(summary, hex);
  pid_t host = in_child([&] {
    char error[200], name[100];
    lobby_set_character(hex);
    if (!lobby_connect(address.c_str(), "Anna", error, sizeof error)) return 2;
    if (!lobby_host("duel", "s3cret", error, sizeof error)) return 3;
    int arrived = 0;
    for (int i = 0; i < 3000 && arrived == 0; i++)
      if ((arrived = lobby_wait(name, sizeof name)) == 0) usleep(10 * 1000);
    if (arrived != 1 || strcmp(name, "Jo") != 0) return 4;
    // The session exchange's first bytes, right behind READY.
    return net_link_send("Sxyz", 4) ? 0 : 5;
  });
  ASSERT_TRUE(lobby.wait_log("hosts game", 20000));

  char error[200] = "";
  ASSERT_EQ(lobby_connect(address.c_str(), "Jo", error, sizeof error), 1) << error;
  lobby_game games[32];
  ASSERT_EQ(lobby_list(games, 32, error, sizeof error), 1) << error;
  EXPECT_STREQ(games[0].name, "duel");
  EXPECT_STREQ(games[0].host, "Anna");
  EXPECT_EQ(games[0].locked, 1);
  EXPECT_EQ(strlen(games[0].salt), 16u);
  EXPECT_STREQ(games[0].character, hex);
  EXPECT_EQ(lobby_other_games(), 0);

  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(lobby_join(&games[0], "wrong", error, sizeof error), 0);
  EXPECT_STREQ(error, "wrong password");
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(390));  // the lobby's pause
  EXPECT_EQ(lobby_join(&games[0], nullptr, error, sizeof error), 0);
  EXPECT_STREQ(error, "wrong password");

  ASSERT_EQ(lobby_join(&games[0], "s3cret", error, sizeof error), 1) << error;
  char next[4];
  ASSERT_EQ(net_link_receive_all(next, 4, 20), 1);
  EXPECT_EQ(std::string(next, 4), "Sxyz");
  EXPECT_EQ(child_status(host), 0);
  // The password itself never reached the lobby: its log and what the client sent hold only
  // digests (the proxy tests of the start-up path look at the wire).
  for (const std::string &line : lobby.log()) EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(LobbyClient, AGameGoneAndTheLobbyClosingAreToldPlainly) {
  server lobby;
  char error[200] = "";
  ASSERT_EQ(lobby_connect(address_of(lobby.port()).c_str(), "Jo", error, sizeof error), 1);
  lobby_game gone = {};
  gone.id = 77;
  snprintf(gone.salt, sizeof gone.salt, "-");
  EXPECT_EQ(lobby_join(&gone, nullptr, error, sizeof error), 0);
  EXPECT_STREQ(error, "that game is no longer there");
  lobby_disconnect();

  // Closing in the middle of a list, and before answering a join.
  fake_lobby closes_in_list([](int fd) {
    greet(fd);
    read_fd_line(fd);
    write_fd(fd, "GAME\t1\tg\t0\tA\t3\t-\t-\n");
  });
  ASSERT_EQ(lobby_connect(address_of(closes_in_list.port()).c_str(), "Jo", error, sizeof error), 1);
  lobby_game games[4];
  EXPECT_EQ(lobby_list(games, 4, error, sizeof error), -1);
  EXPECT_STREQ(error, "the game server is gone");
  lobby_disconnect();
  fake_lobby closes_in_join([](int fd) {
    greet(fd);
    read_fd_line(fd);
  });
  ASSERT_EQ(lobby_connect(address_of(closes_in_join.port()).c_str(), "Jo", error, sizeof error), 1);
  games[0] = gone;
  EXPECT_EQ(lobby_join(&games[0], nullptr, error, sizeof error), 0);
  EXPECT_STREQ(error, "the server did not answer");
}

TEST_F(LobbyClient, AddressesWithoutAPortOrWithABadOne) {
  char error[200] = "";
  for (const char *address : {"127.0.0.1:abc", "127.0.0.1:99999", "127.0.0.1:-5", "127.0.0.1:0"}) {
    EXPECT_EQ(lobby_connect(address, "Jo", error, sizeof error), 0);
    EXPECT_EQ(std::string(error), std::string("cannot reach the game server at ") + address);
    lobby_disconnect();
  }
  // No port: 27960 (only when that port is free on this machine).
  std::string hello;
  fake_lobby on_default(
      [&](int fd) {
        hello = read_fd_line(fd);
        write_fd(fd, "OK\tabc\n");
      },
      lobby_default_port);
  if (!on_default.ok()) GTEST_SKIP() << "port 27960 is taken on this machine";
  EXPECT_EQ(lobby_connect("127.0.0.1", "Jo", error, sizeof error), 1) << error;
  on_default.finish();
  EXPECT_EQ(hello, std::string("HELLO\t1\t65cac54610ea7f7f\tJo"));
}

TEST_F(LobbyClient, ARefusedHelloGivesTheLobbysTextWithoutControlCharacters) {
  char error[200] = "";
  fake_lobby refuses([](int fd) {
    read_fd_line(fd);
    write_fd(fd, "ERROR\tthis server speaks a different\x1b[2J protocol version\n");
  });
  EXPECT_EQ(lobby_connect(address_of(refuses.port()).c_str(), "Jo", error, sizeof error), 0);
  EXPECT_STREQ(error, "this server speaks a different[2J protocol version");
}

TEST_F(LobbyClient, ASilentLobbyOrATrickledReplyEndsWithinTheBoundForTheWholeReply) {
  lobby_set_reply_time_out(300);
  char error[200] = "";
  fake_lobby silent([](int fd) {
    read_fd_line(fd);
    char c;
    recv(fd, &c, 1, 0);  // until the client goes
  });
  EXPECT_EQ(lobby_connect(address_of(silent.port()).c_str(), "Jo", error, sizeof error), 0);
  EXPECT_STREQ(error, "the server did not answer");
  lobby_disconnect();

  // A list that never ends: complete lines, one every 50 ms. A bound per byte or per line would
  // wait for ever.
  fake_lobby trickles([](int fd) {
    greet(fd);
    read_fd_line(fd);
    for (int id = 1;; id++) {
      std::string line = "GAME\t" + std::to_string(id) + "\tg\t0\tA\t3\t-\t-\n";
      if (send(fd, line.data(), line.size(), MSG_NOSIGNAL) <= 0) return;
      usleep(50 * 1000);
    }
  });
  lobby_set_reply_time_out(0);
  ASSERT_EQ(lobby_connect(address_of(trickles.port()).c_str(), "Jo", error, sizeof error), 1);
  lobby_set_reply_time_out(1000);
  lobby_game games[4];
  EXPECT_EQ(lobby_list(games, 4, error, sizeof error), -1);
  EXPECT_STREQ(error, "the game server is gone");
  lobby_disconnect();
}

TEST_F(LobbyClient, ALobbyThatDoesNotKnowTheCharacterIsAskedAgainWithoutIt) {
  std::vector<std::string> requests;
  fake_lobby old([&](int fd) {
    greet(fd);
    requests.push_back(read_fd_line(fd));
    write_fd(fd, "ERROR\tunknown request\n");
    requests.push_back(read_fd_line(fd));
    write_fd(fd, "HOSTING\t9\n");
  });
  char error[200] = "";
  ASSERT_EQ(lobby_connect(address_of(old.port()).c_str(), "Anna", error, sizeof error), 1);
  lobby_set_character("00ff");
  EXPECT_EQ(lobby_host("g", nullptr, error, sizeof error), 1) << error;
  old.finish();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], "HOST\tg\t-\t-\t00ff");
  EXPECT_EQ(requests[1], "HOST\tg\t-\t-");
}

TEST_F(LobbyClient, AListKeepsTheLowestIdsThatFitAndStillReadsOther) {
  fake_lobby many([](int fd) {
    greet(fd);
    read_fd_line(fd);
    std::string reply;
    for (int id = 1; id <= 40; id++)
      reply += "GAME\t" + std::to_string(id) + "\tgame " + std::to_string(id) + "\t" + (id == 2 ? "1" : "0") +
               "\tHost\x07" + std::to_string(id) + "\t" + std::to_string(id * 3) + "\t" +
               (id == 2 ? "0123456789abcdef" : "-") + "\t" + (id == 3 ? "00ff" : "-") + "\n";
    reply += "GAME\tbroken\n";
    reply += "OTHER\t3\nEND\n";
    write_fd(fd, reply);
  });
  char error[200] = "";
  ASSERT_EQ(lobby_connect(address_of(many.port()).c_str(), "Jo", error, sizeof error), 1);
  lobby_game games[32];
  ASSERT_EQ(lobby_list(games, 32, error, sizeof error), 32);
  for (int i = 0; i < 32; i++) EXPECT_EQ(games[i].id, i + 1);
  EXPECT_EQ(lobby_other_games(), 3);
  EXPECT_STREQ(games[0].character, "");  // "-" is none
  EXPECT_STREQ(games[2].character, "00ff");
  EXPECT_STREQ(games[1].salt, "0123456789abcdef");
  EXPECT_EQ(games[1].locked, 1);
  EXPECT_EQ(games[1].age, 6);
  EXPECT_STREQ(games[1].host, "Host2");  // the BEL is gone
}

TEST_F(LobbyClient, PongAndJoinedInOnePieceAnnounceTheJoinerAndReadyIsSent) {
  std::string after;
  fake_lobby host_side([&](int fd) {
    greet(fd);
    read_fd_line(fd);
    write_fd(fd, "HOSTING\t1\n");
    usleep(100 * 1000);
    write_fd(fd, "PONG\nJOINED\tB\x1b]0;owned\x07ob\n");
    after = read_fd_line(fd);
  });
  char error[200] = "", name[100] = "";
  ASSERT_EQ(lobby_connect(address_of(host_side.port()).c_str(), "Anna", error, sizeof error), 1);
  ASSERT_EQ(lobby_host("g", nullptr, error, sizeof error), 1);
  int arrived = 0;
  for (int i = 0; i < 2000 && arrived == 0; i++)
    if ((arrived = lobby_wait(name, sizeof name)) == 0) usleep(10 * 1000);
  EXPECT_EQ(arrived, 1);
  EXPECT_STREQ(name, "B]0;ownedob");
  host_side.finish();
  EXPECT_EQ(after, "READY");
  EXPECT_EQ(lobby_wait(name, sizeof name), -1);  // the lobby has gone
}

// Names from the environment become names the lobby takes; the real lobby accepts each and logs
// it as cleaned.
TEST_F(LobbyClient, NamesFromTheEnvironmentBecomeValidLobbyNames) {
  struct example {
    const char *given, *cleaned;
  };
  const example examples[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcde\xc3\xa9", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"},  // cut before the split é
      {"An\tna", "Anna"},
      {"An\nna", "Anna"},
      {"An\x1b[1mna", "An[1mna"},
      {"An\x7fna", "Anna"},
      {"An\xc2\x85na", "Anna"},
      {"An\xff\xc3na\xe2\x82", "Anna"},
      {"  \xe2\x80\x83 Anna \t ", "Anna"},
  };
  server lobby;
  ASSERT_NE(lobby.port(), 0);
  int id = 0;
  for (const example &e : examples) {
    char cleaned[lobby_name_bytes + 1];
    lobby_clean_name(e.given, cleaned, sizeof cleaned);
    EXPECT_STREQ(cleaned, e.cleaned) << e.given;
    setenv("KVT_PLAYER", e.given, 1);
    char error[200] = "";
    EXPECT_EQ(lobby_connect(address_of(lobby.port()).c_str(), net_session_player_name(), error, sizeof error), 1)
        << e.given << ": " << error;
    EXPECT_EQ(lobby_host(e.given, nullptr, error, sizeof error), 1) << e.given << ": " << error;
    id++;
    EXPECT_TRUE(lobby.wait_log(std::string(": ") + e.cleaned + " says hello", 10000)) << e.given;
    EXPECT_TRUE(lobby.wait_log(" hosts game " + std::to_string(id) + " \"" + e.cleaned + "\"", 10000)) << e.given;
    lobby_disconnect();
    EXPECT_TRUE(lobby.wait_log("game " + std::to_string(id) + " ended", 10000));
  }
  unsetenv("KVT_PLAYER");
  // A name made only of what is dropped leaves nothing; the player name then falls back.
  char cleaned[8];
  lobby_clean_name("\t\x01 \xc2\x9f", cleaned, sizeof cleaned);
  EXPECT_STREQ(cleaned, "");
  setenv("KVT_PLAYER", "\t\x01", 1);
  net_session_set_player_name("");
  EXPECT_STREQ(net_session_player_name(), "Player");
  unsetenv("KVT_PLAYER");
}

lobby_character_limits test_limits() {
  lobby_character_limits limits = {};
  limits.classes = 6;
  for (int i = 0; i < lobby_look_fields; i++) limits.look_high[i] = 9;
  return limits;
}

void put_field(lobby_character &c, int index, int32_t value) { memcpy(c.look + 4 * index, &value, 4); }

TEST(LobbyCharacter, EachFieldIsCheckedBeforeAPortraitIsMade) {
  lobby_character good = {};
  snprintf(good.name, sizeof good.name, "Hero");
  good.level = 12, good.character_class = 5, good.race = 3, good.style = 4;
  for (int i = 0; i < lobby_look_fields; i++) put_field(good, i, i % 10);
  char hex[lobby_character_digits + 1];
  lobby_character_write(good, hex);
  lobby_character read;
  ASSERT_EQ(lobby_character_read(hex, test_limits(), &read), 1);
  EXPECT_STREQ(read.name, "Hero");
  EXPECT_EQ(read.level, 12);
  EXPECT_EQ(read.character_class, 5);
  EXPECT_EQ(read.race, 3);
  EXPECT_EQ(read.style, 4);
  EXPECT_EQ(memcmp(read.look, good.look, lobby_look_bytes), 0);

  struct bad_case {
    const char *what;
    std::function<void(lobby_character &)> change;
  };
  std::vector<bad_case> cases = {
      {"level 0", [](lobby_character &c) { c.level = 0; }},
      {"level 1001", [](lobby_character &c) { c.level = 1001; }},
      {"class past the table", [](lobby_character &c) { c.character_class = 6; }},
      {"negative class", [](lobby_character &c) { c.character_class = -1; }},
      {"style 5", [](lobby_character &c) { c.style = 5; }},
  };
  for (int i = 0; i < lobby_look_fields; i++) {
    cases.push_back({"look field too high", [i](lobby_character &c) { put_field(c, i, 10); }});
    cases.push_back({"look field negative", [i](lobby_character &c) { put_field(c, i, -1); }});
  }
  for (size_t k = 0; k < cases.size(); k++) {
    lobby_character bad = good;
    cases[k].change(bad);
    lobby_character_write(bad, hex);
    EXPECT_EQ(lobby_character_read(hex, test_limits(), &read), 0) << cases[k].what << " " << k;
    EXPECT_EQ(read.level, 0);
  }
  lobby_character_write(good, hex);
  std::string text = hex;
  EXPECT_EQ(lobby_character_read(text.substr(0, 406).c_str(), test_limits(), &read), 0);  // 406 digits
  EXPECT_EQ(lobby_character_read((text + "00").c_str(), test_limits(), &read), 0);
  std::string upper = text;
  upper[0] = 'A';
  upper[1] = 'B';
  EXPECT_EQ(lobby_character_read(upper.c_str(), test_limits(), &read), 0);
  EXPECT_EQ(lobby_character_read(nullptr, test_limits(), &read), 0);
  // A full-length name with control characters: cut at 31 bytes, the controls dropped.
  lobby_character named = good;
  memset(named.name, 'x', sizeof named.name);
  named.name[1] = '\x1b';
  named.name[31] = 0;
  lobby_character_write(named, hex);
  ASSERT_EQ(lobby_character_read(hex, test_limits(), &read), 1);
  EXPECT_EQ(std::string(read.name), std::string(30, 'x'));
}

TEST(LobbyNames, TextFromTheLobbyLosesOnlyItsControlCharacters) {
  char out[64];
  lobby_strip_controls("  Ann\x1b[2J \xc2\x9b\xc3\xa9\xff\t!", out, sizeof out);
  EXPECT_STREQ(out, "  Ann[2J \xc3\xa9!");
  char small[4];
  lobby_strip_controls("ab\xc3\xa9", small, sizeof small);
  EXPECT_STREQ(small, "ab");  // never half a character
}

// The lobby address, each case in a child (the address of "lobby.txt" is kept once read).
TEST(LobbyAddress, EnvironmentThenLobbyTxtThenTheBuildsDefault) {
  char pattern[] = "/tmp/kvt_lobby_address_XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::string root = pattern;
  struct example {
    const char *environment, *file, *expected;
  };
  const example examples[] = {
      {"10.0.0.1:5", "192.168.1.2:7000 # the club's lobby\n", "10.0.0.1:5"},
      {nullptr, "192.168.1.2:7000 # the club's lobby\n", "192.168.1.2:7000"},
      {nullptr, "lobby.example:9\r\nsecond line\n", "lobby.example:9"},
      {nullptr, nullptr, KVT_LOBBY_DEFAULT_HOST_TEXT ":27960"},
  };
  for (const example &e : examples) {
    pid_t pid = in_child([&] {
      if (chdir(root.c_str()) != 0) return 2;
      unlink("lobby.txt");
      if (e.file) write_text("lobby.txt", e.file);
      if (e.environment)
        setenv("KVT_LOBBY", e.environment, 1);
      else
        unsetenv("KVT_LOBBY");
      return strcmp(net_session_lobby_address(), e.expected) == 0 ? 0 : 1;
    });
    EXPECT_EQ(child_status(pid), 0) << e.expected;
  }
  unlink((root + "/lobby.txt").c_str());
  rmdir(root.c_str());
}

// The autohost hand-over: name and slot in the environment, the password only in an inherited
// pipe, read once.
TEST(LobbyAutohost, ThePasswordTravelsInAnInheritedPipeReadOnce) {
  pid_t pid = in_child([] {
    net_session_remember_host("duel", "s3cret", 2);
    setenv("KVT_AUTOHOST_PASSWORD", "stale", 1);
    net_session_put_autohost(1);
    for (char **e = environ; *e; e++)
      if (strstr(*e, "s3cret") || strstr(*e, "stale")) return 2;
    if (!getenv("KVT_AUTOHOST_NAME") || strcmp(getenv("KVT_AUTOHOST_NAME"), "duel") != 0) return 3;
    if (!getenv("KVT_AUTOHOST_SLOT") || strcmp(getenv("KVT_AUTOHOST_SLOT"), "2") != 0) return 4;
    int fd = atoi(getenv("KVT_AUTOHOST_PASSWORD_FD") ? getenv("KVT_AUTOHOST_PASSWORD_FD") : "-1");
    if (fd < 3 || (fcntl(fd, F_GETFD) & FD_CLOEXEC)) return 5;  // survives an exec
    char name[40], password[64];
    int slot = 0;
    if (net_session_take_autohost(name, sizeof name, password, sizeof password, &slot) != 1) return 6;
    if (strcmp(name, "duel") != 0 || strcmp(password, "s3cret") != 0 || slot != 2) return 7;
    if (fcntl(fd, F_GETFD) != -1) return 8;  // closed after the one read
    if (getenv("KVT_AUTOHOST_NAME") || getenv("KVT_AUTOHOST_PASSWORD_FD")) return 9;
    if (net_session_take_autohost(name, sizeof name, password, sizeof password, &slot) != 0) return 10;
    // A joiner hands nothing over; a host without a password hands no pipe.
    net_session_put_autohost(0);
    if (getenv("KVT_AUTOHOST_NAME")) return 11;
    net_session_remember_host("open", nullptr, 1);
    net_session_put_autohost(1);
    if (getenv("KVT_AUTOHOST_PASSWORD_FD")) return 12;
    if (net_session_take_autohost(name, sizeof name, password, sizeof password, &slot) != 1 || password[0]) return 13;
    return 0;
  });
  EXPECT_EQ(child_status(pid), 0);
}

// A session in place: entered and left in the same process, the progress copied back at the end.
TEST(SessionInPlace, EnterNotesHomeLeaveCopiesBackAndAbandonKeepsNothing) {
  char pattern[] = "/tmp/kvt_in_place_XXXXXX";
  ASSERT_TRUE(mkdtemp(pattern));
  const std::string root = pattern;
  pid_t pid = in_child([&] {
    const std::string home = root + "/home", session = root + "/net/session_host";
    const std::string saves = std::string("/") + net_session_save_folder;
    for (const std::string &folder : {home + saves, session + saves}) {
      std::string prefix;
      std::stringstream parts(folder);
      for (std::string part; std::getline(parts, part, '/');) mkdir((prefix += part + "/").c_str(), 0755);
    }
    write_text(home + saves + "/kvtc_1.sav", "old");
    write_text(session + saves + "/kvtc_1.sav", "new");
    write_text(session + "/keep.txt", "kvtc_1.sav\t" + home + saves + "/kvtc_1.sav\n");
    if (chdir(home.c_str()) != 0) return 2;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 3;
    net_link_adopt(ends[0]);
    char cwd[1024];
    if (net_session_enter(session.c_str()) != 0) return 4;
    if (!getcwd(cwd, sizeof cwd) || session.find(cwd) == std::string::npos) return 5;
    if (!getenv("KVT_NET_HOME") || getenv("KVT_NET_HOME") != home) return 6;
    if (!getenv("KVT_NET_KEEP") || getenv("KVT_NET_KEEP") != session + "/keep.txt") return 7;
    shutdown(ends[1], SHUT_WR);  // the other copy ends its side too
    net_session_leave(1);
    if (read_text(home + saves + "/kvtc_1.sav") != "new" || read_text(home + saves + "/kvtc_1.sav.before_net") != "old")
      return 8;
    if (!getcwd(cwd, sizeof cwd) || home != cwd) return 9;
    if (getenv("KVT_NET_HOME") || getenv("KVT_NET_KEEP") || net_link_fd() != -1) return 10;
    char c;
    if (read(ends[1], &c, 1) != 0) return 11;  // the link was closed
    if (net_session_enter((root + "/no such folder").c_str()) == 0) return 12;

    // A start that failed after the hand-over began: home again, nothing handed over any more.
    if (chdir(home.c_str()) != 0) return 13;
    setenv("KVT_NET_HOME", home.c_str(), 1);
    for (const char *name : {"KVT_NET_FD", "KVT_NET_ROLE", "KVT_NET_SEED", "KVT_NET_KEEP", "KVT_SCRIPT", "KVT_SLOT",
                             "KVT_SLOT2", "KVT_AUTOHOST_NAME"})
      setenv(name, "1", 1);
    write_text(home + saves + "/kvtc_1.sav", "kept at home");
    if (chdir(session.c_str()) != 0) return 14;
    net_session_abandon();
    if (!getcwd(cwd, sizeof cwd) || home != cwd) return 15;
    for (const char *name : {"KVT_NET_FD", "KVT_NET_ROLE", "KVT_NET_SEED", "KVT_NET_KEEP", "KVT_SCRIPT", "KVT_SLOT",
                             "KVT_SLOT2", "KVT_NET_HOME", "KVT_AUTOHOST_NAME"})
      if (getenv(name)) return 16;
    return read_text(home + saves + "/kvtc_1.sav") == "kept at home" ? 0 : 17;
  });
  EXPECT_EQ(child_status(pid), 0);
  std::string command = "rm -rf '" + root + "'";
  EXPECT_EQ(system(command.c_str()), 0);
}

// The end of a session in place after this copy stopped it: its stop message is the last of much
// input the other copy has not taken yet (its receive window full, so the bytes still wait in this
// copy's send queue), and the other copy's own input lies unread here. A plain close would answer
// with a reset that throws the waiting bytes away; the link ends as the restart road ends it, and
// the other copy reads every byte, the stop message last, then the end of the stream.
TEST(SessionInPlace, LeavingDeliversTheLastMessageBehindUnreadInput) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  socklen_t length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const int other = socket(AF_INET, SOCK_STREAM, 0);
  const int small = 4096;
  setsockopt(other, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  ASSERT_EQ(connect(other, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
  const int link = accept(listener, nullptr, nullptr);
  close(listener);
  ASSERT_GE(link, 0);
  const int large = 1 << 20;
  setsockopt(link, SOL_SOCKET, SO_SNDBUF, &large, sizeof large);
  net_link_adopt(link);
  const std::string theirs(100, 'T');
  ASSERT_EQ(write(other, theirs.data(), theirs.size()), (ssize_t)theirs.size());
  std::string mine(200000, 'T');
  mine += std::string("X\1") + std::string(4, '\0');
  ASSERT_EQ(net_link_send(mine.data(), (int)mine.size()), 1);
  // The other copy reads only once this copy has begun its end.
  std::string got;
  bool clean_end = false;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(other, buffer, sizeof buffer);
      if (n <= 0) {
        clean_end = n == 0;
        break;
      }
      got.append(buffer, (size_t)n);
    }
    close(other);
  });
  unsetenv("KVT_NET_KEEP");
  unsetenv("KVT_NET_HOME");
  net_session_leave(0);
  reader.join();
  EXPECT_EQ(net_link_fd(), -1);
  EXPECT_EQ(got.size(), mine.size());
  EXPECT_TRUE(got == mine) << "the last bytes did not arrive";
  EXPECT_TRUE(clean_end);
}

// ------------------------------------------------------------------------------------------------
// The start-up lobby path: the helper program in its own folder tree.

class StartPath : public ::testing::Test {
 protected:
  void SetUp() override {
    signal(SIGPIPE, SIG_IGN);
    char pattern[] = "/tmp/kvt_lobby_start_XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    root = pattern;
    for (const char *home : {"host_home", "join_home"}) {
      std::string saves = root + "/" + home + "/" + net_session_save_folder;
      std::string prefix;
      std::stringstream parts(saves);
      std::string part;
      while (std::getline(parts, part, '/')) {
        prefix += part + "/";
        mkdir(prefix.c_str(), 0755);
      }
      write_text(saves + "/kvtc_1.sav", std::string("character of ") + home);
      write_text(saves + "/kvtw_1.sav", std::string("world of ") + home);
    }
  }
  void TearDown() override {
    if (!root.empty()) {
      std::string command = "rm -rf '" + root + "'";
      EXPECT_EQ(system(command.c_str()), 0);
    }
  }
  std::string home(bool host) const { return root + (host ? "/host_home" : "/join_home"); }

  // Starts the helper in a home folder with the test's environment less every KVT_ variable, plus
  // the given ones; its standard output and error go to a file.
  pid_t start(bool host, const std::map<std::string, std::string> &variables, const std::string &output) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      std::vector<std::string> names;
      for (char **e = environ; *e; e++)
        if (strncmp(*e, "KVT_", 4) == 0) names.push_back(std::string(*e).substr(0, strcspn(*e, "=")));
      for (const std::string &name : names) unsetenv(name.c_str());
      for (const auto &[name, value] : variables) setenv(name.c_str(), value.c_str(), 1);
      int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || chdir(home(host).c_str()) != 0) _exit(120);
      dup2(fd, 1);
      dup2(fd, 2);
      execl(KVT_LOBBY_START_HELPER, KVT_LOBBY_START_HELPER, (char *)nullptr);
      _exit(127);
    }
    return pid;
  }
  // The exit status of the helper, or -1 when it has not ended within 60 s (it is then killed).
  int finish(pid_t pid) {
    for (int i = 0; i < 6000; i++) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      usleep(10 * 1000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
  }

  std::string root;
};

// A proxy between one copy and the lobby that records every byte the copy sends.
class recording_proxy {
 public:
  explicit recording_proxy(uint16_t lobby_port) {
    fake_ = std::make_unique<fake_lobby>([this, lobby_port](int copy) {
      lobby_test::client upstream("127.0.0.1", lobby_port);
      if (!upstream.ok()) return;
      int up = upstream.fd();
      for (;;) {
        pollfd p[2] = {{copy, POLLIN, 0}, {up, POLLIN, 0}};
        if (poll(p, 2, 60000) <= 0) return;
        char buffer[4096];
        if (p[0].revents) {
          ssize_t n = recv(copy, buffer, sizeof buffer, 0);
          if (n <= 0) return;
          sent_.append(buffer, size_t(n));
          write_fd(up, std::string(buffer, size_t(n)));
        }
        if (p[1].revents) {
          ssize_t n = recv(up, buffer, sizeof buffer, 0);
          if (n <= 0) return;
          write_fd(copy, std::string(buffer, size_t(n)));
        }
      }
    });
  }
  uint16_t port() const { return fake_->port(); }
  // Everything the copy sent (after the proxy ended).
  std::string sent() {
    fake_->finish();
    return sent_;
  }

 private:
  std::unique_ptr<fake_lobby> fake_;
  std::string sent_;
};

TEST_F(StartPath, HostAndJoinerMeetByNameAndPasswordAndRestartInTheirSessionFolders) {
  server lobby;
  ASSERT_NE(lobby.port(), 0);
  recording_proxy host_proxy(lobby.port()), join_proxy(lobby.port());
  const std::string secret = "Pa55-w0rd!";
  const std::string host_out = root + "/host.out", join_out = root + "/join.out";
  pid_t host = start(true,
                     {{"KVT_LOBBY", address_of(host_proxy.port())},
                      {"KVT_LOBBY_HOST", "g"},
                      {"KVT_LOBBY_PASSWORD", secret},
                      {"KVT_PLAYER", "A"}},
                     host_out);
  ASSERT_TRUE(lobby.wait_log("hosts game", 20000));
  pid_t joiner = start(false,
                       {{"KVT_LOBBY", address_of(join_proxy.port())},
                        {"KVT_LOBBY_JOIN", "g"},
                        {"KVT_LOBBY_PASSWORD", secret},
                        {"KVT_PLAYER", "B"}},
                       join_out);
  EXPECT_EQ(finish(host), 0);
  EXPECT_EQ(finish(joiner), 0);
  std::string host_text = read_text(host_out), join_text = read_text(join_out);
  EXPECT_NE(host_text.find("net: hosting \"g\" (password protected), waiting for a player\n"), std::string::npos)
      << host_text;
  EXPECT_NE(host_text.find("net: B joined\n"), std::string::npos) << host_text;
  EXPECT_NE(join_text.find("net: joined \"g\" hosted by A\n"), std::string::npos) << join_text;
  EXPECT_NE(host_text.find("session: role host in " + root + "/net/session_host"), std::string::npos) << host_text;
  EXPECT_NE(join_text.find("session: role join in " + root + "/net/session_join"), std::string::npos) << join_text;
  EXPECT_NE(host_text.find("session: the other copy said J"), std::string::npos) << host_text;
  EXPECT_NE(join_text.find("session: the other copy said H"), std::string::npos) << join_text;
  // The restarted copies' environment (printed whole by the helper) and everything the copies
  // printed or sent hold neither the variable nor the password.
  EXPECT_NE(host_text.find("env: "), std::string::npos);
  for (const std::string &text : {host_text, join_text, host_proxy.sent(), join_proxy.sent()}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << text;
    EXPECT_EQ(text.find("KVT_LOBBY_PASSWORD"), std::string::npos) << text;
  }
  EXPECT_EQ(read_text(root + "/net/session_join/" + net_session_save_folder + "/kvtc_1.sav"), "character of host_home");
  // Nor does any file the copies wrote.
  for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    EXPECT_EQ(read_text(entry.path().string()).find(secret), std::string::npos) << entry.path();
  }
}

TEST_F(StartPath, FailuresEndTheStartWithTheirMessageAndStatusOne) {
  server lobby;
  ASSERT_NE(lobby.port(), 0);
  const std::string out = root + "/out";
  struct example {
    std::map<std::string, std::string> variables;
    std::string message;
  };
  std::vector<example> examples = {
      {{{"KVT_LOBBY", "127.0.0.1:1"}, {"KVT_LOBBY_JOIN", "g"}}, "net: cannot reach the game server at 127.0.0.1:1\n"},
      {{{"KVT_LOBBY", address_of(lobby.port())}, {"KVT_LOBBY_JOIN", "nope"}},
       "net: no game called \"nope\" on the server (0 on offer)\n"},
      {{{"KVT_LOBBY", address_of(lobby.port())}, {"KVT_LOBBY_JOIN", " \x1b[31mnope\t"}},
       "net: no game called \"[31mnope\" on the server (0 on offer)\n"},
  };
  for (const example &e : examples) {
    EXPECT_EQ(finish(start(false, e.variables, out)), 1);
    EXPECT_EQ(read_text(out), e.message);
  }

  // "lobby.txt" with an address, a blank and a comment reaches that lobby.
  write_text(home(false) + "/lobby.txt", address_of(lobby.port()) + " the lobby of this test\n");
  EXPECT_EQ(finish(start(false, {{"KVT_LOBBY_JOIN", "nope"}}, out)), 1);
  EXPECT_EQ(read_text(out), "net: no game called \"nope\" on the server (0 on offer)\n");

  // Both names set: this copy hosts. Then a joiner with the wrong password, and the lobby going
  // away while the host waits.
  pid_t host = start(true,
                     {{"KVT_LOBBY", address_of(lobby.port())},
                      {"KVT_LOBBY_HOST", "g"},
                      {"KVT_LOBBY_JOIN", "other"},
                      {"KVT_LOBBY_PASSWORD", "right"}},
                     root + "/host.out");
  ASSERT_TRUE(lobby.wait_log("hosts game", 20000));
  EXPECT_EQ(
      finish(start(false,
                   {{"KVT_LOBBY", address_of(lobby.port())}, {"KVT_LOBBY_JOIN", "g"}, {"KVT_LOBBY_PASSWORD", "wrong"}},
                   out)),
      1);
  EXPECT_EQ(read_text(out), "net: wrong password\n");
  kill(lobby.pid(), SIGKILL);
  EXPECT_EQ(finish(host), 1);
  // The host leaving during the exchange: it answers READY and is gone.
  server second;
  ASSERT_NE(second.port(), 0);
  lobby_test::client leaver("127.0.0.3", second.port());
  leaver.hello("A", lobby_build_id());
  leaver.send_line("HOST\tleaving\t-\t-");
  ASSERT_EQ(leaver.line(), "HOSTING\t1");
  pid_t joiner = start(false, {{"KVT_LOBBY", address_of(second.port())}, {"KVT_LOBBY_JOIN", "leaving"}}, out);
  ASSERT_EQ(leaver.line(20000), "JOINED\tPlayer");
  leaver.send_line("READY");
  leaver.close_now();
  EXPECT_EQ(finish(joiner), 1);
  EXPECT_EQ(read_text(out), "net: joined \"leaving\" hosted by A\nnet: the host did not start the game\n");
  EXPECT_EQ(read_text(root + "/host.out"),
            "net: hosting \"g\" (password protected), waiting for a player\nnet: the game server is gone\n");
  // Nothing was changed at home.
  EXPECT_EQ(read_text(home(true) + "/" + net_session_save_folder + "/kvtc_1.sav"), "character of host_home");
}

TEST_F(StartPath, NothingToDoWithoutAGameOrInARestartedCopyButThePasswordIsGone) {
  pid_t pid = in_child([] {
    setenv("KVT_LOBBY_PASSWORD", "s3cret", 1);
    unsetenv("KVT_LOBBY_HOST");
    unsetenv("KVT_LOBBY_JOIN");
    net_session_from_environment(nullptr);
    if (getenv("KVT_LOBBY_PASSWORD")) return 2;
    setenv("KVT_LOBBY_PASSWORD", "s3cret", 1);
    setenv("KVT_LOBBY_HOST", "g", 1);
    setenv("KVT_NET_FD", "7", 1);
    net_session_from_environment(nullptr);
    return getenv("KVT_LOBBY_PASSWORD") ? 3 : 0;
  });
  EXPECT_EQ(child_status(pid), 0);
}

// The real time-out: a lobby that never answers HELLO is given up after the 15 seconds.
TEST(LobbyTime, ASilentLobbyIsGivenUpAfterFifteenSeconds) {
  signal(SIGPIPE, SIG_IGN);
  lobby_set_reply_time_out(0);
  fake_lobby silent([](int fd) {
    read_fd_line(fd);
    char c;
    recv(fd, &c, 1, 0);
  });
  char error[200] = "";
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(lobby_connect(address_of(silent.port()).c_str(), "Jo", error, sizeof error), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(14900));
  EXPECT_STREQ(error, "the server did not answer");
  lobby_disconnect();
}

}  // namespace
