// Tab-separated table reader: see ec_excel.h.
#include "core/ec_excel.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "core/ec_memory.h"
#include "core/ec_strings.h"

namespace {

// Decimal value as atoi reads it, saturated to the int32 range (atoi itself is undefined there).
int64_t cell_integer(const char *text) {
  errno = 0;
  long long value = strtoll(text, nullptr, 10);
  return value;
}

int32_t cell_int32(const char *text) {
  int64_t value = cell_integer(text);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return (int32_t)value;
}

// The end mark written after the last row.
constexpr uint32_t excel_end_mark = 0xFFFFFFFFu;
constexpr int excel_end_mark_size = 4;

// Rows one table of record_size bytes (and its end mark) can hold in one tracked allocation.
int64_t excel_max_rows(int32_t record_size) {
  return (max_tracked_allocation_size - excel_end_mark_size) / record_size;
}

// A line runs to its carriage return; answers where it ends.
const char *line_end(const char *position, const char *end) {
  while (position < end && *position != '\r') position++;
  return position;
}

// Skips the line end at position: the carriage return and the byte after it (its line feed).
const char *skip_line_end(const char *position, const char *end) { return end - position > 2 ? position + 2 : end; }

void store_cell(const excel_parse_table *table, const excel_column_definition *column, char *dest, const char *text) {
  bool empty = text[0] == 0;
  switch (column->type) {
    case excel_cell_safestring: {
      const char *start = text;
      while (*start == '"') start++;
      size_t length = strlen(start);
      while (length > 0 && start[length - 1] == '"') length--;
      char trimmed[1024];
      memcpy(trimmed, start, length);
      trimmed[length] = 0;
      // Zero-filled, so the units past the terminator that go into the table are zero too
      // rather than whatever the stack held (they differed from run to run).
      safestring value{};
      safestring_create_from_char(&value, trimmed);
      memcpy(dest, &value, sizeof(value));
      break;
    }
    case excel_cell_text: {
      int32_t field_size = column->extra > 0 ? column->extra : table->record_size - column->offset;
      size_t length = strlen(text);
      if (length > (size_t)field_size - 1) length = (size_t)field_size - 1;
      memcpy(dest, text, length);
      dest[length] = 0;
      break;
    }
    case excel_cell_char:
      *dest = empty ? (char)column->extra : text[0];
      break;
    case excel_cell_int: {
      int32_t value = empty ? column->extra : cell_int32(text);
      memcpy(dest, &value, sizeof(value));
      break;
    }
    case excel_cell_float: {
      float value = empty ? 0.0f : (float)atof(text);
      memcpy(dest, &value, sizeof(value));
      break;
    }
    case excel_cell_byte:
      *(uint8_t *)dest = (uint8_t)(empty ? column->extra : cell_int32(text));
      break;
    case excel_cell_bit:
      if (text[0] == '1' && column->extra >= 0 && column->extra < 32) {
        uint32_t bits;
        memcpy(&bits, dest, sizeof(bits));
        bits |= 1u << column->extra;
        memcpy(dest, &bits, sizeof(bits));
      }
      break;
    case excel_cell_bool:
      *(uint8_t *)dest = text[0] == '1';
      break;
    case excel_cell_int64: {
      int64_t value = empty ? 0 : cell_integer(text);
      memcpy(dest, &value, sizeof(value));
      break;
    }
    default:
      break;
  }
}

// Bytes a column's field takes in the record.
int32_t field_size(const excel_parse_table *table, const excel_column_definition *column) {
  switch (column->type) {
    case excel_cell_safestring:
      return (int32_t)sizeof(safestring);
    case excel_cell_text:
      return column->extra > 0 ? column->extra : table->record_size - column->offset;
    case excel_cell_int:
    case excel_cell_float:
    case excel_cell_bit:
      return 4;
    case excel_cell_int64:
      return 8;
    default:
      return 1;
  }
}

}  // namespace

