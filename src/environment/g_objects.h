// World objects: trees, plants and crops, torches, chests, doors, platforms, beds, portals, the
// homestone, story stands and the like. An object is a unit of type unit_type_object whose class
// is a row of the objects table (object_definitions); its own state is the object custom data,
// `ocd`, laid over the unit's custom-data area. Objects live on exactly one of three lists: the
// active list (stepped every step), the inactive list (resting out of view, or kept for a
// taken-down building) and the delete list (freed by destroy_objects at the end of the step).
//
// Use: unit *o = object_new(class, world);  o->position = p;  object_place_in_world(o);
//      (or uint32_t id = object_create(world, &p, class, facing);)
//      objects_process() once per world step; destroy_objects() at the end of the step;
//      object_save / object_load inside the unit save; object_draw from the world's unit drawing;
//      object_interact / object_pick_up / object_set_popup from the selection handlers.
#pragma once
#include <cstddef>

#include "core/ec_matrix.h"
#include "core/ec_types.h"
#include "environment/environment_defs.h"
#include "units/g_units.h"

// ---- object flags (ocd.object_flags) ------------------------------------------------------------
// clang-format off
constexpr uint32_t swaying                   = 0x00000002u;  // swings after a chop
constexpr uint32_t object_flag_timber        = 0x00000004u;  // a falling tree top
constexpr uint32_t checks_nearby             = 0x00000020u;  // takes part in the near-the-player test
constexpr uint32_t growing                   = 0x00000040u;  // grows; the day clock makes it grown
constexpr uint32_t object_flag_rot           = 0x00000080u;  // rot countdown runs
constexpr uint32_t planted                   = 0x00000100u;  // planted by a player
constexpr uint32_t mound_73                  = 0x00000200u;  // replaced a mound of class 73
constexpr uint32_t mound_72                  = 0x00000400u;  // replaced a dirt mound (72)
constexpr uint32_t timed                     = 0x00000800u;  // object_timer counts steps to deletion
constexpr uint32_t regrows                   = 0x00001000u;  // object_param counts regrowths
constexpr uint32_t grown                     = 0x00002000u;  // the next growth test may replace it
constexpr uint32_t seen                      = 0x00004000u;  // drawn in the current frame
constexpr uint32_t object_flag_in_world      = 0x00008000u;  // linked into its tile
constexpr uint32_t mound_108                 = 0x00010000u;  // stands on a mound of class 108
constexpr uint32_t homestone_aura            = 0x00020000u;  // a placed homestone; its aura runs
constexpr uint32_t mound_152                 = 0x00040000u;
constexpr uint32_t object_flag_building_save = 0x00080000u;  // kept when its building is taken down
constexpr uint32_t mound_153                 = 0x00100000u;
constexpr uint32_t drawn_early               = 0x00200000u;  // drawn ahead of its row this frame
constexpr uint32_t animated                  = 0x00400000u;  // runs an object animation
// Bits a replacement takes over from its predecessor.
constexpr uint32_t object_replacement_carried = 0x001C1700u;
// clang-format on

constexpr int num_object_animations = 12;
constexpr int max_object_anim_frames = 8;
constexpr int object_record_size = 332;
constexpr uint32_t object_data_version = 3;

