#!/usr/bin/env bash
# Builds everything and runs every test: once in the normal build, once with AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install_deps.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
export MESA_SHADER_CACHE_DISABLE=true
JOBS=$(nproc)
for kind in RelWithDebInfo Sanitize; do
  dir=build; [ "$kind" = Sanitize ] && dir=build-asan
  echo "== $kind build in $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$kind" \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$dir" -j"$JOBS"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j"$JOBS" --no-tests=error
done
