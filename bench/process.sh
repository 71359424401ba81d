#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The whole game process against the least an SDL2 program showing its
# window can do (bench/minimal_sdl.cpp), every program on an Xvfb of its own
# and all run at the same time, so a change of load falls on each alike:
# - CPU: the time all threads of the program AND of its X server use over
#   SECONDS once the first frame is up (/proc/PID/task/*/schedstat of both),
#   the game idle (the hero standing) and walking (presses to the right and
#   back, so the hero walks the whole time without the view moving on),
#   against the minimal program presenting a moving 25 x 25 square's old and
#   new rectangles, and presenting the whole window, each in the cheaper of
#   its two loops (SDL_WaitEventTimeout, or SDL_PollEvent then SDL_Delay);
#   RUNS runs, each row the median.
# - Start to the first painted frame: the median of LAUNCHES starts, the game
#   and the minimal program (square, waiting) started together each time,
#   with a third start beside them: the minimal program given
#   XCOMPOSEFILE=/dev/null, the environment the game starts SDL in (SDL's
#   start then reads no compose table; platform/sdl/x11/compose_table.h).
# - System calls per idle frame: strace -c -f attached to each program for
#   STRACE_SECONDS of its frames (a frame every 33 ms).
# Prints the rows of the benchmark table (ratio game / minimal).
#   bench/process.sh OUT_FOLDER [--check]
# OUT_FOLDER holds tilewalk beside its data, minimal_sdl and process_probe.
# With --check the exit status is 1 when a target is missed.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
out=$(realpath "$1")
check=${2:-}
seconds=${PROCESS_SECONDS:-20}
runs=${PROCESS_RUNS:-3}
launches=${PROCESS_LAUNCHES:-5}
strace_seconds=${STRACE_SECONDS:-5}
work=$(mktemp -d)
xvfb_pids=()
cleanup() {
  stop_xvfbs
  rm -rf "$work"
}
trap cleanup EXIT

# Each program of the rows, on a server of its own.
programs=(game-idle game-walk square-wait square-delay whole-wait whole-delay)
declare -A display server command
command[game-idle]="./tilewalk"
command[game-walk]="./tilewalk"
command[square-wait]="./minimal_sdl square wait"
command[square-delay]="./minimal_sdl square delay"
command[whole-wait]="./minimal_sdl whole wait"
command[whole-delay]="./minimal_sdl whole delay"
xvfb_each "$work" "${programs[@]}" || exit 2

# Both windows lie at (192, 114) and show the window colour (navy) in their
# corner from their first present on. The walking game's hero starts at the
# left of the view: a press 300 pixels in, then one 10 in, halfway.
probe() { # PROGRAM SECONDS [PROBE OPTION...]: appends "LAUNCH_US CPU_US SERVER_US"
  local p=$1 s=$2
  shift 2
  local -a cmd
  read -ra cmd <<<"${command[$p]}"
  (cd "$out" && DISPLAY=${display[$p]} exec ./process_probe --server "${server[$p]}" "$@" \
    "$s" 192 114 000080 "${cmd[@]}") >>"$work/$p.txt"
}
walk=(--press 492 400 --press 202 400)
# One start of PROGRAM on the display of SERVER's row; appends its probe line to NAME.txt.
launch() { # SERVER NAME PROGRAM [ARGUMENT...], run in the background
  local p=$1 f=$2
  shift 2
  cd "$out" && DISPLAY=${display[$p]} exec ./process_probe 0 192 114 000080 "$@" >>"$work/$f.txt"
}
# Start-up first, on servers that have not served a run yet.
for _ in $(seq "$launches"); do
  launch game-idle launch-game ./tilewalk & g=$!
  launch square-wait launch-minimal ./minimal_sdl square wait & m=$!
  XCOMPOSEFILE=/dev/null launch square-delay launch-minimal-bare ./minimal_sdl square wait & b=$!
  wait "$g" && wait "$m" && wait "$b" || { echo "process: a probe failed" >&2; exit 2; }
done
for _ in $(seq "$runs"); do
  pids=()
  for p in "${programs[@]}"; do
    if [ "$p" = game-walk ]; then probe "$p" "$seconds" "${walk[@]}" & else probe "$p" "$seconds" & fi
    pids+=($!)
  done
  for pid in "${pids[@]}"; do wait "$pid" || { echo "process: a probe failed" >&2; exit 2; }; done
done

