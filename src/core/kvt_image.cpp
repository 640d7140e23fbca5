// Builds the game image: each module's image-init function sets its non-zero initial values and
// binds its handler tables. Keep this a plain list in a fixed order; add one line per module.
#include "core/kvt_image.h"

#include "core/ec_assert.h"
#include "core/ec_controller.h"
#include "core/ec_splash.h"
#include "core/ec_strings.h"
#include "core/ec_tables.h"
#include "core/gdi_main.h"
#include "core/s_cmd.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "menus/g_account.h"
#include "menus/g_main_menu.h"
#include "player/g_player.h"
#include "sound/ec_fmod.h"
#include "units/g_buffdebuff.h"
#include "units/g_units.h"
#include "world/g_dungeon_create.h"
#include "world/g_rlg.h"

void KVT_image_init() {
  assert_reset_sites();            // debug-log assertion sites: every slot free (line -1)
  strings_image_init();            // the string table's descriptor
  ec_tables_image_init();          // the 22 data-table descriptors
  ec_fmod_image_init();            // game sound channels: no voice, sound -1
  environment_sound_image_init();  // environment sound channel ids -1 (stand-in)
  vro_materials_image_init();      // the 14 material types' operations
  gdi_main_image_init();           // app modes 0 and 12, pending mode none, window active
  controller_image_init();         // glyph set 2, controller states reset, bindings unbound
  console_image_init();            // console commands and app mode 15
  splash_image_init();             // app mode 1 and the unset graphics ids of the loading
  vro_engine_image_init();         // the five engine modules, render targets unset
  units_image_init();              // the unit types' activate, draw and delete rows
  buffdebuff_image_init();         // the 198 buff rows with their handlers, the buff imports
  player_image_init();             // the player code's outside services
  g_account_image_init();          // app mode 13 (stand-in)
  g_main_menu_image_init();        // app mode 2 (stand-in)
  dungeon_create_image_init();     // portals and row models unset, view columns drawn in place
  objects_image_init();            // no placed homestone (stand-in)
  g_rlg_image_init();              // level generator: no secret portal rooms, no last layout
}
