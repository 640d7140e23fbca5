#!/usr/bin/env bash
# Takes a named picture of every screen a player can open, so each CI run leaves pictures of what
# the game looks like: <build>/screenshots/<screen>.png (and the game's BMP beside it), each run's
# standard error as <run>.stderr.txt.
#
#   tools/screenshots.sh [build folder]          the pictures
#   tools/screenshots.sh --docs [build folder]   the pictures, then the README's choice of them
#                                                copied into docs/screenshots/
#
# Each run plays in a window of 2560 x 1440 on an X server of its own (Xvfb: the headless video
# driver gives no window larger than 1024 x 768), so its pictures, half the window's size as the
# game takes them, are 1280 x 720 and their texts readable. Bloom is off in these runs: drawn
# through the software driver it costs most of a frame at that size (about 5 frames a second with
# it, 30 without), and the pictures are for the screens and their texts.
# Scripted runs (KVT_TEST_KEYS with S:<name> tokens for the pictures), each in a folder of its
# own, side by side:
#   road   the main menu, character selection, creation and the intro text, the world with a
#          monster and the interface, the inventory, story log, achievements and quest
#          panels, the large and the small map, the survival tree and the level-up popup (quests
#          completed by KVT_TEST_QUESTS give the experience and open the tree), the pause menu
#   town   a vendor, the banker and the vault keeper (KVT_TEST_NPCS) beside a new character: the
#          trade screen, the bank, the vault; then a strong monster (KVT_TEST_MONSTER) until the
#          character dies: the death screen
#   panels the collector and the mayor (KVT_TEST_NPCS) and an altar and a refrigerator
#          (KVT_TEST_OBJECTS) beside a new wizard, its first ancient in its hotbar (KVT_TEST_GIVE):
#          the collector's and the town's popups, the ancient tree, the altar, the refrigerator
#   save   a new character saved and quit through the pause menu; once it is written:
#   host   Play (the play menu), Host a game, its form; it lists a game on a kvt-lobby started
#          here on a free port
#   join   Play, Join a game: the list of games, with the host's game in it
#   split  two local players (the co-op script, the saved character twice) in the split view
#   day    the scripted day of play (KVT_TEST_DAY), which pictures each screen it opens by itself:
#          eating, sleeping, planting, crafting at a station, trading, the bank, the vault,
#          socketing, the level-up popup, the map, the story log, the survival tree, the
#          achievements, the class skill, the wand, the boss, the death screen, the pause menu
#          (the day points at the world by the window's size, so it plays in the large window too)
# Only the frames pictured are drawn (KVT_NULL_DEVICE=pictures: the other frames play the same game
# and draw nothing); SHOTS_NULL_DEVICE=0 draws every frame, as a player's window does.
# The script fails only when a run of the game fails (exits with another status than 0, crashes
# or hangs); a screen that looks different or a picture that was not taken is only reported.
set -euo pipefail
docs=0
if [ "${1:-}" = "--docs" ]; then
  docs=1
  shift
