// Packed data file, LZW codec and application-data files: see ec_fileio.h.
#include "core/ec_fileio.h"

#include <SDL2/SDL.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "core/ec_assert.h"
#include "core/ec_bytes.h"
#include "core/ec_debug_log.h"
#include "core/ec_memory.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "native_platform.h"

// Spelled as the assertion texts read.
#define INVALID_HANDLE_VALUE KVT_INVALID_HANDLE_VALUE

// Reads a packed file whole into memory, indexes its entries by name and decodes them on demand;
// it also reads and writes whole files in an application-data folder. Opening a stream leads
// straight into the directory build, after which an entry is only a pointer into pack_file until a
// load decodes it into a separate buffer remembered in its slot. This state is global, so one pack
// is open at a time, and it must be open before a lookup or load. The application-data functions
// leave the pack alone but share appdata_path, which they rebuild from the name they are given.
KVT_STATE uint8_t *pack_file;
KVT_STATE uint32_t pack_file_size;
KVT_STATE file_hash_entry file_hash_list[max_pack_files];
KVT_STATE safestring appdata_path;

namespace {

// The longest string one LZW code can stand for: a chain through every table entry.
constexpr uint32_t lzw_max_string_length = lzw_max_table_size;

// Sums the name's bytes as signed values and keeps the low 10 bits, giving a start slot from 0 to
// 1023. Signedness matters: a lone byte 0xE9 counts as -23 and lands in slot 1001, not 233. Letter
// case is not folded, so "a" starts at 97 and "A" at 65; pack_file_get_index makes up for that.
int pack_name_hash(const char *name) {
  uint16_t sum = 0;
  for (; *name; name++) sum = (uint16_t)(sum + (uint16_t)(int16_t)(int8_t)*name);
  return sum & (max_pack_files - 1);
}

// Zero bytes give every slot an empty name, which is the mark of a free slot, and a null cached
// pointer.
void clear_directory() { memset(file_hash_list, 0, sizeof(file_hash_list)); }

// The directory goes together with the bytes because its data pointers lead into pack_file. Cached
// buffers are not freed here: packfile_close frees them first, and while build_directory runs none
// exist yet.
void drop_pack_file() {
  kuv_free(pack_file);
  pack_file = nullptr;
  pack_file_size = 0;
  clear_directory();
}

// Reads the whole stream into a tracked allocation; null on failure (stream closed either way).
uint8_t *file_load(SDL_RWops *file, const char *info, uint32_t *size_out) {
  if (!KVT_ASSERT(file != NULL)) return nullptr;
  Sint64 size = SDL_RWsize(file);
  // SDL reports an unknown size as a negative number. The upper limit also has to hold before the
  // size is narrowed to int for the allocation.
  if (!KVT_ASSERT(size >= 0 && size < max_tracked_allocation_size)) {
    SDL_RWclose(file);
    return nullptr;
  }
  // An empty stream still gets one byte, so null can only mean failure.
  uint8_t *data = (uint8_t *)kuv_malloc(size > 0 ? (int)size : 1, __FILE__, __LINE__, info);
  if (!data) {
    SDL_RWclose(file);
    return nullptr;
  }
  // The read asks for one object of the full size, so anything short of the whole file counts as
  // failure. Size 0 skips the read, which would answer 0 objects.
  size_t read_ok = size == 0 || SDL_RWread(file, data, (size_t)size, 1) == 1;
  SDL_RWclose(file);
  if (!KVT_ASSERT(read_ok != 0)) {
    kuv_free(data);
    return nullptr;
  }
  *size_out = (uint32_t)size;
  return data;
}

// Enters the directory of the bytes now in pack_file. A directory that runs past the file drops
// the whole pack; a data block that runs past it stops the entering there.
bool build_directory() {
  clear_directory();
  if (!KVT_ASSERT(pack_file_size >= 4)) {
    drop_pack_file();
    return false;
  }
  // The count comes from the file and is not bounded here; the first pass below stops as soon as a
  // record leaves the file.
  uint32_t num_entries = read_u32(pack_file);
  if (num_entries == 0) return true;
  // Positions are 64-bit so that adding 32-bit sizes from the file cannot wrap around and slip
  // under the limit.
  uint64_t position = 4;
  for (uint32_t i = 0; i < num_entries; i++) {
    // The fixed 16 bytes are tested first, because the second test reads the name length at byte
    // 12 of the record. With a 5-byte name the record takes 21 bytes.
    bool record_fits = position + pack_directory_record_size <= pack_file_size &&
                       position + pack_directory_record_size + pack_file[position + 12] <= pack_file_size;
    if (!KVT_ASSERT(record_fits)) {
      drop_pack_file();
      return false;
    }
    position += pack_directory_record_size + pack_file[position + 12];
  }
  // The first pass ends just behind the last record, which is where the first data block begins.
  // It also proved every record readable, so the second pass reads them without further checks.
  uint64_t data_position = position;
  const uint8_t *record = pack_file + 4;
  for (uint32_t i = 0; i < num_entries; i++) {
    uint32_t stored_size = read_u32(record);
    int name_length = record[12];
    char name[256];
    // The subtraction wraps modulo 256: stored 0x96 gives 0x4B ('K'), stored 0x10 gives 0xC5. A
    // length byte is at most 255, so name has room for the terminator.
    for (int c = 0; c < name_length; c++) name[c] = (char)(uint8_t)(record[16 + c] - pack_name_byte_offset);
    name[name_length] = 0;
    // Unlike a bad record, this leaves the pack open with the entries made so far, so
    // packfile_close is still needed after a false result.
    if (!KVT_ASSERT(data_position + stored_size <= pack_file_size)) return false;
    // A nameless entry cannot be stored, since an empty name means a free slot. It is skipped, but
    // its block still counts in data_position, or later entries would point at the wrong data.
    if (KVT_ASSERT(name[0] != 0)) {
      int start = pack_name_hash(name);
      uint32_t index = invalid_id;
      // Linear probing from the hash slot, wrapping from 1023 to 0. Finding no free slot means
      // 1024 entries are already in, and the build ends there.
      for (int probe = 0; probe < max_pack_files; probe++) {
        int slot = (start + probe) & (max_pack_files - 1);
        if (file_hash_list[slot].name[0] == 0) {
          index = (uint32_t)slot;
          break;
        }
      }
      if (!KVT_ASSERT(index != invalid_id)) return false;
      file_hash_entry *entry = &file_hash_list[index];
      entry->stored_size = stored_size;
      entry->uncompressed_size = read_u32(record + 4);
      entry->further_value = read_u32(record + 8);
      // The block is not copied, so the entry is valid only as long as pack_file is.
      entry->data = pack_file + data_position;
      entry->cached = nullptr;
      memcpy(entry->name, name, (size_t)name_length + 1);
    }
    data_position += stored_size;
    record += pack_directory_record_size + name_length;
  }
  return true;
}

// Takes ownership of the stream on every path: it is closed here when a pack is already open,
// otherwise by file_load. A null stream fails with an assertion.
bool packfile_open_stream(SDL_RWops *stream) {
  if (!KVT_ASSERT(pack_file == NULL)) {
    if (stream) SDL_RWclose(stream);
    return false;
  }
  uint32_t size = 0;
  pack_file = file_load(stream, "KVT.zdp", &size);
  if (!KVT_ASSERT(pack_file)) return false;
  pack_file_size = size;
  return build_directory();
}

}  // namespace

