// Stand-ins for the account record's barn state and reset until the account module provides them.
#include "core/kvt_image.h"
#include "menus/g_account.h"

KVT_STATE static int32_t barn_state;
int32_t account_get_barn_state() { return barn_state; }
void account_set_barn_state(int32_t state) { barn_state = state; }
void account_data_clear() {
  for (uint32_t &flags : account_ancient_flags) flags = 0;
  for (int32_t kind = 0; kind < 4; kind++) account_set_closet_word(kind, 0);
  for (int32_t slot = 0; slot < num_vault_slots; slot++) account_vault_force_id(slot, invalid_id);
  barn_state = 0;
}
