// Builds the game image and clears the allocation table once before a suite's tests run.
// Link it into a test program that needs a freshly built image but builds none itself.
#include <gtest/gtest.h>

#include "core/ec_memory.h"
#include "core/kvt_image.h"

namespace {
struct image_environment : ::testing::Environment {
  void SetUp() override {
    KVT_image_init();
    memory_system_reset();
  }
};
const auto *registered = ::testing::AddGlobalTestEnvironment(new image_environment);
}  // namespace
