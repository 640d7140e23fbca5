#!/usr/bin/env bash
# Measures the resident memory of kvt-game on the headless drivers, by hand (never a test).
#
#   bench/memory/measure_memory.sh [--play] [build folder] [frames]
#
# Runs <build>/kvt-game in a scratch folder holding a copy of <build>/KVT.zdp for <frames> steps,
# samples VmRSS every 50 ms and prints the peak, the resident size at the last sample, and the
# biggest resident mappings then.
#
# Without --play (default 240 steps) the run is the splash, the loading and a while at the main
# menu. With --play (default 900 steps) test keys create a character with seed 7 and enter the
# world (in play from about step 480), the game reports its memory every 100 steps
# (KVT_WATCH_MEMORY), and the script also prints the peak and last resident size in play and a
# breakdown of the last report: the game image, every tracked table of 1 MiB or more (allocated and
# resident), the smaller tracked blocks, and the rest of the process (GL driver, libraries, the
# C heap with the start-state copies).
set -euo pipefail
play=0
if [ "${1:-}" = "--play" ]; then
  play=1
  shift
fi
build=$(realpath "${1:-build}")
frames=${2:-$([ $play = 1 ] && echo 900 || echo 240)}
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$build/KVT.zdp" "$run/"
cd "$run"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true KVT_FRAMES=$frames
if [ $play = 1 ]; then
  export KVT_SEED=7 KVT_WATCH_MEMORY=100
  # (the Escape after the play entry leaves the intro before the character creation)
  export KVT_TEST_KEYS="P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X"
fi
"$build/kvt-game" >"$run/out.txt" 2>&1 &
pid=$!
started=$SECONDS
last=0
hwm=0
play_peak=0
play_last=0
while kill -0 "$pid" 2>/dev/null; do
  if rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null) && [ -n "$rss" ]; then
    last=$rss
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "$hwm")
    # Keep the mappings of the latest sample for the breakdown (not one read while the process
    # was already taking its libraries down at exit).
    if cp "/proc/$pid/smaps" "$run/smaps.new" 2>/dev/null && grep -q 'libLLVM\|swrast\|libGL' "$run/smaps.new"; then
      mv "$run/smaps.new" "$run/smaps.txt"
    fi
    if grep -o 'app mode [0-9]*' "$run/out.txt" 2>/dev/null | tail -1 | grep -q 'app mode 11$'; then
      play_last=$rss
      [ "$rss" -gt "$play_peak" ] && play_peak=$rss
    fi
  fi
  # The run ends by itself after <frames> steps; this stops one that hangs.
  [ $((SECONDS - started)) -gt 600 ] && kill "$pid" 2>/dev/null
  sleep 0.05
done
wait "$pid" || echo "kvt-game exited with status $?"
[ -f "$run/smaps.txt" ] || mv "$run/smaps.new" "$run/smaps.txt" 2>/dev/null || touch "$run/smaps.txt"
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
echo "frames:            $frames"
echo "peak (VmHWM):      $(mb "$hwm") MiB"
echo "last sample VmRSS: $(mb "$last") MiB"
if [ $play = 1 ]; then
  echo "in play (app mode 11): peak VmRSS $(mb "$play_peak") MiB, last $(mb "$play_last") MiB"
  report=$(awk '/native: memory frame/ {block = ""} /native: memory frame|native:   memory/ {block = block $0 "\n"}
                END {printf "%s", block}' "$run/out.txt")
  if [ -n "$report" ]; then
    echo "breakdown at the game's last memory report (MiB resident / allocated):"
    breakdown=$(printf '%s\n' "$report" | awk '
      /memory frame/ {
        match($0, /frame [0-9]+/); frame = substr($0, RSTART + 6, RLENGTH - 6)
        match($0, /VmRSS [0-9]+/); total = substr($0, RSTART + 6, RLENGTH - 6)
        match($0, /image [0-9]+ of [0-9]+/); split(substr($0, RSTART + 6, RLENGTH - 6), im, " of ")
        printf "  step %s: VmRSS %.1f\n", frame, total / 1024
        printf "  %8.1f / %8.1f  game image (every global of the game logic)\n", im[1] / 1024, im[2] / 1024
        accounted = im[1]
      }
      /memory block [0-9]+ kB allocated/ {
        split($0, w, " "); alloc = w[4]; res = w[7]
        name = $0; sub(/.*: /, "", name); sub(/ \(.*/, "", name)
        printf "  %8.1f / %8.1f  %s\n", res / 1024, alloc / 1024, name
        accounted += res
      }
      /memory blocks under 1 MiB/ {
        match($0, /[0-9]+ kB allocated/); alloc = substr($0, RSTART, RLENGTH) + 0
        match($0, /[0-9]+ kB resident/); res = substr($0, RSTART, RLENGTH) + 0
        printf "  %8.1f / %8.1f  smaller tracked blocks\n", res / 1024, alloc / 1024
        accounted += res
      }
      /memory C heap/ {
        split($0, w, " "); gsub(/\(/, "", w[11])
        heap = sprintf("  C heap (malloc, allocated): main arena %.1f (%.1f in use, %.1f free), big blocks %.1f", w[5] / 1024, w[11] / 1024, w[15] / 1024, w[18] / 1024)
      }
      END { printf "rest %d\n", total - accounted; if (heap != "") print heap }')
    printf '%s\n' "$breakdown" | grep -v '^rest \|C heap'
    rest=$(printf '%s\n' "$breakdown" | awk '/^rest / {print $2}')
    # The rest by the mappings of the last sample: code of the GL driver and of the other
    # libraries, and the anonymous memory that is neither the image nor a tracked block.
    awk -v rest="$rest" '/^[0-9a-f]+-[0-9a-f]+ / {name = $6}
         /^Rss:/ {
           if (name ~ /dri|LLVM|gallium|glapi|libGL|libEGL|libgbm|libdrm/) gl += $2
           else if (name ~ /^\// && name !~ /kvt-game$/) libs += $2
         }
         END {
           printf "  %8.1f             GL driver code (Mesa, LLVM)\n", gl / 1024
           printf "  %8.1f             other libraries and program code\n", libs / 1024
           printf "  %8.1f             the rest: untracked heap and anonymous memory (GL driver buffers,\n", (rest - gl - libs) / 1024
           printf "                       textures and render targets, the packed start state, sounds, SDL)\n"
         }' "$run/smaps.txt"
    printf '%s\n' "$breakdown" | grep 'C heap' || true
  else
    echo "the game never reported its memory in play (see $run/out.txt)"
  fi
fi
echo "biggest resident mappings at the last sample (MiB, mapping):"
awk '/^[0-9a-f]+-[0-9a-f]+ / {name = $6 == "" ? "[anon " $1 "]" : $6}
     /^Rss:/ {rss[name] += $2}
     END {for (n in rss) if (rss[n] >= 1024) printf "%8.1f  %s\n", rss[n] / 1024, n}' \
  "$run/smaps.txt" | sort -rn | head -20
