// Stand-ins for the environment subsystem until it exists: no graphics, no sound channel held,
// no rain.
#include "core/kvt_image.h"
#include "environment/g_environment.h"

void environment_create_materials() {}
void environment_free_materials() {}

KVT_STATE int32_t music_channel;
KVT_STATE int32_t ambient_channel;
KVT_STATE int32_t old_ambient_channel;
KVT_STATE int32_t rain_channel;
KVT_STATE int32_t rain_mode;

void environment_sound_image_init() {
  music_channel = -1;
  ambient_channel = -1;
  old_ambient_channel = -1;
  rain_channel = -1;
  rain_mode = 0;
}

KVT_STATE int32_t current_season;
// A noon sky on the surface (zones 0 and above), dark below it.
int32_t environment_get_ambient_light(uint32_t, int32_t zone) { return zone <= 0 ? 250 : 0; }

void firework_launch() {}
int32_t KVT_mod_season_currency(int32_t item_class) { return item_class; }
