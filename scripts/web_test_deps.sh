#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Installs what the web page's browser test (and bench/web.sh) need besides
# the web build: the Debian packages of WEB_TEST_PACKAGES, npm when Node.js
# came without it, and the test's pinned playwright-core
# (tests/web/package-lock.json) with `npm ci`, the one step that needs the
# npm registry. It never downloads a browser: the system's Chromium is used.
# An already prepared machine installs nothing and asks no registry.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
scripts/deps.sh "${WEB_TEST_PACKAGES[@]}"
command -v npm >/dev/null || scripts/deps.sh npm
cd tests/web
want=$(node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")
have=$(node -p "require('./node_modules/playwright-core/package.json').version" 2>/dev/null || true)
if [ "$want" != "$have" ]; then
  if ! PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error; then
    echo "The browser test needs playwright-core $want from the npm registry (npm ci in tests/web)," \
      "and npm could not install it; the game and its web build do not need it." >&2
    exit 1
  fi
fi
