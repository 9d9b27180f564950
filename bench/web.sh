#!/usr/bin/env bash
# The web host across its processes (see web_bench.cpp), on the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target web_bench MorviaWebHost cef >/dev/null
# The browser engine needs a display: a virtual one when there is none.
display=()
[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || display=(xvfb-run -a -s "-screen 0 1280x1024x24")
debug=$(mktemp)
trap 'rm -f "$debug"' EXIT
MORVIA_DEBUG_OUTPUT=$debug "${display[@]}" build/release/bench/web_bench "$PWD/build/release/bin" "$PWD/samples/web" "${TRIPS:-5000}"
