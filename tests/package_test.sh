#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# The Debian package: built from this build tree with CPack and unpacked into
# a scratch root, its files are exactly those the install rules name (nothing
# outside the prefix), its dependencies come from dpkg-shlibdeps, its
# commands work from another working folder through their launchers (the
# replay of the walkthrough gives the build folder's lines, the game records
# and plays the caller's files), its changelog opens with this version and
# names its maintainer, and the desktop entry, the AppStream file and
# lintian find no error.
#
#   package_test.sh SOURCE_DIR BUILD_DIR VERSION PREFIX GAMES GAME_DIR DATADIR MANDIR DOCDIR APPID
#
# GAMES, GAME_DIR, DATADIR, MANDIR and DOCDIR are the install folders relative
# to PREFIX.
set -euo pipefail
SRC=$1 BUILD=$2 VERSION=$3 PREFIX=$4 GAMES=$5 GAME_DIR=$6 DATADIR=$7 MANDIR=$8 DOCDIR=$9
APPID=${10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# ---- Build and unpack -------------------------------------------------------------
cpack --config "$BUILD/CPackConfig.cmake" -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
arch=$(dpkg --print-architecture)
deb=$work/pkg/tilewalk_${VERSION}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack wrote: $(ls "$work/pkg")"
dpkg-deb -x "$deb" "$work/root"
root=$work/root
p=${PREFIX#/}

# ---- The file list against the install rules ---------------------------------------
{
  for c in tilewalk tilewalk-level tilewalk-replay; do
    echo "$p/$GAMES/$c"
    echo "$p/$GAME_DIR/$c"
  done
  echo "$p/$GAME_DIR/MainMap.map"
  for f in "$SRC"/data/Data/*.bmp; do echo "$p/$GAME_DIR/Data/$(basename "$f")"; done
  echo "$p/$DATADIR/applications/tilewalk.desktop"
  echo "$p/$DATADIR/metainfo/$APPID.metainfo.xml"
  for s in 16 32 48 64 128 256; do echo "$p/$DATADIR/icons/hicolor/${s}x$s/apps/tilewalk.png"; done
  echo "$p/$MANDIR/man6/tilewalk.6.gz"
  echo "$p/$MANDIR/man1/tilewalk-level.1.gz"
  echo "$p/$MANDIR/man1/tilewalk-replay.1.gz"
  for f in README.md copyright changelog.gz; do echo "$p/$DOCDIR/$f"; done
  for f in "$SRC"/docs/*.md "$SRC"/docs/*.png; do echo "$p/$DOCDIR/docs/$(basename "$f")"; done
} | sort >"$work/expected"
(cd "$root" && find . ! -type d | sed 's|^\./||' | sort) >"$work/files"
diff -u "$work/expected" "$work/files" >&2 || fail "the package's files differ from the install rules"
# No folder of its own beyond what holds those files (an empty one would be
# left over from a rule that installs nothing).
(cd "$root" && find . -mindepth 1 -type d | sed 's|^\./||') | while read -r d; do
  grep -q "^$d/" "$work/expected" || fail "stray folder /$d"
done

for f in "$GAMES"/tilewalk "$GAMES"/tilewalk-level "$GAMES"/tilewalk-replay \
  "$GAME_DIR"/tilewalk "$GAME_DIR"/tilewalk-level "$GAME_DIR"/tilewalk-replay; do
  [ -x "$root/$p/$f" ] || fail "/$p/$f is not executable"
done

# ---- Control fields ---------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tilewalk ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version is $(field Version), expected $VERSION"
[ "$(field Section)" = games ] || fail "Section is $(field Section)"
depends=$(field Depends)
for d in libc6 libsdl2-2.0-0 libstdc++6; do
  [[ ", $depends," == *", $d "* || ", $depends," == *", $d,"* ]] || fail "Depends ($depends) lacks $d"
done
[[ $depends != *-dev* ]] || fail "Depends names a development package: $depends"
# The maintainer is one "Name <address>", and the changelog's newest entry is
# this version, each entry signed by that maintainer.
maintainer=$(field Maintainer)
[[ $maintainer =~ ^[^\<\>]+\ \<[^@\<\>\ ]+@[^@\<\>\ ]+\>$ ]] || fail "Maintainer is not Name <address>: $maintainer"
changelog=$(gzip -dc "$root/$p/$DOCDIR/changelog.gz")
[[ $(head -n1 <<<"$changelog") == "tilewalk ($VERSION) "* ]] ||
  fail "the changelog's newest entry is not $VERSION: $(head -n1 <<<"$changelog")"
while read -r line; do
  [[ $line == "-- $maintainer  "* ]] || fail "a changelog entry is not signed by $maintainer: $line"
done < <(grep '^ -- ' <<<"$changelog")

# ---- Icons: PNG files of their size -------------------------------------------------
for s in 16 32 48 64 128 256; do
  png=$root/$p/$DATADIR/icons/hicolor/${s}x$s/apps/tilewalk.png
  # The signature, then IHDR's width and height as big-endian words.
  head=$(od -An -tx1 -N24 "$png" | tr -d ' \n')
  [ "${head:0:16}" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  [ "$((16#${head:32:8})) $((16#${head:40:8}))" = "$s $s" ] || fail "$png is not $s x $s"
done

# ---- Commands from another folder, through the launchers -------------------------------
mkdir "$work/elsewhere"
cd "$work/elsewhere"
game_cmd() { "$root/$p/$GAMES/$1" "${@:2}"; }
[ "$(game_cmd tilewalk --version)" = "tilewalk $VERSION" ] ||
  fail "tilewalk --version says $(game_cmd tilewalk --version)"
# A level named from here is this folder's: with no display its error comes
# on standard error, naming the file by its full path.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 "$root/$p/$GAMES/tilewalk" \
  missing.map 2>game.err || status=$?
[ "$status" -eq 1 ] || fail "the installed tilewalk with a missing level: status $status"
grep -qxF "tilewalk: $work/elsewhere/missing.map: File not found" game.err ||
  fail "the installed tilewalk did not look for the level here: $(cat game.err)"
[ "$(game_cmd tilewalk-level --version)" = "tilewalk-level $VERSION" ] ||
  fail "tilewalk-level --version says $(game_cmd tilewalk-level --version)"
[ "$(game_cmd tilewalk-replay --version)" = "tilewalk-replay $VERSION" ] ||
  fail "tilewalk-replay --version says $(game_cmd tilewalk-replay --version)"

# The walkthrough, by a name relative to this folder, with a screenshot at its
# end that must land here too (a shot prints no line, so the build folder's
# run of the plain walkthrough gives the same lines).
{
  cat "$SRC/tests/walkthrough.replay"
  echo "shot end.bmp"
} >walk.replay
game_cmd tilewalk-replay walk.replay >installed.out || fail "the installed replay failed"
(cd "$BUILD/out" && ./tilewalk-replay "$SRC/tests/walkthrough.replay") >build.out ||
  fail "the build folder's replay failed"
[ -s build.out ] || fail "the build folder's replay printed nothing"
diff -u build.out installed.out >&2 || fail "the installed replay's lines differ from the build's"
[ -s end.bmp ] || fail "the installed replay wrote its shot elsewhere"
[ ! -e "$root/$p/$GAME_DIR/end.bmp" ] || fail "the shot landed in the game's folder"

# The installed game records into and plays from the caller's folder, by
# names relative to it (on SDL's offscreen driver: no display needed).
offscreen() { timeout 60 env XDG_RUNTIME_DIR="$work" DISPLAY= SDL_VIDEODRIVER=offscreen "$@"; }
timeout 60 env XDG_RUNTIME_DIR="$work" DISPLAY= SDL_VIDEODRIVER=offscreen \
  "$root/$p/$GAMES/tilewalk" --record rec.replay 2>record.err &
recorder=$!
sleep 1
# The game under timeout (timeout would pass the signal on, then end by it).
kill -TERM "$(pgrep -P "$recorder")"
wait "$recorder" || fail "the installed game's recording ended with status $?: $(cat record.err)"
[ "$(tail -n 1 rec.replay)" = close ] || fail "the installed game recorded no session here"
printf 'tick 3\npress left 400 300\ntick 2\n' >short.replay
offscreen "$root/$p/$GAMES/tilewalk" --play short.replay >played.out 2>play.err ||
  fail "the installed game's --play failed: $(cat play.err)"
(cd "$BUILD/out" && ./tilewalk-replay "$work/elsewhere/short.replay") >short.out
diff -u short.out played.out >&2 || fail "the installed --play printed other frames"

# tilewalk-level reads and writes the caller's files.
mkdir level
cp "$SRC/data/MainMap.map" level/level.map
cp -r "$SRC/data/Data" level/Data
game_cmd tilewalk-level level/level.map --picture level.bmp >installed.level ||
  fail "the installed tilewalk-level failed"
"$BUILD/out/tilewalk-level" level/level.map >build.level
diff -u build.level installed.level >&2 || fail "the installed tilewalk-level prints otherwise"
[ -s level.bmp ] || fail "the installed tilewalk-level wrote no picture here"
cd "$work"

# ---- Validators ----------------------------------------------------------------------
desktop=$root/$p/$DATADIR/applications/tilewalk.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$root$exec_line" ] || fail "the menu's command $exec_line is not in the package"
appstreamcli validate --no-net "$root/$p/$DATADIR/metainfo/$APPID.metainfo.xml" ||
  fail "appstreamcli validate"
as_root=
[ "$(id -u)" -eq 0 ] && as_root=--allow-root
# lintian's status is non-zero for an error tag and for a failure of its own.
status=0
lintian $as_root "$deb" >"$work/lintian.log" 2>&1 || status=$?
cat "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi
[ "$status" -eq 0 ] || fail "lintian ended with status $status"
echo "ok"
