// Town NPCs: the class set-ups, spawning and deletion, the NPC list, the night-invasion hiding,
// the selection tests and the building rules.
#include "monsters/g_npcs.h"

#include <cmath>

#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/kvt_image.h"
#include "monsters/g_npcs_farm.h"
#include "monsters/npcs_local.h"
#include "player/g_player.h"
#include "ui/g_ui_storage.h"
#include "ui/g_ui_vendor.h"
#include "units/g_units.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "world/g_dungeon.h"
#include "world/g_dungeon_create.h"

// Keeps every live NPC on one doubly linked list headed by npc_list, with num_npcs as its count. A
// spawn first writes the one-time state for the class, then npc_init_common applies box, light and
// animation, places the unit in the dungeon and links it at the head. Deletion has two phases:
// npc_delete only flags a unit, and npcs_delete_flagged later unlinks and frees it, so code
// walking the list may delete as it goes. Invasions change nothing but a hidden flag in the custom
// data, which the selection tests read.
KVT_STATE unit *npc_list;
KVT_STATE int32_t num_npcs;
KVT_STATE uint32_t npc_texture_id;

// Drops the list head without freeing anything, so units still linked at this point would be lost;
// npcs_free is what releases them.
void npcs_image_init() {
  npc_interact_image_init();
  npc_texture_id = invalid_id;
  npc_list = nullptr;
  num_npcs = 0;
}

