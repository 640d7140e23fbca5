// e2e_prepare_character <folder>: the fixture of the end-to-end tests that need a saved character.
// Makes the folder afresh with the test pack and the prepared character in it (e2e_support.h);
// exit status 0 when the character was made, 1 with the reason on standard error otherwise.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "e2e_support.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: e2e_prepare_character <folder>\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  std::filesystem::create_directories(folder, error);
  if (!error) std::filesystem::copy_file(std::string(KVT_BINARY_DIR) + "/KVT.zdp", folder / "KVT.zdp", error);
  if (error) {
    std::fprintf(stderr, "e2e_prepare_character: %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }
  const std::string why = e2e_make_character(folder.string());
  if (!why.empty()) {
    std::fprintf(stderr, "e2e_prepare_character: %s\n", why.c_str());
    return 1;
  }
  std::printf("e2e_prepare_character: a saved character in %s\n", folder.c_str());
  return 0;
}
