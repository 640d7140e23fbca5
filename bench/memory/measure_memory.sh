#!/usr/bin/env bash
# Measures the resident memory of kvt-game on the headless drivers, by hand (never a test).
#
#   bench/memory/measure_memory.sh [build folder] [frames]
#
# Runs <build>/kvt-game in a scratch folder holding a copy of <build>/KVT.zdp for <frames> steps
# (default 240: splash, loading and a while at the main menu), samples VmRSS every 50 ms and
# prints the peak, the resident size at the last sample, and the biggest resident mappings then.
set -euo pipefail
build=$(realpath "${1:-build}")
frames=${2:-240}
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
cp "$build/KVT.zdp" "$run/"
cd "$run"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true KVT_FRAMES=$frames \
  "$build/kvt-game" >"$run/out.txt" 2>&1 &
pid=$!
last=0
while kill -0 "$pid" 2>/dev/null; do
  if rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null) && [ -n "$rss" ]; then
    last=$rss
    hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo "$hwm")
    # Keep the mappings of the latest sample for the breakdown.
    cp "/proc/$pid/smaps" "$run/smaps.txt" 2>/dev/null || true
  fi
  sleep 0.05
done
wait "$pid" || echo "kvt-game exited with status $?"
echo "frames:            $frames"
echo "peak (VmHWM):      $((hwm / 1024)) MB"
echo "last sample VmRSS: $((last / 1024)) MB"
echo "biggest resident mappings at the last sample (MB, mapping):"
awk '/^[0-9a-f]+-[0-9a-f]+ / {name = $6 == "" ? "[anon " $1 "]" : $6}
     /^Rss:/ {rss[name] += $2}
     END {for (n in rss) if (rss[n] >= 1024) printf "%8.1f  %s\n", rss[n] / 1024, n}' \
  "$run/smaps.txt" | sort -rn | head -20
