#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The web page in the system's Chromium against the replay (page_test.mjs),
# for ctest: page_test.sh SITE REPLAY DATA. Skipped (status 77) when the web
# build, the test's playwright-core or the browser is missing, unless
# TILEWALK_WEB_REQUIRED=1 (CI), where that fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
site=$1
browser=${CHROMIUM:-/usr/bin/chromium}
missing=
[ -f "$site/tilewalk.js" ] || missing="the web build in $site (./web.sh --build makes it)"
[ -d "$here/node_modules/playwright-core" ] ||
  missing="playwright-core (scripts/web_test_deps.sh installs it with npm ci, from the npm registry)"
[ -x "$browser" ] || missing="the browser $browser (scripts/web_test_deps.sh installs it)"
if [ -n "$missing" ]; then
  echo "missing: $missing"
  [ "${TILEWALK_WEB_REQUIRED:-0}" = 1 ] && exit 1
  exit 77
fi
exec timeout 600 node "$here/page_test.mjs" "$@"
