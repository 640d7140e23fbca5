// Visual effects folder: random-draw helpers and the named draw sites shared by its modules.
//
// Every draw of the effects is tagged with its source file and a named site (not the source
// line), so a draw trace of an effect stays the same when the code around it is edited.
// Use: float u = VFX_UNIT(vfx_site_dust);  int p = VFX_PERCENT(vfx_site_dust);
#pragma once
#include "core/ec_random.h"

enum vfx_rand_site : int {
  vfx_site_lightning = 1,
  vfx_site_hit_wall_dust = 10,
  vfx_site_bullet_explode = 11,
  vfx_site_dust = 12,
  vfx_site_splash = 13,
  vfx_site_teleport_smoke = 14,
  vfx_site_block_explode = 15,
  vfx_site_no_block = 16,
  vfx_site_rain_drop = 17,
  vfx_site_gore = 18,
  vfx_site_gore_heal = 19,
  vfx_site_fire = 20,
  vfx_site_smoke = 21,
  vfx_site_fire_in_radius = 22,
  vfx_site_explosion = 23,
  vfx_site_rain_motion = 24,
  vfx_site_fire_smoke_update = 25,
  vfx_site_firework_spark = 26,
  vfx_site_spiral = 27,
  vfx_site_item_aura = 30,
  vfx_site_damage_number = 31,
  vfx_site_cursor_number = 32,
  vfx_site_screen_shake = 33,
  vfx_site_emitter = 1000,  // + the emitter type
};

#define VFX_DRAW(site) KVT_rand_at(KVT_SOURCE_FILE_NAME, (site))
// A unit draw: (d mod 10000) / 10000 in single precision, 0 <= u < 1.
#define VFX_UNIT(site) ((float)(VFX_DRAW(site) % 10000) / 10000.0f)
// A percent draw: d mod 100.
#define VFX_PERCENT(site) (VFX_DRAW(site) % 100)
// An untraced unit draw (same generator, no trace tag).
#define VFX_UNIT_UNTRACED() ((float)(kvt_rand() % 10000) / 10000.0f)

constexpr float vfx_two_pi = 6.283185f;

#include <cstdint>

#include "core/ec_matrix.h"

// The general spawn with a textured render particle of the frame in color_start, sized to
// size_start; index of the new effect particle or invalid_id.
uint32_t effect_spawn_textured(uint32_t flags, uint32_t world_id, vector2d position, vector2d direction, float speed,
                               int32_t life, float size_start, float size_end, uint32_t color_start, uint32_t color_end,
                               int32_t texture);
