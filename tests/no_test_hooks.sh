#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The programs players run carry no hook a test or benchmark needs: tilewalk
# has no tick log (tilewalk-paced has: bench/tick_log.h), and the web page's
# module exports none of the tests' probes, reads no "?test" for a virtual
# clock and calls no present hook of the benchmark's (the test site's does
# all of that: tests/web/web_probes.h). The page is looked at when it is
# built.
#   no_test_hooks.sh TILEWALK SITE
set -uo pipefail
tilewalk=$1
site=$2
status=0
if grep -q TILEWALK_TICK_LOG "$tilewalk"; then
  echo "FAIL: $tilewalk reads TILEWALK_TICK_LOG" >&2
  status=1
fi
# Every probe the test site's program exports (web_probes.h declares them).
probes=$(sed -nE 's/^[a-z].* (tilewalk_[a-z_]+)\(.*/\1/p' "$(dirname "$0")/web/web_probes.h")
[ -n "$probes" ] || { echo "FAIL: no probe found in web_probes.h" >&2; exit 1; }
if [ -f "$site/tilewalk.js" ]; then
  for probe in $probes; do
    if grep -q "$probe" "$site/tilewalk.js"; then
      echo "FAIL: the page's module exports $probe" >&2
      status=1
    fi
  done
  # The test site's clock switch and the benchmark's present hooks, in the
  # page or its script: "test" asked of the address (as URLSearchParams asks
  # it, or written out as ?test), WebTestMode, onPresent, firstPresentMs.
  for hook in "has\\(['\"]test['\"]\\)" "[?&]test([^A-Za-z0-9_]|\$)" WebTestMode onPresent firstPresentMs; do
    for file in "$site/tilewalk.js" "$site/index.html"; do
      if [ -f "$file" ] && grep -Eq "$hook" "$file"; then
        echo "FAIL: $(basename "$file") holds $(grep -Eo "$hook" "$file" | head -1)" >&2
        status=1
      fi
    done
  done
fi
[ "$status" -eq 0 ] && echo ok
exit "$status"
