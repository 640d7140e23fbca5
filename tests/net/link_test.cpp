// The link over 127.0.0.1: hosting, joining, connecting, adopting, sending and receiving, with the
// other copy played by plain sockets in a thread (the link is one per process). Ports are free
// ones the system picked; no test depends on how fast anything happens.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "net_link.h"
#include "support/free_port.h"

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint64_t wall_ms() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

sockaddr_in loopback(int port) {
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  return a;
}

// A listening socket on all addresses at port (0: one the system picks); its port in *bound.
int listen_on(int port, int *bound = nullptr) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(port);
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0) << strerror(errno);
  EXPECT_EQ(listen(fd, 4), 0);
  socklen_t size = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr *>(&a), &size);
  if (bound) *bound = ntohs(a.sin_port);
  return fd;
}

// A port nobody listens on.
int free_port() { return test_free_port(); }

// A plain connection to 127.0.0.1:port, or -1.
int dial(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(port);
  if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) return fd;
  close(fd);
  return -1;
}

int int_option(int fd, int level, int name) {
  int value = -1;
  socklen_t size = sizeof value;
  getsockopt(fd, level, name, &value, &size);
  return value;
}

timeval time_option(int fd, int name) {
  timeval value = {-1, -1};
  socklen_t size = sizeof value;
  getsockopt(fd, SOL_SOCKET, name, &value, &size);
  return value;
}

class Link : public ::testing::Test {
 protected:
  void SetUp() override { net_link_adopt(-1); }
  void TearDown() override {
    if (net_link_fd() >= 0) close(net_link_fd());
    net_link_adopt(-1);
    if (peer >= 0) close(peer);
  }
  // Makes the link one end of a fresh loopback connection whose other end is peer.
  void link_to_peer() {
    int port = 0;
    int listener = listen_on(0, &port);
    int fd = dial(port);
    ASSERT_GE(fd, 0);
    peer = accept(listener, nullptr, nullptr);
    close(listener);
    ASSERT_GE(peer, 0);
    net_link_adopt(fd);
  }
  int peer = -1;
};

TEST_F(Link, HostTakesOneJoinerWhoseBytesTravelBothWays) {
  int port = free_port();
  std::string heard;
  std::thread other([&] {
    int fd = -1;
    for (int i = 0; i < 400 && fd < 0; i++) {  // until the host listens
      fd = dial(port);
      if (fd < 0) pause_ms(25);
    }
    ASSERT_GE(fd, 0);
    ASSERT_EQ(send(fd, "hello", 5, 0), 5);
    char reply[5];
    ASSERT_EQ(recv(fd, reply, 5, MSG_WAITALL), 5);
    heard.assign(reply, 5);
    close(fd);
  });
  testing::internal::CaptureStderr();
  int hosted = net_link_host(port);
  std::string said = testing::internal::GetCapturedStderr();
  char greeting[6] = {};
  int got = hosted ? net_link_receive_all(greeting, 5, 30) : 0;
  int answered = hosted ? net_link_send("world", 5) : 0;
  other.join();
  ASSERT_EQ(hosted, 1);
  EXPECT_EQ(said, "net: waiting for the other player on port " + std::to_string(port) + "\n");
  EXPECT_EQ(int_option(net_link_fd(), IPPROTO_TCP, TCP_NODELAY), 1);
  EXPECT_EQ(got, 1);
  EXPECT_STREQ(greeting, "hello");
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(heard, "world");
  EXPECT_LT(dial(port), 0) << "the listening socket is closed once the joiner is in";
}

TEST_F(Link, HostRefusesAPortInUseOrOutOfRangeAndKeepsTheLink) {
  int port = 0;
  int other_listener = listen_on(0, &port);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  net_link_adopt(pair[0]);
  const struct {
    int port;
    std::string message;
  } cases[] = {
      {port, "net: cannot listen on port " + std::to_string(port) + ": Address already in use\n"},
      // The port number would be taken modulo 65536 (here: 4464) by the socket address.
      {70000, "net: cannot listen on port 70000: Invalid argument\n"},
      {-1, "net: cannot listen on port -1: Invalid argument\n"},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(net_link_host(c.port), 0) << c.port;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(net_link_fd(), pair[0]);
  }
  close(other_listener);
  close(pair[1]);
}

TEST_F(Link, JoinKeepsTryingUntilTheHostListens) {
  int port = free_port();
  std::thread host([&] {
    pause_ms(1000);  // the joiner starts first
    int listener = listen_on(port);
    int fd = accept(listener, nullptr, nullptr);
    close(listener);
    send(fd, "H", 1, 0);
    char bye;
    recv(fd, &bye, 1, 0);  // until the joiner has read
    close(fd);
  });
  testing::internal::CaptureStderr();
  int joined = net_link_join("127.0.0.1", port, 30);
  std::string said = testing::internal::GetCapturedStderr();
  char first = 0;
  int got = joined ? net_link_receive_all(&first, 1, 30) : 0;
  if (joined) net_link_send("!", 1);
  host.join();
  ASSERT_EQ(joined, 1);
  EXPECT_EQ(said, "");
  EXPECT_EQ(int_option(net_link_fd(), IPPROTO_TCP, TCP_NODELAY), 1);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(first, 'H');
}

