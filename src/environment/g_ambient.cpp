// Pets: spawning, texture slots, the follow logic of walking and flying pets, loading and drawing.
#include "environment/g_ambient.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_splash.h"
#include "core/ec_trig.h"
#include "core/kvt_image.h"
#include "environment/environment_defs.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "player/g_player.h"
#include "player/g_player_move.h"
#include "units/g_client.h"
#include "units/g_collision.h"
#include "units/g_game_globals.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_query.h"

// Keeps pets on one linked list per client and steers them after that client's player.
// ambient_init_common gives a pet a texture slot and links it; ambient_do_delete and ambients_free
// undo both. On each pass ambients_process warps a pet that is too far away, or else moves it:
// walkers read the tiles ahead, pick a walk_decision and take one collided step, while flyers
// steer directly. Deletion has two stages, a flag first and the unlinking and freeing later in
// ambient_delete_flagged. Drawing finds the model through the pet's slot, so a listed pet must own
// one.
KVT_STATE unit *ambient_pet_list[4];
// Id of the pet that owns each slot; invalid_id marks a free one.
KVT_STATE uint32_t pet_texture_slot[ambient_texture_slots];
// Type whose sheet the slot was last set to. It outlives the pet, so a later pet of the same type
// needs no reload.
KVT_STATE int32_t ambient_slot_type[ambient_texture_slots];

