// Stand-ins for the pets until the environment subsystem provides them: nothing drawn.
#include "environment/g_ambient.h"

void ambient_draw(unit *) {}

bool ambient_load(const uint8_t *, int32_t, unit *) { return false; }
int32_t ambient_save(uint8_t *, const unit *) { return 0; }
