// The lockstep's link messages as the other copy reads them off the wire, for the tests and the
// benchmark that play that copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// The little-endian u32 at byte at.
inline uint32_t get_u32(const std::string &s, size_t at) {
  uint32_t v;
  memcpy(&v, s.data() + at, 4);
  return v;
}

// The size of the message at the front of unread (not empty), by its kind byte: SIZE_MAX while the
// bytes that give its size have not all come, 0 for a kind the wire does not have.
inline size_t wire_message_size(const std::string &unread) {
  switch (unread[0]) {
    case 'T':
      return unread.size() >= 9 ? 9 + 56 * (size_t)get_u32(unread, 5) : SIZE_MAX;
    case 'C':
      return 9;
    case 'X':
      return 6;
    case 'P':
    case 'Q':
    case 'H':
      return 5;
    case 'M':
      return unread.size() >= 2 ? 2 + (uint8_t)unread[1] : SIZE_MAX;
    default:
      return 0;
  }
}
