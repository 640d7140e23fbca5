// libFuzzer target: the lobby's line reader and request parser on arbitrary connection bytes.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lobby.h"
#include "protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace kvt_lobby;
  if (size > 65536) return 0;  // fits a socket buffer, so the write never blocks
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  int big = 1 << 20;
  setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
  setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(sv[1], data + done, size - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(sv[1]);
  line_reader r(std::make_shared<stream>(sv[0]));
  for (;;) {
    read_result res = read_line(r, 1000);
    if (res.status != read_status::line) break;
    if (res.text.size() > max_line_content || !utf8_valid(res.text)) __builtin_trap();
    parse_result p = parse(res.text);
    if (p.ok == !p.error.empty()) __builtin_trap();
    if (p.ok && (p.req.kind == request_kind::hello || p.req.kind == request_kind::host) && !valid_name(p.req.name))
      __builtin_trap();
  }
  // The parser alone, on the raw bytes as one line.
  parse(std::string_view(reinterpret_cast<const char *>(data), size));
  return 0;
}
