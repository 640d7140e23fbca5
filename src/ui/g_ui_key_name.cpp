// Names of the configured keys for hint lines, as the platform layer names them.
#include "native/native_keys.h"
#include "ui/g_ui.h"

const char *ui_key_name(int32_t key) {
  const char *name = KVT_native_key_name(key);
  return name ? name : "";
}
