// Stand-ins for the player's forms, familiars and shields that the buffs use, until the player's
// forms and class skills are built.
#include "player/g_player_forms.h"
#include "player/g_player_skills.h"

void player_start_on_fire(unit *) {}
void player_end_on_fire(unit *) {}
void player_end_confusion(unit *) {}
void player_set_warrior_t_shield_max(unit *, int32_t, int32_t) {}
void player_ancient_bone_head(unit *, bool) {}
void player_end_absorb_shield(unit *) {}
