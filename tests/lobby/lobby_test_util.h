// lobby_test_util: a kvt-lobby child process and small TCP clients for the lobby's tests and
// benchmark. The server runs on --port 0; its log (standard output) is collected line by line.
// Clients bind a 127.0.0.x source address before connecting, so each address stands for a host.
// A server on a manual clock runs the lobby in lobby_clock_server instead, whose time moves only
// when the test says so.
#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lobby_test {

using clock_type = std::chrono::steady_clock;

inline void raise_fd_limit() {
  rlimit rl{};
  getrlimit(RLIMIT_NOFILE, &rl);
  rl.rlim_cur = rl.rlim_max;
  setrlimit(RLIMIT_NOFILE, &rl);
}

inline int count_dir(const std::string &path) {
  DIR *d = opendir(path.c_str());
  if (!d) return -1;
  int n = 0;
  while (dirent *e = readdir(d))
    if (e->d_name[0] != '.') n++;
  closedir(d);
  return n;
}

// The clock of a server: the real one (kvt-lobby itself), or a manual one (lobby_clock_server).
enum class server_clock { real, manual };

// The kvt-lobby program as a child process with its log gathered, on the given port (0: one the
// system picks).
class server {
 public:
  explicit server(server_clock clock = server_clock::real, uint16_t port = 0) {
    signal(SIGPIPE, SIG_IGN);
    int out[2], in[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (clock == server_clock::manual && pipe2(in, O_CLOEXEC) != 0) return;
    const std::string port_text = std::to_string(port);
    pid_ = fork();
    if (pid_ == 0) {
      // The server ends with the test: a test that fails hard (no destructor runs) must not leave
      // it running with the test runner's output open, which keeps the runner waiting for ever.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() == 1) _exit(127);
      dup2(out[1], 1);
      if (clock == server_clock::manual) {
        dup2(in[0], 0);
#ifdef KVT_LOBBY_CLOCK_SERVER
        execl(KVT_LOBBY_CLOCK_SERVER, KVT_LOBBY_CLOCK_SERVER, (char *)nullptr);
#endif
        _exit(127);
      }
      execl(KVT_LOBBY_BIN, KVT_LOBBY_BIN, "--port", port_text.c_str(), (char *)nullptr);
      _exit(127);
    }
    close(out[1]);
    if (in[0] >= 0) close(in[0]);
    commands_fd_ = in[1];
    fd_ = out[0];
    reader_ = std::thread([this] { gather(); });
    auto first = wait_log("kvt-lobby: listening on port ", 10000);
    if (first) port_ = uint16_t(std::stoi(first->substr(29)));
  }
  ~server() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable()) reader_.join();
    if (fd_ >= 0) close(fd_);
    if (commands_fd_ >= 0) close(commands_fd_);
  }

  // Manual clock: moves the server's clock on; true once it has moved.
  bool advance(std::chrono::milliseconds by) {
    std::optional<std::string> answer = command("advance " + std::to_string(by.count()));
    size_t at = answer ? answer->find(" at ") : std::string::npos;
    if (at == std::string::npos) return false;
    clock_ms_ = std::stol(answer->substr(at + 4));
    return true;
  }
  // Manual clock: its time in milliseconds since the server started.
  long clock_ms() const { return clock_ms_; }
  // Manual clock: true once exactly n of the server's threads wait on its clock (each has taken
  // the deadline of its wait), false when that does not happen within 10 s.
  bool await_waiting(int n) {
    std::optional<std::string> answer = command("waiting " + std::to_string(n));
    return answer && answer->find(" waiting " + std::to_string(n)) != std::string::npos &&
           answer->find(" not ") == std::string::npos;
  }
  uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  bool alive() const { return pid_ > 0 && kill(pid_, 0) == 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  int threads() const { return count_dir("/proc/" + std::to_string(pid_) + "/task"); }
  int descriptors() const { return count_dir("/proc/" + std::to_string(pid_) + "/fd"); }

  // The first log line (from the start) containing text, waiting up to timeout_ms.
  std::optional<std::string> wait_log(const std::string &text, int timeout_ms) {
    std::unique_lock<std::mutex> lock(m_);
    std::optional<std::string> found;
    cv_.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
      for (const auto &l : lines_)
        if (l.find(text) != std::string::npos) {
          found = l;
          return true;
        }
      return done_;
    });
    if (!found)
      for (const auto &l : lines_)
        if (l.find(text) != std::string::npos) found = l;
    return found;
  }
  int count_log(const std::string &text) {
    std::lock_guard<std::mutex> lock(m_);
    int n = 0;
    for (const auto &l : lines_)
      if (l.find(text) != std::string::npos) n++;
    return n;
  }
  std::vector<std::string> log() {
    std::lock_guard<std::mutex> lock(m_);
    return lines_;
  }

 private:
  // Sends a command to lobby_clock_server and returns its answer line.
  std::optional<std::string> command(const std::string &text) {
    if (commands_fd_ < 0) return std::nullopt;
    const std::string line = text + "\n";
    if (write(commands_fd_, line.data(), line.size()) != ssize_t(line.size())) return std::nullopt;
    return wait_log("clock: " + std::to_string(++commands_) + " ", 20000);
  }
  void gather() {
    std::string partial;
    char buf[4096];
    for (;;) {
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      partial.append(buf, size_t(n));
      size_t lf;
      std::lock_guard<std::mutex> lock(m_);
      while ((lf = partial.find('\n')) != std::string::npos) {
        lines_.push_back(partial.substr(0, lf));
        partial.erase(0, lf + 1);
      }
      cv_.notify_all();
    }
    std::lock_guard<std::mutex> lock(m_);
    done_ = true;
    cv_.notify_all();
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  int commands_fd_ = -1;
  int commands_ = 0;
  long clock_ms_ = 0;
  uint16_t port_ = 0;
  std::thread reader_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
  bool done_ = false;
};