int get_next_word_in_line(const char *source, const char *source_end, char *dest) {
  if (!KVT_ASSERT(source)) return -1;
  if (!KVT_ASSERT(source_end)) return -1;
  if (!KVT_ASSERT(source_end > source)) return -1;
  if (!KVT_ASSERT(dest)) return -1;
  int copied = 0;
  while (source < source_end && (unsigned char)*source >= 32) {
    if (copied == excel_max_word) {
      dest[0] = 0;
      return excel_max_word;
    }
    dest[copied++] = *source++;
  }
  if (copied == excel_max_word) {
    dest[0] = 0;
    return excel_max_word;
  }
  dest[copied] = 0;
  return copied;
}

// Long on purpose: the loader's steps in order, each checking the outside input the next relies on.
bool excel_parse_text(excel_parse_table *table, const char *file_data, uint32_t file_size) {
  if (!KVT_ASSERT(table)) return false;
  if (!KVT_ASSERT(file_data)) return false;
  if (!KVT_ASSERT(file_size > 0)) return false;
  const char *end = file_data + file_size;
  char word[excel_max_word + 1];

  // Header line: count the cells, then read them into header records.
  int num_categories = 0;
  const char *position = file_data;
  for (;;) {
    int word_size = get_next_word_in_line(position, end, word);
    if (!KVT_ASSERT(word_size > 0)) return false;
    num_categories++;
    position += word_size;
    if (position < end && *position == '\t') {
      position++;
      continue;
    }
    break;
  }
  if (!KVT_ASSERT(num_categories > 0)) return false;
  const char *header_end = position;
  if (!KVT_ASSERT((int64_t)num_categories * (int64_t)sizeof(excel_header) <= max_tracked_allocation_size)) return false;
  table->all_categories = (excel_header *)KUV_MALLOC((int)sizeof(excel_header) * num_categories, "excel headers");
  if (!table->all_categories) return false;
  table->first_category = table->all_categories;
  table->id_category = nullptr;
  position = file_data;
  for (int i = 0; i < num_categories; i++) {
    excel_header *header = &table->all_categories[i];
    int word_size = get_next_word_in_line(position, end, word);
    position += word_size;
    if (i + 1 < num_categories) position++;  // the tab before the next cell (the last has none)
    word[sizeof(header->name) - 1] = 0;
    strcpy(header->name, word);
    header->first_cell = nullptr;
    header->next = i + 1 < num_categories ? &table->all_categories[i + 1] : nullptr;
    if (strcasecmp(header->name, "id") == 0 && !table->id_category) table->id_category = header;
  }
  if (!KVT_ASSERT(table->id_category != NULL)) return false;
  const char *data_start = skip_line_end(header_end, end);

  // Count the data lines.
  int num_entries = 0;
  for (position = data_start; position < end;) {
    if (*position != 0) num_entries++;
    position = skip_line_end(line_end(position, end), end);
  }
  table->num_entries = num_entries;
  if (!KVT_ASSERT(table->num_entries > 0)) return false;
  int64_t total_cells = (int64_t)num_entries * num_categories;
  if (!KVT_ASSERT(total_cells * (int64_t)sizeof(excel_cell) <= max_tracked_allocation_size)) return false;
  table->all_cells = (excel_cell *)KUV_MALLOC((int)(total_cells * (int64_t)sizeof(excel_cell)), "excel cells");
  if (!table->all_cells) return false;

  // Read the cells: row r, column c is all_cells[r * num_categories + c].
  int cell_index = 0;
  for (position = data_start; position < end;) {
    const char *this_end = line_end(position, end);
    const char *taken_end = this_end - position > excel_max_line ? position + excel_max_line : this_end;
    if (*position != 0) {
      const char *cell = position;
      for (int c = 0; c < num_categories; c++) {
        int word_size = cell < taken_end ? get_next_word_in_line(cell, taken_end, word) : 0;
        if (!KVT_ASSERT(word_size > 0)) return false;
        cell += word_size;
        if (cell < taken_end && *cell == '\t') cell++;
        excel_cell *record = &table->all_cells[cell_index++];
        word[sizeof(record->text) - 1] = 0;
        strcpy(record->text, word);
        record->next = nullptr;
      }
    }
    position = skip_line_end(this_end, end);
  }
  if (!KVT_ASSERT(cell_index == table->num_entries * num_categories)) return false;
  for (int c = 0; c < num_categories; c++) {
    table->all_categories[c].first_cell = &table->all_cells[c];
    for (int r = 0; r + 1 < num_entries; r++)
      table->all_cells[r * num_categories + c].next = &table->all_cells[(r + 1) * num_categories + c];
  }

  // Ids come from the file: each is checked against the rows an allocation can hold before any
  // size is computed from it, so no product below can wrap.
  if (!KVT_ASSERT(table->record_size > 0)) return false;
  const int64_t max_rows = excel_max_rows(table->record_size);
  int64_t highest_id = -1;
  bool ids_in_range = true;
  for (excel_cell *cell = table->id_category->first_cell; cell; cell = cell->next) {
    int64_t id = cell_integer(cell->text);
    if (id < 0 || id >= max_rows) ids_in_range = false;
    if (id > highest_id) highest_id = id;
  }
  if (!KVT_ASSERT(ids_in_range)) return false;
  if (!KVT_ASSERT(highest_id >= 0)) return false;
  const int64_t num_rows = highest_id + 1;
  const int64_t table_bytes = num_rows * table->record_size;  // the end mark follows
  if (!KVT_ASSERT(table->destination_data)) return false;
  char *data = (char *)KUV_MALLOC((int)(table_bytes + excel_end_mark_size), table->text_file_name);
  if (!data) return false;
  *table->destination_data = data;
  uint32_t end_mark = excel_end_mark;
  memcpy(data + table_bytes, &end_mark, excel_end_mark_size);

  for (int k = 0; k < table->num_columns; k++) {
    const excel_column_definition *column = &table->columns[k];
    if (column->type == excel_cell_reference || column->type == excel_cell_none) continue;
    excel_header *header = table->first_category;
    while (header && strcasecmp(header->name, column->name) != 0) header = header->next;
    if (!header) continue;
    // The field's place is checked as a byte index into the table, never as a pointer.
    const int64_t field_end = (int64_t)column->offset + field_size(table, column);
    if (!KVT_ASSERT(column->offset >= 0 && field_end <= table->record_size)) return false;
    excel_cell *id_cell = table->id_category->first_cell;
    for (excel_cell *cell = header->first_cell; cell && id_cell; cell = cell->next, id_cell = id_cell->next) {
      int64_t row = cell_integer(id_cell->text);
      int64_t field_index = row * table->record_size + column->offset;
      bool inside = row >= 0 && row < num_rows && field_index < table_bytes;
      if (!KVT_ASSERT_TEXT(inside, "(void *)dest_location < (void *)end_of_data")) return false;
      store_cell(table, column, data + field_index, cell->text);
    }
  }
  if (table->count) *table->count = (int32_t)num_rows;
  // The table is read: the cell and header records are not used again, and the cells of the
  // string table alone are over 20 MB, so they go now rather than at shut-down.
  kuv_free(table->all_cells);
  kuv_free(table->all_categories);
  table->all_cells = nullptr;
  table->all_categories = nullptr;
  table->first_category = nullptr;
  table->id_category = nullptr;
  return true;
}

bool excel_read_text_table(excel_parse_table *table) {
  if (!KVT_ASSERT(table)) return false;
  uint32_t file_size = 0;
  char *file_data = (char *)pack_file_load(table->text_file_name, &file_size);
  if (!KVT_ASSERT(file_data)) return false;
  bool ok = excel_parse_text(table, file_data, file_size);
  pack_file_close(file_data);
  return ok;
}

void excel_free_table(excel_parse_table *table) {
  if (!KVT_ASSERT(table)) return;
  if (table->all_categories) kuv_free(table->all_categories);
  if (table->all_cells) kuv_free(table->all_cells);
  table->all_categories = nullptr;
  table->all_cells = nullptr;
  table->first_category = nullptr;
  table->id_category = nullptr;
  if (!KVT_ASSERT(table->destination_data)) return;
  if (!KVT_ASSERT(*table->destination_data)) return;
  kuv_free(*table->destination_data);
  *table->destination_data = nullptr;
  if (table->count) *table->count = 0;
}
