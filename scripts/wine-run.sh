#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly and without a display: wine-run.sh PROGRAM.exe [ARGS...]
# `wine-run.sh --stop` ends the prefix's Wine server (see below) once no program is left to run.
# Debian's wine64 package keeps its loader out of PATH. The Wine prefix is the caller's WINEPREFIX,
# otherwise one of our own beside this checkout's builds, so a run never touches the user's ~/.wine.
set -euo pipefail
loader=""
for candidate in "${MORVIA_WINE:-}" /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then loader="$candidate"; break; fi
done
if [ -z "$loader" ]; then
  echo "wine-run.sh: no Wine loader found (install Debian's wine64)" >&2
  exit 127
fi
export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No display: Wine must not try to open windows or ask to install Mono or Gecko.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
unset DISPLAY WAYLAND_DISPLAY
server=""
for candidate in "$(dirname "$loader")/wineserver64" "$(dirname "$loader")/wineserver"; do
  if [ -x "$candidate" ] && [ -f "$candidate" ]; then server="$candidate"; break; fi
done
if [ "${1:-}" = "--stop" ]; then
  if [ -n "$server" ] && [ -d "$WINEPREFIX" ]; then "$server" -k 2>/dev/null || true; fi
  exit 0
fi
mkdir -p "$WINEPREFIX"
# Debian's wineserver wrapper starts the server to end the moment its last program ends; a program
# starting in that moment loses its connection ("recvmsg: Connection reset by peer"). Tests start
# program after program, so the prefix gets a server that waits 10 seconds for the next one (when
# one is running already, this ends at once and changes nothing).
if [ -n "$server" ]; then "$server" -p10 2>/dev/null || true; fi
# The first run creates the prefix; builds and tests start programs two at a time, so creation is
# done once, under a lock, before any program runs in it.
if [ ! -f "$WINEPREFIX/.morvia-ready" ]; then
  flock "$WINEPREFIX.lock" bash -c '[ -f "$WINEPREFIX/.morvia-ready" ] || { "$1" wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX/.morvia-ready"; }' _ "$loader"
fi
exec "$loader" "$@"
