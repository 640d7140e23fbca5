#!/usr/bin/env bash
# Resident memory of both copies of a two-machine session on one machine, by hand (never a test).
#
#   bench/net/session_memory.sh [build folder] [steps]
#
# Starts a kvt-lobby of its own on a free port and two copies of <build>/kvt-game that meet there
# through KVT_LOBBY / KVT_LOBBY_HOST / KVT_LOBBY_JOIN / KVT_LOBBY_PASSWORD (a password made for the
# run), restart in their session folders and play the prepared character's world in step with fake
# input for <steps> game steps (default 3000; the host stops there, the joiner then saves and goes
# home). Samples VmRSS and VmHWM of /proc/<pid>/status of both copies every second and prints them
# per phase (main menu before the restart, session, game) with the peaks in the game.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "${1:-build}")
steps=${2:-3000}
root=$(mktemp -d)
# shellcheck source=session_lib.sh
. "$here/session_lib.sh"
trap 'session_stop_all; rm -rf "$root"' EXIT
session_find_programs
session_make_character
session_start_lobby
session_start_copies "$steps" $((steps + 600)) "$steps" KVT_WATCH_MEMORY=600
started=$SECONDS
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
declare -A peak=() last=() hwm=()
echo "time  host: phase step VmRSS VmHWM (MiB)        joiner: phase step VmRSS VmHWM (MiB)"
while :; do
  line="$((SECONDS - started))s"
  for who in host join; do
    pid=$([ $who = host ] && echo "$host_pid" || echo "$join_pid")
    phase=$(session_phase "$pid" "$root/$who.txt")
    read -r rss h < <(session_rss "$pid")
    if [ "$phase" = game ]; then
      last[$who]=$rss
      hwm[$who]=$h
      [ "$rss" -gt "${peak[$who]:-0}" ] && peak[$who]=$rss
    fi
    line="$line  $who: $phase $(session_step "$root/$who.txt") $(mb "$rss") $(mb "$h")"
  done
  echo "$line"
  host_phase=$(session_phase "$host_pid" "$root/host.txt")
  join_phase=$(session_phase "$join_pid" "$root/join.txt")
  if [[ $host_phase =~ gone|home ]] && [[ $join_phase =~ gone|home ]]; then break; fi
  if [ $((SECONDS - started)) -gt $((steps / 20 + 900)) ]; then
    echo "stopped: the run took too long"
    break
  fi
  sleep 1
done
session_stop_all
for who in host join; do
  echo "$who in the game: peak VmRSS $(mb "${peak[$who]:-0}") MiB, last $(mb "${last[$who]:-0}") MiB, VmHWM $(mb "${hwm[$who]:-0}") MiB"
  grep -h 'no longer agree\|state hash is' "$root/$who.txt" || true
  grep -h 'native: memory frame' "$root/$who.txt" | tail -1 || true
done
