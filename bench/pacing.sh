#!/usr/bin/env bash
# Frame pacing of the SDL2 backend: runs the real game under Xvfb until it has
# logged 301 ticks (TILEWALK_TICK_LOG, one tick time in microseconds a line),
# closes it with SIGTERM and prints, as rows of the benchmark table, the mean
# tick interval, the median and 99th-percentile deviation of the intervals
# from 33 ms, and the drift of the last tick from a clock of exact 33 ms ticks.
#   bench/pacing.sh PROGRAM [--check]
# PROGRAM is the tilewalk program beside its bundled data. With --check the
# exit status is non-zero when a target is missed.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
program=$(realpath "$1")
check=${2:-}
ticks=300
work=$(mktemp -d)
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 1024x768x24 || { echo "pacing: no X server" >&2; exit 2; }

log=$work/ticks.log
: >"$log"
(cd "$(dirname "$program")" && TILEWALK_TICK_LOG=$log exec "$program") \
  >"$work/game.out" 2>&1 &
game_pid=$!
# 301 ticks take about 10 s; give a slow machine three times that.
for _ in $(seq 300); do
  [ "$(wc -l <"$log")" -gt "$ticks" ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -TERM "$game_pid" 2>/dev/null || true
# SIGTERM is a close request; a game stuck (in an error box, say) gets 5 s.
for _ in $(seq 50); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
kill -KILL "$game_pid" 2>/dev/null || true
game_status=0
wait "$game_pid" || game_status=$?
game_pid=
if [ "$(wc -l <"$log")" -le "$ticks" ]; then
  echo "pacing: the game logged $(wc -l <"$log") ticks, not $((ticks + 1)) (exit status $game_status)" >&2
  cat "$work/game.out" >&2
  exit 2
fi
if [ "$game_status" -ne 0 ]; then
  echo "pacing: the game did not end cleanly on SIGTERM (exit status $game_status)" >&2
  exit 2
fi

# The first 300 intervals, from the first logged tick; deviations sorted for the median and p99.
first=$(sed -n 1p "$log")
last=$(sed -n "$((ticks + 1))p" "$log")
span=$((last - first))
head -n $((ticks + 1)) "$log" |
  awk 'NR > 1 { d = $1 - prev; print (d > 33000 ? d - 33000 : 33000 - d) } { prev = $1 }' |
  sort -n >"$work/deviations"
# A gap of more than one and a half intervals means a tick was dropped.
dropped=$(awk '$1 > 16500' "$work/deviations" | wc -l)
awk -v n="$ticks" -v span="$span" -v check="$check" -v dropped="$dropped" '
  { dev[NR] = $1 }
  END {
    mean = span / n / 1000
    median = (dev[n / 2] + dev[n / 2 + 1]) / 2 / 1000
    p99 = dev[int(n * 0.99 + 0.5)] / 1000
    drift = (span - n * 33000) / 1000
    adrift = drift < 0 ? -drift : drift
    ok1 = (mean >= 32.9 && mean <= 33.1); ok2 = (median < 0.5); ok4 = (adrift < 2)
    # In the columns of the benchmark table: benchmark, ratio, target, met?, ours, peer.
    printf "| Pacing: mean tick interval (SDL2, Xvfb, %d ticks) | - | 33.0 +- 0.1 ms | %s | %.3f ms | timer 33 ms |\n", n, ok1 ? "yes" : "NO", mean
    printf "| Pacing: median deviation from 33 ms | - | < 0.5 ms | %s | %.3f ms | - |\n", ok2 ? "yes" : "NO", median
    printf "| Pacing: 99th-percentile deviation from 33 ms | - | - | - | %.3f ms | - |\n", p99
    printf "| Pacing: intervals over 49.5 ms (a tick dropped) | - | - | - | %d | - |\n", dropped
    printf "| Pacing: drift of tick %d from exact 33 ms ticks | - | < 2 ms | %s | %+.3f ms | - |\n", n, ok4 ? "yes" : "NO", drift
    exit (check == "--check" && !(ok1 && ok2 && ok4)) ? 1 : 0
  }' "$work/deviations"