bool packfile_load() {
  // The install folder ends in a backslash and one more joins the name (a doubled separator is
  // harmless). Without start-up (tools, tests) the install folder is the working folder, as it
  // always is on this platform.
  const char *folder = install_path[0] ? install_path : ".\\";
  // The 16 extra bytes leave room for the 8-character suffix and the terminator.
  char path[max_install_path + 16];
  snprintf(path, sizeof(path), "%s\\KVT.zdp", folder);
  return packfile_open_stream(__wrap_SDL_RWFromFile(path, "rb"));
}

bool packfile_load_from(const char *path) {
  FILE *file = path ? fopen(path, "rb") : nullptr;
  // SDL_TRUE hands the FILE over to the stream, so closing the stream closes both. Only when
  // wrapping fails must the FILE be closed here.
  SDL_RWops *stream = file ? SDL_RWFromFP(file, SDL_TRUE) : nullptr;
  if (file && !stream) fclose(file);
  return packfile_open_stream(stream);
}

// Every pointer handed out by pack_file_load is dead after this call.
void packfile_close() {
  for (int i = 0; i < max_pack_files; i++) {
    if (file_hash_list[i].cached) {
      void *buffer = file_hash_list[i].cached;
      // Clears every slot that holds this buffer before freeing it, so the outer loop cannot free
      // it a second time.
      for (int j = i; j < max_pack_files; j++)
        if (file_hash_list[j].cached == buffer) file_hash_list[j].cached = nullptr;
      kuv_free(buffer);
    }
  }
  if (!KVT_ASSERT(pack_file)) return;
  drop_pack_file();
}

