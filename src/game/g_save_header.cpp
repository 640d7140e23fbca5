// Save headers, save counters, file names and the safe whole-file write of every save file.
#include <cstdio>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_debug_log.h"
#include "core/ec_fileio.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "game/g_save_load.h"
#include "game/save_load_local.h"
#include "native/native_platform.h"
#include "player/g_player_save.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "units/g_units_save.h"
#include "world/g_dungeon.h"

KVT_STATE uint32_t game_save_number;
KVT_STATE uint32_t current_town_save_number;
KVT_STATE uint32_t current_account_save_number;
KVT_STATE uint32_t current_town_id;
KVT_STATE int32_t new_world_town;
KVT_STATE save_header loaded_header;
KVT_STATE uint32_t loaded_header_size;
KVT_STATE uint32_t town_monster_ids[max_town_monster_ids];
KVT_STATE int32_t num_town_monster_ids;
KVT_STATE bool save_failed;
KVT_STATE int32_t save_failed_slot;
KVT_STATE bool account_file_set_aside;

namespace {

constexpr int32_t town_rows = 320;
constexpr int32_t pet_monster_classes[] = {32, 43, 49};

bool is_pet_monster_class(int32_t unit_class) {
  for (int32_t c : pet_monster_classes)
    if (c == unit_class) return true;
  return false;
}

// Every monster of the town zone of the main world but the pets that travel with their owner;
// ids past the 1023rd are refused one by one (reported), the ones found so far are kept.
void find_town_monsters() {
  num_town_monster_ids = 0;
  for (int32_t y = 0; y < town_rows; y++)
    for (int32_t x = 0; x < irlg_width; x++)
      for (unit *u = dungeon_get_unit_list(world_main, x, y); u; u = u->dungeon_next) {
        if (u->unit_type != unit_type_monster || is_pet_monster_class(u->unit_class)) continue;
        if (!KVT_ASSERT_TEXT(num_town_monster_ids < max_town_monster_ids - 1, "num_z0_monsters < max_z0_monsters"))
          continue;
        town_monster_ids[num_town_monster_ids++] = u->id;
      }
}

void fill_character_fields(save_header *h) {
  int32_t style = 0, tag = 0;
  bool alive = false;
  uint32_t town_id = invalid_id, map_state = 0;
  player_get_save_info(h->name, &h->level, &h->character_class, &h->look, &style, &alive, &tag, &town_id, &map_state);
  h->name[sizeof(h->name) - 1] = 0;
  h->game_style = style;
  h->alive = alive ? 1 : 0;
  h->character_id = tag;
  h->account_town_id = (int32_t)town_id;
  h->map_state = map_state;
}

// Version 66 and 1 headers become a version-4 record; a version-66 header, which has none, takes
// the character id given.
void convert_v1(const uint8_t *buffer, bool has_character_id, int32_t drawn_character_id, save_header *out) {
  save_header_v1 v1;
  memset(&v1, 0, sizeof v1);
  memcpy(&v1, buffer, has_character_id ? save_header_v1_size : save_header_v66_size);
  if (!has_character_id) v1.character_id = drawn_character_id;
  memset(out, 0, sizeof *out);
  out->version = save_header_version;
  out->magic = v1.magic;
  out->data_version = v1.data_version;
  out->num_units = v1.num_units;
  memcpy(out->name, v1.name, sizeof out->name);
  out->level = v1.level;
  out->character_class = v1.character_class;
  memcpy(&out->look, v1.look, sizeof v1.look);
  out->game_style = v1.game_style;
  out->alive = v1.alive;
  out->character_id = v1.character_id;
  out->account_town_id = -1;
  out->save_number = file_save_number_start;
}

void widen(const char *text, wchar16 *out) {
  int32_t i = 0;
  for (; text[i] && i < save_file_name_size - 1; i++) out[i] = (wchar16)(uint8_t)text[i];
  out[i] = 0;
}

void full_path(const wchar16 *name, safestring *out) {
  appdata_file_make_path(name);
  safestring_copy(out, &appdata_path);
}

void temp_name_of(const wchar16 *name, wchar16 *temp_name) {
  int32_t n = 0;
  for (; name[n] && n < save_file_name_size - 5; n++) temp_name[n] = name[n];
  const wchar16 suffix[] = u".tmp";
  for (int32_t i = 0; i < 5; i++) temp_name[n + i] = suffix[i];
}

// Writes the whole buffer to a new file at path and pushes it to the disk; false on any
// shortfall. A leftover there is removed first and the file is created afresh, so a link planted
// under the temporary name is never written through.
bool write_flushed(const safestring &path, const void *data, uint32_t size) {
  KVT_DeleteFileW(path.text);
  KVT_HANDLE file = KVT_CreateFileW(path.text, KVT_GENERIC_WRITE, KVT_CREATE_NEW);
  if (!KVT_ASSERT_TEXT(file != KVT_INVALID_HANDLE_VALUE, "save_file != NULL")) return false;
  uint32_t written = 0;
  KVT_WriteFile(file, data, size, &written);
  bool flushed = KVT_FlushFileBuffers(file);
  KVT_CloseHandle(file);
  if (written != size || !flushed) {
    debug_log_format_line(u"Save Error! Bytes written: %i, Requested: %i", (int)written, (int)size);
    return false;
  }
  return true;
}

// name with ".damaged" (copy 0) or ".damaged<copy>" appended.
void set_aside_name(const wchar16 *name, int32_t copy, wchar16 *out) {
  char ending[16];
  if (copy == 0)
    snprintf(ending, sizeof ending, ".damaged");
  else
    snprintf(ending, sizeof ending, ".damaged%d", (int)copy);
  int32_t n = 0;
  for (; name[n] && n < save_file_name_size - 16; n++) out[n] = name[n];
  for (int32_t i = 0; ending[i]; i++) out[n++] = (wchar16)ending[i];
  out[n] = 0;
}

}  // namespace

