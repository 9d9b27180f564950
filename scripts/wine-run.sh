#!/usr/bin/env bash
# Runs a Windows program under Wine, quietly and without a display: wine-run.sh PROGRAM.exe [ARGS...]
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
# The first run creates the prefix; builds and tests start programs two at a time, so creation is
# done once, under a lock, before any program runs in it.
if [ ! -f "$WINEPREFIX/.morvia-ready" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock "$WINEPREFIX.lock" bash -c '[ -f "$WINEPREFIX/.morvia-ready" ] || { "$1" wineboot --init >/dev/null 2>&1 && touch "$WINEPREFIX/.morvia-ready"; }' _ "$loader"
fi
exec "$loader" "$@"
