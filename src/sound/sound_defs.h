// Sound table rows: one row of xls\sounds.zdt names a sound and up to four recorded
// alternatives. The loader writes `sound_type` from the two flags; everything else is data.
//
// Use: sound_definitions[id].filename1 is the file stem of the first alternative
// ("audio\<stem>.wav", or "music\<stem>.ogg" for music rows).
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int max_sound_alts = 4;
constexpr int num_sound_types = 3;  // 0 effect, 1 music, 2 combat

struct sound_definition_data {
  char sound[64];      // the row's token
  int32_t sound_type;  // written by the loader: 2 combat, 1 music, 0 effect
  uint8_t is_music;    // loaded from "music\%s.ogg"
  uint8_t is_combat;
  uint8_t loops;
  uint8_t reserved_71;
  float volume_mod;  // the sound's own volume factor
  int32_t num_alts;  // 1..4
  char filename1[64];
  char filename2[64];
  char filename3[64];
  char filename4[64];
};
static_assert(sizeof(sound_definition_data) == 336);
static_assert(offsetof(sound_definition_data, sound_type) == 64);
static_assert(offsetof(sound_definition_data, is_music) == 68);
static_assert(offsetof(sound_definition_data, is_combat) == 69);
static_assert(offsetof(sound_definition_data, volume_mod) == 72);
static_assert(offsetof(sound_definition_data, num_alts) == 76);
static_assert(offsetof(sound_definition_data, filename1) == 80);
static_assert(offsetof(sound_definition_data, filename4) == 272);

// ---- the data tables of these records (loaded by core/ec_tables.h) --------------------

extern sound_definition_data *sound_definitions;
extern int32_t num_sound_definitions;

// Describes these tables to the data-table loader with their derived fields (image-init).
void sound_defs_image_init();
