# Shared by bench/net/session_memory.sh and bench/net/long_run.sh (sourced, never run): a prepared
# character, a kvt-lobby of their own on a free port, and two copies of kvt-game that meet there by
# the start-up variables, restart in their session folders and walk into the game by the co-op
# script (host's character in slot 1, joiner's as player 2), while the fake input makes both walk,
# dig and punch. Every run lives below its own scratch folder $root:
#   $root/base           the prepared character (test pack, configuration without the bloom)
#   $root/host/home, $root/join/home   each copy's home; their session folders are ../net/
#   $root/lobby.txt, $root/host.txt, $root/join.txt   the lobby's log and each copy's standard error
# Needs: $build (the build folder) and $root set before session_start.

headless_env=(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
  MESA_SHADER_CACHE_DISABLE=true)

# The built programs, or a message and exit 1.
session_find_programs() {
  game="$build/kvt-game"
  lobby_bin="$build/kvt-lobby"
  [ -x "$lobby_bin" ] || lobby_bin="$build/kvt-lobby"
  fake_writer="$build/net_fake_input_writer"
  for p in "$game" "$lobby_bin" "$fake_writer" "$build/KVT.zdp"; do
    [ -e "$p" ] || {
      echo "missing $p (build with -DKVT_BENCH=ON)" >&2
      exit 1
    }
  done
}

# The prepared character in $root/base: seed 1234, a new character "Ada" in slot 1 whose new
# world is played for a few steps, then saved and quit through the pause menu.
session_make_character() {
  local base="$root/base" saves="$root/base/native_appdata/Mirrowdel Games/Cinderdeep"
  mkdir -p "$saves"
  cp "$build/KVT.zdp" "$base/"
  printf 'version 4\r\nbloom 0\r\n' >"$saves/kvt_config.txt"
  (cd "$base" && env "${headless_env[@]}" KVT_SEED=1234 KVT_FRAMES=1000 \
    KVT_TEST_KEYS="P 2 E 20 C1 30 E 20 E 20 T:Ada 20 E 20 E 20 E 20 E 20 E 60 X 200 X 30 D 30 E" \
    timeout 600 "$game" >"$root/character.txt" 2>&1) || true
  if [ ! -f "$saves/kvtc_1.sav" ] || [ ! -f "$saves/kvtw_1.sav" ]; then
    echo "no prepared character (see $root/character.txt)" >&2
    exit 1
  fi
  rm -f "$base/stderr.txt"
}

# The lobby on a free port; sets lobby_pid and lobby_port.
session_start_lobby() {
  "$lobby_bin" --port 0 >"$root/lobby.txt" 2>&1 &
  lobby_pid=$!
  lobby_port=""
  for _ in $(seq 100); do
    lobby_port=$(sed -n 's/^.*kvt-lobby: listening on port \([0-9]*\).*$/\1/p' "$root/lobby.txt" | head -1)
    [ -n "$lobby_port" ] && return 0
    sleep 0.1
  done
  echo "the lobby did not start (see $root/lobby.txt)" >&2
  exit 1
}