void save_file_names(bool world, int32_t slot, wchar16 *sav_name, wchar16 *bak_name) {
  char text[save_file_name_size];
  snprintf(text, sizeof text, world ? "kvtw_%d.sav" : "kvtc_%d.sav", (int)(slot + 1));
  widen(text, sav_name);
  if (!bak_name) return;
  snprintf(text, sizeof text, world ? "kvtw_%d.bak" : "kvtc_%d.bak", (int)(slot + 1));
  widen(text, bak_name);
}

bool save_file_write_temp(const wchar16 *name, const void *data, uint32_t size) {
  if (!KVT_ASSERT(name) || !KVT_ASSERT(data) || !KVT_ASSERT(size > 0)) return false;
  wchar16 temp_name[save_file_name_size];
  temp_name_of(name, temp_name);
  safestring temp_path;
  full_path(temp_name, &temp_path);
  if (write_flushed(temp_path, data, size)) return true;
  KVT_DeleteFileW(temp_path.text);
  return false;
}

bool save_file_commit(const wchar16 *name, const wchar16 *bak_name) {
  if (!KVT_ASSERT(name)) return false;
  wchar16 temp_name[save_file_name_size];
  temp_name_of(name, temp_name);
  safestring sav_path, temp_path;
  full_path(name, &sav_path);
  full_path(temp_name, &temp_path);
  if (bak_name && appdata_file_exist(name)) {
    safestring bak_path;
    full_path(bak_name, &bak_path);
    KVT_DeleteFileW(bak_path.text);
    // The previous generation is kept for the user; the new save goes on without it.
    if (!KVT_CreateHardLinkW(bak_path.text, sav_path.text))
      KVT_ASSERT_TEXT(KVT_CopyFileW(sav_path.text, bak_path.text, false), "bak_ok");
  }
  if (!KVT_ASSERT_TEXT(KVT_MoveFileW(temp_path.text, sav_path.text), "rename_ok")) {
    KVT_DeleteFileW(temp_path.text);
    return false;
  }
  return true;
}

