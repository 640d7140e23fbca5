// Fuzz target: "lobby.txt", the file that names the lobby's address, on arbitrary bytes. The
// address is read once per process and kept, so each input is read by a child process of its own;
// the child checks the address it got (a terminated text of at most one line's first word) and a
// child that dies of a signal stops the target.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "net_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    fuzz_enter_temp_folder();
    unsetenv("KVT_LOBBY");
    return true;
  }();
  if (!ready) return 0;
  fuzz_write_file("lobby.txt", data, size);
  pid_t child = fork();
  if (child < 0) return 0;
  if (child == 0) {
    const char *address = net_session_lobby_address();
    const size_t n = address ? strnlen(address, 128) : 128;
    if (n >= 128 || strpbrk(address, "\r\n\t ")) abort();
    _exit(0);
  }
  int status = 0;
  pid_t got;
  while ((got = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  if (got != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "lobby.txt reader: the child ended with status %d\n", status);
    abort();
  }
  return 0;
}
