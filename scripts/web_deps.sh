#!/usr/bin/env bash
# Installs what the web build and its browser test need: the Debian packages
# of WEB_PACKAGES, npm when Node.js came without it, and the test's pinned
# playwright-core (tests/web/package-lock.json; it never downloads a browser,
# the system's Chromium is used). An already prepared machine installs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
scripts/deps.sh "${WEB_PACKAGES[@]}"
command -v npm >/dev/null || scripts/deps.sh npm
cd tests/web
want=$(node -p "require('./package-lock.json').packages['node_modules/playwright-core'].version")
have=$(node -p "require('./node_modules/playwright-core/package.json').version" 2>/dev/null || true)
if [ "$want" != "$have" ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error
fi
