// Platform functions on Linux: see native_platform.h. The state here (the window-size query) is
// platform-layer state and lives outside the game image.
#include "native_platform.h"

#include <SDL2/SDL.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/ec_assert.h"
#include "native_input.h"

// ---- wide text -------------------------------------------------------------------------------

size_t KVT_wcslen(const wchar16 *text) {
  size_t n = 0;
  while (text[n]) n++;
  return n;
}

wchar16 *KVT_wcscpy(wchar16 *dest, const wchar16 *src) {
  size_t i = 0;
  do {
    dest[i] = src[i];
  } while (src[i++]);
  return dest;
}

int KVT_wcscmp(const wchar16 *a, const wchar16 *b) {
  size_t i = 0;
  while (a[i] && a[i] == b[i]) i++;
  return (int)a[i] - (int)b[i];
}

int KVT_stricmp(const char *a, const char *b) { return strcasecmp(a, b); }

int64_t KVT_atoi64(const char *text) { return (int64_t)atoll(text); }

int64_t KVT_time64(int64_t *out) {
  int64_t now = (int64_t)time(nullptr);
  if (out) *out = now;
  return now;
}

const wchar16 *KVT_wgetenv(const wchar16 *) { return u"native_appdata"; }

// ---- formatted output ----------------------------------------------------------------------------

namespace {

struct wide_out {
  wchar16 *buffer;
  size_t count;
  size_t position;
  void put(wchar16 unit) {
    if (count > 0 && position < count - 1) buffer[position] = unit;
    position++;
  }
  void put_narrow(const char *text) {
    for (; *text; text++) put((wchar16)(unsigned char)*text);
  }
};

bool is_format_flag(wchar16 unit) {
  return (unit >= '0' && unit <= '9') || unit == ' ' || unit == '#' || unit == '+' || unit == '-' || unit == '.';
}

}  // namespace

// Long on purpose: one pass over the format with one copy of the arguments, taken by each conversion in turn.
int KVT_vswprintf(wchar16 *buffer, size_t count, const wchar16 *format, va_list arguments) {
  wide_out out{buffer, count, 0};
  va_list args;
  va_copy(args, arguments);
  const wchar16 *f = format;
  while (f && *f) {
    if (*f != '%') {
      out.put(*f++);
      continue;
    }
    f++;
    // The flags are handed to the system formatter as narrow text: "%" + flags + length + letter.
    char spec[32];
    int spec_length = 0;
    spec[spec_length++] = '%';
    while (is_format_flag(*f) && spec_length < 24) spec[spec_length++] = (char)*f++;
    bool is64 = false;
    bool short_prefix = false;  // "%hs" is narrow text, as on the system the formats come from
    while (*f == 'h' || *f == 'l' || *f == 'w' || *f == 'I') {
      if (*f == 'h') short_prefix = true;
      // "ll" takes a 64-bit argument like "I64": reading only 32 bits of it would print the wrong
      // number (and leave the rest of the argument list misread on other ABIs).
      if (f[0] == 'l' && f[1] == 'l') {
        is64 = true;
        f += 2;
      } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
        is64 = true;
        f += 3;
      } else {
        f++;
      }
    }
    wchar16 conversion = *f;
    if (!conversion) break;
    if (conversion == 's' && short_prefix) conversion = 'S';
    f++;
    char narrow[512];
    switch (conversion) {
      case '%':
        out.put('%');
        break;
      case 's': {
        const wchar16 *text = va_arg(args, const wchar16 *);
        for (; text && *text; text++) out.put(*text);
        break;
      }
      case 'S': {
        const char *text = va_arg(args, const char *);
        for (; text && *text; text++) out.put((wchar16)(unsigned char)*text);
        break;
      }
      case 'c':
        out.put((wchar16)va_arg(args, int));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': {
        spec[spec_length++] = (char)conversion;
        spec[spec_length] = 0;
        double value = va_arg(args, double);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        snprintf(narrow, sizeof(narrow), spec, value);
        out.put_narrow(narrow);
        break;
      }
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X': {
        if (is64) {
          spec[spec_length++] = 'l';
          spec[spec_length++] = 'l';
        }
        spec[spec_length++] = (char)conversion;
        spec[spec_length] = 0;
        if (is64)
          snprintf(narrow, sizeof(narrow), spec, va_arg(args, long long));
        else
          snprintf(narrow, sizeof(narrow), spec, va_arg(args, int));
#pragma GCC diagnostic pop
        out.put_narrow(narrow);
        break;
      }
      default:
        // Anything else (including %n and %p) takes its integer argument and prints nothing:
        // the system formatter is never handed a conversion that writes or reads pointers.
        if (is64)
          (void)va_arg(args, long long);
        else
          (void)va_arg(args, int);
        break;
    }
  }
  va_end(args);
  if (count > 0) buffer[out.position < count - 1 ? out.position : count - 1] = 0;
  if (out.position >= count) return -1;
  return (int)out.position;
}

