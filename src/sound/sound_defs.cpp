// The data tables of the records of sound/ (see sound_defs.h).
#include "sound/sound_defs.h"

#include "core/ec_assert.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"

// Registers the sound table with the data-table loader, together with a step that works out each
// row's sound type from its flags.
KVT_STATE sound_definition_data *sound_definitions;
KVT_STATE int32_t num_sound_definitions;

namespace {

void derive_sounds() {
  for (int32_t i = 0; i < num_sound_definitions; i++) {
    sound_definition_data &s = sound_definitions[i];
    // The combat flag wins when a row has both flags set.
    s.sound_type = s.is_combat ? 2 : (s.is_music ? 1 : 0);
  }
}

}  // namespace

void sound_defs_image_init() {
  data_table_describe(table_sounds, "xls\\sounds.zdt", &sound_definitions, &num_sound_definitions, derive_sounds);
}
