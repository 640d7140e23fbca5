// The game-wide state record and the client scope.
#include "units/g_game_globals.h"

#include "core/kvt_image.h"
#include "units/g_client.h"
#include "units/g_units.h"

// Defines the shared game state and lets a client_scope swap game_globals.client for a while.
// Construction saves the old pointer and destruction writes it back, so nested scopes must end in
// the reverse order of their start.
KVT_STATE game_globals_data game_globals;
KVT_STATE bool load_character[max_local_player_flags];
KVT_STATE int32_t character_slot[max_local_player_flags];
KVT_STATE bool player_may_save[max_local_player_flags];
KVT_STATE bool game_start_flags[num_game_start_flags];
KVT_STATE int32_t num_local_players;
KVT_STATE int32_t num_views;
KVT_STATE int32_t game_style;
KVT_STATE version_upgrade_flags_data version_upgrade_flags;
KVT_STATE bool game_ui_ready;

// The old client is saved before the search, so a null or unmatched player still leaves the
// destructor a correct pointer to restore.
client_scope::client_scope(const unit *player) : previous(game_globals.client) {
  for (client_data &c : client)
    if (player && c.player_id == player->id) game_globals.client = &c;
}

client_scope::client_scope(client_data *c) : previous(game_globals.client) { game_globals.client = c; }

client_scope::~client_scope() { game_globals.client = previous; }

bool game_is_dungeon_style() { return game_style == 3 || game_style == 4; }
bool game_is_survival_style() { return game_is_dungeon_style(); }
bool game_is_needs_style() { return game_style == 0 || game_style == 2; }
