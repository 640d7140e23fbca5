// Stand-in for the story texts until the game-flow subsystem provides them.
#include "game/g_story.h"

void story_load_all() {}
void quest_check_zone_reached(unit *, int32_t) {}
