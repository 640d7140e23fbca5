#!/bin/sh
# Fails when an object file of game logic defines a writable symbol outside the game image.
#
#   tools/check_image_globals.sh <kvt_game object folder | libkvt_game.a>
#
# Every mutable global, file-level static, function-local static and guard variable of game
# logic must be declared KVT_STATE (section .bss.kvt_image). Writable sections are .data*, .bss*,
# .tdata/.tbss and common symbols; .data.rel.ro (constants with relocations) is read-only.
# Given the CMake object folder (CMakeFiles/kvt_game.dir), objects are named by their source
# path, which the allow-list below matches; given the archive, only by file name.
set -eu
TARGET=${1:?usage: check_image_globals.sh <object folder | archive>}

# Allowed: "object-path-glob symbol-glob". The platform and input layers (native/, port/) keep
# ordinary globals; a few platform-layer tables live beside the game code that uses them;
# the compiler's own data (exception personality, sanitizer bookkeeping) is not game state.
ALLOW='
native/* *
port/* *
*native_* *
*ec_assert.cpp.o *assert_sites*
*ec_assert.cpp.o frames
*ec_random.cpp.o *rand_state*
*ec_random.cpp.o *rand_calls*
*ec_random.cpp.o *rand_trace*
* *sound_thread_*
* DW.ref.__gxx_personality_v0
* __odr_asan*
* __asan_*
* __ubsan_*
* .L*
'

if [ -d "$TARGET" ]; then
  OBJECTS=$(cd "$TARGET" && find . -name '*.o' | sed 's|^\./||' | sort)
  cd "$TARGET"
elif [ -f "$TARGET" ]; then
  OBJECTS=$TARGET
else
  echo "check_image_globals: no such object folder or archive: $TARGET" >&2
  exit 2
fi
[ -n "$OBJECTS" ] || { echo "check_image_globals: no object files in $TARGET" >&2; exit 2; }

allowed() {  # object symbol
  echo "$ALLOW" | while read -r opat spat; do
    [ -n "$opat" ] || continue
    case "$1" in $opat) case "$2" in $spat) echo yes; return ;; esac ;; esac
  done
}

BAD=$(mktemp); trap 'rm -f "$BAD"' EXIT
for obj in $OBJECTS; do
  # objdump -t: VALUE FLAGS(7 columns) SECTION SIZE NAME. In an archive, "file.o:" headers name members.
  objdump -t "$obj" | awk -v obj="$obj" '
    /^[^ ]+\.o:[ \t]+file format/ { member = $1; sub(/:$/, "", member); next }
    /^[0-9a-f]+ / {
      flags = substr($0, 18, 7); rest = substr($0, 26)
      nf = split(rest, f, /[ \t]+/); section = f[1]; name = f[nf]
      if (index(flags, "d") > 0 || index(flags, "f") > 0) next
      if (index(flags, "O") == 0 && section != "*COM*" && section !~ /^\.t(data|bss)/) next
      if (section == ".bss.kvt_image") next
      if (section ~ /^\.data\.rel\.ro/) next
      if (section ~ /^\.(data|bss|tdata|tbss)(\.|$)/ || section == "*COM*") {
        where = (member != "" && obj ~ /\.a$/) ? member : obj
        print where, name, section
      }
    }'
done | while read -r where name section; do
  [ -n "$(allowed "$where" "$name")" ] || echo "  $where: $name ($section)" >> "$BAD"
done

if [ -s "$BAD" ]; then
  echo "check_image_globals: writable game-logic symbols outside the image section .bss.kvt_image:" >&2
  cat "$BAD" >&2
  echo "Declare each with KVT_STATE (no function-local statics in game logic), or, for platform-layer" >&2
  echo "state, add it to the allow-list in tools/check_image_globals.sh." >&2
  exit 1
fi
echo "check_image_globals: ok ($(echo "$OBJECTS" | wc -w) object files)"
