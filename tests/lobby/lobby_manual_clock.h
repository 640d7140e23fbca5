// lobby_manual_clock: a lobby_clock whose time stands still until advance() moves it on, so the
// tests can put the server's time-outs to the millisecond without waiting for them. The waits
// look at the descriptor (or the condition) every few real milliseconds and end when the clock
// has reached their deadline; waiting() counts the threads inside a wait, so a test can tell that
// the server has taken its deadline before it moves the clock.
#pragma once

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "lobby.h"

namespace lobby_test {

class manual_clock final : public kvt_lobby::lobby_clock {
 public:
  time_point now() override {
    std::lock_guard<std::mutex> lock(m_);
    return now_;
  }
  void advance(std::chrono::milliseconds by) {
    std::lock_guard<std::mutex> lock(m_);
    now_ += by;
    changed_.notify_all();
  }
  // The clock's time since it started.
  std::chrono::milliseconds elapsed() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now() - time_point{});
  }
  int waiting() {
    std::lock_guard<std::mutex> lock(m_);
    return waiting_;
  }
  // Waits (in real time, up to limit) until exactly n threads are inside a wait of this clock.
  bool await_waiting(int n, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_);
    return changed_.wait_for(lock, limit, [&] { return waiting_ == n; });
  }

  int wait_ready(int fd, short events, time_point deadline) override {
    waiter w(*this);
    for (;;) {
      const bool due = now() >= deadline;
      pollfd p{fd, events, 0};
      int n = poll(&p, 1, due ? 0 : slice_ms);
      if (n > 0) return 1;
      if (n == 0 && due) return 0;
      if (n < 0 && errno != EINTR) return -1;
    }
  }
  bool wait_until(std::condition_variable &cv, std::unique_lock<std::mutex> &lock, time_point deadline,
                  const std::function<bool()> &ready) override {
    waiter w(*this);
    while (!ready()) {
      if (now() >= deadline) return ready();
      cv.wait_for(lock, std::chrono::milliseconds(slice_ms));
    }
    return true;
  }
  void sleep_until(time_point deadline) override {
    waiter w(*this);
    std::unique_lock<std::mutex> lock(m_);
    changed_.wait(lock, [&] { return now_ >= deadline; });
  }

 private:
  static constexpr int slice_ms = 2;
  struct waiter {
    manual_clock &c;
    explicit waiter(manual_clock &clock) : c(clock) { c.count(+1); }
    ~waiter() { c.count(-1); }
  };
  void count(int d) {
    std::lock_guard<std::mutex> lock(m_);
    waiting_ += d;
    changed_.notify_all();
  }
  std::mutex m_;
  std::condition_variable changed_;
  time_point now_{};
  int waiting_ = 0;
};

}  // namespace lobby_test
