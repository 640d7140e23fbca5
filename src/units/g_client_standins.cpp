// Stand-ins for the client table until the units subsystem provides it.
#include "core/kvt_image.h"
#include "units/g_client.h"

KVT_STATE client_data client[max_clients];
KVT_STATE int32_t num_clients;

void clients_init() {
  num_clients = 0;
  for (int i = 0; i < max_clients; i++) {
    client[i] = client_data{};
    client[i].player_id = invalid_id;
    client[i].client_id = (uint32_t)i;
    client[i].client_kind = 1;
    client[i].controller_id = -1;
  }
}
