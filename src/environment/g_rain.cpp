// The rain cycle, its drops and the rain loop's volume.
#include "environment/g_rain.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/environment_local.h"
#include "environment/g_environment.h"
#include "environment/g_sky.h"
#include "player/g_player.h"
#include "sound/ec_fmod.h"
#include "units/g_client.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

KVT_STATE int32_t rain_mode;
KVT_STATE int32_t rain_timer;
KVT_STATE float rain_intensity;
KVT_STATE float rain_fade_volume;
KVT_STATE int32_t rain_channel;

namespace {

constexpr int32_t blood_rain_quest_a = 44;
constexpr int32_t blood_rain_quest_b = 45;
constexpr uint32_t blood_rain_colour = 0xFF7F1111u;
constexpr float rain_volume_per_row = 0.025f;

// Either quest is enough: state 1..3 of the first or 1..2 of the second.
bool player_sees_blood_rain(unit *player) {
  const int32_t a = player_get_quest_state(player, blood_rain_quest_a);
  const int32_t b = player_get_quest_state(player, blood_rain_quest_b);
  return (a >= 1 && a <= 3) || (b >= 1 && b <= 2);
}

void blood_drop(const vector2d &at) {
  // The record is filled in place at the end of the array, and the count grows only once a
  // particle was obtained. A full array or a failed particle therefore adds no drop, and the next
  // one reuses the slot.
  if (num_effect_particles >= max_effect_particles) return;
  effect_particle_data &ep = effect_particles[num_effect_particles];
  ep.flags = effect_flag_blood_rain;
  ep.world_id = world_main;
  ep.position = at;
  ep.direction = vector2d{1.0f, 0.0f};
  ep.speed = 0.01f + 0.04f * ENV_FRACTION();
  ep.fall_speed = 0.25f + 0.25f * ENV_FRACTION();
  ep.radius = 0.125f;
  ep.life_total = ep.life_left = 0;
  ep.special = nullptr;
  ep.particle_id = particle_plain_add(world_main, &ep.position, blood_rain_colour, 0.25f, 0.25f);
  if (ep.particle_id == invalid_id) return;
  particle_set_depth(ep.particle_id, -0.35f);
  num_effect_particles++;
}

void set_rain_volume() {
  // The winter fade goes down by 0.01 a step wherever the player is, as it comes before the
  // position test.
  if (current_season == season_winter && rain_fade_volume > 0.0f) {
    rain_fade_volume -= 0.01f;
    if (rain_fade_volume < 0.0f) rain_fade_volume = 0.0f;
  }
  const unit *player = player_get_unit();
  float volume = 0.0f;
  // Without a player, in another world or below the surface world's last row the volume stays 0,
  // which mutes the loop without stopping it.
  if (player && player->world_id == world_main && player->position.y < (float)irlg_height) {
    volume = current_season == season_winter ? rain_fade_volume : rain_intensity;
    const int32_t column = environment_wrap_column(kvt_ftol(std::floor((double)player->position.x)));
    const int32_t above_surface = environment_surface_row(column, tile_layer_fore) - 1;
    const int32_t row = kvt_ftol(std::floor((double)player->position.y));
    // Each row below the one above the surface takes off 0.025. With the surface at row 100 and
    // the player at row 119, that is 20 rows and 0.5 less; 40 rows silence even full rain.
    if (row > above_surface) volume -= rain_volume_per_row * (float)(row - above_surface);
    if (volume < 0.0f) volume = 0.0f;
  }
  channel_set_volume(rain_channel, volume);
}

}  // namespace

int32_t environment_surface_row(int32_t column, int32_t layer) {
  if (!world_list || layer < 0 || layer >= num_tile_layers) return irlg_height;
  const int32_t x = environment_wrap_column(column);
  // The search starts at row 2, so tiles in rows 0 and 1 never count as surface. A column without
  // a tile gives irlg_height, as a missing world does.
  for (int32_t row = 2; row < irlg_height; row++)
    if (world_list[world_main].dungeon[row][x].tile[layer] != 0) return row;
  return irlg_height;
}

int32_t rain_timer_limit(int32_t mode) {
  switch (mode) {
    case rain_mode_waiting:
      return rain_max_delay;
    case rain_mode_raining:
      return rain_max_duration;
    default:
      return rain_ramp_steps;
  }
}

