// Shared helpers of the core-B tests: a scratch working folder per test, small file helpers.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ec_types.h"

// Runs each test in a fresh empty working folder (the file functions are relative to it).
class scratch_folder_test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string folder;
  std::string previous;
};

std::vector<uint8_t> read_whole_file(const std::string &path);
void write_whole_file(const std::string &path, const std::vector<uint8_t> &bytes);
void write_text_file(const std::string &path, const std::string &text);
std::string narrow(const wchar16 *text);
