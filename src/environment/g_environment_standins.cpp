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

void firework_launch() {}
