#!/usr/bin/env bash
# Time from process start to the main menu of kvt-game on the headless drivers, by hand (never a
# test).
#
#   bench/startup/start_to_menu.sh [build folder] [runs]
#
# Runs <build>/kvt-game <runs> times (default 5) in a scratch folder holding a copy of
# <build>/KVT.zdp, each for 120 steps, and notes when its standard-error lines arrive: "native:
# main loop reached" (the engine is up, the splash starts) and "native input: start state
# recorded" (printed by the first entry of the main menu). Prints both times of every run and
# their medians. The splash's fades and its sound take a fixed share of wall-clock time.
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/KVT.zdp" "$work/"
cd "$work"
now_ms() { echo $(($(date +%s%N) / 1000000)); }
loops=()
menus=()
for ((i = 1; i <= runs; i++)); do
  rm -rf native_appdata
  start=$(now_ms)
  loop=""
  menu=""
  while IFS= read -r line; do
    case "$line" in
      *"main loop reached"*) [ -z "$loop" ] && loop=$(($(now_ms) - start)) ;;
      *"start state recorded"*) [ -z "$menu" ] && menu=$(($(now_ms) - start)) ;;
    esac
  done < <(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true KVT_FRAMES=120 \
    timeout 120 "$build/kvt-game" 2>&1)
  echo "run $i: main loop after ${loop:-?} ms, main menu after ${menu:-?} ms"
  loops+=("${loop:-0}")
  menus+=("${menu:-0}")
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
echo "median: main loop after $(median "${loops[@]}") ms, main menu after $(median "${menus[@]}") ms"
