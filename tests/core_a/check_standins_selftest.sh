#!/bin/sh
# The stand-in list check must pass a list that matches its files and name each kind of mismatch.
#   check_standins_selftest.sh <repo root>
set -eu
ROOT=$1
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/docs" "$WORK/src/game" "$WORK/src/ui"

cat > "$WORK/src/game/g_game_standins.cpp" <<'CPP'
// Stand-ins of the game.
#include "core/kvt_image.h"
#include "game/g_game.h"

KVT_STATE bool game_flag;
KVT_STATE int32_t game_table[4];
void process_axis() {}
void set_id(unit *, uint32_t) {}
void set_id(uint32_t) {}
button_definition_data *slot_button(int32_t) { return nullptr; }
int32_t long_signature(uint32_t first_argument, uint32_t second_argument, uint32_t third_argument,
                       uint32_t fourth_argument) {
  return 0;
}
bool declared_only(int32_t);
static int32_t helper() { return 0; }
namespace {
int32_t other_helper() {
  return 1;
}
int32_t third_helper() { return 2; }
}  // namespace
CPP
cat > "$WORK/src/ui/g_ui_standins.cpp" <<'CPP'
#include "ui/g_ui.h"

const char *key_name(int32_t) { return ""; }
CPP
cat > "$WORK/src/game/g_game.cpp" <<'CPP'
#include "game/g_game.h"

void real_function() {}
CPP
list() {  # first row's names
  cat > "$WORK/docs/stand-ins.md" <<MD
# Stand-ins

| function | owning module | stand-in file |
|---|---|---|
| $1 | game | src/game/g_game_standins.cpp |
| \`key_name\` | interface | src/ui/g_ui_standins.cpp |
MD
}
GOOD='`game_flag`, `game_table`, `process_axis`, `set_id(unit *, uint32_t)`, `set_id(uint32_t)`, `slot_button`, `long_signature`'

list "$GOOD"
sh "$ROOT/tools/check_standins.sh" "$WORK" > /dev/null || { echo "FAIL: a matching list rejected"; exit 1; }

# expect_report <what> <text the report must hold>: the check must fail and say it.
expect_report() {
  if sh "$ROOT/tools/check_standins.sh" "$WORK" > /dev/null 2> "$WORK/err"; then
    echo "FAIL: the check passed $1"; exit 1
  fi
  grep -qF "$2" "$WORK/err" || { echo "FAIL: $1 not reported as \"$2\""; cat "$WORK/err"; exit 1; }
}

list '`game_flag`, `game_table`, `set_id(unit *, uint32_t)`, `set_id(uint32_t)`, `slot_button`, `long_signature`'
expect_report "an unlisted stand-in" "listed 0x: src/game/g_game_standins.cpp process_axis"

list "$GOOD, \`declared_only\`"
expect_report "a listed name the file only declares" "not defined there: src/game/g_game_standins.cpp declared_only"

list "$GOOD, \`real_function\`"
expect_report "a listed name defined elsewhere" "not defined there: src/game/g_game_standins.cpp real_function"

list '`game_flag`, `game_table`, `process_axis`, `set_id`, `slot_button`, `long_signature`'
expect_report "an overload listed once" "defined 2x, listed 1x: src/game/g_game_standins.cpp set_id"

list "$GOOD"
echo '| `key_name` | interface | src/ui/g_ui_standins.cpp |' >> "$WORK/docs/stand-ins.md"
expect_report "a file with two rows" "src/ui/g_ui_standins.cpp has more than one row"

list "$GOOD"
echo '| `gone` | vfx | src/vfx/g_effects_standins.cpp |' >> "$WORK/docs/stand-ins.md"
expect_report "a row of a missing file" "src/vfx/g_effects_standins.cpp is named by a row but does not exist"

list "$GOOD"
printf '#include "vfx/g_effects.h"\n\nvoid effect_mark() {}\n' > "$WORK/src/game/g_effects_standins.cpp"
expect_report "a stand-in file without a row" "src/game/g_effects_standins.cpp has no row"
rm "$WORK/src/game/g_effects_standins.cpp"

list "$GOOD"
printf '\nbool process_axis(int32_t) { return true; }\n' >> "$WORK/src/game/g_game.cpp"
expect_report "a stand-in next to a real definition" \
  "process_axis (stand-in in src/game/g_game_standins.cpp) is also defined in src/game/g_game.cpp"
echo "selftest ok"