// The object custom data. Invariants: `timber_base_id` and `building_next_id` are unit ids or
// invalid_id (remapped after a load); `obj_anim_index` is -1 or a row 0..11 of the animation
// table whose class is the object's; the reserved words keep the values object_new gave them.
struct ocd {
  uint32_t object_flags;
  uint32_t reserved_4;
  float width_variation;
  float height_variation;
  int32_t sway_counter;
  int32_t sway_period;
  float sway_phase;
  float sway_phase_step;
  float sway_offset;
  float sway_amplitude;
  float timber_angle;
  float timber_speed;
  uint32_t timber_base_id;
  float depth_offset;
  uint32_t reserved_56[3];
  int32_t object_timer;
  int32_t object_param;
  int32_t building_cell_x;
  int32_t building_cell_y;
  int32_t map_icon_placed;
  int32_t story_page;
  uint32_t reserved_92[28];
  uint32_t building_next_id;
  int32_t obj_anim_index;
  uint32_t reserved_212[30];
};
static_assert(sizeof(ocd) == object_record_size);
static_assert(offsetof(ocd, width_variation) == 8);
static_assert(offsetof(ocd, timber_base_id) == 48);
static_assert(offsetof(ocd, depth_offset) == 52);
static_assert(offsetof(ocd, object_timer) == 68);
static_assert(offsetof(ocd, story_page) == 88);
static_assert(offsetof(ocd, building_next_id) == 204);
static_assert(offsetof(ocd, obj_anim_index) == 208);
static_assert(offsetof(ocd, reserved_212) == 212);

// One row of the object animation table; its texture coordinates are filled by calc_object_uvs.
struct object_animation_data {
  int32_t object_type;
  anim_data anim;
  vector2d frames[max_object_anim_frames];
  float uvs[max_object_anim_frames][4];
};
extern object_animation_data object_animations[num_object_animations];

// ---- lists and counters (game image) -----------------------------------------------------------
extern unit *object_active_list;
extern unit *object_inactive_list;
extern unit *object_delete_list;
extern int32_t num_active_objects;
extern int32_t num_inactive_objects;
extern int32_t num_objects;
extern uint32_t placed_homestone_id;  // unit id of the placed homestone, invalid_id none

// Image set-up of the object globals (no homestone, empty lists, the animation table).
void objects_image_init();
// Days a crop's object class needs to grow; 0 (reported) for a class out of range.
int32_t object_class_get_grow_days(int32_t object_class);
// The object record of a live object unit; null (asserted) for anything else.
ocd *object_ocd(unit *object);
const ocd *object_ocd(const unit *object);
// The table row of an object unit's class; null (asserted) for a bad unit or class.
const object_definition_data *object_row(const unit *object);

// ---- record and lists ---------------------------------------------------------------------------
// Creates an object of the class in the world (not yet placed, on the active list), or null.
unit *object_new(int32_t object_class, uint32_t world_id);
// The set-up shared with loading: collision box, depth, regrowths, animation, list, count.
void object_init_common(unit *object);
// Puts a created object into its world at its position (tile link, light, emitters, platforms).
void object_place_in_world(unit *object);
// Recomputes depth_offset for classes 0, 4, 35 and 178..182.
void object_set_depth(unit *object);
// Creates and places an object of a class at a position (facing 1 left, 2 right, else random);
// its id, or invalid_id (reported) when it cannot be made.
uint32_t object_create(uint32_t world_id, const vector2d *position, int32_t object_class, int32_t facing);
// Binds an animated class to its animation-table row.
void set_object_animation(unit *object);
// Classes 26, 56, 60 and 71 regrow without counting down.
bool is_perennial(int32_t object_class);
// Replaces the object by its row's replace class, or by a given class; false when not replaced.
bool spawn_object_replacement(unit *object);
bool spawn_object_type_replacement(unit *object, int32_t object_class);
// Flags an object for deletion and takes it off its list; freed by destroy_objects.
void object_delete(unit *object);
// Gives every object of the active and the inactive list that regrows one more regrowth.
void objects_set_extra_bloom();
// Frees every object flagged for deletion.
void destroy_objects();
// Releases one object (its list links untouched).
void object_free(unit *object);
// Frees every object of the active and inactive lists.
void objects_free();
void object_add_active_list(unit *object);
void object_remove_active_list(unit *object);
void object_add_inactive_list(unit *object);
// Unlinks an object from the inactive object list.
void object_remove_inactive_list(unit *object);
// Counts the members of the active and the inactive object list.
void objects_count_lists(int32_t *active, int32_t *inactive);
// Whether the object is placed on the floor (the class's place_ground).
bool object_is_floor_placing(const unit *object);
// Whether the object's row is a tall object (drawn from the tile 12 rows above its own).
bool object_is_tall_object(const unit *object);
// The drawing depth kept in an object's own data for the smoke of its emitter; 0 (reported
// "ocd") when the unit holds no object data.
float object_get_depth(const unit *object);

