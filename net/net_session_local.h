// Declarations shared by the session's own files (net/net_session*.cpp) and their tests.
#pragma once
#include <cstdint>

// The save folder below a working folder or a session folder.
constexpr const char *net_session_save_folder = "native_appdata/Mirrowdel Games/Cinderdeep";
// The largest file a session carries (96 MiB).
constexpr uint32_t net_session_max_file = 0x6000000;

// A whole file (malloc; the caller frees it) with its size in *size_out; null when it cannot be
// opened or read, or is larger than net_session_max_file.
char *net_session_read_file(const char *path, uint32_t *size_out);
// Creates path anew for writing (a descriptor, or -1 with errno), removing whatever stood there:
// a link is removed, never written through.
int net_session_create_file(const char *path);
// Creates or replaces path with size bytes, never writing through a link standing there; true only
// when every byte was written and the close succeeded (errno tells why otherwise).
bool net_session_write_file(const char *path, const char *bytes, uint32_t size);
// Removes a session folder (its path holds "/net/session_" and no quote) with everything below it;
// links are removed as links, their targets untouched.
void net_session_clear_folder(const char *folder);
// A configuration file's bytes with every value the options menu could not have set held to the
// menu's range (other lines byte for byte as they were): a new buffer (malloc) and its size, null
// without memory.
char *net_session_hold_config(const char *bytes, uint32_t size, uint32_t *size_out);
// The autohost hand-over of net_session_run: removes the old one, and on the host that remembered
// a hosted game sets its name and slot and passes its password in an inherited pipe.
void net_session_put_autohost(int is_host);
