// The link: the one TCP connection (IPv4) over which two copies of the game play one world,
// either direct (one copy hosts, the other joins) or relayed byte for byte by the lobby server.
// The lockstep exchange, the lobby client and the session exchange do all their traffic through
// these calls. The link descriptor is program-static (outside the game image); -1 means no link.
//
// The other copy is outside input: a peer that vanishes makes sends fail and receives report a
// closed link; the process is never killed by a broken pipe. Only net_link_close closes the link; a
// caller that gives up closes it (or net_link_fd()) and adopts -1.
//
// Use: if (!net_link_join(host, 27960, 30)) return;     // or net_link_host(27960)
//      net_link_send(bytes, count);
//      int n = net_link_receive(buffer, sizeof buffer, 0);   // per frame, never blocks
//      net_link_close(net_link_close_wait_ms);
//
// Thread notes: main thread only. host, join, connect and receive_all block the caller until they
// finish or time out.
#pragma once
#include <cstdint>

// Listens on port (all local addresses) and waits, without a time-out, for one joiner, which
// becomes the link. 1 when it did; 0 otherwise (the link is then the failed accept's result, or
// unchanged when listening failed).
int net_link_host(int port);
// Connects to host:port, retrying every 250 ms for about seconds; 1 when the link exists (also
// when it existed before the call), 0 with a message otherwise.
int net_link_join(const char *host, int port, int seconds);
// A new connected descriptor to host:port (its send time-out, which also bounds the connect, set
// to seconds), or -1; the link is not touched.
int net_link_connect(const char *host, int port, int seconds);
// Makes descriptor the link (-1: no link); switches TCP_NODELAY on when it is 0 or more.
void net_link_adopt(int descriptor);
// The link descriptor, -1 when there is none.
int net_link_fd();
// 1 when all count bytes were written to the link (at once when count is 0 or less), 0 on failure,
// also when the peer took nothing for 60 seconds (the send stall).
int net_link_send(const char *bytes, int count);
// Sets the send stall in seconds (0 or less: back to 60); tests shorten it.
void net_link_set_send_stall(int seconds);
// The pause between two of the joiner's attempts (ms); tests count the pauses instead of waiting.
extern void (*net_link_pause)(int ms);
// One read of at most room bytes (without blocking when wait is 0): the count read, 0 when nothing
// is there yet, -1 when the link is closed or failed.
int net_link_receive(void *buffer, int room, int wait);
// 1 when exactly count bytes arrived within seconds for the whole record (0: unbounded); 0
// otherwise, the receive time-out then left set (at what was left of the seconds).
int net_link_receive_all(char *buffer, int count, int seconds);
// Ends the link so that everything sent reaches the other copy: sends the end of the stream, reads
// and drops the other copy's input until it closes its end or wait_ms is over, then closes the
// link (-1 afterwards). Does nothing when there is no link.
void net_link_close(int wait_ms);
constexpr int net_link_close_wait_ms = 5000;
// Wall-clock milliseconds in 32 bits (wraps about every 49.7 days): use differences only.
uint32_t net_link_ms();
