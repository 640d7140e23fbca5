// lobby_clock_server: the lobby server on a manual clock, for the tests of its time-outs. It
// listens on a port the system chooses and logs like kvt-lobby (the same start line), with the
// default limits. Its clock stands still; standard input moves it, one command a line, each
// answered on the log with the command's number n (counted from 1):
//   "advance <ms>"  moves the clock on; answers "clock: <n> at <ms since the start>"
//   "waiting <k>"   waits until exactly k threads of the server wait on the clock; answers
//                   "clock: <n> waiting <k>", or "clock: <n> not waiting <count>" after 10 s
// The end of standard input ends the program.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "lobby.h"
#include "lobby_manual_clock.h"

int main() {
  using namespace kvt_lobby;
  std::signal(SIGPIPE, SIG_IGN);
  // Never freed: the connection threads may still use it while the program ends.
  auto *clock = new lobby_test::manual_clock;
  uint16_t bound = 0;
  std::string error;
  int listener = listen_tcp(0, bound, error);
  if (listener < 0) {
    std::fprintf(stderr, "cannot listen: %s\n", error.c_str());
    return 1;
  }
  log_line("kvt-lobby: listening on port " + std::to_string(bound));
  auto lobby = std::make_shared<Lobby>(lobby_limits{}, *clock);
  std::thread([lobby, listener] { lobby->serve(listener); }).detach();

  std::string line;
  for (int n = 1; std::getline(std::cin, line); n++) {
    const std::string tag = "clock: " + std::to_string(n) + " ";
    if (line.rfind("advance ", 0) == 0) {
      clock->advance(std::chrono::milliseconds(std::stol(line.substr(8))));
      log_line(tag + "at " + std::to_string(clock->elapsed().count()));
    } else if (line.rfind("waiting ", 0) == 0) {
      const int k = std::stoi(line.substr(8));
      if (clock->await_waiting(k, std::chrono::seconds(10)))
        log_line(tag + "waiting " + std::to_string(k));
      else
        log_line(tag + "not waiting " + std::to_string(clock->waiting()));
    } else {
      log_line(tag + "unknown command");
    }
  }
  // Without the destructors of statics, which detached threads may still be using.
  std::fflush(stdout);
  _exit(0);
}
