// Seasonal content switches: plain hooks that other subsystems call at fixed points to tie the
// winter decorations of the town's buildings, the autumn art of the furniture sheet, the seasonal
// currency and the vendors' outfits to the day clock's season. Each hook keeps its own small
// state outside the game image (a start-state snapshot neither saves nor restores it). Two of
// them read optional pictures from the "mods" folder; a missing or short file leaves the content
// as it is and writes one line to standard error.
//
// The hooks reach the game only through mod_season_game, the table of game services the game
// defines for them.
//
// Use: KVT_mod_season_buildings_loading();            loading mode, before a game starts
//      KVT_mod_season_outfits(); ...; KVT_mod_season_buildings();   NPC step, every step
//      code = KVT_mod_season_building_tile(code);     blueprint spawner, per entry
#pragma once
#include <cstdint>

#include "generated/kvt_ids.h"

constexpr int mod_season_art_pixels = 131072;     // 256 rows of 512 pixels (524,288 bytes)
constexpr int mod_season_outfit_pixels = 131072;  // a 512 x 256 NPC sheet
constexpr int32_t mod_season_currency_class = item_class_currency_1022;
constexpr int32_t mod_season_autumn_currency_class = item_class_currency_533;

// Re-arms the building switch for the next game.
void KVT_mod_season_buildings_loading();
// -1 (nothing spawned) for the decoration entries 196..199 unless it is winter; else the entry.
int32_t KVT_mod_season_building_tile(int32_t entry);
// Whether the building respawn must not run (true unless it is winter).
bool KVT_mod_season_buildings_no_respawn();
// The building switch: puts up (winter) or puts away the decorations once per load and season.
void KVT_mod_season_buildings();
// Lays the autumn art over the object texture (after the autumn sheet was made).
void KVT_mod_season_buildings_art();
// The seasonal currency item class of a drop: 533 in autumn, else the class given.
int32_t KVT_mod_season_currency(int32_t item_class);
// The outfit switch: loads the season's NPC sheet once per change of season in the game mode.
void KVT_mod_season_outfits();
// Forgets the hooks' state as at program start (a test's fresh run); the second only the building
// switch's and the art's.
void KVT_mod_season_forget();
void KVT_mod_season_forget_buildings();

// What the game hands the hooks.
struct mod_season_services {
  int32_t (*season)();                       // the day clock's season 0..3
  bool (*game_mode)();                       // the game mode (11) is current
  uint32_t (*object_texture)();              // the object sheet's texture id
  uint32_t (*npc_texture)();                 // the NPC sheet's texture id
  int32_t (*num_unit_slots)();               // slots of the unit table
  bool (*unit_is_decoration)(int32_t slot);  // a live unit of world 0: object 146..148 or NPC 12
  void (*unit_delete)(int32_t slot);         // flags the unit of the slot for deletion
  void (*respawn_buildings)();               // the world grid's building respawn
  // Loads a sprite file, decodes sprite 0 into the shared buffer (cleared first when asked) and
  // frees it; the buffer, or null when the file cannot be loaded; its size in width and height.
  uint32_t *(*decode_sheet)(const char *file, bool clear, int32_t *width, int32_t *height);
  void (*copy_texture)(uint32_t texture, const uint32_t *pixels, int32_t width, int32_t height);
};
extern const mod_season_services mod_season_game;

// Decoration entries of a building blueprint (196 an NPC of class 12; 197..199 objects 146..148).
constexpr int32_t mod_season_first_decoration = 196;
constexpr int32_t mod_season_last_decoration = 199;
constexpr int32_t mod_season_winter = 3;
