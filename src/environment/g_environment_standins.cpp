// Stand-ins for the environment's graphics until the environment subsystem provides them.
#include "environment/g_environment.h"

void environment_create_materials() {}
void environment_free_materials() {}