int KVT_swprintf(wchar16 *buffer, size_t count, const wchar16 *format, ...) {
  va_list args;
  va_start(args, format);
  int result = KVT_vswprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

int KVT_vsprintf(char *buffer, size_t count, const char *format, va_list arguments) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int length = vsnprintf(buffer, count, format, arguments);
#pragma GCC diagnostic pop
  if (length < 0 || (size_t)length >= count) return -1;
  return length;
}

int KVT_sprintf(char *buffer, size_t count, const char *format, ...) {
  va_list args;
  va_start(args, format);
  int result = KVT_vsprintf(buffer, count, format, args);
  va_end(args);
  return result;
}

// ---- paths ---------------------------------------------------------------------------------------

namespace {

// A relative path that stays inside the working folder: no leading slash, no drive letter, no
// ".." component.
bool path_is_contained(const char *path) {
  if (path[0] == '/') return false;
  if (path[0] && path[1] == ':') return false;
  const char *component = path;
  for (const char *p = path;; p++) {
    if (*p == '/' || *p == 0) {
      if (p - component == 2 && component[0] == '.' && component[1] == '.') return false;
      if (*p == 0) break;
      component = p + 1;
    }
  }
  return true;
}

// Creates each folder above the file named by path (mode 0755); existing ones are fine.
void create_parent_folders(const char *path) {
  char folder[native_max_path];
  for (int i = 0; path[i] && i < native_max_path - 1; i++) {
    if (path[i] == '/' && i > 0) {
      memcpy(folder, path, (size_t)i);
      folder[i] = 0;
      mkdir(folder, 0755);
    }
  }
}

}  // namespace

bool KVT_native_map_path(const wchar16 *path, char *out) {
  if (!KVT_ASSERT(path != nullptr)) return false;
  int i = 0;
  for (; path[i] && i < native_max_path - 1; i++) {
    wchar16 unit = path[i];
    out[i] = unit == '\\' ? '/' : unit >= 128 ? '_' : (char)unit;
  }
  out[i] = 0;
  if (!KVT_ASSERT(path_is_contained(out))) {
    out[0] = 0;
    return false;
  }
  return true;
}

bool KVT_native_map_narrow_path(const char *path, char *out) {
  if (!KVT_ASSERT(path != nullptr)) return false;
  int i = 0;
  for (; path[i] && i < native_max_path - 1; i++) out[i] = path[i] == '\\' ? '/' : path[i];
  out[i] = 0;
  if (!KVT_ASSERT(path_is_contained(out))) {
    out[0] = 0;
    return false;
  }
  return true;
}

// ---- files and folders ------------------------------------------------------------------------------

