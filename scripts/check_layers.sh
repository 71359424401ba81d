#!/usr/bin/env bash
# SPDX-License-Identifier: Zlib
# Checks that each layer includes only what lies below it: app -> game ->
# engine -> platform, where only app/ includes a backend's header, a backend
# (platform/<name>/) only the platform's core headers and its own, and the window systems' headers (SDL, X11, Win32)
# only in their backend. tools/, tests/, bench/ and fuzz/ may
# include anything. Prints every include that breaks a rule and fails.
#   scripts/check_layers.sh [ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

status=0
fail() {
  echo "layers: $1" >&2
  status=1
}

# The folders each layer's files may include from, by the include's prefix.
allowed() {
  case "$1" in
  app/*) echo "app/ game/ engine/ platform/" ;;
  game/*) echo "game/ engine/ platform/" ;;
  engine/*) echo "engine/ platform/" ;;
  platform/*/*) # the whole backend, its folders too (platform/sdl/x11/)
    local Rest=${1#platform/}
    echo "platform/${Rest%%/*}/"
    ;;
  platform/*) echo "platform/" ;;
  esac
}

while IFS= read -r file; do
  ok=$(allowed "$file")
  [ -n "$ok" ] || continue
  while IFS=: read -r line include; do
    target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$include")
    pass=
    for prefix in $ok; do
      case "$target" in
      "$prefix"*) pass=1 ;;
      esac
    done
    # Only a program picks a backend: below app/, and in the platform's
    # core, a header of platform/ is one of the core's (platform/x.h); a
    # backend sees the core's and its own.
    case "$file" in
    engine/* | game/*)
      case "$target" in
      platform/*/*) pass= ;;
      esac
      ;;
    platform/*/*)
      case "$target" in
      platform/*/*) ;;
      platform/*) pass=1 ;;
      esac
      ;;
    platform/*)
      case "$target" in
      platform/*/*) pass= ;;
      esac
      ;;
    esac
    [ -n "$pass" ] || fail "$file:$line includes \"$target\", outside what lies below it"
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files 'app/*' 'game/*' 'engine/*' 'platform/*' | grep -E '\.(h|cpp)$')

# The window systems' own headers, each in its backend alone.
system_headers() { # pattern, folder
  git ls-files 'app/*' 'game/*' 'engine/*' 'platform/*' | grep -E '\.(h|cpp)$' |
    grep -v "^$2/" | xargs grep -nE "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($1)" || true
}
while IFS= read -r hit; do
  [ -z "$hit" ] || fail "$hit: a window system's header outside its backend"
done < <(
  system_headers 'SDL' platform/sdl
  system_headers 'X11/' platform/sdl
  system_headers 'windows\.h' platform/win32
)
exit "$status"
