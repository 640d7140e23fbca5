// Helpers shared by the save-file modules (folder-private).
#pragma once
#include <cstdint>

#include "core/ec_types.h"

constexpr int32_t save_file_name_size = 64;

// What game_load did with the town of a character that asks for a new world (new_world_town_id).
extern int32_t new_world_town;

// Length of a world file's dungeon part by its data version (its reader does not report it).
uint64_t loaded_dungeon_part_size(uint32_t data_version, bool own_town);

// Reads at most capacity bytes from the start of an appdata file; *size = bytes read. False when
// the file does not open.
bool save_read_prefix(const wchar16 *name, uint8_t *buffer, uint32_t capacity, uint32_t *size);
// Removes an appdata file; whether it was removed.
bool save_file_delete(const wchar16 *name);
// Copies an appdata file over another; whether both files opened.
bool save_file_copy(const wchar16 *from_name, const wchar16 *to_name);
