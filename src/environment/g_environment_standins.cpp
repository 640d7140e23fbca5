// Stand-ins for the environment services built later.
#include "environment/g_environment.h"
#include "environment/g_objects.h"

int32_t object_class_get_grow_days(int32_t) { return 0; }
