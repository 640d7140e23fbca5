// Stand-ins for the services the item uses call before their owners exist: no cooldown lengths,
// no leveler or cornucopia effect, no recipe knowledge, no dungeon redo (refused), no town
// transfer, no summoned dread and no shared item cooldowns.
#include "game/g_game.h"
#include "items/g_items_use.h"
#include "monsters/g_monsters.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_skills.h"
#include "player/g_player_survival.h"
#include "ui/g_ui.h"

void player_set_all_item_class_cooldowns(int32_t, int32_t) {}
bool ui_has_unlocked_recipes(unit *, int32_t) { return false; }
bool player_attempt_dungeon_redo(int32_t, bool) { return false; }
void player_unlock_magic_ore_recipes(unit *, bool) {}
void player_unlock_magic_crystal_recipes(unit *, bool) {}
void monster_summon_halloween_dread(unit *, int32_t) {}
void game_start_town_transfer() {}
