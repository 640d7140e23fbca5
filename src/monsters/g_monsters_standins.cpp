// Stand-ins for the monster graphics, drawing, rescaling, nightmare buffs and the bosses' own
// modules until the monster subsystem's later modules provide them.
#include "core/ec_assert.h"
#include "core/ec_random.h"
#include "core/ec_tables.h"
#include "core/kvt_image.h"
#include "monsters/g_monsters.h"

KVT_STATE unique_monster_gfx_data unique_gfx[max_unique_monsters];

void monster_unique_gfx_reset() {
  for (unique_monster_gfx_data &slot : unique_gfx) {
    slot.texture_data = nullptr;
    slot.texture_id = invalid_id;
    slot.material_id = invalid_id;
    slot.model_id = invalid_id;
    slot.height = 0;
  }
}

void monster_load_gfx() {}
void monster_free_gfx() {}

// Makes the one hue-shift draw of a successful recolour, so a unique made without graphics
// draws as one made with them.
void create_unique_texture(int32_t unique_index, int32_t monster_type) {
  if (!KVT_ASSERT(unique_index >= 0) || !KVT_ASSERT(unique_index < max_unique_monsters)) return;
  if (!KVT_ASSERT(monster_type >= 0) || !KVT_ASSERT(monster_definitions && monster_type < num_monster_definitions))
    return;
  if (!KVT_ASSERT(monster_definitions[monster_type].can_be_unique)) return;
  KVT_RAND();
}

void monster_draw(uint32_t, unit *, bool) {}
void monsters_draw_force_draw_list(uint32_t, bool) {}
void monster_do_rescale(unit *, int32_t, int32_t) {}
void get_nightmare_buff() {}

void mogravain_init_vars(unit *) {}
void krampus_minion_die(unit *) {}
void mogravain_minion_die(unit *) {}