# System calls over STRACE_SECONDS of frames, the program started on its
# idle server and left a second to start.
syscalls() { # PROGRAM: prints the calls counted
  local p=$1 pid
  local -a cmd
  read -ra cmd <<<"${command[$p]}"
  (cd "$out" && DISPLAY=${display[$p]} exec "${cmd[@]}") >/dev/null 2>&1 &
  pid=$!
  sleep 1
  timeout -s INT "$strace_seconds" strace -c -f -p "$pid" -o "$work/$p.strace" 2>/dev/null || true
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk '$NF == "total" { print $(NF - 2) + 0 }' "$work/$p.strace"
}
game_calls=$(syscalls game-idle)
minimal_calls=$(syscalls square-wait)

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
cpu() { awk '{ print $2 + $3 }' "$work/$1.txt" | median; } # program + server, microseconds
part() { awk -v c="$2" '{ print $c }' "$work/$1.txt" | median; }
# The cheaper of a picture's two loops.
cheaper() { local a b; a=$(cpu "$1-wait"); b=$(cpu "$1-delay"); awk -v a="$a" -v b="$b" -v n="$1" 'BEGIN { print (a <= b) ? n "-wait" : n "-delay" }'; }
square=$(cheaper square)
whole=$(cheaper whole)

status=0
cpu_row() { # OURS PEER TARGET LABEL
  local o p
  o=$(cpu "$1")
  p=$(cpu "$2")
  awk -v o="$o" -v p="$p" -v op="$(part "$1" 2)" -v os="$(part "$1" 3)" -v pp="$(part "$2" 2)" \
    -v ps="$(part "$2" 3)" -v target="$3" -v label="$4" -v check="$check" 'BEGIN {
    r = o / p; ok = target == "" || r <= target
    printf "| %s | %.2f x | %s | %s | %.1f ms (%.1f + X %.1f) | %.1f ms (%.1f + X %.1f) |\n", label, r,
      target == "" ? "-" : "<= " target " x", target == "" ? "-" : ok ? "yes" : "NO",
      o / 1000, op / 1000, os / 1000, p / 1000, pp / 1000, ps / 1000
    exit (check == "--check" && !ok) ? 1 : 0
  }' || status=1
}
loop_of() { [[ $1 == *-wait ]] && echo "SDL_WaitEventTimeout" || echo "SDL_Delay"; }
each="each on its own Xvfb, median of $runs"
cpu_row game-idle "$square" 0.8 "Process: CPU over $seconds s of program + its X server, game idle vs minimal SDL2 program presenting a moving 25 x 25 square's old and new rectangles ($(loop_of "$square"), the cheaper loop; $each)"
cpu_row game-walk "$square" 0.8 "Process: the same, game walking vs the square program"
cpu_row game-idle "$whole" "" "Process: game idle vs minimal SDL2 program presenting the whole window ($(loop_of "$whole"), the cheaper loop; more work than ours)"
cpu_row game-walk "$whole" "" "Process: game walking vs the whole-window program"
gl=$(awk '{ print $1 }' "$work/launch-game.txt" | median)
ml=$(awk '{ print $1 }' "$work/launch-minimal.txt" | median)
awk -v g="$gl" -v m="$ml" -v n="$launches" -v check="$check" 'BEGIN {
  r = g / m; ok = r <= 1.05
  printf "| Process: start to first painted frame (median of %d, started together), game vs minimal SDL2 program | %.2f x | <= 1.05 x | %s | %.1f ms | %.1f ms |\n", n, r, ok ? "yes" : "NO", g / 1000, m / 1000
  exit (check == "--check" && !ok) ? 1 : 0
}' || status=1
bl=$(awk '{ print $1 }' "$work/launch-minimal-bare.txt" | median)
awk -v g="$gl" -v m="$bl" 'BEGIN {
  printf "| Process: the same start, game vs the minimal SDL2 program started without the compose table too (XCOMPOSEFILE=/dev/null, as the game starts SDL) | %.2f x | - | - | %.1f ms | %.1f ms |\n", g / m, g / 1000, m / 1000
}'
awk -v g="$game_calls" -v m="$minimal_calls" -v s="$strace_seconds" -v check="$check" 'BEGIN {
  f = s * 1000 / 33; gf = g / f; mf = m / f; ok = gf <= 4
  printf "| Process: system calls per idle frame (strace -f over %d s), game vs the square program (SDL_WaitEventTimeout) | %.2f x | <= 4 calls | %s | %.1f | %.1f |\n", s, gf / mf, ok ? "yes" : "NO", gf, mf
  exit (check == "--check" && !ok) ? 1 : 0
}' || status=1
exit "$status"
