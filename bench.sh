#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs what is missing, builds the benchmarks in release, and prints one
# summary table: each benchmark with its peer measured in the same run, the
# ratio and its target; then the frame rows that count the CPU of the program
# and of its X server, ours and an SDL2 peer drawing the same picture, each
# on an Xvfb of its own (bench/frame_cpu.sh); the frame pacing of the SDL2
# backend under Xvfb; the whole game process, its X server counted, against
# minimal SDL2 programs, its start-up and its system calls per frame
# (bench/process.sh); and the web page in Chromium (bench/web.sh). The
# in-process frame benchmarks run under an Xvfb of their own (they present to
# it) and time this process only.
# Arguments go to the benchmark program (e.g. --benchmark_filter=Frame,
# --verbose for Google Benchmark's own lines, --benchmark_out=FILE for JSON).
# Repetitions run interleaved at random and the table takes their medians,
# so a change of load on the machine falls on ours and the peer alike.
# Exit status 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
scripts/deps.sh "${BENCH_PACKAGES[@]}"
cmake --preset bench >/dev/null
cmake --build --preset bench >build/bench-build.log 2>&1 || { cat build/bench-build.log; exit 2; }
. scripts/xvfb.sh
xvfb_scratch
# The frame benchmarks present to real windows, ours and the peer's side by
# side, on an X server of their own.
start_xvfb "$work" 1824x768x24 || exit 2
status=0
build/bench/out/tilewalk_bench --benchmark_repetitions=5 --benchmark_min_time=0.2 \
  --benchmark_enable_random_interleaving=true "$@" || status=$?
stop_xvfb
[ "$status" -le 1 ] || exit "$status"
bench/frame_cpu.sh build/bench/out --check || status=1
bench/pacing.sh build/bench/out/tilewalk-paced --check || status=1
bench/process.sh build/bench/out --check || status=1
bench/web.sh --check || status=1
exit "$status"
