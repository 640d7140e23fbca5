#!/bin/sh
# Fails when the foreign-interface layer (port/) includes a game header outside the allow-list.
#
#   tools/check_port_includes.sh <source root>
#
# port/ carries the game's calls to foreign interfaces (the drawing device over OpenGL, the mixer
# over SDL audio, the hooks of network play). It gets the game state it needs through hooks set at
# start-up, never by including the game's headers, so game modules can change without it. Allowed:
# its own headers, the platform layer's (native/), and the few game services listed below.
# native/ is not checked here; like port/ it includes no game header, and what it needs from the
# game comes through its table native_app (native/native_services.h).
set -eu
ROOT=${1:?usage: check_port_includes.sh <source root>}
[ -d "$ROOT/port" ] || { echo "check_port_includes: no port/ folder in $ROOT" >&2; exit 2; }

# "header  reason": game headers port/ may include.
ALLOW='
core/ec_types.h     fixed-width types and invalid_id
core/ec_assert.h    the assertion every layer reports through
core/ec_bytes.h     little-endian reads of file bytes
core/ec_memory.h    the allocation table every allocation goes through
gfx/vro_present.h   presenting, the swap-chain end of the drawing device
'

allowed() {  # header
  case "$1" in port/* | native/*) return 0 ;; esac
  # Spelt without the folder: a header that lives in port/ or native/.
  case "$1" in */*) ;; *) [ -f "$ROOT/port/$1" ] || [ -f "$ROOT/native/$1" ] && return 0 ;; esac
  echo "$ALLOW" | while read -r header reason; do
    [ "$header" = "$1" ] && { echo yes; return; }
  done | grep -q yes
}

BAD=$(mktemp); trap 'rm -f "$BAD"' EXIT
FILES=$(find "$ROOT/port" -name '*.cpp' -o -name '*.h' | sort)
for file in $FILES; do
  sed -n 's/^[ \t]*#[ \t]*include[ \t]*"\([^"]*\)".*/\1/p' "$file" | while read -r header; do
    allowed "$header" || echo "  ${file#"$ROOT"/}: \"$header\"" >> "$BAD"
  done
done

if [ -s "$BAD" ]; then
  echo "check_port_includes: port/ includes game headers outside its allow-list:" >&2
  cat "$BAD" >&2
  echo "Hand the state in through a hook set at start-up, or, for a game-wide service, add the header" >&2
  echo "with its reason to the allow-list in tools/check_port_includes.sh." >&2
  exit 1
fi
echo "check_port_includes: ok ($(echo "$FILES" | wc -w) files)"
