// Fuzz target: the packed data file reader on arbitrary bytes. The input is the whole "KVT.zdp";
// an open must refuse or succeed, every entry it lists must decode within its stated size, and the
// definition tables must load from it (or be left empty) without reading past a short entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/app_image.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_tables.h"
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
  fuzz_write_file("KVT.zdp", data, size);
  // A block that runs past the file stops the directory there, and the pack stays open with the
  // entries before it, as the game goes on with it.
  packfile_load_from("KVT.zdp");
  if (!pack_file) return 0;
  for (const file_hash_entry &entry : file_hash_list) {
    if (!entry.name[0]) continue;
    uint32_t n = 0;
    const uint8_t *bytes = static_cast<const uint8_t *>(pack_file_load(entry.name, &n));
    if (!bytes) continue;
    volatile uint8_t sum = 0;
    for (uint32_t i = 0; i < n; i++) sum = (uint8_t)(sum + bytes[i]);  // every stated byte is there
    if (pack_file_load(entry.name, nullptr) != bytes) abort();         // and cached
  }
  init_definitions();
  free_binary_excel_file();
  packfile_close();
  return 0;
}
