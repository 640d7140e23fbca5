// Stand-ins for the monster graphics until the monster subsystem provides them.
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

void monsters_count_lists(int32_t *active, int32_t *inactive) { *active = *inactive = 0; }

void monster_remove_inactive_list(unit *) {}
void monster_add_active_list(unit *) {}
void monster_delete(unit *) {}
void monster_draw(uint32_t, unit *, bool) {}
void monster_remove_force_draw(unit *) {}
bool monster_get_end_of_wand(unit *, vector2d *, vector2d *, float *) { return false; }

void monster_fall(unit *) {}
void monster_wall_fall(unit *, int32_t, int32_t) {}
KVT_STATE monster_spawn_group monster_spawn_groups[num_spawn_group_worlds][num_spawn_group_zones];
KVT_STATE unit *monster_active_list;
KVT_STATE unit *monster_inactive_list;

uint32_t monster_create(int32_t, uint32_t, const vector2d *, int32_t, int32_t) { return invalid_id; }
void create_main_spawn_groups(int32_t) {}
void create_badlands_spawn_groups(int32_t) {}
void destroy_monsters() {}
void monster_do_rescale(unit *, int32_t, int32_t) {}
void get_nightmare_buff() {}

int32_t monster_get_hp_percent(unit *) { return 100; }
void monster_get_hit(unit *, bool) {}
void monster_die(uint32_t, uint32_t, bool) {}
void monsters_draw_force_draw_list(uint32_t, bool) {}
void monster_start_knockback(unit *, unit *) {}
void monster_death_common(unit *) {}
void monster_clear_target(unit *) {}

void monster_nighttime_spawn() {}
void monster_nightime_invasion() {}

KVT_STATE uint32_t force_draw_monster_id;
void monster_process(unit *) {}
void monster_remove_active_list(unit *) {}
void monster_add_inactive_list(unit *) {}
void monsters_reset_vertices() {}
void monsters_reset() {}
void monsters_set_difficulty_textures() {}
void monster_free(unit *) {}
