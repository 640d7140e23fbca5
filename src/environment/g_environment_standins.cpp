// Stand-ins for the environment services built later.
#include "environment/g_environment.h"

void screen_motes_update() {}