namespace {

// "<name>.old": the previous file of a set commit, kept until every file of the set is in place.
void old_name_of(const wchar16 *name, wchar16 *old_name) {
  int32_t n = 0;
  for (; name[n] && n < save_file_name_size - 5; n++) old_name[n] = name[n];
  const wchar16 suffix[] = u".old";
  for (int32_t i = 0; i < 5; i++) old_name[n + i] = suffix[i];
}

// Keeps the present file as "<name>.old" (a second name for it, else a copy), the file itself
// staying in place; *kept tells whether there was one. False when it could not be kept.
bool keep_old(const wchar16 *name, bool *kept) {
  *kept = false;
  safestring sav_path, old_path;
  full_path(name, &sav_path);
  if (KVT_GetFileAttributesW(sav_path.text) == KVT_INVALID_FILE_ATTRIBUTES) return true;
  wchar16 old_name[save_file_name_size];
  old_name_of(name, old_name);
  full_path(old_name, &old_path);
  KVT_DeleteFileW(old_path.text);  // a leftover of a run that stopped half-way
  if (!KVT_CreateHardLinkW(old_path.text, sav_path.text) && !KVT_CopyFileW(sav_path.text, old_path.text, false)) {
    KVT_DeleteFileW(old_path.text);
    return KVT_ASSERT_TEXT(false, "keep_ok");
  }
  *kept = true;
  return true;
}

// Undoes a file of the set already put in place: the kept file goes back over the new one, or the
// new one is removed when the name was free before.
void put_back_old(const wchar16 *name, bool kept) {
  safestring sav_path, old_path;
  full_path(name, &sav_path);
  if (!kept) {
    KVT_DeleteFileW(sav_path.text);
    return;
  }
  wchar16 old_name[save_file_name_size];
  old_name_of(name, old_name);
  full_path(old_name, &old_path);
  KVT_ASSERT_TEXT(KVT_MoveFileW(old_path.text, sav_path.text), "put_back_ok");
}

// The set went in: a kept file becomes the ".bak" when the file has one, else it is removed.
void retire_old(const wchar16 *name, const wchar16 *bak_name) {
  wchar16 old_name[save_file_name_size];
  old_name_of(name, old_name);
  safestring old_path;
  full_path(old_name, &old_path);
  if (bak_name) {
    safestring bak_path;
    full_path(bak_name, &bak_path);
    KVT_DeleteFileW(bak_path.text);
    // The previous generation is kept for the user; the new save stands without it.
    if (KVT_ASSERT_TEXT(KVT_MoveFileW(old_path.text, bak_path.text), "bak_ok")) return;
  }
  KVT_DeleteFileW(old_path.text);
}

}  // namespace

bool save_files_commit_all(const wchar16 *const *names, const wchar16 *const *bak_names, int32_t count) {
  if (!KVT_ASSERT(names) || !KVT_ASSERT(count >= 0 && count <= max_save_set_files)) return false;
  bool kept[max_save_set_files] = {};
  int32_t kept_count = 0, in_place = 0;  // the files kept, then the temporaries put in place
  bool ok = true;
  while (ok && kept_count < count) {
    ok = keep_old(names[kept_count], &kept[kept_count]);
    if (ok) kept_count++;
  }
  while (ok && in_place < count) {
    wchar16 temp_name[save_file_name_size];
    temp_name_of(names[in_place], temp_name);
    safestring sav_path, temp_path;
    full_path(names[in_place], &sav_path);
    full_path(temp_name, &temp_path);
    ok = KVT_ASSERT_TEXT(KVT_MoveFileW(temp_path.text, sav_path.text), "rename_ok");
    if (ok) in_place++;
  }
  if (ok) {
    for (int32_t i = 0; i < count; i++)
      if (kept[i]) retire_old(names[i], bak_names ? bak_names[i] : nullptr);
    return true;
  }
  // Back to the last save: the new files already in place make way for the kept ones, the kept
  // files of the others are dropped (theirs never moved), and no temporary is left.
  for (int32_t i = 0; i < in_place; i++) put_back_old(names[i], kept[i]);
  for (int32_t i = in_place; i < kept_count; i++) {
    if (!kept[i]) continue;
    wchar16 old_name[save_file_name_size];
    old_name_of(names[i], old_name);
    safestring old_path;
    full_path(old_name, &old_path);
    KVT_DeleteFileW(old_path.text);
  }
  for (int32_t i = 0; i < count; i++) save_file_discard_temp(names[i]);
  return false;
}

