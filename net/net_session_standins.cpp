// Stand-in for the start-up lobby path until network play provides it: nothing to do.
#include "net_session.h"

void net_session_from_environment(char **) {}

void net_session_drop_old_connections() {}

void net_session_continue(int, char **) {}

void net_session_keep(int) {}
