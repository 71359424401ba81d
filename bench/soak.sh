#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Soak: the bundled level through tilewalk-replay for a million frames (by
# default) with a pseudo-random script of ticks, repaints and presses from a
# fixed seed. Passes when every frame ran, no error line was printed, and the
# replay's resident memory near the end is within 1 MiB of that soon after
# start-up (VmRSS read from /proc while it runs).
#   bench/soak.sh [FRAMES]
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-1000000}
. scripts/packages.sh
scripts/deps.sh "${BUILD_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release --target tilewalk-replay bundled_data >/dev/null
out=build/release/out
work=$(mktemp -d)
replay_pid=
cleanup() {
  [ -n "$replay_pid" ] && kill "$replay_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The script: runs of 1 to 60 ticks, each followed by a press (mostly left,
# anywhere on the window, bands included; some right, middle and double),
# now and then a repaint. Park-Miller numbers, exact in awk's doubles.
awk -v total="$frames" 'BEGIN {
  x = 20261218
  left = total - 1 # frame 1 is the first paint
  while (left > 0) {
    x = (x * 16807) % 2147483647; n = 1 + x % 60; if (n > left) n = left
    print "tick " n; left -= n
    x = (x * 16807) % 2147483647; k = x % 100
    x = (x * 16807) % 2147483647; px = x % 800
    x = (x * 16807) % 2147483647; py = x % 600
    if (k < 60) print "press left " px " " py
    else if (k < 80) print "press right " px " " py
    else if (k < 85) print "press right " px " " py " double"
    else if (k < 90) print "press middle " px " " py
    else if (k < 95 && left > 0) { print "paint"; left -= 1 }
  }
  print "close"
}' >"$work/script"

# The frame lines go through a pipe to a counter, so none is stored.
mkfifo "$work/lines"
awk '/^frame / { n++; last = $2; v = $7; sub(/^ViewCol=/, "", v); if (v + 0 != view) { view = v + 0; moves++ } }
     /^error / { e++; if (e <= 5) print > "/dev/stderr" }
     END { print n + 0, last + 0, e + 0, moves + 0 }' <"$work/lines" >"$work/summary" &
counter_pid=$!
start=$(date +%s.%N)
./"$out"/tilewalk-replay --dir "$out" "$work/script" >"$work/lines" &
replay_pid=$!
rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$replay_pid/status" 2>/dev/null || true; }
sleep 0.3
early=$(rss)
early_at=$(date +%s.%N)
late=$early
while sample=$(rss) && [ -n "$sample" ]; do
  late=$sample
  sleep 0.1
done
status=0
wait "$replay_pid" || status=$?
replay_pid=
end=$(date +%s.%N)
wait "$counter_pid"
read -r counted last errors advances <"$work/summary"

if [ -z "$early" ]; then
  echo "soak: tilewalk-replay ended (status $status) before its memory could be read" >&2
  exit 1
fi
seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
growth=$((late - early))
echo "soak: $counted frames (last frame $last) in ${seconds} s, exit status $status, $errors error lines, $advances view advances"
echo "soak: VmRSS $early KiB at $(awk -v a="$start" -v b="$early_at" 'BEGIN { printf "%.1f", b - a }') s, $late KiB near the end: $growth KiB more"
fail=0
[ "$status" -eq 0 ] || { echo "soak: tilewalk-replay ended with status $status" >&2; fail=1; }
[ "$counted" -eq "$frames" ] && [ "$last" -eq "$frames" ] ||
  { echo "soak: expected $frames frames" >&2; fail=1; }
[ "$errors" -eq 0 ] || { echo "soak: error lines printed" >&2; fail=1; }
[ "$growth" -le 1024 ] || { echo "soak: resident memory grew by more than 1 MiB" >&2; fail=1; }
[ "$fail" -eq 0 ] && echo "soak: passed"
exit "$fail"