namespace {

constexpr float two_pi = 6.283185f;
constexpr uint32_t in_air = unit_flag_airborne;
constexpr int32_t window_rows = 10, window_cols = 7;
constexpr uint8_t cell_solid = 0x01, cell_lava = 0x04, cell_platform = 0x80;

// Numbers the frames consecutively: make_anim(12, 5, 8) gives frames 8 to 19. A count larger than
// the frame array fails at compile time in the constants below.
constexpr anim_data make_anim(int32_t frames, int32_t rate, int32_t first) {
  anim_data a{anim_flag_loop, frames, rate, {}, {0.0f, 0.0f}};
  for (int32_t i = 0; i < frames; i++) a.frame[i] = first + i;
  return a;
}
constexpr anim_data anim_idle = make_anim(6, 10, 0);
constexpr anim_data anim_fly = make_anim(8, 5, 0);
constexpr anim_data anim_rise = make_anim(1, 100, 6);
constexpr anim_data anim_fall = make_anim(1, 100, 7);
constexpr anim_data anim_walk = make_anim(12, 5, 8);
constexpr anim_data anim_walk_7 = make_anim(7, 5, 8);
constexpr anim_data anim_walk_9 = make_anim(9, 5, 8);
constexpr anim_data anim_walk_8 = make_anim(8, 5, 8);

// All walk cycles start at frame 8; the classes named here loop over fewer than 12 frames.
const anim_data *walk_anim(int32_t type) {
  if (type == 9 || type == 12) return &anim_walk_7;
  if (type == 14 || type == 15) return &anim_walk_9;
  if (type == 18) return &anim_walk_8;
  return &anim_walk;
}

// A missing table or a class outside it counts as walking.
bool is_flying(const unit *pet) {
  return ambient_definitions && pet->unit_class >= 0 && pet->unit_class < num_ambient_definitions &&
         ambient_definitions[pet->unit_class].is_flying;
}

// Also finds a free slot when given invalid_id; -1 means no match.
int32_t slot_of(uint32_t pet_id) {
  for (int32_t s = 0; s < ambient_texture_slots; s++)
    if (pet_texture_slot[s] == pet_id) return s;
  return -1;
}

// Tiles around a walker as seen in its direction of travel. Column 0 is the pet's own and higher
// columns lie ahead; row 5 is the pet's own row and row 6 the ground under it.
struct surroundings {
  uint8_t cell[window_rows][window_cols];
  bool body_free;
};

// Multiplying the column by the direction lets one set of rules serve both sides. For a pet at
// (100.4, 50.2) with forces.x = -1, cell[6][2] is the tile (98, 51).
void get_surroundings(const unit *pet, surroundings *s) {
  const int32_t x = (int32_t)floorf(pet->position.x), y = (int32_t)floorf(pet->position.y);
  const int32_t d = (int32_t)floorf(pet->forces.x);
  const uint32_t w = pet->world_id;
  for (int32_t r = 0; r < window_rows; r++)
    for (int32_t k = 0; k < window_cols; k++) {
      const int32_t tx = x + k * d, ty = y - 5 + r;
      uint8_t c = 0;
      if (dungeon_location_is_solid(w, tx, ty)) c |= cell_solid;
      if (dungeon_location_has_platform(w, tx, ty)) c |= cell_platform;
      if (dungeon_location_is_lava(w, tx, ty)) c |= cell_lava;
      s->cell[r][k] = c;
    }
  // Tells whether the five rows from y - 4 to y hold no solid tile across the pet's width. Other
  // worlds and rows below 1951 give false, which rules out the jumps and hops that ask for it.
  s->body_free = w <= 2 && y <= 1951;
  const int32_t x0 = (int32_t)floorf(pet->position.x - pet->width / 2),
                x1 = (int32_t)floorf(pet->position.x + pet->width / 2);
  for (int32_t ty = y - 4; s->body_free && ty <= y; ty++)
    for (int32_t tx = x0; tx <= x1; tx++)
      if (dungeon_location_is_solid(w, tx, ty)) s->body_free = false;
}

// Rows outside the window count as open here, but as no footing in standable. A platform is open
// too, since a pet can pass through it. The column is not checked and must be 0 to 6.
bool open_cell(const surroundings &s, int32_t r, int32_t k) {
  return r < 0 || r >= window_rows || !(s.cell[r][k] & (cell_solid | cell_lava));
}
bool standable(const surroundings &s, int32_t r, int32_t k) {
  if (r < 0 || r >= window_rows) return false;
  const uint8_t c = s.cell[r][k];
  return !(c & cell_lava) && (c & (cell_solid | cell_platform));
}
// Footing at row r with three open cells above it. stand(s, 6, 1) is level ground one column
// ahead, with rows 3 to 5 free.
bool stand(const surroundings &s, int32_t r, int32_t k) {
  return standable(s, r, k) && open_cell(s, r - 1, k) && open_cell(s, r - 2, k) && open_cell(s, r - 3, k);
}
// Rows 3 to 5 are the pet's own row and the two above, so this tests for a wall at body height.
bool clear(const surroundings &s, int32_t k) { return open_cell(s, 3, k) && open_cell(s, 4, k) && open_cell(s, 5, k); }

enum class walk_decision { walk, jump, drop, stop, hop };

// Translates the codes of ambient_platforms_or_idle: 2 is jump, 1 is drop and 0 is stop.
walk_decision ask(unit *pet) {
  const int32_t a = ambient_platforms_or_idle(pet);
  return a == 2 ? walk_decision::jump : (a == 1 ? walk_decision::drop : walk_decision::stop);
}

// Scans ten rows down from the pet's leading edge. Solid ground below the pet's row means the fall
// is acceptable; lava met first, a solid tile in the pet's own row or no ground at all means stop.
// Platforms are not counted as ground.
walk_decision probe_column(const unit *pet) {
  const int32_t x = (int32_t)floorf(pet->position.x + pet->width / 2 * pet->forces.x);
  const int32_t y = (int32_t)floorf(pet->position.y);
  for (int32_t i = 0; i < 10; i++) {
    if (dungeon_location_is_lava(pet->world_id, x, y + i)) return walk_decision::stop;
    if (dungeon_location_is_solid(pet->world_id, x, y + i)) return i > 0 ? walk_decision::walk : walk_decision::stop;
  }
  return walk_decision::stop;
}

// Handles ground that breaks off ahead. A landing place two to four columns away, from one row
// above level to one below, is worth a jump; otherwise the pet walks off the edge if there is
// ground below, and as a last resort looks for a platform toward the player.
walk_decision decide_gap(unit *pet, const surroundings &s) {
  for (int32_t k = 2; k <= 4; k++)
    if ((stand(s, 5, k) || stand(s, 6, k) || stand(s, 7, k)) && s.body_free) return walk_decision::jump;
  if (stand(s, 9, 0) || stand(s, 9, 1)) return walk_decision::walk;
  return probe_column(pet) == walk_decision::walk ? walk_decision::walk : ask(pet);
}

// The first matching case wins, so the order matters: level ground, a step down, a single step up,
// ground beyond a one-column break, a higher ledge, a wall, and last a gap.
walk_decision decide(unit *pet, const surroundings &s) {
  // Even on level ground a platform route toward a player above or below takes priority. A stop
  // answer here just means that no such route applies, so the pet walks on.
  if (stand(s, 6, 1)) {
    const walk_decision a = ask(pet);
    return a == walk_decision::stop ? walk_decision::walk : a;
  }
  // Rows 7 and 8 are one and two rows below level.
  if (stand(s, 7, 0) || stand(s, 8, 0) || stand(s, 7, 1) || stand(s, 8, 1)) {
    if (clear(s, 1)) return walk_decision::walk;
    if (s.body_free && (stand(s, 5, 1) || stand(s, 4, 1) || stand(s, 3, 1))) return walk_decision::jump;
    return walk_decision::stop;
  }
  // Row 5 is one row above level, so the weaker hop is enough.
  if (s.body_free && stand(s, 5, 1)) return walk_decision::hop;
  if (stand(s, 6, 2)) {
    if (clear(s, 1)) return walk_decision::walk;
    if (stand(s, 4, 1) || stand(s, 3, 1)) return walk_decision::jump;
    return ask(pet);
  }
  // Rows 4 and 3 are ledges two and three rows above level, which need the full jump.
  if (s.body_free && (stand(s, 4, 1) || stand(s, 3, 1))) return walk_decision::jump;
  if (!clear(s, 1)) return ask(pet);
  return decide_gap(pet, s);
}

// Takes one collided step. facing.x is the speed, forces.x its sign and facing.y the vertical
// speed kept for the next step; unwrapped_position carries the displacement, not a place.
void move_pet(unit *pet, float vy, bool dropping) {
  pet->facing.y = vy;
  pet->unwrapped_position = vector2d{pet->facing.x * pet->forces.x, vy};
  if (pet->unwrapped_position.x != 0.0f) unit_set_animation(pet, walk_anim(pet->unit_class));
  collision_result cr{};
  dungeon_box_collide_unit(pet, &cr, dropping ? collide_drop_through_platforms : 0);
  // Tested after the collision call, so the pose follows the state that call leaves. Positive
  // vertical speed is downward.
  if (pet->flags & in_air) unit_set_animation(pet, pet->facing.y > 0.0f ? &anim_fall : &anim_rise);
}

// Aims 1.5 tiles behind the player: at x = 100 with forces.x = 1 the target is 98.5. With
// tile_test that spot must be empty with a foreground tile beneath it, or the player's own x is
// used, so a walker is not led over an edge.
float target_x(const unit *pet, const unit *player, bool tile_test) {
  float tx = player->position.x - 1.5f * player->forces.x;
  if (tile_test) {
    const int32_t fx = (int32_t)floorf(tx), fy = (int32_t)floorf(player->position.y);
    const bool empty = dungeon_get_foreground_tile(player->world_id, fx, fy) == 0;
    const bool floor = dungeon_get_foreground_tile(player->world_id, fx, fy + 1) != 0;
    if (!(empty && floor)) tx = player->position.x;
  }
  // Expressed relative to the pet because the world wraps horizontally; a plain difference could
  // point the long way round.
  return dungeon_wrap_toward(tx, pet->position.x);
}

void fly_move(unit *pet, float dx, float dy) {
  pet->unwrapped_position = vector2d{dx, dy};
  collision_result cr{};
  dungeon_box_collide_flying_unit(pet, &cr, 0);
}

// The slot is looked up by the pet's id, so it must be released before unit_free. The caller takes
// care of the list links.
void free_pet(unit *pet) {
  const int32_t slot = slot_of(pet->id);
  if (KVT_ASSERT(slot >= 0)) pet_texture_slot[slot] = invalid_id;
  dungeon_remove_unit(pet);
  unit_free(pet);
}

}  // namespace

