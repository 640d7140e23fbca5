// Town NPCs' step: animation, the stock refresh requests, facing the player, the firefly's drift,
// the watcher's head and blink, the banker's vault, the seasonal quest markers and sounds.
#include "monsters/g_npcs_step.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_trig.h"
#include "game/g_mod_hooks.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_farm.h"
#include "monsters/npcs_local.h"
#include "player/g_player.h"
#include "player/g_player_clock.h"
#include "port/mod_season.h"
#include "sound/ec_fmod.h"
#include "units/g_client.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "world/g_dungeon.h"

namespace {

constexpr anim_data anim_watcher_blink = {0, 4, 10, {6, 7, 6, 5}, {}};
constexpr int32_t watcher_body_frame = 5;
constexpr int32_t quest_harvest_turkey = 36;
constexpr int32_t quest_jack_o_lantern = 53;
constexpr int32_t marker_texture = 24;
constexpr float marker_depth = -0.1f;

// The direction rule: kept near unit length, else divided by its length, (0, 0) when tiny.
float normalise(vector2d *v) {
  // s is the squared length. A vector of (3, 4) has s = 25 and l = 5, becomes (0.6, 0.8) and
  // returns 5: the caller gets the length from before the division.
  const float s = v->x * v->x + v->y * v->y;
  if (s >= 0.9999f && s <= 1.0001f) return std::sqrt(s);
  const float l = std::sqrt(s);
  if (l <= 0.0001f) {
    *v = {0.0f, 0.0f};
    return 0.0f;
  }
  v->x /= l;
  v->y /= l;
  return l;
}

// facing.x serves as the distance covered per step, for both axes; unwrapped_position carries the
// displacement, not a place, into dungeon_move_unit.
void firefly_move(unit *npc, const npc_custom_data *ncd) {
  npc->unwrapped_position = vector2d{ncd->move_direction.x * npc->facing.x, ncd->move_direction.y * npc->facing.x};
  dungeon_move_unit(npc);
}

void update_firefly(unit *npc, npc_custom_data *ncd) {
  // The distance left is spent first; at zero or below, this step already chooses a new target
  // instead of finishing the old leg.
  ncd->move_remaining -= npc->facing.x;
  if (ncd->move_remaining > 0.0f) {
    firefly_move(npc, ncd);
    return;
  }
  // A radius from 0 to just under 0.45 and an angle over a full turn in radians put the target in
  // a disc round home, so the drift does not wander off.
  const float r = (float)(KVT_RAND() % 10000) / 10000.0f * 0.45f;
  const float a = (float)(KVT_RAND() % 10000) / 10000.0f * 6.283185f;
  const vector2d target{ncd->home.x + kvt_sinf(a) * r, ncd->home.y + kvt_cosf(a) * r};
  // The target must lie in the firefly's own whole-number cell on both axes. A refusal leaves
  // move_remaining at or below zero, so the next step draws another target.
  if (!KVT_ASSERT_TEXT(std::floor(target.x) == std::floor(npc->position.x), "ex == px")) return;
  if (!KVT_ASSERT_TEXT(std::floor(target.y) == std::floor(npc->position.y), "ey == py")) return;
  ncd->move_direction = vector2d{target.x - npc->position.x, target.y - npc->position.y};
  // This step's own move is taken off at once: a target 0.30 away with facing.x at 0.01 leaves
  // 0.29.
  ncd->move_remaining = normalise(&ncd->move_direction) - npc->facing.x;
  firefly_move(npc, ncd);
}

void update_watcher(unit *npc, npc_custom_data *ncd, const vector2d &p) {
  ncd->head_direction = vector2d{p.x - npc->position.x, (p.y - 1.0f) - (npc->position.y - 0.5f)};
  normalise(&ncd->head_direction);
  // A blink starts only from the default animation, so a running one is not restarted. The chance
  // is 10 in 5000, or 1 in 500 steps.
  if (npc->anim != npc->default_anim) return;
  if (KVT_RAND() % 5000 <= 9) unit_set_animation(npc, &anim_watcher_blink);
}

void update_banker(unit *npc, npc_custom_data *ncd) {
  if (!(ncd->npc_flags & npc_flag_spawn_vault)) return;
  for (unit *u = npc_list; u; u = u->type_next)
    if (u->unit_class == npc_class_vault) {
      ncd->npc_flags &= ~npc_flag_spawn_vault;
      return;
    }
  // The vault's place is 2 further along x, wrapped at 512: a banker at 511 gives 513, which
  // becomes 1.
  float x = npc->position.x + 2.0f;
  if (x > 512.0f) x -= 512.0f;
  const vector2d at{x, npc->position.y};
  // The flag is cleared only on success, so a failed spawn is tried again at the next step.
  if (npc_spawn(world_main, &at, npc_class_vault) != invalid_id) ncd->npc_flags &= ~npc_flag_spawn_vault;
}

unit *current_player() {
  if (!game_globals.client || game_globals.client->player_id == invalid_id) return nullptr;
  return unit_from_id(game_globals.client->player_id);
}

void update_quest_marker(unit *npc, npc_custom_data *ncd, uint32_t quest) {
  unit *player = current_player();
  if (!KVT_ASSERT_TEXT(player, "player")) return;
  // particle_id records whether the marker exists: it is created while the quest state is at most
  // 1 and ended once the state passes 1. npc_load empties the field, so a loaded NPC makes its
  // marker anew.
  if (player_get_quest_state(player, quest) <= 1) {
    if (ncd->particle_id != invalid_id) return;
    ncd->particle_id = constant_particle_create(npc->id, vector2d{0.0f, -2.0f * npc->height}, 2.0f, marker_texture);
    // The depth belongs to the marker's render particle, not to the constant particle's slot.
    if (ncd->particle_id < (uint32_t)max_constant_particles)
      particle_set_depth(constant_particles[ncd->particle_id].particle_id, marker_depth);
  } else if (ncd->particle_id != invalid_id) {
    constant_particle_end(ncd->particle_id);
    ncd->particle_id = invalid_id;
  }
}

void step_by_class(unit *npc, npc_custom_data *ncd, const vector2d &p) {
  switch (npc->unit_class) {
    case npc_class_firefly:
      update_firefly(npc, ncd);
      break;
    case npc_class_watcher:
      update_watcher(npc, ncd, p);
      break;
    case npc_class_banker:
      face_player(npc, &p);
      update_banker(npc, ncd);
      break;
    case npc_class_wizard_vendor:
      npc->forces.x = 1.0f;
      break;
    case npc_class_cow:
      update_npc_sound(npc);
      break;
    case npc_class_harvest_turkey:
      face_player(npc, &p);
      update_quest_marker(npc, ncd, quest_harvest_turkey);
      break;
    case npc_class_gnome:
      update_npc_sound(npc);
      face_player(npc, &p);
      break;
    case npc_class_chicken:
      face_player(npc, &p);
      npc_produce_step(npc);
      break;
    case npc_class_hublen:
      update_hublen(npc, &p);
      break;
    case npc_class_barn_cow:
      update_barn_cow(npc, &p);
      break;
    case npc_class_beehive:
      npc->forces = vector2d{1.0f, 0.0f};
      npc_produce_step(npc);
      break;
    case npc_class_jack_o_lantern:
      update_quest_marker(npc, ncd, quest_jack_o_lantern);
      break;
    case npc_class_general_vendor:
    case npc_class_hat_vendor:
    case npc_class_pet_vendor:
    case npc_class_collector:
    case npc_class_holiday_vendor:
    case npc_class_runeword_vendor:
    case npc_class_emblem_vendor:
    case npc_class_badlands_vendor:
    case npc_class_mayor:
      face_player(npc, &p);
      break;
    default:
      break;
  }
}

}  // namespace