// One TCP client connection with a line buffer.
class client {
 public:
  client() = default;
  client(const std::string &source, uint16_t port) { open(source, port); }
  client(const client &) = delete;
  client &operator=(const client &) = delete;
  client(client &&o) noexcept : fd_(o.fd_), buf_(std::move(o.buf_)) { o.fd_ = -1; }
  ~client() { close_now(); }

  bool open(const std::string &source, uint16_t port) {
    close_now();
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in src{};
    src.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &src.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr *>(&src), sizeof src) != 0) return fail();
    sockaddr_in dst{};
    dst.sin_family = AF_INET;
    dst.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr *>(&dst), sizeof dst) != 0) return fail();
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
  }
  int fd() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  void close_now() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    buf_.clear();
  }
  // Closes with a reset instead of an orderly end.
  void reset_now() {
    linger l{1, 0};
    if (fd_ >= 0) setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close_now();
  }
  // Ends this side's sending only: the peer reads what was sent and then the end.
  void shut_write() {
    if (fd_ >= 0) shutdown(fd_, SHUT_WR);
  }
  // Reads and keeps bytes until the peer's orderly end within timeout_ms: true at the end, false
  // on a reset, an error or the time-out.
  bool ends_orderly_within(int timeout_ms) {
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (fd_ >= 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
      if (left.count() < 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, int(left.count())) <= 0) continue;
      char tmp[65536];
      ssize_t n = recv(fd_, tmp, sizeof tmp, 0);
      if (n == 0) return true;
      if (n < 0) return false;
      buf_.append(tmp, size_t(n));
    }
    return false;
  }
  // What was read and not yet taken.
  const std::string &unread() const { return buf_; }
  bool send_raw(const std::string &bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += size_t(n);
    }
    return true;
  }
  bool send_line(const std::string &line) { return send_raw(line + "\n"); }
  // Next line without its LF; nothing on time-out, end or error.
  std::optional<std::string> line(int timeout_ms = 5000) {
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      size_t lf = buf_.find('\n');
      if (lf != std::string::npos) {
        std::string l = buf_.substr(0, lf);
        buf_.erase(0, lf + 1);
        return l;
      }
      if (!fill(deadline)) return std::nullopt;
    }
  }
  // Exactly n bytes (buffered ones first); nothing when they do not all arrive in time.
  std::optional<std::string> bytes(size_t n, int timeout_ms = 5000) {
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    while (buf_.size() < n)
      if (!fill(deadline)) return std::nullopt;
    std::string b = buf_.substr(0, n);
    buf_.erase(0, n);
    return b;
  }
  // True when the server ends the connection (end or reset) within timeout_ms, nothing unread
  // in between being kept.
  bool closed_within(int timeout_ms) {
    auto deadline = clock_type::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
      buf_.clear();
      int r = fill_status(deadline);
      if (r == 0) return true;
      if (r < 0) return false;
    }
  }
  // Sends HELLO and returns the reply line.
  std::optional<std::string> hello(const std::string &name, const std::string &build = "0123456789abcdef") {
    if (!send_line("HELLO\t1\t" + build + "\t" + name)) return std::nullopt;
    return line();
  }

 private:
  bool fail() {
    close_now();
    return false;
  }
  bool fill(clock_type::time_point deadline) { return fill_status(deadline) > 0; }
  // 1 bytes read, 0 end or reset, -1 time-out.
  int fill_status(clock_type::time_point deadline) {
    if (fd_ < 0) return 0;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock_type::now());
      if (left.count() < 0) return -1;
      pollfd p{fd_, POLLIN, 0};
      int r = poll(&p, 1, int(left.count()));
      if (r == 0) return -1;
      if (r < 0) continue;
      char tmp[65536];
      ssize_t n = recv(fd_, tmp, sizeof tmp, 0);
      if (n <= 0) return 0;
      buf_.append(tmp, size_t(n));
      return 1;
    }
  }
  int fd_ = -1;
  std::string buf_;
};

// Brings a host (Anna, game "g" with id 1) and a joiner (Jo) to the point where the host has
// been told JOINED. Call it inside ASSERT_NO_FATAL_FAILURE.
inline void match_host_and_joiner(client &host, client &joiner) {
  host.hello("Anna");
  joiner.hello("Jo");
  host.send_line("HOST\tg\t-\t-");
  ASSERT_EQ(host.line(), "HOSTING\t1");
  joiner.send_line("JOIN\t1\t-");
  ASSERT_EQ(host.line(), "JOINED\tJo");
}

inline std::string addr(int a, int b, int c) {
  return "127." + std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c);
}

}  // namespace lobby_test