void ambient_image_init() {
  for (unit *&head : ambient_pet_list) head = nullptr;
  for (int32_t s = 0; s < ambient_texture_slots; s++) {
    // Type 0 is valid, so -1 stands for no sheet.
    pet_texture_slot[s] = invalid_id;
    ambient_slot_type[s] = -1;
  }
}

ambient_custom_data *ambient_cd(unit *pet) {
  if (!KVT_ASSERT(pet && pet->unit_type == unit_type_ambient)) return nullptr;
  return reinterpret_cast<ambient_custom_data *>(pet->custom_data);
}

// Leaves an empty string when the type has no row, which update_ambient_texture tests before
// loading.
void create_ambient_filename(char *out, size_t size, int32_t type) {
  if (!KVT_ASSERT(out && size > 0)) return;
  out[0] = 0;
  if (!KVT_ASSERT(ambient_definitions && type >= 0 && type < num_ambient_types && type < num_ambient_definitions))
    return;
  const ambient_definition_data &row = ambient_definitions[type];
  // The length limit allows for a name that fills its field without a terminating zero.
  snprintf(out, size, "units\\pets\\%.*s.rz6", (int)strnlen(row.sprite_filename, sizeof row.sprite_filename),
           row.sprite_filename);
}

void update_ambient_texture(int32_t slot, int32_t type) {
  if (!KVT_ASSERT(slot >= 0 && slot < ambient_texture_slots) || ambient_slot_type[slot] == type) return;
  char file[160];
  create_ambient_filename(file, sizeof file, type);
  if (file[0] && pet_gfx[slot].texture_id != invalid_id) vro_texture_update_rz6file(pet_gfx[slot].texture_id, file);
  ambient_slot_type[slot] = type;
}

