/*
 * Runs a lobby over TCP in lines of tab-separated text. Each accepted connection gets its own
 * detached thread, which greets the peer, answers its requests and, once a host and a joiner are
 * paired, copies bytes from its own socket to the other one. The game list and the per-address
 * counts share one mutex, which is not held while a socket is read or written. A pairing runs
 * through channels in a fixed order: the joiner enters the host's queue, the host hands over its
 * stream, the joiner writes OK, and then the host starts relaying.
 */
#include "lobby.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "sha256.h"

namespace kvt_lobby {

namespace {

using clock_type = std::chrono::steady_clock;

std::string os_error(int err) { return std::strerror(err); }

// The text a read or write time-out is reported with, as the system gives it for EAGAIN.
std::string timeout_text() { return os_error(EAGAIN); }

// Time left in the form poll takes. A passed deadline gives 0, which makes poll return at once,
// and a very long wait is capped at the largest int, since a negative value would mean waiting for
// ever. Fractions are cut off: 1500.7 ms gives 1500.
int ms_until(clock_type::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
  if (left.count() <= 0) return 0;
  return left.count() > 0x7FFFFFFF ? 0x7FFFFFFF : int(left.count());
}

class steady_lobby_clock final : public lobby_clock {
 public:
  time_point now() override { return clock_type::now(); }
  // Returns 1 when the descriptor is ready, 0 when the deadline has passed and -1 on failure with
  // errno set. A hang-up or socket error also counts as ready, and the caller's next recv or send
  // reports it.
  int wait_ready(int fd, short events, time_point deadline) override {
    for (;;) {
      // Worked out anew in each round, so that interrupting signals do not lengthen the wait.
      int left = ms_until(deadline);
      pollfd p{fd, events, 0};
      int n = poll(&p, 1, left);
      if (n > 0) return 1;
      if (n == 0) return 0;
      if (errno != EINTR) return -1;
    }
  }
  bool wait_until(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, time_point deadline,
                  const std::function<bool()> &ready) override {
    // Returns what ready gives at the end, so a spurious wake-up is not taken for success.
    return cv.wait_until(lock, deadline, ready);
  }
  void sleep_until(time_point deadline) override { std::this_thread::sleep_until(deadline); }
};

read_result read_error(std::string text, bool timed_out = false) {
  read_result r;
  r.status = read_status::error;
  r.error = std::move(text);
  r.timed_out = timed_out;
  return r;
}

// Shared by all connection threads, so that their log lines do not mix.
std::mutex log_mutex;

}  // namespace

// The one instance is created on first use, which the language makes thread-safe, and lives until
// the process ends.
lobby_clock &real_clock() {
  static steady_lobby_clock clock;
  return clock;
}

stream::~stream() {
  // Streams are shared between threads, so the descriptor closes when the last handle goes. A
  // negative value means that someone else has taken it over.
  if (fd >= 0) close(fd);
}

line_reader::line_reader(stream_handle h) : s(std::move(h)), buf(new char[reader_buffer_size]) {}

// Returns one line without its ending. The time-out covers the whole line, so a peer that sends
// one byte at a time does not gain more time. Bytes after the newline stay in the reader for the
// next call or for relay.
read_result read_line(line_reader &r, int timeout_ms, lobby_clock &clock) {
  auto deadline = clock.now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t avail = r.end - r.start;
    const char *begin = r.buf.get() + r.start;
    // The newline must lie within the first max_line_bytes, so the longest text is one byte
    // shorter than that.
    const void *lf = std::memchr(begin, '\n', std::min(avail, max_line_bytes));
    if (lf) {
      size_t len = size_t(static_cast<const char *>(lf) - begin);
      std::string_view text(begin, len);
      // Accepts both line endings: PING with CR and LF has len 5, gives the text PING and moves
      // start on by 6.
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
      // The line is consumed before its encoding is checked. The view still points at the bytes,
      // because moving start does not touch the buffer.
      r.start += len + 1;
      if (!utf8_valid(text)) return read_error("not UTF-8");
      read_result ok;
      ok.status = read_status::line;
      ok.text = std::string(text);
      return ok;
    }
    if (avail >= max_line_bytes) return read_error("line too long or cut off");
    // Moves the unread bytes to the front when the tail gets short. Without room, recv would be
    // asked for 0 bytes and its result of 0 would look like the peer's end. The ranges may
    // overlap, hence memmove.
    if (reader_buffer_size - r.end < max_line_bytes) {
      std::memmove(r.buf.get(), begin, avail);
      r.start = 0;
      r.end = avail;
    }
    int ready = clock.wait_ready(r.s->fd, POLLIN, deadline);
    if (ready == 0) return read_error(timeout_text(), true);
    if (ready < 0) return read_error(os_error(errno));
    ssize_t n = recv(r.s->fd, r.buf.get() + r.end, reader_buffer_size - r.end, MSG_DONTWAIT);
    // The peer closed. Between two lines that is a normal end; with part of a line waiting it is
    // an error.
    if (n == 0) {
      if (avail == 0) {
        read_result end;
        end.status = read_status::end;
        return end;
      }
      return read_error("line too long or cut off");
    }
    if (n < 0) {
      // Readiness can turn out to be false, so the loop waits again under the same deadline.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return read_error(os_error(errno));
    }
    r.end += size_t(n);
  }
}