namespace {

// Opens a file only when it is a regular file: O_NONBLOCK keeps the open of a FIFO or a device
// from waiting for a partner, and fstat then refuses anything that is not a plain file (a FIFO
// left in place of a save would otherwise stop the game on its first read). The descriptor is
// blocking again when it is kept; -1 when refused.
int open_regular(const char *mapped, int flags) {
  int fd = open(mapped, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat st;
  int status = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fcntl(fd, F_GETFL) : -1;
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

FILE *stream_of(int fd, const char *mode) {
  if (fd < 0) return nullptr;
  FILE *file = fdopen(fd, mode);
  if (!file) close(fd);
  return file;
}

}  // namespace

KVT_HANDLE KVT_CreateFileW(const wchar16 *path, uint32_t access, uint32_t creation) {
  char mapped[native_max_path];
  if (!KVT_native_map_path(path, mapped)) return KVT_INVALID_HANDLE_VALUE;
  FILE *file = nullptr;
  if (!(access & KVT_GENERIC_WRITE)) {
    file = stream_of(open_regular(mapped, O_RDONLY), "rb");
  } else {
    create_parent_folders(mapped);
    if (creation == KVT_CREATE_NEW) {
      // A new file or nothing: never an existing file, and never through a link planted there.
      file = stream_of(open(mapped, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666), "wb");
    } else if (creation == KVT_CREATE_ALWAYS) {
      file = stream_of(open_regular(mapped, O_WRONLY | O_CREAT | O_TRUNC), "wb");
    } else {
      const int create = creation == KVT_OPEN_ALWAYS ? O_CREAT : 0;
      file = stream_of(open_regular(mapped, O_RDWR | create), "r+b");
    }
  }
  return file ? (KVT_HANDLE)file : KVT_INVALID_HANDLE_VALUE;
}

bool KVT_CloseHandle(KVT_HANDLE handle) {
  if (handle && handle != KVT_INVALID_HANDLE_VALUE) fclose((FILE *)handle);
  return true;
}

uint32_t KVT_GetFileSize(KVT_HANDLE handle, uint32_t *high) {
  if (high) *high = 0;
  if (!handle || handle == KVT_INVALID_HANDLE_VALUE) return 0xFFFFFFFFu;
  FILE *file = (FILE *)handle;
  long position = ftell(file);
  fseek(file, 0, SEEK_END);
  long size = ftell(file);
  fseek(file, position, SEEK_SET);
  return size < 0 ? 0xFFFFFFFFu : (uint32_t)size;
}

bool KVT_ReadFile(KVT_HANDLE handle, void *buffer, uint32_t n, uint32_t *read) {
  if (read) *read = 0;
  if (!handle || handle == KVT_INVALID_HANDLE_VALUE) return false;
  size_t got = fread(buffer, 1, n, (FILE *)handle);
  if (read) *read = (uint32_t)got;
  return true;
}

bool KVT_WriteFile(KVT_HANDLE handle, const void *data, uint32_t n, uint32_t *written) {
  if (written) *written = 0;
  if (!handle || handle == KVT_INVALID_HANDLE_VALUE) return false;
  size_t put = fwrite(data, 1, n, (FILE *)handle);
  if (written) *written = (uint32_t)put;
  return put == n;
}

bool KVT_CreateDirectoryW(const wchar16 *path) {
  char mapped[native_max_path];
  if (!KVT_native_map_path(path, mapped)) return false;
  create_parent_folders(mapped);
  return mkdir(mapped, 0755) == 0;
}

bool KVT_DeleteFileW(const wchar16 *path) {
  char mapped[native_max_path];
  if (!KVT_native_map_path(path, mapped)) return false;
  return unlink(mapped) == 0;
}

bool KVT_FlushFileBuffers(KVT_HANDLE handle) {
  if (!handle || handle == KVT_INVALID_HANDLE_VALUE) return false;
  FILE *file = (FILE *)handle;
  return fflush(file) == 0 && fsync(fileno(file)) == 0;
}

bool KVT_CreateHardLinkW(const wchar16 *new_path, const wchar16 *existing_path) {
  char to[native_max_path], from[native_max_path];
  if (!KVT_native_map_path(new_path, to) || !KVT_native_map_path(existing_path, from)) return false;
  return link(from, to) == 0;
}

uint32_t KVT_GetFileAttributesW(const wchar16 *path) {
  char mapped[native_max_path];
  struct stat st;
  if (!KVT_native_map_path(path, mapped) || lstat(mapped, &st) != 0) return KVT_INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(st.st_mode) ? KVT_FILE_ATTRIBUTE_DIRECTORY : KVT_FILE_ATTRIBUTE_NORMAL;
}

bool KVT_MoveFileW(const wchar16 *old_path, const wchar16 *new_path) {
  char from[native_max_path], to[native_max_path];
  if (!KVT_native_map_path(old_path, from) || !KVT_native_map_path(new_path, to)) return false;
  create_parent_folders(to);
  return rename(from, to) == 0;
}

bool KVT_CopyFileW(const wchar16 *from_path, const wchar16 *to_path, bool) {
  char from[native_max_path], to[native_max_path];
  if (!KVT_native_map_path(from_path, from) || !KVT_native_map_path(to_path, to)) return false;
  FILE *in = stream_of(open_regular(from, O_RDONLY), "rb");
  if (!in) return false;
  create_parent_folders(to);
  FILE *out = stream_of(open_regular(to, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW), "wb");
  if (!out) {
    fclose(in);
    return false;
  }
  const size_t block_size = 65536;
  char *block = (char *)malloc(block_size);
  size_t n;
  while (block && (n = fread(block, 1, block_size, in)) > 0) fwrite(block, 1, n, out);
  free(block);
  fclose(in);
  fclose(out);
  return true;
}

uint32_t KVT_GetCurrentDirectoryW(uint32_t size, wchar16 *buffer) {
  if (size < 2 || !buffer) return 0;
  buffer[0] = '.';
  buffer[1] = 0;
  return 1;
}

int32_t KVT_RegOpenKeyExW(void *, const wchar16 *, uint32_t, uint32_t, void **) { return 2; }

intptr_t KVT_ShellExecuteW(void *, const wchar16 *, const wchar16 *, const wchar16 *, const wchar16 *, int32_t) {
  return 0;
}

SDL_RWops *__wrap_SDL_RWFromFile(const char *path, const char *mode) {
  char mapped[native_max_path];
  if (!KVT_native_map_narrow_path(path, mapped) || !mode) return nullptr;
  // Through stdio rather than SDL_RWFromFile, so a linker wrap of SDL_RWFromFile cannot loop.
  FILE *file = fopen(mapped, mode);
  if (!file) {
    SDL_SetError("Couldn't open %s", mapped);
    return nullptr;
  }
  SDL_RWops *stream = SDL_RWFromFP(file, SDL_TRUE);
  if (!stream) fclose(file);
  return stream;
}

// ---- messages, time, window-info stand-ins ------------------------------------------------------------

namespace {

void narrow_for_console(const wchar16 *text, char *out, int max_units) {
  int i = 0;
  for (; text && text[i] && i < max_units; i++) out[i] = text[i] >= 128 ? '?' : (char)text[i];
  out[i] = 0;
}

KVT_window_size_query window_size_query = nullptr;
char window_token, dc_token, compatible_dc_token, bitmap_token;

}  // namespace

int KVT_MessageBoxW(void *, const wchar16 *text, const wchar16 *caption, uint32_t) {
  char narrow_caption[256], narrow_text[2048];
  narrow_for_console(caption, narrow_caption, 255);
  narrow_for_console(text, narrow_text, 2047);
  fprintf(stderr, "native: MessageBox [%s] %s\n", narrow_caption, narrow_text);
  return 1;
}

uint32_t KVT_GetTickCount() { return 0; }

uint32_t KVT_native_ticks() { return SDL_GetTicks(); }

void KVT_Sleep(uint32_t) {}

void *KVT_GetActiveWindow() { return &window_token; }
void *KVT_GetDC(void *) { return &dc_token; }
void *KVT_CreateCompatibleDC(void *) { return &compatible_dc_token; }

void *KVT_CreateDIBSection(void *, const void *, uint32_t, void **bits) {
  void *pixels = calloc(1, 64u << 20);
  if (bits) *bits = pixels;
  return pixels ? &bitmap_token : nullptr;
}

void KVT_native_set_window_size_query(KVT_window_size_query query) { window_size_query = query; }

bool KVT_GetWindowInfo(void *, KVT_WINDOWINFO *info) {
  if (!info) return false;
  int width = 1920, height = 1080;
  if (window_size_query && !window_size_query(&width, &height)) {
    width = 1920;
    height = 1080;
  }
  // In a session both copies lay out for the session's virtual size, not their own windows.
  int virtual_width = width, virtual_height = height;
  if (KVT_input_virtual_size(&virtual_width, &virtual_height)) {
    width = virtual_width;
    height = virtual_height;
  }
  width = KVT_input_view_width(width);
  info->rcWindow = KVT_RECT{0, 0, width, height};
  info->rcClient = info->rcWindow;
  return true;
}
