# SPDX-License-Identifier: Zlib
# shellcheck shell=bash
# A private Xvfb server for a script that shows the game (sourced).
#
# start_xvfb WORK SCREEN [ARG...]: starts Xvfb with one screen of SCREEN
# (WxHxD) and the further arguments ARG, its log and display number in
# folder WORK, and exports DISPLAY once it accepts clients. Xvfb picks a free display itself and names it on fd 3, so runs
# side by side never meet; timeout keeps it from outliving a killed script.
# -noreset: by default the server resets when its last client leaves, and a
# client connecting during the reset is refused (a test program that closes
# its connections and opens the next at once, on a loaded machine).
# Sets xvfb_pid; returns 1, the reason on standard error, when no server
# came up within 30 s (generous: a loaded machine starts it slowly).
start_xvfb() {
  local work=$1 screen=$2 _
  shift 2
  # A display file left by an earlier server in WORK would be read before
  # the new one truncates it, naming a server that is gone.
  rm -f "$work/display"
  timeout 300 Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 300); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
    return 1
  fi
  DISPLAY=":$(head -n1 "$work/display")"
  export DISPLAY
}

# stop_xvfb: ends the server start_xvfb started, if any. timeout leads a
# process group of its own, so the signal to the group reaches Xvfb too; the
# wait takes the shell's own report of the kill.
stop_xvfb() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill -KILL -- "-$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  xvfb_pid=
  return 0
}

# xvfb_each WORK NAME...: for the benchmarks that count a program and its X
# server, an Xvfb of its own (1024 x 768, 24 bits) for each NAME, its files
# in WORK/NAME. Fills the caller's associative arrays display[NAME] (its
# DISPLAY) and server[NAME] (the Xvfb process itself, the child of the
# timeout that start_xvfb started), and xvfb_pids, which stop_xvfbs ends.
# Returns 1 when a server does not come up.
xvfb_each() {
  local work=$1 name
  shift
  for name in "$@"; do
    mkdir -p "$work/$name"
    start_xvfb "$work/$name" 1024x768x24 || return 1
    xvfb_pids+=("$xvfb_pid")
    display[$name]=$DISPLAY
    server[$name]=$(awk '{ print $1 }' "/proc/$xvfb_pid/task/$xvfb_pid/children")
  done
}

# stop_xvfbs: ends every server xvfb_each started.
stop_xvfbs() {
  for xvfb_pid in "${xvfb_pids[@]}"; do stop_xvfb; done
  xvfb_pids=()
}

# xvfb_scratch: makes a scratch folder $work, clears $game, and on any exit
# (an interrupt included) ends the game, the server and the folder. $game is
# the pid of a game started under timeout, which leads a process group of
# its own, so the signal to the group takes the game with it.
xvfb_scratch() {
  work=$(mktemp -d)
  game=
  trap xvfb_cleanup EXIT
  trap 'exit 1' INT TERM HUP
}

xvfb_cleanup() {
  set +e
  [ -n "${game:-}" ] && kill -KILL -- "-$game" 2>/dev/null
  stop_xvfb
  wait 2>/dev/null
  rm -rf "$work"
}