// ---- Object queries the player uses --------------------------------------------------------------
// Whether the object checks for players near it (object flags checks_nearby and in_world).
bool object_checks_nearby(const unit *object);
// Marks the object near the client's player (bit 0x01 of its per-client word).
void object_set_nearby_state(unit *object, uint32_t client_id);
// Whether the mound interaction allows the object's use.
bool object_test_mound_interact(unit *object, bool show_messages);

// Heads of the active and inactive object lists (linked through type_next).
extern unit *object_active_list;
extern unit *object_inactive_list;
// Torches of classes 0, 2 and 3.
bool object_is_torch(const unit *object);
// Doors of classes 78..83.
bool object_is_door(const unit *object);
// Switches a torch (0, 2, 3) to the torch class 0..3 with its size and facing.
void object_change_torch_type(unit *object, int32_t object_class);
// Whether the object is a keepsake of a building (stored with the blueprint when picked up).
bool object_is_building_save(const unit *object);
// Takes a keepsake out of the world onto the inactive list, chained to previous, with its cell.
void object_in_building_deactivate(unit *object, uint32_t previous, int32_t column, int32_t row);
// A building's spawn code filtered by the season: -1 for 196..199 unless the season is 3.
int32_t KVT_mod_season_building_tile(int32_t code);
// Puts an object's icon on the map (classes 88 and 136).
void check_map_drawing(unit *object);
// Whether the buildings' seasonal units stay away (true unless the season is 3).
bool KVT_mod_season_buildings_no_respawn();

// ---- what the day clock asks of the objects ----------------------------------------------------
extern unit *object_active_list;  // head of the active object list (linked through type_next)
// A growing object becomes grown, ready for the next growth test; a new day calls it.
void object_test_grow(unit *object);
// Ends or changes a season-bound object at a change of season.
void object_change_season(unit *object, int32_t season);

// ---- step ---------------------------------------------------------------------------------------
// Steps every object of the active list.
void objects_process();
// One object's step (swing, fall, nearby, rot, timer, aura, animation, emitters, icon).
void object_process(unit *object);
// Moves an out-of-view object to the inactive list when its class allows; true when moved.
bool object_deactivate(unit *object);
// The map icon of a portal or boss door; check_map_drawing re-puts placed ones.
void object_put_icon_on_map(unit *object);
// Whether an object counts for the player's search of a class nearby (class 36 counts for 5).
bool object_is_nearby(const unit *object, int32_t looking_for_class);
// Removes the platform flag under a platform object.
void platform_remove(unit *object);
// Creates and places a surface plant of class 6 + value % 3 in world 0.
void spawn_surface_object_kind(uint32_t value, const vector2d *position);
// The noon growth test: replaces a grown object; true for a planted one-step crop.
bool object_test_blossom(unit *object);
// The ground under an object went away (any_class: every class that can fall falls).
void object_fall(unit *object, bool any_class);
// A wall torch whose wall went away drops its item and is deleted.
void object_wall_torch_fall(unit *object);

// ---- chopping and tests -------------------------------------------------------------------------
// An axe blow; true when the object broke.
bool object_chop(uint32_t object_id, int32_t min_damage, int32_t max_damage, int32_t attack_power);
// Turns a tree into its stump and a falling top.
void split_tree_for_timber(unit *object, int32_t top_class, int32_t base_class);
bool object_test_box_selected(const unit *object, const box *area);
bool object_test_box_chopped(const unit *object, const box *area);

