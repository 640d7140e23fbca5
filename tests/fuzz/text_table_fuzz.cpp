// Fuzz target: the tab-separated table reader on arbitrary text. Byte 0 picks the descriptor: the
// game's string table, or a table of one column of every cell kind; the rest is the text file. A
// parse must refuse or fill exactly the rows it counts, and the table must free again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/app_image.h"
#include "core/ec_excel.h"
#include "core/ec_memory.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"

namespace {

struct every_kind_row {
  safestring name;
  char text[16];
  char letter;
  int32_t number;
  float amount;
  uint8_t small;
  int32_t bits;
  bool flag;
  int64_t big;
};

const excel_column_definition every_kind_columns[] = {
    {"name", excel_cell_safestring, (int32_t)offsetof(every_kind_row, name), 0, nullptr},
    {"text", excel_cell_text, (int32_t)offsetof(every_kind_row, text), (int32_t)sizeof(every_kind_row::text), nullptr},
    {"letter", excel_cell_char, (int32_t)offsetof(every_kind_row, letter), 'x', nullptr},
    {"number", excel_cell_int, (int32_t)offsetof(every_kind_row, number), -1, nullptr},
    {"amount", excel_cell_float, (int32_t)offsetof(every_kind_row, amount), 0, nullptr},
    {"small", excel_cell_byte, (int32_t)offsetof(every_kind_row, small), 7, nullptr},
    {"bit", excel_cell_bit, (int32_t)offsetof(every_kind_row, bits), 5, nullptr},
    {"flag", excel_cell_bool, (int32_t)offsetof(every_kind_row, flag), 0, nullptr},
    {"other", excel_cell_reference, 0, 0, nullptr},
    {"skipped", excel_cell_none, 0, 0, nullptr},
    {"big", excel_cell_int64, (int32_t)offsetof(every_kind_row, big), 0, nullptr},
};
every_kind_row *every_kind_rows;
int32_t num_every_kind_rows;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    KVT_image_init();
    memory_system_reset();
    return true;
  }();
  if (!ready || size < 1) return 0;
  excel_parse_table every_kind = {};
  every_kind.columns = every_kind_columns;
  every_kind.num_columns = (int32_t)(sizeof every_kind_columns / sizeof every_kind_columns[0]);
  every_kind.destination_data = (void **)&every_kind_rows;
  every_kind.record_size = (int32_t)sizeof(every_kind_row);
  every_kind.count = &num_every_kind_rows;
  excel_parse_table *table = (data[0] & 1) ? &every_kind : &string_table_descriptor;
  // The reader is handed the file's bytes exactly, with nothing after them.
  std::vector<char> text(data + 1, data + size);
  if (excel_parse_text(table, text.data(), (uint32_t)text.size())) {
    if (*table->destination_data == nullptr) abort();
    excel_free_table(table);
  }
  return 0;
}
