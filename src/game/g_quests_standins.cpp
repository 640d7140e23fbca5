// Stand-ins for the quests until the quest module provides them.
#include "game/g_quests.h"

void quest_set_new(int32_t, bool) {}
void quests_init(int32_t) {}
void quests_load() {}
