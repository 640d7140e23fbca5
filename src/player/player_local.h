// Player folder's private declarations: the record lookup helpers shared by the player modules,
// the outside services the player code calls through a table (so the death, save and menu paths
// can be observed), and the constants of the player rules.
#pragma once
#include "game/g_quests.h"
#include "game/g_save_load.h"

struct buffdebuff_data;

// Outside services reached through this table; player_image_init binds the real ones.
struct player_import_table {
  bool (*game_save)(int32_t flag, int32_t finish_timed_tiles);
  // Opens a menu: title, subtitle (-1 none), entry string ids and the choice handler.
  void (*open_menu)(int32_t title, int32_t subtitle, const int32_t *entries, int32_t num_entries,
                    void (*choice)(client_data *client, int32_t entry));
  void (*return_to_main_menu)();
  void (*mark_objective)(unit *player, uint32_t quest_id, uint32_t bit, uint32_t done_mask);
  void (*message_id)(int32_t string_id, uint32_t colour, int32_t kind);
  int32_t (*play_sound)(uint32_t sound_id, float volume);
  // Makes a recipe reveal group known (the crafting screen's unlock; quiet: unannounced).
  void (*unlock_recipes)(unit *player, int32_t reveal_group, bool quiet);
};
extern player_import_table player_imports;

constexpr int32_t num_leveling_attributes = 5;
constexpr uint32_t map_state_success = 1;
constexpr uint32_t map_state_complete = 3;
constexpr uint32_t quest_monster_experience = 3;            // styles 0..2
constexpr uint32_t quest_monster_experience_survival = 27;  // styles 3 and 4
constexpr uint32_t colour_white = 0xFFFFFFFFu;
constexpr uint32_t colour_yellow = 0xFFFFFF00u;
constexpr uint32_t colour_red = 0xFFFF0000u;
constexpr int32_t hp_bar_steps = 150;
constexpr float player_width = 1.1f;
constexpr float player_height = 2.65f;
constexpr int32_t world_columns = 512;

// The record of the current client's player (reported "pcd" without one); unit in *out when asked.
pcd_data *player_current_pcd(unit **out);
// Whether player is the current client's player, reported as the operations' shared check.
bool player_is_current(unit *player);
// The record of any player unit; null (reported) for a null unit, another type or no record.
pcd_data *pcd_of(unit *player);
// The buff table of the current client (capacity 64).
buffdebuff_data *player_current_buff_table();
// The rank of the player's buff, -1 without it.
int32_t player_buff_rank(unit *player, int32_t type);
// Whether a client holds the player; false when none does (reported). A caller that goes on makes
// that client current with client_scope.
bool player_has_client(const unit *player);
// The row of the levels table for a level; null (reported) for a level below 1 or a row that does
// not carry its level; null silently past the table's end (past_end set).
const level_definition_data *player_level_row(int32_t level, bool *past_end);

// The running game's style, difficulty and world level ranges. The common set-up of a player
// starts them over for a new character; a loaded player keeps the game as it was until the first
// player's record sets it, and a further local player, loaded or new, follows the first player's
// game.
// (Three worlds have level ranges, as world_level_start and world_level_range hold them.)
struct game_setting_snapshot {
  int32_t style, difficulty;
  int32_t level_start[3], level_range[3];
};
game_setting_snapshot game_settings_keep();
void game_settings_restore(const game_setting_snapshot &s);
