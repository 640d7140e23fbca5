// Debug log: fixed lines in one tracked allocation, written out in one go.
#include "core/ec_debug_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_memory.h"
#include "core/kvt_image.h"

KVT_STATE char *debug_log_data;
KVT_STATE int num_debug_log_lines;
KVT_STATE int debug_log_line_length[max_debug_log_lines];

namespace {

// --- Private stand-ins for the platform layer (fold into native_platform once it exists) ---

// The wide formatter: '%' conversions over UTF-16 text. %s wide text, %S narrow text, %c one
// unit, e/f/g a double, any other letter a 32-bit integer (64-bit after "I64"). Stores at most
// count - 1 units and a terminator; answers the full length, or -1 when it did not fit.
int core_a_vswprintf(wchar16 *buffer, int count, const wchar16 *format, va_list args) {
  int pos = 0;
  auto put = [&](wchar16 u) {
    if (pos < count - 1) buffer[pos] = u;
    pos++;
  };
  auto put_narrow = [&](const char *s) {
    for (; *s; s++) put((wchar16)(unsigned char)*s);
  };
  for (const wchar16 *f = format; *f; f++) {
    if (*f != u'%') {
      put(*f);
      continue;
    }
    f++;
    char spec[32] = "%";
    int n = 1;
    while (*f && ((*f >= u'0' && *f <= u'9') || *f == u' ' || *f == u'#' || *f == u'+' || *f == u'-' || *f == u'.')) {
      if (n < 24) spec[n++] = (char)*f;
      f++;
    }
    bool wide64 = false;
    while (*f == u'h' || *f == u'l' || *f == u'w' || *f == u'I') {
      if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4') {
        wide64 = true;
        f += 2;
      }
      f++;
    }
    if (!*f) break;
    wchar16 c = *f;
    char out[512];
    if (c == u'%') {
      put(u'%');
    } else if (c == u's') {
      const wchar16 *s = va_arg(args, const wchar16 *);
      for (; s && *s; s++) put(*s);
    } else if (c == u'S') {
      const char *s = va_arg(args, const char *);
      if (s) put_narrow(s);
    } else if (c == u'c') {
      put((wchar16)va_arg(args, int));
    } else if (c == u'e' || c == u'f' || c == u'g') {
      spec[n++] = (char)c;
      spec[n] = 0;
      snprintf(out, sizeof out, spec, va_arg(args, double));
      put_narrow(out);
    } else if (c < 128) {
      if (wide64) {
        spec[n++] = 'l';
        spec[n++] = 'l';
        spec[n++] = (char)c;
        spec[n] = 0;
        snprintf(out, sizeof out, spec, va_arg(args, long long));
      } else {
        spec[n++] = (char)c;
        spec[n] = 0;
        snprintf(out, sizeof out, spec, va_arg(args, int));
      }
      put_narrow(out);
    }
  }
  if (count > 0) buffer[pos < count - 1 ? pos : count - 1] = 0;
  return pos < count ? pos : -1;
}

// Creates or truncates a file of the working folder for writing; -1 on failure.
int core_a_create_for_writing(const char *name) { return open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644); }

}  // namespace

void debug_log_start() {
  if (debug_log_data) return;
  debug_log_data = (char *)KUV_MALLOC(max_debug_log_lines * max_debug_log_line_length, "debug log");
  num_debug_log_lines = 0;
}

void debug_log_add_line(const wchar16 *text) {
  if (!debug_log_data) return;
  if (!KVT_ASSERT(num_debug_log_lines >= 0)) return;
  if (!KVT_ASSERT(num_debug_log_lines < max_debug_log_lines)) return;
  int n = 0;
  if (text)
    while (text[n] && n <= max_debug_log_line_length) n++;
  debug_log_line_length[num_debug_log_lines] = n + 2;
  if (!KVT_ASSERT_TEXT(debug_log_line_length[num_debug_log_lines] < max_debug_log_line_length - 1,
                       "debug_log_line_length[ num_debug_log_lines ] < max_debug_log_line_length - 1"))
    return;
  char *line = debug_log_data + (size_t)num_debug_log_lines * max_debug_log_line_length;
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
  core_a_vswprintf(buffer, max_debug_log_line_length, format ? format : u"", args);
  va_end(args);
  debug_log_add_line(buffer);
}

void debug_log_save(bool free_log) {
  if (debug_log_data && num_debug_log_lines > 0) {
    int fd = core_a_create_for_writing("debug_log.txt");
    if (!KVT_ASSERT_TEXT(fd >= 0, "file")) return;
    for (int i = 0; i < num_debug_log_lines && i < max_debug_log_lines; i++) {
      const char *line = debug_log_data + (size_t)i * max_debug_log_line_length;
      ssize_t byteswritten = write(fd, line, (size_t)debug_log_line_length[i]);
      KVT_ASSERT(byteswritten == debug_log_line_length[i]);
    }
    close(fd);
  }
  if (free_log) {
    if (debug_log_data) kuv_free(debug_log_data);
    debug_log_data = nullptr;
    num_debug_log_lines = 0;
  }
}
