// Network sessions: the start-up lobby path run by the program entry.
#pragma once

// Runs the start-up lobby path when KVT_LOBBY_HOST or KVT_LOBBY_JOIN is set (and KVT_NET_FD is
// not): ends the program itself on failure or re-executes it in a session folder.
void net_session_from_environment(char **argv);
// Closes the inherited sockets listed in KVT_OLD_CONNECTIONS (all above 2 except the link's).
void net_session_drop_old_connections();
// The end of a restarted session: copies the progress back (when keep), closes the link, goes home
// and re-executes the program; returns when this is no restarted session or home cannot be entered.
void net_session_continue(int keep, char **argv);
// Copies the session's kept saves back home when keep (the copies stayed in step), else only
// reports them as not kept; a second call does nothing.
void net_session_keep(int keep);
