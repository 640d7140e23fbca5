// Names of the configured keys for hint lines, as the platform layer names them.
#include "ui/g_ui_key_name.h"

#include "native/native_keys.h"

const char *ui_key_name(int32_t key) {
  const char *name = KVT_native_key_name(key);
  return name ? name : "";
}