// Visits all 1024 slots if need be and does not stop at a free one: a name in other letter case
// may have been entered from a different start slot, with free slots in between. A miss therefore
// costs a full scan.
int32_t pack_file_get_index(const char *name) {
  if (!KVT_ASSERT(pack_file)) return -1;
  if (!name || !name[0]) return -1;
  int start = pack_name_hash(name);
  for (int probe = 0; probe < max_pack_files; probe++) {
    int slot = (start + probe) & (max_pack_files - 1);
    if (file_hash_list[slot].name[0] && strcasecmp(file_hash_list[slot].name, name) == 0) return slot;
  }
  return -1;
}

// The first load decodes the entry and later ones return the same buffer. There is no use count,
// so one pack_file_close ends the buffer for all its holders.
void *pack_file_load(const char *name, uint32_t *size_out) {
  if (!KVT_ASSERT(pack_file)) return nullptr;
  if (!KVT_ASSERT(name)) return nullptr;
  // The -1 of a failed lookup becomes invalid_id through the cast.
  uint32_t index = (uint32_t)pack_file_get_index(name);
  if (index == invalid_id) debug_log_format_line(u"Error loading file: %S", name);
  if (!KVT_ASSERT(index != invalid_id)) return nullptr;
  file_hash_entry *entry = &file_hash_list[index];
  // Set before decoding, so a size may be reported even when the result is null.
  if (size_out) *size_out = entry->uncompressed_size;
  if (entry->cached) return entry->cached;

  bool plain = entry->stored_size == entry->uncompressed_size;
  // Each code takes two bytes and stands for at most 4096 output bytes. A 4-byte block holds 2
  // codes, so a recorded size of 10000 is refused, being above 8192.
  uint32_t num_codes = entry->stored_size / 2;
  // A size the block cannot decode to is refused before anything is allocated for it.
  bool size_possible = entry->uncompressed_size < max_tracked_allocation_size &&
                       (plain || (uint64_t)entry->uncompressed_size <= (uint64_t)num_codes * lzw_max_string_length);
  uint32_t out_size = 0;
  if (size_possible) {
    uint8_t *buffer = (uint8_t *)kuv_malloc(entry->uncompressed_size > 0 ? (int)entry->uncompressed_size : 1, __FILE__,
                                            __LINE__, entry->name);
    if (!buffer) return nullptr;
    if (plain) {
      memcpy(buffer, entry->data, entry->uncompressed_size);
      out_size = entry->uncompressed_size;
    } else {
      lzw_decode(entry->data, num_codes, buffer, entry->uncompressed_size, &out_size);
    }
    // Catches both a short stream and an overrun, since lzw_decode reports a length past the
    // buffer size when the output did not fit.
    if (out_size == entry->uncompressed_size) {
      entry->cached = buffer;
      return buffer;
    }
    // A stream that does not decode to its recorded size is never handed out, now or later.
    kuv_free(buffer);
  } else {
    // The complement always differs from the recorded size, so the assertion below fires for a
    // refused size too.
    out_size = ~entry->uncompressed_size;
  }
  KVT_ASSERT(out_size == file_hash_list[index].uncompressed_size);
  return nullptr;
}

// Finds the buffer by its address in the slots, so the name is not needed. The slot is emptied
// before the free, and the next load decodes the entry anew.
void pack_file_close(void *buffer) {
  if (!KVT_ASSERT(pack_file)) return;
  if (!buffer) return;
  bool found = false;
  for (int i = 0; i < max_pack_files; i++) {
    if (file_hash_list[i].cached == buffer) {
      file_hash_list[i].cached = nullptr;
      found = true;
    }
  }
  if (found) kuv_free(buffer);
}

// ---- LZW ---------------------------------------------------------------------------------------

