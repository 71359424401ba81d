#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The unit suite in the browser's engine: every test of the release build
# that needs no window, no Wine and no browser, built with Emscripten (the
# node preset, into build/node/) and run in Node, the machine's node, with
# the machine's files (-sNODERAWFS=1).
#   tests/web/unit_tests.sh              as ./test.sh runs it: left out (status
#                                        77, saying why) without emcc or node
#   tests/web/unit_tests.sh --required   as CI runs it: that fails instead
# Every test skipped in Node is listed with its reason. A skip must give one
# of Node's ("not in Node: ...", tests/node_skip.h) or one the Linux run
# gives too; any other skip fails the run, as does a failing test.
set -euo pipefail
cd "$(dirname "$0")/../.."
required=0
case "${1:-}" in
--required) required=1 ;;
"") ;;
*) echo "usage: $0 [--required]" >&2; exit 2 ;;
esac
missing=
command -v node >/dev/null || missing="node (scripts/web_deps.sh installs it)"
command -v emcc >/dev/null || missing="emcc (scripts/web_deps.sh installs emscripten)"
[ -f /usr/src/googletest/CMakeLists.txt ] || missing="GoogleTest's sources (apt-get install googletest)"
if [ -n "$missing" ]; then
  echo "the unit tests in Node need $missing"
  [ "$required" = 1 ] && exit 1
  exit 77
fi
# Debian's emcc runs its JavaScript steps under the system's Node.js, which
# finds the acorn parser they need only in Debian's own module folder.
export NODE_PATH=/usr/share/nodejs
cmake --preset node >/dev/null
cmake --build --preset node
report=build/node/unit_tests.xml
status=0
ctest --preset node -j "$(nproc)" --output-junit "$PWD/$report" || status=$?
python3 - "$report" <<'PY' || status=1
import re, sys
import xml.etree.ElementTree as ET

# Skips that are no difference of Node's: the Linux run gives them too.
AlsoOnLinux = [r"^root reads every file$"]
bad = 0
for case in ET.parse(sys.argv[1]).getroot().iter("testcase"):
    if case.find("skipped") is None:
        continue
    out = case.findtext("system-out") or ""
    lines = out.splitlines()
    node = [l for l in lines if l.startswith("not in Node: ")]
    linux = [l for l in lines if any(re.match(p, l) for p in AlsoOnLinux)]
    if node:
        print(f"skipped in Node: {case.get('name')}: {node[0]}")
    elif linux:
        print(f"skipped, as on Linux: {case.get('name')}: {linux[0]}")
    else:
        bad += 1
        print(f"skipped without a reason of Node's: {case.get('name')}")
sys.exit(1 if bad else 0)
PY
exit "$status"