namespace {

// clang-format off
constexpr anim_data anim_firefly     = {anim_flag_loop, 2, 10, {0, 1}, {}};
constexpr anim_data anim_watcher     = {anim_flag_loop, 1, 10, {5}, {}};
// In these tables the second number equals the count of cells listed, as 4 goes with {8, 9, 10,
// 11} and 1 with {5}; change both together.
constexpr anim_data anim_wizard      = {anim_flag_loop, 4, 15, {8, 9, 10, 11}, {}};
constexpr anim_data anim_banker      = {anim_flag_loop, 4, 15, {12, 13, 14, 15}, {}};
constexpr anim_data anim_general     = {anim_flag_loop, 4, 15, {16, 17, 18, 19}, {}};
constexpr anim_data anim_hat         = {anim_flag_loop, 4, 15, {20, 21, 22, 23}, {}};
// Shared by the plain cow and the barn cow.
constexpr anim_data anim_cow         = {anim_flag_loop, 4, 15, {24, 25, 26, 27}, {}};
constexpr anim_data anim_pet         = {anim_flag_loop, 4, 15, {28, 29, 30, 31}, {}};
constexpr anim_data anim_collector   = {anim_flag_loop, 4, 15, {32, 33, 34, 35}, {}};
constexpr anim_data anim_chicken     = {anim_flag_loop, 4, 15, {36, 37, 38, 39}, {}};
constexpr anim_data anim_halloween   = {anim_flag_loop, 4, 15, {40, 41, 42, 43}, {}};
constexpr anim_data anim_turkey      = {anim_flag_loop, 4, 15, {44, 45, 46, 47}, {}};
constexpr anim_data anim_holiday     = {anim_flag_loop, 4, 15, {48, 49, 50, 51}, {}};
constexpr anim_data anim_hublen      = {anim_flag_loop, 4, 15, {52, 53, 54, 55}, {}};
constexpr anim_data anim_gnome       = {anim_flag_loop, 4, 15, {56, 57, 58, 59}, {}};
constexpr anim_data anim_scarecrow   = {anim_flag_loop, 1, 15, {2}, {}};
constexpr anim_data anim_beehive     = {anim_flag_loop, 1, 15, {3}, {}};
constexpr anim_data anim_runeword    = {anim_flag_loop, 4, 15, {60, 61, 62, 63}, {}};
constexpr anim_data anim_emblem      = {anim_flag_loop, 4, 15, {64, 65, 66, 67}, {}};
constexpr anim_data anim_badlands    = {anim_flag_loop, 4, 15, {68, 69, 70, 71}, {}};
constexpr anim_data anim_mayor       = {anim_flag_loop, 4, 18, {72, 73, 74, 75}, {}};
constexpr anim_data anim_vault       = {anim_flag_loop, 1, 15, {1}, {}};
constexpr anim_data anim_lantern     = {anim_flag_loop, 1, 15, {76}, {}};

// Per class: its collision box, its animation, and the building type it stands for (-1 none).
struct npc_class_row {
  float width, height;
  const anim_data *anim;
  int32_t building_type;
};
// Indexed directly by unit_class, so row order must follow the class numbers: class 15 reads the
// scarecrow row and gives building type 10. Fireflies, watchers, cows and most vendors get their
// box from literals in their own init code, so resizing one of those needs an edit there as well
// as here.
constexpr npc_class_row npc_classes[num_npc_types] = {
  {0.9f, 0.9f,  &anim_firefly,   -1},  // 0 firefly
  {0.9f, 0.9f,  &anim_watcher,   -1},  // 1 watcher
  {2.0f, 2.85f, &anim_general,    0},  // 2 general vendor
  {2.0f, 2.85f, &anim_banker,     1},  // 3 banker
  {2.0f, 2.85f, &anim_wizard,     2},  // 4 wizard vendor
  {2.0f, 2.85f, &anim_hat,        3},  // 5 hat vendor
  {4.0f, 2.0f,  &anim_cow,       -1},  // 6 cow
  {2.0f, 2.85f, &anim_pet,        4},  // 7 pet vendor
  {2.0f, 2.85f, &anim_collector,  5},  // 8 collector
  {1.5f, 1.5f,  &anim_chicken,    6},  // 9 chicken
  {2.0f, 2.85f, &anim_halloween, -1},  // 10 Halloween vendor
  {1.5f, 1.5f,  &anim_turkey,    -1},  // 11 harvest turkey
  {2.0f, 2.85f, &anim_holiday,   -1},  // 12 holiday vendor
  {1.5f, 1.5f,  &anim_hublen,     8},  // 13 hublen
  {1.5f, 1.5f,  &anim_gnome,      9},  // 14 gnome
  {2.5f, 2.5f,  &anim_scarecrow, 10},  // 15 scarecrow
  {4.0f, 2.0f,  &anim_cow,       11},  // 16 barn cow
  {2.5f, 2.5f,  &anim_beehive,   12},  // 17 beehive
  {2.0f, 2.85f, &anim_runeword,  -1},  // 18 runeword vendor
  {2.0f, 2.5f,  &anim_emblem,    13},  // 19 emblem vendor
  {2.0f, 2.85f, &anim_badlands,  -1},  // 20 badlands runeword vendor
  {2.0f, 2.5f,  &anim_mayor,     15},  // 21 mayor
  {2.5f, 2.5f,  &anim_vault,     -1},  // 22 vault
  {2.5f, 1.5f,  &anim_lantern,   -1},  // 23 jack-o-lantern
};
// clang-format on

constexpr uint32_t light_white = 0xFFFFFF;
constexpr int32_t beehive_emitter = 47;

// Shape and size are stored before unit_set_collision_box is called, so the call works with the
// new values.
void set_one_box(unit *npc, float width, float height) {
  npc->collision_shape = unit_collision_shape_rectangle;
  npc->width = width;
  npc->height = height;
  unit_set_collision_box(npc);
}

// Also records the animation as the default one, so default_anim and the animation set here start
// out the same.
void set_anim(unit *npc, const anim_data *anim) {
  unit_set_animation(npc, anim);
  npc->default_anim = anim;
}

void set_table_box_and_anim(unit *npc) {
  const npc_class_row &row = npc_classes[npc->unit_class];
  set_one_box(npc, row.width, row.height);
  set_anim(npc, row.anim);
}

// The result is stored in vendor_type by setup_vendor. Vendors without a case of their own, the
// banker included, get 0.
int32_t vendor_currency(int32_t npc_class) {
  switch (npc_class) {
    case npc_class_halloween_vendor:
      return 1;
    case npc_class_holiday_vendor:
      return 5;
    case npc_class_runeword_vendor:
      return 2;
    case npc_class_emblem_vendor:
      return 4;
    case npc_class_badlands_vendor:
      return 3;
    default:
      return 0;
  }
}

// Runs twice for most spawned vendors, once through setup_vendor and again through init_by_class,
// so it must stay repeatable: it assigns fixed values and accumulates nothing.
void vendor_init_common(unit *npc, npc_custom_data *ncd) {
  set_one_box(npc, 2.0f, 2.85f);
  npc->light_intensity = 250.0f;
  npc->light_radius = 6.0f;
  npc->light_color = light_white;
  ncd->produce_timer = 0;
  for (uint32_t &w : ncd->reserved_148) w = 0;
  for (uint32_t &w : ncd->reserved_168) w = invalid_id;
  // A class that fails this test keeps the box and light set above but gets no animation.
  if (!KVT_ASSERT_TEXT(npc_class_is_vendor(npc->unit_class) || npc->unit_class == npc_class_mayor, "idle")) return;
  set_anim(npc, npc_classes[npc->unit_class].anim);
}

// Sets the flags and currency that init_by_class does not set for ordinary vendors. The emblem
// vendor passes through here too, but its 2.85 high box is then replaced by the 2.5 of its table
// row.
void setup_vendor(unit *npc, npc_custom_data *ncd) {
  ncd->vendor_type = vendor_currency(npc->unit_class);
  ncd->npc_flags |= npc_flag_animate | npc_flag_usable;
  ncd->is_vendor = 1;
  vendor_init_common(npc, ncd);
  const bool seasonal = npc->unit_class == npc_class_halloween_vendor || npc->unit_class == npc_class_holiday_vendor;
  // npcs_start_invasion marks only NPCs already on the list, so a vendor spawned during an
  // invasion must hide itself here; npcs_end_invasion clears the flag.
  if (!seasonal && invaders_left > 0) ncd->npc_flags |= npc_flag_hidden;
}

void cow_init(unit *npc, npc_custom_data *ncd) {
  set_one_box(npc, 4.0f, 2.0f);
  ncd->npc_flags |= npc_flag_animate | npc_flag_usable;
  ncd->sound_channel = -1;
  set_anim(npc, &anim_cow);
  // The rest applies to the barn cow alone: a plain cow has no produce timer.
  if (npc->unit_class != npc_class_barn_cow) return;
  ncd->produce_timer = 0;
  npc_arm_produce_timer(npc);
  // A barn cow replaces the plain cows. npc_delete only flags them, so type_next stays valid
  // during the walk, and the new cow is not yet on the list.
  for (unit *u = npc_list; u; u = u->type_next)
    if (u->unit_class == npc_class_cow) npc_delete(u->id);
}

// Called from npc_init_common. Each branch must end with a collision box, because the caller has
// just reset the shape to none.
void init_by_class(unit *npc, npc_custom_data *ncd) {
  const int32_t c = npc->unit_class;
  if (c == npc_class_firefly) {
    set_anim(npc, &anim_firefly);
    npc->light_intensity = 220.0f;
    npc->light_radius = 3.0f;
    npc->light_color = light_white;
    set_one_box(npc, 0.9f, 0.9f);
  } else if (c == npc_class_watcher) {
    set_anim(npc, &anim_watcher);
    // Belongs here and not in npc_spawn's earlier steps, since the spawn sets all flags to 0
    // before this runs.
    npc->flags |= unit_flag_wand;
    set_one_box(npc, 0.9f, 0.9f);
  } else if (c == npc_class_cow || c == npc_class_barn_cow) {
    // The emblem vendor is kept out of the vendor branch below so that it takes its box from the
    // table.
    cow_init(npc, ncd);
  } else if (npc_class_is_vendor(c) && c != npc_class_emblem_vendor) {
    vendor_init_common(npc, ncd);
  } else {
    set_table_box_and_anim(npc);
    ncd->npc_flags |= npc_flag_animate | npc_flag_usable;
    if (c == npc_class_chicken || c == npc_class_hublen || c == npc_class_beehive) {
      ncd->produce_timer = 0;
      npc_arm_produce_timer(npc);
    }
    if (c == npc_class_hublen || c == npc_class_gnome) ncd->sound_channel = -1;
    // The id is kept in emitter_ids so that npc_delete can deactivate the emitter along with the
    // hive.
    if (c == npc_class_beehive) npc->emitter_ids[0] = emitter_create(npc->id, beehive_emitter, 0.0f, -2.0f, -1);
  }
}

// Runs once, from npc_spawn, before npc_init_common; a position changed here is therefore final by
// the time the unit is placed in the dungeon.
void setup_by_class(unit *npc, npc_custom_data *ncd, const vector2d &position) {
  const int32_t c = npc->unit_class;
  if (c == npc_class_firefly) {
    ncd->npc_flags |= npc_flag_animate;
    // Centres the firefly vertically in its row: a y of 12.8 becomes 12.5. The x is kept as given.
    ncd->home = vector2d{position.x, std::trunc(position.y) + 0.5f};
    npc->position = ncd->home;
    npc->facing.x = firefly_speed;
    ncd->move_direction = vector2d{0.0f, 0.0f};
    ncd->move_remaining = 0.0f;
  } else if (c == npc_class_watcher) {
    ncd->npc_flags |= npc_flag_animate;
    ncd->draw_depth = 0.5f;
    ncd->head_frame = 4;
    ncd->head_pivot = vector2d{16.0f, 28.0f};
    ncd->head_direction = vector2d{1.0f, 0.0f};
    ncd->head_depth = 0.6f;
  } else if (npc_class_is_vendor(c)) {
    setup_vendor(npc, ncd);
  } else if (c == npc_class_vault) {
    ncd->draw_depth = -0.5f;
  }
}

// Marks every NPC of the class; they stay on the list and in num_npcs until npcs_delete_flagged
// runs.
void delete_class(int32_t npc_class) {
  for (unit *u = npc_list; u; u = u->type_next)
    if (u->unit_class == npc_class) npc_delete(u->id);
}

}  // namespace

