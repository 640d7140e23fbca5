// The data-table loader (see ec_tables.h).
#include "core/ec_tables.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "core/kvt_image.h"

KVT_STATE excel_parse_table data_table_descriptors[num_data_tables];
KVT_STATE data_table_step data_table_after_load[num_data_tables];

namespace {

// The global pointer of a table, whatever its row type (written and read through memcpy, so
// the typed globals are never accessed through a pointer of another type).
void *table_buffer(const excel_parse_table *t) {
  void *p = nullptr;
  std::memcpy(&p, t->destination_data, sizeof p);
  return p;
}

void set_table_buffer(excel_parse_table *t, void *p) { std::memcpy(t->destination_data, &p, sizeof p); }

// One table: the decoded entry becomes the table; whole records only.
void load_table(excel_parse_table *t) {
  uint32_t size = 0;
  void *buffer = pack_file_load(t->binary_file_name, &size);
  set_table_buffer(t, buffer);
  *t->count = buffer ? (int32_t)(size / (uint32_t)t->record_size) : 0;
}

}  // namespace

uint32_t ec_tables_pack_color(int32_t red, int32_t green, int32_t blue) {
  return 0xFF000000u | (uint32_t)red << 16 | (uint32_t)green << 8 | (uint32_t)blue;
}

void data_table_describe_raw(int32_t index, const char *binary_name, void **destination, int32_t record_size,
                             int32_t *count, data_table_step after_load) {
  if (!KVT_ASSERT(index >= 0 && index < num_data_tables)) return;
  excel_parse_table &t = data_table_descriptors[index];
  std::memset(&t, 0, sizeof t);
  std::strncpy(t.binary_file_name, binary_name, sizeof t.binary_file_name - 1);
  t.destination_data = destination;
  t.record_size = record_size;
  t.count = count;
  data_table_after_load[index] = after_load;
}

void init_definitions() {
  for (int i = 0; i < num_data_tables; i++) {
    load_table(&data_table_descriptors[i]);
    if (data_table_after_load[i]) data_table_after_load[i]();
  }
}

void free_binary_excel_file() {
  for (int i = num_data_tables - 1; i >= 0; i--) {
    excel_parse_table *table = &data_table_descriptors[i];
    table->all_categories = nullptr;
    table->all_cells = nullptr;
    table->first_category = nullptr;
    void *buffer = table_buffer(table);
    if (!KVT_ASSERT_TEXT(buffer != nullptr, "*table->destination_data")) continue;
    pack_file_close(buffer);
    // The buffer is gone: leave no pointer to it behind.
    set_table_buffer(table, nullptr);
    *table->count = 0;
  }
}
