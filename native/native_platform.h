// Platform functions: the small Win32- and C-run-time-shaped surface the game logic is written
// against, implemented on Linux. Files live relative to the working folder; message boxes become
// lines on standard error; registry reads fail; the clock used by game timers never advances.
//
// Every name carries the KVT_ prefix so none of them replaces a C library symbol (wcslen, rand,
// swprintf ...) that SDL or libc call. Text is UTF-16 (wchar16); the wide formatter takes
// printf-style formats in UTF-16 where %s (or %ls) is a wide text argument and %S (or %hs) a
// narrow one.
//
// Paths: each UTF-16 unit becomes one byte ('\' -> '/', units >= 128 -> '_'), at most 1023 units.
// Names come from saves and the packed file, so a path that is absolute (leading '/' or '\', a
// drive letter) or has a ".." component is refused with an assertion and the call fails.
//
// Use: h = KVT_CreateFileW(u"saves\\a.sav", KVT_GENERIC_READ, KVT_OPEN_EXISTING);
//      if (h != KVT_INVALID_HANDLE_VALUE) { KVT_ReadFile(h, buf, n, &got); KVT_CloseHandle(h); }
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "core/ec_types.h"

struct SDL_RWops;

// ---- wide text -------------------------------------------------------------------------------
// Number of units before the terminating 0.
size_t KVT_wcslen(const wchar16 *text);
// Copies src with its terminator into dest; answers dest.
wchar16 *KVT_wcscpy(wchar16 *dest, const wchar16 *src);
// Difference of the first differing pair of units (0 when equal).
int KVT_wcscmp(const wchar16 *a, const wchar16 *b);
// Comparison of narrow texts without letter case (ASCII).
int KVT_stricmp(const char *a, const char *b);
// 64-bit decimal value of narrow text (as atoll).
int64_t KVT_atoi64(const char *text);
// Seconds of the clock; also stored through out when given.
int64_t KVT_time64(int64_t *out);
// The application-data root folder's name ("native_appdata", relative to the working folder).
const wchar16 *KVT_wgetenv(const wchar16 *name);

// ---- formatted output --------------------------------------------------------------------------
// Wide formatter: writes at most count-1 units and a terminator; answers the full length, or -1
// when the text did not fit (the buffer then holds the first count-1 units).
int KVT_vswprintf(wchar16 *buffer, size_t count, const wchar16 *format, va_list arguments);
int KVT_swprintf(wchar16 *buffer, size_t count, const wchar16 *format, ...);
// Narrow formatter with the system's printf; cut to count; answers the length or -1 when cut.
int KVT_vsprintf(char *buffer, size_t count, const char *format, va_list arguments);
int KVT_sprintf(char *buffer, size_t count, const char *format, ...) __attribute__((format(printf, 3, 4)));

// ---- paths --------------------------------------------------------------------------------------
constexpr int native_max_path = 1024;  // mapped paths hold at most 1023 bytes and a terminator
// Maps a UTF-16 path to the narrow relative form; false (with an assertion) for null, absolute
// or ".."-escaping paths. out must hold native_max_path bytes.
bool KVT_native_map_path(const wchar16 *path, char *out);
// The same rules for a narrow path (SDL streams: only backslashes are mapped).
bool KVT_native_map_narrow_path(const char *path, char *out);

// ---- files and folders ----------------------------------------------------------------------------
typedef void *KVT_HANDLE;
#define KVT_INVALID_HANDLE_VALUE ((KVT_HANDLE)(intptr_t)-1)
constexpr uint32_t KVT_GENERIC_READ = 0x80000000u;
constexpr uint32_t KVT_GENERIC_WRITE = 0x40000000u;
constexpr uint32_t KVT_CREATE_NEW = 1;
constexpr uint32_t KVT_CREATE_ALWAYS = 2;
constexpr uint32_t KVT_OPEN_EXISTING = 3;
constexpr uint32_t KVT_OPEN_ALWAYS = 4;
constexpr uint32_t KVT_TRUNCATE_EXISTING = 5;

