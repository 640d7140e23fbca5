// Stand-ins for the services the item uses call before their owners exist: no cooldown lengths,
// no leveler or cornucopia effect, no recipe knowledge, no town transfer, no summoned dread and no shared item
// cooldowns.
// no leveler or cornucopia effect, no recipe knowledge, no dungeon redo (refused), no town
// transfer and no summoned dread.
#include "game/g_game.h"
#include "items/g_items_use.h"
#include "monsters/g_monsters.h"
#include "monsters/g_npcs.h"
#include "player/g_player.h"
#include "player/g_player_skills.h"
#include "player/g_player_survival.h"
#include "ui/g_ui.h"

void monster_summon_halloween_dread(unit *, int32_t) {}
void npcs_update_food_particles() {}
void game_start_town_transfer() {}
