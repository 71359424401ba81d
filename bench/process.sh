#!/usr/bin/env bash
# The whole game process against the least an SDL2 program showing its
# window can do (bench/minimal_sdl.cpp), each on an Xvfb of its own, run at
# the same time so a change of load falls on both: the CPU time all threads
# of each use over SECONDS once the first frame is up, and the time from
# start to the first painted frame (the median of LAUNCHES starts, the two
# programs started together each time). Prints both as rows of the benchmark
# table (ratio game / minimal).
#   bench/process.sh OUT_FOLDER [--check]
# OUT_FOLDER holds tilewalk beside its data, minimal_sdl and process_probe.
# With --check the exit status is 1 when a target is missed.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
out=$(realpath "$1")
check=${2:-}
seconds=${PROCESS_SECONDS:-20}
launches=${PROCESS_LAUNCHES:-5}
work=$(mktemp -d)
servers=()
cleanup() {
  for xvfb_pid in "${servers[@]}"; do stop_xvfb; done
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/game" "$work/minimal"
start_xvfb "$work/game" 1024x768x24 || exit 2
servers+=("$xvfb_pid")
game_display=$DISPLAY
start_xvfb "$work/minimal" 1024x768x24 || exit 2
servers+=("$xvfb_pid")
minimal_display=$DISPLAY

# Both windows lie at (192, 114) and show the window colour (navy) in their
# corner from their first present on.
probe() { # DISPLAY SECONDS PROGRAM OUTPUT
  (cd "$out" && DISPLAY=$1 exec ./process_probe "$2" 192 114 000080 "$3") >>"$4"
}
both() { # SECONDS
  probe "$game_display" "$1" "$out/tilewalk" "$work/game.txt" &
  local g=$!
  probe "$minimal_display" "$1" "$out/minimal_sdl" "$work/minimal.txt" &
  local m=$!
  wait "$g" && wait "$m" || { echo "process: a probe failed" >&2; exit 2; }
}
for _ in $(seq "$launches"); do both 0; done
both "$seconds"

median() { # FILE COLUMN: the median of the first LAUNCHES lines' column
  head -n "$launches" "$1" | awk -v c="$2" '{ print $c }' | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
game_launch=$(median "$work/game.txt" 1)
minimal_launch=$(median "$work/minimal.txt" 1)
game_cpu=$(tail -n1 "$work/game.txt" | awk '{ print $2 }')
minimal_cpu=$(tail -n1 "$work/minimal.txt" | awk '{ print $2 }')
awk -v gc="$game_cpu" -v mc="$minimal_cpu" -v gl="$game_launch" -v ml="$minimal_launch" \
  -v s="$seconds" -v n="$launches" -v check="$check" '
  BEGIN {
    rc = gc / mc; rl = gl / ml
    ok1 = rc <= 1.5; ok2 = rl <= 1.2
    printf "| Process: CPU over %d s under Xvfb, game vs minimal SDL2 program | %.2f x | <= 1.5 x | %s | %.1f ms | %.1f ms |\n", s, rc, ok1 ? "yes" : "NO", gc / 1000, mc / 1000
    printf "| Process: start to first painted frame (median of %d), game vs minimal SDL2 program | %.2f x | <= 1.2 x | %s | %.1f ms | %.1f ms |\n", n, rl, ok2 ? "yes" : "NO", gl / 1000, ml / 1000
    exit (check == "--check" && !(ok1 && ok2)) ? 1 : 0
  }'
