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
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$kind" -DKVT_WERROR=ON \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$dir" -j"$JOBS"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j"$JOBS" --no-tests=error
done
# One copy computes one game whatever the build: the same seed and script give the same
# KVT_CHECKSUM lines in the normal, an unoptimised (-O0) and the sanitizer build.
echo "== -O0 build of kvt-game in build-o0"
cmake -S . -B build-o0 -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 -DCMAKE_C_FLAGS_DEBUG=-O0 \
      -DKVT_WERROR=ON -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build build-o0 -j"$JOBS" --target kvt-game
bash tools/determinism_check.sh build/KVT.zdp build/kvt-game build-o0/kvt-game build-asan/kvt-game
# Pictures of the main road for the CI artefacts (build/screenshots).
bash tools/screenshots.sh build
