// The session folder, the exchange of saves between the two copies, and the player name.
#include "net_session.h"

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "native_input.h"
#include "net_digest.h"
#include "net_link.h"
#include "net_lobby.h"
#include "net_session_local.h"

namespace {

// The host's opening record: the mark 'S' at 0, the seed at 1, a 32-byte name field at 5, then the
// game's width at 37 and height at 41, so 41 + 4 = 45 bytes. Both roles use these offsets as plain
// numbers, so a change has to reach both branches of net_session_prepare.
constexpr int start_record_size = 45;
constexpr int name_reply_size = 32;
// The record before each file's data: the mark 'F' at 0, a 64-byte name field at 1, the unpacked
// size at 65, 64 hex digits of SHA-256 at 69 and the packed size at 133, so 133 + 4 = 137 bytes.
constexpr int file_header_size = 137;
// Bounds the allocation a header can ask for. It is 102,237,184, well below INT_MAX, so the casts
// of an accepted packed size to int stay positive.
constexpr uint32_t max_packed_size = 0x6180400;
constexpr int keep_list_size = 4096;

// Program-static, outside the game image.
char character_name[33];
// Holds the cleaned KVT_PLAYER value, because net_session_player_name hands out a pointer to it;
// 32 bytes and a terminator.
char environment_name[33];
char keep_list[keep_list_size];
// Bounds the wait for the start record, the name reply and each record's mark, and is the base for
// a file's data: at 60, a packed size below net_session_floor_rate gets 60 + 0 + 1 = 61 seconds.
int record_seconds = 60;
int header_seconds = 30;

// The names each role takes from the other, in the order it sends them.
struct expected_file {
  const char *name;
  bool required;
};
// receive_files finds names by search, so the order here does not matter to it. The required flags
// match those the host passes to share: a file the host may skip must be optional here, or the
// joiner refuses the end mark.
constexpr expected_file from_host[] = {
    {"kvtc_1.sav", true}, {"kvtw_1.sav", true}, {"kvt_config.txt", false}, {"account.sav", false}};
constexpr expected_file from_joiner[] = {{"kvtc_2.sav", true}};

const char *const msg_left = "the other player has left";
const char *const msg_unexpected = "the other copy sent something unexpected";

// The result is false in every case, so a caller can store the message and leave in one statement;
// in net_session_prepare it becomes the 0 of a failure.
bool fail(char *error, int size, const char *message, const char *detail = nullptr) {
  if (error && size > 0)
    snprintf(error, size_t(size), "%s%s%s", message, detail && *detail ? ": " : "", detail ? detail : "");
  return false;
}

// Least significant byte first, whatever the machine's own order: 640 (0x280) is stored as 80 02
// 00 00.
void put_u32(char *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = char(v >> (8 * i));
}
uint32_t get_u32(const char *p) {
  // Where char is signed, a byte such as 0x80 would widen to a negative number and set all the
  // higher bits, so the bytes are read as unsigned.
  const unsigned char *u = reinterpret_cast<const unsigned char *>(p);
  return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

// Removes one entry found while clearing a folder: links and files are unlinked (never followed),
// folders removed once empty.
int remove_entry(const char *path, const struct stat *, int, FTW *) {
  // A failed removal is passed over: any result but 0 would end the nftw walk and leave the rest
  // of the folder in place.
  remove(path);
  return 0;
}

// Creates path with all its parents (mode 0755); failures are left to the writes that follow.
void make_folders(const char *path) {
  char prefix[1200];
  size_t length = strlen(path);
  if (length >= sizeof prefix) return;
  // Starting at 1 skips the leading slash of an absolute path. For "/a/b/c" the loop makes "/a"
  // and "/a/b", and the call after it makes the last folder. Folders that exist already just make
  // mkdir fail.
  for (size_t i = 1; i < length; i++) {
    if (path[i] != '/') continue;
    memcpy(prefix, path, i);
    prefix[i] = 0;
    mkdir(prefix, 0755);
  }
  mkdir(path, 0755);
}

// Keeps at most the first 32 characters of a name field up to a zero byte, printable ASCII only.
void clean_name(const char *field, char *out) {
  // The field needs no terminator, but out needs 33 bytes. Dropped bytes use up the 32 as well,
  // and every byte of a non-ASCII UTF-8 character is dropped.
  int kept = 0;
  for (int i = 0; i < 32 && field[i]; i++)
    if (field[i] >= 32 && field[i] <= 126) out[kept++] = field[i];
  out[kept] = 0;
}

// Both roles pass the same two wire fields, host first, so the two copies end up with equal names.
// setenv copies its value, which is why one local buffer can serve twice.
void publish_names(const char *host_field, const char *joiner_field) {
  char name[33];
  clean_name(host_field, name);
  setenv("KVT_NET_HOST_NAME", name[0] ? name : "Player 1", 1);
  clean_name(joiner_field, name);
  setenv("KVT_NET_JOINER_NAME", name[0] ? name : "Player 2", 1);
}

bool valid_name(const char *field, int *length_out) {
  int length = 0;
  while (length < 64 && field[length]) length++;
  // A length of 64 means the field has no terminator. Refusing a leading dot here and the slash
  // below keeps the name a plain entry of the session's save folder, with no way to a parent
  // folder.
  if (length < 1 || length > 63 || field[0] == '.') return false;
  for (int i = 0; i < length; i++) {
    char c = field[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.')) return false;
  }
  *length_out = length;
  return true;
}

// Sends one file of this copy's save folder as name in the session, notes it in the keep list when
// kept, and writes it into the session's save folder.
bool share(const char *own_folder, const char *local_name, const char *session_name, bool required, bool kept,
           const char *session_saves, char *error, int error_size) {
  char path[1200];
  snprintf(path, sizeof path, "%s/%s", own_folder, local_name);
  uint32_t size = 0;
  char *bytes = net_session_read_file(path, &size);
  // An optional file that cannot be read counts as success and nothing is sent for it; the
  // receiver learns of its absence from the end mark.
  if (!bytes) return required ? fail(error, error_size, "cannot read this copy's save file", local_name) : true;
  if (strcmp(session_name, "kvt_config.txt") == 0) {
    // Sent as the joiner will hold it, so both copies play with the same settings.
    uint32_t held_size = 0;
    char *held = net_session_hold_config(bytes, size, &held_size);
    free(bytes);
    if (!held) return fail(error, error_size, "cannot read this copy's save file", local_name);
    // From here on the size, the digest, the packed data and the local session copy all describe
    // the held text, not the file on disk.
    bytes = held;
    size = held_size;
  }
  char header[file_header_size] = {};
  header[0] = 'F';
  snprintf(header + 1, 64, "%s", session_name);
  put_u32(header + 65, size);
  char hex[sha256_hex_size];
  sha256_hex(bytes, int(size), "", 0, hex);
  // The digits go in without their terminator: 69 + 64 = 133, where the packed size begins.
  memcpy(header + 69, hex, 64);
  int packed_size = 0;
  char *packed = net_pack(bytes, size, &packed_size);
  if (!packed) {
    free(bytes);
    return fail(error, error_size, "cannot pack this copy's save file", local_name);
  }
  put_u32(header + 133, uint32_t(packed_size));
  fprintf(stderr, "net: sending %s, %u bytes packed into %u\n", session_name, size, unsigned(packed_size));
  bool sent = net_link_send(header, file_header_size) && net_link_send(packed, packed_size);
  free(packed);
  if (!sent) {
    free(bytes);
    return fail(error, error_size, msg_left);
  }
  if (kept) {
    size_t used = strlen(keep_list);
    snprintf(keep_list + used, sizeof keep_list - used, "%s\t%s/%s\n", session_name, own_folder, local_name);
  }
  snprintf(path, sizeof path, "%s/%s", session_saves, session_name);
  bool written = net_session_write_file(path, bytes, size);
  // Taken before free, which may change errno, so that the message names the write's own failure.
  int saved_errno = errno;
  free(bytes);
  if (!written) return fail(error, error_size, "cannot write the session folder", strerror(saved_errno));
  return true;
}

// Receives the other copy's file records until its end mark, taking only the names in expected
// (each once, the required ones before the end mark), into folder.
bool receive_files(const char *folder, const expected_file *expected, int expected_count, char *error, int error_size) {
  // One flag per entry of expected, with room for the four of from_host; a longer list needs a
  // larger array.
  bool received[4] = {};
  for (;;) {
    char kind = 0;
    if (!net_link_receive_all(&kind, 1, record_seconds)) return fail(error, error_size, msg_left);
    if (kind == 'E') {
      for (int i = 0; i < expected_count; i++)
        if (expected[i].required && !received[i]) return fail(error, error_size, msg_unexpected);
      return true;
    }
    char header[file_header_size];
    // The mark is already read, so the other 136 bytes go in from offset 1 and the sender's
    // offsets hold unchanged. header[0] itself stays unset.
    if (kind != 'F' || !net_link_receive_all(header + 1, file_header_size - 1, header_seconds))
      return fail(error, error_size, msg_unexpected);
    int length = 0;
    uint32_t size = get_u32(header + 65);
    uint32_t packed_size = get_u32(header + 133);
    // Checked before either size reaches malloc or a cast to int; both come straight from the
    // other copy.
    if (!valid_name(header + 1, &length) || size > net_session_max_file || packed_size > max_packed_size)
      return fail(error, error_size, msg_unexpected);
    char name[64];
    memcpy(name, header + 1, size_t(length));
    name[length] = 0;
    int which = -1;
    for (int i = 0; i < expected_count; i++)
      if (strcmp(expected[i].name, name) == 0) which = i;
    // A name outside this role's list ends the exchange, and so does a second record for a name
    // already taken, which would otherwise replace the stored file.
    if (which < 0 || received[which]) return fail(error, error_size, msg_unexpected);
    received[which] = true;

    // The data may take the record time plus a second for every floor-rate's worth of bytes.
    int data_seconds = record_seconds + int(packed_size / net_session_floor_rate) + 1;
    // An empty request is raised to one byte, as malloc(0) may return null and would look like a
    // failed allocation. The size + 1 below does the same for an empty file.
    char *packed = static_cast<char *>(malloc(packed_size ? packed_size : 1));
    if (!packed || !net_link_receive_all(packed, int(packed_size), data_seconds)) {
      free(packed);
      return fail(error, error_size, "the other player's files did not arrive", name);
    }
    char *bytes = static_cast<char *>(malloc(size + 1));
    if (!bytes) {
      free(packed);
      return fail(error, error_size, "the other player's files did not arrive", name);
    }
    bool unpacked = net_unpack(packed, int(packed_size), bytes, size);
    free(packed);
    if (!unpacked) {
      free(bytes);
      return fail(error, error_size, "a file arrived damaged", name);
    }
    char hex[sha256_hex_size];
    sha256_hex(bytes, int(size), "", 0, hex);
    char path[1200];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    // The digest covers the unpacked bytes as they were sent, so it is compared before the
    // settings are held again below, which may change them.
    bool stored = memcmp(hex, header + 69, 64) == 0;
    if (stored && strcmp(name, "kvt_config.txt") == 0) {
      // The host's settings are outside input: held to what the options menu can set.
      uint32_t held_size = 0;
      char *held = net_session_hold_config(bytes, size, &held_size);
      stored = held && net_session_write_file(path, held, held_size);
      free(held);
    } else if (stored) {
      stored = net_session_write_file(path, bytes, size);
    }
    free(bytes);
    if (!stored) return fail(error, error_size, "a file arrived damaged or could not be stored", name);
  }
}

}  // namespace

char *net_session_read_file(const char *path, uint32_t *size_out) {
  FILE *file = fopen(path, "rb");
  if (!file) return nullptr;
  // One spare byte: a file that fills it is larger than allowed.
  size_t room = 1 << 16, used = 0;
  char *bytes = static_cast<char *>(malloc(room));
  while (bytes) {
    // The buffer doubles from 65,536 bytes and its last step is cut to net_session_max_file + 1.
    // If even that is full, the file is over the limit and the read fails.
    if (used == room) {
      if (room > net_session_max_file) break;
      size_t next = room * 2 > size_t(net_session_max_file) + 1 ? size_t(net_session_max_file) + 1 : room * 2;
      char *grown = static_cast<char *>(realloc(bytes, next));
      if (!grown) break;
      bytes = grown;
      room = next;
    }
    size_t n = fread(bytes + used, 1, room - used, file);
    used += n;
    // A short read just goes round again; 0 means the end or an error, and ferror tells them
    // apart.
    if (n == 0) {
      bool whole = !ferror(file) && used <= net_session_max_file;
      fclose(file);
      if (!whole) {
        free(bytes);
        return nullptr;
      }
      *size_out = uint32_t(used);
      return bytes;
    }
  }
  // Reached when memory runs out or the file is too large. A failed realloc leaves the old block
  // valid, so bytes still has to be freed; after a failed malloc it is null, which free accepts.
  free(bytes);
  fclose(file);
  return nullptr;
}

int net_session_create_file(const char *path) {
  // Whatever stands at path is replaced, never followed: a link there is removed, not written through.
  if (unlink(path) != 0 && errno != ENOENT) return -1;
  // O_EXCL makes the open fail if something has appeared at path since the unlink, rather than
  // write into it.
  return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool net_session_write_file(const char *path, const char *bytes, uint32_t size) {
  int fd = net_session_create_file(path);
  if (fd < 0) return false;
  uint32_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so ENOSPC stands in for it. Saving the value keeps
      // close from replacing what the callers put into their message.
      int saved = n < 0 ? errno : ENOSPC;
      close(fd);
      errno = saved;
      return false;
    }
    done += uint32_t(n);
  }
  // Some write errors are reported as late as close, so its result decides whether the file counts
  // as written.
  return close(fd) == 0;
}

void net_session_clear_folder(const char *folder) {
  // Only a session folder, and never through a shell. FTW_PHYS: links are removed as links (their
  // targets untouched), a session folder that is itself a link included.
  if (!strstr(folder, "/net/session_") || strchr(folder, '\'') || strchr(folder, '"')) return;
  // FTW_DEPTH visits a folder's contents before the folder itself, which remove needs, since it
  // takes only empty folders. The walk holds at most 16 descriptors open.
  nftw(folder, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void net_session_set_time_outs(int record, int header) {
  record_seconds = record > 0 ? record : 60;
  header_seconds = header > 0 ? header : 30;
}

void net_session_root(int is_host, char *buffer, int size) {
  char working[900];
  if (!getcwd(working, sizeof working)) snprintf(working, sizeof working, ".");
  // From "/games/kvt" the host gets "/games/kvt/../net/session_host", a folder beside the working
  // one. The two roles differ in name, so a host and a joiner started from the same place do not
  // clear each other's files. net_session_clear_folder depends on the "/net/session_" part.
  snprintf(buffer, size_t(size), "%s/../net/session_%s", working, is_host ? "host" : "join");
}

const char *net_session_player_name() {
  // The environment is read at each call and wins over the character's name, unless nothing is
  // left of it after cleaning. The returned text is static and can change with a later call or a
  // new character name.
  const char *player = getenv("KVT_PLAYER");
  if (player) {
    lobby_clean_name(player, environment_name, sizeof environment_name);
    if (environment_name[0]) return environment_name;
  }
  return character_name[0] ? character_name : "Player";
}

void net_session_set_player_name(const char *text) {
  int kept = 0;
  if (text) {
    while (*text == ' ') text++;
    // The limit counts kept characters, not those read. "  Ann  " loses its leading spaces above
    // and its trailing ones below and becomes "Ann"; null or nothing printable leaves the name
    // empty.
    for (; *text && kept < 32; text++)
      if (*text >= 32 && *text <= 126) character_name[kept++] = *text;
  }
  while (kept > 0 && character_name[kept - 1] == ' ') kept--;
  character_name[kept] = 0;
}

// The two branches mirror each other: start record, name reply, the host's files and end mark,
// then the joiner's. While one copy sends, the other receives, so a step moved in one branch must
// move in the other too.
int net_session_prepare(int is_host, int slot, const char *folder, unsigned *seed_out, char *error, int error_size) {
  char working[900];
  if (!getcwd(working, sizeof working)) return fail(error, error_size, "no working folder");
  // Comes before anything is stored, so that an optional file skipped this time is not found as a
  // leftover of an earlier session.
  net_session_clear_folder(folder);
  char session_saves[1200], own_folder[1200];
  snprintf(session_saves, sizeof session_saves, "%s/%s", folder, net_session_save_folder);
  make_folders(session_saves);
  snprintf(own_folder, sizeof own_folder, "%s/%s", working, net_session_save_folder);
  char character[32], world[32];
  snprintf(character, sizeof character, "kvtc_%d.sav", slot);
  snprintf(world, sizeof world, "kvtw_%d.sav", slot);
  keep_list[0] = 0;

  if (is_host) {
    // KVT_SEED fixes the seed, with text that is no number giving 0; without it the clock does.
    // The joiner takes the value from the start record, so both copies hold the same one.
    const char *wanted = getenv("KVT_SEED");
    unsigned seed = wanted ? unsigned(strtoul(wanted, nullptr, 10)) : unsigned(time(nullptr));
    *seed_out = seed;
    char start[start_record_size] = {};
    start[0] = 'S';
    put_u32(start + 1, seed);
    // The field takes 31 bytes and a terminator, so a 32-byte name loses its last byte; the
    // joiner's reply is cut the same way.
    snprintf(start + 5, 32, "%s", net_session_player_name());
    int width = 0, height = 0;
    KVT_input_game_size(&width, &height);
    put_u32(start + 37, uint32_t(width));
    put_u32(start + 41, uint32_t(height));
    char reply[name_reply_size];
    if (!net_link_send(start, start_record_size) || !net_link_receive_all(reply, name_reply_size, record_seconds))
      return fail(error, error_size, msg_left);
    publish_names(start + 5, reply);
    // The host's slot becomes slot 1 of the session: with slot 3, kvtc_3.sav travels as
    // kvtc_1.sav. Settings and account are shared but not noted in the keep list. The first
    // failure stops the chain with its message already set.
    if (!share(own_folder, character, "kvtc_1.sav", true, true, session_saves, error, error_size) ||
        !share(own_folder, world, "kvtw_1.sav", true, true, session_saves, error, error_size) ||
        !share(own_folder, "kvt_config.txt", "kvt_config.txt", false, false, session_saves, error, error_size) ||
        !share(own_folder, "account.sav", "account.sav", false, false, session_saves, error, error_size))
      return 0;
    if (!net_link_send("E", 1)) return fail(error, error_size, msg_left);
    if (!receive_files(session_saves, from_joiner, 1, error, error_size)) return 0;
  } else {
    char start[start_record_size];
    if (!net_link_receive_all(start, start_record_size, record_seconds) || start[0] != 'S')
      return fail(error, error_size, "the host did not start the game");
    *seed_out = get_u32(start + 1);
    KVT_input_host_size(int(get_u32(start + 37)), int(get_u32(start + 41)));
    char reply[name_reply_size] = {};
    snprintf(reply, sizeof reply, "%s", net_session_player_name());
    if (!net_link_send(reply, name_reply_size)) return fail(error, error_size, msg_left);
    char host_field[33] = {};
    // The received field may fill all 32 bytes, so it is copied in front of a zero byte.
    memcpy(host_field, start + 5, 32);
    publish_names(host_field, reply);
    if (!receive_files(session_saves, from_host, 4, error, error_size)) return 0;
    // The joiner brings its character as number 2 and no world; the session's world is the host's.
    if (!share(own_folder, character, "kvtc_2.sav", true, true, session_saves, error, error_size)) return 0;
    if (!net_link_send("E", 1)) return fail(error, error_size, msg_left);
  }

  char path[1200], target[1200];
  for (const char *name : {"KVT.zdp", "mods"}) {
    snprintf(path, sizeof path, "%s/%s", folder, name);
    snprintf(target, sizeof target, "%s/%s", working, name);
    if (symlink(target, path) != 0) continue;  // the session still runs; the game says what it misses
  }
  snprintf(path, sizeof path, "%s/keep.txt", folder);
  // Written last, so keep.txt exists only after the whole exchange has succeeded.
  if (!net_session_write_file(path, keep_list, uint32_t(strlen(keep_list))))
    return fail(error, error_size, "cannot write the session folder", strerror(errno));
  return 1;
}
