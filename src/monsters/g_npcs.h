// Town characters (NPCs): vendors, the banker, farm animals, seasonal visitors and small surface
// creatures. Each is a unit of type unit_type_npc whose class is one of 24 kinds; they live on
// npc_list (newest first, at most 64), never fight, and go only when deleted.
//
// This module keeps the record, the class set-ups, spawning and deletion, the NPC list, the
// night-invasion hiding, the selection tests and the building rules; the step, drawing, popup,
// interaction, vendors' stock, farm produce and save records have their own headers beside it
// (g_npcs_step.h, g_npcs_draw.h, g_npcs_popup.h, g_npcs_interact.h, g_npcs_vendors.h,
// g_npcs_farm.h, g_npcs_save.h).
//
// Use: uint32_t id = npc_spawn(world_main, &standing_position, npc_class);
//      npc_delete(id) flags, npcs_delete_flagged() frees;
//      npc_custom_data *ncd = npc_get_custom_data(npc);   (null, reported, for a non-NPC)
// Every operation checks its NPC (null, another unit type) and reports a failed check.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ec_matrix.h"

struct unit;

constexpr int32_t num_npc_types = 24;
constexpr int32_t max_npcs = 64;
constexpr int32_t max_npc_foods = 3;
constexpr int32_t max_old_vendor_items = 16;
constexpr int32_t vendor_type_none = -1;
constexpr int32_t npc_data_version = 7;
constexpr uint32_t npc_record_size = 200;

// Bits of npc_custom_data.npc_flags.
// clang-format off
constexpr uint32_t npc_flag_animate       = 1u << 0;
constexpr uint32_t npc_flag_hidden        = 1u << 1;  // hidden by a night invasion
constexpr uint32_t npc_flag_usable        = 1u << 2;
constexpr uint32_t npc_flag_spawn_vault   = 1u << 3;
constexpr uint32_t npc_flag_refresh_stock = 1u << 4;
// clang-format on

// The first 200 bytes of an NPC unit's custom data, saved field by field (bytes 53..55 are not
// saved). The firefly fields drive its drift, the watcher fields its head; produce_timer,
// num_foods and particle_id belong to the farm NPCs; sound_channel and particle_id are run-time
// handles (a load does not trust them). The reserved words have no reader; vendors set them.
struct npc_custom_data {
  uint32_t npc_flags;
  vector2d home;
  vector2d move_direction;
  float move_remaining;
  float draw_depth;  // 0 means -0.1
  int32_t head_frame;
  vector2d head_pivot;
  vector2d head_direction;
  float head_depth;
  uint8_t is_vendor;
  uint8_t reserved_53[3];
  int32_t vendor_title_id;
  uint32_t old_vendor_items[max_old_vendor_items];  // data version 0 only
  int32_t produce_timer;
  int32_t vendor_type;  // currency 0..5, vendor_type_none
  int32_t sound_channel;
  uint32_t particle_id;
  uint32_t reserved_140;
  int32_t num_foods;
  uint32_t reserved_148[5];  // 0 for vendors
  uint32_t reserved_168[8];  // invalid_id for vendors
};
static_assert(sizeof(npc_custom_data) == npc_record_size);
static_assert(offsetof(npc_custom_data, head_depth) == 48);
static_assert(offsetof(npc_custom_data, is_vendor) == 52);
static_assert(offsetof(npc_custom_data, vendor_title_id) == 56);
static_assert(offsetof(npc_custom_data, old_vendor_items) == 60);
static_assert(offsetof(npc_custom_data, produce_timer) == 124);
static_assert(offsetof(npc_custom_data, sound_channel) == 132);
static_assert(offsetof(npc_custom_data, particle_id) == 136);
static_assert(offsetof(npc_custom_data, num_foods) == 144);
static_assert(offsetof(npc_custom_data, reserved_148) == 148);
static_assert(offsetof(npc_custom_data, reserved_168) == 168);

extern unit *npc_list;  // living NPCs, linked through type_next, newest first
extern int32_t num_npcs;

// Flags the NPC of that id for deletion and deactivates its emitters.
void npc_delete(uint32_t npc_id);
// Frees every NPC flagged for deletion.
void npcs_delete_flagged();
// Frees one NPC (marker, tile link, slot, count); its caller unlinks it from npc_list.
void npc_do_delete(unit *npc);
// Frees every NPC of the list (game end).
void npcs_free();
// Sends the seasonal visitors away (classes 23, 11 and 12).
void npcs_remove_jack_o_lanterns();
void npcs_remove_harvest_turkeys();
void npcs_remove_holiday_vendors();

// Creates an NPC of a class 0..23 standing at a position; its id, or invalid_id when 64 exist.
uint32_t npc_spawn(uint32_t world_id, const vector2d *position, int32_t npc_class);
// Class set-up shared by the spawn and the load; links the NPC into its tile and npc_list.
void npc_init_common(unit *npc);
// Pointer and box selection: usable, not hidden by an invasion, and inside the NPC's box.
bool npc_test_selected(unit *npc, const vector2d *point);
bool npc_test_box_selected(unit *npc, const box *area);
// The position of the first collector on the list, else the current player's.
void npc_collector_get_location(vector2d *position);
// Whether an NPC is the character of a building a player may pick up.
bool npc_is_building_pickup(const unit *npc);
// The blueprint type of an NPC's building, -1 for none.
int32_t npc_get_building_type(const unit *npc);
// The record of an NPC unit; null (reported) for a null unit or another type.
npc_custom_data *npc_get_custom_data(unit *npc);

// Texture of the NPC sheet ("units\npcs\npcs.rz6", 512 x 256), invalid_id before the graphics load.
extern uint32_t npc_texture_id;
// Image set-up of the NPC globals (no NPC sheet).
void npcs_image_init();
// The town NPCs hide from an invasion of count invaders, and come back when it ends.
void npcs_start_invasion(int32_t count);
void npcs_end_invasion();

// Whether an NPC of world 0 belongs to the town save (rows 0..319).
bool npc_should_town_save(const unit *npc);
