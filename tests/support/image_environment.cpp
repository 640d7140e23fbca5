// Builds the game image once before a suite's tests run (restore_game_image).
// Link it into a test program that needs a freshly built image but builds none itself; a fixture
// that needs a fresh image for every test uses support/game_image.h directly.
#include <gtest/gtest.h>

#include "support/game_image.h"

namespace {
struct image_environment : ::testing::Environment {
  void SetUp() override { restore_game_image(); }
};
const auto *registered = ::testing::AddGlobalTestEnvironment(new image_environment);
}  // namespace
