// Character slots: loading the ten records from the character files' headers, and the portraits.
#include "menus/g_char_slot.h"

#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_fileio.h"
#include "core/ec_random.h"
#include "core/gdi_main.h"
#include "core/kvt_image.h"
#include "game/g_save_load.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "player/g_player_gfx.h"
#include "ui/g_ui.h"

// Builds the front end's picture of the saved characters and draws their portraits.
// char_slots_load resets each record, tests the file's magic, then has set_character_slot copy the
// header fields and create_slot_graphics turn the look into a texture, material and model. Files
// pass through the shared save memory buffers and loaded_header, so a slot's values must be copied
// out before the next file is read. Drawing collects vertices in one scratch array that all slots
// share, then hands them to the slot's own model.
KVT_STATE character_slot_data character_slots[num_character_slots];

namespace {

KVT_STATE ui_vertex character_verts[max_csplayer_vertices];
KVT_STATE int32_t num_character_verts;

// Size of the raw pixel image in player_gfx texture_data; the texture is created with these
// numbers, so they must agree with that image.
constexpr uint32_t portrait_width = 256, portrait_height = 512;
constexpr int portrait_rendering_layer = 4;

bool slot_in_range(int32_t slot) { return KVT_ASSERT(slot >= 0) && KVT_ASSERT(slot < num_character_slots); }

// File numbers start at 1: slot 0 is kvtc_1.sav and slot 9 is kvtc_10.sav.
void slot_file_name(int32_t slot, wchar16 *out, size_t capacity) {
  format_wide_string(out, capacity, u"kvtc_%i.sav", slot + 1);
}

// Whether the file's first header bytes read and carry the save magic; the caller knows the file
// exists, so a failed test marks the slot damaged.
bool slot_file_has_magic(const wchar16 *file_name) {
  save_memory_buffers buffers{};
  if (!save_memory_get(save_memory_game, &buffers)) return false;
  if (!appdata_file_load_partial_into_mem(file_name, buffers.header, save_header_memory_size, save_header_size))
    return false;
  uint16_t magic = 0;
  // Copied bytewise because the header buffer is raw memory, with no promise of alignment for a
  // 16-bit read.
  memcpy(&magic, buffers.header + offsetof(save_header, magic), sizeof magic);
  return magic == save_file_magic;
}

// Overwrites the graphics ids without freeing anything, so portraits from an earlier load must go
// through char_slot_free_graphics first. Name and look keep their old contents, which count only
// while active is set.
void reset_slot_record(character_slot_data &record, bool candidate, bool damaged) {
  record.selectable = true;
  record.level = 0;
  record.char_class = 0;
  record.game_style = 0;
  record.alive = false;
  record.material_id = invalid_id;
  record.texture_id = invalid_id;
  record.model_id = invalid_id;
  record.anim_frame_index = KVT_rand_at("g_char_select", 984) % num_idle_frames;
  record.anim_timer = KVT_rand_at("g_char_select", 985) % char_slot_idle_ticks;
  record.active = candidate;
  record.damaged = damaged;
}

}  // namespace

// A missing file leaves the slot neither active nor damaged; a file without the magic is damaged
// at once. The reset has to come before create_slot_graphics, which refuses a record whose
// texture_id is already set.
void char_slots_load() {
  for (int32_t i = 0; i < num_character_slots; i++) {
    wchar16 file_name[32];
    slot_file_name(i, file_name, 32);
    bool candidate = false, damaged = false;
    if (appdata_file_exist(file_name)) {
      candidate = slot_file_has_magic(file_name);
      damaged = !candidate;
    }
    character_slot_data &record = character_slots[i];
    reset_slot_record(record, candidate, damaged);
    if (!candidate) continue;
    // Until here active only meant that the magic matched; the full header load now decides.
    record.active = set_character_slot(i, file_name);
    // A header the loader refuses (a data version of a newer build too) is a damaged slot, not
    // an empty one: its files are kept when a new character is made there.
    record.damaged = !record.active;
    if (record.active) create_slot_graphics(i);
  }
}

// Works in two stages: the whole file goes into the shared buffer, then header_load parses it into
// loaded_header. Every failure returns before the record is touched, so it keeps its reset values.
bool set_character_slot(int32_t slot, const wchar16 *file_name) {
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_character_slots) || !KVT_ASSERT(file_name)) return false;
  save_memory_buffers buffers{};
  if (!save_memory_get(save_memory_game, &buffers)) return false;
  uint32_t size = 0;
  const bool read_ok = appdata_file_load_into_mem(file_name, buffers.file, game_file_memory_size, &size);
  if (!KVT_ASSERT(read_ok)) return false;
  const bool file_ok = header_load(buffers.file, size);
  if (!KVT_ASSERT(file_ok)) return false;
  character_slot_data &record = character_slots[slot];
  const save_header &header = loaded_header;
  memset(record.name, 0, sizeof record.name);
  // Stops at the first zero or at the end of the header's field; the memset has already cleared
  // the rest of a longer former name.
  for (size_t n = 0; n < sizeof header.name && header.name[n]; n++) record.name[n] = header.name[n];
  record.level = header.level;
  record.char_class = header.character_class;
  record.look = header.look;
  record.game_style = header.game_style;
  record.alive = header.alive != 0;
  return true;
}

