// Town characters (NPCs): vendors, the banker, farm animals, seasonal visitors and small surface
// creatures. Each is a unit of type unit_type_npc whose class is one of 24 kinds; they live on
// npc_list (newest first, at most 64), never fight, and go only when deleted.
//
// Use: uint32_t id = npc_spawn(world_main, &standing_position, npc_class);
//      process_npcs() once per world step; npc_delete(id) flags, npcs_delete_flagged() frees;
//      npc_save / npc_load per unit record, npc_finish_load() after a unit list is loaded.
// Every operation checks its NPC (null, another unit type) and reports a failed check.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/ec_matrix.h"
#include "game/g_quests.h"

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

// Draws an NPC unit for the current client.
void npc_draw(unit *npc);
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
// The per-step update of every NPC.
void process_npcs();
// Turns the NPC towards a position (wrap-aware; exactly above it looks left).
void face_player(unit *npc, const vector2d *position);
// Plays a sound unless the NPC's last one still plays; update_npc_sound forgets a stopped one.
void npc_play_sound(unit *npc, uint32_t sound_id);
void update_npc_sound(unit *npc);
// Pointer and box selection: usable, not a hidden vendor, and inside the NPC's box.
bool npc_test_selected(unit *npc, const vector2d *point);
bool npc_test_box_selected(unit *npc, const box *area);
// Fills and shows the hover popup of a usable, unhidden NPC (can_use: the player is in reach).
void npc_set_popup(unit *npc, bool can_use);
// Talks to or opens the trade of a town character the player clicked.
void npc_interact(unit *npc);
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

// ---- Save records (after the unit header: the 200-byte NPC part) ----
int32_t npc_save(uint8_t *dest, unit *npc);
// Reads the 200-byte part; false when refused.
bool npc_load(const uint8_t *data, unit *npc);
// Upgrades every NPC's custom data after a load.
void npc_finish_load();
// Whether an NPC of world 0 belongs to the town save (rows 0..319).
bool npc_should_town_save(const unit *npc);

// One step of every town character (once per world step, after the items).
void process_npcs();
// Empties the NPC model and its vertex count before a view is drawn.
void npcs_reset_vertices();
// Hands the view's NPC vertices to the NPC model.
void npcs_vertices_to_model();
extern int32_t num_npcs;  // living NPCs
// Frees every NPC (the game's end).
void npcs_free();
// ---- Using an NPC (npc_interact above) ----
// Whether the current client's player may use the NPC: a gated class needs its recipe known;
// otherwise the refusal message and the error sound (a missing player is reported the same way).
bool player_can_interact_with_npc(unit *npc);
// The currency kind of a vendor class (1 Halloween, 5 holiday, 2 runeword, 4 emblem, 3 badlands
// runeword, 0 gold and every other class).
int32_t npc_get_currency_type(int32_t npc_class);
// The seasonal visitors' quest visit: makes their quest new when hidden, then opens the quest
// dialog; nothing once the quest is active.
void interact_harvest_turkey(unit *npc);
void interact_jack_o_lantern(unit *npc);
// What the interaction asks of the interface and the quests; bound by npcs_image_init to the real
// services, tests may rebind them.
struct npc_interact_import_table {
  void (*message_id)(int32_t string_id, uint32_t colour, int32_t kind);
  int32_t (*play_sound)(uint32_t sound_id, float volume);
  void (*vendor_activate)(uint32_t npc_id, int32_t title_string_id, uint32_t *item_list, int32_t currency);
  void (*banker_activate)();
  void (*quest_set_new)(int32_t quest, bool play_sound);
  void (*quest_open)();
};
extern npc_interact_import_table npc_interact_imports;

// ---- Vendors' stock and farm produce ----
// The vendor stock list (0..8) of a vendor class; -1 (reported) for any other class.
int32_t npc_get_vendor_inv_index(int32_t npc_class);
// The current client's player buys entry index (0..15) of the vendor's stock list: the entry
// keeps the item when refused, the rest of a stack, or becomes invalid_id.
void npc_buy_vendor_item(uint32_t npc_id, int32_t index);
// Deletes a vendor's stock of the current client's player and restocks it; re-arms the
// hublen's timer.
void force_refresh_vendor(unit *npc);
// The current client's player collects a farm animal's produce.
void interact_chicken(unit *npc);
void interact_barn_cow(unit *npc);
void interact_beehive(unit *npc);
// Per-step updates of the barn cow (milk, the runeword vendor's arrival) and the hublen (his
// mushrooms); p is the current client's player position.
void update_barn_cow(unit *npc, const vector2d *p);
void update_hublen(unit *npc, const vector2d *p);
// Grows a random mushroom in place of a mushroom mound.
void create_random_mushroom(unit *mound);
// Shows the produce marker of a farm NPC whose produce waits without one (offset factor times
// its height, first texture of its kind).
void npc_update_food_particle(unit *npc, float factor, int32_t first_texture);
// The same for every chicken, barn cow and beehive.
void npcs_update_food_particles();
// Arms the produce timer of a chicken, hublen, barn cow or beehive whose timer has run out.
void npc_arm_produce_timer(unit *npc);
