// Safe strings and the string table: see ec_strings.h.
#include "core/ec_strings.h"

#include <SDL2/SDL.h>
#include <stdarg.h>
#include <stddef.h>
#include <string.h>

#include "core/ec_assert.h"
#include "core/kvt_image.h"
#include "native_platform.h"

KVT_STATE string_definition_data *string_definitions;
KVT_STATE int32_t num_string_definitions;
KVT_STATE excel_parse_table string_table_descriptor;
KVT_STATE safestring scratch_string;
KVT_STATE wchar16 scratch_wide_text[max_string_size];

namespace {

// Each column gives the byte offset of its field in string_definition_data, so renamed or moved
// fields must be followed here. Only the fixed-size token carries a size.
constexpr excel_column_definition string_table_columns[] = {
    {"string_token", excel_cell_text, (int32_t)offsetof(string_definition_data, string_token),
     (int32_t)sizeof(string_definition_data::string_token), nullptr},
    {"string", excel_cell_safestring, (int32_t)offsetof(string_definition_data, string), 0, nullptr},
};

// One unit of the array is held back for the terminator, which leaves 1023 for text.
constexpr int32_t max_length = max_string_size - 1;

// Requires dest->length in 0..1023, which callers establish first, and units that don't overlap
// the space being written, because of the memcpy. With length 1020 and count 10, room is 3: three
// units are copied, length becomes 1023 and the terminator lands in text[1023].
void append_units(safestring *dest, const wchar16 *units, int32_t count) {
  int32_t room = max_length - dest->length;
  if (count > room) count = room;
  // A count of zero or less must not reach memcpy, where the cast to size_t would turn a negative
  // one into a huge size.
  if (count > 0) memcpy(dest->text + dest->length, units, (size_t)count * sizeof(wchar16));
  if (count > 0) dest->length += count;
  dest->text[dest->length] = 0;
}

void append_narrow(safestring *dest, const char *text) {
  int32_t length = dest->length;
  // The int8_t cast makes the widening signed even where plain char is unsigned.
  for (; *text && length < max_length; text++) dest->text[length++] = (wchar16)(int16_t)(int8_t)*text;
  dest->length = length;
  dest->text[length] = 0;
}

// A destination whose own length is already out of range is left alone.
bool dest_usable(const safestring *dest) { return KVT_ASSERT(dest->length >= 0 && dest->length < max_string_size); }

// Formats into a local buffer and leaves the check of dest and the cut to safestring_concat_str.
// scratch_wide_text stays untouched, so a caller may be using it.
void append_formatted_float(safestring *dest, const wchar16 *format, float value) {
  wchar16 scratch[max_string_size];
  KVT_swprintf(scratch, max_string_size, format, (double)value);
  safestring_concat_str(dest, scratch);
}

}  // namespace

// Only fills the descriptor and reads nothing, so it has to run before read_data_excel_file. The
// descriptor holds the addresses of the table pointer and count, not their present values.
void strings_image_init() {
  excel_parse_table *table = &string_table_descriptor;
  strcpy(table->text_file_name, "xls\\strings.txt");
  strcpy(table->binary_file_name, "xls\\strings.zdt");
  table->columns = string_table_columns;
  table->num_columns = (int32_t)(sizeof(string_table_columns) / sizeof(string_table_columns[0]));
  table->destination_data = (void **)&string_definitions;
  table->record_size = (int32_t)sizeof(string_definition_data);
  table->count = &num_string_definitions;
}

// dest is emptied before text is read, so its old length may be garbage, but text must not point
// into dest: it would be seen as empty.
void safestring_create(safestring *dest, const wchar16 *text) {
  if (!KVT_ASSERT(dest)) return;
  dest->length = 0;
  dest->text[0] = 0;
  if (text) append_units(dest, text, (int32_t)KVT_wcslen(text) > max_length ? max_length : (int32_t)KVT_wcslen(text));
}

void safestring_create_from_char(safestring *dest, const char *text) {
  if (!KVT_ASSERT(dest)) return;
  dest->length = 0;
  dest->text[0] = 0;
  if (text) append_narrow(dest, text);
}

void safestring_create_from_id(safestring *dest, uint32_t id) {
  if (!KVT_ASSERT(dest)) return;
  // Tested before the range check, so that "no string" gives empty text without a report. While
  // the table is empty any other id is refused.
  if (id == invalid_id) {
    dest->length = 0;
    dest->text[0] = 0;
    return;
  }
  if (!KVT_ASSERT(id < (uint32_t)num_string_definitions)) return;
  safestring_copy(dest, &string_definitions[id].string);
}

// Both bounds of src->length are checked before it becomes a memcpy size. dest's old length is
// never read, so a copy also makes a record with a bad length usable again. Only the units in use
// are copied; older ones stay behind the terminator.
void safestring_copy(safestring *dest, const safestring *src) {
  if (!KVT_ASSERT(dest)) return;
  if (!KVT_ASSERT(src)) return;
  if (!KVT_ASSERT(src->length < max_string_size)) return;
  if (!KVT_ASSERT(src->length >= 0)) return;
  if (dest == src) return;
  dest->length = src->length;
  memcpy(dest->text, src->text, (size_t)src->length * sizeof(wchar16));
  dest->text[dest->length] = 0;
}