// ---- save and load ------------------------------------------------------------------------------
// Writes the 332-byte object part; 0 (asserted) for a bad buffer or unit.
int32_t object_save(uint8_t *buffer, const unit *object);
// Reads the object part of a unit the unit loader made from size bytes; false (asserted, the
// unit left unlinked) for truncated or impossible data.
bool object_load(const uint8_t *buffer, int32_t size, unit *object);
bool object_should_town_save(const unit *object);
void object_do_id_remap(unit *object);
void object_upgrade(unit *object);
void objects_finish_load();
void object_remove_from_world(unit *object);
void object_move_to_surface_spot(unit *object);
bool object_at_building_location_activate(uint32_t blueprint_item_id, int32_t cell_x, int32_t cell_y,
                                          const vector2d *location);
void object_in_building_remove_list(uint32_t list_head, uint32_t id_to_remove);

// ---- drawing ------------------------------------------------------------------------------------
constexpr int max_object_vertices = 2048;
constexpr int max_object_indexes = 3072;
// One vertex of the object list: w is 1.0 for a body quad, 0.0 for an outline quad.
struct object_vertex {
  float x, y, z, u, v, w;
  uint32_t colour;
};
static_assert(sizeof(object_vertex) == 28);
extern object_vertex object_vertices[max_object_vertices];
extern int32_t object_vertex_count;
extern int32_t object_index_count;
// Empties the object vertex list and the object model before a client's view is drawn.
void objects_reset_vertices();
// Hands the view's object quads to the object model.
void objects_submit_vertices();
// Loads the object sheet of the current season into object_texture_id with the seasonal art.
void objects_update_seasons_gfx();
// Fills the texture coordinates of every table row and animation frame.
void calc_object_uvs();
// Draws an object unit for the current client.
void object_draw(unit *object);

// ---- operating, interaction and pick-up ---------------------------------------------------------
void operate_object(unit *object);
void object_try_extra(uint32_t world_id, int32_t object_class);
void operate_chest(unit *object, bool replace);
void operate_rare_chest(unit *object, bool replace);
void operate_runeword_chest(unit *object, bool replace);
void operate_door(unit *object);
bool door_can_close(unit *object);
bool object_class_is_closed_door(int32_t object_class);
void object_change_torch_type(unit *object, int32_t new_class);
void operate_crystal_vein(unit *object);
void operate_gold_pile(unit *object);
void operate_object_spawn_item(unit *object);
void operate_seed_bag(unit *object);
void operate_rune_stone(unit *object, bool high);
// Sets the page 1..13 a story stand shows.
void object_story_stand_set_page(uint32_t object_id, int32_t page);
void operate_homestone(unit *object);
void operate_shrine(unit *object);
void operate_secret_portal(unit *object);
void operate_boss_door(unit *object);
void operate_story_stand(unit *object);
void operate_badlands_portal(unit *object);
// Harvest of a crystal plant by use: its shard is used at once.
void crystal_plant_to_shards(unit *object);
// The shard item class of a crystal family and plant class; -1 for any other pair.
int32_t crystal_shard_class(int32_t family, int32_t plant_class);
// Builds and shows the hover popup of an object for the current client.
void object_set_popup(unit *object, bool in_range, bool show_chop);
// The popup's first line for a mushroom (classes 89..96) or plant (169..176).
void set_mushroom_popup_name(unit *object);
// Adds a popup line showing a time (minutes and seconds in green from 60 up, else red seconds).
void object_popup_add_time_line(int32_t value);
// The object was used (left button, interact key); whether the use was taken.
bool object_interact(unit *object);
bool object_is_crop(unit *object);
bool object_test_mound_interact(unit *object, bool show_message);
void object_fertilize_mound(uint32_t mound_id, int32_t unused);
// The object was picked up (right button) with the shift state.
void object_pick_up(unit *object, bool shift);
void pick_crystal_plant(unit *object);
