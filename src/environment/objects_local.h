// Declarations shared by the object modules (record, step, chopping, saving, drawing, use).
#pragma once
#include "environment/g_objects.h"
#include "world/g_dungeon_place.h"  // platforms and the tall-object flag of placed objects

struct client_data;

// Classes with rules of their own.
// clang-format off
constexpr int32_t object_type_torch            = 0;
constexpr int32_t object_type_stump            = 9;
constexpr int32_t object_type_homestone        = 34;
constexpr int32_t object_type_platform         = 35;
constexpr int32_t object_type_dirt_mound       = 72;
constexpr int32_t object_type_fertile_mound    = 73;
constexpr int32_t object_type_closed_chest     = 74;
constexpr int32_t object_type_closed_rare_chest = 76;
constexpr int32_t object_type_shrine           = 84;
constexpr int32_t object_type_secret_portal    = 88;
constexpr int32_t object_type_runeword_chest_closed = 106;
constexpr int32_t object_type_mound_108        = 108;
constexpr int32_t object_type_bank             = 109;
constexpr int32_t object_type_boss_door        = 136;
constexpr int32_t object_type_mound_152        = 152;
constexpr int32_t object_type_mound_153        = 153;
constexpr int32_t object_type_story_stand      = 154;
constexpr int32_t object_type_badlands_portal  = 161;
constexpr int32_t object_type_big_platform     = 178;
// clang-format on

constexpr int32_t object_last_row = 1951;
constexpr int32_t max_building_chain_steps = 16384;
constexpr int32_t max_surface_spot_tries = 4096;
constexpr int32_t homestone_buff = 126;
constexpr int32_t homestone_buff_survival = 127;
constexpr int32_t error_sound = 2;
constexpr uint32_t message_red = 0xFFFF0000u;

// The current client's index (0 without one) and player (null without one, not reported).
uint32_t objects_client_index();
unit *objects_player();
// Whether the unit is an object of a valid class with custom data (asserted by callers).
bool object_is_valid(const unit *object);
// The homestone aura buff of the running game style.
int32_t objects_aura_buff();
// A red message line with the error sound.
void objects_error(int32_t string_id);
// A screen shake when shakes are on and the object lies in the current player's world.
void objects_shake(const unit *object, float magnitude, int32_t frames, float decay);
// item_new(world, item, 3, rank, 1, 0) dropped at a position; false when no item was made.
bool objects_drop_new_item(uint32_t world_id, int32_t item_class, int32_t rank, const vector2d *position);
// Creates the mounds whose flags are set in flags (73, 72, 108 when asked, 152, 153) at the
// object's position.
void objects_mound_restore(const unit *object, uint32_t flags, bool with_108);
// Removes the aura buff from the current client's player when present.
void objects_remove_aura_buff();
// The object being placed by the current client (placement preview), or invalid_id.
uint32_t objects_placing_id();