// Sends everything or returns an error text; an empty string means success. It tries to send first
// and waits only when the socket takes nothing. MSG_NOSIGNAL turns a closed peer into an error
// code instead of a signal that would end the process.
std::string write_all(stream &s, std::string_view bytes, int timeout_ms, lobby_clock &clock) {
  auto deadline = clock.now() + std::chrono::milliseconds(timeout_ms);
  while (!bytes.empty()) {
    ssize_t n = ::send(s.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes.remove_prefix(size_t(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return os_error(errno);
    int ready = clock.wait_ready(s.fd, POLLOUT, deadline);
    if (ready == 0) return timeout_text();
    if (ready < 0) return os_error(errno);
  }
  return "";
}

// Adds the newline itself, so callers pass the text without one. Text and newline go out from one
// buffer rather than as two writes.
std::string send(stream &s, std::string_view text, int timeout_ms, lobby_clock &clock) {
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  return write_all(s, line, timeout_ms, clock);
}

// Copies one direction until the sender ends, fails or stays silent for timeout_ms, and returns
// the number of bytes in fully written pieces. The opposite direction is run by the other peer's
// thread.
uint64_t relay(line_reader &from, stream &to, int timeout_ms, int write_timeout_ms, lobby_clock &clock) {
  uint64_t total = 0;
  bool writing = true;
  // The reader may already hold bytes that came right behind the last command. They belong to the
  // peer and have to go out first.
  if (from.end > from.start) {
    std::string_view buffered(from.buf.get() + from.start, from.end - from.start);
    writing = write_all(to, buffered, write_timeout_ms, clock).empty();
    if (writing) total += buffered.size();
    from.start = from.end = 0;
  }
  std::unique_ptr<char[]> piece(new char[relay_piece_size]);
  for (;;) {
    // The deadline starts again with each piece, so it limits silence and not the length of the
    // session.
    auto deadline = clock.now() + std::chrono::milliseconds(timeout_ms);
    if (clock.wait_ready(from.s->fd, POLLIN, deadline) <= 0) break;
    ssize_t n = recv(from.s->fd, piece.get(), relay_piece_size, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (n < 0) break;
    if (n == 0) {
      // The sender is done, but the other direction may still be running. Only the sending side
      // towards the receiver is closed, and the flag stops connection from shutting this socket
      // down.
      from.s->read_to_end = true;
      shutdown(to.fd, SHUT_WR);
      return total;
    }
    // After a failed write the input is still read and thrown away, so that the sender's end is
    // noticed.
    if (!writing) continue;
    writing = write_all(to, std::string_view(piece.get(), size_t(n)), write_timeout_ms, clock).empty();
    if (writing) total += uint64_t(n);
  }
  // After a time-out or an error both sockets are shut down, which also wakes the thread that
  // relays the other way.
  shutdown(to.fd, SHUT_RDWR);
  shutdown(from.s->fd, SHUT_RDWR);
  return total;
}

// Gives 16 random bytes as 32 hex digits, or an empty string if the system supplies none.
// getrandom may deliver fewer bytes than asked for, so the loop collects the rest.
std::string nonce() {
  uint8_t bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return "";
    }
    got += size_t(n);
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; i++) {
    // High half first: the byte 0xA7 becomes the digits a and 7.
    text[2 * i] = digits[bytes[i] >> 4];
    text[2 * i + 1] = digits[bytes[i] & 15];
  }
  return text;
}

// Looks at all bytes even after a difference, so the time taken does not show where two texts of
// equal length part. Unequal lengths return at once. The volatile keeps the compiler from adding
// an early exit.
bool equal_constant_time(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  // Differences pile up and are not cleared: 'a' against 'c' leaves 2, whatever follows.
  for (size_t i = 0; i < a.size(); i++) diff = diff | (uint8_t(a[i]) ^ uint8_t(b[i]));
  return diff == 0;
}

void log_line(std::string_view text) {
  // Held over text, newline and flush, so that a line comes out whole.
  std::lock_guard<std::mutex> lock(log_mutex);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Returns a listening descriptor, or -1 with the reason in error. With port 0 the system picks a
// port, and bound_port tells the caller which one.
int listen_tcp(uint16_t port, uint16_t &bound_port, std::string &error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo *list = nullptr;
  std::string service = std::to_string(port);
  // The address is numeric, so no name lookup takes place, and it yields IPv4 addresses.
  int rc = getaddrinfo("0.0.0.0", service.c_str(), &hints, &list);
  if (rc != 0 || !list) {
    error = "could not resolve to any addresses";
    return -1;
  }
  int fd = -1;
  error = "could not resolve to any addresses";
  for (addrinfo *a = list; a; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      error = os_error(errno);
      continue;
    }
    int one = 1;
    // Lets a restarted server bind although old connections on the port are still winding down.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Leaves the loop with the descriptor open; a failure closes it and keeps its reason in case
    // no address works.
    if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0) break;
    error = os_error(errno);
    close(fd);
    fd = -1;
  }
  freeaddrinfo(list);
  if (fd < 0) return -1;
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  // The requested port stands if the system cannot report the real one.
  bound_port = port;
  if (getsockname(fd, reinterpret_cast<sockaddr *>(&ss), &len) == 0) {
    if (ss.ss_family == AF_INET) bound_port = ntohs(reinterpret_cast<sockaddr_in *>(&ss)->sin_port);
    if (ss.ss_family == AF_INET6) bound_port = ntohs(reinterpret_cast<sockaddr_in6 *>(&ss)->sin6_port);
  }
  error.clear();
  return fd;
}

// Raises the soft limit to the hard one and returns the limit in force. An unreadable limit counts
// as 1024, and an unlimited one as 1048576.
long raise_descriptor_limit() {
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return 1024;
  if (rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
    // Read again because raising can fail, and the caller needs the real number.
    getrlimit(RLIMIT_NOFILE, &rl);
  }
  return rl.rlim_cur == RLIM_INFINITY ? 1L << 20 : long(rl.rlim_cur);
}

// ---------------------------------------------------------------------------------------------

namespace {

// What a new thread receives through its void pointer. The lobby handle keeps the Lobby alive for
// as long as the detached thread runs.
struct connection_start {
  std::shared_ptr<Lobby> lobby;
  stream_handle s;
  std::string ip;
};

// Gives an empty text for other address families. serve drops such connections, since the address
// is the key for counting.
std::string peer_ip(const sockaddr_storage &ss) {
  char text[INET6_ADDRSTRLEN] = "";
  if (ss.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(&ss)->sin_addr, text, sizeof text);
  else if (ss.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6 *>(&ss)->sin6_addr, text, sizeof text);
  return text;
}

// Refuses a connection without waiting on it: the line is best effort.
void refuse_now(int fd, std::string_view line) {
  ::send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  shutdown(fd, SHUT_WR);
  close(fd);
}

}  // namespace

Lobby::Lobby(const lobby_limits &limits, lobby_clock &clock) : limits_(limits), clock_(clock) {}

// Accepts connections and does not return. The Lobby must be owned by a shared_ptr, because each
// thread is given a handle from shared_from_this.
void Lobby::serve(int listener) {
  for (;;) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    int fd = accept4(listener, reinterpret_cast<sockaddr *>(&ss), &len, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors or memory: back off instead of spinning on the same failure.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      continue;
    }
    std::string ip = peer_ip(ss);
    if (ip.empty()) {
      close(fd);
      continue;
    }
    // fetch_add returns the count before this connection: with a limit of 100, the 101st sees 100,
    // takes its increment back and is refused.
    if (connections_.fetch_add(1) >= limits_.max_connections) {
      connections_.fetch_sub(1);
      refuse_now(fd, "ERROR\tthe server is busy, try again later\n");
      continue;
    }
    auto *start = new connection_start{shared_from_this(), std::make_shared<stream>(fd), ip};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, connection_stack_size);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // On success the new thread owns start, and this loop must not touch it again. On failure it
    // still belongs to this loop.
    int rc = pthread_create(
        &thread, &attr,
        [](void *arg) -> void * {
          // Takes ownership, so the record is freed when the thread function returns.
          std::unique_ptr<connection_start> st(static_cast<connection_start *>(arg));
          std::shared_ptr<Lobby> lobby = std::move(st->lobby);
          lobby->connection(std::move(st->s), st->ip);
          // Done after connection has returned, while the local handle still keeps the Lobby
          // alive.
          lobby->connections_.fetch_sub(1);
          return nullptr;
        },
        start);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
      // No thread to be had: turn this one away, keep serving the others.
      int raw = start->s->fd;
      // Takes the descriptor out of the stream, since deleting start would otherwise close it
      // before the refusal is sent.
      start->s->fd = -1;
      delete start;
      connections_.fetch_sub(1);
      refuse_now(raw, "ERROR\tthe server is busy, try again later\n");
    }
  }
}

