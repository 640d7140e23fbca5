// The game services the seasonal content switches use (port/mod_season.h).
#include "core/ec_splash.h"
#include "core/gdi_main.h"
#include "environment/g_environment.h"
#include "generated/kvt_ids.h"
#include "gfx/vro_sprite.h"
#include "gfx/vro_texture.h"
#include "monsters/g_npcs.h"
#include "port/mod_season.h"
#include "units/g_units.h"
#include "world/g_blueprint.h"

namespace {

constexpr int32_t npc_class_decoration = 12;
constexpr int32_t first_decoration_object = object_class_object_146, last_decoration_object = object_class_windmill;

int32_t season() { return current_season; }
bool game_mode() { return current_app_mode == appmode_game; }
uint32_t object_texture() { return object_texture_id; }
uint32_t npc_texture() { return npc_texture_id; }
// Reports no slots while the unit table does not exist, so a loop over the slots does nothing
// then.
int32_t num_unit_slots() { return unit_hash_table ? max_units : 0; }

bool unit_is_decoration(int32_t slot) {
  if (!unit_hash_table || slot < 0 || slot >= max_units) return false;
  const unit &u = unit_hash_table[slot];
  // The low bits of a unit's id hold its slot, so a record whose id is unset or points to another
  // slot is not a live unit of this slot. Only the main world counts.
  if (u.id == invalid_id || (u.id & unit_id_mask) != (uint32_t)slot || u.world_id != world_main) return false;
  if (u.unit_type == unit_type_object)
    return u.unit_class >= first_decoration_object && u.unit_class <= last_decoration_object;
  return u.unit_type == unit_type_npc && u.unit_class == npc_class_decoration;
}

// Checks the slot number but not what the slot holds. The caller must first ask
// unit_is_decoration, or another unit could be deleted.
void delete_slot(int32_t slot) {
  if (unit_hash_table && slot >= 0 && slot < max_units) unit_delete(&unit_hash_table[slot]);
}

// Returns null and leaves width and height untouched if the sheet cannot be opened. The size is
// read and the pixels are decompressed before the sprites are freed, since both need the id.
uint32_t *decode_sheet(const char *file, bool clear, int32_t *width, int32_t *height) {
  const uint32_t id = vro_rz6_new_sprites(file);
  if (id == invalid_id) return nullptr;
  int w = 0, h = 0;
  vro_rz6_get_sprite_size(id, 0, &w, &h);
  uint32_t *pixels = vro_rz6_decompress(id, 0, clear);
  vro_rz6_free_sprites(id);
  *width = w;
  *height = h;
  return pixels;
}

void copy_texture(uint32_t texture, const uint32_t *pixels, int32_t width, int32_t height) {
  copy_texture_to_card(texture, pixels, width, height);
}

}  // namespace

// The entries are matched by position, so their order must stay that of the fields in
// mod_season_services.
const mod_season_services mod_season_game = {
    season,         game_mode,          object_texture, npc_texture,
    num_unit_slots, unit_is_decoration, delete_slot,    dungeon_event_respawn_buildings,
    decode_sheet,   copy_texture,
};
