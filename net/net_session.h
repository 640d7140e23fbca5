// Network sessions: the start-up lobby path run by the program entry.
#pragma once

// Runs the start-up lobby path when KVT_LOBBY_HOST or KVT_LOBBY_JOIN is set (and KVT_NET_FD is
// not): ends the program itself on failure or re-executes it in a session folder.
void net_session_from_environment(char **argv);
// Closes the inherited sockets listed in KVT_OLD_CONNECTIONS (all above 2 except the link's).
void net_session_drop_old_connections();
