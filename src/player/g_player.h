// Player character: the player sprite sheets.
#pragma once
#include <cstdint>

// Loads the player sprite sheets with their textures and materials (loading step at 15 %).
void player_load_gfx();
// Frees them (app mode 12).
void player_free_gfx();

struct vector2d;
// Writes the current client's player's position and answers its world id; 0 (reported, the
// output untouched) without a current player.
int32_t player_get_position(vector2d *position);

struct safestring;
// Fills text with the current player's position, velocity and wand value for the debug block;
// false (reported, text untouched) without a current client or player.
bool player_fill_status_string(safestring *text);
// Fills text with the player's damage-per-second line; false when there is none to show.
bool player_make_dps_string(safestring *text);

// The current client's player's map start level 1..100; 1 (reported) without a current player
// or with a stored value outside that range.
int32_t player_get_map_start_level();

struct unit;
// Moves a player standing inside solid ground out of it; nothing for other units.
void KVT_fix_stuck_player(unit *u);
// Builds the player's vertices (body, arms, weapon, name) for the current client.
void player_create_geometry(unit *player);
// Copies the weapon end position, direction and angle the player update stored in the player's
// record; false when there is none to copy.
bool player_copy_wand_end(const unit *player, vector2d *position, vector2d *direction, float *angle);

// The current client's player unit; null (reported) without a current client or player.
unit *player_get_unit();
// The world of the current client's player; 0 (reported) without one.
uint32_t player_get_world_id();
// The client of the current client's player (reported, 0 without one).
uint32_t player_get_client_id();
// The client index 0..3 of a player unit (reported, 0 for a null unit).
uint32_t player_unit_get_client_id(const unit *player);
// The survival rank of the current client's player; 0 without one.
int32_t player_get_survival_rank();
// The current client's player's survival flag word of a page 0..4; 0 without one.
uint32_t player_get_survival_flags(int32_t page);
// Adds survival experience to the current client's player.
void player_gain_survival_exp(int32_t amount);
// Puts count blocks of a tile id into the current client's player's block inventory.
void player_add_to_block_inventory(int32_t tile_id, int32_t count, int32_t show);
// Whether the player places an object, block or blueprint (placing modes 7 and 8).
bool player_is_any_placing(const unit *player);
// Whether the current client's player places with an interactive preview (placing mode 7).
bool player_is_interactive_placing();
// The player's per-step placing (key flags: bit 8 farback, bit 5 background; forced rebuilds).
void player_update_place(unit *player, uint32_t key_flags, bool forced);
// Recounts the buildings of each type of the current client's player.
void player_update_buildings();
// How many buildings of a blueprint type the player owns, counting carried blueprints.
int32_t player_get_building_count(int32_t type);
// Frees the saved-building slots of a blueprint item that hold no keepsakes.
void player_clear_saved_blueprint_id(uint32_t item_id);
// Records a picked-up building's blueprint item and the head of its keepsake chain.
void player_set_building_unit_list(uint32_t item_id, uint32_t head);
// Whether a saved-building slot is free.
bool player_has_building_pickup_space();
// Ends the player's placing of an item (discarding the preview).
void player_finished_item_placing(unit *player, bool discard);
