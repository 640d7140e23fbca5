// The image-init sequence: each module's image-init function sets its non-zero initial values and
// binds its handler tables. Keep this a plain list in a fixed order; add one line per module.
#include "app/app_image.h"

#include "app/app_hooks.h"
#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_splash.h"
#include "core/ec_strings.h"
#include "core/gdi_main.h"
#include "core/s_cmd.h"
#include "environment/environment_defs.h"
#include "environment/g_ambient.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_game.h"
#include "game/g_intro.h"
#include "game/game_defs.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "items/g_items_pickup.h"
#include "items/item_defs.h"
#include "menus/g_account.h"
#include "menus/g_char_select.h"
#include "menus/g_character_create.h"
#include "menus/g_community.h"
#include "menus/g_main_menu.h"
#include "menus/g_menu_common.h"
#include "menus/g_multi_select.h"
#include "menus/g_news.h"
#include "menus/g_options_menu.h"
#include "monsters/g_monsters.h"
#include "monsters/g_monsters_gfx.h"
#include "monsters/g_npcs.h"
#include "monsters/monster_defs.h"
#include "player/g_player.h"
#include "sound/ec_fmod.h"
#include "sound/sound_defs.h"
#include "ui/g_ui.h"
#include "ui/g_ui_font.h"
#include "ui/ui_defs.h"
#include "units/g_buffdebuff.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_missiles.h"
#include "units/g_units.h"
#include "units/g_units_save.h"
#include "units/unit_defs.h"
#include "vfx/g_effects.h"
#include "vfx/g_emitters.h"
#include "vfx/vfx_defs.h"
#include "world/g_blueprint.h"
#include "world/g_dungeon_create.h"
#include "world/g_dungeon_geo.h"
#include "world/g_dungeon_select.h"
#include "world/g_rlg.h"
#include "world/world_defs.h"

// The data tables' owners describe them to the loader (the order of the calls is free: each
// writes its own rows; the loader's order is the table numbers').
static void data_tables_image_init() {
  sound_defs_image_init();
  unit_defs_image_init();
  world_defs_image_init();
  item_defs_image_init();
  monster_defs_image_init();
  environment_defs_image_init();
  vfx_defs_image_init();
  game_defs_image_init();
  ui_defs_image_init();
}

void KVT_image_init() {
  app_hooks_image_init();           // the engine's calls into the game (binds pointers only)
  assert_reset_sites();             // debug-log assertion sites: every slot free (line -1)
  strings_image_init();             // the string table's descriptor
  data_tables_image_init();         // the 22 data-table descriptors, each by its records' owner
  ec_fmod_image_init();             // game sound channels: no voice, sound -1
  environment_image_init();         // environment: channel ids -1, music silent, a new game's clock
  vro_materials_image_init();       // the 14 material types' operations
  gdi_main_image_init();            // app modes 0 and 12, pending mode none, window active
  controller_image_init();          // glyph set 2, controller states reset, bindings unbound
  console_image_init();             // console commands and app mode 15
  splash_image_init();              // app mode 1 and the unset graphics ids of the loading
  vro_engine_image_init();          // the five engine modules, render targets unset
  units_image_init();               // the unit types' activate, draw and delete rows
  buffdebuff_image_init();          // the 198 buff rows with their handlers, the buff imports
  dungeon_select_image_init();      // no block or object preview stands
  player_image_init();              // the player code's outside services
  missiles_image_init();            // the missiles' imports of the player and monster subsystems
  g_account_image_init();           // app mode 13, the account data reset
  g_main_menu_image_init();         // app mode 2, its graphics unset, no load notice
  menu_common_image_init();         // the front end's shared graphics unset, app mode 14
  g_news_image_init();              // app mode 3
  g_community_image_init();         // app mode 5, its graphics unset
  g_multi_select_image_init();      // app mode 8, keyboard for player 1, controller for player 2
  g_options_menu_image_init();      // app mode 4, the options graphics unset
  g_char_select_image_init();       // app mode 6, slot portraits and screen graphics unset
  g_char_create_image_init();       // app mode 7, its graphics unset
  dungeon_create_image_init();      // portals and row models unset, view columns drawn in place
  npcs_image_init();                // no NPC sheet, no NPCs
  objects_image_init();             // no placed homestone, the object animation table
  ambient_image_init();             // no pets, free pet texture slots
  g_rlg_image_init();               // level generator: no secret portal rooms, no last layout
  dungeon_geo_image_init();         // terrain sheets and materials unset
  ui_font_image_init();             // the glyph atlas unset
  ui_image_init();                  // interface graphics unset, scale 1, no pending notice
  vfx_image_init();                 // effect models and materials unset
  emitters_image_init();            // the 54 emit functions, empty active list
  blueprint_image_init();           // no blueprint decoded
  monsters_image_init();            // empty monster lists, no forced draw, the two initial wand directions
  monster_gfx_image_init();         // the monster cell tables
  unit_save_image_init();           // the unit types' save and load rows
  buffdebuff_display_image_init();  // the buff display's imports of the view and the interface
  g_game_image_init();              // app modes 10 and 11, no ancient page, no panel
  intro_image_init();               // app mode 9, its graphics and channel ids unset
  items_pickup_image_init();        // no targeting cursor item
}
