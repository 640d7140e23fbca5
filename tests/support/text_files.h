// Whole files as strings in the tests: reading one (empty when it cannot be read) and writing one.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

inline std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}
