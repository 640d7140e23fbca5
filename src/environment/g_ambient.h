// Pets: small companion units (unit_type_ambient) that follow their player, walking and jumping
// over the terrain or hovering above it, and are put back beside it when it gets far away. Each
// client holds its current pet on its list (and, until the end of the step, the one it replaced);
// each live pet owns one of four texture slots (pet_gfx) whose sheet is its type's.
//
// Use: uint32_t id = ambient_spawn(world, player->id, &player->position, type);
//      ambients_process() in the world step; ambient_delete_flagged() at the end of the step;
//      ambient_load inside the unit load; ambient_reset_models() then ambient_draw per pet.
#pragma once
#include <cstddef>

#include "core/ec_types.h"
#include "units/g_units.h"
#include "units/g_units_save.h"

constexpr int ambient_texture_slots = 4;
constexpr int max_ambient_verts = 48;
constexpr int ambient_record_size = 76;
constexpr int ambient_unit_record_size = (int)unit_save_header_size + ambient_record_size;
static_assert(ambient_unit_record_size == 624);

// The pet custom data (the first 76 bytes of the unit's custom-data area).
struct ambient_custom_data {
  uint32_t reserved_0;
  float bob_phase;          // flying pets: hover bob phase, radians
  float bob_offset;         // flying pets: sin(bob_phase) * 0.2
  uint32_t reserved_12[8];  // 0
  uint32_t reserved_44[8];  // -1
};
static_assert(sizeof(ambient_custom_data) == ambient_record_size);
static_assert(offsetof(ambient_custom_data, bob_phase) == 4);
static_assert(offsetof(ambient_custom_data, reserved_44) == 44);

extern unit *ambient_pet_list[4];                         // per client, newest first
extern uint32_t pet_texture_slot[ambient_texture_slots];  // pet using each slot, invalid_id free
extern int32_t ambient_slot_type[ambient_texture_slots];  // type whose sheet each slot holds, -1 none

// Image set-up: empty lists, free slots.
void ambient_image_init();
// The pet record of a pet unit; null (asserted) for anything else.
ambient_custom_data *ambient_cd(unit *pet);

// A new pet of type for the owner's client (its earlier pet flagged); its id or invalid_id.
uint32_t ambient_spawn(uint32_t world_id, uint32_t owner_id, const vector2d *position, int32_t type);
// Slot, sheet, collision box, animation, tile and client list of a new or loaded pet; false
// (asserted, nothing set up) when every texture slot is taken.
bool ambient_init_common(unit *pet);
// Loads a type's sheet into a slot unless it already holds it.
void update_ambient_texture(int32_t slot, int32_t type);
// "units\pets\<sprite_filename>.rz6" of a type into out (size bytes).
void create_ambient_filename(char *out, size_t size, int32_t type);
// Flags a pet for deletion.
void ambient_delete(uint32_t pet_id);
// Frees a flagged pet of a client's list.
void ambient_do_delete(uint32_t client_id, unit *pet);
// Frees the flagged pets of every client (end of the step).
void ambient_delete_flagged();
// Frees every pet and empties the lists.
void ambients_free();
// The world step's pet pass.
void ambients_process();
bool ambient_check_warp(unit *pet, unit *player);
void ambient_do_follow(unit *pet, unit *player);
void ambient_fly_follow(unit *pet, unit *player);
int32_t ambient_platforms_or_idle(unit *pet);
void ambient_walk_step(unit *pet);
// Reads the 76-byte pet part of size bytes; false (asserted) for truncated data or a bad type.
bool ambient_load(const uint8_t *buffer, int32_t size, unit *pet);
// Writes the 76-byte pet part; its size, or 0 (asserted).
int32_t ambient_save(uint8_t *buffer, const unit *pet);
// Builds the pet's vertices in its slot's model.
void ambient_draw(unit *pet);
// Empties the four slot models before a client's view is drawn.
void ambient_reset_models();

#include <cstdint>
