// Clients: the four client slots, their reset and their allocation to player units.
#include "units/g_client.h"

#include "core/ec_assert.h"
#include "core/ec_config.h"
#include "core/kvt_image.h"
#include "items/item_defs.h"
#include "units/g_game_globals.h"
#include "units/g_units.h"

KVT_STATE client_data client[max_clients];
KVT_STATE int32_t num_clients;

void clients_init() {
  num_clients = 0;
  for (int i = 0; i < max_clients; i++) {
    client[i] = client_data{};
    client[i].player_id = invalid_id;
    client[i].client_id = (uint32_t)i;
    client[i].client_kind = client_kind_first;
    client[i].controller_id = -1;
  }
}

// The kind of the next client: the only local player, or the first or second of two.
static int32_t client_next_kind() {
  if (num_local_players < 2) return client_kind_single;
  return num_clients == 0 ? client_kind_first : client_kind_second;
}

client_data *client_add(unit *player) {
  if (!KVT_ASSERT(player)) return nullptr;
  int32_t kind = client_next_kind();
  uint32_t index = invalid_id;
  for (int i = 0; i < max_clients && index == invalid_id; i++)
    if (client[i].player_id == invalid_id) index = (uint32_t)i;
  if (!KVT_ASSERT(index != invalid_id)) return nullptr;
  client_data *c = &client[index];
  c->player_id = player->id;
  c->client_kind = kind;
  c->direction_dig = kind == client_kind_second ? true : config.direction_dig;
  if (kind != client_kind_first) c->controller_id = 0;  // the first game controller
  num_clients++;
  return c;
}