// Returns the new pet's id, or invalid_id on failure. The type must be 0 to 25 and the owner must
// belong to one of the four clients.
uint32_t ambient_spawn(uint32_t world_id, uint32_t owner_id, const vector2d *position, int32_t type) {
  if (!KVT_ASSERT(type >= 0 && type < num_ambient_types) || !KVT_ASSERT(owner_id != invalid_id) ||
      !KVT_ASSERT(position))
    return invalid_id;
  const uint32_t c = player_id_get_client_id(owner_id);
  if (!KVT_ASSERT(c < 4)) return invalid_id;
  // The old pet is merely flagged and holds its slot until ambient_delete_flagged runs, so the
  // replacement needs another free slot.
  if (ambient_pet_list[c]) ambient_delete(ambient_pet_list[c]->id);
  unit *pet = unit_new(unit_type_ambient, type, world_id);
  if (!KVT_ASSERT(pet)) return invalid_id;
  pet->flags = 0;
  pet->position = *position;
  // y grows downward, so this starts a flyer 2.5 tiles higher.
  if (is_flying(pet)) pet->position.y -= 2.5f;
  pet->forces = vector2d{KVT_RAND() % 100 < 50 ? 1.0f : -1.0f, 0.0f};
  pet->facing.x = 0.0f;
  if (!ambient_init_common(pet)) {
    // Without a texture slot the pet is never listed: it goes at once rather than linger unfreed.
    unit_free(pet);
    return invalid_id;
  }
  pet->data_version = 1;
  return pet->id;
}

