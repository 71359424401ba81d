#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The Windows tools under Wine against the Linux ones. tilewalk-replay.exe:
# the same script gives the same lines, byte for byte, and the same
# screenshots; the script is SCRIPT with a shot after every tick command, so
# each stretch of the walk is compared as pixels too. tilewalk-level.exe: the
# same output, errors, status and level picture for the bundled level and
# for the files the level reader refuses. Status 77 (skipped) when there is
# no Windows build or no Wine.
#
#   tools_test.sh WINDOWS_OUT LINUX_REPLAY SCRIPT LINUX_LEVEL
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../scripts/wine.sh"
win_out=$(realpath -m "$1")
linux_replay=$(realpath "$2")
script=$(realpath "$3")
linux_level=$(realpath "$4")

if [ ! -f "$win_out/tilewalk-replay.exe" ]; then
  echo "no Windows build in $win_out (./windows.sh makes one): skipped"
  exit 77
fi
command -v wine >/dev/null || { echo "wine is not installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'wine_stop; rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
windows_name() { echo "Z:${1//\//\\}"; } # a file here as a Windows program names it

wine_prefix "$win_out/../wine" || fail "no Wine prefix"
awk '{ print } $1 == "tick" { n++; print "shot shot" n ".bmp" }' "$script" >"$work/script"
shots=$(grep -c '^shot' "$work/script")
[ "$shots" -gt 0 ] || fail "no shots in the script"

mkdir "$work/linux" "$work/windows"
(cd "$work/linux" && timeout 60 "$linux_replay" --dir "$win_out" ../script >lines) ||
  fail "the Linux replay failed"
# The data folder given as a Windows name, as a player's would be.
(cd "$work/windows" && timeout 120 wine "$win_out/tilewalk-replay.exe" --dir "$(windows_name "$win_out")" \
  ../script >lines 2>stderr) || fail "the Windows replay failed: $(cat "$work/windows/stderr")"

[ -s "$work/linux/lines" ] || fail "the Linux replay printed nothing"
cmp "$work/linux/lines" "$work/windows/lines" ||
  fail "the lines differ: $(diff "$work/linux/lines" "$work/windows/lines" | head -5)"
for n in $(seq "$shots"); do
  [ -s "$work/windows/shot$n.bmp" ] || fail "the Windows replay wrote no shot$n.bmp"
  cmp "$work/linux/shot$n.bmp" "$work/windows/shot$n.bmp" || fail "shot$n.bmp differs"
done
lines=$(wc -l <"$work/linux/lines")

# ---- tilewalk-level ------------------------------------------------------------
mkdir "$work/folder.map"
while read -r level what; do
  path=$work/$level
  [ "$level" = bundled ] && path=$win_out/MainMap.map
  rm -f "$work"/linux/* "$work"/windows/*
  (cd "$work/linux" && timeout 60 "$linux_level" "$path" --picture level.bmp >out 2>err) &&
    linux_status=0 || linux_status=$?
  (cd "$work/windows" && timeout 120 wine "$win_out/tilewalk-level.exe" "$(windows_name "$path")" \
    --picture level.bmp >out 2>err) && windows_status=0 || windows_status=$?
  [ "$linux_status" = "$windows_status" ] ||
    fail "$what: tilewalk-level ended with $windows_status on Windows, $linux_status on Linux"
  for f in out err level.bmp; do
    [ -e "$work/linux/$f" ] || continue
    cmp "$work/linux/$f" "$work/windows/$f" || fail "$what: tilewalk-level's $f differs"
  done
done <<'CASES'
bundled the bundled level
missing.map a missing file
nowhere/missing.map a missing folder
folder.map a folder
CASES
echo "ok: $lines lines and $shots shots alike; the level tool alike"
