// Helpers shared by the save-file modules (folder-private).
#pragma once
#include <cstdint>

#include "core/ec_types.h"

constexpr int32_t save_file_name_size = 64;

// Reads at most capacity bytes from the start of an appdata file; *size = bytes read. False when
// the file does not open.
bool save_read_prefix(const wchar16 *name, uint8_t *buffer, uint32_t capacity, uint32_t *size);
// Removes an appdata file; whether it was removed.
bool save_file_delete(const wchar16 *name);
// Copies an appdata file over another; whether both files opened.
bool save_file_copy(const wchar16 *from_name, const wchar16 *to_name);
