#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Runs ctest on a preset's build and shows why each skipped test was
# skipped, which ctest itself shows only with -V: ctest's lines as they
# come, then one line per skipped test with the reason it gave, then ctest's
# summary. Exits with ctest's status.
#
#   scripts/ctest.sh PRESET [CTEST_ARG...]
#
# A test's reason is the message after GoogleTest's "Skipped" line, or else
# the last line the test wrote (tilewalk's scripts end a skip with why).
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
preset=$1
shift
log=build/$preset/Testing/Temporary/LastTest.log
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT

# The summary opens with "N% tests passed"; it is held back to the end.
ctest --preset "$preset" "$@" |
  awk -v held="$summary" '/^[0-9]+% tests passed/ { hold = 1 } hold { print > held; next } { print; fflush() }'
status=${PIPESTATUS[0]}

# Tab, number, " - ", name, " (Skipped)", as ctest lists them.
skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$summary")
if [ -n "$skipped" ]; then
  while IFS= read -r name; do
    reason=$(awk -v name="$name" '
      /^[0-9]+\/[0-9]+ Test: / { line = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", line); mine = line == name; next }
      mine && /^Output:$/ { getline; inside = 1; next }
      mine && inside && /^<end of output>$/ { inside = 0; mine = 0; next }
      mine && inside {
        if (gtest && /^\[  SKIPPED \]/) { gtest = 0; done = 1 }
        else if (gtest && NF) { why = why (why == "" ? "" : " ") $0 }
        else if (!done && / Skipped$/) { gtest = 1; why = "" }
        else if (!done && NF) { why = $0 }
      }
      END { print why }' "$log" 2>/dev/null)
    echo "Skipped: $name: ${reason:-(it gave no reason)}"
  done <<<"$skipped"
  echo
fi
cat "$summary"
exit "$status"