void lzw_decode(const uint8_t *codes, uint32_t num_codes, uint8_t *output, uint32_t output_size, uint32_t *out_length) {
  // Each entry is a previous code plus one byte. The previous code is always lower than the
  // entry's own number, so a chain ends at a single byte and fits in reversed.
  uint16_t prefix[lzw_max_table_size] = {};
  uint8_t suffix[lzw_max_table_size];
  uint8_t first_byte[lzw_max_table_size];
  uint8_t reversed[lzw_max_table_size];
  int lzw_table_size = lzw_first_free_code;
  uint64_t written = 0;
  bool stopped = false;

  // Only the table size really drops; old entries above it stay in the arrays but count as
  // undefined until they are overwritten.
  auto reset = [&]() {
    for (int i = 0; i < 256; i++) {
      suffix[i] = (uint8_t)i;
      first_byte[i] = (uint8_t)i;
    }
    lzw_table_size = lzw_first_free_code;
  };
  auto code_at = [&](uint32_t i) -> uint32_t { return (uint32_t)codes[2 * i] | (uint32_t)codes[2 * i + 1] << 8; };
  // Writes the string of a defined code; stops the decoding when the output would overrun.
  auto write_string = [&](uint32_t code) {
    int length = 0;
    // Walking the prefixes yields the string last byte first, hence the detour through reversed.
    while (code >= 256) {
      reversed[length++] = suffix[code];
      code = prefix[code];
    }
    reversed[length++] = (uint8_t)code;
    // Tested before anything is written. The length is added even so, which leaves written above
    // output_size as the sign of an overrun.
    if (written + (uint64_t)length > output_size) {
      written += (uint64_t)length;
      stopped = true;
      return;
    }
    for (int i = length - 1; i >= 0; i--) output[written++] = reversed[i];
  };
  auto add = [&](uint32_t previous, uint8_t byte) {
    if (!KVT_ASSERT(lzw_table_size < lzw_max_table_size)) return;
    prefix[lzw_table_size] = (uint16_t)previous;
    suffix[lzw_table_size] = byte;
    first_byte[lzw_table_size] = first_byte[previous];
    lzw_table_size++;
  };
  // A stream may only start (or restart after a clear) with a single byte code.
  auto starts_well = [&](uint32_t code) { return KVT_ASSERT(code < (uint32_t)lzw_clear_code); };

  reset();
  uint32_t i = 0;
  uint32_t previous = 0;
  // The first code adds no entry, because there is no previous string to extend. Zero codes give
  // length 0.
  if (num_codes > 0) {
    previous = code_at(i++);
    if (!starts_well(previous))
      stopped = true;
    else
      write_string(previous);
  }
  while (!stopped && i < num_codes) {
    uint32_t code = code_at(i++);
    if (code == (uint32_t)lzw_clear_code) {
      reset();
      if (i >= num_codes) break;
      previous = code_at(i++);
      if (!starts_well(previous)) {
        stopped = true;
        break;
      }
      write_string(previous);
      continue;
    }
    // Known code: write it, then define previous string plus its first byte. Codes 65, 66, 257
    // write "A", "B" (257 becomes "AB") and "AB". Once the table is full no entries are added, but
    // known codes still decode until a clear code.
    if (code < (uint32_t)lzw_table_size) {
      write_string(code);
      if (lzw_table_size < lzw_max_table_size) add(previous, first_byte[code]);
    } else {
      // The code being defined in this very step: the previous string plus its own first byte.
      uint8_t byte = first_byte[previous];
      // Codes 65, 257 show the case: 257 is not defined yet, so it becomes "A" plus "A", and the
      // output is "AAA".
      add(previous, byte);
      write_string(previous);
      if (!stopped) {
        if (written + 1 > output_size) {
          written++;
          stopped = true;
        } else {
          output[written++] = byte;
        }
      }
    }
    previous = code;
    // A code past the table (beyond the one being defined, or with the table full) stands for
    // no entry, so nothing after it can be decoded.
    if (!KVT_ASSERT(previous < (uint32_t)lzw_table_size)) stopped = true;
  }
  *out_length = written > 0xFFFFFFFFu ? 0xFFFFFFFFu : (uint32_t)written;
}

