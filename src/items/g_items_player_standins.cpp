// Stand-ins for the item services the player uses, until the item subsystem provides them: no
// item has a look, stats, charges or a class; the mushroom deal does its
// whole (small) work, as the player's creation depends on their draws and values.
#include "core/ec_random.h"
#include "items/g_items.h"
#include "player/player_defs.h"

int32_t item_get_look(uint32_t) { return 0; }
int32_t item_unit_get_look(unit *) { return 0; }
int32_t item_get_outfit(uint32_t) { return 0; }
int32_t item_get_weapon_type(unit *) { return 0; }
bool item_is_identified(unit *) { return false; }
bool item_is_wand(unit *) { return false; }
bool item_is_staff(unit *) { return false; }
bool item_is_pick(unit *) { return false; }
void item_get_weapon_flash(unit *, vector2d *) {}
int32_t item_get_damage_type(unit *) { return 0; }
void item_activate_ancient_item_cooldown(uint32_t, int32_t) {}
void item_attempt_ancient_respec(uint32_t, bool) {}
int32_t item_get_ambient_pet_type(uint32_t) { return 0; }
bool item_id_check_closet_unlock(uint32_t) { return false; }
bool item_is_blueprint(uint32_t) { return false; }
bool item_is_in_world(uint32_t) { return false; }
bool player_operate_hotbar_seeds(bool) { return false; }

void items_init_mushrooms(uint32_t *entries, int32_t, int32_t first) {
  picker_size = 0;
  for (int32_t i = 0; i < 8; i++) picker_add(first + i);
  for (int32_t i = 0; i < 8; i++) {
    int32_t value = picker_choose();
    entries[i] = (uint32_t)value;
    picker_remove_value(value);
  }
}
