// Packed data file and application-data files.
//
// Every asset and data table comes from one packed data file, "KVT.zdp" in the working folder.
// packfile_load() reads it whole and enters its directory into a 1024-slot hash table; any entry
// can then be had by name (letter case ignored) as a decoded buffer that stays cached and shared
// until pack_file_close(). Entries are stored plain or as LZW codes.
//
// File format (little-endian): u32 entry count N; N directory records (u32 stored size, u32
// uncompressed size, u32 unused, u8 name length L, 3 padding bytes, L name bytes each stored
// plus pack_name_byte_offset); then the N data blocks back to back. A block whose stored size
// equals its uncompressed size is plain; any other is stored size / 2 little-endian 16-bit codes.
// The pack is outside input: every record and block is checked against the file's size.
//
// Settings and saves live in the application-data folder
// ("native_appdata\Mirrowdel Games\Cinderdeep\") through whole-file operations.
//
// Use: void *p = pack_file_load("xls\\strings.txt", &size); ... pack_file_close(p);
//      appdata_file_save(u"kvt_config.txt", bytes, n);
#pragma once
#include "core/ec_strings.h"
#include "core/ec_types.h"

constexpr int max_pack_files = 1024;      // directory slots
constexpr int lzw_max_table_size = 4096;  // codes 0..4095 (12-bit)
constexpr int lzw_clear_code = 256;
constexpr int lzw_first_free_code = 257;
constexpr int pack_directory_record_size = 16;  // bytes before the name
constexpr int pack_max_name_length = 255;
// Added (mod 256) to every stored name byte by the pack writer; the loader subtracts it.
constexpr uint8_t pack_name_byte_offset = 0x4B;

struct file_hash_entry {
  uint32_t uncompressed_size;
  uint32_t further_value;  // kept from the directory, not used
  uint32_t stored_size;
  const uint8_t *data;  // the block inside pack_file
  void *cached;         // decoded buffer last handed out, or null
  char name[256];       // empty for a free slot
};

extern uint8_t *pack_file;       // the whole file, null when none is open
extern uint32_t pack_file_size;  // its size in bytes
extern file_hash_entry file_hash_list[max_pack_files];
extern safestring appdata_path;  // full path of the application-data file last named

// Opens "KVT.zdp" from the working folder and builds the directory table.
bool packfile_load();
// The same from a given narrow path (tools and tests; the path is the caller's, not data's).
bool packfile_load_from(const char *path);
// Frees every cached buffer and the file; clears the directory table.
void packfile_close();
// Slot of the named entry (letter case ignored), or -1.
int32_t pack_file_get_index(const char *name);
// The entry's decoded bytes (size through out_size when given), or null. A second load before
// closing answers the same buffer.
void *pack_file_load(const char *name, uint32_t *out_size);
// Frees a buffer handed out by pack_file_load (any other pointer is left alone).
void pack_file_close(void *buffer);

// Decodes num_codes LZW codes (read as little-endian u16 from bytes) into output, never writing
// past output_size; *out_length = bytes the stream decodes to (past output_size when it overran,
// counting stops there).
void lzw_decode(const uint8_t *codes, uint32_t num_codes, uint8_t *output, uint32_t output_size, uint32_t *out_length);
// Encodes data as LZW codes that lzw_decode turns back into data (a clear code follows each
// filled table). Answers the number of codes, or 0xFFFFFFFF when max_codes is too small.
uint32_t lzw_encode(const uint8_t *data, uint32_t size, uint16_t *codes, uint32_t max_codes);

// Builds appdata_path for name and creates its folders.
void appdata_file_make_path(const wchar16 *name);
// Reads the whole file when it fits the buffer; true only after a complete read.
bool appdata_file_load_into_mem(const wchar16 *name, void *memory_location, uint32_t memory_size, uint32_t *out_size);
// Reads the first size_to_read bytes; true when all were read.
bool appdata_file_load_partial_into_mem(const wchar16 *name, void *memory_location, uint32_t memory_size,
                                        uint32_t size_to_read);
// The whole file in a tracked allocation (free with kuv_free), or null.
void *appdata_file_load(const wchar16 *name, uint32_t *out_size);
// Whether the file opens for reading.
bool appdata_file_exist(const wchar16 *name);
// Creates or truncates the file and writes all bytes; true when every byte was written.
bool appdata_file_save(const wchar16 *name, const void *out_data, uint32_t out_size);
// Writes num_lines lines (each up to its terminator) to the file; false when it did not open.
bool appdata_file_text_save(const wchar16 *name, const char (*string_list)[1024], int num_lines);
// Moves the old file to the new name; the move's success.
bool appdata_file_rename(const wchar16 *old_name, const wchar16 *new_name);
