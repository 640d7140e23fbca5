// Tracked allocation: one fixed table of live blocks, searched linearly.
#include "core/ec_memory.h"

#include <malloc.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_debug_log.h"
#include "core/ec_strings.h"
#include "core/kvt_image.h"
#include "native_platform.h"

namespace {

struct allocation_entry {
  uint8_t free_flag;  // true for a free entry (entries never used since the reset are free as zero)
  safestring file;
  safestring info;
  int32_t line;
  int32_t size;
  void *mem_ptr;  // null when free
};

// Entries from allocation_entries_prepared on have not been used since the last reset: they are
// free whatever their bytes say (still zero), so a reset or the first start never writes the
// whole 34 MB table and its pages stay out of memory until used. Below that index an entry is
// free by its flag. The search moves on by one entry per allocation, so used entries gather at
// the front.
KVT_STATE allocation_entry allocations_hash_tbl[memory_hash_tbl_size];
KVT_STATE int num_memory_allocations;
KVT_STATE int memory_allocated_bytes;
KVT_STATE int allocation_search_start;
KVT_STATE int allocation_entries_prepared;

constexpr uint32_t memory_warning_box = 0x30;  // a warning message box (exclamation icon)

// Narrow copy of a text record for a standard-error line: units of 128 or more become '?'.
void text_to_narrow(const safestring &src, char *out, size_t out_size) {
  size_t n = 0;
  for (; n + 1 < out_size && (int)n < src.length; n++) {
    wchar16 u = src.text[n];
    out[n] = u >= 128 ? '?' : (char)u;
  }
  out[n] = 0;
}

bool entry_is_free(int index) { return index >= allocation_entries_prepared || allocations_hash_tbl[index].free_flag; }

// Makes the entries up to and including index explicit table entries (free, null pointer).
void prepare_entries_through(int index) {
  for (; allocation_entries_prepared <= index; allocation_entries_prepared++)
    allocations_hash_tbl[allocation_entries_prepared].free_flag = 1;
}

}  // namespace

void memory_system_reset() {
  // Every entry becomes free: the used front is cleared back to the zero bytes of an entry never
  // used, and the rest is free already.
  kvt_image_clear(allocations_hash_tbl, (size_t)allocation_entries_prepared * sizeof(allocation_entry));
  allocation_entries_prepared = 0;
  num_memory_allocations = 0;
  memory_allocated_bytes = 0;
  allocation_search_start = 0;
}

void *kuv_malloc(int size, const char *file, int line, const char *info) {
  if (!KVT_ASSERT(num_memory_allocations < memory_hash_tbl_size)) return nullptr;
  int index = allocation_search_start;
  for (int probe = 0; probe < memory_hash_tbl_size && !entry_is_free(index); probe++)
    index = (index + 1) % memory_hash_tbl_size;
  if (!KVT_ASSERT_TEXT(entry_is_free(index), "allocations_hash_tbl[index].free")) return nullptr;
  if (!KVT_ASSERT(allocations_hash_tbl[index].mem_ptr == NULL)) return nullptr;
  // A negative size is a caller's fault; never hand it to the system allocator as a huge request.
  if (!KVT_ASSERT(size >= 0)) return nullptr;
  void *p = KVT_game_malloc((size_t)size);
  if (!p) {
    debug_log_format_line(u"Memory Allocation Failed! %i", size);
    if (config.verbose_loading) debug_log_save(false);
    KVT_ASSERT(p);
    return nullptr;
  }
  prepare_entries_through(index);
  allocation_entry &entry = allocations_hash_tbl[index];
  entry.free_flag = 0;
  safestring_create_from_char(&entry.file, file ? file : "");
  safestring_create_from_char(&entry.info, info ? info : "");
  entry.line = line;
  entry.size = size;
  entry.mem_ptr = p;
  memory_allocated_bytes += size;
  num_memory_allocations++;
  allocation_search_start = (allocation_search_start + 1) % memory_hash_tbl_size;
  return p;
}