TEST_F(Link, JoinWithNobodyHostingGivesUpWithTheMessage) {
  int port = free_port();
  const struct {
    const char *host;
    int port, seconds;
    std::string message;
  } cases[] = {
      // Four attempts 250 ms apart; 30 seconds would be 120 of them, the same code.
      {"127.0.0.1", port, 1, "net: nobody is hosting at 127.0.0.1:" + std::to_string(port) + "\n"},
      {"127.0.0.1", port, 0, "net: nobody is hosting at 127.0.0.1:" + std::to_string(port) + "\n"},
      {"127.0.0.1", port, -3, "net: nobody is hosting at 127.0.0.1:" + std::to_string(port) + "\n"},
      // A port no socket can have is not taken modulo 65536.
      {"127.0.0.1", 65536 + port, 1, "net: cannot find 127.0.0.1\n"},
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(net_link_join(c.host, c.port, c.seconds), 0) << c.seconds;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    EXPECT_EQ(net_link_fd(), -1);
  }
}

// The pauses of a join, counted instead of waited.
std::vector<int> join_pauses;

TEST_F(Link, AThirtySecondJoinAgainstNobodyMakes120AttemptsAQuarterSecondApart) {
  const int port = free_port();
  join_pauses.clear();
  void (*const real_pause)(int) = net_link_pause;
  net_link_pause = [](int ms) { join_pauses.push_back(ms); };
  testing::internal::CaptureStderr();
  const int joined = net_link_join("127.0.0.1", port, 30);
  const std::string said = testing::internal::GetCapturedStderr();
  net_link_pause = real_pause;
  EXPECT_EQ(joined, 0);
  EXPECT_EQ(said, "net: nobody is hosting at 127.0.0.1:" + std::to_string(port) + "\n");
  EXPECT_EQ(join_pauses, std::vector<int>(120, 250));
  EXPECT_EQ(net_link_fd(), -1);
}

