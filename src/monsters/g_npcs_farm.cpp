// Farm animals and their produce: the chicken's eggs, the barn cow's milk and the beehive's honey
// pile up on the animal (at most three, shown by a marker above it) until the player collects
// them; the hublen grows mushrooms on the mounds beside him; the barn cow brings the runeword
// vendor to the barn. Markers are run-time particles, made again after a load.
#include "monsters/g_npcs_farm.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "generated/kvt_ids.h"
#include "items/g_items_create.h"
#include "items/g_items_world.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_step.h"
#include "monsters/npcs_local.h"
#include "player/g_player.h"
#include "player/g_player_inventory.h"
#include "player/g_player_recipes.h"
#include "player/g_player_survival.h"
#include "sound/ec_fmod.h"
#include "units/g_client.h"
#include "vfx/g_effects.h"
#include "vfx/g_particles.h"
#include "world/g_dungeon.h"

namespace {

// One hour is 30 minutes of 60 steps here, so the r2 % 30 minutes drawn in respawn_timer stay
// below one whole hour.
constexpr int32_t steps_per_hour = 1800;
constexpr int32_t steps_per_minute = 60;
constexpr float marker_size = 2.0f;
constexpr float marker_height_factor = -1.75f;
constexpr float marker_depth = -0.1f;
constexpr float mushroom_depth = -1.0f;
// Values of msogre_state: update_barn_cow spawns the vendor while the state is barn_called and
// moves it to barn_arrived once the spawn has worked.
constexpr int32_t barn_called = 1, barn_arrived = 2;

// One kind of produce: its item, its timer (base + (r1 % hours) hours + (r2 % 30) minutes), the
// first of its three marker textures, the collect sound and the survival flag that may double it.
struct produce_kind {
  int32_t item_class;
  int32_t timer_base, timer_hours;
  // The three textures of a kind follow one another, and a count of n shows first_texture + n - 1.
  // Eggs use 35 to 37, milk 32 to 34 and honey 38 to 40, so the ranges do not overlap.
  int32_t first_texture;
  uint32_t collect_sound;
  float collect_volume;
  int32_t bonus_page;
  uint32_t bonus_flag;
};
constexpr produce_kind eggs = {532, 21600, 6, 35, 49, 0.75f, 4, 0x2};
constexpr produce_kind milk = {664, 16200, 6, 32, 132, 1.0f, 4, 0x200};
constexpr produce_kind honey = {670, 28800, 4, 38, 49, 0.75f, 4, 0x40000};
constexpr int32_t mushroom_timer_base = 10800, mushroom_timer_hours = 6;

// Draws a new timer only when the old one has run out; a running timer is left alone, so arming an
// NPC twice does not delay its produce. For eggs, r1 = 8 and r2 = 45 give 21600 + 2 * 1800 + 15 *
// 60 = 26100 steps.
void respawn_timer(unit *npc, int32_t base, int32_t hours) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd || ncd->produce_timer >= 1) return;
  const int32_t r1 = KVT_RAND();
  const int32_t r2 = KVT_RAND();
  ncd->produce_timer = base + (r1 % hours) * steps_per_hour + (r2 % 30) * steps_per_minute;
}

// A produce count outside 0..3 (a damaged record) is reported and forgotten.
bool foods_in_range(npc_custom_data *ncd) {
  if (KVT_ASSERT_TEXT(ncd->num_foods >= 0 && ncd->num_foods <= max_npc_foods, "ncd->num_foods <= max_npc_foods"))
    return true;
  ncd->num_foods = 0;
  return false;
}

// The marker is attached to the NPC by its id, at an offset that scales with its height. A
// negative factor lifts it above the position, as y grows downwards.
void marker_create(unit *npc, npc_custom_data *ncd, float factor, int32_t texture) {
  ncd->particle_id = constant_particle_create(npc->id, vector2d{0.0f, factor * npc->height}, marker_size, texture);
  // The id is used as an index into constant_particles, so it must be checked against the array
  // size before the depth is set.
  if (ncd->particle_id < (uint32_t)max_constant_particles)
    particle_set_depth(constant_particles[ncd->particle_id].particle_id, marker_depth);
}

// A null result also serves as the test for classes that carry no produce. The hublen is one of
// them: his mushrooms grow on mounds and are not counted in num_foods.
const produce_kind *produce_of(int32_t npc_class) {
  switch (npc_class) {
    case npc_class_chicken:
      return &eggs;
    case npc_class_barn_cow:
      return &milk;
    case npc_class_beehive:
      return &honey;
    default:
      return nullptr;
  }
}

void respawn_produce_timer(unit *npc, const produce_kind &kind) {
  respawn_timer(npc, kind.timer_base, kind.timer_hours);
}

