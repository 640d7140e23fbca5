// Stand-ins for the sky's graphics until they are built: no material, texture or model is made.
#include "environment/g_environment.h"
#include "environment/g_sky.h"

void environment_create_materials() {}
void environment_free_materials() { environment_stop_channels(); }
