// A small program for the start-up lobby path. At home it runs the path as the program entry does
// and says so when the path returns. Restarted in its session folder (KVT_NET_FD set) it reports
// its role, its folder and its whole environment, exchanges one byte with the other copy over the
// link to show that both ends reached each other, and ends.
//
//   net_lobby_start_helper            (KVT_LOBBY, KVT_LOBBY_HOST or _JOIN, ... set by the test)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "net_link.h"
#include "net_session.h"

int main(int, char **argv) {
  if (const char *fd = getenv("KVT_NET_FD")) {
    char cwd[1024] = "";
    if (!getcwd(cwd, sizeof cwd)) cwd[0] = 0;
    const char *role = getenv("KVT_NET_ROLE");
    printf("session: role %s in %s\n", role ? role : "(none)", cwd);
    FILE *environment = fopen("/proc/self/environ", "rb");
    if (environment) {
      printf("env: ");
      for (int c; (c = fgetc(environment)) != EOF;) putchar(c ? c : '\n');
      fclose(environment);
      printf("\n");
    }
    net_link_adopt(atoi(fd));
    char mine = role && role[0] == 'h' ? 'H' : 'J', theirs = 0;
    if (net_link_send(&mine, 1) && net_link_receive_all(&theirs, 1, 20))
      printf("session: the other copy said %c\n", theirs);
    fflush(stdout);
    return 0;
  }
  net_session_from_environment(argv);
  printf("start: returned\n");
  return 0;
}
