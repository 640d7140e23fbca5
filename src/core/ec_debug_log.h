// Debug log: up to 4096 narrow text lines collected in memory and written to "debug_log.txt" in
// the working folder at shutdown (and when asked). Assertions and failed allocations write here.
//
// Use: debug_log_format_line(u"Loaded %i rows from %S", n, name);  ... debug_log_save(true);
// Lines longer than 1020 characters are refused with an assertion. Without debug_log_start()
// every add is a no-op.
#pragma once
#include "core/ec_types.h"

constexpr int max_debug_log_lines = 4096;
constexpr int max_debug_log_line_length = 1024;

// The log itself (a 4 MiB tracked allocation, null while the log is off), lines in use and
// each line's byte length including its CR LF.
extern char *debug_log_data;
extern int num_debug_log_lines;
extern int debug_log_line_length[max_debug_log_lines];

// Allocates the log (start-up). A second call while the log exists asserts and keeps it; a
// failed allocation asserts and leaves the log off.
void debug_log_start();
// Appends one line (low byte of each unit); a line of more than 1020 units is refused.
void debug_log_add_line(const wchar16 *text);
// Formats with the wide formatter (%s wide text, %S narrow text) into 1024 units, then appends.
void debug_log_format_line(const wchar16 *format, ...);
// Writes every held line to "debug_log.txt"; with no line held the file is left untouched.
// When free_log is true the log is released afterwards.
void debug_log_save(bool free_log);
