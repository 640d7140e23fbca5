// A small program for the restart test. Started at home with a link descriptor, it arranges
// sockets 3, 5 and 9 to close on exec (and a file at 4 and a plain socket at 6 that must not be
// listed), then restarts into the session folder; there it reports what it was handed, says
// "linked" over the link, drops the old connections and continues home, where it reports again.
//
//   session_restart_helper <report file>   (KVT_HELPER_LINK, KVT_HELPER_SESSION set)
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "net_link.h"
#include "net_session.h"

namespace {

FILE *report;

void say(const char *stage, const char *name, const char *value) {
  fprintf(report, "%s.%s=%s\n", stage, name, value ? value : "(unset)");
  fflush(report);
}

void say_environment(const char *stage) {
  char cwd[1024];
  say(stage, "cwd", getcwd(cwd, sizeof cwd));
  for (const char *name : {"KVT_NET_FD", "KVT_NET_ROLE", "KVT_NET_SEED", "KVT_SCRIPT", "KVT_SLOT", "KVT_SLOT2",
                           "KVT_NET_KEEP", "KVT_NET_HOME", "KVT_WINDOW_TITLE", "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS",
                           "KVT_REPLAY", "KVT_OLD_CONNECTIONS"})
    say(stage, name, getenv(name));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  report = fopen(argv[1], "a");
  if (!report) return 2;
  const char *stage = getenv("KVT_HELPER_STAGE");
  if (!stage) {
    int link = atoi(getenv("KVT_HELPER_LINK") ? getenv("KVT_HELPER_LINK") : "-1");
    if (link < 0 || dup2(link, 20) != 20) return 3;
    for (int fd = 3; fd < 20; fd++)
      if (fd != fileno(report)) close(fd);
    // The report file may sit at 3: move it out of the way first.
    int report_fd = fcntl(fileno(report), F_DUPFD_CLOEXEC, 30);
    report = fdopen(report_fd, "a");
    for (int fd : {3, 5, 9}) {
      int s = socket(AF_INET, SOCK_STREAM, 0);
      if (s != fd) {
        dup2(s, fd);
        close(s);
      }
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    int file = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (file != 4) dup3(file, 4, O_CLOEXEC);
    int plain = socket(AF_INET, SOCK_STREAM, 0);
    if (plain != 6) dup2(plain, 6);
    net_link_adopt(20);
    setenv("KVT_HELPER_STAGE", "2", 1);
    net_session_run(1, getenv("KVT_HELPER_SESSION"), 4000000000u, argv);
    return 4;
  }
  if (std::string(stage) == "2") {
    say_environment("2");
    int link = atoi(getenv("KVT_NET_FD"));
    net_link_adopt(link);
    if (!net_link_send("linked", 6)) say("2", "link", "closed");
    net_session_drop_old_connections();
    std::string closed;
    for (int fd : {3, 5, 9})
      closed += std::string(closed.empty() ? "" : " ") + (fcntl(fd, F_GETFD) < 0 ? "closed" : "open");
    say("2", "old sockets after the drop", closed.c_str());
    say("2", "KVT_OLD_CONNECTIONS after the drop", getenv("KVT_OLD_CONNECTIONS"));
    setenv("KVT_HELPER_STAGE", "3", 1);
    net_session_continue(1, argv);
    return 5;
  }
  say_environment("3");
  return 0;
}