uint32_t lzw_encode(const uint8_t *data, uint32_t size, uint16_t *codes, uint32_t max_codes) {
  // Must come first, as data[0] is read below.
  if (size == 0) return 0;
  constexpr int hash_size = 8192;  // more than twice the table: short probes
  uint32_t keys[hash_size];        // (prefix << 8 | byte) + 1, 0 for free
  uint16_t values[hash_size];
  int next_code = lzw_first_free_code;
  uint32_t num_codes = 0;
  bool overflow = false;
  // The values array needs no clearing, because it is read only where a key is set.
  auto reset = [&]() {
    memset(keys, 0, sizeof(keys));
    next_code = lzw_first_free_code;
  };
  // Keeps counting past max_codes without writing, so codes is never overrun.
  auto emit = [&](uint32_t code) {
    if (num_codes < max_codes)
      codes[num_codes] = (uint16_t)code;
    else
      overflow = true;
    num_codes++;
  };
  auto slot_of = [&](uint32_t key) {
    // The multiplication spreads the key and the shift keeps the top 13 bits, a slot from 0 to
    // 8191. At most 3839 entries exist between resets, so probing always meets a free slot.
    uint32_t slot = (key * 2654435761u) >> 19;
    while (keys[slot] && keys[slot] != key) slot = (slot + 1) & (hash_size - 1);
    return slot;
  };
  reset();
  uint32_t w = data[0];
  for (uint32_t i = 1; i < size; i++) {
    // w is the code of the longest string matched so far. "ABAB" emits 65 and 66 while defining
    // 257 ("AB") and 258 ("BA"), then matches "AB" and ends with 257.
    uint32_t key = (w << 8 | data[i]) + 1;
    uint32_t slot = slot_of(key);
    if (keys[slot]) {
      w = values[slot];
      continue;
    }
    emit(w);
    keys[slot] = key;
    values[slot] = (uint16_t)next_code++;
    // The decoder never gets to use the last entry: start afresh once the table is full.
    if (next_code == lzw_max_table_size) {
      emit(lzw_clear_code);
      reset();
    }
    // Restarting from a single byte also satisfies the decoder's rule that the code after a clear
    // must be below 256.
    w = data[i];
  }
  // The last match is still pending when the input ends, even for one-byte input.
  emit(w);
  return overflow ? 0xFFFFFFFFu : num_codes;
}

// ---- application-data files -------------------------------------------------------------------------

void appdata_file_make_path(const wchar16 *name) {
  // Starts the path afresh, then creates the two folders one level at a time, parent first.
  // Creation results are ignored, and the global is overwritten, so a path needed later must be
  // copied.
  safestring_create(&appdata_path, KVT_wgetenv(u"APPDATA"));
  safestring_concat_str(&appdata_path, u"\\Mirrowdel Games\\");
  KVT_CreateDirectoryW(appdata_path.text);
  safestring_concat_str(&appdata_path, u"Cinderdeep\\");
  KVT_CreateDirectoryW(appdata_path.text);
  safestring_concat_str(&appdata_path, name);
}

// A missing file raises an assertion; for an optional file, ask appdata_file_exist first. A file
// larger than the buffer just answers false, with out_size untouched.
bool appdata_file_load_into_mem(const wchar16 *name, void *memory_location, uint32_t memory_size, uint32_t *out_size) {
  if (!KVT_ASSERT(name) || !KVT_ASSERT(memory_location) || !KVT_ASSERT(memory_size > 0)) return false;
  appdata_file_make_path(name);
  KVT_HANDLE file = KVT_CreateFileW(appdata_path.text, KVT_GENERIC_READ, KVT_OPEN_EXISTING);
  if (!KVT_ASSERT(file != INVALID_HANDLE_VALUE)) return false;
  uint32_t filesize = KVT_GetFileSize(file, nullptr);
  if (filesize > memory_size) {
    KVT_CloseHandle(file);
    return false;
  }
  if (out_size) *out_size = filesize;
  uint32_t bytesread = 0;
  KVT_ReadFile(file, memory_location, filesize, &bytesread);
  KVT_CloseHandle(file);
  return KVT_ASSERT(bytesread == filesize);
}

// The file may be longer than size_to_read. If it is shorter, the result is false although the
// buffer may already have been partly written.
bool appdata_file_load_partial_into_mem(const wchar16 *name, void *memory_location, uint32_t memory_size,
                                        uint32_t size_to_read) {
  if (!KVT_ASSERT(name) || !KVT_ASSERT(memory_location) || !KVT_ASSERT(memory_size > 0) ||
      !KVT_ASSERT(size_to_read <= memory_size))
    return false;
  appdata_file_make_path(name);
  KVT_HANDLE file = KVT_CreateFileW(appdata_path.text, KVT_GENERIC_READ, KVT_OPEN_EXISTING);
  if (!KVT_ASSERT(file != INVALID_HANDLE_VALUE)) return false;
  uint32_t bytesread = 0;
  KVT_ReadFile(file, memory_location, size_to_read, &bytesread);
  KVT_CloseHandle(file);
  return KVT_ASSERT(bytesread == size_to_read);
}

