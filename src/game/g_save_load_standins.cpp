// Stand-ins for the save files until the save module provides them: nothing loads.
#include "game/g_save_load.h"

client_data *game_load(int32_t) { return nullptr; }
client_data *game_load_player(int32_t, bool) { return nullptr; }
void game_load_account() {}
bool game_load_town() { return false; }
bool game_convert_town_to_account() { return false; }
