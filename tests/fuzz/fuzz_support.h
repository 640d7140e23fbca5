// Shared pieces of the fuzz targets: a private working folder, whole-file writes and reads, and
// the "saved block, damaged" input form (a cut and patches over bytes the game's writers made).
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// The application-data folder below the working folder.
inline const std::string fuzz_save_dir = "native_appdata/Mirrowdel Games/Cinderdeep/";

// Makes a fresh folder in /tmp the working folder (with the application-data folder in it) and
// removes it when the process ends.
inline void fuzz_enter_temp_folder() {
  static std::string folder;
  if (!folder.empty()) return;
  char pattern[] = "/tmp/kvt_fuzz_XXXXXX";
  if (!mkdtemp(pattern)) abort();
  folder = pattern;
  if (chdir(folder.c_str()) != 0) abort();
  std::filesystem::create_directories(fuzz_save_dir);
  atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
}

inline void fuzz_write_file(const std::string &path, const uint8_t *data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char *)data, (std::streamsize)size);
}
inline void fuzz_write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  fuzz_write_file(path, bytes.data(), bytes.size());
}
inline std::vector<uint8_t> fuzz_read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

inline uint32_t fuzz_read32(const uint8_t *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

// A copy of base with the input's cut and patches applied. Input: byte 0 (the reader choice; bit
// 7 set: cut); bytes 1..4 the cut length (mod the size + 1); then patches of (u32 offset mod the
// size, u8 length, bytes).
inline std::vector<uint8_t> fuzz_patched(const std::vector<uint8_t> &base, const uint8_t *data, size_t size) {
  std::vector<uint8_t> b = base;
  if (size >= 5 && (data[0] & 0x80)) b.resize(fuzz_read32(data + 1) % (b.size() + 1));
  for (size_t i = 5; i + 5 <= size && !b.empty();) {
    uint32_t at = fuzz_read32(data + i) % (uint32_t)b.size();
    uint32_t len = data[i + 4];
    i += 5;
    for (uint32_t k = 0; k < len && i < size && at + k < b.size(); k++) b[at + k] = data[i++];
  }
  return b;
}
