// Loading and freeing of every game graphic and sound (see app_graphics.h).
#include "app/app_graphics.h"

#include <cstdio>

#include "core/ec_assert.h"
#include "core/ec_overlay.h"
#include "core/ec_splash.h"
#include "core/gdi_main.h"
#include "environment/environment_defs.h"
#include "environment/g_environment.h"
#include "environment/g_objects.h"
#include "game/g_story.h"
#include "gfx/vro_engine.h"
#include "gfx/vro_material.h"
#include "gfx/vro_model.h"
#include "gfx/vro_texture.h"
#include "monsters/g_monsters_gfx.h"
#include "player/g_player_gfx.h"
#include "sound/ec_fmod.h"
#include "ui/g_ui.h"
#include "units/g_buffdebuff_display.h"
#include "units/g_client.h"
#include "world/g_dungeon_geo.h"

// Builds the game's sprite sheets as chains of ids, a texture, then a material on that texture,
// then a model on that material, and calls the subsystems' own loaders between them. Loading runs
// in one fixed sequence, reports a percentage to the splash between steps, and does nothing once
// game_graphics_loaded is set. Freeing walks the groups in reverse, and takes each chain apart
// from the model down to the texture.
static void unset(graphics_set_data &set) { set = graphics_set_data{invalid_id, invalid_id, invalid_id}; }

static void bar(int32_t percent) { splash_show_progress(percent); }

// The order is forced: the material needs the texture's id and the model needs the material's, and
// each call writes its id into the set for the next one.
static void load_set(graphics_set_data &set, const char *file, int material_type, int layer, int max_vertices) {
  vro_texture_safe_new(&set.texture_id, file);
  vro_material_safe_new(&set.material_id, material_type, set.texture_id, layer);
  vro_model_safe_new(&set.model_id, set.material_id, max_vertices);
}

// Reverse of load_set, so nothing is freed while something built on it still stands.
static void free_set(graphics_set_data &set) {
  vro_model_safe_free(&set.model_id);
  vro_material_safe_free(&set.material_id);
  vro_texture_safe_free(&set.texture_id);
}

static void objects_load_gfx() {
  KVT_ASSERT(object_texture_id == invalid_id);
  // A sheet that is already there is kept instead of being loaded over, which would lose the only
  // id it can be freed by.
  if (object_texture_id == invalid_id)
    object_texture_id = vro_texture_add_empty_from_rz6file("units\\objects_base.rz6");
  KVT_ASSERT(object_texture_id != invalid_id);
  objects_update_seasons_gfx();
  vro_material_safe_new(&object_material_id, material_type_sprite, object_texture_id, sprite_layer);
  vro_model_safe_standard_indexed_new(&object_model_id, object_material_id, 2048, 3072);
  calc_object_uvs();
}

// Every client gets its own texture, material and model, but all of them load the one sheet named
// by the first ambient definition.
static void pets_load_gfx() {
  char file[128];
  const char *sheet =
      (ambient_definitions && num_ambient_definitions > 0) ? ambient_definitions[0].sprite_filename : "";
  // The name is cut at 63 characters, so the path takes at most 11 + 63 + 4 = 78 of the 128 bytes.
  snprintf(file, sizeof(file), "units\\pets\\%.63s.rz6", sheet);
  for (int c = 0; c < max_clients; c++) {
    // Drops the old ids without freeing them, so an earlier load must have been freed before this
    // runs.
    unset(pet_gfx[c]);
    vro_texture_safe_new(&pet_gfx[c].texture_id, file);
    pet_gfx_value[c] = 0.0f;
    vro_material_safe_new(&pet_gfx[c].material_id, material_type_sprite, pet_gfx[c].texture_id, sprite_layer);
    vro_model_safe_new(&pet_gfx[c].model_id, pet_gfx[c].material_id, 48);
  }
  // One table of rectangles is enough, since every client's texture comes from the same file.
  splash_fill_grid_rects(pet_rects, num_pet_rects, 8, 4);
}

void game_load_all_graphics() {
  if (game_graphics_loaded) return;
  environment_create_materials();
  bar(10);
  env_one_calculate_uvs();
  bar(15);
  player_load_gfx();
  bar(20);
  monster_load_gfx();
  bar(25);
  load_set(item_icon_gfx, "ui_gfx\\item_icons.rz6", material_type_sprite, sprite_layer, 6144);
  splash_fill_grid_rects(item_icon_rects, num_item_icon_rects, 32, 32);
  bar(30);
  objects_load_gfx();
  bar(35);
  load_set(npc_gfx, "units\\npcs\\npcs.rz6", material_type_sprite, sprite_layer, 192);
  splash_fill_grid_rects(npc_rects, num_npc_rects, 16, 8);
  bar(40);
  pets_load_gfx();
  bar(45);
  ui_init_graphics();
  bar(50);
  // A plain material has no texture, hence the invalid id in the texture's place.
  vro_material_safe_new(&vfx_plain_material_id, material_type_plain, invalid_id, vfx_layer);
  // Made by hand and not with load_set, because this set gets no model here.
  vro_texture_safe_new(&vfx_gfx.texture_id, "units\\vfx.rz6");
  vro_material_safe_new(&vfx_gfx.material_id, material_type_alpha_sprite, vfx_gfx.texture_id, vfx_layer);
  splash_fill_grid_rects(vfx_rects, num_vfx_rects, 8, 8);
  bar(55);
  load_set(buff_icon_gfx, "ui_gfx\\buffdebuff.rz6", material_type_ui, splash_layer, 384);
  splash_fill_grid_rects(buff_icon_rects, num_buff_icon_rects, 8, 16);
  // Only a copy of the id: the model belongs to buff_icon_gfx.
  buffdebuff_model_id = buff_icon_gfx.model_id;
  bar(60);
  bar(65);
  sounds_load_all();
  bar(75);
  story_load_all();
  debug_overlay = debug_show_dps = debug_show_log = false;
  bar(80);
  bar(100);
  // Set last, after every step has run.
  game_graphics_loaded = true;
}

void game_free_all_graphics() {
  free_set(buff_icon_gfx);
  // The model went with its set above, so the copy is only cleared, not freed a second time.
  buffdebuff_model_id = invalid_id;
  vro_material_safe_free(&vfx_plain_material_id);
  vro_material_safe_free(&vfx_gfx.material_id);
  vro_texture_safe_free(&vfx_gfx.texture_id);
  ui_free_graphics();
  for (graphics_set_data &set : pet_gfx) free_set(set);
  free_set(npc_gfx);
  vro_model_safe_free(&object_model_id);
  vro_material_safe_free(&object_material_id);
  vro_texture_safe_free(&object_texture_id);
  free_set(item_icon_gfx);
  monster_free_gfx();
  player_free_gfx();
  // The terrain's block and overlay sheets, made by env_one_calculate_uvs.
  vro_material_safe_free(&block_material);
  vro_material_safe_free(&overlay_material);
  vro_texture_safe_free(&block_texture_id);
  vro_texture_safe_free(&overlay_texture_id);
  environment_free_materials();
}