// Starts the produce timer anew through the class's own respawn function.
void respawn_class_timer(unit *npc) {
  switch (npc->unit_class) {
    case npc_class_chicken:
      respawn_chicken_egg_timer(npc);
      break;
    case npc_class_barn_cow:
      respawn_cow_milk_timer(npc);
      break;
    case npc_class_beehive:
      respawn_beehive_honey_timer(npc);
      break;
    default:
      break;
  }
}

// Returns null without a report when there is no client or player id, which leaves the reaction to
// the caller: collect reports it, while create_random_mushroom goes on with colour -1.
unit *current_player_quiet() {
  if (!game_globals.client || game_globals.client->player_id == invalid_id) return nullptr;
  return unit_from_id(game_globals.client->player_id);
}

// Pays out the waiting pieces, then ends the marker and clears the count. The produce timer is not
// touched, so the countdown to the next piece goes on across a collection.
void collect(unit *npc, const produce_kind &kind) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd || !foods_in_range(ncd)) return;
  if (ncd->num_foods == 0) {
    if (npc->unit_class == npc_class_barn_cow) npc_play_sound(npc, sound_cow_moo);
    return;
  }
  // Waiting produce must have its marker before it can be collected, which is why
  // npcs_update_food_particles has to run after a load.
  if (!KVT_ASSERT_TEXT(ncd->particle_id != invalid_id, "ncd->particle_id != invalid_id")) return;
  if (!KVT_ASSERT_TEXT(current_player_quiet(), "player")) return;
  int32_t pieces = ncd->num_foods;
  // With the bonus flag, each waiting piece has a 5 in 100 chance of one extra. The loop runs to
  // num_foods and not to pieces, so extras do not roll again: 3 pieces become at most 6.
  if (player_get_survival_flags(kind.bonus_page) & kind.bonus_flag)
    for (int32_t i = 0; i < ncd->num_foods; i++)
      if (KVT_RAND() % 100 < 5) pieces++;
  const int32_t rank = player_get_survival_rank();
  for (int32_t i = 0; i < pieces; i++) {
    const uint32_t id = item_new(npc->world_id, kind.item_class, 3, rank, 1, 0);
    if (id == invalid_id) continue;
    // A piece that does not fit or cannot be added is placed in the world at the animal, so a full
    // inventory does not lose it.
    if (player_has_inventory_space(kind.item_class, 1) && player_add_inventory_item(id, false, false)) continue;
    item_place_in_dungeon(id, &npc->position, false);
  }
  channel_play(kind.collect_sound, kind.collect_volume);
  constant_particle_end(ncd->particle_id);
  // The cleared handle makes npc_produce_step create a fresh marker for the next piece instead of
  // changing the texture of the ended one.
  ncd->particle_id = invalid_id;
  ncd->num_foods = 0;
}

// The first mushroom mound on the tiles one row above the hublen, two columns either side.
unit *find_mound(const unit *npc) {
  const int32_t x = (int32_t)std::floor(npc->position.x);
  const int32_t y = (int32_t)std::floor(npc->position.y) - 1;
  if (y < 0 || y >= irlg_height) return nullptr;
  // The hublen's own column is left out, and the left side is searched first, so a mound on the
  // left wins over one on the right.
  for (int32_t d : {-2, -1, 1, 2}) {
    if (!KVT_ASSERT_TEXT(npc->world_id < (uint32_t)num_worlds, "world_id < num_worlds")) continue;
    // Wraps the column around the world's edge: x = 0 with d = -2 gives irlg_width - 2. The second
    // modulo is needed because % keeps the sign of a negative number.
    const int32_t column = ((x + d) % irlg_width + irlg_width) % irlg_width;
    for (unit *u = dungeon_get_unit_list(npc->world_id, column, y); u; u = u->dungeon_next)
      if (u->unit_type == unit_type_object && u->unit_class == object_class_mound) return u;
  }
  return nullptr;
}

}  // namespace

void respawn_chicken_egg_timer(unit *npc) { respawn_produce_timer(npc, eggs); }
void respawn_cow_milk_timer(unit *npc) { respawn_produce_timer(npc, milk); }
void respawn_beehive_honey_timer(unit *npc) { respawn_produce_timer(npc, honey); }
void respawn_mushroom_timer(unit *npc) { respawn_timer(npc, mushroom_timer_base, mushroom_timer_hours); }

// The hublen is handled first because respawn_class_timer has no case for him. Classes without a
// timer pass through unchanged.
void npc_arm_produce_timer(unit *npc) {
  if (!npc_check(npc)) return;
  if (npc->unit_class == npc_class_hublen) {
    respawn_mushroom_timer(npc);
    return;
  }
  respawn_class_timer(npc);
}

