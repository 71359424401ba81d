#!/usr/bin/env bash
# tilewalk-replay.exe under Wine against the Linux tilewalk-replay: the same
# script gives the same lines, byte for byte, and the same screenshots. The
# script is SCRIPT with a shot after every tick command, so each stretch of
# the walk is compared as pixels too. Status 77 (skipped) when there is no
# Windows build or no Wine.
#
#   replay_test.sh WINDOWS_OUT LINUX_REPLAY SCRIPT
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
. "$here/../../scripts/wine.sh"
win_out=$(realpath -m "$1")
linux_replay=$(realpath "$2")
script=$(realpath "$3")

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

wine_prefix "$win_out/../wine" || fail "no Wine prefix"
awk '{ print } $1 == "tick" { n++; print "shot shot" n ".bmp" }' "$script" >"$work/script"
shots=$(grep -c '^shot' "$work/script")
[ "$shots" -gt 0 ] || fail "no shots in the script"

mkdir "$work/linux" "$work/windows"
(cd "$work/linux" && timeout 60 "$linux_replay" --dir "$win_out" ../script >lines) ||
  fail "the Linux replay failed"
# The data folder given as a Windows name, as a player's would be.
(cd "$work/windows" && timeout 120 wine "$win_out/tilewalk-replay.exe" --dir "Z:${win_out//\//\\}" \
  ../script >lines 2>stderr) || fail "the Windows replay failed: $(cat "$work/windows/stderr")"

[ -s "$work/linux/lines" ] || fail "the Linux replay printed nothing"
cmp "$work/linux/lines" "$work/windows/lines" ||
  fail "the lines differ: $(diff "$work/linux/lines" "$work/windows/lines" | head -5)"
for n in $(seq "$shots"); do
  [ -s "$work/windows/shot$n.bmp" ] || fail "the Windows replay wrote no shot$n.bmp"
  cmp "$work/linux/shot$n.bmp" "$work/windows/shot$n.bmp" || fail "shot$n.bmp differs"
done
echo "ok: $(wc -l <"$work/linux/lines") lines and $shots shots alike"
