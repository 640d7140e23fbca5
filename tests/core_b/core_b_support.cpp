/*
 * Gives each test its own temporary working folder and removes it afterwards, and offers small
 * helpers that read and write whole files. The tested code uses relative paths, so changing the
 * working folder is enough to redirect it. The folder belongs to the whole process, so tests using
 * it cannot run side by side in threads.
 */
#include "core_b_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/ec_memory.h"
#include "core/kvt_image.h"

void scratch_folder_test::SetUp() {
  char cwd[4096];
  previous = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
  char pattern[] = "/tmp/core_b_XXXXXX";
  folder = mkdtemp(pattern);
  ASSERT_EQ(chdir(folder.c_str()), 0);
}

void scratch_folder_test::TearDown() {
  (void)!chdir(previous.c_str());
  // The error_code overload reports a failed removal in ec instead of throwing out of the
  // teardown.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

std::vector<uint8_t> read_whole_file(const std::string &path) {
  // A file that cannot be opened gives an empty vector, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

void write_whole_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::filesystem::path p(path);
  // A bare name such as "KVT.zdp" has no parent, and there is no folder to create.
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write((const char *)bytes.data(), (std::streamsize)bytes.size());
}

void write_text_file(const std::string &path, const std::string &text) {
  write_whole_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string narrow(const wchar16 *text) {
  std::string out;
  for (; *text; text++) out.push_back(*text < 128 ? (char)*text : '?');
  return out;
}
