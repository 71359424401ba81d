#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Frame pacing of a desktop backend: runs the game under Xvfb until it has
# logged 301 ticks (TILEWALK_TICK_LOG, one tick time in microseconds a line),
# closes it with SIGTERM and prints, as rows of the benchmark table, the mean
# tick interval, the median and 99th-percentile deviation of the intervals
# from 33 ms, and the drift of the last tick from a clock of exact 33 ms ticks.
#   bench/pacing.sh PROGRAM [--check]
# PROGRAM is tilewalk-paced beside its bundled data (the players' game on its
# window system wrapped to log its ticks: bench/tick_log.h): the SDL2 build,
# or the Windows build's tilewalk-paced.exe, which runs under Wine in the
# prefix beside its folder. With --check the exit status is non-zero when a target
# is missed.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/xvfb.sh"
program=$(realpath "$1")
check=${2:-}
ticks=300
launcher=() label="SDL2, Xvfb" mean_tol=0.1 median_max=0.5 drift_max=2
if [[ $program == *.exe ]]; then
  . "$(dirname "${BASH_SOURCE[0]}")/../scripts/wine.sh"
  wine_prefix "$(dirname "$program")/../wine" || exit 2
  # Wine is not Windows: looser targets, and no median one.
  launcher=(wine) label="Win32, Wine, Xvfb" mean_tol=0.5 median_max= drift_max=5
fi
work=$(mktemp -d)
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ ${#launcher[@]} -gt 0 ] && wine_stop
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" 1024x768x24 || { echo "pacing: no X server" >&2; exit 2; }

log=$work/ticks.log
: >"$log"
(cd "$(dirname "$program")" && TILEWALK_TICK_LOG=$log exec "${launcher[@]}" "$program") \
  >"$work/game.out" 2>&1 &
game_pid=$!
# 301 ticks take about 10 s; give a slow machine three times that.
for _ in $(seq 300); do
  [ "$(wc -l <"$log")" -gt "$ticks" ] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
# Wine ends a program on SIGTERM without a close request (the Windows
# window test checks that request), so there only the clean end is not asked.
[ ${#launcher[@]} -gt 0 ] && wine_stop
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
if [ "$game_status" -ne 0 ] && [ ${#launcher[@]} -eq 0 ]; then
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
awk -v n="$ticks" -v span="$span" -v check="$check" -v dropped="$dropped" -v label="$label" \
  -v mean_tol="$mean_tol" -v median_max="$median_max" -v drift_max="$drift_max" '
  { dev[NR] = $1 }
  END {
    mean = span / n / 1000
    median = (dev[n / 2] + dev[n / 2 + 1]) / 2 / 1000
    p99 = dev[int(n * 0.99 + 0.5)] / 1000
    drift = (span - n * 33000) / 1000
    adrift = drift < 0 ? -drift : drift
    ok1 = (mean >= 33 - mean_tol && mean <= 33 + mean_tol)
    ok2 = (median_max == "" || median < median_max + 0); ok4 = (adrift < drift_max + 0)
    # In the columns of the benchmark table: benchmark, ratio, target, met?, ours, peer.
    printf "| Pacing: mean tick interval (%s, %d ticks) | - | 33.0 +- %s ms | %s | %.3f ms | timer 33 ms |\n", label, n, mean_tol, ok1 ? "yes" : "NO", mean
    printf "| Pacing: median deviation from 33 ms | - | %s | %s | %.3f ms | - |\n", median_max == "" ? "-" : "< " median_max " ms", median_max == "" ? "-" : ok2 ? "yes" : "NO", median
    printf "| Pacing: 99th-percentile deviation from 33 ms | - | - | - | %.3f ms | - |\n", p99
    printf "| Pacing: intervals over 49.5 ms (a tick dropped) | - | - | - | %d | - |\n", dropped
    printf "| Pacing: drift of tick %d from exact 33 ms ticks | - | < %s ms | %s | %+.3f ms | - |\n", n, drift_max, ok4 ? "yes" : "NO", drift
    exit (check == "--check" && !(ok1 && ok2 && ok4)) ? 1 : 0
  }' "$work/deviations"
