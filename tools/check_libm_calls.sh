#!/bin/sh
# Fails when an object file of the game library calls one of the C library's transcendental
# functions. Their results differ between glibc versions and between the code paths glibc picks
# for the CPU at run time, so two machines would compute different games: game code uses the
# bit-identical routines of src/core/ec_trig.h instead. sqrt and fmod are exact and stay allowed.
# The foreign-interface layer (port/: the drawing device, the sound mixer) is outside the game's
# shared state and is not checked.
#
#   tools/check_libm_calls.sh <kvt_game object folder>
set -eu
DIR=${1:?usage: check_libm_calls.sh <object folder>}
NAMES='(a?(sin|cos|tan)h?|atan2|sincos|exp|exp2|expm1|log|log2|log10|log1p|pow|cbrt|hypot|erfc?|tgamma|lgamma)[fl]?(_finite)?'
found=0
checked=0
for o in $(find "$DIR" -name '*.o' | sort); do
  case "$o" in */port/*) continue ;; esac
  checked=$((checked + 1))
  calls=$(nm -u "$o" | awk '{print $2}' | sed 's/@.*//' | grep -xE "$NAMES" | tr '\n' ' ' || true)
  if [ -n "$calls" ]; then
    echo "${o#"$DIR"/}: calls the C library's $calls(use the kvt_ routines of core/ec_trig.h)" >&2
    found=1
  fi
done
[ "$checked" -gt 0 ] || { echo "no object files under $DIR" >&2; exit 1; }
[ "$found" = 0 ] || exit 1
echo "no C-library transcendental call in $checked objects"
