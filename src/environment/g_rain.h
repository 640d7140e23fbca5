// Rain: a four-mode weather cycle of the surface. The day clock sets a delay once an hour by
// chance; rain_update counts it down, ramps the rain in over 600 steps, keeps it for one to four
// in-game hours, ramps it out over 600 steps, spawns the drops over one local player's view and
// sets the rain loop's volume from the strength, the season and the player's depth.
//
// Use: rain_update();   // first call of every world step
#pragma once
#include <cstdint>

#include "generated/kvt_ids.h"

constexpr int32_t num_rain_modes = 4;
constexpr int32_t rain_ramp_steps = 600;      // steps of starting and of stopping
constexpr int32_t rain_max_delay = 1859;      // longest delay the clock sets (60 + 1799)
constexpr int32_t rain_max_duration = 14399;  // longest raining spell (3600 + 10799)
constexpr uint32_t rain_sound_id = sound_furnace;

enum rain_mode_id : int32_t {
  rain_mode_waiting = 0,
  rain_mode_starting = 1,
  rain_mode_raining = 2,
  rain_mode_stopping = 3
};

extern int32_t rain_mode;       // rain_mode_id
extern int32_t rain_timer;      // mode 0: steps until the rain starts (0 none); else steps left in the mode
extern float rain_intensity;    // 0..1
extern float rain_fade_volume;  // the rain sound's volume in winter
extern int32_t rain_channel;    // game channel of the rain loop, -1 none

// One step of the rain (first call of the world step).
void rain_update();
// Starts the rain loop and places the 64 rain clouds (320 draws); without a free channel
// (reported) neither, and no draw.
void rain_set_sound_and_clouds();
// Spawns this step's drops: base + 0..1 of them over a local player's view.
void rain_make_drops(int32_t base);
// The longest timer a mode can hold; rain_timer read from a file is kept within 0 (mode 0) or 1
// (modes 1..3) and this.
int32_t rain_timer_limit(int32_t mode);
