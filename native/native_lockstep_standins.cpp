// Stand-ins for the lockstep exchange's part of the session epoch until it is built: nothing to
// reset, and the copies never fall out of step.
#include "native_local.h"

void native_lockstep_reset(bool) {}

bool native_lockstep_out_of_step() { return false; }
