# SPDX-License-Identifier: Zlib
# shellcheck shell=bash
# Wine for the Windows build's scripts and tests (sourced).
#
# wine_env PREFIX: exports what every Wine run here shares: the prefix (a
# folder of the build, never the user's ~/.wine), no first-run dialogs for
# .NET and the HTML engine (mscoree, mshtml), no debug chatter, 64-bit only
# (Debian's wine64 runs the 64-bit executables without wine32).
wine_env() {
  export WINEPREFIX=$1
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINEDEBUG=-all
  export WINEARCH=win64
}

# wine_prefix PREFIX: wine_env, then makes the prefix when it is not there
# yet (about 10 s, bounded by 300 s); returns 1 when Wine could not make it.
wine_prefix() {
  wine_env "$1"
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$WINEPREFIX"
  timeout 300 wine wineboot --init >"$WINEPREFIX/../wineboot.log" 2>&1 || true
  timeout 60 wineserver --wait || true
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine could not make its prefix in $WINEPREFIX: $(cat "$WINEPREFIX/../wineboot.log")" >&2
    return 1
  fi
}

# wine_stop: ends the prefix's wineserver and every program it still runs.
wine_stop() {
  [ -n "${WINEPREFIX:-}" ] && timeout 30 wineserver --kill 2>/dev/null || true
  return 0
}
