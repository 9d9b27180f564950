#!/usr/bin/env bash
# The web host across its processes (see web_bench.cpp), on the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target web_bench MorviaWebHost cef >/dev/null
MORVIA_DEBUG_OUTPUT=/dev/null build/release/bench/web_bench "$PWD/build/release/bin" "$PWD/samples/web" "${TRIPS:-5000}"
