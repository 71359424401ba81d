#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# tilewalk.exe's resources, read with MinGW's objdump: the game's icon (an
# icon group, resource 1, of one picture for each size the icon is drawn in)
# and the manifest (resource 1 of type 24) that declares the program DPI
# aware. Status 77 (skipped) when there is no Windows build or no objdump.
#
#   resources_test.sh WINDOWS_OUT
set -euo pipefail
exe=$(realpath -m "$1")/tilewalk.exe
objdump=x86_64-w64-mingw32-objdump
[ -f "$exe" ] || { echo "no Windows build at $exe (./windows.sh makes one): skipped"; exit 77; }
command -v "$objdump" >/dev/null || { echo "$objdump is not installed: skipped"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# "TYPE ID" for every resource: the type level of the directory is indented
# by three spaces, the name level by five.
resources=$("$objdump" -p "$exe" | sed -n '/The .rsrc Resource Directory/,$p' |
  awk '/^[0-9a-f]+   Entry: ID:/ {t = $4} /^[0-9a-f]+     Entry: ID:/ {print t, $4}' | tr -d , |
  while read -r type id; do echo "$((type)) $((id))"; done)
[ -n "$resources" ] || fail "tilewalk.exe has no resources"
grep -qx '14 1' <<<"$resources" || fail "no icon group 1 (RT_GROUP_ICON): $resources"
pictures=$(grep -c '^3 ' <<<"$resources" || true)
[ "$pictures" -eq 6 ] || fail "the icon has $pictures pictures, not the 6 sizes from 16 to 256"
grep -qx '24 1' <<<"$resources" || fail "no manifest (RT_MANIFEST 1): $resources"
# The manifest's text lies in the file as it is.
grep -qa '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
  "$exe" || fail "the manifest does not declare the program DPI aware"
echo "ok"
