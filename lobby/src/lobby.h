// lobby: the kvt-lobby server: game list, matching of joiners with hosts, and the relay.
//
// One Lobby object is shared by every connection thread. main opens the listener with
// listen_tcp and hands it to Lobby::serve, which accepts for ever and runs Lobby::connection on a
// small-stacked detached thread per connection. All shared tables sit behind one mutex that is
// never held across a network read, write, sleep or queue wait. The lower-level pieces (stream,
// line_reader, read_line, send, relay, nonce) are public so the tests and the fuzzer can drive
// them directly. Every instant and every bounded wait goes through a lobby_clock: the server runs
// on real_clock(); a test can hand in a clock of its own and move time on without waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "protocol.h"

namespace kvt_lobby {

// Fixed limits; the server uses the defaults.
struct lobby_limits {
  size_t max_games = 200;
  int per_address = 8;
  int max_connections = 4096;   // all addresses together; lowered to fit the descriptor limit
  int line_timeout_ms = 90000;  // for a whole request line, and a waiting host's silence
  int relay_timeout_ms = 120000;
  int write_timeout_ms = 20000;
  int ready_timeout_ms = 20000;  // host's answer to JOINED
  int host_answer_ms = 40000;    // joiner's wait for the host's hand-over
  int host_poll_ms = 250;
  int refusal_delay_ms = 400;
};

// The server's time: a monotonic clock and the waits bounded by its instants.
class lobby_clock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~lobby_clock() = default;
  virtual time_point now() = 0;
  // Waits until fd is ready for the poll events or the deadline has come: 1 ready, 0 time-out,
  // -1 error (errno set). A descriptor that is ready at the deadline counts as ready.
  virtual int wait_ready(int fd, short events, time_point deadline) = 0;
  // Waits on cv (lock held) until ready() or the deadline; returns ready().
  virtual bool wait_until(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, time_point deadline,
                          const std::function<bool()> &ready) = 0;
  virtual void sleep_until(time_point deadline) = 0;
};

// The steady clock with poll, condition variables and sleeps: the clock of kvt-lobby.
lobby_clock &real_clock();

// Stack size of a connection thread: small, so thousands of idle connections fit in little memory.
constexpr size_t connection_stack_size = 128 * 1024;
// The line reader's buffer and the relay's piece size.
constexpr size_t reader_buffer_size = 8192;
constexpr size_t relay_piece_size = 16384;
// A line including its LF may not be longer than this.
constexpr size_t max_line_bytes = 1025;

// One TCP connection; the descriptor is closed when the last shared handle goes.
struct stream {
  int fd = -1;
  // Set by the relay that read this connection to its end: the other direction of the relay may
  // still be writing into it, so its own thread leaves it open.
  std::atomic<bool> read_to_end{false};
  explicit stream(int f) : fd(f) {}
  stream(const stream &) = delete;
  stream &operator=(const stream &) = delete;
  ~stream();
};
using stream_handle = std::shared_ptr<stream>;

// Buffered reader over one connection; bytes past the last line stay here for the relay.
struct line_reader {
  stream_handle s;
  std::unique_ptr<char[]> buf;
  size_t start = 0, end = 0;
  explicit line_reader(stream_handle h);
};

enum class read_status { line, end, error };

struct read_result {
  read_status status = read_status::error;
  std::string text;        // the line without LF (and without a CR before it)
  std::string error;       // for read_status::error
  bool timed_out = false;  // the error was the time-out
};

// Reads one line; the whole line must arrive within timeout_ms (partial bytes stay buffered).
read_result read_line(line_reader &r, int timeout_ms, lobby_clock &clock = real_clock());
// Writes all bytes within timeout_ms; returns "" or the error text.
std::string write_all(stream &s, std::string_view bytes, int timeout_ms, lobby_clock &clock = real_clock());
// Writes the text and one LF within timeout_ms; returns "" or the error text.
std::string send(stream &s, std::string_view text, int timeout_ms, lobby_clock &clock = real_clock());
// Copies from the reader (buffered bytes first) to the stream until the source ends; returns the
// bytes copied. Each direction ends on its own: at the source's end, after every byte read from it
// has been written, only the sending side of `to` is shut, so what the other direction still
// carries (a stop message, the last input) arrives too, and each connection is read to its end
// before it closes (a socket closed with unread input resets the connection, and the reset drops
// what its peer had not read yet). When a write fails the rest of the source is read and dropped.
// A source that fails or is silent for timeout_ms shuts both connections down at once.
uint64_t relay(line_reader &from, stream &to, int timeout_ms, int write_timeout_ms, lobby_clock &clock = real_clock());
// A fresh nonce, 32 lower-case hex digits from the operating system's random source; "" on failure.
std::string nonce();
// True when a and b are equal, taking the same time wherever they differ.
bool equal_constant_time(std::string_view a, std::string_view b);
// Writes one log line to standard output, whole, from any thread.
void log_line(std::string_view text);
// Opens a listening TCP socket on 0.0.0.0:port; returns the descriptor and the bound port, or -1
// with the error text.
int listen_tcp(uint16_t port, uint16_t &bound_port, std::string &error);
// Raises the descriptor limit to its hard maximum; returns the soft limit now in force.
long raise_descriptor_limit();

// A closable queue between threads: many senders, one receiver. A dropped receiver makes send
// fail (and drops what was queued); dropped senders make a waiting receive return early.
template <class T>
struct channel_core {
  std::mutex m;
  std::condition_variable cv;
  std::deque<T> items;
  int senders = 1;
  bool receiver_alive = true;
};