void rain_set_sound_and_clouds() {
  rain_intensity = 0.0f;
  rain_fade_volume = 0.0f;
  rain_channel = channel_loop(rain_sound_id, 0.01f);
  // Without a channel the weather cycle still runs and drops still fall; rain_update just leaves
  // out the volume.
  if (!KVT_ASSERT_TEXT(rain_channel != -1, "rain_channel != invalid_id")) return;
  for (int32_t i = 0; i < max_clouds; i++) rain_cloud_place(i);
}

void rain_make_drops(int32_t base) {
  picker_size = 0;
  bool blood = false;
  for (uint32_t c = 0; c < max_clients; c++) {
    if (client[c].player_id == invalid_id) continue;
    picker_add((int)c);
    unit *player = unit_from_id(client[c].player_id);
    if (!KVT_ASSERT_TEXT(player != nullptr, "player")) return;
    // One local player in the right quest state turns the drops to blood for whichever view is
    // chosen below, even another player's.
    if (!blood) blood = player_sees_blood_rain(player);
  }
  const int chosen = picker_choose();
  if (chosen < 0) return;
  const ibox view = dungeon_get_client_view_index((uint32_t)chosen);
  const int32_t count = base + KVT_RAND() % 2;
  // The span reaches six columns past each side of the view. A view from 100 to 140 gives width
  // 52, offsets 0..51 and columns 94..145. A width of zero must not reach the modulo.
  const int32_t width = view.lr.x - view.ul.x + 12;
  for (int32_t i = 0; i < count; i++) {
    const int32_t offset = width != 0 ? kvt_rand() % width : 0;
    const int32_t column = environment_wrap_column(view.ul.x + offset - 6);
    const int32_t surface = environment_surface_row(column, tile_layer_fore);
    // No drop falls where the top of the view is already at or below the row above the surface.
    // With the surface at 200, a top of 199 is skipped and 198 still gets rain.
    if (view.ul.y >= surface - 1) continue;
    const vector2d at{(float)column + 0.5f, (float)(view.ul.y < 3 ? 2 : view.ul.y)};
    if (blood)
      blood_drop(at);
    else
      rain_drop(&at);
  }
}

// Runs the cycle waiting, starting, raining, stopping and back to waiting. Each mode sets the
// timer of the next one as it ends, and the volume is set last, from the strength of this step.
void rain_update() {
  switch (rain_mode) {
    case rain_mode_waiting:
      // Zero means that no rain is planned. It must be caught before the decrement, or the timer
      // would go negative and never meet the zero test.
      if (rain_timer == 0) return;
      if (--rain_timer == 0) {
        rain_mode = rain_mode_starting;
        rain_timer = rain_ramp_steps;
        rain_set_sound_and_clouds();
      }
      break;
    case rain_mode_starting:
      if (--rain_timer == 0) {
        rain_mode = rain_mode_raining;
        rain_intensity = 1.0f;
        rain_timer = KVT_RAND() % 10800 + 3600;
      } else {
        // The strength rises as the timer falls: 450 steps left of 600 give 0.25. Stopping uses
        // the same fraction without the subtraction.
        rain_intensity = 1.0f - (float)rain_timer / (float)rain_ramp_steps;
        rain_make_drops(0);
      }
      break;
    case rain_mode_raining:
      rain_intensity = 1.0f;
      if (--rain_timer == 0) {
        rain_mode = rain_mode_stopping;
        rain_timer = rain_ramp_steps;
      } else {
        rain_make_drops(2);
      }
      break;
    case rain_mode_stopping:
      if (--rain_timer == 0) {
        rain_mode = rain_mode_waiting;
        channel_stop(rain_channel);
        rain_channel = -1;
        rain_timer = 0;
        // The strength keeps its last value of 1/600 here, so the mode and not the strength tells
        // whether it rains. The next start resets it to 0.
        return;
      }
      rain_intensity = (float)rain_timer / (float)rain_ramp_steps;
      rain_make_drops(0);
      break;
    default:
      return;
  }
  if (rain_channel == -1) return;
  set_rain_volume();
}