// A vendor is one with stock or the banker.
bool npc_class_is_vendor(int32_t c) { return c == npc_class_banker || npc_class_has_stock(c); }

bool npc_check(const unit *npc) {
  if (!KVT_ASSERT_TEXT(npc, "npc")) return false;
  return KVT_ASSERT_TEXT(npc->unit_type == unit_type_npc, "npc->unit_type == unit_type_npc");
}

npc_custom_data *npc_get_custom_data(unit *npc) {
  if (!npc_check(npc)) return nullptr;
  return reinterpret_cast<npc_custom_data *>(npc->custom_data);
}

// The unit must not be on the list yet, as linking it twice would break the chain and the count.
void npc_init_common(unit *npc) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd) return;
  // The class indexes npc_classes further on, so a value outside the table has to stop here,
  // before anything is changed.
  if (!KVT_ASSERT(npc->unit_class >= 0) || !KVT_ASSERT(npc->unit_class < num_npc_types)) return;
  npc->collision_shape = unit_collision_shape_none;
  ncd->sound_channel = -1;
  ncd->particle_id = invalid_id;
  init_by_class(npc, ncd);
  dungeon_place_unit(npc);
  npc->type_previous = nullptr;
  // New NPCs go in at the head, so walks meet the newest first.
  npc->type_next = npc_list;
  if (npc_list) npc_list->type_previous = npc;
  npc_list = npc;
  num_npcs++;
}

