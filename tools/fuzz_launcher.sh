#!/bin/sh
# Compiler launcher of the fuzz build (clang): drops the GCC-only -fno-instrument-functions that
# some sources carry for the crash trace, which the fuzz build leaves off, then runs ccache.
cmd=""
for a in "$@"; do
  [ "$a" = "-fno-instrument-functions" ] && continue
  cmd="$cmd '$(printf %s "$a" | sed "s/'/'\\\\''/g")'"
done
eval "exec ccache $cmd"