void create_slot_graphics(int32_t slot) {
  if (!KVT_ASSERT(slot >= 0) || !KVT_ASSERT(slot < num_character_slots)) return;
  character_slot_data &record = character_slots[slot];
  if (!KVT_ASSERT(record.texture_id == invalid_id)) return;
  const uint32_t index = 0;
  if (KVT_ASSERT(player_gfx[index].texture_data != nullptr)) {
    // Every slot composes in player_gfx entry 0, so the texture is made right after this call,
    // before another slot's look takes its place.
    update_texture(index, &record.look);
    vro_texture_safe_new_from_raw(&record.texture_id, player_gfx[index].texture_data, portrait_width, portrait_height);
  }
  if (!KVT_ASSERT(record.texture_id != invalid_id)) return;
  vro_material_safe_new(&record.material_id, material_type_ui, record.texture_id, portrait_rendering_layer);
  vro_model_safe_new(&record.model_id, record.material_id, max_csplayer_vertices);
}

// Goes in reverse order of creation, model before material before texture. Unset ids are skipped,
// so an empty slot may be passed too.
void char_slot_free_graphics(int32_t slot) {
  if (!slot_in_range(slot)) return;
  character_slot_data &record = character_slots[slot];
  if (record.model_id != invalid_id) vro_model_safe_free(&record.model_id);
  if (record.material_id != invalid_id) vro_material_safe_free(&record.material_id);
  if (record.texture_id != invalid_id) vro_texture_safe_free(&record.texture_id);
}

void char_slot_animate_character(int32_t slot) {
  if (!slot_in_range(slot)) return;
  character_slot_data &record = character_slots[slot];
  const int32_t before = record.anim_timer--;
  // Tests the value before the decrement: from 15, fourteen calls return here and the fifteenth,
  // seeing 1, moves to the next frame. Frame 3 wraps to 0.
  if (before > 1) return;
  record.anim_timer = char_slot_idle_ticks;
  record.anim_frame_index = (record.anim_frame_index + 1) % num_idle_frames;
}

void character_add_vert(float x, float y, float u, float v) {
  if (!KVT_ASSERT(num_character_verts < max_csplayer_vertices)) return;
  character_verts[num_character_verts++] = ui_vertex{x, y, 0.0f, 1.0f, u, v, 0xFFFFFFFFu};
}

void char_slot_draw_character(int32_t slot, float x, float y) {
  if (!slot_in_range(slot)) return;
  const character_slot_data &record = character_slots[slot];
  if (!KVT_ASSERT(record.active) || !KVT_ASSERT(record.model_id != invalid_id) ||
      !KVT_ASSERT(record.material_id != invalid_id) || !KVT_ASSERT(record.texture_id != invalid_id) ||
      !KVT_ASSERT(record.anim_frame_index >= 0) || !KVT_ASSERT(record.anim_frame_index < num_idle_frames))
    return;
  num_character_verts = 0;
  const float s = ui_scale, t = ui_scale_x3;
  const float side = 64.0f * s;
  // Centres the square in the frame, then shifts it right and up. With s = 1 and t = 3 the frame
  // is 72 wide and the side 64, so left is x + 4 + 4 = x + 8 and top is y + 4 - 8 = y - 4,
  // slightly above the frame.
  const float left = x + (24.0f * t - side) / 2.0f + 4.0f * s;
  const float top = y + (24.0f * t - side) / 2.0f - 8.0f * s;
  const float right = left + side, bottom = top + side;
  const player_cell_uv &uv = player_cell_uvs[char_slot_first_idle_frame + record.anim_frame_index];
  // Two triangles sharing the diagonal from top left to bottom right: six vertices, exactly
  // max_csplayer_vertices.
  character_add_vert(left, top, uv.ul, uv.vt);
  character_add_vert(left, bottom, uv.ul, uv.vb);
  character_add_vert(right, bottom, uv.ur, uv.vb);
  character_add_vert(left, top, uv.ul, uv.vt);
  character_add_vert(right, bottom, uv.ur, uv.vb);
  character_add_vert(right, top, uv.ur, uv.vt);
  vro_model_add_vertices(record.model_id, num_character_verts, character_verts);
}
