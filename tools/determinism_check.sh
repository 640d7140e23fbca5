#!/usr/bin/env bash
# Runs the same seeded, scripted game (main menu, a new character, the intro, the world with a
# few steps of walking and digging) with each given kvt-game and compares the KVT_CHECKSUM files:
# every build of one commit must compute the same game. Then the first build saves a new character
# through the pause menu and every build loads that save and plays on: the loaded games must agree
# too (saves made by one build load in another).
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
[ $status -eq 0 ] || exit $status

saver=$(realpath "$1")
saved="$work/saved"
mkdir -p "$saved"
cp "$pack" "$saved/KVT.zdp"
save_keys="P 30 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 200 X 30 D 30 E"
if ! (cd "$saved" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true \
      KVT_SEED=7 KVT_FRAMES=900 KVT_TEST_KEYS="$save_keys" ASAN_OPTIONS=detect_leaks=0 \
      timeout 600 "$saver" > "$saved/stderr.txt" 2>&1) ||
   [ ! -f "$saved/native_appdata/Mirrowdel Games/Cinderdeep/kvtc_1.sav" ]; then
  echo "determinism_check: $1 did not save a character" >&2
  tail -20 "$saved/stderr.txt" >&2
  exit 1
fi
first=""
i=0
for given in "$@"; do
  game=$(realpath "$given")
  i=$((i + 1))
  run="$work/load$i"
  mkdir -p "$run"
  cp "$pack" "$run/KVT.zdp"
  cp -r "$saved/native_appdata" "$run/"
  if ! (cd "$run" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true \
        KVT_SEED=7 KVT_FRAMES=700 KVT_CHECKSUM="$run/checksum.txt" KVT_TEST_KEYS="P 30 C1 300 D 1 D 50 U" \
        ASAN_OPTIONS=detect_leaks=0 timeout 600 "$game" > "$run/stderr.txt" 2>&1) ||
     ! grep -q "native: 0 different asserts fired" "$run/stderr.txt" || [ ! -s "$run/checksum.txt" ]; then
    echo "determinism_check: $game did not load the saved character cleanly" >&2
    tail -20 "$run/stderr.txt" >&2
    status=1
    continue
  fi
  echo "determinism_check: $game loaded the save: $(wc -l < "$run/checksum.txt") checksum lines"
  if [ -z "$first" ]; then
    first="$run/checksum.txt"
  elif ! cmp -s "$first" "$run/checksum.txt"; then
    echo "determinism_check: $game plays the loaded game otherwise than $1:" >&2
    diff "$first" "$run/checksum.txt" | head -5 >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "determinism_check: all $i builds agree, and each loads the save of the first"
exit $status
