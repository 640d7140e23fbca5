// Stand-ins for what the day clock asks of the objects, until the object step provides them: no
// active objects, nothing grows, ripens or changes with the season.
#include "core/kvt_image.h"
#include "environment/g_objects.h"

KVT_STATE unit *object_active_list;

void object_test_grow(unit *) {}
bool object_test_blossom(unit *) { return false; }
void object_change_season(unit *, int32_t) {}