fi
build=$(realpath "${1:-build}")
source_root=$(cd "$(dirname "$0")/.." && pwd)
out="$build/screenshots"
work=$(mktemp -d)
lobby_pid=""
cleanup() {
  [ -z "$lobby_pid" ] || kill "$lobby_pid" 2>/dev/null || true
  # The X servers of the runs (each run stops its own; these are the ones a stop left behind).
  if [ -f "$work/x_servers" ]; then
    while read -r x; do kill "$x" 2>/dev/null || true; done < "$work/x_servers"
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT
rm -rf "$out"
mkdir -p "$out"
saves="native_appdata/Mirrowdel Games/Cinderdeep"

# run_game <run> <steps> <keys> [VAR=value...]: the game in $work/<run> until the step limit or
# its own quit, in a window of 2560 x 1440 on an X server of its own, stopped with the run (the
# headless driver's 1024 x 768 window with HEADLESS=1); the exit status is the game's (124 when it
# hung). Every run plays seed 1234 (seed 7's new character starts beside two uniques' packs, which
# kill it in its first seconds).
run_game() {
  local run=$1 frames=$2 keys=$3
  shift 3
  mkdir -p "$work/$run/$saves"
  [ -f "$work/$run/KVT.zdp" ] || cp "$build/KVT.zdp" "$work/$run/KVT.zdp"
  local video=(SDL_VIDEODRIVER=offscreen) x_pid="" display="" status=0
  if [ "${HEADLESS:-0}" != 1 ]; then
    [ -f "$work/$run/$saves/kvt_config.txt" ] ||
      printf 'window_width 2560\r\nwindow_height 1440\r\nbloom 0\r\n' > "$work/$run/$saves/kvt_config.txt"
    mkfifo "$work/$run.display"
    Xvfb -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp 3> "$work/$run.display" > "$out/$run.xvfb.txt" 2>&1 &
    x_pid=$!
    echo "$x_pid" >> "$work/x_servers"
    read -r display < "$work/$run.display"
    video=(SDL_VIDEODRIVER=x11 DISPLAY=":$display")
  fi
  (cd "$work/$run" && env "${video[@]}" SDL_AUDIODRIVER=dummy SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 \
     MESA_SHADER_CACHE_DISABLE=true KVT_SEED=1234 KVT_FRAMES="$frames" KVT_SCREENSHOTS="$out" KVT_SCREENSHOT_STEPS= \
     KVT_NULL_DEVICE="${SHOTS_NULL_DEVICE:-pictures}" KVT_TEST_KEYS="$keys" "$@" timeout 1500 "$build/kvt-game" > "$out/$run.stderr.txt" 2>&1) || status=$?
  [ -z "$x_pid" ] || { kill "$x_pid" 2>/dev/null || true; wait "$x_pid" 2>/dev/null || true; }
  return $status
}

failed=""
check() {  # check <run> <status>
  if [ "$2" -ne 0 ]; then
    failed="$failed $1"
    echo "screenshots: the $1 run ended with status $2 (see $out/$1.stderr.txt)"
  fi
}

# ---- the runs -------------------------------------------------------------------------------
# Steps count from the main menu's title frame (step 100); a new character's world comes up near
# step 500 and is given 250 more. A panel is opened by its key, pictured and closed by that key.
# In the window of 2560 x 1440 the player stands at 1280, 640 and a tile is 40 pixels.
panel() { echo "K$1 30 S:$2 2 K$1 20"; }
new_character="P 2 E 20 C1 30 E 20 E 20 T:Ada 20 S:character-creation E 20 E 20 E 20 E 20 E 60 X 250"
plain_character="${new_character/S:character-creation /}"

# road: character selection and the intro on the way in; a bat beside the player for the world
# picture; quests 0 and 6 completed (experience for a level, and the survival tree opened by the
# quest after 6); then the panels and the pause menu.
road_keys="S:main-menu P 2 E 20 M2540,20 2 S:character-select C1 30 E 20 E 20 T:Ada 20 S:character-creation E 20 E 20 E 20"
road_keys="$road_keys E 20 E 105 S:intro 2 X 250 M1440,600 20 S:world 2 $(panel 105 inventory)"
road_keys="$road_keys K108 30 S:story-log 2 X 20 $(panel 99 achievements) $(panel 107 quest)"
road_keys="$road_keys K109 10 K109 30 S:map-large 2 K109 30 S:map-small 2 K109 20 $(panel 118 survival)"
road_keys="$road_keys M2482,36 10 L 10 R 30 S:level-up 2 X 20 X 30 S:pause-menu 2"
run_game road 1650 "$road_keys" KVT_TEST_MONSTER=1,750,4,-4 KVT_TEST_HOOKS_STEP=770 KVT_TEST_QUESTS="0 6" &
road=$!

# town: a vault keeper, a vendor and the banker three tiles apart with the vendor at the player
# (the 99s name no NPC and only keep the places); then a strong monster beside it until it dies.
town_keys="$plain_character M1280,640 20 K101 30 S:trade 2 X 20 M1400,640 20 K101 30"
town_keys="$town_keys S:bank 2 X 20 M1160,640 20 K101 30 S:vault 2 X 600 S:death"
run_game town 1620 "$town_keys" KVT_TEST_HOOKS_STEP=690 KVT_TEST_NPCS="99 99 99 22 2 3" \
  KVT_TEST_MONSTER=51,800,4,-4 KVT_WATCH_PLAYER=1 &
town=$!

# panels: a wizard (a right click on the class button: the tree ancients are the wizard's and the
# warrior's) in the casual style (a right click on the style button: in the normal style a
# refrigerator serves only a player who has learnt its recipe). The collector three tiles left of
# the player and the mayor three right, the altar a tile right and a refrigerator a tile left of
# the player (the town's beehive stands at the player), each used as a player does: the pointer on
# it and E, which uses what the pointer selects within reach (3.5 tiles). The wizard's first ancient
# is given into the hotbar's second slot; with the inventory open it is moved onto the ancient bar,
# and E with the pointer on that slot ranks it, which opens its tree; the tree's cancel button
# closes it. The pointer leaves each panel before its picture, so no popup covers it. The altar and
# the refrigerator come last: a panel that does not open leaves Escape to the pause menu.
panels_character="P 2 E 20 C1 30 M640,696 10 W 2 w 20 E 20 E 20 T:Ada 20 E 20 M640,516 10 W 2 w 20 E 20 E 20 E 20"
panels_character="$panels_character E 60 X 250"
panels_keys="$panels_character M1160,640 20 K101 30 S:collector 2 X 20 M1400,640 20 K101 30 S:town-popup 2 X 20"
panels_keys="$panels_keys K105 30 M881,1380 10 L 2 R 20 M1330,1380 10 L 2 R 20 K101 20 M2200,300 20 S:ancient-tree 2"
panels_keys="$panels_keys M1588,368 10 L 2 R 20 M1320,700 20 K101 20 M2200,300 20 S:altar 2 X 20"
panels_keys="$panels_keys M1240,700 20 K101 20 M2200,300 20 S:refrigerator 2"
run_game panels 1560 "$panels_keys" KVT_TEST_HOOKS_STEP=690 KVT_TEST_NPCS="99 99 99 8 99 21" \
  KVT_TEST_OBJECTS="86@1 127@-1" KVT_TEST_GIVE="700,265,1" &
panels=$!

# day: the day of play from a new character (seed 1234, as the day's own test plays it).
run_game day 3000 "P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X" KVT_TEST_DAY=1 &
day=$!

# save: a character made and saved through the pause menu (a click on Save Game), which the network
# menus and the split view play once it is written.
status=0
run_game save 1500 "$plain_character 300 X 30 M1284,352 10 L 2 R 60" || status=$?
check save $status

pids=()
names=()
if [ -f "$work/save/$saves/kvtw_1.sav" ] && [ -f "$work/save/$saves/kvtc_1.sav" ]; then
  for run in host join split; do
    mkdir -p "$work/$run/$saves"
    cp "$work/save/$saves"/kvt[cw]_1.sav "$work/$run/$saves/"
  done
  cp "$work/split/$saves/kvtc_1.sav" "$work/split/$saves/kvtc_2.sav"
  cp "$work/split/$saves/kvtw_1.sav" "$work/split/$saves/kvtw_2.sav"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$build/kvt-lobby" --port "$port" > "$out/lobby.stderr.txt" 2>&1 &
  lobby_pid=$!
  lobby="KVT_LOBBY=127.0.0.1:$port"
  # Play, Host a game, slot 1; the form with the offered name replaced; Start hosting.
  run_game host 650 "P 2 S:play-menu D D E 20 C1 40 S:host-form B B B B B B B B T:Hall E T:menu-pass E E" \
    "$lobby" KVT_PLAYER=A &
  pids+=($!)
  names+=(host)
  # Play, Join a game, slot 1, once the host has listed its game.
  run_game join 720 "P 2 350 D D D E 20 C1 120 S:game-list" "$lobby" KVT_PLAYER=B &
  pids+=($!)
  names+=(join)
  run_game split 720 "600 S:split-view" KVT_SCRIPT=coop KVT_SLOT=1 KVT_SLOT2=2 &
  pids+=($!)
  names+=(split)
else
  echo "screenshots: the save run saved no character; the network and split-view pictures are left out"
fi
pids+=("$road" "$town" "$panels" "$day")
names+=(road town panels day)
for i in "${!pids[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  check "${names[$i]}" $status
done

# ---- PNG files ----------------------------------------------------------------------------------
expected="main-menu character-select character-creation intro world inventory survival story-log achievements
  quest map-large map-small level-up pause-menu trade bank vault death collector town-popup ancient-tree altar
  refrigerator play-menu host-form game-list split-view
  day-eat day-sleep day-plant day-crafting day-trade day-bank day-vault day-socket day-level-up day-map
  day-story-log day-survival-tree day-achievements day-skill day-quest day-wand day-boss day-death day-pause"
missing=""
for name in $expected; do
  if [ -f "$out/$name.bmp" ]; then
    python3 "$source_root/tools/bmp_to_png.py" "$out/$name.bmp" "$out/$name.png" || missing="$missing $name"
  else
    missing="$missing $name"
  fi
done
echo "screenshots: $(ls "$out"/*.png 2>/dev/null | wc -l) pictures in $out"
[ -z "$missing" ] || echo "screenshots: not taken:$missing"

if [ "$docs" = 1 ]; then
  # The README's pictures: <picture taken>:<file in docs/screenshots>.
  for pair in main-menu:main-menu world:world trade:trade map-large:map split-view:split-view game-list:game-list \
    play-menu:play-menu character-select:character-select intro:intro; do
    if [ -f "$out/${pair%%:*}.png" ]; then
      cp "$out/${pair%%:*}.png" "$source_root/docs/screenshots/${pair#*:}.png"
      echo "screenshots: docs/screenshots/${pair#*:}.png"
    else
      echo "screenshots: no ${pair%%:*} picture, docs/screenshots/${pair#*:}.png left as it was"
    fi
  done
fi
[ -z "$failed" ] || { echo "screenshots: failed runs:$failed"; exit 1; }
