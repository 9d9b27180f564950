#!/usr/bin/env bash
# The web host across its processes (see web_bench.cpp), then the bare engine doing the same
# exchanges (bare_webkit/), on the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target web_bench bare_webkit bare_webkit_ext MorviaWebHost cef >/dev/null
# The browser engine needs a display: a virtual one when there is none.
display=()
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1280x1024x24")
debug=$(mktemp)
trap 'rm -f "$debug"' EXIT
echo "== the web host"
MORVIA_DEBUG_OUTPUT=$debug "${display[@]}" build/release/bench/web_bench "$PWD/build/release/bin" "${TRIPS:-5000}"
echo "== the bare engine, the same exchanges"
# (Without a session bus the toolkit would warn that it has no accessibility bus; the web host
# sets the same.)
GTK_A11Y=none WEBKIT_A11Y_BUS_ADDRESS= "${display[@]}" build/release/bench/bare_webkit "$PWD/build/release/bench/bare_webkit_ext" "${TRIPS:-5000}"
