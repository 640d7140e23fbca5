// Stand-ins for the item services not built yet: pick-up, containers, names and ancients.
#include "core/ec_types.h"
#include "core/kvt_image.h"
#include "items/g_items.h"

safestring *item_get_name(uint32_t) { return nullptr; }
void item_remove_vault(unit *) {}
void do_ancient_reset(unit *, bool) {}
void item_quartz_pickup(unit *) {}
void item_reveal_recipe_group(int32_t) {}
bool player_has_inventory_space(int32_t, int32_t) { return false; }
bool player_add_inventory_item(uint32_t, bool, bool) { return false; }

void item_get_blueprints(uint32_t, const int32_t **foreground, const int32_t **background, const int32_t **farback) {
  *foreground = *background = *farback = nullptr;
}
int32_t item_get_blueprint_type(uint32_t) { return -1; }
int32_t item_class_get_blueprint_type(int32_t) { return -1; }
int32_t item_get_object_class(uint32_t) { return -1; }
void player_use_hotbar_selected() {}
int32_t item_get_inv_sound(uint32_t) { return -1; }
int32_t item_ore_class_for_depth(uint32_t, int32_t) { return -1; }
void item_operate(uint32_t) {}
bool item_is_block(uint32_t) { return false; }
bool unique_item_can_operate(unit *) { return false; }

bool item_is_in_vault(const unit *) { return false; }
bool item_is_on_character(const unit *) { return false; }
uint32_t item_get_player_id(const unit *) { return invalid_id; }
void item_new_world(unit *, const vector2d *) {}
int32_t item_get_stack_count(uint32_t) { return 0; }
KVT_STATE uint32_t identify_scroll_id;
KVT_STATE uint32_t enchant_book_id;
KVT_STATE uint32_t unbind_key_id;
