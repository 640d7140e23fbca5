// Environment: day clock, weather and sky; here the materials the sky needs.
#pragma once
#include <cstdint>

// Creates the environment's materials and textures (sky, stars, suns, parallax layers).
void environment_create_materials();
// Frees what environment_create_materials made (and the two further sky sets).
void environment_free_materials();

// Game sound channels of the environment (-1 none): music, the ambient loop, the ambient loop
// being faded out, and the rain loop (which counts only while rain_mode is not 0).
extern int32_t music_channel;
extern int32_t ambient_channel;
extern int32_t old_ambient_channel;
extern int32_t rain_channel;
extern int32_t rain_mode;  // 0 waiting, 1 starting, 2 raining, 3 stopping
// Image set-up of the environment's sound channel ids (all -1).
void environment_sound_image_init();

// The season of the day clock, 0..3 (the generator's surface grass follows it).
extern int32_t current_season;
// The sky light of a world at a zone (row / 320): 0..255.
int32_t environment_get_ambient_light(uint32_t world_id, int32_t zone);

// Starts one of the eight fireworks.
void firework_launch();
// The item class of the current season's currency, or the given class out of season.
int32_t KVT_mod_season_currency(int32_t item_class);
