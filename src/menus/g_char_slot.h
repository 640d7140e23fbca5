// Character slots: what the front end knows of the ten saved characters (read from the headers of
// their character files "kvtc_%i.sav") and a small portrait of each with a looping idle animation.
//
// Use: char_slots_load() fills the ten records (character selection's entry does it); each due
//      tick char_slot_animate_character(i) for every active slot; each frame the user empties the
//      slot's model and calls char_slot_draw_character(i, x, y). The user frees the portrait
//      graphics (char_slot_free_graphics) when it leaves.
#pragma once
#include <cstdint>

#include "player/player_defs.h"
#include "units/g_game_globals.h"

constexpr int num_character_slots = 10;
constexpr int num_idle_frames = 4;
constexpr int max_csplayer_vertices = 6;
constexpr int32_t char_slot_idle_ticks = 15;
constexpr int32_t char_slot_first_idle_frame = 8;  // player sprite frames 8..11

// One save slot as the front end shows it. Invariant: name, level, class, look, game_style and
// alive are meaningful only while active; the graphics ids are invalid_id or own a portrait.
struct character_slot_data {
  bool active;      // the slot holds a character whose save header was read
  bool damaged;     // the character file exists but its header is not valid
  bool selectable;  // the local player now choosing may pick this slot
  char name[65];
  int32_t level;
  int32_t char_class;
  player_look_data look;
  int32_t game_style;  // 0..4
  bool alive;
  uint32_t material_id, texture_id, model_id;
  int32_t anim_frame_index;  // 0..3
  int32_t anim_timer;        // steps left until the next idle frame
};

extern character_slot_data character_slots[num_character_slots];

// Reads the ten slot records from the character files and creates the portraits of the used ones;
// draws two random numbers per slot in slot order.
void char_slots_load();
// Fills a slot's record from the header of the named character file; false when it cannot be read.
bool set_character_slot(int32_t slot, const wchar16 *file_name);
// Composes the slot's look and creates its portrait texture, material and model.
void create_slot_graphics(int32_t slot);
// Frees a slot's portrait model, material and texture (ids set to invalid_id).
void char_slot_free_graphics(int32_t slot);
// One idle-animation step of a slot.
void char_slot_animate_character(int32_t slot);
// Puts the slot's current idle frame into its model, in the 24T frame whose top left is (x, y).
void char_slot_draw_character(int32_t slot, float x, float y);
// Appends one portrait vertex (white); refused beyond max_csplayer_vertices.
void character_add_vert(float x, float y, float u, float v);
