#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The frame rows with the X server counted: the CPU time of a frame and its
# present in our program plus that of its X server, against the same in an
# SDL2 program drawing the same picture as an SDL2 programmer would
# (bench/fair_frame.cpp, which checks both pixel for pixel first). Ours and
# the peer each present to an Xvfb of their own, one frame every
# FRAME_PERIOD_US (2000: the server idles between two frames, as in a game);
# REPETITIONS runs of FRAMES frames of each, ours and the peer's in turn in a
# random order, and the rows give the medians. Prints them as rows of the
# benchmark table (ratio ours / peer, with each repetition's range).
#   bench/frame_cpu.sh OUT_FOLDER [--check]
# OUT_FOLDER holds fair_frame beside the bundled data. With --check the exit
# status is 1 when a target is missed.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
out=$(realpath "$1")
check=${2:-}
frames=${FRAMES:-500}
period=${FRAME_PERIOD_US:-2000}
repetitions=${REPETITIONS:-7}
work=$(mktemp -d)
xvfb_pids=()
cleanup() {
  stop_xvfbs
  rm -rf "$work"
}
trap cleanup EXIT

declare -A display server
xvfb_each "$work" ours sdl2 || exit 2

run() { # SIDE SCENE: appends "FRAME_NS PROCESS_NS SERVER_NS FRAMES"
  (cd "$out" && DISPLAY=${display[$1]} ./fair_frame "$1" "$2" "$frames" "$period" \
    "${server[$1]}") >>"$work/$1-$2.txt" || { echo "frame_cpu: fair_frame $1 $2 failed" >&2; exit 2; }
}
for _ in $(seq "$repetitions"); do
  for scene in frame advance; do
    if ((RANDOM % 2)); then run ours "$scene"; run sdl2 "$scene"; else run sdl2 "$scene"; run ours "$scene"; fi
  done
done

status=0
row() { # SCENE TARGET LABEL
  paste -d' ' "$work/ours-$1.txt" "$work/sdl2-$1.txt" | awk -v target="$2" -v label="$3" -v check="$check" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      return (n % 2) ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    # Per frame, microseconds: ours (program, server), the peer (program, server), their ratio.
    { n++; op[n] = $1 / $4 / 1000; os[n] = $3 / $4 / 1000; pp[n] = $5 / $8 / 1000; ps[n] = $7 / $8 / 1000
      o[n] = op[n] + os[n]; p[n] = pp[n] + ps[n]; r[n] = o[n] / p[n]
      lo = (n == 1 || r[n] < lo) ? r[n] : lo; hi = (n == 1 || r[n] > hi) ? r[n] : hi }
    END {
      mo = median(o, n); mp = median(p, n); ratio = mo / mp; ok = ratio <= target
      printf "| %s | %.2f x (%.2f to %.2f) | <= %.1f x | %s | %.1f us (%.1f + X %.1f) | %.1f us (%.1f + X %.1f) |\n",
        label, ratio, lo, hi, target, ok ? "yes" : "NO", mo, median(op, n), median(os, n), mp, median(pp, n), median(ps, n)
      exit (check == "--check" && !ok) ? 1 : 0
    }' || status=1
}
row frame 0.5 "Frame + present, hero and marker moving: CPU of program + its X server, vs SDL2 restoring and presenting only the sprites' rectangles (each on its own Xvfb, median of $repetitions)"
row advance 1.0 "View-advance frame + present: CPU of program + its X server, vs SDL2 composing and presenting the view (each on its own Xvfb, median of $repetitions)"
exit "$status"