void save_file_discard_temp(const wchar16 *name) {
  wchar16 temp_name[save_file_name_size];
  temp_name_of(name, temp_name);
  safestring temp_path;
  full_path(temp_name, &temp_path);
  KVT_DeleteFileW(temp_path.text);
}

bool save_files_set_aside(const wchar16 *const *names, int32_t count) {
  for (int32_t copy = 0; copy < max_set_aside_copies; copy++) {
    bool free_ending = true;
    for (int32_t i = 0; i < count && free_ending; i++) {
      wchar16 aside[save_file_name_size];
      set_aside_name(names[i], copy, aside);
      safestring path;
      full_path(aside, &path);
      free_ending = KVT_GetFileAttributesW(path.text) == KVT_INVALID_FILE_ATTRIBUTES;
    }
    if (!free_ending) continue;
    for (int32_t i = 0; i < count; i++) {
      safestring from, to;
      full_path(names[i], &from);
      wchar16 aside[save_file_name_size];
      set_aside_name(names[i], copy, aside);
      full_path(aside, &to);
      if (KVT_GetFileAttributesW(from.text) == KVT_INVALID_FILE_ATTRIBUTES) continue;
      if (!KVT_ASSERT_TEXT(KVT_MoveFileW(from.text, to.text), "set_aside_ok")) return false;
    }
    return true;
  }
  return KVT_ASSERT_TEXT(false, "copy < max_set_aside_copies");
}

bool save_file_delete(const wchar16 *name) {
  safestring path;
  full_path(name, &path);
  return KVT_DeleteFileW(path.text);
}

uint32_t header_save(int32_t client_index, uint8_t *buffer, bool world) {
  if (!KVT_ASSERT_TEXT(buffer, "save_data")) return 0;
  if (!world && !KVT_ASSERT_TEXT(client_index >= 0 && client_index < max_clients, "client_id < max_clients")) return 0;
  if (!KVT_ASSERT_TEXT(game_save_number >= file_save_number_start, "current_save_number >= file_save_number_start"))
    return 0;
  save_header *h = (save_header *)buffer;
  const int32_t kept_new_world = h->new_world;  // a world file leaves it as it was
  memset(h, 0, sizeof *h);
  h->version = save_header_version;
  h->magic = save_file_magic;
  h->data_version = save_data_version;
  h->num_units = world ? unit_save_world_list.count : unit_save_character_lists[client_index].count;
  fill_character_fields(h);
  num_town_monster_ids = 0;
  if (h->account_town_id != -1) find_town_monsters();
  h->num_town_monsters = num_town_monster_ids;
  save_number_advance(&game_save_number);
  h->save_number = game_save_number;
  h->new_world = world ? kept_new_world : (client[client_index].new_world ? 1 : 0);
  return save_header_size;
}

