// Stand-ins for the item lists until the items subsystem provides them: no items.
#include "core/ec_types.h"
#include "items/g_items.h"

void items_count_lists(int32_t *active, int32_t *inactive) { *active = *inactive = 0; }

void item_draw(unit *, bool) {}
void item_delete(unit *) {}

uint32_t item_create(uint32_t, int32_t, int32_t, int32_t, int32_t) { return invalid_id; }
int32_t item_get_drop_ilevel(uint32_t, int32_t) { return 1; }
bool item_class_is_block(int32_t) { return false; }
int32_t item_get_block_class(uint32_t) { return -1; }
void item_quartz_pickup(unit *) {}
void item_reveal_recipe_group(int32_t) {}
void item_place_in_dungeon(uint32_t, const vector2d *, bool) {}
void item_fall(unit *, bool) {}
bool player_has_inventory_space(int32_t, int32_t) { return false; }
bool player_add_inventory_item(uint32_t, bool, bool) { return false; }
void item_attempt_reset_delete(unit *) {}
void destroy_items() {}

uint32_t item_new(uint32_t, int32_t, int32_t, int32_t, int32_t, bool) { return invalid_id; }
void item_get_blueprints(uint32_t, const int32_t **foreground, const int32_t **background, const int32_t **farback) {
  *foreground = *background = *farback = nullptr;
}
int32_t item_get_blueprint_type(uint32_t) { return -1; }
int32_t item_class_get_blueprint_type(int32_t) { return -1; }
int32_t item_get_object_class(uint32_t) { return -1; }
void player_use_hotbar_selected() {}
uint32_t item_new(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return invalid_id; }

int32_t item_save(uint8_t *, unit *) { return 0; }
bool item_load(const uint8_t *, unit *, int32_t *) { return false; }
void items_do_id_remap() {}
void check_upgrade_item(unit *) {}
bool item_is_in_vault(const unit *) { return false; }
bool item_is_on_character(const unit *) { return false; }
uint32_t item_get_player_id(const unit *) { return invalid_id; }
void item_new_world(unit *, const vector2d *) {}
bool item_class_is_ore(int32_t) { return false; }
void item_update_armor_stats(uint32_t) {}
uint32_t item_if_class_then_delete(uint32_t item_id, int32_t) { return item_id; }
uint32_t item_if_class_then_change_class(uint32_t item_id, int32_t, int32_t) { return item_id; }
void item_if_ancient_then_reset(uint32_t, bool) {}
void item_set_player_id(uint32_t, uint32_t) {}
int32_t item_get_stack_count(uint32_t) { return 0; }