// Shared by spawning and loading; id, class and position must be set beforehand. Both failure
// returns come before any slot or list is touched, so the caller has nothing to undo here.
bool ambient_init_common(unit *pet) {
  ambient_custom_data *cd = ambient_cd(pet);
  if (!cd) return false;
  const int32_t slot = slot_of(invalid_id);
  if (!KVT_ASSERT_TEXT(slot >= 0, "texture_slot < ambient_texture_slots")) return false;
  pet_texture_slot[slot] = pet->id;
  update_ambient_texture(slot, pet->unit_class);
  pet->collision_shape = unit_collision_shape_rectangle;
  pet->width = 1.1f;
  pet->height = 1.5f;
  unit_set_collision_box(pet);
  if (is_flying(pet)) {
    pet->default_anim = &anim_fly;
    unit_set_animation(pet, &anim_fly);
    // A random start phase keeps several flyers from bobbing in step.
    cd->bob_phase = (float)(KVT_RAND() % 10000) / 10000.0f * two_pi;
    cd->bob_offset = kvt_sinf(cd->bob_phase) * 0.2f;
    pet->flags |= in_air;
  } else {
    pet->default_anim = &anim_idle;
    unit_set_animation(pet, &anim_idle);
  }
  dungeon_place_unit(pet);
  cd->reserved_0 = 0;
  for (uint32_t &w : cd->reserved_12) w = 0;
  for (uint32_t &w : cd->reserved_44) w = invalid_id;
  // The list is chosen by the current client, not by an owner argument, so the owner's client must
  // be current. Without a client, or with an id above 3, list 0 is used.
  const uint32_t c = game_globals.client && game_globals.client->client_id < 4 ? game_globals.client->client_id : 0;
  pet->type_next = ambient_pet_list[c];
  ambient_pet_list[c] = pet;
  return true;
}

// Sets the flag and frees nothing, so pointers and links held by a running loop stay valid.
// Flagged pets are no longer moved.
void ambient_delete(uint32_t pet_id) {
  unit *pet = pet_id == invalid_id ? nullptr : unit_from_id(pet_id);
  if (!KVT_ASSERT(pet && pet->unit_type == unit_type_ambient)) return;
  pet->flags |= unit_flag_delete;
}

void ambient_do_delete(uint32_t client_id, unit *pet) {
  if (!KVT_ASSERT(client_id < 4) || !KVT_ASSERT(pet && pet->unit_type == unit_type_ambient)) return;
  // Unlinked where it stands on the list: the pets after it stay listed.
  unit **link = &ambient_pet_list[client_id];
  // Following the address of each link lets the head and later entries be unlinked alike. The step
  // limit ends the walk even if the list were circular.
  for (int32_t steps = 0; *link && *link != pet && steps < max_units; steps++) link = &(*link)->type_next;
  if (!KVT_ASSERT(*link == pet)) return;
  *link = pet->type_next;
  pet->type_next = nullptr;
  free_pet(pet);
}

void ambient_delete_flagged() {
  for (uint32_t c = 0; c < 4; c++) {
    unit *pet = ambient_pet_list[c];
    for (int32_t steps = 0; pet && steps < max_units; steps++) {
      // Read first, because ambient_do_delete clears type_next and frees the pet.
      unit *next = pet->type_next;
      if (pet->flags & unit_flag_delete) ambient_do_delete(c, pet);
      pet = next;
    }
  }
}

// Releases every listed pet, flagged or not. The links need no repair because each head is cleared
// afterwards.
void ambients_free() {
  for (unit *&head : ambient_pet_list) {
    unit *pet = head;
    for (int32_t steps = 0; pet && steps < max_units; steps++) {
      unit *next = pet->type_next;
      pet->type_next = nullptr;
      free_pet(pet);
      pet = next;
    }
    head = nullptr;
  }
}

