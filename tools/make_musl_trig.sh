#!/bin/sh
# tools/make_musl_trig.sh OUT.o  -> musl's sin/cos/tan/sincos/atan/atan2 (+f) as musl_*, helpers local
set -eu
LIBC=${MUSL_LIBC_A:-/usr/lib/x86_64-linux-musl/libc.a}
OUT=${1:-musl_trig.o}
WORK=$(mktemp -d); trap 'rm -rf "$WORK"' EXIT
MEMBERS="sin.lo cos.lo tan.lo sincos.lo atan.lo atan2.lo
         sinf.lo cosf.lo tanf.lo atanf.lo atan2f.lo
         __sin.lo __cos.lo __tan.lo __rem_pio2.lo __rem_pio2_large.lo
         __sindf.lo __cosdf.lo __tandf.lo __rem_pio2f.lo
         fabs.lo fabsf.lo floor.lo scalbn.lo"
(cd "$WORK" && ar x "$LIBC" $MEMBERS)
ld -r -o "$WORK/all.o" $(for m in $MEMBERS; do echo "$WORK/$m"; done)
nm --defined-only -g "$WORK/all.o" | awk '{print $3" musl_"$3}' > "$WORK/map"   # sin -> musl_sin, __sin -> musl___sin
objcopy --redefine-syms="$WORK/map" "$WORK/all.o" "$WORK/renamed.o"
UNDEF=$(nm -u "$WORK/renamed.o" | awk '{print $2}' | tr '\n' ' ')
[ "$UNDEF" = "__stack_chk_fail " ] || { echo "unexpected undefined: $UNDEF" >&2; exit 1; }
objcopy $(for s in sin cos tan sincos atan atan2 sinf cosf tanf atanf atan2f; do printf -- '--keep-global-symbol=musl_%s ' $s; done) \
        "$WORK/renamed.o" "$OUT"