# Both copies: session_start_copies <host steps> <joiner steps> <fake input through step> [extra
# NAME=value for both ...]. Sets host_pid and join_pid (each keeps its process id through the
# restart into the session). With session_checksums=1 each copy writes every step's checksum into
# $root/<host|join>/checksum.txt (KVT_CHECKSUM; the session's file ends in .s1). The password is
# made here for this run only and never printed.
session_start_copies() {
  local host_steps=$1 join_steps=$2 fake_last=$3
  shift 3
  local password
  password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  for who in host join; do
    mkdir -p "$root/$who/home"
    cp -r "$root/base/." "$root/$who/home/"
  done
  "$fake_writer" "$root/host/fake.rec" 300 "$fake_last" 0 >/dev/null
  "$fake_writer" "$root/join/fake.rec" 300 "$fake_last" 37 >/dev/null
  local address="KVT_LOBBY=127.0.0.1:$lobby_port" host_sum=() join_sum=()
  if [ "${session_checksums:-0}" = 1 ]; then
    host_sum=(KVT_CHECKSUM="$root/host/checksum.txt")
    join_sum=(KVT_CHECKSUM="$root/join/checksum.txt")
  fi
  (cd "$root/host/home" && exec env "${headless_env[@]}" "$address" KVT_LOBBY_HOST=bench KVT_LOBBY_PASSWORD="$password" \
    KVT_PLAYER=A KVT_SEED=4711 KVT_FRAMES="$host_steps" KVT_NET_FAKE="$root/host/fake.rec" "${host_sum[@]}" "$@" \
    "$game" >"$root/host.txt" 2>&1) &
  host_pid=$!
  for _ in $(seq 600); do
    grep -q 'hosts game' "$root/lobby.txt" && break
    sleep 0.1
  done
  (cd "$root/join/home" && exec env "${headless_env[@]}" "$address" KVT_LOBBY_JOIN=bench KVT_LOBBY_PASSWORD="$password" \
    KVT_PLAYER=B KVT_FRAMES="$join_steps" KVT_NET_FAKE="$root/join/fake.rec" "${join_sum[@]}" "$@" \
    "$game" >"$root/join.txt" 2>&1) &
  join_pid=$!
  password=""
}

# "VmRSS VmHWM" of a process in kB ("0 0" when it is gone).
session_rss() {
  awk '/^VmRSS/ {r = $2} /^VmHWM/ {h = $2} END {print (r ? r : 0), (h ? h : 0)}' "/proc/$1/status" 2>/dev/null ||
    echo "0 0"
}

# The last game step a copy reported in the game (its co-op line every 120 steps), or -.
session_step() {
  local s
  s=$(grep -o 'coop frame [0-9]*' "$1" 2>/dev/null | tail -1 | awk '{print $3}')
  echo "${s:--}"
}

# What a copy is doing: menu / session (restarted, before the game) / game / home (ending the
# session: keeping its progress, then back at home) / gone.
session_phase() {
  local pid=$1 err=$2
  if ! kill -0 "$pid" 2>/dev/null; then
    echo gone
  elif grep -q '; stopping' "$err" 2>/dev/null || grep -q 'progress kept' "$err" 2>/dev/null; then
    echo home
  elif grep -q 'coop frame' "$err" 2>/dev/null; then
    echo game
  elif grep -q 'two-player session begins' "$err" 2>/dev/null; then
    echo session
  else
    echo menu
  fi
}

# Bytes both ways on the copies' connections to the lobby (the link is relayed there), from the
# kernel's TCP counters: "sent received" of one copy's socket, summed over both copies' sockets.
session_link_bytes() {
  ss -tinH "( sport = :$lobby_port )" 2>/dev/null |
    awk '{for (i = 1; i <= NF; i++) {if ($i ~ /^bytes_acked:/) {split($i, a, ":"); s += a[2]}
                                      if ($i ~ /^bytes_received:/) {split($i, b, ":"); r += b[2]}}}
         END {print s + 0, r + 0}'
}

# Ends whatever of the run is still there: asked first, killed after ten seconds (a copy back at
# home on its main menu does not end on SIGTERM).
session_stop_all() {
  local p
  for p in ${host_pid:-} ${join_pid:-} ${lobby_pid:-}; do
    kill "$p" 2>/dev/null || true
  done
  for _ in $(seq 20); do
    local alive=0
    for p in ${host_pid:-} ${join_pid:-} ${lobby_pid:-}; do
      kill -0 "$p" 2>/dev/null && alive=1
    done
    [ $alive = 0 ] && break
    sleep 0.5
  done
  for p in ${host_pid:-} ${join_pid:-} ${lobby_pid:-}; do
    kill -9 "$p" 2>/dev/null || true
  done
  wait 2>/dev/null || true
}