TEST_F(Link, JoinKeepsALinkThatAlreadyExists) {
  link_to_peer();
  int fd = net_link_fd();
  testing::internal::CaptureStderr();
  EXPECT_EQ(net_link_join("127.0.0.1", free_port(), 1), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(net_link_fd(), fd);
}

TEST_F(Link, ConnectGivesANewDescriptorAndLeavesTheLinkAlone) {
  int port = 0;
  int listener = listen_on(0, &port);
  testing::internal::CaptureStderr();
  int fd = net_link_connect("127.0.0.1", port, 3);
  int refused = net_link_connect("127.0.0.1", free_port(), 3);
  int out_of_range = net_link_connect("127.0.0.1", 65536 + port, 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(net_link_fd(), -1);
  EXPECT_EQ(int_option(fd, IPPROTO_TCP, TCP_NODELAY), 1);
  timeval limit = time_option(fd, SO_SNDTIMEO);
  EXPECT_EQ(limit.tv_sec, 3);
  EXPECT_EQ(limit.tv_usec, 0);
  EXPECT_EQ(refused, -1);
  EXPECT_EQ(out_of_range, -1);
  close(fd);
  close(listener);
}

TEST_F(Link, AdoptTakesAnyDescriptorAndSwitchesNoDelayOn) {
  int port = 0;
  int listener = listen_on(0, &port);
  int fd = dial(port);
  ASSERT_EQ(int_option(fd, IPPROTO_TCP, TCP_NODELAY), 0);
  net_link_adopt(fd);
  EXPECT_EQ(net_link_fd(), fd);
  EXPECT_EQ(int_option(fd, IPPROTO_TCP, TCP_NODELAY), 1);
  net_link_adopt(-1);
  EXPECT_EQ(net_link_fd(), -1);
  close(fd);
  close(listener);
}

TEST_F(Link, WithoutALinkNothingIsSentOrReceived) {
  // A count of 0 succeeds without a system call (which would fail here: there is no socket).
  EXPECT_EQ(net_link_send("x", 0), 1);
  EXPECT_EQ(net_link_send(nullptr, -5), 1);
  EXPECT_EQ(net_link_send("x", 1), 0);
  char buffer[4];
  EXPECT_EQ(net_link_receive(buffer, sizeof buffer, 0), -1);
  EXPECT_EQ(net_link_receive_all(buffer, 4, 1), 0);
}

TEST_F(Link, ReceiveSaysNothingYetThenDataThenClosed) {
  link_to_peer();
  char buffer[16];
  EXPECT_EQ(net_link_receive(buffer, sizeof buffer, 0), 0);
  ASSERT_EQ(send(peer, "abc", 3, 0), 3);
  // No room reads nothing and leaves the bytes where they are.
  EXPECT_EQ(net_link_receive(buffer, 0, 1), 0);
  EXPECT_EQ(net_link_receive(buffer, -1, 0), 0);
  EXPECT_EQ(net_link_receive(buffer, sizeof buffer, 1), 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  close(peer);
  peer = -1;
  EXPECT_EQ(net_link_receive(buffer, sizeof buffer, 0), -1);
  EXPECT_EQ(net_link_receive(buffer, sizeof buffer, 1), -1);
}

TEST_F(Link, SendToAVanishedPeerFailsWithoutKillingTheProcess) {
  link_to_peer();
  ASSERT_EQ(net_link_send("ping", 4), 1);
  close(peer);  // with unread bytes: the peer's end answers with a reset
  peer = -1;
  // The first sends may still be buffered; a later one meets the reset, the next a broken pipe
  // (whose SIGPIPE would end the test binary).
  int result = 1;
  for (int i = 0; i < 1000 && result; i++) {
    result = net_link_send("more", 4);
    if (result) pause_ms(5);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(net_link_send("more", 4), 0);  // after the reset: a broken pipe
}

TEST_F(Link, SendCarriesMoreThanTheSocketHoldsAtOnce) {
  link_to_peer();
  const int size = 8 << 20;
  std::string bytes(size, 0);
  for (int i = 0; i < size; i++) bytes[i] = char(i * 13 + (i >> 16));
  std::string arrived;
  std::thread reader([&] {
    char piece[65536];
    while (int(arrived.size()) < size) {
      ssize_t n = recv(peer, piece, sizeof piece, 0);
      if (n <= 0) break;
      arrived.append(piece, size_t(n));
    }
  });
  EXPECT_EQ(net_link_send(bytes.data(), size), 1);
  reader.join();
  EXPECT_TRUE(arrived == bytes);
}

TEST_F(Link, ReceiveAllWaitsPieceByPieceAndClearsItsTimeOut) {
  link_to_peer();
  std::string message(45, 0);
  for (int i = 0; i < 45; i++) message[i] = char('A' + i % 26);
  // Three pieces 1.2 s apart, well inside the 30 seconds the whole record may take.
  std::thread other([&] {
    for (int piece = 0; piece < 3; piece++) {
      if (piece) pause_ms(1200);
      send(peer, message.data() + 15 * piece, 15, 0);
    }
  });
  char buffer[45];
  int got = net_link_receive_all(buffer, 45, 30);
  other.join();
  EXPECT_EQ(got, 1);
  EXPECT_EQ(std::string(buffer, 45), message);
  timeval limit = time_option(net_link_fd(), SO_RCVTIMEO);
  EXPECT_EQ(limit.tv_sec, 0);
  EXPECT_EQ(limit.tv_usec, 0);
}

TEST_F(Link, ReceiveAllFailsOnATimeOutOrAClosedPeer) {
  link_to_peer();
  char buffer[10];
  ASSERT_EQ(send(peer, "1234", 4, 0), 4);
  EXPECT_EQ(net_link_receive_all(buffer, 10, 1), 0);  // four bytes, then silence
  timeval limit = time_option(net_link_fd(), SO_RCVTIMEO);
  EXPECT_TRUE(limit.tv_sec > 0 || limit.tv_usec > 0) << "the time-out stays set after a failure";
  ASSERT_EQ(send(peer, "56", 2, 0), 2);
  close(peer);
  peer = -1;
  EXPECT_EQ(net_link_receive_all(buffer, 10, 30), 0);  // two bytes, then the peer is gone
}

TEST_F(Link, ReceiveAllCutsOffAPeerThatTricklesWithinEachWait) {
  link_to_peer();
  // One byte every 300 ms never lets a single wait reach the second, yet the 20 bytes would take
  // six: the second holds for the whole record, so the receive gives up.
  std::atomic<bool> stop{false};
  std::thread other([&] {
    for (int i = 0; i < 20 && !stop; i++) {
      send(peer, "x", 1, MSG_NOSIGNAL);
      pause_ms(300);
    }
  });
  char buffer[20];
  EXPECT_EQ(net_link_receive_all(buffer, 20, 1), 0);
  stop = true;
  other.join();
}

TEST_F(Link, SendGivesUpOnAPeerThatTakesNothing) {
  link_to_peer();
  net_link_set_send_stall(1);
  // The peer never reads: once both socket buffers are full nothing moves, and after the stall
  // time the send fails instead of blocking the program.
  std::string bytes(64 << 20, 'z');
  EXPECT_EQ(net_link_send(bytes.data(), int(bytes.size())), 0);
  net_link_set_send_stall(0);
}

TEST(LinkClock, IsTheWallClockInMillisecondsModulo32Bits) {
  // Today's milliseconds since 1970 exceed 32 bits, so this also shows the wrap-around.
  uint64_t before = wall_ms();
  uint32_t now = net_link_ms();
  uint64_t after = wall_ms();
  EXPECT_LE(uint32_t(now - uint32_t(before)), after - before);
  uint32_t first = net_link_ms();
  pause_ms(50);
  EXPECT_GE(uint32_t(net_link_ms() - first), 49u);  // may lose the fraction of a millisecond
}

}  // namespace
