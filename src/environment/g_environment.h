// Environment: the day clock with its hourly events, the seasons, the sky light of the surface,
// the environment record of the world and town files, and the ambient sound and music of the
// current player's place. Rain (g_rain.h), the sky and clouds (g_sky.h) and the leaves and
// fireworks (g_leaves.h) hang on the clock.
//
// The clock counts steps 0..43199 of a 24-hour cycle of 1800 steps an hour; step 0 is 06:00 and
// a new game starts at step 5400 (09:00). Everything here is game logic inside the world step and
// draws from the shared random source in a fixed order.
//
// Use (game start): init_environmental_sound();        then, for a saved game, environment_load()
//      world step:   rain_update(); environment_update_time(); ... update_environmental_sound(); ...
//      saving:       uint8_t rec[environment_record_size]; environment_save(rec);
#pragma once
#include <cstdint>

#include "environment/g_rain.h"
#include "environment/g_sky.h"
#include "world/g_rlg.h"
#include "world/world_defs.h"

constexpr int32_t total_day_time = 43200;  // steps of one 24-hour cycle
constexpr int32_t hour_time = 1800;        // steps of one hour
constexpr int32_t sun_time = 25200;        // steps of the sun half (06:00 to 20:00)
constexpr int32_t night_time = 18000;      // steps of the night half (20:00 to 06:00)
constexpr int32_t num_seasons = 4;
constexpr int32_t season_num_days = 15;
constexpr int32_t max_nighttime_ambient = 40;
constexpr int32_t max_daytime_ambient = 250;
constexpr int32_t max_night_spawns = 50;
constexpr int32_t zone_rows = zone_height;  // rows of one depth zone (num_zones of them, 4 in the badlands)

enum season_id : int32_t { season_spring = 0, season_summer = 1, season_autumn = 2, season_winter = 3 };

// Clock state (game image).
extern int32_t current_time;           // 0..43200 steps into the cycle
extern int32_t next_hour_time;         // 1800..43200: current_time at which the next hour begins
extern int32_t current_hour;           // 0..23
extern int32_t current_day;            // 1..
extern int32_t current_season;         // season_id
extern int32_t current_season_day;     // 0..14
extern int32_t current_ambient_light;  // 40..250, recomputed every step
extern int32_t moon_phase;             // 0..5
extern bool new_day_pending;           // the next clock step announces a new day
extern int32_t night_spawn_timer;      // night steps left until the next night spawn
extern int32_t night_spawn_count;      // night spawns since the environment start

// ---- the environment record of the world and town files ----------------------------------------
// Ten little-endian int32 in this order; files before format version 8 hold a prefix of it.
constexpr int environment_record_size = 40;       // format version 8 and later
constexpr int environment_record_size_v1 = 32;    // versions 1..7: up to rain_timer, no season
constexpr int environment_record_size_v0 = 24;    // version 0: up to night_spawn_timer
constexpr uint32_t environment_full_version = 8;  // first file version with the season
constexpr uint32_t environment_art_version = 4;   // first file version whose grass follows the season

enum environment_load_part : int32_t {
  environment_load_all = 0,   // a world file with its own town
  environment_load_town = 1,  // the town file: time of day and season
  environment_load_world = 2  // the world file of a character in the account town: day and rain
};

// Bytes of the environment record in a file of the given format version (24, 32 or 40).
int32_t environment_record_size_for_version(uint32_t version);
// Writes the record from the live state; 40, or 0 (reported "save_data") for a null buffer.
int32_t environment_save(uint8_t *data);
// Reads a record of size bytes written by a file of the given version; false (reported) when the
// buffer is null or shorter than the version's record, or a check fails (values read before the
// failing one stay set).
bool environment_load(const uint8_t *data, int32_t size, uint32_t version, int32_t part);

// ---- the clock ----------------------------------------------------------------------------------
// One step of the clock (world step, after rain_update).
void environment_update_time();
// The sky light of a world (0 main, 1 secret, 2 badlands) at a zone (row / 320).
int32_t environment_get_ambient_light(uint32_t world_id, int32_t zone);
// The ambient light of the surface at a step of the cycle (no rain).
int32_t environment_light_at(int32_t time);
struct safestring;
// Writes the season text into text (with the day number on days 1..13 when with_day is set).
void environment_season_fill_safestring_info(safestring *text, bool with_day);
// Starts the environment for a game: sky models and clouds, clock at day 1 09:00, sound state,
// leaves, rain, fireworks, spring.
void init_environmental_sound();
// Frees the sky models and stops the environment's channels (game exit, account-data free).
void environment_free_models();
// Image set-up: channel ids and the music state unset, a new game's clock.
void environment_image_init();

// ---- ambient sound and music --------------------------------------------------------------------
enum music_mode_id : int32_t {
  music_mode_silence = 0,
  music_mode_fade_in = 1,
  music_mode_playing = 2,
  music_mode_fade_out = 3
};
constexpr uint32_t boss_music_id = 88;

extern int32_t ambient_channel;      // game channel of the ambient loop, -1 none
extern int32_t ambient_zone;         // zone whose ambient plays, -1 none
extern int32_t ambient_world;        // world whose ambient plays
extern float ambient_volume;         // before ducking
extern float ambient_duck;           // 0.25..1, lowered while music is active
extern int32_t old_ambient_channel;  // loop being faded out, -1 none
extern float old_ambient_volume;
extern int32_t old_ambient_fade;  // steps left of its fade
extern int32_t music_channel;     // game channel of the music, -1 none
extern int32_t music_mode;        // music_mode_id
extern int32_t music_id;          // sound of the music that plays, -1 none
extern int32_t next_music_id;     // music to start when the fade-out ends, -1 none
extern float music_volume;
extern float music_fade_step;
extern int32_t music_timer;  // steps of silence left before the next music
extern int32_t boss_music_quiet_steps;

// Image set-up of the environment's sound channel ids (all -1) and the music state; connects the
// sound channels to the game (environment_sound_connect).
void environment_sound_image_init();
// Hands the sound channels the listener (the current client's player, seen across the world's
// seam) and the long-running channels.
void environment_sound_connect();
// The channels paused with the game's sounds, in order: music, ambient, old ambient, and the rain
// while it is on; their count.
int32_t environment_long_running_channels(int32_t ids[4]);
// Resets the music to silence with a first delay of 300..3599 steps (one draw).
void environment_sound_start();
// One step of the ambient loop and the music (world step); nothing while the sounds are paused.
void update_environmental_sound();
// The ambient part of the step.
void choose_ambient_sound();
// The music for the current player's position.
int32_t get_music_id_to_play();
// Stops the ambient, old ambient, rain and music channels and clears them; rain_mode 0.
void environment_stop_channels();