void ambients_process() {
  for (uint32_t c = 0; c < 4; c++) {
    if (client[c].player_id == invalid_id) continue;
    unit *player = unit_from_id(client[c].player_id);
    if (!player) continue;
    // ambient_platforms_or_idle finds the player through game_globals.client, so this client has
    // to be current while its pets move.
    client_scope scope(&client[c]);
    unit *pet = ambient_pet_list[c];
    for (int32_t steps = 0; pet && steps < max_units; steps++) {
      unit *next = pet->type_next;
      if (!(pet->flags & unit_flag_delete)) {
        unit_animate(pet);
        if (is_flying(pet)) {
          ambient_custom_data *cd = ambient_cd(pet);
          cd->bob_phase += 0.1f;
          // One subtraction is enough, as the phase grows by just 0.1 per pass.
          if (cd->bob_phase >= two_pi) cd->bob_phase -= two_pi;
          cd->bob_offset = kvt_sinf(cd->bob_phase) * 0.2f;
          ambient_fly_follow(pet, player);
        } else {
          ambient_do_follow(pet, player);
        }
      }
      pet = next;
    }
  }
}

// True means the pet is at least 7 rows or 10 columns away and the caller must not steer it. That
// holds even when no warp takes place: while the player is airborne the pet waits, rather than
// being set down in mid-air.
bool ambient_check_warp(unit *pet, unit *player) {
  const float px = dungeon_wrap_toward(player->position.x, pet->position.x);
  if (fabsf(player->position.y - pet->position.y) < 7.0f && fabsf(px - pet->position.x) < 10.0f) return false;
  if (!(player->flags & in_air)) dungeon_warp_unit(pet, &player->position);
  return true;
}

void ambient_do_follow(unit *pet, unit *player) {
  if (ambient_check_warp(pet, player)) return;
  const float tx = target_x(pet, player, true);
  const float dx = tx - pet->position.x, dy = player->position.y - pet->position.y;
  // In the air the direction stays as it was and the speed alone changes, to limit overshoot. With
  // a player speed of 0.2, a distance of 1.0 gives 0.1 and one below 0.5 gives 0.
  if (pet->flags & in_air) {
    float speed = player_calc_speed(player);
    if (fabsf(dx) < 0.5f)
      speed = 0.0f;
    else if (fabsf(dx) < 1.5f)
      speed *= 0.5f;
    pet->facing.x = speed;
  } else {
    // The circle stops a pet that is nearly there: dx = 0.4 and dy = 0.2 give 0.2, within 0.25.
    // The second test stops it directly above or below the target, where walking cannot bring it
    // closer.
    if (dx * dx + dy * dy <= 0.25f || fabsf(dx) <= 0.25f) {
      unit_set_animation(pet, &anim_idle);
      return;
    }
    pet->forces = vector2d{dx < 0.0f ? -1.0f : 1.0f, 0.0f};
    pet->facing.x = player_calc_speed(player);
  }
  ambient_walk_step(pet);
}

// Returns 1 to drop, 2 to jump and 0 for neither. A positive d means the player is lower: d = 3
// with a platform in the row under either edge gives 1, d = -4 with one in the two rows above
// gives 2. From -2 to 1 the heights count as equal.
int32_t ambient_platforms_or_idle(unit *pet) {
  const unit *player = nullptr;
  if (game_globals.client && game_globals.client->player_id != invalid_id)
    player = unit_from_id(game_globals.client->player_id);
  if (!player) return 0;
  const float d = player->position.y - pet->position.y;
  const int32_t y = (int32_t)floorf(pet->position.y);
  const int32_t left = (int32_t)floorf(pet->position.x - pet->width / 2);
  const int32_t right = (int32_t)floorf(pet->position.x + pet->width / 2);
  auto platform_row = [&](int32_t row) {
    return dungeon_location_has_platform(pet->world_id, left, row) ||
           dungeon_location_has_platform(pet->world_id, right, row);
  };
  if (d >= -2.0f && d <= 1.0f) return 0;
  if (d > 1.0f) return platform_row(y + 1) ? 1 : 0;
  return platform_row(y - 1) || platform_row(y - 2) ? 2 : 0;
}