// Counts the connection against its address, runs the conversation and takes the count back. The
// mutex covers the counting and not the refusal, so a slow peer does not hold up the others.
void Lobby::connection(stream_handle s, const std::string &ip) {
  bool admitted = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = state_.counts.find(ip);
    if (it == state_.counts.end()) {
      state_.counts.emplace(ip, 1);
      admitted = true;
    } else if (it->second < limits_.per_address) {
      it->second++;
      admitted = true;
    }
  }
  if (!admitted) {
    // Returns without lowering the count, because a refused connection was not added to it.
    send(*s, "ERROR\ttoo many connections from your address", limits_.write_timeout_ms, clock_);
    return;
  }
  int one = 1;
  std::string error;
  // The protocol consists of short lines, which should go out at once instead of being held back
  // to be merged.
  if (setsockopt(s->fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0) error = os_error(errno);
  if (error.empty()) {
    line_reader reader(s);
    // Leaves the reader as this thread's handle, so its end of scope can close the socket if no
    // other thread holds the stream.
    s.reset();
    connection_info me;
    me.ip = ip;
    error = talk(reader, me);
    // Other threads may still hold a handle on this stream (a joiner handed to a host that
    // has not let go yet): shut it down so the peer sees the end now, not when they drop it.
    // A connection the relay read to its end stays open for the other direction, which shuts
    // its sending side when it is done.
    if (!reader.s->read_to_end) shutdown(reader.s->fd, SHUT_RDWR);
  }
  s.reset();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = state_.counts.find(ip);
    // An address leaves the map with its last connection, so the map does not grow with each
    // address seen.
    if (it != state_.counts.end() && --it->second <= 0) state_.counts.erase(it);
  }
  if (!error.empty()) log_line(ip + ": closed: " + error);
}