namespace {

// Reads and upgrades a header into out and *stored (the stored header's size); false when it is
// short, of a wrong magic, of a data version newer than this build's or with impossible counts.
// A version-66 header's character id is drawn only when draw is set.
bool header_parse(const uint8_t *buffer, uint32_t size, bool draw, save_header *out, uint32_t *stored_size) {
  if (!KVT_ASSERT_TEXT(size >= 8, "header_size <= size")) return false;
  uint32_t version;
  memcpy(&version, buffer, 4);
  const uint32_t stored = version == 66 ? save_header_v66_size : version == 1 ? save_header_v1_size : save_header_size;
  if (!KVT_ASSERT_TEXT(size >= stored, "header_size <= size")) return false;
  save_header &h = *out;
  if (version == 66 || version == 1) {
    convert_v1(buffer, version == 1, version == 66 && draw ? (int32_t)(KVT_RAND() % (1 << 24)) : 0, &h);
  } else {
    memcpy(&h, buffer, sizeof h);
    if (version == 2) h.save_number = file_save_number_start;
    if (version == 2 || version == 3) {
      h.new_world = 0;
      h.version = save_header_version;
    }
  }
  h.name[sizeof h.name - 1] = 0;
  *stored_size = stored;
  return true;
}

bool header_usable(const save_header &h) {
  if (h.magic != save_file_magic) return false;
  if (!KVT_ASSERT_TEXT(h.data_version <= save_data_version, "data_version <= save_data_version")) return false;
  return KVT_ASSERT_TEXT(h.num_units >= 0 && h.num_town_monsters >= 0 && h.num_town_monsters < max_town_monster_ids,
                         "header counts");
}

}  // namespace

bool header_load(const uint8_t *buffer, uint32_t size) {
  if (!KVT_ASSERT_TEXT(buffer, "load_data")) return false;
  save_header h;
  uint32_t stored = 0;
  if (!header_parse(buffer, size, true, &h, &stored)) return false;
  loaded_header = h;
  loaded_header_size = stored;
  if (!header_usable(h)) return false;
  if (loaded_header.map_state >= 4) loaded_header.map_state = 0;
  return true;
}

uint32_t save_number_from_file(uint32_t stored) {
  return stored < file_save_number_start ? file_save_number_start : stored;
}

bool save_number_advance(uint32_t *counter) {
  if (*counter < file_save_number_start) return false;
  // Past the last number the count starts again above the first, never at a refused one.
  *counter = *counter == UINT32_MAX ? file_save_number_start + 1 : *counter + 1;
  return true;
}

bool save_file_usable(const wchar16 *name) {
  uint8_t header[save_header_size];
  uint32_t size = 0;
  if (!save_read_prefix(name, header, save_header_size, &size)) return false;
  save_header h;
  uint32_t stored = 0;
  return header_parse(header, size, false, &h, &stored) && header_usable(h);
}

bool save_header_read_slot(int32_t slot) {
  if (!KVT_ASSERT(slot >= 0 && slot < max_character_slots) ||
      !KVT_ASSERT_TEXT(game_header_memory, "game_header_memory"))
    return false;
  wchar16 name[save_file_name_size];
  save_file_names(false, slot, name, nullptr);
  if (!appdata_file_exist(name)) return false;
  // A short file (an old 180- or 196-byte header alone) is read as far as it goes.
  uint32_t size = 0;
  if (!save_read_prefix(name, game_header_memory, save_header_size, &size)) return false;
  return header_load(game_header_memory, size);
}

bool save_file_copy(const wchar16 *from_name, const wchar16 *to_name) {
  safestring from, to;
  full_path(from_name, &from);
  full_path(to_name, &to);
  return KVT_CopyFileW(from.text, to.text, false);
}

bool save_read_prefix(const wchar16 *name, uint8_t *buffer, uint32_t capacity, uint32_t *size) {
  *size = 0;
  safestring path;
  full_path(name, &path);
  KVT_HANDLE file = KVT_CreateFileW(path.text, KVT_GENERIC_READ, KVT_OPEN_EXISTING);
  if (file == KVT_INVALID_HANDLE_VALUE) return false;
  KVT_ReadFile(file, buffer, capacity, size);
  KVT_CloseHandle(file);
  return true;
}