// Opens a file: read-only without write access; created or truncated for CREATE_ALWAYS; created
// afresh for CREATE_NEW (fails when anything, a link too, is at the path); else read and write
// (OPEN_ALWAYS creates a missing file). Only regular files open: a FIFO, a device or a folder at
// the path fails at once. Write access creates the parent folders first. The handle or invalid.
KVT_HANDLE KVT_CreateFileW(const wchar16 *path, uint32_t access, uint32_t creation);
// Closes a handle; null and invalid handles are ignored. Always true.
bool KVT_CloseHandle(KVT_HANDLE handle);
// Size of the open file (position kept); high receives 0 when given.
uint32_t KVT_GetFileSize(KVT_HANDLE handle, uint32_t *high);
// Reads up to n bytes; stores the count read. True unless the handle is invalid.
bool KVT_ReadFile(KVT_HANDLE handle, void *buffer, uint32_t n, uint32_t *read);
// Writes n bytes; stores the count written; true when all were written.
bool KVT_WriteFile(KVT_HANDLE handle, const void *data, uint32_t n, uint32_t *written);
// Creates every parent folder and the folder (0755); whether the last creation succeeded
// (false for a folder that already existed).
bool KVT_CreateDirectoryW(const wchar16 *path);
// Removes a file; answers success.
bool KVT_DeleteFileW(const wchar16 *path);
// Pushes the handle's written bytes to the disk (stream flush, then fsync); answers success.
bool KVT_FlushFileBuffers(KVT_HANDLE handle);
// Makes new_path a second name of the existing file (a hard link); false when the file system
// refuses or new_path exists.
bool KVT_CreateHardLinkW(const wchar16 *new_path, const wchar16 *existing_path);
constexpr uint32_t KVT_INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr uint32_t KVT_FILE_ATTRIBUTE_DIRECTORY = 0x10u;
constexpr uint32_t KVT_FILE_ATTRIBUTE_NORMAL = 0x80u;
// What is at the path itself (a link is not followed): KVT_INVALID_FILE_ATTRIBUTES when nothing,
// DIRECTORY for a folder, NORMAL for anything else.
uint32_t KVT_GetFileAttributesW(const wchar16 *path);
// Creates the new path's parent folders and renames; answers success.
bool KVT_MoveFileW(const wchar16 *old_path, const wchar16 *new_path);
// Copies in 64 KiB blocks (an existing target is replaced; a link there is refused); true once
// both files opened as regular files.
bool KVT_CopyFileW(const wchar16 *from, const wchar16 *to, bool fail_if_exists);
// Writes "." when the buffer holds at least two units and answers 1; else 0.
uint32_t KVT_GetCurrentDirectoryW(uint32_t size, wchar16 *buffer);
// Registry stand-in: always fails with 2 (not found).
int32_t KVT_RegOpenKeyExW(void *key, const wchar16 *sub_key, uint32_t options, uint32_t access, void **result);
// Opening a document or link with the desktop's handler: not offered here. Nothing is opened or
// run, whatever the arguments; always 0.
intptr_t KVT_ShellExecuteW(void *window, const wchar16 *verb, const wchar16 *file, const wchar16 *parameters,
                           const wchar16 *folder, int32_t show);
// SDL stream for a narrow path with backslashes turned into '/' (same refusal rules).
SDL_RWops *__wrap_SDL_RWFromFile(const char *path, const char *mode);

// ---- messages, time, window-info stand-ins ---------------------------------------------------------
// Prints "native: MessageBox [caption] text" to standard error (units >= 128 shown as '?'); 1.
int KVT_MessageBoxW(void *owner, const wchar16 *text, const wchar16 *caption, uint32_t type);
// Game timers built on this never advance: always 0.
uint32_t KVT_GetTickCount();
// Milliseconds since the platform layer started (SDL's tick counter): the wall clock of interface
// timers, never of game rules.
uint32_t KVT_native_ticks();
// Returns at once: nothing waits here. Frames are paced by the display instead (the window's
// swap interval is 1 whatever the vsync setting), so a mode that "sleeps" with vsync off still
// runs at the display's rate.
void KVT_Sleep(uint32_t milliseconds);

struct KVT_RECT {
  int32_t left, top, right, bottom;
};
struct KVT_WINDOWINFO {
  uint32_t cbSize;
  KVT_RECT rcWindow;
  KVT_RECT rcClient;
};
// Fixed non-null tokens (nothing draws through them).
void *KVT_GetActiveWindow();
void *KVT_GetDC(void *window);
void *KVT_CreateCompatibleDC(void *dc);
// Zeroed 64 MiB pixel buffer through bits (the console's screen buffer); a fixed token, or null.
void *KVT_CreateDIBSection(void *dc, const void *info, uint32_t usage, void **bits);
// Window and client rectangle (0, 0, width, height) of the game window (1920 x 1080 without one),
// or of the session's virtual size when a session sets one.
bool KVT_GetWindowInfo(void *window, KVT_WINDOWINFO *info);
// The window layer registers how to ask the current window size (null: no window).
typedef bool (*KVT_window_size_query)(int *width, int *height);
void KVT_native_set_window_size_query(KVT_window_size_query query);