template <class T>
class channel_sender {
 public:
  channel_sender() = default;
  explicit channel_sender(std::shared_ptr<channel_core<T>> c) : core_(std::move(c)) {}
  channel_sender(channel_sender &&o) noexcept = default;
  channel_sender &operator=(channel_sender &&o) noexcept {
    if (this != &o) {
      release();
      core_ = std::move(o.core_);
    }
    return *this;
  }
  ~channel_sender() { release(); }
  // Queues the value; false when the receiver has gone (the value is dropped).
  bool send(T value) {
    if (!core_) return false;
    std::lock_guard<std::mutex> lock(core_->m);
    if (!core_->receiver_alive) return false;
    core_->items.push_back(std::move(value));
    core_->cv.notify_all();
    return true;
  }

  // True when the receiver has gone (a send would fail).
  bool receiver_gone() {
    if (!core_) return true;
    std::lock_guard<std::mutex> lock(core_->m);
    return !core_->receiver_alive;
  }

 private:
  void release() {
    if (!core_) return;
    {
      std::lock_guard<std::mutex> lock(core_->m);
      core_->senders--;
      core_->cv.notify_all();
    }
    core_.reset();
  }
  std::shared_ptr<channel_core<T>> core_;
};

template <class T>
class channel_receiver {
 public:
  channel_receiver() = default;
  explicit channel_receiver(std::shared_ptr<channel_core<T>> c) : core_(std::move(c)) {}
  channel_receiver(channel_receiver &&o) noexcept = default;
  channel_receiver &operator=(channel_receiver &&) = delete;
  ~channel_receiver() {
    if (!core_) return;
    std::deque<T> dropped;  // destroyed outside the lock: items may own other channel ends
    std::lock_guard<std::mutex> lock(core_->m);
    core_->receiver_alive = false;
    dropped.swap(core_->items);
  }
  // Takes a value if one is queued, without waiting.
  std::optional<T> try_recv() {
    std::unique_lock<std::mutex> lock(core_->m);
    return take(lock);
  }
  // Waits up to the duration for a value; nothing on time-out or when every sender has gone.
  std::optional<T> recv_for(std::chrono::milliseconds wait, lobby_clock &clock = real_clock()) {
    std::unique_lock<std::mutex> lock(core_->m);
    clock.wait_until(core_->cv, lock, clock.now() + wait, [&] { return !core_->items.empty() || core_->senders == 0; });
    return take(lock);
  }

  // True when every sender has gone (nothing more can arrive once the queue is empty).
  bool senders_gone() {
    std::lock_guard<std::mutex> lock(core_->m);
    return core_->senders == 0;
  }

 private:
  // Takes the first queued value (the lock held).
  std::optional<T> take(std::unique_lock<std::mutex> &) {
    if (core_->items.empty()) return std::nullopt;
    T v = std::move(core_->items.front());
    core_->items.pop_front();
    return v;
  }
  std::shared_ptr<channel_core<T>> core_;
};

// Makes a queue with one sender and its receiver.
template <class T>
std::pair<channel_sender<T>, channel_receiver<T>> make_channel() {
  auto c = std::make_shared<channel_core<T>>();
  return {channel_sender<T>(c), channel_receiver<T>(c)};
}

// What a joiner's thread hands to the host's thread.
struct Joiner {
  stream_handle joiner_stream;          // the host's thread writes to the joiner through it
  std::string name;                     // the joiner's player name
  channel_sender<stream_handle> reply;  // carries the host's stream back
  channel_receiver<bool> ok_written;    // ends when the joiner has been sent "OK" (or gave up)
};

struct Game {
  std::string name, host, build_id;
  std::optional<std::string> salt, verifier, character;
  lobby_clock::time_point start;
  channel_sender<Joiner> joiners;
};

class Lobby : public std::enable_shared_from_this<Lobby> {
 public:
  // The clock must outlive the Lobby.
  explicit Lobby(const lobby_limits &limits, lobby_clock &clock = real_clock());
  // Accepts connections for ever, one detached thread each.
  [[noreturn]] void serve(int listener);
  // Runs one connection from admission to close.
  void connection(stream_handle s, const std::string &ip);

 private:
  struct connection_info {
    std::string ip, name, build_id, nonce;
  };
  // The request loop; returns "" or the error that ended the connection.
  std::string talk(line_reader &reader, connection_info &me);
  // HOST from the request loop; returns "" or the error that ended the connection; sets
  // *stays when the connection goes on in the request loop (the list was full).
  std::string host(line_reader &reader, connection_info &me, const request &q, bool &stays);
  // The host's wait after HOSTING; returns "" or the error that ended the connection. The
  // queue is taken over and dropped on return, so late joiners learn at once that it is gone.
  std::string wait_for_joiner(line_reader &reader, channel_receiver<Joiner> joiners);
  // JOIN; returns true when the connection has ended (with *error set).
  bool join(line_reader &reader, connection_info &me, uint32_t id, const std::optional<std::string> &proof,
            std::string &error);
  std::string list_lines(const std::string &build_id);

  lobby_limits limits_;
  lobby_clock &clock_;
  std::atomic<uint32_t> next_id_{1};
  std::atomic<int> connections_{0};
  // Everything the connection threads share, behind mutex_.
  struct State {
    std::unordered_map<uint32_t, Game> games;
    std::unordered_map<std::string, int> counts;  // an entry only while its count is 1 or more
  };
  std::mutex mutex_;
  State state_;
};

}  // namespace kvt_lobby