// Returns the error to log, or an empty string when the conversation ended normally. The first
// line must be a valid HELLO for protocol 1; anything else ends the connection, whereas later
// mistakes just get an ERROR reply.
std::string Lobby::talk(line_reader &reader, connection_info &me) {
  stream &out = *reader.s;
  const int wt = limits_.write_timeout_ms;
  read_result first = read_line(reader, limits_.line_timeout_ms, clock_);
  if (first.status == read_status::error) return first.error;
  if (first.status == read_status::end) {
    send(out, "ERROR\tsay HELLO first", wt, clock_);
    return "";
  }
  parse_result hello = parse(first.text);
  if (!hello.ok) {
    send(out, "ERROR\t" + hello.error, wt, clock_);
    return "";
  }
  if (hello.req.kind != request_kind::hello) {
    send(out, "ERROR\tsay HELLO first", wt, clock_);
    return "";
  }
  if (hello.req.protocol != 1) {
    send(out, "ERROR\tthis server speaks a different protocol version", wt, clock_);
    return "";
  }
  me.name = hello.req.name;
  me.build_id = hello.req.build_id;
  log_line(me.ip + ": " + me.name + " says hello, build " + me.build_id);
  // Made anew for each connection. A password proof is a digest over this value, so a proof from
  // one connection does not fit another.
  me.nonce = nonce();
  if (me.nonce.empty()) return "no random source";
  if (std::string e = send(out, "OK\t" + me.nonce, wt, clock_); !e.empty()) return e;

  for (;;) {
    read_result line = read_line(reader, limits_.line_timeout_ms, clock_);
    if (line.status == read_status::error) return line.error;
    if (line.status == read_status::end) return "";
    parse_result p = parse(line.text);
    std::string e;
    if (!p.ok) {
      e = send(out, "ERROR\t" + p.error, wt, clock_);
    } else {
      switch (p.req.kind) {
        case request_kind::ping:
          e = send(out, "PONG", wt, clock_);
          break;
        case request_kind::hello:
        case request_kind::ready:
          e = send(out, "ERROR\tnot now", wt, clock_);
          break;
        case request_kind::list:
          e = write_all(out, list_lines(me.build_id), wt, clock_);
          break;
        // Hosting normally uses up the connection. stays is set when the server was full, and then
        // the peer may go on sending requests.
        case request_kind::host: {
          bool stays = false;
          e = host(reader, me, p.req, stays);
          if (!stays) return e;
          break;
        }
        case request_kind::join: {
          std::string error;
          // True means that the connection is finished, with or without an error. After a
          // delivered refusal it is false, and the peer may try another game.
          if (join(reader, me, p.req.game_id, p.req.proof, error)) return error;
          break;
        }
      }
    }
    if (!e.empty()) return e;
  }
}