void kuv_free(void *pointer) {
  int count = 0;
  while (count < allocation_entries_prepared &&
         (allocations_hash_tbl[count].free_flag || allocations_hash_tbl[count].mem_ptr != pointer || !pointer))
    count++;
  if (count == allocation_entries_prepared) count = memory_hash_tbl_size;  // the rest is free
  if (!KVT_ASSERT(count < memory_hash_tbl_size)) return;
  allocation_entry &entry = allocations_hash_tbl[count];
  KVT_game_free(entry.mem_ptr);
  memory_allocated_bytes -= entry.size;
  num_memory_allocations--;
  entry.free_flag = 1;
  entry.mem_ptr = nullptr;
  entry.file.length = entry.info.length = 0;
  entry.file.text[0] = entry.info.text[0] = 0;
  entry.line = entry.size = 0;
}

void memory_system_close() {
  if (num_memory_allocations <= 0) return;
  for (int i = 0; i < allocation_entries_prepared; i++) {
    const allocation_entry &entry = allocations_hash_tbl[i];
    if (entry.free_flag) continue;
    if (!KVT_ASSERT(allocations_hash_tbl[i].mem_ptr != NULL)) return;
    char file[1024], info[1024], text[516];
    text_to_narrow(entry.file, file, sizeof file);
    text_to_narrow(entry.info, info, sizeof info);
    // The text fits its 516-byte buffer: very long file and info texts are cut to 240 and 200.
    if (info[0])
      snprintf(text, sizeof text, "Unfreed Memory\n\nFile : %.240s\nLine : %i\nSize : %i\nInfo : %.200s", file,
               entry.line, entry.size, info);
    else
      snprintf(text, sizeof text, "Unfreed Memory\n\nFile : %.240s\nLine : %i\nSize : %i", file, entry.line,
               entry.size);
    wchar16 wide[sizeof text];
    size_t n = 0;
    for (; text[n]; n++) wide[n] = (wchar16)(unsigned char)text[n];
    wide[n] = 0;
    KVT_MessageBoxW(nullptr, wide, u"MEMORY NOT FREED", memory_warning_box);
  }
}

int memory_num_allocations() { return num_memory_allocations; }
int memory_allocated_bytes_total() { return memory_allocated_bytes; }

bool memory_slot_live(int slot, void **block, int *size) {
  if (slot < 0 || slot >= memory_hash_tbl_size || entry_is_free(slot) || !allocations_hash_tbl[slot].mem_ptr)
    return false;
  if (block) *block = allocations_hash_tbl[slot].mem_ptr;
  if (size) *size = allocations_hash_tbl[slot].size;
  return true;
}

void memory_slot_describe(int slot, char *text, size_t text_size) {
  if (!text || text_size == 0) return;
  text[0] = 0;
  if (!memory_slot_live(slot, nullptr, nullptr)) return;
  const allocation_entry &entry = allocations_hash_tbl[slot];
  char file[256], info[256];
  text_to_narrow(entry.file, file, sizeof file);
  text_to_narrow(entry.info, info, sizeof info);
  snprintf(text, text_size, "%s (%s:%d)", info, file, entry.line);
}

void memory_trim_system_heap() { malloc_trim(0); }

void memory_release_pages(void *p, size_t n) {
  if (!p || n == 0) return;
  constexpr uintptr_t page = 4096;
  const uintptr_t begin = (uintptr_t)p, end = begin + n;
  const uintptr_t first = (begin + page - 1) & ~(page - 1), last = end & ~(page - 1);
  if (first >= last) {
    kvt_image_clear(p, n);
    return;
  }
  kvt_image_clear(p, first - begin);
  kvt_image_clear((void *)last, end - last);
  // Private anonymous memory (every block of the system allocator): the pages come back as zero.
  if (madvise((void *)first, last - first, MADV_DONTNEED) != 0) kvt_image_clear((void *)first, last - first);
}

void *kvt_malloc(size_t size) { return calloc(1, size ? size : 1); }
