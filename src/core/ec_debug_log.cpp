// Debug log: fixed lines in one tracked allocation, written out in one go.
#include "core/ec_debug_log.h"

#include <cstdarg>

#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"
#include "native_platform.h"

// Collects text in fixed 1024-byte slots of one block and writes the used part of each slot to
// disk. Formatted lines go through the plain append, which fills the slot at the current count and
// only then raises it. A null block means the log is off, so debug_log_start must run before lines
// are kept.
KVT_STATE char *debug_log_data;
KVT_STATE int num_debug_log_lines;
KVT_STATE int debug_log_line_length[max_debug_log_lines];

void debug_log_start() {
  if (!KVT_ASSERT(debug_log_data == NULL)) return;
  debug_log_data = (char *)KUV_MALLOC(max_debug_log_lines * max_debug_log_line_length, "debug log");
  KVT_ASSERT(debug_log_data != NULL);  // not fatal: the log stays off
  num_debug_log_lines = 0;
}

void debug_log_add_line(const wchar16 *text) {
  if (!debug_log_data) return;
  if (!KVT_ASSERT(num_debug_log_lines >= 0)) return;
  if (!KVT_ASSERT(num_debug_log_lines < max_debug_log_lines)) return;
  int n = 0;
  if (text)
    while (text[n]) n++;
  // Counts the CR LF but not the terminator: "abc" gives 5.
  debug_log_line_length[num_debug_log_lines] = n + 2;
  // With 1020 units the length is 1022 and the terminator lands at index 1022. A refused line
  // leaves the count alone, so the next one reuses its slot.
  if (!KVT_ASSERT_TEXT(debug_log_line_length[num_debug_log_lines] < max_debug_log_line_length - 1,
                       "debug_log_line_length[ num_debug_log_lines ] < max_debug_log_line_length - 1"))
    return;
  char *line = debug_log_data + (size_t)num_debug_log_lines * max_debug_log_line_length;
  // Only the low byte survives: U+0141 is stored as 0x41, 'A'.
  for (int i = 0; i < n; i++) line[i] = (char)(text[i] & 0xFF);
  line[n] = '\r';
  line[n + 1] = '\n';
  line[n + 2] = 0;
  num_debug_log_lines++;
}

void debug_log_format_line(const wchar16 *format, ...) {
  wchar16 buffer[max_debug_log_line_length];
  va_list args;
  va_start(args, format);
  KVT_vswprintf(buffer, max_debug_log_line_length, format ? format : u"", args);
  va_end(args);
  debug_log_add_line(buffer);
}

void debug_log_save(bool free_log) {
  if (debug_log_data && num_debug_log_lines > 0) {
    // Creating anew replaces the previous file; lines held after an earlier save are written
    // again, so nothing is lost.
    KVT_HANDLE file = KVT_CreateFileW(u"debug_log.txt", KVT_GENERIC_WRITE, KVT_CREATE_ALWAYS);
    if (!KVT_ASSERT_TEXT(file != KVT_INVALID_HANDLE_VALUE, "file")) return;
    for (int i = 0; i < num_debug_log_lines && i < max_debug_log_lines; i++) {
      const char *line = debug_log_data + (size_t)i * max_debug_log_line_length;
      uint32_t byteswritten = 0;
      KVT_WriteFile(file, line, (uint32_t)debug_log_line_length[i], &byteswritten);
      KVT_ASSERT_TEXT(byteswritten == (uint32_t)debug_log_line_length[i], "byteswritten == debug_log_line_length[i]");
    }
    KVT_CloseHandle(file);
  }
  if (free_log) {
    if (debug_log_data) kuv_free(debug_log_data);
    // Null turns later adds into no-ops and lets debug_log_start allocate again.
    debug_log_data = nullptr;
    num_debug_log_lines = 0;
  }
}
