#!/usr/bin/env bash
# Runs the same seeded, scripted game (main menu, a new character, the intro, the world with a
# few steps of walking and digging) with each given kvt-game and compares the KVT_CHECKSUM files:
# every build of one commit must compute the same game.
#
#   tools/determinism_check.sh <pack KVT.zdp> <kvt-game> [<kvt-game> ...]
#
# Exit status 0 when every run ends normally and all checksum files are identical.
set -euo pipefail
pack=${1:?usage: determinism_check.sh <KVT.zdp> <kvt-game> [<kvt-game> ...]}
pack=$(realpath "$pack")
shift
[ $# -ge 1 ] || { echo "determinism_check: no game given" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
keys="P 30 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 100 D 1 D 1 D 50 U 30 L 30 L"
first=""
status=0
i=0
for given in "$@"; do
  game=$(realpath "$given")
  i=$((i + 1))
  run="$work/run$i"
  mkdir -p "$run"
  cp "$pack" "$run/KVT.zdp"
  if ! (cd "$run" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true \
        KVT_SEED=7 KVT_FRAMES=1000 KVT_CHECKSUM="$run/checksum.txt" KVT_TEST_KEYS="$keys" \
        ASAN_OPTIONS=detect_leaks=0 timeout 600 "$game" > "$run/stderr.txt" 2>&1); then
    echo "determinism_check: $game did not end normally" >&2
    tail -20 "$run/stderr.txt" >&2
    status=1
    continue
  fi
  lines=$(wc -l < "$run/checksum.txt")
  echo "determinism_check: $game: $lines checksum lines"
  if [ "$lines" -lt 100 ]; then
    echo "determinism_check: $game reached the game for fewer than 100 steps" >&2
    status=1
  fi
  if [ -z "$first" ]; then
    first="$run/checksum.txt"
  elif ! cmp -s "$first" "$run/checksum.txt"; then
    echo "determinism_check: $game computes another game than $1:" >&2
    diff "$first" "$run/checksum.txt" | head -5 >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "determinism_check: all $i builds agree"
exit $status
