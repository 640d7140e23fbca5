// Stand-ins for the pets until the environment subsystem provides them: nothing drawn.
#include "environment/g_ambient.h"

void ambient_draw(unit *) {}
