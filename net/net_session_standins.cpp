// Stand-in for the start-up lobby path until the lobby client provides it: nothing to do.
#include "net_session.h"

void net_session_from_environment(char **) {}
