// The start of a familiar's elemental area effect: the effect's length, element and rank, its
// emitter and the shake that announces it. The familiar's step then pulses the effect.
#include "monsters/g_monsters_familiar.h"

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/ec_random.h"
#include "monsters/monsters_local.h"
#include "player/g_player.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"

namespace {
constexpr int32_t effect_steps = 180;
constexpr int32_t effect_emitter = 43;
constexpr int32_t fixed_type_option = 3;  // option byte that fixes the element
constexpr int32_t rank_source = 5;        // source byte that holds the rank
}  // namespace

void monster_familiar_start_aoe(uint32_t familiar_id, const uint8_t *source, const uint8_t *options) {
  unit *f = nullptr;
  monster_custom_data *mcd = monster_id_get_custom_data(familiar_id, &f);
  if (!KVT_ASSERT_TEXT(mcd, "familiar") || !KVT_ASSERT_TEXT(source && options, "tree")) return;
  if (mcd->boss_ints[0] > 0) return;
  mcd->boss_ints[0] = effect_steps;
  int32_t type = 2;
  if (options[fixed_type_option] == 0) {
    const int32_t r = KVT_RAND() % 90;
    type = r < 30 ? 3 : (r <= 60 ? 2 : 4);
  }
  mcd->boss_ints[1] = type;
  mcd->boss_ints[2] = source[rank_source];
  const uint32_t e = emitter_create(f->id, effect_emitter, vector2d{0.0f, -0.5f * f->height}, effect_steps);
  emitter_set_param(e, (uint32_t)type);
  if (config.screen_shake && f->world_id == player_get_world_id()) screen_shake(0.25f, 30, 1.0f / 120.0f);
}
