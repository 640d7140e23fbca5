// World objects: the object sprite sheet of the current season and its animation rectangles.
#pragma once
#include "core/ec_types.h"

// Loads the object sheet of the current season into object_texture_id with the seasonal art.
void objects_update_seasons_gfx();
// Fills the texture rectangles of the object animation frames.
void calc_object_uvs();

// Counts the members of the active and the inactive object list.
void objects_count_lists(int32_t *active, int32_t *inactive);

struct unit;
// Unlinks an object from the inactive object list.
void object_remove_inactive_list(unit *object);
// Pushes an object on the active object list and sets unit_flag_active_list.
void object_add_active_list(unit *object);
// Flags an object for deletion and takes it off its list; freed by destroy_objects.
void object_delete(unit *object);
// Draws an object unit for the current client.
void object_draw(unit *object);

struct vector2d;
// Creates and places an object of a class at a position (facing 1 left, 2 right, else random);
// its id, or invalid_id (reported) when it cannot be made.
uint32_t object_create(uint32_t world_id, const vector2d *position, int32_t object_class, int32_t facing);
// The ground under an object went away (hard: it was dug away).
void object_fall(unit *object, bool hard);
// A wall torch whose wall went away drops its item and is deleted.
void object_wall_torch_fall(unit *object);
// Creates an object of the class in the world (not yet placed), or null ("ocd").
unit *object_new(int32_t object_class, uint32_t world_id);
// Puts a created object into its world at its position (tile list, in-world flag).
void object_place_in_world(unit *object);
// Sets the page 1..13 a story stand shows.
void object_story_stand_set_page(uint32_t object_id, int32_t page);
// Frees every object flagged for deletion.
void destroy_objects();
extern uint32_t placed_homestone_id;  // unit id of the placed homestone, invalid_id none
// Image set-up of the object globals (no homestone).
void objects_image_init();
// Whether the object is placed on the floor (the box query's tile-object search skips it).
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
// Whether the object is a crop the current client may harvest.
bool object_is_crop(const unit *object);
// Whether the mound interaction allows the object's use.
bool object_test_mound_interact(unit *object, bool show_messages);

// Heads of the active and inactive object lists (linked through type_next).
extern unit *object_active_list;
extern unit *object_inactive_list;
// Torches of classes 0, 2 and 3.
bool object_is_torch(const unit *object);
// Doors of classes 78..83.
bool object_is_door(const unit *object);
// Whether the object stands on the floor (else it hangs on a wall).
bool object_is_floor_placing(const unit *object);
// Switches a torch (0, 2, 3) to the torch class 0..3 with its size and facing.
void object_change_torch_type(unit *object, int32_t object_class);
// Whether the object is a keepsake of a building (stored with the blueprint when picked up).
bool object_is_building_save(const unit *object);
// Takes a keepsake out of the world onto the inactive list, chained to previous, with its cell.
void object_in_building_deactivate(unit *object, uint32_t previous, int32_t column, int32_t row);
struct ivector2d;
// Puts back the blueprint item's saved keepsake of cell (column, row) at tile; false when none.
bool object_at_building_location_activate(uint32_t item_id, int32_t column, int32_t row, ivector2d tile);
// A building's spawn code filtered by the season: -1 for 196..199 unless the season is 3.
int32_t KVT_mod_season_building_tile(int32_t code);
// Puts an object's icon on the map (classes 88 and 136).
void check_map_drawing(unit *object);
// Whether the buildings' seasonal units stay away (true unless the season is 3).
bool KVT_mod_season_buildings_no_respawn();

// ---- Save records (after the unit header: the 332-byte object part) ----
// Writes the 332-byte object part; 0 (asserted) for a bad buffer or unit.
int32_t object_save(uint8_t *buffer, const unit *object);
// Reads the object part of size bytes; false for truncated or impossible data.
bool object_load(const uint8_t *buffer, int32_t size, unit *object);
bool object_should_town_save(const unit *object);
void object_do_id_remap(unit *object);
void objects_finish_load();
