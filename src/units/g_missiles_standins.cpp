// Stand-in for the missiles until the unit subsystem provides them.
#include "units/g_missiles.h"

void missiles_delete_flagged() {}
