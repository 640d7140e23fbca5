// Declarations shared by the object modules (record, step, chopping, saving, drawing, use).
#pragma once
#include "environment/g_objects.h"
#include "generated/kvt_ids.h"
#include "world/g_dungeon_place.h"  // platforms and the tall-object flag of placed objects

struct client_data;

// Classes with rules of their own, each set to its row of the object table (torch, homestone,
// chest, shrine and mound go by the rows' own names).
constexpr int32_t object_type_stump = object_class_sapling_oak;
constexpr int32_t object_type_platform = object_class_mirror;
constexpr int32_t object_type_dirt_mound = object_class_crop_plot;
constexpr int32_t object_type_fertile_mound = object_class_scarecrow_post;
constexpr int32_t object_type_closed_rare_chest = object_class_object_076;
constexpr int32_t object_type_secret_portal = object_class_object_088;
constexpr int32_t object_type_runeword_chest_closed = object_class_object_106;
constexpr int32_t object_type_bank = object_class_timed_crystal;
constexpr int32_t object_type_boss_door = object_class_object_136;
constexpr int32_t object_type_mound_152 = object_class_object_152;
constexpr int32_t object_type_mound_153 = object_class_object_153;
constexpr int32_t object_type_story_stand = object_class_object_154;
constexpr int32_t object_type_badlands_portal = object_class_object_161;
constexpr int32_t object_type_big_platform = object_class_object_178;

constexpr int32_t object_last_row = 1951;
constexpr int32_t max_building_chain_steps = 16384;
constexpr int32_t max_surface_spot_tries = 4096;
constexpr int32_t homestone_buff = 126;
constexpr int32_t homestone_buff_survival = 127;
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