// Lists the games of the caller's own build and gives just the number of the others. The reply is
// built whole before it is sent, so the lock is not held during the write.
std::string Lobby::list_lines(const std::string &build_id) {
  std::vector<std::pair<uint32_t, std::string>> lines;
  size_t others = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto now = clock_.now();
    for (const auto &[id, g] : state_.games) {
      if (g.build_id != build_id) {
        others++;
        continue;
      }
      auto age = std::chrono::duration_cast<std::chrono::seconds>(now - g.start).count();
      // Tab-separated, with a dash for a missing salt or character. The verifier itself is not
      // sent, only 1 or 0 for whether there is one.
      std::string line = "GAME\t" + std::to_string(id) + "\t" + g.name + "\t" + (g.verifier ? "1" : "0") + "\t" +
                         g.host + "\t" + std::to_string(age) + "\t" + (g.salt ? *g.salt : "-") + "\t" +
                         (g.character ? *g.character : "-") + "\n";
      lines.emplace_back(id, std::move(line));
    }
  }
  // Puts the games in order of id, whatever order the map has, after the lock has been released.
  std::sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  std::string reply;
  for (auto &l : lines) reply += l.second;
  if (others != 0) reply += "OTHER\t" + std::to_string(others) + "\n";
  reply += "END\n";
  return reply;
}