// Returns the new id, or invalid_id for a bad class, a null position, a full list or a failed
// allocation.
uint32_t npc_spawn(uint32_t world_id, const vector2d *position, int32_t npc_class) {
  if (!KVT_ASSERT(npc_class >= 0) || !KVT_ASSERT(npc_class < num_npc_types)) return invalid_id;
  if (!KVT_ASSERT_TEXT(position, "position")) return invalid_id;
  // Refuses once num_npcs reaches max_npcs. NPCs flagged for deletion still count until they are
  // freed.
  if (num_npcs > max_npcs - 1) return invalid_id;
  unit *npc = unit_new(unit_type_npc, npc_class, world_id);
  if (!KVT_ASSERT_TEXT(npc, "npc")) return invalid_id;
  npc_custom_data *ncd = reinterpret_cast<npc_custom_data *>(npc->custom_data);
  npc->flags = 0;
  npc->position = *position;
  // Even odds of +1 or -1: remainders 0 to 49 give +1, 50 to 99 give -1.
  npc->forces.x = KVT_RAND() % 100 < 50 ? 1.0f : -1.0f;
  npc->forces.y = 0.0f;
  // These defaults come before setup_by_class because it overrides some of them, such as the
  // firefly's facing.x and a vendor's is_vendor and vendor_type.
  npc->facing.x = 0.0f;
  ncd->is_vendor = 0;
  ncd->vendor_type = vendor_type_none;
  setup_by_class(npc, ncd, *position);
  npc_init_common(npc);
  npc_fill_empty_stock(npc);
  npc->data_version = npc_data_version;
  return npc->id;
}

