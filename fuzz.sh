#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Builds the libFuzzer targets (clang, AddressSanitizer, UBSan) and runs each
# for SECONDS (default 60), seeded with the BMP suite and the fixtures under
# fuzz/corpus/. What a run finds grows a scratch corpus under build/fuzz/;
# the seed folders are only read. Exits non-zero on any finding.
#   ./fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-60}
. scripts/packages.sh
scripts/deps.sh "${FUZZ_PACKAGES[@]}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bmpsuite=tests/data/bmpsuite
# A finding is any sanitizer report, a crash, a time-out or an allocation past the limit.
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
status=0
ran=0
for target in bmp_fuzz level_fuzz tiled_fuzz recording_fuzz; do
  # The newest build of the target, wherever the fuzz folder's CMakeLists puts it.
  program=$(find build/fuzz -type f -name "$target" -perm -u+x -printf '%T@ %p\n' |
    sort -rn | head -n 1 | cut -d' ' -f2-)
  if [ -z "$program" ]; then
    echo "fuzz: no $target built, skipped"
    continue
  fi
  seeds=()
  if [ "$target" = bmp_fuzz ]; then
    for d in "$bmpsuite/good" "$bmpsuite/bad"; do
      [ -d "$d" ] && seeds+=("$d")
    done
  fi
  for d in "fuzz/corpus/$target" "fuzz/corpus/${target%_fuzz}"; do
    [ -d "$d" ] && seeds+=("$d")
  done
  options=()
  for d in "fuzz/$target.dict" "fuzz/${target%_fuzz}.dict"; do
    [ -f "$d" ] && options+=("-dict=$d")
  done
  corpus=build/fuzz/corpus/$target
  artifacts=build/fuzz/findings/$target
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  echo "fuzz: $target for ${seconds}s (seeds: ${seeds[*]:-none})"
  ran=$((ran + 1))
  found=0
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "${options[@]}" "$corpus" "${seeds[@]}" \
      >"build/fuzz/$target.log" 2>&1; then
    found=1
  fi
  if [ -n "$(ls -A "$artifacts")" ]; then
    found=1
  fi
  if [ "$found" -ne 0 ]; then
    status=1
    tail -n 60 "build/fuzz/$target.log"
    echo "fuzz: $target found a fault; inputs kept in $artifacts" >&2
  else
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "build/fuzz/$target.log" |
      sed "s/^/fuzz: $target: /"
  fi
done
[ "$ran" -gt 0 ] || echo "fuzz: no fuzz target built yet"
exit "$status"
