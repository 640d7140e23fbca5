#!/usr/bin/env bash
# Runs the same seeded, scripted game (main menu, a new character, the intro, the world with a
# few steps of walking and digging) with each given kvt-game and compares the KVT_CHECKSUM files:
# every build of one commit must compute the same game. Then the first build saves a new character
# through the pause menu and every build loads that save and plays on: the loaded games must agree
# too (saves made by one build load in another). Then every build plays the scripted day of play
# (KVT_TEST_DAY) to its save and quit, and the days must agree; last, every build plays a new
# character's first quest by input alone (KVT_PLAY_FIRST_QUEST), and those games must agree. The
# builds run side by side, with the bloom off (a pass over the picture only: the game and its
# checksum lines are the same with it).
# The checksum lines count the steps from the start of the game mode, and the script's keys count
# from the main menu; the splash before it waits for its sound to end in real time, so on a busy
# machine one build may reach the main menu, and everything after it, some steps later and play
# fewer steps before the step limit. The lines are compared over the steps every build played.
#
#   tools/determinism_check.sh <pack KVT.zdp> <game> [<game> ...]
#
# A <game> is a kvt-game, or "NAME=value [NAME=value...]@<kvt-game>" to run that build with more
# variables in its environment: GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA@build/kvt-game plays the
# normal build on the C library's generic code paths, as a machine without those instructions
# would, and KVT_NULL_DEVICE=1@build-o0/kvt-game plays the -O0 build without drawing.
# Exit status 0 when every run ends normally and all checksum files are identical.
set -euo pipefail
# The variables of a run are split at spaces (below); no file name here is a pattern.
set -f
pack=${1:?usage: determinism_check.sh <KVT.zdp> <kvt-game> [<kvt-game> ...]}
pack=$(realpath "$pack")
shift
[ $# -ge 1 ] || { echo "determinism_check: no game given" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
appdata="native_appdata/Mirrowdel Games/Cinderdeep"

# prepare <run folder>: the pack and a configuration without the bloom (lines end in CR LF).
prepare() {
  mkdir -p "$1/$appdata"
  cp "$pack" "$1/KVT.zdp"
  [ -f "$1/$appdata/kvt_config.txt" ] || printf 'version 4\r\nbloom 0\r\n' > "$1/$appdata/kvt_config.txt"
}

# play <run folder> <kvt-game> <frames> <test keys> [NAME=value...]: one headless run of seed 7 in
# the folder (standard error in stderr.txt); its exit status.
play() {
  local run=$1 game=$2 frames=$3 keys=$4
  shift 4
  (cd "$run" && env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true \
     ASAN_OPTIONS=detect_leaks=0 KVT_SEED=7 KVT_FRAMES="$frames" KVT_TEST_KEYS="$keys" "$@" \
     timeout 600 "$game" > "$run/stderr.txt" 2>&1)
}

games=()
extra=()
for given in "$@"; do
  if [[ "$given" == *=*@* ]]; then
    extra+=("${given%%@*}")
    given=${given#*@}
  else
    extra+=("KVT_DETERMINISM_RUN=1")
  fi
  games+=("$(realpath "$given")")
done
# name <index>: the build and, when it runs with a variable of its own, that variable.
name() {
  if [ "${extra[$1]}" = "KVT_DETERMINISM_RUN=1" ]; then echo "${games[$1]}"; else echo "${games[$1]} (${extra[$1]})"; fi
}

# same <first checksum file> <checksum file>: true when both agree over the lines both have.
same() {
  local n
  n=$(( $(wc -l < "$1") < $(wc -l < "$2") ? $(wc -l < "$1") : $(wc -l < "$2") ))
  cmp -s <(head -n "$n" "$1") <(head -n "$n" "$2")
}

keys="P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 100 D 1 D 1 D 50 U 30 L 30 L"
pids=()
for i in "${!games[@]}"; do
  run="$work/run$i"
  prepare "$run"
  play "$run" "${games[$i]}" 1000 "$keys" ${extra[$i]} KVT_CHECKSUM="$run/checksum.txt" & pids+=($!)
done
first=""
status=0
for i in "${!games[@]}"; do
  game=$(name "$i")
  run="$work/run$i"
  if ! wait "${pids[$i]}"; then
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
  elif ! same "$first" "$run/checksum.txt"; then
    echo "determinism_check: $game computes another game than ${games[0]}:" >&2
    diff "$first" "$run/checksum.txt" | head -5 >&2 || true
    status=1
  fi
done
[ $status -eq 0 ] || exit $status

saved="$work/saved"
prepare "$saved"
save_keys="P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 200 X 30 D 30 E"
# Seed 1234 for the save: seed 7's new character starts beside two uniques' packs, which may kill it
# before its pause menu opens.
if ! play "$saved" "${games[0]}" 900 "$save_keys" KVT_SEED=1234 || [ ! -f "$saved/$appdata/kvtc_1.sav" ]; then
  echo "determinism_check: ${games[0]} did not save a character" >&2
  tail -20 "$saved/stderr.txt" >&2
  exit 1
fi
pids=()
for i in "${!games[@]}"; do
  run="$work/load$i"
  mkdir -p "$run"
  cp -r "$saved/native_appdata" "$run/"
  prepare "$run"
  play "$run" "${games[$i]}" 700 "P 2 E 20 C1 300 D 1 D 50 U" ${extra[$i]} KVT_CHECKSUM="$run/checksum.txt" &
  pids+=($!)
done
first=""
for i in "${!games[@]}"; do
  game=$(name "$i")
  run="$work/load$i"
  if ! wait "${pids[$i]}" || ! grep -q "native: 0 different asserts fired" "$run/stderr.txt" ||
     [ ! -s "$run/checksum.txt" ]; then
    echo "determinism_check: $game did not load the saved character cleanly" >&2
    tail -20 "$run/stderr.txt" >&2
    status=1
    continue
  fi
  lines=$(wc -l < "$run/checksum.txt")
  echo "determinism_check: $game loaded the save: $lines checksum lines"
  if [ "$lines" -lt 100 ]; then
    echo "determinism_check: $game played the loaded game for fewer than 100 steps" >&2
    status=1
  fi
  if [ -z "$first" ]; then
    first="$run/checksum.txt"
  elif ! same "$first" "$run/checksum.txt"; then
    echo "determinism_check: $game plays the loaded game otherwise than ${games[0]}:" >&2
    diff "$first" "$run/checksum.txt" | head -5 >&2 || true
    status=1
  fi
done
[ $status -eq 0 ] || exit $status

# The scripted day of play (KVT_TEST_DAY, as tests/e2e/day_e2e_test.cpp plays it with seed 1234):
# every system in one game, ending in a save and quit through the pause menu. Its actions count
# from the game's first step, so every build plays the same day; each must end it without an
# assertion, save the character, and compute the same game.
day_keys="P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X"
pids=()
for i in "${!games[@]}"; do
  run="$work/day$i"
  prepare "$run"
  play "$run" "${games[$i]}" 3000 "$day_keys" ${extra[$i]} KVT_SEED=1234 KVT_TEST_DAY=1 \
    KVT_CHECKSUM="$run/checksum.txt" & pids+=($!)
done
first=""
for i in "${!games[@]}"; do
  game=$(name "$i")
  run="$work/day$i"
  if ! wait "${pids[$i]}" || ! grep -q "native: 0 different asserts fired" "$run/stderr.txt" ||
     grep -q "frames run, stopping" "$run/stderr.txt" || [ ! -f "$run/$appdata/kvtc_1.sav" ]; then
    echo "determinism_check: $game did not play the day to its save and quit cleanly" >&2
    tail -20 "$run/stderr.txt" >&2
    status=1
    continue
  fi
  lines=$(wc -l < "$run/checksum.txt")
  echo "determinism_check: $game played the day: $lines checksum lines"
  if [ -z "$first" ]; then
    first="$run/checksum.txt"
  elif ! cmp -s "$first" "$run/checksum.txt"; then
    echo "determinism_check: $game plays the day otherwise than ${games[0]}:" >&2
    diff "$first" "$run/checksum.txt" | head -5 >&2 || true
    status=1
  fi
done
[ $status -eq 0 ] || exit $status

# A new character's first quest played by input alone (KVT_PLAY_FIRST_QUEST, as
# tests/e2e/first_quest_e2e_test.cpp plays it with seed 1234): sticks, a workbench, the class
# weapon, the rewards, the level's points and a kill. Every build must play it to its end without
# an assertion and compute the same game over the steps every build played.
pids=()
for i in "${!games[@]}"; do
  run="$work/quest$i"
  prepare "$run"
  play "$run" "${games[$i]}" 3800 "$day_keys" ${extra[$i]} KVT_SEED=1234 KVT_PLAY_FIRST_QUEST=1 \
    KVT_TEST_MONSTER=0,2100,3.0 KVT_CHECKSUM="$run/checksum.txt" & pids+=($!)
done
first=""
for i in "${!games[@]}"; do
  game=$(name "$i")
  run="$work/quest$i"
  if ! wait "${pids[$i]}" || ! grep -q "native: 0 different asserts fired" "$run/stderr.txt" ||
     ! grep -q "native: first quest: step [0-9]* (game step [0-9]*): done" "$run/stderr.txt"; then
    echo "determinism_check: $game did not play the first quest to its end cleanly" >&2
    grep "native: first quest: step" "$run/stderr.txt" | tail -5 >&2
    tail -20 "$run/stderr.txt" >&2
    status=1
    continue
  fi
  lines=$(wc -l < "$run/checksum.txt")
  echo "determinism_check: $game played the first quest: $lines checksum lines"
  if [ -z "$first" ]; then
    first="$run/checksum.txt"
  elif ! same "$first" "$run/checksum.txt"; then
    echo "determinism_check: $game plays the first quest otherwise than ${games[0]}:" >&2
    diff "$first" "$run/checksum.txt" | head -5 >&2 || true
    status=1
  fi
done
[ $status -eq 0 ] && echo "determinism_check: all ${#games[@]} builds agree, each loads the save of the first, and all play the same day and first quest"
exit $status
