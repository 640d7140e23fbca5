// net_session_run_driver host|join <port> <kvt-game> [<name> <byte> <bit>]: starts one copy of a two-copy session the
// way the game's own session start does, without the lobby. In the working folder (the copy's home, its character in
// slot 1) it makes the link on loopback (host: listens on port; join: connects to 127.0.0.1:port), runs the exchange of
// saves into the session folder and hands over to the restart, which re-executes this program in the session folder
// with the hand-over variables and the link in KVT_NET_FD. With a name, byte and bit, that bit of the named file of the
// session's save folder is flipped after the exchange (a copy whose state differs in one bit). Started that way
// (KVT_NET_FD set), it executes kvt-game in its place, which then finds what a restarted copy finds. Exit status 1 with
// the reason on standard error when the link or the exchange fails.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net_link.h"
#include "net_session.h"

int main(int argc, char **argv) {
  if ((argc != 4 && argc != 7) || (strcmp(argv[1], "host") != 0 && strcmp(argv[1], "join") != 0)) {
    fprintf(stderr, "usage: net_session_run_driver host|join <port> <kvt-game> [<name> <byte> <bit>]\n");
    return 2;
  }
  if (getenv("KVT_NET_FD")) {
    char *game_argv[] = {argv[3], nullptr};
    execv(argv[3], game_argv);
    fprintf(stderr, "net_session_run_driver: cannot execute %s\n", argv[3]);
    return 1;
  }
  const int is_host = strcmp(argv[1], "host") == 0;
  const int port = atoi(argv[2]);
  if (!(is_host ? net_link_host(port) : net_link_join("127.0.0.1", port, 30))) {
    fprintf(stderr, "net_session_run_driver: no link\n");
    return 1;
  }
  char folder[1024], error[256];
  net_session_root(is_host, folder, sizeof folder);
  unsigned seed = 0;
  if (!net_session_prepare(is_host, 1, folder, &seed, error, sizeof error)) {
    fprintf(stderr, "net_session_run_driver: %s\n", error);
    return 1;
  }
  if (argc == 7) {
    char path[1400];
    snprintf(path, sizeof path, "%s/native_appdata/Mirrowdel Games/Cinderdeep/%s", folder, argv[4]);
    FILE *file = fopen(path, "r+b");
    long at = atol(argv[5]);
    int byte = file && fseek(file, at, SEEK_SET) == 0 ? fgetc(file) : EOF;
    bool flipped = byte != EOF && fseek(file, at, SEEK_SET) == 0 && fputc(byte ^ (1 << atoi(argv[6])), file) != EOF;
    if (file && fclose(file) != 0) flipped = false;
    if (!flipped) {
      fprintf(stderr, "net_session_run_driver: cannot flip a bit of %s\n", path);
      return 1;
    }
  }
  argv[4] = nullptr;  // the restarted driver runs kvt-game whatever it was given
  net_session_run(is_host, folder, seed, argv);
  return 1;
}
