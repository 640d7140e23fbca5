// Assertions: the standard-error report (platform layer, outside the game image) and the
// once-per-site debug-log report (inside the image).
#include "core/ec_assert.h"

#include <cstdio>
#include <cstring>

#include "core/ec_debug_log.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"

// The event pump's frame counter: platform-layer state outside the game image. It counts empty
// polls, which depend on event timing, so it differs between machines and must not be restored
// with the start state.
uint32_t frames;

namespace {

// --- Standard-error sites: platform-layer state, ordinary globals kept for the whole process ---
struct assert_site {
  const char *file;  // the caller's constant text, compared by identity
  int line;
  unsigned count;
};
assert_site assert_sites[max_assert_sites];
int num_assert_sites;

// --- Debug-log sites: game-image state ---
// The name is copied here by hand rather than by the string module, whose own assertions would
// come back into this function before the site is recorded.
typedef safestring site_name;
struct assert_log_site {
  int32_t line;  // -1: free slot
  site_name file;
};
// A slot is taken only when its bit is set; the others are free whatever their bytes say. A reset
// so writes only the slots that were taken, and the 8 MB table stays out of memory until used.
constexpr int site_bits_per_word = 64;
KVT_STATE assert_log_site assert_log_sites[max_assert_log_sites];
KVT_STATE uint64_t assert_log_site_taken[max_assert_log_sites / site_bits_per_word];

bool site_taken(int slot) {
  return (assert_log_site_taken[slot / site_bits_per_word] >> (slot % site_bits_per_word)) & 1u;
}

const char *base_name(const char *path) {
  const char *base = path;
  for (const char *p = path; *p; p++)
    if (*p == '\\' || *p == '/') base = p + 1;
  return base;
}

wchar16 ascii_lower(wchar16 u) { return (u >= u'A' && u <= u'Z') ? (wchar16)(u + 32) : u; }

bool same_name(const site_name &a, const site_name &b) {
  if (a.length != b.length) return false;
  for (int i = 0; i < a.length; i++)
    if (ascii_lower(a.text[i]) != ascii_lower(b.text[i])) return false;
  return true;
}

}  // namespace

void assert_reset_sites() {
  for (int slot = 0; slot < max_assert_log_sites; slot++) {
    if (!site_taken(slot)) continue;
    assert_log_site &site = assert_log_sites[slot];
    site.line = -1;
    site.file.length = 0;
    site.file.text[0] = 0;
  }
  for (uint64_t &word : assert_log_site_taken) word = 0;
}

bool __wrap_assert_failed(const char *expression, const char *file, const char *signature, int line, bool stack) {
  int found = -1;
  for (int i = 0; i < num_assert_sites; i++)
    if (assert_sites[i].file == file && assert_sites[i].line == line) found = i;
  if (found < 0 && num_assert_sites < max_assert_sites) {
    found = num_assert_sites++;
    assert_sites[found] = {file, line, 0};
    fprintf(stderr, "native: ASSERT( %s ) %s:%d in %s (frame %u)\n", expression ? expression : "",
            file ? base_name(file) : "", line, signature ? signature : "", frames);
  }
  if (found >= 0) assert_sites[found].count++;
  assert_failed(expression, file, signature, line, stack);
  return false;
}

bool assert_failed(const char *expression, const char *file, const char *signature, int line, bool) {
  if (expression && file && signature && line >= 0 && !assert_exists(line, file)) {
    debug_log_format_line(u"ASSERT( %S )", expression);
    debug_log_format_line(u"Function: %S", signature);
    debug_log_format_line(u"File: %S", file);
    debug_log_format_line(u"Line: %i", line);
  }
  return false;
}

bool assert_exists(int line, const char *file) {
  if (!KVT_ASSERT_TEXT(file, "file_name")) return false;
  // The file name as a string record (one unit per byte, widened as a signed byte), cut at 1023.
  // Zero-filled: the whole record is copied into the image, so no stack bytes may come with it.
  site_name name{};
  size_t full_length = strlen(file);
  name.length = full_length < 1023 ? (int32_t)full_length : 1023;
  for (int i = 0; i < name.length; i++) name.text[i] = (wchar16)(int16_t)(signed char)file[i];
  name.text[name.length] = 0;
  int slot = line & 0xFFF;
  for (int probe = 0; probe < max_assert_log_sites; probe++) {
    assert_log_site &site = assert_log_sites[slot];
    if (!site_taken(slot)) {
      assert_log_site_taken[slot / site_bits_per_word] |= uint64_t{1} << (slot % site_bits_per_word);
      site.line = line;
      // A name that did not fit is not stored: the slot keeps an empty name.
      if (KVT_ASSERT_TEXT(full_length < 1024, "src->length < max_string_size")) site.file = name;
      return false;
    }
    if (site.line == line && same_name(site.file, name)) return true;
    slot = (slot + 1) & 0xFFF;
  }
  return true;
}

void KVT_native_assert_summary() {
  for (int i = 0; i < num_assert_sites; i++)
    if (assert_sites[i].count > 1)
      fprintf(stderr, "native: assert at line %d fired %u times\n", assert_sites[i].line, assert_sites[i].count);
  fprintf(stderr, "native: %u different asserts fired\n", (unsigned)num_assert_sites);
}

unsigned assert_site_count(const char *file, int line) {
  for (int i = 0; i < num_assert_sites; i++)
    if (assert_sites[i].file == file && assert_sites[i].line == line) return assert_sites[i].count;
  return 0;
}
