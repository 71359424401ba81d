#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# One of the Windows build's unit test programs under Wine: passes when all
# its tests pass, and prints each test skipped on Windows with its reason.
# Its scratch files go to the prefix's own temporary folder (C:\users\<user>\
# Temp, which the tests' TTempDir removes again); the repository's data it
# names by its Linux paths, which Wine reaches as Z:. Status 77 (skipped) when there is no Windows build
# or no Wine.
#
#   unit_test.sh PROGRAM.exe
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../scripts/wine.sh"
program=$(realpath -m "$1")

if [ ! -f "$program" ]; then
  echo "no $program (./windows.sh builds the Windows unit tests): skipped"
  exit 77
fi
command -v wine >/dev/null || { echo "wine is not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Its own prefix: the window and tool tests end theirs with wineserver --kill.
wine_prefix "$(dirname "$program")/../wine-unit" || { echo "FAIL: no Wine prefix" >&2; exit 1; }
cd "$work"
status=0
timeout 540 wine "$program" --gtest_color=no >"$work/out" 2>&1 || status=$?
# Wine's cmd.exe now and then fails to start a program that it starts at
# other times in the same run, saying it cannot recognize the command (seen
# once on a loaded two-core machine, for one command of replay_driver_test
# that ran in every other case and run). That is Wine's, not the program's:
# such a run is run once more, and only its second result counts.
wine_hiccup="as an internal or external command, or batch script"
if [ "$status" -ne 0 ] && grep -qF "$wine_hiccup" "$work/out"; then
  cat "$work/out"
  echo "$(basename "$program"): Wine's cmd.exe could not start a command; run again"
  status=0
  timeout 540 wine "$program" --gtest_color=no >"$work/out" 2>&1 || status=$?
fi
cat "$work/out"
if [ "$status" -ne 0 ]; then
  echo "FAIL: $(basename "$program") under Wine ended with status $status" >&2
  exit 1
fi