// Gravity adds 0.01 per step up to 0.5. Decisions are made on the ground; an airborne pet just
// continues its arc.
void ambient_walk_step(unit *pet) {
  float vy = fminf(pet->facing.y + 0.01f, 0.5f);
  bool dropping = false;
  if (!(pet->flags & in_air)) {
    surroundings s{};
    get_surroundings(pet, &s);
    switch (decide(pet, s)) {
      case walk_decision::jump:
        pet->flags |= in_air;
        // Replaces the gravity value. Unhindered, the steps 0.28, 0.27 down to 0.01 add up to a
        // rise of about 4.06 tiles.
        vy = -0.28f;
        break;
      case walk_decision::drop:
        pet->flags |= in_air;
        // Passed for this one step; later airborne steps collide with platforms as usual.
        dropping = true;
        break;
      case walk_decision::stop:
        // With no horizontal displacement move_pet leaves the idle animation in place.
        pet->facing.x = 0.0f;
        unit_set_animation(pet, &anim_idle);
        break;
      case walk_decision::hop:
        vy = -0.17f;
        // If the next column rises another row and has head room, the hop is stronger: 0.22 rises
        // about 2.53 tiles, against 1.53 for 0.17.
        if (standable(s, 4, 2)) vy = open_cell(s, 1, 2) && open_cell(s, 2, 2) && open_cell(s, 3, 2) ? -0.22f : -0.17f;
        pet->flags |= in_air;
        break;
      case walk_decision::walk:
        break;
    }
  }
  move_pet(pet, vy, dropping);
}

// Moves sideways first, with a detour up or down around obstacles, and then corrects the height. A
// frame can therefore take two separately collided moves.
void ambient_fly_follow(unit *pet, unit *player) {
  if (ambient_check_warp(pet, player)) return;
  const float tx = target_x(pet, player, false);
  const float dx = tx - pet->position.x, dy = player->position.y - pet->position.y;
  if (dx * dx + dy * dy <= 0.25f) {
    unit_set_animation(pet, &anim_fly);
    return;
  }
  if (fabsf(dx) > 0.25f) {
    pet->forces = vector2d{dx < 0.0f ? -1.0f : 1.0f, 0.0f};
    const float speed = player_calc_speed(player);
    pet->facing.x = speed;
    surroundings s{};
    get_surroundings(pet, &s);
    float step = 0.0f;
    // Anything in the four cells directly ahead, platforms and lava included, starts the search.
    // It looks above when the player is level or higher and below otherwise. The row found does
    // not matter: a gap two columns deep just turns on a vertical step of 0.12.
    if ((s.cell[2][1] | s.cell[3][1] | s.cell[4][1] | s.cell[5][1]) != 0) {
      const int32_t first = dy <= 0.0f ? 0 : 5;
      for (int32_t r = first; r < first + 5 && step == 0.0f; r++)
        if (!(s.cell[r][1] & cell_solid) && !(s.cell[r][2] & cell_solid)) step = dy <= 0.0f ? -0.12f : 0.12f;
    }
    fly_move(pet, speed * pet->forces.x, step);
    // Returning here keeps the height correction below from cancelling the detour.
    if (step != 0.0f) {
      unit_set_animation(pet, &anim_fly);
      return;
    }
  }
  // Brings the pet to a height one to two tiles above the player's position and leaves it alone
  // within that band.
  if (dy < 1.0f)
    fly_move(pet, 0.0f, -0.12f);
  else if (dy > 2.0f)
    fly_move(pet, 0.0f, 0.12f);
  unit_set_animation(pet, &anim_fly);
}

// The pet's class must already be set, and the buffer must hold at least ambient_record_size
// bytes.
bool ambient_load(const uint8_t *buffer, int32_t size, unit *pet) {
  if (!KVT_ASSERT(buffer) || !KVT_ASSERT(pet && pet->unit_type == unit_type_ambient)) return false;
  if (!KVT_ASSERT(size >= ambient_record_size)) return false;
  if (!KVT_ASSERT(pet->unit_class >= 0 && pet->unit_class < num_ambient_types)) return false;
  if (!KVT_ASSERT(ambient_definitions && pet->unit_class < num_ambient_definitions)) return false;
  if (!ambient_init_common(pet)) return false;
  // Copied after the initialisation, which writes default values into the same custom data and
  // would otherwise overwrite the saved ones.
  memcpy(pet->custom_data, buffer, ambient_record_size);
  return true;
}

