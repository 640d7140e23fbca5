// NPC save records: the 200-byte NPC part of a unit record, its load, and the upgrades of older
// data versions after a unit list is loaded.
#include "monsters/g_npcs_save.h"

#include <cstring>

#include "core/ec_assert.h"
#include "game/g_game.h"
#include "monsters/g_npcs.h"
#include "monsters/g_npcs_farm.h"
#include "monsters/npcs_local.h"
#include "units/g_units.h"

namespace {

constexpr uint32_t reserved_53_offset = offsetof(npc_custom_data, reserved_53);
constexpr uint32_t after_reserved_53 = offsetof(npc_custom_data, vendor_title_id);
constexpr int32_t barn_vendor_arrived = 2;

// Copies every field but the three bytes after is_vendor (which the destination keeps).
void npc_custom_data_copy(uint8_t *dest, const uint8_t *src) {
  std::memcpy(dest, src, reserved_53_offset);
  std::memcpy(dest + after_reserved_53, src + after_reserved_53, npc_record_size - after_reserved_53);
}

bool any_of_class(int32_t npc_class) {
  for (unit *u = npc_list; u; u = u->type_next)
    if (u->unit_class == npc_class) return true;
  return false;
}

bool is_stock_vendor_of_v0(int32_t c) {
  return c == npc_class_general_vendor || c == npc_class_wizard_vendor || c == npc_class_hat_vendor ||
         c == npc_class_pet_vendor;
}

// The item ids kept in the NPC by the oldest records name units of the old file, not of this
// load: they are dropped, never deleted, and the stock is made anew.
void npc_upgrade_v0_to_v1(unit *npc, npc_custom_data *ncd) {
  if (npc->unit_class >= npc_class_general_vendor && npc->unit_class <= npc_class_collector)
    ncd->npc_flags |= npc_flag_usable;
  if (!is_stock_vendor_of_v0(npc->unit_class)) return;
  for (uint32_t &id : ncd->old_vendor_items)
    if (id != invalid_id) id = 0;
  ncd->npc_flags |= npc_flag_refresh_stock;
}

void npc_upgrade_v1_to_v2(unit *npc, npc_custom_data *ncd) {
  if (npc->unit_class == npc_class_chicken) ncd->npc_flags |= npc_flag_usable;
}

void npc_upgrade_v2_to_v3(unit *npc, npc_custom_data *ncd) {
  if (npc->unit_class == npc_class_general_vendor || npc->unit_class == npc_class_wizard_vendor)
    ncd->npc_flags |= npc_flag_refresh_stock;
  if (npc->unit_class == npc_class_banker && !any_of_class(npc_class_vault)) ncd->npc_flags |= npc_flag_spawn_vault;
}

void npc_upgrade_v3_to_v4(unit *npc, npc_custom_data *ncd) {
  if (npc->unit_class == npc_class_wizard_vendor) ncd->npc_flags |= npc_flag_refresh_stock;
}

// The barn state is the account's: a runeword vendor in the world has arrived.
void npc_upgrade_v4_to_v5(unit *npc, npc_custom_data *) {
  if (npc->unit_class != npc_class_runeword_vendor) return;
  if (msogre_state() < 3) msogre_set_state(barn_vendor_arrived);
}

void npc_upgrade_v5_to_v6(unit *npc, npc_custom_data *ncd) {
  if (npc->unit_class != npc_class_emblem_vendor) return;
  ncd->npc_flags |= npc_flag_usable;
  ncd->is_vendor = 1;
  ncd->vendor_type = 4;
}

void npc_upgrade_v6_to_v7(unit *npc, npc_custom_data *ncd) {
  if (npc->unit_class == npc_class_emblem_vendor) ncd->npc_flags |= npc_flag_refresh_stock;
}

typedef void (*npc_upgrade_step)(unit *npc, npc_custom_data *ncd);
constexpr npc_upgrade_step npc_upgrades[npc_data_version] = {
    npc_upgrade_v0_to_v1, npc_upgrade_v1_to_v2, npc_upgrade_v2_to_v3, npc_upgrade_v3_to_v4,
    npc_upgrade_v4_to_v5, npc_upgrade_v5_to_v6, npc_upgrade_v6_to_v7,
};

void restore_after_load(unit *npc, npc_custom_data *ncd) {
  switch (npc->unit_class) {
    case npc_class_chicken:
      npc_update_food_particle(npc, -1.75f, 35);
      break;
    case npc_class_barn_cow:
      npc_update_food_particle(npc, -1.75f, 32);
      break;
    case npc_class_beehive:
      npc_update_food_particle(npc, -1.75f, 38);
      break;
    case npc_class_badlands_vendor:
      ncd->vendor_type = 3;
      break;
    default:
      break;
  }
}

}  // namespace

int32_t npc_save(uint8_t *dest, unit *npc) {
  if (!KVT_ASSERT_TEXT(dest, "save_data") || !npc_check(npc)) return 0;
  std::memset(dest + reserved_53_offset, 0, after_reserved_53 - reserved_53_offset);
  npc_custom_data_copy(dest, npc->custom_data);
  return (int32_t)npc_record_size;
}

bool npc_load(const uint8_t *data, unit *npc) {
  if (!KVT_ASSERT_TEXT(data, "load_data") || !npc_check(npc)) return false;
  if (!KVT_ASSERT(npc->unit_class >= 0) || !KVT_ASSERT(npc->unit_class < num_npc_types)) return false;
  npc_init_common(npc);
  npc_custom_data_copy(npc->custom_data, data);
  npc_custom_data *ncd = reinterpret_cast<npc_custom_data *>(npc->custom_data);
  ncd->particle_id = invalid_id;
  ncd->sound_channel = -1;  // a channel of another run
  if (ncd->num_foods < 0) ncd->num_foods = 0;
  if (ncd->num_foods > max_npc_foods) ncd->num_foods = max_npc_foods;
  return true;
}

void npc_finish_load() {
  for (unit *npc = npc_list; npc; npc = npc->type_next) {
    npc_custom_data *ncd = reinterpret_cast<npc_custom_data *>(npc->custom_data);
    for (int32_t v = npc->data_version < 0 ? 0 : npc->data_version; v < npc_data_version; v++) {
      npc_upgrades[v](npc, ncd);
      npc->data_version = v + 1;
    }
    restore_after_load(npc, ncd);
  }
}
