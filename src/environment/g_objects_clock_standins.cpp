// Stand-ins for what the day clock asks of the objects, until the object step provides them: no
// active objects, nothing grows, ripens or changes with the season.
#include "core/kvt_image.h"
#include "environment/g_objects.h"

void object_test_grow(unit *) {}