// Returns the number of bytes written, 0 on bad arguments. The buffer's size is not passed, so the
// caller must provide ambient_record_size bytes.
int32_t ambient_save(uint8_t *buffer, const unit *pet) {
  if (!KVT_ASSERT(buffer) || !KVT_ASSERT(pet && pet->unit_type == unit_type_ambient)) return 0;
  memcpy(buffer, pet->custom_data, ambient_record_size);
  return ambient_record_size;
}

// Must run before a frame's ambient_draw calls, which add their vertices to these models.
void ambient_reset_models() {
  for (const graphics_set_data &set : pet_gfx)
    if (set.model_id != invalid_id) vro_model_reset_vertices(set.model_id);
}

void ambient_draw(unit *pet) {
  ambient_custom_data *cd = ambient_cd(pet);
  if (!cd) return;
  const int32_t slot = slot_of(pet->id);
  if (!KVT_ASSERT(slot >= 0)) return;
  const int32_t x = (int32_t)floorf(pet->position.x), y = (int32_t)floorf(pet->position.y);
  int32_t light = 255;
  if (pet->world_id != invalid_id) {
    // Rows above the world have no tile and are drawn at full light; below row 1951 nothing is
    // drawn.
    const dungeon_location *t = y >= 0 && y <= 1951 ? dungeon_tile(pet->world_id, x, y) : nullptr;
    if (y > 1951) return;
    light = t ? (int32_t)(t->light & 0xFF) : 255;
  }
  if (light == 0) return;
  const uint32_t colour = dungeon_get_light_color(pet->world_id, x, y, light);
  // The sheet has 8 columns and 4 rows, and the mask keeps the frame within its 32 cells. Frame 13
  // is column 5, row 1: u runs from 0.625 to 0.75 and v from 0.25 to 0.5.
  const int32_t k = unit_anim_sprite_frame(pet) & 31;
  float u0 = (float)(k % 8) * 0.125f, u1 = u0 + 0.125f;
  const float v0 = (float)(k / 8) * 0.25f, v1 = v0 + 0.25f;
  // Swapping the u coordinates mirrors the sprite for a pet heading left.
  if (pet->forces.x <= 0.0f) {
    const float t = u0;
    u0 = u1;
    u1 = t;
  }
  // The bob shifts the picture alone; the position used for collision and following is unchanged.
  const float bob = is_flying(pet) ? cd->bob_offset : 0.0f;
  const float vx = dungeon_wrap_view_x(pet->position.x);
  const float x0 = vx - 2.0f, x1 = vx + 2.0f, y0 = pet->position.y - 4.0f - bob, y1 = pet->position.y - bob;
  struct vertex {
    float x, y, z, u, v, w;
    uint32_t colour;
  };
  // Two triangles sharing the diagonal from top right to bottom left.
  const vertex quad[6] = {{x0, y0, -0.1f, u0, v0, 1.0f, colour}, {x1, y0, -0.1f, u1, v0, 1.0f, colour},
                          {x0, y1, -0.1f, u0, v1, 1.0f, colour}, {x1, y0, -0.1f, u1, v0, 1.0f, colour},
                          {x1, y1, -0.1f, u1, v1, 1.0f, colour}, {x0, y1, -0.1f, u0, v1, 1.0f, colour}};
  // The vertices are handed over without their size, so the layout has to stay at seven 4-byte
  // fields.
  static_assert(sizeof(vertex) == 28 && 6 <= max_ambient_verts);
  if (pet_gfx[slot].model_id != invalid_id) vro_model_add_vertices(pet_gfx[slot].model_id, 6, quad);
}