std::string Lobby::host(line_reader &reader, connection_info &me, const request &q, bool &stays) {
  stream &out = *reader.s;
  // The sending end goes into the listed game, where a joiner picks it up; this thread keeps the
  // receiving end.
  auto [tx, rx] = make_channel<Joiner>();
  uint32_t id = next_id_.fetch_add(1);
  bool inserted = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_.games.size() < limits_.max_games) {
      Game g{q.name, me.name, me.build_id, q.salt, q.verifier, q.character, clock_.now(), std::move(tx)};
      // try_emplace does not replace an entry with the same id; that case is answered like a full
      // server.
      inserted = state_.games.try_emplace(id, std::move(g)).second;
    }
  }
  if (!inserted) {
    stays = true;
    return send(out, "ERROR\tthe server is full", limits_.write_timeout_ms, clock_);
  }
  log_line(me.ip + ": " + me.name + " hosts game " + std::to_string(id) + " \"" + q.name + "\"");
  // The game is already listed here, so a joiner may take it before the host has read its id.
  if (std::string e = send(out, "HOSTING\t" + std::to_string(id), limits_.write_timeout_ms, clock_); !e.empty()) {
    { auto gone = std::move(rx); }  // a joiner that took the game meanwhile: the host has left
    std::lock_guard<std::mutex> lock(mutex_);
    state_.games.erase(id);
    return e;
  }
  // The queue's receiving end goes with the wait, before the game leaves the list: a joiner
  // that takes the game in between is told at once that the host has just left.
  std::string result = wait_for_joiner(reader, std::move(rx));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Does nothing if a joiner has already taken the game off the list.
    state_.games.erase(id);
  }
  log_line(me.ip + ": game " + std::to_string(id) + " ended");
  return result;
}

// Alternates between looking for a joiner and reading the host's lines for a short while. Once a
// joiner arrives, it waits for READY, hands over the host's stream and relays from host to joiner.
std::string Lobby::wait_for_joiner(line_reader &reader, channel_receiver<Joiner> joiners) {
  stream_handle self = reader.s;
  const int wt = limits_.write_timeout_ms;
  auto last_line = clock_.now();
  for (;;) {
    // Looked at once per round, so a joiner waits about host_poll_ms at most while the host is
    // silent.
    if (std::optional<Joiner> j = joiners.try_recv()) {
      if (std::string e = send(*self, "JOINED\t" + j->name, wt, clock_); !e.empty()) return e;
      for (;;) {
        read_result r = read_line(reader, limits_.ready_timeout_ms, clock_);
        if (r.status == read_status::error) return r.error;
        if (r.status == read_status::end) return "host did not say READY";
        parse_result p = parse(r.text);
        if (p.ok && p.req.kind == request_kind::ping) {
          // A host that keeps pinging instead of READY may not hold its connection
          // after the joiner has given up: the hand-over can no longer happen.
          if (j->reply.receiver_gone()) return "";
          continue;
        }
        if (p.ok && p.req.kind == request_kind::ready) break;
        return "host did not say READY";
      }
      // Fails when the joiner has stopped waiting; the host's connection then ends without a
      // relay.
      if (!j->reply.send(self)) return "";
      // Nothing may reach the joiner before its "OK": wait until its thread has written it.
      while (!j->ok_written.recv_for(std::chrono::milliseconds(1000), clock_) && !j->ok_written.senders_gone()) {
      }
      // Bytes that the host sent right after READY are still in the reader and go out first.
      uint64_t n = relay(reader, *j->joiner_stream, limits_.relay_timeout_ms, wt, clock_);
      log_line("relay: " + std::to_string(n) + " bytes from the host");
      return "";
    }
    read_result r = read_line(reader, limits_.host_poll_ms, clock_);
    if (r.status == read_status::error) {
      // A poll time-out is the normal case here. A half-received line stays in the reader and is
      // completed in a later round.
      if (!r.timed_out) return r.error;
      // Silence is measured from the last full line over many short polls, so the limit can be
      // overrun by about one poll.
      if (clock_.now() - last_line > std::chrono::milliseconds(limits_.line_timeout_ms)) return "host went quiet";
      continue;
    }
    if (r.status == read_status::end) return "";
    // Any complete line counts as a sign of life, even one that is answered with an error.
    last_line = clock_.now();
    parse_result p = parse(r.text);
    std::string e = (p.ok && p.req.kind == request_kind::ping)
                        ? send(*self, "PONG", wt, clock_)
                        : send(*self, "ERROR\tonly PING while hosting", wt, clock_);
    if (!e.empty()) return e;
  }
}

