// Checks on what a process does only the first time: a test whose expectation holds only in a
// process that has not done the thing before (the standard-error report of an assertion site, a
// picture shown once) checks it in a process of its own, so it holds under --gtest_repeat and
// whatever ran earlier.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

// Runs check in a new process started from this program's file (a death test of the "threadsafe"
// style: the current test runs there again up to this call), where the once-per-process state
// starts anew whatever this process did before (also under --gtest_repeat). check answers whether
// its expectations held and writes what went wrong to standard error, which the failure then
// shows; assertions of the test framework inside check are lost in that process. The process
// ends after check without the fixture's TearDown; clean_up, when given, runs there instead.
inline void expect_in_fresh_process(const std::function<bool()> &check, const std::function<void()> &clean_up = {}) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool held = check();
        if (clean_up) clean_up();
        _exit(held ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// For check: whether text holds needle, with a report of both when it does not.
inline bool holds(const std::string &text, const std::string &needle) {
  if (text.find(needle) != std::string::npos) return true;
  fprintf(stderr, "missing: [%s]\nin: [%s]\n", needle.c_str(), text.c_str());
  return false;
}
