// Fuzz target: the configuration file "kvt_config.txt" on arbitrary bytes, read as the game reads
// it at start (the values, the upgrade of an older version, the key bindings).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_image.h"
#include "core/ec_config.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    fuzz_enter_temp_folder();
    KVT_image_init();
    memory_system_reset();
    return true;
  }();
  if (!ready) return 0;
  // An empty input stands for no file: the defaults are written.
  const std::string name = fuzz_save_dir + "kvt_config.txt";
  if (size == 0)
    std::filesystem::remove(name);
  else
    fuzz_write_file(name, data, size);
  config_load();
  if (size == 0 && getenv("KVT_FUZZ_SEED_OUT")) std::filesystem::copy_file(name, getenv("KVT_FUZZ_SEED_OUT"));
  return 0;
}
