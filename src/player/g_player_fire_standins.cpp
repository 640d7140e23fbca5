// Stand-in for the tree firestorm until the fire skills are built: no firestorm takes place.
#include "player/g_player_skills.h"

void do_t_firestorm_opus(unit *, const vector2d *, uint32_t, const uint8_t *, int32_t) {}
