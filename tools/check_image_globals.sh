#!/bin/sh
# Fails when an object file of game logic defines a writable symbol outside the game image.
#
#   tools/check_image_globals.sh <kvt_game object folder | libkvt_game.a>
#
# Every mutable global, file-level static, function-local static and guard variable of game
# logic must be declared KVT_STATE (section .bss.kvt_image). Writable sections are .data*, .bss*,
# .tdata/.tbss and common symbols; .data.rel.ro (constants with relocations) is read-only.
# Given the CMake object folder (CMakeFiles/kvt_game.dir), objects are named by their source
# path, which the allow-list below matches; given the archive, only by file name.
set -eu
TARGET=${1:?usage: check_image_globals.sh <object folder | archive>}

# The groups: the platform layer (native/: window, input, session, crash trace); network play's
# own state (net/: hashes, disagreement records; program-static by design); the drawing
# device (port/vro_gl_*: OpenGL entry points, device objects and bound state, built programs,
# presenting; the device's own snapshot restores them); the software mixer (port/snd_mixer: owned
# by the audio thread; the game's queries); the seasonal hooks' own variables (port/mod_season_*); the chat's typing, text and clocks
# (port/mod_chat: each copy's own, never part of the shared game);
# the composition root's automation and test hooks (src/app/app_frame, app_test_hooks, app_test_day,
# app_play_quest: they follow a whole run, across a restored start state); the assertion report's site table and frame
# counter; the random source's generator state, draw counter and trace; and the compiler's own data (exception personality, sanitizer bookkeeping).
# Every other writable symbol, in port/ too, is game state and belongs in the image.
# Allowed: "object-path-glob symbol-glob", each the state that is kept outside the image on
# purpose (so the start-state snapshot neither saves nor restores it). Object paths are matched as
# "folder/file.cpp.o" (object folder) or "file.cpp.o" (archive), hence the leading "*".
ALLOW='
native/* *
native_*.o *
*app_frame.cpp.o *
*app_test_hooks.cpp.o *
*app_test_day.cpp.o *
*app_play_quest.cpp.o *
net/* *
net_*.o *
*vro_gl_core.cpp.o gl
*vro_gl_core.cpp.o *gl_all_loaded*
*vro_gl_core.cpp.o *gl_null_device*
*vro_gl_core.cpp.o *gl_draws_pictured_frames_only*
*vro_gl_core.cpp.o *gl_drawing*
*vro_gl_core.cpp.o *real_tex_image_2d*
*vro_gl_backend.cpp.o vro_gl_state
*vro_gl_backend.cpp.o vro_gl_present
*vro_gl_backend.cpp.o all_objects
*vro_gl_backend.cpp.o *current_device*
*vro_gl_backend.cpp.o *current_context*
*vro_gl_backend.cpp.o *target_set_reported*
*vro_gl_shaders.cpp.o vro_gl_programs
*vro_gl_shaders.cpp.o vro_gl_num_programs
*vro_gl_shaders.cpp.o *blur_variants*
*vro_gl_shaders.cpp.o *built_blur*
*snd_mixer.cpp.o *the_system*
*snd_mixer.cpp.o *6deviceE
*snd_mixer.cpp.o *6voicesE
*snd_mixer.cpp.o *all_sounds*
*snd_mixer.cpp.o *game_step*
*snd_mixer.cpp.o *game_app_mode*
*mod_season_buildings.cpp.o *loaded*
*mod_season_buildings.cpp.o *applied*
*mod_season_buildings.cpp.o *have_patch*
*mod_season_buildings.cpp.o *patch*
*mod_season_outfits.cpp.o *applied*
*mod_season_outfits.cpp.o *pixels*
*mod_chat.cpp.o *
*mod_net_menu.cpp.o *
*app_net_menu.cpp.o *loading_up*
*app_net_menu.cpp.o *list_window*
*app_net_menu.cpp.o *list_button*
*app_net_menu.cpp.o *buttons_added*
*app_net_menu.cpp.o *ui_model*
*ec_assert.cpp.o *assert_sites*
*ec_assert.cpp.o frames
*ec_random.cpp.o *rand_state*
*ec_random.cpp.o *rand_calls*
*ec_random.cpp.o *rand_trace*
* DW.ref.__gxx_personality_v0
* __odr_asan*
* __asan_*
* __ubsan_*
* .L*
'

if [ -d "$TARGET" ]; then
  OBJECTS=$(cd "$TARGET" && find . -name '*.o' | sed 's|^\./||' | sort)
  cd "$TARGET"
elif [ -f "$TARGET" ]; then
  OBJECTS=$TARGET
else
  echo "check_image_globals: no such object folder or archive: $TARGET" >&2
  exit 2
fi
[ -n "$OBJECTS" ] || { echo "check_image_globals: no object files in $TARGET" >&2; exit 2; }

allowed() {  # object symbol
  echo "$ALLOW" | while read -r opat spat; do
    [ -n "$opat" ] || continue
    case "$1" in $opat) case "$2" in $spat) echo yes; return ;; esac ;; esac
  done
}

BAD=$(mktemp); trap 'rm -f "$BAD"' EXIT
for obj in $OBJECTS; do
  # objdump -t: VALUE FLAGS(7 columns) SECTION SIZE NAME. In an archive, "file.o:" headers name members.
  objdump -t "$obj" | awk -v obj="$obj" '
    /^[^ ]+\.o:[ \t]+file format/ { member = $1; sub(/:$/, "", member); next }
    /^[0-9a-f]+ / {
      flags = substr($0, 18, 7); rest = substr($0, 26)
      nf = split(rest, f, /[ \t]+/); section = f[1]; name = f[nf]
      if (index(flags, "d") > 0 || index(flags, "f") > 0) next
      if (index(flags, "O") == 0 && section != "*COM*" && section !~ /^\.t(data|bss)/) next
      if (section == ".bss.kvt_image") next
      if (section ~ /^\.data\.rel\.ro/) next
      if (section ~ /^\.(data|bss|tdata|tbss)(\.|$)/ || section == "*COM*") {
        where = (member != "" && obj ~ /\.a$/) ? member : obj
        print where, name, section
      }
    }'
done | while read -r where name section; do
  [ -n "$(allowed "$where" "$name")" ] || echo "  $where: $name ($section)" >> "$BAD"
done

if [ -s "$BAD" ]; then
  echo "check_image_globals: writable game-logic symbols outside the image section .bss.kvt_image:" >&2
  cat "$BAD" >&2
  echo "Declare each with KVT_STATE (no function-local statics in game logic), or, for platform-layer" >&2
  echo "state, add it to the allow-list in tools/check_image_globals.sh." >&2
  exit 1
fi
echo "check_image_globals: ok ($(echo "$OBJECTS" | wc -w) object files)"
