#!/usr/bin/env bash
# The long run, by hand (never a test, not in CI): two copies of kvt-game in step for many steps.
#
#   bench/net/long_run.sh [build folder] [steps] [run folder]
#
# A kvt-lobby of its own and two copies that meet there (as bench/net/session_memory.sh starts
# them) play the prepared character's world in step for <steps> game steps (default 100000, about
# half an hour at 60 steps a second; each copy steps at most once per drawn frame, so with a
# software GL driver on a shared machine it may take hours) with the fake input of the two-copy
# session test throughout, every step's checksum written (KVT_CHECKSUM). Every minute it prints
# both copies' phase, game step, VmRSS and VmHWM, and the bytes the lobby relayed between them.
# At the end: the resident growth of each copy from its sample five minutes into the game to its
# last one in the game, any disagreement the copies found (they compare state hashes every 32
# steps), and whether the two checksum files agree line for line. The run folder (default a new
# one below the temporary folder) is kept: the copies' standard error, checksums and the lobby's
# log are there.
# Start it in the background: nohup bench/net/long_run.sh build 100000 > long_run.log 2>&1 &
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "${1:-build}")
steps=${2:-100000}
root=${3:-$(mktemp -d)}
mkdir -p "$root"
root=$(realpath "$root")
# shellcheck source=session_lib.sh
. "$here/session_lib.sh"
trap 'session_stop_all' EXIT
session_find_programs
echo "long run: $steps steps, build $build, run folder $root, started $(date -u '+%F %T') UTC"
session_make_character
session_start_lobby
# The copy that reaches the last step first ends; the other may then be up to its input delay
# behind, so both limits lie past the steps compared.
session_checksums=1
session_start_copies $((steps + 80)) $((steps + 80)) "$steps"
started=$SECONDS
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
declare -A base=() base_at=() last=() peak=() game_since=()
echo "minute  host: phase step VmRSS VmHWM (MiB)  joiner: phase step VmRSS VmHWM (MiB)  relayed (bytes from / to the copies)"
next=0
while :; do
  now=$((SECONDS - started))
  if [ "$now" -ge "$next" ]; then
    next=$((next + 60))
    line="$(printf '%4d' $((now / 60)))"
    for who in host join; do
      pid=$([ $who = host ] && echo "$host_pid" || echo "$join_pid")
      phase=$(session_phase "$pid" "$root/$who.txt")
      read -r rss h < <(session_rss "$pid")
      if [ "$phase" = game ]; then
        [ -z "${game_since[$who]:-}" ] && game_since[$who]=$now
        # The base sample: the first one five minutes or more into the game.
        if [ -z "${base[$who]:-}" ] && [ $((now - game_since[$who])) -ge 300 ]; then
          base[$who]=$rss
          base_at[$who]=$(session_step "$root/$who.txt")
        fi
        last[$who]=$rss
        [ "$rss" -gt "${peak[$who]:-0}" ] && peak[$who]=$rss
      fi
      line="$line  $who: $phase $(session_step "$root/$who.txt") $(mb "$rss") $(mb "$h")"
    done
    echo "$line  $(session_link_bytes)"
  fi
  host_phase=$(session_phase "$host_pid" "$root/host.txt")
  join_phase=$(session_phase "$join_pid" "$root/join.txt")
  if [[ $host_phase =~ gone|home ]] || [[ $join_phase =~ gone|home ]]; then
    # One copy reached its limit (or left): give the other a moment to reach its own, then stop.
    sleep 20
    break
  fi
  # At least ten steps a second, after a quarter of an hour to reach the game.
  if [ "$now" -gt $((steps / 10 + 900)) ]; then
    echo "stopped: the run took too long"
    break
  fi
  sleep 5
done
echo "ended $(date -u '+%F %T') UTC after $(((SECONDS - started) / 60)) minutes; last steps: host $(session_step "$root/host.txt"), joiner $(session_step "$root/join.txt")"
session_stop_all
for who in host join; do
  echo "$who: in the game from base (step ${base_at[$who]:-?}) $(mb "${base[$who]:-0}") MiB to last $(mb "${last[$who]:-0}") MiB" \
    "(growth $(mb $((${last[$who]:-0} - ${base[$who]:-0}))) MiB), peak $(mb "${peak[$who]:-0}") MiB"
  grep -h 'frames run, stopping\|; stopping\|no longer agree\|state hash is\|asserts fired' "$root/$who.txt" || true
done
# Every step's checksum from the game on, one line each: equal as far as both files go.
hs="$root/host/checksum.txt.s1" js="$root/join/checksum.txt.s1"
if [ -f "$hs" ] && [ -f "$js" ]; then
  hl=$(wc -l <"$hs")
  jl=$(wc -l <"$js")
  common=$((hl < jl ? hl : jl))
  if cmp -s <(head -n "$common" "$hs") <(head -n "$common" "$js"); then
    echo "checksums: $common steps compared (host $hl lines, joiner $jl): all equal"
  else
    echo "checksums: DIFFER, first at line $(cmp <(head -n "$common" "$hs") <(head -n "$common" "$js") | awk '{print $NF}')"
  fi
else
  echo "checksums: missing ($(ls "$root"/host "$root"/join | tr '\n' ' '))"
fi
