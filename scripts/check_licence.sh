#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Every source, script and CMake file the repository holds names its licence
# in its first three lines (SPDX-License-Identifier: Zlib; LICENSE). Lists
# each that does not and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
missing=0
while IFS= read -r -d '' f; do
  case "$f" in
  tests/data/* | fuzz/corpus/*) continue ;;
  esac
  if ! head -n 3 -- "$f" | grep -q 'SPDX-License-Identifier: Zlib'; then
    echo "no SPDX-License-Identifier: Zlib in the first lines of $f" >&2
    missing=1
  fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.h.in' '*.js' '*.mjs' '*.html' '*.sh' '*.sh.in' \
  '*.cmake' '*CMakeLists.txt' '.ci/*')
exit "$missing"