// The unit stays allocated and linked after this call; only its emitters are stopped at once.
void npc_delete(uint32_t npc_id) {
  if (!KVT_ASSERT(npc_id != invalid_id)) return;
  unit *npc = unit_from_id(npc_id);
  if (!npc_check(npc)) return;
  npc->flags |= unit_flag_delete;
  for (uint32_t e : npc->emitter_ids)
    if (e != invalid_id) emitter_deactivate(e);
}

// Does not touch the list links, so the caller must have read type_next and unlinked the unit
// first; afterwards the pointer is dead.
void npc_do_delete(unit *npc) {
  npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd) return;
  if (ncd->particle_id != invalid_id) constant_particle_end(ncd->particle_id);
  ncd->particle_id = invalid_id;
  dungeon_remove_unit(npc);
  unit_free(npc);
  num_npcs--;
}

void npcs_delete_flagged() {
  unit *npc = npc_list;
  while (npc) {
    // Read before npc_do_delete frees the unit.
    unit *next = npc->type_next;
    if (npc->flags & unit_flag_delete) {
      // No previous unit means this is the head, so npc_list itself moves on. With A, B, C and B
      // flagged, A then points to C and C back to A.
      if (npc->type_previous)
        npc->type_previous->type_next = next;
      else
        npc_list = next;
      if (next) next->type_previous = npc->type_previous;
      npc->type_previous = npc->type_next = nullptr;
      npc_do_delete(npc);
    }
    npc = next;
  }
}

void npcs_free() {
  // Frees everything, flagged or not. Links are cleared without mending the neighbours because the
  // whole list is going.
  for (unit *npc = npc_list; npc;) {
    unit *next = npc->type_next;
    npc->type_previous = npc->type_next = nullptr;
    npc_do_delete(npc);
    npc = next;
  }
  // A remainder here means the count and the list have drifted apart.
  if (!KVT_ASSERT(num_npcs == 0)) return;
  npc_list = nullptr;
}

void npcs_remove_jack_o_lanterns() { delete_class(npc_class_jack_o_lantern); }
void npcs_remove_harvest_turkeys() { delete_class(npc_class_harvest_turkey); }
void npcs_remove_holiday_vendors() { delete_class(npc_class_holiday_vendor); }