// Counts the timer down and adds a piece on the first step that finds it at 0, so a timer of 1
// yields produce on the second call.
void npc_produce_step(unit *npc) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  const produce_kind *kind = ncd ? produce_of(npc->unit_class) : nullptr;
  if (!kind) return;
  if (ncd->produce_timer > 0) {
    ncd->produce_timer--;
    return;
  }
  // The result is not needed: a bad count has been reset to 0, and the step goes on to add the
  // first piece.
  foods_in_range(ncd);
  const int32_t before = ncd->num_foods;
  // A full animal stays at three without a sound or a marker change, but its timer still starts
  // anew below.
  if (++ncd->num_foods > max_npc_foods) {
    ncd->num_foods = max_npc_foods;
  } else {
    // The first piece creates the marker and later ones only change its texture. With before = 1
    // the count is now 2, and eggs show 35 + 1 = 36.
    if (ncd->particle_id == invalid_id)
      marker_create(npc, ncd, marker_height_factor, kind->first_texture);
    else
      constant_particle_set_texture_id(ncd->particle_id, kind->first_texture + before);
    channel_play_at_position(sound_produce_ready, (int32_t)npc->world_id, npc->position.x, npc->position.y);
  }
  respawn_class_timer(npc);
}

void interact_chicken(unit *npc) { collect(npc, eggs); }
void interact_barn_cow(unit *npc) { collect(npc, milk); }
void interact_beehive(unit *npc) { collect(npc, honey); }

void update_barn_cow(unit *npc, const vector2d *p) {
  if (!npc_check(npc)) return;
  update_npc_sound(npc);
  if (!KVT_ASSERT_TEXT(current_player_quiet(), "player")) return;
  if (msogre_state() == barn_called) {
    float x = npc->position.x + 4.0f;
    if (x > (float)irlg_width) x -= (float)irlg_width;
    const vector2d at{x, npc->position.y};
    // The state moves on only after a successful spawn. While the NPC list is full, the state
    // stays at barn_called and the next step tries again.
    if (npc_spawn(world_main, &at, npc_class_runeword_vendor) != invalid_id) msogre_set_state(barn_arrived);
  }
  face_player(npc, p);
  npc_produce_step(npc);
}

void update_hublen(unit *npc, const vector2d *p) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd) return;
  if (ncd->produce_timer >= 1) {
    ncd->produce_timer--;
    // The mound is looked for only on the step that brings the timer to 0, once per countdown.
    // Without a mound nothing grows, and the timer is armed again below all the same.
    if (ncd->produce_timer == 0) {
      unit *mound = find_mound(npc);
      if (mound) create_random_mushroom(mound);
    }
  }
  if (ncd->produce_timer == 0) respawn_mushroom_timer(npc);
  update_npc_sound(npc);
  face_player(npc, p);
}

void create_random_mushroom(unit *mound) {
  if (!KVT_ASSERT_TEXT(mound, "mound")) return;
  picker_size = 0;
  // Repeated entries are weights: 7 and 6 each have 2 chances in 5, and 4 has 1 in 5. With the
  // survival flag there are seven entries, and 11 and 9 get 1 in 7 each.
  for (int32_t kind : {7, 7, 6, 6, 4}) picker_add(kind);
  if (player_get_survival_flags(1) & 0x01000000u) {
    picker_add(11);
    picker_add(9);
  }
  const int32_t kind = picker_entries[KVT_RAND() % picker_size];
  unit *player = current_player_quiet();
  const int32_t colour = player ? player_get_mushroom_color(player, kind) : -1;
  // Kinds 4, 6 and 7 subtract 106, kinds 9 and 11 subtract 591. Without a player, colour -1 gives
  // a negative class, and the check below stops.
  const int32_t object_class = colour - (kind >= 8 ? 591 : 106);
  if (!KVT_ASSERT_TEXT(object_class >= 0, "mushroom_object >= 0")) return;
  unit *mushroom = object_new(object_class, mound->world_id);
  if (!KVT_ASSERT_TEXT(mushroom, "mushroom")) return;
  mushroom->position = mound->position;
  object_place_in_world(mushroom);
  ocd *d = object_ocd(mushroom);
  if (d) {
    d->depth_offset = mushroom_depth;
    d->object_flags |= mound_108;
  }
  // The mound goes last: its world and position are read above, and each early return leaves it
  // standing.
  object_delete(mound);
}

// Does nothing when no produce waits or a marker exists, so repeated calls do not stack markers.
// Two eggs give texture 35 + 2 - 1 = 36, the same as npc_produce_step shows.
void npc_update_food_particle(unit *npc, float factor, int32_t first_texture) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd || ncd->num_foods <= 0 || ncd->particle_id != invalid_id) return;
  if (!foods_in_range(ncd)) return;
  marker_create(npc, ncd, factor, first_texture + ncd->num_foods - 1);
}

void npcs_update_food_particles() {
  for (unit *npc = npc_list; npc; npc = npc->type_next) {
    const produce_kind *kind = produce_of(npc->unit_class);
    if (kind) npc_update_food_particle(npc, marker_height_factor, kind->first_texture);
  }
}
