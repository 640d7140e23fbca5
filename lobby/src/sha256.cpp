/*
 * Wraps the context-based start, add and finish calls into one call returning a string.
 */
#include "sha256.h"

namespace kvt_lobby {

std::string hex_digest(std::string_view bytes) {
  sha256_context c;
  sha256_start(&c);
  sha256_add(&c, bytes.data(), bytes.size());
  char text[sha256_hex_size];
  sha256_finish(&c, text);
  return text;
}

}  // namespace kvt_lobby
