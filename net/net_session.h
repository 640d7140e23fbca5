// Network sessions: the session folder and the exchange of saves that starts a two-copy session,
// the restart into the session folder with everything handed over in the environment, the copy-back
// of the players' progress when the session ends, and the start-up lobby path run by the program
// entry.
//
// The exchange runs over the link (net_link.h) on both copies at once. The host sends a start
// record (seed, name, game size), the joiner answers with its name, the host sends its character,
// world, configuration and account, the joiner its character; each side writes everything into a
// fresh session folder beside the working folder ("<working>/../net/session_host" or "_join").
// The other copy is outside input: each side takes only the files the other role sends, each once,
// within time-outs that bound every record as a whole.
//
// Use: char folder[1024], error[256];
//      net_session_root(is_host, folder, sizeof folder);
//      unsigned seed;
//      if (!net_session_prepare(is_host, slot, folder, &seed, error, sizeof error)) report(error);
//      else net_session_run(is_host, folder, seed, argv);   // returns only on failure
//      ...
//      net_session_continue(keep, argv);    // at the end of a restarted session
//
// Thread notes: main thread only; the exchange blocks until it completes or fails.
#pragma once

// Writes the session folder's path: "<working folder>/../net/session_host" or "..._join".
void net_session_root(int is_host, char *buffer, int size);
// Runs the exchange into folder as host or joiner with this copy's character slot: 1 when it
// completed (*seed_out set), 0 with the message in error otherwise (the link stays open either way).
int net_session_prepare(int is_host, int slot, const char *folder, unsigned *seed_out, char *error, int error_size);
// The player name of this copy: KVT_PLAYER made a valid lobby name (see lobby_clean_name) when
// that leaves a name, else the name set below, else "Player".
const char *net_session_player_name();
// Sets the name: leading blanks skipped, printable ASCII kept (others dropped) up to 32 characters,
// trailing blanks removed.
void net_session_set_player_name(const char *text);

// Hands the session over in the environment, enters folder and re-executes the program there;
// returns only when that failed (with a line on standard error).
void net_session_run(int is_host, const char *folder, unsigned seed, char **argv);
// At the end of a session started by the restart (KVT_NET_HOME and KVT_NET_FD set): copies the
// progress back when keep, closes the link, goes home and re-executes the program there. Returns at
// once outside such a session; a failure to go home or to re-execute is reported and ends the
// process with status 1.
void net_session_continue(int keep, char **argv);
// Copies the saves listed in KVT_NET_KEEP's keep list back home (each old save first kept as
// "<save>.before_net"), or only reports them as not kept when the copies fell out of step; then
// removes KVT_NET_KEEP, so a second call does nothing.
void net_session_keep(int keep);

// Runs the start-up lobby path when KVT_LOBBY_HOST or KVT_LOBBY_JOIN is set (and KVT_NET_FD is
// not): ends the program itself on failure ("net: <message>", status 1) or re-executes it in a
// session folder; returns when there is nothing to do or the restart failed. KVT_LOBBY_PASSWORD is
// wiped and removed from the environment in every case.
void net_session_from_environment(char **argv);
// The lobby's address: KVT_LOBBY when set, else the first word of "lobby.txt" in the working
// folder, else the build's default host with port 27960.
const char *net_session_lobby_address();
// Remembers the game this copy hosts (name and password each cut to 63 bytes; null counts as
// empty), so that the copy coming home from a restarted session lists it again.
void net_session_remember_host(const char *game_name, const char *password, int slot);
// At home after a restarted session: 1 when a hosted game was handed over (its name made a valid
// lobby name, its password read once from the inherited pipe and the pipe closed, its slot, 1 when
// unnamed), every hand-over variable removed; 0 when there was none.
int net_session_take_autohost(char *name, int name_size, char *password, int password_size, int *slot);
// In-place start: notes the home folder and the keep list, enters folder; 0 done, else non-zero
// (with a line on standard error).
int net_session_enter(const char *folder);
// In-place end: copies the progress back when keep, closes the link as net_link_close does (what
// was sent reaches the other copy first), goes home.
void net_session_leave(int keep);
// A session start that failed after its hand-over began: back home without keeping anything, every
// hand-over variable removed (so later saves land at home and nothing is hosted again by itself).
void net_session_abandon();
// Closes the inherited sockets listed in KVT_OLD_CONNECTIONS (all above 2 except the link's) and
// removes the variable.
void net_session_drop_old_connections();

// The exchange's time-outs in seconds: a record (start, name, a file's first byte and its data)
// and a file header; 0 or less puts back 60 and 30. A file's data also gets one second per
// net_session_floor_rate bytes. Tests shorten them.
void net_session_set_time_outs(int record_seconds, int header_seconds);
constexpr int net_session_floor_rate = 32 * 1024;