// Checks the request, takes the game off the list and passes this connection to the host. Returns
// true when the connection is finished and false when the peer was refused and may go on.
bool Lobby::join(line_reader &reader, connection_info &me, uint32_t id, const std::optional<std::string> &proof,
                 std::string &error) {
  stream_handle self = reader.s;
  const int wt = limits_.write_timeout_ms;
  const char *reason = nullptr;
  std::optional<Game> game;
  {
    // Checking and taking happen under one lock, so of two joiners with a correct request one gets
    // the game and the other is told that it is no longer there.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = state_.games.find(id);
    if (it == state_.games.end()) {
      reason = "that game is no longer there";
    } else if (it->second.build_id != me.build_id) {
      reason = "that game runs a different build";
    } else if (it->second.verifier && !proof) {
      // A missing proof must be ruled out before the next test, which dereferences it.
      reason = "this game needs its password";
    } else if (it->second.verifier && !equal_constant_time(*proof, hex_digest(me.nonce + *it->second.verifier))) {
      reason = "wrong password";
    } else {
      // Moves the game out together with the sending end of the host's queue, then erases the
      // emptied entry.
      game.emplace(std::move(it->second));
      state_.games.erase(it);
    }
  }
  if (reason) {
    // The delay slows down repeated password guesses. It runs outside the lock, so it holds up
    // just this connection.
    clock_.sleep_until(clock_.now() + std::chrono::milliseconds(limits_.refusal_delay_ms));
    error = send(*self, std::string("DENIED\t") + reason, wt, clock_);
    return !error.empty();
  }
  // The first channel brings the host's stream to this thread; the second tells the host that OK
  // has been written.
  auto [reply_tx, reply_rx] = make_channel<stream_handle>();
  auto [ok_tx, ok_rx] = make_channel<bool>();
  Joiner j{self, me.name, std::move(reply_tx), std::move(ok_rx)};
  // Fails when the host's receiving end is gone, meaning that its thread stopped waiting after the
  // game was taken.
  bool put = game->joiners.send(std::move(j));
  std::string game_name = game->name;
  game.reset();
  if (!put) {
    error = send(*self, "DENIED\tthe host has just left", wt, clock_);
    return !error.empty();
  }
  // The host still has to answer JOINED with READY, so this wait is limited by host_answer_ms.
  std::optional<stream_handle> host = reply_rx.recv_for(std::chrono::milliseconds(limits_.host_answer_ms), clock_);
  if (!host) {
    // Give up the reply queue at once: a host that answers only now finds nobody and ends,
    // instead of relaying into this connection after the refusal.
    { auto gone = std::move(reply_rx); }
    // The result is ignored, since the connection is shut down either way.
    send(*self, "DENIED\tthe host did not answer", wt, clock_);
    shutdown(self->fd, SHUT_RDWR);
    error.clear();
    return true;
  }
  log_line(me.ip + ": " + me.name + " joined game " + std::to_string(id) + " \"" + game_name + "\"");
  if (std::string e = send(*self, "OK", wt, clock_); !e.empty()) {
    // The joiner is unreachable: end the host's side too rather than leave it to the relay
    // time-out.
    shutdown((*host)->fd, SHUT_RDWR);
    shutdown(self->fd, SHUT_RDWR);
    error = e;
    return true;
  }
  // Lets the host's thread start its relay. Dropping the sender afterwards also ends that wait, as
  // it does on the failed path above.
  ok_tx.send(true);
  { auto drop = std::move(ok_tx); }
  // The direction from joiner to host; the host's thread runs the other one at the same time.
  uint64_t n = relay(reader, **host, limits_.relay_timeout_ms, wt, clock_);
  log_line(me.ip + ": game " + std::to_string(id) + ": " + std::to_string(n) + " bytes from the joiner");
  // Gives up this thread's share of the host's stream, so the socket can close once the host's own
  // thread lets go.
  host->reset();
  error.clear();
  return true;
}

}  // namespace kvt_lobby