void *appdata_file_load(const wchar16 *name, uint32_t *out_size) {
  if (!KVT_ASSERT(name)) return nullptr;
  appdata_file_make_path(name);
  KVT_HANDLE file = KVT_CreateFileW(appdata_path.text, KVT_GENERIC_READ, KVT_OPEN_EXISTING);
  if (!KVT_ASSERT(file != INVALID_HANDLE_VALUE)) return nullptr;
  uint32_t filesize = KVT_GetFileSize(file, nullptr);
  if (!KVT_ASSERT(filesize < max_tracked_allocation_size)) {
    KVT_CloseHandle(file);
    return nullptr;
  }
  // An empty file gives a one-byte allocation and size 0, which keeps it distinct from the null of
  // a failure.
  void *data = kuv_malloc(filesize > 0 ? (int)filesize : 1, __FILE__, __LINE__, "appdata file");
  if (!data) {
    KVT_CloseHandle(file);
    return nullptr;
  }
  uint32_t bytesread = 0;
  KVT_ReadFile(file, data, filesize, &bytesread);
  KVT_CloseHandle(file);
  if (!KVT_ASSERT(bytesread == filesize)) {
    kuv_free(data);
    return nullptr;
  }
  // Set only on success, unlike in appdata_file_load_into_mem, where it is set before the read.
  if (out_size) *out_size = filesize;
  return data;
}

// Opens without asserting, so absence is a normal answer. Building the path still creates the
// folders.
bool appdata_file_exist(const wchar16 *name) {
  if (!KVT_ASSERT(name)) return false;
  appdata_file_make_path(name);
  KVT_HANDLE file = KVT_CreateFileW(appdata_path.text, KVT_GENERIC_READ, KVT_OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return false;
  KVT_CloseHandle(file);
  return true;
}

bool appdata_file_save(const wchar16 *name, const void *out_data, uint32_t out_size) {
  if (!KVT_ASSERT(name) || !KVT_ASSERT(out_data) || !KVT_ASSERT(out_size > 0)) return false;
  appdata_file_make_path(name);
  KVT_HANDLE file = KVT_CreateFileW(appdata_path.text, KVT_GENERIC_WRITE, KVT_CREATE_ALWAYS);
  if (!KVT_ASSERT_TEXT(file != INVALID_HANDLE_VALUE, "file")) return false;
  uint32_t byteswritten = 0;
  KVT_WriteFile(file, out_data, out_size, &byteswritten);
  KVT_CloseHandle(file);
  // A short write is logged and answered with false rather than asserted.
  if (byteswritten != out_size) {
    debug_log_format_line(u"Save Error! Bytes written: %i, Requested: %i", (int)byteswritten, (int)out_size);
    return false;
  }
  return true;
}

bool appdata_file_text_save(const wchar16 *name, const char (*string_list)[1024], int num_lines) {
  if (!KVT_ASSERT(name) || !KVT_ASSERT(string_list) || !KVT_ASSERT(num_lines > 0)) return false;
  appdata_file_make_path(name);
  KVT_HANDLE file = KVT_CreateFileW(appdata_path.text, KVT_GENERIC_WRITE, KVT_CREATE_ALWAYS);
  if (!KVT_ASSERT_TEXT(file != INVALID_HANDLE_VALUE, "file")) return false;
  for (int i = 0; i < num_lines; i++) {
    // Lines go out back to back with no line end added, so each string must carry its own. The
    // bound lets a line fill all 1024 bytes without a terminator.
    uint32_t len = (uint32_t)strnlen(string_list[i], 1024);
    uint32_t byteswritten = 0;
    KVT_WriteFile(file, string_list[i], len, &byteswritten);
    KVT_ASSERT(byteswritten == len);
  }
  KVT_CloseHandle(file);
  return true;
}

bool appdata_file_rename(const wchar16 *old_name, const wchar16 *new_name) {
  if (!KVT_ASSERT(old_name) || !KVT_ASSERT(new_name)) return false;
  appdata_file_make_path(old_name);
  safestring old_path;
  // The old path must be copied out, because building the new one overwrites appdata_path.
  safestring_copy(&old_path, &appdata_path);
  appdata_file_make_path(new_name);
  return KVT_MoveFileW(old_path.text, appdata_path.text);
}
