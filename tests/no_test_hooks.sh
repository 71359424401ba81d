#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The programs players run carry no hook a test or benchmark needs: tilewalk
# has no tick log (tilewalk-paced has: bench/tick_log.h), and the web page's
# module exports none of the tests' probes (the test site's has:
# tests/web/web_probes.h). The page is looked at when it is built.
#   no_test_hooks.sh TILEWALK SITE
set -uo pipefail
tilewalk=$1
site=$2
status=0
if grep -q TILEWALK_TICK_LOG "$tilewalk"; then
  echo "FAIL: $tilewalk reads TILEWALK_TICK_LOG" >&2
  status=1
fi
if [ -f "$site/tilewalk.js" ]; then
  for probe in tilewalk_present_ms tilewalk_presents tilewalk_last_press_shift tilewalk_last_press_at; do
    if grep -q "$probe" "$site/tilewalk.js"; then
      echo "FAIL: the page's module exports $probe" >&2
      status=1
    fi
  done
fi
[ "$status" -eq 0 ] && echo ok
exit "$status"
