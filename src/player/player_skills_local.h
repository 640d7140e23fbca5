// Shared pieces of the player's fire, lightning, close-area and summoning skills: the common
// ending shake, the player's centre, the first ancient of a class on the bar and the disc walk.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/ec_matrix.h"
#include "units/g_units.h"

struct pcd_data;

// Rows of the main world a skill may touch.
constexpr int32_t skill_last_row = 1951;
constexpr uint32_t skill_unit_no_push = 0x100000u;  // monsters the skills leave unmoved
constexpr uint32_t skill_unit_team_bad = 0x2u;

// The common ending shake (0.25 for 30 frames) when shakes are on and the player is in the
// current client's player's world.
void skill_screen_shake(const unit *player);
// The point half the player's height above its feet.
inline vector2d skill_player_centre(const unit *player) {
  return vector2d{player->position.x, player->position.y - player->height * 0.5f};
}
// The first item of the class on the player's ancient bar; null without one.
unit *skill_first_bar_ancient(const pcd_data *pcd, int32_t item_class);

// Calls visit (column, row) for every tile of the disc of radius r around the feet: squared offset
// strictly below r * r, columns wrapped at 512, rows outside the world skipped; rows from top to
// bottom and columns left to right.
template <typename Visit>
void skill_for_disc_tiles(const unit *player, int32_t r, Visit visit) {
  const int32_t cx = (int32_t)std::floor(player->position.x);
  const int32_t cy = (int32_t)std::floor(player->position.y);
  for (int32_t dy = -r; dy <= r; dy++) {
    const int32_t row = cy + dy;
    if (row < 0 || row > skill_last_row) continue;
    for (int32_t dx = -r; dx <= r; dx++)
      if (dx * dx + dy * dy < r * r) visit((cx + dx) & 511, row);
  }
}