// Vendor, banker and refrigerator windows are closed first, so none stays open on an NPC that is
// about to be hidden. The argument is unused.
void npcs_start_invasion(int32_t) {
  if (ui_vendor_is_shown()) ui_vendor_close();
  if (ui_banker_is_active()) ui_banker_close();
  if (ui_refrigerator_is_active()) ui_refrigerator_close();
  for (unit *npc = npc_list; npc; npc = npc->type_next) {
    switch (npc->unit_class) {
      case npc_class_general_vendor:
      case npc_class_banker:
      case npc_class_wizard_vendor:
      case npc_class_hat_vendor:
      case npc_class_pet_vendor:
      case npc_class_holiday_vendor:
      case npc_class_hublen:
      case npc_class_gnome:
      case npc_class_runeword_vendor:
      case npc_class_mayor:
        reinterpret_cast<npc_custom_data *>(npc->custom_data)->npc_flags |= npc_flag_hidden;
        break;
      default:
        break;
    }
  }
}

// Clears the flag on every NPC, including ones that were never hidden, for which it changes
// nothing.
void npcs_end_invasion() {
  for (unit *npc = npc_list; npc; npc = npc->type_next)
    reinterpret_cast<npc_custom_data *>(npc->custom_data)->npc_flags &= ~npc_flag_hidden;
}

namespace {
// Usable and not hidden by an invasion: a hidden NPC is not drawn, so neither a vendor nor the
// mayor, the hublen or the gnome can be pointed at, used or picked up while it is gone.
bool npc_selectable(unit *npc) {
  const npc_custom_data *ncd = npc_get_custom_data(npc);
  if (!ncd || !(ncd->npc_flags & npc_flag_usable)) return false;
  return !(ncd->npc_flags & npc_flag_hidden);
}
}  // namespace

bool npc_test_selected(unit *npc, const vector2d *point) {
  if (!npc_selectable(npc) || !KVT_ASSERT_TEXT(point, "point")) return false;
  const box &b = npc->aabb;
  // Edges count as inside, so a point exactly on x1 or y1 selects the NPC.
  return point->x >= b.x0 && point->x <= b.x1 && point->y >= b.y0 && point->y <= b.y1;
}

bool npc_test_box_selected(unit *npc, const box *area) {
  if (!npc_selectable(npc) || !KVT_ASSERT_TEXT(area, "box")) return false;
  const box &b = npc->aabb;
  // Rejects when the boxes are apart on an axis. Touching counts as overlap: an NPC ending at x 5
  // is selected by an area starting at x 5.
  if (b.x0 > area->x1 || area->x0 > b.x1 || b.y0 > area->y1) return false;
  return b.y1 >= area->y0;
}

// Gives the position of the first collector on the list, which is the newest one, or the player's
// position when there is none.
void npc_collector_get_location(vector2d *position) {
  if (!KVT_ASSERT_TEXT(position, "position")) return;
  for (unit *npc = npc_list; npc; npc = npc->type_next)
    if (npc->unit_class == npc_class_collector) {
      *position = npc->position;
      return;
    }
  player_get_position(position);
}

// The explicit range test protects the table lookup; a failed check or a class outside the table
// gives -1, the same answer as a class with no building.
int32_t npc_get_building_type(const unit *npc) {
  if (!npc_check(npc)) return -1;
  if (npc->unit_class < 0 || npc->unit_class >= num_npc_types) return -1;
  return npc_classes[npc->unit_class].building_type;
}

bool npc_is_building_pickup(const unit *npc) { return npc_get_building_type(npc) != -1; }

// Only NPCs in the main world qualify, and one whose row is at or beyond zone_height fails the
// assertion and is left out.
bool npc_should_town_save(const unit *npc) {
  if (!npc_check(npc) || npc->world_id != world_main) return false;
  return KVT_ASSERT_TEXT((int32_t)std::floor(npc->position.y) < zone_height, "y < zone_height");
}
