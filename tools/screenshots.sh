#!/usr/bin/env bash
# Plays the main road headless (main menu, character creation, the intro, the world, the pause
# menu; a bat is made in the sky beside the player by the KVT_TEST_MONSTER hook, so the world
# pictures show a monster) and keeps the game's screenshots (a BMP every 90 presents, half the
# window size) in <build>/screenshots, so each CI run leaves pictures of what the game looks like.
#
#   tools/screenshots.sh [build folder]
set -euo pipefail
build=$(realpath "${1:-build}")
out="$build/screenshots"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$out"
mkdir -p "$out"
cp "$build/KVT.zdp" "$work/KVT.zdp"
keys="200 P 2 E 50 C1 60 E 60 E 60 T:Ada 60 E 60 E 60 E 60 E 60 E 60 X 300 X 100"
(cd "$work" && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DISABLE=true \
   KVT_SEED=7 KVT_FRAMES=1500 KVT_SCREENSHOTS="$out" KVT_TEST_KEYS="$keys" KVT_TEST_MONSTER=1,1200,3,-5 \
   timeout 600 "$build/kvt-game" > "$out/stderr.txt" 2>&1)
echo "screenshots: $(ls "$out"/shot_*.bmp | wc -l) pictures in $out"