void face_player(unit *npc, const vector2d *p) {
  if (!npc_check(npc) || !KVT_ASSERT_TEXT(p, "position")) return;
  // n is the NPC's x brought to the player's side of the world's wrap. With the NPC at 510 and the
  // player at 2 in a width of 512, n is -2, the difference is -4 and the NPC turns to 1.
  const float n = dungeon_wrap_toward(npc->position.x, p->x);
  npc->forces.x = n - p->x >= 0.0f ? -1.0f : 1.0f;
}

void npc_play_sound(unit *npc, uint32_t sound_id) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  // -1 means no sound. A stored channel blocks new sounds until update_npc_sound finds it stopped,
  // so a class that plays sounds needs that call in its step.
  if (!ncd || ncd->sound_channel != -1) return;
  ncd->sound_channel = channel_play(sound_id, 1.0f);
}

void update_npc_sound(unit *npc) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd || ncd->sound_channel == -1) return;
  if (!channel_is_playing(ncd->sound_channel)) ncd->sound_channel = -1;
}

void process_npcs() {
  KVT_mod_season_outfits();
  KVT_mod_coop_spawn();
  KVT_mod_season_buildings();
  npcs_refresh_stock_daily();
  vector2d p{0.0f, 0.0f};
  player_get_position(&p);
  for (unit *npc = npc_list; npc; npc = npc->type_next) {
    npc_custom_data *ncd = reinterpret_cast<npc_custom_data *>(npc->custom_data);
    if (ncd->npc_flags & npc_flag_animate) unit_animate(npc);
    // The load upgrades only set this flag; the stock itself is made here, for every client with a
    // player, and the request is then dropped so that it runs once.
    if (ncd->npc_flags & npc_flag_refresh_stock) {
      npc_refresh_stock_every_client(npc);
      ncd->npc_flags &= ~npc_flag_refresh_stock;
    }
    step_by_class(npc, ncd, p);
  }
}
