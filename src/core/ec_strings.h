// Safe strings and the string table. All visible text is held in safestring records: a length
// and 1024 UTF-16 units that are always terminated. No operation writes past the array: every
// copy and append is cut so that at most 1023 units and the terminator remain.
//
// The string table ("xls\strings.txt" in the packed data file) is read once at start-up into
// string_definitions, indexed by string id; rows whose id is not in the file are empty.
//
// Use: safestring s; safestring_create_from_id(&s, 12); safestring_concat_str(&s, u": ");
//      safestring_concat_float1(&s, 2.5f);
// Every operation reports a null destination ("dest") or source ("src") and then does nothing.
#pragma once
#include "core/ec_excel.h"
#include "core/ec_types.h"

constexpr int max_string_size = 1024;

struct safestring {
  int32_t length;                 // units in use, 0..1023
  wchar16 text[max_string_size];  // text[length] is 0
};

struct string_definition_data {
  char string_token[64];  // the row's token (narrow)
  safestring string;      // the row's text
};
static_assert(sizeof(safestring) == 2052);
static_assert(sizeof(string_definition_data) == 2116);

// The string table: num_string_definitions rows followed by the end mark 0xFFFFFFFF.
extern string_definition_data *string_definitions;
extern int32_t num_string_definitions;
// Descriptor of the text table "xls\strings.txt" (set up by strings_image_init).
extern excel_parse_table string_table_descriptor;

// The shared scratch text and wide format buffer. Every user fills them just before use (a text
// builder, or the way a text is handed to the message adder); nothing may rely on their contents
// across a call into other code.
extern safestring scratch_string;
extern wchar16 scratch_wide_text[max_string_size];
static_assert(sizeof(scratch_wide_text) == 2048);

// Sets up the string table's descriptor (called by KVT_image_init).
void strings_image_init();

// dest becomes the wide text, cut at 1023 units; null text gives an empty string.
void safestring_create(safestring *dest, const wchar16 *text);
// dest becomes the narrow text, one unit per byte widened as signed (0x80 -> 0xFF80), cut.
void safestring_create_from_char(safestring *dest, const char *text);
// dest becomes row id's text; invalid_id gives empty; an id past the table asserts, dest kept.
void safestring_create_from_id(safestring *dest, uint32_t id);
// dest becomes src; a src length of 1024 or more asserts and copies nothing.
void safestring_copy(safestring *dest, const safestring *src);
// Appends src, cut at 1023 units.
void safestring_concat(safestring *dest, const safestring *src);
// Appends wide text, cut.
void safestring_concat_str(safestring *dest, const wchar16 *text);
// Appends narrow text one unit per byte (signed widening), cut.
void safestring_concat_charstr(safestring *dest, const char *text);
// Appends row id's text, cut; an id at or past the count (invalid_id too) asserts.
void safestring_concat_from_id(safestring *dest, uint32_t id);
// Appends the value formatted "%0.1f", cut.
void safestring_concat_float1(safestring *dest, float value);
// Appends the value formatted "%0.2f", cut.
void safestring_concat_float2(safestring *dest, float value);
// Appends the value formatted "%i", cut.
void safestring_concat_int(safestring *dest, int32_t value);
// Appends SDL's name of the key; then "'" when apostrophe is set and there is room.
void safestring_concat_key(safestring *dest, int32_t key_code, bool apostrophe);
// Shortens dest to new_length (0 <= new_length <= dest length, < 1024), terminated.
void safestring_truncate(safestring *dest, int32_t new_length);
// The unit at index; an index of 1024 or more, or at or past the length, asserts and gives 0.
wchar16 safestring_get_char(const safestring *src, int32_t index);
// Writes the low byte of each unit and a 0; out must hold src->length + 1 bytes.
void safestring_to_char(const safestring *src, char *out);

// Wide formatted print (the platform's wide formatter: "%i", "%02i", "%%", "%lld", "%s" wide,
// "%S" narrow ...) into buffer of capacity units, cut and always terminated when capacity > 0.
// Answers the full length, or -1 when the text was cut.
int format_wide_string(wchar16 *buffer, size_t capacity, const wchar16 *format, ...);

// Reads the string table from the packed data file (an empty table on any fault).
void read_data_excel_file();
// Frees the string table and the reader's work buffers.
void free_data_excel_file();