void safestring_concat(safestring *dest, const safestring *src) {
  if (!KVT_ASSERT(dest)) return;
  if (!KVT_ASSERT(src)) return;
  if (!dest_usable(dest) || !KVT_ASSERT(src->length >= 0 && src->length < max_string_size)) return;
  wchar16 copy[max_string_size];  // src may be dest itself
  memcpy(copy, src->text, (size_t)src->length * sizeof(wchar16));
  append_units(dest, copy, src->length);
}

// Also the last step of the float and int appends.
void safestring_concat_str(safestring *dest, const wchar16 *text) {
  if (!KVT_ASSERT(dest)) return;
  if (!KVT_ASSERT_TEXT(text, "src")) return;
  if (!dest_usable(dest)) return;
  // Counting stops at 1023, since no more could fit even in an empty dest.
  int32_t count = 0;
  while (text[count] && count < max_length) count++;
  append_units(dest, text, count);
}

// The range check of dest belongs here because append_narrow does none and would index with a
// negative length.
void safestring_concat_charstr(safestring *dest, const char *text) {
  if (!KVT_ASSERT(dest)) return;
  if (!KVT_ASSERT_TEXT(text, "src")) return;
  if (!dest_usable(dest)) return;
  append_narrow(dest, text);
}

// The row goes through safestring_concat, so its length is checked again before use.
void safestring_concat_from_id(safestring *dest, uint32_t id) {
  if (!KVT_ASSERT(dest)) return;
  if (!KVT_ASSERT(id < (uint32_t)num_string_definitions)) return;
  safestring_concat(dest, &string_definitions[id].string);
}

void safestring_concat_float1(safestring *dest, float value) {
  if (!KVT_ASSERT(dest)) return;
  append_formatted_float(dest, u"%0.1f", value);
}

void safestring_concat_float2(safestring *dest, float value) {
  if (!KVT_ASSERT(dest)) return;
  append_formatted_float(dest, u"%0.2f", value);
}

void safestring_concat_int(safestring *dest, int32_t value) {
  if (!KVT_ASSERT(dest)) return;
  wchar16 number[max_string_size];  // a local buffer: callers may be formatting in the scratch one
  KVT_swprintf(number, max_string_size, u"%i", value);
  safestring_concat_str(dest, number);
}

// The key name is copied at once, so SDL's returned pointer isn't kept.
void safestring_concat_key(safestring *dest, int32_t key_code, bool apostrophe) {
  if (!KVT_ASSERT(dest)) return;
  if (!dest_usable(dest)) return;
  append_narrow(dest, SDL_GetKeyName((SDL_Keycode)key_code));
  if (apostrophe && dest->length < max_length) append_narrow(dest, "'");
}

// Can only shorten: a larger new_length would expose stale units past the old terminator.
// Truncating "Sword" to 2 leaves "Sw".
void safestring_truncate(safestring *dest, int32_t new_length) {
  if (!KVT_ASSERT(dest)) return;
  if (!KVT_ASSERT(new_length >= 0)) return;
  if (!KVT_ASSERT(new_length < max_string_size)) return;
  if (!KVT_ASSERT(new_length <= dest->length)) return;
  dest->length = new_length;
  dest->text[new_length] = 0;
}

// The length is clamped rather than refused, so a damaged record still gives terminated text of at
// most 1023 bytes. Keeping the low byte reverses the signed widening: 0xFF80 becomes 0x80 again.
// Other units lose their high byte, so 0x0141 becomes 0x41.
void safestring_to_char(const safestring *src, char *out) {
  if (!KVT_ASSERT(src)) return;
  if (!KVT_ASSERT_TEXT(out, "dest")) return;
  int32_t length = src->length < 0 ? 0 : src->length > max_length ? max_length : src->length;
  for (int32_t i = 0; i < length; i++) out[i] = (char)(src->text[i] & 0xFF);
  out[length] = 0;
}

wchar16 safestring_get_char(const safestring *src, int32_t index) {
  if (!KVT_ASSERT(src)) return 0;
  // A negative index is as far out of the array as one of 1024 and is refused under that report.
  if (!KVT_ASSERT_TEXT(index >= 0 && index < max_string_size, "index < max_string_size")) return 0;
  // Units at or past the length may be leftovers of earlier, longer text, so being inside the
  // array isn't enough.
  if (!KVT_ASSERT_TEXT(index < src->length, "index < s->length")) return 0;
  return src->text[index];
}

int format_wide_string(wchar16 *buffer, size_t capacity, const wchar16 *format, ...) {
  // A null buffer is accepted only with capacity 0, when there is nothing to write.
  if (!KVT_ASSERT_TEXT(buffer || capacity == 0, "dest")) return -1;
  va_list args;
  va_start(args, format);
  int length = KVT_vswprintf(buffer, capacity, format, args);
  va_end(args);
  return length;
}

// Relies on strings_image_init having filled the descriptor.
void read_data_excel_file() { excel_read_text_table(&string_table_descriptor); }

void free_data_excel_file() { excel_free_table(&string_table_descriptor); }
